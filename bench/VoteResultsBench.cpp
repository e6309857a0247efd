// Long vote documents: parsing into responses and students against TinyXML
// parsing the same text, a histogram of many distinct answers against
// counting and sorting them, and the list of students still to answer
// against a plain hash of their identifiers; each at two sizes, four times
// apart, so that the size ratio shows whether the work grows linearly
// (about 4) or quadratically (about 16).

#include "CQuestionAttributes.h"
#include "CVoxtalUtils.h"
#include "RatioReporter.h"

#include <algorithm>
#include <string>
#include <tinyxml.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kVoteRepetitions = 5;

// Students with numbers only (identifiers made from them), each with one
// device and one distinct numeric answer.
std::string VoteBenchDocument(int count)
{
    std::string text = "<vote state=\"running\"><devices>";
    for (int i = 0; i < count; ++i)
        text += "<device student=\"s" + std::to_string(i) + "\"/>";
    text += "</devices><students>";
    for (int i = 0; i < count; ++i)
        text += "<student number=\"" + std::to_string(i) + "\" plaintext=\"Student " + std::to_string(i)
            + "\"/>";
    text += "</students><responses>";
    for (int i = 0; i < count; ++i)
        text += "<response student=\"s" + std::to_string(i) + "\" question=\"page1.svg\" value=\""
            + std::to_string(i * 7 % count) + "\"/>";
    return text + "</responses></vote>";
}

void BM_TinyXmlParseVote(benchmark::State& state)
{
    const std::string text = VoteBenchDocument(int(state.range(0)));
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        benchmark::DoNotOptimize(document.RootElement());
    }
}
BENCHMARK(BM_TinyXmlParseVote)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kVoteRepetitions);

void BM_ParseVoteResults(benchmark::State& state)
{
    const CAtlStringA text(VoteBenchDocument(int(state.range(0))).c_str());
    for (auto _ : state) {
        CAtlArray<RESPONSE> responses;
        CAtlArray<CStudentInfo> students;
        CVoxtalUtils::ParseVoteResults(false, text, responses, students, false);
        if (students.GetCount() != size_t(state.range(0)))
            state.SkipWithError("students missing");
    }
}
BENCHMARK(BM_ParseVoteResults)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kVoteRepetitions);

void VoteBenchResponses(int count, CAtlArray<RESPONSE>& responses)
{
    CAtlArray<CStudentInfo> students;
    CVoxtalUtils::ParseVoteResults(
        false, CAtlStringA(VoteBenchDocument(count).c_str()), responses, students, false);
}

// Counting the answers and sorting the keys: the least a histogram does.
void BM_CountAndSortAnswers(benchmark::State& state)
{
    CAtlArray<RESPONSE> responses;
    VoteBenchResponses(int(state.range(0)), responses);
    for (auto _ : state) {
        std::unordered_map<std::wstring, std::vector<int>> bins;
        for (size_t j = 0; j < responses.GetCount(); ++j)
            bins[responses[j].value.GetString()].push_back(int(j));
        std::vector<std::wstring> keys;
        for (const auto& bin : bins)
            keys.push_back(bin.first);
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_CountAndSortAnswers)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kVoteRepetitions);

void BM_NumericHistogram(benchmark::State& state)
{
    CAtlArray<RESPONSE> responses;
    VoteBenchResponses(int(state.range(0)), responses);
    CQuestionAttributes question;
    question.m_strFormat = "numeric";
    question.m_strCorrect = L"3";
    size_t length = 0;
    for (auto _ : state)
        length
            = CVoxtalUtils::MakeResponseHistogram(PAGE_ID(L"page1.svg"), 0, question, responses).GetLength();
    state.counters["characters"] = double(length);
}
BENCHMARK(BM_NumericHistogram)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kVoteRepetitions);

// The class's students and the vote's, in another order, every other one
// still to submit.
void VoteBenchStudents(int count, CAtlArray<CStudentInfo>& first, CAtlArray<CStudentInfo>& second)
{
    for (int i = 0; i < count; ++i) {
        CAtlString id;
        id.Format(L"s%d", i);
        first.Add(CStudentInfo { id, L"", L"", L"", L"" });
        CAtlString other;
        other.Format(L"s%d", (i * 7919) % count);
        second.Add(CStudentInfo { other, L"1", L"Student", L"", i % 2 ? L"true" : L"" });
    }
}

void BM_WaitingOnList(benchmark::State& state)
{
    CAtlArray<CStudentInfo> first, second;
    VoteBenchStudents(int(state.range(0)), first, second);
    int length = 0;
    for (auto _ : state)
        length = CVoxtalUtils::MakeWaitingOnList(PAGE_ID(L"page1.svg"), first, second).GetLength();
    state.counters["characters"] = double(length);
}
BENCHMARK(BM_WaitingOnList)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kVoteRepetitions);

// The reference: the identifiers of those still to submit into a hash, and
// each student of the class looked up in it.
void BM_HashStudentIds(benchmark::State& state)
{
    CAtlArray<CStudentInfo> first, second;
    VoteBenchStudents(int(state.range(0)), first, second);
    size_t found = 0;
    for (auto _ : state) {
        std::unordered_map<std::wstring, size_t> waiting;
        for (size_t j = 0; j < second.GetCount(); ++j)
            if (second[j].submitted != L"true")
                waiting.emplace(std::wstring(second[j].id.GetString()), j);
        found = 0;
        for (size_t i = 0; i < first.GetCount(); ++i)
            found += waiting.count(std::wstring(first[i].id.GetString()));
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_HashStudentIds)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kVoteRepetitions);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios(argc, argv,
        { { "BM_ParseVoteResults/20000/repeats:5", "BM_TinyXmlParseVote/20000/repeats:5" },
            { "BM_NumericHistogram/20000/repeats:5", "BM_CountAndSortAnswers/20000/repeats:5" },
            { "BM_ParseVoteResults/20000/repeats:5", "BM_ParseVoteResults/5000/repeats:5" },
            { "BM_NumericHistogram/20000/repeats:5", "BM_NumericHistogram/5000/repeats:5" },
            { "BM_WaitingOnList/20000/repeats:5", "BM_HashStudentIds/20000/repeats:5" },
            { "BM_WaitingOnList/20000/repeats:5", "BM_WaitingOnList/5000/repeats:5" } },
        2);
}
