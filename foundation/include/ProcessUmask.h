#pragma once

#include <sys/types.h>

// The process's file-mode creation mask, read once without changing it:
// umask(2) can only be read by setting it, which would race with other
// threads creating files. 022 where /proc does not say.
mode_t ProcessUmask();

// The mode a new plain file gets under that mask: 0666 less the mask. For
// a file made private while it was written and handed to others once done.
inline mode_t NewFileMode()
{
    return mode_t(0666) & ~ProcessUmask();
}
