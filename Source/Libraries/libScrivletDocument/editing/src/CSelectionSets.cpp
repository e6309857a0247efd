/*
 * Keeps track of selection sets through several maps: set id to selection, object id to its set,
 * and input and pointer to the sets made with them. Selecting fills the maps first and then the
 * selection itself; taking objects out goes the other way and drops a set from the maps once its
 * selection reports nothing left. Methods that take both mutexes lock the controller's before the
 * sets' own, and this order must be kept, or two threads could block each other.
 */
#include "CSelectionSets.h"

#include "CScrivPageSelection.h"
#include "CSelectionLock.h"
#include "CToolManager.h"

#include <algorithm>

// Only the pointer is kept, so the mutex must outlive this object. With null, CSelectionLock locks
// nothing.
CSelectionSets::CSelectionSets(std::recursive_mutex* controllerMutex)
    : m_controllerMutex(controllerMutex)
{
}

CSelectionSets::~CSelectionSets() = default;

// The zero and the default pointer map to the zero and the default input. Outside the tool manager
// case the low bytes are packed: pointer 0x123 with a type of value 2 gives 0x0223.
INPUT_ID CSelectionSets::getInputId(POINTER_ID pointer, InputType::Enumeration type)
{
    if (pointer == POINTER_ID(0))
        return INPUT_ID(0);
    if (pointer == POINTER_ID())
        return INPUT_ID();
    if (type == InputType::FromToolManager) {
        // The copied pointer keeps the manager alive during the call.
        const boost::shared_ptr<CToolManager> tools = pGlobalToolManager_G;
        return tools ? tools->GetInputIdForPointer(pointer) : INPUT_ID(0);
    }
    // The upper half stays zero whatever the type says.
    return INPUT_ID((pointer.GetValue() & 0xFFu) | ((uint32_t(type) & 0xFFu) << 8));
}

void CSelectionSets::selectAnnotation(const boost::shared_ptr<CScrivPageSelection>& selection,
    ANNOTATION_ID id, POINTER_ID pointer, SELECTION_ID set)
{
    if (!selection)
        return;
    CSelectionLock controllerLock(m_controllerMutex);
    CSelectionLock lock(&m_mutex);
    if (id == 0xFFFFFFFFu)
        return;
    // A default set id asks for a new set. The locks newSelectionId takes are already held here
    // and are not locked twice.
    if (set == SELECTION_ID())
        set = newSelectionId();
    // A set made under a caller's own id: new ids go on after it.
    m_lastSelectionId = std::max(m_lastSelectionId, set.GetValue());
    const INPUT_ID input = getInputId(pointer, InputType::FromToolManager);
    m_setSelections[set] = selection;
    updateSelectionSetMaps(id, input, pointer, set);
    selection->AddOwnSelection(id, SELECTION_ID());
}

// An object has one set, so a later entry replaces the earlier one, while an input or pointer
// gathers many. Takes no lock; the caller holds it.
void CSelectionSets::updateSelectionSetMaps(
    ANNOTATION_ID id, INPUT_ID input, POINTER_ID pointer, SELECTION_ID set)
{
    if (id != 0xFFFFFFFFu)
        m_annotationSets[id] = set;
    m_inputSets[input].insert(set);
    m_pointerSets[pointer].insert(set);
}

void CSelectionSets::removeSelection(SELECTION_ID set)
{
    CSelectionLock controllerLock(m_controllerMutex);
    CSelectionLock lock(&m_mutex);
    auto found = m_setSelections.find(set);
    if (found == m_setSelections.end())
        return;
    // Kept alive until the maps no longer name it.
    const boost::shared_ptr<CScrivPageSelection> selection = found->second;
    m_setSelections.erase(found);
    // The map is keyed by object, so finding a set's members means walking all of it.
    for (auto entry = m_annotationSets.begin(); entry != m_annotationSets.end();) {
        if (entry->second == set)
            entry = m_annotationSets.erase(entry);
        else
            ++entry;
    }
    dropSetFromIndexes(set);
}

