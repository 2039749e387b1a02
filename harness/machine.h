// How much of the machine the harness has: the processors it may use and how busy they are. A wait that gives up
// says so, so that its reader can tell a slow machine from a fault, and every wait grows with one factor that the
// environment sets for a slow machine.
#pragma once

#include <chrono>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace plovantric {

// The processors this process may run on (its affinity, as nproc counts them), not the machine's total.
int usableProcessors();

// PLOVANTRIC_TIMEOUT_SCALE from the environment, a number from 0.1 to 100 (1 when it is not set), which multiplies
// every wait of the harness: for the program's window, its answers, an X server's start. Throws, naming the
// variable, for any other value.
double timeoutScale();
// The factor that a value of PLOVANTRIC_TIMEOUT_SCALE gives, by the rule that ctest's bounds follow too
// (cmake/PlovantricTimeoutScale.cmake): a plain decimal from 0.1 to 100. Nothing for any other text.
std::optional<double> timeoutScaleOf(const std::string& text);
// A wait, multiplied by timeoutScale().
std::chrono::milliseconds scaled(std::chrono::milliseconds wait);

// A wait's length as a message gives it, such as "10 s".
std::string inSeconds(std::chrono::milliseconds wait);

// How busy the machine was, for a message that gives up waiting: the load average over 1, 5 and 15 minutes and the
// processors this process may use.
std::string machineLoad();

// The share (0 to 1) of the usable processors' time that went to any work over the next span, from /proc/stat: the
// work of others when this process and its children are idle meanwhile. Negative when it cannot be read.
double busyShare(std::chrono::milliseconds span);

// The time that the given processors spent at work and in all, in ticks since the machine started, from the text of
// /proc/stat (its "cpuN" lines; idle and iowait are time with nothing to run).
struct ProcessorTimes {
    unsigned long long busy = 0;
    unsigned long long total = 0;
};
ProcessorTimes processorTimesIn(std::istream& stat, const std::vector<int>& processors);

// A benchmark's refusal to measure on a busy machine: before it times anything, with nothing of its own at work,
// other work may take at most mostOtherWork of the usable processors over quietSpan, or its figures would time that
// work as well. Returns the share that other work took; throws, saying so, above mostOtherWork or when /proc/stat
// cannot be read. what: what it refuses to measure, for the message.
constexpr double mostOtherWork = 0.25;
constexpr std::chrono::milliseconds quietSpan{500};
double otherWorkBefore(const std::string& what);

} // namespace plovantric
