#pragma once

// The kind of a link string and the classifier that finds it.

#include "CAtlString.h"
#include "WinTypes.h"

#include <cstdint>

enum tagLINK_TYPE : int32_t {
    LINK_TYPE_WEB = 0,
    LINK_TYPE_FILE = 1,
    LINK_TYPE_FIRSTPAGE = 2,
    LINK_TYPE_LASTPAGE = 3,
    LINK_TYPE_PREVIOUSPAGE = 4,
    LINK_TYPE_NEXTPAGE = 5,
    LINK_TYPE_PAGE = 6,
};

// S_OK with the kind set when the string starts like a link, S_FALSE with
// the kind untouched otherwise. Schemes of web and file links are matched
// without regard to case; page links and page commands only as written.
HRESULT FindSVLinkType(CAtlString link, tagLINK_TYPE& kind);
