// Tables and graphs made from what a set holds: a hand-drawn table placed
// with the selected content in its cells, handwritten numbers recognised
// into a graph table, and a graph table or graph generated for its partner.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CColorProp.h"
#include "CFontInfo.h"
#include "CFontInfoProp.h"
#include "CMathUtilities.h"
#include "CScrivPageController.h"
#include "CScrivPageSelection.h"
#include "CSelectionLock.h"
#include "CTextHelper.h"
#include "CToolManager.h"
#include "CVOInkRecognizer.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Table.h"
#include "IGraphEngine.h"
#include "IORVANInkRecognizer.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"
#include "ITableRecognizer.h"
#include "IUndoRedoManager.h"
#include "SizeF.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

// The hand-drawn table path passes this id for its undo command and for what it adds to or takes
// off the page. The number, graph table and graph paths pass m_owner instead.
const POINTER_ID kRecognitionEveryone(0xFFFFFFFFu);
const unsigned kRecognitionOnTop = 0xFFFFFFFFu;

// Letters that handwriting gives for digits, each followed by its digit.
const wchar_t kRecognitionDigitLookalikes[] = L"I1|1l1\u03991\u039F0\u06271o0/1(1)1O0q9g9z2Z2s5S5T7";

// The handwriting recogniser, shared by every lesson of the process. The
// lock covers its creation and every session on it (the engine keeps one
// session's ink at a time), and the layout of the numbers read.
std::mutex gRecognitionInkLock;
// Nothing here releases it or sets it back to null, so the first instance that gets made serves
// all later calls.
IORVANInkRecognizer* pInkRecognizer_G = nullptr;

// The shared recogniser, made on first use; null while none can start (a
// later call tries again). Call with gRecognitionInkLock held.
IORVANInkRecognizer* RecognitionInkRecognizer()
{
    if (!pInkRecognizer_G)
        pInkRecognizer_G = CreateMultiLanguageInkRecognizer(true);
    return pInkRecognizer_G;
}

// Takes the midpoint of the raw box: left 10, top 20, right 30, bottom 60 gives (20, 40).
PointF RecognitionCentre(IAnnotation4Base* object)
{
    float left = 0, top = 0, right = 0, bottom = 0;
    object->get_RawPosition(&left, &top, &right, &bottom);
    return PointF((left + right) * 0.5f, (top + bottom) * 0.5f);
}

// An object belongs to the cell that holds its centre, so a stroke that crosses a border still
// counts for one cell only. A null object gives -1, which callers treat like a centre outside the
// cells.
int RecognitionCellOf(IAnnotation4Table* table, IAnnotation4Base* object)
{
    return object ? table->FindCell(RecognitionCentre(object)) : -1;
}

// A null object gives 0, so callers can compare the type without testing the pointer first.
int RecognitionType(IAnnotation4Base* object)
{
    return object ? int(object->GetAnnotationType()) : 0;
}

bool RecognitionIsTable(IAnnotation4Base* object)
{
    const int type = RecognitionType(object);
    return type == ANNOTATION_TABLE || type == ANNOTATION_GRAPHTABLE;
}

// Every leaf of a group, in the order the group holds them.
std::vector<CComPtr<IAnnotation4Base>> RecognitionMembers(
    IAnnotation4Base* group, ITempFileManager* workingSet)
{
    std::vector<CComPtr<IAnnotation4Base>> members;
    CComPtr<IAnnotation4List> list = CreateCollectionObject(workingSet);
    // To the callers a list that could not be made looks the same as a group without members.
    if (!list)
        return members;
    CAnnotationManipulator::QueryAllSubAnnotations(group, list, true);
    for (unsigned i = 0; i < list->GetCount(); ++i)
        members.push_back(list->GetSubAnnotationByIndex(i));
    return members;
}

