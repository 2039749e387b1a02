// What the command line can and cannot change: it goes whole to the toolkit.
#include "running_program.h"

#include <ostream>

namespace plovantric {
namespace {

enum class Outcome {
    sceneWindow,  // the program's own window and picture, and silence
    toolkitError, // the toolkit's message and a non-zero exit status
};

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    Outcome outcome;
};

void PrintTo(const CommandLineCase& commandLine, std::ostream* out)
{
    *out << commandLine.name;
}

std::vector<std::string> manyArguments(int count)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back("argument" + std::to_string(i));
    }
    return arguments;
}

const CommandLineCase commandLines[] = {
    {"NoArguments", {}, Outcome::sceneWindow},
    {"UnrecognisedOptions", {"--frobnicate", "some", "words", "-x", "--"}, Outcome::sceneWindow},
    {"Geometry", {"-geometry", "640x480+300+200"}, Outcome::sceneWindow},
    {"GeometryWithoutValue", {"-geometry"}, Outcome::toolkitError},
    {"GeometryMalformed", {"-geometry", "banana"}, Outcome::sceneWindow},
    {"GeometryPositionOnly", {"-geometry", "+300+200"}, Outcome::sceneWindow},
    {"GeometryOfZeroSize", {"-geometry", "0x0+0+0"}, Outcome::sceneWindow},
    {"GeometryAbsurdlyLarge", {"-geometry", "99999999999x99999999999+99999999999-99999999999"}, Outcome::sceneWindow},
    {"DisplayNamingNoServer", {"-display", ":65535"}, Outcome::toolkitError},
    {"DisplayWithoutValue", {"-display"}, Outcome::toolkitError},
    {"HundredKilobyteArgument", {std::string(100 * 1024, 'a')}, Outcome::sceneWindow},
    {"TenThousandArguments", manyArguments(10000), Outcome::sceneWindow},
    {"BytesThatAreNotUtf8", {"\xff\xfe", "caf\xe9", "\xc3\x28", "-\x80"}, Outcome::sceneWindow},
};

class CommandLine : public RunningProgram, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLine, GivesTheProgramsOwnWindowOrTheToolkitsError)
{
    const CommandLineCase& commandLine = GetParam();
    if (commandLine.outcome == Outcome::sceneWindow) {
        startAndFindWindow(commandLine.arguments);
        const auto geometry = geometryOf(display(), window);
        ASSERT_TRUE(geometry);
        EXPECT_EQ(geometry->x, 100);
        EXPECT_EQ(geometry->y, 100);
        EXPECT_EQ(geometry->width, 400);
        EXPECT_EQ(geometry->height, 400);
        EXPECT_TRUE(showsScene(400, 400));
        EXPECT_TRUE(program->running());
        EXPECT_TRUE(printedNothing());
        return;
    }
    start(commandLine.arguments);
    const auto status = program->waitForExit(responseTimeout());
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(status->exited && status->code != 0) << describe(*status);
    EXPECT_EQ(program->standardError().rfind("freeglut (", 0), 0U)
        << "not the toolkit's message: " << program->standardError();
    EXPECT_EQ(program->standardOutput(), "");
    EXPECT_TRUE(topLevelWindowsTitled(display(), "plovantricGlut").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(commandLines),
                         [](const ::testing::TestParamInfo<CommandLineCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace plovantric
