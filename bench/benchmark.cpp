// Measures the program against its floor from outside, through a private X server, and prints both with their ratios.
#include "program_process.h"
#include "window.h"
#include "x_server.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace plovantric;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr auto timeout = std::chrono::seconds(30);
constexpr auto idlePeriod = std::chrono::seconds(2);

struct Measurements {
    std::vector<double> startToFirstFrameMs;
    std::vector<double> repaintMs;
    std::vector<long> idleTicks;
    long peakResidentKiB = 0;
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::lround(fraction * static_cast<double>(values.size() - 1)));
    return values[index];
}

// One launch: time to the first frame, repaints on request, a quiet spell
// when asked for, close.
void measureOnce(const XServer& server, const std::string& executable, const std::string& logs, int repaints,
                 bool quietSpell, Measurements& into)
{
    Display* display = server.display();
    NewWindowWatch newWindows(display);
    const auto started = Clock::now();
    ProgramProcess program(ProgramCommand{{}, executable}, {}, server.displayName(), logs);
    const auto window = newWindows.waitForNext(timeout);
    if (!window) {
        throw std::runtime_error(executable + " created no window");
    }
    DamageWatch damage(display, *window);
    if (damage.waitForReports(timeout) == 0) {
        throw std::runtime_error(executable + " painted nothing");
    }
    into.startToFirstFrameMs.push_back(Milliseconds(Clock::now() - started).count());

    for (int i = 0; i < repaints; ++i) {
        const auto asked = Clock::now();
        requestRepaint(display, *window);
        if (damage.waitForReports(timeout) == 0) {
            throw std::runtime_error(executable + " did not repaint");
        }
        into.repaintMs.push_back(Milliseconds(Clock::now() - asked).count());
    }

    if (quietSpell) {
        const long ticksBefore = program.processorTicks();
        usleep(static_cast<useconds_t>(std::chrono::microseconds(idlePeriod).count()));
        into.idleTicks.push_back(program.processorTicks() - ticksBefore);
    }
    into.peakResidentKiB = std::max(into.peakResidentKiB, program.peakResidentKiB());

    sendCloseRequest(display, *window);
    if (!program.waitForExit(timeout)) {
        throw std::runtime_error(executable + " did not end when closed");
    }
}

void printRow(const char* what, double program, double floor, const char* unit)
{
    char ratio[16] = "-";
    if (floor > 0) {
        std::snprintf(ratio, sizeof ratio, "%.2f", program / floor);
    }
    std::printf("%-30s %10.3f %10.3f %8s  %s\n", what, program, floor, ratio, unit);
}

long total(const std::vector<long>& values)
{
    return std::accumulate(values.begin(), values.end(), 0L);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: %s PROGRAM FLOOR [ROUNDS [REPAINTS_PER_ROUND]]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 10;
    const int repaints = argc > 4 ? std::atoi(argv[4]) : 25;
    if (rounds < 1 || repaints < 1) {
        std::fprintf(stderr, "rounds and repaints must be positive\n");
        return 2;
    }
    const std::string logs = std::filesystem::temp_directory_path() / ("plovantricBench." + std::to_string(getpid()));
    std::filesystem::create_directories(logs);
    Measurements program;
    Measurements floor;
    try {
        const XServer server(logs + "/xvfb.log");
        // Alternate the two, so that whatever else the machine does falls on both alike.
        for (int round = 0; round < rounds; ++round) {
            measureOnce(server, argv[1], logs, repaints, round == 0, program);
            measureOnce(server, argv[2], logs, repaints, round == 0, floor);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s (logs in %s)\n", error.what(), logs.c_str());
        return 1;
    }
    std::filesystem::remove_all(logs);

    const auto ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("%d launches and %d repaints of each, alternating\n\n", rounds, rounds * repaints);
    std::printf("%-30s %10s %10s %8s\n", "", "program", "floor", "ratio");
    printRow("start to first frame, median", percentile(program.startToFirstFrameMs, 0.5),
             percentile(floor.startToFirstFrameMs, 0.5), "ms");
    printRow("repaint, median", percentile(program.repaintMs, 0.5), percentile(floor.repaintMs, 0.5), "ms");
    printRow("repaint, 90th percentile", percentile(program.repaintMs, 0.9), percentile(floor.repaintMs, 0.9), "ms");
    printRow("processor time, 2 s left alone", 1000.0 * static_cast<double>(total(program.idleTicks)) / ticksPerSecond,
             1000.0 * static_cast<double>(total(floor.idleTicks)) / ticksPerSecond, "ms");
    printRow("peak resident memory", static_cast<double>(program.peakResidentKiB),
             static_cast<double>(floor.peakResidentKiB), "KiB");
    return 0;
}
