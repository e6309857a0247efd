/*
 * Keeps the objects selected on a page as entries of an object id and the pointer that selected
 * it, and answers queries through the part its owner may see. Requests to add or remove go to the
 * controller; the entries change in TakeIn and TakeOut, which also redraw what the change affects.
 * Both rely on the caller holding the controller's mutex, with the list lock taken after it.
 * Selecting or clearing everything switches notifications off for the duration, so that one notice
 * goes out at the end. New entries are placed in foreground order, which a ForegroundOrderScope
 * can supply from a snapshot during a batch.
 */
#include "CScrivPageSelection.h"

#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CPageGeometry.h"
#include "CScrivPageController.h"
#include "CSelectionLock.h"
#include "CToolManager.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Parent.h"
#include "IAnnotation4Table.h"
#include "IFlashAnnotation.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"

#include <algorithm>
#include <boost/make_shared.hpp>

namespace {

// Answer of GetIDAt for an index past the visible entries.
const ANNOTATION_ID kPageSelectionNoId = 0xFFFFFFFFu;

// The property starts at 0, so an object that does not fill it in counts as unlocked. SelectAll
// takes the objects with 0 here, SelectAllLocked the others.
int64_t PageSelectionLockFlags(IAnnotation4Base* object)
{
    CLongProp flags(PROPERTYID(5), 0);
    object->GetProperty(&flags);
    return flags.m_Value;
}

// The scope of the running thread's batch, innermost first.
thread_local const CScrivPageSelection::ForegroundOrderScope* tPageSelectionOrder = nullptr;

// Saves a selection's switch, turns it off and puts it back.
class PageSelectionQuiet {
public:
    explicit PageSelectionQuiet(IScrivPageSelection* selection)
        : m_selection(selection)
        , m_saved(selection->ShouldSendSelectionNotifications())
    {
        m_selection->SetSelectionNotificationsEnabled(false);
    }
    ~PageSelectionQuiet() { m_selection->SetSelectionNotificationsEnabled(m_saved); }

    PageSelectionQuiet(const PageSelectionQuiet&) = delete;
    PageSelectionQuiet& operator=(const PageSelectionQuiet&) = delete;

private:
    IScrivPageSelection* m_selection;
    bool m_saved;
};

} // namespace

// Takes a snapshot of the foreground order, so that placing many objects costs a map lookup each
// instead of a question to the model. The order must not change while the scope lives: the indexes
// are not refreshed.
CScrivPageSelection::ForegroundOrderScope::ForegroundOrderScope(IScrivPageModel* model)
    : m_model(model)
    , m_outer(tPageSelectionOrder)
{
    // The ids alone: the objects are not touched.
    CAtlArray<ANNOTATION_ID> ids;
    if (model)
        model->GetAnnotationIDArray(ids);
    m_index.reserve(ids.GetCount());
    for (size_t i = 0; i < ids.GetCount(); ++i)
        m_index.emplace(ids[i], unsigned(i));
    // From here on ForegroundIndex on this thread finds this scope first; other threads do not see
    // it.
    tPageSelectionOrder = this;
}

// Puts the enclosing scope back, so scopes must end on the thread that made them and in reverse
// order of their making.
CScrivPageSelection::ForegroundOrderScope::~ForegroundOrderScope()
{
    tPageSelectionOrder = m_outer;
}

// An id outside the snapshot gets the same 0xFFFFFFFF that TakeIn refuses as not being in the
// foreground.
unsigned CScrivPageSelection::ForegroundOrderScope::indexOf(ANNOTATION_ID id) const
{
    auto found = m_index.find(id);
    return found == m_index.end() ? 0xFFFFFFFFu : found->second;
}

// The innermost scope for the same model answers, and its answer is final: an object that came to
// the foreground after the scope was opened counts as absent. Scopes for other models are passed
// over, and without a match the model is asked.
unsigned CScrivPageSelection::ForegroundIndex(IScrivPageModel* model, ANNOTATION_ID id)
{
    if (!model)
        return 0xFFFFFFFFu;
    for (const ForegroundOrderScope* scope = tPageSelectionOrder; scope; scope = scope->outer()) {
        if (scope->model() == model)
            return scope->indexOf(id);
    }
    return model->GetForegroundAnnotationIndex(id);
}

