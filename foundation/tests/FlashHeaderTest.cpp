/*
 * Builds small SWF movies in memory, writes them to the test folder and checks the size,
 * background colour and raw 32-byte header that the readers report. A movie is laid out by
 * makeMovie, optionally packed by compress, and saved by the fixture's write, which returns the
 * path the readers take. Missing, damaged or non-regular input must give the defaults: a size of 0
 * by 0 and the colour 0xFFFFFF. The remaining tests cover the decompression step, the bit reader
 * and the fixed size given for FLV videos.
 */
#include "FlashHeader.h"

#include "COrvanFilePath.h"
#include "TestEnvironment.h"
#include "Win32File.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Packs numbers most significant bit first, as the SWF RECT is stored.
class BitWriter {
public:
    void put(unsigned int value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            // The position is counted in bits, so a new zero byte starts at each multiple of 8,
            // and unused low bits of the last byte stay zero as padding.
            if (m_used % 8 == 0)
                m_bytes.push_back(0);
            // The shift binds tighter than the &, so this tests bit i. For put(15, 5) the bits are
            // 0, 1, 1, 1, 1, which makes the byte 0x78 with three bits left for the next field.
            if (value >> i & 1)
                m_bytes.back() |= static_cast<unsigned char>(0x80 >> (m_used % 8));
            ++m_used;
        }
    }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
    int m_used = 0;
};

void putLength(Bytes& movie, uint32_t length)
{
    // Stored least significant byte first in bytes 4 to 7, so the movie must already hold its
    // 8-byte start.
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = static_cast<unsigned char>(length >> (8 * i));
}

// An uncompressed movie: a 15-bit RECT (bytes 8 to 16), frame rate and count,
// the SetBackgroundColor tag at offset 21, some frames and the end tag.
Bytes makeMovie(unsigned int xMax, unsigned int yMax, bool withColour = true)
{
    Bytes movie = { 'F', 'W', 'S', 10, 0, 0, 0, 0 };
    BitWriter rect;
    rect.put(15, 5);
    // The order is x minimum, x maximum, y minimum, y maximum. With the 5-bit width this makes 5 +
    // 4 * 15 = 65 bits, which take 9 bytes. The fields are signed in SWF, so a maximum must stay
    // below 16384 to keep the top bit clear.
    for (unsigned int field : { 0u, xMax, 0u, yMax })
        rect.put(field, 15);
    movie.insert(movie.end(), rect.bytes().begin(), rect.bytes().end());
    movie.insert(movie.end(), { 0x00, 0x18, 0x01, 0x00 }); // 24 frames per second, one frame
    // The first two bytes are 0x0243, low byte first: tag code 9 shifted up by six bits, plus a
    // body length of 3. The body is the colour, expected back as 0xFF8000.
    if (withColour)
        movie.insert(movie.end(), { 0x43, 0x02, 0xFF, 0x80, 0x00 });
    for (int i = 0; i < 4; ++i)
        movie.insert(movie.end(), { 0x40, 0x00 }); // ShowFrame
    movie.insert(movie.end(), { 0x00, 0x00 }); // End
    // The length is known only once all tags are in. With the colour tag it is 8 + 9 + 4 + 5 + 8 +
    // 2 = 36, which is more than the 32 bytes of a header.
    putLength(movie, static_cast<uint32_t>(movie.size()));
    return movie;
}

// The same movie with everything after offset 8 as one zlib stream.
Bytes compress(const Bytes& movie)
{
    // The bound is taken for the whole movie, slightly more than the body needs. compress2 then
    // overwrites size with the bytes it really used, and the buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(movie.size()));
    Bytes packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, movie.data() + 8, static_cast<uLong>(movie.size() - 8),
                  Z_DEFAULT_COMPRESSION),
        Z_OK);
    packed.resize(size);
    // The first 8 bytes stay unpacked, and their length field still gives the size of the unpacked
    // movie.
    Bytes result(movie.begin(), movie.begin() + 8);
    result[0] = 'C';
    result.insert(result.end(), packed.begin(), packed.end());
    return result;
}

class FlashHeaderTest : public testing::Test {
protected:
    COrvanFilePath write(const char* name, const Bytes& bytes)
    {
        const QString path = mosaiq::test::tempDir() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        // The file is closed when this function returns, so a reader given the path sees all the
        // bytes.
        return COrvanFilePath(CAtlString(path));
    }

