#pragma once

// The face of a page object that connectors join. The graph library
// implements it; the page-object core only asks. Operations stand in the
// order of their virtual slots.

#include "CComPtr.h"
#include "IMathDataSet.h"
#include "IUnknown.h"

#include <boost/shared_ptr.hpp>

class CAnnotationArray;
class CAtlString;
class CFloatBox;
class IAnnotation4Base;
class IAnnotationConnection;

// {D6C7DC1C-AD4F-4B6F-BAD7-52F82361DFAF}
inline constexpr _GUID UUID_IAnnotationConnectionEndPoint
    = { 0xD6C7DC1C, 0xAD4F, 0x4B6F, { 0xBA, 0xD7, 0x52, 0xF8, 0x23, 0x61, 0xDF, 0xAF } };

class IAnnotationConnectionEndPoint : public IUnknown {
public:
    ~IAnnotationConnectionEndPoint() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // Set while a connector is being drawn out of this object.
    virtual void IsCreating(bool creating) = 0;
    virtual void Connect(IAnnotationConnection* connection) = 0;
    // The connector joining this end point to other; empty when none.
    virtual CComPtr<IAnnotation4Base> GetConnection(IAnnotation4Base* other, bool includeDisabled) = 0;
    virtual bool IsConnectedTo(IAnnotation4Base* other, bool includeDisabled) = 0;
    virtual void Disconnect(IAnnotationConnection* connection) = 0;
    // True when an enabled connector is attached.
    virtual bool IsConnected() = 0;
    // Appends the objects at the other ends of the connectors.
    virtual void GetEndPoints(CAnnotationArray& endPoints, bool includeDisabled) = 0;
    // Appends the connectors.
    virtual void GetConnections(CAnnotationArray& connections, bool includeDisabled) = 0;
    // Re-labels the data kept for the object once known as oldGuid.
    virtual void SetDataGuid(const CAtlString& oldGuid, const CAtlString& newGuid) = 0;
    virtual void Disable(IAnnotationConnection* connection) = 0;
    virtual void Enable(IAnnotationConnection* connection) = 0;
    // The box connectors attach to, turned with the object.
    virtual void GetPosition(CFloatBox& box) = 0;
    virtual void UpdatePosition(const CFloatBox& box) = 0;
    // The data meant for requester; empty when there is none.
    virtual boost::shared_ptr<IMathDataSet> GetData(IAnnotation4Base* requester, bool flag) = 0;
    virtual bool GetData(
        IAnnotation4Base* requester, const IMathDataSet::Range& xRange, const IMathDataSet::Range& yRange)
        = 0;
    virtual void SetData(const boost::shared_ptr<IMathDataSet>& data, bool flag) = 0;
    // Sends the object's data along all its connectors.
    virtual void SendData(bool flag) = 0;
    virtual bool UpdateMyData(
        IAnnotation4Base* requester, const IMathDataSet::Range& xRange, const IMathDataSet::Range& yRange)
        = 0;
    virtual void DistributeData(const boost::shared_ptr<IMathDataSet>& data, bool toAll) = 0;
};
