#pragma once

// One student's answer to one question, as the response software reported
// it in a vote document.

#include "CAtlIsRelocatable.h"
#include "CAtlString.h"

struct RESPONSE {
    CAtlString id;
    // "anonymous" in anonymous mode.
    CAtlString number;
    // The display name; the anonymous label in anonymous mode.
    CAtlString plaintext;
    // The page identifier of the question.
    CAtlString question;
    // As sent; choice numbers 1 to 10 separated by spaces for choice and
    // selection questions.
    CAtlString value;
};

ATL_DECLARE_RELOCATABLE(RESPONSE);
