// The tests' entry: how to run the program comes from the command line, and a run that selects no test fails.
#include "running_program.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

int usage(const char* self)
{
    std::cerr << "usage: " << self
              << " [GoogleTest options] [--program=EXECUTABLE] [--windows-build] [--timeout-scale=N]"
                 " [--launcher-error-status=N] [--artifacts-in=FOLDER] [--launcher WORD...]\n"
                 "Every word after --launcher goes before the program's executable, as one command.\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    plovantric::Settings& settings = plovantric::settings();
    settings.command.executable = PLOVANTRIC_PROGRAM_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--launcher") {
            settings.command.launcher.assign(argv + i + 1, argv + argc);
            break;
        }
        if (word.rfind("--program=", 0) == 0) {
            settings.command.executable = word.substr(10);
        } else if (word == "--windows-build") {
            settings.windowsBuild = true;
        } else if (word.rfind("--artifacts-in=", 0) == 0) {
            settings.artifactsIn = word.substr(15);
        } else if (word.rfind("--timeout-scale=", 0) == 0) {
            settings.timeoutScale = std::atoi(word.c_str() + 16);
            if (settings.timeoutScale < 1) {
                return usage(argv[0]);
            }
        } else if (word.rfind("--launcher-error-status=", 0) == 0) {
            settings.launcherErrorStatus = std::atoi(word.c_str() + 24);
            if (settings.launcherErrorStatus < 1) {
                return usage(argv[0]);
            }
        } else {
            return usage(argv[0]);
        }
    }

    const int status = RUN_ALL_TESTS();
    // A filter that matches nothing must not pass for a run of the tests it meant.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::cerr << "no test was selected, so nothing was checked\n";
        return 1;
    }
    return status;
}
