#pragma once

// A question's record ("questiontext" of property 76) as read by
// CQuestionUtilities::GetQuestionAttributes. Fields start empty.

#include "CAtlString.h"
#include "CAtlStringA.h"

class CQuestionAttributes {
public:
    // The correct answer as users see it: numbers with the edition's
    // decimal separator, short answers sorted (and stored back sorted),
    // labels as letters or the display words. Plain text, never markup.
    CAtlString MakeDisplayableAnswer();

    CAtlStringA m_strFormat;
    CAtlStringA m_strLabelStyle;
    CAtlString m_strCorrect;
    CAtlString m_strExplanation;
    CAtlStringA m_strPoints;
    CAtlString m_strTags;
    // Kept for callers; nothing here fills or reads it.
    CAtlString m_strReserved1;
    // The question's plain text from the gradebook's presentation; the
    // question object's record does not carry it.
    CAtlString m_strContent;
    CAtlString m_strMathGradingOption;
};
