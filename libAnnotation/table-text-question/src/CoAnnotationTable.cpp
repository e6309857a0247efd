/*
 * Puts a table on the page by wrapping a CTableData model, which holds the grid, the cells and the
 * selection, in the page-object and table interfaces. Calls go in through this object, which
 * checks that a model exists, in many cases checks cell indices or turns a page point into the
 * table's own frame, and then lets the model do the work. Operations that can resize the grid end
 * by copying the model's rectangle into m_rcBounds, which the hit test reads. Loading builds a
 * second model and swaps it in only on success. Redraw requests run the other way, from the model
 * through this object to the registered listener.
 */
#include "CoAnnotationTable.h"

#include "CAnnProp.h"
#include "CAnnotationArray.h"
#include "CMatrixRestore.h"
#include "CStringAProp.h"
#include "CTableCell.h"
#include "CTableData.h"
#include "CTableSnapshot.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "GXGraphicsContext.h"
#include "IAnnotation4List.h"
#include "IORVANXMLWriter.h"
#include "TableDefaultFont.h"
#include "TableShowState.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <tinyxml.h>

namespace {

// Handed to the attribute reader as descriptive text when LoadFromXML asks for "class"; the
// attribute's value is compared with "table", not with this string.
const wchar_t kCoAnnotationTableClass[] = L"The kind of group; a table is 'table'.";

// Decides whether a property id belongs to the table model or falls through to the base classes.
// The direction matters for three ids: 2 goes to the model only when written, 86 and 87 only when
// read. So a read of id 2 gives false here and GetProperty passes it to CCompoundAnnotation. Id 85
// is absent because GetProperty answers it before asking.
bool CoAnnotationTableModelCode(int id, bool put)
{
    switch (id) {
    case 1:
    case 3:
    case 4:
    case 19:
    case 20:
    case 21:
    case 28:
    case 81:
    case 82:
    case 83:
    case 84:
    case 88:
        return true;
    case 2:
        return put;
    case 86:
    case 87:
        return !put;
    default:
        return false;
    }
}

} // namespace

// The starting height is two default font sizes per row, so with a size of 20 a table of 2 rows
// would be 80 high; the width is fixed at 560.
CoAnnotationTable::CoAnnotationTable(ITempFileManager* workingSet, unsigned int rows, unsigned int columns)
    : CCompoundAnnotation(workingSet)
{
    // Worked out wide and held to the core's coordinates: a float of
    // billions converted to int is undefined.
    const double height = std::min(
        double(rows) * 2 * double(SVDEFAULTFON().m_Size), double(CXMLAnnotationHelper::MaxCoordinate));
    m_rcBounds = RectF(0, 0, 560, float(height));
    m_bCanGroup = false;
    m_bFlag153 = false;
    m_bFlag154 = false;
    // The counts arrive unsigned but the model takes int. If either is above INT_MAX, the model
    // gets zero for height, rows and columns alike, so no count reaches it as a negative number.
    const bool fits = rows <= unsigned(INT_MAX) && columns <= unsigned(INT_MAX);
    m_pTableData.reset(new CTableData(
        workingSet, 560, fits ? int(height) : 0, fits ? int(rows) : 0, fits ? int(columns) : 0));
}

// Defined here, where CTableData is a complete type, because the smart pointer holding the model
// has to delete it.
CoAnnotationTable::~CoAnnotationTable() = default;

CComPtr<IAnnotation4Base> CoAnnotationTable::CreateInstance(ITempFileManager* workingSet)
{
    return CreateSizedInstance(workingSet, 2, 2);
}

// Returns an empty pointer for a size the model would not accept, so callers must test the result.
// The product is formed in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
CComPtr<IAnnotation4Base> CoAnnotationTable::CreateSizedInstance(
    ITempFileManager* workingSet, unsigned rows, unsigned columns)
{
    CComPtr<IAnnotation4Base> table;
    // No table rather than one without cells: the model makes no grid of
    // no rows or of more than its cell limit.
    if (rows == 0 || columns == 0 || uint64_t(rows) * uint64_t(columns) > CTableData::GetMaxCells())
        return table;
    // Attach adds no reference, so this counts on the new object starting with one of its own,
    // which the CComPtr then releases.
    table.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationTable(workingSet, rows, columns)));
    return table;
}

