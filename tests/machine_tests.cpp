// The harness's reading of the machine: the factor of every wait, by the rule that ctest's bounds and the web
// harness follow too, on the cases that they are all tested with.
#include <gtest/gtest.h>

#include "harness/machine.h"

#include <cmath>
#include <fstream>
#include <string>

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

} // namespace
} // namespace plovantric
