// A table element from a page file: the bytes' root element read into a table
// model (its look from "st_tableset", its cells, contents read by the text
// object's maker and, for tables nested in cells, by a table maker of this
// target). After every successful read the model must be consistent: each
// cell's four lines in the lists, every line bounded, cells in order, one
// drawing-cache entry per cell, no two cells overlapping. The model is then
// queried, walked with the arrow-key moves, given fill and opacity, drawn,
// snapshot and restored (the restored model consistent and equal), written,
// read again, edited (merges, splits, rows and columns, line moves, removals,
// even spacing, as the input's bytes choose; hostile counts and targets among
// them, the model consistent after each) and scaled. Its HTML clipboard form
// must parse, with every header offset naming what it should; picture files
// it names are removed again. Last, the bytes are read as a whole table
// object through the core's XML reader, whose saved form (page and web-page
// export) must parse and read back, and which is hit-tested, drawn and
// walked.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CColorProp.h"
#include "CComPtr.h"
#include "CFakeAnnotation4List.h"
#include "CHorizontalSeperator.h"
#include "CLongProp.h"
#include "CStringAProp.h"
#include "CTableCell.h"
#include "CTableData.h"
#include "CTableShadeProp.h"
#include "CTableSnapshot.h"
#include "CTiXmlParseGuard.h"
#include "CVerticalSeperator.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationTable.h"
#include "FuzzSupport.h"
#include "GXBrushHelper.h"
#include "GXGraphicsContext.h"
#include "IORVANXMLWriter.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

template <typename T>
bool TableXmlListed(const CAtlArray<boost::shared_ptr<T>>& list, const boost::shared_ptr<T>& line)
{
    if (!line)
        return false;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] == line)
            return true;
    }
    return false;
}

void TableXmlCheck(CTableData& table)
{
    FUZZ_CHECK(table.m_BrushConfigs.GetCount() == table.m_Cells.GetCount());
    FUZZ_CHECK(table.m_Brushes.GetCount() == table.m_Cells.GetCount());
    for (size_t i = 0; i < table.m_VerticalSeperators.GetCount(); ++i) {
        FUZZ_CHECK(table.m_VerticalSeperators[i]->GetStartBound());
        FUZZ_CHECK(table.m_VerticalSeperators[i]->GetEndBound());
        FUZZ_CHECK(std::isfinite(table.m_VerticalSeperators[i]->m_Position));
        if (i > 0)
            FUZZ_CHECK(
                table.m_VerticalSeperators[i - 1]->m_Position <= table.m_VerticalSeperators[i]->m_Position);
    }
    for (size_t i = 0; i < table.m_HorizontalSeperators.GetCount(); ++i) {
        FUZZ_CHECK(table.m_HorizontalSeperators[i]->GetStartBound());
        FUZZ_CHECK(table.m_HorizontalSeperators[i]->GetEndBound());
        FUZZ_CHECK(std::isfinite(table.m_HorizontalSeperators[i]->m_Position));
        if (i > 0)
            FUZZ_CHECK(table.m_HorizontalSeperators[i - 1]->m_Position
                <= table.m_HorizontalSeperators[i]->m_Position);
    }
    float previousY = 0, previousX = 0;
    for (int i = 0; i < table.GetCellCount(); ++i) {
        const boost::shared_ptr<CTableCell> cell = table.GetCell(i);
        FUZZ_CHECK(cell);
        FUZZ_CHECK(TableXmlListed(table.m_VerticalSeperators, cell->m_LeftSeperator));
        FUZZ_CHECK(TableXmlListed(table.m_VerticalSeperators, cell->m_RightSeperator));
        FUZZ_CHECK(TableXmlListed(table.m_HorizontalSeperators, cell->m_TopSeperator));
        FUZZ_CHECK(TableXmlListed(table.m_HorizontalSeperators, cell->m_BottomSeperator));
        const RectF r = table.GetCellRect(i);
        FUZZ_CHECK(
            std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height));
        if (i > 0)
            FUZZ_CHECK(previousY < r.Y || (previousY == r.Y && previousX <= r.X));
        previousY = r.Y;
        previousX = r.X;
        unsigned column = 0, row = 0;
        FUZZ_CHECK(table.GetCellLeftTopSeparatorIndex(unsigned(i), column, row));
        FUZZ_CHECK(table.GetCellRightBottomSeparatorIndex(unsigned(i), column, row));
    }
}

