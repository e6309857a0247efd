#pragma once

// The format a lesson is exported in automatically; AEXP_NONE exports
// nothing. 5 names no format.

#include <cstdint>

enum AEXP_TYPE : int32_t {
    AEXP_NONE = 0,
    AEXP_HTML = 1,
    AEXP_BMP = 2,
    AEXP_JPEG = 3,
    AEXP_PDF = 4,
    AEXP_PNG = 6,
    AEXP_GIF = 7,
    AEXP_PPT = 8,
    AEXP_ZWK = 9,
};
