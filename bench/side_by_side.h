// SPDX-License-Identifier: GPL-3.0-or-later
// The client's way of doing a job timed against the plain way of doing the same job, in one
// process and interleaved (A, B, A, B ...), so that a slow phase of the machine falls on both
// sides. Prints one line per path: the project's figure, the reference's, and the min and median
// of the per-round ratios (lower is better; 1.0 is parity).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace qo::bench {

struct SideBySide {
    double projectNs = 0;   // median time of one batch, the client's way
    double referenceNs = 0; // median time of one batch, the plain way
    double minRatio = 0, medianRatio = 0;
};

inline double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs each side `batch` times per round for `rounds` rounds, the order swapped every round.
inline SideBySide timeSideBySide(const std::function<void()> &project, const std::function<void()> &reference,
                                 int batch, int rounds = 41)
{
    using Clock = std::chrono::steady_clock;
    auto timeBatch = [batch](const std::function<void()> &f) {
        const auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i)
            f();
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    };
    project(); // warm both sides
    reference();
    std::vector<double> a, b, ratio;
    for (int r = 0; r < rounds; ++r) {
        double ta = 0, tb = 0;
        if (r % 2 == 0) {
            ta = timeBatch(project);
            tb = timeBatch(reference);
        } else {
            tb = timeBatch(reference);
            ta = timeBatch(project);
        }
        a.push_back(ta);
        b.push_back(tb);
        ratio.push_back(tb > 0 ? ta / tb : 0);
    }
    SideBySide s;
    s.projectNs = medianOf(a);
    s.referenceNs = medianOf(b);
    s.minRatio = *std::min_element(ratio.begin(), ratio.end());
    s.medianRatio = medianOf(ratio);
    return s;
}

// One line: both sides as items per second (`itemsPerBatch` items in one batch) and the ratios.
inline void printSideBySide(const char *path, const SideBySide &s, double itemsPerBatch, const char *reference)
{
    const double projectRate = itemsPerBatch / (s.projectNs * 1e-9);
    const double referenceRate = itemsPerBatch / (s.referenceNs * 1e-9);
    std::printf("%-34s project %12.0f /s, reference (%s) %12.0f /s, ratio min %.2f median %.2f\n", path, projectRate,
                reference, referenceRate, s.minRatio, s.medianRatio);
}

// One line: both sides as the time of one item, and the ratios.
inline void printSideBySideTimes(const char *path, const SideBySide &s, double itemsPerBatch, const char *reference)
{
    std::printf("%-34s project %10.3f ms, reference (%s) %10.3f ms, ratio min %.2f median %.2f\n", path,
                s.projectNs * 1e-6 / itemsPerBatch, reference, s.referenceNs * 1e-6 / itemsPerBatch, s.minRatio,
                s.medianRatio);
}

} // namespace qo::bench
