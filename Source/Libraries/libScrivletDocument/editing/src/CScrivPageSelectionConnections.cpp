// The selection commands that make or take away objects: connecting and
// disconnecting end points, keeping connection objects with their ends,
// duplicating the selection and deleting it.

#include "CScrivPageSelection.h"

#include "CAnnotationManipulator.h"
#include "CColorProp.h"
#include "CCustomPropertyFilesScope.h"
#include "COrvanFeatureEnabler.h"
#include "CScrivPageController.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletNotifier.h"
#include "CScrivletRdf.h"
#include "CSelectionLock.h"
#include "CStringProp.h"
#include "CToolManager.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Parent.h"
#include "IAnnotation4Table.h"
#include "IDocumentUIState.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"
#include "ITempFileManager.h"

#include <map>
#include <vector>

namespace {

const ANNOTATION_ID kSelectionConnectionsNoId = 0xFFFFFFFFu;
// How far a copy lands right of and below its source.
const float kSelectionConnectionsCloneOffset = 30.0f;

CAtlString SelectionConnectionsGuid(IAnnotation4Base* object)
{
    CStringProp guid(PROPERTYID(71));
    if (object)
        object->GetProperty(&guid);
    return guid.m_Value;
}

// Where a copy goes: on top, but a 3-D model just above the topmost model
// of the page, where a page read puts it, so that it reads back in the
// place it was written.
unsigned SelectionConnectionsCloneIndex(IScrivPageModel* model, IAnnotation4Base* copy)
{
    if (!model || !copy || copy->GetAnnotationType() != ANNOTATION_3D)
        return 0xFFFFFFFFu;
    for (unsigned i = model->GetForegroundAnnotationCount(); i > 0; --i) {
        CComPtr<IAnnotation4Base> below = model->GetForegroundAnnotationByIndex(i - 1);
        if (below && below->GetAnnotationType() == ANNOTATION_3D)
            return i;
    }
    return 0xFFFFFFFFu;
}

// The end points at the other end of each of the object's connections, in
// connection order, each with its connection.
std::vector<std::pair<CComPtr<IAnnotation4Base>, CComPtr<IAnnotation4Base>>> SelectionConnectionsPartners(
    IAnnotation4Base* object)
{
    std::vector<std::pair<CComPtr<IAnnotation4Base>, CComPtr<IAnnotation4Base>>> partners;
    CAnnotationArray connections;
    CAnnotationManipulator::GetConnections(object, connections);
    for (size_t i = 0; i < connections.GetCount(); ++i) {
        CAnnotationArray ends;
        CAnnotationManipulator::GetEndPoints(connections[i], ends, false);
        for (size_t j = 0; j < ends.GetCount(); ++j) {
            if (ends[j] && ends[j].p != object) {
                partners.emplace_back(ends[j], connections[i]);
                break;
            }
        }
    }
    return partners;
}

} // namespace

bool CScrivPageSelection::CanConnect()
{
    CComPtr<IAnnotation4Base> first;
    CComPtr<IAnnotation4Base> second;
    {
        CSelectionLock controllerLock(ControllerMutex());
        CSelectionLock lock(&m_list->lock);
        if (VisibleCount() != 2 || !m_model)
            return false;
        const ANNOTATION_ID ids[2] = { m_list->entries[VisibleAt(0)].id, m_list->entries[VisibleAt(1)].id };
        first = m_model->GetForegroundAnnotationByIndex(ForegroundIndex(m_model.get(), ids[0]));
        second = m_model->GetForegroundAnnotationByIndex(ForegroundIndex(m_model.get(), ids[1]));
    }
    return first && second && CAnnotationManipulator::CanConnect(first, second);
}

