/*
 * Loads a gallery configuration from a folder, from a packed archive or through the preference
 * record of an installed gallery, and writes it back, copies it to a local store or removes that
 * copy. The archive and preference routes first reset the object, then find or unpack a folder and
 * end in the same folder read. One file list is shared by the application, organization and
 * gallery parts and carries the files when the configuration is copied. Failures return false and
 * leave a text; content that is refused also blocks writing, copying and removing until the next
 * reset.
 */
#include "CConfiguration.h"
#include "PreferenceScopes.h"

#include "CApplicationData.h"
#include "CAutoDirectoryDestructor.h"
#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "CGalleryData.h"
#include "COrganizationData.h"
#include "CTiXmlParseGuard.h"
#include "CZipHelper.h"
#include "ConfigurationXml.h"
#include "Defaults.h"
#include "FileList.h"
#include "MetaDataXml.h"
#include "PathNameFunctions.h"
#include "Preferences.h"

#include <tinyxml.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace ConfigurationXml;

const char* const CConfiguration::ConfigurationXml = "configuration.xml";
const char* const CConfiguration::MetadataXml = "metadata.xml";

namespace {

// The newest version read, and the one written.
const orvanlib::utils::CVersion supportedVersion(std::wstring(L"1.0.0.0"));

const wchar_t kRemote[] = L"Remote";
// A collection archive holds the configuration and the collection's own
// files: far less than this.
constexpr CZipHelper::UnpackLimits kConfigurationArchiveLimits { uint64_t(1) << 30, 20000 };
const wchar_t kForceUser[] = L"ForceUser";

COrvanDirectoryPath topFolder()
{
    return COrvanDirectoryPath(CAtlString(L"."));
}

} // namespace

CConfiguration::CConfiguration()
{
    Reset();
}

CConfiguration::~CConfiguration() = default;

// Returns false so that a caller can store the reason and leave in one statement.
bool CConfiguration::Fail(const CAtlString& why)
{
    m_errorText = why;
    return false;
}

// Marks the content itself as unacceptable, not just unreadable. The mark outlives this call:
// WriteToDir, MakeLocalCopy and RemoveLocalCopy check it, and Reset clears it.
bool CConfiguration::Refuse(const CAtlString& why)
{
    m_refused = true;
    return Fail(why);
}

// Returns the object to its unloaded state. The loaded callback is kept, so one set before a read
// is still called when that read succeeds.
void CConfiguration::Reset()
{
    m_loaded = false;
    m_isLocalCopy = false;
    m_remote = false;
    m_forceUser = false;
    m_refused = false;
    m_errorText.Empty();

    // The new file list must exist before the three parts, which are built around it. Replacing
    // the list alone would leave them registering files in the old one.
    m_files = boost::shared_ptr<FileList>(new FileList);
    m_application = boost::shared_ptr<CApplicationData>(new CApplicationData(m_files));
    m_organization = boost::shared_ptr<COrganizationData>(new COrganizationData(m_files));
    m_gallery = boost::shared_ptr<CGalleryData>(new CGalleryData(m_files));
    m_metadata = boost::shared_ptr<MetaDataXml>(new MetaDataXml);

    // Dropping the last holder of an unpack folder deletes that folder from disk, so files of an
    // archive read earlier are gone after this.
    m_temporaryFolders.clear();

    m_version.clear();
    m_configurationFolder.Empty();
    m_localCopyFolder.Empty();
    m_sourceFolder.Empty();
    m_revision = 0;
    m_teamContent = CGalleryExtensionInfo();
}

