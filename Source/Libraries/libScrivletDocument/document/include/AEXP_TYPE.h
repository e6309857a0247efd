#pragma once

// The format a lesson is exported in automatically; AEXP_NONE exports
// nothing.

#include <cstdint>

enum AEXP_TYPE : int32_t { AEXP_NONE = 0 };
