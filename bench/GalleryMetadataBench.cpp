// Loading the titles and keywords of a LOM record from a parsed document:
// CGalleryMetadata::Load against reading the same elements with the same
// reader into a std::vector of pairs, in the same run, for 100 to 100,000
// entries. A hostile package can hold that many in its capped
// "metadata.xml"; Load must stay linear in them. The ratio per size is
// printed at the end.

#include "CGalleryMetadata.h"
#include "CTiXmlParseGuard.h"
#include "CXMLElementReader.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>

namespace {

std::string document(int entries)
{
    std::string titles, keywords;
    for (int i = 0; i < entries; ++i) {
        const std::string n = std::to_string(i);
        titles += "<lom:string language=\"l" + n + "\">Title " + n + "</lom:string>";
        keywords += "<lom:keyword><lom:string language=\"en\">word " + n + "</lom:string></lom:keyword>";
    }
    return "<lom:lom><lom:general><lom:title>" + titles + "</lom:title>" + keywords
        + "</lom:general></lom:lom>";
}

// One parsed document per size, kept for the whole run.
TiXmlElement* root(int entries)
{
    static std::map<int, TiXmlDocument> documents;
    auto found = documents.find(entries);
    if (found == documents.end()) {
        found = documents.emplace(entries, TiXmlDocument()).first;
        CTiXmlParseGuard guard(false);
        guard.Parse(found->second, CAtlStringA(document(entries).c_str()));
    }
    return found->second.RootElement();
}

void BM_MetadataLoad(benchmark::State& state)
{
    TiXmlElement* lom = root(int(state.range(0)));
    for (auto _ : state) {
        CGalleryMetadata* record = nullptr;
        CGalleryMetadata::CreateInstance(&record);
        record->Load(lom);
        CGalleryMetadata::DeleteInstance(&record);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_MetadataLoad)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

void readStrings(TiXmlElement* parent, Pairs& out)
{
    for (TiXmlElement* string = parent->FirstChildElement("lom:string"); string;
         string = string->NextSiblingElement("lom:string")) {
        CAtlString language, text;
        CXMLElementReader::GetTextAttributeFromNodeW(string, "language", language, CAtlString());
        CXMLElementReader::GetElementValueW(string, text);
        out.emplace_back(language.GetString(), text.GetString());
    }
}

// The reference: the same reads into a vector.
void BM_VectorOfPairs(benchmark::State& state)
{
    TiXmlElement* lom = root(int(state.range(0)));
    for (auto _ : state) {
        Pairs titles, keywords;
        TiXmlElement* general = lom->FirstChildElement("lom:general");
        readStrings(general->FirstChildElement("lom:title"), titles);
        for (TiXmlElement* keyword = general->FirstChildElement("lom:keyword"); keyword;
             keyword = keyword->NextSiblingElement("lom:keyword"))
            readStrings(keyword, keywords);
        benchmark::DoNotOptimize(titles.size() + keywords.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_VectorOfPairs)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        for (const int entries : { 100, 1000, 10000, 100000 }) {
            const std::string suffix = "/" + std::to_string(entries) + "/real_time";
            if (const auto ratio = reporter.Ratio("BM_MetadataLoad" + suffix, "BM_VectorOfPairs" + suffix))
                std::printf("Load / vector of pairs, %d entries: time ratio %.2f\n", entries, *ratio);
        }
    });
}
