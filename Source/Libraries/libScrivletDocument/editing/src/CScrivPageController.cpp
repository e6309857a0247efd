/*
 * Keeps the selection state of one page and puts its objects on and off the foreground. A selected
 * object is recorded in several places together: the all-users selection, a bin for its pointer, a
 * bin for its input and a selection set held by m_selectionSets. Adding and removing update these
 * under m_mutex, with the selections silenced by a SelectionBatch, and then ask for a page-level
 * change event. Foreground steps go through the model, with the page's metadata entry dropped
 * before the change and made again after it, and the notifier told at the end. The free functions
 * expand groups and tables into ids or parts, so that lists from before and after an edit can be
 * compared.
 */
#include "CScrivPageController.h"

#include "CAnnotationIdSet.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CRect.h"
#include "CScrivPageModel.h"
#include "CScrivPageSelection.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CScrivletRdf.h"
#include "CSelectionLock.h"
#include "CSelectionSets.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "ClearDataSet.h"
#include "IAnnotation3D.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Parent.h"
#include "IAnnotation4Table.h"
#include "IFlashAnnotation.h"
#include "IScrivPageSelection.h"
#include "Voxtal/TextUtilities.h"

#include <QString>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <memory>
#include <set>
#include <unordered_set>

namespace {

// Where an event stands for the whole page.
const CRect kPageControllerWholePage(0, 0, 800, 6000);

// Null gives 0, so callers can switch on the result without a null test of their own.
int PageControllerType(IAnnotation4Base* object)
{
    return object ? int(object->GetAnnotationType()) : 0;
}

// A group's members or a table's cell contents; empty for anything else.
CComPtr<IAnnotation4List> PageControllerSubObjects(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4List> list;
    switch (PageControllerType(object)) {
    case ANNOTATION_COLLECTION:
        list = CAnnotationManipulator::MakeList(object);
        break;
    case ANNOTATION_TABLE:
        CAnnotationManipulator::GetSubAnnotationInTable(object, list);
        break;
    default:
        break;
    }
    // Still null for a type that has no parts, so callers take a null list as a count of zero.
    return list;
}

// These are the types to which AddToForeground gives a new id when they arrive without one.
bool PageControllerIsQuestionChoice(int type)
{
    return type == ANNOTATION_QUESTIONCHOICE || type == ANNOTATION_MULTIPLECHOICE
        || type == ANNOTATION_MULTIPLESELECTION || type == ANNOTATION_JUNIORQUESTIONCHOICE;
}

} // namespace

const char* const kQuestionChoiceLabelDescription
    = "label parameter, used to set the labels for the choices of Question annotation.";
const char* const kQuestionGuidDescription = "guid parameter, specifies the id for Question annotation.";
const char* const kQuestionPlainTextDescription
    = "plainText parameter, used for the creation of the Question annotation.";
const char* const kQuestionTagsDescription
    = "tags parameter, used for the creation of the Question annotation.";
const char* const kQuestionCorrectDescription
    = "correct parameter, used for the creation of the Question annotation.";
const char* const kQuestionPointsDescription
    = "points parameter, used for the creation of the Question annotation.";
const char* const kQuestionExplanationDescription
    = "explanation parameter, used for the creation of the Question annotation.";
const char* const kQuestionFormatDescription
    = "format parameter, used for the creation of the Question annotation.";
const char* const kQuestionLabelStyleDescription
    = "labelstyle parameter, used for the creation of the Question annotation.";
const char* const kQuestionMathGradingDescription
    = "mathgradingoption parameter, used for the creation of the Question annotation.";
const char* const kQuestionChoiceGuidDescription
    = "guid parameter, specifies the id for the choice of Question annotation.";
const char* const kQuestionChoiceValueDescription
    = "choicevalue parameter, specifies the value of the choice for Question annotation.";
const char* const kQuestionChoicePlainTextDescription
    = "plaintext parameter, used to set the choices for Question annotation.";

CScrivPageController::CScrivPageController(
    CScrivletDocument* document, const boost::shared_ptr<CScrivPageModel>& model)
    : m_model(model)
    , m_document(document)
{
    // Made before any bin or set can exist, because NewSelection copies its zoom from this one.
    // The empty pointer id marks it as belonging to no single pointer, and GetPageSelection
    // returns it when asked for that id.
    m_allUsersSelection
        = boost::make_shared<CScrivPageSelection>(document, this, model, POINTER_ID(), false, false);
    m_selectionSets = boost::make_shared<CSelectionSets>(&m_mutex);
}

CScrivPageController::~CScrivPageController() = default;

void CScrivPageController::DetachDocument()
{
    // The document is held as a plain pointer here and is also handed to each selection, so it has
    // to be cleared in the controller, in both kinds of bin and in the sets. Once it is null,
    // NotifyPageSelectionChanged passes on a null notifier, and the metadata steps return without
    // doing anything.
    CSelectionLock lock(&m_mutex);
    m_document = nullptr;
    if (m_allUsersSelection)
        m_allUsersSelection->DetachDocument();
    for (const auto& entry : m_perPointerSelections) {
        if (entry.second)
            entry.second->DetachDocument();
    }
    for (const auto& entry : m_perInputSelections) {
        if (entry.second)
            entry.second->DetachDocument();
    }
    if (m_selectionSets) {
        CSelectionLock setsLock(&m_selectionSets->m_mutex);
        for (const auto& entry : m_selectionSets->m_setSelections) {
            if (entry.second)
                entry.second->DetachDocument();
        }
    }
}

// The selection steps of a page: the selections made quiet for the length
// of a step or batch, a new selection with the all-users zoom, and the
// page's SelectionChanged, which leaves once this thread holds no selection
// lock.
class CScrivPageController::SelectionBatch {
public:
    SelectionBatch() = default;
    // Gives each selection back the flag it had when the batch first met it. Because quiet()
    // records a selection once, the saved flag is the one from before the batch and not the false
    // that the batch itself set.
    ~SelectionBatch()
    {
        for (size_t i = m_more.size(); i-- > 0;)
            m_more[i].selection->SetSelectionNotificationsEnabled(m_more[i].enabled);
        for (size_t i = m_held; i-- > 0;)
            m_first[i].selection->SetSelectionNotificationsEnabled(m_first[i].enabled);
    }

    // A copy would switch the notifications back on when it went out of scope, while the original
    // batch was still in the middle of its step.
    SelectionBatch(const SelectionBatch&) = delete;
    SelectionBatch& operator=(const SelectionBatch&) = delete;

    // Kept alive to the end, so that an address is never seen twice.
    void quiet(const boost::shared_ptr<CScrivPageSelection>& selection)
    {
        if (!selection || seen(selection.get()))
            return;
        // The first four go into m_first and the fifth starts m_more. The comma expression appends
        // an empty record and then names it; the reference holds until m_more grows again, which
        // cannot happen before this function returns.
        Saved& saved = m_held < kFirst ? m_first[m_held++] : (m_more.emplace_back(), m_more.back());
        saved.selection = selection;
        saved.enabled = selection->ShouldSendSelectionNotifications();
        selection->SetSelectionNotificationsEnabled(false);
    }

private:
    struct Saved {
        boost::shared_ptr<CScrivPageSelection> selection;
        bool enabled = true;
    };
    // A step touches four selections at most: they are kept without an
    // allocation of their own. Only a batch over many sets needs the index.
    static constexpr size_t kFirst = 4;

    bool seen(const CScrivPageSelection* selection)
    {
        // Few selections are compared one by one. Once m_more holds 12, which with the four in
        // m_first makes 16, the index is filled from both lists a single time and answers from
        // then on.
        if (m_more.size() < 12) {
            for (size_t i = 0; i < m_held; ++i) {
                if (m_first[i].selection.get() == selection)
                    return true;
            }
            for (const Saved& saved : m_more) {
                if (saved.selection.get() == selection)
                    return true;
            }
            return false;
        }
        if (m_seen.empty()) {
            for (size_t i = 0; i < m_held; ++i)
                m_seen.insert(m_first[i].selection.get());
            for (const Saved& saved : m_more)
                m_seen.insert(saved.selection.get());
        }
        // The insert tests and records in one go: it fails for an address already listed. An
        // address reported as new is therefore in the index already, and quiet() has to store its
        // record right after, as it does, to keep the two in step.
        return !m_seen.insert(selection).second;
    }

    Saved m_first[kFirst];
    size_t m_held = 0;
    std::vector<Saved> m_more;
    std::unordered_set<const CScrivPageSelection*> m_seen;
};

// Files the new selection nowhere: the caller puts it into a bin or a set, or returns it as an
// empty answer. The zoom is copied so that a selection made late starts with the same zoom as the
// all-users one.
boost::shared_ptr<CScrivPageSelection> CScrivPageController::NewSelection(
    POINTER_ID owner, bool viewOnly, bool setMember)
{
    boost::shared_ptr<CScrivPageSelection> selection
        = boost::make_shared<CScrivPageSelection>(m_document, this, m_model, owner, viewOnly, setMember);
    selection->SetCurrentZoom(m_allUsersSelection->GetCurrentZoom());
    return selection;
}

