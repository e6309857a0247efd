/*
 * Checks the bytes, positions and result codes of a file stream that writes padded blocks and
 * patches earlier records, and of a CRC-32 that can be computed from memory or from such a stream.
 * A stream is created, opened for reading or writing, used, and then closed or discarded; written
 * bytes reach the target file only on closing. The tests compare whole files byte by byte, in a
 * temporary folder made anew for each test. The last test joins both classes: it writes a body,
 * checksums it through the stream and stores the result in front of it.
 */
#include "CGalleryCRC.h"
#include "CGallerySerializationStream.h"
#include "COrvanFilePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

struct StreamDeleter {
    // DeleteInstance takes the address of a pointer, and here that is the parameter, a local copy.
    // A stream still open for writing is closed by this and so replaces its file; call Discard
    // first to give the bytes up.
    void operator()(CGallerySerializationStream* p) const { CGallerySerializationStream::DeleteInstance(&p); }
};
using StreamPtr = std::unique_ptr<CGallerySerializationStream, StreamDeleter>;

StreamPtr newStream()
{
    CGallerySerializationStream* stream = nullptr;
    // The ASSERT macros need a function returning void, so a failure is only recorded here and the
    // caller goes on with what it got.
    EXPECT_EQ(CGallerySerializationStream::CreateInstance(&stream), S_OK);
    return StreamPtr(stream);
}

