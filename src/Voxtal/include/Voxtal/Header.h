#pragma once

// The names of the HTTP header fields the library uses, built before main.

#include "Voxtal/StringBuffer.h"

namespace Voxtal {

class Header {
public:
    static const StringBuffer ContentType;
    static const StringBuffer ContentLength;
    static const StringBuffer Host;
    static const StringBuffer ContentId;
    static const StringBuffer CacheControl;
    static const StringBuffer SetCookie;
    static const StringBuffer Cookie;
    static const StringBuffer WWWAuthenticate;
    static const StringBuffer Authorization;
    static const StringBuffer Connection;
    static const StringBuffer ContentDisposition;
    static const StringBuffer UserAgent;
    static const StringBuffer Accept;
    static const StringBuffer XOrvancoVoxtalEndpoint;
    // The name of the header a collection gives for a position it lacks.
    static const StringBuffer InvalidHeader;
};

} // namespace Voxtal