void CScrivPageController::NotifyPageSelectionChanged()
{
    CSelectionLock::Notify(
        m_document ? m_document->GetNotifier() : nullptr, m_model->GetUniquePageID(), false);
}

// Whether the object may join a selection: on the page, not a 3-D model
// held by a manipulative (one that is not is told it is being selected),
// and not selected yet.
bool CScrivPageController::MaySelect(ANNOTATION_ID id)
{
    // The lookup goes through the foreground, not the master list, so an object that was taken off
    // the page but is kept for undo cannot be selected.
    CComPtr<IAnnotation4Base> object
        = m_model->GetForegroundAnnotationByIndex(CScrivPageSelection::ForegroundIndex(m_model.get(), id));
    if (!object)
        return false;
    if (PageControllerType(object) == ANNOTATION_3D) {
        CComPtr<IAnnotation3D> model;
        // The interface is written straight into the smart pointer's member, which then owns the
        // reference and releases it at the end of the block.
        object->QueryInterface(UUID_IAnnotation3D, reinterpret_cast<void**>(&model.p));
        if (model) {
            if (model->IsAttachedToManipulative())
                return false;
            // This makes MaySelect more than a question: the model is told before the last test
            // has been made, so do not call it merely to look something up.
            model->OnAnnotationSelected();
        }
    }
    // The all-users selection answers for every pointer and input. This is what keeps an object in
    // one set at a time: a second pointer that wants an object already selected is turned down
    // here.
    return !m_allUsersSelection->IsSelected(id);
}

void CScrivPageController::AddToBins(
    ANNOTATION_ID id, POINTER_ID pointer, INPUT_ID input, IAnnotation4Base* object, SelectionBatch& batch)
{
    // The caller holds the lock and has already put the id into its set; this adds the three
    // records outside the sets. Each selection is silenced before it takes the id in. The batch
    // ignores a selection it already knows, so calling this once per id of a long list costs
    // little.
    batch.quiet(m_allUsersSelection);
    m_allUsersSelection->TakeIn(id, SELECTION_ID(), object);
    // A reference to the map's slot, so assigning a new bin to it also files that bin under the
    // pointer.
    boost::shared_ptr<CScrivPageSelection>& pointerBin = m_perPointerSelections[pointer];
    if (!pointerBin)
        pointerBin = NewSelection(pointer, false, false);
    batch.quiet(pointerBin);
    pointerBin->TakeIn(id, SELECTION_ID(), object);
    boost::shared_ptr<CScrivPageSelection>& inputBin = m_perInputSelections[input];
    // The bin is filed by input but created with the pointer that first needed it. Other pointers
    // that map to the same input use it afterwards, so its pointer id does not name the owner of
    // everything inside.
    if (!inputBin)
        inputBin = NewSelection(pointer, false, false);
    batch.quiet(inputBin);
    inputBin->TakeIn(id, SELECTION_ID(), object);
}

void CScrivPageController::RemoveFromBin(
    ANNOTATION_ID id, SELECTION_ID set, POINTER_ID pointer, IAnnotation4Base* object, SelectionBatch& batch)
{
    // Looked up with find, since indexing the map would create an empty bin for a pointer that has
    // none.
    auto bin = m_perPointerSelections.find(pointer);
    if (bin == m_perPointerSelections.end() || !bin->second)
        return;
    batch.quiet(bin->second);
    // A bin whose TakeOut returns 0 leaves the map at once. The batch still shares ownership of
    // the selection, so its notification flag can be put back although the bin is gone.
    if (bin->second->TakeOut(id, set, object) == 0)
        m_perPointerSelections.erase(bin);
}

// Chosen over the pointer version by the type of the third argument alone; the steps are the same
// on the input bins.
void CScrivPageController::RemoveFromBin(
    ANNOTATION_ID id, SELECTION_ID set, INPUT_ID input, IAnnotation4Base* object, SelectionBatch& batch)
{
    auto bin = m_perInputSelections.find(input);
    if (bin == m_perInputSelections.end() || !bin->second)
        return;
    batch.quiet(bin->second);
    if (bin->second->TakeOut(id, set, object) == 0)
        m_perInputSelections.erase(bin);
}

bool CScrivPageController::IsRecordedAsSelected(ANNOTATION_ID id)
{
    // One record is enough for a yes. An id known to just one of the two places therefore still
    // gets through to TakeOutEverywhere, which cleans up both.
    return m_allUsersSelection->IsSelected(id)
        || (m_selectionSets && m_selectionSets->m_annotationSets.count(id) != 0);
}

void CScrivPageController::AddSelection(ANNOTATION_ID id, POINTER_ID pointer, SELECTION_ID set, bool firstSet)
{
    // Held from the test to the last bin: two pointers adding one object
    // must not both find it unselected.
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets || !MaySelect(id))
        return;
    const INPUT_ID input = GetInputId(pointer);
    {
        // The inner block closes the batch, and so restores the flags, before the page-level
        // change is asked for.
        SelectionBatch batch;
        auto existing = m_selectionSets->m_setSelections.find(set);
        if (existing != m_selectionSets->m_setSelections.end() && existing->second) {
            const boost::shared_ptr<CScrivPageSelection> selection = existing->second;
            batch.quiet(selection);
            // Silence comes first, then the id, then the maps that lead from the id, the input and
            // the pointer to this set; the Find methods below depend on those maps.
            selection->TakeIn(id, set, nullptr);
            m_selectionSets->updateSelectionSetMaps(id, input, pointer, set);
            // A set becomes the first set when it is the only one on the page or when the caller
            // asks for it.
            if (m_selectionSets->m_setSelections.size() == 1 || firstSet)
                selection->MarkAsFirstSet(true);
        } else {
            const boost::shared_ptr<CScrivPageSelection> selection = NewSelection(pointer, false, true);
            batch.quiet(selection);
            m_selectionSets->selectAnnotation(selection, id, pointer, set);
            if (m_selectionSets->m_setSelections.size() == 1 || firstSet)
                selection->MarkAsFirstSet(true);
        }
        AddToBins(id, pointer, input, nullptr, batch);
    }
    NotifyPageSelectionChanged();
}

void CScrivPageController::AddSelection(
    const CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer, SELECTION_ID set, bool firstSet)
{
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets)
        return;
    CScrivPageSelection::ForegroundOrderScope order(m_model.get());
    std::vector<ANNOTATION_ID> kept;
    std::unordered_set<ANNOTATION_ID> seen;
    seen.reserve(ids.GetCount());
    // Walked from the end so that the last of several equal ids is the one kept, then reversed to
    // restore the given order. For 5, 7, 5 the loop collects 5, 7 and skips the earlier 5;
    // reversed, the result is 7, 5.
    for (size_t i = ids.GetCount(); i-- > 0;) {
        if (MaySelect(ids[i]) && seen.insert(ids[i]).second)
            kept.push_back(ids[i]);
    }
    if (kept.empty())
        return;
    std::reverse(kept.begin(), kept.end());
    // Looked up once for every selection the batch fills.
    std::vector<CComPtr<IAnnotation4Base>> objects;
    objects.reserve(kept.size());
    // Runs parallel to kept: objects[i] belongs to kept[i]. A lookup that finds nothing must still
    // push its null, or the later entries would be paired with the wrong ids.
    for (ANNOTATION_ID id : kept)
        objects.push_back(m_model->FindInMasterList(id));
    const INPUT_ID input = GetInputId(pointer);
    {
        SelectionBatch batch;
        boost::shared_ptr<CScrivPageSelection> selection;
        auto existing = m_selectionSets->m_setSelections.find(set);
        if (existing != m_selectionSets->m_setSelections.end() && existing->second) {
            selection = existing->second;
            batch.quiet(selection);
            selection->Reserve(kept.size());
            for (size_t i = 0; i < kept.size(); ++i) {
                selection->TakeIn(kept[i], set, objects[i]);
                m_selectionSets->updateSelectionSetMaps(kept[i], input, pointer, set);
            }
        } else {
            // One set under one id, also when the caller left the id to us.
            if (set == SELECTION_ID())
                set = m_selectionSets->newSelectionId();
            selection = NewSelection(pointer, false, true);
            batch.quiet(selection);
            m_selectionSets->selectAnnotations(selection, kept, objects, pointer, set);
        }
        if (m_selectionSets->m_setSelections.size() == 1 || firstSet)
            selection->MarkAsFirstSet(true);
        m_allUsersSelection->Reserve(kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
            AddToBins(kept[i], pointer, input, objects[i], batch);
    }
    NotifyPageSelectionChanged();
}

