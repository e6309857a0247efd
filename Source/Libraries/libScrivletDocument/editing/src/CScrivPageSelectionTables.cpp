// A set's cell selection inside one table, the menu queries that read it
// and the table commands that act on it through the controller. The held
// table and its cells change only under the controller's mutex; the
// controller and the undo manager are called with the table and cells
// copied out, so that their events may come back into the set.

#include "CScrivPageSelection.h"

#include "CAnnotationManipulator.h"
#include "CScrivPageController.h"
#include "CScrivletNotifier.h"
#include "CSelectionLock.h"
#include "CTableShadeProp.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Table.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"
#include "IUndoRedoManager.h"
#include "TableShowState.h"
#include "tagCONTEXT_MENU_TABLESHOW_SETTINGS.h"

#include <algorithm>

namespace {

// The type is tested before the conversion, so MakeTable runs only for the two table types. An
// object of such a type that MakeTable cannot convert still counts as no table.
bool PageSelectionTablesIsTable(IAnnotation4Base* object)
{
    const int type = object ? int(object->GetAnnotationType()) : 0;
    return (type == ANNOTATION_TABLE || type == ANNOTATION_GRAPHTABLE)
        && CAnnotationManipulator::MakeTable(object);
}

// Whatever is neither fully shown nor fully shaded becomes Mixed, and that includes a state the
// table left at TABLE_SHOW_NONE.
uint32_t PageSelectionTablesMenuState(tagTABLE_SHOW_STATE state)
{
    switch (state) {
    case TABLE_SHOW_ALL_SHOWN:
        return tagCONTEXT_MENU_TABLESHOW_SETTINGS::AllShown;
    case TABLE_SHOW_ALL_SHADED:
        return tagCONTEXT_MENU_TABLESHOW_SETTINGS::AllHidden;
    default:
        return tagCONTEXT_MENU_TABLESHOW_SETTINGS::Mixed;
    }
}

// Order counts: {1, 2} and {2, 1} are different selections. The first cell has a meaning of its
// own, as splitting acts on it and merging keeps it.
bool PageSelectionTablesSameCells(const CAtlArray<int>& left, const CAtlArray<int>& right)
{
    if (left.GetCount() != right.GetCount())
        return false;
    for (size_t i = 0; i < left.GetCount(); ++i) {
        if (left[i] != right[i])
            return false;
    }
    return true;
}

} // namespace

// Table and cells are read under one lock, so the pair belongs together. The caller gets its own
// reference and its own copy of the indices, and can go on using both after the lock is gone,
// whatever the set holds by then.
bool CScrivPageSelection::HeldTable(CComPtr<IAnnotation4Table>& table, CAtlArray<int>* cells) const
{
    CSelectionLock controllerLock(ControllerMutex());
    table = m_table;
    if (cells)
        cells->Copy(m_cells);
    return bool(table);
}

bool CScrivPageSelection::IsTableSelection()
{
    CSelectionLock controllerLock(ControllerMutex());
    return bool(m_table);
}

// With no table held the result is null, but the caller's array is still overwritten with the held
// cells.
CComPtr<IAnnotation4Table> CScrivPageSelection::GetTableSelection(CAtlArray<int>* cells)
{
    CComPtr<IAnnotation4Table> table;
    HeldTable(table, cells);
    return table;
}

// Works in steps so that the lock is not kept across them: compare and copy, empty the set, store
// the new table and cells, then tell the listeners. The table is given the cells too, so its own
// selection agrees with m_cells.
void CScrivPageSelection::SetTableSelection(IAnnotation4Table* table, const CAtlArray<int>& cells)
{
    // A copy first: the cells may be the set's own, which the next steps empty.
    CAtlArray<int> chosen;
    {
        CSelectionLock controllerLock(ControllerMutex());
        // Choosing the same cells of the same table again ends here, with no redraw and no event.
        // The same goes for a null table without cells when nothing is held.
        if (table == m_table.p && PageSelectionTablesSameCells(cells, m_cells))
            return;
        chosen.Copy(cells);
    }
    UnselectAll(true);
    {
        CSelectionLock controllerLock(ControllerMutex());
        m_table = table;
        if (table)
            table->SelectCells(chosen);
        m_cells.Copy(chosen);
    }
    const ANNOTATION_ID id = GetAnnotationIDForAnn(static_cast<IUnknown*>(table));
    InvalidateAnnotation(id);
    // Without a model there is no page id to report. The new selection is stored by now and stays.
    if (!m_model)
        return;
    if (CScrivletNotifier* notifier = Notifier())
        notifier->TableSelectionChanged(m_model->GetUniquePageID(), chosen);
    bool shown = false;
    {
        // The list has a lock of its own, held just for this scan and let go before the
        // notification below is sent.
        CSelectionLock lock(&m_list->lock);
        for (const Entry& entry : m_list->entries) {
            if (IsVisible(entry) && entry.id == id)
                shown = true;
        }
    }
    // A table among the set's own objects has told its listeners already.
    if (table && !shown)
        SendSelectionNotification();
}

