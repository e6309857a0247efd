#include "CZipArchive.h"

#include "ZipPlatform.h"
#include "ZipUtf8.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

using ZipInternal::fromUtf8;
using ZipInternal::toUtf8;

namespace {

constexpr unsigned long kMinBuffer = 4096;
constexpr unsigned long kMaxBuffer = 1u << 20;

unsigned long clampBuffer(unsigned long size)
{
    return size < kMinBuffer ? kMinBuffer : size > kMaxBuffer ? kMaxBuffer : size;
}

// The process's umask, read without changing it (umask(2) can only be read
// by setting it, which would race with other threads creating files).
mode_t processUmask()
{
    static const mode_t mask = [] {
        mode_t value = 022;
        if (FILE* status = fopen("/proc/self/status", "re")) {
            char line[256];
            while (fgets(line, sizeof line, status)) {
                unsigned int parsed = 0;
                if (sscanf(line, "Umask: %o", &parsed) == 1) {
                    value = mode_t(parsed);
                    break;
                }
            }
            fclose(status);
        }
        return value;
    }();
    return mask;
}

CZipString lastComponent(CZipString name)
{
    name.Replace(L'\\', L'/');
    name.TrimRight(L'/');
    int slash = name.ReverseFind(L'/');
    return slash < 0 ? name : name.Mid(slash + 1);
}

// Splits an entry name into the path components it may be extracted under.
// False for a name that would leave the target folder: absolute, with a ".."
// component, or with an embedded NUL that would cut the path short.
bool safeRelativeParts(CZipString name, bool fullPath, std::vector<CZipString>& parts)
{
    parts.clear();
    for (int i = 0; i < name.GetLength(); ++i) {
        if (name[i] == 0)
            return false;
    }
    name.Replace(L'\\', L'/');
    if (fullPath && name.Left(1) == L"/")
        return false;
    int start = 0;
    while (start <= name.GetLength()) {
        int slash = name.Find(L'/', start);
        int end = slash < 0 ? name.GetLength() : slash;
        CZipString part = name.Mid(start, end - start);
        if (part == L"..")
            return false;
        if (!part.IsEmpty() && part != L".")
            parts.push_back(part);
        if (slash < 0)
            break;
        start = slash + 1;
    }
    if (!fullPath && parts.size() > 1)
        parts.erase(parts.begin(), parts.end() - 1);
    return true;
}

bool isInside(const std::string& path, const std::string& root)
{
    if (root == "/")
        return true;
    return path == root
        || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

std::string realPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string result(resolved);
    free(resolved);
    return result;
}

// Makes sure a directory below the target folder exists without following a
// link that leads out of the folder.
void ensureDirectoryInside(const std::string& path, const std::string& rootReal, const CZipString& entry)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            || lstat(path.c_str(), &st) != 0)
            CZipException::Throw(CZipException::cannotOpen, fromUtf8(path.c_str()));
    }
    if (S_ISLNK(st.st_mode)) {
        std::string real = realPath(path);
        if (real.empty() || !isInside(real, rootReal))
            CZipException::Throw(CZipException::unsafeEntry, entry);
        if (stat(path.c_str(), &st) != 0)
            CZipException::Throw(CZipException::cannotOpen, fromUtf8(path.c_str()));
    }
    if (!S_ISDIR(st.st_mode))
        CZipException::Throw(CZipException::cannotOpen, fromUtf8(path.c_str()));
}

CZipString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    CZipString text = fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

int causeForZipError(int code)
{
    switch (code) {
    case ZIP_ER_CRC:
        return CZipException::badCrc;
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ZLIB:
        return CZipException::badZipFile;
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        return CZipException::encrypted;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return CZipException::readError;
    case ZIP_ER_WRITE:
        return CZipException::writeError;
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
    case ZIP_ER_EXISTS:
        return CZipException::cannotOpen;
    default:
        return CZipException::genericError;
    }
}

// One entry being read; the error of a failed read names the cause.
class EntryReader {
public:
    EntryReader(zip_t* archive, zip_uint64_t index, const CZipString& name)
        : m_name(name)
    {
        m_file = zip_fopen_index(archive, index, 0);
        if (!m_file) {
            int code = zip_error_code_zip(zip_get_error(archive));
            CZipException::Throw(causeForZipError(code), m_name, zipErrorText(code));
        }
    }
    ~EntryReader()
    {
        if (m_file)
            zip_fclose(m_file);
    }
    // Returns the count read, 0 at the end; throws on damaged data.
    size_t Read(char* buffer, size_t size)
    {
        zip_int64_t count = zip_fread(m_file, buffer, size);
        if (count < 0) {
            int code = zip_error_code_zip(zip_file_get_error(m_file));
            CZipException::Throw(causeForZipError(code), m_name, zipErrorText(code));
        }
        return size_t(count);
    }
    void Finish()
    {
        int code = zip_fclose(m_file);
        m_file = nullptr;
        if (code != 0)
            CZipException::Throw(causeForZipError(code), m_name, zipErrorText(code));
    }

private:
    zip_file_t* m_file = nullptr;
    CZipString m_name;
};