void TableXmlQuery(CTableData& table)
{
    const int rows = table.GetRawRows();
    const int columns = table.GetRawColumns();
    FUZZ_CHECK(rows >= -1 && columns >= -1);
    FUZZ_CHECK(rows < int(table.m_HorizontalSeperators.GetCount()) || rows == -1);
    const RectF bounds = table.GetBoundingRect();
    FUZZ_CHECK(bounds.Width >= 0 && bounds.Height >= 0);
    for (int i = 0; i < table.GetCellCount(); ++i) {
        const PointF centre = table.GetCell(i)->GetBoundingBoxCenter();
        const int found = table.FindCell(centre);
        FUZZ_CHECK(found >= -1 && found < table.GetCellCount());
        table.HitTest(centre);
    }
    CComPtr<IORVANXMLWriter> writer;
    FUZZ_CHECK(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer) == S_OK);
    writer->startElement("tr");
    const unsigned slots = unsigned(table.m_VerticalSeperators.GetCount() + 1);
    for (unsigned c = 0; c < slots && c < 40; ++c) {
        for (unsigned r = 0; r < slots && r < 40; ++r) {
            const int covering = table.CheckLeftTopPointInCell(c, r);
            FUZZ_CHECK(covering >= -1 && covering < table.GetCellCount());
            if (covering == -1) {
                writer->startElement("td");
                table.WriteBlankAreaAttribute(c, r, writer);
                writer->endElement("td");
            }
        }
    }
    writer->endElement("tr");
    float x, y, w, h;
    if (rows > 0 && columns > 0)
        FUZZ_CHECK(table.GetGridBoundingBox(rows - 1, columns - 1, x, y, w, h));
}

// Selection moves, neighbours, shading, properties, drawing and a
// snapshot's round trip.
void TableXmlNavigate(CTableData& table)
{
    const int count = table.GetCellCount();
    for (int i = 0; i < count && i < 200; ++i) {
        const int up = table.GetMoveUpCell(i);
        const int down = table.GetMoveDownCell(i);
        FUZZ_CHECK(up >= -1 && up < count && up != i);
        FUZZ_CHECK(down >= -1 && down < count && down != i);
        CAtlArray<int> list;
        list.Add(i);
        for (bool (CTableData::*move)() :
            { &CTableData::MoveUp, &CTableData::MoveDown, &CTableData::MoveNext, &CTableData::MovePrev }) {
            table.SelectCells(list);
            (table.*move)();
            FUZZ_CHECK(table.GetSelCount() == 1);
        }
        CAtlArray<int> neighbours;
        table.QueryUpperNeighbors(i, neighbours);
        table.QueryLowerNeighbors(i, neighbours);
        table.QueryLeftNeighbors(i, neighbours);
        table.QueryRightNeighbors(i, neighbours);
        for (size_t k = 0; k < neighbours.GetCount(); ++k)
            FUZZ_CHECK(neighbours[k] >= 0 && neighbours[k] < count && neighbours[k] != i);
    }
    CAtlArray<int> hit;
    table.GetCells(table.GetBoundingRect(), hit);
    FUZZ_CHECK(int(hit.GetCount()) <= count);
    table.SelectCells(hit);
    TABLE_SHOW_STATE state = TABLE_SHOW_NONE;
    table.SetSelCellsShow(false);
    table.QueryShowState(state);
    FUZZ_CHECK(count == 0 || state != TABLE_SHOW_NONE);
    table.QuerySelCellsShowState(state);
    if (count > 0)
        table.SetShowAtPoint(table.GetCell(0)->GetBoundingBoxCenter());
    CTableShadeProp shade;
    FUZZ_CHECK(table.GetProperty(&shade) == S_OK && int(shade.m_Show.size()) == count);
    table.UnselectAll();
    FUZZ_CHECK(table.PutProperty(CColorProp(PROPERTYID(2), 0x00336699u), true) == S_OK);
    FUZZ_CHECK(table.PutProperty(CLongProp(PROPERTYID(4), 180), true) == S_OK);
    CLongProp opacity(PROPERTYID(4));
    FUZZ_CHECK(table.GetProperty(&opacity) == S_OK && opacity.m_Value == 180);
    table.ShowDropFeedback(count > 0 ? table.GetCell(count - 1)->GetBoundingBoxCenter() : PointF(0, 0));

    // Drawn scaled into a small picture.
    const RectF bounds = table.GetBoundingRect();
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        boost::shared_ptr<QPainter> painter(new QPainter(&image));
        boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
        const float extent = std::max(bounds.Width, bounds.Height);
        if (extent > 0)
            context->ScaleTransform(40 / extent, 40 / extent);
        context->TranslateTransform(-bounds.X, -bounds.Y);
        table.Draw(context, false, 1);
        context.reset();
    }

    // A restore rewraps text contents and grows rows too short for them;
    // settled first, the restored grid is the snapshot's.
    table.MoveCellContents();
    std::vector<RectF> rects;
    for (int i = 0; i < count; ++i)
        rects.push_back(table.GetCellRect(i));
    const float firstLine
        = table.m_VerticalSeperators.IsEmpty() ? 0 : table.m_VerticalSeperators[0]->m_Position;
    CTableSnapshot* snapshot = table.GetTableSnapshot();
    FUZZ_CHECK(snapshot);
    if (!table.m_VerticalSeperators.IsEmpty())
        table.ShiftRight(table.m_VerticalSeperators[0], 7);
    table.RestoreTableSnapshot(snapshot);
    TableXmlCheck(table);
    FUZZ_CHECK(table.GetCellCount() == count);
    for (int i = 0; i < count; ++i) {
        const RectF r = table.GetCellRect(i);
        FUZZ_CHECK(r.X == rects[size_t(i)].X && r.Y == rects[size_t(i)].Y && r.Width == rects[size_t(i)].Width
            && r.Height == rects[size_t(i)].Height);
        FUZZ_CHECK(table.GetCell(i)->GetShow() && !table.GetCell(i)->IsSelected());
    }
    if (!table.m_VerticalSeperators.IsEmpty())
        table.ShiftRight(table.m_VerticalSeperators[0], 7);
    // The restored model's lines are its own.
    if (!snapshot->m_VerticalSeperators.IsEmpty())
        FUZZ_CHECK(snapshot->m_VerticalSeperators[0]->m_Position == firstLine);
    table.RestoreTableSnapshot(snapshot);
    snapshot->Release();
}

