#pragma once

// Display names of the undoable command types, for the library's users.

#include "tagUNDOREDOTYPE.h"

// The fixed ASCII name of a command type, static for the process; "Unknown"
// for 115 and for every code outside 0 to 117.
const char* undoRedoTypeToString(tagUNDOREDOTYPE type);

// Whether the command moves objects inside a group, so that the positions
// of the group's members must be kept: erasing, grouping and ungrouping.
bool NeedToSaveSubPositions(tagUNDOREDOTYPE type);
