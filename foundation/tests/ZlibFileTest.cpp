/*
 * Tests zlib compression on three levels: buffers in memory, whole files, and a wrapper that
 * inflates a file into a temporary copy. The file tests write inputs into a scratch folder, run
 * the code, then compare the bytes on disk. Expected bytes are built or checked with helpers such
 * as zlibCompress and zlibInflate, apart from the functions under test. Failure cases also look at
 * what is left behind: an existing target keeps its content, and entryCount shows that no partial
 * or temporary file stayed in the folder.
 */
#include "ZlibFile.h"

#include "CDecompressedFileWrapper.h"
#include "StreamTestSupport.h"

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>
#include <zlib.h>

class ZlibFileTest : public StreamScratchTest { };

TEST(ZlibBufferTest, CompressAndUncompressBuffers)
{
    // One repeated byte packs into very little: a deflate match covers at most 258 bytes, so 5000
    // need about 20 matches and fit in packed.
    const std::string text(5000, 'q');
    unsigned char packed[100];
    unsigned int packedLength = sizeof packed;
    ASSERT_EQ(
        zlib1_compress(packed, &packedLength, reinterpret_cast<const unsigned char*>(text.data()), 5000), 0);
    EXPECT_EQ(packed[0], 0x78); // a zlib header, no gzip framing
    unsigned char out[5000];
    // The length goes in as capacity and comes out as bytes written. Claiming 100 of the 5000
    // bytes makes the output too small, which zlib reports as -5 (Z_BUF_ERROR); the capacity must
    // be set again before the next call.
    unsigned int outLength = 100;
    EXPECT_EQ(zlib1_uncompress(out, &outLength, packed, packedLength), -5);
    outLength = sizeof out;
    EXPECT_EQ(zlib1_uncompress(out, &outLength, packed, packedLength), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), outLength), text);
}

TEST_F(ZlibFileTest, CompressFileThenDecompressFile)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += std::to_string(i * i) + ",";
    writeBytes(native("plain"), text);
    // The target already exists, so success here also means that old content is replaced.
    writeBytes(native("packed"), "old");
    EXPECT_EQ(compressFile(path("plain"), path("packed"), 9), 0);
    EXPECT_EQ(zlibInflate(readBytes(native("packed")), text.size()), text);

    unsigned int size = 0;
    EXPECT_TRUE(decompressFile(path("packed"), path("back"), size));
    // The size reported is that of the compressed input, not of the inflated text.
    EXPECT_EQ(size, readBytes(native("packed")).size());
    EXPECT_EQ(readBytes(native("back")), text);
    EXPECT_EQ(entryCount(), 3);
}

TEST_F(ZlibFileTest, CompressFileReportsFailureAndKeepsTheTarget)
{
    writeBytes(native("packed"), "old");
    EXPECT_NE(compressFile(path("missing"), path("packed"), 6), 0);
    EXPECT_EQ(readBytes(native("packed")), "old");

    // Deflate shrinks by little more than 1000 to 1 at best, so 200000 bytes still need over 190
    // and cannot fit under the limit of 100.
    writeBytes(native("plain"), std::string(200000, 'x'));
    {
        FileSizeLimit full(100); // the compressed copy does not fit
        EXPECT_NE(compressFile(path("plain"), path("packed"), 6), 0);
    }
    EXPECT_EQ(readBytes(native("packed")), "old");
    // A regular file stands where the target's folder should be, so the target cannot be created.
    writeBytes(native("dir-parent"), "x");
    EXPECT_NE(compressFile(path("plain"), path("dir-parent/packed"), 6), 0);
    EXPECT_EQ(entryCount(), 3);
}

