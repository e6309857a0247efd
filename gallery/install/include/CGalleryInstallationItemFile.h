/*
 * Holds the installed and the offered state of one collection file side by side: a version and a
 * map of per-language string versions for each. The class only stores these values; the setters
 * are independent, so whoever changes a version must also keep the installed and update flags in
 * step.
 */
#pragma once

#include "CAtlMap.h"
#include "CAtlString.h"
#include "COrvanFilePath.h"

// One file of an installation category: a gallery collection of the source
// and, when installed, its uninstall copy in the destination. A value type;
// copying copies every field.
class CGalleryInstallationItemFile {
public:
    // CGalleryInstallationItem::ParseStringVersions fills such a map: "en:2;de:3;fr" gives en 2
    // and de 3, and the unpaired fr is dropped.
    typedef CAtlMap<CAtlString, CAtlString> StringVersions; // language -> version

    CGalleryInstallationItemFile() = default;
    // Declaring the copy operations suppresses the implicit moves, so moving a file copies both
    // maps as well.
    CGalleryInstallationItemFile(const CGalleryInstallationItemFile& other);
    CGalleryInstallationItemFile& operator=(const CGalleryInstallationItemFile& other);

    const CAtlString& GetFileName() const { return m_fileName; }
    void SetFileName(const CAtlString& name) { m_fileName = name; }
    const CAtlString& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const CAtlString& identifier) { m_identifier = identifier; }
    const COrvanFilePath& GetFilePath() const { return m_filePath; }
    void SetFilePath(const COrvanFilePath& path) { m_filePath = path; }
    bool GetIsInstalled() const { return m_installed; }
    void SetIsInstalled(bool installed) { m_installed = installed; }
    bool GetIsUpdateAvailable() const { return m_updateAvailable; }
    void SetIsUpdateAvailable(bool available) { m_updateAvailable = available; }
    const CAtlString& GetInstalledVersion() const { return m_installedVersion; }
    void SetInstalledVersion(const CAtlString& version) { m_installedVersion = version; }
    const CAtlString& GetUpdateVersion() const { return m_updateVersion; }
    void SetUpdateVersion(const CAtlString& version) { m_updateVersion = version; }
    const StringVersions& GetInstalledStringVersions() const { return m_installedStringVersions; }
    // Empties the map, then copies every pair.
    void SetInstalledStringVersions(const StringVersions& versions);
    // Writable access lets a caller fill the map in place; the reference is valid only while this
    // object lives.
    StringVersions& GetUpdateStringVersions() { return m_updateStringVersions; }
    const StringVersions& GetUpdateStringVersions() const { return m_updateStringVersions; }

    static void CopyMap(const StringVersions& from, StringVersions& to);

private:
    CAtlString m_fileName;
    CAtlString m_identifier;
    COrvanFilePath m_filePath;
    // Both flags start false, so a new entry counts as not installed and without an update until
    // set.
    bool m_installed = false;
    bool m_updateAvailable = false;
    CAtlString m_installedVersion;
    CAtlString m_updateVersion;
    StringVersions m_installedStringVersions;
    StringVersions m_updateStringVersions;
};
