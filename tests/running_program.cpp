// The tests' fixture: a private X server, and the program started on it with its window found.
#include "running_program.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>

namespace plovantric {
namespace {

// On Windows the toolkit takes DISPLAY for the name of a display device.
// Under Wine, which needs DISPLAY to reach the X server, that fails and the
// toolkit warns once at start-up; this is that warning, whole, with the
// line ends that a Windows program writes.
const std::regex windowsDisplayWarning(
    "^freeglut \\([^\r\n]*\\): fgPlatformInitialize: CreateDC failed, Screen size info may be incorrect\r?\n"
    "This is quite likely caused by a bad '-display' parameter\r?\n");

// How the program ended, saying so when that status is the launcher's report of errors it found.
std::string describeEnd(const ExitStatus& status)
{
    std::string described = describe(status);
    if (settings().launcherErrorStatus != 0 && status.exited && status.code == settings().launcherErrorStatus) {
        described += ", the launcher's status for errors that it found in the program: see its report";
    }
    return described;
}

} // namespace

Settings& settings()
{
    static Settings current;
    return current;
}

std::chrono::milliseconds windowTimeout()
{
    return scaled(windowWait) * settings().timeoutScale;
}

std::chrono::milliseconds responseTimeout()
{
    return scaled(responseWait) * settings().timeoutScale;
}

::testing::AssertionResult passes(const ProbeResult& probe)
{
    if (probe.ok) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << probe.report;
}

void RunningProgram::SetUp()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have slashes in their names.
    std::replace(name.begin(), name.end(), '/', '_');
    // Runs of the same tests side by side (another build, a launcher) each
    // keep their own folders.
    const std::string& in = settings().artifactsIn;
    artifacts = std::string(PLOVANTRIC_ARTIFACT_DIR) + "/" + (in.empty() ? "" : in + "/") + name;
    std::filesystem::remove_all(artifacts);
    std::filesystem::create_directories(artifacts);
    server = std::make_unique<XServer>(artifacts + "/xvfb.log");
}

void RunningProgram::TearDown()
{
    if (silenceExpected && program) {
        if (program->running() && window != 0) {
            sendCloseRequest(display(), window);
        }
        if (!program->waitForExit(responseTimeout())) {
            ADD_FAILURE() << "the program did not end within " << inSeconds(responseTimeout())
                          << " of its window's close request, so its output could not be checked once it had ended ("
                          << machineLoad() << ")";
        } else {
            EXPECT_TRUE(printedNothingYet()) << "(once the program had ended)";
        }
    }
    program.reset();
    server.reset();
}

void RunningProgram::startOn(const std::string& displayName, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment)
{
    ProgramCommand command = settings().command;
    if (settings().guestEnvironment.empty() || environment.empty()) {
        command.environment.insert(command.environment.end(), environment.begin(), environment.end());
    } else {
        // In the launcher's own environment, its loader would take LD_PRELOAD for itself.
        std::string list;
        for (const std::string& setting : environment) {
            if (setting.find(',') != std::string::npos) {
                throw std::runtime_error("\"" + setting + "\" has a comma, which would split it in " +
                                         settings().guestEnvironment);
            }
            list += (list.empty() ? "" : ",") + setting;
        }
        command.environment.push_back(settings().guestEnvironment + "=" + list);
    }
    program = std::make_unique<ProgramProcess>(command, arguments, displayName, artifacts);
}

void RunningProgram::start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    startOn(server->displayName(), arguments, environment);
}

void RunningProgram::startWithoutDisplay()
{
    startOn("", {}, {});
}

void RunningProgram::startAndFindWindow(const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment)
{
    start(arguments, environment);
    // In short slices, so that a program that has ended is told apart from one whose window is late.
    const auto started = std::chrono::steady_clock::now();
    std::optional<Window> found;
    while (!found && program->running() && std::chrono::steady_clock::now() - started < windowTimeout()) {
        found = waitForWindow(display(), windowTitle, std::chrono::milliseconds(200));
    }
    if (!found) {
        const auto status = program->waitForExit(std::chrono::milliseconds(0));
        // Thrown, so that the test ends here: a failed assertion would end only this function.
        throw std::runtime_error(std::string("no window titled \"") + windowTitle + "\" appeared: " +
                                 (status ? "the program ended first, with " + describeEnd(*status)
                                         : "none within " + inSeconds(windowTimeout()) + " of the program's start (" +
                                                   machineLoad() + ")") +
                                 "; its error output: \"" + program->standardError() + "\"");
    }
    window = *found;
    if (settings().windowsBuild) {
        // Before Wine takes a window down, it waits up to 2 s for a window
        // manager to have said that it manages the window; these servers
        // have none, so the harness says it as one would.
        markManaged(display(), window);
    }
}

