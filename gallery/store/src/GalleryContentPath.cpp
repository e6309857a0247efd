#include "GalleryContentPath.h"

#include "GalleryManifestHref.h"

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
