/*
 * Copies one item's state: the copy constructor relies on assignment, which copies the plain
 * members and rebuilds both version maps through CopyMap.
 */
#include "CGalleryInstallationItemFile.h"

CGalleryInstallationItemFile::CGalleryInstallationItemFile(const CGalleryInstallationItemFile& other)
{
    *this = other;
}

CGalleryInstallationItemFile& CGalleryInstallationItemFile::operator=(
    const CGalleryInstallationItemFile& other)
{
    if (this == &other)
        return *this;
    // Members are copied by hand, so a new one must be added here or copies silently miss it.
    m_fileName = other.m_fileName;
    m_identifier = other.m_identifier;
    m_filePath = other.m_filePath;
    m_installed = other.m_installed;
    m_updateAvailable = other.m_updateAvailable;
    m_installedVersion = other.m_installedVersion;
    m_updateVersion = other.m_updateVersion;
    CopyMap(other.m_installedStringVersions, m_installedStringVersions);
    CopyMap(other.m_updateStringVersions, m_updateStringVersions);
    return *this;
}

void CGalleryInstallationItemFile::SetInstalledStringVersions(const StringVersions& versions)
{
    CopyMap(versions, m_installedStringVersions);
}

void CGalleryInstallationItemFile::CopyMap(const StringVersions& from, StringVersions& to)
{
    // Given one map as both source and target, the clearing below would empty it before anything
    // was copied.
    if (&from == &to)
        return;
    to.RemoveAll();
    for (POSITION pos = from.GetStartPosition(); pos;) {
        const StringVersions::CPair* pair = from.GetNext(pos);
        to.SetAt(pair->m_key, pair->m_value);
    }
}