long CScrivPageSelection::DoConnect()
{
    CSelectionLock controllerLock(ControllerMutex());
    CSelectionLock lock(&m_list->lock);
    if (VisibleCount() != 2 || !m_model || !m_controller)
        return S_OK;
    const ANNOTATION_ID firstId = m_list->entries[VisibleAt(0)].id;
    const ANNOTATION_ID secondId = m_list->entries[VisibleAt(1)].id;
    CComPtr<IAnnotation4Base> first
        = m_model->GetForegroundAnnotationByIndex(ForegroundIndex(m_model.get(), firstId));
    CComPtr<IAnnotation4Base> second
        = m_model->GetForegroundAnnotationByIndex(ForegroundIndex(m_model.get(), secondId));
    if (!first || !second)
        return S_OK;

    CComPtr<IAnnotation4Base> source = first;
    CComPtr<IAnnotation4Base> sink = second;
    CComPtr<IAnnotation4Base> graph;
    if (CAnnotationManipulator::Is2DGraphAnnotation(first)) {
        source = second;
        graph = first;
    } else if (CAnnotationManipulator::Is2DGraphAnnotation(second)) {
        graph = second;
    }
    CScrivletNotifier* notifier = Notifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    if (graph) {
        // The graph is renewed as the sink, so undo sees a replacement.
        const boost::shared_ptr<ITempFileManager> workingSet
            = m_document ? m_document->GetTempFileManager() : nullptr;
        CComPtr<IAnnotation4Base> copy = CAnnotationManipulator::CloneAnnotation(graph, workingSet.get());
        if (!copy)
            return E_FAIL;
        const ANNOTATION_ID graphId = GetAnnotationIDForAnn(graph);
        const ANNOTATION_ID copyId = m_controller->AddToMasterList(copy, true);
        m_controller->ReplaceAnnotation(graphId, copyId, kSelectionConnectionsNoId, true, m_owner);
        if (notifier) {
            notifier->AnnotationRemoved(page, graphId);
            notifier->AnnotationInserted(page, copyId);
        }
        sink = copy;
    }

    CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(source, sink);
    if (connection) {
        const ANNOTATION_ID connectionId = m_controller->AddToMasterList(connection, true);
        m_controller->AddToForeground(connectionId, 0xFFFFFFFFu, nullptr, m_owner);
        CAnnotationManipulator::DistributeDataToConnections(source, true);
        if (notifier)
            notifier->AnnotationInserted(page, connectionId);
    }
    UnselectAll(true);
    AddSelection(source.p, SELECTION_ID());
    AddSelection(sink.p, SELECTION_ID());
    return S_OK;
}

bool CScrivPageSelection::CanDisconnect()
{
    if (GetCount() != 1)
        return false;
    CComPtr<IAnnotation4Base> object = GetAt(0);
    return object && CAnnotationManipulator::IsConnectionEndPoint(object)
        && CAnnotationManipulator::IsConnected(object);
}

long CScrivPageSelection::DoDisconnect()
{
    CComPtr<IAnnotation4Base> object = GetAt(0);
    if (!object || !m_controller)
        return S_OK;
    // A copy has no connections: it takes the object's place.
    const boost::shared_ptr<ITempFileManager> workingSet
        = m_document ? m_document->GetTempFileManager() : nullptr;
    CComPtr<IAnnotation4Base> copy = CAnnotationManipulator::CloneAnnotation(object, workingSet.get());
    if (!copy)
        return E_FAIL;
    const ANNOTATION_ID oldId = GetAnnotationIDForAnn(object);
    const ANNOTATION_ID copyId = m_controller->AddToMasterList(copy, true);
    m_controller->ReplaceAnnotation(oldId, copyId, kSelectionConnectionsNoId, false, m_owner);
    RemoveSelection(oldId, SELECTION_ID());
    InvalidateAnnotation(oldId);
    AddSelection(copyId, SELECTION_ID());
    InvalidateAnnotation(copyId);
    return S_OK;
}

long CScrivPageSelection::AddOrRemoveConnections(SELECTION_ID set, bool removing)
{
    // A connection object stays selected when one of its ends leaves: only
    // joining sets change here.
    CSelectionLock controllerLock(ControllerMutex());
    CSelectionLock lock(&m_list->lock);
    if (removing || !m_model)
        return S_OK;
    CAtlArray<ANNOTATION_ID> ids;
    GetSelection(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(ids[i]);
        if (!object || !CAnnotationManipulator::IsConnectionEndPoint(object)
            || !CAnnotationManipulator::IsConnected(object))
            continue;
        for (const auto& partner : SelectionConnectionsPartners(object)) {
            if (!IsSelected(GetAnnotationIDForAnn(partner.first)))
                continue;
            const ANNOTATION_ID connection = GetAnnotationIDForAnn(partner.second);
            if (!IsSelected(connection) && !m_viewOnly && m_controller) {
                // The connection goes to the pointer that selected its end,
                // so that the all-users set does not claim it for nobody.
                POINTER_ID pointer = m_controller->FindSelectionPointerID(ids[i]);
                if (pointer == POINTER_ID())
                    pointer = m_owner;
                m_controller->AddSelection(connection, pointer, set, false);
            }
            break;
        }
    }
    return S_OK;
}

