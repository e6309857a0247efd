// The 2-D graph's data exchange with connected objects: every data set lives
// in the engine, tied to its source object by its connection GUID.

#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CStringProp.h"
#include "ClearDataSet.h"
#include "CoAnnotation2DGraph.h"
#include "CoAnnotation2DGraphPrivate.h"
#include "CoAnnotationConnection.h"
#include "GraphDataSet.h"
#include "IDataIterator.h"
#include "IGraphEngine.h"
#include "MergeData.h"
#include "TableDataSet.h"

#include <algorithm>

namespace {

// The one object type treated as a source of table data, both when looking for a connection and
// when adopting a merge table.
const ANNOTATION_TYPE kGraph2DDataTableSource = ANNOTATION_GRAPHTABLE;

// Property 71 of the source object serves as the connection GUID of its data set, which is how the
// two are matched throughout.
CAtlString Graph2DDataObjectId(IAnnotation4Base* object)
{
    CStringProp id(PROPERTYID(71));
    if (object && SUCCEEDED(object->GetProperty(&id)))
        return id.m_Value;
    return CAtlString();
}

// Carries nothing but the GUID. Passed to AddDataSet, it tells the engine which set is meant, so
// the GUID must still be the one the engine knows.
boost::shared_ptr<IMathDataSet> Graph2DDataClear(const CAtlString& guid)
{
    boost::shared_ptr<IMathDataSet> clear(new ClearDataSet);
    clear->setConnectionGuid(guid);
    return clear;
}

// Gives null when the set is empty or of another class, so callers test the result before using
// table functions.
TableDataSet* Graph2DDataTable(const boost::shared_ptr<IMathDataSet>& dataSet)
{
    return dynamic_cast<TableDataSet*>(dataSet.get());
}

} // namespace

int CoAnnotation2DGraph::NumberOfDataSets(const MathDataSetList& list, IMathDataSet::Type type)
{
    int count = 0;
    // Empty entries are skipped; each match adds one because the bool counts as 1.
    for (const boost::shared_ptr<IMathDataSet>& dataSet : list)
        count += dataSet && dataSet->getType() == type;
    return count;
}

int CoAnnotation2DGraph::NumberOfTableDataSets()
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    return engine ? NumberOfDataSets(engine->GetDataSets(), IMathDataSet::TABLE) : 0;
}

// A set is an orphan when none of the connected end points has its GUID. Matches are appended to
// orphans, which is not cleared, and the result tells whether this call found one.
bool CoAnnotation2DGraph::GetOrphanedDataSets(
    const MathDataSetList& list, MathDataSetList& orphans, IMathDataSet::Type type)
{
    CAnnotationArray ends;
    CAnnotationConnectionEndPoint::GetEndPoints(ends, false);
    bool found = false;
    for (const boost::shared_ptr<IMathDataSet>& dataSet : list) {
        if (!dataSet || dataSet->getType() != type)
            continue;
        if (!GetConnectionAnnotationFromListbyGuid(dataSet->GetConnectionGuid(), ends)) {
            orphans.push_back(dataSet);
            found = true;
        }
    }
    return found;
}

bool CoAnnotation2DGraph::HasOrphanDataSet(const MathDataSetList& list)
{
    MathDataSetList scratch;
    return GetOrphanedDataSets(list, scratch, IMathDataSet::TABLE);
}

// Returns the connection to a table source, not the source itself, and sets dataSet to the
// engine's set with that source's GUID. If no set is found, dataSet keeps the value it came with.
CComPtr<IAnnotation4Base> CoAnnotation2DGraph::getFirstTableDataConnectionAndDataSet(
    boost::shared_ptr<IMathDataSet>& dataSet)
{
    CAnnotationArray connections;
    CAnnotationConnectionEndPoint::GetConnections(connections, false);
    CAtlString key;
    CComPtr<IAnnotation4Base> chosen;
    for (size_t i = 0; i < connections.GetCount(); ++i) {
        const CComPtr<IAnnotation4Base> other
            = findNonGraphEndPoint(CoAnnotationConnection::MakeConnection(connections[i]));
        // The loop does not stop at a match, so with several table sources the last one in the
        // list decides. Key and connection are set together and always belong to the same source.
        if (other && other->GetAnnotationType() == kGraph2DDataTableSource) {
            key = Graph2DDataObjectId(other);
            chosen = connections[i];
        }
    }
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine()) {
        if (boost::shared_ptr<IMathDataSet> found = GetDataSetFromListbyGuid(key, engine->GetDataSets()))
            dataSet = found;
    }
    return chosen;
}

