// Runs a command on a private X server of its own (for a browser that needs a display), and ends with its status.
#include "harness/x_server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " XVFB.log COMMAND [ARGUMENT...]\n";
        return 2;
    }
    try {
        const plovantric::XServer server(argv[1]);
        const pid_t child = fork();
        if (child < 0) {
            std::cerr << "fork: cannot start " << argv[2] << "\n";
            return 1;
        }
        if (child == 0) {
            setenv("DISPLAY", server.displayName().c_str(), 1);
            execvp(argv[2], argv + 2);
            std::cerr << "cannot run " << argv[2] << "\n";
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
