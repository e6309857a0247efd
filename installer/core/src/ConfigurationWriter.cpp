/*
 * Gathers the settings of a gallery configuration in one CConfiguration and turns them into a
 * single package file. The setters pass their values to that object, and CreateConfiguration
 * writes it out. It first asks Verify, then has the configuration written to a work folder, zips
 * that folder and removes it. Verify demands a GUID and a gallery name, so both must be set before
 * the package is created.
 */
#include "ConfigurationWriter.h"

#include "CApplicationData.h"
#include "CConfiguration.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGalleryData.h"
#include "COrganizationData.h"
#include "CZipHelper.h"
#include "ConfigurationXml.h"
#include "Defaults.h"
#include "MetaDataXml.h"

namespace {

const wchar_t kUriPrefix[] = L"http://";
const int kUriPrefixLength = 7;

} // namespace

ConfigurationWriter::ConfigurationWriter()
    : m_configuration(new CConfiguration)
{
}

ConfigurationWriter::~ConfigurationWriter() = default;

void ConfigurationWriter::SetApplicationTitle(const CAtlString& title)
{
    m_configuration->m_application->m_title = title;
}

// Accepts only a text that begins with kUriPrefix and stores the rest both as gallery GUID and as
// metadata identifier, so the two agree: the prefix followed by "abc" makes both "abc". Other text
// is dropped without a report and the earlier values stay, so a GUID that was never accepted shows
// up only when Verify fails.
void ConfigurationWriter::SetGuid(const CAtlString& guid)
{
    if (guid.GetLength() < kUriPrefixLength || guid.Left(kUriPrefixLength) != kUriPrefix)
        return;
    const CAtlString rest = guid.Mid(kUriPrefixLength);
    m_configuration->m_gallery->m_guid = rest;
    m_configuration->m_metadata->m_identifier = rest;
}

void ConfigurationWriter::SetDefaultSource(const CAtlString& source)
{
    m_configuration->m_gallery->m_defaultSource = source;
}

void ConfigurationWriter::SetRevision(int revision)
{
    m_configuration->m_revision = revision;
}

void ConfigurationWriter::SetPathOverride(const CAtlString& path)
{
    m_configuration->m_application->m_pathOverride = path;
}

void ConfigurationWriter::SetOrganizationName(const CAtlString& name)
{
    m_configuration->m_organization->m_name = name;
}

void ConfigurationWriter::SetLogo(const COrvanFilePath& logo, bool showText, int textOffsetX, int textOffsetY)
{
    m_configuration->m_organization->SetLogo(logo);
    m_configuration->m_application->m_showText = showText;
    m_configuration->m_application->m_textOffsetX = textOffsetX;
    m_configuration->m_application->m_textOffsetY = textOffsetY;
}

void ConfigurationWriter::SetStyleSheetOverride(const COrvanFilePath& file)
{
    m_configuration->m_application->SetStyleSheet(file);
}

void ConfigurationWriter::SetAboutText(const COrvanFilePath& file)
{
    m_configuration->m_application->SetAboutFile(file);
}

void ConfigurationWriter::SetShortDescription(const COrvanFilePath& file)
{
    m_configuration->m_application->SetDescriptionFile(file);
}

// The metadata titles follow the gallery name: all earlier titles go, and the new name stays as
// the single "en" entry.
void ConfigurationWriter::SetGalleryName(const CAtlString& name)
{
    m_configuration->m_gallery->m_name = name;
    m_configuration->m_metadata->m_titles.clear();
    m_configuration->m_metadata->m_titles[CAtlString(L"en")] = name;
}

// Replaces the whole set and does not merge, so a category missing from the new map is gone
// afterwards.
void ConfigurationWriter::SetCategories(const std::map<CAtlString, CAtlString>& categories)
{
    CGalleryData::CategoryMap& target = m_configuration->m_gallery->m_categories;
    target.clear();
    for (const auto& entry : categories)
        target[entry.first] = CCategory(entry.first, entry.second);
}

bool ConfigurationWriter::Verify() const
{
    // A package the reader would refuse is not worth writing.
    const CConfiguration& c = *m_configuration;
    // IsSafeName and IsContainedPath let empty text pass, so the GUID and the gallery name need
    // their own emptiness tests, while the organization name and the path override may stay empty.
    return !c.m_gallery->m_guid.IsEmpty() && !c.m_gallery->m_name.IsEmpty()
        && ConfigurationXml::IsSafeName(c.m_gallery->m_guid)
        && ConfigurationXml::IsSafeName(c.m_gallery->m_name)
        && ConfigurationXml::IsSafeName(c.m_organization->m_name)
        && ConfigurationXml::IsContainedPath(c.m_application->m_pathOverride);
}

bool ConfigurationWriter::CreateConfiguration(const COrvanDirectoryPath& folder)
{
    if (!Verify() || folder.IsEmptyPath())
        return false;
    const COrvanDirectoryPath work
        = COrvanDirectoryPath::CreateUniqueSubDirectoryPath(folder, CAtlString(L"Configuration"));
    if (work.IsEmptyPath() || !CDirectoryManipulator::CreateDirectory(work))
        return false;

    bool written = m_configuration->WriteToDir(work);
    if (written) {
        // The package lies beside the work folder, not in it, so it is neither zipped into itself
        // nor removed by the cleanup below.
        const COrvanFilePath package
            = folder.CreateFilePath(COrvanFilePath::MakeNameLegal(m_configuration->m_gallery->m_name)
                + Defaults::GALLERY_COLLECTION_EXTENTION);
        // The zip helper replaces an earlier package only with a complete one.
        written = CZipHelper::ZipFolderToFile(work, package);
    }
    // Reached after a failed write or zip as well; the result of the removal does not change what
    // is returned.
    CDirectoryManipulator::RemoveDirectoryAndContents(work);
    return written;
}