CScrivPageSelection::CScrivPageSelection(IScrivletDocument* document, CScrivPageController* controller,
    const boost::shared_ptr<IScrivPageModel>& model, POINTER_ID owner, bool viewOnly, bool setMember)
    : m_list(boost::make_shared<SelectedAnnotationList>())
    , m_controller(controller)
    , m_model(model)
    , m_document(document)
    , m_owner(owner)
    , m_viewOnly(viewOnly)
    , m_setMember(setMember)
{
}

CScrivPageSelection::~CScrivPageSelection()
{
    m_cells.RemoveAll();
    m_table.Release();
    m_model.reset();
    if (m_list) {
        // The list is held by shared pointer, so anyone else holding it finds it empty afterwards.
        // Its three containers are cleared together because they describe the same entries.
        std::lock_guard<std::recursive_mutex> lock(m_list->lock);
        m_list->entries.clear();
        m_list->selectors.clear();
        m_list->perSelector.clear();
    }
}

// Keeps three views in step: the ordered entries, the selector of each id and the number of
// entries per selector. The id must not be held yet, since the map keeps a single selector per id.
// A place past the end appends.
void CScrivPageSelection::SelectedAnnotationList::insert(size_t place, const Entry& entry)
{
    entries.insert(entries.begin() + std::ptrdiff_t(std::min(place, entries.size())), entry);
    selectors.set(entry.id, entry.selector);
    ++perSelector[entry.selector.GetValue()];
}

void CScrivPageSelection::SelectedAnnotationList::erase(size_t place)
{
    // A copy, because the id and selector are still needed once the entry has left the deque.
    const Entry entry = entries[place];
    entries.erase(entries.begin() + std::ptrdiff_t(place));
    selectors.erase(entry.id);
    // A selector without entries loses its key, so the counts do not pile up for pointers that are
    // gone.
    if (--perSelector[entry.selector.GetValue()] == 0)
        perSelector.erase(entry.selector.GetValue());
}

// The map settles an absent id without a walk. Otherwise the search closes in from both ends,
// which finds the first and the last entries soonest: five entries are compared in the order 0, 4,
// 1, 3, 2.
size_t CScrivPageSelection::SelectedAnnotationList::find(ANNOTATION_ID id) const
{
    if (!selectors.contains(id))
        return size_t(-1);
    for (size_t front = 0, back = entries.size(); front < back; ++front) {
        if (entries[front].id == id)
            return front;
        if (entries[--back].id == id)
            return back;
    }
    return size_t(-1);
}

// A default owner sees every entry. Any other owner sees its own entries and those made under the
// default pointer, but not those of other pointers.
bool CScrivPageSelection::IsVisible(POINTER_ID selector) const
{
    return m_owner == POINTER_ID() || selector == m_owner || selector == POINTER_ID();
}

bool CScrivPageSelection::IsVisible(const Entry& entry) const
{
    return IsVisible(entry.selector);
}

// Works from the counts per selector instead of walking the entries. For owner 3 with two entries
// of pointer 3, four of pointer 7 and one of the default pointer, the result is 3. The default
// owner has returned before the loop, so its key is not counted twice. The caller holds the list
// lock.
unsigned CScrivPageSelection::VisibleCount() const
{
    if (m_owner == POINTER_ID())
        return unsigned(m_list->entries.size());
    unsigned count = 0;
    for (uint32_t selector : { m_owner.GetValue(), POINTER_ID().GetValue() }) {
        auto found = m_list->perSelector.find(selector);
        if (found != m_list->perSelector.end())
            count += found->second;
    }
    return count;
}

