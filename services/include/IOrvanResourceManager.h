#pragma once

// The string resources through which the libraries get their user-visible
// texts. Texts are written in English in the source; a text without a
// translation comes back unchanged, so missing resources degrade to English.

#include "CAtlString.h"

class IOrvanResourceManager {
public:
    virtual ~IOrvanResourceManager() = default;

    // The context is accepted for the callers' sake; the tables are flat.
    virtual CAtlString GetTranslatedString(const char* key, const char* context) = 0;
    virtual CAtlString GetTranslatedString(const CAtlString& key, const char* context) = 0;
    // "yyyy-M-d" in the long date format of the application's locale.
    virtual CAtlString GetTranslatedDate(const char* date) = 0;
    // The key whose translation is text, or text itself.
    virtual CAtlString GetUnTranslatedString(CAtlString text) = 0;

    // Replaces "&quot;", "&lt;" and "&gt;" by the characters they stand for;
    // true when anything was replaced.
    bool StandardString(CAtlString& text);
    // The same on a NUL-terminated buffer, written back only when changed
    // (the text never grows).
    bool StandardString(wchar_t* text);
};