TEST_F(ZlibFileTest, DecompressRefusesWhatIsNotOneZlibStream)
{
    // Cutting 5 bytes removes the 4-byte Adler-32 checksum and the last byte of deflate data. The
    // gzip prefix needs its explicit length of 4, because it ends in a NUL that would otherwise
    // end the string early.
    const std::string packed = zlibCompress(std::string(1000, 'a'));
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "plain text", "just some text, not compressed" },
        { "empty file", "" },
        { "truncated stream", packed.substr(0, packed.size() - 5) },
        { "gzip framing", std::string("\x1f\x8b\x08\x00", 4) + packed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(native("in"), c.bytes);
        // Starting at 99 shows that size is set on failure too: to the input's length if it could
        // be read, to 0 if it is missing.
        unsigned int size = 99;
        EXPECT_FALSE(decompressFile(path("in"), path("out"), size));
        EXPECT_EQ(size, c.bytes.size());
        EXPECT_FALSE(exists(native("out")));
    }
    unsigned int size = 99;
    EXPECT_FALSE(decompressFile(path("missing"), path("out"), size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(ZlibFileTest, HighRatioInflatesByDoublingUpToTheCap)
{
    const std::string text(3u << 20, 'z'); // some thousand times the compressed size
    writeBytes(native("in"), zlibCompress(text));
    unsigned int size = 0;
    EXPECT_TRUE(decompressFile(path("in"), path("out"), size));
    EXPECT_EQ(readBytes(native("out")), text);

    // Exactly at the cap still fits; one byte over fails cleanly.
    EXPECT_TRUE(decompressFile(path("in"), path("exact"), size, 3u << 20));
    // Overwrites the good result, so that a target left alone can be told from one written again.
    // The cap below is 3145727, one less than the 3145728 bytes the stream holds.
    writeBytes(native("exact"), "old");
    EXPECT_FALSE(decompressFile(path("in"), path("exact"), size, (3u << 20) - 1));
    EXPECT_EQ(readBytes(native("exact")), "old");
}

TEST_F(ZlibFileTest, WrapperInflatesIntoATemporaryCopy)
{
    writeBytes(native("page.z"), zlibCompress("<page/>"));
    writeBytes(native("page.xml"), "<page/>");
    // Declared outside the block because the path is needed after the wrapper is destroyed, to see
    // that its copy went with it.
    std::string expanded;
    {
        CDecompressedFileWrapper wrapper(path("page.z"));
        EXPECT_TRUE(wrapper.IsCompressed());
        expanded = CAtlStringA(wrapper.GetFileName().GetString()).GetString();
        EXPECT_NE(expanded, native("page.z"));
        EXPECT_EQ(expanded.substr(expanded.size() - 7), ".expand");
        EXPECT_EQ(readBytes(expanded), "<page/>");

        CDecompressedFileWrapper plain(path("page.xml"));
        EXPECT_FALSE(plain.IsCompressed());
        EXPECT_STREQ(plain.GetFileName().GetString(), path("page.xml").GetFilePathString().GetString());
    }
    EXPECT_FALSE(exists(expanded));
    EXPECT_EQ(entryCount(), 2);
}

// Every zlib stream inflates, whatever its level and window; nothing else
// is taken for one, whatever its first bytes.
TEST_F(ZlibFileTest, WrapperTellsZlibStreamsByTheirHeader)
{
    const std::string text = "<page>" + std::string(3000, 'w') + "</page>";
    const auto deflated = [&](int level, int windowBits) {
        z_stream zs {};
        deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives room for the worst case, so one deflate call with Z_FINISH completes
        // the stream; the string is then cut to the bytes produced.
        std::string out(deflateBound(&zs, uLong(text.size())), '\0');
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        zs.avail_in = uInt(text.size());
        zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
        zs.avail_out = uInt(out.size());
        deflate(&zs, Z_FINISH);
        out.resize(zs.total_out);
        deflateEnd(&zs);
        return out;
    };
    // A zlib header has 8 in the low four bits of its first byte, and its two bytes, read
    // big-endian, are a multiple of 31. 0x7801 is 30721 = 31 * 991 and passes; 0x7800 is 30720 and
    // fails. A 512-byte window starts with 0x18 instead of 0x78, so comparing with 0x78 alone
    // would miss it. Negative window bits leave the header out.
    const struct {
        const char* name;
        std::string bytes;
        bool compressed;
    } cases[] = {
        { "level 1", deflated(1, 15), true },
        { "level 9", deflated(9, 15), true },
        { "window of 512 bytes", deflated(6, 9), true },
        { "XML", text, false },
        { "XML after a byte order mark", "\xEF\xBB\xBF" + text, false },
        { "deflate method, failing header check", "\x78\x00" + text, false },
        { "raw deflate data", deflated(6, -15), false },
        { "one byte", "\x78", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(native("page"), c.bytes);
        CDecompressedFileWrapper wrapper(path("page"));
        EXPECT_EQ(wrapper.IsCompressed(), c.compressed);
        if (c.compressed)
            EXPECT_EQ(readBytes(CAtlStringA(wrapper.GetFileName().GetString()).GetString()), text);
        else
            EXPECT_STREQ(wrapper.GetFileName().GetString(), path("page").GetFilePathString().GetString());
    }
}

// Pages are opened on several threads at once: each wrapper must read its own
// inflated copy, never one another thread is filling or has removed.
TEST_F(ZlibFileTest, WrappersOnManyThreadsEachReadTheirOwnCopy)
{
    constexpr int kThreads = 16;
    constexpr int kRounds = 25;
    // Every page is written before a thread starts and has its own number and letter, so reading
    // another page's copy shows up as a mismatch.
    for (int t = 0; t < kThreads; ++t)
        writeBytes(native("page" + std::to_string(t)),
            zlibCompress("<page thread=\"" + std::to_string(t) + "\">" + std::string(2000, char('a' + t))
                + "</page>"));
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it; the rest is captured by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            const COrvanFilePath page = path("page" + std::to_string(t));
            const std::string expected = "<page thread=\"" + std::to_string(t) + "\">"
                + std::string(2000, char('a' + t)) + "</page>";
            for (int round = 0; round < kRounds; ++round) {
                CDecompressedFileWrapper wrapper(page);
                // The wrapper must stay alive until the copy is read, since destroying it removes
                // the file.
                const std::string name = CAtlStringA(wrapper.GetFileName().GetString()).GetString();
                if (!wrapper.IsCompressed() || readBytes(name) != expected)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
