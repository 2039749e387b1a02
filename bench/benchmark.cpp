// Measures the program against its floor, its limit and two alternatives from outside, through a private X server.
#include "bench/statistics.h"
#include "harness/command_line.h"
#include "harness/machine.h"
#include "harness/picture.h"
#include "harness/program_process.h"
#include "harness/program_window.h"
#include "harness/window.h"
#include "harness/x_server.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace plovantric;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Runs each contender as a child process on a private X server and prints a table comparing their
// times and memory. A run first checks that the machine is quiet and that each contender draws the
// expected picture. It then goes through the rounds, launching each contender once per round and
// adding the samples to its Contender record. A launch is timed from process start to the first
// damage on its window, then by repaints requested one at a time. The rows are computed from those
// records only after the last round, so a failure on the way prints no table.
constexpr auto idlePeriod = std::chrono::seconds(2);

// Before the pictures are proven and before each round, with nothing of the benchmark's running but its idle X
// server, the benchmark refuses to measure while other work keeps the processors busy (otherWorkBefore).

struct Contender {
    const char* name;
    std::string executable;
    bool drawsTheScene; // the floor only clears
    // Gets one value per launch, so as many as there are rounds; repaintMs gets one per requested
    // repaint over all rounds.
    std::vector<double> startToFirstFrameMs;
    std::vector<double> repaintMs;
    // Clock ticks, not milliseconds, and set only by the launch that has the quiet spell; main
    // converts them when it prints.
    long idleTicks = 0;
    // The highest peak of any launch so far, not an average.
    long peakResidentKiB = 0;
};

// The window of a launch and its damage watch. Every top-level window that
// the launch asks to map is watched from before its map on, as some toolkits
// map helper windows too; the first damage on any of them is the first frame.
struct Launch {
    Window window = 0;
    std::unique_ptr<DamageWatch> damage;
};

Launch waitForFirstFrame(Display* display, MapRequestTaker& mapRequests, const std::string& executable)
{
    // Holds a watch for each window asked for, as it is not known yet which one will be drawn in
    // first.
    std::vector<std::pair<Window, std::unique_ptr<DamageWatch>>> watched;
    const auto deadline = Clock::now() + scaled(windowWait);
    while (Clock::now() < deadline) {
        // The short wait lets the loop turn to the damage watches again soon, even when no further
        // window is asked for.
        if (const auto requested = mapRequests.waitForMapRequest(std::chrono::milliseconds(1))) {
            watched.emplace_back(*requested, std::make_unique<DamageWatch>(display, *requested));
            mapRequests.map(*requested);
        }
        for (auto& [window, damage] : watched) {
            if (damage->takeReports() > 0) {
                // The title is looked up only once something was drawn. A helper window that draws
                // first therefore ends the run with an error instead of passing for the first
                // frame.
                const auto titled = topLevelWindowsTitled(display, windowTitle);
                if (std::find(titled.begin(), titled.end(), window) == titled.end()) {
                    throw std::runtime_error(executable + ": the first drawing was not in its titled window");
                }
                // The requests that the benchmark granted put it where it
                // would be with no window manager at all.
                const auto where = geometryOf(display, window).value_or(Geometry{});
                if (where.x != windowPlace || where.y != windowPlace || where.width != windowSize ||
                    where.height != windowSize) {
                    throw std::runtime_error(executable + ": its window is " + std::to_string(where.width) + " x " +
                                             std::to_string(where.height) + " at (" + std::to_string(where.x) + ", " +
                                             std::to_string(where.y) + "), not the program's");
                }
                // The watch moves out to the caller, which goes on using it for the repaints; the
                // watches of the other windows end with the vector.
                return {window, std::move(damage)};
            }
        }
    }
    throw std::runtime_error(executable + " showed no frame within " + inSeconds(scaled(windowWait)) + " (" +
                             machineLoad() + ")");
}

