/*
 * Reads and writes the "metadata.xml" of a gallery: one identifier and a title per language. Read
 * checks the structure and converts the texts before it touches m_identifier or m_titles, so a
 * failed read leaves both as they were and puts the reason in m_readError. Write builds the same
 * elements from the two members, and GetTitle looks a title up with English as the fallback.
 */
#include "MetaDataXml.h"

#include "CGalleryXmlNamespaces.h"
#include "COrvanFilePath.h"
#include "CTiXmlParseGuard.h"
#include "ConfigurationXml.h"

#include <tinyxml.h>

using namespace ConfigurationXml;

namespace {

// Seven characters long; Write compares it with Left(7), so the two must change together.
const wchar_t kMetaDataUriPrefix[] = L"http://";

} // namespace

bool MetaDataXml::Read(const COrvanFilePath& file)
{
    m_readError.Empty();
    TiXmlDocument document;
    if (!file.FileExists()) {
        m_readError = L"\"metadata.xml\" is missing";
        return false;
    }
    if (!LoadDocument(document, file, m_readError))
        return false;

    TiXmlElement* root = document.RootElement();
    TiXmlElement* general = root ? root->FirstChildElement("lom:general") : nullptr;
    TiXmlElement* identifier = general ? general->FirstChildElement("lom:identifier") : nullptr;
    TiXmlElement* entry = identifier ? identifier->FirstChildElement("lom:entry") : nullptr;
    TiXmlElement* title = general ? general->FirstChildElement("lom:title") : nullptr;
    if (!entry || !title) {
        m_readError
            = L"\"metadata.xml\" has no \"lom:general\" with \"lom:identifier/lom:entry\" and \"lom:title\"";
        return false;
    }
    CAtlString text;
    if (!ReadText(entry, text)) {
        m_readError = L"\"metadata.xml\" holds text that is not UTF-8";
        return false;
    }
    // Read whole before anything changes, so a bad title keeps the model.
    std::map<CAtlString, CAtlString> titles;
    for (TiXmlElement* string = title->FirstChildElement("lom:string"); string;
         string = string->NextSiblingElement("lom:string")) {
        CAtlString language, value;
        if (!ReadAttribute(string, "language", language) || !ReadText(string, value)) {
            m_readError = L"\"metadata.xml\" holds text that is not UTF-8";
            return false;
        }
        // A string with an empty language is skipped, and when a language comes twice the later
        // title wins.
        if (!language.IsEmpty())
            titles[language] = value;
    }
    // Titles are merged, not replaced: a language the model already has but the file lacks keeps
    // its title.
    m_identifier = text;
    for (const auto& pair : titles)
        m_titles[pair.first] = pair.second;
    return true;
}

bool MetaDataXml::Write(const COrvanFilePath& file) const
{
    // The switch is process-wide: set under the parse lock.
    CTiXmlParseGuard guard(true);

    TiXmlDocument document;
    // InsertEndChild stores a copy, so an element has to be complete before it goes into its
    // parent; the tree is therefore built from the inside out and the root goes in last.
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", "yes"));
    TiXmlElement root("lom:lom");
    root.SetAttribute("xmlns:lom", CGalleryXmlNamespaces::Lom);
    root.SetAttribute("xmlns:orvangallery", CGalleryXmlNamespaces::Gallery);

    TiXmlElement general("lom:general");
    TiXmlElement identifier("lom:identifier");
    TiXmlElement category("lom:category");
    category.InsertEndChild(TiXmlText("URI"));
    identifier.InsertEndChild(category);
    TiXmlElement entry("lom:entry");
    // An identifier read from a file keeps its "http://"; it is not doubled.
    const CAtlString uri
        = m_identifier.Left(7) == kMetaDataUriPrefix ? m_identifier : kMetaDataUriPrefix + m_identifier;
    entry.InsertEndChild(TiXmlText(Utf8(uri).GetString()));
    identifier.InsertEndChild(entry);
    general.InsertEndChild(identifier);

    TiXmlElement title("lom:title");
    for (const auto& pair : m_titles) {
        TiXmlElement string("lom:string");
        SetAttribute(&string, "language", pair.first);
        string.InsertEndChild(TiXmlText(Utf8(pair.second).GetString()));
        title.InsertEndChild(string);
    }
    general.InsertEndChild(title);
    root.InsertEndChild(general);
    document.InsertEndChild(root);
    return SaveDocument(document, file);
}

// Tries the asked language, then "en", and gives an empty string when neither has a title.
CAtlString MetaDataXml::GetTitle(const CAtlString& language) const
{
    auto found = m_titles.find(language);
    if (found == m_titles.end())
        found = m_titles.find(CAtlString(L"en"));
    return found == m_titles.end() ? CAtlString() : found->second;
}
