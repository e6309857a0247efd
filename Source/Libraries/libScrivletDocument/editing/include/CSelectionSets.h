#pragma once

// The selection sets of one page, by object, input and pointer. Every
// selected object is in exactly one set; a set's id is never handed out
// twice while the page exists.
//
// Lock order: the controller's mutex (given at construction), then this
// mutex, then a selection's list lock. The controller reads and changes the
// maps under its own mutex only, so every access here takes it first.

#include "INPUT_ID.h"
#include "InputType.h"
#include "LessonDeclarations.h"
#include "SELECTION_ID.h"

#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

class CSelectionSets {
public:
    explicit CSelectionSets(std::recursive_mutex* controllerMutex = nullptr);
    ~CSelectionSets();

    CSelectionSets(const CSelectionSets&) = delete;
    CSelectionSets& operator=(const CSelectionSets&) = delete;

    // Pointer 0 is input 0 and pointer -1 input -1 whatever the host says;
    // FromToolManager asks the host's tool manager (input 0 without one);
    // any other type packs the pointer's low byte and the type's.
    INPUT_ID getInputId(POINTER_ID pointer, InputType::Enumeration type);
    // Registers selection as set (a new id for -1) and puts the object in.
    void selectAnnotation(const boost::shared_ptr<CScrivPageSelection>& selection, ANNOTATION_ID id,
        POINTER_ID pointer, SELECTION_ID set);
    // The caller holds the controller's mutex.
    void updateSelectionSetMaps(ANNOTATION_ID id, INPUT_ID input, POINTER_ID pointer, SELECTION_ID set);
    // Forgets a whole set.
    void removeSelection(SELECTION_ID set);
    // Takes one object out of its set; a set left empty is dropped.
    void removeSelection(ANNOTATION_ID id);

    // The steps of a batch; the caller holds the controller's mutex, has
    // made the selections concerned quiet and reports the batch itself.
    // selectAnnotation for each id in turn, all into one set (not -1);
    // objects[i] is ids[i]'s object.
    void selectAnnotations(const boost::shared_ptr<CScrivPageSelection>& selection,
        const std::vector<ANNOTATION_ID>& ids, const std::vector<CComPtr<IAnnotation4Base>>& objects,
        POINTER_ID pointer, SELECTION_ID set);
    // The selection of the set holding id, or null.
    boost::shared_ptr<CScrivPageSelection> selectionOf(ANNOTATION_ID id) const;
    // removeSelection(id) with the object already looked up (or null).
    void takeOut(ANNOTATION_ID id, IAnnotation4Base* object);

    // The next set id; marquees and new sets share the counter.
    SELECTION_ID newSelectionId();

private:
    friend class CScrivPageController;

    void dropSetFromIndexes(SELECTION_ID set);

    // Hashed: every object selected or let go enters or leaves it.
    std::unordered_map<ANNOTATION_ID, SELECTION_ID> m_annotationSets;
    std::map<INPUT_ID, std::set<SELECTION_ID>> m_inputSets;
    std::map<POINTER_ID, std::set<SELECTION_ID>> m_pointerSets;
    std::map<SELECTION_ID, boost::shared_ptr<CScrivPageSelection>> m_setSelections;
    std::set<SELECTION_ID> m_marqueeSets;
    int32_t m_lastSelectionId = -1;
    std::recursive_mutex m_mutex;
    std::recursive_mutex* m_controllerMutex;
};
