// How much of the machine the harness has: the processors it may use and how busy they are.
#include "machine.h"

#include <sched.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace plovantric {
namespace {

// The processors that this process may use; empty when they cannot be read.
std::vector<int> usableSet()
{
    cpu_set_t usable;
    CPU_ZERO(&usable);
    std::vector<int> processors;
    // On failure the list stays empty; processorTimesIn then matches no line and busyShare reports
    // that it could not read.
    if (sched_getaffinity(0, sizeof usable, &usable) == 0) {
        for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
            if (CPU_ISSET(processor, &usable)) {
                processors.push_back(processor);
            }
        }
    }
    return processors;
}

} // namespace

int usableProcessors()
{
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) != 0) {
        // One rather than zero, as the process is running on at least one processor.
        return 1;
    }
    return CPU_COUNT(&usable);
}

double timeoutScale()
{
    // Worked out on the first call and kept, so later changes of the environment have no effect.
    // If the lambda throws, nothing is kept and the next call tries again.
    static const double scale = [] {
        const char* text = std::getenv("PLOVANTRIC_TIMEOUT_SCALE");
        if (text == nullptr || *text == '\0') {
            return 1.0;
        }
        const auto value = timeoutScaleOf(text);
        if (!value) {
            throw std::runtime_error(std::string("PLOVANTRIC_TIMEOUT_SCALE must be a number from 0.1 to 100, not \"") +
                                     text + "\"");
        }
        return *value;
    }();
    return scale;
}

std::optional<double> timeoutScaleOf(const std::string& text)
{
    // Digits, then at most one point with digits after it: strtod alone takes blanks, signs, exponents, hex.
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    // Without a point the "1" merely stands in to pass the digit check; the number itself is read
    // from the whole text. "5." and ".5" fail for an empty part, "1.2.3" because its fraction
    // holds a point.
    const std::string fraction = point == std::string::npos ? "1" : text.substr(point + 1);
    const auto digits = [](const std::string& part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(whole) || !digits(fraction)) {
        return std::nullopt;
    }
    std::istringstream reader(text);
    // Keeps the point as the decimal sign whatever the global locale is.
    reader.imbue(std::locale::classic());
    double value = 0;
    // A number too large for a double fails to read, and one such as 0.05 is read but is out of
    // range; both give nothing.
    if (!(reader >> value) || !(value >= 0.1 && value <= 100)) {
        return std::nullopt;
    }
    return value;
}

std::chrono::milliseconds scaled(std::chrono::milliseconds wait)
{
    // Rounds to the nearest millisecond, so 25 ms at 1.5 becomes 38 ms, while 4 ms at 0.1 becomes
    // no wait at all.
    return std::chrono::milliseconds(std::llround(static_cast<double>(wait.count()) * timeoutScale()));
}

std::string inSeconds(std::chrono::milliseconds wait)
{
    std::ostringstream text;
    // Three significant digits without trailing zeros: 500 ms gives "0.5 s" and 12345 ms gives
    // "12.3 s".
    text << std::setprecision(3) << static_cast<double>(wait.count()) / 1000.0 << " s";
    return text.str();
}

std::string machineLoad()
{
    double load[3] = {0, 0, 0};
    std::ifstream average("/proc/loadavg");
    std::ostringstream text;
    text.precision(2);
    text << std::fixed;
    if (average >> load[0] >> load[1] >> load[2]) {
        text << "load average " << load[0] << ", " << load[1] << ", " << load[2] << " (1, 5, 15 min)";
    } else {
        text << "load average unknown";
    }
    const int processors = usableProcessors();
    text << " on " << processors << (processors == 1 ? " usable processor" : " usable processors");
    return text.str();
}

// Sums the counters over the given processors. A line "cpu3 100 0 50 800 50 0 0 0" adds 1000 to
// total and 150 to busy, if 3 is among them.
ProcessorTimes processorTimesIn(std::istream& stat, const std::vector<int>& processors)
{
    ProcessorTimes times;
    for (std::string line; std::getline(stat, line);) {
        // "cpuN " lines alone, not the machine's "cpu " line.
        int processor = 0;
        char after = 0;
        // The length is tested before the fourth character is read. The number must be followed
        // directly by a blank, and processors outside the list are skipped.
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || std::isdigit(static_cast<unsigned char>(line[3])) == 0 ||
            std::sscanf(line.c_str() + 3, "%d%c", &processor, &after) != 2 || after != ' ' ||
            std::find(processors.begin(), processors.end(), processor) == processors.end()) {
            continue;
        }
        std::istringstream fields(line.substr(line.find(' ')));
        // user nice system idle iowait irq softirq steal; guest time is counted in user's already.
        unsigned long long value = 0;
        // Stops after eight fields, which leaves the guest columns out; a shorter line counts with
        // the fields it has.
        for (int field = 0; field < 8 && fields >> value; ++field) {
            times.total += value;
            times.busy += (field == 3 || field == 4) ? 0 : value;
        }
    }
    return times;
}

double busyShare(std::chrono::milliseconds span)
{
    const auto read = [] {
        std::ifstream stat("/proc/stat");
        return processorTimesIn(stat, usableSet());
    };
    const auto before = read();
    std::this_thread::sleep_for(span);
    const auto after = read();
    // Covers an unreadable file and a span in which the counters did not advance. It also keeps
    // the division below from a zero divisor and the unsigned subtraction from wrapping.
    if (before.total == 0 || after.total <= before.total) {
        return -1;
    }
    // The counters run from the machine's start, so only their growth describes the span: 30 busy
    // ticks out of 200 give 0.15.
    return static_cast<double>(after.busy - before.busy) / static_cast<double>(after.total - before.total);
}

double otherWorkBefore(const std::string& what)
{
    // Blocks for quietSpan and counts all work on these processors, so the caller must have
    // nothing of its own busy meanwhile.
    const double busy = busyShare(quietSpan);
    if (busy < 0) {
        throw std::runtime_error("refused to measure: /proc/stat cannot be read, so whether other work would be "
                                 "measured too cannot be told");
    }
    // A share of exactly mostOtherWork still passes.
    if (busy > mostOtherWork) {
        throw std::runtime_error("refused to measure " + what + ": other work took " +
                                 std::to_string(static_cast<int>(std::lround(busy * 100))) +
                                 " % of the processors this process may use over " + inSeconds(quietSpan) +
                                 ", more than " + std::to_string(static_cast<int>(mostOtherWork * 100)) +
                                 " %, and its figures would time that work too (" + machineLoad() +
                                 "); run it on a quieter machine");
    }
    return busy;
}

} // namespace plovantric
