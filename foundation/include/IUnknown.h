#pragma once

// The root interface of every reference-counted object. Counts are plain
// integers: an object is used by one thread at a time or under its owner's lock.

#include "Guid.h"
#include "WinTypes.h"

class IUnknown {
public:
    virtual ~IUnknown() = default;
    // Stores this object's interface for iid and adds a reference, or stores
    // null and returns E_NOINTERFACE.
    virtual HRESULT QueryInterface(const _GUID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

typedef IUnknown* LPUNKNOWN;
