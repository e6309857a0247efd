/*
 * Exercises a byte buffer through what a caller can observe: its bytes, its length, the zero byte
 * kept just after the last one, and the contents of files mapped into it. The heap tests compare
 * buffers as strings of exact length, so embedded zeros count. The mapping tests create their
 * files through TestFile and compare what the buffer shows with what the file holds. Failed
 * mappings are turned into a pair of code and message, and the number of open descriptors before
 * and after tells whether one was left behind.
 */
#include "Voxtal/ByteBuffer.h"

#include "TestEnvironment.h"
#include "Voxtal/MemoryMapException.h"
#include "Voxtal/StringBuffer.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using Voxtal::ByteBuffer;
using Voxtal::MemoryMapException;
using Voxtal::StringBuffer;

namespace {

// Takes the length from the buffer instead of stopping at the first zero, so gaps and zero-filled
// tails take part in the comparisons.
std::string Bytes(const ByteBuffer& buffer)
{
    return std::string(static_cast<const char*>(buffer), static_cast<size_t>(*buffer.Length));
}

// Passes ten bytes without the literal's own terminator, so the zero that tests find at index 10
// comes from the buffer.
ByteBuffer Digits()
{
    return ByteBuffer(reinterpret_cast<const unsigned char*>("0123456789"), 0, 10);
}

// A file in this test's own folder, named as UTF-16 and as UTF-8.
struct TestFile {
    // The path member is declared before name and so is initialised first, which lets name be
    // built from it. A file left by an earlier run is removed, because some tests need the file to
    // be absent at the start.
    explicit TestFile(const char* name)
        : path(QDir(mosaiq::test::tempDir()).filePath(QString::fromUtf8(name)).toStdString())
        , name(path.c_str())
    {
        ::unlink(path.c_str());
    }
    // Runs even when a fatal assertion returns early from the test.
    ~TestFile() { ::unlink(path.c_str()); }
    void Fill(const std::string& bytes) const
    {
        QFile file(QString::fromStdString(path));
        // A fatal assertion returns from Fill only; the calling test goes on. The QFile closes at
        // the end of this function, so the bytes are written out before a test maps the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::string Read() const
    {
        QFile file(QString::fromStdString(path));
        // The marker keeps a file that cannot be opened apart from an empty one, which reads as
        // "".
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
    }
    std::string path;
    StringBuffer name;
};

StringBuffer Utf16(const QString& text)
{
    // QString::utf16 ends its text with a zero, so no length has to be passed.
    return StringBuffer(reinterpret_cast<const char16_t*>(text.utf16()));
}

// The count includes the "." and ".." entries and the descriptor that opendir itself uses. These
// add the same amount to each successful call, so only the difference between two counts means
// anything.
int OpenDescriptors()
{
    int count = 0;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (::readdir(folder))
            ++count;
        ::closedir(folder);
    }
    return count;
}

// The code and message of the exception a call throws; code -1 when none.
template <typename Call> std::pair<int, std::string> Thrown(Call call)
{
    // Other exception types pass through and fail the test. The message is copied into the
    // returned string before the exception object goes away.
    try {
        call();
    } catch (const MemoryMapException& e) {
        return { e.Code(), e.Message() };
    }
    return { -1, "" };
}

} // namespace

TEST(ByteBufferTest, ConstructionAndConversions)
{
    // A size of zero or below gives an empty buffer that can still be read as an empty C string.
    for (int n : { 0, -5 }) {
        const ByteBuffer empty(n);
        EXPECT_EQ(*empty.Length, 0);
        EXPECT_TRUE(!empty);
        EXPECT_STREQ(static_cast<const char*>(empty), "");
    }
    const ByteBuffer zeros(4);
    EXPECT_EQ(Bytes(zeros), std::string(4, '\0'));
    // Index 4 is one past the length; the buffer keeps a zero there.
    EXPECT_EQ(static_cast<const char*>(zeros)[4], 0);

    const unsigned char data[] = "abcdef";
    EXPECT_EQ(Bytes(ByteBuffer(data, 2, 3)), "cde");
    // Bytes 2 to 4 of the source are "cde" and an 'f' follows them there, so this comparison holds
    // only if the buffer ends its own copy with a zero.
    EXPECT_STREQ(static_cast<const char*>(ByteBuffer(data, 2, 3)), "cde");
    // A negative count, a negative offset or a null source gives an empty buffer, not an
    // exception.
    EXPECT_EQ(*ByteBuffer(data, 0, -1).Length, 0);
    EXPECT_EQ(*ByteBuffer(data, -1, 2).Length, 0);
    EXPECT_EQ(*ByteBuffer(nullptr, 0, 4).Length, 0);

    ByteBuffer text;
    text = "hello";
    EXPECT_EQ(Bytes(text), "hello");
    // The cast selects the C string overload; assigning null leaves the old "hello" in place.
    text = static_cast<const char*>(nullptr);
    EXPECT_EQ(Bytes(text), "hello");

    ByteBuffer copy(text);
    copy[0] = 'j';
    EXPECT_EQ(Bytes(copy), "jello");
    EXPECT_EQ(Bytes(text), "hello");
    // Both lengths are 5 here, so this compares the Length objects themselves: a copy must not end
    // up reading the length of its source.
    EXPECT_NE(copy.Length, text.Length);
    copy = text;
    EXPECT_EQ(Bytes(copy), "hello");
}

