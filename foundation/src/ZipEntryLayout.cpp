/*
 * Judges whether the entries of a ZIP file occupy separate byte ranges in front of the central
 * directory. JudgeZipLayout scans the file's tail for end records, and each one yields one or two
 * candidate directories. zipLayoutSpans accepts a candidate if it lists the caller's entries in
 * the same order, and turns them into byte spans. zipLayoutApart then checks those spans against
 * each other and the directory start. Reads go through ZipLayoutFile, which refuses ranges outside
 * the file.
 */
#include "ZipEntryLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZipInternal {
namespace {

// Signatures are written as zipLayout32 reads them, low byte first, so in the file each begins
// with the byte 0x50, 'P'.
constexpr uint32_t kZipLayoutEndSignature = 0x06054b50;
constexpr uint32_t kZipLayoutLocatorSignature = 0x07064b50;
constexpr uint32_t kZipLayoutEnd64Signature = 0x06064b50;
constexpr uint32_t kZipLayoutCentralSignature = 0x02014b50;
constexpr uint32_t kZipLayoutLocalSignature = 0x04034b50;
// Sizes of the fixed parts alone; names, extra fields and comments follow them and are added
// separately.
constexpr size_t kZipLayoutEndSize = 22;
constexpr size_t kZipLayoutLocatorSize = 20;
constexpr size_t kZipLayoutEnd64Size = 56;
constexpr size_t kZipLayoutCentralSize = 46;
constexpr size_t kZipLayoutLocalSize = 30;
// libzip looks for the end record this far back from the end of the file.
constexpr size_t kZipLayoutTail = 65535 + kZipLayoutEndSize + kZipLayoutLocatorSize;
constexpr size_t kZipLayoutWindow = 1 << 16;
constexpr uint32_t kZipLayoutUnknown32 = 0xFFFFFFFFu;

// Assembles the little-endian value byte by byte, so p needs no alignment: 34 12 reads as 0x1234.
uint16_t zipLayout16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t zipLayout32(const unsigned char* p)
{
    return uint32_t(zipLayout16(p)) | uint32_t(zipLayout16(p + 2)) << 16;
}

uint64_t zipLayout64(const unsigned char* p)
{
    return uint64_t(zipLayout32(p)) | uint64_t(zipLayout32(p + 4)) << 32;
}

// Saturates instead of wrapping. A wrapped sum could look like a small valid offset, while
// UINT64_MAX fails the bounds check in Read.
uint64_t zipLayoutAdd(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The archive's bytes by offset. Runs of small reads (the central directory)
// go through a window; single reads far apart (local headers) do not.
class ZipLayoutFile {
public:
    // O_NONBLOCK keeps the open from waiting on a pipe. Anything but a regular file leaves the
    // size at 0, which JudgeZipLayout reports as unreadable.
    explicit ZipLayoutFile(const std::string& path)
        : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        struct stat st;
        if (m_fd >= 0 && fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode))
            m_size = uint64_t(st.st_size);
    }
    ~ZipLayoutFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ZipLayoutFile(const ZipLayoutFile&) = delete;
    ZipLayoutFile& operator=(const ZipLayoutFile&) = delete;

    uint64_t Size() const { return m_size; }

