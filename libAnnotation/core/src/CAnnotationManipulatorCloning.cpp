// Copies with new ids, and tying freshly loaded or pasted sets together again
// by the ids saved in them.

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IAnnotationConnection.h"
#include "IAnnotationConnectionEndPoint.h"
#include "ManipulatorQueries.h"

namespace {

using manipulatorqueries::Connector;
using manipulatorqueries::EndPoint;
using manipulatorqueries::Query;

// Empty for an object that is not a 2D graph, which the callers use as their test.
CComPtr<IAnnotation4Graph2D> Graph(IAnnotation4Base* object)
{
    return Query<IAnnotation4Graph2D>(object, UUID_IAnnotation4Graph2D);
}

CAtlString IdOf(IAnnotation4Base* object)
{
    CStringProp id(PROPERTYID(71));
    if (object)
        object->GetProperty(&id);
    return id.m_Value;
}

IAnnotation4Graph2D::LabelType_t Slot(int value)
{
    IAnnotation4Graph2D::LabelType_t slot;
    slot.value = value;
    return slot;
}

// Compares object pointers, not ids, so a copy carrying the same id does not count.
bool CloningContains(const CAnnotationArray& objects, IAnnotation4Base* object)
{
    for (size_t i = 0; i < objects.GetCount(); ++i)
        if (objects[i].p == object)
            return true;
    return false;
}

// Skips whatever is not a graph, so a mixed array can be passed. A graph that was added twice is
// assessed twice.
void AssessAll(const CAnnotationArray& graphs)
{
    for (size_t i = 0; i < graphs.GetCount(); ++i)
        if (CComPtr<IAnnotation4Graph2D> graph = Graph(graphs[i]))
            graph->AssessOrphanDataSets();
}

} // namespace

CComPtr<IAnnotation4Base> CAnnotationManipulator::CopyThroughXml(
    IAnnotation4Base* source, ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> copy;
    CAtlStringA text;
    if (FAILED(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(source, text, XSAVE_DEFAULT)))
        return {};
    IAnnotation4Base* made = nullptr;
    const HRESULT read
        = CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.GetString(), workingSet, &made, false);
    // Attached before the result is checked, so an object handed back along with a failure is
    // still released.
    copy.Attach(made);
    if (FAILED(read) || !copy)
        return {};
    return copy;
}

CComPtr<IAnnotation4Base> CAnnotationManipulator::CloneAnnotation(
    IAnnotation4Base* source, ITempFileManager* workingSet)
{
    if (!source)
        return {};
    // A kind that can be copied without its text is; the rest is written
    // and read back.
    CComPtr<IAnnotation4Base> copy = CopyAnnotationObject(source, workingSet);
    if (!copy)
        copy = CopyThroughXml(source, workingSet);
    if (!copy)
        return {};
    // For a parent this renews only its own id; the children get theirs when they are cloned in
    // the loop below.
    GenerateGUIDs(copy);

    CComPtr<IAnnotation4Parent> sourceParent = MakeParent(source);
    if (!sourceParent)
        return copy;
    CComPtr<IAnnotation4Parent> copyParent = MakeParent(copy);
    CComPtr<IAnnotation4Graph2D> sourceGraph = Graph(source);
    CComPtr<IAnnotation4Graph2D> copyGraph = Graph(copy);
    // The children read from the text carry the source's ids: they are
    // replaced by copies made one by one.
    if (copyGraph)
        for (int slot = 0; slot < 3; ++slot)
            copyGraph->SetLabel(CComPtr<IAnnotation4Base>(), Slot(slot));
    if (copyParent)
        copyParent->RemoveAll();
    // Walks the source, not the copy, whose own children have just been taken out. Each child is
    // cloned by the same function, so nested parents are rebuilt at every depth and the children
    // keep their order.
    for (unsigned int i = 0; i < sourceParent->GetCount(); ++i) {
        CComPtr<IAnnotation4Base> child = sourceParent->GetSubAnnotationByIndex(i);
        CComPtr<IAnnotation4Base> childCopy = CloneAnnotation(child, workingSet);
        // The source graph is asked about the source's child, as it does not know the copy. A slot
        // other than -1 puts the copy into the same label slot; -1 means an ordinary child, added
        // at the end.
        const int slot = sourceGraph && copyGraph ? sourceGraph->GetLabelType(child) : -1;
        if (slot != -1)
            copyGraph->SetLabel(childCopy, Slot(slot));
        else if (copyParent)
            copyParent->InsertAnnotation(childCopy, -1);
    }
    return copy;
}