// The member of a table's cell that a recogniser judged not to be outline.
bool RecognitionIsContent(const boost::shared_ptr<ITableRecognizer>& recognizer, IAnnotation4Base* object)
{
    // Without a recogniser nothing counts as content.
    if (!recognizer)
        return false;
    CComPtr<IAnnotation4Base> held(object);
    return !recognizer->CanBeRecognizeAsOutline(held);
}

// A number as the lesson's locale writes it. Text without a digit (the
// engine's empty answer, a lone sign) passes the locale check but is none.
bool RecognitionIsNumber(const CAtlString& text)
{
    // Looks for one digit from 0 to 9 before asking for the locale check: "-" stops here, while
    // "-3" goes on to IsNumericalString.
    bool digit = false;
    for (int i = 0; i < text.GetLength() && !digit; ++i)
        digit = text[i] >= L'0' && text[i] <= L'9';
    return digit && CMathUtilities::IsNumericalString(text);
}

// The candidate with look-alike letters turned into digits.
CAtlString RecognitionCorrected(const CAtlString& candidate)
{
    // Each letter is swapped for exactly one digit, so the length stays the same: "lO" becomes
    // "10" and "S0" becomes "50". Characters without a pair, such as a decimal point, pass through
    // unchanged.
    CAtlString text = candidate;
    for (int i = 0; i < text.GetLength(); ++i) {
        // Steps over a letter and its digit together, and ends at the terminator.
        for (const wchar_t* pair = kRecognitionDigitLookalikes; pair[0] && pair[1]; pair += 2) {
            if (text[i] == pair[0]) {
                text.SetAt(i, pair[1]);
                break;
            }
        }
    }
    return text;
}

} // namespace

// One possible outline object is enough for a yes, but a selection that already has a table in
// m_table is refused. The controller mutex covers just the read of m_table and is free again
// before the objects are examined.
bool CScrivPageSelection::CanRecognizeTable()
{
    if (IsLockedSelection(30, false))
        return false;
    {
        CSelectionLock controllerLock(ControllerMutex());
        if (m_table)
            return false;
    }
    for (unsigned i = 0; i < GetCount(); ++i) {
        if (CAnnotationManipulator::CanRecognizedAsTableOutLine(GetAt(i)))
            return true;
    }
    return false;
}