// Does not reset the object, because its callers have already stored things that must survive: the
// unpack folder's holder, or the preference record and its flags. Success needs both XML files to
// be read.
bool CConfiguration::ReadFromDir(const COrvanDirectoryPath& folder)
{
    m_configurationFolder = folder;
    if (folder.IsEmptyPath() || !folder.DirectoryExists())
        return Fail(L"the configuration folder does not exist");
    struct stat entry { };
    if (::stat(folder.GetDirectoryPathStringA_UTF8(), &entry) != 0 || !S_ISDIR(entry.st_mode))
        return Fail(L"the configuration is not a folder");
    // Search permission is needed as well as read permission, since the files inside are opened by
    // name.
    if (::access(folder.GetDirectoryPathStringA_UTF8(), R_OK | X_OK) != 0)
        return Fail(L"the configuration folder is not readable");
    m_files->SetRoot(folder);

    m_loaded = ReadConfigurationXml(folder.CreateFilePath(CAtlString(ConfigurationXml)));
    const CAtlString configurationError = m_errorText;
    // The metadata is read even if the configuration failed; putting m_loaded first in the
    // condition would skip it.
    m_loaded = ReadMetadataXml(folder.CreateFilePath(CAtlString(MetadataXml))) && m_loaded;
    // The first failure is the one to tell.
    if (!configurationError.IsEmpty())
        m_errorText = configurationError;

    // Every part is one folder: the names were checked while reading.
    m_localCopyFolder = COrvanDirectoryPath(Defaults::GetConfigurationPath());
    if (!m_organization->m_name.IsEmpty())
        m_localCopyFolder.AddDirectoryToPath(COrvanFilePath::MakeNameLegal(m_organization->m_name));
    m_localCopyFolder.AddDirectoryToPath(COrvanFilePath::MakeNameLegal(m_gallery->m_name));
    m_localCopyFolder.AddDirectoryToPath(COrvanFilePath::MakeNameLegal(m_gallery->m_guid));

    if (!m_loaded)
        return false;
    m_errorText.Empty();
    OnLoaded();
    return true;
}

// Checks the version before the parts are read, so a newer format is turned down without being
// interpreted. The parts follow in the order gallery, application, organization, and the first
// failure ends the read.
bool CConfiguration::ReadConfigurationXml(const COrvanFilePath& file)
{
    m_errorText.Empty();
    if (!m_files->AddAbsoluteFilePath(file, topFolder()))
        return Fail(L"\"configuration.xml\" is missing");
    if (::access(file.GetFilePathStringA_UTF8(), R_OK) != 0)
        return Fail(L"\"configuration.xml\" is not readable");

    TiXmlDocument document;
    CAtlString why;
    if (!LoadDocument(document, file, why))
        return Fail(L"\"configuration.xml\" does not parse: " + why);
    TiXmlElement* root = document.RootElement();
    if (!root)
        return Fail(L"\"configuration.xml\" has no element");

    CAtlString versionText;
    if (!ReadAttribute(root, "Version", versionText))
        return Fail(L"\"configuration.xml\": \"Version\" is not UTF-8");
    m_version.setVersion(std::wstring(versionText.GetString()));
    if (supportedVersion < m_version)
        return Fail(L"\"configuration.xml\": version " + versionText + L" is newer than 1.0.0.0");

    CAtlString revisionText;
    bool hasRevision = false;
    if (!ReadAttribute(root, "Revision", revisionText, &hasRevision))
        return Fail(L"\"configuration.xml\": \"Revision\" is not UTF-8");
    int revision = 0;
    // A missing or non-numeric revision is no error: m_revision keeps its value, which is 0 after
    // a reset.
    if (hasRevision && ParseInt(revisionText, revision))
        m_revision = revision;

    // Names and paths that would lead outside refuse the whole configuration.
    const CAtlString inFile = L"\"configuration.xml\": ";
    // A missing element is an ordinary failure, while one that is present but rejected refuses the
    // configuration. The same distinction holds for the two parts below.
    if (!m_gallery->ReadXmlElement(root->FirstChildElement("Gallery")))
        return root->FirstChildElement("Gallery") ? Refuse(inFile + m_gallery->ReadError())
                                                  : Fail(inFile + m_gallery->ReadError());
    if (!m_application->ReadXmlElement(root->FirstChildElement("Application")))
        return root->FirstChildElement("Application") ? Refuse(inFile + m_application->ReadError())
                                                      : Fail(inFile + m_application->ReadError());
    if (!m_organization->ReadXmlElement(root->FirstChildElement("Organization")))
        return root->FirstChildElement("Organization") ? Refuse(inFile + m_organization->ReadError())
                                                       : Fail(inFile + m_organization->ReadError());
    return true;
}

