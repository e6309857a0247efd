#pragma once

// Lists of owned property records.

#include "CAnnProp.h"
#include "CAtlArray.h"

// Deletes every record (null entries are skipped) and frees the storage.
void DeleteAnnPropArray(CAtlArray<CAnnProp*>& records);
