/*
 * Implements a byte buffer that lives either in a heap block or in a shared memory mapping of a
 * file, plus helpers that read and write whole files. A heap block has one byte more than its
 * capacity, kept zero after the content so that the bytes can be read as a C string. Allocate and
 * Reallocate make blocks, Install puts one in place, and Unmap ends a mapping and leaves an empty
 * heap buffer behind. Both MemoryMap overloads empty the buffer, obtain a descriptor of their own
 * and pass it to MapOpened, which checks the range and maps it. Growing a mapped buffer through
 * Write turns it into a heap buffer.
 */
#include "Voxtal/ByteBuffer.h"

#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "CWritableFileStream.h"
#include "LargeBlock.h"
#include "RegularFileBytes.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/MemoryMapException.h"
#include "Voxtal/StringBuffer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unicode/fmtable.h>
#include <unistd.h>
#include <utility>

namespace Voxtal {

namespace {

const char16_t* const kMapSubject = u"public void Voxtal::ByteBuffer::MapMemory(int,bool,int,int)";
const char16_t* const kResizeSubject = u"public void Voxtal::ByteBuffer::Resize(int)";

// Out-of-range writes through operator[] land here. One per thread, so that
// buffers on different threads stay independent.
thread_local unsigned char garbage = 0;

StringBuffer ErrorText(int code)
{
    char text[256];
    // The GNU strerror_r may return a fixed string and leave text unfilled, so its return value is
    // used rather than the array.
    return StringBuffer(strerror_r(code, text, sizeof text));
}

// Fills the numbered places of the pattern from the arguments in order, {0} being the first, and
// throws the result with the error code.
[[noreturn]] void Fail(const char16_t* subject, int code, const char16_t* pattern,
    std::initializer_list<icu::Formattable> arguments)
{
    const StringBuffer message
        = MessageFormat(pattern, arguments.begin(), static_cast<int>(arguments.size()));
    throw MemoryMapException(subject, code, message);
}

icu::Formattable Text(const char16_t* text)
{
    return icu::Formattable(icu::UnicodeString(text));
}

} // namespace

// Blocks come from malloc, calloc or realloc, so they must go back through free and not delete.
void ByteBuffer::FreeBlock::operator()(unsigned char* block) const
{
    std::free(block);
}

// capacity bytes and room for the zero byte after them; zero from zeroFrom
// on, the first bytes left for the caller to fill.
ByteBuffer::Block ByteBuffer::Allocate(size_t capacity, size_t zeroFrom)
{
    if (zeroFrom == 0) {
        // Fresh pages of a large block come zero from the system: calloc
        // leaves them untouched until written.
        auto* bytes = static_cast<unsigned char*>(std::calloc(capacity + 1, 1));
        if (!bytes)
            throw std::bad_alloc();
        AdviseLargeBlock(bytes, capacity + 1);
        return Block(bytes);
    }
    auto* bytes = static_cast<unsigned char*>(std::malloc(capacity + 1));
    if (!bytes)
        throw std::bad_alloc();
    AdviseLargeBlock(bytes, capacity + 1);
    // Covers the extra byte too: Allocate(5, 5) clears only index 5, while Allocate(8, 5) would
    // clear 5 to 8.
    std::memset(bytes + zeroFrom, 0, capacity + 1 - zeroFrom);
    return Block(bytes);
}

// realloc keeps the bytes and, for large blocks, moves pages instead of
// copying them.
void ByteBuffer::Reallocate(size_t capacity)
{
    void* bytes = std::realloc(m_block.get(), capacity + 1);
    // A failed realloc leaves the old block valid and still owned here, so the buffer is unchanged
    // when this throws.
    if (!bytes)
        throw std::bad_alloc();
    AdviseLargeBlock(bytes, capacity + 1);
    (void)m_block.release();
    // The old pointer was released first because realloc has already disposed of it; resetting
    // over it would free it a second time.
    m_block.reset(static_cast<unsigned char*>(bytes));
    m_capacity = static_cast<int>(capacity);
}

ByteBuffer::ByteBuffer()
    : m_block(Allocate(0, 0))
    , Length(&m_length)
{
}

// Sized at once: an empty block made first and dropped would cost a
// second allocation for every buffer made with bytes.
ByteBuffer::ByteBuffer(int n)
    : m_block(Allocate(n >= 1 ? static_cast<size_t>(n) : 0, 0))
    , Length(&m_length)
{
    if (n >= 1)
        m_length = m_capacity = n;
}

// Copies length bytes from data + offset. Null data, a negative offset or a length below 1 gives
// an empty buffer.
ByteBuffer::ByteBuffer(const unsigned char* data, int offset, int length)
    : m_block(!data || offset < 0 || length < 1
            ? Allocate(0, 0)
            : Allocate(static_cast<size_t>(length), static_cast<size_t>(length)))
    , Length(&m_length)
{
    if (!data || offset < 0 || length < 1)
        return;
    std::memcpy(m_block.get(), data + offset, static_cast<size_t>(length));
    m_length = m_capacity = length;
}

// Builds a valid empty buffer first, since the assignment expects one it can unmap and replace.
ByteBuffer::ByteBuffer(const ByteBuffer& other)
    : ByteBuffer()
{
    *this = other;
}

ByteBuffer::~ByteBuffer()
{
    Unmap();
}

// A heap source is copied with its capacity trimmed to its length. A mapped source is mapped again
// from the same file, so both buffers share the pages and a write through one shows in the other.
ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (this == &other)
        return *this;
    Unmap();
    if (other.m_mapped) {
        MemoryMap(other.m_descriptor, other.m_writable, other.m_offset, other.m_length);
        return *this;
    }
    const size_t n = static_cast<size_t>(other.m_length);
    Block block = Allocate(n, n);
    std::memcpy(block.get(), other.m_block.get(), n);
    Install(std::move(block), other.m_length, other.m_length);
    return *this;
}