bool CConfiguration::ReadMetadataXml(const COrvanFilePath& file)
{
    if (!m_files->AddAbsoluteFilePath(file, topFolder()))
        return Fail(L"\"metadata.xml\" is missing");
    if (::access(file.GetFilePathStringA_UTF8(), R_OK) != 0)
        return Fail(L"\"metadata.xml\" is not readable");
    if (!m_metadata->Read(file))
        return Fail(m_metadata->ReadError());
    return true;
}

// Compares path text and does not resolve links, so the folder must be spelled as it was when it
// was unpacked.
bool CConfiguration::IsUnpackFolder(const COrvanDirectoryPath& folder) const
{
    for (const auto& temporary : m_temporaryFolders) {
        if (temporary->GetFolder().GetDirectoryPathString() == folder.GetDirectoryPathString())
            return true;
    }
    return false;
}

// Unpacks the archive into a new temporary folder and reads it from there. The folder lives as
// long as its holder in m_temporaryFolders, because the file list refers to the files inside.
bool CConfiguration::ReadFromFile(const COrvanFilePath& file)
{
    Reset();
    if (!file.FileExists() || file.IsDirectory())
        return Fail(L"the configuration file does not exist");
    if (file.GetFileExtension() != Defaults::GALLERY_COLLECTION_EXTENTION)
        return Fail(L"the configuration file does not end in \".gallerycollection\"");

    // A fresh private folder: a predictable name in a shared folder could
    // be taken by someone else first.
    const COrvanDirectoryPath privateTemp = COrvanDirectoryPath::GetTempDirectoryPath();
    if (privateTemp.IsEmptyPath())
        return Fail(L"no private temporary folder");
    std::string pattern
        = std::string(privateTemp.GetDirectoryPathStringA_UTF8().GetString()) + "/MosaiqConfiguration-XXXXXX";
    // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
    // string, and creates the folder with access for its owner alone.
    if (!::mkdtemp(&pattern[0]))
        return Fail(L"cannot create a folder to unpack the configuration into");
    const COrvanDirectoryPath work(MakePathFromFileSystemString(pattern.c_str()));
    // The holder exists before unpacking starts, so a failed or partial unpack is deleted on
    // return.
    auto holder = boost::shared_ptr<CAutoDirectoryDestructor>(new CAutoDirectoryDestructor(work));

    if (!CZipHelper::UnzipToFolder(file, work, kConfigurationArchiveLimits))
        return Fail(L"the configuration archive cannot be unpacked");
    m_temporaryFolders.push_back(holder);
    // This is the folder the archive lies in, not the one it was unpacked into, which becomes
    // m_configurationFolder.
    m_sourceFolder = file.GetDirectoryPath().GetDirectoryPathString();
    return ReadFromDir(work);
}