// IUnknown and IAnnotation4Base give the same pointer, as COM requires one fixed IUnknown identity
// per object. The cast names one interface because the class has several, each with its own
// IUnknown part.
HRESULT CoAnnotationTable::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == UUID_IAnnotation4Base) {
        *object = static_cast<IAnnotation4Base*>(this);
    } else if (iid == UUID_IAnnotation4Table) {
        *object = static_cast<IAnnotation4Table*>(this);
    } else if (iid == UUID_IAnnotation4ActiveContent) {
        *object = static_cast<IAnnotation4ActiveContent*>(this);
    } else {
        *object = nullptr;
        // On refusal the out pointer is already null and no reference has been added, so the
        // caller has nothing to release.
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// Must follow any model call that can move or resize the grid; otherwise HitTestBody would go on
// testing against the old rectangle. Without a model the bounds stay as they are.
void CoAnnotationTable::SyncBoundingRect()
{
    if (m_pTableData)
        m_rcBounds = m_pTableData->GetBoundingRect();
}

// Takes a page point into the frame the model works in: the rotation about the centre is undone
// first, then the mirroring is applied.
PointF CoAnnotationTable::ToTablePoint(PointF point)
{
    UntransformAroundPoint(point, GetCenter());
    MirrorPointIfNeeded(point);
    return point;
}

// The way back to the page. Mirroring twice gives the starting point, so the same
// MirrorPointIfNeeded call serves both directions and only the rotation call differs.
PointF CoAnnotationTable::ToDocumentPoint(PointF point)
{
    TransformAroundPoint(point, GetCenter());
    MirrorPointIfNeeded(point);
    return point;
}

// True also implies that a model exists, so code behind this check may use m_pTableData without
// testing it again.
bool CoAnnotationTable::IsCellIndex(int cell) const
{
    return m_pTableData && cell >= 0 && cell < m_pTableData->GetCellCount();
}

// Accepts a list only if each entry is a current cell index. An empty list passes when there is a
// model, and duplicates are not looked for. As with IsCellIndex, a true answer means m_pTableData
// can be used.
bool CoAnnotationTable::IsCellList(const CAtlArray<int>& cells) const
{
    for (size_t i = 0; i < cells.GetCount(); ++i) {
        if (!IsCellIndex(cells[i]))
            return false;
    }
    return m_pTableData != nullptr;
}

// Page-object operations.

HRESULT CoAnnotationTable::GetProperty(CAnnProp* property)
{
    // A null property counts as nothing to do and succeeds, unlike in GetSelectedItemsProperty,
    // which fails on it.
    if (!property)
        return S_OK;
    const int id = int(property->m_ID);
    // Id 85 returns the table as HTML text. The caller chooses the property object's type, so it
    // is checked with a dynamic_cast and a non-string property is refused.
    if (id == 85) {
        CStringAProp* html = dynamic_cast<CStringAProp*>(property);
        if (!html)
            return E_INVALIDARG;
        if (!m_pTableData)
            return E_NOTIMPL;
        html->m_Value = m_pTableData->GetHTMLString();
        // The rectangle is read again so that a change of size made while the model produces its
        // text reaches m_rcBounds.
        SyncBoundingRect();
        return S_OK;
    }
    if (CoAnnotationTableModelCode(id, false))
        return m_pTableData ? m_pTableData->GetProperty(property) : E_NOTIMPL;
    return CCompoundAnnotation::GetProperty(property);
}

HRESULT CoAnnotationTable::PutProperty(const CAnnProp& property)
{
    if (CoAnnotationTableModelCode(int(property.m_ID), true)) {
        if (!m_pTableData)
            return E_NOTIMPL;
        // The result is kept until the bounds are refreshed, so they match the model even when the
        // model reports a failure.
        const HRESULT result = m_pTableData->PutProperty(property, true);
        SyncBoundingRect();
        return result;
    }
    // Writes fall back to CAnnotationBase while reads fall back to CCompoundAnnotation, so a
    // change to the compound class's property handling affects only the reads here.
    return CAnnotationBase::PutProperty(property);
}

HRESULT CoAnnotationTable::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // The legacy path takes over the whole job: no link tag, brush or group element is written
    // from here in that case.
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    // Opens the link around everything that follows; the matching call at the end gets the same
    // flavour and index so that the two agree on whether a tag was written.
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    // The turning centre and the fills are written from the lines as a
    // reopen reads them.
    if (m_pTableData && flavour != XSAVE_WEBEXPORT) {
        // Done before any attribute or brush is written, since both depend on the line positions.
        // A web export skips this step and so leaves the model's positions alone.
        m_pTableData->HoldToSavedPositions();
        SyncBoundingRect();
    }
    // The brushes go out ahead of the group element, so they stand beside it rather than inside
    // it.
    if (m_pTableData)
        m_pTableData->SaveBrushToXML(writer);
    writer->startElement("g");
    writer->WriteTextAttribute("class", "table");
    AddAttributes(flavour, writer);
    HRESULT result = S_OK;
    if (m_pTableData) {
        // The st_tableset block carries the settings that LoadFromXML reads back; a web export
        // leaves it out.
        if (flavour != XSAVE_WEBEXPORT) {
            writer->startElement("st_tableset");
            m_pTableData->SavePropertyToXML(writer);
            writer->endElement("st_tableset");
        }
        result = m_pTableData->SaveToXML(flavour, writer);
    }
    // Closed on failure too: what the page writes next stays outside.
    writer->endElement("g");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    // Only failures are passed on; any other success code is turned into S_OK.
    return FAILED(result) ? result : S_OK;
}