// Puts the recognised table on the page, takes a snapshot of the selection, sorts its objects and
// group members into cells by their centres, and drops clones into those cells. Only then do the
// originals leave the page and the table becomes the selection. Returns 1 when done, and 0 when it
// gives up before anything is added to the page.
long CScrivPageSelection::DoPlaceRecognizedTable(
    CComPtr<IAnnotation4Base>& recognised, boost::shared_ptr<ITableRecognizer>& recognizer)
{
    CSelectionLock controllerLock(ControllerMutex());
    if (m_table || !m_controller || !m_model || !m_document)
        return 0;
    CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(recognised);
    if (!table)
        return 0;
    // Must come before the cell lookups below, which have to see the adjusted table.
    table->SelfAdjust();
    const boost::shared_ptr<ITempFileManager> workingSet = m_document->GetTempFileManager();
    if (!workingSet)
        return 0;
    // The raw pointer stays valid because workingSet holds the manager until the method returns.
    ITempFileManager* ws = workingSet.get();
    IScrivPageController* controller = m_controller;

    // The returns of 0 all lie above this point, so a command that was started reaches
    // FinishCommand at the end. Without an undo manager the work is still done, just not as a
    // command.
    IUndoRedoManager* undo = m_document->GetUndoRedoManager();
    const int status
        = undo ? undo->StartCommand(UNDOREDO_INSERTTABLE, kRecognitionEveryone, 0, CAtlString()) : -1;
    const ANNOTATION_ID tableId = controller->AddToMasterList(recognised, true);
    controller->AddToForeground(tableId, kRecognitionOnTop, nullptr, kRecognitionEveryone);
    if (CScrivletNotifier* notifier = Notifier())
        notifier->AnnotationInserted(m_model->GetUniquePageID(), tableId);

    // The selection as it stands now: ids and objects are read once.
    struct Selected {
        ANNOTATION_ID id;
        CComPtr<IAnnotation4Base> object;
        bool outline;
        bool group;
        std::vector<CComPtr<IAnnotation4Base>> members;
    };
    std::vector<Selected> selected;
    for (unsigned i = 0; i < GetCount(); ++i) {
        Selected entry { GetIDAt(i), GetAt(i), false, false, {} };
        if (entry.object) {
            entry.outline = CAnnotationManipulator::CanRecognizedAsTableOutLine(entry.object);
            entry.group = bool(CAnnotationManipulator::MakeList(entry.object));
            if (entry.group)
                entry.members = RecognitionMembers(entry.object, ws);
        }
        // An entry without an object is kept too, since its id still takes part in the removal at
        // the end.
        selected.push_back(entry);
    }

    // cellEntries leads from a cell to an index in selected, outsideMembers from an index in
    // selected to a member's index. If the group at index 2 has two members in cell 3 and its
    // member 4 outside, cellEntries holds 3 to 2 once and outsideMembers holds 2 to 4.
    std::multimap<int, int> cellEntries;
    std::multimap<int, int> outsideMembers;
    std::set<int> placed;
    for (int i = 0; i < int(selected.size()); ++i) {
        const Selected& entry = selected[size_t(i)];
        // A single outline object is part of the drawn table itself and enters no cell. A group
        // judged to be outline is still opened, because content may be grouped with the lines.
        if (!entry.object || (entry.outline && !entry.group))
            continue;
        if (!entry.group) {
            const int cell = RecognitionCellOf(table, entry.object);
            if (cell != -1) {
                cellEntries.emplace(cell, i);
                placed.insert(i);
            }
            continue;
        }
        // A group enters a cell once, however many of its members lie there.
        std::set<int> cells;
        for (int j = 0; j < int(entry.members.size()); ++j) {
            IAnnotation4Base* member = entry.members[size_t(j)];
            // In an outline group only the members judged to be content are sorted; the lines are
            // neither dropped into a cell nor kept as outside members.
            if (entry.outline && (!recognizer || !RecognitionIsContent(recognizer, member)))
                continue;
            const int cell = RecognitionCellOf(table, member);
            if (cell == -1)
                outsideMembers.emplace(i, j);
            else if (cells.insert(cell).second)
                cellEntries.emplace(cell, i);
        }
        // An outline group needs no mark here, because the pass over the outside members tests the
        // outline flag itself.
        if (!entry.outline && !cells.empty())
            placed.insert(i);
    }

    // Clones of a group's members that belong in the cell go into box.
    auto fillFromGroup = [&](const Selected& entry, int cell, IAnnotation4List* box) {
        // The cell is tested again for each member, as a group that spans several cells comes
        // through here once for each of them and must give each cell only its own members.
        for (const CComPtr<IAnnotation4Base>& member : entry.members) {
            if (!RecognitionIsContent(recognizer, member) || RecognitionCellOf(table, member) != cell)
                continue;
            if (CComPtr<IAnnotation4Base> clone = CAnnotationManipulator::CloneAnnotation(member, ws))
                box->InsertAnnotation2(clone, -1);
        }
    };
    // The content is registered in the master list before the table receives it.
    auto drop = [&](int cell, IAnnotation4Base* content) {
        controller->AddToMasterList(content, true);
        CAnnotationArray contents;
        contents.Add(CComPtr<IAnnotation4Base>(content));
        CAtlArray<CTableDropUndo> records;
        CAtlArray<int> cells;
        table->DropAnnotationsAt(cell, contents, records, &cells);
    };
    for (int cell = 0; cell < table->GetCellCount(); ++cell) {
        const auto range = cellEntries.equal_range(cell);
        if (range.first == range.second)
            continue;
        // The range is known not to be empty here, so std::next stays within bounds.
        const bool single = std::next(range.first) == range.second;
        // A lone object that is not a group is dropped directly as a clone. A group, or several
        // entries in one cell, are gathered in a box first, so that the cell receives one object.
        if (single && !selected[size_t(range.first->second)].group) {
            const int i = range.first->second;
            CComPtr<IAnnotation4Base> clone
                = CAnnotationManipulator::CloneAnnotation(selected[size_t(i)].object, ws);
            if (clone)
                drop(cell, clone);
            else
                placed.erase(i);
            continue;
        }
        if (single && selected[size_t(range.first->second)].members.empty())
            continue;
        CComPtr<IAnnotation4List> box = CreateCollectionObject(nullptr);
        if (!box)
            continue;
        // Equal keys in a multimap keep their insertion order, so the entries come in the order of
        // the selection.
        for (auto entry = range.first; entry != range.second; ++entry) {
            const Selected& source = selected[size_t(entry->second)];
            if (source.group) {
                fillFromGroup(source, cell, box);
            } else if (RecognitionIsContent(recognizer, source.object)) {
                if (CComPtr<IAnnotation4Base> clone
                    = CAnnotationManipulator::CloneAnnotation(source.object, ws))
                    box->InsertAnnotation2(clone, -1);
            }
        }
        drop(cell, CAnnotationManipulator::MakeBase(box));
    }

    // What lay outside the cells of a group that was taken apart stays on
    // the page, member by member.
    for (int i = 0; i < int(selected.size()); ++i) {
        const Selected& entry = selected[size_t(i)];
        // Covers only groups that are being taken apart. If deletion is refused the whole group
        // stays on the page, and copying its outside members as well would show them twice.
        if (!entry.group || !(entry.outline || placed.count(i)) || !ConfirmDeleteIfNecessary(entry.id))
            continue;
        const auto range = outsideMembers.equal_range(i);
        for (auto member = range.first; member != range.second; ++member) {
            CComPtr<IAnnotation4Base> clone
                = CAnnotationManipulator::CloneAnnotation(entry.members[size_t(member->second)], ws);
            if (!clone)
                continue;
            const ANNOTATION_ID id = controller->AddToMasterList(clone, true);
            controller->AddToForeground(id, kRecognitionOnTop, nullptr, kRecognitionEveryone);
        }
    }

    // Each selected object leaves once; one whose deletion its helper
    // refused stays.
    for (const Selected& entry : selected) {
        if (ConfirmDeleteIfNecessary(entry.id))
            controller->RemoveFromForeground(entry.id, kRecognitionEveryone);
    }
    // The old selection has to be cleared before the table is added, so that the table ends up as
    // the only thing selected.
    UnselectAll(true);
    AddSelection(tableId, SELECTION_ID());
    if (undo)
        undo->FinishCommand(status, kRecognitionEveryone);
    return 1;
}

