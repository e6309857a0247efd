#include "CGalleryMemory.h"

#include "CAtlList.h"
#include "CGallery.h"
#include "COrvanFilePath.h"
#include "GalleryContentRevision.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Blocks are made and released by every thread that loads a cache or reads
// an XML file, while any thread may ask whether a pointer is managed.
// Statically initialised, never destroyed.
pthread_rwlock_t g_memoryLock = PTHREAD_RWLOCK_INITIALIZER;

// Built on first use and never destroyed, so that it outlives every static
// destructor that might still release a block.
CAtlList<CGalleryMemory*>& registry()
{
    static CAtlList<CGalleryMemory*>* const g_Memory = new CAtlList<CGalleryMemory*>(10);
    return *g_Memory;
}

class ReadLock {
public:
    ReadLock() { pthread_rwlock_rdlock(&g_memoryLock); }
    ~ReadLock() { pthread_rwlock_unlock(&g_memoryLock); }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;
};

class WriteLock {
public:
    WriteLock() { pthread_rwlock_wrlock(&g_memoryLock); }
    ~WriteLock() { pthread_rwlock_unlock(&g_memoryLock); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
};

#if defined(__SANITIZE_ADDRESS__)
#define GALLERY_MEMORY_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GALLERY_MEMORY_HEAP_ONLY 1
#endif
#endif

// A loaded cache is read into a block of its size and written all over by
// the fixup. Filled page by page from the heap, the first touch of every
// 4 KiB page costs a fault, more than the read itself; a block this large
// is mapped instead, in huge pages where the system allows, and its pages
// made at once. The sanitizer's checks need heap blocks.
constexpr unsigned long MappedBlockSize = 1ul << 20;
// Only whole huge pages at a huge-page boundary can be huge; the system
// places a mapping of any other length at a small-page boundary.
constexpr uintptr_t HugePageSize = 2ul << 20;

char* mapZeroedBlock(unsigned long size)
{
#ifdef GALLERY_MEMORY_HEAP_ONLY
    (void)size;
    return nullptr;
#else
    if (size < MappedBlockSize)
        return nullptr;
    const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t length = (uintptr_t(size) + pageSize - 1) & ~(pageSize - 1);
    if (length < size || length > UINTPTR_MAX - HugePageSize)
        return nullptr;
    // Reserved a huge page longer, then trimmed to start at a boundary.
    const uintptr_t reserved = length + HugePageSize;
    void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + HugePageSize - 1) & ~(HugePageSize - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (start + reserved > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), start + reserved - (aligned + length));
    void* base = reinterpret_cast<void*>(aligned);
    // Both are hints: without them the pages come on first touch.
    madvise(base, size, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(base, size, MADV_POPULATE_WRITE);
#endif
    return static_cast<char*>(base);
#endif
}

} // namespace

CGalleryMemory::~CGalleryMemory()
{
    if (m_fd >= 0) {
        if (m_pBase)
            munmap(m_pBase, m_nLength);
        close(m_fd);
    } else if (m_mapped) {
        munmap(m_pBase, m_nLength);
    } else {
        std::free(m_pBase);
    }
}

HRESULT CGalleryMemory::Register(CGalleryMemory* block, CGalleryMemory** out)
{
    GalleryContentRevision::Advance();
    try {
        WriteLock lock;
        registry().AddTail(block);
    } catch (const std::bad_alloc&) {
        delete block;
        return E_OUTOFMEMORY;
    }
    *out = block;
    return S_OK;
}

HRESULT CGalleryMemory::CreateInstance(CGalleryMemory** out)
{
    return CreateInstance(0ul, out);
}

HRESULT CGalleryMemory::CreateInstance(unsigned long size, CGalleryMemory** out)
{
    if (!out || *out)
        return E_INVALIDARG;
    CGalleryMemory* block = new (std::nothrow) CGalleryMemory;
    if (!block)
        return E_OUTOFMEMORY;
    if (size > 0) {
        block->m_pBase = mapZeroedBlock(size);
        block->m_mapped = block->m_pBase != nullptr;
        if (!block->m_pBase)
            block->m_pBase = static_cast<char*>(std::calloc(1, size));
        if (!block->m_pBase) {
            delete block;
            return E_OUTOFMEMORY;
        }
        block->m_nLength = size;
    }
    return Register(block, out);
}

HRESULT CGalleryMemory::CreateInstance(const COrvanFilePath& path, CGalleryMemory** out)
{
    if (!out || *out)
        return E_INVALIDARG;
    const CAtlStringA name = path.GetFilePathStringA_UTF8();
    // Non-blocking, so that a FIFO planted at the path cannot stall the
    // open; only regular files are mapped.
    const int fd = open(name.GetString(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return E_FAIL;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        close(fd);
        return E_FAIL;
    }
    CGalleryMemory* block = new (std::nothrow) CGalleryMemory;
    if (!block) {
        close(fd);
        return E_OUTOFMEMORY;
    }
    block->m_fd = fd;
    const unsigned long length = static_cast<unsigned long>(info.st_size);
    // An empty file is an empty block: there is nothing to map.
    if (length > 0) {
        void* base = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
        if (base == MAP_FAILED) {
            delete block;
            return E_FAIL;
        }
        block->m_pBase = static_cast<char*>(base);
        block->m_nLength = length;
    }
    return Register(block, out);
}

void CGalleryMemory::DeleteInstance(CGalleryMemory** p)
{
    GalleryContentRevision::Advance();
    if (!p || !*p)
        return;
    {
        WriteLock lock;
        CAtlList<CGalleryMemory*>& blocks = registry();
        if (POSITION pos = blocks.Find(*p))
            blocks.RemoveAt(pos);
    }
    delete *p;
    *p = nullptr;
}

bool CGalleryMemory::Contains(const void* p) const
{
    if (!p || !m_pBase)
        return false;
    // Compared as integers: the pointer need not point into this block.
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_pBase);
    return address >= base && address - base < m_nLength;
}

bool CGalleryMemory::IsManagedMemory(const void* p)
{
    if (!p || p == static_cast<const void*>(CGallery::EmptyString))
        return true;
    ReadLock lock;
    const CAtlList<CGalleryMemory*>& blocks = registry();
    for (POSITION pos = blocks.GetHeadPosition(); pos;) {
        if (blocks.GetNext(pos)->Contains(p))
            return true;
    }
    return false;
}
