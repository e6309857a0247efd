/*
 * Walks a folder breadth first, handing files the filter accepts to Process and, when recursive,
 * queuing subfolders for later. EnterDirectory and ExitDirectory bracket each folder, and
 * OnEnumerationBegin and OnEnumerationEnd bracket the whole walk. While a folder's entries are
 * processed, m_currentDirectory holds its path. A false from Process ends the walk and becomes the
 * result.
 */
#include "CDirEnumerator.h"

#include "ZipUtf8.h"

#include <deque>
#include <dirent.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace ZipArchiveLib {

bool CFileInfo::IsDirectory() const
{
    return S_ISDIR(m_uAttributes);
}

CDirEnumerator::CDirEnumerator(const wchar_t* directory, bool recursive)
    : m_directory(directory ? directory : L"")
    , m_recursive(recursive)
{
}

CDirEnumerator::~CDirEnumerator() = default;

bool CDirEnumerator::IsDots(const wchar_t* name)
{
    return name && name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

bool CDirEnumerator::Start(CFileFilter& filter)
{
    OnEnumerationBegin();
    std::deque<CZipString> queue { m_directory };
    // Links are followed, so a link to a folder above would walk forever:
    // each folder is entered once.
    std::set<std::pair<dev_t, ino_t>> queued;
    struct stat rootStat;
    if (stat(ZipInternal::toUtf8(m_directory).c_str(), &rootStat) == 0)
        queued.insert({ rootStat.st_dev, rootStat.st_ino });
    bool result = true;
    while (result && !queue.empty()) {
        CZipString directory = queue.front();
        queue.pop_front();
        // Leaves exactly one trailing slash, so names can be appended directly: "a//" becomes
        // "a/", and "/" stays "/".
        directory.TrimRight(L"\\/");
        directory += L'/';
        m_currentDirectory = directory;
        EnterDirectory();

        // A folder that cannot be opened is passed over without changing the result, and
        // ExitDirectory still runs for it.
        if (DIR* dir = opendir(ZipInternal::toUtf8(directory).c_str())) {
            // Closed on every way out, a callback that throws too.
            const std::unique_ptr<DIR, int (*)(DIR*)> closeDir(dir, closedir);
            while (result) {
                dirent* item = readdir(dir);
                if (!item)
                    break;
                CZipString name = ZipInternal::fromUtf8(item->d_name);
                CZipString path = directory + name;
                struct stat st;
                // Entries that cannot be examined, such as dangling links, are skipped.
                if (stat(ZipInternal::toUtf8(path).c_str(), &st) != 0)
                    continue;
                CFileInfo info;
                info.m_uAttributes = uint32_t(st.st_mode);
                if (S_ISDIR(st.st_mode)) {
                    if (!m_recursive || IsDots(name))
                        continue;
                    // A filter that does not handle folders lets them through, whereas a file
                    // below must be both handled and accepted.
                    if (filter.HandlesFile(info) && !filter.Evaluate(path, name, info))
                        continue;
                    if (queued.insert({ st.st_dev, st.st_ino }).second)
                        queue.push_back(path);
                } else {
                    info.m_uSize = uint64_t(st.st_size);
                    info.m_uCreateTime = st.st_ctime;
                    info.m_uModTime = st.st_mtime;
                    info.m_uAccessTime = st.st_atime;
                    if (filter.HandlesFile(info) && filter.Evaluate(path, name, info))
                        result = Process(path, info);
                }
            }
        }
        ExitDirectory();
    }
    OnEnumerationEnd(result);
    return result;
}

} // namespace ZipArchiveLib
