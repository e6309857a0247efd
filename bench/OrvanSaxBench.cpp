// The gallery XML reader over a generated manifest of about 10 MB, against
// QXmlStreamReader and a TinyXML parse of the same bytes. Each counts the
// elements and decodes every "identifier" attribute, as a manifest reader
// does; throughput is shown as bytes per second.

#include "CTiXmlParseGuard.h"
#include "ORVANSax.h"
#include "ORVANSaxContentHandler.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <tinyxml.h>

namespace {

std::string makeManifest(size_t target)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<manifest identifier=\"gallery\" xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\">\n"
                      "<organizations default=\"org\"><organization identifier=\"org\">\n";
    std::string resources = "<resources>\n";
    for (int i = 0; xml.size() + resources.size() < target; ++i) {
        const std::string n = std::to_string(i);
        xml += "<item identifier=\"item" + n + "\" identifierref=\"res" + n + "\" isvisible=\"true\">"
            "<title>Picture &amp; caption " + n + "</title>"
            "<metadata><lom:lom><lom:general><lom:title><lom:string language=\"en\">Map " + n
            + "</lom:string></lom:title><lom:keyword><lom:string language=\"en\">geography</lom:string>"
              "</lom:keyword></lom:general><lom:technical><lom:format>image/png</lom:format>"
              "<lom:size>4096</lom:size></lom:technical></lom:lom></metadata></item>\n";
        resources += "<resource identifier=\"res" + n + "\" type=\"webcontent\" href=\"pictures/map" + n
            + ".png\"><file href=\"pictures/map" + n + ".png\"/></resource>\n";
    }
    return xml + "</organization></organizations>\n" + resources + "</resources>\n</manifest>\n";
}

const std::string& manifest()
{
    static const std::string xml = makeManifest(10u << 20);
    return xml;
}

class Counter : public ORVANSaxContentHandler {
public:
    int32_t startElement(const ORVANSaxString&, const ORVANSaxString&, const ORVANSaxString&,
        const ORVANSaxAttributes& attributes, const ORVANSaxString&, unsigned long, unsigned long) override
    {
        ++elements;
        const ORVANSaxString& identifier = attributes.GetValue("identifier");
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
    for (auto _ : state) {
        Counter counter;
        if (ORVANSax::ReadXml(xml.data(), xml.size(), &counter) != 0)
            state.SkipWithError("ReadXml failed");
        benchmark::DoNotOptimize(counter.elements + counter.length);
        state.counters["elements"] = double(counter.elements);
        state.counters["idchars"] = double(counter.length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_OrvanSaxReadXml)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QXmlStreamReader(benchmark::State& state)
{
    const std::string& xml = manifest();
    const QByteArray bytes = QByteArray::fromRawData(xml.data(), int(xml.size()));
    for (auto _ : state) {
        QXmlStreamReader reader(bytes);
        long elements = 0;
        long length = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement) {
                ++elements;
                length += reader.attributes().value(QLatin1String("identifier")).toString().size();
            }
        }
        if (reader.hasError())
            state.SkipWithError("QXmlStreamReader failed");
        benchmark::DoNotOptimize(elements + length);
        state.counters["elements"] = double(elements);
        state.counters["idchars"] = double(length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_QXmlStreamReader)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    for (auto _ : state) {
        TiXmlDocument document;
        {
            CTiXmlParseGuard guard(false);
            document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
        }
        if (document.Error())
            state.SkipWithError("TinyXML failed");
        long elements = 0;
        long length = 0;
        countTiny(document.RootElement(), elements, length);
        benchmark::DoNotOptimize(elements + length);
        state.counters["elements"] = double(elements);
        state.counters["idchars"] = double(length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
