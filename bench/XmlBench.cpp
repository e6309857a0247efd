// The XML writer, the guarded parse, Base64 and the file checksum, each
// against a well-known reference in the same run. Every side's answer is
// checked after its loop: the written documents read back with every item
// and its title, the parsed documents hold every item, the Base64 texts
// decode to the payload, and each checksum equals a bit-by-bit
// computation of its own kind.

#include "Base64.h"
#include "CComPtr.h"
#include "CTiXmlParseGuard.h"
#include "Crc32.h"
#include "IORVANXMLWriter.h"

#include <QByteArray>
#include <QXmlStreamWriter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <tinyxml.h>
#include <vector>
#include <zlib.h>

namespace {

// The writers, the generated text and both checks share this count, so changing it keeps them
// consistent.
constexpr int kElements = 10000; // about a large gallery manifest

// The numbers run from ITEM-0 over ITEM-7919 to ITEM-79182081, so the ids are distinct and vary in
// length from 6 to 13 characters. The largest product still fits an int.
std::vector<std::string> identifiers()
{
    std::vector<std::string> ids;
    for (int i = 0; i < kElements; ++i)
        ids.push_back("ITEM-" + std::to_string(i * 7919));
    return ids;
}

// A written manifest read back: every item there, the last one's title
// unescaped as written.
void checkWritten(benchmark::State& state, const std::string& text)
{
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    int items = 0;
    const char* title = nullptr;
    for (const TiXmlElement* item
         = document.RootElement() ? document.RootElement()->FirstChildElement("item") : nullptr;
         item; item = item->NextSiblingElement("item")) {
        ++items;
        // Each item overwrites title, so a last item without a title element leaves null here and
        // fails the check below.
        title = item->FirstChildElement("title") ? item->FirstChildElement("title")->GetText() : nullptr;
    }
    // The null test on title has to stand before the comparison, since a std::string cannot be
    // built from null. A document without a root ends here too, with 0 items.
    if (document.Error() || items != kElements || !title
        || std::string(title) != "A title <with> some escapes")
        state.SkipWithError(
            ("the written document reads back with " + std::to_string(items) + " items").c_str());
}

// Counts the direct item children of the root only, and leaves the content of the items unchecked.
// The parse benchmarks call it with the clock stopped.
void checkParsed(benchmark::State& state, const TiXmlDocument& document)
{
    int items = 0;
    for (const TiXmlElement* item
         = document.RootElement() ? document.RootElement()->FirstChildElement("item") : nullptr;
         item; item = item->NextSiblingElement("item"))
        ++items;
    if (document.Error() || items != kElements)
        state.SkipWithError(("the parsed document holds " + std::to_string(items) + " items").c_str());
}

void BM_OrvanXmlWriter(benchmark::State& state)
{
    const std::vector<std::string> ids = identifiers();
    size_t bytes = 0;
    std::string written;
    for (auto _ : state) {
        // Declared inside the loop so that each pass starts with an empty pointer and a new
        // writer. Its release at the end of the pass is timed as well.
        CComPtr<IORVANXMLWriter> writer;
        IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
        writer->OutputXMLHeader();
        writer->startElement("manifest");
        // Attributes belong to the start tag, so they are written straight after startElement and
        // before any child element.
        writer->WriteTextAttribute("identifier", "MANIFEST-1");
        for (int i = 0; i < kElements; ++i) {
            writer->startElement("item");
            writer->WriteTextAttribute("identifier", ids[i].c_str());
            writer->WriteTextAttribute("href", "content/Tom & Jerry's page.xml");
            writer->WriteLongAttribute("index", i);
            writer->WriteFloatAttribute("scale", 1.5f);
            // The angle brackets have to reach the output escaped, or checkWritten would not read
            // this same title back.
            writer->WriteEscapedSimpleTextElement("title", "A title <with> some escapes");
            writer->endElement("item");
        }
        writer->endElement("manifest");
        const CAtlStringA out = writer->get_output();
        bytes = static_cast<size_t>(out.GetLength());
        benchmark::DoNotOptimize(out.GetString());
        // The copy exists only for the check after the loop, so the clock stands still while it is
        // made.
        state.PauseTiming();
        written.assign(out.GetString(), bytes);
        state.ResumeTiming();
    }
    checkWritten(state, written);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_OrvanXmlWriter)->Unit(benchmark::kMillisecond);

// Writes the same elements and attributes as BM_OrvanXmlWriter, with the conversions of ids and
// numbers to QString inside the timed part.
void BM_QXmlStreamWriter(benchmark::State& state)
{
    const std::vector<std::string> ids = identifiers();
    size_t bytes = 0;
    QByteArray out;
    for (auto _ : state) {
        // Emptied so that nothing from the previous pass remains in the buffer.
        out.clear();
        QXmlStreamWriter writer(&out);
        writer.writeStartDocument(QStringLiteral("1.0"), true);
        writer.writeStartElement(QStringLiteral("manifest"));
        writer.writeAttribute(QStringLiteral("identifier"), QStringLiteral("MANIFEST-1"));
        for (int i = 0; i < kElements; ++i) {
            writer.writeStartElement(QStringLiteral("item"));
            writer.writeAttribute(QStringLiteral("identifier"), QString::fromStdString(ids[i]));
            writer.writeAttribute(QStringLiteral("href"), QStringLiteral("content/Tom & Jerry's page.xml"));
            writer.writeAttribute(QStringLiteral("index"), QString::number(i));
            // Two fixed decimals give "1.50".
            writer.writeAttribute(QStringLiteral("scale"), QString::number(1.5, 'f', 2));
            writer.writeTextElement(QStringLiteral("title"), QStringLiteral("A title <with> some escapes"));
            writer.writeEndElement();
        }
        writer.writeEndElement();
        writer.writeEndDocument();
        bytes = static_cast<size_t>(out.size());
        benchmark::DoNotOptimize(out.data());
    }
    // The buffer lives outside the loop and still holds the last pass, so no copy is needed while
    // timing.
    checkWritten(state, out.toStdString());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_QXmlStreamWriter)->Unit(benchmark::kMillisecond);

// Builds the input of the parse benchmarks by hand, with the entities already escaped. Each title
// ends in a two-byte UTF-8 sequence, so the text is not pure ASCII.
std::string manifestText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest identifier=\"M-1\">\n";
    // The loop keeps the returned temporary vector alive until it ends, so the reference to each
    // id stays valid.
    for (const std::string& id : identifiers()) {
        text += "  <item identifier=\"" + id
            + "\" href=\"content/Tom &amp; Jerry&apos;s page.xml\" index=\"7\" scale=\"1.5\">"
              "<title>A title &lt;with&gt; some escapes \xC3\xA9</title></item>\n";
    }
    return text + "</manifest>\n";
}

