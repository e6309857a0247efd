/*
 * Converts both ways between UTF-16 text and a Boost filesystem path, whose native bytes are read
 * as UTF-8.
 */
#include "Voxtal/FilePath.h"

namespace Voxtal {

FilePath::FilePath(const char16_t* path)
    : boost::filesystem::path(static_cast<const char*>(UTF16to8(path)))
{
}

FilePath::FilePath(const StringBuffer& path)
    : FilePath(static_cast<const char16_t*>(path))
{
}

FilePath::operator StringBuffer() const
{
    return UTF8to16(native().c_str(), 0, -1);
}

} // namespace Voxtal