// A negative cell means the table without any chosen cell: -1 passes an empty array, 0 passes {0}.
void CScrivPageSelection::SetTableSelection(IAnnotation4Table* table, int cell)
{
    CAtlArray<int> cells;
    if (cell >= 0)
        cells.Add(cell);
    static_cast<IScrivPageSelection*>(this)->SetTableSelection(table, cells);
}

// The opposite direction to SetTableSelection: the table's own selection is taken as the truth and
// m_cells is brought in line with it. Nobody is notified.
void CScrivPageSelection::ResetTableSection()
{
    CSelectionLock controllerLock(ControllerMutex());
    if (!m_table)
        return;
    CAtlArray<int> cells;
    m_table->GetAllSelectCellsIndex(cells);
    m_cells.Copy(cells);
}

bool CScrivPageSelection::EnsureTableSelection()
{
    CSelectionLock controllerLock(ControllerMutex());
    // A table already held is kept without looking at the objects. GetCount and GetAt are called
    // with the controller's mutex held, so the objects are counted and walked in one go.
    if (m_table || GetCount() == 0)
        return bool(m_table);
    // One table among the objects is held; with two it is unclear which.
    const unsigned count = GetCount();
    for (unsigned i = 0; i < count; ++i) {
        CComPtr<IAnnotation4Base> object = GetAt(i);
        if (!PageSelectionTablesIsTable(object))
            continue;
        if (m_table)
            m_table.Release();
        else
            m_table = CAnnotationManipulator::MakeTable(object);
    }
    return bool(m_table);
}

// Clears the cells in the table and in the set, then lets the table go. The redraw waits until the
// lock's block has ended, and no selection event is sent from here.
void CScrivPageSelection::DeselectTable()
{
    ANNOTATION_ID id = 0xFFFFFFFFu;
    {
        CSelectionLock controllerLock(ControllerMutex());
        if (!m_table)
            return;
        m_table->UnselectAll();
        m_cells.RemoveAll();
        // The id has to be read before the release, as the redraw below needs it when m_table is
        // already null.
        id = GetAnnotationIDForAnn(static_cast<IUnknown*>(m_table.p));
        m_table.Release();
    }
    InvalidateAnnotation(id);
}

bool CScrivPageSelection::IsTableSelectionCopyable()
{
    CSelectionLock controllerLock(ControllerMutex());
    // Only a true part of the table qualifies: of 6 cells, 1 to 5 chosen give true, 0 or 6 give
    // false. A negative cell count is raised to 0 first, because cast to size_t it would become
    // huge and let the test pass.
    return m_table && !m_cells.IsEmpty() && m_cells.GetCount() < size_t(std::max(0, m_table->GetCellCount()));
}

// The answers are inverted: first is true when the row heights differ, second when the column
// widths do, so true means there is something to even out. Without a table both are left
// untouched.
bool CScrivPageSelection::QueryTableAdjustableState(bool& first, bool& second) const
{
    CComPtr<IAnnotation4Table> table;
    if (!HeldTable(table, nullptr))
        return false;
    first = !table->IsAllCellsSameHeight();
    second = !table->IsAllCellsSameWidth();
    return true;
}

bool CScrivPageSelection::QueryTableShowState(tagCONTEXT_MENU_TABLESHOW_SETTINGS& settings)
{
    settings.value = tagCONTEXT_MENU_TABLESHOW_SETTINGS::NoTable;
    CComPtr<IAnnotation4Table> table;
    if (!HeldTable(table, nullptr))
        return false;
    tagTABLE_SHOW_STATE state = TABLE_SHOW_NONE;
    // The result of the query is not looked at. If the table leaves the state alone, it is still
    // TABLE_SHOW_NONE and the menu gets Mixed.
    table->QueryShowState(state);
    settings.value = PageSelectionTablesMenuState(state);
    return true;
}

bool CScrivPageSelection::QueryTableSelCellsShowState(tagCONTEXT_MENU_TABLESHOW_SETTINGS& settings) const
{
    settings.value = tagCONTEXT_MENU_TABLESHOW_SETTINGS::NoTable;
    CComPtr<IAnnotation4Table> table;
    if (!HeldTable(table, nullptr))
        return false;
    tagTABLE_SHOW_STATE state = TABLE_SHOW_NONE;
    // Unlike the query for the whole table, a failed one here counts: the settings stay at NoTable
    // and the caller gets false.
    if (!table->QuerySelCellsShowState(state))
        return false;
    settings.value = PageSelectionTablesMenuState(state);
    return true;
}

