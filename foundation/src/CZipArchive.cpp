#include "CZipArchive.h"

#include "CAtomicFile.h"
#include "CAtomicTemporary.h"
#include "ProcessUmask.h"
#include "ZipEntryLayout.h"
#include "ZipPlatform.h"
#include "ZipUtf8.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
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

// An open descriptor, closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd = -1)
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Whether a failed call says that the target folder takes nothing more (a
// full disc, a file-size limit, a read-only or unreachable folder, no
// handles left) rather than that one entry's name or place is wrong.
bool folderRefusesWrite(int error)
{
    switch (error) {
    case 0:
    case ENAMETOOLONG:
    case EISDIR:
    case ENOTDIR:
    case ENOTEMPTY:
    case EEXIST:
    case ELOOP:
    case EINVAL:
        return false;
    default:
        return true;
    }
}

// A failed write into the target folder, with its errno when the folder is
// to blame.
[[noreturn]] void throwFolderFailure(int cause, int error, const std::string& shown)
{
    if (folderRefusesWrite(error))
        CZipException::ThrowSystem(cause, error, fromUtf8(shown.c_str()));
    CZipException::Throw(cause, fromUtf8(shown.c_str()));
}

// Opens, creating it when missing, one folder below parent, never through a
// link: a link there refuses the entry whatever it points to, since it may
// have been put there while the archive was being unpacked.
int openFolderBelow(int parent, const std::string& name, const CZipString& entry, const std::string& shown)
{
    const int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(parent, name.c_str(), flags);
    if (fd < 0 && errno == ENOENT) {
        if (mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST)
            throwFolderFailure(CZipException::cannotOpen, errno, shown);
        fd = openat(parent, name.c_str(), flags);
    }
    if (fd < 0) {
        struct stat st;
        if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            CZipException::Throw(CZipException::unsafeEntry, entry);
        CZipException::Throw(CZipException::cannotOpen, fromUtf8(shown.c_str()));
    }
    return fd;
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

// Reads an entry through and hands its data to write block by block. An
// entry that declares more than maxSize bytes is refused before anything is
// read, and one that inflates to more than it declares is stopped as soon
// as it does: libzip reads on past the declared size as long as the data
// lasts and its checksum matches.
template <class Write>
void copyEntry(zip_t* archive, zip_uint64_t zipIndex, const CZipFileHeader& header, uint64_t maxSize,
    std::vector<char>& buffer, Write write)
{
    const uint64_t declared = header.GetSize();
    if (declared > maxSize)
        CZipException::Throw(CZipException::tooLarge, header.GetFileName());
    EntryReader reader(archive, zipIndex, header.GetFileName());
    uint64_t total = 0;
    while (size_t count = reader.Read(buffer.data(), buffer.size())) {
        total += count;
        if (total > declared)
            CZipException::Throw(
                CZipException::badZipFile, header.GetFileName(), L"more data than the entry declares");
        write(buffer.data(), count);
    }
    reader.Finish();
    // libzip stops quietly where the data ends: a damaged entry would come
    // out cut short, its checksum still matching when nothing was read.
    if (total < declared)
        CZipException::Throw(
            CZipException::badZipFile, header.GetFileName(), L"less data than the entry declares");
}

// A file being written under a temporary name in the folder of its target;
// dropped unless committed. Everything is done relative to the folder's
// handle, so nothing is written through a path that may have changed. The
// name and lock are the atomic writer's, so the clean-up of left temporary
// files (an installation's after a killed run) knows what a killed
// extraction leaves; it is private until committed. In a folder nobody else
// writes, a free name is instead taken at once (Claim): there is no earlier
// file to keep, and a failure removes what was written all the same.
class PendingFile {
public:
    PendingFile(int folder, const std::string& shown)
        : m_folder(folder)
        , m_shown(shown)
    {
    }
    ~PendingFile()
    {
        if (m_fd >= 0)
            close(m_fd);
        if (!m_committed && !m_name.empty())
            unlinkat(m_folder, m_name.c_str(), 0);
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    void OpenTemporary(const std::string& name, mode_t mode = 0600)
    {
        m_fd = CAtomicTemporary::Create(m_folder, name, O_WRONLY | O_NOFOLLOW, m_name, int(mode));
        if (m_fd < 0)
            throwFolderFailure(CZipException::cannotOpen, errno, m_shown);
    }
    // Creates the file under its own name; false when something stands
    // there already (a file, folder or link) or the name cannot be made,
    // which the temporary way then handles and reports as it always does.
    bool Claim(const std::string& name, mode_t mode = 0600)
    {
        m_fd = openat(m_folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd < 0)
            return false;
        m_name = name;
        m_direct = true;
        return true;
    }

    void Write(const char* data, size_t size)
    {
        while (size) {
            ssize_t written = write(m_fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            // A write that takes nothing has run out of room.
            if (written <= 0)
                throwFolderFailure(CZipException::writeError, written < 0 ? errno : ENOSPC, m_shown);
            data += written;
            size -= size_t(written);
        }
    }
    // Renames the file to its name in the folder, replacing an earlier file
    // (or a link, which is replaced and not followed).
    void Commit(const std::string& name, mode_t mode, time_t modified)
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
        if (result != 0 || (!m_direct && renameat(m_folder, m_name.c_str(), m_folder, name.c_str()) != 0))
            throwFolderFailure(CZipException::writeError, errno, m_shown);
        m_committed = true;
    }
    // Keeps the file as it was made (mode and time those of any new file);
    // its name in the folder.
    std::string Keep()
    {
        const int result = close(m_fd);
        m_fd = -1;
        if (result != 0)
            throwFolderFailure(CZipException::writeError, errno, m_shown);
        m_committed = true;
        return m_name;
    }

private:
    int m_folder;
    std::string m_shown;
    std::string m_name;
    int m_fd = -1;
    bool m_direct = false;
    bool m_committed = false;
};

// libzip deletes an archive left without entries; an empty archive is still
// a valid file to its readers, so it is written as the bare end record, and
// like libzip's own output it replaces the old file only once complete.
bool writeEmptyArchive(const CZipString& path)
{
    static const unsigned char endRecord[22] = { 'P', 'K', 5, 6 };
    CAtomicFile file;
    return file.Open(toUtf8(path)) && file.Write(endRecord, sizeof endRecord) && file.Commit();
}

// Archives are written through the atomic writer rather than libzip's own
// temporary beside the target. That one, "<archive>.XXXXXX", is renamed over
// the path given, so a link of the user's own became a regular file and
// another user's archive root's, and a process killed mid-save left it for
// good; the atomic writer follows only the user's own link, keeps owner,
// group and mode, and its hidden temporary goes with the next save of the
// same archive. An archive already there is read from the descriptor its
// opening took; a new one has nothing to read.
class ZipArchiveAtomicTarget {
public:
    // existing: the open archive, owned from here on; -1 for a new one.
    ZipArchiveAtomicTarget(std::string target, int existing)
        : m_target(std::move(target))
        , m_existing(existing)
    {
        zip_error_init(&m_error);
        struct stat st;
        if (m_existing >= 0 && ::fstat(m_existing, &st) == 0) {
            m_size = zip_uint64_t(st.st_size);
            m_modified = st.st_mtime;
        }
    }
    ~ZipArchiveAtomicTarget()
    {
        if (m_existing >= 0)
            ::close(m_existing);
        zip_error_fini(&m_error);
    }
    ZipArchiveAtomicTarget(const ZipArchiveAtomicTarget&) = delete;
    ZipArchiveAtomicTarget& operator=(const ZipArchiveAtomicTarget&) = delete;

    // Called by libzip, which is C: no exception may leave here, or libzip
    // would be left half way and never free this target with its file.
    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<ZipArchiveAtomicTarget*>(state);
        try {
            return self->Run(data, length, command);
        } catch (const std::bad_alloc&) {
            return self->Fail(ZIP_ER_MEMORY, ENOMEM);
        } catch (...) {
            return self->Fail(ZIP_ER_INTERNAL, 0);
        }
    }

private:
    zip_int64_t Run(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        ZipArchiveAtomicTarget* const self = this;
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_ACCEPT_EMPTY);
        case ZIP_SOURCE_ACCEPT_EMPTY:
            // An empty file is no archive, as libzip's own file source says.
            return 0;
        case ZIP_SOURCE_STAT: {
            // A new archive: libzip never reads the old file.
            if (self->m_existing < 0)
                return self->Fail(ZIP_ER_READ, ENOENT);
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->m_error);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = self->m_size;
            st->mtime = self->m_modified;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_OPEN:
            self->m_offset = 0;
            return self->m_existing >= 0 ? 0 : self->Fail(ZIP_ER_OPEN, ENOENT);
        case ZIP_SOURCE_READ:
            return self->Read(data, length);
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t at
                = zip_source_seek_compute_offset(self->m_offset, self->m_size, data, length, &self->m_error);
            if (at < 0)
                return -1;
            self->m_offset = zip_uint64_t(at);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(self->m_offset);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->m_error, data, length);
        case ZIP_SOURCE_FREE:
            delete self;
            return 0;
        case ZIP_SOURCE_BEGIN_WRITE:
            return self->m_file.Open(self->m_target) ? 0 : self->Fail(ZIP_ER_TMPOPEN, errno);
        case ZIP_SOURCE_WRITE:
            return self->m_file.Write(data, size_t(length)) ? zip_int64_t(length)
                                                            : self->Fail(ZIP_ER_WRITE, errno);
        case ZIP_SOURCE_SEEK_WRITE: {
            const auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &self->m_error);
            if (!seek)
                return -1;
            if (!self->m_file.IsOpen()
                || ::fseeko(self->m_file.File(), off_t(seek->offset), seek->whence) != 0)
                return self->Fail(ZIP_ER_SEEK, errno);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE: {
            const off_t at = self->m_file.IsOpen() ? ::ftello(self->m_file.File()) : -1;
            return at < 0 ? self->Fail(ZIP_ER_TELL, errno) : zip_int64_t(at);
        }
        case ZIP_SOURCE_COMMIT_WRITE:
            return self->m_file.Commit() ? 0 : self->Fail(ZIP_ER_WRITE, errno);
        case ZIP_SOURCE_ROLLBACK_WRITE:
            self->m_file.Discard();
            return 0;
        case ZIP_SOURCE_REMOVE:
            // libzip removes an archive left without entries; it stays a
            // valid empty one, as Close writes it.
            return writeEmptyArchive(fromUtf8(self->m_target.c_str())) ? 0 : self->Fail(ZIP_ER_WRITE, errno);
        case ZIP_SOURCE_CLOSE:
            return 0;
        default:
            return self->Fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    zip_int64_t Read(void* data, zip_uint64_t length)
    {
        if (m_existing < 0)
            return Fail(ZIP_ER_READ, EBADF);
        if (m_offset >= m_size)
            return 0;
        const size_t want = size_t(std::min<zip_uint64_t>(length, m_size - m_offset));
        ssize_t got;
        do
            got = ::pread(m_existing, data, want, off_t(m_offset));
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return Fail(ZIP_ER_READ, errno);
        m_offset += zip_uint64_t(got);
        return zip_int64_t(got);
    }

    zip_int64_t Fail(int code, int system)
    {
        zip_error_set(&m_error, code, system);
        return -1;
    }

    std::string m_target;
    int m_existing;
    zip_uint64_t m_size = 0;
    time_t m_modified = 0;
    zip_uint64_t m_offset = 0;
    CAtomicFile m_file;
    zip_error_t m_error;
};

// An archive at path whose bytes reach the file only through
// ZipArchiveAtomicTarget: the one there (existing, an open descriptor this
// call owns) or, with -1, a new empty one. nullptr with error set when it
// cannot be opened.
zip_t* ZipArchiveOpenThroughAtomicWriter(const std::string& path, int existing, int& error)
{
    zip_error_t detail;
    zip_error_init(&detail);
    auto* target = new ZipArchiveAtomicTarget(path, existing);
    zip_source_t* source = zip_source_function_create(&ZipArchiveAtomicTarget::Callback, target, &detail);
    if (!source) {
        delete target;
        error = zip_error_code_zip(&detail);
        zip_error_fini(&detail);
        return nullptr;
    }
    const int flags = existing < 0 ? ZIP_CREATE | ZIP_TRUNCATE : 0;
    zip_t* archive = zip_open_from_source(source, flags, &detail);
    if (!archive) {
        zip_source_free(source);
        error = zip_error_code_zip(&detail);
    }
    zip_error_fini(&detail);
    return archive;
}

// The archive at path opened for changes: read through a descriptor taken
// now, written through the atomic writer at Close. Only a regular file is
// an archive; a FIFO or device would block or never end.
zip_t* ZipArchiveOpenExisting(const std::string& path, int& error)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN;
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = ZIP_ER_OPEN;
        return nullptr;
    }
    return ZipArchiveOpenThroughAtomicWriter(path, fd, error);
}

