#pragma once

// Identifiers of pages, page objects, question choices and lesson documents:
// a prefix and 25 characters of RFC 4648's extended-hex alphabet made from a
// new UUID.

#include "CAtlString.h"

class GenUUID {
public:
    static CAtlString NewId(const CAtlString& prefix);
    // The same text for given UUID bytes (read as 128 bits, cut into 5-bit
    // groups from the most significant end; the last 3 bits are unused).
    static CAtlString IdFromBytes(const CAtlString& prefix, const unsigned char (&uuid)[16]);
};
