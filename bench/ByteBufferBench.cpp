// Appending to the response-system byte buffer through its growing Write,
// against QByteArray::append, same run: 100,000 appends of 1 to 64 bytes.

#include "Voxtal/ByteBuffer.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Chunk sizes from 1 to 64, spread as the header lines and fields of a message are.
std::vector<int> ChunkSizes(size_t n)
{
    std::vector<int> sizes(n);
    unsigned int x = 12345;
    for (int& size : sizes) {
        x = x * 1103515245u + 12345u;
        size = 1 + static_cast<int>((x >> 16) % 64);
    }
    return sizes;
}

const unsigned char kChunk[64] = { 'x' };

void BM_Append_ByteBufferWrite(benchmark::State& state)
{
    const auto sizes = ChunkSizes(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        Voxtal::ByteBuffer buffer;
        for (int size : sizes)
            buffer.Write(*buffer.Length, kChunk, 0, size, true);
        benchmark::DoNotOptimize(static_cast<const char*>(buffer));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Append_QByteArray(benchmark::State& state)
{
    const auto sizes = ChunkSizes(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        QByteArray buffer;
        for (int size : sizes)
            buffer.append(reinterpret_cast<const char*>(kChunk), size);
        benchmark::DoNotOptimize(buffer.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_Append_ByteBufferWrite)->Arg(100000);
BENCHMARK(BM_Append_QByteArray)->Arg(100000);

BENCHMARK_MAIN();