// Turns an index among the visible entries into a place in the deque. With selectors 7, 3, 7, 3
// and owner 3, index 1 gives place 3. An index too large gives size_t(-1).
size_t CScrivPageSelection::VisibleAt(unsigned index) const
{
    const std::deque<Entry>& entries = m_list->entries;
    // Every entry visible (all users, or one pointer's own bin): no walk.
    if (m_owner == POINTER_ID() || VisibleCount() == entries.size())
        return index < entries.size() ? index : size_t(-1);
    unsigned seen = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The visibility test comes first, so hidden entries do not advance the count.
        if (IsVisible(entries[i]) && seen++ == index)
            return i;
    }
    return size_t(-1);
}

CScrivletNotifier* CScrivPageSelection::Notifier() const
{
    return m_document ? m_document->GetNotifier() : nullptr;
}

// The mutex is recursive, and this class depends on it: SelectAll holds it while calling
// UnselectAll, which takes it again, as does the notification switch.
std::recursive_mutex* CScrivPageSelection::ControllerMutex() const
{
    return m_controller ? &m_controller->GetSelectionMutex() : nullptr;
}

// Collects the visible ids under the list lock and has the controller remove them once that lock
// is let go. Returns false, with nothing touched, when the list holds no entries.
bool CScrivPageSelection::UnselectAll(bool notify)
{
    // The controller's mutex keeps every writer of the entries out; the
    // list lock is let go before the controller is called, which takes the
    // sets' mutex (the controller's, the sets', then a list's).
    CSelectionLock controllerLock(ControllerMutex());
    CAtlArray<ANNOTATION_ID> ids;
    bool saved = false;
    {
        CSelectionLock lock(&m_list->lock);
        if (m_list->entries.empty())
            return false;
        saved = ShouldSendSelectionNotifications();
        SetSelectionNotificationsEnabled(false);
        for (size_t i = m_list->entries.size(); i-- > 0;) {
            const Entry entry = m_list->entries[i];
            if (!IsVisible(entry))
                continue;
            CComPtr<IAnnotation4Base> object = m_model ? m_model->FindInMasterList(entry.id) : nullptr;
            const int type = object ? int(object->GetAnnotationType()) : 0;
            // A table's cells are unselected along with it, and the cells held in m_cells are
            // dropped before the table is redrawn.
            if (type == ANNOTATION_TABLE || type == ANNOTATION_GRAPHTABLE) {
                CComPtr<IAnnotation4Table> table;
                object->QueryInterface(UUID_IAnnotation4Table, reinterpret_cast<void**>(&table.p));
                if (table)
                    table->UnselectAll();
                m_cells.RemoveAll();
                InvalidateAnnotation(entry.id);
            }
            ids.Add(entry.id);
        }
    }
    if (m_controller) {
        // A member of a selection set has the ids removed within its set, any other selection has
        // them removed by id alone.
        if (m_setMember)
            m_controller->RemoveSelectionInTheSameSet(ids);
        else
            m_controller->RemoveSelections(ids);
    }
    // Covers a table still held after the removal, for instance when there was no controller to
    // carry it out.
    if (m_table)
        m_table.Release();
    // The switch goes back before the send, which tests it. Called from SelectAll, where it was
    // already off, this stays silent and leaves the one notice to the caller.
    SetSelectionNotificationsEnabled(saved);
    SendSelectionNotification();
    return true;
}

