#pragma once

// Why the command being finished is rolled back; any code but 0 cancels it.
// The undo manager gives further codes their meaning.

#include <cstdint>

enum CMD_CANCEL_REASON : int32_t {
    CANCEL_REASON_NONE = 0,
    // The current page's history is dropped and its edits are no longer
    // recorded; the present state becomes the saved one.
    CANCEL_REASON_CANCEL_PAGE = 5,
    // The current page's edits are recorded again.
    CANCEL_REASON_RESUME_PAGE = 6,
};