// Says yes only if m_table is a graph table, each selected leaf that counts has its centre in a
// cell, and at least one of them is pure pen ink. One leaf outside the cells refuses the whole
// selection, even when the others would fit.
bool CScrivPageSelection::CanRecognizeContent2GraphTable()
{
    if (IsLockedSelection(30, false))
        return false;
    CSelectionLock controllerLock(ControllerMutex());
    CComPtr<IAnnotation4Base> held = CAnnotationManipulator::MakeBase(m_table);
    if (RecognitionType(held) != ANNOTATION_GRAPHTABLE)
        return false;
    ITempFileManager* ws = m_document ? m_document->GetTempFileManager().get() : nullptr;
    std::set<int> inked;
    for (unsigned i = 0; i < GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = GetAt(i);
        // Selected tables are passed over, so the graph table itself may be part of the selection
        // without being tested against its own cells.
        if (!object || RecognitionIsTable(object))
            continue;
        std::vector<CComPtr<IAnnotation4Base>> items;
        if (CAnnotationManipulator::MakeList(object))
            items = RecognitionMembers(object, ws);
        else
            items.push_back(object);
        for (const CComPtr<IAnnotation4Base>& item : items) {
            const int cell = RecognitionCellOf(m_table, item);
            if (cell == -1)
                return false;
            // Other objects inside a cell do not block recognition, but they do not count as ink
            // either: a selection of typed text alone leaves the set empty and the answer is no.
            if (CAnnotationManipulator::HasOnlyPenAnnotations(item))
                inked.insert(cell);
        }
    }
    return !inked.empty();
}