class GalleryStream : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    static COrvanFilePath filePath(const QString& name) { return COrvanFilePath(CAtlString(name)); }

    static QByteArray contents(const QString& file)
    {
        QFile in(file);
        // The marker text keeps a file that cannot be opened apart from an empty one.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
    static void writeFile(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but
        // continues.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    // Hidden and system entries are included so that a working file left behind by a write would
    // show up.
    QStringList entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

TEST_F(GalleryStream, PadsEveryBlockToFourBytes)
{
    struct Case {
        unsigned long length;
        int fileSize;
    };
    // A length that is already a multiple of four gets no padding; 5 bytes get three zeros and
    // take 8.
    const Case cases[] = { { 1, 4 }, { 4, 4 }, { 5, 8 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        StreamPtr stream = newStream();
        ASSERT_EQ(stream->Open(filePath(path("pad")), true), S_OK);
        // The data is 0xFF so that the zero bytes of the padding can be told from it.
        const std::vector<unsigned char> ones(c.length, 0xFF);
        EXPECT_EQ(stream->Write(ones.data(), c.length), S_OK);
        // The position counts the padding too, so the next block starts on a multiple of four.
        EXPECT_EQ(stream->GetPosition(), static_cast<unsigned long>(c.fileSize));
        EXPECT_EQ(stream->Close(), S_OK);
        QByteArray expected(static_cast<int>(c.length), '\xFF');
        expected.append(QByteArray(c.fileSize - static_cast<int>(c.length), '\0'));
        EXPECT_EQ(contents(path("pad")), expected);
    }
}

TEST_F(GalleryStream, PatchesAndLinksRecords)
{
    StreamPtr stream = newStream();
    // The folder is made on the way.
    const QString file = path("cache/nested/manifest.bin");
    ASSERT_EQ(stream->Open(filePath(file), true), S_OK);

    // These eight bytes put the record at offset 8 rather than 0, so a patch that forgot to add
    // the record's offset would land in the wrong place.
    const unsigned char prefix[8] = { 'h', 'e', 'a', 'd', 'e', 'r', '!', '!' };
    ASSERT_EQ(stream->Write(prefix, 8), S_OK);
    const unsigned long record = stream->GetPosition();
    // The fill shows which fields were patched: bytes 8 to 15 of the record are never written
    // again and must still be 0xAA at the end.
    const std::vector<unsigned char> image(32, 0xAA);
    ASSERT_EQ(stream->Write(image.data(), 32), S_OK);
    ASSERT_EQ(stream->GetPosition(), 40u);

    // A patch lands at record + field and the position returns.
    EXPECT_EQ(stream->Serialize(record, 16, 0x0102030405060708ul), S_OK);
    // The patch went to 8 + 16 = 24, yet the position is back at the end, where the next append
    // belongs.
    EXPECT_EQ(stream->GetPosition(), 40u);
    // Append and link: the field gets the end, the string goes there.
    EXPECT_EQ(stream->Serialize(record, 0, L"ab"), S_OK);
    // The string takes three characters of four bytes, the terminator included: 40 + 12 = 52. This
    // relies on a four-byte wchar_t.
    EXPECT_EQ(stream->GetPosition(), 52u);
    const unsigned char tail[3] = { 1, 2, 3 };
    // The field at 8 + 24 = 32 gets 52, the offset where the bytes start; the three bytes are
    // padded to four, which moves the end to 56.
    EXPECT_EQ(stream->Serialize(record, 24, tail, 3), S_OK);
    EXPECT_EQ(stream->GetLength(), 56u);
    EXPECT_EQ(stream->GetPosition(), 56u);
    EXPECT_EQ(stream->Write(7ul), S_OK);
    EXPECT_EQ(stream->Close(), S_OK);

    QByteArray expected("header!!", 8);
    // Numbers are stored as eight bytes, lowest byte first, so offset 40 reads 28 00 and so on,
    // and 52 reads 34 00. The links are offsets from the start of the file, not from the record.
    expected += QByteArray::fromHex("2800000000000000" // field 0: the string at 40
                                    "aaaaaaaaaaaaaaaa"
                                    "0807060504030201" // field 16: the patch
                                    "3400000000000000" // field 24: the bytes at 52
                                    "61000000"
                                    "62000000"
                                    "00000000"
                                    "01020300"
                                    "0700000000000000");
    EXPECT_EQ(contents(file).toHex(), expected.toHex());
}

TEST_F(GalleryStream, ReadsExactlyOrShort)
{
    writeFile(path("data"), "0123456789");
    StreamPtr stream = newStream();
    // A missing file gives S_FALSE, which is a success code, so a caller testing only with FAILED
    // would take the stream for open.
    EXPECT_EQ(stream->Open(filePath(path("absent")), false), S_FALSE);
    ASSERT_EQ(stream->Open(filePath(path("data")), false), S_OK);
    EXPECT_EQ(stream->GetLength(), 10u);

    char buffer[16] = {};
    // Starts at a value no read here can produce, so the zero after the empty read must have been
    // written by the call.
    unsigned long read = 99;
    EXPECT_EQ(stream->Read(buffer, 4, nullptr, true), E_INVALIDARG);
    EXPECT_EQ(stream->Read(buffer, 0, &read, true), S_OK);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(stream->Read(buffer, 4, &read, true), S_OK);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(stream->GetPosition(), 4u);

    // Two of the ten bytes are left after offset 8. With the last argument false a short read is
    // S_OK; with true it is E_FAIL, but the two bytes and their count are still delivered.
    EXPECT_EQ(stream->Seek(8), S_OK);
    EXPECT_EQ(stream->Read(buffer, 4, &read, false), S_OK);
    EXPECT_EQ(read, 2u);
    // The short read has moved the position, so the same spot must be sought again.
    EXPECT_EQ(stream->Seek(8), S_OK);
    EXPECT_EQ(stream->Read(buffer, 4, &read, true), E_FAIL);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");

    // A read stream takes no writes.
    EXPECT_TRUE(FAILED(stream->Write("x", 1)));
    // The arguments are judged before the mode: null with a length is E_INVALIDARG, and null with
    // length zero is S_OK even on a read stream.
    EXPECT_EQ(stream->Write(nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(stream->Write(nullptr, 0), S_OK);
    EXPECT_EQ(stream->Close(), S_OK);
    EXPECT_EQ(stream->Read(buffer, 1, &read, false), E_FAIL);
    EXPECT_EQ(contents(path("data")), QByteArray("0123456789"));
}

TEST_F(GalleryStream, OnlyCloseReplacesTheOldFile)
{
    const QString file = path("cache.bin");
    writeFile(file, "old cache");
    {
        StreamPtr stream = newStream();
        ASSERT_EQ(stream->Open(filePath(file), true), S_OK);
        ASSERT_EQ(stream->Write("new bytes", 9), S_OK);
        // Until Close the target keeps its old bytes, so a reader never meets a half-written file.
        EXPECT_EQ(contents(file), QByteArray("old cache"));
        EXPECT_EQ(stream->Discard(), S_OK);
        EXPECT_EQ(contents(file), QByteArray("old cache"));
        EXPECT_EQ(entries(), QStringList { "cache.bin" });

        // Reopened, written and closed: the new bytes are in place.
        ASSERT_EQ(stream->Open(filePath(file), true), S_OK);
        // Four bytes need no padding, so the file can be compared with the bare text.
        ASSERT_EQ(stream->Write("new!", 4), S_OK);
        EXPECT_EQ(stream->Close(), S_OK);
        EXPECT_EQ(contents(file), QByteArray("new!"));
        EXPECT_EQ(entries(), QStringList { "cache.bin" });

        // Deleting an open stream closes it like Close.
        ASSERT_EQ(stream->Open(filePath(file), true), S_OK);
        ASSERT_EQ(stream->Write("last", 4), S_OK);
    }
    // The stream was deleted at the end of the block above without a Close, and its bytes are in
    // place all the same.
    EXPECT_EQ(contents(file), QByteArray("last"));
    EXPECT_EQ(entries(), QStringList { "cache.bin" });
}

TEST_F(GalleryStream, OpenFailsWhereNothingCanBeWritten)
{
    writeFile(path("plain"), "x");
    StreamPtr stream = newStream();
    // A file stands where the folder should be.
    EXPECT_EQ(stream->Open(filePath(path("plain/cache.bin")), true), E_FAIL);
    // Nothing of that name exists yet, hence S_FALSE; once the folder is made, opening it for
    // writing is E_FAIL.
    EXPECT_EQ(stream->Open(filePath(path("folder")), false), S_FALSE);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    EXPECT_EQ(stream->Open(filePath(path("folder")), true), E_FAIL);
    // After a failed open the stream counts as closed: position and length are zero and Close has
    // nothing to do.
    EXPECT_EQ(stream->GetPosition(), 0u);
    EXPECT_EQ(stream->GetLength(), 0u);
    EXPECT_EQ(stream->Close(), S_OK);

    // CreateInstance refuses a pointer that is already set. The stream stays owned by the smart
    // pointer; this is only a copy of its address.
    CGallerySerializationStream* existing = stream.get();
    EXPECT_EQ(CGallerySerializationStream::CreateInstance(&existing), E_INVALIDARG);
    EXPECT_EQ(CGallerySerializationStream::CreateInstance(nullptr), E_INVALIDARG);
}

// Checksum.

struct CrcDeleter {
    void operator()(CGalleryCRC* p) const { CGalleryCRC::DeleteInstance(&p); }
};

std::unique_ptr<CGalleryCRC, CrcDeleter> newCrc()
{
    CGalleryCRC* crc = nullptr;
    EXPECT_EQ(CGalleryCRC::CreateInstance(&crc), S_OK);
    return std::unique_ptr<CGalleryCRC, CrcDeleter>(crc);
}

// The array also holds the terminating zero, so the tests pass the length 9 and not its size.
const unsigned char kCheck[] = "123456789";
// The published check value of CRC-32 for the nine digits.
constexpr uint32_t kCheckCrc = 0xCBF43926u;

TEST_F(GalleryStream, CrcIsTheStandardCrc32)
{
    auto crc = newCrc();
    EXPECT_EQ(crc->GetChecksum(), 0u);
    crc->Add(kCheck, 9);
    EXPECT_EQ(crc->GetChecksum(), kCheckCrc);

    // Without the reset the digits would be added to the earlier sum. Pieces of 4 and 5 bytes must
    // give the same sum as one of 9.
    crc->Initialize();
    crc->Add(kCheck, 4);
    crc->Add(kCheck + 4, 5);
    EXPECT_EQ(crc->GetChecksum(), kCheckCrc);

    // Over the stream from its position, in several pieces, and back there.
    QByteArray bytes(9000, 'z');
    // The digits fill the last nine of the 9000 bytes, so a checksum started at 8991 covers them
    // alone and must equal the known value.
    bytes.replace(8991, 9, reinterpret_cast<const char*>(kCheck));
    writeFile(path("check"), bytes);
    StreamPtr stream = newStream();
    ASSERT_EQ(stream->Open(filePath(path("check")), false), S_OK);
    ASSERT_EQ(stream->Seek(8991), S_OK);
    crc->Initialize();
    EXPECT_EQ(crc->Add(stream.get()), S_OK);
    EXPECT_EQ(crc->GetChecksum(), kCheckCrc);
    EXPECT_EQ(stream->GetPosition(), 8991u);

    auto whole = newCrc();
    // The stream is back at 8991 after the checksum, so it has to be moved to cover the whole
    // file.
    ASSERT_EQ(stream->Seek(0), S_OK);
    EXPECT_EQ(whole->Add(stream.get()), S_OK);
    auto direct = newCrc();
    direct->Add(reinterpret_cast<const unsigned char*>(bytes.constData()), 9000);
    EXPECT_EQ(whole->GetChecksum(), direct->GetChecksum());

    // At the end nothing is added.
    ASSERT_EQ(stream->Seek(9000), S_OK);
    crc->Initialize();
    EXPECT_EQ(crc->Add(stream.get()), S_OK);
    EXPECT_EQ(crc->GetChecksum(), 0u);
    EXPECT_EQ(stream->GetPosition(), 9000u);
    EXPECT_EQ(crc->Add(static_cast<CGallerySerializationStream*>(nullptr)), E_INVALIDARG);
}

TEST_F(GalleryStream, CrcOfTheBodyBeingWritten)
{
    // The cache's way: write the body, checksum it from the stream, store
    // the checksum in the header, go on at the end.
    StreamPtr stream = newStream();
    const QString file = path("cache.bin");
    ASSERT_EQ(stream->Open(filePath(file), true), S_OK);
    // Eight zero bytes hold the place of the checksum, so the body starts at offset 8.
    ASSERT_EQ(stream->Write(0ul), S_OK);
    ASSERT_EQ(stream->Write(kCheck, 9), S_OK);
    ASSERT_EQ(stream->Seek(8), S_OK);
    auto crc = newCrc();
    // Covers offsets 8 to 20: the nine digits and their three padding bytes. The sum therefore
    // differs from the one for the digits alone.
    ASSERT_EQ(crc->Add(stream.get()), S_OK);
    ASSERT_EQ(stream->Serialize(0, 0, crc->GetChecksum()), S_OK);
    // Both the checksum and the patch leave the position at 8; without this seek the next write
    // would overwrite the body.
    ASSERT_EQ(stream->Seek(stream->GetLength()), S_OK);
    ASSERT_EQ(stream->Write("!", 1), S_OK);
    ASSERT_EQ(stream->Close(), S_OK);

    const QByteArray bytes = contents(file);
    // 8 for the header, 12 for the padded body and 4 for the padded "!".
    ASSERT_EQ(bytes.size(), 24);
    auto check = newCrc();
    check->Add(reinterpret_cast<const unsigned char*>(bytes.constData()) + 8, 12);
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.constData(), 8);
    EXPECT_EQ(stored, check->GetChecksum());
    // The explicit length is needed because the expected text contains zero bytes.
    EXPECT_EQ(bytes.mid(20), QByteArray("!\0\0\0", 4));
}

} // namespace