ByteBuffer& ByteBuffer::operator=(const char* text)
{
    if (!text) {
        Unmap();
        return *this;
    }
    const size_t n = std::strlen(text);
    // Lengths are ints, so a longer text is refused and the buffer keeps what it had.
    if (n >= INT_MAX)
        return *this;
    // Copied before the mapping goes, in case text points into it.
    Block block = Allocate(n, n);
    std::memcpy(block.get(), text, n);
    Unmap();
    Install(std::move(block), static_cast<int>(n), static_cast<int>(n));
    return *this;
}

// Reading outside the content gives 0 instead of failing.
unsigned char ByteBuffer::operator[](int index) const
{
    return index >= 0 && index < m_length ? Data()[index] : 0;
}

unsigned char& ByteBuffer::operator[](int index)
{
    if (index >= 0 && index < m_length)
        return Data()[index];
    // Cleared on each use, so a stray write cannot be read back through a later out-of-range
    // access.
    garbage = 0;
    return garbage;
}

void ByteBuffer::Swap(ByteBuffer& other)
{
    // Length points at each buffer's own m_length and stays.
    std::swap(m_block, other.m_block);
    std::swap(m_length, other.m_length);
    std::swap(m_mapped, other.m_mapped);
    std::swap(m_writable, other.m_writable);
    std::swap(m_offset, other.m_offset);
    std::swap(m_descriptor, other.m_descriptor);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_mappedSize, other.m_mappedSize);
}

// Replaces the heap block as well, so a large one is given back rather than kept for reuse.
void ByteBuffer::Reset()
{
    Unmap();
    Install(Allocate(0, 0), 0, 0);
}

// Takes ownership of block and frees the one before it. The mapping fields are not touched, so a
// mapped buffer must go through Unmap first, which would also zero the length if it came later.
void ByteBuffer::Install(Block block, int length, int capacity)
{
    m_block = std::move(block);
    m_length = length;
    m_capacity = capacity;
}

// All or nothing: with 10 bytes held, reading 3 at position 8 copies nothing and returns 0. The
// subtraction in the check cannot overflow the way position + count could.
int ByteBuffer::Read(int position, unsigned char* destination, int destinationOffset, int count) const
{
    if (position < 0 || !destination || destinationOffset < 0 || count < 1 || position > m_length
        || count > m_length - position)
        return 0;
    std::memcpy(destination + destinationOffset, Data() + position, static_cast<size_t>(count));
    return count;
}