// A cell's edges as its lines hold them. Not from the cell's rectangle:
// far from the origin, x + width in single precision may land a step past
// the line the neighbour starts at.
struct TableXmlEdges {
    float left, top, right, bottom;
};

TableXmlEdges TableXmlCellEdges(const CTableCell& cell)
{
    return { cell.m_LeftSeperator->m_Position, cell.m_TopSeperator->m_Position,
        cell.m_RightSeperator->m_Position, cell.m_BottomSeperator->m_Position };
}

// No two cells overlap; with sized, every cell has a width and a height.
bool TableXmlDisjoint(CTableData& table, bool sized)
{
    for (int i = 0; i < table.GetCellCount(); ++i) {
        const TableXmlEdges a = TableXmlCellEdges(*table.GetCell(i));
        if (sized && !(a.right - a.left > 0 && a.bottom - a.top > 0))
            return false;
        for (int j = i + 1; j < table.GetCellCount(); ++j) {
            const TableXmlEdges b = TableXmlCellEdges(*table.GetCell(j));
            const float w = std::min(a.right, b.right) - std::max(a.left, b.left);
            const float h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            if (w > 0.01f && h > 0.01f)
                return false;
        }
    }
    return true;
}

// Structure edits chosen by the input's bytes. They assume a grid (cells
// side by side, none overlapping, which a read ensures); models with cells
// of no width or height are left out.
void TableXmlEdit(CTableData& table, const uint8_t* data, size_t size)
{
    if (table.GetCellCount() == 0 || table.GetCellCount() > 400 || !TableXmlDisjoint(table, true))
        return;
    uint32_t seed = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        seed = (seed ^ data[i]) * 16777619u;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (int step = 0; step < 12 && table.GetCellCount() > 0; ++step) {
        const int count = table.GetCellCount();
        const int i = int(next() % unsigned(count));
        CAtlArray<int> list;
        const int length = 1 + int(next() % 4);
        for (int k = 0; k < length && i + k < count; ++k)
            list.Add(i + k);
        const unsigned op = next() % 14;
        if (op != 11)
            table.SelectCells(list);
        switch (op) {
        case 0:
            table.IsRectangularArea(list);
            table.CanMergeCells(list);
            table.MergeCells(list);
            break;
        case 1: {
            // Drawn one after the other: the order in which a call's
            // arguments are worked out differs between compilers.
            const int rows = int(next() % 4) - 1;
            const int columns = int(next() % 4);
            table.SplitCell(i, rows, columns);
            break;
        }
        case 2:
            table.SplitCell(i, 1 << 20, 1 << 20);
            break;
        case 3:
            if (table.CanInsertRow(list))
                table.InsertRow(list);
            break;
        case 4:
            if (table.CanInsertColumn(list))
                table.InsertColumn(list);
            break;
        case 5:
            if (table.CanDeleteRow(list))
                table.DeleteRow(list);
            table.DeleteColumn(list);
            break;
        case 6:
        case 7: {
            const RectF r = table.GetCellRect(i);
            const PointF grab = op == 6 ? PointF(r.X, r.Y + r.Height / 2) : PointF(r.X + r.Width / 2, r.Y);
            PointF first, second, minimum, maximum;
            if (table.GetSeperatorLimits(grab, first, second, minimum, maximum) == S_OK)
                table.MoveSeperator(grab, PointF((minimum.X + maximum.X) / 2, (minimum.Y + maximum.Y) / 2));
            table.MoveSeperator(grab, PointF(inf, -inf));
            break;
        }
        case 8:
            table.CanRemoveCells(list);
            table.RemoveCells(list);
            break;
        case 9:
            table.CombineRelatedSeperators();
            table.MakeAllCellsSameSize();
            table.IsAllCellsSameHeight();
            table.IsAllCellsSameWidth();
            break;
        case 10:
            table.InsertRow(list);
            table.InsertColumn(list);
            break;
        case 11: { // hostile lists: out of order, outside the table
            CAtlArray<int> bad;
            bad.Add(count);
            bad.Add(i);
            table.RemoveCells(bad);
            table.InsertRow(bad);
            table.MergeCells(bad);
            table.DoubleCellHeight(count);
            break;
        }
        case 12:
            table.SetHorizontalLineSameDistance(std::numeric_limits<float>::quiet_NaN(), true);
            table.MakeAllCellsSameHeight();
            break;
        default:
            table.IsCellUnited();
            table.IsRow(list);
            table.IsColumn(list);
            break;
        }
        FUZZ_CHECK(table.GetCellCount() <= int(CTableData::GetMaxCells()));
        TableXmlCheck(table);
        FUZZ_CHECK(TableXmlDisjoint(table, false));
    }
}

