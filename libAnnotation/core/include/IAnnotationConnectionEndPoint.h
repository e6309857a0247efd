#pragma once

// The face of a page object that connectors join. The graph library
// implements it; the page-object core only asks. Operations stand in the
// order of their virtual slots; those the core does not call yet follow
// IsConnected and are added by the code that first needs them.

#include "CComPtr.h"
#include "IUnknown.h"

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
    virtual bool IsConnected() = 0;
};
