#include "LanguageList.h"

#include "CFileManipulator.h"
#include "COrvanFilePath.h"
#include "CTiXmlParseGuard.h"

#include <algorithm>
#include <tinyxml.h>

namespace LanguageXml {

namespace {

// Loads file as XML in the encoding it declares; false for a missing,
// unreadable or rootless file.
bool loadDocument(const COrvanFilePath& file, TiXmlDocument& document)
{
    if (!file.FileExists())
        return false;
    CTiXmlParseGuard guard(true);
    if (!guard.LoadFile(document, file, CTiXmlParseGuard::Encoding::FromDeclaration))
        return false;
    return document.RootElement() != nullptr;
}

} // namespace

std::vector<Language> LanguageList::GetAllLanguages() const
{
    std::vector<Language> result;
    result.reserve(m_languages.size());
    for (const auto& entry : m_languages)
        result.push_back(entry.second);
    return result;
}

Language LanguageList::GetLanguage(const QString& code, bool allowStub) const
{
    const QString normalized = Language::NormalizeCode(code);
    if (allowStub && m_languages.empty()) {
        // A stub's code becomes a folder name later: only safe codes.
        if (!Language::IsSafeCode(normalized))
            return Language();
        return Language::CreateStubLanguage(normalized);
    }
    const auto it = m_languages.find(normalized);
    return it == m_languages.end() ? Language() : it->second;
}

bool LanguageList::Read(const COrvanFilePath& file)
{
    TiXmlDocument document;
    if (!loadDocument(file, document))
        return false;

    for (const TiXmlElement* element = document.RootElement()->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        Language language;
        if (!language.ReadXmlElement(element)) {
            Reset();
            return false;
        }
        if (!Language::IsSafeCode(language.Code))
            continue;
        m_languages.emplace(language.Code, language); // the first entry of a code stays
    }
    return true;
}

bool LanguageList::LoadLanguageList(const COrvanFilePath& file, std::vector<Language>& languages) const
{
    languages.clear();
    TiXmlDocument document;
    if (!loadDocument(file, document))
        return false;

    for (const TiXmlElement* element = document.RootElement()->FirstChildElement("language"); element;
         element = element->NextSiblingElement("language")) {
        const char* attribute = element->Attribute("code");
        const QString code = attribute ? QString::fromLatin1(attribute) : QString();
        if (!Language::IsSafeCode(code))
            continue;
        const Language language = GetLanguage(code, true);
        if (language.IsValid())
            languages.push_back(language);
    }
    std::stable_sort(languages.begin(), languages.end());
    return true;
}

bool LanguageList::SaveLanguageList(const COrvanFilePath& file, const std::vector<Language>& languages) const
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
    auto* root = new TiXmlElement("KnownLanguages");
    document.LinkEndChild(root);
    for (const Language& language : languages) {
        auto* element = new TiXmlElement("language");
        element->SetAttribute("code", language.Code.toUtf8().constData());
        root->LinkEndChild(element);
    }

    if (file.FileExists())
        CFileManipulator::DeleteFile(file);
    return document.SaveFile(file.GetFilePathStringA_UTF8().GetString());
}

} // namespace LanguageXml