// Breaks up groups, collects clones of the pen strokes cell by cell, reads each cell as one number
// and puts the result into the graph table. The strokes leave the page in a last pass. A cell's
// indexes list is the signal for that pass: clearing it keeps the cell's strokes where they are.
// S_OK does not mean that a number was found.
long CScrivPageSelection::DoGraphTableContentRecognition()
{
    {
        // This lock is released before the controller mutex is taken. Further down it is taken
        // only while that mutex is held, so the two nest in one order here.
        std::lock_guard<std::mutex> inkLock(gRecognitionInkLock);
        if (!RecognitionInkRecognizer())
            return E_FAIL;
    }
    CSelectionLock controllerLock(ControllerMutex());
    CComPtr<IAnnotation4Table> table = m_table;
    CComPtr<IAnnotation4Base> tableObject = CAnnotationManipulator::MakeBase(table);
    if (RecognitionType(tableObject) != ANNOTATION_GRAPHTABLE || !m_controller || !m_model || !m_document)
        return E_FAIL;
    const boost::shared_ptr<ITempFileManager> workingSet = m_document->GetTempFileManager();
    if (!workingSet)
        return E_FAIL;
    ITempFileManager* ws = workingSet.get();
    IScrivPageController* controller = m_controller;

    // Groups are broken up first; a round that changes nothing ends it.
    while (HasGroupedItems()) {
        CAtlArray<ANNOTATION_ID> before;
        GetSelection(before);
        if (FAILED(DoUngroup()))
            break;
        CAtlArray<ANNOTATION_ID> after;
        GetSelection(after);
        // If every earlier id is still selected and the count is the same, ungrouping changed
        // nothing, and without this exit the loop would not end. A group that turned into two
        // strokes has a new set of ids and goes round again.
        if (AreAnnotationsAlreadySelected(before) && before.GetCount() == after.GetCount())
            break;
    }

    std::map<int, _CellGroup> cellGroups;
    std::vector<ANNOTATION_ID> ids;
    for (unsigned i = 0; i < GetCount(); ++i) {
        // The id is stored before any object is skipped, so that position i in ids matches
        // position i in the selection. The indexes kept for each cell depend on that.
        ids.push_back(GetIDAt(i));
        CComPtr<IAnnotation4Base> object = GetAt(i);
        if (!object || RecognitionIsTable(object) || !CAnnotationManipulator::HasOnlyPenAnnotations(object))
            continue;
        const int cell = RecognitionCellOf(table, object);
        if (cell == -1)
            continue;
        _CellGroup& group = cellGroups[cell];
        if (!group.box)
            group.box = CreateCollectionObject(nullptr);
        // Recognition works on copies, which leaves the originals untouched on the page until it
        // is known whether their cell could be read.
        CComPtr<IAnnotation4Base> clone = CAnnotationManipulator::CloneAnnotation(object, ws);
        // A stroke that cannot be copied is not read, so it is not removed.
        if (!group.box || !clone)
            continue;
        group.box->InsertAnnotation2(clone, -1);
        group.indexes.push_back(int(i));
        // Each stroke writes over the colour of the one before, so the last stroke collected in a
        // cell decides the colour of its number.
        clone->GetProperty(&group.colour);
    }

    for (auto& [cell, group] : cellGroups) {
        if (!group.box || group.box->GetCount() == 0)
            continue;
        CAtlArray<CAtlString> candidates;
        HRESULT recognised = E_FAIL;
        {
            // Taken anew for each cell, so other lessons can use the recogniser between two cells.
            std::lock_guard<std::mutex> inkLock(gRecognitionInkLock);
            recognised = CAnnotationManipulator::DoTextRecognitionOnAnnotation(
                CAnnotationManipulator::MakeBase(group.box), RecognitionInkRecognizer(), candidates);
        }
        if (FAILED(recognised) || candidates.IsEmpty()) {
            // With no indexes left, the last pass removes none of this cell's strokes.
            group.indexes.clear();
            continue;
        }
        // The heading cells take no number; their ink goes.
        if (cell == 0 || cell == 1)
            continue;
        CAtlString text;
        bool number = false;
        // Candidates are tried in the order given, and the first that is a number after correction
        // wins. With "x" and then "l2", "x" is rejected and "l2" is taken as "12".
        for (size_t k = 0; k < candidates.GetCount() && !number; ++k) {
            text = RecognitionCorrected(candidates[k]);
            number = RecognitionIsNumber(text);
        }
        if (!number) {
            group.indexes.clear();
            continue;
        }
        // These values serve only as a fallback; the font of the current text tool replaces them
        // when there is such a tool.
        CFontInfoProp font(CFontInfo(CAtlString(L"Arial"), 1, 28, true, false, false, 0));
        if (const boost::shared_ptr<CToolManager> tools = pGlobalToolManager_G) {
            if (CComPtr<IAnnotation4Base> tool = tools->GetCurrentTextToolObject(ws))
                tool->GetProperty(&font);
        }
        // Set after the tool's font has been read, because the number takes the colour of the ink
        // and not that of the tool. A stored value of -2 is not used as a colour and gives 0.
        font.m_Value.m_Color = group.colour.m_Value == uint32_t(-2) ? 0 : group.colour.m_Value;
        CComPtr<IAnnotation4Base> numberText;
        {
            // Text layout shapes with the font engine, which lessons on
            // other threads must not use at the same moment.
            std::lock_guard<std::mutex> inkLock(gRecognitionInkLock);
            numberText = CTextHelper::CreateTextAnnotation(text, &font.m_Value, ws, 800, 400, true);
        }
        const ANNOTATION_ID newId
            = numberText ? controller->AddToMasterList(numberText, true) : ANNOTATION_ID(-1);
        // The strokes stay where the number did not land.
        if (!numberText
            || FAILED(controller->ReplaceTableContent(
                GetAnnotationIDForAnn(tableObject), newId, cell, true, m_owner)))
            group.indexes.clear();
    }

    // Works from the ids saved at the start, so it does not depend on what the selection holds by
    // now.
    for (const auto& [cell, group] : cellGroups) {
        for (int index : group.indexes) {
            const ANNOTATION_ID id = ids[size_t(index)];
            if (ConfirmDeleteIfNecessary(id))
                controller->RemoveFromForeground(id, m_owner);
        }
    }
    UnselectAll(true);
    return S_OK;
}

