// How much of the machine the harness has: the processors it may use and how busy they are.
#include "machine.h"

#include <sched.h>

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

// Busy and total jiffies of the usable processors, from /proc/stat's "cpuN" lines; empty when they cannot be read.
std::vector<unsigned long long> processorTimes()
{
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) != 0) {
        return {};
    }
    std::ifstream stat("/proc/stat");
    unsigned long long busy = 0;
    unsigned long long total = 0;
    for (std::string line; std::getline(stat, line);) {
        int processor = 0;
        if (line.rfind("cpu", 0) != 0 || std::sscanf(line.c_str(), "cpu%d", &processor) != 1 ||
            !CPU_ISSET(processor, &usable)) {
            continue;
        }
        std::istringstream fields(line.substr(line.find(' ')));
        // user nice system idle iowait irq softirq steal: idle and iowait are time with nothing to run.
        unsigned long long value = 0;
        for (int field = 0; field < 8 && fields >> value; ++field) {
            total += value;
            busy += (field == 3 || field == 4) ? 0 : value;
        }
    }
    if (total == 0) {
        return {};
    }
    return {busy, total};
}

} // namespace

int usableProcessors()
{
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) != 0) {
        return 1;
    }
    return CPU_COUNT(&usable);
}

double timeoutScale()
{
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
    const std::string fraction = point == std::string::npos ? "1" : text.substr(point + 1);
    const auto digits = [](const std::string& part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(whole) || !digits(fraction)) {
        return std::nullopt;
    }
    std::istringstream reader(text);
    reader.imbue(std::locale::classic());
    double value = 0;
    if (!(reader >> value) || !(value >= 0.1 && value <= 100)) {
        return std::nullopt;
    }
    return value;
}

std::chrono::milliseconds scaled(std::chrono::milliseconds wait)
{
    return std::chrono::milliseconds(std::llround(static_cast<double>(wait.count()) * timeoutScale()));
}

std::string inSeconds(std::chrono::milliseconds wait)
{
    std::ostringstream text;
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

double busyShare(std::chrono::milliseconds span)
{
    const auto before = processorTimes();
    std::this_thread::sleep_for(span);
    const auto after = processorTimes();
    if (before.empty() || after.empty() || after[1] <= before[1]) {
        return -1;
    }
    return static_cast<double>(after[0] - before[0]) / static_cast<double>(after[1] - before[1]);
}

} // namespace plovantric