    void expectDefaults(const COrvanFilePath& path)
    {
        const CSize size = CalculateSizeOfFlashMovie(path);
        EXPECT_EQ(size.cx, 0);
        EXPECT_EQ(size.cy, 0);
        EXPECT_EQ(findBKColorOfFlashMovie(path), 0xFFFFFFu);
    }
};

} // namespace

TEST_F(FlashHeaderTest, PlainAndCompressedMoviesGiveTheSameAnswers)
{
    // SWF sizes are in twips, 20 to a pixel: 11000 / 20 = 550 and 8000 / 20 = 400.
    const Bytes movie = makeMovie(11000, 8000);
    ASSERT_GT(movie.size(), 32u);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = { { "plain.swf", movie }, { "compressed.swf", compress(movie) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const COrvanFilePath path = write(c.name, c.bytes);
        const CSize size = CalculateSizeOfFlashMovie(path);
        EXPECT_EQ(size.cx, 550);
        EXPECT_EQ(size.cy, 400);
        EXPECT_EQ(findBKColorOfFlashMovie(path), 0xFF8000u);

        unsigned char header[32];
        ASSERT_TRUE(ReadFlashFileHeader(path.GetFilePathString(), header));
        EXPECT_EQ(std::memcmp(header + 3, movie.data() + 3, 29), 0); // all but the signature
    }
}

TEST_F(FlashHeaderTest, SizesTruncateTwipsAndColourNeedsTheTag)
{
    // 11019 / 20 is 550.95 and 8019 / 20 is 400.95; rounding to nearest would give 551 and 401.
    const COrvanFilePath odd = write("odd.swf", makeMovie(11019, 8019));
    EXPECT_EQ(CalculateSizeOfFlashMovie(odd).cx, 550);
    EXPECT_EQ(CalculateSizeOfFlashMovie(odd).cy, 400);

    EXPECT_EQ(findBKColorOfFlashMovie(write("plainbg.swf", makeMovie(100, 100, false))), 0xFFFFFFu);

    // The tag's first bytes at offset 29: its colour would lie beyond the header.
    Bytes late = makeMovie(100, 100, false);
    late[29] = 0x43;
    late[30] = 0x02;
    EXPECT_EQ(findBKColorOfFlashMovie(write("late.swf", late)), 0xFFFFFFu);
}

TEST_F(FlashHeaderTest, HugeDeclaredLengthIsNotTrusted)
{
    // Only the length field is falsified. The zlib stream is intact, so the right answers are
    // still expected.
    Bytes movie = makeMovie(11000, 8000);
    Bytes packed = compress(movie);
    putLength(packed, 0xFFFFFFFFu); // would be a 4 GB allocation if believed
    const COrvanFilePath path = write("huge.swf", packed);
    EXPECT_EQ(CalculateSizeOfFlashMovie(path).cx, 550);
    EXPECT_EQ(findBKColorOfFlashMovie(path), 0xFF8000u);
}

TEST_F(FlashHeaderTest, MissingShortAndDamagedFilesGiveDefaults)
{
    const Bytes movie = makeMovie(11000, 8000);
    const Bytes packed = compress(movie);

    Bytes garbage(packed.begin(), packed.begin() + 8);
    // The low four bits of 0x5A are 10 where a zlib stream needs 8, so inflating fails at the
    // start.
    garbage.insert(garbage.end(), 40, 0x5A);

    expectDefaults(COrvanFilePath(CAtlString(mosaiq::test::tempDir() + "/absent.swf")));
    expectDefaults(write("short.swf", Bytes(movie.begin(), movie.begin() + 20)));
    expectDefaults(write("shortcws.swf", Bytes(packed.begin(), packed.begin() + 6)));
    // Four bytes of the stream remain, too few to yield a header.
    expectDefaults(write("truncated.swf", Bytes(packed.begin(), packed.begin() + 12)));
    expectDefaults(write("garbage.swf", garbage));
    expectDefaults(write("empty.swf", Bytes()));

    unsigned char header[32];
    // Filled with a non-zero value first, so zeros afterwards prove that the call cleared the
    // buffer.
    std::memset(header, 0xEE, sizeof(header));
    EXPECT_FALSE(ReadFlashFileHeader(
        write("short2.swf", Bytes(movie.begin(), movie.begin() + 20)).GetFilePathString(), header));
    for (unsigned char byte : header)
        EXPECT_EQ(byte, 0); // nothing half-read is left behind
}

// A FIFO, a device or a folder in a movie's place is not read: no wait for a
// writer, no header of zeros from a device. After a few seconds a writer
// comes and goes until the reads are over, so a stuck reader fails the test
// instead of hanging it.
TEST_F(FlashHeaderTest, FilesThatAreNotRegularAreNotRead)
{
    const QString fifo = mosaiq::test::tempDir() + "/pipe.swf";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::atomic<bool> done { false };
    std::atomic<bool> released { false };
    // Use no ASSERT between here and the join: its early return would destroy a running thread
    // object, which ends the process.
    std::thread watch([&] {
        // Waits up to 100 * 50 ms, about five seconds, and leaves early once the reads are over.
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        while (!done) {
            released = true;
            // Without O_NONBLOCK this open would itself wait for a reader. With it, the open fails
            // at once when nobody reads; when a reader is stuck, opening and closing gives it an
            // end of file.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    for (const QString& path : { fifo, QStringLiteral("/dev/zero"), mosaiq::test::tempDir() }) {
        SCOPED_TRACE(path.toStdString());
        unsigned char header[32];
        std::memset(header, 0xEE, sizeof(header));
        EXPECT_FALSE(ReadFlashFileHeader(CAtlString(path).GetString(), header));
        for (unsigned char byte : header)
            EXPECT_EQ(byte, 0);
        expectDefaults(COrvanFilePath(CAtlString(path)));
    }
    // Must come before the join, or the watching thread would loop for ever.
    done = true;
    watch.join();
    EXPECT_FALSE(released);
}

TEST_F(FlashHeaderTest, UncompressLeavesTheHeaderAloneOnFailure)
{
    Bytes garbage = { 'C', 'W', 'S', 10, 100, 0, 0, 0 };
    garbage.insert(garbage.end(), 40, 0x5A);
    const COrvanFilePath path = write("bad.swf", garbage);

    HANDLE file = CreateFile(
        path.GetFilePathString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(win32::IsValidHandle(file));
    unsigned char header[32];
    std::memset(header, 0xEE, sizeof(header));
    EXPECT_EQ(uncompressSWFFile(&file, header), E_UNEXPECTED);
    // The 8 unpacked bytes are copied even though inflating fails; only bytes 8 to 31 must keep
    // their fill.
    EXPECT_EQ(std::memcmp(header, garbage.data(), 8), 0);
    for (int i = 8; i < 32; ++i)
        EXPECT_EQ(header[i], 0xEE) << i;
    CloseHandle(file);

    // A stream shorter than the header: the rest is zero.
    Bytes tiny = { 'C', 'W', 'S', 10, 12, 0, 0, 0 };
    const Bytes body = { 1, 2, 3, 4 };
    uLongf size = compressBound(4);
    Bytes packed(size);
    // The leading :: picks zlib's function and not the helper of the same name above.
    ASSERT_EQ(::compress(packed.data(), &size, body.data(), 4), Z_OK);
    tiny.insert(tiny.end(), packed.begin(), packed.begin() + size);
    const COrvanFilePath tinyPath = write("tiny.swf", tiny);
    file = CreateFile(
        tinyPath.GetFilePathString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(win32::IsValidHandle(file));
    // The buffer still holds 0xEE from the failed call, so the zeros at 12 and 31 must have been
    // written by this one.
    EXPECT_EQ(uncompressSWFFile(&file, header), S_OK);
    EXPECT_EQ(header[8], 1);
    EXPECT_EQ(header[11], 4);
    EXPECT_EQ(header[12], 0);
    EXPECT_EQ(header[31], 0);
    CloseHandle(file);
}

TEST(FlashBitsTest, GetNextBitWalksMostSignificantFirst)
{
    unsigned char data[] = { 0xA5, 0x80 };
    // The bit position counts from 1 to 8 and the byte index from 0. Eight reads use up 0xA5,
    // which is 10100101, and the ninth takes the top bit of 0x80, leaving byte 1 and bit 2.
    int bit = 1;
    int byte = 0;
    std::vector<int> bits;
    for (int i = 0; i < 9; ++i)
        bits.push_back(GetNextBit(data, bit, byte));
    EXPECT_EQ(bits, (std::vector<int> { 1, 0, 1, 0, 0, 1, 0, 1, 1 }));
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(bit, 2);
}

TEST(FlashBitsTest, FlashVideosAreNotRead)
{
    // The path does not exist, so the size cannot come from a file.
    const CSize size = CalculateSizeOfFLV(COrvanFilePath(CAtlString(L"/nonexistent/movie.flv")));
    EXPECT_EQ(size.cx, 300);
    EXPECT_EQ(size.cy, 225);
}
