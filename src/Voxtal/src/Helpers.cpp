#include "Voxtal/Helpers.h"

namespace Voxtal::Helpers {

int Launch(const char16_t*, int)
{
    return -1;
}

StringBuffer GetApplicationDirectory()
{
    return StringBuffer();
}

} // namespace Voxtal::Helpers