bool CScrivPageSelection::WholeConnectionsInSelection()
{
    CSelectionLock controllerLock(ControllerMutex());
    CAtlArray<ANNOTATION_ID> ids;
    GetSelection(ids);
    for (size_t i = ids.GetCount(); i-- > 0;) {
        CComPtr<IAnnotation4Base> object = m_model ? m_model->FindInMasterList(ids[i]) : nullptr;
        if (!object || !CAnnotationManipulator::IsConnected(object))
            continue;
        CAnnotationArray ends;
        CAnnotationManipulator::GetEndPoints(object, ends, false);
        for (size_t j = 0; j < ends.GetCount(); ++j) {
            if (!IsSelected(GetAnnotationIDForAnn(ends[j])))
                return false;
        }
    }
    return true;
}

long CScrivPageSelection::DisconnectGraphFrom(
    CComPtr<IAnnotation4Base>& graph, CComPtr<IAnnotation4Base>& object)
{
    if (!CAnnotationManipulator::Is2DGraphAnnotation(graph))
        return S_OK;
    const ANNOTATION_ID graphId = GetAnnotationIDForAnn(graph);
    const bool selected = IsSelected(graphId);
    if (selected)
        RemoveSelection(graph.p);
    const long split
        = DisconnectGraphFrom(graphId, std::list<ANNOTATION_ID> { GetAnnotationIDForAnn(object) });
    if (selected && split != -1)
        AddSelection(ANNOTATION_ID(split), SELECTION_ID());
    return S_OK;
}

long CScrivPageSelection::DisconnectGraphFrom(ANNOTATION_ID graph, const std::list<ANNOTATION_ID>& ids)
{
    // No graph is split from its sources here: there is never a new graph.
    return -1;
}

void CScrivPageSelection::HandleConnectedAnnotations(
    CAtlArray<ANNOTATION_ID>& removed, CAtlArray<ANNOTATION_ID>& ids, CAnnotationArray& objects)
{
    if (!m_model || !m_controller)
        return;
    // The selection's objects, looked up in one walk of their own: on a
    // large page the look-ups then wait on memory together, not one by one
    // between the steps of a deletion.
    auto lookUp = [&] {
        ids.RemoveAll();
        objects.RemoveAll();
        GetSelection(ids);
        for (size_t i = 0; i < ids.GetCount(); ++i)
            objects.Add(m_model->FindInMasterList(ids[i]));
    };
    lookUp();
    bool graphs = false;
    for (size_t i = 0; i < objects.GetCount() && !graphs; ++i)
        graphs = CAnnotationManipulator::Is2DGraphAnnotation(objects[i]);
    // Selected graphs go first, each with its connections.
    if (graphs) {
        for (unsigned i = 0; i < GetCount();) {
            const ANNOTATION_ID id = GetIDAt(i);
            CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
            if (!CAnnotationManipulator::Is2DGraphAnnotation(object)) {
                ++i;
                continue;
            }
            RemoveSelection(id, SELECTION_ID());
            m_controller->RemoveFromForeground(id, m_owner);
            removed.Add(id);
            if (IsSelected(id))
                ++i;
        }
        lookUp();
    }
    // Unselected graphs fed by a selected end point, or by one inside a
    // selected group: it leaves with the group.
    std::map<ANNOTATION_ID, std::list<ANNOTATION_ID>> fed;
    CAnnotationArray parts;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        parts.RemoveAll();
        RecursiveAddAllParts(objects[i], parts);
        for (size_t k = 0; k < parts.GetCount(); ++k) {
            if (!CAnnotationManipulator::IsConnectionEndPoint(parts[k]))
                continue;
            for (const auto& partner : SelectionConnectionsPartners(parts[k])) {
                if (CAnnotationManipulator::Is2DGraphAnnotation(partner.first))
                    fed[GetAnnotationIDForAnn(partner.first)].push_back(GetAnnotationIDForAnn(parts[k]));
            }
        }
    }
    // Such a graph stays on the page unless it is split from the deleted
    // sources, which would make it a new object.
    for (const auto& entry : fed) {
        const long split = DisconnectGraphFrom(entry.first, entry.second);
        if (split != -1)
            removed.Add(entry.first);
    }
}

