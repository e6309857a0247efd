// Table editing on a page. Every change is reported in a form the undo
// record can put back: a layout change as snapshots of the whole table, a
// content change as the cell and the ids that left and came, a colour change
// as both colours. The operations open no command of their own.

#include "CScrivPageController.h"

#include "CAnnotationManipulator.h"
#include "CBasicCellProperty.h"
#include "CMathUtilities.h"
#include "CPageGeometry.h"
#include "CRect.h"
#include "CScrivPageModel.h"
#include "CScrivPageSelection.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CSelectionLock.h"
#include "CTableCellProperties.h"
#include "CTableDropUndo.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Table.h"

#include <memory>

namespace {

const ANNOTATION_ID kPageTablesNoId = 0xFFFFFFFFu;
const unsigned kPageTablesWhite = 0xFFFFFFu;
const unsigned kPageTablesRed = 0x0000FFu;

// Takes over the one reference the table hands out with a snapshot.
CComPtr<IUnknown> PageTablesSnapshot(IAnnotation4Table* table)
{
    CComPtr<IUnknown> snapshot;
    snapshot.Attach(table->GetTableSnapshot());
    return snapshot;
}

int PageTablesType(IAnnotation4Base* object)
{
    return object ? int(object->GetAnnotationType()) : 0;
}

// Text whose words are no number marks its cell in a graph table.
bool PageTablesIsNoNumber(IAnnotation4Base* content)
{
    CTextPropertiesPtr text;
    if (!content || FAILED(content->GetProperty(&text)))
        return false;
    // The text object hands out a copy for the reader to free.
    const std::unique_ptr<CTextProperties> owned(text.m_pTextProperties);
    return owned && !CMathUtilities::IsNumericalString(owned->GetPlainText());
}

} // namespace

void CScrivPageController::ChangeTableLayout(IAnnotation4Table* table, const POINTER_ID& pointer,
    const std::function<void(IAnnotation4Table*)>& change)
{
    CComPtr<IUnknown> before = PageTablesSnapshot(table);
    // The table's own answer does not matter: a refused change is recorded
    // with the same layout on both sides.
    change(table);
    CComPtr<IUnknown> after = PageTablesSnapshot(table);
    const ANNOTATION_ID id = GetAnnotationIDForAnn(static_cast<IUnknown*>(table));
    m_document->GetNotifier()->TableCellLayoutChanged(GetUniquePageID(), id, before, after, pointer);
    CComPtr<IAnnotation4Base> object = CAnnotationManipulator::MakeBase(table);
    AddPageHeightByObjectHeightChange(object);
    RedrawAnnotation(id);
}

CComPtr<IAnnotation4Base> CScrivPageController::RefreshTableByCopy(ANNOTATION_ID id)
{
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    boost::shared_ptr<ITempFileManager> workingSet = m_document->GetTempFileManager();
    CComPtr<IAnnotation4Base> clone = CAnnotationManipulator::CloneAnnotation(object, workingSet.get());
    // Without a copy the table stays as it is, its new layout in place.
    if (!clone)
        return {};
    const ANNOTATION_ID newId = AddToMasterList(clone, true);
    static_cast<IScrivPageController*>(this)->ReplaceAnnotation(
        id, newId, kPageTablesNoId, true, POINTER_ID());
    return clone;
}

long CScrivPageController::MakeAllCellsSameHeight(IAnnotation4Table* table, const POINTER_ID& pointer)
{
    if (!table)
        return E_POINTER;
    ChangeTableLayout(table, pointer, [](IAnnotation4Table* t) { t->MakeAllCellsSameHeight(); });
    return S_OK;
}

long CScrivPageController::MakeAllCellsSameSize(IAnnotation4Table* table)
{
    if (!table)
        return E_POINTER;
    ChangeTableLayout(table, POINTER_ID(), [](IAnnotation4Table* t) { t->MakeAllCellsSameSize(); });
    return S_OK;
}