std::string TableXmlSave(CTableData& table)
{
    CComPtr<IORVANXMLWriter> writer;
    FUZZ_CHECK(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer) == S_OK);
    GXBrushHelper::BeginSaveSVG();
    table.SaveBrushToXML(writer);
    writer->startElement("g");
    writer->WriteTextAttribute("class", "table");
    writer->startElement("st_tableset");
    table.SavePropertyToXML(writer);
    writer->endElement("st_tableset");
    table.SaveToXML(XSAVE_DEFAULT, writer);
    writer->endElement("g");
    GXBrushHelper::EndSaveSVG();
    const CAtlStringA text = writer->get_output();
    return std::string(text.GetString(), size_t(text.GetLength()));
}

// The plain texts of the cells' contents, sorted.
std::vector<std::wstring> TableXmlTexts(const CTableData& table)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < table.GetCellCount(); ++i) {
        IAnnotation4Base* content = table.GetCell(i) ? table.GetCell(i)->GetContent() : nullptr;
        texts.emplace_back(content ? content->getPlainText().GetString() : L"");
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

HRESULT TableXmlLoad(CTableData& table, TiXmlElement* element)
{
    if (TiXmlElement* look = element ? element->FirstChildElement("st_tableset") : nullptr)
        table.LoadPropertyFromXML(look);
    return table.LoadFromXML(element, nullptr);
}

// Tables nested in cells: read into a model of their own.
class TableXmlObject : public TestBox {
public:
    TableXmlObject()
        : TestBox(ANNOTATION_TABLE)
    {
    }
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        const HRESULT hr = TableXmlLoad(model, element);
        if (SUCCEEDED(hr)) {
            TableXmlCheck(model);
            FUZZ_CHECK(TableXmlDisjoint(model, false));
        }
        return hr;
    }
    CTableData model { nullptr, 0, 0, 0, 0 };
};

CComPtr<IAnnotation4Base> TableXmlMake(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> object;
    object.Attach(new TableXmlObject);
    return object;
}

