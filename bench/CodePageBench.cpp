// Guessing the code page of zip entry names that are not UTF-8
// (ZipPlatform::SuggestOEMCP): 20,000 names written in cp850 and 20,000 in
// cp932, as an archive from an old disc holds them, each matched against the
// name its manifest expects. The reference is ICU decoding each name once
// with a converter opened beforehand, the least any guess must do.

#include "ZipPlatform.h"

#include <benchmark/benchmark.h>
#include <string>
#include <unicode/ucnv.h>
#include <vector>

namespace {

constexpr int kNames = 20000;

struct Names {
    std::vector<std::string> bytes;
    std::vector<std::wstring> expected;
};

// Entry names of a gallery collection, written in the given code page.
const Names& namesIn(int codePage)
{
    static const auto build = [](int page) {
        Names names;
        for (int i = 0; i < kNames; ++i) {
            const std::wstring name = page == 932
                ? L"\u30ae\u30e3\u30e9\u30ea\u30fc/\u5199\u771f_" + std::to_wstring(i) + L"/\u8868\u7d19.png"
                : L"Galerie/\u00c9l\u00e9ments_" + std::to_wstring(i) + L"/Fran\u00e7ais/\u00e9t\u00e9.png";
            const int needed = ZipPlatform::WideToOEMCP(name.c_str(), int(name.size()), page, nullptr, 0);
            std::string encoded(size_t(needed), '\0');
            ZipPlatform::WideToOEMCP(name.c_str(), int(name.size()), page, &encoded[0], needed);
            names.bytes.push_back(encoded);
            names.expected.push_back(name);
        }
        return names;
    };
    static const Names cp850 = build(850);
    static const Names cp932 = build(932);
    return codePage == 932 ? cp932 : cp850;
}

// Arg: the code page the names are written in; 850 is tried first.
void BM_SuggestOEMCP(benchmark::State& state)
{
    const Names& names = namesIn(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int matched = 0;
        for (int i = 0; i < kNames; ++i) {
            const wchar_t* expected = names.expected[size_t(i)].c_str();
            const std::string& bytes = names.bytes[size_t(i)];
            matched += ZipPlatform::SuggestOEMCP(bytes.data(), int(bytes.size()), &expected, 1, 850, 850)
                == state.range(0);
        }
        if (matched != kNames)
            state.SkipWithError("a name was given the wrong code page");
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_SuggestOEMCP)->Arg(850)->Arg(932)->Unit(benchmark::kMillisecond);

void BM_IcuDecodeOnce(benchmark::State& state)
{
    const int codePage = static_cast<int>(state.range(0));
    const Names& names = namesIn(codePage);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(codePage == 932 ? "ibm-943_P15A-2003" : "ibm-850_P100-1995", &status);
    std::vector<UChar> decoded(256);
    for (auto _ : state) {
        for (const std::string& bytes : names.bytes) {
            status = U_ZERO_ERROR;
            benchmark::DoNotOptimize(ucnv_toUChars(converter, decoded.data(), int32_t(decoded.size()),
                bytes.data(), int32_t(bytes.size()), &status));
        }
    }
    ucnv_close(converter);
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_IcuDecodeOnce)->Arg(850)->Arg(932)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
