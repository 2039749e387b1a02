// The harness's reading of the machine: the factor of every wait, by the rule that ctest's bounds and the web
// harness follow too, on the cases that they are all tested with; the processors' times in /proc/stat, and the
// benchmarks' refusal to measure while other work keeps their processors busy.
#include <gtest/gtest.h>

#include "harness/machine.h"

#include <sched.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace plovantric {
namespace {

TEST(TimeoutScale, ReadsEveryCaseOfTheRuleThatTheBoundsAndTheWebHarnessFollow)
{
    std::ifstream cases(PLOVANTRIC_TIMEOUT_SCALE_CASES);
    ASSERT_TRUE(cases) << "cannot read " << PLOVANTRIC_TIMEOUT_SCALE_CASES;
    int count = 0;
    for (std::string line; std::getline(cases, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << "no tab in the case \"" << line << "\"";
        const std::string text = line.substr(0, tab);
        const std::string expected = line.substr(tab + 1);
        const auto value = timeoutScaleOf(text);
        // The cases give the factor in hundredths, rounded up, as ctest's bounds have it.
        const std::string got = value ? std::to_string(static_cast<long>(std::ceil(*value * 100 - 1e-6))) : "refused";
        EXPECT_EQ(got, expected) << "PLOVANTRIC_TIMEOUT_SCALE=\"" << text << "\"";
        ++count;
    }
    EXPECT_GT(count, 0) << "no case in " << PLOVANTRIC_TIMEOUT_SCALE_CASES;
}

TEST(ProcessorTimes, CountsTheWorkOfTheGivenProcessorsAlone)
{
    // A /proc/stat of a machine with processors 0, 1, 10 and 11 (user, nice, system, idle, iowait, irq, softirq, steal,
    // guest and guest_nice), which the web harness is tested with too.
    std::ifstream stat(PLOVANTRIC_PROC_STAT_SAMPLE);
    ASSERT_TRUE(stat) << "cannot read " << PLOVANTRIC_PROC_STAT_SAMPLE;
    const ProcessorTimes times = processorTimesIn(stat, {1, 10});
    // cpu1 and cpu10: all but idle and iowait is work, guest time being in user's already; not the machine's line,
    // nor cpu0 or cpu11.
    EXPECT_EQ(times.busy, (200U + 2 + 100 + 10 + 3) + (300 + 3 + 150 + 15));
    EXPECT_EQ(times.total, (200U + 2 + 100 + 800 + 20 + 10 + 3) + (300 + 3 + 150 + 700 + 30 + 15));
}

TEST(BusyMachine, BenchmarksRefuseToMeasureWhileOtherWorkKeepsTheirProcessorsBusy)
{
    // On one processor of this thread's, kept busy by a thread of its own, which takes it over.
    cpu_set_t given;
    ASSERT_EQ(sched_getaffinity(0, sizeof given, &given), 0);
    int first = 0;
    while (!CPU_ISSET(first, &given)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    std::atomic<bool> stop{false};
    std::thread busy([&stop] {
        while (!stop) {
        }
    });
    // That processor's share at work, whatever else the machine does: a share of all the machine's processors would
    // be as high only on a machine kept busy all over.
    const double share = busyShare(quietSpan);
    std::string refusal;
    try {
        otherWorkBefore("the test's nothing");
    } catch (const std::runtime_error& error) {
        refusal = error.what();
    }
    stop = true;
    busy.join();
    ASSERT_EQ(sched_setaffinity(0, sizeof given, &given), 0);
    EXPECT_GE(share, 0.9) << "processor " << first << ", kept busy, is said to have been at work for that share only";
    EXPECT_EQ(refusal.rfind("refused to measure the test's nothing: other work took ", 0), 0U)
        << "no refusal on processor " << first << " kept busy: \"" << refusal << "\"";
}

} // namespace
} // namespace plovantric