// Needs exactly one visible entry, and it must be a graph. An unconnected graph always qualifies;
// a connected one qualifies with fewer than two end points, provided none of them is a graph
// table.
bool CScrivPageSelection::CanGenerateTable()
{
    CSelectionLock controllerLock(ControllerMutex());
    // The list lock is taken after the controller mutex, the same order as in DoGenerateGraph and
    // RecognizeMathInk. Reversing it in one place could deadlock.
    CSelectionLock lock(&m_list->lock);
    if (VisibleCount() != 1 || !m_model)
        return false;
    CComPtr<IAnnotation4Base> graph = m_model->FindInMasterList(m_list->entries[VisibleAt(0)].id);
    if (RecognitionType(graph) != ANNOTATION_2DGRAPH)
        return false;
    if (!CAnnotationManipulator::IsConnected(graph))
        return true;
    CAnnotationArray ends;
    CAnnotationManipulator::GetEndPoints(graph, ends, false);
    if (ends.GetCount() >= 2)
        return false;
    for (size_t i = 0; i < ends.GetCount(); ++i) {
        if (RecognitionType(ends[i]) == ANNOTATION_GRAPHTABLE)
            return false;
    }
    return true;
}

// Adds a two by two graph table beside the graph, puts a clone in the graph's place and connects
// that clone to the table. The table then draws its data through the connection, and the selection
// moves from the old graph to the clone.
void CScrivPageSelection::GenerateTable()
{
    CSelectionLock controllerLock(ControllerMutex());
    CComPtr<IAnnotation4Base> graph = GetAt(0);
    if (RecognitionType(graph) != ANNOTATION_2DGRAPH || !m_controller || !m_model || !m_document)
        return;
    const boost::shared_ptr<ITempFileManager> workingSet = m_document->GetTempFileManager();
    CComPtr<IAnnotation4Base> table = CreateGraphTableAnnotation(workingSet, 2, 2);
    if (!table)
        return;
    IScrivPageController* controller = m_controller;
    const SizeF page(800, float(m_model->GetPageHeight()));
    CAnnotationManipulator::PositionAnnotationRelativeToLeftOrRight(graph, table, page);
    const ANNOTATION_ID tableId = controller->AddToMasterList(table, true);
    controller->AddToForeground(tableId, kRecognitionOnTop, nullptr, m_owner);

    const ANNOTATION_ID graphId = GetAnnotationIDForAnn(graph);
    CComPtr<IAnnotation4Base> clone = CAnnotationManipulator::CloneAnnotation(graph, workingSet.get());
    if (!clone)
        return;
    const ANNOTATION_ID cloneId = controller->AddToMasterList(clone, true);
    // The clone has to take the graph's place before Connect, since the connection must belong to
    // the object that remains on the page.
    controller->ReplaceAnnotation(graphId, cloneId, ANNOTATION_ID(-1), true, m_owner);
    CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(clone, table);
    ANNOTATION_ID connectionId = ANNOTATION_ID(-1);
    if (connection) {
        connectionId = controller->AddToMasterList(connection, true);
        controller->AddToForeground(connectionId, kRecognitionOnTop, nullptr, m_owner);
    }
    // The selection still names the replaced graph, so its id is taken out here and the clone's id
    // goes in below.
    RemoveSelection(graphId, SELECTION_ID());
    InvalidateAnnotation(graphId);
    // Has to follow Connect, because the data reaches the table through the connection.
    CAnnotationManipulator::GetDataFromConnections(table);
    InvalidateAnnotation(tableId);
    AddSelection(cloneId, SELECTION_ID());
    InvalidateAnnotation(cloneId);
    InvalidateAnnotation(connectionId);
    if (CScrivletNotifier* notifier = Notifier())
        notifier->AnnotationInserted(m_model->GetUniquePageID(), tableId);
}

