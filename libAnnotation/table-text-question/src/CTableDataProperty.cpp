// The table model's answers to the property protocol and its drawing
// caches.

#include "CTableData.h"

#include "CBrushConfigureProp.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CFontInfoProp.h"
#include "CLineCapProp.h"
#include "CLongProp.h"
#include "COrvanFilePath.h"
#include "CStringArrayProp.h"
#include "CStringProp.h"
#include "CTableBasicProperties.h"
#include "CTableCell.h"
#include "CTableCellProperties.h"
#include "CTableCellTextProp.h"
#include "CTableShadeProp.h"
#include "GXBrush.h"
#include "IAnnotation4Base.h"

#include <climits>
#include <cmath>
#include <memory>

namespace {

// Codes above this one are refused before the record is read.
constexpr int kTableDataPropertyLastCode = 88;
// The thickest outline the page file holds (its dash pattern is three times
// the thickness in an int).
constexpr long kTableDataPropertyMaxThickness = INT_MAX / 3;

// A null property or a record of another type gives null, which the callers answer with
// E_INVALIDARG.
template <class Record> Record* TableDataPropertyAs(CAnnProp* property)
{
    return dynamic_cast<Record*>(property);
}

// Casting the address instead of the reference gives null for a wrong type, where a reference cast
// would throw.
template <class Record> const Record* TableDataPropertyAs(const CAnnProp& property)
{
    return dynamic_cast<const Record*>(&property);
}

// ARGB to COLORREF, alpha dropped.
unsigned int TableDataPropertyColorRef(const Color& color)
{
    // Red goes into the low byte: red 0x11, green 0x22, blue 0x33 become 0x00332211.
    return unsigned(color.GetR()) | unsigned(color.GetG()) << 8 | unsigned(color.GetB()) << 16;
}

} // namespace

