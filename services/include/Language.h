#pragma once

// One entry of the master language file: a language code with its names,
// its Windows-style language identifier and its writing direction.

#include <QString>

class TiXmlElement;

namespace LanguageXml {

class Language {
public:
    Language() = default;
    Language(const Language&) = default;
    Language& operator=(const Language&) = default;
    virtual ~Language() = default;

    // An entry made up from a code alone (code and names are the code as
    // given); it counts as valid.
    static Language CreateStubLanguage(const QString& code);

    // "EN-us" -> "en_US"; codes with other than two parts stay unchanged.
    static QString NormalizeCode(const QString& code);

    // Whether code is usable as a folder name: letters, digits, "_" and "-"
    // only. Codes end up in translation paths, so nothing else is accepted.
    static bool IsSafeCode(const QString& code);

    bool IsValid() const { return m_bStub || (ID != 0 && !Code.isEmpty()); }
    bool IsStub() const { return m_bStub; }

    // Fills every field but the stub flag from the element's attributes and
    // returns IsValid(); a null element changes nothing and gives false.
    bool ReadXmlElement(const TiXmlElement* element);

    bool operator<(const Language& other) const { return Code < other.Code; }
    bool operator==(const Language& other) const { return Code == other.Code; }
    bool operator!=(const Language& other) const { return !(*this == other); }

    QString Code;
    QString FileName;
    QString EnglishName;
    QString NativeName;
    QString SupportPage;
    int ID = 0; // Windows LANGID, 0 for none
    bool RightToLeft = false;

private:
    bool m_bStub = false;
};

} // namespace LanguageXml
