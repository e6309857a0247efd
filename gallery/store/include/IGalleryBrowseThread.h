#pragma once

// One listing of everything a gallery object contains, run on the caller's
// thread or on a worker. The browse view implements it.

#include "CAtlArray.h"
#include "WinTypes.h"

class CGalleryObject;

class IGalleryBrowseThread {
public:
    virtual ~IGalleryBrowseThread() = default;
    virtual HRESULT Start(bool synchronous) = 0;
    virtual void Cancel() = 0;
    virtual void Join() = 0;
    virtual CAtlArray<CGalleryObject*>& GetList() = 0;
};