// Before any timing: the contender shows the scene (or, for the floor, black).
void proveThePicture(const XServer& server, const Contender& contender, const std::string& logs)
{
    ProgramProcess process(ProgramCommand{{}, contender.executable, {}}, {}, server.displayName(), logs);
    // The floor is held to an all-black picture of the same size, since it clears and draws no
    // shapes.
    const Picture expected = contender.drawsTheScene ? expectedScene(windowSize, windowSize, leftAndBottomEdges)
                                                     : Picture(windowSize, windowSize, black);
    try {
        const Picture shown =
            captureThenClose(server.display(), process, windowTitle, expected, scaled(windowWait), scaled(responseWait));
        if (const ProbeResult probe = probePicture(shown, expected); !probe.ok) {
            throw std::runtime_error("it does not show the expected picture: " + probe.report);
        }
    } catch (const std::exception& error) {
        // Puts the executable in front of the message, so that a failure tells which of the
        // contenders it came from.
        throw std::runtime_error(contender.executable + ": " + error.what());
    }
}

// One launch: time to the first frame, repaints on request, a quiet spell
// when asked for, close.
void measureOnce(const XServer& server, Contender& contender, const std::string& logs, int repaints, bool quietSpell)
{
    Display* display = server.display();
    // Taken until the first frame only: after it, the contender's requests
    // go straight to the server, as they would with no window manager.
    std::optional<MapRequestTaker> mapRequests(display);
    // Read before the process is created, so that the cost of starting it counts towards the first
    // frame.
    const auto started = Clock::now();
    ProgramProcess process(ProgramCommand{{}, contender.executable, {}}, {}, server.displayName(), logs);
    const Launch launch = waitForFirstFrame(display, *mapRequests, contender.executable);
    // The time ends after waitForFirstFrame has checked the title and geometry, so those queries
    // are part of the figure for every contender alike.
    contender.startToFirstFrameMs.push_back(Milliseconds(Clock::now() - started).count());
    mapRequests.reset();

    for (int i = 0; i < repaints; ++i) {
        const auto asked = Clock::now();
        requestRepaint(display, launch.window);
        // Each repaint must be reported before the next is requested, so one sample never covers
        // two requests. Zero reports means that the wait ran out.
        if (launch.damage->waitForReports(scaled(responseWait)) == 0) {
            throw std::runtime_error(contender.executable + " did not repaint within " +
                                     inSeconds(scaled(responseWait)) + " (" + machineLoad() + ")");
        }
        contender.repaintMs.push_back(Milliseconds(Clock::now() - asked).count());
    }

    if (quietSpell) {
        // The difference of two readings leaves out the processor time spent on starting and on
        // the repaints before the spell.
        const long ticksBefore = process.processorTicks();
        usleep(static_cast<useconds_t>(std::chrono::microseconds(idlePeriod).count()));
        contender.idleTicks = process.processorTicks() - ticksBefore;
    }
    // Read before the close request, while the process is still there to be asked. Zero or less
    // counts as a failed reading.
    const long peak = process.peakResidentKiB();
    if (peak <= 0) {
        throw std::runtime_error(contender.executable + ": its peak resident memory could not be read");
    }
    contender.peakResidentKiB = std::max(contender.peakResidentKiB, peak);

    sendCloseRequest(display, launch.window);
    // Waiting for the end keeps this process from running into the next contender's timing or the
    // next check for other work.
    if (!process.waitForExit(scaled(responseWait))) {
        throw std::runtime_error(contender.executable + " did not end within " + inSeconds(scaled(responseWait)) +
                                 " of its window's close request (" + machineLoad() + ")");
    }
}

