#pragma once

// How the selection bookkeeping turns a pointer into an input; only the
// tool manager's own assignment is used.

#include <cstdint>

namespace InputType {
enum Enumeration : int32_t { FromToolManager = 4 };
} // namespace InputType