long CScrivPageController::MakeAllCellsSameWidth(IAnnotation4Table* table)
{
    if (!table)
        return E_POINTER;
    ChangeTableLayout(table, POINTER_ID(), [](IAnnotation4Table* t) { t->MakeAllCellsSameWidth(); });
    return S_OK;
}

long CScrivPageController::InsertTableColumn(IAnnotation4Table* table, CAtlArray<int>& cells)
{
    if (!table)
        return E_POINTER;
    ChangeTableLayout(table, POINTER_ID(), [&cells](IAnnotation4Table* t) { t->InsertColumn(cells); });
    return S_OK;
}

long CScrivPageController::DeleteTableColumn(IAnnotation4Table* table, CAtlArray<int>& cells)
{
    if (!table)
        return E_POINTER;
    ChangeTableLayout(table, POINTER_ID(), [&cells](IAnnotation4Table* t) { t->DeleteColumn(cells); });
    return S_OK;
}

long CScrivPageController::MergeTableCells(IAnnotation4Table* table, CAtlArray<int>& cells)
{
    if (!table)
        return E_POINTER;
    ChangeTableLayout(table, POINTER_ID(), [&cells](IAnnotation4Table* t) { t->MergeCells(cells); });
    return S_OK;
}

long CScrivPageController::RemoveTableCells(IAnnotation4Table* table, CAtlArray<int>& cells)
{
    if (!table)
        return E_POINTER;
    ChangeTableLayout(table, POINTER_ID(), [&cells](IAnnotation4Table* t) { t->RemoveCells(cells); });
    return S_OK;
}

long CScrivPageController::DeleteTableRow(IAnnotation4Table* table, CAtlArray<int>& cells)
{
    if (!table)
        return E_POINTER;
    ChangeTableLayout(table, POINTER_ID(), [&cells](IAnnotation4Table* t) { t->DeleteRow(cells); });
    return S_OK;
}

long CScrivPageController::SplitTableCell(IAnnotation4Table* table, int cell, int rows, int columns)
{
    if (!table)
        return E_POINTER;
    ChangeTableLayout(table, POINTER_ID(),
        [cell, rows, columns](IAnnotation4Table* t) { t->SplitCell(cell, rows, columns); });
    return S_OK;
}

long CScrivPageController::MoveTableSeperator(IAnnotation4Table* table, PointF from, PointF to)
{
    if (!table)
        return E_POINTER;
    if (!CPageGeometry::Accepts(from) || !CPageGeometry::Accepts(to))
        return E_INVALIDARG;
    // The area the table covered before the drag is redrawn as well.
    RedrawAnnotation(GetAnnotationIDForAnn(static_cast<IUnknown*>(table)));
    ChangeTableLayout(table, POINTER_ID(), [from, to](IAnnotation4Table* t) { t->MoveSeperator(from, to); });
    return S_OK;
}

long CScrivPageController::InsertTableRow(IAnnotation4Table* table, CAtlArray<int>& cells, bool inPlace)
{
    if (!table)
        return E_POINTER;
    // In place, the host keeps working on the same table object; otherwise
    // a fresh copy takes its place.
    const ANNOTATION_ID id = GetAnnotationIDForAnn(static_cast<IUnknown*>(table));
    ChangeTableLayout(table, POINTER_ID(), [&cells](IAnnotation4Table* t) { t->InsertRow(cells); });
    if (inPlace)
        return S_OK;
    CComPtr<IAnnotation4Base> clone = RefreshTableByCopy(id);
    if (!clone)
        return E_FAIL;
    boost::shared_ptr<IScrivPageSelection> everyone = GetAllUsersPageSelection();
    everyone->RemoveSelection(id, SELECTION_ID());
    everyone->AddSelection(clone.p, SELECTION_ID());
    // Only now has the table left the page, its copy in its place.
    CScrivletNotifier* notifier = m_document->GetNotifier();
    notifier->AnnotationRemoved(GetUniquePageID(), id);
    notifier->AnnotationInserted(GetUniquePageID(), GetAnnotationIDForAnn(clone));
    return S_OK;
}

