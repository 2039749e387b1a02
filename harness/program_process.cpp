// The program under test, run as a child process with its output captured.
#include "program_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace plovantric {
namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so callers see no
// error for a process that has gone.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Unpacks the status word of waitpid. The exit code and the signal number have a meaning only
// under their own test, so the one that does not apply stays 0.
ExitStatus decode(int raw)
{
    ExitStatus status;
    status.exited = WIFEXITED(raw);
    status.code = status.exited ? WEXITSTATUS(raw) : 0;
    status.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    return status;
}

// The value after "key:" in /proc/<pid>/status, in KiB.
long statusField(pid_t pid, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // The colon is part of the match, so a longer key with the same beginning is not taken. In
        // "VmRSS:  1234 kB" strtol skips the blanks and stops before the unit, giving 1234.
        if (line.rfind(key + ":", 0) == 0) {
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
        }
    }
    // Reached when the process has gone or its status lacks the line, as for one that ended and is
    // not yet waited for.
    return -1;
}

} // namespace

std::string describe(const ExitStatus& status)
{
    if (status.exited) {
        return "exit status " + std::to_string(status.code);
    }
    return "killed by signal " + std::to_string(status.signal) + " (" + strsignal(status.signal) + ")";
}

ProgramProcess::ProgramProcess(const ProgramCommand& command, const std::vector<std::string>& arguments,
                               const std::string& display, const std::string& outputDir)
    : stdoutPath_(outputDir + "/stdout.txt"), stderrPath_(outputDir + "/stderr.txt")
{
    // With a launcher, its first word becomes argv[0] and the executable is merely one of its
    // arguments.
    std::vector<std::string> words = command.launcher;
    words.push_back(command.executable);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, which must stay unchanged until execvp has
    // used them.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork: cannot start " + command.executable);
    }
    // The child leaves this block only through execvp or _exit. Unlike exit, _exit does not run
    // the parent's exit handlers or write out its buffered output a second time.
    if (pid_ == 0) {
        const int out = open(stdoutPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A program that reads its standard input meets the end of the file at once instead of
        // waiting on the harness's terminal.
        const int nothing = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || nothing < 0) {
            _exit(126);
        }
        dup2(nothing, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (display.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", display.c_str(), 1);
        }
        // These come after DISPLAY, so a setting of that name wins. The split is at the first
        // equals sign: "A=b=c" sets A to "b=c".
        for (const std::string& setting : command.environment) {
            const auto equals = setting.find('=');
            setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        execvp(argv[0], argv.data());
        // execvp returns only when it fails. The parent's constructor has no part in that and
        // succeeds; the failure shows later as exit status 127.
        _exit(127);
    }
}

ProgramProcess::~ProgramProcess()
{
    // running() also collects a process that has ended, so the signal goes only to a pid that is
    // still this child's. SIGKILL ends a paused process too, and the wait after it keeps a zombie
    // from staying behind.
    if (running()) {
        kill(pid_, SIGKILL);
        waitForExit(std::chrono::seconds(10));
    }
}

bool ProgramProcess::running()
{
    return !waitForExit(std::chrono::milliseconds(0));
}

std::optional<ExitStatus> ProgramProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The status is kept because waitpid delivers it once only; later calls return it at once. The
    // process is checked before the deadline, so a timeout of 0 still makes one check, which is
    // what running() uses.
    while (!status_) {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            status_ = decode(raw);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return status_;
}

bool ProgramProcess::pause(std::chrono::milliseconds timeout)
{
    kill(pid_, SIGSTOP);
    // The signal is delivered asynchronously: wait until the process has stopped.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // 'T' is the kernel's letter for a stopped process. One that has ended never shows it, so
    // pause() then returns false after the whole timeout.
    while (processState() != 'T') {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void ProgramProcess::resume()
{
    kill(pid_, SIGCONT);
}

std::string ProgramProcess::standardOutput() const
{
    return readFile(stdoutPath_);
}

std::string ProgramProcess::standardError() const
{
    return readFile(stderrPath_);
}

std::istringstream ProgramProcess::statFromState() const
{
    // The fields of /proc/<pid>/stat from the third on: the second, the
    // command name, is in parentheses and may itself hold spaces.
    const std::string stat = readFile("/proc/" + std::to_string(pid_) + "/stat");
    // The last parenthesis is sought because the name may hold some itself: "42 (a) b) S 1" gives
    // "S 1". The 2 skips the parenthesis and the space after it.
    const auto nameEnd = stat.rfind(')');
    return std::istringstream(nameEnd == std::string::npos ? std::string() : stat.substr(nameEnd + 2));
}

char ProgramProcess::processState() const
{
    // Stays '?' when the stat file could not be read, since nothing is then extracted.
    char state = '?';
    statFromState() >> state;
    return state;
}

long ProgramProcess::processorTicks() const
{
    // User and system time are fields 14 and 15.
    std::istringstream fields = statFromState();
    std::string field;
    // The stream begins at field 3, so eleven words are dropped to reach field 14. For a process
    // that has gone, the sum is 0.
    for (int skip = 3; skip <= 13; ++skip) {
        fields >> field;
    }
    long user = 0;
    long system = 0;
    fields >> user >> system;
    return user + system;
}

long ProgramProcess::residentKiB() const
{
    return statusField(pid_, "VmRSS");
}

long ProgramProcess::peakResidentKiB() const
{
    return statusField(pid_, "VmHWM");
}

} // namespace plovantric
