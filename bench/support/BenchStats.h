#pragma once
// Order statistics of a bench's samples, and their mean.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace VQ2Bench {

// The sample at that share of the sorted samples (0.5: the median, 0.95: the 95th percentile),
// nearest rank; 0 without samples.
inline double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * double(values.size() - 1) + 0.5));
    return values[at];
}

inline double median(const std::vector<double>& values)
{
    return percentile(values, 0.5);
}

// 0 without samples.
inline double mean(const std::vector<double>& values)
{
    double sum = 0.0;
    for (const double value : values)
        sum += value;
    return values.empty() ? 0.0 : sum / double(values.size());
}

} // namespace VQ2Bench
