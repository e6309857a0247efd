// Reading one "Cookie" header of 1,000 to 16,000 pairs through the
// response-system cookie collection, joined by "," (where every value ends
// at a comma, the shape that a rescan for ";" would make quadratic) and by
// "; ", against splitting the same text at its separators into a std::map.
// Both should grow linearly.

#include "Voxtal/Cookie.h"

#include <benchmark/benchmark.h>
#include <map>
#include <string>

namespace {

std::u16string CookieText(int pairs, const std::u16string& separator)
{
    std::u16string text;
    for (int i = 0; i < pairs; ++i) {
        if (i)
            text += separator;
        const std::string number = std::to_string(i);
        text += u"name" + std::u16string(number.begin(), number.end()) + u"=value";
    }
    return text;
}

void Read(benchmark::State& state, const std::u16string& separator)
{
    const std::u16string text = CookieText(static_cast<int>(state.range(0)), separator);
    for (auto _ : state) {
        // Only the reading is timed, not the header it reads.
        state.PauseTiming();
        Voxtal::Header::Collection headers;
        headers.AddAnother(Voxtal::Header(u"Cookie", text.c_str()));
        state.ResumeTiming();
        Voxtal::Cookie::Collection cookies;
        cookies.Read(headers);
        benchmark::DoNotOptimize(*cookies.Count);
    }
    state.SetComplexityN(state.range(0));
}

void Split(benchmark::State& state, const std::u16string& separator)
{
    const std::u16string text = CookieText(static_cast<int>(state.range(0)), separator);
    for (auto _ : state) {
        std::map<std::u16string, std::u16string> cookies;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(separator, at);
            if (end == std::u16string::npos)
                end = text.size();
            const size_t equals = text.find(u'=', at);
            cookies[text.substr(at, equals - at)] = text.substr(equals + 1, end - equals - 1);
            at = end + separator.size();
        }
        benchmark::DoNotOptimize(cookies.size());
    }
    state.SetComplexityN(state.range(0));
}

void CookieReadCommas(benchmark::State& state)
{
    Read(state, u",");
}
void CookieReadSemicolons(benchmark::State& state)
{
    Read(state, u"; ");
}
void ReferenceSplitCommas(benchmark::State& state)
{
    Split(state, u",");
}
void ReferenceSplitSemicolons(benchmark::State& state)
{
    Split(state, u"; ");
}

} // namespace

BENCHMARK(CookieReadCommas)->RangeMultiplier(4)->Range(1000, 16000)->Complexity();
BENCHMARK(CookieReadSemicolons)->RangeMultiplier(4)->Range(1000, 16000)->Complexity();
BENCHMARK(ReferenceSplitCommas)->RangeMultiplier(4)->Range(1000, 16000)->Complexity();
BENCHMARK(ReferenceSplitSemicolons)->RangeMultiplier(4)->Range(1000, 16000)->Complexity();

BENCHMARK_MAIN();
