#include "COrvanDirectoryPath.h"

#include "AfxSupport.h"
#include "CScrivletEditionHelper.h"
#include "PathSystem.h"
#include "PrivateDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fnmatch.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

COrvanDirectoryPath COrvanDirectoryPath::my_GlobalTempFilePath;

namespace {

const char kEmptyText[] = "";

CAtlStringA nativeText(const CAtlString& path)
{
    return MakeFileSystemStringFromPath(path);
}

// Calls visit(name, path, lstat record), both as bytes, for the entries of
// directory whose names do not begin with "." and can be held by a path: a
// name with "\" would turn into another path, so it is left out. lstat, so
// that a link is reported as a link and never followed.
template <typename Visit> void forEachVisibleEntry(const CAtlString& directory, Visit visit)
{
    const CAtlStringA native = nativeText(directory);
    if (native.IsEmpty())
        return;
    DIR* dir = ::opendir(native);
    if (dir == nullptr)
        return;
    // Closed on every way out, a visit that throws too.
    const std::unique_ptr<DIR, int (*)(DIR*)> closeDir(dir, ::closedir);
    std::string path(native.GetString());
    if (path.back() != '/')
        path += '/';
    const size_t prefix = path.size();
    while (const struct dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' || std::strchr(entry->d_name, '\\') != nullptr)
            continue;
        path.replace(prefix, std::string::npos, entry->d_name);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        visit(entry->d_name, path, st);
    }
}

// A regular file, or a link that leads to one.
bool isRegularFile(const std::string& path, const struct stat& entry)
{
    if (S_ISREG(entry.st_mode))
        return true;
    struct stat target;
    return S_ISLNK(entry.st_mode) && ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode);
}

} // namespace

COrvanDirectoryPath::COrvanDirectoryPath(const CAtlString& path)
    : m_path(FixFolderPathForPlatform(path))
{
}

COrvanDirectoryPath COrvanDirectoryPath::CreateDirectoryPath(const CAtlString& path)
{
    return COrvanDirectoryPath(path);
}

CAtlStringA COrvanDirectoryPath::GetDirectoryPathStringA() const
{
    ATLTRACE("\r\n\r\nIMPORTANT: you are calling COrvanDirectoryPath::GetDirectoryPathStringA().\r\n"
             "This function may cause problems if the path contains Unicode characters.\r\n"
             "Please rewrite your code not to use this function.");
    return CAtlStringA(m_path);
}

bool COrvanDirectoryPath::IsEqualPath(const COrvanDirectoryPath& other) const
{
    return m_path.CompareNoCase(other.m_path) == 0;
}

bool COrvanDirectoryPath::IsSubdirectoryOf(const COrvanDirectoryPath& parent) const
{
    const int parentLength = parent.m_path.GetLength();
    if (m_path.IsEmpty() || parentLength == 0 || m_path.GetLength() < parentLength)
        return false;
    if (m_path.Left(parentLength).CompareNoCase(parent.m_path) != 0)
        return false;
    // Only a whole component counts: "Gallery2" is not inside "Gallery".
    return m_path.GetLength() == parentLength || parent.m_path[parentLength - 1] == L'/'
        || m_path[parentLength] == L'/';
}

CAtlString COrvanDirectoryPath::GetLastDirectoryName() const
{
    // The last name with its trailing "/" characters, as PathFindFileName.
    const int length = m_path.GetLength();
    int end = length;
    while (end > 0 && m_path[end - 1] == L'/')
        --end;
    if (end == 0)
        return length == 0 ? CAtlString() : m_path.Mid(1);
    int start = end - 1;
    while (start > 0 && m_path[start - 1] != L'/')
        --start;
    return m_path.Mid(start);
}

void COrvanDirectoryPath::AddDirectoryToPath(const CAtlString& component)
{
    if (component.IsEmpty())
        return;
    m_path = FixFolderPathForPlatform(m_path + L"/" + component);
}

bool COrvanDirectoryPath::RemoveLastSubdirectoryFromPath()
{
    const int slash = m_path.ReverseFind(L'/');
    if (slash < 0)
        return false;
    m_path = m_path.Left(slash);
    return true;
}

COrvanFilePath COrvanDirectoryPath::CreateFilePath(const CAtlString& name) const
{
    return COrvanFilePath(m_path + L"/" + name);
}

CAtlStringA COrvanDirectoryPath::GetDirectoryPathStringA_UTF8() const
{
    return nativeText(m_path);
}

bool COrvanDirectoryPath::DirectoryExists() const
{
    if (IsEmptyPath())
        return false;
    return ::access(nativeText(m_path), F_OK) == 0;
}

bool COrvanDirectoryPath::CanDirectoryBeWrittenTo() const
{
    if (IsEmptyPath())
        return false;
    return pathsystem::canCreateFileIn(nativeText(m_path).GetString());
}

