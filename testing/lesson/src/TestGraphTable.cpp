/*
 * Lets a table act as a connection end point in tests: a request for the whole data set notes who
 * asked and returns m_data, and incoming data sets are kept in order.
 */
#include "TestGraphTable.h"

#include "CFloatBox.h"
#include "IAnnotationConnection.h"

namespace mosaiq::test {

TestGraphTable::TestGraphTable(ITempFileManager* workingSet, unsigned rows, unsigned columns)
    : CoAnnotationTable(workingSet, rows, columns)
{
}

HRESULT TestGraphTable::QueryInterface(const _GUID& iid, void** object)
{
    // This interface comes from the second base, so the cast has to pick the right subobject. The
    // caller receives a counted reference.
    if (object && iid == UUID_IAnnotationConnectionEndPoint) {
        *object = static_cast<IAnnotationConnectionEndPoint*>(this);
        AddRef();
        return S_OK;
    }
    return CoAnnotationTable::QueryInterface(iid, object);
}

void TestGraphTable::GetPosition(CFloatBox& box)
{
    RectF r;
    get_RawPosition(&r);
    // The corners run row by row, not around the edge: X 10, Y 20, width 100 and height 50 give
    // (10,20), (110,20), (10,70), (110,70).
    box.m_corner[0] = PointF(r.X, r.Y);
    box.m_corner[1] = PointF(r.X + r.Width, r.Y);
    box.m_corner[2] = PointF(r.X, r.Y + r.Height);
    box.m_corner[3] = PointF(r.X + r.Width, r.Y + r.Height);
}

boost::shared_ptr<IMathDataSet> TestGraphTable::GetData(IAnnotation4Base* requester, bool)
{
    // Stored as a bare pointer without a reference, so it does not keep the requester alive.
    m_askedBy.push_back(requester);
    return m_data;
}

bool TestGraphTable::GetData(IAnnotation4Base*, const IMathDataSet::Range&, const IMathDataSet::Range&)
{
    // Requests for a range are refused and leave no trace in m_askedBy.
    return false;
}

void TestGraphTable::SetData(const boost::shared_ptr<IMathDataSet>& data, bool)
{
    m_received.push_back(data);
}

} // namespace mosaiq::test