// Fill, opacity, font and texture path come from the first selected cell, or from the table's
// defaults when nothing is selected. Line settings come from the table in both cases. A null
// property is accepted and ignored.
HRESULT CTableData::GetProperty(CAnnProp* property)
{
    if (!property)
        return S_OK;
    const int code = int(property->m_ID);
    if (code > kTableDataPropertyLastCode)
        return E_NOTIMPL;

    const bool selection = GetSelCount() > 0;
    const boost::shared_ptr<CTableCell> first = selection ? GetSelItem(0) : boost::shared_ptr<CTableCell>();
    // These are the codes answered from source or fill. A selection that yields no cell fails for
    // them, rather than passing the table's defaults off as the cell's.
    const bool needsSource = code == 2 || code == 4 || code == 28 || code == 81 || code == 82;
    if (needsSource && selection && !first)
        return E_FAIL;
    const CBasicCellProperty source = first ? *first->GetProperty() : m_TableProperty.GetCellProperty();
    const GXBrushConfigure fill = source.GetBkBrush();
    const CBasicLineProperty outline = m_TableProperty.GetOutLineProperty();

    switch (code) {
    case 1: {
        CColorProp* record = TableDataPropertyAs<CColorProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Value = outline.GetColor();
        return S_OK;
    }
    case 2: {
        CColorProp* record = TableDataPropertyAs<CColorProp>(property);
        if (!record)
            return E_INVALIDARG;
        switch (fill.m_BrushType) {
        case GXBrushConfigure::Transparent:
            // All bits set stands for no fill colour. It cannot be confused with a converted
            // colour, whose top byte is 0.
            record->m_Value = 0xFFFFFFFFu;
            return S_OK;
        case GXBrushConfigure::Solid: {
            const Color colour = fill.m_SolidBrush.m_Color;
            const bool white = colour.GetR() == 255 && colour.GetG() == 255 && colour.GetB() == 255;
            // White is reported as no fill when either its alpha or the fill's opacity is 255.
            // White with alpha 128 and opacity 200 is reported as the colour 0x00FFFFFF.
            if (white && (colour.GetA() == 255 || fill.m_Transparency == 255))
                record->m_Value = 0xFFFFFFFFu;
            else
                record->m_Value = TableDataPropertyColorRef(colour);
            return S_OK;
        }
        default:
            // Gradients, textures and patterns have no single colour to report; code 81 returns
            // the whole fill.
            return E_NOTIMPL;
        }
    }
    case 3: {
        CLongProp* record = TableDataPropertyAs<CLongProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Value = outline.GetLineThickness();
        return S_OK;
    }
    case 4: {
        CLongProp* record = TableDataPropertyAs<CLongProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Value = fill.m_Transparency;
        return S_OK;
    }
    case 19:
    // Both codes read the one line cap setting, and PutProperty writes it for both.
    case 20: {
        CLineCapProp* record = TableDataPropertyAs<CLineCapProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Value = outline.GetLineCap();
        return S_OK;
    }
    case 21: {
        CDashStyleProp* record = TableDataPropertyAs<CDashStyleProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Value = outline.GetDashStyle();
        return S_OK;
    }
    case 28: {
        CFontInfoProp* record = TableDataPropertyAs<CFontInfoProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Value = source.GetFont();
        return S_OK;
    }
    case 38:
        return E_FAIL;
    case 81: {
        CBrushConfigureProp* record = TableDataPropertyAs<CBrushConfigureProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Value = fill;
        return S_OK;
    }
    case 82: {
        CStringProp* record = TableDataPropertyAs<CStringProp>(property);
        if (!record)
            return E_INVALIDARG;
        // With a selection the path is returned whatever the brush type; the table's default
        // answers only when it is a texture.
        if (!selection && fill.m_BrushType != GXBrushConfigure::Texture)
            return E_NOTIMPL;
        record->m_Value = fill.m_TextureBrush.GetPathToTempFile().GetFilePathString();
        return S_OK;
    }
    case 83: {
        CTableBasicProperties* record = TableDataPropertyAs<CTableBasicProperties>(property);
        if (!record)
            return E_INVALIDARG;
        FillBasicPropertyInformation(&record);
        return S_OK;
    }
    case 84: {
        CTableCellProperties* record = TableDataPropertyAs<CTableCellProperties>(property);
        if (!record)
            return E_INVALIDARG;
        // The record brings the cell index with it. For an index without a cell the call still
        // succeeds and leaves the record as it was.
        const boost::shared_ptr<CTableCell> cell = GetCell(record->m_nCellIndex);
        if (cell)
            record->m_pCellProperty = cell->GetProperty();
        return S_OK;
    }
    case 86: {
        CStringArrayProp* record = TableDataPropertyAs<CStringArrayProp>(property);
        if (!record)
            return E_INVALIDARG;
        if (!record->m_pArray || m_Cells.IsEmpty())
            return E_NOTIMPL;
        const GXBrushConfigure tableFill = m_TableProperty.GetCellProperty().GetBkBrush();
        bool added = false;
        for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
            if (!m_Cells[i])
                continue;
            const GXBrushConfigure cellFill = m_Cells[i]->GetFillBrush();
            // Only textures that differ from the table's own fill are listed. Two cells with the
            // same texture add its path twice, and finding none gives E_NOTIMPL.
            if (cellFill != tableFill && cellFill.m_BrushType == GXBrushConfigure::Texture) {
                record->m_pArray->Add(cellFill.m_TextureBrush.GetPathToTempFile().GetFilePathString());
                added = true;
            }
        }
        return added ? S_OK : E_NOTIMPL;
    }
    case 87: {
        CTableCellTextProp* record = TableDataPropertyAs<CTableCellTextProp>(property);
        if (!record)
            return E_INVALIDARG;
        const int index = record->m_nCellIndex;
        // Text inside a shape does not count as plain text. An index without a cell leaves the
        // flag unchanged and still returns S_OK.
        if (GetCell(index))
            record->m_bPlainText = IsTextContent(index) && !IsTextInShapeContent(index);
        return S_OK;
    }
    case 88: {
        CTableShadeProp* record = TableDataPropertyAs<CTableShadeProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Show.clear();
        // An empty slot also gets an entry, false, so positions match cell indices when
        // PutProperty reads the list back.
        for (size_t i = 0; i < m_Cells.GetCount(); ++i)
            record->m_Show.push_back(m_Cells[i] && m_Cells[i]->GetShow());
        return S_OK;
    }
    default:
        return E_NOTIMPL;
    }
}

