#pragma once

// A graph table for tests (type 29), which this system has no class for: the
// real table object with the connection end-point bookkeeping, handing out
// the data set the test gives it and recording what it receives.

#include "CAnnotationConnectionEndPoint.h"
#include "CoAnnotationTable.h"
#include "IMathDataSet.h"

#include <boost/shared_ptr.hpp>
#include <vector>

namespace mosaiq::test {

class TestGraphTable : public CoAnnotationTable, public CAnnotationConnectionEndPoint {
public:
    TestGraphTable(ITempFileManager* workingSet, unsigned rows, unsigned columns);

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CoAnnotationTable::AddRef(); }
    ULONG Release() override { return CoAnnotationTable::Release(); }
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_GRAPHTABLE; }

    // The table's rectangle, unturned.
    void GetPosition(CFloatBox& box) override;
    boost::shared_ptr<IMathDataSet> GetData(IAnnotation4Base* requester, bool flag) override;
    bool GetData(IAnnotation4Base* requester, const IMathDataSet::Range& xRange,
        const IMathDataSet::Range& yRange) override;
    void SetData(const boost::shared_ptr<IMathDataSet>& data, bool flag) override;

    boost::shared_ptr<IMathDataSet> m_data;
    std::vector<IAnnotation4Base*> m_askedBy;
    std::vector<boost::shared_ptr<IMathDataSet>> m_received;
};

} // namespace mosaiq::test