// Prefers the set of a connected table source and refreshes it before returning it. Without one,
// the first table in the engine is returned as it stands.
boost::shared_ptr<IMathDataSet> CoAnnotation2DGraph::GetData(IAnnotation4Base*, bool flag)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!engine)
        return boost::shared_ptr<IMathDataSet>();
    const MathDataSetList list = engine->GetDataSets();
    if (list.empty())
        return boost::shared_ptr<IMathDataSet>();
    boost::shared_ptr<IMathDataSet> dataSet;
    const CComPtr<IAnnotation4Base> connection = getFirstTableDataConnectionAndDataSet(dataSet);
    if (connection && dataSet) {
        const CComPtr<IAnnotation4Base> source
            = findNonGraphEndPoint(CoAnnotationConnection::MakeConnection(connection));
        if (source)
            UpdateDataSet(dataSet, source, flag);
        return dataSet;
    }
    for (const boost::shared_ptr<IMathDataSet>& candidate : list) {
        if (isTableDataSet(candidate))
            return candidate;
    }
    return boost::shared_ptr<IMathDataSet>();
}

bool CoAnnotation2DGraph::GetData(IAnnotation4Base*, const IMathDataSet::Range&, const IMathDataSet::Range&)
{
    return false;
}

// The single place where a real data set enters the engine, as an update if one was announced and
// otherwise as an addition.
void CoAnnotation2DGraph::GiveEngine(const boost::shared_ptr<IMathDataSet>& dataSet)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!engine)
        return;
    if (m_private->ExpectsUpdates()) {
        // Each arrival uses up one expected update, so a set that was not asked for is added again
        // afterwards.
        m_private->UpdateArrived();
        engine->UpdateDataSet(dataSet);
    } else {
        engine->AddDataSet(dataSet);
        // A newly added set starts from zoom step 0, while an update keeps the zoom the user has
        // chosen.
        m_private->Zoom()->SetStep(0);
    }
}

void CoAnnotation2DGraph::SetData(const boost::shared_ptr<IMathDataSet>& dataSet, bool flag)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!engine)
        return;
    if (!dataSet) {
        // No data stands for an empty curve over the current range. The bounds come in pairs with
        // the maximum first: 0 and 1 for x, 2 and 3 for y. An expected update is not used up on
        // this path.
        IMathDataSet::Range x, y;
        x.minimum = engine->GetRangeBound1();
        x.maximum = engine->GetRangeBound0();
        y.minimum = engine->GetRangeBound3();
        y.maximum = engine->GetRangeBound2();
        engine->AddDataSet(boost::shared_ptr<IMathDataSet>(new GraphDataSet(GraphDataSet::Segments(), x, y)));
        RequestRedraw();
        return;
    }
    if (isTableDataSet(dataSet)) {
        // Room is made only for a table whose GUID the engine does not hold yet; a known source
        // brings new data for its own set, and no orphan has to go.
        const MathDataSetList list = engine->GetDataSets();
        MathDataSetList orphans;
        // The first orphaned table makes room for the new source's.
        if (!GetDataSetFromListbyGuid(dataSet->GetConnectionGuid(), list) && !list.empty()
            && GetOrphanedDataSets(list, orphans, IMathDataSet::TABLE))
            engine->AddDataSet(Graph2DDataClear(orphans.front()->GetConnectionGuid()));
    }
    // Comes after the clearing above, so the orphan is gone before the new table is taken in.
    GiveEngine(dataSet);
    if (flag)
        m_private->requestUpdateGraphData();
    RequestRedraw();
}