// Applies the current tool again, clears the selection and then selects the unlocked objects that
// have no parent, as one set. Returns true if something was cleared or an object was found to
// select. The tool calls come before the controller's mutex is taken.
bool CScrivPageSelection::SelectAll()
{
    if (const boost::shared_ptr<CToolManager> tools = pGlobalToolManager_G) {
        int firstId = -1;
        int secondId = -1;
        tools->GetCurrentToolIds(firstId, secondId);
        const boost::shared_ptr<CToolObject> tool = tools->GetToolObject(firstId, secondId);
        tools->ApplyToolObject(tool, secondId);
    }
    // One quiet section: another thread's must not restore the switch in
    // the middle of this one.
    CSelectionLock controllerLock(ControllerMutex());
    const bool saved = ShouldSendSelectionNotifications();
    SetSelectionNotificationsEnabled(false);
    bool changed = UnselectAll(true);
    const unsigned count = m_model ? m_model->GetForegroundAnnotationCount() : 0;
    // Nothing can be selected, but the clearing above may have changed something while notices
    // were off, so it is reported here. This notice passes true where SendSelectionNotification
    // passes false.
    if (count == 0) {
        SetSelectionNotificationsEnabled(saved);
        if (changed && ShouldSendSelectionNotifications() && m_model)
            CSelectionLock::Notify(Notifier(), m_model->GetUniquePageID(), true);
        return changed;
    }
    CAtlArray<ANNOTATION_ID> ids;
    SELECTION_ID set;
    if (m_controller)
        set = m_controller->MarqueeSelectBegin();
    for (unsigned i = 0; i < count; ++i) {
        CComPtr<IAnnotation4Base> object = m_model->GetForegroundAnnotationByIndex(i);
        if (!object || PageSelectionLockFlags(object) != 0 || object->HasAnnotationParent())
            continue;
        ids.Add(GetAnnotationIDForAnn(object));
        changed = true;
    }
    AddSelection(ids, set, false);
    if (m_controller)
        m_controller->MarqueeSelectEnd(set);
    SetSelectionNotificationsEnabled(saved);
    if (changed)
        SendSelectionNotification();
    return changed;
}

// Counterpart of SelectAll for objects with lock flags set. It leaves the tool alone, and objects
// with a parent are taken as well.
bool CScrivPageSelection::SelectAllLocked()
{
    CSelectionLock controllerLock(ControllerMutex());
    const bool saved = ShouldSendSelectionNotifications();
    SetSelectionNotificationsEnabled(false);
    bool changed = UnselectAll(true);
    const unsigned count = m_model ? m_model->GetForegroundAnnotationCount() : 0;
    if (count != 0) {
        SELECTION_ID set;
        if (m_controller)
            set = m_controller->MarqueeSelectBegin();
        for (unsigned i = 0; i < count; ++i) {
            CComPtr<IAnnotation4Base> object = m_model->GetForegroundAnnotationByIndex(i);
            if (!object || PageSelectionLockFlags(object) == 0)
                continue;
            AddSelection(object.p, set);
            changed = true;
        }
        if (m_controller)
            m_controller->MarqueeSelectEnd(set);
    }
    SetSelectionNotificationsEnabled(saved);
    if (changed)
        SendSelectionNotification();
    return changed;
}

// Only asks the controller, in the name of this selection's owner; no entry is written here. A
// view-only selection asks for nothing.
void CScrivPageSelection::AddSelection(IAnnotation4Base* object, SELECTION_ID set)
{
    if (m_viewOnly || !m_controller)
        return;
    m_controller->AddSelection(GetAnnotationIDForAnn(object), m_owner, set, false);
}

void CScrivPageSelection::AddSelection(ANNOTATION_ID id, SELECTION_ID set)
{
    if (m_viewOnly || !m_controller)
        return;
    m_controller->AddSelection(id, m_owner, set, false);
}

void CScrivPageSelection::AddSelection(const CAtlArray<ANNOTATION_ID>& ids, SELECTION_ID set, bool flag)
{
    if (m_viewOnly || !m_controller)
        return;
    // With a set given, opening and closing it stays with the caller, as SelectAll does around its
    // batch.
    if (set != SELECTION_ID()) {
        m_controller->AddSelection(ids, m_owner, set, flag);
        return;
    }
    // A batch is one set under one id.
    const SELECTION_ID batch = m_controller->MarqueeSelectBegin();
    m_controller->AddSelection(ids, m_owner, batch, flag);
    m_controller->MarqueeSelectEnd(batch);
}

// Compares with all entries, hidden ones included, and ignores order: entries 4, 9 match ids 9, 4.
// Repeated ids do not fool the size test, as ids 4, 4 leave 9 unmatched. An empty selection gives
// false even for an empty array.
bool CScrivPageSelection::AreAnnotationsAlreadySelected(const CAtlArray<ANNOTATION_ID>& ids)
{
    CSelectionLock lock(&m_list->lock);
    const std::deque<Entry>& entries = m_list->entries;
    if (entries.empty() || entries.size() != ids.GetCount())
        return false;
    std::unordered_map<ANNOTATION_ID, bool> given;
    for (size_t i = 0; i < ids.GetCount(); ++i)
        given.emplace(ids[i], true);
    for (const Entry& entry : entries) {
        if (!given.count(entry.id))
            return false;
    }
    return true;
}

