/*
 * Builds small manifests in memory and offers file helpers for tests that write to disk. Tree owns
 * the manifest; its methods create organizations, folders and items, give them their metadata, and
 * link each to its parent and into the parent's collection. The free functions read, write and
 * count files, and freshFolder supplies an empty place for them. FileSizeLimit makes writes fail
 * partway while it is in scope.
 */
#pragma once

// Small manifests built in code, and file helpers, for the tests of
// installing, saving and overlays.

#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "COrvanDirectoryPath.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace testtree {

inline std::string bytes(const COrvanDirectoryPath& path)
{
    return path.GetDirectoryPathStringA_UTF8().GetString();
}

inline std::string bytes(const COrvanFilePath& path)
{
    return path.GetFilePathStringA_UTF8().GetString();
}

inline void write(const std::string& path, const std::string& text = "data")
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file, so a test can read it at once. An existing file is overwritten.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read(const std::string& path)
{
    // A file that cannot be opened also gives "", so exists() is needed to tell a missing file
    // from an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool exists(const std::string& path)
{
    // lstat does not follow symbolic links, so a link whose target is gone still counts as
    // existing.
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Every entry, hidden ones included.
inline int entriesIn(const COrvanDirectoryPath& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(bytes(folder))) {
        (void)entry;
        ++count;
    }
    return count;
}

// A new, empty folder of that name in the test's temporary folder.
inline COrvanDirectoryPath freshFolder(const wchar_t* name)
{
    COrvanDirectoryPath folder = COrvanDirectoryPath::GetTempDirectoryPath();
    folder.AddDirectoryToPath(name);
    // Clears what an earlier run or test left under the same name; tests that pass equal names
    // share one folder.
    CDirectoryManipulator::RemoveDirectoryAndContents(folder);
    CDirectoryManipulator::CreateDirectory(folder);
    return folder;
}

// Owns a manifest and builds its tree; titles and keywords go under "en"
// unless a language is given.
class Tree {
public:
    explicit Tree(const wchar_t* identifier = L"manifest")
    {
        EXPECT_EQ(CGalleryManifest::CreateInstance(&m_manifest), S_OK);
        m_manifest->GetMetadata()->SetIdentifier(identifier);
        m_manifest->GetMetadata()->SetVersion(L"1.0");
    }
    ~Tree() { Drop(); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    CGalleryManifest* operator->() const { return m_manifest; }
    CGalleryManifest* get() const { return m_manifest; }
    // For operations that consume the manifest.
    CGalleryManifest** slot() { return &m_manifest; }
    void Drop()
    {
        // The null check covers a manifest that was already dropped, or that an operation took
        // through slot() while clearing the pointer.
        if (m_manifest) {
            m_manifest->Dispose();
            CGalleryManifest::DeleteInstance(&m_manifest);
        }
    }

    CGalleryOrganization* Organization(const wchar_t* id, const wchar_t* title = nullptr)
    {
        CGalleryOrganization* organization = nullptr;
        EXPECT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
        organization->GetMetadata()->SetIdentifier(id);
        if (title)
            organization->GetMetadata()->GetTitle()->Add(L"en", title);
        // The link is made in both directions: the organization learns its manifest, and the
        // manifest's collection receives the organization.
        organization->SetManifest(m_manifest);
        m_manifest->GetOrganizations()->Add(organization);
        return organization;
    }

    // At the top of the organization when parent is null.
    static CGalleryActivity* Folder(CGalleryOrganization* organization, CGalleryActivity* parent,
        const wchar_t* id, const wchar_t* title = nullptr, const wchar_t* language = L"en")
    {
        CGalleryActivity* folder = nullptr;
        EXPECT_EQ(CGalleryActivity::CreateInstance(&folder), S_OK);
        folder->GetMetadata()->SetIdentifier(id);
        if (title)
            folder->GetMetadata()->GetTitle()->Add(language, title);
        // Set for nested folders too, while the parent stays null for a folder at the top.
        folder->SetOrganization(organization);
        folder->SetParent(parent);
        (parent ? parent->GetActivities() : organization->GetActivities())->Add(folder);
        return folder;
    }

    static CGalleryFile* Item(CGalleryActivity* folder, const wchar_t* id, const wchar_t* href,
        const wchar_t* title = nullptr, const wchar_t* language = L"en")
    {
        CGalleryFile* item = nullptr;
        EXPECT_EQ(CGalleryFile::CreateInstance(&item), S_OK);
        item->GetMetadata()->SetIdentifier(id);
        item->SetHref(href);
        if (title)
            item->GetMetadata()->GetTitle()->Add(language, title);
        item->SetParent(folder);
        folder->GetFiles()->Add(item);
        return item;
    }

private:
    CGalleryManifest* m_manifest = nullptr;
};

// The first title of a record in the language, "" when it has none.
inline std::wstring titleIn(const CGalleryMetadata* metadata, const wchar_t* language)
{
    const CGalleryLanguageStringCollection* titles = metadata->GetTitle();
    // The exact level matters: GetString would fall back to a text in another language and hide
    // that this one has no title.
    const unsigned long index = titles->IndexOf(language, eGalleryLanguageMatchExact);
    return index == CGallery::MaxIndex ? std::wstring() : std::wstring(titles->GetStringAt(index));
}

// Ignores SIGXFSZ and lowers the file-size limit for its lifetime, so that
// writing a larger file fails midway even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write that
        // crosses the limit returns an error instead, which the code under test can handle.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit lowered = m_old;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit goes back first and the signal handler second, so no write can meet the low limit
    // once the signal acts again.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // Both saved values belong to the whole process, so the limit also hits other files written
    // during this object's lifetime.
    struct rlimit m_old { };
    void (*m_handler)(int) = nullptr;
};

} // namespace testtree
