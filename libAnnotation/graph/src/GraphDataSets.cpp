/*
 * Finds data sets and annotations by GUID, and tells apart the kinds of data set and connector
 * end. The lookups go through their list in order and return the first match, or null if there is
 * none.
 */
#include "GraphDataSets.h"

#include "CStringProp.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotationConnection.h"

namespace {

CAtlString GraphDataSetsText(IAnnotation4Base* object, PROPERTYID id)
{
    // A null object and a failed property read both come back as empty text.
    CStringProp prop(id);
    if (object && SUCCEEDED(object->GetProperty(&prop)))
        return prop.m_Value;
    return CAtlString();
}

} // namespace

bool isTableDataSet(const boost::shared_ptr<IMathDataSet>& dataSet)
{
    return dataSet && dataSet->getType() == IMathDataSet::TABLE;
}

bool isMergeTableDataSet(const boost::shared_ptr<IMathDataSet>& dataSet)
{
    // A merge table is marked by a connection GUID of exactly one space, which is not the same as
    // an empty one.
    return isTableDataSet(dataSet) && dataSet->GetConnectionGuid() == CAtlString(L" ");
}

boost::shared_ptr<IMathDataSet> GetDataSetFromListbyGuid(const CAtlString& guid, const MathDataSetList& list)
{
    for (const boost::shared_ptr<IMathDataSet>& dataSet : list) {
        if (dataSet && dataSet->GetConnectionGuid() == guid)
            return dataSet;
    }
    return boost::shared_ptr<IMathDataSet>();
}

CComPtr<IAnnotation4Base> GetConnectionAnnotationFromListbyGuid(
    const CAtlString& guid, const CAnnotationArray& objects)
{
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!object)
            continue;
        // Property 118 is tried before 71 on the same object, and either may match. Empty text is
        // passed over, so an empty guid finds nothing here, unlike in GetDataSetFromListbyGuid.
        const CAtlString loaded = GraphDataSetsText(object, PROPERTYID(118));
        if (!loaded.IsEmpty() && loaded == guid)
            return CComPtr<IAnnotation4Base>(object);
        const CAtlString id = GraphDataSetsText(object, PROPERTYID(71));
        if (!id.IsEmpty() && id == guid)
            return CComPtr<IAnnotation4Base>(object);
    }
    return CComPtr<IAnnotation4Base>();
}

CComPtr<IAnnotation4Base> findNonGraphEndPoint(IAnnotationConnection* connection)
{
    CComPtr<IAnnotation4Base> found;
    if (!connection)
        return found;
    CAnnotationArray ends;
    connection->GetEndPoints(ends, true);
    for (size_t i = 0; i < ends.GetCount(); ++i) {
        IAnnotation4Base* end = ends[i];
        if (!end)
            continue;
        void* graph = nullptr;
        // A successful query adds a reference, which is given back at once because only the answer
        // matters.
        if (SUCCEEDED(end->QueryInterface(UUID_IAnnotation4Graph2D, &graph)) && graph) {
            static_cast<IAnnotation4Graph2D*>(graph)->Release();
            continue;
        }
        // The loop goes on after a hit, so with two non-graph ends the last one is returned.
        found = end;
    }
    return found;
}