void CScrivPageController::TakeOutEverywhere(
    ANNOTATION_ID id, SELECTION_ID set, SelectionBatch& batch, IAnnotation4Base* given)
{
    // FindSelectionPointerID and FindSelectionInputID, read under the lock
    // the caller holds.
    POINTER_ID pointer;
    INPUT_ID input;
    // Goes from the object to its set, then searches the pointer and input maps for the owner
    // listing that set. This has to come before anything is removed, because takeOut changes the
    // records the search relies on. Without a set both ids keep their default value.
    if (m_selectionSets) {
        auto member = m_selectionSets->m_annotationSets.find(id);
        if (member != m_selectionSets->m_annotationSets.end() && member->second != SELECTION_ID()) {
            for (const auto& owner : m_selectionSets->m_pointerSets) {
                if (owner.second.count(member->second)) {
                    pointer = owner.first;
                    break;
                }
            }
            for (const auto& owner : m_selectionSets->m_inputSets) {
                if (owner.second.count(member->second)) {
                    input = owner.first;
                    break;
                }
            }
        }
    }
    // Held by a counted pointer through the whole step. A caller that already has the object
    // passes it in and spares the lookup.
    const CComPtr<IAnnotation4Base> object
        = given ? CComPtr<IAnnotation4Base>(given) : m_model->FindInMasterList(id);
    RemoveFromBin(id, set, pointer, object, batch);
    RemoveFromBin(id, set, input, object, batch);
    if (m_selectionSets) {
        // Asked before takeOut, while the id still leads to its set.
        batch.quiet(m_selectionSets->selectionOf(id));
        m_selectionSets->takeOut(id, object);
    }
    batch.quiet(m_allUsersSelection);
    m_allUsersSelection->TakeOut(id, set, object);
}

void CScrivPageController::RemoveSelection(ANNOTATION_ID id, SELECTION_ID set)
{
    // The given set id is handed on to the bins and the all-users selection. The set that the
    // object really leaves is found from the object's own record, not from this argument. An id
    // that is not recorded as selected ends the call without an event.
    CSelectionLock lock(&m_mutex);
    if (!IsRecordedAsSelected(id))
        return;
    {
        SelectionBatch batch;
        TakeOutEverywhere(id, set, batch);
    }
    NotifyPageSelectionChanged();
}

void CScrivPageController::TakeGroupedOffPage(ANNOTATION_ID id)
{
    // Does nothing once the object has left the foreground list, so the call belongs before the
    // model takes the object off.
    if (!m_model->IsInForegroundList(id))
        return;
    {
        CSelectionLock lock(&m_mutex);
        if (!m_allUsersSelection->IsSelected(id))
            return;
        SelectionBatch batch;
        TakeOutEverywhere(id, SELECTION_ID(-1), batch, m_model->FindInMasterList(id));
    }
    // Told once the lock is gone, as the model's own step tells it.
    NotifyPageSelectionChanged();
}

void CScrivPageController::RemoveSelections(const CAtlArray<ANNOTATION_ID>& ids)
{
    CSelectionLock lock(&m_mutex);
    // Declared after the lock and therefore destroyed before it: the flags are back in place when
    // the lock is released. One batch covers the whole list, so a selection is silenced once
    // however many of its ids go.
    SelectionBatch batch;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        if (!IsRecordedAsSelected(ids[i]))
            continue;
        TakeOutEverywhere(ids[i], SELECTION_ID(), batch);
        NotifyPageSelectionChanged();
    }
}

// Relies on the ids sharing one set, as the name says: the pointer and the input are looked up for
// ids[0] and then used for the rest. Ids not recorded as selected are left out first, and if none
// remain there is no event.
void CScrivPageController::RemoveSelectionInTheSameSet(const CAtlArray<ANNOTATION_ID>& ids)
{
    CSelectionLock lock(&m_mutex);
    std::vector<ANNOTATION_ID> selected;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        if (IsRecordedAsSelected(ids[i]))
            selected.push_back(ids[i]);
    }
    if (selected.empty())
        return;
    // Both owners are read here, before the loops below start to take the set apart.
    const POINTER_ID pointer = FindSelectionPointerID(ids[0]);
    const INPUT_ID input = FindSelectionInputID(ids[0]);
    std::vector<CComPtr<IAnnotation4Base>> objects;
    objects.reserve(selected.size());
    for (ANNOTATION_ID id : selected)
        objects.push_back(m_model->FindInMasterList(id));
    {
        SelectionBatch batch;
        // The bin may empty and leave its map part way through; the calls after that find no bin
        // and return.
        for (size_t i = 0; i < selected.size(); ++i)
            RemoveFromBin(selected[i], SELECTION_ID(), pointer, objects[i], batch);
        for (size_t i = 0; i < selected.size(); ++i)
            RemoveFromBin(selected[i], SELECTION_ID(), input, objects[i], batch);
        if (m_selectionSets) {
            for (size_t i = 0; i < selected.size(); ++i) {
                batch.quiet(m_selectionSets->selectionOf(selected[i]));
                m_selectionSets->takeOut(selected[i], objects[i]);
            }
        }
        batch.quiet(m_allUsersSelection);
        for (size_t i = 0; i < selected.size(); ++i)
            m_allUsersSelection->TakeOut(selected[i], SELECTION_ID(), objects[i]);
    }
    NotifyPageSelectionChanged();
}

void CScrivPageController::RemoveSelectionByInputType(POINTER_ID pointer)
{
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets || m_allUsersSelection->GetCount() == 0)
        return;
    auto found = m_selectionSets->m_inputSets.find(GetInputId(pointer));
    if (found == m_selectionSets->m_inputSets.end())
        return;
    // A copy, since taking the last object out of a set can change the very map entry this loop
    // would be walking. The ids of each set are copied out below for the same reason.
    const std::set<SELECTION_ID> sets = found->second;
    for (const SELECTION_ID& set : sets) {
        auto selection = m_selectionSets->m_setSelections.find(set);
        if (selection == m_selectionSets->m_setSelections.end() || !selection->second)
            continue;
        // A set that is being dragged or is still growing under a marquee is left alone, because
        // the gesture that owns it has not finished.
        if (SelectionIsBeingManipulated(set) || IsMarqueeSelecting(set))
            continue;
        CAtlArray<ANNOTATION_ID> ids;
        selection->second->GetSelection(ids);
        SelectionBatch batch;
        for (size_t i = 0; i < ids.GetCount(); ++i) {
            const CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(ids[i]);
            batch.quiet(m_allUsersSelection);
            m_allUsersSelection->TakeOut(ids[i], SELECTION_ID(), object);
            // The owners are found through the object's set, so both lookups have to stand before
            // takeOut.
            RemoveFromBin(ids[i], SELECTION_ID(), FindSelectionPointerID(ids[i]), object, batch);
            RemoveFromBin(ids[i], SELECTION_ID(), FindSelectionInputID(ids[i]), object, batch);
            batch.quiet(m_selectionSets->selectionOf(ids[i]));
            m_selectionSets->takeOut(ids[i], object);
        }
    }
    NotifyPageSelectionChanged();
}

// With the default input id the sets of all inputs are considered. Otherwise a set is spared when
// the input found for its first object is known and differs; a set whose owner cannot be found is
// deselected as well.
void CScrivPageController::DeselectNonMarqueeingOrManipulatedSets(INPUT_ID input)
{
    CSelectionLock lock(&m_mutex);
    DeselectSelectedTableCells();
    CAtlArray<SELECTION_ID> sets;
    // The ids are gathered first, because unselecting a set can change the map they come from. If
    // a set has disappeared by the time its turn comes, GetPageSelection still returns an empty
    // selection and not null.
    GetPerSelectionSetBinSelectionIDs(sets);
    for (size_t i = 0; i < sets.GetCount(); ++i) {
        if (SelectionIsBeingManipulated(sets[i]) || IsMarqueeSelecting(sets[i]))
            continue;
        const boost::shared_ptr<IScrivPageSelection> selection = GetPageSelection(sets[i]);
        if (input != INPUT_ID()) {
            const INPUT_ID owner = FindSelectionInputID(GetAnnotationIDForAnn(selection->GetAt(0)));
            if (owner != input && owner != INPUT_ID())
                continue;
        }
        selection->UnselectAll(true);
    }
}

// The map is unique on both sides: one pointer for a set and one set for a pointer. To hand a set
// to another pointer, clear the old pair first, otherwise the new one is not entered.
void CScrivPageController::SetSelectionBeingManipulated(SELECTION_ID set, POINTER_ID pointer)
{
    CSelectionLock lock(&m_mutex);
    // Refused when either side already has an entry.
    m_selectionsBeingManipulated.insert(TwoWayMap<SELECTION_ID, POINTER_ID>::value_type(set, pointer));
}

void CScrivPageController::ClearSelectionBeingManipulated(SELECTION_ID set)
{
    CSelectionLock lock(&m_mutex);
    m_selectionsBeingManipulated.left.erase(set);
}

