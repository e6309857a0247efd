/*
 * Checks the gallery's low-level memory and string functions together with the registered blocks
 * they must recognise. Allocation, reallocation, list removal and string copying are driven with
 * ordinary, empty and refused arguments, looking at the result code and at what happened to the
 * caller's pointer. The block tests then cover zeroed blocks and mapped files, whose address
 * ranges count as managed only while the block lives. The link between the two is that a pointer
 * into such a block may be handed to the free functions, which reset the pointer but leave the
 * memory alone. A last test runs the registry from several threads at once.
 */
#include "CGallery.h"
#include "CGalleryMemory.h"
#include "COrvanFilePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A length of zero gives true without reading the block, so callers check the pointer itself
// separately.
bool allZero(const void* block, size_t bytes)
{
    const unsigned char* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < bytes; ++i) {
        if (p[i])
            return false;
    }
    return true;
}

COrvanFilePath pathOf(const QString& path)
{
    return COrvanFilePath(CAtlString(path));
}

// Allocation.

TEST(GalleryMemory, AllocateEdgeCases)
{
    // The address of a local variable is a non-null pointer that did not come from malloc. Freeing
    // it would be an error, so the call has to refuse it without trying.
    int heapByte = 0;
    int* const heap = static_cast<int*>(std::malloc(sizeof(int)));
    // The rows show three outcomes: a new block with S_OK, a null pointer with S_FALSE when there
    // is nothing to allocate, and an untouched pointer on failure. In the overflow row 2^40 times
    // 2^40 is 2^80, which wraps to 0 in 64 bits, so an unchecked product would look like an empty
    // request.
    struct Case {
        const char* name;
        void* start; // the caller's pointer before the call
        uint64_t count;
        uint64_t size;
        HRESULT result;
        bool allocated; // a new zeroed block of count * size bytes
    } const cases[] = {
        { "null pointer", nullptr, 3, 4, S_OK, true },
        { "empty string", const_cast<wchar_t*>(CGallery::EmptyString), 3, 4, S_OK, true },
        { "zero count", nullptr, 0, 4, S_FALSE, false },
        { "zero size", nullptr, 4, 0, S_FALSE, false },
        { "holds a block", heap, 1, 4, E_INVALIDARG, false },
        { "holds something", &heapByte, 1, 4, E_INVALIDARG, false },
        { "product overflows", nullptr, uint64_t(1) << 40, uint64_t(1) << 40, E_OUTOFMEMORY, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* p = c.start;
        EXPECT_EQ(CGallery::AllocateMemory(c.count, c.size, &p), c.result);
        if (c.allocated) {
            ASSERT_NE(p, nullptr);
            // In the empty string row the pointer starts at the shared constant, which must be
            // replaced and not written to.
            EXPECT_NE(p, c.start);
            EXPECT_TRUE(allZero(p, c.count * c.size));
            CGallery::FreeMemory(&p);
        } else if (c.result == S_FALSE) {
            EXPECT_EQ(p, nullptr);
        } else {
            // A refused call leaves the caller's pointer alone, so a block it already holds is not
            // lost.
            EXPECT_EQ(p, c.start);
        }
    }
    EXPECT_EQ(CGallery::AllocateMemory(1, 4, nullptr), E_INVALIDARG);
    std::free(heap);
}

TEST(GalleryMemory, ReallocateKeepsContentsAndZeroFills)
{
    int* array = nullptr;
    ASSERT_EQ(CGallery::AllocateMemory(2, sizeof(int), &array), S_OK);
    array[0] = 7;
    array[1] = 8;

    // Growing from 2 to 16 ints carries the two old values over and zeroes the 14 new ones.
    ASSERT_EQ(CGallery::ReallocateMemory(2, 16, sizeof(int), &array), S_OK);
    EXPECT_EQ(array[0], 7);
    EXPECT_EQ(array[1], 8);
    EXPECT_TRUE(allZero(array + 2, 14 * sizeof(int)));

    ASSERT_EQ(CGallery::ReallocateMemory(16, 1, sizeof(int), &array), S_OK);
    EXPECT_EQ(array[0], 7);

    // A new count of zero frees the block and nulls the pointer, yet returns S_OK, while
    // AllocateMemory answers a zero count with S_FALSE.
    EXPECT_EQ(CGallery::ReallocateMemory(1, 0, sizeof(int), &array), S_OK);
    EXPECT_EQ(array, nullptr);

    // Nothing to keep: a plain allocation, also when the count is wrong.
    EXPECT_EQ(CGallery::ReallocateMemory(0, 4, sizeof(int), &array), S_OK);
    ASSERT_NE(array, nullptr);
    CGallery::FreeMemory(&array);
    // The old count claims 5 elements, but the pointer is null after the free above, so nothing is
    // copied and the 4 new elements are zero.
    EXPECT_EQ(CGallery::ReallocateMemory(5, 4, sizeof(int), &array), S_OK);
    EXPECT_TRUE(allZero(array, 4 * sizeof(int)));
    CGallery::FreeMemory(&array);
    // The shared empty string is treated like null: the claimed 8 characters are not read from it,
    // and it is not freed.
    wchar_t* text = const_cast<wchar_t*>(CGallery::EmptyString);
    EXPECT_EQ(CGallery::ReallocateMemory(8, 8, sizeof(wchar_t), &text), S_OK);
    EXPECT_TRUE(allZero(text, 8 * sizeof(wchar_t)));
    CGallery::FreeMemory(&text);

    EXPECT_EQ(CGallery::ReallocateMemory(1, 2, 4, nullptr), E_INVALIDARG);
    // The largest 64-bit count times 16 does not fit in 64 bits, which is reported as out of
    // memory.
    EXPECT_EQ(CGallery::ReallocateMemory(0, ~uint64_t(0), 16, &array), E_OUTOFMEMORY);
}

TEST(GalleryMemory, ReallocateMovesOutOfAManagedBlock)
{
    CGalleryMemory* block = nullptr;
    ASSERT_EQ(CGalleryMemory::CreateInstance(64ul, &block), S_OK);
    // This points 16 bytes into the block, an address that realloc or free could not accept.
    int* array = reinterpret_cast<int*>(block->GetBase() + 16);
    array[0] = 42;
    ASSERT_EQ(CGallery::ReallocateMemory(1, 4, sizeof(int), &array), S_OK);
    // The value was copied to memory of its own. The array now needs its own free, and the block
    // still has to be deleted separately.
    EXPECT_FALSE(block->Contains(array));
    EXPECT_EQ(array[0], 42);
    CGallery::FreeMemory(&array);
    CGalleryMemory::DeleteInstance(&block);
}

TEST(GalleryMemory, RemoveListItemEdgeCases)
{
    // Removal moves the later elements down by one, zeroes the slot that falls free and lowers the
    // count. Index 1 of { 1, 2, 3, 4 } gives { 1, 3, 4, 0 } with a count of 3. An index at or past
    // the count changes nothing and returns S_FALSE.
    struct Case {
        const char* name;
        std::vector<int> before;
        uint64_t index;
        HRESULT result;
        std::vector<int> after; // the whole block, freed slot included
    } const cases[] = {
        { "first", { 1, 2, 3, 4 }, 0, S_OK, { 2, 3, 4, 0 } },
        { "middle", { 1, 2, 3, 4 }, 1, S_OK, { 1, 3, 4, 0 } },
        { "last", { 1, 2, 3, 4 }, 3, S_OK, { 1, 2, 3, 0 } },
        { "at the count", { 1, 2, 3, 4, 5 }, 5, S_FALSE, { 1, 2, 3, 4, 5 } },
        { "past the count", { 1, 2 }, 9, S_FALSE, { 1, 2 } },
        { "the only one", { 1 }, 0, S_OK, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int* array = nullptr;
        ASSERT_EQ(CGallery::AllocateMemory(c.before.size(), sizeof(int), &array), S_OK);
        std::memcpy(array, c.before.data(), c.before.size() * sizeof(int));
        uint64_t count = c.before.size();
        EXPECT_EQ(CGallery::RemoveListItem(c.index, &count, sizeof(int), &array), c.result);
        // An empty result marks the row where the last element goes: the block is released with
        // it, so there is nothing left to read or free.
        if (c.after.empty()) {
            EXPECT_EQ(count, 0u);
            EXPECT_EQ(array, nullptr);
            continue;
        }
        EXPECT_EQ(count, c.result == S_OK ? c.before.size() - 1 : c.before.size());
        // The block is read at its old length, one past the new count after a removal, to see the
        // zeroed slot.
        EXPECT_EQ(std::vector<int>(array, array + c.before.size()), c.after);
        CGallery::FreeMemory(&array);
    }

    uint64_t count = 1;
    int* none = nullptr;
    EXPECT_EQ(CGallery::RemoveListItem(0, nullptr, sizeof(int), &none), E_INVALIDARG);
    EXPECT_EQ(CGallery::RemoveListItem(0, &count, sizeof(int), nullptr), E_INVALIDARG);
    // A count of 1 with no array behind it is refused, and the count stays as it was.
    EXPECT_EQ(CGallery::RemoveListItem(0, &count, sizeof(int), &none), E_INVALIDARG);
    EXPECT_EQ(count, 1u);
}

// Strings.

TEST(GalleryStrings, AllocateAndFree)
{
    wchar_t* text = nullptr;
    EXPECT_EQ(CGallery::AllocateString(nullptr, &text), S_OK);
    // Compared by address: a null source yields the shared constant and not a new allocation.
    EXPECT_EQ(text, CGallery::EmptyString);

    EXPECT_EQ(CGallery::AllocateString(L"first", &text), S_OK);
    EXPECT_EQ(std::wstring(text), L"first");
    // The old string is released (the leak checker of the sanitizer build
    // would see it otherwise), also when the new text is the old string.
    EXPECT_EQ(CGallery::AllocateString(L"second", &text), S_OK);
    // The source is the very string being replaced, so the copy has to be made before the old one
    // is freed.
    EXPECT_EQ(CGallery::AllocateString(text, &text), S_OK);
    EXPECT_EQ(std::wstring(text), L"second");
    // Three characters into "second" is "ond", again inside the string about to be released.
    EXPECT_EQ(CGallery::AllocateString(text + 3, &text), S_OK);
    EXPECT_EQ(std::wstring(text), L"ond");

    CGallery::FreeString(&text);
    EXPECT_EQ(text, CGallery::EmptyString);
    // After a free the pointer rests on the shared constant, so a second free finds nothing to
    // release.
    CGallery::FreeString(&text);
    EXPECT_EQ(text, CGallery::EmptyString);
    EXPECT_EQ(std::wstring(CGallery::EmptyString), L"");

    EXPECT_EQ(CGallery::AllocateString(L"x", nullptr), E_INVALIDARG);
    CGallery::FreeString(nullptr);
    CGallery::FreeMemory(nullptr);
}

TEST(GalleryStrings, EmptyStrings)
{
    // U+FEFF followed by anything else is real text, even when the rest is a second U+FEFF. Only
    // the exact empty forms count as empty.
    const wchar_t feffAndMore[] = { 0xFEFF, L'a', 0 };
    const wchar_t twoFeff[] = { 0xFEFF, 0xFEFF, 0 };
    EXPECT_TRUE(CGallery::IsEmptyString(nullptr));
    EXPECT_TRUE(CGallery::IsEmptyString(L""));
    EXPECT_TRUE(CGallery::IsEmptyString(CGallery::EmptyXmlString));
    EXPECT_FALSE(CGallery::IsEmptyString(feffAndMore));
    EXPECT_FALSE(CGallery::IsEmptyString(twoFeff));
    EXPECT_FALSE(CGallery::IsEmptyString(L" "));
}

// Memory blocks.

TEST(GalleryMemoryBlock, ManagedMeansInsideARegisteredBlock)
{
    // Null and the shared constant report as managed too, since neither may be passed to free.
    EXPECT_TRUE(CGallery::IsManagedMemory(nullptr));
    EXPECT_TRUE(CGallery::IsManagedMemory(CGallery::EmptyString));

    CGalleryMemory* block = nullptr;
    ASSERT_EQ(CGalleryMemory::CreateInstance(32ul, &block), S_OK);
    char* base = block->GetBase();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(block->GetLength(), 32u);
    EXPECT_TRUE(allZero(base, 32));
    // The range is half-open: offsets 0 to 31 belong to the block, while 32 and -1 do not.
    EXPECT_TRUE(CGallery::IsManagedMemory(base));
    EXPECT_TRUE(CGallery::IsManagedMemory(base + 31));
    EXPECT_FALSE(CGallery::IsManagedMemory(base + 32));
    EXPECT_FALSE(CGallery::IsManagedMemory(base - 1));
    // A single block does not claim null, although the global query above does.
    EXPECT_FALSE(block->Contains(nullptr));

    // A pointer into the block is freed by nothing: a real free of it would
    // abort the process.
    void* inside = base + 8;
    CGallery::FreeMemory(&inside);
    EXPECT_EQ(inside, nullptr);
    wchar_t* insideText = reinterpret_cast<wchar_t*>(base + 4);
    CGallery::FreeString(&insideText);
    EXPECT_EQ(insideText, CGallery::EmptyString);
    insideText = reinterpret_cast<wchar_t*>(base + 4);
    // Replacing a string that lies inside the block allocates a new one outside it and leaves the
    // old characters to the block.
    EXPECT_EQ(CGallery::AllocateString(L"moved out", &insideText), S_OK);
    EXPECT_FALSE(block->Contains(insideText));
    CGallery::FreeString(&insideText);
    uint64_t count = 1;
    void* managedArray = base;
    // Removing the only element would normally free the array. Here the array starts at the
    // block's base, so only the count and the pointer change.
    EXPECT_EQ(CGallery::RemoveListItem(0, &count, 4, &managedArray), S_OK);
    EXPECT_EQ(count, 0u);

    CGalleryMemory::DeleteInstance(&block);
    EXPECT_EQ(block, nullptr);
    // The first call nulled the pointer, so deleting again has nothing to do.
    CGalleryMemory::DeleteInstance(&block);
    CGalleryMemory::DeleteInstance(nullptr);
}

TEST(GalleryMemoryBlock, LargeBlocksAreZeroedWholeAndNoLonger)
{
    // Below, at and past the size that is mapped; lengths off every page
    // and huge-page boundary.
    for (unsigned long size :
        { (1ul << 20) - 4, 1ul << 20, (2ul << 20) + 4, (2ul << 20) + 4096 * 3 + 12, (5ul << 20) + 100 }) {
        // The fourth size is 2097152 + 12288 + 12 = 2109452 bytes, so it ends 12 bytes into a page
        // of 4096 bytes.
        CGalleryMemory* block = nullptr;
        ASSERT_EQ(CGalleryMemory::CreateInstance(size, &block), S_OK) << size;
        char* base = block->GetBase();
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(block->GetLength(), size);
        EXPECT_TRUE(allZero(base, size)) << size;
        // Filling the block proves that it is writable up to its last byte. It also dirties the
        // memory, so a later block that reused it without clearing would fail the zero check.
        std::memset(base, 0xA5, size);
        EXPECT_EQ(static_cast<unsigned char>(base[size - 1]), 0xA5);
        EXPECT_TRUE(CGallery::IsManagedMemory(base + size - 1));
        EXPECT_FALSE(CGallery::IsManagedMemory(base + size));
        CGalleryMemory::DeleteInstance(&block);
        // The memory is gone and base is only compared as an address, never read.
        EXPECT_FALSE(CGallery::IsManagedMemory(base));
    }
}

TEST(GalleryMemoryBlock, FactoriesRefuseBadOutPointers)
{
    CGalleryMemory* block = nullptr;
    // Without a size or a path the block is valid but has no memory behind it.
    ASSERT_EQ(CGalleryMemory::CreateInstance(&block), S_OK);
    EXPECT_EQ(block->GetBase(), nullptr);
    EXPECT_EQ(block->GetLength(), 0u);

    // The out pointer must be null on entry. Each overload refuses to overwrite a block that is
    // still held, which would otherwise leak.
    CGalleryMemory* const held = block;
    EXPECT_EQ(CGalleryMemory::CreateInstance(&block), E_INVALIDARG);
    EXPECT_EQ(CGalleryMemory::CreateInstance(8ul, &block), E_INVALIDARG);
    EXPECT_EQ(CGalleryMemory::CreateInstance(COrvanFilePath(CAtlString(L"/dev/null")), &block), E_INVALIDARG);
    EXPECT_EQ(block, held);
    EXPECT_EQ(CGalleryMemory::CreateInstance(nullptr), E_INVALIDARG);
    EXPECT_EQ(CGalleryMemory::CreateInstance(8ul, nullptr), E_INVALIDARG);
    CGalleryMemory::DeleteInstance(&block);
}

class MappedFile : public testing::Test {
protected:
    // The QFile closes when it goes out of scope, so the bytes have reached the file before a test
    // maps it.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_F(MappedFile, MapsTheWholeFileReadOnly)
{
    const QByteArray bytes = "<gallery>\xC3\xA9</gallery>";
    const QString path = write(QString::fromUtf8("caf\xC3\xA9 manifest.xml"), bytes);
    CGalleryMemory* block = nullptr;
    ASSERT_EQ(CGalleryMemory::CreateInstance(pathOf(path), &block), S_OK);
    // The mapping has no terminating zero, so contents are compared by length: 9 + 2 + 10 = 21
    // bytes here.
    ASSERT_EQ(block->GetLength(), static_cast<unsigned long>(bytes.size()));
    EXPECT_EQ(QByteArray(block->GetBase(), bytes.size()), bytes);
    EXPECT_TRUE(CGallery::IsManagedMemory(block->GetBase() + 3));

    // The mapping outlives the name.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(QByteArray(block->GetBase(), bytes.size()), bytes);
    // The address is saved first because DeleteInstance nulls the block pointer.
    const char* const base = block->GetBase();
    CGalleryMemory::DeleteInstance(&block);
    EXPECT_FALSE(CGallery::IsManagedMemory(base));
}

TEST_F(MappedFile, EmptyFileIsAnEmptyBlock)
{
    CGalleryMemory* block = nullptr;
    ASSERT_EQ(CGalleryMemory::CreateInstance(pathOf(write("empty.xml", QByteArray())), &block), S_OK);
    // A mapping of length zero is not possible, so an empty file succeeds with no base address.
    EXPECT_EQ(block->GetBase(), nullptr);
    EXPECT_EQ(block->GetLength(), 0u);
    CGalleryMemory::DeleteInstance(&block);
}

TEST_F(MappedFile, WhatCannotBeMappedFailsWithNothingRegistered)
{
    const QString fifo = m_folder.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString unreadable = write("secret.xml", "x");
    // Mode 0 denies reading to ordinary users but not to root, hence the check of the effective
    // user.
    ASSERT_EQ(chmod(QFile::encodeName(unreadable).constData(), 0), 0);
    const bool root = geteuid() == 0;

    struct Case {
        const char* name;
        QString path;
    } const cases[] = {
        { "missing", m_folder.filePath("missing.xml") },
        { "folder", m_folder.path() },
        // Opening a FIFO for reading would wait for a writer.
        { "fifo", fifo },
        { "unreadable", unreadable },
        { "empty path", QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (root && c.path == unreadable)
            continue; // root reads it anyway
        CGalleryMemory* block = nullptr;
        EXPECT_EQ(CGalleryMemory::CreateInstance(pathOf(c.path), &block), E_FAIL);
        // A failed creation hands back nothing, so there is no block to delete.
        EXPECT_EQ(block, nullptr);
    }
}

// Threads make and release blocks while the others ask about pointers:
// each thread's own live block is always managed, its heap memory never.
TEST(GalleryMemoryBlock, RegistryIsSafeAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    // Threads only count what went wrong, and the total is checked once after they have all been
    // joined.
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&failures] {
            for (int round = 0; round < kRounds; ++round) {
                CGalleryMemory* block = nullptr;
                // Sizes run from 16 to 22 bytes, so the address 8 bytes in always lies inside the
                // block.
                if (CGalleryMemory::CreateInstance(static_cast<unsigned long>(16 + round % 7), &block)
                    != S_OK) {
                    ++failures;
                    continue;
                }
                char* middle = block->GetBase() + 8;
                if (!CGallery::IsManagedMemory(middle))
                    ++failures;
                void* alias = middle;
                // Freeing an inner pointer looks it up in the registry while other threads change
                // it. It must leave the block whole for DeleteInstance below.
                CGallery::FreeMemory(&alias);
                std::unique_ptr<char[]> heap(new char[16]);
                // The heap array is alive at the same time as the block, so their addresses cannot
                // overlap.
                if (CGallery::IsManagedMemory(heap.get()))
                    ++failures;
                CGalleryMemory::DeleteInstance(&block);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
