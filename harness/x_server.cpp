// A private virtual X server (Xvfb) on a display number that it picks itself.
#include "x_server.h"

#include "machine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace plovantric {
namespace {

constexpr auto startTimeout = std::chrono::seconds(20);
constexpr auto stopTimeout = std::chrono::seconds(5);

int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Asks the server to end, and kills it when it has not within a few seconds:
// a stopping test must not wait for ever on a server that hangs.
void stopServer(pid_t pid)
{
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + stopTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        usleep(10000);
    }
    std::fprintf(stderr, "Xvfb (pid %d) did not end within %d s of SIGTERM, so it was killed\n", static_cast<int>(pid),
                 static_cast<int>(stopTimeout.count()));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

XServer::XServer(const std::string& logPath)
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe: cannot create the pipe for Xvfb's display number");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork: cannot start Xvfb");
    }
    if (pid_ == 0) {
        // -displayfd makes Xvfb choose a free display and write its number
        // to the pipe once it accepts connections.
        fcntl(ready[1], F_SETFD, 0);
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);

    std::string number;
    pollfd waiting{ready[0], POLLIN, 0};
    const auto startWait = scaled(startTimeout);
    const auto deadline = std::chrono::steady_clock::now() + startWait;
    bool ended = false; // Xvfb closed the pipe without a number: it could not start
    while (number.empty() || number.back() != '\n') {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char chunk[16];
        const ssize_t got = read(ready[0], chunk, sizeof chunk);
        if (got <= 0) {
            ended = true;
            break;
        }
        number.append(chunk, static_cast<size_t>(got));
    }
    close(ready[0]);
    if (number.empty() || number.back() != '\n') {
        stopServer(pid_);
        throw std::runtime_error(
            (ended ? std::string("Xvfb ended without giving its display number")
                   : "Xvfb gave no display number within " + inSeconds(startWait) + " (" +
                         machineLoad() + ")") +
            "; see " + logPath);
    }
    number.pop_back();
    displayName_ = ":" + number;

    display_ = XOpenDisplay(displayName_.c_str());
    if (display_ == nullptr) {
        stopServer(pid_);
        throw std::runtime_error("cannot connect to Xvfb on " + displayName_);
    }
    XSetErrorHandler(ignoreXError);
}

XServer::~XServer()
{
    XCloseDisplay(display_);
    stopServer(pid_);
}

} // namespace plovantric