bool CScrivPageSelection::QuerySelectedCellsFlashContentState(bool& first, bool& second, bool& third) const
{
    CComPtr<IAnnotation4Table> held;
    if (!HeldTable(held, nullptr))
        return false;
    // The held table goes through MakeTable once more, and a null result is answered with false.
    // The three outputs are then left as the caller set them.
    CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(held);
    return table && table->QuerySelectedCellsFlashContentState(first, second, third);
}

// Shading is one undo command wrapped around the change and its event. The properties are read
// before and after the change, so that listeners receive both states and can tell what differs.
// Without a table, document or model nothing is changed and S_FALSE comes back.
long CScrivPageSelection::SetTableShade(bool show, bool selectedOnly)
{
    CComPtr<IAnnotation4Table> table;
    if (!HeldTable(table, nullptr) || !m_document || !m_model)
        return S_FALSE;
    CComPtr<IAnnotation4Base> object = CAnnotationManipulator::MakeBase(table);
    IUndoRedoManager* undo = m_document->GetUndoRedoManager();
    // The status returned here must go back to FinishCommand. Without an undo manager it is -1 and
    // unused, and the shade is still changed.
    const int status = undo ? undo->StartCommand(UNDOREDO_TABLESHADE, m_owner, 1, CAtlString()) : -1;
    CTableShadeProp before;
    if (object)
        object->GetProperty(&before);
    if (selectedOnly)
        table->SetSelCellsShow(show);
    else
        table->SetShow(show);
    const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
    InvalidateAnnotation(id);
    CTableShadeProp after;
    if (object)
        object->GetProperty(&after);
    // Sent before FinishCommand, so whatever a listener records for undo in answer to it falls
    // inside the open command.
    if (CScrivletNotifier* notifier = Notifier())
        notifier->PropertyChanged(m_model->GetUniquePageID(), id, &before, &after, m_owner);
    if (undo)
        undo->FinishCommand(status, m_owner);
    return S_OK;
}

long CScrivPageSelection::SetTableShow(bool show)
{
    return SetTableShade(show, false);
}

long CScrivPageSelection::SetTableSelCellsShow(bool show)
{
    return SetTableShade(show, true);
}

// The loop runs over a copy of the cells, so an event that changes the selection cannot disturb
// it. There is one controller call per cell, none when no cell is chosen, and S_OK in either case.
// The chosen cells are not cleared.
long CScrivPageSelection::SetTableCellColor(unsigned colour)
{
    CComPtr<IAnnotation4Table> table;
    CAtlArray<int> cells;
    if (!HeldTable(table, &cells) || !m_controller)
        return S_FALSE;
    const ANNOTATION_ID id = GetAnnotationIDForAnn(static_cast<IUnknown*>(table));
    IScrivPageController* controller = m_controller;
    for (size_t i = 0; i < cells.GetCount(); ++i)
        controller->SetCellFillColor(id, cells[i], colour);
    return S_OK;
}

// The shared path of the commands that hand table and cells to the controller. The command works
// on copies, without this method holding the controller's mutex. Afterwards the chosen cells are
// dropped, because the old indices may name other cells once the layout has changed.
long CScrivPageSelection::ForwardTableCommand(
    const std::function<void(IScrivPageController*, IAnnotation4Table*, CAtlArray<int>&)>& command,
    bool keepFirst)
{
    // Each of the two checks locks for itself, so the table may be let go in between. The second
    // one decides and supplies the copies.
    if (!IsTableSelection() || !m_controller)
        return S_FALSE;
    CComPtr<IAnnotation4Table> table;
    CAtlArray<int> cells;
    if (!HeldTable(table, &cells))
        return S_FALSE;
    const bool hadCells = !cells.IsEmpty();
    // Read before the command runs, since the command gets the array by reference and may change
    // it.
    const int first = hadCells ? cells[0] : -1;
    command(m_controller, table, cells);
    CSelectionLock controllerLock(ControllerMutex());
    m_cells.RemoveAll();
    // A merge leaves one cell where the first one was.
    if (keepFirst && hadCells && m_table == table)
        m_cells.Add(first);
    return S_OK;
}

long CScrivPageSelection::MergeTableCells()
{
    return ForwardTableCommand([](IScrivPageController* c, IAnnotation4Table* t,
                                   CAtlArray<int>& cells) { c->MergeTableCells(t, cells); },
        true);
}

long CScrivPageSelection::DeleteTableColumn()
{
    return ForwardTableCommand([](IScrivPageController* c, IAnnotation4Table* t,
                                   CAtlArray<int>& cells) { c->DeleteTableColumn(t, cells); },
        false);
}