HRESULT CoAnnotationTable::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAtlStringA kind;
    // An element whose class cannot be read returns the reader's own error; one that is readable
    // but not "table", in any letter case, is an invalid argument.
    const HRESULT found = CXMLElementReader::GetTextAttributeFromNode(
        element, "class", kind, CAtlString(kCoAnnotationTableClass));
    if (FAILED(found))
        return found;
    if (kind.CompareNoCase("table") != 0)
        return E_INVALIDARG;
    // Built aside: a failed read leaves the table as it was.
    std::unique_ptr<CTableData> model(new CTableData(m_pTempFileManager, 0, 0, 0, 0));
    model->HideDropFeedback();
    // The settings block is optional, and without it the new model keeps its initial settings. It
    // is read before the cells are.
    if (TiXmlElement* settings = CXMLElementReader::GetNamedChildNode(element, "st_tableset"))
        model->LoadPropertyFromXML(settings);
    const HRESULT read = model->LoadFromXML(element, m_pTempFileManager);
    if (FAILED(read))
        return read;
    // From here the old model is gone. RegisterAppRequest and HookUpControls act on the model held
    // when they are called, so they have to run after a load to reach this one.
    m_pTableData = std::move(model);
    SyncBoundingRect();
    // Comes after the model has been read, so an element rejected above leaves the base class
    // fields untouched too.
    CAnnotationBase::LoadFromXML(element);
    // A table never turns; only its mirroring is kept.
    m_fRotation = 0;
    return S_OK;
}

HRESULT CoAnnotationTable::DrawAnnotation(const Context& context, RectF clip, bool flag, float scale)
{
    if (!context)
        return E_INVALIDARG;
    // Must be created before the drawing matrix is changed: it puts the context's matrix back when
    // the method returns, so the next object is not drawn with this table's transform.
    CMatrixRestore restore(context);
    // The clip is a by-value copy, so adjusting it through the pointer does not affect the
    // caller's rectangle.
    ApplyInteriorDrawingMatrix(context, &clip);
    if (m_pTableData)
        m_pTableData->Draw(context, flag, scale);
    return S_OK;
}

// Clears the rotate bits from the base's answer, because a table never turns and must not offer a
// rotation handle. The two rectangle tests below do the same.
HITTEST CoAnnotationTable::HitTestAnnotationAgainstPoint(
    PointF point, float scale, unsigned long long mask, CAtlString& target)
{
    return CAnnotationBase::HitTestAnnotationAgainstPoint(point, scale, mask, target) & ~HITTEST_ROTATE;
}

HITTEST CoAnnotationTable::HitTestAnnotationAgainstBoundingRect(const tagRECT& rect)
{
    return CAnnotationBase::HitTestAnnotationAgainstBoundingRect(rect) & ~HITTEST_ROTATE;
}

HITTEST CoAnnotationTable::HitTestAnnotationAgainstRedrawRect(const tagRECT& rect)
{
    return CAnnotationBase::HitTestAnnotationAgainstRedrawRect(rect) & ~HITTEST_ROTATE;
}

HITTEST CoAnnotationTable::HitTestBody(PointF point, float, unsigned long long mask)
{
    const RectF& r = m_rcBounds;
    // The rectangle is half open: left and top edges belong to it, right and bottom do not. With X
    // 0 and Width 560, a point at 560 misses. Writing the test as a negated whole also turns away
    // NaN coordinates, since their comparisons are false.
    if (!(point.X >= r.X && point.X < r.X + r.Width && point.Y >= r.Y && point.Y < r.Y + r.Height))
        return HITTEST_NONE;
    if (!m_pTableData)
        return HITTEST_NONE;
    // The base has undone the rotation; the cells under a mirrored table
    // are found at the mirrored point, as the table draws them.
    MirrorPointIfNeeded(point);
    // Lines are looked for only if the caller's mask asks for them, and before the cells, because
    // a point near a line generally lies in a cell as well. A vertical line answers 0x1000, any
    // other 0x800.
    if (mask & 0x1000) {
        if (const boost::shared_ptr<CSeperator> line = m_pTableData->HitTest(point))
            return line->IsVertical() ? HITTEST(0x1000) : HITTEST(0x800);
    }
    const int cell = m_pTableData->FindCell(point);
    if (cell < 0)
        return HITTEST_NONE;
    // A selected cell answers 0x4000 at once, without asking its content.
    if (m_pTableData->IsSelectedCell(cell))
        return HITTEST(0x4000);
    IAnnotation4Base* content = m_pTableData->GetCell(cell)->GetContent();
    if (!content)
        return HITTEST(0x2000);
    CAtlString target;
    // The content is tested at scale 1 and with a fixed mask, not with the caller's values. Only
    // an exact HITTEST_BODY gives 0x4000; a miss or any other hit gives 0x2000, the same as an
    // empty cell.
    const HITTEST hit = content->HitTestAnnotationAgainstPoint(point, 1.0f, 0x4000000002ULL, target);
    return hit == HITTEST_BODY ? HITTEST(0x4000) : HITTEST(0x2000);
}

