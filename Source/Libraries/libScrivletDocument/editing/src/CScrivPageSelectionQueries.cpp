// What a selection holds: the questions menus, toolbars and the commands ask
// before acting. Nothing here changes the selection or the page.

#include "CScrivPageSelection.h"

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CScrivPageController.h"
#include "CSelectionLock.h"
#include "CStringProp.h"
#include "IAnnotation3D.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Table.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"

namespace {

// The count is asked again for every index: a command run from a listener
// may shrink the set while a walk is under way. Objects the page no longer
// knows are passed over.
template <class Test> bool PageQueryAny(IScrivPageSelection* selection, Test test)
{
    for (unsigned i = 0; i < selection->GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = selection->GetAt(i);
        if (object && test(object.p))
            return true;
    }
    return false;
}

// Nothing to test means yes: an empty selection, or one whose objects the page no longer knows,
// gives true here and false in PageQueryAny. The IsOnly and IsNo queries built on it inherit that,
// so a caller that needs at least one object has to ask GetCount as well.
template <class Test> bool PageQueryAll(IScrivPageSelection* selection, Test test)
{
    for (unsigned i = 0; i < selection->GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = selection->GetAt(i);
        if (object && !test(object.p))
            return false;
    }
    return true;
}

bool PageQueryIsType(IAnnotation4Base* object, int type)
{
    return int(object->GetAnnotationType()) == type;
}

bool PageQueryIsQuestionPart(IAnnotation4Base* object)
{
    return CAnnotationManipulator::IsTeacherEditableDecoratedTextAnnotation(object)
        || CAnnotationManipulator::IsStudentEditableDecoratedTextAnnotation(object);
}

// Asks for the interface rather than the type, so the answer does not depend on ANNOTATION_3D.
// QueryInterface writes straight into the empty smart pointer, which then owns the reference and
// releases it on return.
bool PageQueryIs3D(IAnnotation4Base* object)
{
    CComPtr<IAnnotation3D> model;
    object->QueryInterface(UUID_IAnnotation3D, reinterpret_cast<void**>(&model.p));
    return model != nullptr;
}

bool PageQueryIsAnimatedPicture(IAnnotation4Base* object)
{
    CBoolProp animated(PROPERTYID(36), false);
    // Only S_OK will do: any other result, even another success code, counts as not animated.
    return object->GetProperty(&animated) == S_OK && animated.m_Value;
}

// A token or target in one property, and the launch area in another that
// says the whole object launches it.
bool PageQueryLaunchesOnTouch(IAnnotation4Base* object, int textCode, int areaCode)
{
    CStringProp text { PROPERTYID(textCode) };
    if (object->GetProperty(&text) != S_OK || text.m_Value.IsEmpty())
        return false;
    // Only the text read has to succeed. The area is judged by its value alone, and 1 is the one
    // value that passes.
    CLongProp area(PROPERTYID(areaCode), 0);
    object->GetProperty(&area);
    return area.m_Value == 1;
}

bool PageQueryIsPolygon(IAnnotation4Base* object)
{
    // The record starts at 10, which is neither of the two accepted kinds, so an object that
    // leaves it untouched is no polygon.
    CLongProp kind(PROPERTYID(148), 10);
    object->GetProperty(&kind);
    return kind.m_Value == 3 || kind.m_Value == 9;
}

// False as well when the flags cannot be read.
bool PageQueryLockMatches(IAnnotation4Base* object, int mask, bool exact)
{
    CLongProp flags(PROPERTYID(5), 0);
    if (object->GetProperty(&flags) != S_OK)
        return false;
    // Exact wants the flags equal to the mask, otherwise one shared bit is enough. With mask 30,
    // flags 18 give 18 & 30 = 18, a match, but fail the exact test. A mask of 0 matches exactly
    // those objects with no flags set, and never matches in the loose form.
    return exact ? flags.m_Value == mask : (flags.m_Value & mask) > 0;
}

} // namespace

bool CScrivPageSelection::HasRasterImageAnnotations()
{
    return PageQueryAny(
        this, [](IAnnotation4Base* o) { return CAnnotationManipulator::IsRasterImageAnnotation(o); });
}

bool CScrivPageSelection::HasLearningObjectAnns()
{
    return PageQueryAny(
        this, [](IAnnotation4Base* o) { return CAnnotationManipulator::IsLearningObjectAnnotation(o); });
}

bool CScrivPageSelection::HasDownloadAnns()
{
    return PageQueryAny(
        this, [](IAnnotation4Base* o) { return CAnnotationManipulator::IsDownloadAnnotation(o); });
}

// Being connected is the whole test here, while CanDisconnect also requires IsConnectionEndPoint
// of its object.
bool CScrivPageSelection::HasConnectionEndPoint()
{
    return PageQueryAny(this, [](IAnnotation4Base* o) { return CAnnotationManipulator::IsConnected(o); });
}