void CAnnotationManipulator::GenerateGUIDs(IAnnotation4Base* object)
{
    if (!object)
        return;
    object->GenerateGUID();
    // The walk goes down through plain collections only. A parent keeps its children's ids
    // unchanged here, because CloneAnnotation replaces those children with clones that have ids of
    // their own.
    if (!IsCollectionAnnotation(object) || IsParentAnnotation(object))
        return;
    CComPtr<IAnnotation4List> list = MakeList(object);
    if (!list)
        return;
    for (unsigned int i = 0; i < list->GetCount(); ++i)
        GenerateGUIDs(list->GetSubAnnotationByIndex(i));
}

// Works in two passes over the whole set. The labels of all graphs are placed first, so that the
// second pass knows which objects to keep out of the child lists. Saved ids are looked up through
// the loaded id of each object, not through the id that IdOf reads.
void CAnnotationManipulator::FixUpParentAssociations(CAnnotationArray& objects)
{
    CAnnotationArray labels;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        CComPtr<IAnnotation4Graph2D> graph = Graph(objects[i]);
        if (!graph)
            continue;
        for (int slot = 0; slot < 3; ++slot) {
            const CAtlString id = graph->GetLabelGuid(Slot(slot));
            if (id.IsEmpty())
                continue;
            if (CComPtr<IAnnotation4Base> found = GetAnnotationFromListbyGuid(id, objects)) {
                graph->SetLabel(found, Slot(slot));
                // A graph refuses what cannot be a label; it may still be a
                // child.
                if (graph->GetLabel(Slot(slot)).p == found.p)
                    labels.Add(found);
            }
        }
    }
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        CComPtr<IAnnotation4Parent> parent = MakeParent(objects[i]);
        if (!parent)
            continue;
        CAtlArray<CAtlString> ids;
        parent->GetChildGUIDList(ids);
        for (size_t k = 0; k < ids.GetCount(); ++k) {
            CComPtr<IAnnotation4Base> found = GetAnnotationFromListbyGuid(ids[k], objects);
            // A label goes into its slot only, not among the children too.
            if (found && !CloningContains(labels, found))
                parent->InsertAnnotation(found, -1);
        }
    }
}

// Joins each connector to the two objects its saved ids name, if both are in the set. A connector
// with only one end present is not joined, but a graph at that end is still assessed.
void CAnnotationManipulator::FixUpConnections(CAnnotationArray& objects)
{
    CAnnotationArray touched;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!IsConnectionAnnotation(object))
            continue;
        CAtlString firstId, secondId;
        if (!GetConnectionGuids(object, firstId, secondId))
            continue;
        CComPtr<IAnnotation4Base> first = GetAnnotationFromListbyGuid(firstId, objects);
        CComPtr<IAnnotation4Base> second = GetAnnotationFromListbyGuid(secondId, objects);
        // A pair that is already connected is left alone, so it is not joined a second time.
        if (first && second && !IsConnectedTo(first, second)) {
            if (CComPtr<IAnnotationConnection> connector = Connector(object)) {
                // An end that cannot be connected (another connector, say)
                // leaves the connector loose and disabled.
                if (SUCCEEDED(connector->Connect(first, firstId, second, secondId)))
                    EnableConnection(object);
            }
        }
        if (first && Is2DGraphAnnotation(first))
            touched.Add(first);
        if (second && Is2DGraphAnnotation(second))
            touched.Add(second);
    }
    // Waits until all connectors have been handled, so that a graph is not assessed while a
    // connector later in the array is still to be joined.
    AssessAll(touched);
}