bool CScrivPageSelection::ConfirmDeleteIfNecessary(ANNOTATION_ID id)
{
    return ConfirmDeleteIfNecessary(m_model ? m_model->FindInMasterList(id).p : nullptr);
}

bool CScrivPageSelection::ConfirmDeleteIfNecessary(IAnnotation4Base* object)
{
    if (object && CAnnotationManipulator::IsDownloadAnnotation(object))
        return CAnnotationManipulator::ConfirmDownloadAnnotationDelete(object);
    return true;
}

bool CScrivPageSelection::HandleDeleteFromGraph(const ANNOTATION_ID& id)
{
    return false;
}

long CScrivPageSelection::DoDelete()
{
    if (!m_model || !m_controller)
        return S_OK;
    CAtlArray<ANNOTATION_ID> removed;
    CAtlArray<ANNOTATION_ID> looked;
    CAnnotationArray objects;
    HandleConnectedAnnotations(removed, looked, objects);
    size_t next = 0;

    CScrivletNotifier* notifier = Notifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    const boost::shared_ptr<CScrivletAssessmentXml> gradebook = m_document ? m_document->GetXml() : nullptr;
    const bool browsers = COrvanFeatureEnabler::Instance()->IsEnabled(CAtlString(L"browser"));
    for (unsigned i = 0; i < GetCount();) {
        const ANNOTATION_ID id = GetIDAt(i);
        // The walk meets the selection in the order it was looked up in;
        // an entry out of that order is looked up again.
        CComPtr<IAnnotation4Base> object;
        if (next < looked.GetCount() && looked[next] == id)
            object = objects[next++];
        else
            object = m_model->FindInMasterList(id);
        if (!object) {
            ++i;
            continue;
        }
        if (browsers && CAnnotationManipulator::GetBrowserDelegate(object))
            CAnnotationManipulator::SetBrowserDelegate(object, nullptr);
        if (!ConfirmDeleteIfNecessary(object)) {
            // Refused: the object stays on the page and selected.
            ++i;
            continue;
        }
        if (!HandleDeleteFromGraph(id) && !CAnnotationManipulator::IsConnectionAnnotation(object)) {
            RemoveSelection(id, SELECTION_ID());
            m_controller->RemoveFromForeground(id, m_owner);
            removed.Add(id);
            if (IsSelected(id))
                ++i;
        } else {
            // A connection goes with its ends or stays with them.
            ++i;
        }
        if (gradebook)
            gradebook->deleteAnnotation(id, m_model, m_document);
        if (notifier && !m_model->IsInForegroundList(id))
            notifier->AnnotationRemoved(page, id);
    }
    if (notifier)
        notifier->AnnotationsRemoved(page, removed);

    CComPtr<IAnnotation4Table> table;
    {
        CSelectionLock controllerLock(ControllerMutex());
        table = m_table;
    }
    if (table) {
        CAtlArray<ANNOTATION_ID> inCells;
        table->GetSelectedAnnotationIDs(inCells);
        for (size_t i = 0; i < inCells.GetCount(); ++i) {
            if (ConfirmDeleteIfNecessary(inCells[i]))
                m_controller->ReplaceInTable(table, inCells[i], kSelectionConnectionsNoId, m_owner);
        }
    }
    return S_OK;
}

