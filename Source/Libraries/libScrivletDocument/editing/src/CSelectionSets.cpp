#include "CSelectionSets.h"

CSelectionSets::CSelectionSets()
{
    // not built yet
}

CSelectionSets::~CSelectionSets() = default;

INPUT_ID CSelectionSets::getInputId(POINTER_ID pointer, InputType::Enumeration type)
{
    // not built yet
    return {};
}

void CSelectionSets::selectAnnotation(const boost::shared_ptr<CScrivPageSelection>& selection,
    ANNOTATION_ID id, POINTER_ID pointer, SELECTION_ID set)
{
    // not built yet
}

void CSelectionSets::updateSelectionSetMaps(
    ANNOTATION_ID id, INPUT_ID input, POINTER_ID pointer, SELECTION_ID set)
{
    // not built yet
}

void CSelectionSets::removeSelection(SELECTION_ID set)
{
    // not built yet
}

void CSelectionSets::removeSelection(ANNOTATION_ID id)
{
    // not built yet
}