bool CScrivPageSelection::HasConnection()
{
    return PageQueryAny(
        this, [](IAnnotation4Base* o) { return CAnnotationManipulator::IsConnectionAnnotation(o); });
}

bool CScrivPageSelection::HasMathToolAnnotation()
{
    return PageQueryAny(
        this, [](IAnnotation4Base* o) { return CAnnotationManipulator::HasMathToolAnnotation(o); });
}

bool CScrivPageSelection::HasFlashOrVideoAnnotations()
{
    return PageQueryAny(
        this, [](IAnnotation4Base* o) { return CAnnotationManipulator::IsFlashOrVideoAnnotation(o); });
}

bool CScrivPageSelection::HasFlashAnnotationsOrPanel()
{
    // Despite the name a Flash panel alone does not count.
    return PageQueryAny(this, [](IAnnotation4Base* o) { return PageQueryIsType(o, ANNOTATION_FLASH); });
}

bool CScrivPageSelection::HasVideoAnnotations()
{
    return PageQueryAny(this, [](IAnnotation4Base* o) { return PageQueryIsType(o, ANNOTATION_VIDEO); });
}

// Compares the type, whereas IsNo3DAnn asks for the interface, so neither is written as the
// negation of the other.
bool CScrivPageSelection::Has3DAnnotation()
{
    return PageQueryAny(this, [](IAnnotation4Base* o) { return PageQueryIsType(o, ANNOTATION_3D); });
}

bool CScrivPageSelection::HasTableAnnotation()
{
    // Graph tables count as tables too, the same pair of types that GetSelectedTextAnnotations
    // lets through.
    return PageQueryAny(this, [](IAnnotation4Base* o) {
        return PageQueryIsType(o, ANNOTATION_TABLE) || PageQueryIsType(o, ANNOTATION_GRAPHTABLE);
    });
}

// One group that is not locked under mask 16 is enough, whatever else is selected. CanUngroup
// rests on this, so changing the test also changes when ungrouping is offered.
bool CScrivPageSelection::HasGroupedItems()
{
    return PageQueryAny(this, [](IAnnotation4Base* o) {
        return !CAnnotationManipulator::IsLockedAnnotation(o, 16)
            && PageQueryIsType(o, ANNOTATION_COLLECTION);
    });
}

bool CScrivPageSelection::HasQuestionPartAnns()
{
    return PageQueryAny(this, PageQueryIsQuestionPart);
}

bool CScrivPageSelection::IsShapeDivisionAllowed()
{
    return PageQueryAny(this, [](IAnnotation4Base* o) { return o->IsShapeDivisionAllowed(); });
}

bool CScrivPageSelection::IsVertexDisplayAllowed()
{
    return PageQueryAny(this, [](IAnnotation4Base* o) { return o->IsVertexDisplayAllowed(); });
}

bool CScrivPageSelection::CanDisguiseSelection()
{
    return PageQueryAny(this, [](IAnnotation4Base* o) { return o->CanDisguise(); });
}

bool CScrivPageSelection::IsDisguisedSelection()
{
    return PageQueryAny(this, [](IAnnotation4Base* o) { return o->IsDisguised(); });
}

bool CScrivPageSelection::HasSoundAndObjectLaunchAnns()
{
    // The first number is the property that holds the text, the second the one that holds the
    // launch area. The two must stay a pair, as must 9 and 11 in the link query.
    return PageQueryAny(this, [](IAnnotation4Base* o) { return PageQueryLaunchesOnTouch(o, 12, 13); });
}

bool CScrivPageSelection::HasLinkAndObjectLaunchAnns()
{
    return PageQueryAny(this, [](IAnnotation4Base* o) { return PageQueryLaunchesOnTouch(o, 9, 11); });
}

bool CScrivPageSelection::HasThemeTextAnnotation()
{
    // Off a theme design page the answer is no without a look at the selection, even if an object
    // carries the property.
    if (!m_model || !m_model->IsThemeDesignPage())
        return false;
    return PageQueryAny(this, [](IAnnotation4Base* o) {
        CBoolProp themeText(PROPERTYID(90), false);
        return PageQueryIsType(o, ANNOTATION_TEXT) && o->GetProperty(&themeText) == S_OK && themeText.m_Value;
    });
}

bool CScrivPageSelection::IsOnlyFlashAnns()
{
    return PageQueryAll(this, [](IAnnotation4Base* o) { return PageQueryIsType(o, ANNOTATION_FLASH); });
}

bool CScrivPageSelection::IsOnlyVideoAnns()
{
    return PageQueryAll(this, [](IAnnotation4Base* o) { return PageQueryIsType(o, ANNOTATION_VIDEO); });
}

