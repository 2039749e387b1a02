// A test fixture: a private X server, and the program started on it with its window found.
#include "running_program.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace plovantric {
namespace {

// On Windows the toolkit takes DISPLAY for the name of a display device.
// Under Wine, which needs DISPLAY to reach the X server, that fails and the
// toolkit warns once at start-up; this is that warning, whole, with the
// line ends that a Windows program writes.
const std::regex windowsDisplayWarning(
    "^freeglut \\([^\r\n]*\\): fgPlatformInitialize: CreateDC failed, Screen size info may be incorrect\r?\n"
    "This is quite likely caused by a bad '-display' parameter\r?\n");

bool testingAWindowsBuild()
{
    const char* target = std::getenv("PLOVANTRIC_TARGET");
    return target != nullptr && std::string(target) == "windows";
}

std::chrono::milliseconds scaled(std::chrono::seconds timeout)
{
    const char* scale = std::getenv("PLOVANTRIC_TIMEOUT_SCALE");
    const long factor = scale != nullptr ? std::strtol(scale, nullptr, 10) : 1;
    return timeout * (factor > 1 ? factor : 1);
}

} // namespace

std::chrono::milliseconds windowTimeout()
{
    return scaled(std::chrono::seconds(30));
}

std::chrono::milliseconds responseTimeout()
{
    return scaled(std::chrono::seconds(10));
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
    artifacts = std::string(PLOVANTRIC_ARTIFACT_DIR) + "/" + name;
    std::filesystem::remove_all(artifacts);
    std::filesystem::create_directories(artifacts);
    server = std::make_unique<XServer>(artifacts + "/xvfb.log");
}

void RunningProgram::TearDown()
{
    program.reset();
    server.reset();
}

void RunningProgram::start(const std::vector<std::string>& arguments, bool withDisplay)
{
    program = std::make_unique<ProgramProcess>(programCommandFromEnvironment(PLOVANTRIC_PROGRAM_PATH), arguments,
                                               withDisplay ? server->displayName() : std::string(), artifacts);
}

void RunningProgram::startAndFindWindow(const std::vector<std::string>& arguments)
{
    start(arguments);
    const auto found = waitForWindow(display(), "plovantricGlut", windowTimeout());
    ASSERT_TRUE(found) << "no window titled \"plovantricGlut\" appeared; the program's error output: "
                       << program->standardError();
    window = *found;
}

::testing::AssertionResult RunningProgram::showsScene(int width, int height)
{
    const Picture expected = expectedScene(width, height);
    const auto observed = captureWhenShowing(display(), window, expected, responseTimeout());
    if (!observed) {
        return ::testing::AssertionFailure() << "the window could not be captured";
    }
    const ProbeResult probe = probePicture(*observed, expected);
    if (probe.ok) {
        return ::testing::AssertionSuccess();
    }
    const std::string prefix = artifacts + "/" + std::to_string(width) + "x" + std::to_string(height);
    writePng(*observed, prefix + "-observed.png");
    writePng(expected, prefix + "-expected.png");
    return ::testing::AssertionFailure() << probe.report << "; capture left in " << prefix << "-observed.png";
}

::testing::AssertionResult RunningProgram::printedNothing() const
{
    const std::string out = program->standardOutput();
    std::string err = program->standardError();
    if (testingAWindowsBuild()) {
        err = std::regex_replace(err, windowsDisplayWarning, "", std::regex_constants::format_first_only);
    }
    if (out.empty() && err.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "standard output: \"" << out << "\", standard error: \"" << err << "\"";
}

} // namespace plovantric
