// The response-system text utilities against Qt doing the same work, same
// run: XML escaping of 64 KiB of lesson text (with markup and accents, and
// plain ASCII that needs no escape) against QString::toHtmlEscaped, and
// Base64 of 64 KiB against QByteArray::toBase64.

#include "Voxtal/TextUtilities.h"

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>
#include <string>

namespace {

std::u16string LessonText(bool markup)
{
    const std::u16string piece = markup ? u"Write 3 < 5 & \"equal\" r\u00E9sum\u00E9 in the box. "
                                        : u"Write three is less than five in the box.  ";
    std::u16string text;
    while (text.size() < 65536)
        text += piece;
    return text;
}

QByteArray Binary()
{
    QByteArray data(65536, '\0');
    unsigned int x = 12345;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return data;
}

void BM_Escape_SafeForXml(benchmark::State& state)
{
    const std::u16string text = LessonText(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(Voxtal::SafeForXml(text.c_str()).length());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

void BM_Escape_QStringToHtmlEscaped(benchmark::State& state)
{
    const std::u16string text = LessonText(state.range(0) != 0);
    const QString qtext = QString::fromStdU16String(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(qtext.toHtmlEscaped().size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

void BM_Base64_Encode64(benchmark::State& state)
{
    const QByteArray data = Binary();
    const Voxtal::ByteBuffer buffer(reinterpret_cast<const unsigned char*>(data.constData()), 0, data.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(Voxtal::Encode64(buffer, 0, -1, 0).length());
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_Base64_QByteArrayToBase64(benchmark::State& state)
{
    const QByteArray data = Binary();
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromLatin1(data.toBase64()).size());
    state.SetBytesProcessed(state.iterations() * data.size());
}

} // namespace

// Argument 1: text with markup and accents; 0: plain ASCII.
BENCHMARK(BM_Escape_SafeForXml)->Arg(1)->Arg(0);
BENCHMARK(BM_Escape_QStringToHtmlEscaped)->Arg(1)->Arg(0);
BENCHMARK(BM_Base64_Encode64);
BENCHMARK(BM_Base64_QByteArrayToBase64);

BENCHMARK_MAIN();