bool CScrivPageSelection::IsOnly3DAnns()
{
    return PageQueryAll(this, [](IAnnotation4Base* o) { return PageQueryIsType(o, ANNOTATION_3D); });
}

bool CScrivPageSelection::IsNo3DAnn()
{
    return PageQueryAll(this, [](IAnnotation4Base* o) { return !PageQueryIs3D(o); });
}

// Each object needs to pass just one of the four tests, so a mixed selection, say a video and a
// download object, still gives true.
bool CScrivPageSelection::IsOnlyNoPropertyAnns()
{
    return PageQueryAll(this, [](IAnnotation4Base* o) {
        return CAnnotationManipulator::IsFlashOrVideoAnnotation(o) || PageQueryIsAnimatedPicture(o)
            || CAnnotationManipulator::IsDownloadAnnotation(o)
            || CAnnotationManipulator::IsLearningObjectAnnotation(o);
    });
}

// The mask 30 is 2 + 4 + 8 + 16, so any one of those bits on any selected object, or on a held
// table, rules recognition out; flags of 1 alone do not, as 1 & 30 is 0. After that every object
// must be pen work and no question part. An empty selection with no held table passes.
bool CScrivPageSelection::CanRecognize()
{
    if (IsLockedSelection(30, false))
        return false;
    return PageQueryAll(this, [](IAnnotation4Base* o) {
        return CAnnotationManipulator::HasOnlyPenAnnotations(o) && !PageQueryIsQuestionPart(o);
    });
}

bool CScrivPageSelection::IsOnlyAnimatable3DAnn()
{
    if (GetCount() != 1)
        return false;
    // The one entry may still have no object behind it; the model pointer then stays null and the
    // answer is no.
    CComPtr<IAnnotation4Base> object = GetAt(0);
    CComPtr<IAnnotation3D> model;
    if (object)
        object->QueryInterface(UUID_IAnnotation3D, reinterpret_cast<void**>(&model.p));
    return model && model->IsAnimatable();
}

bool CScrivPageSelection::IsAnimatedGif(unsigned index)
{
    CComPtr<IAnnotation4Base> object = GetAt(index);
    return object && PageQueryIsAnimatedPicture(object);
}

// A negative index asks about the whole selection, any one polygon being enough; zero and up asks
// about that entry alone.
bool CScrivPageSelection::IsPolygonShapeSelected(int index)
{
    if (index < 0)
        return PageQueryAny(this, PageQueryIsPolygon);
    // Past the visible entries there is no object to be a polygon.
    CComPtr<IAnnotation4Base> object = GetAt(unsigned(index));
    return object && PageQueryIsPolygon(object);
}

// A held table answers for itself and the selected objects are then not asked. Without one, a
// single matching object gives true, in the exact form too.
bool CScrivPageSelection::IsLockedSelection(int mask, bool exact)
{
    CComPtr<IAnnotation4Base> table;
    {
        // The lock covers only the reading of m_table. The local pointer keeps a reference, so the
        // flags can be read after the lock is released.
        CSelectionLock controllerLock(ControllerMutex());
        if (m_table)
            table = CAnnotationManipulator::MakeBase(m_table);
    }
    if (table)
        return PageQueryLockMatches(table, mask, exact);
    return PageQueryAny(
        this, [mask, exact](IAnnotation4Base* o) { return PageQueryLockMatches(o, mask, exact); });
}

bool CScrivPageSelection::IsClonerSelection()
{
    // Differing values come back as the record's invalid value, false.
    CBoolProp cloner(PROPERTYID(6), false);
    return SUCCEEDED(GetSelectedItemsProperty(&cloner)) && cloner.m_Value;
}

bool CScrivPageSelection::CanMoveForward()
{
    // An index of -1 means no selected object has room to move up. Moving to the front is offered
    // under the same condition, so both commands go grey together.
    return GetCount() != 0 && IndexOfFirstSelectionNotTopMost() != -1;
}

bool CScrivPageSelection::CanMoveToFront()
{
    return CanMoveForward();
}

bool CScrivPageSelection::CanMoveBackward()
{
    return GetCount() != 0 && IndexOfFirstSelectionNotBottomMost() != -1;
}

bool CScrivPageSelection::CanMoveToBack()
{
    return CanMoveBackward();
}

