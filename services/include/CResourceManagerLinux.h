#pragma once

// The translation table of one language, filled from the ".strings" files of
// one or more products: UTF-16 files of "key" = "text"; pairs kept in the
// language's subfolder of the language files folder.

#include "CAtlMap.h"
#include "COrvanDirectoryPath.h"
#include "IOrvanResourceManager.h"
#include "WinTypes.h"

class CResourceManagerLinux : public IOrvanResourceManager {
public:
    CResourceManagerLinux();
    ~CResourceManagerLinux() override = default;

    // Switches to the language and adds the product's file to the tables
    // (emptied first when the language changed). True when the language's
    // subfolder of folder exists, whether or not the product's file does.
    bool Initialize(unsigned int languageId, const COrvanDirectoryPath& folder, const CAtlString& product);
    unsigned int getLanguage() const { return m_languageId; }

    using IOrvanResourceManager::StandardString;
    CAtlString GetTranslatedString(const char* key, const char* context) override;
    CAtlString GetTranslatedString(const CAtlString& key, const char* context) override;
    CAtlString GetTranslatedDate(const char* date) override;
    CAtlString GetUnTranslatedString(CAtlString text) override;

    // Whether every space-separated word is one of the product tags.
    bool isCommentValid(CAtlString comment);

    // Longest token the reader keeps, with its terminator.
    static constexpr unsigned int kTokenSize = 10240;
    static constexpr unsigned int kEndOfText = 0xFFFFFFFF;

protected:
    bool _InitLocale(const COrvanDirectoryPath& folder);
    HRESULT _LoadResources(const COrvanDirectoryPath& folder, const CAtlString& product, bool keepExisting);
    // Collects one token of text[position, length) into token (at most
    // tokenSize - 1 characters, a surrogate pair one of them; always
    // terminated). Returns the position after
    // the delimiter that ended it, or kEndOfText when the text ran out first.
    static unsigned int _GetToken(const unsigned short* text, unsigned int position, unsigned int length,
        wchar_t* token, unsigned int tokenSize, const wchar_t* delimiters, unsigned int delimiterCount);
    // Decodes the escape whose backslash stood just before position and
    // advances position past it; false when the text ended at the backslash.
    static bool _GetEscapedCharacter(
        const unsigned short* text, unsigned int& position, unsigned int length, wchar_t& character);
    // 0 to 15 for a hexadecimal digit, 0xFFFFFFFF otherwise.
    static unsigned int _GetHexValue(unsigned short unit);
    static void _SwapBytes(unsigned char* bytes, unsigned int count);

    CAtlString m_localeName;
    unsigned int m_languageId = 0;
    COrvanDirectoryPath m_languageFolder;
    CAtlMap<CAtlString, CAtlString> m_translations;
    CAtlMap<CAtlString, CAtlString> m_reverseTranslations;
};
