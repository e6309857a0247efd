#pragma once

// The redo class of an undo record: which redo records a new command of
// the same class makes meaningless.

#include <cstdint>

enum EMPTY_UNDOREDO_QUEUE : int32_t {
    EMPTY_UNDOREDO_QUEUE_NONE = 0,
    // Table commands; their flag is bit 0 of a command's flags.
    EMPTY_UNDOREDO_QUEUE_TABLE = 1,
    // The second class; bit 1 of a command's flags.
    EMPTY_UNDOREDO_QUEUE_SECOND = 2,
    // Edits of the page list and the page groups, whatever the command:
    // their positions count in lists any other of them changes. Set beside
    // the others.
    EMPTY_UNDOREDO_QUEUE_PAGES = 4,
};
