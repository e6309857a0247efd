#pragma once

#include "CFontInfo.h"

// The default table font: "Times New Roman", character set 0, 20 points,
// plain, black.
const CFontInfo& SVDEFAULTFON();
