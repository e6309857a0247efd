// Reading a table element of 100 x 100 cells into a table model (cells
// made, grid lines rebuilt, bounds linked, cells attached), against parsing
// the same text with TinyXML alone. A second pair reads the largest table a
// page may hold made of 10,000 cells that share no edge, the worst case of
// the rebuild. Last, merging all cells of the 100 x 100 table, against its
// read. Each benchmark runs five times and the median run counts.

#include "CComPtr.h"
#include "CTableData.h"
#include "IORVANXMLWriter.h"
#include "RatioReporter.h"

#include <QGuiApplication>

#include <memory>
#include <string>
#include <tinyxml.h>

namespace {

constexpr int kRepetitions = 5;

std::string TableXmlReadBenchGrid()
{
    CTableData table(nullptr, 10000, 4000, 100, 100);
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    writer->startElement("g");
    writer->WriteTextAttribute("class", "table");
    table.SaveToXML(XSAVE_DEFAULT, writer);
    writer->endElement("g");
    return writer->get_output().GetString();
}

std::string TableXmlReadBenchDisjoint()
{
    std::string text = "<g class=\"table\">";
    for (int i = 0; i < 10000; ++i)
        text += "<svg class=\"cell\" x=\"" + std::to_string((i % 100) * 20) + "\" y=\""
            + std::to_string((i / 100) * 20) + "\" width=\"10\" height=\"10\"><st_cellset/></svg>";
    text += "</g>";
    return text;
}

void TableXmlReadBenchParse(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.RootElement());
    }
}

void TableXmlReadBenchRead(benchmark::State& state, const std::string& text, int cells)
{
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        CTableData table(nullptr, 0, 0, 0, 0);
        if (table.LoadFromXML(document.RootElement(), nullptr) != S_OK || table.GetCellCount() != cells)
            state.SkipWithError("the table was not read");
    }
}

void BM_TinyXmlParseTable(benchmark::State& state)
{
    static const std::string text = TableXmlReadBenchGrid();
    TableXmlReadBenchParse(state, text);
}
BENCHMARK(BM_TinyXmlParseTable)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_ReadTable(benchmark::State& state)
{
    static const std::string text = TableXmlReadBenchGrid();
    TableXmlReadBenchRead(state, text, 10000);
}
BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_TinyXmlParseDisjoint(benchmark::State& state)
{
    static const std::string text = TableXmlReadBenchDisjoint();
    TableXmlReadBenchParse(state, text);
}
BENCHMARK(BM_TinyXmlParseDisjoint)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_ReadDisjointCells(benchmark::State& state)
{
    static const std::string text = TableXmlReadBenchDisjoint();
    TableXmlReadBenchRead(state, text, 10000);
}
BENCHMARK(BM_ReadDisjointCells)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// Merging every cell of a 100 x 100 table into one, as a user who selects
// the whole table and merges: the test and the merge.
void BM_MergeAllCells(benchmark::State& state)
{
    CAtlArray<int> all;
    for (int i = 0; i < 10000; ++i)
        all.Add(i);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CTableData> table(new CTableData(nullptr, 10000, 4000, 100, 100));
        table->SelectCells(all);
        state.ResumeTiming();
        if (!table->CanMergeCells(all))
            state.SkipWithError("the cells cannot be merged");
        table->MergeCells(all);
        if (table->GetCellCount() != 1)
            state.SkipWithError("the cells were not merged");
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeAllCells)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        { { "BM_ReadTable/repeats:5", "BM_TinyXmlParseTable/repeats:5" },
            { "BM_ReadDisjointCells/repeats:5", "BM_TinyXmlParseDisjoint/repeats:5" },
            { "BM_MergeAllCells/repeats:5", "BM_ReadTable/repeats:5" } },
        2);
}