// Copies count bytes to position and returns how many were written. Without grow the copy is cut
// at the current length: with 10 bytes held, 5 bytes at position 8 write 2. With grow the buffer
// is extended, and any gap before position is filled with zeros.
int ByteBuffer::Write(int position, const unsigned char* source, int sourceOffset, int count, bool grow)
{
    if (!source || position < 0 || sourceOffset < 0 || count < 1)
        return 0;
    const unsigned char* from = source + sourceOffset;
    const int room = m_length - position;
    if (count > room && grow) {
        const long long end = static_cast<long long>(position) + count;
        if (end > INT_MAX - 1)
            return 0; // no buffer reaches 2 GiB
        const size_t kept = static_cast<size_t>(std::min(position, m_length));
        if (m_mapped) {
            // Now a heap buffer; from may point into the mapping, which
            // stays until the copy is made.
            Block block = Allocate(static_cast<size_t>(end), kept);
            // From here on the content is detached from the file, so later writes to the buffer no
            // longer reach it. Allocate has already zeroed everything from kept on, including any
            // gap.
            std::memcpy(block.get(), m_mapped, kept);
            std::memcpy(block.get() + position, from, static_cast<size_t>(count));
            Unmap();
            Install(std::move(block), static_cast<int>(end), static_cast<int>(end));
            return count;
        }
        if (end > m_capacity) {
            // Geometric growth keeps a run of appends linear.
            const auto base = reinterpret_cast<uintptr_t>(m_block.get());
            const auto at = reinterpret_cast<uintptr_t>(from);
            // The source may lie in this very block, which realloc can move. Its distance from the
            // start is used to find it again afterwards.
            const bool inside = at >= base && at <= base + static_cast<uintptr_t>(m_capacity);
            const long long doubled = std::min<long long>(2LL * m_capacity, INT_MAX - 1);
            // With length and capacity 10, writing 3 bytes at position 12 needs 15 bytes, but 20
            // are reserved. Bytes 10 and 11 are then zeroed, the data goes to 12 to 14, and the
            // length becomes 15.
            Reallocate(static_cast<size_t>(std::max(end, doubled)));
            if (inside)
                from = m_block.get() + (at - base);
        }
        unsigned char* data = m_block.get();
        // Whatever lies past the old end is not known to be zero.
        if (static_cast<size_t>(position) > kept)
            std::memset(data + kept, 0, static_cast<size_t>(position) - kept);
        std::memmove(data + position, from, static_cast<size_t>(count));
        // The spare capacity may hold old bytes, so the closing zero is written again after every
        // growth.
        data[end] = 0;
        m_length = static_cast<int>(end);
        return count;
    }
    const int n = std::min(room, count);
    if (n < 1)
        return n;
    if (m_mapped && !m_writable)
        return 0; // the pages are read-only
    // Source and target may overlap when a buffer is written into itself, which memcpy does not
    // allow.
    std::memmove(Data() + position, from, static_cast<size_t>(n));
    return n;
}

// The source range must lie wholly inside source, otherwise nothing is written; only the target
// side is cut or grown.
int ByteBuffer::Write(int position, const ByteBuffer& source, int sourceOffset, int count, bool grow)
{
    const int available = *source.Length;
    if (sourceOffset < 0 || count < 1 || sourceOffset > available || count > available - sourceOffset)
        return 0;
    return Write(position, source.Data(), sourceOffset, count, grow);
}

// Keeps the content up to n and zeroes what is added; n below 1 empties the buffer. A mapped
// buffer can only get shorter, and once shortened it cannot be lengthened again.
void ByteBuffer::Resize(int n)
{
    if (n < 1) {
        Reset();
        return;
    }
    if (!m_mapped) {
        // There is no content to keep, so a fresh zeroed block avoids both the copy and the
        // clearing below.
        if (m_length == 0 && n > m_capacity) {
            Install(Allocate(static_cast<size_t>(n), 0), n, n);
            return;
        }
        // Shrinking keeps the block until less than half is used: with capacity 100, Resize(60)
        // keeps it and Resize(40) cuts it to 40.
        if (n > m_capacity || n < m_capacity / 2)
            Reallocate(static_cast<size_t>(n));
        unsigned char* data = m_block.get();
        if (n > m_length)
            std::memset(data + m_length, 0, static_cast<size_t>(n - m_length));
        data[n] = 0;
        m_length = n;
        return;
    }
    if (n > m_length) {
        throw MemoryMapException(kResizeSubject, 12,
            u"public void Voxtal::ByteBuffer::Resize(int): not implemented: resizing a memory mapped buffer");
    }
    // The mapping stays whole; Unmap releases all of it.
    m_length = n;
}

