#pragma once

// A gallery-set configuration: "configuration.xml" and "metadata.xml" in a
// folder, with every file they name, read from that folder, from a
// ".gallerycollection" archive of it, or from the local copy the
// preferences record for a set. It keeps its local copy in the machine's
// configuration store and its team-content record in the gallery
// preferences. Failures are reported by a false result (ErrorText says
// why); nothing is printed.
//
// A configuration is outside input that drives copies and deletions made
// as root: a name that is not one folder name, or a path that is absolute
// or climbs out with "..", refuses the whole configuration, and nothing is
// copied, written or deleted for it afterwards.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CGalleryExtensionInfo.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CVersion.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <vector>

class CApplicationData;
class CAutoDirectoryDestructor;
class CGalleryData;
class COrganizationData;
class FileList;
class MetaDataXml;

class CConfiguration {
public:
    typedef boost::function<void(const CConfiguration*)> LoadedCallback;

    static const char* const ConfigurationXml; // "configuration.xml"
    static const char* const MetadataXml; // "metadata.xml"

    CConfiguration();
    virtual ~CConfiguration();
    CConfiguration(const CConfiguration&) = delete;
    CConfiguration& operator=(const CConfiguration&) = delete;

    // Unloaded and empty again; the installed path, the destination and
    // the callback stay.
    void Reset();

    // True when both files were read. The folder form does not reset the
    // model first; the others do.
    bool ReadFromDir(const COrvanDirectoryPath& folder);
    // Unpacked into a private folder that lives until the next Reset.
    bool ReadFromFile(const COrvanFilePath& file);
    bool ReadFromPreferences(const CAtlString& guid);
    bool ReadConfigurationXml(const COrvanFilePath& file);
    bool ReadMetadataXml(const COrvanFilePath& file);

    // Copies the listed files into the existing folder and writes both files there.
    bool WriteToDir(const COrvanDirectoryPath& folder);
    bool WriteConfigurationXml(const COrvanFilePath& file);
    bool WriteMetadataXml(const COrvanFilePath& file);

    // Copies the configuration into its folder of the configuration store
    // and verifies the copy. The folder read from is never changed; an
    // unpacked archive's folder is removed once the copy stands.
    bool MakeLocalCopy();
    // Deletes the local copy; only inside the configuration store.
    bool RemoveLocalCopy();

    bool InitializeDefaultGalleryPreferences();
    bool SaveGalleryPreferences(bool remote, bool forceUser);
    bool ReadGalleryPreferences();
    bool ClearGalleryPreferences();

    COrvanDirectoryPath GetDefaultDestination() const;
    COrvanFilePath GetAbsolutePath(const CAtlString& name) const;
    void SetLocaleList(const CAtlArray<CAtlString>& locales);
    void SetLoadedCallback(LoadedCallback callback);
    void OnLoaded();

    // Why the last read or local-copy operation failed; empty after success.
    const CAtlString& ErrorText() const { return m_errorText; }
    // A name or path of the configuration was refused: it must not be installed.
    bool IsRefused() const { return m_refused; }

    LoadedCallback m_loadedCallback;
    std::vector<boost::shared_ptr<CAutoDirectoryDestructor>> m_temporaryFolders;
    orvanlib::utils::CVersion m_version;
    bool m_loaded = false;
    COrvanDirectoryPath m_configurationFolder;
    COrvanDirectoryPath m_localCopyFolder;
    bool m_isLocalCopy = false;
    CAtlString m_installedPath;
    COrvanDirectoryPath m_destination;
    CAtlString m_sourceFolder;
    int m_revision = 0;
    boost::shared_ptr<FileList> m_files;
    boost::shared_ptr<CApplicationData> m_application;
    boost::shared_ptr<COrganizationData> m_organization;
    boost::shared_ptr<CGalleryData> m_gallery;
    boost::shared_ptr<MetaDataXml> m_metadata;
    CGalleryExtensionInfo m_teamContent;
    bool m_remote = false;
    bool m_forceUser = false;

private:
    bool Fail(const CAtlString& why);
    bool Refuse(const CAtlString& why);
    bool IsUnpackFolder(const COrvanDirectoryPath& folder) const;
    CAtlString PreferenceKey() const;

    CAtlString m_errorText;
    bool m_refused = false;
};
