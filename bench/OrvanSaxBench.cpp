// The gallery XML reader over a generated manifest of about 10 MB, against
// the streaming readers a specialist would pick for the same work: expat,
// libxml2's SAX2 and QXmlStreamReader over the same bytes; TinyXML's tree
// build is shown beside. Each counts the elements and decodes every
// "identifier" attribute, as a manifest reader does, and each side's counts
// are checked against the generator's; throughput is shown as bytes per
// second.

#include "CTiXmlParseGuard.h"
#include "ORVANSax.h"
#include "ORVANSaxContentHandler.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <expat.h>
#include <libxml/parser.h>
#include <string>
#include <tinyxml.h>
#include <unicode/ustring.h>

namespace {

// What a reader must find: elements and the decoded length of every
// "identifier" attribute.
struct Expected {
    long elements = 0;
    // The generator counts ASCII characters, for which UTF-8 bytes and UTF-16 units are equally
    // many, so readers with different string types can be held to one number.
    long length = 0;
};

// Stays at zero until manifest() has first run, so a benchmark must ask for the manifest before it
// calls check().
Expected& expected()
{
    static Expected e;
    return e;
}

// Builds the items and the resources in two strings side by side, since the resources may only
// follow once the organizations are closed, and counts what it writes as it goes.
std::string makeManifest(size_t target)
{
    Expected& e = expected();
    e.elements = 4; // manifest, organizations, organization, resources
    e.length = 7 + 3; // "gallery", "org"
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<manifest identifier=\"gallery\" xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\">\n"
                      "<organizations default=\"org\"><organization identifier=\"org\">\n";
    std::string resources = "<resources>\n";
    // Stops once both strings together reach the target, so the result is a little longer: by the
    // rest of the last round and the closing tags.
    for (int i = 0; xml.size() + resources.size() < target; ++i) {
        const std::string n = std::to_string(i);
        xml += "<item identifier=\"item" + n + "\" identifierref=\"res" + n
            + "\" isvisible=\"true\">"
              "<title>Picture &amp; caption "
            + n
            + "</title>"
              "<metadata><lom:lom><lom:general><lom:title><lom:string language=\"en\">Map "
            + n
            + "</lom:string></lom:title><lom:keyword><lom:string language=\"en\">geography</lom:string>"
              "</lom:keyword></lom:general><lom:technical><lom:format>image/png</lom:format>"
              "<lom:size>4096</lom:size></lom:technical></lom:lom></metadata></item>\n";
        resources += "<resource identifier=\"res" + n + "\" type=\"webcontent\" href=\"pictures/map" + n
            + ".png\"><file href=\"pictures/map" + n + ".png\"/></resource>\n";
        // An item holds 12 elements, itself included (title, metadata and nine with the lom
        // prefix); a resource and its file are 2 more.
        e.elements += 12 + 2;
        // For i = 12 these are "item12" and "res12", 6 + 5 = 11 characters. The item's
        // identifierref is another attribute and must not be counted by a reader.
        e.length += long(4 + n.size() + 3 + n.size());
    }
    return xml + "</organization></organizations>\n" + resources + "</resources>\n</manifest>\n";
}

const std::string& manifest()
{
    // 10u << 20 is 10,485,760 bytes. The text is made once, outside the timed loops, and lives to
    // the end of the run; readers that do not copy it rely on that.
    static const std::string xml = makeManifest(10u << 20);
    return xml;
}

// Expects the counts of a single pass, not a sum over the iterations, so each benchmark starts
// them again from zero. A mismatch marks the run as failed, so that a reader which skips work
// shows no time.
void check(benchmark::State& state, long elements, long length)
{
    state.counters["elements"] = double(elements);
    state.counters["idchars"] = double(length);
    if (elements != expected().elements || length != expected().length)
        state.SkipWithError(("counted " + std::to_string(elements) + " elements and " + std::to_string(length)
            + " identifier characters, not " + std::to_string(expected().elements) + " and "
            + std::to_string(expected().length))
                                .c_str());
}

// The identifier decoded from UTF-8, as a reader keeps it; its length.
long decodedLength(const char* utf8, int32_t bytes)
{
    // An identifier of more than 256 UTF-16 units, or broken UTF-8, makes the conversion fail and
    // counts as 0, which check() then shows as a mismatch.
    UChar buffer[256];
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(buffer, 256, &length, utf8, bytes, &status);
    return U_SUCCESS(status) ? length : 0;
}

class Counter : public ORVANSaxContentHandler {
public:
    int32_t startElement(const ORVANSaxString&, const ORVANSaxString&, const ORVANSaxString&,
        const ORVANSaxAttributes& attributes, const ORVANSaxString&, unsigned long, unsigned long) override
    {
        ++elements;
        const ORVANSaxString& identifier = attributes.GetValue("identifier");
        // The attribute may be absent, as on title or file, so it is tested before its value is
        // read.
        if (identifier)
            length += identifier.value().GetLength();
        return 0;
    }
    long elements = 0;
    long length = 0;
};

void BM_OrvanSaxReadXml(benchmark::State& state)
{
    const std::string& xml = manifest();
    long elements = 0, length = 0;
    for (auto _ : state) {
        // A new counter for each pass; the totals are copied out because it is gone when check()
        // runs.
        Counter counter;
        if (ORVANSax::ReadXml(xml.data(), xml.size(), &counter) != 0)
            return state.SkipWithError("ReadXml failed");
        benchmark::DoNotOptimize(counter.elements + counter.length);
        elements = counter.elements;
        length = counter.length;
    }
    check(state, elements, length);
    // One pass reads the whole text, so the bytes are passes times its size. With UseRealTime the
    // rate is taken from wall-clock time.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_OrvanSaxReadXml)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QXmlStreamReader(benchmark::State& state)
{
    const std::string& xml = manifest();
    // Wraps the text without copying it, which is sound because manifest() returns a string that
    // is not changed or freed during the run.
    const QByteArray bytes = QByteArray::fromRawData(xml.data(), int(xml.size()));
    long elements = 0, length = 0;
    for (auto _ : state) {
        QXmlStreamReader reader(bytes);
        elements = 0;
        length = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement) {
                ++elements;
                // An element without the attribute gives an empty string and adds 0. The toString
                // makes the copy that a reader would keep.
                length += reader.attributes().value(QLatin1String("identifier")).toString().size();
            }
        }
        // atEnd() is also true after an error, so a broken parse leaves the loop quietly and has
        // to be caught here.
        if (reader.hasError())
            return state.SkipWithError("QXmlStreamReader failed");
        benchmark::DoNotOptimize(elements + length);
    }
    check(state, elements, length);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_QXmlStreamReader)->Unit(benchmark::kMillisecond)->UseRealTime();