long CScrivPageSelection::InsertTableRow()
{
    return ForwardTableCommand([](IScrivPageController* c, IAnnotation4Table* t,
                                   CAtlArray<int>& cells) { c->InsertTableRow(t, cells, false); },
        false);
}

long CScrivPageSelection::InsertTableColumn()
{
    return ForwardTableCommand([](IScrivPageController* c, IAnnotation4Table* t,
                                   CAtlArray<int>& cells) { c->InsertTableColumn(t, cells); },
        false);
}

long CScrivPageSelection::RemoveTableCells()
{
    return ForwardTableCommand([](IScrivPageController* c, IAnnotation4Table* t,
                                   CAtlArray<int>& cells) { c->RemoveTableCells(t, cells); },
        false);
}

// The controller gets the whole table and no cells, yet the cell choice is cleared afterwards all
// the same. The width and height commands below behave alike.
long CScrivPageSelection::MakeAllCellsSameSize()
{
    return ForwardTableCommand(
        [](IScrivPageController* c, IAnnotation4Table* t, CAtlArray<int>&) { c->MakeAllCellsSameSize(t); },
        false);
}

long CScrivPageSelection::MakeAllCellsSameWidth()
{
    return ForwardTableCommand(
        [](IScrivPageController* c, IAnnotation4Table* t, CAtlArray<int>&) { c->MakeAllCellsSameWidth(t); },
        false);
}

long CScrivPageSelection::MakeAllCellsSameHeight()
{
    return ForwardTableCommand([](IScrivPageController* c, IAnnotation4Table* t,
                                   CAtlArray<int>&) { c->MakeAllCellsSameHeight(t, POINTER_ID()); },
        false);
}

long CScrivPageSelection::SplitTableCell(int rows, int columns)
{
    return ForwardTableCommand(
        [rows, columns](IScrivPageController* c, IAnnotation4Table* t, CAtlArray<int>& cells) {
            // Only the first chosen cell is split. With none chosen the controller is not called,
            // though the caller still gets S_OK.
            if (!cells.IsEmpty())
                c->SplitTableCell(t, cells[0], rows, columns);
        },
        false);
}

// Does not use ForwardTableCommand, because the table object itself is replaced: the rows go, a
// graph table is shrunk, and then a copy takes the old table's place in the set, in the events and
// as the held table.
long CScrivPageSelection::DeleteTableRow()
{
    CComPtr<IAnnotation4Table> table;
    CAtlArray<int> cells;
    if (!HeldTable(table, &cells) || !m_controller || !m_model)
        return S_FALSE;
    float x = 0, y = 0, width = 0, height = 0;
    // The height of cell 0 stands for the height of a row and must be measured before the deletion
    // changes the layout.
    table->GetCellBoundingBox(0, x, y, width, height);
    const int rowsBefore = table->GetRawRows();
    IScrivPageController* controller = m_controller;
    controller->DeleteTableRow(table, cells);
    {
        CSelectionLock controllerLock(ControllerMutex());
        m_cells.RemoveAll();
    }
    const int rowsAfter = table->GetRawRows();
    CComPtr<IAnnotation4Base> object = CAnnotationManipulator::MakeBase(table);
    if (object && object->GetAnnotationType() == ANNOTATION_GRAPHTABLE) {
        // A graph table keeps its row height: it loses the rows' height.
        RectF raw;
        object->get_RawPosition(&raw);
        // With 5 rows before, 3 after and a row height of 40, a raw height of 200 becomes 200 - 2
        // * 40 = 120.
        raw.Height -= float(rowsBefore - rowsAfter) * height;
        object->put_RawPosition(raw);
        controller->MakeAllCellsSameHeight(table, POINTER_ID());
    }
    const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
    CComPtr<IAnnotation4Base> clone = m_controller->RefreshTableByCopy(id);
    // By now the rows are deleted and the cell choice is empty, while the old object is still the
    // one in the set.
    if (!clone)
        return E_FAIL;
    // The old object leaves before its copy enters, and the events follow the same order, removal
    // under the old id and insertion under the new one.
    RemoveSelection(id, SELECTION_ID());
    AddSelection(clone.p, SELECTION_ID());
    if (CScrivletNotifier* notifier = Notifier()) {
        const PAGE_ID page = m_model->GetUniquePageID();
        notifier->AnnotationRemoved(page, id);
        notifier->AnnotationInserted(page, GetAnnotationIDForAnn(clone));
    }
    {
        CSelectionLock controllerLock(ControllerMutex());
        // Comes after the swap and its events, so it overrides anything they did to the held
        // table.
        m_table = CAnnotationManipulator::MakeTable(clone);
        m_cells.RemoveAll();
    }
    // The graphs a graph table feeds are renewed for the copy.
    CloneConnected(clone);
    return S_OK;
}