// The bounds are taken back from the model rather than from the arguments, so they show the size
// the grid really took. The last parameter is not used.
HRESULT CoAnnotationTable::put_RawPosition(float left, float top, float right, float bottom, bool)
{
    if (m_pTableData)
        m_pTableData->SetBoundingRect(left, top, right, bottom);
    SyncBoundingRect();
    return S_OK;
}

HRESULT CoAnnotationTable::OffsetBoundingRect(float dx, float dy)
{
    if (m_pTableData)
        m_pTableData->OffsetAllParts(dx, dy);
    SyncBoundingRect();
    return S_OK;
}

HRESULT CoAnnotationTable::PositionHandle(
    HITTEST handle, float scale, int x, int y, bool proportional, float* distance, PointF* corner)
{
    // The base moves the rectangle; the grid follows it.
    const HRESULT result
        = CAnnotationBase::PositionHandle(handle, scale, x, y, proportional, distance, corner);
    if (m_pTableData) {
        // SetBoundingRect wants edges, not a size: X 10 with Width 560 is passed as left 10 and
        // right 570. The sync afterwards lets the model have the last word on the rectangle.
        m_pTableData->SetBoundingRect(
            m_rcBounds.X, m_rcBounds.Y, m_rcBounds.X + m_rcBounds.Width, m_rcBounds.Y + m_rcBounds.Height);
        SyncBoundingRect();
    }
    return result;
}

void CoAnnotationTable::GoingOutOfScope()
{
    // The model goes first, while the redraw listener is still set, so requests it makes while
    // closing down can get through. Later ones stop at the null test in RequestRedraw.
    if (m_pTableData)
        m_pTableData->GoingOutOfScope();
    m_pRedrawAdvise = nullptr;
}

// The table face.

HRESULT CoAnnotationTable::GetSeperatorLimits(
    PointF point, PointF& first, PointF& second, PointF& minimum, PointF& maximum)
{
    if (!m_pTableData)
        return E_FAIL;
    const HRESULT result
        = m_pTableData->GetSeperatorLimits(ToTablePoint(point), first, second, minimum, maximum);
    // Read once so that all four points are turned about the same centre. They are turned even if
    // the model failed, so callers should use them only when the result is a success.
    const PointF centre = GetCenter();
    TransformAroundPoint(first, centre);
    TransformAroundPoint(second, centre);
    TransformAroundPoint(minimum, centre);
    TransformAroundPoint(maximum, centre);
    return result;
}

HRESULT CoAnnotationTable::MoveSeperator(PointF from, PointF to)
{
    if (!m_pTableData)
        return E_FAIL;
    // Both points are converted before the model moves anything, because the move can change the
    // bounds that are refreshed next.
    m_pTableData->MoveSeperator(ToTablePoint(from), ToTablePoint(to));
    SyncBoundingRect();
    return S_OK;
}

// S_OK means only that the list was valid; what the model did with it is not reported.
// CanMergeCells is the call that asks beforehand.
HRESULT CoAnnotationTable::MergeCells(const CAtlArray<int>& cells)
{
    if (!IsCellList(cells))
        return E_INVALIDARG;
    m_pTableData->MergeCells(cells);
    return S_OK;
}

HRESULT CoAnnotationTable::SplitCell(int cell, int rows, int columns)
{
    if (!IsCellIndex(cell))
        return E_INVALIDARG;
    m_pTableData->SplitCell(cell, rows, columns);
    return S_OK;
}

HRESULT CoAnnotationTable::SelectCells(const CAtlArray<int>& cells)
{
    if (!IsCellList(cells))
        return E_INVALIDARG;
    m_pTableData->SelectCells(cells);
    return S_OK;
}

