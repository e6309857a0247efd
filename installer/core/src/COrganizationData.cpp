/*
 * Reads and writes the organization's name, logo and license as child elements with a "Value"
 * attribute. The logo and license are also registered in the shared file list, whether they come
 * from XML or from the setters. Reading checks all values before it stores one, so a failed read
 * leaves the members alone and the reason in m_readError.
 */
#include "COrganizationData.h"

#include "COrvanFilePath.h"
#include "ConfigurationXml.h"
#include "FileList.h"

#include <tinyxml.h>

using namespace ConfigurationXml;

COrganizationData::COrganizationData(const boost::shared_ptr<FileList>& files)
    : m_files(files)
{
}

bool COrganizationData::ReadXmlElement(TiXmlElement* element)
{
    // Cleared first so that a message from an earlier read does not outlast a successful one.
    m_readError.Empty();
    if (!element) {
        m_readError = L"\"Organization\" is missing";
        return false;
    }
    CAtlString name, logo, license;
    if (!ReadChildAttribute(element, "Name", "Value", name)
        || !ReadChildAttribute(element, "Logo", "Value", logo)
        || !ReadChildAttribute(element, "License", "Value", license)) {
        m_readError = L"\"Organization\" holds text that is not UTF-8";
        return false;
    }
    if (!IsSafeName(name)) {
        m_readError.Format(L"\"Organization\": the name \"%ls\" is not a folder name", name.GetString());
        return false;
    }
    // Checked before either path reaches m_files.
    for (const CAtlString* path : { &logo, &license }) {
        if (!IsContainedPath(*path)) {
            m_readError.Format(
                L"\"Organization\": the path \"%ls\" leaves the configuration folder", path->GetString());
            return false;
        }
    }
    // A missing child leaves its member as it was.
    if (element->FirstChildElement("Name"))
        m_name = name;
    if (element->FirstChildElement("Logo")) {
        m_logo = logo;
        m_files->AddRelativeFilePath(COrvanFilePath(m_logo));
    }
    if (element->FirstChildElement("License")) {
        m_license = license;
        m_files->AddRelativeFilePath(COrvanFilePath(m_license));
    }
    return true;
}

bool COrganizationData::WriteXmlElement(TiXmlElement* element) const
{
    if (!element)
        return false;
    const struct {
        const char* name;
        CAtlString value;
    } children[] = {
        { "Name", m_name },
        { "Logo", WrittenFileValue(m_logo) },
        { "License", WrittenFileValue(m_license) },
    };
    for (const auto& child : children) {
        // Empty values get no element, so reading the result back leaves those members as they
        // were.
        if (child.value.IsEmpty())
            continue;
        TiXmlElement written(child.name);
        SetAttribute(&written, "Value", child.value);
        // TinyXML inserts a copy, so the local element may go out of scope.
        element->InsertEndChild(written);
    }
    return true;
}

// Keeps the path as given; WriteXmlElement converts it through WrittenFileValue when saving.
void COrganizationData::SetLogo(const COrvanFilePath& file)
{
    m_logo = file.GetFilePathString();
    m_files->AddAbsoluteFilePath(file, COrvanDirectoryPath(CAtlString(L".")));
}

void COrganizationData::SetLicense(const COrvanFilePath& file)
{
    m_license = file.GetFilePathString();
    m_files->AddAbsoluteFilePath(file, COrvanDirectoryPath(CAtlString(L".")));
}
