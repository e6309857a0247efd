#pragma once

// One student of a response-system run, a row of a results table. The
// per-question arrays are indexed by the question's place in the table.

#include "CAtlArray.h"
#include "CAtlIsRelocatable.h"
#include "CAtlString.h"

struct tagSTUDENT {
    CAtlString csName;
    // Students are matched on it exactly.
    CAtlString csStudentID;
    CAtlString csNumber;
    CAtlString csTeam;
    // As shown: for a choice question, the choice label.
    CAtlArray<CAtlString> aAnswers;
    // For a choice question the choice number; empty when not answered.
    CAtlArray<CAtlString> aRawAnswers;
    // Disconnected, or flagged by the teacher, during the run.
    bool bFlagged = false;
    // "correct" when right, from the gradebook.
    CAtlArray<CAtlString> aCorrectness;
};