// A file being written under a temporary name beside its target; dropped
// unless committed.
class PendingFile {
public:
    explicit PendingFile(const std::string& directory)
    {
        m_path = directory + "/.zipXXXXXX";
        m_fd = mkostemp(m_path.data(), O_CLOEXEC);
        if (m_fd < 0)
            CZipException::Throw(CZipException::cannotOpen, fromUtf8(directory.c_str()));
    }
    ~PendingFile()
    {
        if (m_fd >= 0)
            close(m_fd);
        if (!m_committed)
            unlink(m_path.c_str());
    }
    void Write(const char* data, size_t size)
    {
        while (size) {
            ssize_t written = write(m_fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                CZipException::Throw(CZipException::writeError, fromUtf8(m_path.c_str()));
            data += written;
            size -= size_t(written);
        }
    }
    void Commit(const std::string& target, mode_t mode, time_t modified)
    {
        fchmod(m_fd, mode);
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_NOW;
        times[1].tv_sec = modified;
        times[1].tv_nsec = 0;
        futimens(m_fd, times);
        int result = close(m_fd);
        m_fd = -1;
        if (result != 0 || rename(m_path.c_str(), target.c_str()) != 0)
            CZipException::Throw(CZipException::writeError, fromUtf8(target.c_str()));
        m_committed = true;
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_committed = false;
};

// libzip deletes an archive left without entries; an empty archive is still
// a valid file to its readers, so it is written as the bare end record.
bool writeEmptyArchive(const CZipString& path)
{
    static const unsigned char endRecord[22] = { 'P', 'K', 5, 6 };
    FILE* file = fopen(toUtf8(path).c_str(), "wbe");
    if (!file)
        return false;
    bool ok = fwrite(endRecord, 1, sizeof endRecord, file) == sizeof endRecord;
    return fclose(file) == 0 && ok;
}

} // namespace

CZipAddNewFileInfo::CZipAddNewFileInfo(const wchar_t* filePath, bool fullPath)
    : m_szFilePath(filePath ? filePath : L"")
    , m_bFullPath(fullPath)
{
    Defaults();
}

CZipAddNewFileInfo::CZipAddNewFileInfo(const wchar_t* filePath, const wchar_t* nameInZip)
    : m_szFilePath(filePath ? filePath : L"")
    , m_szFileNameInZip(nameInZip ? nameInZip : L"")
    , m_bFullPath(true)
{
    Defaults();
}

void CZipAddNewFileInfo::Defaults()
{
    m_iComprLevel = -1;
    m_iOptionFlags = 7;
    m_uReplaceIndex = ZIP_FILE_INDEX_NOT_FOUND;
    m_nBufSize = 65536;
}

CZipArchive::CZipArchive() = default;

CZipArchive::~CZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool CZipArchive::Open(const wchar_t* path, int mode, unsigned long volumeSize)
{
    if (m_zip)
        return false;
    if (volumeSize != 0)
        CZipException::Throw(CZipException::genericError, path, L"split archives are not supported");
    int flags = mode == zipCreate ? ZIP_CREATE | ZIP_TRUNCATE : mode == zipOpenReadOnly ? ZIP_RDONLY : 0;
    int error = 0;
    zip_t* archive = zip_open(toUtf8(path).c_str(), flags, &error);
    if (!archive)
        CZipException::Throw(error == ZIP_ER_NOENT || error == ZIP_ER_OPEN ? int(CZipException::cannotOpen)
                                                                           : causeForZipError(error),
            path, zipErrorText(error));
    m_zip = archive;
    m_mode = mode;
    ResetExtractionState();
    m_path = path;
    m_entries.clear();
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        m_entries.push_back(Entry { zip_uint64_t(i), CZipString() });
    return true;
}

void CZipArchive::Close(int mode, bool updateTimeStamp)
{
    if (!m_zip)
        return;
    zip_t* archive = m_zip;
    m_zip = nullptr;
    ResetExtractionState();
    bool empty = m_entries.empty();
    m_entries.clear();
    if (mode != afterNormal || m_mode == zipOpenReadOnly) {
        zip_discard(archive);
        return;
    }
    // libzip writes a new file beside the archive and renames it into place,
    // so a failed close leaves the archive as it was.
    if (zip_close(archive) != 0) {
        CZipString detail = fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        CZipException::Throw(CZipException::writeError, m_path, detail);
    }
    if (empty && ZipPlatform::FileExists(m_path) == 0 && !writeEmptyArchive(m_path))
        CZipException::Throw(CZipException::writeError, m_path);
}

void CZipArchive::ResetExtractionState()
{
    m_extractRoot.clear();
    m_extractRootReal.clear();
    m_checkedFolders.clear();
}

void CZipArchive::SetRootPath(const wchar_t* path)
{
    m_rootPath = path ? path : L"";
    if (m_rootPath.GetLength() > 1)
        m_rootPath.TrimRight(L'/');
}

void CZipArchive::CheckOpen() const
{
    if (!m_zip)
        CZipException::Throw(CZipException::notOpen);
}

void CZipArchive::CheckWritable() const
{
    CheckOpen();
    if (m_mode == zipOpenReadOnly)
        CZipException::Throw(CZipException::readOnly, m_path);
}

void CZipArchive::ThrowZipError(int cause) const
{
    CZipException::Throw(cause, m_path, fromUtf8(zip_strerror(m_zip)));
}

const CZipArchive::Entry& CZipArchive::EntryAt(ZIP_INDEX_TYPE index) const
{
    CheckOpen();
    if (index >= m_entries.size())
        CZipException::Throw(CZipException::badIndex, m_path);
    return m_entries[index];
}

CZipString CZipArchive::EntryName(const Entry& entry) const
{
    const char* raw = zip_get_name(m_zip, entry.zipIndex, ZIP_FL_ENC_RAW);
    if (!raw)
        ThrowZipError(CZipException::badZipFile);
    CZipAutoBuffer bytes(raw, strlen(raw));
    CZipString name;
    if (ZipPlatform::SingleToWide(bytes, name) >= 0)
        return name;
    // Undecodable: keep every byte as a character rather than lose the entry.
    name.Empty();
    for (const char* c = raw; *c; ++c)
        name += wchar_t(static_cast<unsigned char>(*c));
    return name;
}

CZipString CZipArchive::EntryNameFor(const CZipAddNewFileInfo& info) const
{
    if (!info.m_szFileNameInZip.IsEmpty())
        return info.m_szFileNameInZip;
    CZipString path = info.m_szFilePath;
    if (path.GetLength() > 1)
        path.TrimRight(L'/');
    if (info.m_bFullPath) {
        path.TrimLeft(L'/');
        return path;
    }
    if (m_rootPath == L"/") {
        path.TrimLeft(L'/');
        return path;
    }
    int rootLength = m_rootPath.GetLength();
    if (rootLength && path.GetLength() > rootLength + 1 && path.Left(rootLength) == m_rootPath
        && path[rootLength] == L'/')
        return path.Mid(rootLength + 1);
    return lastComponent(path);
}

bool CZipArchive::AddNewFile(CZipAddNewFileInfo& info)
{
    CheckWritable();
    std::string source = toUtf8(info.m_szFilePath);
    struct stat st;
    if (info.m_szFilePath.IsEmpty() || stat(source.c_str(), &st) != 0)
        return false;
    CZipString name = EntryNameFor(info);
    bool directory = S_ISDIR(st.st_mode);
    if (directory && name.Right(1) != L"/")
        name += L'/';
    CZipAutoBuffer nameBytes;
    if (ZipPlatform::WideToSingle(name, nameBytes) <= 0)
        return false;

    unsigned int attributes = 0;
    if (!ZipPlatform::GetFileAttr(info.m_szFilePath, attributes))
        attributes = directory ? ZipPlatform::GetDefaultDirAttributes() : ZipPlatform::GetDefaultAttributes();

    zip_int64_t index;
    if (directory) {
        index = zip_dir_add(m_zip, nameBytes.GetBuffer(), ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A directory entry that is already there is as good as a new one.
            if (zip_error_code_zip(zip_get_error(m_zip)) == ZIP_ER_EXISTS) {
                zip_error_clear(m_zip);
                return true;
            }
            return false;
        }
        attributes |= 0x10; // the MS-DOS directory bit, for Windows readers
    } else {
        // Only regular files: opening or reading a FIFO or device would block
        // or never end.
        if (!S_ISREG(st.st_mode))
            return false;
        int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return false;
        close(fd);
        zip_source_t* data = zip_source_file(m_zip, source.c_str(), 0, -1);
        if (!data)
            return false;
        // The same name again replaces the earlier entry (see the header).
        index = zip_file_add(m_zip, nameBytes.GetBuffer(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(data);
            return false;
        }
        int level = info.m_iComprLevel;
        if (level == 0)
            zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(
                m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, level < 0 ? 0 : zip_uint32_t(level));
    }
    zip_file_set_external_attributes(m_zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, attributes);
    zip_file_set_mtime(m_zip, zip_uint64_t(index), st.st_mtime, 0);

    for (Entry& entry : m_entries) {
        if (entry.zipIndex == zip_uint64_t(index)) {
            entry.sourcePath = info.m_szFilePath;
            return true;
        }
    }
    m_entries.push_back(Entry { zip_uint64_t(index), info.m_szFilePath });
    return true;
}

bool CZipArchive::CloseNewFile(bool afterException)
{
    return true;
}

ZIP_INDEX_TYPE CZipArchive::FindFile(const wchar_t* name, int caseRule, bool fileNameOnly) const
{
    CheckOpen();
    if (!name)
        return ZIP_FILE_INDEX_NOT_FOUND;
    bool ignoreCase
        = caseRule == ffNoCaseSens || (caseRule == ffDefault && !ZipPlatform::GetSystemCaseSensitivity());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        CZipString stored = EntryName(m_entries[i]);
        if (fileNameOnly)
            stored = lastComponent(stored);
        if ((ignoreCase ? stored.CompareNoCase(name) : stored.Compare(name)) == 0)
            return ZIP_INDEX_TYPE(i);
    }
    return ZIP_FILE_INDEX_NOT_FOUND;
}

bool CZipArchive::RemoveFile(ZIP_INDEX_TYPE index)
{
    CheckWritable();
    const Entry& entry = EntryAt(index);
    if (zip_delete(m_zip, entry.zipIndex) != 0)
        ThrowZipError(CZipException::genericError);
    m_entries.erase(m_entries.begin() + index);
    return true;
}

bool CZipArchive::GetFileInfo(CZipFileHeader& header, ZIP_INDEX_TYPE index) const
{
    const Entry& entry = EntryAt(index);
    header = CZipFileHeader();
    header.m_name = EntryName(entry);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, entry.zipIndex, 0, &st) == 0) {
        if (st.valid & ZIP_STAT_SIZE)
            header.m_size = st.size;
        if (st.valid & ZIP_STAT_COMP_SIZE)
            header.m_compressedSize = st.comp_size;
        if (st.valid & ZIP_STAT_CRC)
            header.m_crc = st.crc;
        if (st.valid & ZIP_STAT_MTIME)
            header.m_time = st.mtime;
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_zip, entry.zipIndex, 0, &system, &attributes) == 0) {
        header.m_system = system;
        header.m_attributes = attributes;
    }
    const unsigned int type = (attributes >> 16) & S_IFMT;
    const bool unixMode = system == ZIP_OPSYS_UNIX;
    header.m_symlink = unixMode && type == S_IFLNK;
    CZipString last = header.m_name.Right(1);
    header.m_directory = last == L"/" || last == L"\\" || (unixMode && type == S_IFDIR)
        || (system == ZIP_OPSYS_DOS && (attributes & 0x10));
    return true;
}