void CSelectionSets::removeSelection(ANNOTATION_ID id)
{
    CSelectionLock controllerLock(m_controllerMutex);
    CSelectionLock lock(&m_mutex);
    const boost::shared_ptr<CScrivPageSelection> selection = selectionOf(id);
    if (!selection)
        return;
    // Quiet: the operation that takes the object out reports it once.
    const bool saved = selection->ShouldSendSelectionNotifications();
    selection->SetSelectionNotificationsEnabled(false);
    takeOut(id, nullptr);
    selection->SetSelectionNotificationsEnabled(saved);
}

void CSelectionSets::selectAnnotations(const boost::shared_ptr<CScrivPageSelection>& selection,
    const std::vector<ANNOTATION_ID>& ids, const std::vector<CComPtr<IAnnotation4Base>>& objects,
    POINTER_ID pointer, SELECTION_ID set)
{
    // Unlike selectAnnotation, this makes no new id: the caller must bring one. The objects must
    // be at least as many as the ids, as both are read with the same index.
    if (!selection || set == SELECTION_ID())
        return;
    CSelectionLock lock(&m_mutex);
    m_lastSelectionId = std::max(m_lastSelectionId, set.GetValue());
    const INPUT_ID input = getInputId(pointer, InputType::FromToolManager);
    m_setSelections[set] = selection;
    m_annotationSets.reserve(m_annotationSets.size() + ids.size());
    selection->Reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == 0xFFFFFFFFu)
            continue;
        updateSelectionSetMaps(ids[i], input, pointer, set);
        selection->TakeIn(ids[i], SELECTION_ID(), objects[i]);
    }
}

// Null when the object is in no set or its set is gone. The caller holds the lock.
boost::shared_ptr<CScrivPageSelection> CSelectionSets::selectionOf(ANNOTATION_ID id) const
{
    auto member = m_annotationSets.find(id);
    if (member == m_annotationSets.end())
        return {};
    auto found = m_setSelections.find(member->second);
    return found == m_setSelections.end() ? boost::shared_ptr<CScrivPageSelection>() : found->second;
}

void CSelectionSets::takeOut(ANNOTATION_ID id, IAnnotation4Base* object)
{
    CSelectionLock lock(&m_mutex);
    auto member = m_annotationSets.find(id);
    if (member == m_annotationSets.end())
        return;
    const SELECTION_ID set = member->second;
    auto found = m_setSelections.find(set);
    if (found == m_setSelections.end() || !found->second)
        return;
    // Kept alive until the maps no longer name it.
    const boost::shared_ptr<CScrivPageSelection> selection = found->second;
    const bool dropped = selection->TakeOut(id, set, object) == 0;
    if (dropped)
        m_setSelections.erase(set);
    // Erased by key, which holds even if TakeOut changed the map.
    m_annotationSets.erase(id);
    if (dropped)
        dropSetFromIndexes(set);
}

SELECTION_ID CSelectionSets::newSelectionId()
{
    CSelectionLock controllerLock(m_controllerMutex);
    CSelectionLock lock(&m_mutex);
    // The counter is the last id used: 7 gives 8.
    return SELECTION_ID(++m_lastSelectionId);
}

// Inputs and pointers left without a set are erased too, so no empty entries pile up.
void CSelectionSets::dropSetFromIndexes(SELECTION_ID set)
{
    for (auto input = m_inputSets.begin(); input != m_inputSets.end();) {
        input->second.erase(set);
        input = input->second.empty() ? m_inputSets.erase(input) : std::next(input);
    }
    for (auto pointer = m_pointerSets.begin(); pointer != m_pointerSets.end();) {
        pointer->second.erase(set);
        pointer = pointer->second.empty() ? m_pointerSets.erase(pointer) : std::next(pointer);
    }
}