// The guard copies the text, scans its nesting and parses in the C locale.
void BM_GuardedParse(benchmark::State& state)
{
    const std::string text = manifestText();
    bool parsed = false;
    for (auto _ : state) {
        // The document is local to the pass, so tearing down its tree is timed too, just as in
        // BM_TinyXmlParse.
        TiXmlDocument document;
        CTiXmlParseGuard guard(false);
        parsed = guard.Parse(document, text.data(), text.size());
        benchmark::DoNotOptimize(parsed);
        state.PauseTiming();
        checkParsed(state, document);
        state.ResumeTiming();
        // An error already reported by checkParsed is kept, as its message with the item count
        // says more than this one.
        if (!parsed && !state.error_occurred())
            state.SkipWithError("the guarded parse failed");
        // SkipWithError only records the failure and does not leave the function, so the return is
        // needed to stop here.
        if (state.error_occurred())
            return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GuardedParse)->Unit(benchmark::kMillisecond);

void BM_NestingScan(benchmark::State& state)
{
    std::string text = manifestText();
    // Taken before the zero bytes are appended, so the reported rate counts the manifest text
    // alone.
    const size_t size = text.size();
    text.append(8, '\0');
    for (auto _ : state)
        benchmark::DoNotOptimize(CTiXmlParseGuard::NestingDepth(text.c_str(), true, 1024));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_NestingScan)->Unit(benchmark::kMillisecond);

// TinyXML straight on the text, as the readers did before.
void BM_TinyXmlParse(benchmark::State& state)
{
    const std::string text = manifestText();
    for (auto _ : state) {
        TiXmlDocument document;
        // A guard stands here as in BM_GuardedParse, so the two differ in calling document.Parse
        // directly instead of guard.Parse.
        CTiXmlParseGuard guard(false);
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        benchmark::DoNotOptimize(document.Error());
        state.PauseTiming();
        checkParsed(state, document);
        state.ResumeTiming();
        if (state.error_occurred())
            return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond);

// Makes 1 MiB of repeatable bytes. The product alone would repeat every 256 bytes; the shifted
// term breaks that up, so index 0 gives 0 but index 256 gives 2. The size leaves one byte over
// when divided by three, so the Base64 text ends in padding.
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
    CAtlStringA text;
    for (auto _ : state) {
        text = ConvertRawBytesIntoBase64String(data.data(), static_cast<long>(data.size()), "");
        benchmark::DoNotOptimize(text.GetString());
    }
    // Qt decodes the text, so the check does not depend on the project's own decoder. fromBase64
    // skips characters outside the alphabet by default, so this compares the bytes and not the
    // layout of the text.
    if (QByteArray::fromBase64(QByteArray(text.GetString(), text.GetLength()))
        != QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size())))
        state.SkipWithError("the Base64 text does not decode to the payload");
    // The four Base64 benchmarks count the raw payload rather than the longer text, which keeps
    // their rates comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Base64Encode);

void BM_QByteArrayToBase64(benchmark::State& state)
{
    const std::vector<unsigned char> data = payload();
    // The bytes are copied into the QByteArray before the loop, so only the encoding is timed.
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()));
    QByteArray text;
    for (auto _ : state) {
        text = bytes.toBase64();
        benchmark::DoNotOptimize(text.data());
    }
    if (QByteArray::fromBase64(text) != bytes)
        state.SkipWithError("the Base64 text does not decode to the payload");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_QByteArrayToBase64);