CZipString CZipArchive::PredictExtractedFileName(
    const wchar_t* nameInZip, const wchar_t* folder, bool fullPath, const wchar_t* newName) const
{
    CZipString name(newName ? newName : nameInZip ? nameInZip : L"");
    name.Replace(L'\\', L'/');
    if (fullPath)
        name.TrimLeft(L'/');
    else
        name = lastComponent(name);
    CZipString root(folder ? folder : L"");
    root.TrimRight(L'/');
    return root.IsEmpty() ? name : root + L"/" + name;
}

int CZipArchive::CloseFile(const wchar_t* path, bool afterException)
{
    return 1;
}

bool CZipArchive::ExtractFile(ZIP_INDEX_TYPE index, const wchar_t* folder, bool fullPath,
    const wchar_t* newName, unsigned long bufferSize)
{
    CZipFileHeader header;
    GetFileInfo(header, index);
    const Entry& entry = EntryAt(index);
    // A link could point anywhere, and later entries would be written through it.
    if (header.IsSymbolicLink())
        CZipException::Throw(CZipException::unsafeEntry, header.m_name);
    CZipString name = newName ? CZipString(newName) : header.m_name;
    std::vector<CZipString> parts;
    if (!safeRelativeParts(name, fullPath, parts))
        CZipException::Throw(CZipException::unsafeEntry, name);

    CZipString root(folder ? folder : L"");
    if (root.GetLength() > 1)
        root.TrimRight(L'/');
    if (root.IsEmpty())
        root = L".";
    const std::string rootText = toUtf8(root);
    if (rootText != m_extractRoot) {
        ResetExtractionState();
        if (!ZipPlatform::ForceDirectory(root))
            CZipException::Throw(CZipException::cannotOpen, root);
        m_extractRootReal = realPath(rootText);
        if (m_extractRootReal.empty())
            CZipException::Throw(CZipException::cannotOpen, root);
        m_extractRoot = rootText;
    }
    if (parts.empty()) {
        if (header.IsDirectory())
            return true;
        CZipException::Throw(CZipException::unsafeEntry, name);
    }

    const bool directory = header.IsDirectory();
    const size_t folders = directory ? parts.size() : parts.size() - 1;
    std::string current = rootText == "/" ? std::string() : rootText;
    for (size_t i = 0; i < folders; ++i) {
        current += "/" + toUtf8(parts[i]);
        if (m_checkedFolders.count(current))
            continue;
        ensureDirectoryInside(current, m_extractRootReal, name);
        // Whatever the walk met, the folder must resolve to a place inside
        // the target folder.
        if (!isInside(realPath(current), m_extractRootReal))
            CZipException::Throw(CZipException::unsafeEntry, name);
        m_checkedFolders.insert(current);
    }
    if (directory)
        return true;
    if (current.empty())
        current = "/";

    const std::string target = (current == "/" ? std::string() : current) + "/" + toUtf8(parts.back());
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        CZipException::Throw(CZipException::cannotOpen, fromUtf8(target.c_str()));

    PendingFile file(current);
    EntryReader reader(m_zip, entry.zipIndex, header.m_name);
    m_buffer.resize(clampBuffer(bufferSize));
    while (size_t count = reader.Read(m_buffer.data(), m_buffer.size()))
        file.Write(m_buffer.data(), count);
    reader.Finish();

    // Permissions only from Unix archives, and never set-id or sticky bits:
    // the installer unpacks as root.
    mode_t mode = 0644;
    if (header.GetSystemCompatibility() == ZIP_OPSYS_UNIX && ((header.GetSystemAttr() >> 16) & 0777))
        mode = (header.GetSystemAttr() >> 16) & 0777;
    file.Commit(target, mode & ~processUmask(), header.GetTime());
    return true;
}