bool CoAnnotationTable::GetCells(PointF first, PointF second, CAtlArray<int>& cells)
{
    // Two equal points are a click rather than a drag, and an area of no size is answered by a
    // single-cell lookup. An entry is added whatever the lookup says, and it is -1 if there is no
    // model, so callers must check the return value before using the list.
    if (first.X == second.X && first.Y == second.Y) {
        int cell = -1;
        const bool answer = GetCellFromPoint(first, &cell);
        cells.Add(cell);
        return answer;
    }
    if (!m_pTableData)
        return false;
    const PointF a = ToTablePoint(first);
    const PointF b = ToTablePoint(second);
    // The corners are sorted after conversion, since mirroring can swap left and right. If a.X is
    // 300 and b.X is 100, left is 100 and the width 200, never negative.
    const float left = std::min(a.X, b.X);
    const float top = std::min(a.Y, b.Y);
    return m_pTableData->GetCells(
        RectF(left, top, std::max(a.X, b.X) - left, std::max(a.Y, b.Y) - top), cells);
}

bool CoAnnotationTable::GetCellFromPoint(PointF point, int* cell)
{
    return m_pTableData ? m_pTableData->GetCellFromPoint(ToTablePoint(point), cell) : false;
}

HRESULT CoAnnotationTable::UnselectAll()
{
    if (m_pTableData)
        m_pTableData->UnselectAll();
    return S_OK;
}

bool CoAnnotationTable::IsAllCellSelected()
{
    return m_pTableData ? m_pTableData->IsAllCellSelected() : false;
}

HRESULT CoAnnotationTable::GetAllSelectCellsIndex(CAtlArray<int>& cells)
{
    if (m_pTableData)
        m_pTableData->GetAllSelectCellsIndex(cells);
    return S_OK;
}

int CoAnnotationTable::GetSelCount()
{
    return m_pTableData ? m_pTableData->GetSelCount() : 0;
}

bool CoAnnotationTable::IsRectangular(const CAtlArray<int>& cells)
{
    return IsCellList(cells) && m_pTableData->IsRectangularArea(cells);
}

bool CoAnnotationTable::IsRow(const CAtlArray<int>& cells)
{
    return IsCellList(cells) && m_pTableData->IsRow(cells);
}

bool CoAnnotationTable::IsColumn(const CAtlArray<int>& cells)
{
    return IsCellList(cells) && m_pTableData->IsColumn(cells);
}

// The list is checked before the model sees it, and the bounds are read again because removing
// rows can shrink the grid. The other row and column edits follow the same pattern.
HRESULT CoAnnotationTable::DeleteRow(const CAtlArray<int>& cells)
{
    if (!IsCellList(cells))
        return E_INVALIDARG;
    m_pTableData->DeleteRow(cells);
    SyncBoundingRect();
    return S_OK;
}

HRESULT CoAnnotationTable::DeleteColumn(const CAtlArray<int>& cells)
{
    if (!IsCellList(cells))
        return E_INVALIDARG;
    m_pTableData->DeleteColumn(cells);
    SyncBoundingRect();
    return S_OK;
}

HRESULT CoAnnotationTable::InsertRow(const CAtlArray<int>& cells)
{
    if (!IsCellList(cells))
        return E_INVALIDARG;
    m_pTableData->InsertRow(cells);
    SyncBoundingRect();
    return S_OK;
}

HRESULT CoAnnotationTable::InsertColumn(const CAtlArray<int>& cells)
{
    if (!IsCellList(cells))
        return E_INVALIDARG;
    m_pTableData->InsertColumn(cells);
    SyncBoundingRect();
    return S_OK;
}

bool CoAnnotationTable::IsPointOnSelection(PointF point)
{
    if (!m_pTableData)
        return false;
    const int cell = m_pTableData->FindCell(ToTablePoint(point));
    // The sign test comes first, so IsSelectedCell is not asked about a point that found no cell.
    return cell >= 0 && m_pTableData->IsSelectedCell(cell);
}

// Unlike IsPointOnSelection, this passes the point on unconverted, so it has to be in the table's
// own frame already.
int CoAnnotationTable::FindCell(PointF point) const
{
    return m_pTableData ? m_pTableData->FindCell(point) : -1;
}

// Returns -1 for an index outside the table. This object and the stored window go along with the
// content, so HookUpControls should have run first if the content needs the window.
int CoAnnotationTable::SetCellContent(int cell, IAnnotation4Base* content)
{
    if (!IsCellIndex(cell))
        return -1;
    const int result = m_pTableData->SetCellContent(cell, content, this, m_pAppWindowInformation);
    SyncBoundingRect();
    return result;
}

unsigned int CoAnnotationTable::SetCellFillColor(int, unsigned int)
{
    return 0x00FFFFFF;
}

HRESULT CoAnnotationTable::CloneSelectedAsTable(IAnnotation4Base** table)
{
    return m_pTableData ? m_pTableData->CloneSelectedAsTable(table, m_pTempFileManager) : E_FAIL;
}