// Tells both ends of each connector which id their partner has now. If the connector saved A and
// B, and those objects now have the ids C and D, the first end replaces B with D and the second
// replaces A with C.
void CAnnotationManipulator::RegenerateDataConnections(CAnnotationArray& objects)
{
    CAnnotationArray touched;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!IsConnectionAnnotation(object))
            continue;
        CAtlString firstId, secondId;
        if (!GetConnectionGuids(object, firstId, secondId))
            continue;
        CComPtr<IAnnotation4Base> first = GetAnnotationFromListbyGuid(firstId, objects);
        CComPtr<IAnnotation4Base> second = GetAnnotationFromListbyGuid(secondId, objects);
        // Both ends are needed, since each one is given the current id of the other.
        if (!first || !second)
            continue;
        if (CComPtr<IAnnotationConnectionEndPoint> end = EndPoint(first))
            end->SetDataGuid(secondId, IdOf(second));
        if (CComPtr<IAnnotationConnectionEndPoint> end = EndPoint(second))
            end->SetDataGuid(firstId, IdOf(first));
        if (Is2DGraphAnnotation(first))
            touched.Add(first);
        if (Is2DGraphAnnotation(second))
            touched.Add(second);
    }
    AssessAll(touched);
    // Also reaches the graphs that no connector in the set leads to.
    AssessAll(objects);
}

// Gives newObject a connection to each partner of oldObject. The old connectors are only collected
// in removed, not disconnected here, and those that join the new object are collected in added.
// Nothing happens unless both objects can be end points and the old one is connected.
void CAnnotationManipulator::PropagateConnections(IAnnotation4Base* oldObject, IAnnotation4Base* newObject,
    CAnnotationArray& removed, CAnnotationArray& added)
{
    if (!IsConnectionEndPoint(oldObject) || !IsConnectionEndPoint(newObject) || !IsConnected(oldObject))
        return;
    CComPtr<IAnnotationConnectionEndPoint> oldEnd = EndPoint(oldObject);
    CComPtr<IAnnotationConnectionEndPoint> newEnd = EndPoint(newObject);
    if (!oldEnd || !newEnd)
        return;
    const CAtlString oldId = IdOf(oldObject);
    const CAtlString newId = IdOf(newObject);
    CAnnotationArray partners;
    oldEnd->GetEndPoints(partners, false);
    for (size_t i = 0; i < partners.GetCount(); ++i) {
        IAnnotation4Base* partner = partners[i];
        if (CComPtr<IAnnotation4Base> old = oldEnd->GetConnection(partner, false))
            removed.Add(old);
        CComPtr<IAnnotationConnectionEndPoint> partnerEnd = EndPoint(partner);
        CComPtr<IAnnotation4Base> joined;
        // Either side may be the one that knows of a link, so both are asked. An existing
        // connector is reused, and a new one is made only if neither side reports a link.
        if (newEnd->IsConnectedTo(partner, true)
            || (partnerEnd && partnerEnd->IsConnectedTo(newObject, true)))
            joined = newEnd->GetConnection(partner, true);
        else
            joined = Connect(newObject, partner);
        if (joined)
            added.Add(joined);
        // Runs whether or not a connector was obtained, so the partner's data follows the object
        // to its new id in either case.
        if (partnerEnd)
            partnerEnd->SetDataGuid(oldId, newId);
    }
}

// Disconnects the connectors of from and collects the objects at their far ends in others. Nothing
// is joined again here: the caller has to connect those objects to whatever takes the place of
// from.
void CAnnotationManipulator::MoveConnections(
    IAnnotation4Base* from, IAnnotation4Base*, CAnnotationArray& others)
{
    CComPtr<IAnnotationConnectionEndPoint> end = EndPoint(from);
    if (!end)
        return;
    CAnnotationArray connectors;
    end->GetConnections(connectors, false);
    for (size_t i = 0; i < connectors.GetCount(); ++i) {
        CComPtr<IAnnotationConnection> connector
            = Query<IAnnotationConnection>(connectors[i], UUID_IAnnotationConnection);
        if (!connector)
            continue;
        CAnnotationArray ends;
        // The ends are read into a local array first, because Disconnect is called while the loop
        // is still going through them.
        connector->GetEndPoints(ends, false);
        for (size_t k = 0; k < ends.GetCount(); ++k) {
            // Passes over empty ends and from itself, so a connector with no other end is not
            // disconnected.
            if (!ends[k] || ends[k].p == from)
                continue;
            others.Add(ends[k]);
            connector->Disconnect();
        }
    }
}