void CScrivPageSelection::RemoveSelection(ANNOTATION_ID id, SELECTION_ID set)
{
    // Under the controller's mutex, which keeps the entries as they are;
    // not under the list lock, which comes after the sets' mutex.
    CSelectionLock controllerLock(ControllerMutex());
    if (m_controller)
        m_controller->RemoveSelection(id, set);
}

void CScrivPageSelection::RemoveSelection(IAnnotation4Base* object)
{
    if (m_controller)
        m_controller->RemoveSelection(GetAnnotationIDForAnn(object), SELECTION_ID());
}

void CScrivPageSelection::MarkAsFirstSet(bool first)
{
    CSelectionLock controllerLock(ControllerMutex());
    m_firstSet = first;
}

bool CScrivPageSelection::IsFirstSetInSelectionSets()
{
    return m_firstSet;
}

// The reference is to the owner itself, so writing through it changes which entries are visible.
POINTER_ID& CScrivPageSelection::GetSelectionPointerID()
{
    return m_owner;
}

// Appends to the array without emptying it first.
void CScrivPageSelection::GetSelection(CAtlArray<ANNOTATION_ID>& ids)
{
    CSelectionLock lock(&m_list->lock);
    for (const Entry& entry : m_list->entries) {
        if (IsVisible(entry))
            ids.Add(entry.id);
    }
}

unsigned CScrivPageSelection::GetCount()
{
    CSelectionLock lock(&m_list->lock);
    return VisibleCount();
}

// The index counts visible entries only and holds just for this call: once the lock is let go,
// another thread may shift the entries.
ANNOTATION_ID CScrivPageSelection::GetIDAt(unsigned index)
{
    CSelectionLock lock(&m_list->lock);
    const size_t at = VisibleAt(index);
    return at == size_t(-1) ? kPageSelectionNoId : m_list->entries[at].id;
}

CComPtr<IAnnotation4Base> CScrivPageSelection::GetAt(unsigned index)
{
    // Objects are counted without atomics: looked up under the controller's
    // mutex, as every selection step does.
    CSelectionLock controllerLock(ControllerMutex());
    CSelectionLock lock(&m_list->lock);
    const size_t at = VisibleAt(index);
    if (at == size_t(-1) || !m_model)
        return {};
    return m_model->FindInMasterList(m_list->entries[at].id);
}

bool CScrivPageSelection::IsSelected(ANNOTATION_ID id)
{
    CSelectionLock lock(&m_list->lock);
    return HoldsVisible(id);
}

// Answers from the map of selectors without a walk. The caller holds the list lock.
bool CScrivPageSelection::HoldsVisible(ANNOTATION_ID id) const
{
    const POINTER_ID* found = m_list->selectors.find(id);
    return found && IsVisible(*found);
}

void CScrivPageSelection::SetCurrentZoom(float zoom)
{
    // Sizes on screen are divided by it: another one keeps the last.
    if (!CPageGeometry::AcceptsScale(zoom))
        return;
    CSelectionLock controllerLock(ControllerMutex());
    m_list->zoom = zoom;
}

float CScrivPageSelection::GetCurrentZoom()
{
    return m_list->zoom;
}

void CScrivPageSelection::SelectBackground()
{
    if (const boost::shared_ptr<CToolManager> tools = pGlobalToolManager_G)
        tools->SelectToolForBackground(0, -1, -1);
    UnselectAll(true);
}

bool CScrivPageSelection::IsBackgroundSelected()
{
    const boost::shared_ptr<CToolManager> tools = pGlobalToolManager_G;
    // GetCount takes the list lock and lets it go before the controller's mutex is taken below,
    // which keeps the lock order.
    if (!tools || tools->GetToolState() != 0 || GetCount() != 0)
        return false;
    CSelectionLock controllerLock(ControllerMutex());
    return !m_table;
}

