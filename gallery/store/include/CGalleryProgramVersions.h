#pragma once

#include "CAtlString.h"

// Program identifiers, the keys of CGallery::GetProgramVersions().
class CGalleryProgramVersions {
public:
    static const CAtlString Scrivlet; // "x-orvanco-scrivlet"
};