HRESULT CoAnnotationTable::DropAnnotations(
    PointF point, CAnnotationArray& objects, CAtlArray<CTableDropUndo>& undo, CAtlArray<int>* cells)
{
    if (!m_pTableData)
        return E_FAIL;
    m_pTableData->DropAnnotations(ToTablePoint(point), objects, undo, cells, this, m_pAppWindowInformation);
    // The feedback is cleared once the drop has been handled, whatever came of it.
    m_pTableData->HideDropFeedback();
    SyncBoundingRect();
    return S_OK;
}

HRESULT CoAnnotationTable::DropAnnotationsAt(
    int cell, CAnnotationArray& objects, CAtlArray<CTableDropUndo>& undo, CAtlArray<int>* cells)
{
    if (!m_pTableData)
        return E_FAIL;
    // A bad index or an empty set of objects is not an error: nothing is dropped, and undo and
    // cells stay as the caller passed them.
    if (!IsCellIndex(cell) || objects.GetCount() == 0)
        return S_OK;
    m_pTableData->DropAnnotationsAt(cell, objects, undo, cells, this, m_pAppWindowInformation);
    m_pTableData->HideDropFeedback();
    SyncBoundingRect();
    return S_OK;
}

CComPtr<IAnnotation4Base> CoAnnotationTable::StartEditingText(RectF* rect, int* cell)
{
    if (!m_pTableData)
        return CComPtr<IAnnotation4Base>();
    // A local rectangle is used so that callers not interested in the position may pass a null
    // rect.
    RectF edit;
    CComPtr<IAnnotation4Base> content = m_pTableData->StartEditingText(&edit, cell);
    // Only the corner is converted; width and height stay the same. Mirrored about 280, a cell at
    // X 100 with width 50 has its corner land on 460, which is its right edge, so the width is
    // taken off to get the left edge, 410.
    PointF corner = ToDocumentPoint(PointF(edit.X, edit.Y));
    edit.X = corner.X;
    edit.Y = corner.Y;
    // Mirrored, the turned corner is the far one.
    if (m_bFlippedHorizontally)
        edit.X = corner.X - edit.Width;
    if (m_bFlippedVertically)
        edit.Y = corner.Y - edit.Height;
    if (rect)
        *rect = edit;
    return content;
}

int CoAnnotationTable::ReplaceAnnotation(
    CComPtr<IAnnotation4Base> oldContent, CComPtr<IAnnotation4Base> newContent)
{
    return m_pTableData ? m_pTableData->ReplaceAnnotation(oldContent, newContent) : -1;
}

HRESULT CoAnnotationTable::GetSelectedItemsProperty(CAnnProp* property)
{
    if (!property)
        return E_FAIL;
    // Ids fall into three groups: the first is answered by the base for the table as a page
    // object, the second by the model for the selected cells, and the rest by the model for the
    // whole table. Unlike in GetProperty, an id not listed goes to the model and not to a base
    // class.
    switch (int(property->m_ID)) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 71:
    case 89:
    case 118:
        return CAnnotationBase::GetProperty(property);
    case 65:
    case 66:
    case 67:
    case 69:
    case 70:
        return m_pTableData ? m_pTableData->GetSelectedItemsProperty(property) : E_NOTIMPL;
    default:
        return m_pTableData ? m_pTableData->GetProperty(property) : E_NOTIMPL;
    }
}

HRESULT CoAnnotationTable::GetSelectedAnnotationIDs(CAtlArray<ANNOTATION_ID>& ids)
{
    if (m_pTableData)
        m_pTableData->GetSelectedAnnotationIDs(ids);
    return S_OK;
}

bool CoAnnotationTable::ShowDropFeedback(PointF point)
{
    return m_pTableData ? m_pTableData->ShowDropFeedback(ToTablePoint(point)) : false;
}

HRESULT CoAnnotationTable::HideDropFeedback()
{
    if (m_pTableData)
        m_pTableData->HideDropFeedback();
    return S_OK;
}

IUnknown* CoAnnotationTable::GetTableSnapshot()
{
    return m_pTableData ? m_pTableData->GetTableSnapshot() : nullptr;
}

HRESULT CoAnnotationTable::RestoreTableSnapshot(IUnknown* snapshot)
{
    // Every object answers IID_IUnknown: only the type tells a snapshot.
    CTableSnapshot* own = dynamic_cast<CTableSnapshot*>(snapshot);
    // The cast gives null both for a null snapshot and for an object of another type, so this one
    // test covers the two.
    if (!own || !m_pTableData)
        return E_INVALIDARG;
    // Unhooked while the present cells can still be reached through the model; after the restore
    // they may have been replaced. Hooking up again is left to a later HookUpControls call.
    UnhookControls();
    m_pTableData->RestoreTableSnapshot(own);
    SyncBoundingRect();
    return S_OK;
}