::testing::AssertionResult RunningProgram::showsScene(int width, int height, TieRule ties)
{
    const Picture expected = expectedScene(width, height, ties);
    const auto observed = captureWhenShowing(display(), window, expected, responseTimeout());
    if (!observed) {
        return ::testing::AssertionFailure()
               << "the window could not be captured within " << inSeconds(responseTimeout()) << " (" << machineLoad()
               << ")";
    }
    const ProbeResult probe = probePicture(*observed, expected);
    if (probe.ok) {
        return ::testing::AssertionSuccess();
    }
    const std::string prefix = artifacts + "/" + std::to_string(width) + "x" + std::to_string(height);
    writePng(*observed, prefix + "-observed.png");
    writePng(expected, prefix + "-expected.png");
    return ::testing::AssertionFailure() << probe.report << " (ties: " << nameOf(ties) << "), still after "
                                         << inSeconds(responseTimeout()) << " (" << machineLoad()
                                         << "); capture left in " << prefix
                                         << "-observed.png";
}

::testing::AssertionResult RunningProgram::resizedFromWindows(int width, int height)
{
    const std::string output = artifacts + "/set-client-size";
    std::filesystem::create_directories(output);
    const ProgramCommand command{settings().command.launcher, settings().clientSizeSetter, {}};
    ProgramProcess helper(command, {windowTitle, std::to_string(width), std::to_string(height)}, server->displayName(),
                          output);
    // A start under Wine, like the program's own: the window's bound.
    const auto status = helper.waitForExit(windowTimeout());
    if (!status) {
        return ::testing::AssertionFailure() << "the helper that resizes the window from the Windows side was still "
                                             << "running " << inSeconds(windowTimeout()) << " after its start ("
                                             << machineLoad() << ")";
    }
    if (!status->exited || status->code != 0) {
        return ::testing::AssertionFailure()
               << "the helper that resizes the window from the Windows side ended with " << describe(*status)
               << "; its error output: \"" << helper.standardError() << "\"";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RunningProgram::showsSceneResizedTo(int width, int height)
{
    // Under Wine with no X window manager, as on these private servers, a
    // resize from another X client does not reach the Windows window (Wine 10
    // leaves its client area as it was); on Windows a resize comes from the
    // system's own window manager, and so it does here.
    if (settings().windowsBuild) {
        const auto resized = resizedFromWindows(width, height);
        if (!resized) {
            return resized;
        }
    } else {
        resize(display(), window, width, height);
    }
    if (!waitForSize(display(), window, width, height, responseTimeout())) {
        return ::testing::AssertionFailure() << "the window did not take the size " << width << " x " << height
                                             << " within " << inSeconds(responseTimeout()) << " (" << machineLoad()
                                             << ")";
    }
    return showsScene(width, height);
}

::testing::AssertionResult RunningProgram::endsWithStatusZeroWhenClosed()
{
    sendCloseRequest(display(), window);
    const auto status = program->waitForExit(responseTimeout());
    if (!status) {
        return ::testing::AssertionFailure()
               << "still running " << inSeconds(responseTimeout()) << " after the close request (" << machineLoad()
               << ")";
    }
    if (!status->exited || status->code != 0) {
        return ::testing::AssertionFailure() << "ended with " << describeEnd(*status);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RunningProgram::printedNothing()
{
    silenceExpected = true;
    return printedNothingYet();
}

::testing::AssertionResult RunningProgram::printedNothingYet() const
{
    const std::string out = program->standardOutput();
    std::string err = program->standardError();
    if (settings().windowsBuild) {
        err = std::regex_replace(err, windowsDisplayWarning, "", std::regex_constants::format_first_only);
    }
    if (out.empty() && err.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "standard output: \"" << out << "\", standard error: \"" << err << "\"";
}

} // namespace plovantric