// The clipboard text: offsets true, the body one TABLE element, pictures
// removed after the check.
void TableXmlHtml(CTableData& table)
{
    const CAtlStringA clip = table.GetHTMLString();
    const std::string text(clip.GetString(), size_t(clip.GetLength()));
    FUZZ_CHECK(text.size() >= 172);
    const std::string body = text.substr(134, text.size() - 172);
    FUZZ_CHECK(text.compare(97, 6, "<html>") == 0);
    FUZZ_CHECK(text.compare(111, 21, "<!--StartFragment -->") == 0);
    FUZZ_CHECK(text.compare(136 + body.size(), 18, "<!--EndFragment-->") == 0);
    char header[16];
    std::snprintf(header, sizeof header, "%08u", unsigned(172 + body.size()));
    FUZZ_CHECK(text.compare(13 + 20 + 8, 8, header) == 0);
    if (body.empty()) {
        FUZZ_CHECK(table.GetCellCount() == 0);
        return;
    }
    TiXmlDocument parsed;
    {
        CTiXmlParseGuard guard(false);
        FUZZ_CHECK(guard.Parse(parsed, body.c_str(), body.size()) && parsed.RootElement());
    }
    FUZZ_CHECK(std::string(parsed.RootElement()->Value()) == "TABLE");
    FUZZ_CHECK(!parsed.RootElement()->NextSiblingElement());
    // Text is content, never markup: only the export's own elements.
    static const std::regex names("<(/?)([A-Za-z]+)");
    for (std::sregex_iterator i(body.begin(), body.end(), names), end; i != end; ++i) {
        const std::string name = (*i)[2].str();
        FUZZ_CHECK(name == "TABLE" || name == "TR" || name == "TD" || name == "span" || name == "b"
            || name == "i" || name == "u" || name == "img");
    }
    static const std::regex sources("src=\"(file:///[^\"]*)\"");
    for (std::sregex_iterator i(body.begin(), body.end(), sources), end; i != end; ++i)
        QFile::remove(QUrl::fromEncoded(QByteArray::fromStdString((*i)[1].str())).toLocalFile());
}

std::string TableXmlSaveObject(IAnnotation4Base* object, XSAVE flavour)
{
    CComPtr<IORVANXMLWriter> writer;
    FUZZ_CHECK(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer) == S_OK);
    writer->startElement("page");
    GXBrushHelper::BeginSaveSVG();
    object->SaveToXML(flavour, writer, 0);
    GXBrushHelper::EndSaveSVG();
    writer->startElement("next");
    writer->endElement("next");
    writer->endElement("page");
    const CAtlStringA text = writer->get_output();
    const std::string saved(text.GetString(), size_t(text.GetLength()));
    // Well formed, the page's last element its own, whatever failed.
    TiXmlDocument parsed;
    {
        CTiXmlParseGuard guard(false);
        FUZZ_CHECK(guard.Parse(parsed, saved.c_str(), saved.size()) && parsed.RootElement());
    }
    TiXmlElement* last
        = parsed.RootElement()->LastChild() ? parsed.RootElement()->LastChild()->ToElement() : nullptr;
    FUZZ_CHECK(last && std::string(last->Value()) == "next");
    return saved;
}

