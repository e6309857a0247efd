#pragma once

// The connection bookkeeping of a page object that connectors attach to. A
// page object derives from it beside its page-object base, answers
// UUID_IAnnotationConnectionEndPoint with it, gives QueryInterface, AddRef
// and Release, and supplies its box (GetPosition) and its data (GetData,
// SetData). It calls UpdatePosition with its box whenever that changes.
//
// Each listed connector holds a reference both ways with this object until
// it disconnects; the walks that call out walk a copy of the list, so a
// connector may disconnect itself from inside a call.

#include "IAnnotationConnectionEndPoint.h"

#include <list>

class CAnnotationConnectionEndPoint : public IAnnotationConnectionEndPoint {
public:
    CAnnotationConnectionEndPoint() = default;
    // Releases every listed connector.
    ~CAnnotationConnectionEndPoint() override;
    CAnnotationConnectionEndPoint(const CAnnotationConnectionEndPoint&) = delete;
    CAnnotationConnectionEndPoint& operator=(const CAnnotationConnectionEndPoint&) = delete;

    void IsCreating(bool creating) override { m_bCreating = creating; }
    // Listed again when listed already.
    void Connect(IAnnotationConnection* connection) override;
    CComPtr<IAnnotation4Base> GetConnection(IAnnotation4Base* other, bool includeDisabled) override;
    bool IsConnectedTo(IAnnotation4Base* other, bool includeDisabled) override;
    // Every entry of connection goes.
    void Disconnect(IAnnotationConnection* connection) override;
    bool IsConnected() override;
    void GetEndPoints(CAnnotationArray& endPoints, bool includeDisabled) override;
    void GetConnections(CAnnotationArray& connections, bool includeDisabled) override;
    void SetDataGuid(const CAtlString& oldGuid, const CAtlString& newGuid) override { }
    void Disable(IAnnotationConnection* connection) override { }
    void Enable(IAnnotationConnection* connection) override { }
    void UpdatePosition(const CFloatBox& box) override;
    // This object's data for each partner, along each enabled connector.
    void SendData(bool flag) override;
    // Asks each enabled partner for data in the ranges; true when one had
    // some.
    bool UpdateMyData(IAnnotation4Base* requester, const IMathDataSet::Range& xRange,
        const IMathDataSet::Range& yRange) override;
    // toAll false: only along connectors one of whose ends has the GUID the
    // data carries. An empty data set goes nowhere.
    void DistributeData(const boost::shared_ptr<IMathDataSet>& data, bool toAll) override;

    // The object's end-point face, borrowed (no reference held); null when
    // it has none.
    static IAnnotationConnectionEndPoint* MakeConnectionEndPoint(IAnnotation4Base* object);
    static bool IsConnectionEndPoint(IAnnotation4Base* object);

protected:
    typedef std::list<CComPtr<IAnnotationConnection>> Connections;

    // This object's page-object face; empty when it answers none.
    CComPtr<IAnnotation4Base> Self();
    // The connectors to walk when enabled or includeDisabled.
    Connections Considered(bool includeDisabled) const;

    // In the order they were connected.
    Connections m_Connections;
    // Set while a connector is being drawn out of this object.
    bool m_bCreating = false;
};