bool CScrivPageSelection::CanGroup()
{
    // A connection must not be split between the group and the page.
    if (!WholeConnectionsInSelection())
        return false;
    // Only objects on the page count: one that went into a group since it
    // was selected is a member, and an object belongs to one group.
    int groupable = 0;
    // Walks from the last entry to the first: the test sees i before it is lowered, so three
    // entries are visited as 2, 1, 0 and an empty selection not at all.
    for (unsigned i = GetCount(); i-- > 0;) {
        CComPtr<IAnnotation4Base> object = GetAt(i);
        if (!object || CAnnotationManipulator::IsLockedAnnotation(object, 16)
            || !CAnnotationManipulator::CanGroupAnnotation(object))
            continue;
        CSelectionLock controllerLock(ControllerMutex());
        // The count goes up only for an object in the foreground list, since the increment comes
        // after that test. With two page objects and one group member selected, the member is
        // skipped and the second page object ends the walk with true.
        if (m_model && m_model->IsInForegroundList(GetAnnotationIDForAnn(object)) && ++groupable == 2)
            return true;
    }
    return false;
}

bool CScrivPageSelection::CanUngroup()
{
    return HasGroupedItems();
}

void CScrivPageSelection::GetSelectedTextAnnotations(CAtlArray<ANNOTATION_ID>& ids)
{
    // The caller's list is emptied first, unlike in GetSelectedAnnotationTypes, which adds to what
    // is there. Ids come out in selection order.
    ids.RemoveAll();
    for (unsigned i = 0; i < GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = GetAt(i);
        if (!object)
            continue;
        const int type = int(object->GetAnnotationType());
        // Tables count whatever their cells hold.
        if (type == ANNOTATION_TEXT || CAnnotationManipulator::IsQuestionTextAnnotation(object)
            || CAnnotationManipulator::IsChoiceOrSelectionAnnotation(object)
            || CAnnotationManipulator::CollectionHasTextAnnotations(object) || type == ANNOTATION_TABLE
            || type == ANNOTATION_GRAPHTABLE)
            ids.Add(GetAnnotationIDForAnn(object));
    }
}

// Narrows the list from GetSelectedTextAnnotations: a plain table alone gives false, a table and a
// text object give true. Each id is looked up again, so an object that has gone in the meantime
// does not count.
bool CScrivPageSelection::HasTextAnnotations()
{
    CAtlArray<ANNOTATION_ID> ids;
    GetSelectedTextAnnotations(ids);
    CSelectionLock controllerLock(ControllerMutex());
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = m_model ? m_model->FindInMasterList(ids[i]) : nullptr;
        // A plain table may hold no text at all; a graph table always does.
        if (object && !PageQueryIsType(object, ANNOTATION_TABLE))
            return true;
    }
    return false;
}

// Adds one type per object without removing repeats: two text objects add ANNOTATION_TEXT twice.
void CScrivPageSelection::GetSelectedAnnotationTypes(CAtlArray<ANNOTATION_TYPE>& types)
{
    for (unsigned i = 0; i < GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = GetAt(i);
        if (object)
            types.Add(object->GetAnnotationType());
    }
    if (GetCount() != 0)
        return;
    // Cells of a held table stand for the table.
    CSelectionLock controllerLock(ControllerMutex());
    // However many cells are selected, the table adds one entry, and only when the selection
    // itself is empty.
    if (m_table && m_table->GetSelCount() >= 1)
        types.Add(ANNOTATION_TYPE(ANNOTATION_TABLE));
}

// Takes the first match in selection order and gives an empty pointer when there is none, so the
// result must be tested before use.
CComPtr<IAnnotation4Base> CScrivPageSelection::GetFirstSelectedTextAnnotations()
{
    for (unsigned i = 0; i < GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = GetAt(i);
        if (object && CAnnotationManipulator::IsTextAnnotation(object))
            return object;
    }
    return {};
}

bool CScrivPageSelection::HasUnsupportedQuestionPartAnns()
{
    // Needs a selection and a page whose question is not supported. Only then is the document
    // asked whether any of the selected ids belongs to that question.
    if (GetCount() == 0 || !m_model || !m_document || !m_model->HasQuestion()
        || m_model->IsQuestionSupported())
        return false;
    CAtlArray<ANNOTATION_ID> ids;
    GetSelection(ids);
    return m_document->HasQuestionRelatedAnnotation(ids, m_model->GetUniquePageID());
}

bool CScrivPageSelection::CanDeleteQuestionParts()
{
    return !HasUnsupportedQuestionPartAnns();
}

// Stricter than deleting: question text and short answer or numeric input objects block
// duplication even where the question is supported. One such object among many is enough.
bool CScrivPageSelection::CanDuplicateQuestionParts()
{
    if (HasUnsupportedQuestionPartAnns())
        return false;
    return !PageQueryAny(this, [](IAnnotation4Base* o) {
        return CAnnotationManipulator::IsQuestionTextAnnotation(o)
            || CAnnotationManipulator::IsShortAnswerOrNumericInputAnnotation(o);
    });
}

bool CScrivPageSelection::IsSafeToCopy()
{
    return true;
}
