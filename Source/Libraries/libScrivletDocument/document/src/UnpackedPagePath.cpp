/*
 * Joins a folder and an entry name into a file path, refusing names that are absolute, climb with
 * ".." or lead outside the folder on disk; file is set only on success.
 */
#include "UnpackedPagePath.h"

bool UnpackedPagePath(const COrvanDirectoryPath& folder, const CAtlString& name, COrvanFilePath& file)
{
    if (folder.IsEmptyPath() || name.IsEmpty())
        return false;
    const wchar_t first = name[0];
    if (first == L'/' || first == L'\\')
        return false;
    // Both separators count: the path type turns backslashes into slashes.
    CAtlString component;
    for (int i = 0; i <= name.GetLength(); ++i) {
        // A slash is supplied past the end so that the last component is checked too.
        const wchar_t c = i < name.GetLength() ? name[i] : L'/';
        if (c == L'\0')
            return false;
        if (c != L'/' && c != L'\\') {
            component += c;
            continue;
        }
        if (component == L"..")
            return false;
        // "a/" and "a/." name no file, while "./a" and "a//b" pass this loop.
        if (i == name.GetLength() && (component.IsEmpty() || component == L"."))
            return false;
        component.Empty();
    }
    const COrvanFilePath candidate = folder.CreateFilePath(name);
    if (!folder.ContainsRealPath(candidate))
        return false;
    file = candidate;
    return true;
}
