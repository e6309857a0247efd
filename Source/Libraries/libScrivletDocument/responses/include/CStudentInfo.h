#pragma once

// One student taking part in a vote.

#include "CAtlIsRelocatable.h"
#include "CAtlString.h"

struct CStudentInfo {
    // "s" and the number when the student element has a number but no id.
    CAtlString id;
    // "anonymous" in anonymous mode.
    CAtlString number;
    // The display name, else the number; the anonymous label in anonymous
    // mode.
    CAtlString plaintext;
    CAtlString team;
    // "true" once the student has submitted.
    CAtlString submitted;
};

ATL_DECLARE_RELOCATABLE(CStudentInfo);
