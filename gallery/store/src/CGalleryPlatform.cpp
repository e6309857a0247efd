// What differs per desktop system: where the gallery keeps its caches and
// finds its manifests, how identifiers are made, where the program lives, and
// the one file check that decides whether a location can be used.

#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "CGalleryHooks.h"
#include "COrvanFilePath.h"
#include "PathNameFunctions.h"
#include "Preferences.h"

#include <QCryptographicHash>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

namespace {

const CAtlString OrvanBoardSoftwarePath(L"/usr/local/Orvan Board Software");
const CAtlString OldPhysicalContentPath = OrvanBoardSoftwarePath + L"/Content/Physical Content";
const CAtlString OldScrivletContentPath = OrvanBoardSoftwarePath + L"/Content/Scrivlet Content";

const wchar_t* const kInstalledStockManifest
    = L"/opt/Orvan Technologies/Scrivlet Software/Gallery/imsmanifest.xml";
// Characters of the manifest's folder name in its cache's name: four bytes
// each at most, so with "_", 32 digits and ".cache" under 255 bytes.
constexpr int kCacheNameFolderLength = 48;
// On this platform an earlier version never left content behind.
const wchar_t* const kNoOldContent = L"/dev/null";

bool isEmptyText(const wchar_t* text)
{
    return text == nullptr || *text == L'\0';
}

CAtlString readGalleryPreference(int scope, const wchar_t* name)
{
    return GetPreferenceString(
        scope, CGallery::PreferencesPath, CAtlString(name), CAtlString(), nullptr, CGallery::PreferenceFile);
}

// Replaces every "${NAME}" whose variable is set; the names are collected
// first, and a "${" without its "}" ends the collection and stays as it is.
CAtlString expandEnvironmentReferences(CAtlString text)
{
    CAtlArray<CAtlString> names;
    int position = 0;
    for (;;) {
        const int start = text.Find(L"${", position);
        if (start < 0)
            break;
        const int end = text.Find(L'}', start + 2);
        if (end < 0)
            break;
        names.Add(text.Mid(start + 2, end - start - 2));
        position = end + 1;
    }
    for (size_t i = 0; i < names.GetCount(); ++i) {
        const CAtlStringA name = MakeUTF8StringFromUnicodeString(names[i]);
        const char* value = name.IsEmpty() ? nullptr : std::getenv(name.GetString());
        if (value == nullptr)
            continue;
        // Taken as path bytes: a value that is not UTF-8 still names the
        // same folder.
        const CAtlString reference = CAtlString(L"${") + names[i] + L"}";
        text.Replace(reference.GetString(), MakePathFromFileSystemString(value).GetString());
    }
    return text;
}

// The folder of the running executable, as the kernel reports it.
CAtlString executableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return CAtlString();
    buffer[length] = '\0';
    const COrvanFilePath executable(MakePathFromFileSystemString(buffer));
    return executable.GetDirectoryPath().GetDirectoryPathString();
}

} // namespace

COrvanDirectoryPath CGallery::GetCacheFolderPath()
{
    // $HOME as QDir::homePath() reads it, but byte for byte: a home folder
    // whose name is not UTF-8 must still be found.
    const char* home = std::getenv("HOME");
    const CAtlString homeText
        = home != nullptr && *home != '\0' ? MakePathFromFileSystemString(home) : CAtlString(L"/");
    // The root is the empty path, so nothing doubles the separator.
    return COrvanDirectoryPath(COrvanDirectoryPath(homeText).GetDirectoryPathString()
        + L"/.Orvan Technologies Inc/Orvan Board Software/Gallery");
}

COrvanFilePath CGallery::GetCachePath(const COrvanFilePath& xmlPath)
{
    const COrvanFilePath path(StandardizePath(xmlPath));
    // 128 bits of a SHA-256 of the bytes that name the file on disk: paths
    // a 32-bit string hash sends to one name ("CA/Pics", "Bb/Pics") get
    // caches of their own. The folder name only helps a reader of the
    // folder, and is cut so that the whole name stays within 255 bytes.
    const CAtlStringA bytes = path.GetFilePathStringA_UTF8();
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray(bytes.GetString(), bytes.GetLength()), QCryptographicHash::Sha256);
    CAtlString name = path.GetDirectoryPath().GetLastDirectoryName().Left(kCacheNameFolderLength);
    name += L'_';
    for (int i = 0; i < 16; ++i)
        name.AppendFormat(L"%02x", static_cast<unsigned>(static_cast<unsigned char>(digest[i])));
    name += L".cache";
    name.MakeLower();
    return GetCacheFolderPath().CreateFilePath(name);
}