bool COrvanDirectoryPath::ContainsRealPath(const COrvanDirectoryPath& path) const
{
    if (IsEmptyPath() || path.IsEmptyPath())
        return false;
    return pathsystem::realPathContains(nativeText(m_path).GetString(), nativeText(path.m_path).GetString());
}

bool COrvanDirectoryPath::ContainsRealPath(const COrvanFilePath& path) const
{
    return ContainsRealPath(COrvanDirectoryPath(path.GetFilePathString()));
}

int COrvanDirectoryPath::GetNumberOfDaysOld() const
{
    struct stat st;
    if (::stat(nativeText(m_path), &st) != 0)
        return 0;
    return static_cast<int>(static_cast<double>(::time(nullptr) - st.st_atime) / 86400.0);
}

const char* COrvanDirectoryPath::GetCreationTime() const
{
    ATLTRACE("\r\n\r\nIMPORTANT: You are calling COrvanDirectoryPath::GetCreationTime.\r\n"
             "This method is NOT implemented on Linux.");
    return kEmptyText;
}

bool COrvanDirectoryPath::IsValidForCrossPlatform() const
{
    return FilePathIsValidForAllPlatforms(m_path);
}

void COrvanDirectoryPath::MakeValidForCrossPlatform()
{
    FixFilePathInvalidCharacters(m_path);
}

COrvanFilePath COrvanDirectoryPath::CreateTempFileNameInDirectory(
    const CAtlString& name, const CAtlString& extension) const
{
    // The empty path is no folder (as a path it would be the root), and a
    // name taken from a document must not lead out of this one.
    if (IsEmptyPath() || !IsPlainFileName(name + extension))
        return COrvanFilePath();
    COrvanFilePath candidate(m_path + L"/" + name + extension);
    // A dangling link is an entry too: never hand out a name that one occupies.
    while (pathsystem::entryExists(candidate.GetFilePathStringA_UTF8())) {
        CAtlString text;
        text.Format(
            L"%ls/%ls(%d)%ls", m_path.GetString(), name.GetString(), std::rand(), extension.GetString());
        candidate = COrvanFilePath(text);
    }
    return candidate;
}

COrvanDirectoryPath COrvanDirectoryPath::GetTempDirectoryPath()
{
    // The well-known name is predictable, so it is used only when it is this
    // user's own private folder; otherwise a fresh private one stands in.
    // When neither can be had the result is empty, as GetTempPath gives 0:
    // the unsafe well-known name is never handed out.
    const std::string actual = PrivateTemporaryDirectory();
    return COrvanDirectoryPath(MakePathFromFileSystemString(actual.c_str()));
}

COrvanDirectoryPath COrvanDirectoryPath::GetTempFileDirectoryPath()
{
    if (!my_GlobalTempFilePath.IsEmptyPath())
        return my_GlobalTempFilePath;
    return GetTempDirectoryPath();
}

void COrvanDirectoryPath::SetTempFileDirectoryPath(COrvanDirectoryPath& path)
{
    my_GlobalTempFilePath = path;
}

COrvanDirectoryPath COrvanDirectoryPath::GetORVANDirectoryPath()
{
    // No temporary folder: empty too, never "/Orvan Technologies".
    COrvanDirectoryPath path = GetTempDirectoryPath();
    if (!path.IsEmptyPath())
        path.AddDirectoryToPath(L"Orvan Technologies");
    return path;
}

COrvanDirectoryPath COrvanDirectoryPath::GetScrivletTempDirectoryPath()
{
    COrvanDirectoryPath path = GetORVANDirectoryPath();
    if (path.IsEmptyPath())
        return path;
    path.AddDirectoryToPath(
        CScrivletEditionHelper::IsScrivletStudentMode() ? L"Orvan Scrivlet SE" : L"Orvan Scrivlet");
    return path;
}

COrvanDirectoryPath COrvanDirectoryPath::GetApplicationTempFileDirectoryPath(const CAtlString& application)
{
    CAtlString folder = application;
    if (CScrivletEditionHelper::IsScrivletStudentMode() && folder.CompareNoCase(L"Orvan Scrivlet") == 0)
        folder = L"Orvan Scrivlet SE";
    COrvanDirectoryPath path = GetORVANDirectoryPath();
    if (path.IsEmptyPath())
        return path;
    path.AddDirectoryToPath(folder);
    path.AddDirectoryToPath(L"TempFiles");
    return path;
}

COrvanDirectoryPath COrvanDirectoryPath::CreateUniqueSubDirectoryPath(
    const COrvanDirectoryPath& parent, const CAtlString& name)
{
    if (parent.IsEmptyPath() || !IsPlainFileName(name))
        return COrvanDirectoryPath();
    COrvanDirectoryPath candidate = parent;
    candidate.AddDirectoryToPath(name);
    // lstat: a dangling link takes the name as much as a folder does.
    for (int counter = 1; pathsystem::entryExists(candidate.GetDirectoryPathStringA_UTF8()); ++counter) {
        CAtlString numbered;
        numbered.Format(L"%ls%d", name.GetString(), counter);
        candidate = parent;
        candidate.AddDirectoryToPath(numbered);
    }
    return candidate;
}

