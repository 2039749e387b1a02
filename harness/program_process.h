// The program under test, run as a child process with its output captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace plovantric {

struct ExitStatus {
    bool exited = false; // ended through exit() or a return from main
    int code = 0;        // the exit code, when exited
    int signal = 0;      // the signal that killed it, when not exited
};

std::string describe(const ExitStatus& status);

// How to start the program: the executable, the words of a launcher to put
// before it (such as an emulator or a memory checker), and NAME=value
// settings to add to its environment.
struct ProgramCommand {
    std::vector<std::string> launcher;
    std::string executable;
    std::vector<std::string> environment;
};

class ProgramProcess {
public:
    // Starts the command with the arguments after it, on the given X display,
    // or with DISPLAY unset when display is "". Standard output and error go
    // to files in outputDir.
    ProgramProcess(const ProgramCommand& command, const std::vector<std::string>& arguments, const std::string& display,
                   const std::string& outputDir);
    // Ends the process if it is still running.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool running();
    // Waits at most timeout for the process to end.
    std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout);

    // Stops the process, as a debugger would, and waits at most timeout for
    // it to be stopped; false when it was not. resume() lets it go on.
    [[nodiscard]] bool pause(std::chrono::milliseconds timeout);
    void resume();

    // What it wrote so far to standard output and to standard error.
    std::string standardOutput() const;
    std::string standardError() const;

    // Processor time used so far, user and system, in clock ticks.
    long processorTicks() const;
    // Resident memory now and at its peak, in KiB.
    long residentKiB() const;
    long peakResidentKiB() const;

private:
    std::istringstream statFromState() const;
    char processState() const;

    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
    std::string stdoutPath_;
    std::string stderrPath_;
};

} // namespace plovantric