// The line codes change the table and leave the switch by break, which leads to the copying into
// the cells at the end. The other codes return from inside the switch and skip that step.
HRESULT CTableData::PutProperty(const CAnnProp& property, bool withFont)
{
    const int code = int(property.m_ID);
    if (code > kTableDataPropertyLastCode)
        return E_NOTIMPL;

    switch (code) {
    case 1: {
        const CColorProp* record = TableDataPropertyAs<CColorProp>(property);
        if (!record)
            return E_INVALIDARG;
        m_TableProperty.SetColor(record->m_Value);
        break;
    }
    case 3: {
        const CLongProp* record = TableDataPropertyAs<CLongProp>(property);
        if (!record)
            return E_INVALIDARG;
        // Beyond this the saved outline could not be read back; a negative
        // width means nothing.
        if (record->m_Value < 0 || record->m_Value > kTableDataPropertyMaxThickness)
            return E_INVALIDARG;
        m_TableProperty.SetLineThickness(long(record->m_Value));
        break;
    }
    case 19:
    case 20: {
        const CLineCapProp* record = TableDataPropertyAs<CLineCapProp>(property);
        if (!record)
            return E_INVALIDARG;
        m_TableProperty.SetLineCap(record->m_Value);
        break;
    }
    case 21: {
        const CDashStyleProp* record = TableDataPropertyAs<CDashStyleProp>(property);
        if (!record)
            return E_INVALIDARG;
        m_TableProperty.SetDashStyle(record->m_Value);
        break;
    }
    case 2:
    case 4:
    case 28:
    case 81:
        // The flag for fonts matters to these codes only; the others ignore it.
        return PutCellsProperty(property, withFont);
    case 83: {
        const CTableBasicProperties* record = TableDataPropertyAs<CTableBasicProperties>(property);
        if (!record)
            return E_INVALIDARG;
        // The cast is needed because the setter takes a pointer that is not const; it assigns
        // nothing to the record.
        SetBasicPropertyInformation(const_cast<CTableBasicProperties*>(record));
        return S_OK;
    }
    case 84: {
        const CTableCellProperties* record = TableDataPropertyAs<CTableCellProperties>(property);
        if (!record)
            return E_INVALIDARG;
        const boost::shared_ptr<CTableCell> cell = GetCell(record->m_nCellIndex);
        // A missing cell or one that is not shown is passed over without an error.
        if (!cell || !cell->GetShow())
            return S_OK;
        // The cached brush is not refreshed here; DrawCell does that before it paints the cell.
        return cell->PutProperty(record->m_pCellProperty, false);
    }
    case 88: {
        const CTableShadeProp* record = TableDataPropertyAs<CTableShadeProp>(property);
        if (!record)
            return E_INVALIDARG;
        // The shorter list sets the limit: cells beyond the record keep their state, and surplus
        // entries are ignored.
        for (size_t i = 0; i < m_Cells.GetCount() && i < record->m_Show.size(); ++i) {
            if (m_Cells[i])
                m_Cells[i]->SetShow(record->m_Show[i]);
        }
        return S_OK;
    }
    default:
        return E_NOTIMPL;
    }
    // Line settings belong to the table; the cells keep copies.
    ApplyDefaultLineProperty();
    return S_OK;
}