COrvanFilePath COrvanDirectoryPath::CreateUniqueFilePath(
    const COrvanDirectoryPath& directory, const CAtlString& name, const CAtlString& extension)
{
    CAtlString dotted = extension;
    if (!dotted.IsEmpty() && dotted[0] != L'.')
        dotted = L"." + dotted;
    if (!IsPlainFileName(name) || !IsPlainFileName(name + dotted))
        return COrvanFilePath();
    if (!directory.DirectoryExists())
        return COrvanFilePath(name);
    COrvanFilePath candidate = directory.CreateFilePath(name + dotted);
    for (int counter = 2; pathsystem::entryExists(candidate.GetFilePathStringA_UTF8()); ++counter) {
        CAtlString numbered;
        numbered.Format(L"%ls %d%ls", name.GetString(), counter, dotted.GetString());
        candidate = directory.CreateFilePath(numbered);
    }
    return candidate;
}

void COrvanDirectoryPath::FindFilesInDirectory(
    const CAtlString& pattern, CAtlArray<COrvanFilePath>& files) const
{
    if (!DirectoryExists())
        return;
    const CAtlStringA nativePattern = nativeText(pattern);
    // Regular files and links to them; a link to a folder, a dangling link or
    // a FIFO is no file to read or copy.
    forEachVisibleEntry(m_path, [&](const char* name, const std::string& path, const struct stat& st) {
        if (::fnmatch(nativePattern, name, 0) == 0 && isRegularFile(path, st))
            files.Add(CreateFilePath(MakePathFromFileSystemString(name)));
    });
}

CAtlString COrvanDirectoryPath::FindUnlistableEntry() const
{
    const CAtlStringA native = nativeText(m_path);
    if (native.IsEmpty())
        return CAtlString();
    DIR* dir = ::opendir(native);
    if (dir == nullptr)
        return CAtlString();
    const std::unique_ptr<DIR, int (*)(DIR*)> closeDir(dir, ::closedir);
    std::string path(native.GetString());
    if (path.back() != '/')
        path += '/';
    const size_t prefix = path.size();
    while (const struct dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' || std::strchr(entry->d_name, '\\') == nullptr)
            continue;
        path.replace(prefix, std::string::npos, entry->d_name);
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || isRegularFile(path, st)))
            return MakePathFromFileSystemString(path.c_str());
    }
    return CAtlString();
}

namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

void listSubDirectories(const COrvanDirectoryPath& directory, const CAtlStringA& pattern,
    CAtlArray<COrvanDirectoryPath>& directories, bool recursive, std::vector<FolderIdentity>& ancestors)
{
    // Only real directories: a link to a folder is never entered, so a link
    // cycle cannot make the walk endless, and a folder that is one of its
    // own ancestors (a bind mount) is not entered again.
    forEachVisibleEntry(
        directory.GetDirectoryPathString(), [&](const char* name, const std::string&, const struct stat& st) {
            if (!S_ISDIR(st.st_mode))
                return;
            COrvanDirectoryPath subdirectory = directory;
            subdirectory.AddDirectoryToPath(MakePathFromFileSystemString(name));
            if (::fnmatch(pattern, name, 0) == 0)
                directories.Add(subdirectory);
            const FolderIdentity identity { st.st_dev, st.st_ino };
            if (!recursive || std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end())
                return;
            ancestors.push_back(identity);
            listSubDirectories(subdirectory, pattern, directories, true, ancestors);
            ancestors.pop_back();
        });
}

} // namespace

void COrvanDirectoryPath::ListSubDirectories(
    const CAtlString& pattern, CAtlArray<COrvanDirectoryPath>& directories, bool recursive) const
{
    if (!DirectoryExists())
        return;
    std::vector<FolderIdentity> ancestors;
    struct stat st;
    if (::stat(nativeText(m_path), &st) == 0)
        ancestors.push_back({ st.st_dev, st.st_ino });
    listSubDirectories(*this, nativeText(pattern), directories, recursive, ancestors);
    // One sort at the end gives the same order as sorting after each folder.
    SortPaths(directories);
}

void COrvanDirectoryPath::SortPaths(CAtlArray<COrvanDirectoryPath>& directories) const
{
    if (directories.GetCount() < 2)
        return;
    COrvanDirectoryPath* first = directories.GetData();
    std::sort(first, first + directories.GetCount(),
        [](const COrvanDirectoryPath& a, const COrvanDirectoryPath& b) {
            return compareDirfunc(&a, &b) < 0;
        });
}

int compareDirfunc(const void* a, const void* b)
{
    const auto* left = static_cast<const COrvanDirectoryPath*>(a);
    const auto* right = static_cast<const COrvanDirectoryPath*>(b);
    return left->GetLastDirectoryName().Compare(right->GetLastDirectoryName());
}
