// What the command line can and cannot change: it goes whole to the toolkit.
#include "running_program.h"

#include <ostream>

namespace plovantric {
namespace {

// One row of a table below. GoogleTest appends the name to the test's name, so it must be unique
// within its table and hold only letters, digits and underscores.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace.
// Failures then show the case's name instead of the struct's raw bytes.
void PrintTo(const CommandLineCase& commandLine, std::ostream* out)
{
    *out << commandLine.name;
}

std::string nameOf(const ::testing::TestParamInfo<CommandLineCase>& info)
{
    return info.param.name;
}

// Numbers the words from 0, so that a count of 3 gives argument0, argument1 and argument2.
std::vector<std::string> manyArguments(int count)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back("argument" + std::to_string(i));
    }
    return arguments;
}

// Command lines that the toolkit takes or leaves, and that change nothing.
const CommandLineCase harmlessCommandLines[] = {
    {"NoArguments", {}},
    {"UnrecognisedOptions", {"--frobnicate", "some", "words", "-x", "--"}},
    {"Geometry", {"-geometry", "640x480+300+200"}},
    {"GeometryMalformed", {"-geometry", "banana"}},
    {"GeometryPositionOnly", {"-geometry", "+300+200"}},
    {"GeometryOfZeroSize", {"-geometry", "0x0+0+0"}},
    {"GeometryAbsurdlyLarge", {"-geometry", "99999999999x99999999999+99999999999-99999999999"}},
    {"HundredKilobyteArgument", {std::string(100 * 1024, 'a')}},
    {"TenThousandArguments", manyArguments(10000)},
    {"BytesThatAreNotUtf8", {"\xff\xfe", "caf\xe9", "\xc3\x28", "-\x80"}},
};

// Command lines that the toolkit refuses. The display that names no server is named by its local socket alone
// ("unix:"): Xlib gives up on ":N" only after looking "localhost" up and connecting over TCP (to port 6000 + N, which
// for 65535 wraps round to 5999), and where /etc/hosts does not name localhost and no name server answers, as in a
// minimal testbed without a network, that look-up alone has taken 10 s.
const CommandLineCase refusedCommandLines[] = {
    {"GeometryWithoutValue", {"-geometry"}},
    {"DisplayNamingNoServer", {"-display", "unix:65535"}},
    {"DisplayWithoutValue", {"-display"}},
};

// Each table has a fixture class of its own, since a suite's instantiation runs all of its tests
// on every row.
class HarmlessCommandLine : public RunningProgram, public ::testing::WithParamInterface<CommandLineCase> {};
class RefusedCommandLine : public RunningProgram, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(HarmlessCommandLine, GivesTheProgramsOwnWindowAndPictureSilently)
{
    startAndFindWindow(GetParam().arguments);
    const auto geometry = geometryOf(display(), window);
    ASSERT_TRUE(geometry);
    // The program sets its size and place after glutInit has read the options, so even
    // 640x480+300+200 ends as 400 x 400 at (100, 100).
    EXPECT_EQ(geometry->x, windowPlace);
    EXPECT_EQ(geometry->y, windowPlace);
    EXPECT_EQ(geometry->width, windowSize);
    EXPECT_EQ(geometry->height, windowSize);
    EXPECT_TRUE(showsScene(windowSize, windowSize));
    EXPECT_TRUE(program->running());
    // This also makes TearDown close the window and check the output again once the program has
    // ended.
    EXPECT_TRUE(printedNothing());
}

TEST_P(RefusedCommandLine, EndsWithTheToolkitsMessageAndAnErrorStatus)
{
    // Not startAndFindWindow, which throws when the program ends without a window.
    start(GetParam().arguments);
    const auto status = program->waitForExit(responseTimeout());
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(status->exited && status->code != 0) << describe(*status);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(program->standardError().rfind("freeglut (", 0), 0U)
        << "not the toolkit's message: " << program->standardError();
    EXPECT_EQ(program->standardOutput(), "");
    EXPECT_TRUE(topLevelWindowsTitled(display(), windowTitle).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, HarmlessCommandLine, ::testing::ValuesIn(harmlessCommandLines), nameOf);
INSTANTIATE_TEST_SUITE_P(Cases, RefusedCommandLine, ::testing::ValuesIn(refusedCommandLines), nameOf);

} // namespace
} // namespace plovantric