HRESULT CoAnnotationTable::QuerySubAnnotations(IAnnotation4List** list)
{
    // The caller supplies the list and the contents are added to it; none is created here. A
    // missing list or model counts as success with nothing added.
    if (!list || !*list || !m_pTableData)
        return S_OK;
    for (int i = 0; i < m_pTableData->GetCellCount(); ++i) {
        if (IAnnotation4Base* content = m_pTableData->GetCell(i)->GetContent())
            (*list)->InsertAnnotation(content, -1);
    }
    return S_OK;
}

bool CoAnnotationTable::IsTextContent(int cell) const
{
    return m_pTableData ? m_pTableData->IsTextContent(cell) : false;
}

bool CoAnnotationTable::IsTextInShapeContent(int cell) const
{
    return m_pTableData ? m_pTableData->IsTextInShapeContent(cell) : false;
}

int CoAnnotationTable::GetCellContentType(int cell) const
{
    return m_pTableData ? m_pTableData->GetCellContentType(cell) : -1;
}

HRESULT CoAnnotationTable::SetShow(bool shown)
{
    if (m_pTableData)
        m_pTableData->SetShow(shown);
    return S_OK;
}

HRESULT CoAnnotationTable::SetSelCellsShow(bool shown)
{
    if (m_pTableData)
        m_pTableData->SetSelCellsShow(shown);
    return S_OK;
}

HRESULT CoAnnotationTable::QueryShowState(tagTABLE_SHOW_STATE& state) const
{
    if (!m_pTableData)
        return E_FAIL;
    m_pTableData->QueryShowState(state);
    return S_OK;
}

bool CoAnnotationTable::QuerySelCellsShowState(tagTABLE_SHOW_STATE& state) const
{
    return m_pTableData ? m_pTableData->QuerySelCellsShowState(state) : false;
}

// The point goes to the model as given, without the conversion done in ShowDropFeedback; the same
// holds for SetShowAtPoint.
bool CoAnnotationTable::QueryShowStateAtPoint(PointF point, tagTABLE_SHOW_STATE& state) const
{
    return m_pTableData ? m_pTableData->QueryShowStateAtPoint(point, state) : false;
}

HRESULT CoAnnotationTable::SetShowAtPoint(PointF point)
{
    if (m_pTableData)
        m_pTableData->SetShowAtPoint(point);
    return S_OK;
}

bool CoAnnotationTable::CanRemoveCells(const CAtlArray<int>& cells) const
{
    return IsCellList(cells) && m_pTableData->CanRemoveCells(cells);
}

HRESULT CoAnnotationTable::RemoveCells(const CAtlArray<int>& cells)
{
    if (!IsCellList(cells))
        return E_INVALIDARG;
    m_pTableData->RemoveCells(cells);
    SyncBoundingRect();
    return S_OK;
}

bool CoAnnotationTable::CanMergeCells(const CAtlArray<int>& cells) const
{
    return IsCellList(cells) && m_pTableData->CanMergeCells(cells);
}

// Looks only at the count, not at whether the index is valid; SplitCell makes that check itself.
bool CoAnnotationTable::CanSplitCells(const CAtlArray<int>& cells) const
{
    return cells.GetCount() == 1;
}

bool CoAnnotationTable::CanInsertRow(const CAtlArray<int>& cells) const
{
    return IsCellList(cells) && m_pTableData->CanInsertRow(cells);
}

bool CoAnnotationTable::CanInsertColumn(const CAtlArray<int>& cells) const
{
    return IsCellList(cells) && m_pTableData->CanInsertColumn(cells);
}

bool CoAnnotationTable::CanDeleteRow(const CAtlArray<int>& cells) const
{
    return IsCellList(cells) && m_pTableData->CanDeleteRow(cells);
}

bool CoAnnotationTable::CanDeleteColumn(const CAtlArray<int>& cells) const
{
    return IsCellList(cells) && m_pTableData->CanDeleteColumn(cells);
}

bool CoAnnotationTable::QueryCellLink(int cell, CAtlString& link, CAtlString& sound, ANNOTATION_ID& id) const
{
    return IsCellIndex(cell) && m_pTableData->QueryCellLink(cell, link, sound, id);
}

int CoAnnotationTable::GetCellCount() const
{
    return m_pTableData ? m_pTableData->GetCellCount() : 0;
}

int CoAnnotationTable::GetRawRows() const
{
    return m_pTableData ? m_pTableData->GetRawRows() : 0;
}

int CoAnnotationTable::GetRawColumns() const
{
    return m_pTableData ? m_pTableData->GetRawColumns() : 0;
}

