/*
 * Answers interface-language queries with constants and adds no fields of its own, so the system
 * locale never changes the results.
 */
#pragma once

// A fixed, built-in interface language: left to right, Canadian English.

#include "IGUILang.h"

class CGenericGUILang : public IGUILang {
public:
    bool IsUIRightToLeft() const override { return false; }
    // Does nothing, as no answer here is cached.
    void RefreshCurrentUILanguageCache() override { }
    bool IsCJKLanguage() const override { return true; }
    int GetCurrentUserLanguageID() override { return 0; }
    CAtlString GetCurrentUserLanguageLocaleCode() override { return CAtlString(L"en_CA"); }
    CAtlString GetCurrentUserLanguageLocaleID4ICU() const override { return CAtlString(L"en_CA"); }
};