// A plain switch, not a count: a quiet section must save the old value and put that back rather
// than simply turn it on, or an enclosing section would end early.
void CScrivPageSelection::SetSelectionNotificationsEnabled(bool enabled)
{
    CSelectionLock controllerLock(ControllerMutex());
    m_notificationsEnabled = enabled;
}

bool CScrivPageSelection::ShouldSendSelectionNotifications()
{
    return m_notificationsEnabled;
}

void CScrivPageSelection::SendSelectionNotification()
{
    if (ShouldSendSelectionNotifications() && m_model)
        CSelectionLock::Notify(Notifier(), m_model->GetUniquePageID(), false);
}

POINTER_ID CScrivPageSelection::GetPointerID() const
{
    return m_owner;
}

POINTER_ID CScrivPageSelection::GetSelectedItemSelectorPointerID(unsigned index)
{
    CSelectionLock lock(&m_list->lock);
    const size_t at = VisibleAt(index);
    return at == size_t(-1) ? POINTER_ID(0) : m_list->entries[at].selector;
}

void CScrivPageSelection::InvalidateAnnotation(ANNOTATION_ID id)
{
    CScrivletNotifier* notifier = Notifier();
    // Nobody ever listened for redraws (no view on the page): nothing to
    // work out. Selecting touches each object several times over.
    if (!notifier
        || (notifier->PageAreaChanged.getLastConnection() < 0
            && notifier->PageRegionInvalidated.getLastConnection() < 0))
        return;
    // TakeIn and TakeOut come here with the list lock held. That keeps the lock order only because
    // their caller already has this mutex, so that it is merely taken again.
    CSelectionLock controllerLock(ControllerMutex());
    CComPtr<IAnnotation4Base> object = m_model ? m_model->FindInMasterList(id) : nullptr;
    if (!object)
        return;
    CRect rect = object->get_RedrawRect(true, GetCurrentZoom());
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->PageAreaChanged(page, rect);
    notifier->PageRegionInvalidated(page, &rect);
}

void CScrivPageSelection::InvalidateConnected(IAnnotation4Base* object)
{
    CAnnotationArray connected;
    CAnnotationManipulator::GetConnections(object, connected);
    CAnnotationManipulator::GetEndPoints(object, connected, false);
    for (size_t i = 0; i < connected.GetCount(); ++i)
        InvalidateAnnotation(GetAnnotationIDForAnn(connected[i]));
}

// Sends a notice only if the object was really taken in, unlike RemoveOwnSelection.
void CScrivPageSelection::AddOwnSelection(ANNOTATION_ID id, SELECTION_ID set)
{
    CSelectionLock controllerLock(ControllerMutex());
    if (TakeIn(id, set, nullptr))
        SendSelectionNotification();
}

// Adds one object and returns whether it did. Refused are an object that cannot be found, one
// already visible in this selection and one that is not in the foreground. A caller that has the
// object passes it to spare the lookup.
bool CScrivPageSelection::TakeIn(ANNOTATION_ID id, SELECTION_ID set, IAnnotation4Base* given)
{
    CSelectionLock lock(&m_list->lock);
    CComPtr<IAnnotation4Base> object(given);
    if (!object && m_model)
        object = m_model->FindInMasterList(id);
    if (!object || HoldsVisible(id))
        return false;
    const unsigned index = ForegroundIndex(m_model.get(), id);
    if (index == 0xFFFFFFFFu)
        return false;
    std::deque<Entry>& entries = m_list->entries;
    // Batches come in foreground order: try after the last visible entry
    // before walking from the first.
    size_t lastVisible = size_t(-1);
    for (size_t i = entries.size(); i-- > 0;) {
        if (IsVisible(entries[i])) {
            lastVisible = i;
            break;
        }
    }
    size_t place = entries.size();
    // Hidden entries are skipped in finding the place. With visible entries at foreground indexes
    // 2, 5, 9, a new 7 goes before the 9, and a new 12 goes right after it. With no visible entry
    // the new one goes to the end.
    if (lastVisible != size_t(-1) && ForegroundIndex(m_model.get(), entries[lastVisible].id) > index) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (IsVisible(entries[i]) && ForegroundIndex(m_model.get(), entries[i].id) > index) {
                place = i;
                break;
            }
        }
    } else if (lastVisible != size_t(-1)) {
        place = lastVisible + 1;
    }
    // A lone object's frame changes when a second one joins it.
    if (VisibleCount() == 1)
        InvalidateAnnotation(entries[VisibleAt(0)].id);
    // An entry found now belongs to another pointer, as a visible one was refused above. It is
    // replaced, so the id keeps one entry and passes to this owner.
    const size_t held = m_list->find(id);
    if (held != size_t(-1)) {
        m_list->erase(held);
        // Erasing an earlier entry moves the target down by one: with the old entry at 1 and the
        // place at 3, the new entry goes in at 2, before the same neighbour.
        if (held < place)
            --place;
    }
    m_list->insert(place, Entry { id, m_owner });
    InvalidateAnnotation(id);
    if (CAnnotationManipulator::IsConnected(object)
        || CAnnotationManipulator::IsConnectionAnnotation(object)) {
        // Done after the insert, so the connections are worked out with the new entry already in
        // the list.
        InvalidateConnected(object);
        AddOrRemoveConnections(set, false);
    }
    return true;
}