// Prints two lines: the measure of each contender, then the first contender's value divided by
// each other one. With 12 ms for the program and 10 ms for another the ratio is 1.20, so above 1
// means that the program took more. The list must not be empty.
template <typename Measure>
void printRow(const char* what, const char* unit, const std::vector<Contender>& contenders, Measure measure)
{
    std::printf("%-32s", (std::string(what) + ", " + unit).c_str());
    for (const Contender& contender : contenders) {
        std::printf(" %10.3f", measure(contender));
    }
    std::printf("\n%-32s", "  program's ratio to each");
    const double program = measure(contenders.front());
    // Leaves the program's own column blank, so that the ratios stand under the contenders they
    // belong to.
    std::printf(" %10s", "");
    for (auto other = contenders.begin() + 1; other != contenders.end(); ++other) {
        // False for zero and for not-a-number, so a contender that used no measurable processor
        // time gets a dash instead of a division by zero.
        if (measure(*other) > 0) {
            std::printf(" %10.2f", program / measure(*other));
        } else {
            std::printf(" %10s", "-");
        }
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 10;
    int repaints = 25;
    CommandLine commandLine("[ROUNDS [REPAINTS_PER_ROUND]]");
    // With both bounds at 10000 the product printed at the end is at most 100,000,000, which fits
    // an int.
    commandLine.number("ROUNDS", rounds, 1, 10000, Presence::optional);
    commandLine.number("REPAINTS_PER_ROUND", repaints, 1, 10000, Presence::optional);
    if (!commandLine.parse(argc, argv)) {
        return 2;
    }
    // The program must stay first: printRow takes the front entry as the one that the others are
    // compared with.
    std::vector<Contender> contenders = {
        {"program", PLOVANTRIC_PROGRAM_PATH, true, {}, {}}, {"floor", PLOVANTRIC_FLOOR_PATH, false, {}, {}},
        {"raw GLX", PLOVANTRIC_GLX_PATH, true, {}, {}},     {"GLFW 3", PLOVANTRIC_GLFW_PATH, true, {}, {}},
        {"SDL2", PLOVANTRIC_SDL2_PATH, true, {}, {}},
    };
    // The process number in the name keeps the logs of two runs at the same time apart.
    const std::string logs = std::filesystem::temp_directory_path() / ("plovantricBench." + std::to_string(getpid()));
    std::filesystem::create_directories(logs);
    double mostOtherWorkSeen = 0;
    try {
        // Lives inside the try block, so the server is gone before its log directory is removed
        // below.
        const XServer server(logs + "/xvfb.log");
        mostOtherWorkSeen = otherWorkBefore("at all");
        for (const Contender& contender : contenders) {
            proveThePicture(server, contender, logs);
        }
        // Alternate them, so that whatever else the machine does falls on all alike.
        for (int round = 0; round < rounds; ++round) {
            // The text completes the sentence that otherWorkBefore starts, as in "refused to
            // measure round 3 of 10, nor give the rounds before it". One busy check discards the
            // whole run.
            mostOtherWorkSeen =
                std::max(mostOtherWorkSeen, otherWorkBefore("round " + std::to_string(round + 1) + " of " +
                                                            std::to_string(rounds) + ", nor give the rounds before it"));
            for (Contender& contender : contenders) {
                // Only the first round has the quiet spell: at 2 s for each of five contenders it
                // adds about 10 s to the run, not to every round.
                measureOnce(server, contender, logs, repaints, round == 0);
            }
        }
    } catch (const std::exception& error) {
        // Returns without removing the logs, so that they can be read after a failure.
        std::fprintf(stderr, "%s (logs in %s)\n", error.what(), logs.c_str());
        return 1;
    }
    std::filesystem::remove_all(logs);

    const auto ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("%d launches and %d repaints of each, alternating; each showed the expected picture first\n", rounds,
                rounds * repaints);
    // The share is from 0 to 1 and is printed as a whole percentage: 0.034 becomes 3.
    std::printf("on %d usable processors, of which other work took at most %d %% before each round\n\n",
                usableProcessors(), static_cast<int>(std::lround(mostOtherWorkSeen * 100)));
    std::printf("%-32s", "");
    for (const Contender& contender : contenders) {
        std::printf(" %10s", contender.name);
    }
    std::printf("\n");
    // percentile takes its own copy to sort, so the samples keep their order. With the default 10
    // launches the place is 0.5 * 9 = 4.5, the mean of the fifth and sixth values.
    printRow("start to first frame, median", "ms", contenders,
             [](const Contender& c) { return percentile(c.startToFirstFrameMs, 0.5); });
    printRow("repaint, median", "ms", contenders, [](const Contender& c) { return percentile(c.repaintMs, 0.5); });
    // With the default 250 repaints the place is 0.9 * 249 = 224.1, a tenth of the way from the
    // 225th value to the 226th.
    printRow("repaint, 90th percentile", "ms", contenders,
             [](const Contender& c) { return percentile(c.repaintMs, 0.9); });
    // At 100 ticks per second, 3 ticks become 30 ms, and nothing finer than 10 ms can show.
    printRow("processor time, 2 s alone", "ms", contenders, [ticksPerSecond](const Contender& c) {
        return 1000.0 * static_cast<double>(c.idleTicks) / ticksPerSecond;
    });
    printRow("peak resident memory", "KiB", contenders,
             [](const Contender& c) { return static_cast<double>(c.peakResidentKiB); });
    return 0;
}