COrvanFilePath CGallery::GetDefaultMyContentManifestXmlPath()
{
    COrvanDirectoryPath folder = GetCacheFolderPath();
    folder.AddDirectoryToPath(CAtlString(L"My Content"));
    return folder.CreateFilePath(CAtlString(ImsManifestXml));
}

CAtlString CGallery::GetMyContentManifestXmlPath()
{
    COrvanFilePath path = GetDefaultMyContentManifestXmlPath();
    if (!SafeMode) {
        CAtlString configured = readGalleryPreference(1, L"DefaultManifest");
        if (configured.IsEmpty())
            configured = readGalleryPreference(0, L"DefaultManifest");
        if (!configured.IsEmpty())
            path = COrvanFilePath(expandEnvironmentReferences(configured));
    }
    return StandardizePath(path);
}

CAtlString CGallery::GetStockManifestXmlPath()
{
    const CAtlString configured = readGalleryPreference(1, L"GalleryTasterManifest");
    if (!configured.IsEmpty())
        return COrvanFilePath(configured).GetFilePathString();
    COrvanDirectoryPath folder = GetApplicationDirectoryPath();
    folder.AddDirectoryToPath(CAtlString(L"Gallery"));
    const COrvanFilePath candidate = folder.CreateFilePath(CAtlString(ImsManifestXml));
    if (candidate.FileExists())
        return candidate.GetFilePathString();
    return CAtlString(kInstalledStockManifest);
}

COrvanDirectoryPath CGallery::GetOldPhysicalContentPath()
{
    return COrvanDirectoryPath(OldPhysicalContentPath);
}

COrvanDirectoryPath CGallery::GetOldScrivletContentPath()
{
    return COrvanDirectoryPath(OldScrivletContentPath);
}

COrvanDirectoryPath CGallery::GetOldMyContentFolderPath()
{
    return COrvanDirectoryPath(CAtlString(kNoOldContent));
}

COrvanDirectoryPath CGallery::GetOldMyContentCachePath()
{
    return COrvanDirectoryPath(CAtlString(kNoOldContent));
}

CAtlString CGallery::StandardizePath(const COrvanFilePath& path, bool)
{
    return path.GetFilePathString();
}

CAtlString CGallery::StandardizePath(const COrvanDirectoryPath& path, bool)
{
    return path.GetDirectoryPathString();
}

COrvanDirectoryPath CGallery::GetApplicationDirectoryPath()
{
    const boost::function<CAtlString()> hook = CGalleryHooks::GetApplicationFolder();
    return COrvanDirectoryPath(hook ? hook() : executableFolder());
}

COrvanDirectoryPath CGallery::GetDefaultApplicationDirectoryPath()
{
    return COrvanDirectoryPath(OrvanBoardSoftwarePath);
}

CAtlString CGallery::GetExecutingProgramVersion()
{
    return CAtlString();
}

HRESULT CGallery::ConvertFile(const COrvanFilePath&, const COrvanFilePath&)
{
    return S_OK;
}

bool CGallery::CurrentUserCanWriteFile(const COrvanFilePath& path)
{
    // Mode bits and access() both say yes to root for a read-only mount and
    // no to an ACL grant; only trying tells.
    const CAtlStringA native = path.GetFilePathStringA_UTF8();
    if (native.IsEmpty())
        return false;
    struct stat status;
    if (::lstat(native.GetString(), &status) == 0) {
        // O_NOFOLLOW: a link planted in the file's place is refused, not
        // followed; no O_TRUNC, no waiting on a FIFO without a reader.
        const int fd = ::open(native.GetString(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    // Anything but a missing name (a regular file where a folder should be,
    // a folder that cannot be searched) cannot become a writable file.
    if (errno != ENOENT)
        return false;
    const COrvanDirectoryPath folder = path.GetDirectoryPath();
    CDirectoryManipulator::CreateDirectory(folder);
    return folder.CanDirectoryBeWrittenTo();
}

CAtlString CGallery::NewGuid()
{
    uuid_t uuid;
    uuid_generate(uuid);
    char text[37];
    uuid_unparse_upper(uuid, text);
    return CAtlString(text);
}

CAtlString CGallery::NewIdentifier(const wchar_t* type)
{
    CAtlString identifier(L"http://");
    identifier += PlaceholderHost;
    identifier.AppendFormat(
        L"/uniqueid?type=%s&id=%s", isEmptyText(type) ? L"unknown" : type, NewGuid().GetString());
    return identifier;
}

CAtlString CGallery::NewIdentifier(const wchar_t* prefix, const wchar_t* id)
{
    const CAtlString first = isEmptyText(prefix) ? NewIdentifier(L"activity") : CAtlString(prefix);
    const CAtlString second = isEmptyText(id) ? NewGuid() : CAtlString(id);
    CAtlString identifier;
    identifier.Format(L"%s/%s", first.GetString(), second.GetString());
    return identifier;
}
