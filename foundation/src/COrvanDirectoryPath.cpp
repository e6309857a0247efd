#include "COrvanDirectoryPath.h"

#include "AfxSupport.h"
#include "CScrivletEditionHelper.h"
#include "PathSystem.h"
#include "PrivateDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fnmatch.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

COrvanDirectoryPath COrvanDirectoryPath::my_GlobalTempFilePath;

namespace {

const char kEmptyText[] = "";

// The login name of the real user; the user number when there is no entry.
std::string loginName()
{
    struct passwd record;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &record, buffer, sizeof buffer, &found) == 0 && found && found->pw_name
        && *found->pw_name)
        return found->pw_name;
    return std::to_string(::getuid());
}

// Lists the entries of directory whose names do not begin with "."; lstat
// so that a link is reported as a link and never followed.
template <typename Visit> void forEachVisibleEntry(const CAtlString& directory, Visit visit)
{
    const CAtlStringA native = MakeUTF8StringFromUnicodeString(directory);
    DIR* dir = ::opendir(native);
    if (dir == nullptr)
        return;
    std::string prefix(native.GetString());
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    while (const struct dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat st;
        if (::lstat((prefix + entry->d_name).c_str(), &st) != 0)
            continue;
        visit(entry->d_name, st);
    }
    ::closedir(dir);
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

bool COrvanDirectoryPath::DirectoryExists() const
{
    if (IsEmptyPath())
        return false;
    return ::access(MakeUTF8StringFromUnicodeString(m_path), F_OK) == 0;
}

bool COrvanDirectoryPath::CanDirectoryBeWrittenTo() const
{
    return ::access(MakeUTF8StringFromUnicodeString(m_path), W_OK) == 0;
}

int COrvanDirectoryPath::GetNumberOfDaysOld() const
{
    struct stat st;
    if (::stat(MakeUTF8StringFromUnicodeString(m_path), &st) != 0)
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
    const std::string actual = EnsurePrivateDirectory("/tmp/" + loginName());
    return COrvanDirectoryPath(MakeWideStringFromUTF8String(CAtlStringA(actual.c_str())));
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
    COrvanDirectoryPath path = GetTempDirectoryPath();
    path.AddDirectoryToPath(L"Orvan Technologies");
    return path;
}

COrvanDirectoryPath COrvanDirectoryPath::GetScrivletTempDirectoryPath()
{
    COrvanDirectoryPath path = GetORVANDirectoryPath();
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
    path.AddDirectoryToPath(folder);
    path.AddDirectoryToPath(L"TempFiles");
    return path;
}

COrvanDirectoryPath COrvanDirectoryPath::CreateUniqueSubDirectoryPath(
    const COrvanDirectoryPath& parent, const CAtlString& name)
{
    COrvanDirectoryPath candidate = parent;
    candidate.AddDirectoryToPath(name);
    for (int counter = 1; candidate.DirectoryExists(); ++counter) {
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
    if (!directory.DirectoryExists())
        return COrvanFilePath(name);
    CAtlString dotted = extension;
    if (!dotted.IsEmpty() && dotted[0] != L'.')
        dotted = L"." + dotted;
    COrvanFilePath candidate = directory.CreateFilePath(name + dotted);
    for (int counter = 2; candidate.FileExists(); ++counter) {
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
    const CAtlStringA nativePattern = MakeUTF8StringFromUnicodeString(pattern);
    // Links are taken as files: a walk that deletes them removes the link only.
    forEachVisibleEntry(m_path, [&](const char* name, const struct stat& st) {
        if (!S_ISDIR(st.st_mode) && ::fnmatch(nativePattern, name, 0) == 0)
            files.Add(CreateFilePath(CAtlString(name)));
    });
}

void COrvanDirectoryPath::ListSubDirectories(
    const CAtlString& pattern, CAtlArray<COrvanDirectoryPath>& directories, bool recursive) const
{
    if (!DirectoryExists())
        return;
    const CAtlStringA nativePattern = MakeUTF8StringFromUnicodeString(pattern);
    // Only real directories: a link to a folder is never entered, so a link
    // cycle cannot make the walk endless.
    forEachVisibleEntry(m_path, [&](const char* name, const struct stat& st) {
        if (!S_ISDIR(st.st_mode))
            return;
        COrvanDirectoryPath subdirectory = *this;
        subdirectory.AddDirectoryToPath(CAtlString(name));
        if (::fnmatch(nativePattern, name, 0) == 0)
            directories.Add(subdirectory);
        if (recursive)
            subdirectory.ListSubDirectories(pattern, directories, true);
    });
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
