#pragma once

// Page objects of this library's tests: an end point over the tests' box
// that reports a box the test sets and records what it is given and asked,
// and owning pointers for it and for connectors.

#include "CAnnotationConnectionEndPoint.h"
#include "CFloatBox.h"
#include "CStringProp.h"
#include "CoAnnotationConnection.h"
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

// Holds the reference an object is made with.
template <class T> class Owned {
public:
    explicit Owned(T* object)
        : m_object(object)
    {
    }
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    operator IAnnotation4Base*() const { return m_object; }
    void reset()
    {
        if (m_object)
            m_object->Release();
        m_object = nullptr;
    }

private:
    T* m_object;
};

inline Owned<TestEndPoint> NewEndPoint(ANNOTATION_TYPE type = ANNOTATION_2DGRAPH)
{
    return Owned<TestEndPoint>(new TestEndPoint(type));
}

inline Owned<CoAnnotationConnection> NewConnector()
{
    return Owned<CoAnnotationConnection>(new CoAnnotationConnection(nullptr));
}

inline CAtlString ObjectGuid(IAnnotation4Base* object)
{
    CStringProp id(PROPERTYID(71));
    object->GetProperty(&id);
    return id.m_Value;
}
