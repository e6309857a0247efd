/*
 * Turns hrefs into file paths under a content folder and refuses those that lead outside or to the
 * gallery's own files. NormalizeHref gives the common form, and an empty result means refusal.
 * OwnFiles compares names, real paths and file identities, while ContainsRealPath decides whether
 * a place is inside. The free functions build a new OwnFiles on each call; Resolver keeps one,
 * together with a map of the subfolders it has checked.
 */
#include "GalleryContentPath.h"

#include "GalleryManifestHref.h"
#include "PathNameFunctions.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace GalleryContentPath {

namespace {

// The bytes that name a relative path on disk.
std::string diskBytes(const CAtlString& relative)
{
    return COrvanFilePath(relative).GetFilePathStringA_UTF8().GetString();
}

// The real path, every link resolved; false when it cannot be had.
bool realPath(const std::string& path, std::string& real, int& error)
{
    // With a null buffer realpath allocates the result, which is freed below once copied. errno is
    // read at once, before another call can change it.
    char* resolved = ::realpath(path.c_str(), nullptr);
    error = resolved ? 0 : errno;
    if (!resolved)
        return false;
    real = resolved;
    std::free(resolved);
    return true;
}

// path relative to folder when it is the folder ("") or lies inside it.
bool relativeTo(const std::string& folder, const std::string& path, std::string& relative)
{
    if (path == folder) {
        relative.clear();
        return true;
    }
    // The added slash keeps siblings out: for the folder /a/b the path /a/bc does not match. The
    // root already ends in one.
    const std::string prefix = folder == "/" ? folder : folder + "/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    relative = path.substr(prefix.size());
    return true;
}

std::string joined(const std::string& a, const std::string& b)
{
    return a.empty() ? b : b.empty() ? a : a + "/" + b;
}

bool namesRelative(const std::string& relative)
{
    return GalleryManifestHref::NamesGalleryFileRelative(
        MakePathFromFileSystemString(relative.c_str()).GetString());
}

} // namespace

OwnFiles::OwnFiles(const COrvanDirectoryPath& folder)
    : m_folder(folder.GetDirectoryPathStringA_UTF8().GetString())
{
    int error = 0;
    // Names tells the failures apart: with m_missing set it answers false once the name test has
    // passed, while for an empty folder path or another error it answers true for a usable href.
    if (folder.IsEmptyPath() || !realPath(m_folder, m_real, error)) {
        m_real.clear();
        // A folder not made yet holds no files and no links: the names
        // alone decide.
        m_missing = !folder.IsEmptyPath() && error == ENOENT;
    }
    const char* names[2] = { "imsmanifest.xml", "imsmanifest.xml.gz" };
    for (int i = 0; i < 2; ++i) {
        struct stat info;
        // stat follows links, so a manifest that is itself a link is known by the file it leads
        // to. A missing file leaves m_known false, and its zero numbers are not compared.
        if (!m_real.empty() && ::stat((m_real + "/" + names[i]).c_str(), &info) == 0) {
            m_device[i] = info.st_dev;
            m_inode[i] = info.st_ino;
            m_known[i] = true;
        }
    }
}

bool OwnFiles::IsManifestFile(const struct stat& info) const
{
    for (int i = 0; i < 2; ++i) {
        if (m_known[i] && info.st_dev == m_device[i] && info.st_ino == m_inode[i])
            return true;
    }
    return false;
}

OwnFiles::Place OwnFiles::RelativeFolder(const std::string& part, std::string& relative)
{
    const auto known = m_places.find(part);
    if (known != m_places.end()) {
        relative = known->second.second;
        return known->second.first;
    }
    // The longest part that exists is resolved; what follows it is not on
    // disk yet and is taken as written.
    std::string existing = part;
    std::string rest;
    Place place = Place::Unknown;
    // For a/b/c with only a on disk, c and then b move into rest, which becomes b/c. If a is a
    // link to x in the same folder, the result is x/b/c. The loop ends at the latest when existing
    // is empty, since m_real is already resolved.
    for (;;) {
        std::string real;
        int error = 0;
        if (existing.empty()) {
            real = m_real;
        } else if (!realPath(m_folder + "/" + existing, real, error)) {
            // Only a missing entry sends the search one level up. Another error, such as a denied
            // folder, leaves the place Unknown, which Names counts as an own file.
            if (error != ENOENT)
                break;
            const size_t slash = existing.rfind('/');
            const std::string last = slash == std::string::npos ? existing : existing.substr(slash + 1);
            rest = joined(last, rest);
            existing = slash == std::string::npos ? std::string() : existing.substr(0, slash);
            continue;
        }
        std::string inside;
        place = relativeTo(m_real, real, inside) ? Place::Inside : Place::Outside;
        relative = joined(inside, rest);
        break;
    }
    m_places.emplace(part, std::make_pair(place, relative));
    return place;
}

