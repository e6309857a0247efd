#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// Console output as usual, and the mean time of each benchmark kept by its
// full name, so that a benchmark's main can print ours ÷ reference. Of a
// benchmark repeated, the median repetition counts, as in the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> repetitions;
    std::map<std::string, double> seconds; // the median of each name's repetitions

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0 || run.error_occurred)
                continue;
            std::vector<double>& kept = repetitions[run.benchmark_name()];
            kept.push_back(run.real_accumulated_time / double(run.iterations));
            seconds[run.benchmark_name()] = Median(kept);
        }
    }

    // ours ÷ reference, when both ran and the reference took any time.
    std::optional<double> Ratio(const std::string& ours, const std::string& reference) const
    {
        const auto o = seconds.find(ours);
        const auto r = seconds.find(reference);
        if (o == seconds.end() || r == seconds.end() || r->second <= 0)
            return std::nullopt;
        return o->second / r->second;
    }

    // The middle value (the mean of the two middle ones); 0 for none.
    static double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
            if (const auto ratio = Ratio(pair.ours, pair.reference))
                std::printf("%s / %s time ratio: %.*f\n", pair.ours, pair.reference, precision, *ratio);
        }
    }
};

// For benchmarks that need no Qt application object.
struct NoApplication {
    NoApplication(int&, char**) { }
};

// A benchmark's main: App first (a Qt application, offscreen, where fonts,
// pixmaps or events are needed), then ready() may refuse to start, then the
// benchmarks named on the command line run and report(reporter) prints the
// figures.
template <class App = NoApplication, class Report, class Ready = bool (*)()>
int RunBenchmarks(
    int argc, char** argv, Report report, Ready ready = [] { return true; })
{
    if (!std::is_same<App, NoApplication>::value)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!ready())
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(static_cast<const RatioReporter&>(reporter));
    benchmark::Shutdown();
    return 0;
}

// The same, printing the time ratio of each pair.
template <class App = NoApplication>
int RunBenchmarksPrintingRatios(
    int argc, char** argv, std::initializer_list<RatioReporter::Pair> pairs, int precision)
{
    return RunBenchmarks<App>(
        argc, argv, [&](const RatioReporter& reporter) { reporter.PrintRatios(pairs, precision); });
}
