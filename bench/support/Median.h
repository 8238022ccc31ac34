#pragma once
// The middle of a set of timings: on a shared machine a few stalled runs
// would decide a mean, so ratios are taken of medians.

#include <algorithm>
#include <vector>

namespace bench_support {

inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace bench_support
