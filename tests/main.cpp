// The tests' entry: how to run the program comes from the command line, and a run that selects no test fails.
#include "running_program.h"

#include "harness/command_line.h"
#include "harness/machine.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    plovantric::Settings& settings = plovantric::settings();
    settings.command.executable = PLOVANTRIC_PROGRAM_PATH;
    plovantric::CommandLine commandLine(
        "[GoogleTest options] [--program=EXECUTABLE] [--windows-build --set-client-size=EXECUTABLE]"
        " [--timeout-scale=N] [--launcher-error-status=N] [--artifacts-in=FOLDER] [--dirty-buffer=MODULE]"
        " [--guest-environment=VARIABLE] [--launcher WORD...]\n"
        "Every word after --launcher goes before the program's executable, as one command.");
    commandLine.text("--program", settings.command.executable);
    commandLine.flag("--windows-build", settings.windowsBuild);
    commandLine.text("--set-client-size", settings.clientSizeSetter);
    commandLine.number("--timeout-scale", settings.timeoutScale, 1, 100);
    commandLine.number("--launcher-error-status", settings.launcherErrorStatus, 1, 255);
    commandLine.text("--artifacts-in", settings.artifactsIn);
    std::string dirtyBuffer;
    commandLine.text("--dirty-buffer", dirtyBuffer);
    commandLine.text("--guest-environment", settings.guestEnvironment);
    commandLine.rest("--launcher", settings.command.launcher);
    if (!commandLine.parse(argc, argv)) {
        return 2;
    }
    if (!dirtyBuffer.empty()) {
        const std::filesystem::path module = std::filesystem::absolute(dirtyBuffer);
        settings.dirtyBufferDir = module.parent_path().string();
        settings.dirtyBufferName = module.filename().string();
    }
    // A Windows build is resized from the Windows side, with this helper.
    if (settings.windowsBuild && settings.clientSizeSetter.empty()) {
        std::cerr << argv[0] << ": --windows-build needs --set-client-size=EXECUTABLE\n";
        return 2;
    }

    try {
        plovantric::timeoutScale();
    } catch (const std::exception& error) {
        std::cerr << argv[0] << ": " << error.what() << "\n";
        return 2;
    }

    const int status = RUN_ALL_TESTS();
    // A filter that matches nothing must not pass for a run of the tests it meant.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::cerr << "no test was selected, so nothing was checked\n";
        return 1;
    }
    return status;
}