bool OwnFiles::Names(const wchar_t* href)
{
    if (GalleryManifestHref::NamesGalleryFile(href))
        return true;
    const CAtlString normal = NormalizeHref(href);
    // Resolve and ResolveTarget refuse an empty normal form themselves, so false here does not let
    // such an href pass.
    if (normal.IsEmpty() || m_missing)
        return false;
    if (m_real.empty())
        return true;
    const std::string bytes = diskBytes(normal);
    const size_t slash = bytes.rfind('/');
    const std::string part = slash == std::string::npos ? std::string() : bytes.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? bytes : bytes.substr(slash + 1);
    std::string folder;
    const Place place = RelativeFolder(part, folder);
    if (place == Place::Unknown)
        return true;
    // Leads out of the folder: not the gallery's, and refused as leaving.
    if (place == Place::Outside)
        return false;
    // The name test needs the resolved folder: if docs is a link to Uninstall, docs/a.xml becomes
    // Uninstall/a.xml. The leaf is still as written and may be a link itself, which the steps
    // below settle.
    std::string relative = joined(folder, leaf);
    const std::string path = m_folder + "/" + bytes;
    struct stat entry;
    if (::lstat(path.c_str(), &entry) == 0) {
        // Only a link leads to another file than its own entry.
        struct stat target = entry;
        // A hard link has the device and inode of its file, so lstat's answer is enough for it.
        // Only a symbolic link needs stat, and when that fails target is not compared.
        if ((!S_ISLNK(entry.st_mode) || ::stat(path.c_str(), &target) == 0) && IsManifestFile(target))
            return true;
        if (S_ISLNK(entry.st_mode) || S_ISDIR(entry.st_mode)) {
            // Where a link leads decides; one that leads nowhere is only
            // itself, replaced and never written through.
            std::string real;
            int error = 0;
            if (realPath(path, real, error)) {
                // On success relative is replaced by the place the entry really leads to, and the
                // name test at the end judges that instead of the href's spelling.
                if (!relativeTo(m_real, real, relative))
                    return false;
            } else if (error != ENOENT) {
                return true;
            }
        }
    } else if (errno != ENOENT) {
        // A missing entry goes on to the name test, but one that cannot be examined for another
        // reason counts as an own file.
        return true;
    }
    return namesRelative(relative);
}

CAtlString NormalizeHref(const wchar_t* href)
{
    if (!GalleryManifestHref::IsContained(href))
        return CAtlString();
    CAtlString normal;
    const wchar_t* p = href;
    // The href a\.\b//c.txt splits into a, a dot, b, an empty piece and c.txt, and gives
    // a/b/c.txt. An href made only of dots and separators that are dropped gives an empty result.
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
        // Steps over the separator; without this the next round would stop at the same place and
        // never advance.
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
    // Containment is asked both ways because a link inside the folder may lead back to the folder
    // itself: the candidate then counts as inside, and only the reverse question turns it down.
    const COrvanFilePath candidate = folder.CreateFilePath(normal);
    // The folder itself is no item's file.
    if (!folder.ContainsRealPath(candidate)
        || COrvanDirectoryPath(candidate.GetFilePathString()).ContainsRealPath(folder)
        || OwnFiles(folder).Names(href))
        return false;
    file = candidate;
    return true;
}

} // namespace GalleryContentPath

bool GalleryContentPath::ResolveTarget(
    const COrvanDirectoryPath& folder, const wchar_t* href, COrvanFilePath& file)
{
    file.Empty();
    const CAtlString normal = NormalizeHref(href);
    if (folder.IsEmptyPath() || normal.IsEmpty())
        return false;
    const COrvanFilePath candidate = folder.CreateFilePath(normal);
    if (!folder.ContainsRealPath(candidate.GetDirectoryPath()) || OwnFiles(folder).Names(href))
        return false;
    file = candidate;
    return true;
}

namespace {

// The href's folder part ("" for a name in the folder itself).
CAtlString folderPart(const CAtlString& normal)
{
    // Looking for "/" alone is enough, since NormalizeHref has already replaced the other
    // separator: a/b/c.txt gives a/b.
    const int slash = normal.ReverseFind(L'/');
    return slash < 0 ? CAtlString() : normal.Left(slash);
}

} // namespace

GalleryContentPath::Resolver::Resolver(const COrvanDirectoryPath& folder)
    : m_folder(folder)
    , m_own(folder)
{
}

bool GalleryContentPath::Resolver::FolderInside(const CAtlString& subfolder)
{
    const std::wstring key(subfolder.GetString(), static_cast<size_t>(subfolder.GetLength()));
    const auto known = m_inside.find(key);
    if (known != m_inside.end())
        return known->second;
    // An empty subfolder keeps m_folder itself, so names directly in the folder share one answer
    // under the empty key.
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
    if (m_own.Names(href))
        return false;
    const COrvanFilePath candidate = m_folder.CreateFilePath(normal);
    // A plain file resolves to its real folder plus its own name: inside
    // exactly when that folder is, and never the folder itself or above it.
    struct stat entry { };
    // lstat does not follow a link, so a link to a regular file fails S_ISREG and takes the full
    // check below, where its target counts.
    if (::lstat(candidate.GetFilePathStringA_UTF8(), &entry) == 0 && S_ISREG(entry.st_mode)) {
        if (!FolderInside(folderPart(normal)))
            return false;
        file = candidate;
        return true;
    }
    // This builds its own OwnFiles and uses none of the answers kept in m_inside, so it costs more
    // per href.
    return GalleryContentPath::Resolve(m_folder, href, file);
}

bool GalleryContentPath::Resolver::ResolveTarget(const wchar_t* href, COrvanFilePath& file, bool ownChecked)
{
    file.Empty();
    const CAtlString normal = NormalizeHref(href);
    if (m_folder.IsEmptyPath() || normal.IsEmpty())
        return false;
    // ownChecked skips only the own-file test; the folder is tested either way. Passing true
    // without having asked NamesOwnFile first would let the manifest's path be returned as a
    // target.
    if (!FolderInside(folderPart(normal)) || (!ownChecked && m_own.Names(href)))
        return false;
    file = m_folder.CreateFilePath(normal);
    return true;
}
