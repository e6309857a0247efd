#pragma once

// Free services of the response-system library that belong to no data type.

#include "Voxtal/StringBuffer.h"

namespace Voxtal::Helpers {

// Starting programs is not supported here: always -1, a failed launch.
int Launch(const char16_t* program, int show);
// Empty on this platform.
StringBuffer GetApplicationDirectory();

} // namespace Voxtal::Helpers