void ByteBuffer::MemoryMap(int descriptor, bool writable, int offset, int length)
{
    Resize(0);
    // The buffer closes its descriptor in Unmap, so it works on a duplicate and the caller's stays
    // open.
    const int duplicate = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
        // Saved at once, because building the message may change errno.
        const int code = errno;
        Fail(kMapSubject, code, u"{0}: dup(2) failed: error {1}: {2}",
            { Text(kMapSubject), icu::Formattable(code), Text(ErrorText(code)) });
    }
    MapOpened(duplicate, kMapSubject, false, writable, offset, length);
}

void ByteBuffer::MemoryMap(const char16_t* path, bool writable, int offset, int length)
{
    Resize(0);
    const char16_t* subject = path ? path : u"";
    const ByteBuffer name = UTF16to8(subject);
    // Non-blocking, so that a FIFO's name cannot hang the open.
    const int flags = (writable ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    // A writable file that does not exist is created, readable and writable by its owner at most.
    // With an empty name open is not called, so ENOENT stands in for errno below.
    const int descriptor = name ? ::open(static_cast<const char*>(name), flags, 0600) : -1;
    if (descriptor < 0) {
        const int code = name ? errno : ENOENT;
        Fail(subject, code, u"{0}: open(2) failed: error {1}: {2}",
            { Text(subject), icu::Formattable(code), Text(ErrorText(code)) });
    }
    MapOpened(descriptor, subject, true, writable, offset, length);
}

// Takes over the descriptor, which either ends up in the buffer or is closed when an exception
// leaves. A length below 1 asks for everything from offset to the end of the file.
void ByteBuffer::MapOpened(
    int descriptor, const char16_t* subject, bool byName, bool writable, int offset, int length)
{
    // Whatever fails, the descriptor does not stay open.
    struct Closer {
        int descriptor;
        ~Closer()
        {
            if (descriptor >= 0)
                ::close(descriptor);
        }
    } closer { descriptor };
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        const int code = errno;
        Fail(subject, code, u"{0}: fstat(2) failed: error {1}: {2}",
            { Text(subject), icu::Formattable(code), Text(ErrorText(code)) });
    }
    const long long size = status.st_size;
    const char16_t* const tooShort = u"{0}: tried to map {2}+{1} bytes but file is only {3} bytes in size";
    bool wholeFile = false;

    if (length < 1) {
        if (size > INT_MAX) {
            Fail(subject, byName ? EFBIG : EINVAL,
                u"{0}: cannot map files that are greater than or equal to 2 GiB in size", { Text(subject) });
        }
        if (size == 0)
            Fail(subject, EINVAL, u"{0}: cannot map files that are zero bytes in size", { Text(subject) });
        // From the offset to the end of the file; nothing past it.
        length = static_cast<int>(offset > 0 && offset < size ? size - offset : size);
        wholeFile = true;
    }
    const long long end = static_cast<long long>(offset) + length;
    // Only a writable file opened by name may be extended, and only for an explicit length;
    // otherwise the range must already lie inside the file.
    if (offset < 0 || (end > size && (wholeFile || !(byName && writable)))) {
        Fail(subject, EINVAL, tooShort,
            { Text(subject), icu::Formattable(length), icu::Formattable(offset),
                icu::Formattable(static_cast<int64_t>(size)) });
    }
    // The file is lengthened before mapping, because touching mapped pages beyond its end raises
    // SIGBUS.
    if (byName && writable && size < end && ::ftruncate(descriptor, static_cast<off_t>(end)) != 0) {
        const int code = errno;
        Fail(subject, code, u"{0}: ftruncate(2) with length {3} bytes failed: error {1}: {2}",
            { Text(subject), icu::Formattable(code), Text(ErrorText(code)),
                icu::Formattable(static_cast<int64_t>(end)) });
    }

    const int protection = PROT_READ | (writable ? PROT_WRITE : 0);
    // MAP_SHARED carries writes through to the file. The offset must be a multiple of the page
    // size, or mmap fails and the error is thrown.
    void* address = ::mmap(nullptr, static_cast<size_t>(length), protection, MAP_SHARED, descriptor, offset);
    if (address == MAP_FAILED) {
        const int code = errno;
        Fail(subject, code, u"{0}: mmap(2) {3}+{4} bytes failed: error {1}: {2}",
            { Text(subject), icu::Formattable(code), Text(ErrorText(code)), icu::Formattable(offset),
                icu::Formattable(length) });
    }
    // The mapping succeeded, so the descriptor now belongs to the buffer and the closer must leave
    // it open.
    closer.descriptor = -1;
    m_mapped = static_cast<unsigned char*>(address);
    // Kept apart from m_length, which Resize may lower, because munmap needs the full size.
    m_mappedSize = static_cast<size_t>(length);
    m_length = length;
    m_writable = writable;
    m_offset = offset;
    m_descriptor = descriptor;
}

