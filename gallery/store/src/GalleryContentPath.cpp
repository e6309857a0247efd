#include "GalleryContentPath.h"

#include "GalleryManifestHref.h"

#include <sys/stat.h>

namespace GalleryContentPath {

CAtlString NormalizeHref(const wchar_t* href)
{
    if (!GalleryManifestHref::IsContained(href))
        return CAtlString();
    CAtlString normal;
    const wchar_t* p = href;
    while (*p) {
        const wchar_t* start = p;
        while (*p && *p != L'/' && *p != L'\\')
            ++p;
        const CAtlString component(start, static_cast<int>(p - start));
        if (!component.IsEmpty() && component != L".") {
            if (!normal.IsEmpty())
                normal += L'/';
            normal += component;
        }
        if (*p)
            ++p;
    }
    return normal;
}

bool Resolve(const COrvanDirectoryPath& folder, const wchar_t* href, COrvanFilePath& file)
{
    file.Empty();
    const CAtlString normal = NormalizeHref(href);
    if (folder.IsEmptyPath() || normal.IsEmpty())
        return false;
    const COrvanFilePath candidate = folder.CreateFilePath(normal);
    // The folder itself is no item's file.
    if (!folder.ContainsRealPath(candidate) || COrvanDirectoryPath(candidate.GetFilePathString()).ContainsRealPath(folder))
        return false;
    file = candidate;
    return true;
}

} // namespace GalleryContentPath

bool GalleryContentPath::ResolveTarget(const COrvanDirectoryPath& folder, const wchar_t* href, COrvanFilePath& file)
{
    file.Empty();
    const CAtlString normal = NormalizeHref(href);
    if (folder.IsEmptyPath() || normal.IsEmpty())
        return false;
    const COrvanFilePath candidate = folder.CreateFilePath(normal);
    if (!folder.ContainsRealPath(candidate.GetDirectoryPath()))
        return false;
    file = candidate;
    return true;
}

namespace {

// The href's folder part ("" for a name in the folder itself).
CAtlString folderPart(const CAtlString& normal)
{
    const int slash = normal.ReverseFind(L'/');
    return slash < 0 ? CAtlString() : normal.Left(slash);
}

} // namespace

GalleryContentPath::Resolver::Resolver(const COrvanDirectoryPath& folder)
    : m_folder(folder)
{
}

bool GalleryContentPath::Resolver::FolderInside(const CAtlString& subfolder)
{
    const std::wstring key(subfolder.GetString(), static_cast<size_t>(subfolder.GetLength()));
    const auto known = m_inside.find(key);
    if (known != m_inside.end())
        return known->second;
    COrvanDirectoryPath path = m_folder;
    if (!subfolder.IsEmpty())
        path = COrvanDirectoryPath(m_folder.CreateFilePath(subfolder).GetFilePathString());
    const bool inside = m_folder.ContainsRealPath(path);
    m_inside.emplace(key, inside);
    return inside;
}

bool GalleryContentPath::Resolver::Resolve(const wchar_t* href, COrvanFilePath& file)
{
    file.Empty();
    const CAtlString normal = NormalizeHref(href);
    if (m_folder.IsEmptyPath() || normal.IsEmpty())
        return false;
    const COrvanFilePath candidate = m_folder.CreateFilePath(normal);
    // A plain file resolves to its real folder plus its own name: inside
    // exactly when that folder is, and never the folder itself or above it.
    struct stat entry {};
    if (::lstat(candidate.GetFilePathStringA_UTF8(), &entry) == 0 && S_ISREG(entry.st_mode)) {
        if (!FolderInside(folderPart(normal)))
            return false;
        file = candidate;
        return true;
    }
    return GalleryContentPath::Resolve(m_folder, href, file);
}

bool GalleryContentPath::Resolver::ResolveTarget(const wchar_t* href, COrvanFilePath& file)
{
    file.Empty();
    const CAtlString normal = NormalizeHref(href);
    if (m_folder.IsEmptyPath() || normal.IsEmpty())
        return false;
    if (!FolderInside(folderPart(normal)))
        return false;
    file = m_folder.CreateFilePath(normal);
    return true;
}
