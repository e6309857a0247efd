#pragma once

// Where package writing takes its identifiers and its clock: a new UUID
// (libuuid) and the local time, unless a test put its own in place.

#include "CAtlString.h"

#include <boost/function.hpp>
#include <ctime>

class CGalleryItemSources {
public:
    // A new UUID as 36 characters, upper case.
    static CAtlString NewUuid();
    // The local time now.
    static std::tm LocalTime();

    // Replace the sources; an empty function restores the real one.
    static void SetUuidSource(const boost::function<CAtlString()>& source);
    static void SetClock(const boost::function<std::tm()>& clock);

    CGalleryItemSources() = delete;
};