long CScrivPageController::DropOnTable(IAnnotation4Table* table, PointF point, CAnnotationArray& objects,
    CAtlArray<int>* cells, const POINTER_ID& pointer)
{
    if (!table)
        return E_POINTER;
    if (!CPageGeometry::Accepts(point))
        return E_INVALIDARG;
    // Theme pages take no players and no browsers, not even inside a table.
    if (m_document->GetThemeDesignMode()) {
        for (size_t i = 0; i < objects.GetCount(); ++i) {
            if (CAnnotationManipulator::IsFlashOrVideoAnnotation(objects[i])
                || CAnnotationManipulator::IsBrowserAnnotation(objects[i]))
                return S_FALSE;
        }
    }
    const ANNOTATION_ID id = GetAnnotationIDForAnn(static_cast<IUnknown*>(table));
    CComPtr<IUnknown> before = PageTablesSnapshot(table);
    CAtlArray<CTableDropUndo> records;
    table->DropAnnotations(point, objects, records, cells);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = GetUniquePageID();
    CComPtr<IAnnotation4Base> object = CAnnotationManipulator::MakeBase(table);
    for (size_t i = 0; i < records.GetCount(); ++i) {
        const CTableDropUndo& record = records[i];
        if (record.m_IsText) {
            CComPtr<IUnknown> after = PageTablesSnapshot(table);
            notifier->TableCellLayoutChanged(page, id, before, after, pointer);
            AddPageHeightByObjectHeightChange(object);
        } else {
            notifier->TableAnnotationReplaced(page, record.m_Cell, false,
                ANNOTATION_ID(record.m_OldContentId), ANNOTATION_ID(record.m_NewContentId), id, pointer);
        }
    }
    return S_OK;
}

long CScrivPageController::ReplaceInTable(
    IAnnotation4Table* table, ANNOTATION_ID id, ANNOTATION_ID newId, const POINTER_ID& pointer)
{
    if (!table || id == kPageTablesNoId)
        return E_INVALIDARG;
    CComPtr<IAnnotation4Base> before = m_model->FindInMasterList(id);
    // No new id empties the cell: the delete of selected cells asks for that.
    CComPtr<IAnnotation4Base> after = newId == kPageTablesNoId ? nullptr : m_model->FindInMasterList(newId);
    if (!before || (!after && newId != kPageTablesNoId))
        return E_INVALIDARG;
    const int cell = table->ReplaceAnnotation(before, after);
    // A table that holds no such content took nothing: there is nothing to
    // undo, and the caller keeps the old object.
    if (cell < 0)
        return E_FAIL;
    const ANNOTATION_ID tableId = GetAnnotationIDForAnn(static_cast<IUnknown*>(table));
    m_document->GetNotifier()->TableAnnotationReplaced(
        GetUniquePageID(), cell, true, id, newId, tableId, pointer);
    RedrawAnnotation(tableId);
    return S_OK;
}

long CScrivPageController::SetCellFillColor(ANNOTATION_ID table, int cell, unsigned colour)
{
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(m_model->FindInMasterList(table));
    if (!face || cell < 0 || cell >= face->GetCellCount())
        return E_INVALIDARG;
    const unsigned previous = face->SetCellFillColor(cell, colour);
    if (previous == colour)
        return S_FALSE;
    m_document->GetNotifier()->TableCellColorChanged(GetUniquePageID(), table, cell, previous, colour);
    RedrawAnnotation(table);
    return S_OK;
}

long CScrivPageController::RestoreTableLayout(ANNOTATION_ID table, IUnknown* layout)
{
    RedrawAnnotation(table);
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(table);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(object);
    if (!face)
        return E_INVALIDARG;
    face->RestoreTableSnapshot(layout);
    // A table feeding a graph sends its data again.
    CAnnotationManipulator::DistributeDataToConnections(object, false);
    RedrawAnnotation(table);
    return S_OK;
}