// Checks for a single graph and runs GenerateTable with the graph engine's automatic scaling
// switched off. A graph without an engine still gets its table, just without the switching.
long CScrivPageSelection::DoGenerateTable()
{
    if (GetCount() != 1)
        return S_OK;
    CComPtr<IAnnotation4Base> graph = GetAt(0);
    if (RecognitionType(graph) != ANNOTATION_2DGRAPH)
        return S_OK;
    CComPtr<IAnnotation4Graph2D> face;
    graph->QueryInterface(UUID_IAnnotation4Graph2D, reinterpret_cast<void**>(&face.p));
    // The shared pointer keeps the engine alive across GenerateTable, which replaces the graph on
    // the page, so the property can still be set afterwards.
    const boost::shared_ptr<IGraphEngine> engine = face ? face->GetGraphObject() : nullptr;
    // The engine keeps its axes while the table takes the graph's data.
    if (engine)
        engine->SetProperty(icu::UnicodeString(u"AutoScaling"), boost::any(false));
    GenerateTable();
    if (engine)
        engine->SetProperty(icu::UnicodeString(u"AutoScaling"), boost::any(true));
    InvalidateAnnotation(GetAnnotationIDForAnn(graph));
    return S_OK;
}

// The answer is no for every selection. DoGenerateGraph does not ask here and makes its own
// checks.
bool CScrivPageSelection::CanGenerateGraph()
{
    return false;
}