void CScrivPageController::ClearSelectionBeingManipulated(POINTER_ID pointer)
{
    CSelectionLock lock(&m_mutex);
    m_selectionsBeingManipulated.right.erase(pointer);
    // Frees the objects in the pointer's bin along with the pair above. GetPageSelection makes a
    // missing bin, so the result is not null; for the default pointer id it is the all-users
    // selection, and then the objects of that selection are freed.
    const boost::shared_ptr<IScrivPageSelection> bin = GetPageSelection(pointer);
    const unsigned count = bin->GetCount();
    for (unsigned i = 0; i < count; ++i) {
        if (CComPtr<IAnnotation4Base> object = bin->GetAt(i))
            ClearAnnotationBeingManipulated(object);
    }
}

bool CScrivPageController::SelectionIsBeingManipulated(SELECTION_ID set)
{
    CSelectionLock lock(&m_mutex);
    return m_selectionsBeingManipulated.left.count(set) != 0;
}

// The default id means that this pointer is manipulating no set; GetPointerIDManipulating answers
// the opposite question in the same way.
SELECTION_ID CScrivPageController::GetSelectionIDManipulatedBy(POINTER_ID pointer)
{
    CSelectionLock lock(&m_mutex);
    auto found = m_selectionsBeingManipulated.right.find(pointer);
    return found == m_selectionsBeingManipulated.right.end() ? SELECTION_ID() : found->second;
}

POINTER_ID CScrivPageController::GetPointerIDManipulating(SELECTION_ID set)
{
    CSelectionLock lock(&m_mutex);
    auto found = m_selectionsBeingManipulated.left.find(set);
    return found == m_selectionsBeingManipulated.left.end() ? POINTER_ID() : found->second;
}

void CScrivPageController::ResetManipulationMaps()
{
    CSelectionLock lock(&m_mutex);
    m_annotationsBeingManipulated.clear();
    m_selectionsBeingManipulated.clear();
}

void CScrivPageController::SetAnnotationIsBeingManipulated(
    POINTER_ID pointer, CComPtr<IAnnotation4Base> object)
{
    if (!object || pointer == POINTER_ID())
        return;
    CSelectionLock lock(&m_mutex);
    // A pointer holds one object and an object has one pointer, and the first holder wins. If A
    // holds X and asks for Y while B holds Y, A first gives up X, the loop then finds Y taken, and
    // A ends with nothing while B keeps Y.
    ClearAnnotationBeingManipulated(pointer);
    for (const auto& entry : m_annotationsBeingManipulated) {
        if (entry.second.p == object.p)
            return;
    }
    m_annotationsBeingManipulated[pointer] = object;
}

void CScrivPageController::ClearAnnotationBeingManipulated(POINTER_ID pointer)
{
    CSelectionLock lock(&m_mutex);
    m_annotationsBeingManipulated.erase(pointer);
}

void CScrivPageController::ClearAnnotationBeingManipulated(CComPtr<IAnnotation4Base> object)
{
    CSelectionLock lock(&m_mutex);
    // erase returns the next entry, so the iterator moves on by itself only when nothing was
    // removed.
    for (auto entry = m_annotationsBeingManipulated.begin(); entry != m_annotationsBeingManipulated.end();) {
        if (entry->second.p == object.p)
            entry = m_annotationsBeingManipulated.erase(entry);
        else
            ++entry;
    }
}

bool CScrivPageController::AnnotationIsBeingManipulated(CComPtr<IAnnotation4Base> object)
{
    return object && GetPointerManipulatingAnnotation(object) != POINTER_ID();
}

POINTER_ID CScrivPageController::GetPointerManipulatingAnnotation(CComPtr<IAnnotation4Base> object)
{
    CSelectionLock lock(&m_mutex);
    // Compares interface addresses, not annotation ids, so the caller must pass the same object
    // that was registered.
    for (const auto& entry : m_annotationsBeingManipulated) {
        if (entry.second.p == object.p)
            return entry.first;
    }
    return POINTER_ID();
}

CComPtr<IAnnotation4Base> CScrivPageController::PointerIDIsManipulating(POINTER_ID pointer)
{
    CSelectionLock lock(&m_mutex);
    auto found = m_annotationsBeingManipulated.find(pointer);
    return found == m_annotationsBeingManipulated.end() ? CComPtr<IAnnotation4Base>() : found->second;
}

std::map<POINTER_ID, CComPtr<IAnnotation4Base>> CScrivPageController::GetAnnotationsBeingManipulatedMap()
{
    CSelectionLock lock(&m_mutex);
    // Returned as a copy, so the caller can walk it after the lock has gone while other threads
    // change the original.
    return m_annotationsBeingManipulated;
}

SELECTION_ID CScrivPageController::FindBestPossibleSelectionId(POINTER_ID pointer)
{
    CSelectionLock lock(&m_mutex);
    CAtlArray<SELECTION_ID> sets;
    GetPerSelectionSetBinSelectionIDs(sets);
    if (sets.IsEmpty())
        return SELECTION_ID();
    const INPUT_ID input = GetInputId(pointer);
    // Prefers the first set, in map order, that belongs to the pointer's input, and otherwise
    // takes the last set on the page. The default id is returned only when there are no sets.
    for (size_t i = 0; i < sets.GetCount(); ++i) {
        if (FindSelectionInputID(sets[i]) == input)
            return sets[i];
    }
    return sets[sets.GetCount() - 1];
}

void CScrivPageController::AddToExistingSelectionSet(SELECTION_ID& set, POINTER_ID pointer, ANNOTATION_ID id)
{
    CSelectionLock lock(&m_mutex);
    // A set that belongs to another input or pointer is first moved to this pointer as a whole, so
    // that one set does not end up with two owners.
    if (FindSelectionInputID(set) != GetInputId(pointer) || FindSelectionPointerID(set) != pointer) {
        CAtlArray<ANNOTATION_ID> ids;
        GetPageSelection(set)->GetSelection(ids);
        if (!ids.IsEmpty()) {
            CComPtr<IAnnotation4Base> first;
            // SwitchSelectionOwner needs one object to name the set, so the first id that the
            // master list still knows is used.
            for (size_t i = 0; i < ids.GetCount() && !first; ++i)
                first = m_model->FindInMasterList(ids[i]);
            SwitchSelectionOwner(ids, pointer, first);
            // The move takes the objects out and selects them again without naming a set, so the
            // old set id no longer applies. It is read afresh from the first object and goes back
            // to the caller through the reference.
            if (!ids.IsEmpty())
                set = FindSelectionSetID(ids[0]);
        }
    }
    GetPageSelection(pointer)->AddSelection(id, set);
}

SELECTION_ID CScrivPageController::MarqueeSelectBegin()
{
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets)
        return SELECTION_ID();
    // Reserves an id before there is any selection under it. Until MarqueeSelectEnd is called with
    // the same id, IsMarqueeSelecting reports it and the bulk deselecting methods leave its set
    // alone.
    const SELECTION_ID set = m_selectionSets->newSelectionId();
    m_selectionSets->m_marqueeSets.insert(set);
    return set;
}

void CScrivPageController::MarqueeSelectEnd(SELECTION_ID set)
{
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets)
        return;
    m_selectionSets->m_marqueeSets.erase(set);
    // A marquee that caught nothing may have no set at all, and one that lost its objects again
    // leaves an empty set, which is dropped here. A set with objects in it stays as an ordinary
    // one.
    auto found = m_selectionSets->m_setSelections.find(set);
    if (found != m_selectionSets->m_setSelections.end() && found->second && found->second->GetCount() == 0)
        m_selectionSets->removeSelection(set);
}

bool CScrivPageController::IsMarqueeSelecting(SELECTION_ID set)
{
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets || m_selectionSets->m_marqueeSets.empty())
        return false;
    // The default id asks whether any marquee is running; another id asks about that one alone.
    return set == SELECTION_ID() || m_selectionSets->m_marqueeSets.count(set) != 0;
}

unsigned CScrivPageController::GetMarqueeCount()
{
    CSelectionLock lock(&m_mutex);
    return m_selectionSets ? unsigned(m_selectionSets->m_marqueeSets.size()) : 0;
}

SELECTION_ID CScrivPageController::GetMarqueeSelectionIDAt(unsigned index)
{
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets || index >= m_selectionSets->m_marqueeSets.size())
        return SELECTION_ID();
    // The index follows the order of the container and holds only while no marquee begins or ends,
    // so it should not be kept between calls.
    return *std::next(m_selectionSets->m_marqueeSets.begin(), std::ptrdiff_t(index));
}