// Exactly one of the four pointers is set, chosen by code and record type; none means the record
// does not fit its code. Without a selection the change goes to the table's defaults and all shown
// cells, with one only to the selected cells that are shown.
HRESULT CTableData::PutCellsProperty(const CAnnProp& property, bool withFont)
{
    const int code = int(property.m_ID);
    const CColorProp* colour = code == 2 ? TableDataPropertyAs<CColorProp>(property) : nullptr;
    const CLongProp* opacity = code == 4 ? TableDataPropertyAs<CLongProp>(property) : nullptr;
    const CFontInfoProp* font = code == 28 ? TableDataPropertyAs<CFontInfoProp>(property) : nullptr;
    const CBrushConfigureProp* fill
        = code == 81 ? TableDataPropertyAs<CBrushConfigureProp>(property) : nullptr;
    if (!colour && !opacity && !font && !fill)
        return E_INVALIDARG;
    // A size the text and the saved form cannot use.
    if (font && (!std::isfinite(font->m_Value.m_Size) || font->m_Value.m_Size < 0))
        return E_INVALIDARG;
    unsigned char alpha = 0;
    // Opacity is limited to a byte rather than refused: -5 becomes 0 and 300 becomes 255.
    if (opacity)
        alpha = (unsigned char)(opacity->m_Value < 0 ? 0 : opacity->m_Value > 255 ? 255 : opacity->m_Value);

    const bool selection = GetSelCount() > 0;
    if (!selection) {
        if (colour)
            m_TableProperty.SetSolidFillBackground(colour->m_Value);
        if (opacity)
            m_TableProperty.SetTransparency(alpha);
        if (font)
            m_TableProperty.SetFont(font->m_Value);
        if (fill) {
            // The opacity is read before the brush is replaced and put back after, so a new fill
            // does not change it. The cells below are handled the same way.
            const unsigned char kept = m_TableProperty.GetTransparency();
            m_TableProperty.SetBkBrush(fill->m_Value);
            m_TableProperty.SetTransparency(kept);
        }
    }
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        CTableCell* cell = m_Cells[i].get();
        if (!cell || !cell->GetShow() || (selection && !cell->IsSelected()))
            continue;
        // The change is made on a clone and handed over whole, so the cell learns of it through
        // its own PutProperty. The clone is destroyed at the end of this pass.
        std::unique_ptr<CBasicCellProperty> copy(cell->GetProperty()->Clone());
        if (colour)
            copy->SetSolidFillBackground(colour->m_Value);
        if (opacity)
            copy->SetTransparency(alpha);
        if (font)
            copy->SetFont(font->m_Value);
        if (fill) {
            const unsigned char kept = copy->GetTransparency();
            copy->SetBkBrush(fill->m_Value);
            copy->SetTransparency(kept);
        }
        cell->PutProperty(copy.get(), font ? withFont : false);
        // A font does not affect the fill, so the cached brush can stay.
        if (!font)
            UpdateCachedBrush(int(i));
    }
    return S_OK;
}

// Asks the contents of the selected cells rather than the cells, and falls back to GetProperty
// when nothing is selected. S_OK means all that answered agree, S_FALSE that they differ.
HRESULT CTableData::GetSelectedItemsProperty(CAnnProp* property)
{
    if (GetSelCount() == 0)
        return GetProperty(property);
    if (!property)
        return S_OK;
    bool answered = false;
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!m_Cells[i] || !m_Cells[i]->IsSelected() || !m_Cells[i]->GetContent())
            continue;
        // Each content fills a fresh clone, so one that fails leaves no half-written value in the
        // caller's record. It is then skipped and does not count as a difference.
        std::unique_ptr<CAnnProp> probe(property->Clone());
        if (!probe || FAILED(m_Cells[i]->GetContent()->GetProperty(probe.get())))
            continue;
        // The first answer becomes the result and the later ones are compared with it. Values 12,
        // 12, 14 mark the record invalid at the third cell and end the search.
        if (!answered) {
            property->CopyFrom(*probe);
            answered = true;
        } else if (!property->IsEqual(*probe)) {
            property->SetInvalidValue();
            return S_FALSE;
        }
    }
    return answered ? S_OK : E_NOTIMPL;
}