// The bytes as a whole table object, read by the core's XML reader.
void TableXmlWholeObject(TiXmlElement* root)
{
    RegisterAnnotationMaker(ANNOTATION_TABLE, &CoAnnotationTable::CreateInstance);
    CComPtr<IAnnotation4Base> object;
    const HRESULT read
        = CXMLAnnotationHelper::CreateAnnotationFromXMLNode(root, nullptr, &object, false, false);
    RegisterAnnotationMaker(ANNOTATION_TABLE, TableXmlMake);
    CoAnnotationTable* table = dynamic_cast<CoAnnotationTable*>(object.p);
    if (FAILED(read) || !table)
        return;
    TableXmlCheck(*table->GetTableData());
    float left, top, right, bottom;
    table->get_RawPosition(&left, &top, &right, &bottom);
    const RectF model = table->GetTableData()->GetBoundingRect();
    FUZZ_CHECK(left == model.X && top == model.Y);

    CAtlString target;
    const PointF points[] = { PointF(left, top), PointF(right, bottom),
        PointF((left + right) / 2, (top + bottom) / 2), PointF(right - 0.01f, top + 1) };
    for (const PointF& p : points) {
        table->HitTestBody(p, 1, ~0ULL);
        table->HitTestAnnotationAgainstPoint(p, 1, ~0ULL, target);
        CAtlArray<int> cells;
        table->GetCells(p, p, cells);
        FUZZ_CHECK(cells.GetCount() == 1 && cells[0] >= -1 && cells[0] < table->GetCellCount());
    }
    CComPtr<IAnnotation4List> contents;
    CAnnotationManipulator::GetSubAnnotationInTable(object, contents);
    FUZZ_CHECK(contents && int(contents->GetCount()) <= table->GetCellCount());
    RectF edit;
    int cell = -1;
    table->StartEditingText(&edit, &cell);

    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    {
        QPainter painter(&image);
        boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(&painter));
        table->DrawAnnotation(context, RectF(left, top, right - left, bottom - top), false, 1);
    }

    const std::string saved = TableXmlSaveObject(object, XSAVE_DEFAULT);
    TableXmlSaveObject(object, XSAVE_WEBEXPORT);
    TiXmlDocument again;
    {
        CTiXmlParseGuard guard(false);
        FUZZ_CHECK(guard.Parse(again, saved.c_str(), saved.size()) && again.RootElement());
    }
    TiXmlElement* g = again.RootElement()->FirstChildElement("g");
    CComPtr<IAnnotation4Base> back = CoAnnotationTable::CreateInstance(nullptr);
    if (g && SUCCEEDED(back->LoadFromXML(g)))
        TableXmlCheck(*dynamic_cast<CoAnnotationTable*>(back.p)->GetTableData());
    // A failed read over the table leaves it as it was.
    const int before = table->GetCellCount();
    TiXmlElement broken("g");
    broken.SetAttribute("class", "table");
    FUZZ_CHECK(FAILED(table->LoadFromXML(&broken)));
    FUZZ_CHECK(table->GetCellCount() == before);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Text in cells is rewrapped in edit controls, which are widgets.
    mosaiq::fuzz::EnsureWidgetApplication();
    mosaiq::fuzz::EnsureGuiApplication();
    static const bool registered = [] {
        RegisterTextTableQuestionAnnotations();
        RegisterAnnotationMaker(ANNOTATION_TABLE, TableXmlMake);
        return true;
    }();
    (void)registered;
    TiXmlDocument document;
    {
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, reinterpret_cast<const char*>(data), size) || !document.RootElement())
            return 0;
    }
    GXBrushHelper::BeginDocument();
    CTableData table(nullptr, 0, 0, 0, 0);
    if (FAILED(TableXmlLoad(table, document.RootElement())))
        return 0;
    TableXmlCheck(table);
    FUZZ_CHECK(TableXmlDisjoint(table, false));
    TableXmlQuery(table);
    TableXmlHtml(table);
    TableXmlNavigate(table);

    const std::string saved = TableXmlSave(table);
    TiXmlDocument again;
    {
        CTiXmlParseGuard guard(false);
        FUZZ_CHECK(guard.Parse(again, saved.c_str(), saved.size()) && again.RootElement());
    }
    TiXmlElement* element = again.RootElement();
    while (element && std::string(element->Value()) != "g")
        element = element->NextSiblingElement();
    FUZZ_CHECK(element);
    CTableData back(nullptr, 0, 0, 0, 0);
    // Positions are saved to hundredths, so edges closer than the tolerance
    // may meet differently: the second read may refuse, never break.
    if (SUCCEEDED(TableXmlLoad(back, element))) {
        TableXmlCheck(back);
        FUZZ_CHECK(TableXmlDisjoint(back, false));
        // The cells' texts, characters outside the BMP included, read back
        // as they were saved.
        if (back.GetCellCount() == table.GetCellCount())
            FUZZ_CHECK(TableXmlTexts(back) == TableXmlTexts(table));
    }

    TableXmlEdit(table, data, size);
    TableXmlSave(table);

    const RectF bounds = table.GetBoundingRect();
    table.SetBoundingRect(bounds.X + 1, bounds.Y + 1, bounds.GetRight() * 0.5f, bounds.GetBottom() * 2);
    table.Sort();
    for (int i = 0; i < table.GetCellCount(); ++i)
        table.GetCell(i)->SetSelected(i % 2 == 0);
    IAnnotation4Base* copy = nullptr;
    table.CloneSelectedAsTable(&copy, nullptr);
    if (copy)
        copy->Release();
    TableXmlWholeObject(document.RootElement());
    return 0;
}
