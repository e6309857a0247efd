// The XML writer, Base64 and the file checksum, each against a well-known
// reference in the same run.

#include "Base64.h"
#include "CComPtr.h"
#include "Crc32.h"
#include "IORVANXMLWriter.h"

#include <QByteArray>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

constexpr int kElements = 10000; // about a large gallery manifest

std::vector<std::string> identifiers()
{
    std::vector<std::string> ids;
    for (int i = 0; i < kElements; ++i)
        ids.push_back("ITEM-" + std::to_string(i * 7919));
    return ids;
}

void BM_OrvanXmlWriter(benchmark::State& state)
{
    const std::vector<std::string> ids = identifiers();
    size_t bytes = 0;
    for (auto _ : state) {
        CComPtr<IORVANXMLWriter> writer;
        IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
        writer->OutputXMLHeader();
        writer->startElement("manifest");
        writer->WriteTextAttribute("identifier", "MANIFEST-1");
        for (int i = 0; i < kElements; ++i) {
            writer->startElement("item");
            writer->WriteTextAttribute("identifier", ids[i].c_str());
            writer->WriteTextAttribute("href", "content/Tom & Jerry's page.xml");
            writer->WriteLongAttribute("index", i);
            writer->WriteFloatAttribute("scale", 1.5f);
            writer->WriteEscapedSimpleTextElement("title", "A title <with> some escapes");
            writer->endElement("item");
        }
        writer->endElement("manifest");
        const CAtlStringA out = writer->get_output();
        bytes = static_cast<size_t>(out.GetLength());
        benchmark::DoNotOptimize(out.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_OrvanXmlWriter)->Unit(benchmark::kMillisecond);

void BM_QXmlStreamWriter(benchmark::State& state)
{
    const std::vector<std::string> ids = identifiers();
    size_t bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        QXmlStreamWriter writer(&out);
        writer.writeStartDocument(QStringLiteral("1.0"), true);
        writer.writeStartElement(QStringLiteral("manifest"));
        writer.writeAttribute(QStringLiteral("identifier"), QStringLiteral("MANIFEST-1"));
        for (int i = 0; i < kElements; ++i) {
            writer.writeStartElement(QStringLiteral("item"));
            writer.writeAttribute(QStringLiteral("identifier"), QString::fromStdString(ids[i]));
            writer.writeAttribute(QStringLiteral("href"), QStringLiteral("content/Tom & Jerry's page.xml"));
            writer.writeAttribute(QStringLiteral("index"), QString::number(i));
            writer.writeAttribute(QStringLiteral("scale"), QString::number(1.5, 'f', 2));
            writer.writeTextElement(QStringLiteral("title"), QStringLiteral("A title <with> some escapes"));
            writer.writeEndElement();
        }
        writer.writeEndElement();
        writer.writeEndDocument();
        bytes = static_cast<size_t>(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_QXmlStreamWriter)->Unit(benchmark::kMillisecond);

std::vector<unsigned char> payload()
{
    std::vector<unsigned char> data(1 << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 131 + (i >> 7));
    return data;
}

void BM_Base64Encode(benchmark::State& state)
{
    std::vector<unsigned char> data = payload();
    for (auto _ : state) {
        const CAtlStringA text
            = ConvertRawBytesIntoBase64String(data.data(), static_cast<long>(data.size()), "");
        benchmark::DoNotOptimize(text.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Base64Encode);

void BM_QByteArrayToBase64(benchmark::State& state)
{
    const std::vector<unsigned char> data = payload();
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()));
    for (auto _ : state) {
        const QByteArray text = bytes.toBase64();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_QByteArrayToBase64);

void BM_Base64Decode(benchmark::State& state)
{
    std::vector<unsigned char> data = payload();
    const CAtlStringA text = ConvertRawBytesIntoBase64String(data.data(), static_cast<long>(data.size()), "");
    std::vector<unsigned char> out(data.size() + 3);
    for (auto _ : state) {
        unsigned int length = 0;
        decode64(text.GetString(), static_cast<unsigned int>(text.GetLength()), out.data(), &length);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Base64Decode);

void BM_QByteArrayFromBase64(benchmark::State& state)
{
    const std::vector<unsigned char> data = payload();
    const QByteArray text
        = QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size())).toBase64();
    for (auto _ : state) {
        const QByteArray bytes = QByteArray::fromBase64(text);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_QByteArrayFromBase64);

// Different checksums (this one is not reflected or inverted): speed only.
void BM_CalculateCRC32(benchmark::State& state)
{
    const std::vector<unsigned char> data = payload();
    for (auto _ : state)
        benchmark::DoNotOptimize(CalculateCRC32(data.data(), static_cast<int>(data.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_CalculateCRC32);

void BM_ZlibCrc32(benchmark::State& state)
{
    const std::vector<unsigned char> data = payload();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ZlibCrc32);

} // namespace

BENCHMARK_MAIN();
