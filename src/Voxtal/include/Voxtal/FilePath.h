#pragma once

// A file-system path built from UTF-16 text, held as its UTF-8 bytes, for
// the places that take a boost::filesystem::path.

#include "Voxtal/StringBuffer.h"

#include <boost/filesystem/path.hpp>

namespace Voxtal {

class FilePath : public boost::filesystem::path {
public:
    FilePath(const char16_t* path);
    FilePath(const StringBuffer& path);

    operator StringBuffer() const;
};

} // namespace Voxtal