// Moves the whole set that contains the given object to another pointer. The id list is purely an
// output: it is emptied first and then filled with the ids of that set. A null or unselected
// object gives false and leaves the list empty.
bool CScrivPageController::SwitchSelectionOwner(
    CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer, const CComPtr<IAnnotation4Base>& owner)
{
    CSelectionLock lock(&m_mutex);
    ids.RemoveAll();
    if (!GetSelSet(GetAnnotationIDForAnn(owner), ids))
        return false;
    // The removal has to be complete before the ids are added again, since MaySelect turns down
    // whatever is still selected. The default set id passed below lets the objects start a new
    // set.
    for (size_t i = 0; i < ids.GetCount(); ++i)
        RemoveSelection(ids[i], SELECTION_ID());
    GetPageSelection(pointer)->AddSelection(ids, SELECTION_ID(), false);
    return true;
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetPageSelection(POINTER_ID pointer)
{
    CSelectionLock lock(&m_mutex);
    if (pointer == POINTER_ID())
        return m_allUsersSelection;
    // Asking is enough to create and file an empty bin. That is why the bin counts below leave out
    // bins without objects.
    boost::shared_ptr<CScrivPageSelection>& bin = m_perPointerSelections[pointer];
    if (!bin)
        bin = NewSelection(pointer, false, false);
    return bin;
}

bool CScrivPageController::GetSelSet(ANNOTATION_ID id, CAtlArray<ANNOTATION_ID>& ids)
{
    // 0xFFFFFFFF is what GetAnnotationIDForAnn returns for a null object, so a lookup that failed
    // earlier ends here.
    if (id == 0xFFFFFFFFu)
        return false;
    CSelectionLock lock(&m_mutex);
    const boost::shared_ptr<IScrivPageSelection> selection = GetPageSelection(id);
    if (selection->GetCount() == 0)
        return false;
    selection->GetSelection(ids);
    return true;
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetPageSelection(ANNOTATION_ID id)
{
    CSelectionLock lock(&m_mutex);
    if (m_selectionSets) {
        auto member = m_selectionSets->m_annotationSets.find(id);
        if (member != m_selectionSets->m_annotationSets.end()) {
            auto set = m_selectionSets->m_setSelections.find(member->second);
            if (set != m_selectionSets->m_setSelections.end() && set->second)
                return set->second;
        }
    }
    // An object in no set gets a new, empty, view-only selection that is not filed anywhere.
    // Callers can use the result without a null test, and the page's records stay as they were.
    return NewSelection(POINTER_ID(), true, false);
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetPageSelectionByInputType(POINTER_ID pointer)
{
    CSelectionLock lock(&m_mutex);
    if (pointer == POINTER_ID())
        return m_allUsersSelection;
    // Filed by input, so two pointers that map to the same input get the same bin.
    boost::shared_ptr<CScrivPageSelection>& bin = m_perInputSelections[GetInputId(pointer)];
    if (!bin)
        bin = NewSelection(pointer, false, false);
    return bin;
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetPageSelectionByInputType(INPUT_ID input)
{
    CSelectionLock lock(&m_mutex);
    boost::shared_ptr<CScrivPageSelection>& bin = m_perInputSelections[input];
    if (!bin)
        bin = NewSelection(POINTER_ID(), true, false);
    return bin;
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetPageSelection(SELECTION_ID set)
{
    CSelectionLock lock(&m_mutex);
    if (m_selectionSets) {
        auto found = m_selectionSets->m_setSelections.find(set);
        if (found != m_selectionSets->m_setSelections.end() && found->second)
            return found->second;
    }
    return NewSelection(POINTER_ID(), true, true);
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetAllUsersPageSelection()
{
    return m_allUsersSelection;
}

unsigned CScrivPageController::GetPerPointerSelectionBinCount()
{
    CSelectionLock lock(&m_mutex);
    unsigned count = 0;
    // The condition adds 1 for a bin that holds something and 0 otherwise. With one bin of two
    // objects and one empty bin the result is 1, not 2.
    for (const auto& bin : m_perPointerSelections)
        count += bin.second && bin.second->GetCount() != 0;
    return count;
}

void CScrivPageController::GetPerPointerSelectionBinPointerIDs(CAtlArray<POINTER_ID>& pointers)
{
    CSelectionLock lock(&m_mutex);
    // Lists the key of each bin, empty ones included, so there can be more ids than
    // GetPerPointerSelectionBinCount reports.
    for (const auto& bin : m_perPointerSelections)
        pointers.Add(bin.first);
}

unsigned CScrivPageController::GetPerInputSelectionBinCount()
{
    CSelectionLock lock(&m_mutex);
    unsigned count = 0;
    for (const auto& bin : m_perInputSelections)
        count += bin.second && bin.second->GetCount() != 0;
    return count;
}

POINTER_ID CScrivPageController::FindSelectionPointerID(ANNOTATION_ID id)
{
    CSelectionLock lock(&m_mutex);
    const SELECTION_ID set = FindSelectionSetID(id);
    if (!m_selectionSets || set == SELECTION_ID())
        return POINTER_ID();
    // Takes two steps, object to set and set to pointer, and ends at the default id if either step
    // finds nothing.
    for (const auto& pointer : m_selectionSets->m_pointerSets) {
        if (pointer.second.count(set))
            return pointer.first;
    }
    return POINTER_ID();
}

POINTER_ID CScrivPageController::FindSelectionPointerID(SELECTION_ID set)
{
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets)
        return POINTER_ID();
    auto found = m_selectionSets->m_setSelections.find(set);
    // Here the selection itself is asked for its pointer, whereas the version for an annotation id
    // searches m_pointerSets.
    return found == m_selectionSets->m_setSelections.end() || !found->second ? POINTER_ID()
                                                                             : found->second->GetPointerID();
}

INPUT_ID CScrivPageController::FindSelectionInputID(ANNOTATION_ID id)
{
    CSelectionLock lock(&m_mutex);
    const SELECTION_ID set = FindSelectionSetID(id);
    return set == SELECTION_ID() ? INPUT_ID() : FindSelectionInputID(set);
}

INPUT_ID CScrivPageController::FindSelectionInputID(POINTER_ID pointer)
{
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets)
        return INPUT_ID();
    auto own = m_selectionSets->m_pointerSets.find(pointer);
    if (own == m_selectionSets->m_pointerSets.end())
        return INPUT_ID();
    // Inputs and pointers are not linked directly here; they meet in the sets. The first input
    // that lists one of the pointer's sets is the answer, so a pointer without sets has none.
    for (const auto& input : m_selectionSets->m_inputSets) {
        for (const SELECTION_ID& set : own->second) {
            if (input.second.count(set))
                return input.first;
        }
    }
    return INPUT_ID();
}

INPUT_ID CScrivPageController::FindSelectionInputID(SELECTION_ID set)
{
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets)
        return INPUT_ID();
    for (const auto& input : m_selectionSets->m_inputSets) {
        if (input.second.count(set))
            return input.first;
    }
    return INPUT_ID();
}

SELECTION_ID CScrivPageController::FindSelectionSetID(ANNOTATION_ID id)
{
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets)
        return SELECTION_ID();
    auto found = m_selectionSets->m_annotationSets.find(id);
    return found == m_selectionSets->m_annotationSets.end() ? SELECTION_ID() : found->second;
}

INPUT_ID CScrivPageController::GetInputId(POINTER_ID pointer)
{
    // Asks which input a pointer belongs to, whether or not it has selected anything, unlike
    // FindSelectionInputID, which needs a set. It takes no lock of its own; the callers here
    // already hold it.
    return m_selectionSets ? m_selectionSets->getInputId(pointer, InputType::FromToolManager) : INPUT_ID();
}

std::set<SELECTION_ID> CScrivPageController::FindSelectionSets(INPUT_ID input)
{
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets)
        return {};
    auto found = m_selectionSets->m_inputSets.find(input);
    // A copy is returned, so the caller may deselect while walking it.
    return found == m_selectionSets->m_inputSets.end() ? std::set<SELECTION_ID>() : found->second;
}

void CScrivPageController::GetPerInputSelectionBinInputIDs(CAtlArray<INPUT_ID>& inputs)
{
    CSelectionLock lock(&m_mutex);
    for (const auto& bin : m_perInputSelections)
        inputs.Add(bin.first);
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetInputSelectionAt(unsigned index)
{
    CSelectionLock lock(&m_mutex);
    // The limit is the size of the map with empty bins counted, so an index here corresponds to
    // the list of input ids and not to GetPerInputSelectionBinCount.
    if (index < m_perInputSelections.size()) {
        const auto& bin = *std::next(m_perInputSelections.begin(), std::ptrdiff_t(index));
        if (bin.second)
            return bin.second;
    }
    return NewSelection(POINTER_ID(), true, false);
}

unsigned CScrivPageController::GetPerSelectionSetBinCount()
{
    CSelectionLock lock(&m_mutex);
    unsigned count = 0;
    if (m_selectionSets) {
        for (const auto& set : m_selectionSets->m_setSelections)
            count += set.second && set.second->GetCount() != 0;
    }
    return count;
}

void CScrivPageController::GetPerSelectionSetBinSelectionIDs(CAtlArray<SELECTION_ID>& sets)
{
    CSelectionLock lock(&m_mutex);
    if (!m_selectionSets)
        return;
    for (const auto& set : m_selectionSets->m_setSelections)
        sets.Add(set.first);
}

boost::shared_ptr<IScrivPageSelection> CScrivPageController::GetSelectionSetAt(unsigned index)
{
    CSelectionLock lock(&m_mutex);
    // Empty sets take up an index as well, as they do in the list of set ids, while
    // GetPerSelectionSetBinCount leaves them out.
    if (m_selectionSets && index < m_selectionSets->m_setSelections.size()) {
        const auto& set = *std::next(m_selectionSets->m_setSelections.begin(), std::ptrdiff_t(index));
        if (set.second)
            return set.second;
    }
    return NewSelection(POINTER_ID(), true, false);
}

ANNOTATION_ID CScrivPageController::AddToMasterList(IAnnotation4Base* object, bool newId)
{
    m_dirty = true;
    if (CAnnotationManipulator::IsParentAnnotation(object)) {
        CComPtr<IAnnotation4Parent> parent = CAnnotationManipulator::MakeParent(object);
        // The direct children go in first and the parent last. The id returned is that of the
        // object itself; the children's ids have to be read from the children.
        const unsigned count = parent ? parent->GetCount() : 0;
        for (unsigned i = 0; i < count; ++i) {
            CComPtr<IAnnotation4Base> child = parent->GetSubAnnotationByIndex(i);
            if (child)
                m_model->AddToMasterList(child, newId);
        }
    }
    return m_model->AddToMasterList(CComPtr<IAnnotation4Base>(object), newId);
}

long CScrivPageController::AddToForeground(
    ANNOTATION_ID id, unsigned index, const CStringProp* property, const POINTER_ID& pointer)
{
    // The object must already be in the master list, since placing it on the page works by id.
    // Failing here or at the owner test below leaves the page untouched.
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return E_FAIL;
    // The metadata step hands the controller over by shared pointer: without
    // an owner the change is refused before anything moves.
    const boost::shared_ptr<CScrivPageController> self = weak_from_this().lock();
    if (m_document && !self)
        return E_UNEXPECTED;
    DeletePageRdf();
    // The event announcing the object goes out before the model changes; the one that reports it
    // added follows when page and metadata are finished.
    NotifyAnnotationAdding(object);
    if (property)
        object->PutProperty(*property);
    m_model->AddToForeground(id, index);
    // Collects the object and its children, because the page may have to grow for any of them and
    // not just for the parent's own place.
    CAtlArray<ANNOTATION_ID> shown;
    shown.Add(id);
    if (CComPtr<IAnnotation4Parent> parent = CAnnotationManipulator::MakeParent(object)) {
        AddChildrenToForeground(parent);
        for (unsigned i = 0; i < parent->GetCount(); ++i)
            shown.Add(GetAnnotationIDForAnn(parent->GetSubAnnotationByIndex(i)));
    }

    const int type = PageControllerType(object);
    // Set before AddPageRdf, which looks at the kind and makes the entry from the finished page.
    // RemoveFromPage sets it back to 1 when no question is left.
    if (type == ANNOTATION_QUESTION) {
        if (CVoxtalPageAttr* attributes = m_model->GetVoxtalPageAttr())
            attributes->m_kind = 2;
    }
    if (PageControllerIsQuestionChoice(type)) {
        CStringAProp value(PROPERTYID(106));
        object->GetProperty(&value);
        // Only an empty value is filled, so a choice that comes back with its id keeps it.
        if (value.m_Value.IsEmpty()) {
            const Voxtal::StringBuffer fresh = Voxtal::NewId(nullptr);
            value.m_Value = CAtlStringA(QString::fromUtf16(static_cast<const char16_t*>(fresh)));
            object->PutProperty(value);
        }
    }
    if (type == ANNOTATION_CONNECTION) {
        CAnnotationManipulator::EnableConnection(object);
        CAnnotationArray ends;
        CAnnotationManipulator::GetEndPoints(object, ends, false);
        // Data is sent out from the first equation found among the ends, and the search stops
        // there.
        for (size_t i = 0; i < ends.GetCount(); ++i) {
            if (PageControllerType(ends[i]) == ANNOTATION_EQUATION) {
                CAnnotationManipulator::DistributeDataToConnections(ends[i], true);
                break;
            }
        }
    }

    AddPageRdf();
    NotifyAnnotationAdded(object, index, true, pointer);
    m_dirty = true;
    RedrawAnnotation(id);
    // Grown last, with everything in place; the document hears of a new size only if the page
    // really grew.
    if (m_model->GrowPageToFit(shown) && m_document)
        m_document->OnPageSizeChanged();
    return S_OK;
}

void CScrivPageController::RemoveFromForeground(ANNOTATION_ID id, const POINTER_ID& pointer)
{
    RemoveFromPage(id, pointer, true);
}

void CScrivPageController::RemoveFromPage(ANNOTATION_ID id, const POINTER_ID& pointer, bool membersLeave)
{
    // The metadata has to be made again at the end, which needs a shared pointer to this
    // controller. Without one the step is refused here, while the page is still as it was.
    const boost::shared_ptr<CScrivPageController> self = weak_from_this().lock();
    if (m_document && !self)
        return;
    m_dirty = true;
    CComPtr<IAnnotation4Base> object
        = m_model->GetForegroundAnnotationByIndex(m_model->GetForegroundAnnotationIndex(id));
    if (!object)
        return;

    const int type = PageControllerType(object);
    // The connections of the object and of every member it takes along (a
    // group's equation leaves its graph as a lone equation does) go first,
    // while the object still stands in the z-order: each event then carries
    // the place its object had, and undo, newest first, puts the object back
    // and then each connection where it stood.
    CAnnotationArray ends;
    // With membersLeave the connections of all nested parts are collected, otherwise those of the
    // object alone. Each is removed through RemoveFromForeground, which comes back to this method
    // with a connection; that skips this block, so the recursion goes one level deep. The list in
    // ends is kept for the redraw near the end.
    if (type != ANNOTATION_CONNECTION) {
        CAnnotationArray connections;
        if (membersLeave) {
            GetConnectionsOfParts(object, connections, ends);
        } else if (CAnnotationManipulator::IsConnected(object)) {
            CAnnotationManipulator::GetEndPoints(object, ends, false);
            CAnnotationManipulator::GetConnections(object, connections);
        }
        // Each connection leaves the page with its own event.
        for (size_t i = 0; i < connections.GetCount(); ++i)
            static_cast<IScrivPageController*>(this)->RemoveFromForeground(
                GetAnnotationIDForAnn(connections[i]), pointer);
    }
    // Where the object stands now, the connections gone.
    const unsigned index = m_model->GetForegroundAnnotationIndex(id);
    // The connections have just left, so the place found now can be lower than before. 0xFFFFFFFF
    // means the object is no longer on the page, and then there is nothing more to remove or
    // report.
    if (index == 0xFFFFFFFFu)
        return;

    // Live controls are detached while the object is still on the page, before the model lets go
    // of it.
    if (type == ANNOTATION_FLASH || type == ANNOTATION_VIDEO) {
        if (CComPtr<IFlashAnnotation> flash = CAnnotationManipulator::MakeFlash(object))
            flash->UnhookControls();
    } else if (type == ANNOTATION_TABLE) {
        if (CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(object))
            table->UnhookControls();
    }
    DeletePageRdf();
    // The children were put on the foreground one by one with their parent, so they have to be
    // taken off the same way.
    if (CAnnotationManipulator::IsParentAnnotation(object))
        RemoveChildrenFromForeground(CAnnotationManipulator::MakeParent(object));
    m_model->RemoveFromForeground(id);
    if (type == ANNOTATION_QUESTION) {
        // A copy of the question left on the page keeps it a question page,
        // and its metadata with it.
        CComPtr<IAnnotation4Base> remaining;
        CAnnotationArray parts;
        m_model->GetQuestionParts(remaining, parts);
        CVoxtalPageAttr* attributes = m_model->GetVoxtalPageAttr();
        if (attributes && !remaining)
            attributes->m_kind = 1;
    }
    AddPageRdf();

    if (type == ANNOTATION_CONNECTION) {
        // The ends are read before the connection is disabled. For a connection the list is still
        // empty at this point, because the block above was skipped.
        CAnnotationManipulator::GetEndPoints(object, ends, false);
        CAnnotationManipulator::DisableConnection(object, false);
        CComPtr<IAnnotation4Base> graph;
        CAtlString guid;
        bool equationMet = false;
        // The two ends can come in either order, so both are looked at before anything is done.
        // The equation supplies the text of its property 71, and the graph is the object to be
        // updated.
        for (size_t i = 0; i < ends.GetCount(); ++i) {
            const int endType = PageControllerType(ends[i]);
            if (endType == ANNOTATION_2DGRAPH) {
                graph = ends[i];
            } else if (endType == ANNOTATION_EQUATION) {
                CStringProp connection(PROPERTYID(71));
                ends[i]->GetProperty(&connection);
                guid = connection.m_Value;
                equationMet = true;
            }
        }
        // Needs a graph at one end and an equation at the other; a connection between two
        // equations leaves nothing to clear. The text from the equation tells the graph which data
        // to drop.
        if (graph && equationMet) {
            // The graph drops what the equation fed it.
            auto cleared = boost::make_shared<ClearDataSet>();
            cleared->setConnectionGuid(guid);
            CAnnotationManipulator::SetDataOnEndPoint(graph, cleared, false);
            RedrawAnnotation(GetAnnotationIDForAnn(graph));
        }
    } else {
        // The objects at the other ends stay on the page without their connection, so their areas
        // are drawn again.
        for (size_t i = 0; i < ends.GetCount(); ++i)
            RedrawAnnotation(GetAnnotationIDForAnn(ends[i]));
    }

    // The master list keeps the object so that undo can put it back.
    NotifyDeleted(m_model->FindInMasterList(id), index, true, pointer);
    RedrawAnnotation(id);
}

void CScrivPageController::AddChildrenToForeground(IAnnotation4Parent* parent)
{
    if (!parent)
        return;
    const unsigned count = parent->GetCount();
    // Children are not given the parent's index: each call passes 0xFFFFFFFF, the value
    // RemoveFromPage reads as no index.
    for (unsigned i = 0; i < count; ++i)
        m_model->AddToForeground(GetAnnotationIDForAnn(parent->GetSubAnnotationByIndex(i)), 0xFFFFFFFFu);
}

void CScrivPageController::RemoveChildrenFromForeground(IAnnotation4Parent* parent)
{
    if (!parent)
        return;
    const unsigned count = parent->GetCount();
    for (unsigned i = 0; i < count; ++i)
        m_model->RemoveFromForeground(GetAnnotationIDForAnn(parent->GetSubAnnotationByIndex(i)));
}

void CScrivPageController::NotifyAnnotationAdding(IAnnotation4Base* object)
{
    m_document->GetNotifier()->AnnotationAdding(m_model->GetUniquePageID(), GetAnnotationIDForAnn(object));
    // Goes down through groups and table cells, so each part is announced in its own right after
    // its container.
    CComPtr<IAnnotation4List> list = PageControllerSubObjects(object);
    const unsigned count = list ? list->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i)
        NotifyAnnotationAdding(list->GetSubAnnotationByIndex(i));
}

void CScrivPageController::NotifyAnnotationAdded(
    IAnnotation4Base* object, unsigned index, bool record, const POINTER_ID& pointer)
{
    m_document->GetNotifier()->AnnotationAdded(
        m_model->GetUniquePageID(), GetAnnotationIDForAnn(object), index, record, pointer, false);
    // Parts repeat the container's index but pass false for record. Adding a group of three plain
    // objects sends four events, of which at most the group's own is recorded, so the whole
    // addition counts as one step.
    CComPtr<IAnnotation4List> list = PageControllerSubObjects(object);
    const unsigned count = list ? list->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i)
        NotifyAnnotationAdded(list->GetSubAnnotationByIndex(i), index, false, pointer);
}

