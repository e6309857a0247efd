#pragma once

// The kind of an undoable command, stored in undo records and compared as a
// number. The undo manager names the codes.

#include <cstdint>

enum tagUNDOREDOTYPE : int32_t {};