// Puts the current axis texts and the source's GUID on a data set. With rebuild set and points to
// read, it makes a sorted copy and gives that to the engine; otherwise the set itself is changed.
void CoAnnotation2DGraph::UpdateDataSet(
    boost::shared_ptr<IMathDataSet>& dataSet, IAnnotation4Base* source, bool rebuild)
{
    CAtlString xLabel, yLabel;
    GetTextField(LabelType_t { 1 }, xLabel);
    GetTextField(LabelType_t { 2 }, yLabel);
    const boost::shared_ptr<IDataIterator> points
        = dataSet ? dataSet->iterator() : boost::shared_ptr<IDataIterator>();
    // A curve has no points to copy: rebuilding it would hand the engine an
    // empty table in place of the curve, so it is labelled in place.
    if (!dataSet || !rebuild || !points) {
        // A null set is replaced by an empty table, so the caller always has something to label
        // and send.
        if (!dataSet)
            dataSet.reset(new TableDataSet(TableDataSet::Points(), CAtlString(), CAtlString()));
        dataSet->setLabel(IMathDataSet::X, xLabel);
        dataSet->setLabel(IMathDataSet::Y, yLabel);
        if (source)
            dataSet->setConnectionGuid(Graph2DDataObjectId(source));
        return;
    }
    TableDataSet::Points copied;
    while (points->hasNext()) {
        IMathDataSet::DataPoint point;
        // The flag is read before the value, so that it belongs to the same point. Nothing else in
        // the loop moves the iterator on, so keep one read of each per round.
        point.isNew = points->isNew();
        const IDataIterator::Point value = points->value(0);
        point.x = value.x;
        point.y = value.y;
        point.third = value.third;
        // The copy is sorted next, so positions no longer match the source's rows; -1 is stored
        // for every point.
        point.tableRow = -1;
        copied.push_back(point);
    }
    boost::shared_ptr<TableDataSet> copy(new TableDataSet(copied, CAtlString(), CAtlString()));
    copy->sortData();
    // The copy is built from bare points, so precision, labels and GUID have to be carried over
    // one by one.
    copy->setPrecision(dataSet->getPrecision(IMathDataSet::X), dataSet->getPrecision(IMathDataSet::Y));
    copy->setLabel(IMathDataSet::X, xLabel);
    copy->setLabel(IMathDataSet::Y, yLabel);
    if (source)
        copy->setConnectionGuid(Graph2DDataObjectId(source));
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine())
        engine->UpdateDataSet(copy);
}

void CoAnnotation2DGraph::SendData(bool flag)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!engine)
        return;
    // This is a copy of the list, so UpdateDataSet may replace sets in the engine while the loop
    // runs.
    const MathDataSetList list = engine->GetDataSets();
    CAnnotationArray ends;
    CAnnotationManipulator::GetEndPoints(SelfBase(), ends, false);
    // Taken by value because UpdateDataSet needs a pointer it may change. Orphans are passed over:
    // only sets with a connected source are refreshed and distributed.
    for (boost::shared_ptr<IMathDataSet> dataSet : list) {
        if (!dataSet)
            continue;
        const CComPtr<IAnnotation4Base> source
            = GetConnectionAnnotationFromListbyGuid(dataSet->GetConnectionGuid(), ends);
        if (!source)
            continue;
        UpdateDataSet(dataSet, source, flag);
        DistributeData(dataSet, false);
    }
}

void CoAnnotation2DGraph::SetDataGuid(const CAtlString& oldGuid, const CAtlString& newGuid)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!engine)
        return;
    if (const boost::shared_ptr<IMathDataSet> dataSet
        = GetDataSetFromListbyGuid(oldGuid, engine->GetDataSets())) {
        dataSet->setConnectionGuid(newGuid);
        // The GUID was changed on the set directly, so the engine has to be told.
        engine->DataSetsChanged();
    }
}

// Lets the new source adopt a set already in the engine before the connection is made. At most one
// set is adopted. A connection without an end other than a graph is ignored altogether.
void CoAnnotation2DGraph::Connect(IAnnotationConnection* connection)
{
    const CComPtr<IAnnotation4Base> source = findNonGraphEndPoint(connection);
    if (!source)
        return;
    const CAtlString sourceId = Graph2DDataObjectId(source);
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine()) {
        const bool tableSource = source->GetAnnotationType() == kGraph2DDataTableSource;
        for (const boost::shared_ptr<IMathDataSet>& dataSet : engine->GetDataSets()) {
            if (!dataSet)
                continue;
            const CAtlString guid = dataSet->GetConnectionGuid();
            // A set without a GUID goes to any source, but a merge table only to a table source.
            if (guid.IsEmpty() || (tableSource && isMergeTableDataSet(dataSet))) {
                engine->ChangeDataSetGuid(guid, sourceId);
                dataSet->setConnectionGuid(sourceId);
                // Leaving at once also keeps the loop from walking on after the engine was told to
                // change its sets.
                break;
            }
        }
    }
    CAnnotationConnectionEndPoint::Connect(connection);
}

