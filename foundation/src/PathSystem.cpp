#include "PathSystem.h"

#include <sys/stat.h>

namespace pathsystem {

bool entryExists(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0;
}

bool isSymbolicLink(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace pathsystem
