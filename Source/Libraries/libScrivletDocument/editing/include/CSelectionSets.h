#pragma once

// The selection sets of one page, by object, input and pointer.

#include "LessonDeclarations.h"

class CSelectionSets {
public:
    CSelectionSets();
    ~CSelectionSets();

    CSelectionSets(const CSelectionSets&) = delete;
    CSelectionSets& operator=(const CSelectionSets&) = delete;

    INPUT_ID getInputId(POINTER_ID pointer, InputType::Enumeration type);
    void selectAnnotation(const boost::shared_ptr<CScrivPageSelection>& selection, ANNOTATION_ID id,
        POINTER_ID pointer, SELECTION_ID set);
    void updateSelectionSetMaps(ANNOTATION_ID id, INPUT_ID input, POINTER_ID pointer, SELECTION_ID set);
    void removeSelection(SELECTION_ID set);
    void removeSelection(ANNOTATION_ID id);
};