// Finds an installed gallery by its GUID: the preference record leads to the metadata file, and
// that file's folder is read as the configuration.
bool CConfiguration::ReadFromPreferences(const CAtlString& guid)
{
    Reset();
    if (guid.IsEmpty() || !IsSafeName(guid))
        return Fail(L"the gallery GUID is not a preference key");
    // True means the record is missing or unusable.
    if (m_teamContent.GetPreferences(CGalleryExtensionInfo::TeamContentExtensionType, guid))
        return Fail(L"no team-content record for the gallery GUID");

    // The key is built from the type and name in m_teamContent, so the flags can be read only
    // after the record has been fetched.
    m_remote
        = GetPreferenceInt(kSystemScope, PreferenceKey(), kRemote, 0, nullptr, CGallery::PreferenceFile) != 0;
    m_forceUser
        = GetPreferenceInt(kSystemScope, PreferenceKey(), kForceUser, 0, nullptr, CGallery::PreferenceFile)
        != 0;

    m_destination = COrvanFilePath(m_teamContent.m_manifestPath).GetDirectoryPath();
    if (m_teamContent.m_manifestPath.IsEmpty() || m_destination.IsEmptyPath())
        m_destination = GetDefaultDestination();

    // What a record points to counts as the local copy, so RemoveLocalCopy on this object works on
    // its own files and does not look up the record again.
    m_isLocalCopy = true;
    // A relative or empty path would be read from the working folder or "/".
    if (m_teamContent.m_metadataPath.IsEmpty() || m_teamContent.m_metadataPath[0] != L'/')
        return Fail(L"the record's metadata path is not absolute");
    return ReadFromDir(COrvanFilePath(m_teamContent.m_metadataPath).GetDirectoryPath());
}

// Joins base path, type and name with backslashes. The result is meaningful only once
// m_teamContent holds the type and name of the record.
CAtlString CConfiguration::PreferenceKey() const
{
    return CGallery::PreferencesPath + L"\\" + m_teamContent.m_type + L"\\" + m_teamContent.m_name;
}

COrvanDirectoryPath CConfiguration::GetDefaultDestination() const
{
    COrvanDirectoryPath destination(Defaults::GetGalleryPath());
    // An override stands in for both the organization and the gallery level, so the destination is
    // the gallery path plus the override and nothing more.
    if (!m_application->m_pathOverride.IsEmpty()) {
        destination.AddDirectoryToPath(m_application->m_pathOverride);
        return destination;
    }
    if (!m_organization->m_name.IsEmpty())
        destination.AddDirectoryToPath(m_organization->m_name);
    destination.AddDirectoryToPath(m_gallery->m_name);
    return destination;
}

COrvanFilePath CConfiguration::GetAbsolutePath(const CAtlString& name) const
{
    return m_files->GetAbsoluteFilePath(name);
}

void CConfiguration::SetLocaleList(const CAtlArray<CAtlString>& locales)
{
    // The list is stored in the record, which a reset replaces, so locales must be set after
    // reading from a file or from preferences.
    m_teamContent.m_locales.Copy(locales);
}

void CConfiguration::SetLoadedCallback(LoadedCallback callback)
{
    m_loadedCallback = callback;
}

void CConfiguration::OnLoaded()
{
    if (m_loadedCallback)
        m_loadedCallback(this);
}

// Copies the listed files into an existing folder and writes both XML files from memory. The
// folder becomes m_configurationFolder even if a later step fails.
bool CConfiguration::WriteToDir(const COrvanDirectoryPath& folder)
{
    m_configurationFolder = folder;
    if (folder.IsEmptyPath() || !folder.DirectoryExists())
        return Fail(L"the folder to write into does not exist");
    if (m_refused)
        return Fail(L"the configuration was refused: " + m_errorText);
    // Copying comes first, so the XML files left in the folder are the ones written below and not
    // the ones that were read. The results are combined at the end, so a failed step does not keep
    // the others from running.
    const bool a = m_files->MoveToLocation(folder, false);
    const bool b = WriteConfigurationXml(folder.CreateFilePath(CAtlString(ConfigurationXml)));
    const bool c = WriteMetadataXml(folder.CreateFilePath(CAtlString(MetadataXml)));
    return a && b && c;
}