// For an invalid index the model is not called and the four outputs keep their old values. The box
// is the model's own, not turned or mirrored into page coordinates.
bool CoAnnotationTable::GetCellBoundingBox(int cell, float& x, float& y, float& width, float& height) const
{
    return IsCellIndex(cell) && m_pTableData->GetCellBoundingBox(cell, x, y, width, height);
}

// Only the model's presence is checked here; row and column are handed on as given.
bool CoAnnotationTable::GetGridBoundingBox(
    int row, int column, float& x, float& y, float& width, float& height) const
{
    return m_pTableData && m_pTableData->GetGridBoundingBox(row, column, x, y, width, height);
}

bool CoAnnotationTable::GetCellContent(int cell, IAnnotation4Base** content) const
{
    return IsCellIndex(cell) && m_pTableData->GetCellContent(cell, content);
}

void CoAnnotationTable::HookUpControls(IAppWindowInformation* window)
{
    // Stored even when there is no model, because later content changes and drops pass it on.
    m_pAppWindowInformation = window;
    if (!m_pTableData)
        return;
    // The old hooks go first, so calling again or with another window does not hook controls up
    // twice. A null window therefore only unhooks.
    m_pTableData->UnhookControls();
    if (window)
        m_pTableData->HookUpControls(window);
}

// Leaves m_pAppWindowInformation set, so content placed later still receives the window.
void CoAnnotationTable::UnhookControls()
{
    if (m_pTableData)
        m_pTableData->UnhookControls();
}

bool CoAnnotationTable::QuerySelectedCellsFlashContentState(
    bool& hasFlash, bool& isPlaying, bool& isLooping) const
{
    return m_pTableData && m_pTableData->QuerySelectedCellsFlashContentState(hasFlash, isPlaying, isLooping);
}

void CoAnnotationTable::IssueFlashCommand(eFlashCmd command)
{
    if (m_pTableData)
        m_pTableData->IssueFlashCommand(command);
}

bool CoAnnotationTable::IsCellUnited()
{
    return m_pTableData && m_pTableData->IsCellUnited();
}

HRESULT CoAnnotationTable::SelfAdjust()
{
    if (m_pTableData)
        m_pTableData->CombineRelatedSeperators();
    return S_OK;
}

bool CoAnnotationTable::MoveNext()
{
    return m_pTableData && m_pTableData->MoveNext();
}

bool CoAnnotationTable::MovePrev()
{
    return m_pTableData && m_pTableData->MovePrev();
}

bool CoAnnotationTable::MoveUp()
{
    return m_pTableData && m_pTableData->MoveUp();
}

bool CoAnnotationTable::MoveDown()
{
    return m_pTableData && m_pTableData->MoveDown();
}

HRESULT CoAnnotationTable::MakeAllCellsSameSize()
{
    if (m_pTableData)
        m_pTableData->MakeAllCellsSameSize();
    SyncBoundingRect();
    return S_OK;
}

HRESULT CoAnnotationTable::MakeAllCellsSameHeight()
{
    if (m_pTableData)
        m_pTableData->MakeAllCellsSameHeight();
    SyncBoundingRect();
    return S_OK;
}

HRESULT CoAnnotationTable::MakeAllCellsSameWidth()
{
    if (m_pTableData)
        m_pTableData->MakeAllCellsSameWidth();
    SyncBoundingRect();
    return S_OK;
}

// Without a model there are no cells that could differ, so the answer is true; the width test does
// the same.
bool CoAnnotationTable::IsAllCellsSameHeight() const
{
    return !m_pTableData || m_pTableData->IsAllCellsSameHeight();
}

bool CoAnnotationTable::IsAllCellsSameWidth() const
{
    return !m_pTableData || m_pTableData->IsAllCellsSameWidth();
}

// The model is given this object as its listener, not the caller's, so its requests pass through
// RequestRedraw and the outer listener can be dropped in one place. The model's earlier
// registration is cleared first, and a null advise leaves it cleared.
void CoAnnotationTable::RegisterAppRequest(IRedrawAdvise* advise)
{
    m_pRedrawAdvise = advise;
    if (!m_pTableData)
        return;
    m_pTableData->RegisterAppRequest(nullptr);
    if (advise)
        m_pTableData->RegisterAppRequest(static_cast<IRedrawAdvise*>(this));
}

// With no listener, as before registration or after GoingOutOfScope, the request is dropped
// silently.
void CoAnnotationTable::RequestRedraw(unsigned int id)
{
    if (m_pRedrawAdvise)
        m_pRedrawAdvise->RequestRedraw(id);
}

void CoAnnotationTable::RequestRedraw(tagRECT rect)
{
    if (m_pRedrawAdvise)
        m_pRedrawAdvise->RequestRedraw(rect);
}
