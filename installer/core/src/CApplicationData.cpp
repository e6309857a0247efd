/*
 * Moves the settings of a configuration's "Application" element between XML and members, and
 * enters the files they name in a shared FileList. Reading stops at the first unreadable text or
 * refused path, keeps the reason in m_readError and returns false. The paths under
 * "AdditionalFiles" go only into the list, so writing, which works from the members, does not
 * produce that element. The setters replace a member and enter the file in the list in one step,
 * as both have to change together.
 */
#include "CApplicationData.h"

#include "COrvanFilePath.h"
#include "ConfigurationXml.h"
#include "FileList.h"

#include <tinyxml.h>

using namespace ConfigurationXml;

namespace {

const CAtlString kNotUtf8(L"\"Application\" holds text that is not UTF-8");

} // namespace

// The list is used without a check, so files must not be null.
CApplicationData::CApplicationData(const boost::shared_ptr<FileList>& files)
    : m_files(files)
{
}

bool CApplicationData::Fail(const CAtlString& why)
{
    m_readError = why;
    return false;
}

// A missing "About", "PathOverride", "SplashScreen" or "StyleSheet" is no error and leaves its
// members unchanged. A failure part-way keeps the values and list entries of the children read
// before it, so the result counts only after true.
bool CApplicationData::ReadXmlElement(TiXmlElement* element)
{
    m_readError.Empty();
    if (!element)
        return Fail(L"\"Application\" is missing");

    // A file or folder path of the configuration must stay inside its folder.
    const auto takePath = [this](const CAtlString& path, const wchar_t* what) {
        if (IsContainedPath(path))
            return true;
        CAtlString why;
        // "%ls" means a wide string on every platform, while a plain "%s" in a wide format does
        // not.
        why.Format(
            L"\"Application\": the %ls path \"%ls\" leaves the configuration folder", what, path.GetString());
        return Fail(why);
    };

    if (!ReadChildAttribute(element, "Title", "Value", m_title))
        return Fail(kNotUtf8);

    if (TiXmlElement* about = element->FirstChildElement("About")) {
        if (!ReadAttribute(about, "Value", m_aboutFile))
            return Fail(kNotUtf8);
        if (!takePath(m_aboutFile, L"About"))
            return false;
        m_files->AddRelativeFilePath(COrvanFilePath(m_aboutFile));
    }

    // Checked like the other paths, but kept only as a member and not entered in the file list.
    if (TiXmlElement* pathOverride = element->FirstChildElement("PathOverride")) {
        if (!ReadAttribute(pathOverride, "Value", m_pathOverride))
            return Fail(kNotUtf8);
        if (!takePath(m_pathOverride, L"PathOverride"))
            return false;
    }

    if (TiXmlElement* splash = element->FirstChildElement("SplashScreen")) {
        CAtlString x, y, show;
        if (!ReadAttribute(splash, "Text", m_descriptionFile) || !ReadAttribute(splash, "TextOffset_X", x)
            || !ReadAttribute(splash, "TextOffset_Y", y) || !ReadAttribute(splash, "ShowText", show))
            return Fail(kNotUtf8);
        if (!takePath(m_descriptionFile, L"SplashScreen Text"))
            return false;
        m_files->AddRelativeFilePath(COrvanFilePath(m_descriptionFile));
        // An offset that ParseInt refuses becomes 0 instead of failing the read.
        if (!ParseInt(x, m_textOffsetX))
            m_textOffsetX = 0;
        if (!ParseInt(y, m_textOffsetY))
            m_textOffsetY = 0;
        // Only the exact lower-case "true" counts; "True" or "1" turns the text off.
        m_showText = show == L"true";
    }

    if (TiXmlElement* styleSheet = element->FirstChildElement("StyleSheet")) {
        if (!ReadAttribute(styleSheet, "Value", m_styleSheet))
            return Fail(kNotUtf8);
        if (!takePath(m_styleSheet, L"StyleSheet"))
            return false;
        m_files->AddRelativeFilePath(COrvanFilePath(m_styleSheet));
    }

    if (TiXmlElement* additional = element->FirstChildElement("AdditionalFiles")) {
        // Checked whole before any is listed, so a refused element adds nothing.
        for (const char* kind : { "Directory", "File" }) {
            for (TiXmlElement* item = additional->FirstChildElement(kind); item;
                 item = item->NextSiblingElement(kind)) {
                CAtlString path;
                if (!ReadAttribute(item, "Path", path))
                    return Fail(kNotUtf8);
                if (!takePath(path, L"AdditionalFiles"))
                    return false;
            }
        }
        // The first pass has already checked these values, so the results are not tested again.
        // Folders are entered before files whatever their order in the XML: File a, Directory d,
        // File b gives d, a, b.
        for (TiXmlElement* item = additional->FirstChildElement("Directory"); item;
             item = item->NextSiblingElement("Directory")) {
            CAtlString path;
            ReadAttribute(item, "Path", path);
            if (!path.IsEmpty())
                m_files->AddRelativeDirectoryPath(COrvanDirectoryPath(path));
        }
        for (TiXmlElement* item = additional->FirstChildElement("File"); item;
             item = item->NextSiblingElement("File")) {
            CAtlString path;
            ReadAttribute(item, "Path", path);
            if (!path.IsEmpty())
                m_files->AddRelativeFilePath(COrvanFilePath(path));
        }
    }
    return true;
}

bool CApplicationData::WriteXmlElement(TiXmlElement* element) const
{
    if (!element)
        return false;

    // InsertEndChild appends a copy, so each child must be complete before it is inserted.
    // Existing children of the element are kept; writing twice into the same one would double
    // them.
    TiXmlElement title("Title");
    SetAttribute(&title, "Value", m_title);
    element->InsertEndChild(title);

    if (!m_pathOverride.IsEmpty()) {
        TiXmlElement pathOverride("PathOverride");
        SetAttribute(&pathOverride, "Value", m_pathOverride);
        element->InsertEndChild(pathOverride);
    }

    TiXmlElement splash("SplashScreen");
    SetAttribute(&splash, "Text", WrittenFileValue(m_descriptionFile));
    splash.SetAttribute("TextOffset_X", m_textOffsetX);
    splash.SetAttribute("TextOffset_Y", m_textOffsetY);
    if (m_showText)
        splash.SetAttribute("ShowText", "true");
    element->InsertEndChild(splash);

    if (!m_aboutFile.IsEmpty()) {
        TiXmlElement about("About");
        SetAttribute(&about, "Value", WrittenFileValue(m_aboutFile));
        element->InsertEndChild(about);
    }
    if (!m_styleSheet.IsEmpty()) {
        TiXmlElement styleSheet("StyleSheet");
        SetAttribute(&styleSheet, "Value", WrittenFileValue(m_styleSheet));
        element->InsertEndChild(styleSheet);
    }
    return true;
}

// The path is kept as given and, unlike one read from XML, is not held to the configuration
// folder.
void CApplicationData::SetAboutFile(const COrvanFilePath& file)
{
    m_aboutFile = file.GetFilePathString();
    m_files->AddAbsoluteFilePath(file, COrvanDirectoryPath(CAtlString(L".")));
}

void CApplicationData::SetDescriptionFile(const COrvanFilePath& file)
{
    m_descriptionFile = file.GetFilePathString();
    m_files->AddAbsoluteFilePath(file, COrvanDirectoryPath(CAtlString(L".")));
}

void CApplicationData::SetStyleSheet(const COrvanFilePath& file)
{
    m_styleSheet = file.GetFilePathString();
    m_files->AddAbsoluteFilePath(file, COrvanDirectoryPath(CAtlString(L".")));
}