bool CConfiguration::WriteConfigurationXml(const COrvanFilePath& file)
{
    m_files->AddAbsoluteFilePath(file, topFolder());

    CTiXmlParseGuard guard(true);
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", "yes"));
    TiXmlElement root("CCSettings");
    // The written version is the supported one, whatever version was read, because the file is
    // produced in that format.
    SetAttribute(&root, "Version", CAtlString(supportedVersion.toString().c_str()));
    if (m_revision != 0)
        root.SetAttribute("Revision", m_revision);
    TiXmlElement application("Application");
    TiXmlElement organization("Organization");
    TiXmlElement gallery("Gallery");
    // The first part that fails keeps the later ones from being filled in. The document is saved
    // even so, and the method returns false.
    const bool written = m_application->WriteXmlElement(&application)
        && m_organization->WriteXmlElement(&organization) && m_gallery->WriteXmlElement(&gallery);
    // InsertEndChild stores a copy of the node, so the parts must be filled before they are
    // inserted, and the root must be complete before it goes into the document.
    root.InsertEndChild(application);
    root.InsertEndChild(organization);
    root.InsertEndChild(gallery);
    document.InsertEndChild(root);
    return SaveDocument(document, file) && written;
}

bool CConfiguration::WriteMetadataXml(const COrvanFilePath& file)
{
    m_files->AddAbsoluteFilePath(file, topFolder());
    return m_metadata->Write(file);
}

// Copies the configuration's files into the folder that ReadFromDir worked out, so a read must
// come first. If the configuration already lies there, it is just marked as the local copy.
bool CConfiguration::MakeLocalCopy()
{
    if (m_refused)
        return Fail(L"the configuration was refused: " + m_errorText);
    if (m_configurationFolder.IsEmptyPath() || m_gallery->m_name.IsEmpty())
        return Fail(L"no configuration folder or no gallery name");
    if (m_configurationFolder.GetDirectoryPathString() == m_localCopyFolder.GetDirectoryPathString()) {
        m_isLocalCopy = true;
        return true;
    }
    // A link on the way would create folders and copies elsewhere: checked
    // before anything is created, and again once the folder exists.
    const COrvanDirectoryPath store(Defaults::GetConfigurationPath());
    // The store itself is excluded as well: the copy must have a folder of its own below it, since
    // removal works on that folder.
    const auto insideStore
        = [&] { return store.ContainsRealPath(m_localCopyFolder) && !store.IsEqualPath(m_localCopyFolder); };
    if (!insideStore())
        return Fail(L"the local copy's folder lies outside the configuration store");
    if (!CDirectoryManipulator::CreateDirectory(m_localCopyFolder))
        return Fail(L"cannot create the local copy's folder");
    if (!insideStore())
        return Fail(L"the local copy's folder lies outside the configuration store");

    // The files the configuration was read from stay where they are.
    m_isLocalCopy = m_files->MoveToLocation(m_localCopyFolder, false);
    if (!m_isLocalCopy)
        return Fail(L"the configuration could not be copied to its local copy");
    // The files now exist in the store, so the unpacked ones can go. Clearing the holders deletes
    // their folder, which is why this waits until the copy has succeeded.
    if (IsUnpackFolder(m_configurationFolder))
        m_temporaryFolders.clear();
    return true;
}

// Removes the files directly if this object stands for the local copy. Otherwise it finds the
// installed copy through the record named in m_teamContent and lets a second object remove it.
bool CConfiguration::RemoveLocalCopy()
{
    if (m_refused)
        return Fail(L"the configuration was refused: " + m_errorText);
    if (m_isLocalCopy) {
        const COrvanDirectoryPath store(Defaults::GetConfigurationPath());
        // The file list's root is checked again here, because it may come from a preference record
        // and not from a path built by this class.
        const COrvanDirectoryPath& copy = m_files->GetRoot();
        if (copy.IsEmptyPath() || !store.ContainsRealPath(copy) || store.IsEqualPath(copy))
            return Fail(L"the local copy lies outside the configuration store");
        return m_files->Uninstall();
    }
    // ReadFromPreferences marks the second object as a local copy, so the call below takes the
    // direct branch and does not recurse further.
    CConfiguration installed;
    if (!installed.ReadFromPreferences(m_teamContent.m_name))
        return Fail(installed.ErrorText());
    if (!installed.RemoveLocalCopy())
        return Fail(installed.ErrorText());
    return true;
}

