#include "CAnnotationsOrderedBit.h"

#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CScrivPageController.h"
#include "CScrivletDocument.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IScrivPageController.h"
#include "IScrivPageSelection.h"

namespace {

bool OrderedBitContains(const CAtlArray<ANNOTATION_ID>& ids, ANNOTATION_ID id)
{
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        if (ids[i] == id)
            return true;
    }
    return false;
}

} // namespace

CAnnotationsOrderedBit::CAnnotationsOrderedBit(CScrivletDocument* document,
    const boost::shared_ptr<IScrivPageController>& controller, const CAtlArray<ANNOTATION_ID>& before,
    const CAtlArray<ANNOTATION_ID>& after, const CAtlArray<ANNOTATION_ID>& moved, tagUNDOREDOTYPE type)
    : CUndoBitOnOnePage(controller, moved)
    , m_document(document)
{
    m_before.Copy(before);
    m_after.Copy(after);
    for (size_t i = 0; i < after.GetCount(); ++i) {
        if (!OrderedBitContains(before, after[i]))
            m_brought.Add(after[i]);
    }
    if (type == UNDOREDO_GROUP && document)
        FindGroupObjects(document, moved);
    m_annIds.insert(m_groupAnnIds.begin(), m_groupAnnIds.end());
}

CAnnotationsOrderedBit::~CAnnotationsOrderedBit() = default;

void CAnnotationsOrderedBit::FindGroupObjects(
    CScrivletDocument* document, const CAtlArray<ANNOTATION_ID>& moved)
{
    if (m_before.GetCount() == m_after.GetCount())
        return;
    // The shorter order holds the group objects in place of their members.
    const CAtlArray<ANNOTATION_ID>& order = m_after.GetCount() < m_before.GetCount() ? m_after : m_before;
    for (size_t i = 0; i < order.GetCount(); ++i) {
        const CComPtr<IAnnotation4Base> object = document->FindAnnotation(order[i]);
        if (!object || !CAnnotationManipulator::IsCollectionAnnotation(object.p))
            continue;
        CComPtr<IAnnotation4List> list;
        if (FAILED(object->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p))) || !list)
            continue;
        // A group without members says nothing about the grouping.
        if (list->GetCount() == 0)
            continue;
        const CComPtr<IAnnotation4Base> first = list->GetSubAnnotationByIndex(0);
        if (!first)
            continue;
        if (OrderedBitContains(moved, GetAnnotationIDForAnn(first.p)))
            m_groupAnnIds.insert(order[i]);
    }
}

bool CAnnotationsOrderedBit::Undo()
{
    if (!m_controller)
        return false;
    // The whole order as the undo finds it is what the next redo puts
    // back: merging the recorded one with objects that came or went since
    // would put them elsewhere.
    CAtlArray<ANNOTATION_ID> found;
    m_controller->MergeForegroundAnnotations(CAtlArray<ANNOTATION_ID>(), found);
    Reorder(m_after, m_before);
    m_after.Copy(found);
    return true;
}

bool CAnnotationsOrderedBit::Redo()
{
    if (m_before.IsEmpty())
        return true;
    if (!m_controller)
        return false;
    CAtlArray<ANNOTATION_ID> found;
    m_controller->MergeForegroundAnnotations(CAtlArray<ANNOTATION_ID>(), found);
    // What left the page since the undo stays off it: only what the change
    // itself brought (a group made) comes with the order.
    CAtlArray<ANNOTATION_ID> order;
    for (size_t i = 0; i < m_after.GetCount(); ++i) {
        if (OrderedBitContains(found, m_after[i]) || OrderedBitContains(m_brought, m_after[i]))
            order.Add(m_after[i]);
    }
    Reorder(m_before, order);
    m_before.Copy(found);
    return true;
}

void CAnnotationsOrderedBit::Reorder(
    const CAtlArray<ANNOTATION_ID>& from, const CAtlArray<ANNOTATION_ID>& target)
{
    CAtlArray<ANNOTATION_ID> order;
    order.Copy(target);
    const boost::shared_ptr<IScrivPageSelection> everyone = m_controller->GetAllUsersPageSelection();
    for (size_t i = 0; i < from.GetCount(); ++i) {
        if (everyone && !OrderedBitContains(target, from[i]))
            everyone->RemoveSelection(from[i], SELECTION_ID());
    }
    m_controller->MergeForegroundAnnotations(from, order);
    m_controller->PutAnnotationOrder(order);
    if (!m_document)
        return;
    // An object given a new id where it stands (a question choice conversion
    // keeps the object) is listed again under the id it had: it takes that
    // id back, so that the page and the object name it alike.
    for (size_t i = 0; i < order.GetCount(); ++i) {
        const CComPtr<IAnnotation4Base> object = m_document->FindAnnotation(order[i]);
        CLongProp own(PROPERTYID(7), -1);
        if (object && SUCCEEDED(object->GetProperty(&own)) && ANNOTATION_ID(own.m_Value) != order[i])
            m_controller->SubstituteAnnotation(order[i], object);
    }
}
