#pragma once

// The bytes of a whole regular file, for the library's file readers.

#include "Voxtal/ByteBuffer.h"

namespace Voxtal {

// Opens the file named by the UTF-8 path without blocking (a pipe would wait
// for a writer) and reads it into bytes, sized to the file. Folders,
// devices, pipes, empty files and files of 2 GiB or more give false with
// bytes left as they were. A read that ends early is reported on the
// standard error stream and gives false, the bytes read so far kept in
// place.
bool ReadRegularFileBytes(const char* path, ByteBuffer& bytes);

} // namespace Voxtal