long CScrivPageController::ReplaceTableContent(
    ANNOTATION_ID table, ANNOTATION_ID content, int cell, bool checkNumbers, const POINTER_ID& pointer)
{
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(table);
    CComPtr<IAnnotation4Table> face = CAnnotationManipulator::MakeTable(object);
    if (!face)
        return E_INVALIDARG;
    // The table decides which cells there are; a content put into none
    // would be recorded as a change that never happened.
    if (cell < 0 || cell >= face->GetCellCount())
        return E_INVALIDARG;
    CComPtr<IAnnotation4Base> added;
    if (content != kPageTablesNoId) {
        added = m_model->FindInMasterList(content);
        if (!added)
            return E_INVALIDARG;
    }
    RectF rectBefore;
    object->get_RawPosition(&rectBefore);
    const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
    CComPtr<IUnknown> before = PageTablesSnapshot(face);
    const bool graphTable = PageTablesType(object) == ANNOTATION_GRAPHTABLE;
    const unsigned colour
        = checkNumbers && graphTable && PageTablesIsNoNumber(added) ? kPageTablesRed : kPageTablesWhite;

    const ANNOTATION_ID previous = ANNOTATION_ID(face->SetCellContent(cell, added));
    // Cells 0 and 1 head a graph table and keep their background.
    if (cell > 1 && graphTable) {
        CTableCellProperties read(nullptr, cell);
        object->GetProperty(&read);
        CBasicCellProperty fill = read.m_pCellProperty ? *read.m_pCellProperty : CBasicCellProperty();
        fill.SetSolidFillBackground(colour);
        object->PutProperty(CTableCellProperties(&fill, cell));
    }
    if (previous == content && content != kPageTablesNoId)
        return S_OK;

    RectF rectAfter;
    object->get_RawPosition(&rectAfter);
    CComPtr<IAnnotation4Base> removed;
    if (previous != kPageTablesNoId) {
        removed = m_model->FindInMasterList(previous);
        if (!removed)
            return S_OK;
    }
    const bool textLeft = PageTablesType(removed) == ANNOTATION_TEXT;
    const bool textCame = PageTablesType(added) == ANNOTATION_TEXT;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = GetUniquePageID();
    if (rectAfter.Height != rectBefore.Height || rectAfter.Width != rectBefore.Width || textLeft
        || textCame) {
        CComPtr<IUnknown> after = PageTablesSnapshot(face);
        notifier->TableCellLayoutChanged(page, id, before, after, pointer);
        AddPageHeightByObjectHeightChange(object);
        notifier->PageAreaChanged(page, CRect(object->get_RedrawRect(true, 1.0f)));
    } else {
        notifier->TableAnnotationReplaced(page, cell, true, previous, content, id, pointer);
    }
    RedrawAnnotation(id);
    if (removed)
        notifier->AnnotationRemoved(page, GetAnnotationIDForAnn(removed));
    notifier->AnnotationInserted(page, added ? GetAnnotationIDForAnn(added) : kPageTablesNoId);
    return S_OK;
}

void CScrivPageController::DeselectSelectedTableCells()
{
    bool found = false;
    {
        // The held table and its cells change only under the selection
        // mutex; the redraws go out once it is let go.
        CSelectionLock lock(&m_mutex);
        const unsigned count = m_model->GetForegroundAnnotationCount();
        for (unsigned i = 0; i < count; ++i) {
            CComPtr<IAnnotation4Base> object = m_model->GetForegroundAnnotationByIndex(i);
            const int type = PageTablesType(object);
            if (type != ANNOTATION_TABLE && type != ANNOTATION_GRAPHTABLE)
                continue;
            CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(object);
            if (!table)
                continue;
            table->UnselectAll();
            found = true;
        }
        if (found && m_allUsersSelection)
            m_allUsersSelection->DeselectTable();
    }
    if (!found)
        return;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = GetUniquePageID();
    notifier->PageAreaChanged(page, CRect(0, 0, 800, 6000));
    notifier->PageRegionInvalidated(page, nullptr);
}
