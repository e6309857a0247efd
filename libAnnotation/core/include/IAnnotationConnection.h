#pragma once

// The face of the connector object that joins two end points. The graph
// library implements it; the page-object core only asks. Operations stand
// in the order of their virtual slots.

#include "CAtlString.h"
#include "CComPtr.h"
#include "IMathDataSet.h"
#include "IUnknown.h"

#include <boost/shared_ptr.hpp>

class CAnnotationArray;
class CFloatBox;
class IAnnotation4Base;
class IAnnotationConnectionEndPoint;

// {9839DAEB-256B-4C22-9B13-1FDC12708867}
inline constexpr _GUID UUID_IAnnotationConnection
    = { 0x9839DAEB, 0x256B, 0x4C22, { 0x9B, 0x13, 0x1F, 0xDC, 0x12, 0x70, 0x88, 0x67 } };

class IAnnotationConnection : public IUnknown {
public:
    ~IAnnotationConnection() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // E_INVALIDARG, with nothing changed, when source is no end point or a
    // sink is given that is none.
    virtual HRESULT Connect(IAnnotation4Base* source, IAnnotation4Base* sink) = 0;
    // The GUIDs a saved connector recorded for its ends.
    virtual HRESULT Connect(IAnnotation4Base* source, const CAtlString& sourceGuid, IAnnotation4Base* sink,
        const CAtlString& sinkGuid)
        = 0;
    virtual void Enable() = 0;
    virtual bool IsEnabled() = 0;
    virtual void Disable(bool notifyEndPoints) = 0;
    virtual void Disconnect() = 0;
    // The other end as seen from object; empty when object is no end.
    virtual CComPtr<IAnnotation4Base> GetEndPoint(IAnnotation4Base* object) = 0;
    virtual CComPtr<IAnnotation4Base> GetEndPoint(IAnnotationConnectionEndPoint* endPoint) = 0;
    // Appends the source, then the sink.
    virtual void GetEndPoints(CAnnotationArray& endPoints, bool includeDisabled) = 0;
    virtual void GetGuids(CAtlString& sourceGuid, CAtlString& sinkGuid) = 0;
    virtual CAtlString GetConnectionGuid() = 0;
    virtual void UpdatePosition(IAnnotationConnectionEndPoint* endPoint, const CFloatBox& box) = 0;
    virtual boost::shared_ptr<IMathDataSet> GetData(IAnnotation4Base* requester, bool flag) = 0;
    virtual bool GetData(
        IAnnotation4Base* requester, const IMathDataSet::Range& xRange, const IMathDataSet::Range& yRange)
        = 0;
    virtual void SetData(IAnnotationConnectionEndPoint* from, const boost::shared_ptr<IMathDataSet>& data)
        = 0;
};