// Goes along siblings in a loop and down to children by recursion, so the stack grows with the
// depth of nesting and not with the thousands of items. A null element ends it.
void countTiny(const TiXmlElement* element, long& elements, long& length)
{
    for (; element; element = element->NextSiblingElement()) {
        ++elements;
        if (const char* identifier = element->Attribute("identifier"))
            length += QString::fromUtf8(identifier).size();
        countTiny(element->FirstChildElement(), elements, length);
    }
}

void BM_TinyXmlParse(benchmark::State& state)
{
    const std::string& xml = manifest();
    long elements = 0, length = 0;
    for (auto _ : state) {
        // Built and destroyed within the iteration, so freeing the tree is timed along with the
        // parse and the walk.
        TiXmlDocument document;
        {
            // The inner block limits the guard to the parse; it is gone before the tree is walked.
            CTiXmlParseGuard guard(false);
            document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
        }
        if (document.Error())
            return state.SkipWithError("TinyXML failed");
        elements = 0;
        length = 0;
        countTiny(document.RootElement(), elements, length);
        benchmark::DoNotOptimize(elements + length);
    }
    check(state, elements, length);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond)->UseRealTime();

struct StreamCounts {
    long elements = 0;
    long length = 0;
};

void expatStart(void* data, const XML_Char*, const XML_Char** attributes)
{
    StreamCounts& counts = *static_cast<StreamCounts*>(data);
    ++counts.elements;
    // Expat passes names and values in turn, closed by a null pointer, hence the step of two. An
    // element cannot carry the same attribute twice, so the search stops at the first hit.
    for (const XML_Char** a = attributes; *a; a += 2) {
        if (std::strcmp(a[0], "identifier") == 0) {
            counts.length += decodedLength(a[1], int32_t(std::strlen(a[1])));
            break;
        }
    }
}

void BM_Expat(benchmark::State& state)
{
    const std::string& xml = manifest();
    StreamCounts counts;
    for (auto _ : state) {
        counts = StreamCounts();
        XML_Parser parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(parser, &counts);
        XML_SetStartElementHandler(parser, expatStart);
        // The whole text goes in as one last chunk. The result is kept so that the parser is freed
        // before a failure returns.
        const bool ok = XML_Parse(parser, xml.data(), int(xml.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        if (!ok)
            return state.SkipWithError("expat failed");
        benchmark::DoNotOptimize(counts.elements + counts.length);
    }
    check(state, counts.elements, counts.length);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond)->UseRealTime();

// SAX2 hands each attribute as local name, prefix, URI, value start and end.
void libxml2Start(void* data, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
    int attributeCount, int, const xmlChar** attributes)
{
    StreamCounts& counts = *static_cast<StreamCounts*>(data);
    ++counts.elements;
    for (int i = 0; i < attributeCount; ++i) {
        // Five pointers belong to each attribute: for i = 1 they are entries 5 to 9.
        const xmlChar** a = attributes + 5 * i;
        // A null prefix means the plain attribute, so one such as lom:identifier would not be
        // counted.
        if (xmlStrcmp(a[0], BAD_CAST "identifier") == 0 && !a[1]) {
            // The value is not closed by a zero; its length comes from the two pointers.
            counts.length += decodedLength(reinterpret_cast<const char*>(a[3]), int32_t(a[4] - a[3]));
            break;
        }
    }
}

void BM_Libxml2Sax2(benchmark::State& state)
{
    const std::string& xml = manifest();
    // Callbacks left null are not called, so no tree is built and text goes nowhere.
    xmlSAXHandler handler {};
    // Without this mark libxml2 takes the handler for a SAX1 one and does not call startElementNs.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = libxml2Start;
    StreamCounts counts;
    for (auto _ : state) {
        counts = StreamCounts();
        xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, &counts, nullptr, 0, nullptr);
        // NONET forbids network access, and HUGE lifts the parser's built-in size limits.
        xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_HUGE);
        // The final 1 ends the document, so that missing end tags count as an error. The context
        // is freed before the result is looked at.
        const bool ok = xmlParseChunk(context, xml.data(), int(xml.size()), 1) == 0 && context->wellFormed;
        xmlFreeParserCtxt(context);
        if (!ok)
            return state.SkipWithError("libxml2 failed");
        benchmark::DoNotOptimize(counts.elements + counts.length);
    }
    check(state, counts.elements, counts.length);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_Libxml2Sax2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
