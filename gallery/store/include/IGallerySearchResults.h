#pragma once

// The gallery's one search object: a node of the tree whose search runs on
// a worker thread. The browse view implements it; the facade owns it.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "WinTypes.h"

class CGalleryObject;

class IGallerySearchResults {
public:
    virtual ~IGallerySearchResults() = default;
    virtual CGalleryObject* GetGalleryObject() = 0;
    virtual const wchar_t* GetSearchText() = 0;
    // An empty text clears the search; synchronous runs it on this thread.
    virtual HRESULT SetSearchText(const CAtlString& text, bool synchronous) = 0;
    virtual CAtlArray<CGalleryObject*>& GetList() = 0;
    virtual void Cancel() = 0;
    virtual void Join() = 0;
};