long CScrivPageSelection::DoClone(const boost::shared_ptr<ITempFileManager>& workingSet)
{
    CAtlArray<ANNOTATION_ID> ids;
    GetSelection(ids);
    // One look at the side files of custom properties for the whole copy.
    const CCustomPropertyFilesScope sideFiles;
    CScrivletNotifier* notifier = Notifier();
    CAnnotationArray copies;
    CAtlArray<ANNOTATION_ID> newIds;
    for (size_t i = 0; i < ids.GetCount() && m_model && m_controller; ++i) {
        CComPtr<IAnnotation4Base> source = m_model->FindInMasterList(ids[i]);
        if (!source)
            continue;
        // A child is copied with its selected parent.
        if (source->HasAnnotationParent()) {
            CComPtr<IAnnotation4Base> parent = source->GetAnnotationParent();
            if (parent && IsSelected(GetAnnotationIDForAnn(parent)))
                continue;
        }
        // The copy moves by the offset, not the source: moving it there and
        // back would leave it (a group's members, a table's cells) rounded
        // off.
        CComPtr<IAnnotation4Base> copy = CAnnotationManipulator::CloneAnnotation(source, workingSet.get());
        if (!copy)
            continue;
        const float d = kSelectionConnectionsCloneOffset;
        copy->OffsetBoundingRect(d, d);
        if (copy->GetAnnotationType() == ANNOTATION_COMPASS && pGlobalToolManager_G) {
            CColorProp colour(PROPERTYID(1), 0xFFFFFFFEu);
            pGlobalToolManager_G->GetToolProperty(colour, 1);
            copy->PutProperty(CColorProp(PROPERTYID(1), colour.m_Value));
        }
        const ANNOTATION_ID copyId = m_controller->AddToMasterList(copy, true);
        m_controller->AddToForeground(
            copyId, SelectionConnectionsCloneIndex(m_model.get(), copy), nullptr, m_owner);
        copies.Add(copy);
        newIds.Add(copyId);
        if (notifier) {
            const PAGE_ID page = m_model->GetUniquePageID();
            notifier->AnnotationInserted(page, copyId);
            const boost::shared_ptr<IDocumentUIState> state
                = m_document ? m_document->GetDocUIState() : nullptr;
            notifier->AnnotationCloned(
                m_document ? m_document->GetFileName().GetFilePathString() : CAtlString(),
                state ? state->GetCurrentPage().GetText() : CAtlString(), SelectionConnectionsGuid(source),
                SelectionConnectionsGuid(copy));
        }
        if (const boost::shared_ptr<CScrivletRdf> rdf = m_document ? m_document->GetRdf() : nullptr)
            rdf->resetTempGraph();
    }
    CAnnotationManipulator::FixUpConnections(copies);
    UnselectAll(true);
    AddSelection(newIds, SELECTION_ID(), false);
    return S_OK;
}

void CScrivPageSelection::CloneConnected(CComPtr<IAnnotation4Base> object)
{
    if (!CAnnotationManipulator::IsGraphTableAnnotation(object) || !m_model || !m_controller)
        return;
    const boost::shared_ptr<ITempFileManager> workingSet
        = m_document ? m_document->GetTempFileManager() : nullptr;
    CAnnotationArray ends;
    CAnnotationManipulator::GetEndPoints(object, ends, false);
    for (size_t i = 0; i < ends.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> graph = ends[i];
        if (!CAnnotationManipulator::Is2DGraphAnnotation(graph))
            continue;
        const ANNOTATION_ID graphId = GetAnnotationIDForAnn(graph);
        const bool selected = IsSelected(graphId);
        CComPtr<IAnnotation4Base> copy = CAnnotationManipulator::CloneAnnotation(graph, workingSet.get());
        if (!copy)
            continue;
        if (CComPtr<IAnnotation4Parent> parent = CAnnotationManipulator::MakeParent(copy))
            AddChildrenToMasterList(parent);
        const ANNOTATION_ID copyId = m_model->AddToMasterList(copy, true);
        m_controller->ReplaceAnnotation(graphId, copyId, kSelectionConnectionsNoId, true, m_owner);
        // The copy takes the graph's place in the selection too: a graph
        // off the page must not stay selected.
        if (selected) {
            RemoveSelection(graphId, SELECTION_ID());
            AddSelection(copyId, SELECTION_ID());
        }
        InvalidateAnnotation(copyId);
    }
}