bool CZipArchive::ExtractFile(ZIP_INDEX_TYPE index, CZipMemFile& file, bool rewind, unsigned long bufferSize)
{
    CZipFileHeader header;
    GetFileInfo(header, index);
    const Entry& entry = EntryAt(index);
    const size_t start = file.GetPosition();
    if (!header.IsDirectory()) {
        EntryReader reader(m_zip, entry.zipIndex, header.m_name);
        m_buffer.resize(clampBuffer(bufferSize));
        while (size_t count = reader.Read(m_buffer.data(), m_buffer.size()))
            file.Write(m_buffer.data(), count);
        reader.Finish();
    }
    if (rewind)
        file.Seek((long long)start);
    return true;
}

bool CZipArchive::TestFile(ZIP_INDEX_TYPE index, unsigned long bufferSize)
{
    const Entry& entry = EntryAt(index);
    m_buffer.resize(clampBuffer(bufferSize));
    std::vector<char>& buffer = m_buffer;
    if (!entry.sourcePath.IsEmpty()) {
        // Not written yet: what matters is that the file can still be read whole.
        if (ZipPlatform::FileExists(entry.sourcePath) == -1)
            return true;
        int fd = open(toUtf8(entry.sourcePath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return false;
        ssize_t count;
        while ((count = read(fd, buffer.data(), buffer.size())) > 0) { }
        close(fd);
        return count == 0;
    }
    CZipFileHeader header;
    GetFileInfo(header, index);
    if (header.IsDirectory())
        return true;
    try {
        EntryReader reader(m_zip, entry.zipIndex, header.m_name);
        while (reader.Read(buffer.data(), buffer.size())) { }
        reader.Finish();
    } catch (const CZipException&) {
        return false;
    }
    return true;
}
