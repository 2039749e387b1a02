// The tests' fixture: a private X server, and the program started on it with its window found.
#pragma once

// Before the X headers, whose macros (None, Bool) would break GoogleTest's own names.
#include <gtest/gtest.h>

#include "harness/machine.h"
#include "harness/picture.h"
#include "harness/program_process.h"
#include "harness/program_window.h"
#include "harness/window.h"
#include "harness/x_server.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace plovantric {

// How the tests run the program: set from their command line in main.cpp.
struct Settings {
    ProgramCommand command;
    bool windowsBuild = false;    // the program is a Windows build, run under Wine
    std::string clientSizeSetter; // for a Windows build: the harness's Windows helper that resizes its window
    int timeoutScale = 1;         // multiplies every wait, for slow runs such as under valgrind, on top of
                                  // the environment's factor (harness/machine.h)
    int launcherErrorStatus = 0;  // the launcher's exit status when it found errors in the program; 0 for none
    std::string artifactsIn;      // a sub-folder of the artifacts for this run, when tests run again beside it
    // The module that the tests preload into the program, built for the program's architecture.
    std::string dirtyBufferDir = PLOVANTRIC_DIRTY_BUFFER_DIR;
    std::string dirtyBufferName = PLOVANTRIC_DIRTY_BUFFER_NAME;
    // For a launcher that gives the program an environment of its own (qemu-user), the launcher's
    // variable that takes the program's settings as one comma-separated list (QEMU_SET_ENV); empty
    // when the program takes them from the launcher's environment.
    std::string guestEnvironment;
};
Settings& settings();

// The harness's waits (windowWait, responseWait), scaled for this run and by the environment's factor.
std::chrono::milliseconds windowTimeout();
std::chrono::milliseconds responseTimeout();

// A probe's outcome as GoogleTest reports it: the first wrong pixel on failure.
::testing::AssertionResult passes(const ProbeResult& probe);

class RunningProgram : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with these arguments and environment settings on
    // the fixture's server, without waiting for anything.
    void start(const std::vector<std::string>& arguments = {}, const std::vector<std::string>& environment = {});
    // Starts it with DISPLAY unset, so that it can reach no X server.
    void startWithoutDisplay();
    // Starts it and waits for its window; ends the test with an exception
    // that says why if none appears within windowTimeout() or the program
    // ends first.
    void startAndFindWindow(const std::vector<std::string>& arguments = {},
                            const std::vector<std::string>& environment = {});

    // The window shows the scene at the given size, within responseTimeout(),
    // with the given renderer's tie rule. On failure the capture and the
    // expected picture are left in the test's artifact folder.
    ::testing::AssertionResult showsScene(int width, int height, TieRule ties = leftAndBottomEdges);
    // Resizes the window as a window manager would (for a Windows build, as
    // Windows' own does), and it shows the scene stretched to the new size.
    ::testing::AssertionResult showsSceneResizedTo(int width, int height);
    // Closes the window as a window manager would, and the program ends with status 0.
    ::testing::AssertionResult endsWithStatusZeroWhenClosed();

    // The program wrote nothing to standard output or standard error. For a
    // Windows build, the toolkit's one known warning under Wine is let through.
    // Output can still sit in the program's stdio buffers, so the test's end
    // looks again once the program has ended (closing its window if need be).
    ::testing::AssertionResult printedNothing();

    Display* display() const { return server->display(); }

    std::unique_ptr<XServer> server;
    std::unique_ptr<ProgramProcess> program;
    Window window = 0;

private:
    void startOn(const std::string& displayName, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment);

    ::testing::AssertionResult printedNothingYet() const;
    // Resizes the window from the Windows side, with the harness's Windows
    // helper run as the program is, and waits for the helper to end.
    ::testing::AssertionResult resizedFromWindows(int width, int height);

    std::string artifacts;
    bool silenceExpected = false;
};

} // namespace plovantric