// Fills the record from the loaded gallery, the destination and the installed path without saving
// it. A destination that is already set is kept. It returns false if the local copy folder is
// unknown, and the arguments and metadata path are then left as they were.
bool CConfiguration::InitializeDefaultGalleryPreferences()
{
    m_teamContent.m_name = m_gallery->m_guid;
    m_teamContent.m_type = CGalleryExtensionInfo::TeamContentExtensionType;
    if (m_destination.IsEmptyPath())
        m_destination = GetDefaultDestination();
    m_teamContent.m_manifestPath
        = m_destination.GetDirectoryPathString() + L"/" + CAtlString(CGallery::ImsManifestXml);
    m_teamContent.m_appPath = m_installedPath;
    if (m_localCopyFolder.IsEmptyPath())
        return false;
    // The quotes keep a path with spaces as one argument. For the folder "/s/Gal/G1" with
    // m_forceUser set, the text is: -configuration "/s/Gal/G1" -forceuser
    m_teamContent.m_arguments = L"-configuration \"" + m_localCopyFolder.GetDirectoryPathString() + L"\"";
    if (m_forceUser)
        m_teamContent.m_arguments += L" -forceuser";
    // ReadFromPreferences takes the folder of this path to find the local copy again, so it must
    // be absolute and lie directly in that folder.
    m_teamContent.m_metadataPath
        = m_localCopyFolder.GetDirectoryPathString() + L"/" + CAtlString(MetadataXml);
    return true;
}

bool CConfiguration::SaveGalleryPreferences(bool remote, bool forceUser)
{
    // The identifier names a preference key: one plain name only.
    if (m_teamContent.m_name.IsEmpty() || !IsSafeName(m_teamContent.m_name))
        return false;
    // Both flags are set before the record is filled, because m_forceUser decides whether
    // "-forceuser" is added to the arguments.
    m_remote = remote;
    m_forceUser = forceUser;
    InitializeDefaultGalleryPreferences();
    // The record and both flags are written before the results are judged, so a false return can
    // leave some of them saved.
    const HRESULT r = m_teamContent.SetPreferences();
    // A flag that could not be saved fails the save as the record does.
    const LONG remoteSaved = WritePreferenceInt(
        kSystemScope, PreferenceKey(), kRemote, m_remote ? 1 : 0, CGallery::PreferenceFile);
    const LONG forceUserSaved = WritePreferenceInt(
        kSystemScope, PreferenceKey(), kForceUser, m_forceUser ? 1 : 0, CGallery::PreferenceFile);
    return r == S_OK && remoteSaved == 0 && forceUserSaved == 0;
}

// Fetches the record for the gallery already loaded, without the reset and folder read that
// ReadFromPreferences does.
bool CConfiguration::ReadGalleryPreferences()
{
    if (m_gallery->m_guid.IsEmpty() || !IsSafeName(m_gallery->m_guid))
        return false;
    const bool skipped
        = m_teamContent.GetPreferences(CGalleryExtensionInfo::TeamContentExtensionType, m_gallery->m_guid);
    m_remote
        = GetPreferenceInt(kSystemScope, PreferenceKey(), kRemote, 0, nullptr, CGallery::PreferenceFile) != 0;
    m_forceUser
        = GetPreferenceInt(kSystemScope, PreferenceKey(), kForceUser, 0, nullptr, CGallery::PreferenceFile)
        != 0;
    // Leaving here keeps the earlier m_destination, which a missing or unusable record must not
    // replace.
    if (skipped)
        return false;
    m_destination = COrvanFilePath(m_teamContent.m_manifestPath).GetDirectoryPath();
    return true;
}

// Deletes the record named in m_teamContent, so the name must have been set by reading or filling
// the record. An empty or unsafe name returns false before anything is deleted.
bool CConfiguration::ClearGalleryPreferences()
{
    if (m_teamContent.m_name.IsEmpty() || !IsSafeName(m_teamContent.m_name))
        return false;
    return m_teamContent.DeletePreferences() == S_OK;
}
