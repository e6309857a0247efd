// The table as HTML for the clipboard: the clipboard's header of byte
// offsets around an HTML document whose fragment is a TABLE element.

#include "CTableData.h"

#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CVerticalSeperator.h"
#include "IORVANXMLWriter.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

// The offsets in CreateHTMLClipboardString are computed from the lengths of these two texts and of
// their opening parts, so a change here must be matched there.
const char kTableHtmlStart[] = "<html><body>\r\n<!--StartFragment -->\r\n";
const char kTableHtmlEnd[] = "\r\n<!--EndFragment-->\r\n</body>\r\n</html>";

// Each number is padded to eight digits, which makes the header 97 characters long for any offsets
// below 100,000,000 and so fits the buffer of 128.
CAtlStringA TableHtmlHeader(
    unsigned startHtml, unsigned endHtml, unsigned startFragment, unsigned endFragment)
{
    char header[128];
    std::snprintf(header, sizeof header,
        "Version:0.9\r\nStartHTML:%08u\r\nEndHTML:%08u\r\nStartFragment:%08u\r\nEndFragment:%08u\r\n",
        startHtml, endHtml, startFragment, endFragment);
    return CAtlStringA(header);
}

// A cell's slots in the grid: left and top separator indices, right and
// bottom ones (-1 when that side is in no list).
struct TableHtmlSpan {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
};

} // namespace

// AdjustCells runs before the export here only; a direct call of CreateHTMLClipboardString takes
// the table as it stands.
CAtlStringA CTableData::GetHTMLString()
{
    AdjustCells();
    return CreateHTMLClipboardString();
}

CAtlStringA CTableData::CreateHTMLClipboardString()
{
    const CAtlStringA body = CreateHTMLBody();
    // The numbers are always eight digits wide, so the offsets follow from
    // the lengths; a body's own text never moves them.
    const CAtlStringA zero = TableHtmlHeader(0, 0, 0, 0);
    // The header built from zeros only supplies its length, 97. The fragment then starts at 97 +
    // 14 = 111, at the opening marker comment, since the html and body tags with their line break
    // take 14 characters.
    const unsigned startHtml = unsigned(zero.GetLength());
    const unsigned startFragment = startHtml + unsigned(sizeof "<html><body>\r\n" - 1);
    // The last 2 skips the line break that opens the closing text, so the offset lands on the end
    // marker. The opening text has 37 characters: a body of 1000 gives 97 + 37 + 1000 + 2 = 1136.
    // Each sizeof loses 1 for the terminating null.
    const unsigned endFragment
        = startHtml + unsigned(sizeof kTableHtmlStart - 1) + unsigned(body.GetLength()) + 2;
    const unsigned endHtml = startHtml + unsigned(sizeof kTableHtmlStart - 1) + unsigned(body.GetLength())
        + unsigned(sizeof kTableHtmlEnd - 1);
    CAtlStringA text = TableHtmlHeader(startHtml, endHtml, startFragment, endFragment);
    text += kTableHtmlStart;
    text += body;
    text += kTableHtmlEnd;
    return text;
}