void CScrivPageSelection::RemoveOwnSelection(ANNOTATION_ID id, SELECTION_ID set)
{
    // The controller calls it under its own mutex; the list lock keeps the
    // readers of other threads off the entries while they change.
    CSelectionLock controllerLock(ControllerMutex());
    TakeOut(id, set, nullptr);
    // Sent even if the id was not held, since TakeOut lets go of a held table in any case.
    SendSelectionNotification();
}

// Returns how many visible entries are left. An entry that belongs to another pointer is hidden
// here and stays.
unsigned CScrivPageSelection::TakeOut(ANNOTATION_ID id, SELECTION_ID set, IAnnotation4Base* given)
{
    CSelectionLock lock(&m_list->lock);
    // The held table is read under the controller's mutex, which the caller holds.
    if (m_table)
        DeselectTable();
    std::deque<Entry>& entries = m_list->entries;
    const size_t found = HoldsVisible(id) ? m_list->find(id) : size_t(-1);
    if (found != size_t(-1)) {
        CComPtr<IAnnotation4Base> object(given);
        if (!object && m_model)
            object = m_model->FindInMasterList(id);
        // A player is deactivated while its entry is still in the list.
        if (CAnnotationManipulator::IsFlashOrVideoAnnotation(object)) {
            CComPtr<IFlashAnnotation> flash;
            object->QueryInterface(UUID_IFlashAnnotation, reinterpret_cast<void**>(&flash.p));
            if (flash)
                flash->OnActivate(false, PointF(0, 0), GetCurrentZoom());
        }
        m_list->erase(found);
        // When two visible entries become one, the object left behind is redrawn too, since it now
        // stands alone.
        if (VisibleCount() == 1)
            InvalidateAnnotation(entries[VisibleAt(0)].id);
        InvalidateAnnotation(id);
        if (object
            && (CAnnotationManipulator::IsConnected(object)
                || CAnnotationManipulator::IsConnectionAnnotation(object))) {
            InvalidateConnected(object);
            AddOrRemoveConnections(set, true);
        }
    }
    return VisibleCount();
}

// The count is what will be added, not the total: with 10 ids held, a count of 5 makes room for
// 15.
void CScrivPageSelection::Reserve(size_t count)
{
    CSelectionLock lock(&m_list->lock);
    m_list->selectors.reserve(m_list->selectors.size() + count);
}

// Makes a parent's children known to the model, where TakeIn looks objects up by id. No selection
// entry is made here.
void CScrivPageSelection::AddChildrenToMasterList(IAnnotation4Parent* parent)
{
    if (!parent || !m_model)
        return;
    CSelectionLock controllerLock(ControllerMutex());
    const unsigned count = parent->GetCount();
    for (unsigned i = 0; i < count; ++i)
        m_model->AddToMasterList(CComPtr<IAnnotation4Base>(parent->GetSubAnnotationByIndex(i)), true);
}