// Entries that share bytes with each other or with the central directory
// would let a small archive inflate one stream many times over: such an
// archive is refused whole. noError, or the cause to refuse it with.
int checkEntryLayout(zip_t* archive, const std::string& path)
{
    std::vector<ZipInternal::ZipDirectoryEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        zip_stat_t st;
        zip_stat_init(&st);
        if (!name || zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0
            || !(st.valid & ZIP_STAT_COMP_SIZE))
            return CZipException::badZipFile;
        entries.push_back({ name, st.comp_size });
    }
    switch (ZipInternal::JudgeZipLayout(path, entries)) {
    case ZipInternal::ZipLayoutVerdict::apart:
        return CZipException::noError;
    case ZipInternal::ZipLayoutVerdict::overlapping:
        return CZipException::overlappingEntries;
    case ZipInternal::ZipLayoutVerdict::unreadable:
        break;
    }
    return CZipException::badZipFile;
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
    CloseExtractionRoot();
}

bool CZipArchive::Open(const wchar_t* path, int mode, unsigned long volumeSize)
{
    if (m_zip)
        return false;
    if (volumeSize != 0)
        CZipException::Throw(CZipException::genericError, path, L"split archives are not supported");
    int error = 0;
    const std::string native = toUtf8(path);
    zip_t* archive = nullptr;
    if (mode == zipCreate)
        archive = ZipArchiveOpenThroughAtomicWriter(native, -1, error);
    else if (mode == zipOpenReadOnly)
        archive = zip_open(native.c_str(), ZIP_RDONLY, &error);
    else
        archive = ZipArchiveOpenExisting(native, error);
    if (!archive)
        CZipException::Throw(error == ZIP_ER_NOENT || error == ZIP_ER_OPEN ? int(CZipException::cannotOpen)
                                                                           : causeForZipError(error),
            path, zipErrorText(error));
    // Discarded on every way out until this object holds it, an allocation
    // failing in the check too: it holds the file open.
    std::unique_ptr<zip_t, void (*)(zip_t*)> opened(archive, zip_discard);
    if (mode != zipCreate) {
        const int refused = checkEntryLayout(archive, native);
        if (refused != CZipException::noError)
            CZipException::Throw(refused, path);
    }
    m_zip = opened.release();
    m_mode = mode;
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
    CloseExtractionRoot();
    bool empty = m_entries.empty();
    m_entries.clear();
    if (mode != afterNormal || m_mode == zipOpenReadOnly) {
        zip_discard(archive);
        return;
    }
    // libzip would delete an archive left empty before the empty one is
    // written: write it in one step instead, over the old file.
    if (empty) {
        zip_discard(archive);
        if (!writeEmptyArchive(m_path))
            CZipException::Throw(CZipException::writeError, m_path);
        return;
    }
    // The new file replaces the archive only once complete (through the
    // atomic writer), so a failed close leaves the archive as it was.
    if (zip_close(archive) != 0) {
        std::unique_ptr<zip_t, void (*)(zip_t*)> failed(archive, zip_discard);
        const CZipString detail = fromUtf8(zip_strerror(archive));
        failed.reset();
        CZipException::Throw(CZipException::writeError, m_path, detail);
    }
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

// Whether the name holds bytes of a file name that is not UTF-8
// (U+DC80..U+DCFF, as the path layer reads them).
static bool zipArchiveHoldsNameBytes(const CZipString& name)
{
    for (int i = 0; i < name.GetLength(); ++i) {
        const auto c = static_cast<uint32_t>(name[i]);
        if (c >= 0xDC80 && c <= 0xDCFF)
            return true;
    }
    return false;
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
    // A name read from a file name that is not UTF-8 keeps its bytes, stored
    // without the UTF-8 flag: the reader takes such names through the code
    // page look-up, and no conversion could carry them.
    std::string nameText;
    zip_flags_t nameEncoding = ZIP_FL_ENC_UTF_8;
    if (zipArchiveHoldsNameBytes(name)) {
        nameText = toUtf8(name);
        nameEncoding = ZIP_FL_ENC_CP437;
    } else {
        CZipAutoBuffer nameBytes;
        if (ZipPlatform::WideToSingle(name, nameBytes) <= 0)
            return false;
        nameText.assign(nameBytes.GetBuffer(), nameBytes.GetSize());
    }
    if (nameText.empty())
        return false;

    unsigned int attributes = 0;
    if (m_portableModes || !ZipPlatform::GetFileAttr(info.m_szFilePath, attributes))
        attributes = directory ? ZipPlatform::GetDefaultDirAttributes() : ZipPlatform::GetDefaultAttributes();

    zip_int64_t index;
    if (directory) {
        index = zip_dir_add(m_zip, nameText.c_str(), nameEncoding);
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
        index = zip_file_add(m_zip, nameText.c_str(), data, nameEncoding | ZIP_FL_OVERWRITE);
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
    const wchar_t* newName, unsigned long bufferSize, uint64_t maxSize)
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
    const bool directory = header.IsDirectory();
    if (!directory && header.GetSize() > maxSize)
        CZipException::Throw(CZipException::tooLarge, header.m_name);

    CZipString root(folder ? folder : L"");
    if (root.GetLength() > 1)
        root.TrimRight(L'/');
    if (root.IsEmpty())
        root = L".";
    const int rootFd = OpenExtractionRoot(root);
    if (parts.empty()) {
        if (directory)
            return true;
        CZipException::Throw(CZipException::unsafeEntry, name);
    }

    // Below the target folder the walk goes one folder handle at a time.
    std::string shown = m_rootText;
    Descriptor below;
    int current = rootFd;
    const size_t folders = directory ? parts.size() : parts.size() - 1;
    for (size_t i = 0; i < folders; ++i) {
        const std::string part = toUtf8(parts[i]);
        shown += "/" + part;
        below.Reset(openFolderBelow(current, part, name, shown));
        current = below.Get();
    }
    if (directory)
        return true;

    const std::string leaf = toUtf8(parts.back());
    shown += "/" + leaf;
    PendingFile file(current, shown);
    if (!m_privateExtraction || !file.Claim(leaf)) {
        struct stat st;
        if (fstatat(current, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            CZipException::Throw(CZipException::cannotOpen, fromUtf8(shown.c_str()));
        file.OpenTemporary(leaf);
    }
    m_buffer.resize(clampBuffer(bufferSize));
    copyEntry(m_zip, entry.zipIndex, header, maxSize, m_buffer,
        [&](const char* data, size_t count) { file.Write(data, count); });

    // Permissions only from Unix archives, and never set-id or sticky bits:
    // the installer unpacks as root.
    mode_t mode = 0644;
    if (header.GetSystemCompatibility() == ZIP_OPSYS_UNIX && ((header.GetSystemAttr() >> 16) & 0777))
        mode = (header.GetSystemAttr() >> 16) & 0777;
    file.Commit(leaf, mode & ~ProcessUmask(), header.GetTime());
    return true;
}

bool CZipArchive::GetExtractionPath(ZIP_INDEX_TYPE index, std::string& path) const
{
    path.clear();
    CZipFileHeader header;
    GetFileInfo(header, index);
    std::vector<CZipString> parts;
    if (header.IsSymbolicLink() || !safeRelativeParts(header.m_name, true, parts)
        || (parts.empty() && !header.IsDirectory()))
        return false;
    for (const CZipString& part : parts)
        path += (path.empty() ? "" : "/") + toUtf8(part);
    return true;
}

void CZipArchive::ExtractFileAsNew(
    ZIP_INDEX_TYPE index, const std::string& target, std::string* temporary, uint64_t maxSize)
{
    CZipFileHeader header;
    GetFileInfo(header, index);
    const Entry& entry = EntryAt(index);
    if (header.IsSymbolicLink() || header.IsDirectory())
        CZipException::Throw(CZipException::unsafeEntry, header.m_name);
    if (header.GetSize() > maxSize)
        CZipException::Throw(CZipException::tooLarge, header.m_name);
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos || slash + 1 >= target.size())
        CZipException::Throw(CZipException::cannotOpen, fromUtf8(target.c_str()));
    // A new file is made with 0666 less the umask (or the folder's default
    // ACL), as any copy is; the archive's mode and time are not taken.
    Descriptor folder;
    if (temporary) {
        const std::string folderPath = slash == 0 ? std::string("/") : target.substr(0, slash);
        folder.Reset(open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folder.Get() < 0)
            CZipException::ThrowSystem(CZipException::cannotOpen, errno, fromUtf8(folderPath.c_str()));
    }
    PendingFile file(temporary ? folder.Get() : AT_FDCWD, target);
    if (temporary)
        file.OpenTemporary(target.substr(slash + 1), 0666);
    else if (!file.Claim(target, 0666)) {
        // The caller tells a name taken (EEXIST) from other failures.
        const int error = errno;
        CZipException::ThrowSystem(CZipException::cannotOpen, error, fromUtf8(target.c_str()));
    }
    m_buffer.resize(clampBuffer(65536));
    copyEntry(m_zip, entry.zipIndex, header, maxSize, m_buffer,
        [&](const char* data, size_t count) { file.Write(data, count); });
    const std::string name = file.Keep();
    if (temporary)
        *temporary = target.substr(0, slash + 1) + name;
}

void CZipArchive::CheckFileData(ZIP_INDEX_TYPE index, uint64_t maxSize)
{
    CZipFileHeader header;
    GetFileInfo(header, index);
    if (header.IsDirectory())
        return;
    m_buffer.resize(clampBuffer(65536));
    copyEntry(m_zip, EntryAt(index).zipIndex, header, maxSize, m_buffer, [](const char*, size_t) {});
}

// The target folder is the caller's and may be reached through links. Its
// handle is kept for the next entries; a folder removed meanwhile is made and
// opened again.
int CZipArchive::OpenExtractionRoot(const CZipString& root)
{
    const std::string text = toUtf8(root);
    if (m_rootFd >= 0 && text == m_rootText) {
        struct stat st;
        if (fstat(m_rootFd, &st) == 0 && st.st_nlink > 0)
            return m_rootFd;
    }
    CloseExtractionRoot();
    if (!ZipPlatform::ForceDirectory(root))
        throwFolderFailure(CZipException::cannotOpen, errno, text);
    m_rootFd = open(text.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_rootFd < 0)
        throwFolderFailure(CZipException::cannotOpen, errno, text);
    m_rootText = text;
    return m_rootFd;
}

void CZipArchive::CloseExtractionRoot()
{
    if (m_rootFd >= 0)
        close(m_rootFd);
    m_rootFd = -1;
    m_rootText.clear();
}

bool CZipArchive::ExtractFile(
    ZIP_INDEX_TYPE index, CZipMemFile& file, bool rewind, unsigned long bufferSize, uint64_t maxSize)
{
    CZipFileHeader header;
    GetFileInfo(header, index);
    const Entry& entry = EntryAt(index);
    const size_t start = file.GetPosition();
    if (!header.IsDirectory()) {
        m_buffer.resize(clampBuffer(bufferSize));
        copyEntry(m_zip, entry.zipIndex, header, maxSize, m_buffer,
            [&](const char* data, size_t count) { file.Write(data, count); });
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
