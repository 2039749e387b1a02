// Runs a command on a private X server of its own (for a browser that needs a display), and ends with its status.
#include "harness/command_line.h"
#include "harness/x_server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

// The parent keeps the server object in scope while it waits for the forked child, so the display
// lasts as long as the command; bad arguments return 2, a failed fork or caught exception 1.
int main(int argc, char** argv)
{
    std::string log;
    std::vector<std::string> command;
    plovantric::CommandLine commandLine("XVFB.log COMMAND [ARGUMENT...]");
    commandLine.text("XVFB.log", log);
    commandLine.rest("COMMAND", command);
    if (!commandLine.parse(argc, argv)) {
        return 2;
    }
    try {
        const plovantric::XServer server(log);
        const pid_t child = fork();
        if (child < 0) {
            std::cerr << "fork: cannot start " << command.front() << "\n";
            return 1;
        }
        if (child == 0) {
            setenv("DISPLAY", server.displayName().c_str(), 1);
            std::vector<char*> words;
            for (std::string& word : command) {
                words.push_back(word.data());
            }
            // execvp finds the end of the argument list by this null pointer.
            words.push_back(nullptr);
            execvp(words.front(), words.data());
            std::cerr << "cannot run " << command.front() << "\n";
            // Reached only if execvp fails; _exit runs no destructors, so the child leaves the
            // parent's server alone.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A command killed by signal 9 gives 128 + 9 = 137, as in a shell.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
