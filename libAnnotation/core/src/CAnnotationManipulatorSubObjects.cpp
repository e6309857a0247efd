// Questions about what an object holds, answered by walking its children.
// Every walk reads the child count again before each step, so a list that
// shrinks under a caller's feet ends the walk instead of reading past it.

#include "CAnnotationManipulator.h"
#include "CFakeAnnotation4List.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Table.h"

namespace {

// Lets one recursive walk serve several questions: the CollectionHas functions pass a static
// predicate of CAnnotationManipulator by address. The walk drops null children first, so a test is
// not handed null.
typedef bool (*SubObjectsKindTest)(IAnnotation4Base*);

// A group holding, at any depth of nested groups, an object passing test.
bool SubObjectsGroupHas(IAnnotation4Base* object, SubObjectsKindTest test)
{
    // An object that is no collection answers false here even if it would pass test. That ends the
    // recursion at the leaves, and it is why HasMathToolAnnotation tests the object itself first.
    if (!CAnnotationManipulator::IsCollectionAnnotation(object))
        return false;
    CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(object);
    if (!list)
        return false;
    for (unsigned int i = 0; i < list->GetCount(); ++i) {
        CComPtr<IAnnotation4Base> child = list->GetSubAnnotationByIndex(i);
        if (!child)
            continue;
        if (test(child) || SubObjectsGroupHas(child, test))
            return true;
    }
    return false;
}

} // namespace

// Replaces the caller's list only when object yields a table. Otherwise list keeps what it held,
// so a caller must not read an old list as the cells.
void CAnnotationManipulator::GetSubAnnotationInTable(
    IAnnotation4Base* object, CComPtr<IAnnotation4List>& list)
{
    CComPtr<IAnnotation4Table> table = MakeTable(object);
    if (!table)
        return;
    CComPtr<IAnnotation4List> cells;
    cells.Attach(new CFakeAnnotation4List);
    // A borrowed pointer without a reference of its own; cells keeps the list alive during the
    // query, and the result is taken from cells, not from raw.
    IAnnotation4List* raw = cells;
    table->QuerySubAnnotations(&raw);
    list = cells;
}

// Flattens a group depth first into its leaves: a group of A and a nested group of B and C adds A,
// B, C and neither group. An empty group adds nothing. skipSelf matters only when the first object
// is no group, since the recursion passes false.
void CAnnotationManipulator::QueryAllSubAnnotations(
    IAnnotation4Base* object, CComPtr<IAnnotation4List>& list, bool skipSelf)
{
    if (!object || !list)
        return;
    if (CComPtr<IAnnotation4List> children = MakeList(object)) {
        for (unsigned int i = 0; i < children->GetCount(); ++i) {
            CComPtr<IAnnotation4Base> child = children->GetSubAnnotationByIndex(i);
            if (child)
                QueryAllSubAnnotations(child, list, false);
        }
        return;
    }
    if (!skipSelf)
        list->InsertAnnotation(object, -1);
}

// Looks at direct children only, unlike the CollectionHas walks: a connected object inside a
// nested group does not count.
bool CAnnotationManipulator::HasConnection(IAnnotation4Base* object)
{
    if (!IsCollectionAnnotation(object))
        return false;
    CComPtr<IAnnotation4List> list = MakeList(object);
    if (!list)
        return false;
    for (unsigned int i = 0; i < list->GetCount(); ++i) {
        CComPtr<IAnnotation4Base> child = list->GetSubAnnotationByIndex(i);
        if (child && IsConnected(child))
            return true;
    }
    return false;
}

bool CAnnotationManipulator::CollectionHasMathToolAnnotations(IAnnotation4Base* object)
{
    return SubObjectsGroupHas(object, &CAnnotationManipulator::IsMathToolAnnotation);
}

bool CAnnotationManipulator::CollectionHasTextAnnotations(IAnnotation4Base* object)
{
    return SubObjectsGroupHas(object, &CAnnotationManipulator::IsTextAnnotation);
}

bool CAnnotationManipulator::CollectionHasFlashOrVideoAnnotations(IAnnotation4Base* object)
{
    return SubObjectsGroupHas(object, &CAnnotationManipulator::IsFlashOrVideoAnnotation);
}

bool CAnnotationManipulator::HasMathToolAnnotation(IAnnotation4Base* object)
{
    return IsMathToolAnnotation(object) || CollectionHasMathToolAnnotations(object);
}

bool CAnnotationManipulator::HasFlashOrVideoAnnotation(IAnnotation4Base* object)
{
    return IsFlashOrVideoAnnotation(object) || CollectionHasFlashOrVideoAnnotations(object);
}