    bool Read(uint64_t offset, void* out, size_t count, bool windowed)
    {
        // Subtracting from the size, after checking the offset, avoids the overflow that offset +
        // count could have.
        if (offset > m_size || count > m_size - offset)
            return false;
        // An empty name or extra field has no buffer to copy into.
        if (count == 0)
            return true;
        if (!windowed)
            return ReadDirect(offset, static_cast<unsigned char*>(out), count);
        // A read not wholly inside the window reloads it starting at this offset, so a forward run
        // of small reads costs about one file access per 64 KiB.
        if (offset < m_windowStart || offset + count > m_windowStart + m_window.size()) {
            // A request larger than the window enlarges it, and the file's end caps it; count
            // itself is already known to fit.
            const size_t length
                = size_t(std::min<uint64_t>(std::max(count, kZipLayoutWindow), m_size - offset));
            m_window.resize(length);
            if (!ReadDirect(offset, m_window.data(), length)) {
                // A failed load may have overwritten part of the buffer, so it is emptied and the
                // next read has to load again.
                m_window.clear();
                return false;
            }
            m_windowStart = offset;
        }
        std::memcpy(out, m_window.data() + (offset - m_windowStart), count);
        return true;
    }

private:
    bool ReadDirect(uint64_t offset, unsigned char* out, size_t count)
    {
        // pread may deliver fewer bytes than asked, so the loop continues from where it stopped.
        // An interrupted call is retried; end of file before count bytes is a failure.
        while (count) {
            const ssize_t got = pread(m_fd, out, count, off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            out += got;
            offset += uint64_t(got);
            count -= size_t(got);
        }
        return true;
    }

    int m_fd;
    uint64_t m_size = 0;
    std::vector<unsigned char> m_window;
    uint64_t m_windowStart = 0;
};

struct ZipLayoutDirectory {
    uint64_t offset;
    uint64_t count;
};

struct ZipLayoutSpan {
    uint64_t start;
    uint64_t end;
};

// The directories an end record at position may stand for: its own fields,
// and those of a ZIP64 end record when a locator is in front of it.
std::vector<ZipLayoutDirectory> zipLayoutDirectoriesAt(ZipLayoutFile& file, uint64_t position)
{
    std::vector<ZipLayoutDirectory> found;
    unsigned char end[kZipLayoutEndSize];
    if (!file.Read(position, end, sizeof end, false) || zipLayout32(end) != kZipLayoutEndSignature)
        return found;
    // The record's own fields are offered even if a ZIP64 record exists; the caller tries both and
    // keeps whichever matches the entries.
    found.push_back({ zipLayout32(end + 16), zipLayout16(end + 10) });
    unsigned char locator[kZipLayoutLocatorSize];
    unsigned char end64[kZipLayoutEnd64Size];
    // The position check comes first because the subtraction is unsigned and would wrap near the
    // start of the file.
    if (position >= kZipLayoutLocatorSize
        && file.Read(position - kZipLayoutLocatorSize, locator, sizeof locator, false)
        && zipLayout32(locator) == kZipLayoutLocatorSignature
        && file.Read(zipLayout64(locator + 8), end64, sizeof end64, false)
        && zipLayout32(end64) == kZipLayoutEnd64Signature)
        found.push_back({ zipLayout64(end64 + 48), zipLayout64(end64 + 32) });
    return found;
}

// The spans of the entries the directory lists, when it lists exactly the
// given entries; false otherwise.
bool zipLayoutSpans(ZipLayoutFile& file, const ZipLayoutDirectory& directory,
    const std::vector<ZipDirectoryEntry>& entries, std::vector<ZipLayoutSpan>& spans)
{
    // JudgeZipLayout reuses one vector for all candidates, so spans from a rejected one must go.
    spans.clear();
    if (directory.count != entries.size())
        return false;
    uint64_t at = directory.offset;
    std::string name;
    std::vector<unsigned char> extra;
    for (const ZipDirectoryEntry& entry : entries) {
        unsigned char header[kZipLayoutCentralSize];
        if (!file.Read(at, header, sizeof header, true) || zipLayout32(header) != kZipLayoutCentralSignature)
            return false;
        const uint16_t nameLength = zipLayout16(header + 28);
        const uint16_t extraLength = zipLayout16(header + 30);
        const uint16_t commentLength = zipLayout16(header + 32);
        uint64_t compressed = zipLayout32(header + 20);
        const uint32_t size32 = zipLayout32(header + 24);
        uint64_t local = zipLayout32(header + 42);

        name.resize(nameLength);
        extra.resize(extraLength);
        if (!file.Read(at + sizeof header, &name[0], nameLength, true)
            || !file.Read(at + sizeof header + nameLength, extra.data(), extraLength, true))
            return false;
        // libzip hands out names as C strings: a stored NUL ends them.
        if (name.substr(0, name.find('\0')) != entry.name)
            return false;
        // The ZIP64 field holds, in this order, the values the header left
        // at all ones.
        for (size_t i = 0; i + 4 <= extra.size();) {
            const uint16_t id = zipLayout16(&extra[i]);
            const size_t length = zipLayout16(&extra[i + 2]);
            const size_t data = i + 4;
            if (id == 1) {
                size_t field = data;
                // The field's stated length may run past the extra data, so the smaller of the two
                // ends bounds the reads.
                const size_t limit = std::min(extra.size(), data + length);
                // The uncompressed size is not needed, but when present it comes first and must be
                // stepped over. With all three values at all ones, the compressed size is at data
                // + 8 and the local offset at data + 16.
                if (size32 == kZipLayoutUnknown32 && field + 8 <= limit)
                    field += 8;
                if (compressed == kZipLayoutUnknown32 && field + 8 <= limit) {
                    compressed = zipLayout64(&extra[field]);
                    field += 8;
                }
                if (local == kZipLayoutUnknown32 && field + 8 <= limit)
                    local = zipLayout64(&extra[field]);
                break;
            }
            i = data + length;
        }
        if (compressed != entry.compressedSize)
            return false;

        // The data starts after the local header's own name and extra field.
        unsigned char localHeader[kZipLayoutLocalSize];
        // Fallback for a local header that cannot be read or lacks its signature: the directory's
        // name length and no extra field. A good header replaces it with its own lengths, which
        // may differ from the directory's.
        uint64_t dataStart = zipLayoutAdd(local, kZipLayoutLocalSize + nameLength);
        if (file.Read(local, localHeader, sizeof localHeader, false)
            && zipLayout32(localHeader) == kZipLayoutLocalSignature)
            dataStart = zipLayoutAdd(local,
                uint64_t(kZipLayoutLocalSize) + zipLayout16(localHeader + 26)
                    + zipLayout16(localHeader + 28));
        // The span runs from the local header to the end of the compressed data. At offset 0, with
        // a 5-byte name, no extra field and 100 bytes of data, it is 0..135.
        spans.push_back({ local, zipLayoutAdd(dataStart, compressed) });
        // Steps over this record's variable parts to the next one; a 5-byte name with no extra
        // field or comment advances 46 + 5 = 51 bytes.
        at = zipLayoutAdd(at, uint64_t(sizeof header) + nameLength + extraLength + commentLength);
    }
    return true;
}

// Everything from the directory's start to the end of the file is the
// directory's: no entry may reach into it.
bool zipLayoutApart(std::vector<ZipLayoutSpan>& spans, uint64_t directoryStart)
{
    // Once sorted by start, comparing each span with the one before it is enough to find an
    // overlap.
    std::sort(spans.begin(), spans.end(),
        [](const ZipLayoutSpan& a, const ZipLayoutSpan& b) { return a.start < b.start; });
    uint64_t previousEnd = 0;
    for (const ZipLayoutSpan& span : spans) {
        // Ends are exclusive: 0..135 followed by 135..200 passes, while a second span starting at
        // 100 fails.
        if (span.start < previousEnd || span.end > directoryStart)
            return false;
        previousEnd = span.end;
    }
    return true;
}

} // namespace