void BM_Base64Decode(benchmark::State& state)
{
    std::vector<unsigned char> data = payload();
    const CAtlStringA text = ConvertRawBytesIntoBase64String(data.data(), static_cast<long>(data.size()), "");
    // Four characters stand for up to three bytes, so the 349,526 groups of this text could fill
    // 1,048,578 bytes, two more than the payload. The three spare bytes cover that.
    std::vector<unsigned char> out(data.size() + 3);
    unsigned int length = 0;
    for (auto _ : state) {
        // Reset on each pass so that a count left by an earlier pass cannot satisfy the check
        // after the loop.
        length = 0;
        decode64(text.GetString(), static_cast<unsigned int>(text.GetLength()), out.data(), &length);
        benchmark::DoNotOptimize(length);
    }
    // The lengths are compared first, and std::equal then reads only as many bytes as the payload
    // has, ignoring the spare ones in out.
    if (length != data.size() || !std::equal(data.begin(), data.end(), out.begin()))
        state.SkipWithError("the decoded bytes differ from the payload");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Base64Decode);

void BM_QByteArrayFromBase64(benchmark::State& state)
{
    const std::vector<unsigned char> data = payload();
    // Qt encodes its own input here, outside the timed loop.
    const QByteArray text
        = QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size())).toBase64();
    QByteArray bytes;
    for (auto _ : state) {
        bytes = QByteArray::fromBase64(text);
        benchmark::DoNotOptimize(bytes.data());
    }
    if (bytes != QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size())))
        state.SkipWithError("the decoded bytes differ from the payload");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_QByteArrayFromBase64);

// The two checksums bit by bit: ours most significant bit first from 0
// without a final XOR, zlib's reflected and inverted.
uint32_t bitwiseCrcOurs(const std::vector<unsigned char>& data)
{
    uint32_t crc = 0;
    for (unsigned char byte : data) {
        // Each byte enters at the top, and a set bit shifted out folds the polynomial in. A single
        // byte 0x01 moves up to 0x80000000 in seven steps, and the eighth yields 0x04C11DB7.
        // Starting from 0, leading zero bytes leave the value unchanged.
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

uint32_t bitwiseCrcZlib(const std::vector<unsigned char>& data)
{
    // The constant below is the same polynomial with its bits reversed, matching the shift to the
    // right. For empty data the start value is inverted straight back to 0, which is also what
    // zlib returns.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The slow bitwise value is computed in the call after the loop, so it never counts towards the
// measured time.
void checkCrc(benchmark::State& state, uint32_t got, uint32_t want)
{
    if (got != want)
        state.SkipWithError("the checksum differs from the bit-by-bit one");
}

// Different checksums (this one is not reflected or inverted): each is
// checked against its own kind.
void BM_CalculateCRC32(benchmark::State& state)
{
    const std::vector<unsigned char> data = payload();
    uint32_t crc = 0;
    for (auto _ : state) {
        // Each pass computes the checksum of the whole payload anew, so checking the last result
        // is enough.
        crc = CalculateCRC32(data.data(), static_cast<int>(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    checkCrc(state, crc, bitwiseCrcOurs(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_CalculateCRC32);

void BM_ZlibCrc32(benchmark::State& state)
{
    const std::vector<unsigned char> data = payload();
    uint32_t crc = 0;
    for (auto _ : state) {
        // zlib returns an unsigned long, which is wider than 32 bits on some platforms, so it is
        // narrowed before the comparison.
        crc = uint32_t(crc32(0L, data.data(), static_cast<uInt>(data.size())));
        benchmark::DoNotOptimize(crc);
    }
    checkCrc(state, crc, bitwiseCrcZlib(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ZlibCrc32);

// The same two over 8 MiB, the size of a large gallery item file.
std::vector<unsigned char> largePayload()
{
    std::vector<unsigned char> data(8u << 20);
    uint32_t state = 12345;
    for (unsigned char& byte : data) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, and the fixed start value gives the
        // same bytes on each run. The first step yields 3554416254, whose top byte is 211. The top
        // byte is used because the low bits of such a generator repeat after short periods.
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return data;
}

void BM_CalculateCRC32_8MiB(benchmark::State& state)
{
    const std::vector<unsigned char> data = largePayload();
    uint32_t crc = 0;
    for (auto _ : state) {
        // 8 MiB is 8,388,608 bytes, well within the int the length is cast to.
        crc = CalculateCRC32(data.data(), static_cast<int>(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    checkCrc(state, crc, bitwiseCrcOurs(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_CalculateCRC32_8MiB)->Unit(benchmark::kMillisecond);

void BM_ZlibCrc32_8MiB(benchmark::State& state)
{
    const std::vector<unsigned char> data = largePayload();
    uint32_t crc = 0;
    for (auto _ : state) {
        crc = uint32_t(crc32(0L, data.data(), static_cast<uInt>(data.size())));
        benchmark::DoNotOptimize(crc);
    }
    checkCrc(state, crc, bitwiseCrcZlib(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ZlibCrc32_8MiB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