CAtlStringA CTableData::CreateHTMLBody()
{
    // A table without cells, like a writer that cannot be created, yields an empty body; the
    // caller still wraps it in a complete header and document.
    if (m_Cells.GetCount() == 0)
        return CAtlStringA();
    IORVANXMLWriter* raw = nullptr;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&raw)) || !raw)
        return CAtlStringA();
    CComPtr<IORVANXMLWriter> writer;
    // Attach takes over the reference already held by raw without adding one, so the writer is
    // released on each way out.
    writer.Attach(raw);
    // The maps below record list positions, so the separators must be in their final order first.
    Sort();

    const size_t columns = m_VerticalSeperators.GetCount();
    const size_t rows = m_HorizontalSeperators.GetCount();
    // Separator indices by identity, once: a slot-by-slot search of every
    // cell would take minutes on a large table.
    std::unordered_map<const void*, int> verticalIndex;
    std::unordered_map<const void*, int> horizontalIndex;
    for (size_t i = 0; i < columns; ++i)
        verticalIndex.emplace(m_VerticalSeperators[i].get(), int(i));
    for (size_t i = 0; i < rows; ++i)
        horizontalIndex.emplace(m_HorizontalSeperators[i].get(), int(i));
    const auto indexOf = [](const std::unordered_map<const void*, int>& map, const void* line) {
        const auto found = map.find(line);
        return found == map.end() ? -1 : found->second;
    };
    std::vector<TableHtmlSpan> spans(m_Cells.GetCount());
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        const CTableCell& cell = *m_Cells[i];
        spans[i].left = indexOf(verticalIndex, cell.m_LeftSeperator.get());
        spans[i].top = indexOf(horizontalIndex, cell.m_TopSeperator.get());
        spans[i].right = indexOf(verticalIndex, cell.m_RightSeperator.get());
        spans[i].bottom = indexOf(horizontalIndex, cell.m_BottomSeperator.get());
    }

    const CBasicLineProperty outline = m_TableProperty.GetOutLineProperty();
    writer->startElement("TABLE");
    writer->WriteLongAttribute("border", outline.GetLineThickness());
    writer->WriteColorAttribute("bordercolor", outline.GetColor());
    writer->WriteColorAttribute("bgcolor", m_TableProperty.GetCellProperty().GetBkBrush().Pseudo_GetColor());
    // Columns separators enclose one slot fewer, and slot c lies between separators c and c + 1.
    // Fewer than two separators leave no slots.
    std::vector<int> starts(columns > 1 ? columns - 1 : 0);
    std::vector<char> covered(starts.size());
    // r is the index of the separator below the row and r - 1 of the one above it, which is why
    // the loop starts at 1.
    for (size_t r = 1; r < rows; ++r) {
        // The cell starting at each slot of this row (the first in cell
        // order) and the slots some cell covers.
        std::fill(starts.begin(), starts.end(), -1);
        std::fill(covered.begin(), covered.end(), 0);
        for (size_t i = 0; i < spans.size(); ++i) {
            const TableHtmlSpan& s = spans[i];
            // Without a left or top position a cell can neither start nor cover a slot, so it is
            // left out of the table.
            if (s.left < 0 || s.top < 0)
                continue;
            // Only the first cell in list order takes a slot; a later one with the same corner
            // does not replace it.
            if (size_t(s.top) == r - 1 && size_t(s.left) < starts.size() && starts[size_t(s.left)] < 0)
                starts[size_t(s.left)] = int(i);
            // A cell covers this row when top <= r - 1 < bottom: with top 0 and bottom 2 it covers
            // the rows r = 1 and r = 2.
            if (s.right < 0 || s.bottom < 0 || size_t(s.top) > r - 1 || size_t(s.bottom) <= r - 1)
                continue;
            for (int c = s.left; c < s.right && size_t(c) < covered.size(); ++c)
                covered[size_t(c)] = 1;
        }
        writer->startElement("TR");
        for (size_t c = 1; c < columns; ++c) {
            const int index = starts[c - 1];
            if (index >= 0) {
                CTableCell& cell = *m_Cells[size_t(index)];
                const RectF rect = GetCellRect(index);
                writer->startElement("TD");
                writer->WriteFloatAttribute("width", rect.Width);
                writer->WriteFloatAttribute("height", rect.Height);
                writer->WriteTextAttribute("frame", "border");
                writer->WriteColorAttribute("bordercolor", outline.GetColor());
                writer->WriteColorAttribute("bgcolor", cell.GetFillBrush().Pseudo_GetColor());
                const TableHtmlSpan& s = spans[size_t(index)];
                if (s.right >= 0 && s.bottom >= 0) {
                    // The cell starts at separator c - 1. From separator 0 to 3 at c = 1 the span
                    // is 3 - 0 = 3; a cell one column wide has right equal to c and gets no
                    // attribute.
                    if (size_t(s.right) > c)
                        writer->WriteLongAttribute("colspan", long(size_t(s.right) - (c - 1)));
                    // The same count downwards: top 1 and bottom 3 at r = 2 give 3 - 1 = 2 rows.
                    if (size_t(s.bottom) > r)
                        writer->WriteLongAttribute("rowspan", long(size_t(s.bottom) - (r - 1)));
                }
                if (cell.GetContent()) {
                    // Text inside a shape is written by the non-text path.
                    if (cell.IsTextContent() && !cell.IsTextInShapeContent())
                        cell.WriteTextContentToHTML(writer);
                    else
                        cell.WriteNonTextContentToHTML(writer);
                }
                writer->endElement("TD");
            } else if (!covered[c - 1]) {
                writer->startElement("TD");
                writer->WriteFloatAttribute(
                    "width", m_VerticalSeperators[c]->m_Position - m_VerticalSeperators[c - 1]->m_Position);
                writer->WriteFloatAttribute("height",
                    m_HorizontalSeperators[r]->m_Position - m_HorizontalSeperators[r - 1]->m_Position);
                writer->WriteTextAttribute("border", "0");
                writer->WriteTextAttribute("bordercolor", "none");
                writer->WriteTextAttribute("bgcolor", "none");
                WriteBlankAreaAttribute(unsigned(c - 1), unsigned(r - 1), writer);
                writer->endElement("TD");
            }
        }
        writer->endElement("TR");
    }
    writer->endElement("TABLE");
    return writer->get_output();
}