TEST(ByteBufferTest, IndexingOutsideTheLength)
{
    ByteBuffer buffer = Digits();
    // The const reference selects the const operator[]; the buffer itself goes through the other
    // one.
    const ByteBuffer& constBuffer = buffer;
    EXPECT_EQ(constBuffer[3], '3');
    EXPECT_EQ(constBuffer[10], 0);
    EXPECT_EQ(constBuffer[-1], 0);
    // Writing one past the end neither grows the buffer nor touches its bytes. The read at -3 that
    // follows still gives 0, so the stray 'x' does not show up there either.
    buffer[10] = 'x';
    EXPECT_EQ(buffer[-3], 0);
    EXPECT_EQ(Bytes(buffer), "0123456789");
}

TEST(ByteBufferTest, ReadWriteResizeOnTenBytes)
{
    struct Case {
        const char* name;
        int position;
        int count;
        bool grow;
        int result;
        std::string after;
    };
    const std::string digits = "0123456789";
    // With ten bytes, a write of 8 at 6 is cut to 10 - 6 = 4, or grows the length to 14 when
    // allowed. A growing write at 12 first fills 10 and 11 with zeros. Without growth the same
    // position returns the room left, 10 - 12 = -2, which is why a caller must not take the result
    // for a plain byte count.
    const Case writes[] = {
        { "clipped at the end", 6, 8, false, 4, "012345abcd" },
        { "grown", 6, 8, true, 8, "012345abcdefgh" },
        { "past the end, grown", 12, 3, true, 3, digits + std::string(2, '\0') + "abc" },
        { "past the end, not grown", 12, 3, false, -2, digits },
        { "at the end, not grown", 10, 3, false, 0, digits },
        { "inside", 2, 3, true, 3, "01abc56789" },
        { "negative position", -1, 3, true, 0, digits },
        { "zero count", 2, 0, true, 0, digits },
        { "negative count", 2, -4, true, 0, digits },
    };
    const unsigned char source[] = "abcdefgh";
    for (const Case& c : writes) {
        SCOPED_TRACE(c.name);
        ByteBuffer buffer = Digits();
        EXPECT_EQ(buffer.Write(c.position, source, 0, c.count, c.grow), c.result);
        EXPECT_EQ(Bytes(buffer), c.after);
        // The zero after the last byte has to hold for each row, whether the write grew the
        // buffer, was cut short or did nothing.
        EXPECT_EQ(static_cast<const char*>(buffer)[*buffer.Length], 0);
    }

    ByteBuffer buffer = Digits();
    // Permission to grow does not matter when the source is null or its offset negative: nothing
    // is written.
    EXPECT_EQ(buffer.Write(0, nullptr, 0, 3, true), 0);
    EXPECT_EQ(buffer.Write(0, source, -1, 3, true), 0);
    EXPECT_EQ(buffer.Write(0, source, 2, 2, false), 2);
    EXPECT_EQ(Bytes(buffer), "cd23456789");

    unsigned char out[8] = {};
    EXPECT_EQ(buffer.Read(6, out, 0, 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "6789");
    // Reading is all or nothing: 7 + 4 = 11 runs past the tenth byte and gives 0, where a write
    // would have been clipped to 3.
    EXPECT_EQ(buffer.Read(7, out, 0, 4), 0);
    EXPECT_EQ(buffer.Read(-1, out, 0, 2), 0);
    EXPECT_EQ(buffer.Read(0, out, -1, 2), 0);
    EXPECT_EQ(buffer.Read(0, nullptr, 0, 2), 0);
    EXPECT_EQ(buffer.Read(0, out, 0, 0), 0);
    // The third argument is an offset into the destination, so the two bytes land in out[6] and
    // out[7], the end of the array.
    EXPECT_EQ(buffer.Read(0, out, 6, 2), 2);
    EXPECT_EQ(out[6], 'c');

    // The bytes '3' and '4' are cut off by the second call; growing back to 5 must show zeros, not
    // the old digits.
    ByteBuffer shrinking = Digits();
    shrinking.Resize(5);
    shrinking.Resize(3);
    EXPECT_EQ(Bytes(shrinking), "012");
    EXPECT_EQ(static_cast<const char*>(shrinking)[3], 0);
    shrinking.Resize(5);
    EXPECT_EQ(Bytes(shrinking), std::string("012\0\0", 5));
    shrinking.Resize(-2);
    EXPECT_EQ(*shrinking.Length, 0);
}

TEST(ByteBufferTest, WritesFromAnotherBuffer)
{
    ByteBuffer target = Digits();
    const ByteBuffer source(reinterpret_cast<const unsigned char*>("XYZ"), 0, 3);
    EXPECT_EQ(target.Write(10, source, 1, 2, true), 2);
    EXPECT_EQ(Bytes(target), "0123456789YZ");
    // Never past the source's own bytes.
    EXPECT_EQ(target.Write(0, source, 2, 2, true), 0);
    EXPECT_EQ(target.Write(0, source, 4, 1, true), 0);
    // From itself, while growing.
    EXPECT_EQ(target.Write(*target.Length, target, 0, *target.Length, true), 12);
    EXPECT_EQ(Bytes(target), "0123456789YZ0123456789YZ");
}

TEST(ByteBufferTest, GrowingWritesKeepTheZeroByte)
{
    ByteBuffer buffer;
    std::string expected;
    unsigned char chunk[64];
    // The counts run from 1 to 64 and start over, 64616 bytes in total, so the buffer grows many
    // times by uneven steps. The letters are never zero, so strlen equals the length only if the
    // zero byte sits right after the last one.
    for (int i = 0; i < 2000; ++i) {
        const int count = 1 + i % 64;
        std::memset(chunk, 'a' + i % 26, sizeof chunk);
        ASSERT_EQ(buffer.Write(*buffer.Length, chunk, 0, count, true), count);
        expected.append(static_cast<size_t>(count), static_cast<char>('a' + i % 26));
        ASSERT_EQ(*buffer.Length, static_cast<int>(expected.size()));
        ASSERT_EQ(std::strlen(static_cast<const char*>(buffer)), expected.size());
    }
    EXPECT_EQ(Bytes(buffer), expected);

    // A gap left by a growing write reads as zeros even in spare room.
    ByteBuffer gapped;
    gapped.Write(0, chunk, 0, 40, true);
    gapped.Resize(40);
    gapped.Write(0, chunk, 0, 50, true);
    // Bytes 50 to 59 are skipped by this write and the length becomes 61.
    gapped.Write(60, chunk, 0, 1, true);
    EXPECT_EQ(Bytes(gapped).substr(50, 10), std::string(10, '\0'));

    // Shrinking and growing again zero-fills what comes back.
    ByteBuffer regrown;
    regrown.Write(0, chunk, 0, 40, true);
    regrown.Write(40, chunk, 0, 10, true);
    // Cuts off five letters at 45 to 49, which the next call brings back into range as zeros.
    regrown.Resize(45);
    regrown.Resize(50);
    EXPECT_EQ(Bytes(regrown).substr(45), std::string(5, '\0'));
    EXPECT_EQ(static_cast<const char*>(regrown)[50], 0);
}

TEST(ByteBufferTest, LargeBlocksStartZeroAndKeepTheirBytesWhenGrown)
{
    constexpr int mib = 1 << 20;
    ByteBuffer large(12 * mib);
    const unsigned char* bytes = large;
    EXPECT_EQ(0, bytes[0]);
    EXPECT_EQ(0, bytes[12 * mib - 1]);
    EXPECT_EQ(0, bytes[12 * mib]);

    ByteBuffer grown;
    grown.Resize(12 * mib);
    unsigned char* data = grown;
    EXPECT_EQ(0, data[6 * mib]);
    // The step is just under 4096, so every 4 KiB stretch of the block gets a mark, and the values
    // 1 to 251 cannot be mistaken for untouched zeros.
    for (int i = 0; i < 12 * mib; i += 4093)
        data[i] = static_cast<unsigned char>(1 + i % 251);
    grown.Resize(40 * mib);
    // The pointer is fetched again because resizing may have moved the block.
    data = grown;
    for (int i = 0; i < 12 * mib; i += 4093)
        ASSERT_EQ(1 + i % 251, data[i]) << i;
    EXPECT_EQ(0, data[12 * mib]);
    EXPECT_EQ(0, data[40 * mib - 1]);
    EXPECT_EQ(0, data[40 * mib]);
    const unsigned char tail[] = { 'e', 'n', 'd' };
    // The write starts 24 MiB past the end, so the gap must read as zeros while the early marks
    // stay: at 20465 the value is 1 + 134 = 135.
    EXPECT_EQ(3, grown.Write(64 * mib, tail, 0, 3, true));
    EXPECT_EQ(64 * mib + 3, *grown.Length);
    EXPECT_EQ(0, static_cast<const unsigned char*>(grown)[50 * mib]);
    EXPECT_EQ(1 + (4093 * 5) % 251, static_cast<const unsigned char*>(grown)[4093 * 5]);
}

TEST(ByteBufferTest, MappingFailures)
{
    // Taken before the first attempt and compared at the end, so a descriptor leaked by one of the
    // failures below shows up.
    const int descriptorsBefore = OpenDescriptors();
    TestFile empty("empty.bin");
    empty.Fill("");
    auto [code, message] = Thrown([&] { ByteBuffer().MemoryMap(empty.name, false, 0, 0); });
    EXPECT_EQ(code, 22);
    EXPECT_EQ(message, empty.path + ": cannot map files that are zero bytes in size");

    std::tie(code, message) = Thrown([&] {
        const int descriptor = ::open(empty.path.c_str(), O_RDONLY | O_CLOEXEC);
        ByteBuffer buffer;
        try {
            // With a descriptor there is no path to report, so the message begins with the
            // method's signature. The test closes the descriptor itself and rethrows, so that
            // Thrown still sees the exception.
            buffer.MemoryMap(descriptor, false, 0, 0);
        } catch (...) {
            ::close(descriptor);
            throw;
        }
    });
    EXPECT_EQ(code, 22);
    EXPECT_EQ(message,
        "public void Voxtal::ByteBuffer::MapMemory(int,bool,int,int): cannot map files that are zero "
        "bytes in size");

    TestFile missing("missing.bin");
    std::tie(code, message) = Thrown([&] { ByteBuffer().MemoryMap(missing.name, false, 0, 0); });
    EXPECT_EQ(code, ENOENT);
    // Searching backwards from position 0 only matches at the start. The system's own error text
    // after the number is left open.
    EXPECT_EQ(message.rfind(missing.path + ": open(2) failed: error 2: ", 0), 0u) << message;

    TestFile small("small.bin");
    small.Fill("12345");
    std::tie(code, message) = Thrown([&] { ByteBuffer().MemoryMap(small.name, false, 0, 6); });
    EXPECT_EQ(code, 22);
    EXPECT_EQ(message, small.path + ": tried to map 0+6 bytes but file is only 5 bytes in size");
    std::tie(code, message) = Thrown([&] { ByteBuffer().MemoryMap(small.name, false, -4096, 2); });
    EXPECT_EQ(code, 22);

    const QString folder = mosaiq::test::tempDir();
    std::tie(code, message) = Thrown([&] { ByteBuffer().MemoryMap(Utf16(folder), false, 0, 0); });
    // Only the fact that a folder is refused is checked; -1 is what Thrown gives when nothing was
    // thrown.
    EXPECT_NE(code, -1);
    std::tie(code, message) = Thrown([&] { ByteBuffer().MemoryMap(-1, false, 0, 0); });
    EXPECT_EQ(code, EBADF);

    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
}

TEST(ByteBufferTest, FilesOfTwoGibibytesAreRefused)
{
    TestFile big("sparse.bin");
    const int descriptor = ::open(big.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(descriptor, 0);
    // The size is 2^31, one more than the largest int. Extending by ftruncate leaves a hole, so
    // the file needs hardly any disk space where sparse files work.
    if (::ftruncate(descriptor, 2147483648LL) != 0) {
        ::close(descriptor);
        GTEST_SKIP() << "no sparse 2 GiB file here";
    }
    const std::string tooBig = ": cannot map files that are greater than or equal to 2 GiB in size";
    auto [code, message] = Thrown([&] { ByteBuffer().MemoryMap(big.name, false, 0, 0); });
    EXPECT_EQ(code, 27);
    EXPECT_EQ(message, big.path + tooBig);
    // The same refusal carries code 22 through a descriptor and 27 through a path.
    std::tie(code, message) = Thrown([&] { ByteBuffer().MemoryMap(descriptor, false, 0, 0); });
    EXPECT_EQ(code, 22);
    EXPECT_EQ(message, "public void Voxtal::ByteBuffer::MapMemory(int,bool,int,int)" + tooBig);
    EXPECT_EQ(*Voxtal::BytesFromFile(big.name).Length, 0);
    ::close(descriptor);
}

TEST(ByteBufferTest, WritableMappingCreatesAndWritesTheFile)
{
    TestFile file("created.bin");
    {
        // The inner scope destroys the buffer, and with it the mapping, before the file is
        // inspected.
        ByteBuffer mapped;
        // TestFile has removed the file, so this call must create it and bring it to 100 bytes.
        mapped.MemoryMap(file.name, true, 0, 100);
        EXPECT_TRUE(mapped.IsMapped());
        EXPECT_EQ(*mapped.Length, 100);
        const unsigned char text[] = "mapped";
        EXPECT_EQ(mapped.Write(10, text, 0, 6, false), 6);
    }
    struct stat status;
    ASSERT_EQ(::stat(file.path.c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 100);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(file.Read().substr(10, 6), "mapped");
}

TEST(ByteBufferTest, CopiesOfMappedBuffersShareTheFile)
{
    TestFile file("shared.bin");
    file.Fill("0123456789");
    ByteBuffer first;
    // A length of 0 maps the file to its end, ten bytes here.
    first.MemoryMap(file.name, true, 0, 0);
    // The copy has an address of its own, yet shows the 'X' written through the first buffer,
    // because both map the same file.
    ByteBuffer second(first);
    EXPECT_TRUE(second.IsMapped());
    EXPECT_NE(static_cast<const char*>(first), static_cast<const char*>(second));
    first[0] = 'X';
    EXPECT_EQ(second[0], 'X');
    EXPECT_EQ(Bytes(second), "X123456789");

    // Growing a mapped buffer by Resize throws and leaves the length at 10, while shrinking to 4
    // works and keeps the mapping.
    auto [code, message] = Thrown([&] { first.Resize(11); });
    EXPECT_EQ(code, 12);
    EXPECT_EQ(message,
        "public void Voxtal::ByteBuffer::Resize(int): not implemented: resizing a memory mapped buffer");
    EXPECT_EQ(*first.Length, 10);
    first.Resize(4);
    EXPECT_EQ(Bytes(first), "X123");
    EXPECT_TRUE(first.IsMapped());

    // A growing write turns a mapped buffer into a heap buffer.
    const unsigned char more[] = "ab";
    EXPECT_EQ(second.Write(10, more, 0, 2, true), 2);
    EXPECT_FALSE(second.IsMapped());
    EXPECT_EQ(Bytes(second), "X123456789ab");
    // The two added bytes went to the heap copy only; the file keeps its ten.
    EXPECT_EQ(file.Read(), "X123456789");

    first.Unmap();
    EXPECT_FALSE(first.IsMapped());
    EXPECT_EQ(*first.Length, 0);
}

TEST(ByteBufferTest, ReadOnlyMappingsAreNotWritten)
{
    TestFile file("readonly.bin");
    file.Fill("abcdef");
    ByteBuffer mapped;
    mapped.MemoryMap(file.name, false, 0, 4);
    EXPECT_EQ(Bytes(mapped), "abcd");
    const unsigned char text[] = "zz";
    // The refusal is a plain 0: the call must not touch the read-only pages, which would end the
    // process.
    EXPECT_EQ(mapped.Write(0, text, 0, 2, false), 0);
    EXPECT_EQ(Bytes(mapped), "abcd");
    EXPECT_EQ(file.Read(), "abcdef");
}

TEST(ByteBufferTest, WholeFiles)
{
    // The name holds an é as two UTF-8 bytes, so it must survive the way through UTF-16 and back
    // to reach the same file.
    TestFile file("whole \xC3\xA9.bin");
    ByteBuffer buffer(reinterpret_cast<const unsigned char*>("line\0two"), 0, 8);
    EXPECT_TRUE(Voxtal::BytesToFile(buffer, file.name));
    EXPECT_EQ(file.Read(), std::string("line\0two", 8));
    EXPECT_EQ(Bytes(Voxtal::BytesFromFile(file.name)), std::string("line\0two", 8));

    // Writing an empty buffer succeeds and truncates the file.
    EXPECT_TRUE(Voxtal::BytesToFile(ByteBuffer(), file.name));
    EXPECT_EQ(file.Read(), "");
    EXPECT_EQ(*Voxtal::BytesFromFile(file.name).Length, 0);

    TestFile missing("never.bin");
    EXPECT_EQ(*Voxtal::BytesFromFile(missing.name).Length, 0);
    // Null, a missing file and a folder read as empty buffers, so a caller cannot tell them from
    // an empty file by the length.
    EXPECT_EQ(*Voxtal::BytesFromFile(nullptr).Length, 0);
    EXPECT_EQ(*Voxtal::BytesFromFile(Utf16(mosaiq::test::tempDir())).Length, 0);
    EXPECT_FALSE(Voxtal::BytesToFile(buffer, nullptr));
    EXPECT_FALSE(Voxtal::BytesToFile(buffer, Utf16(mosaiq::test::tempDir())));

    const StringBuffer inMissingFolder = Utf16(mosaiq::test::tempDir() + "/no/such/folder.bin");
    EXPECT_FALSE(Voxtal::BytesToFile(buffer, inMissingFolder));
}

TEST(ByteBufferTest, UnreadableFilesGiveNothing)
{
    // Root is not held back by permission bits, so the file would be readable despite mode 0.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TestFile file("locked.bin");
    file.Fill("secret");
    ASSERT_EQ(::chmod(file.path.c_str(), 0), 0);
    EXPECT_EQ(*Voxtal::BytesFromFile(file.name).Length, 0);
}

TEST(ByteBufferTest, ExceptionCopies)
{
    const MemoryMapException empty;
    EXPECT_EQ(empty.Code(), 0);
    EXPECT_STREQ(empty.Subject(), "");
    EXPECT_STREQ(empty.Message(), "");
    MemoryMapException thrown(u"caf\u00E9", 5, u"broken");
    MemoryMapException copy(thrown);
    MemoryMapException assigned;
    assigned = copy;
    EXPECT_EQ(assigned.Code(), 5);
    EXPECT_STREQ(assigned.Subject(), "caf\xC3\xA9");
    EXPECT_STREQ(assigned.Message(), "broken");
    // The texts are equal but stored apart, so an assigned exception does not depend on the one it
    // came from.
    EXPECT_NE(assigned.Subject(), thrown.Subject());
}

// A swap moves blocks and mappings, never bytes, and each Length keeps
// reading its own buffer.
TEST(ByteBufferTest, SwapExchangesBlocksAndMappings)
{
    ByteBuffer digits = Digits();
    ByteBuffer empty;
    // Remembered to show that the block itself changes hands: the other buffer must have this very
    // address afterwards.
    const char* block = static_cast<const char*>(digits);
    digits.Swap(empty);
    EXPECT_EQ(Bytes(empty), "0123456789");
    EXPECT_EQ(static_cast<const char*>(empty), block);
    EXPECT_EQ(*digits.Length, 0);
    EXPECT_EQ(static_cast<const char*>(digits)[0], '\0');
    // The buffer that received the empty state must still be usable and must not reach the block
    // it gave away.
    digits.Resize(3);
    EXPECT_EQ(Bytes(digits), std::string(3, '\0'));
    EXPECT_EQ(Bytes(empty), "0123456789");

    TestFile file("swapped.bin");
    file.Fill("abcdef");
    ByteBuffer mapped;
    mapped.MemoryMap(file.name, false, 0, 0);
    mapped.Swap(empty);
    EXPECT_TRUE(empty.IsMapped());
    EXPECT_FALSE(mapped.IsMapped());
    EXPECT_EQ(Bytes(empty), "abcdef");
    EXPECT_EQ(Bytes(mapped), "0123456789");
    // The mapping goes with the buffer that holds it, once.
    const int open = OpenDescriptors();
    empty.Unmap();
    // A mapping keeps one descriptor open, so unmapping must lower the count by exactly one.
    EXPECT_EQ(OpenDescriptors(), open - 1);
    EXPECT_EQ(Bytes(mapped), "0123456789");
}