void CScrivPageController::NotifyDeleted(
    IAnnotation4Base* object, unsigned index, bool record, const POINTER_ID& pointer)
{
    // Covers an object that the master list does not know as well as an empty place in a group or
    // table. As with adding, the parts are reported but not recorded.
    if (!object)
        return;
    m_document->GetNotifier()->AnnotationDeleted(
        m_model->GetUniquePageID(), GetAnnotationIDForAnn(object), index, record, pointer, true);
    CComPtr<IAnnotation4List> list = PageControllerSubObjects(object);
    const unsigned count = list ? list->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i)
        NotifyDeleted(list->GetSubAnnotationByIndex(i), index, false, pointer);
}

void CScrivPageController::RedrawAnnotation(ANNOTATION_ID id)
{
    // Uses the master list and not the foreground, so the area of an object that has just been
    // removed can still be refreshed.
    CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
    if (!object)
        return;
    CRect area(object->get_RedrawRect(false, 1.0f));
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->PageAreaChanged(page, area);
    notifier->PageRegionInvalidated(page, &area);
}

void CScrivPageController::redrawAnnotations()
{
    if (!m_model)
        return;
    CAnnotationArray objects;
    m_model->GetAnnotationArray(objects);
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        const ANNOTATION_ID id = GetAnnotationIDForAnn(objects[i]);
        if (m_model->FindInMasterList(id))
            RedrawAnnotation(id);
    }
}

