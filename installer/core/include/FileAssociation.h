#pragma once

#include "CAtlString.h"

// Registration of the installer's file types with the desktop. The desktop
// learns them from the package's own files on this platform, so both
// operations succeed without touching anything.
class FileAssociation {
public:
    // command: the quoted path of the program that opens the files.
    bool Register(const CAtlString& command);
    bool Remove();
};
