// The ATL-style containers against the standard library and Qt, same run.

#include "CAtlArray.h"
#include "CAtlMap.h"

#include <QHash>
#include <benchmark/benchmark.h>
#include <unordered_map>
#include <vector>

namespace {

// Spread-out keys, as ids and addresses are.
std::vector<unsigned int> makeKeys(size_t n)
{
    std::vector<unsigned int> keys(n);
    unsigned int x = 12345;
    for (auto& key : keys) {
        // Unsigned arithmetic wraps modulo 2^32, and with this multiplier and odd increment the
        // sequence repeats only after 2^32 steps. So the keys are distinct, and a map given 10,000
        // of them holds 10,000 entries. The fixed seed gives every container the same keys, the
        // first being 3554416254.
        x = x * 1103515245u + 12345u;
        key = x;
    }
    return keys;
}

void BM_Insert_CAtlMap(benchmark::State& state)
{
    const auto keys = makeKeys(state.range(0));
    for (auto _ : state) {
        // A new map for each iteration: growth from empty and the destruction at the end of the
        // body are both timed, here and in the other insert benchmarks.
        CAtlMap<unsigned int, unsigned int> map;
        for (unsigned int key : keys)
            map.SetAt(key, key);
        benchmark::DoNotOptimize(map.GetCount());
    }
}

void BM_Insert_StdUnorderedMap(benchmark::State& state)
{
    const auto keys = makeKeys(state.range(0));
    for (auto _ : state) {
        std::unordered_map<unsigned int, unsigned int> map;
        // For a new key, operator[] first inserts a zero and the assignment then overwrites it.
        for (unsigned int key : keys)
            map[key] = key;
        benchmark::DoNotOptimize(map.size());
    }
}

void BM_Insert_QHash(benchmark::State& state)
{
    const auto keys = makeKeys(state.range(0));
    for (auto _ : state) {
        // QHash mixes a per-process seed into its hash, so the bucket layout can differ from one
        // run of the program to the next.
        QHash<unsigned int, unsigned int> map;
        for (unsigned int key : keys)
            map.insert(key, key);
        benchmark::DoNotOptimize(map.size());
    }
}

void BM_Lookup_CAtlMap(benchmark::State& state)
{
    const auto keys = makeKeys(state.range(0));
    CAtlMap<unsigned int, unsigned int> map;
    // Filled before the timed loop and searched with the same keys in the same order, so only
    // successful lookups are measured.
    for (unsigned int key : keys)
        map.SetAt(key, key);
    for (auto _ : state) {
        // value starts out unset and is read only when Lookup reports a hit.
        unsigned int sum = 0, value;
        for (unsigned int key : keys)
            sum += map.Lookup(key, value) ? value : 0;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Lookup_StdUnorderedMap(benchmark::State& state)
{
    const auto keys = makeKeys(state.range(0));
    std::unordered_map<unsigned int, unsigned int> map;
    for (unsigned int key : keys)
        map[key] = key;
    for (auto _ : state) {
        unsigned int sum = 0;
        for (unsigned int key : keys) {
            // find leaves the map as it is, whereas operator[] would insert an entry for a missing
            // key.
            auto it = map.find(key);
            sum += it != map.end() ? it->second : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Lookup_QHash(benchmark::State& state)
{
    const auto keys = makeKeys(state.range(0));
    QHash<unsigned int, unsigned int> map;
    for (unsigned int key : keys)
        map.insert(key, key);
    for (auto _ : state) {
        unsigned int sum = 0;
        // value() returns 0 for a missing key and inserts nothing, so no separate test for a hit
        // is needed.
        for (unsigned int key : keys)
            sum += map.value(key);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Iterate_CAtlMap(benchmark::State& state)
{
    CAtlMap<unsigned int, unsigned int> map;
    // The temporary vector lives until the range-for ends, so it can be built in the loop header.
    for (unsigned int key : makeKeys(state.range(0)))
        map.SetAt(key, key);
    for (auto _ : state) {
        unsigned int sum = 0;
        // GetNextValue returns the value at pos and also advances pos, which is why the header has
        // no step; a null pos ends the walk.
        for (POSITION pos = map.GetStartPosition(); pos;)
            sum += map.GetNextValue(pos);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Iterate_StdUnorderedMap(benchmark::State& state)
{
    std::unordered_map<unsigned int, unsigned int> map;
    for (unsigned int key : makeKeys(state.range(0)))
        map[key] = key;
    for (auto _ : state) {
        unsigned int sum = 0;
        // The containers visit their entries in different orders, but wrapping unsigned addition
        // gives the same sum for each.
        for (const auto& entry : map)
            sum += entry.second;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Iterate_QHash(benchmark::State& state)
{
    QHash<unsigned int, unsigned int> map;
    for (unsigned int key : makeKeys(state.range(0)))
        map.insert(key, key);
    for (auto _ : state) {
        unsigned int sum = 0;
        // The const iterators keep QHash from checking whether it must detach its shared data,
        // which begin() on a non-const hash would do.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            sum += it.value();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Add_CAtlArray(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        // No size is set in advance, so the cost of growing is part of the time, as it is for the
        // vector below.
        CAtlArray<int> array;
        for (int i = 0; i < n; ++i)
            array.Add(i);
        benchmark::DoNotOptimize(array.GetData());
    }
}

void BM_Add_StdVector(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::vector<int> array;
        for (int i = 0; i < n; ++i)
            array.push_back(i);
        benchmark::DoNotOptimize(array.data());
    }
}

void BM_Add_CAtlArray_CAtlString(benchmark::State& state)
{
    const int n = int(state.range(0));
    // Built once outside the loop; what is timed is storing n elements made from it, growing the
    // array and destroying them all.
    const CAtlString text(L"gallery item");
    for (auto _ : state) {
        CAtlArray<CAtlString> array;
        for (int i = 0; i < n; ++i)
            array.Add(text);
        benchmark::DoNotOptimize(array.GetData());
    }
}

void BM_Add_StdVector_CAtlString(benchmark::State& state)
{
    const int n = int(state.range(0));
    const CAtlString text(L"gallery item");
    for (auto _ : state) {
        // On growth a vector moves its strings only if their move constructor is noexcept or they
        // cannot be copied; otherwise it copies each one, which weighs on this result.
        std::vector<CAtlString> array;
        for (int i = 0; i < n; ++i)
            array.push_back(text);
        benchmark::DoNotOptimize(array.data());
    }
}

} // namespace

// Each Arg arrives as state.range(0). Benchmarks of one group need the same sizes, or their rows
// cannot be set against each other.
BENCHMARK(BM_Insert_CAtlMap)->Arg(100)->Arg(10000);
BENCHMARK(BM_Insert_StdUnorderedMap)->Arg(100)->Arg(10000);
BENCHMARK(BM_Insert_QHash)->Arg(100)->Arg(10000);
BENCHMARK(BM_Lookup_CAtlMap)->Arg(100)->Arg(10000);
BENCHMARK(BM_Lookup_StdUnorderedMap)->Arg(100)->Arg(10000);
BENCHMARK(BM_Lookup_QHash)->Arg(100)->Arg(10000);
BENCHMARK(BM_Iterate_CAtlMap)->Arg(10000);
BENCHMARK(BM_Iterate_StdUnorderedMap)->Arg(10000);
BENCHMARK(BM_Iterate_QHash)->Arg(10000);
BENCHMARK(BM_Add_CAtlArray)->Arg(100)->Arg(100000);
BENCHMARK(BM_Add_StdVector)->Arg(100)->Arg(100000);
BENCHMARK(BM_Add_CAtlArray_CAtlString)->Arg(10000);
BENCHMARK(BM_Add_StdVector_CAtlString)->Arg(10000);

BENCHMARK_MAIN();