void CScrivPageController::RedrawThumbnail()
{
    m_model->SynchronizeThumbnailBitmap();
}

long CScrivPageController::ReadPageFromXML(TiXmlElement* element)
{
    const int result = m_model->ReadPageFromXML(element);
    // A negative result goes back unchanged and sends no event, while any other becomes S_OK.
    // After a successful read the whole page is reported as changed, since the objects on it may
    // all be new.
    if (result < 0)
        return result;
    m_document->GetNotifier()->PageAreaChanged(m_model->GetUniquePageID(), kPageControllerWholePage);
    return S_OK;
}

long CScrivPageController::ReadPageFrom_ZWK_or_SVK_File(TiXmlElement* element)
{
    const int result = m_model->ReadPageFrom_ZWK_or_SVK_File(element);
    if (result < 0)
        return result;
    m_document->GetNotifier()->PageAreaChanged(m_model->GetUniquePageID(), kPageControllerWholePage);
    return S_OK;
}

long CScrivPageController::LoadPageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page)
{
    m_dirty = true;
    const int result = m_model->ReadPageFromTemplateInfo(page);
    if (result < 0)
        return result;
    HookupInteractionComponents();
    CScrivletNotifier* notifier = m_document->GetNotifier();
    notifier->PageAreaChanged(m_model->GetUniquePageID(), kPageControllerWholePage);
    notifier->PageAreaChanged(m_model->GetUniquePageID(), kPageControllerWholePage);
    return S_OK;
}

unsigned CScrivPageController::GetBackgroundColor()
{
    return m_model->GetBackgroundColor();
}

GXBrushConfigure& CScrivPageController::GetBackgroundBrush()
{
    return m_model->GetBackgroundBrush();
}

CAtlString CScrivPageController::GetPageScript()
{
    return m_model->GetPageScript();
}

PAGE_ID CScrivPageController::GetUniquePageID()
{
    return m_model->GetUniquePageID();
}

CAtlString CScrivPageController::GetXmlId()
{
    return m_model->GetXmlId();
}

long CScrivPageController::MergeForegroundAnnotations(
    const CAtlArray<ANNOTATION_ID>& ids, CAtlArray<ANNOTATION_ID>& merged)
{
    m_model->MergeForegroundAnnotations(ids, merged);
    return S_OK;
}

bool CScrivPageController::IsDirty()
{
    return m_dirty;
}

void CScrivPageController::ClearDirty()
{
    m_dirty = false;
}

void CScrivPageController::SetDirty(bool dirty)
{
    m_dirty = dirty;
}

