#pragma once

#include "CAtlString.h"
#include "WinTypes.h"

#include <cstdint>

// Posts an empty form to url with r and l in the content type
// ("application/x-www-form-urlencoded; r=<r>&l=<l>", Content-Length 0) and
// waits in a local event loop, other events of this thread still flowing.
// S_OK when the reply ended without a network error (the body is not read);
// E_FAIL for every error, and when no reply came within timeoutMs (the
// request is then aborted).
HRESULT QtGalleryDownloadHttpPost(const CAtlString& url, uint32_t r, uint32_t l, int timeoutMs = 30000);
