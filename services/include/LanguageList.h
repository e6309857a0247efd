#pragma once

// The master language list ("languages.xml"), keyed by normalised code, and
// the user's known-languages file ("knownlanguages.xml").

#include "Language.h"

#include <map>
#include <vector>

class COrvanFilePath;

namespace LanguageXml {

class LanguageList {
public:
    LanguageList() = default;
    virtual ~LanguageList() = default;

    void Reset() { m_languages.clear(); }
    bool IsEmpty() const { return m_languages.empty(); }

    // Copies of all entries in code order.
    std::vector<Language> GetAllLanguages() const;

    // The entry of the normalised code, or an invalid entry. On an empty list
    // with allowStub, a stub entry for the normalised code.
    Language GetLanguage(const QString& code, bool allowStub) const;

    // Adds the languages of a master file; an existing code keeps its first
    // entry. False and no change for a missing or malformed file; an entry
    // without a code or identifier empties the whole list and gives false.
    // Entries whose code is not a safe folder name are skipped.
    bool Read(const COrvanFilePath& file);

    // Fills languages (emptied first) from a known-languages file, resolving
    // each code against this list; sorted by code.
    bool LoadLanguageList(const COrvanFilePath& file, std::vector<Language>& languages) const;
    // Replaces file with a known-languages file for languages, in their order.
    bool SaveLanguageList(const COrvanFilePath& file, const std::vector<Language>& languages) const;

private:
    std::map<QString, const Language> m_languages;
};

} // namespace LanguageXml
