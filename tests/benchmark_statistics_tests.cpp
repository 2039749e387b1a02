// The benchmark's statistics (bench/statistics.h), on samples whose answers
// are known: a benchmark run prints them but checks nothing of them.
#include <gtest/gtest.h>

#include "bench/statistics.h"

#include <cmath>
#include <vector>

namespace plovantric {
namespace {

struct Case {
    const char* what;
    std::vector<double> values;
    double fraction;
    double expected;
};

TEST(BenchmarkStatistics, PercentileOfASample)
{
    const Case cases[] = {
        {"the median of an odd count, out of order", {3, 1, 2}, 0.5, 2},
        {"the median of an even count: the mean of the middle two", {4, 1, 3, 2}, 0.5, 2.5},
        {"the 90th percentile, between two values", {10, 1, 9, 2, 8, 3, 7, 4, 6, 5}, 0.9, 9.1},
        {"the least", {5, 1, 9}, 0, 1},
        {"the most", {5, 1, 9}, 1, 9},
        {"one value", {7}, 0.9, 7},
    };
    for (const Case& sample : cases) {
        EXPECT_DOUBLE_EQ(percentile(sample.values, sample.fraction), sample.expected) << sample.what;
    }
    EXPECT_TRUE(std::isnan(percentile({}, 0.5))) << "no values";
}

} // namespace
} // namespace plovantric
