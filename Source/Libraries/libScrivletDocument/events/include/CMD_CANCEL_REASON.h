#pragma once

// Why the command being finished is rolled back; any code but 0 cancels it.
// The undo manager gives further codes their meaning.

#include <cstdint>

enum CMD_CANCEL_REASON : int32_t { CANCEL_REASON_NONE = 0 };