// Places a new graph beside the single selected graph table, connects the two and sends the
// table's data across. It returns S_OK whether or not a graph was made, so the result cannot be
// used to tell.
long CScrivPageSelection::DoGenerateGraph()
{
    CSelectionLock controllerLock(ControllerMutex());
    CSelectionLock lock(&m_list->lock);
    // CanRecognizeMathInk is also true for an empty selection, so both that and pure pen ink end
    // here.
    if (CanRecognizeMathInk() || GetCount() != 1 || !m_controller || !m_model || !m_document)
        return S_OK;
    CComPtr<IAnnotation4Base> table = GetAt(0);
    if (RecognitionType(table) != ANNOTATION_GRAPHTABLE)
        return S_OK;
    const boost::shared_ptr<ITempFileManager> workingSet = m_document->GetTempFileManager();
    CComPtr<IAnnotation4Base> graph = CreateAnnotationObject(ANNOTATION_2DGRAPH, workingSet.get());
    if (!graph)
        return S_OK;
    IScrivPageController* controller = m_controller;
    const PAGE_ID page = m_model->GetUniquePageID();
    CScrivletNotifier* notifier = Notifier();
    graph->OffsetBoundingRect(10, 10);
    CAnnotationManipulator::PositionAnnotationRelativeToLeftOrRight(
        table, graph, SizeF(800, float(m_model->GetPageHeight())));
    const ANNOTATION_ID graphId = controller->AddToMasterList(graph, true);
    controller->AddToForeground(graphId, kRecognitionOnTop, nullptr, m_owner);
    if (notifier)
        notifier->AnnotationInserted(page, graphId);
    ANNOTATION_ID connectionId = ANNOTATION_ID(-1);
    if (CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(table, graph)) {
        connectionId = controller->AddToMasterList(connection, true);
        controller->AddToForeground(connectionId, kRecognitionOnTop, nullptr, m_owner);
        if (notifier)
            notifier->AnnotationInserted(page, connectionId);
    }
    // Here the data flows from the table to the graph, the reverse of GenerateTable, and again the
    // connection must exist first.
    CAnnotationManipulator::DistributeDataToConnections(table, true);
    // The table leaves the selection and the new graph is not added to it.
    RemoveSelection(table.p);
    InvalidateAnnotation(connectionId);
    InvalidateAnnotation(GetAnnotationIDForAnn(table));
    InvalidateAnnotation(graphId);
    return S_OK;
}

// One object that is not pure pen ink makes the answer no. An empty selection gives yes, as the
// loop finds nothing to object to.
bool CScrivPageSelection::CanRecognizeMathInk()
{
    for (unsigned i = 0; i < GetCount(); ++i) {
        if (!CAnnotationManipulator::HasOnlyPenAnnotations(GetAt(i)))
            return false;
    }
    return true;
}

long CScrivPageSelection::RecognizeMathInk(bool)
{
    // No math ink is recognised here: the objects are looked at and let go.
    CSelectionLock controllerLock(ControllerMutex());
    CSelectionLock lock(&m_list->lock);
    // VisibleAt turns a position among the visible entries into an index in the full list, so i
    // must not be used on entries directly. A null model ends the loop at once.
    for (unsigned i = 0; i < VisibleCount() && m_model; ++i) {
        CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(m_list->entries[VisibleAt(i)].id);
    }
    return 0;
}

// Every action is refused, whatever the selection; the controller that is looked up does not
// affect the answer.
bool CScrivPageSelection::CanDoMathAction(int)
{
    if (GetCount() == 1)
        CAnnotationManipulator::GetMathController(GetAt(0));
    return false;
}

// Reports success for any action without changing anything.
long CScrivPageSelection::PerformMathAction(int)
{
    return S_OK;
}