bool CScrivPageController::IsAllInk(CComPtr<IAnnotation4Base> object) const
{
    switch (PageControllerType(object)) {
    case ANNOTATION_PEN:
    case ANNOTATION_HILIGHTER:
    case ANNOTATION_FANCYPEN:
    case ANNOTATION_CALLIGRAPHIC:
        return true;
    case ANNOTATION_COLLECTION: {
        CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(object);
        if (!list)
            return false;
        // One member that is not ink decides against the group, and nested groups are examined in
        // the same way. A group without members passes, as the loop finds nothing to object to.
        const unsigned count = list->GetCount();
        for (unsigned i = 0; i < count; ++i) {
            if (!IsAllInk(list->GetSubAnnotationByIndex(i)))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

bool CScrivPageController::FindAnnotationsWithProperty(
    const CAnnProp& property, CAtlArray<ANNOTATION_ID>& ids)
{
    // GetProperty writes each object's value into the object it is given, so a clone is used and
    // the caller's property stays as the value to compare with.
    std::unique_ptr<CAnnProp> probe(property.Clone());
    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    m_model->GetAllAnnotations(objects);
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        // The test for S_OK must come before the comparison: the probe is shared by all the
        // objects, and after a failed read it may still hold the value of an earlier one.
        if (objects[i] && objects[i]->GetProperty(probe.get()) == S_OK && probe->IsEqual(property))
            ids.Add(GetAnnotationIDForAnn(objects[i]));
    }
    // Matches are appended to the caller's list, so the answer reflects that list as a whole; pass
    // an empty one to learn about this search alone.
    return ids.GetCount() > 0;
}

void CScrivPageController::GetAnnotationInfo(
    CAtlArray<tagErasedAnnotationInfo>& records, CComPtr<IAnnotation4List> list)
{
    const unsigned count = list ? list->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i) {
        CComPtr<IAnnotation4Base> object = list->GetSubAnnotationByIndex(i);
        if (!object)
            continue;
        // Saves the rotation, position, id and geometry of each object. Empty places are skipped,
        // so a record's index need not equal the object's index in the list.
        tagErasedAnnotationInfo record;
        record.rotation = object->get_Rotation();
        object->get_RawPosition(&record.position);
        record.id = GetAnnotationIDForAnn(object);
        record.geometry = std::make_shared<const CAnnotationGeometry>(object);
        records.Add(record);
    }
}

void CScrivPageController::RemoveAnnotationFromParentIfOnGraph(
    CComPtr<IAnnotation4Base>& object, CComPtr<IAnnotation4Base>& parent)
{
}

void CScrivPageController::InsertAnnotationToParentIfOnGraph(
    CComPtr<IAnnotation4Base>& object, CComPtr<IAnnotation4Base>& parent)
{
}

void CScrivPageController::AddMathControllerIfRequired(IAnnotation4Base* object) { }

void CScrivPageController::HookupInteractionComponents() { }

long CScrivPageController::AddFeedbackPanelToPage()
{
    return 0;
}

void CScrivPageController::PrintSelectionMaps() { }

ANNOTATION_ID GetAnnotationIDForAnn(IUnknown* object)
{
    // The plain pointer taken from the result selects the IAnnotation4Base version below and not
    // this one again. The temporary that owns the reference lives until the call has returned.
    return GetAnnotationIDForAnn(CAnnotationManipulator::MakeBase(object).p);
}

ANNOTATION_ID GetAnnotationIDForAnn(IAnnotation4Base* object)
{
    if (!object)
        return 0xFFFFFFFFu;
    // Starts at -1, so an object without property 7 ends with the same id as null: -1 widened to
    // 64 bits and cut to the low 32 is 0xFFFFFFFF.
    CLongProp id(PROPERTYID(7), -1);
    object->GetProperty(&id);
    return ANNOTATION_ID(uint64_t(id.m_Value) & 0xFFFFFFFFu);
}

void RecursiveAddAllIds(IAnnotation4Base* object, CAtlArray<ANNOTATION_ID>& ids)
{
    // The container comes before its contents: a group 3 holding 4 and 5 adds 3, 4, 5. A null
    // object still adds one entry, 0xFFFFFFFF, and then stops.
    ids.Add(GetAnnotationIDForAnn(object));
    if (!object)
        return;
    CComPtr<IAnnotation4List> list;
    if (PageControllerType(object) == ANNOTATION_TABLE)
        CAnnotationManipulator::GetSubAnnotationInTable(object, list);
    else
        list = CAnnotationManipulator::MakeList(object);
    const unsigned count = list ? list->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i)
        RecursiveAddAllIds(list->GetSubAnnotationByIndex(i), ids);
}

void RecursiveAddAllIds(const boost::shared_ptr<IScrivPageModel>& model,
    const CAtlArray<ANNOTATION_ID>& given, CAtlArray<ANNOTATION_ID>& ids)
{
    if (!model)
        return;
    for (size_t i = 0; i < given.GetCount(); ++i) {
        // Ids that the master list does not know are dropped without a trace, so the result can be
        // shorter than the list given.
        if (CComPtr<IAnnotation4Base> object = model->FindInMasterList(given[i]))
            RecursiveAddAllIds(object, ids);
    }
}

void ListRemovedIDs(const boost::shared_ptr<IScrivPageModel>& model, const CAtlArray<ANNOTATION_ID>& before,
    const CAtlArray<ANNOTATION_ID>& after, CAtlArray<ANNOTATION_ID>& removed)
{
    // Compares after expanding, so a member that left its group but stays on the page does not
    // count as removed. With a group 3 holding 4 and 5 before and just 4 after, the lists are 3,
    // 4, 5 and 4, and the result is 3, 5. Both lists are expanded against the model as it stands
    // now.
    CAtlArray<ANNOTATION_ID> expandedBefore;
    CAtlArray<ANNOTATION_ID> expandedAfter;
    RecursiveAddAllIds(model, before, expandedBefore);
    RecursiveAddAllIds(model, after, expandedAfter);
    const CAnnotationIdSet kept(expandedAfter.GetData(), expandedAfter.GetData() + expandedAfter.GetCount());
    for (size_t i = 0; i < expandedBefore.GetCount(); ++i) {
        if (!kept.contains(expandedBefore[i]))
            removed.Add(expandedBefore[i]);
    }
}

void ListShuffledIDs(const boost::shared_ptr<IScrivPageModel>& model, const CAtlArray<ANNOTATION_ID>& before,
    const CAtlArray<ANNOTATION_ID>& after, CAtlArray<ANNOTATION_ID>& removed, CAtlArray<ANNOTATION_ID>& added)
{
    CAtlArray<ANNOTATION_ID> expandedBefore;
    CAtlArray<ANNOTATION_ID> expandedAfter;
    RecursiveAddAllIds(model, before, expandedBefore);
    RecursiveAddAllIds(model, after, expandedAfter);
    // These pointers reach into the expanded lists, which must not grow from here on.
    const ANNOTATION_ID* from = expandedBefore.GetData();
    const ANNOTATION_ID* to = expandedAfter.GetData();
    const CAnnotationIdSet wasThere(from, from + expandedBefore.GetCount());
    const CAnnotationIdSet isThere(to, to + expandedAfter.GetCount());
    // An id found in both lists is reported in neither result, even if its place has changed. Each
    // result follows the order of its expanded list.
    for (size_t i = 0; i < expandedBefore.GetCount(); ++i) {
        if (!isThere.contains(from[i]))
            removed.Add(from[i]);
    }
    for (size_t i = 0; i < expandedAfter.GetCount(); ++i) {
        if (!wasThere.contains(to[i]))
            added.Add(to[i]);
    }
}

void RecursiveAddAllParts(IAnnotation4Base* object, CAnnotationArray& parts)
{
    if (!object)
        return;
    // The object itself is the first part, followed by its contents at any depth. Unlike the list
    // of ids, empty places leave no entry.
    parts.Add(CComPtr<IAnnotation4Base>(object));
    CComPtr<IAnnotation4List> list = PageControllerSubObjects(object);
    const unsigned count = list ? list->GetCount() : 0;
    for (unsigned i = 0; i < count; ++i)
        RecursiveAddAllParts(list->GetSubAnnotationByIndex(i), parts);
}

void GetConnectionsOfParts(IAnnotation4Base* object, CAnnotationArray& connections, CAnnotationArray& ends)
{
    CAnnotationArray parts;
    RecursiveAddAllParts(object, parts);
    // A connection between two parts is listed by both.
    std::set<IAnnotation4Base*> listed;
    // Connections the caller already has are entered first, so they are not added again. With A
    // and B in one group and a connection between them, A's list adds it and B's finds it taken,
    // so it appears once.
    for (size_t i = 0; i < connections.GetCount(); ++i)
        listed.insert(connections[i].p);
    for (size_t i = 0; i < parts.GetCount(); ++i) {
        IAnnotation4Base* part = parts[i];
        // A part that is itself a connection is passed over; it can still arrive through the
        // objects it joins.
        if (PageControllerType(part) == ANNOTATION_CONNECTION || !CAnnotationManipulator::IsConnected(part))
            continue;
        CAnnotationManipulator::GetEndPoints(part, ends, false);
        CAnnotationArray own;
        CAnnotationManipulator::GetConnections(part, own);
        for (size_t k = 0; k < own.GetCount(); ++k) {
            if (own[k] && listed.insert(own[k].p).second)
                connections.Add(own[k]);
        }
    }
}

bool CreatePartialCollection(IAnnotation4List* target, IAnnotation4List* source, unsigned count)
{
    // The count must not exceed what the source holds, as it is not checked here. Inserting at i
    // keeps the order of the source, so a count of 2 from A, B, C gives A, B.
    for (unsigned i = 0; i < count; ++i)
        target->InsertAnnotation(source->GetSubAnnotationByIndex(i), int(i));
    return true;
}

void OutputSelectionMap(const char* text) { }

// The lesson's metadata keeps an entry per page made from its objects: it is
// dropped before an object goes on or off the page and made again after. A
// title page's entry is made of its settings, not of its objects: made
// again, it would lose every setting its record does not keep (feedback,
// averages, and all but the title of an imported one).
bool CScrivPageController::PageRdfFollowsObjects() const
{
    const CVoxtalPageAttr* attributes = m_model ? m_model->GetVoxtalPageAttr() : nullptr;
    // Kind 0 is the title page. A page without a model or attributes is treated like any other, so
    // its entry follows its objects.
    return !attributes || attributes->m_kind != 0;
}

void CScrivPageController::DeletePageRdf()
{
    // Uses the same test as AddPageRdf, so the entry of a title page is neither dropped nor made
    // again. The two calls frame a foreground change and are meant to be used as a pair.
    if (m_document && PageRdfFollowsObjects())
        m_document->DeletePageRdf(m_model);
}

void CScrivPageController::AddPageRdf()
{
    if (!m_document || !PageRdfFollowsObjects())
        return;
    const boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf();
    // A controller no shared pointer owns cannot hand itself over. Throwing
    // here would leave the page changed and its events unsent; the page goes
    // without an entry instead (the page list always owns its controllers).
    const boost::shared_ptr<CScrivPageController> self = weak_from_this().lock();
    if (rdf && self)
        rdf->addPageRdf(m_model, self, false, false);
}
