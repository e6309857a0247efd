#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Console output as usual, and the mean time of each benchmark kept by its
// full name, so that a benchmark's main can print ours ÷ reference.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        }
    }

    struct Pair {
        const char* ours;
        const char* reference;
    };
    // "<ours> / <reference> time ratio: <r>" for each pair that ran, with
    // precision digits after the point.
    void PrintRatios(std::initializer_list<Pair> pairs, int precision) const
    {
        for (const Pair& pair : pairs) {
            const auto ours = seconds.find(pair.ours);
            const auto reference = seconds.find(pair.reference);
            if (ours != seconds.end() && reference != seconds.end() && reference->second > 0)
                std::printf("%s / %s time ratio: %.*f\n", pair.ours, pair.reference, precision,
                    ours->second / reference->second);
        }
    }
};