// Reports overlapping as soon as one matching directory has colliding spans, apart if every
// matching one is free of them, and unreadable if none matches or the tail cannot be read. An
// empty entry list matches a directory with count 0 and gives apart.
ZipLayoutVerdict JudgeZipLayout(const std::string& path, const std::vector<ZipDirectoryEntry>& entries)
{
    ZipLayoutFile file(path);
    const uint64_t size = file.Size();
    if (size < kZipLayoutEndSize)
        return ZipLayoutVerdict::unreadable;
    // A file shorter than the search range is read from its start, which also avoids unsigned
    // wrap-around.
    const uint64_t tailStart = size > kZipLayoutTail ? size - kZipLayoutTail : 0;
    std::vector<unsigned char> tail(size_t(size - tailStart));
    if (!file.Read(tailStart, tail.data(), tail.size(), false))
        return ZipLayoutVerdict::unreadable;

    bool matched = false;
    std::vector<ZipLayoutSpan> spans;
    // Every signature in the tail is tried, not just the last, because the same bytes can also
    // occur inside a comment or entry data.
    for (size_t i = 0; i + kZipLayoutEndSize <= tail.size(); ++i) {
        if (tail[i] != 'P' || zipLayout32(&tail[i]) != kZipLayoutEndSignature)
            continue;
        for (const ZipLayoutDirectory& directory : zipLayoutDirectoriesAt(file, tailStart + i)) {
            // A candidate that does not list the given entries says nothing about the layout, so
            // the search goes on.
            if (!zipLayoutSpans(file, directory, entries, spans))
                continue;
            matched = true;
            if (!zipLayoutApart(spans, directory.offset))
                return ZipLayoutVerdict::overlapping;
        }
    }
    return matched ? ZipLayoutVerdict::apart : ZipLayoutVerdict::unreadable;
}

} // namespace ZipInternal
