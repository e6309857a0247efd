#pragma once

// The language of the user interface as the libraries see it: direction,
// CJK handling, the Windows language identifier and the locale names.

#include "CAtlString.h"

class IGUILang {
public:
    virtual ~IGUILang() = default;
    virtual bool IsUIRightToLeft() const = 0;
    virtual void RefreshCurrentUILanguageCache() = 0;
    virtual bool IsCJKLanguage() const = 0;
    virtual int GetCurrentUserLanguageID() = 0; // a LANGID value such as 0x0409
    virtual CAtlString GetCurrentUserLanguageLocaleCode() = 0; // such as "en_CA"
    virtual CAtlString GetCurrentUserLanguageLocaleID4ICU() const = 0;
};