// Does nothing for a heap buffer, whose content stays. After a mapping the buffer is empty but
// usable, since MemoryMap put an empty heap block in place beforehand.
void ByteBuffer::Unmap()
{
    if (!m_mapped)
        return;
    ::munmap(m_mapped, m_mappedSize);
    if (m_descriptor != -1) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    m_mapped = nullptr;
    m_mappedSize = 0;
    m_length = 0;
    m_offset = 0;
    m_writable = false;
}

// Fills bytes with a whole regular file and returns true only if every byte was read. A file that
// cannot be opened or has an unsuitable type or size leaves bytes unchanged.
bool ReadRegularFileBytes(const char* path, ByteBuffer& bytes)
{
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat status;
    // Folders, devices and pipes have no size to read; 2 GiB does not fit.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0
        || status.st_size >= INT_MAX) {
        ::close(descriptor);
        return false;
    }
    const int size = static_cast<int>(status.st_size);
    bytes.Resize(size);
    unsigned char* data = bytes;
    int total = 0;
    // Reaching the end of the file does not set errno, so clearing it keeps perror below from
    // reporting an older error.
    errno = 0;
    while (total < size) {
        const ssize_t got = ::read(descriptor, data + total, static_cast<size_t>(size - total));
        // A signal interrupted the read before any data arrived, so it is tried again. Short reads
        // also go round the loop until size is reached.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<int>(got);
    }
    if (total < size)
        std::perror(path);
    ::close(descriptor);
    return total == size;
}

ByteBuffer BytesFromFile(const char16_t* path)
{
    // A read that ends early keeps its size, the rest zero.
    ByteBuffer result;
    const ByteBuffer name = UTF16to8(path);
    if (name)
        ReadRegularFileBytes(static_cast<const char*>(name), result);
    return result;
}

bool BytesToFile(const ByteBuffer& buffer, const char16_t* path)
{
    const int length = *buffer.Length;
    return BytesToFile(
        static_cast<const unsigned char*>(buffer), length > 0 ? static_cast<size_t>(length) : 0, path);
}

bool BytesToFile(const unsigned char* data, size_t length, const char16_t* path)
{
    // The stream's Write is given an unsigned int count, so a longer length would be cut off by
    // the cast.
    if (IsEmptyString(path) || length > 0xFFFFFFFFu)
        return false;
    const CAtlString wide = StringBuffer(path).CreateCAtlString();
    if (wide.IsEmpty())
        return false;
    CWritableFileStream* stream = new CWritableFileStream(COrvanFilePath(wide), 0);
    bool written = stream->IsOpened();
    // With no data the write is skipped but the commit still takes place.
    if (written && length > 0) {
        unsigned int count = 0;
        written = stream->Write(data, static_cast<unsigned int>(length), &count) == S_OK;
    }
    // Only a complete write replaces the file.
    written = written && stream->Commit(0) == S_OK;
    // The stream is given up through Release on success and failure alike, after any commit.
    stream->Release();
    return written;
}

} // namespace Voxtal
