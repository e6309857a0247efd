#pragma once

// An end point over the tests' box, of any type code (a graph by default;
// an equation or graph table where the system has no class of its own): it
// reports a box the test sets and records the data it is given and asked
// for. Header only: tests that use it link the graph library and the tests'
// box.

#include "CAnnotationConnectionEndPoint.h"
#include "CFloatBox.h"
#include "IAnnotationConnection.h"
#include "TestBox.h"

#include <boost/shared_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

class TestEndPoint : public TestBox, public CAnnotationConnectionEndPoint {
public:
    explicit TestEndPoint(ANNOTATION_TYPE type = ANNOTATION_2DGRAPH)
        : TestBox(type)
    {
        SetBox(0, 0, 10, 10);
    }

    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (object && iid == UUID_IAnnotationConnectionEndPoint) {
            *object = static_cast<IAnnotationConnectionEndPoint*>(this);
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }

    void GetPosition(CFloatBox& box) override { box = m_box; }
    boost::shared_ptr<IMathDataSet> GetData(IAnnotation4Base* requester, bool) override
    {
        m_askedBy.push_back(requester);
        return m_data;
    }
    bool GetData(IAnnotation4Base* requester, const IMathDataSet::Range&, const IMathDataSet::Range&) override
    {
        m_rangesAskedBy.push_back(requester);
        return m_rangeAnswer;
    }
    void SetData(const boost::shared_ptr<IMathDataSet>& data, bool flag) override
    {
        m_received.push_back(data);
        m_receivedFlags.push_back(flag);
    }
    void SetDataGuid(const CAtlString& oldGuid, const CAtlString& newGuid) override
    {
        m_guidChanges.push_back({ std::wstring(oldGuid.GetString()), std::wstring(newGuid.GetString()) });
    }
    void IsCreating(bool creating) override
    {
        CAnnotationConnectionEndPoint::IsCreating(creating);
        m_creatingCalls.push_back(creating);
    }

    // An unturned box; tells the connectors when told to.
    void SetBox(float x, float y, float w, float h, bool tell = false)
    {
        m_box.m_corner[0] = PointF(x, y);
        m_box.m_corner[1] = PointF(x + w, y);
        m_box.m_corner[2] = PointF(x, y + h);
        m_box.m_corner[3] = PointF(x + w, y + h);
        if (tell)
            UpdatePosition(m_box);
    }
    CAtlString Guid() const { return GetId(); }
    size_t ListedConnections() const { return m_Connections.size(); }

    CFloatBox m_box;
    boost::shared_ptr<IMathDataSet> m_data;
    bool m_rangeAnswer = false;
    std::vector<IAnnotation4Base*> m_askedBy;
    std::vector<IAnnotation4Base*> m_rangesAskedBy;
    std::vector<boost::shared_ptr<IMathDataSet>> m_received;
    std::vector<bool> m_receivedFlags;
    std::vector<std::pair<std::wstring, std::wstring>> m_guidChanges;
    std::vector<bool> m_creatingCalls;
};
