// The benchmark's statistics of a sample, plain functions, apart from the
// measuring so that the tests can check them.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace plovantric {

// The value below which that fraction of the values lie, between the two
// nearest ones when it falls between them: the median (0.5) of an even count
// is the mean of the two middle values. Not a number when there are none.
inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) {
        return std::nan("");
    }
    std::sort(values.begin(), values.end());
    const double place = fraction * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(place));
    const auto above = static_cast<std::size_t>(std::ceil(place));
    return values[below] + (values[above] - values[below]) * (place - static_cast<double>(below));
}

} // namespace plovantric
