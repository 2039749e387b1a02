// A test fixture: a private X server, and the program started on it with its window found.
#pragma once

// Before the X headers, whose macros (None, Bool) would break GoogleTest's own names.
#include <gtest/gtest.h>

#include "picture.h"
#include "program_process.h"
#include "window.h"
#include "x_server.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace plovantric {

// Bounds on every wait: for the window to appear, and for the program to
// answer a request (paint, resize, end). Generous for a loaded machine, and
// multiplied by PLOVANTRIC_TIMEOUT_SCALE for slow runs such as under valgrind.
std::chrono::milliseconds windowTimeout();
std::chrono::milliseconds responseTimeout();

// A probe's outcome as GoogleTest reports it: the first wrong pixel on failure.
::testing::AssertionResult passes(const ProbeResult& probe);

class RunningProgram : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with these arguments on the fixture's server (or,
    // with an empty display, on none) without waiting for anything.
    void start(const std::vector<std::string>& arguments = {}, bool withDisplay = true);
    // Starts it and waits for its window; fails the test if none appears.
    void startAndFindWindow(const std::vector<std::string>& arguments = {});

    // The window shows the scene at the given size, within responseTimeout().
    // On failure the capture and the expected picture are left in the
    // test's artifact folder.
    ::testing::AssertionResult showsScene(int width, int height);

    // The program wrote nothing to standard output or standard error. For
    // a Windows build (PLOVANTRIC_TARGET=windows), the toolkit's one known
    // warning under Wine is let through.
    ::testing::AssertionResult printedNothing() const;

    Display* display() const { return server->display(); }

    std::unique_ptr<XServer> server;
    std::unique_ptr<ProgramProcess> program;
    Window window = 0;

private:
    std::string artifacts;
};

} // namespace plovantric