// Keeps the points of a departing table in the graph, either in its own set under a new GUID or
// inside the merge table, and only then clears the source's GUID from the engine.
void CoAnnotation2DGraph::Disconnect(IAnnotationConnection* connection)
{
    const CComPtr<IAnnotation4Base> source = findNonGraphEndPoint(connection);
    if (!source)
        return;
    const CAtlString sourceId = Graph2DDataObjectId(source);
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine()) {
        const MathDataSetList list = engine->GetDataSets();
        const boost::shared_ptr<IMathDataSet> own = GetDataSetFromListbyGuid(sourceId, list);
        if (isTableDataSet(own)) {
            bool mergeExists = false;
            for (const boost::shared_ptr<IMathDataSet>& dataSet : list)
                mergeExists = mergeExists || isMergeTableDataSet(dataSet);
            // With no merge table to take the points, the set gives up the source's GUID. The
            // clearing at the end names the old GUID and so no longer means this set.
            if (!mergeExists)
                own->setConnectionGuid(CAtlString(L" "));
            if (TableDataSet* table = Graph2DDataTable(own))
                table->resetDataRows();
        }
        boost::shared_ptr<IMathDataSet> merge;
        for (const boost::shared_ptr<IMathDataSet>& dataSet : list) {
            if (isMergeTableDataSet(dataSet)) {
                merge = dataSet;
                break;
            }
        }
        if (merge) {
            int xp = merge->getPrecision(IMathDataSet::X);
            int yp = merge->getPrecision(IMathDataSet::Y);
            // Every other table is folded in, not just the one that leaves. The precision only
            // goes up: 1 and 2 joined with 3 and 0 give 3 and 2.
            for (const boost::shared_ptr<IMathDataSet>& other : list) {
                if (other == merge || !isTableDataSet(other))
                    continue;
                MergeData::AppendMissingPoints(merge, other);
                xp = std::max(xp, other->getPrecision(IMathDataSet::X));
                yp = std::max(yp, other->getPrecision(IMathDataSet::Y));
                merge->setPrecision(xp, yp);
            }
            // Appended points stand at the end, so the table is sorted once after all of them are
            // in.
            if (TableDataSet* table = Graph2DDataTable(merge))
                table->sortData();
        }
        // Must follow the steps above, which still need the set's points and its old GUID.
        engine->AddDataSet(Graph2DDataClear(sourceId));
    }
    CAnnotationConnectionEndPoint::Disconnect(connection);
}

// Tidies up after sources have gone: orphaned curves are cleared, one orphaned table is
// relabelled, and two are merged into one. With three or more orphaned tables the tables are left
// as they are.
void CoAnnotation2DGraph::AssessOrphanDataSets()
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!engine)
        return;
    const MathDataSetList list = engine->GetDataSets();
    MathDataSetList curves;
    GetOrphanedDataSets(list, curves, IMathDataSet::GRAPH);
    for (const boost::shared_ptr<IMathDataSet>& curve : curves)
        engine->AddDataSet(Graph2DDataClear(curve->GetConnectionGuid()));

    MathDataSetList orphans;
    GetOrphanedDataSets(list, orphans, IMathDataSet::TABLE);
    if (orphans.size() == 1) {
        const boost::shared_ptr<IMathDataSet>& orphan = orphans.front();
        if (TableDataSet* table = Graph2DDataTable(orphan))
            table->resetDataRows();
        // The marker depends on the number of tables in all. One orphan beside one connected table
        // becomes "orphan"; alone, or among three or more tables, it gets a single space.
        orphan->setConnectionGuid(
            NumberOfDataSets(list, IMathDataSet::TABLE) == 2 ? CAtlString(L"orphan") : CAtlString(L" "));
    } else if (orphans.size() == 2) {
        const boost::shared_ptr<IMathDataSet> a = orphans[0];
        const boost::shared_ptr<IMathDataSet> b = orphans[1];
        // Both are cleared under their old GUIDs before the first one is given a new GUID below.
        // The two local pointers keep the points alive until they are merged.
        engine->AddDataSet(Graph2DDataClear(a->GetConnectionGuid()));
        engine->AddDataSet(Graph2DDataClear(b->GetConnectionGuid()));
        MergeData merge(a, a->getPrecision(IMathDataSet::X), a->getPrecision(IMathDataSet::Y));
        // The points of b go into a, which already sets the precision, and a alone goes on from
        // here.
        merge(b);
        if (TableDataSet* table = Graph2DDataTable(a)) {
            table->sortDataAndRemoveDuplicate();
            table->resetDataRows();
        }
        a->setConnectionGuid(CAtlString(L" "));
        // The merged table was cleared above, so it has to be handed to the engine again, under
        // its new GUID.
        GiveEngine(a);
    }
}