void CTableData::FillBasicPropertyInformation(CTableBasicProperties** record)
{
    if (!record || !*record)
        return;
    CTableBasicProperties& out = **record;
    out.m_CommonProperty = m_TableProperty.GetCellProperty();
    out.Clear();
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        // The record receives clones, so later changes to the cells do not reach it.
        if (m_Cells[i])
            out.m_CellProperties.push_back(m_Cells[i]->GetProperty()->Clone());
    }
}

// Pairs records and cells by position up to the end of the shorter list; an empty entry leaves its
// cell unchanged. Unlike PutCellsProperty, it also changes cells that are not shown and takes no
// account of the selection.
void CTableData::SetBasicPropertyInformation(CTableBasicProperties* record)
{
    if (!record)
        return;
    m_TableProperty.SetCellProperty(record->m_CommonProperty);
    for (size_t i = 0; i < m_Cells.GetCount() && i < record->m_CellProperties.size(); ++i) {
        if (!m_Cells[i] || !record->m_CellProperties[i])
            continue;
        m_Cells[i]->PutProperty(record->m_CellProperties[i], false);
        UpdateCachedBrush(int(i));
    }
}

// Overwrites the look and the outline of each cell with the table's defaults, whether or not it is
// selected or shown. Brushes are not touched here; DrawCell refreshes them.
void CTableData::ApplyDefaultProperty()
{
    for (size_t i = 0; i < m_Cells.GetCount(); ++i) {
        if (!m_Cells[i])
            continue;
        const CBasicCellProperty property = m_TableProperty.GetCellProperty();
        m_Cells[i]->PutProperty(&property, false);
        m_Cells[i]->SetOutLineProperty(m_TableProperty.GetOutLineProperty());
    }
}

// Keeps the configuration and the brush at a cell's index in step with its fill. Records can only
// be appended at the end, so an index beyond the count is refused: with two records, index 2 adds
// one and index 3 returns. Cells therefore have to be cached in ascending order.
void CTableData::UpdateCachedBrush(int index)
{
    if (index < 0 || size_t(index) >= m_Cells.GetCount() || size_t(index) > m_BrushConfigs.GetCount()
        || !m_Cells[size_t(index)])
        return;
    const size_t i = size_t(index);
    const GXBrushConfigure fill = m_Cells[i]->GetFillBrush();
    // The brush list follows the configuration list.
    while (m_Brushes.GetCount() < m_BrushConfigs.GetCount())
        m_Brushes.Add(boost::shared_ptr<GXBrush>());
    if (i == m_BrushConfigs.GetCount()) {
        m_BrushConfigs.Add(fill);
        boost::shared_ptr<GXBrush> brush(fill.GetBrush(fill.m_Transparency, false, nullptr));
        // The brush list can be longer than the configurations. The old entry at this index is
        // then replaced, as adding one would put the new brush at the wrong position.
        if (m_Brushes.GetCount() > i)
            m_Brushes[i] = brush;
        else
            m_Brushes.Add(brush);
        return;
    }
    // An unchanged fill keeps its brush, which spares rebuilding it at each draw. An empty brush
    // is tried again even when the fill is the same.
    if (m_Brushes[i] && m_BrushConfigs[i].IsSame(fill))
        return;
    // The configuration is stored first because the brush is built from the stored record. The
    // reset then releases the old brush and takes ownership of the new one.
    m_BrushConfigs[i] = fill;
    m_Brushes[i].reset(m_BrushConfigs[i].GetBrush(m_BrushConfigs[i].m_Transparency, false, nullptr));
}
