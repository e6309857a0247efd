/*
 * Checks the IStream objects that CStreamFactory hands out (a growing memory buffer, a readable
 * file, a writable file and a zlib-compressed file), plus two XML writers, against real files. The
 * file tests work in a scratch folder, compare the bytes on disk with what was sent, and count
 * directory entries to catch leftover temporary files. Reads are checked for positions and
 * end-of-data results. The save tests keep one rule: the target changes at a successful Commit,
 * while a release, a discard or a failure leaves the old content. The last tests repeat that rule
 * under folder permissions that decide whether the file is replaced or written in place.
 */
#include "CComPtr.h"
#include "COrvanDirectoryPath.h"
#include "CStreamFactory.h"
#include "CWriteableBufferStream.h"
#include "IORVANXMLWriter.h"
#include "OtherUser.h"
#include "StreamTestSupport.h"
#include "Win32File.h"

#include <csignal>
#include <functional>
#include <gmock/gmock.h>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Takes the length from size(), so NUL bytes inside the text are sent too. Without a third
// argument the stream gets a null count pointer.
HRESULT writeText(IStream* stream, const std::string& text, unsigned int* written = nullptr)
{
    return stream->Write(text.data(), static_cast<unsigned int>(text.size()), written);
}

// A stream that records what it is given, for CopyTo.
class RecordingStream : public IStream {
public:
    // The reference counting is a dummy: the object lives on the test's stack, so a Release by the
    // stream under test must not delete it.
    HRESULT QueryInterface(const _GUID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(void*, unsigned int, unsigned int*) override { return E_NOTIMPL; }
    HRESULT Write(const void* data, unsigned int count, unsigned int* written) override
    {
        // The size is recorded before the failure check, so a refused write still appears in
        // chunks while its data stays out of bytes.
        chunks.push_back(count);
        if (failAfter >= 0 && static_cast<int>(chunks.size()) > failAfter)
            return E_FAIL;
        bytes.append(static_cast<const char*>(data), count);
        *written = count;
        return S_OK;
    }
    HRESULT Seek(_LARGE_INTEGER, unsigned int, _ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(_ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, _ULARGE_INTEGER, _ULARGE_INTEGER*, _ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    HRESULT Commit(unsigned int) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(_ULARGE_INTEGER, _ULARGE_INTEGER, unsigned int) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(_ULARGE_INTEGER, _ULARGE_INTEGER, unsigned int) override { return E_NOTIMPL; }
    HRESULT Stat(tagSTATSTG*, unsigned int) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

    std::string bytes;
    std::vector<unsigned int> chunks;
    // How many writes succeed before the rest fail; a negative number turns failing off. With 0
    // the first write makes chunks.size() 1, which is above 0, and is refused.
    int failAfter = -1;
};

} // namespace

// ---- memory stream ----

TEST(BufferStreamTest, GrowsByDoubling)
{
    IStreamOnBuffer* raw = nullptr;
    CStreamFactory::CreateWritableBufferStream(&raw);
    CComPtr<IStreamOnBuffer> stream;
    // The factory's pointer already carries one reference. Attach takes it over without adding
    // another, so the smart pointer's release is the final one.
    stream.Attach(raw);
    // GetCapacity is called through the concrete class; this pointer owns nothing and is valid
    // while stream holds its reference.
    auto* buffer = static_cast<CWriteableBufferStream*>(raw);
    unsigned int written = 0;
    EXPECT_EQ(writeText(stream, std::string(10, 'a'), &written), S_OK);
    EXPECT_EQ(written, 10u);
    // Doubling an empty buffer gives 0, too little for 10 bytes, so the capacity becomes the
    // needed size plus 4000: 10 + 4000 = 4010.
    EXPECT_EQ(buffer->GetCapacity(), 4010u);
    EXPECT_EQ(writeText(stream, std::string(4000, 'b')), S_OK);
    // 10 + 4000 bytes fill the 4010 exactly, and an exact fit must not grow the buffer.
    EXPECT_EQ(buffer->GetCapacity(), 4010u);
    EXPECT_EQ(writeText(stream, "c"), S_OK);
    // Byte 4011 is the first that does not fit, and the doubled 8020 has room for it.
    EXPECT_EQ(buffer->GetCapacity(), 8020u);
    // A write larger than the doubled buffer gets what it needs and 4000.
    EXPECT_EQ(writeText(stream, std::string(20000, 'd')), S_OK);
    // 4011 + 20000 = 24011 bytes are needed and doubling gives just 16040, so the capacity is
    // 24011 + 4000 = 28011.
    EXPECT_EQ(buffer->GetCapacity(), 28011u);
    EXPECT_EQ(stream->GetSize(), 24011u);

    // Many small writes move the buffer only a few times.
    std::string expected = std::string(10, 'a') + std::string(4000, 'b') + "c" + std::string(20000, 'd');
    int growths = 0;
    for (int i = 0; i < 100000; ++i) {
        const unsigned int before = buffer->GetCapacity();
        const std::string piece = std::to_string(i) + ",";
        ASSERT_EQ(writeText(stream, piece), S_OK);
        expected += piece;
        growths += buffer->GetCapacity() != before;
    }
    // The loop adds 588890 bytes to the 24011 already there, 612901 in all. Doubling from 28011
    // passes that at the fifth step (896352), so 6 leaves one to spare; growth by a fixed 4000
    // would need well over a hundred moves.
    EXPECT_LE(growths, 6);
    ASSERT_EQ(stream->GetSize(), expected.size());

    // Detaching hands the memory to the caller and leaves the stream empty with no capacity. The
    // pointer carries no length, so the length is taken from expected.
    const boost::shared_ptr<unsigned char> bytes = stream->DetachBufferPointer();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.get()), expected.size()), expected);
    EXPECT_EQ(stream->GetSize(), 0u);
    EXPECT_EQ(buffer->GetCapacity(), 0u);
}

TEST(BufferStreamTest, DetachAsStringStopsAtFirstNul)
{
    IStreamOnBuffer* stream = nullptr;
    CStreamFactory::CreateWritableBufferStream(&stream);
    // The explicit count of 5 stores the NUL and the two letters behind it; a C string reader
    // stops after "ab".
    EXPECT_EQ(stream->Write("ab\0cd", 5, nullptr), S_OK);
    EXPECT_STREQ(stream->DetachBufferAsString(), "ab");
    // The first call has taken the bytes away, so the second finds an empty stream and must still
    // return a readable string, not null.
    EXPECT_STREQ(stream->DetachBufferAsString(), "");
    stream->Release();
}

TEST(BufferStreamTest, AnswersOnlyUnknownAndStream)
{
    IStreamOnBuffer* stream = nullptr;
    CStreamFactory::CreateWritableBufferStream(&stream);
    void* out = nullptr;
    EXPECT_EQ(stream->QueryInterface(IID_IStream, &out), S_OK);
    EXPECT_EQ(out, static_cast<IStream*>(stream));
    // A successful QueryInterface adds a reference for the caller, so this Release goes from 2
    // back to 1 and does not destroy the stream.
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(stream->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(stream->Release(), 1u);
    const _GUID other = { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
    // Starts from a non-null value, so the check below proves that a refused query clears the
    // output pointer.
    out = stream;
    EXPECT_EQ(stream->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    _ULARGE_INTEGER position;
    EXPECT_EQ(stream->Seek(MakeLargeInteger(0), 0, &position), E_NOTIMPL);
    // Reaching 0 here shows that the refused query above added no reference.
    EXPECT_EQ(stream->Release(), 0u);
}

// ---- readable file stream ----

class ReadableStreamTest : public StreamScratchTest {
protected:
    // The base is set up before its native() and path() are used. The content is 100 bytes of
    // repeating digits, so the byte at position p is '0' + p % 10, which lets a single byte reveal
    // where a read started.
    void SetUp() override
    {
        StreamScratchTest::SetUp();
        for (int i = 0; i < 100; ++i)
            m_content += static_cast<char>('0' + i % 10);
        writeBytes(native("data"), m_content);
        m_stream = CStreamFactory::CreateReadableStreamOnFile(path("data"));
        ASSERT_TRUE(m_stream != nullptr);
    }
    std::string m_content;
    CComPtr<IStream> m_stream;
};

TEST_F(ReadableStreamTest, ReadsAndReportsTheEnd)
{
    char buffer[64];
    unsigned int read = 0;
    EXPECT_EQ(m_stream->Read(buffer, 60, &read), S_OK);
    EXPECT_EQ(std::string(buffer, read), m_content.substr(0, 60));
    // 60 bytes are asked for and 40 are left. A short read still counts as S_OK; S_FALSE comes
    // when a read delivers nothing at all.
    EXPECT_EQ(m_stream->Read(buffer, 60, &read), S_OK);
    EXPECT_EQ(read, 40u);
    EXPECT_EQ(m_stream->Read(buffer, 60, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    // Both the buffer and the count pointer are required for reading, unlike the count pointer of
    // a write, which may be null.
    EXPECT_EQ(m_stream->Read(nullptr, 1, &read), E_FAIL);
    EXPECT_EQ(m_stream->Read(buffer, 1, nullptr), E_FAIL);
    EXPECT_EQ(m_stream->Write("x", 1, nullptr), E_NOTIMPL);
}

TEST_F(ReadableStreamTest, SeekOrigins)
{
    // One seek made from a known start. The last field is the expected new position for a seek
    // that succeeds, and in every case it tells what the next read finds: below 100 a byte, from
    // 100 on the end of the data.
    struct Case {
        LONGLONG start;
        LONGLONG offset;
        unsigned int origin;
        HRESULT result;
        LONGLONG position; // where a following read starts
    };
    // Origin 0 counts from the start, 1 from the current position and 2 backwards from the end, so
    // offset 10 with origin 2 gives 100 - 10 = 90 and offset -10 would give 110, past the end. A
    // target outside 0 to 100 is refused and the next read finds no data, written here as 101. An
    // unknown origin is refused too, but leaves the position at 30.
    const Case cases[] = {
        { 0, 10, 2, S_OK, 90 },
        { 0, 30, 0, S_OK, 30 },
        { 30, 5, 1, S_OK, 35 },
        { 30, -5, 1, S_OK, 25 },
        { 0, 0, 2, S_OK, 100 },
        { 0, 100, 0, S_OK, 100 },
        { 0, -10, 2, STG_E_INVALIDFUNCTION, 101 },
        { 0, 101, 0, STG_E_INVALIDFUNCTION, 101 },
        { 0, -1, 0, STG_E_INVALIDFUNCTION, 101 },
        { 30, 0, 3, STG_E_INVALIDFUNCTION, 30 },
        // Offsets whose sum does not fit in 64 bits.
        { 30, INT64_MAX, 1, STG_E_INVALIDFUNCTION, 101 },
        { 0, INT64_MIN, 2, STG_E_INVALIDFUNCTION, 101 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from origin " << c.origin);
        // Seeking to an absolute position also brings the stream back into use after a case whose
        // seek was refused.
        ASSERT_EQ(m_stream->Seek(MakeLargeInteger(c.start), 0, nullptr), S_OK);
        _ULARGE_INTEGER position;
        // A value that no case expects, so a successful seek must really have stored its result.
        position.QuadPart = 777;
        EXPECT_EQ(m_stream->Seek(MakeLargeInteger(c.offset), c.origin, &position), c.result);
        if (c.result == S_OK) {
            EXPECT_EQ(position.QuadPart, static_cast<ULONGLONG>(c.position));
        }
        char byte;
        unsigned int read = 0;
        const HRESULT readResult = m_stream->Read(&byte, 1, &read);
        if (c.position < 100) {
            EXPECT_EQ(readResult, S_OK);
            EXPECT_EQ(byte, m_content[static_cast<size_t>(c.position)]);
        } else {
            EXPECT_EQ(readResult, S_FALSE);
            EXPECT_EQ(read, 0u);
        }
    }
}

TEST_F(ReadableStreamTest, CopyToInChunksWithoutMovingThePosition)
{
    // The pattern repeats every 256 bytes, and the 20000-byte chunks seen below are not a multiple
    // of that, so a chunk copied twice or from the wrong place would not match.
    std::string big;
    for (int i = 0; i < 50000; ++i)
        big += static_cast<char>(i * 7);
    writeBytes(native("big"), big);
    // The second argument is the starting position, so the copy covers bytes 100 to 45099 of the
    // 50000.
    CComPtr<IStream> stream = CStreamFactory::CreateReadableStreamOnFile(path("big"), MakeLargeInteger(100));
    ASSERT_TRUE(stream != nullptr);
    RecordingStream target;
    _ULARGE_INTEGER written;
    written.QuadPart = 0;
    EXPECT_EQ(stream->CopyTo(&target, MakeULargeInteger(45000), nullptr, &written), S_OK);
    EXPECT_EQ(written.QuadPart, 45000u);
    // 45000 bytes are passed on as two full chunks of 20000 and a remainder of 5000.
    EXPECT_THAT(target.chunks, testing::ElementsAre(20000u, 20000u, 5000u));
    EXPECT_EQ(target.bytes, big.substr(100, 45000));
    char byte;
    unsigned int read;
    // The copy read as far as byte 45100, yet this read gets byte 100: CopyTo has to restore the
    // position it started from.
    EXPECT_EQ(stream->Read(&byte, 1, &read), S_OK);
    EXPECT_EQ(byte, big[100]);

    RecordingStream beyond;
    // After the read above 49899 bytes remain, fewer than the 60000 asked for. That is reported as
    // a failure rather than as a shorter copy.
    EXPECT_EQ(stream->CopyTo(&beyond, MakeULargeInteger(60000), nullptr, nullptr), E_FAIL);
    RecordingStream nothing;
    // Copying zero bytes succeeds without calling the target's Write. Both count pointers may be
    // null.
    EXPECT_EQ(stream->CopyTo(&nothing, MakeULargeInteger(0), nullptr, nullptr), S_OK);
    EXPECT_TRUE(nothing.chunks.empty());
}

TEST_F(ReadableStreamTest, CopyToReportsATargetThatFailed)
{
    RecordingStream target;
    // The target refuses its first chunk. The source holds 100 bytes and 50 are asked for, so the
    // failure can only come from the target.
    target.failAfter = 0;
    _ULARGE_INTEGER written;
    // A marker value: when the copy fails, the caller's counter must be left untouched.
    written.QuadPart = 12345;
    EXPECT_EQ(m_stream->CopyTo(&target, MakeULargeInteger(50), nullptr, &written), E_FAIL);
    EXPECT_EQ(written.QuadPart, 12345u);
}

TEST_F(ReadableStreamTest, StatCloneAndMissingFile)
{
    tagSTATSTG stat;
    EXPECT_EQ(m_stream->Stat(&stat, 0), S_OK);
    EXPECT_EQ(stat.type, 2u);
    EXPECT_EQ(stat.cbSize.QuadPart, 100u);
    ASSERT_NE(stat.pwcsName, nullptr);
    EXPECT_EQ(stat.pwcsName[0], L'\0');
    // With flag 0 Stat allocates the name, even an empty one, and the caller has to free it. Flag
    // 1 asks for no name, and the pointer comes back null.
    CoTaskMemFree(stat.pwcsName);
    EXPECT_EQ(m_stream->Stat(&stat, 1), S_OK);
    EXPECT_EQ(stat.pwcsName, nullptr);

    // Moves away from the start first, so the clone's read shows that a clone takes over the
    // current position.
    ASSERT_EQ(m_stream->Seek(MakeLargeInteger(42), 0, nullptr), S_OK);
    IStream* clone = nullptr;
    ASSERT_EQ(m_stream->Clone(&clone), S_OK);
    char byte;
    unsigned int read;
    EXPECT_EQ(clone->Read(&byte, 1, &read), S_OK);
    EXPECT_EQ(byte, m_content[42]);
    clone->Release();

    // The file factories report failure by returning a null pointer, so callers have no error code
    // to look at.
    EXPECT_TRUE(CStreamFactory::CreateReadableStreamOnFile(path("missing")) == nullptr);
}

TEST_F(ReadableStreamTest, FifoIsNotOpened)
{
    // Opening a FIFO for reading would wait for a writer for ever.
    ASSERT_EQ(::mkfifo(native("pipe").c_str(), 0644), 0);
    EXPECT_TRUE(CStreamFactory::CreateReadableStreamOnFile(path("pipe")) == nullptr);
}

// ---- writable file stream ----

class WritableStreamTest : public StreamScratchTest { };

TEST_F(WritableStreamTest, WritesSeeksAndReadsBack)
{
    {
        CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(path("out"));
        ASSERT_TRUE(stream != nullptr);
        unsigned int written = 0;
        EXPECT_EQ(writeText(stream, "hello world", &written), S_OK);
        EXPECT_EQ(written, 11u);
        _ULARGE_INTEGER position;
        EXPECT_EQ(stream->Seek(MakeLargeInteger(6), 0, &position), S_OK);
        EXPECT_EQ(position.QuadPart, 6u);
        char buffer[8];
        unsigned int read = 0;
        // Asks for 8 bytes at position 6 of 11, and gets the 5 that are left.
        EXPECT_EQ(stream->Read(buffer, 8, &read), S_OK);
        EXPECT_EQ(std::string(buffer, read), "world");
        EXPECT_EQ(stream->Read(buffer, 8, &read), S_FALSE);
        EXPECT_EQ(stream->Seek(MakeLargeInteger(0), 2, &position), S_OK);
        EXPECT_EQ(position.QuadPart, 11u);
        EXPECT_EQ(stream->Stat(nullptr, 0), E_NOTIMPL);
        EXPECT_EQ(stream->Commit(0), S_OK);
    }
    EXPECT_EQ(readBytes(native("out")), "hello world");
    // One entry means that just the saved file is there and nothing used while writing stayed
    // behind.
    EXPECT_EQ(entryCount(), 1);
}

// Writers send pieces of every size, from single bytes to whole files; with
// reads and seeks between them the file must hold exactly what was sent.
TEST_F(WritableStreamTest, PiecesOfEverySizeArriveInOrder)
{
    const size_t block = 64 * 1024;
    // The running totals land just below, exactly on and just above multiples of 64 KiB: block +
    // 1, 2, block - 3 and 7 end at block + 1, block + 3, 2 * block and 2 * block + 7. The last
    // case sends 28091 pieces of 7 bytes, which never line up with a block because 65536 is not a
    // multiple of 7. Empty pieces and no pieces at all are covered too.
    const std::vector<std::vector<size_t>> cases = {
        {},
        { 1 },
        { 0, 3, 0 },
        { block - 1, 1, 1 },
        { block, 1 },
        { 1, block },
        { block + 1, 2, block - 3, 7 },
        { 5 * block + 17 },
        std::vector<size_t>(3 * block / 7 + 5, 7),
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        std::string expected;
        {
            // Each round writes the same name, so from the second round on an existing file is
            // replaced.
            CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(path("out"));
            ASSERT_TRUE(stream != nullptr);
            for (size_t size : cases[c]) {
                std::string piece(size, '\0');
                // The letter depends on the byte's offset in the whole file, not in the piece. A
                // lost, repeated or swapped piece therefore breaks the sequence.
                for (size_t i = 0; i < size; ++i)
                    piece[i] = char('a' + (expected.size() + i) % 26);
                unsigned int written = 0;
                ASSERT_EQ(writeText(stream, piece, &written), S_OK);
                EXPECT_EQ(written, size);
                expected += piece;
            }
            // What a read or seek sees includes every byte sent so far.
            _ULARGE_INTEGER position;
            ASSERT_EQ(stream->Seek(MakeLargeInteger(0), 2, &position), S_OK);
            EXPECT_EQ(position.QuadPart, expected.size());
            // An empty file has no last byte, and size() - 1 would wrap around to a huge number.
            if (!expected.empty()) {
                ASSERT_EQ(stream->Seek(MakeLargeInteger(expected.size() - 1), 0, &position), S_OK);
                char last = 0;
                unsigned int read = 0;
                EXPECT_EQ(stream->Read(&last, 1, &read), S_OK);
                EXPECT_EQ(last, expected.back());
                // Returns to the end so that the closing text is appended after the reads and
                // seeks in between.
                ASSERT_EQ(stream->Seek(MakeLargeInteger(0), 2, &position), S_OK);
            }
            ASSERT_EQ(writeText(stream, "end"), S_OK);
            expected += "end";
            EXPECT_EQ(stream->Commit(0), S_OK);
        }
        EXPECT_EQ(readBytes(native("out")), expected);
        EXPECT_EQ(entryCount(), 1);
    }
}

TEST_F(WritableStreamTest, OldFileStaysUntilTheNewOneIsComplete)
{
    writeBytes(native("out"), "old content");
    CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(path("out"));
    ASSERT_TRUE(stream != nullptr);
    EXPECT_EQ(writeText(stream, "new"), S_OK);
    EXPECT_EQ(readBytes(native("out")), "old content");
    EXPECT_EQ(stream->Commit(0), S_OK);
    EXPECT_EQ(readBytes(native("out")), "new");
    // A commit finishes the stream: later writes fail and can no longer reach the published file.
    EXPECT_EQ(writeText(stream, "more"), E_FAIL);
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(WritableStreamTest, ReplacedFileKeepsOwnerGroupAndMode)
{
    // Giving a file to another user is reserved for root, so without it the starting situation
    // cannot be built.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand a file to another owner";
    const uid_t owner = 65534;
    const gid_t group = 65534;
    writeBytes(native("out"), "old content");
    ASSERT_EQ(::chown(native("out").c_str(), owner, group), 0);
    // Set-id bits survive too: the mode is set after the owner.
    ASSERT_EQ(::chmod(native("out").c_str(), 04750), 0);
    CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(path("out"));
    ASSERT_TRUE(stream != nullptr);
    EXPECT_EQ(writeText(stream, "new"), S_OK);
    EXPECT_EQ(stream->Commit(0), S_OK);
    struct stat st { };
    ASSERT_EQ(::stat(native("out").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 04750u);
    EXPECT_EQ(readBytes(native("out")), "new");
}

TEST_F(WritableStreamTest, FullDiskFailsAndKeepsTheOldFile)
{
    writeBytes(native("out"), "old content");
    CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(path("out"));
    ASSERT_TRUE(stream != nullptr);
    {
        // Ten writes of 1000 bytes exceed the limit of 4096. Which call notices depends on
        // buffering, so the results of the single writes are ignored and Commit is the one that
        // must fail.
        FileSizeLimit full(4096);
        // Buffered writes may only fail when flushed: the commit must tell.
        for (int i = 0; i < 10; ++i)
            writeText(stream, std::string(1000, 'x'));
        EXPECT_EQ(stream->Commit(0), E_FAIL);
    }
    EXPECT_EQ(readBytes(native("out")), "old content");
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(WritableStreamTest, FailedWriteIsNotPutInPlaceOnRelease)
{
    writeBytes(native("out"), "old content");
    {
        CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(path("out"));
        ASSERT_TRUE(stream != nullptr);
        // Declared after the stream and so destroyed before it. When the stream is released the
        // limit object is already gone, and the earlier failure alone must keep the partial data
        // from being published.
        FileSizeLimit full(100);
        EXPECT_EQ(writeText(stream, std::string(100000, 'x')), E_FAIL);
    }
    EXPECT_EQ(readBytes(native("out")), "old content");
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(WritableStreamTest, DeviceThatIsFullReportsFailure)
{
    // Linux's /dev/full can be opened, but writing to it fails as on a full disk.
    if (!exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    CComPtr<IStream> stream
        = CStreamFactory::CreateWritableFileStream(COrvanFilePath(CAtlString(L"/dev/full")));
    ASSERT_TRUE(stream != nullptr);
    // The result is ignored because one byte may sit in a buffer until Commit flushes it.
    writeText(stream, "x");
    EXPECT_EQ(stream->Commit(0), E_FAIL);
}

TEST_F(WritableStreamTest, UncreatableTargets)
{
    writeBytes(native("plain"), "x");
    // "plain" is an ordinary file, so nothing can be created beneath it, and a missing folder is
    // not created on the way. Both give a null stream, as does a path that was never set.
    EXPECT_TRUE(CStreamFactory::CreateWritableFileStream(path("plain/out")) == nullptr);
    EXPECT_TRUE(CStreamFactory::CreateWritableFileStream(path("missing/out")) == nullptr);
    EXPECT_TRUE(CStreamFactory::CreateWritableFileStream(COrvanFilePath()) == nullptr);
    EXPECT_TRUE(CStreamFactory::CreateWritableCompressedFileStream(path("plain/out")) == nullptr);
    EXPECT_TRUE(CStreamFactory::CreateWritableCompressedFileStream(COrvanFilePath()) == nullptr);
    EXPECT_EQ(readBytes(native("plain")), "x");
}

// ---- compressed file stream ----

class CompressedStreamTest : public StreamScratchTest { };

TEST_F(CompressedStreamTest, NothingWrittenGivesTheStreamOfEmptyInput)
{
    CComPtr<IStream> stream = CStreamFactory::CreateWritableCompressedFileStream(path("out.z"));
    ASSERT_TRUE(stream != nullptr);
    EXPECT_EQ(stream->Commit(0), S_OK);
    stream.Release();
    const std::string bytes = readBytes(native("out.z"));
    // The zlib form of no data: a 2-byte header, a 2-byte empty deflate block and a 4-byte
    // checksum.
    EXPECT_EQ(bytes.size(), 8u);
    EXPECT_EQ(zlibInflate(bytes, 0), "");
}

TEST_F(CompressedStreamTest, WrittenBytesArriveCompressedAtCommit)
{
    writeBytes(native("out.z"), "old");
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + "\n";
    CComPtr<IStream> stream = CStreamFactory::CreateWritableCompressedFileStream(path("out.z"));
    ASSERT_TRUE(stream != nullptr);
    unsigned int written = 0;
    // Two writes of different size must end up in one compressed stream, so the cut at 100 may not
    // show in the inflated text.
    EXPECT_EQ(writeText(stream, text.substr(0, 100), &written), S_OK);
    EXPECT_EQ(written, 100u);
    EXPECT_EQ(writeText(stream, text.substr(100)), S_OK);
    EXPECT_EQ(stream->Read(nullptr, 0, nullptr), E_NOTIMPL);
    EXPECT_EQ(readBytes(native("out.z")), "old");
    EXPECT_EQ(stream->Commit(0), S_OK);
    stream.Release();
    EXPECT_EQ(zlibInflate(readBytes(native("out.z")), text.size()), text);
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(CompressedStreamTest, FailedWriteLeavesTheTargetAlone)
{
    writeBytes(native("out.z"), "old");
    CComPtr<IStream> stream = CStreamFactory::CreateWritableCompressedFileStream(path("out.z"));
    ASSERT_TRUE(stream != nullptr);
    {
        FileSizeLimit full(100);
        // The bytes are staged uncompressed, so 100000 of them break the limit of 100 during
        // Write, although they would compress to very little. This stream reports that as
        // E_INVALIDARG, where the plain file stream gives E_FAIL.
        EXPECT_EQ(writeText(stream, std::string(100000, 'x')), E_INVALIDARG);
    }
    // The limit's scope has ended, so this failure comes from the stream remembering the failed
    // write. Otherwise it would publish truncated data.
    EXPECT_EQ(stream->Commit(0), E_FAIL);
    stream.Release();
    EXPECT_EQ(readBytes(native("out.z")), "old");
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(CompressedStreamTest, StreamsOpenAtTheSameTimeKeepTheirOwnBytes)
{
    // All four are open before the first write, and writes and commits are interleaved. If two
    // streams shared a staging file, their texts would mix.
    std::vector<CComPtr<IStream>> streams;
    for (int i = 0; i < 4; ++i) {
        streams.push_back(
            CStreamFactory::CreateWritableCompressedFileStream(path("out" + std::to_string(i))));
        ASSERT_TRUE(streams.back() != nullptr);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(writeText(streams[i], "stream " + std::to_string(i)), S_OK);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(streams[i]->Commit(0), S_OK);
    streams.clear();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(
            zlibInflate(readBytes(native("out" + std::to_string(i))), 100), "stream " + std::to_string(i));
}

// ---- saves ----

namespace {

// The four ways a file is saved, behind one face: the two file streams and
// the two XML file writers. Discard is Revert for a stream.
class Save {
public:
    // Saves are held as unique_ptr<Save>, so deleting through the base must reach the derived
    // class. Deleting one drops its stream or writer without a commit, which is how the tests
    // abandon a save.
    virtual ~Save() = default;
    virtual HRESULT Write(const std::string& text) = 0;
    virtual HRESULT Commit() = 0;
    virtual void Discard() = 0;
};

class StreamSave : public Save {
public:
    explicit StreamSave(CComPtr<IStream> stream)
        : m_stream(std::move(stream))
    {
    }
    HRESULT Write(const std::string& text) override { return writeText(m_stream, text); }
    HRESULT Commit() override { return m_stream->Commit(0); }
    void Discard() override { EXPECT_EQ(m_stream->Revert(), S_OK); }

private:
    CComPtr<IStream> m_stream;
};

class WriterSave : public Save {
public:
    explicit WriterSave(CComPtr<IORVANXMLWriter> writer)
        : m_writer(std::move(writer))
    {
    }
    // The tests send markup through this call and expect it back unchanged: "<root/>" must not
    // arrive escaped. Passing c_str() ends the text at its first NUL.
    HRESULT Write(const std::string& text) override { return m_writer->WriteElementContents(text.c_str()); }
    HRESULT Commit() override { return m_writer->Commit(); }
    void Discard() override { EXPECT_EQ(m_writer->Discard(), S_OK); }

private:
    CComPtr<IORVANXMLWriter> m_writer;
};

// One row of the table below. The open function returns null when the target cannot be opened, and
// the compressed flag says whether the saved file must be inflated before comparing.
struct SaveKind {
    const char* label;
    bool compressed;
    std::function<std::unique_ptr<Save>(const COrvanFilePath&)> open;
};

// Turns a null stream into a null Save, so that callers can test all kinds for failure in the same
// way.
std::unique_ptr<Save> streamSave(CComPtr<IStream> stream)
{
    return stream ? std::make_unique<StreamSave>(std::move(stream)) : nullptr;
}

std::unique_ptr<Save> writerSave(
    HRESULT (*factory)(IORVANXMLWriter**, const COrvanFilePath&), const COrvanFilePath& path)
{
    CComPtr<IORVANXMLWriter> writer;
    // The writer factories return a result code and fill a pointer. Anything but S_OK becomes a
    // null Save, matching streamSave.
    if (factory(&writer, path) != S_OK)
        return nullptr;
    return std::make_unique<WriterSave>(std::move(writer));
}

// The tests for committing and for links run through every row, so a way of saving added here is
// held to the same rules.
const SaveKind kSaveKinds[] = {
    { "file stream", false,
        [](const COrvanFilePath& p) { return streamSave(CStreamFactory::CreateWritableFileStream(p)); } },
    { "compressed stream", true,
        [](const COrvanFilePath& p) {
            return streamSave(CStreamFactory::CreateWritableCompressedFileStream(p));
        } },
    { "XML writer", false,
        [](const COrvanFilePath& p) { return writerSave(&IORVANXMLWriter::CreateORVANXMLWriter, p); } },
    { "compressed XML writer", true,
        [](const COrvanFilePath& p) {
            return writerSave(&IORVANXMLWriter::CreateORVANXMLWriterCompressed, p);
        } },
};

// What the temporary-file folder holds: the compressed saves stage their
// raw bytes there.
std::set<std::string> temporaryFiles()
{
    // Ends up empty when the folder has no path or cannot be opened. The "." and ".." entries stay
    // in, which does no harm because one snapshot is only compared with another.
    std::set<std::string> names;
    const CAtlStringA folder(
        COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString().GetString());
    if (folder.IsEmpty())
        return names;
    if (DIR* dir = ::opendir(folder.GetString())) {
        while (const dirent* entry = ::readdir(dir))
            names.insert(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

} // namespace

class SaveTest : public StreamScratchTest {
protected:
    std::string content(const std::string& name, bool compressed) const
    {
        const std::string bytes = readBytes(native(name));
        // 1000 is far more than the few bytes these tests save, so it need not match the real
        // length.
        return compressed ? zlibInflate(bytes, 1000) : bytes;
    }
};

TEST_F(SaveTest, OnlyCommitPublishes)
{
    for (const SaveKind& kind : kSaveKinds) {
        // First the save is simply dropped at the end of the inner scope, then it is discarded
        // explicitly. Both must leave the target and the temporary folder as they were.
        for (bool discard : { false, true }) {
            SCOPED_TRACE(std::string(kind.label) + (discard ? ", discarded" : ", released"));
            // Written anew each time, because the commit at the end of the previous kind has
            // replaced the old document.
            writeBytes(native("doc.xml"), "old document");
            const std::set<std::string> temporary = temporaryFiles();
            {
                std::unique_ptr<Save> save = kind.open(path("doc.xml"));
                ASSERT_TRUE(save);
                EXPECT_EQ(save->Write("<root><half"), S_OK);
                if (discard) {
                    save->Discard();
                    // Any failure code will do for a write after a discard, while Commit has to
                    // give exactly E_FAIL.
                    EXPECT_TRUE(FAILED(save->Write("</root>")));
                    EXPECT_EQ(save->Commit(), E_FAIL);
                }
            }
            EXPECT_EQ(readBytes(native("doc.xml")), "old document");
            EXPECT_EQ(entryCount(), 1);
            EXPECT_EQ(temporaryFiles(), temporary);
        }
        SCOPED_TRACE(std::string(kind.label) + ", committed");
        std::unique_ptr<Save> save = kind.open(path("doc.xml"));
        ASSERT_TRUE(save);
        EXPECT_EQ(save->Write("<root/>"), S_OK);
        EXPECT_EQ(save->Commit(), S_OK);
        // Lets go of the stream or writer first, so the checks also cover what happens on release
        // after a commit.
        save.reset();
        EXPECT_EQ(content("doc.xml", kind.compressed), "<root/>");
        EXPECT_EQ(entryCount(), 1);
    }
}

// A link names the file to write, whether it exists yet or not; the link
// itself stays.
TEST_F(SaveTest, SavesThroughLinksIntoTheirTargets)
{
    ASSERT_EQ(::mkdir(native("real").c_str(), 0755), 0);
    writeBytes(native("real/existing.xml"), "old");
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> links; // name, where it points
        const char* saved; // where the content lands; null when the save must fail
    };
    const Case cases[] = {
        { "relative, dangling", { { "a.xml", "real/a.xml" } }, "real/a.xml" },
        { "absolute, dangling", { { "b.xml", native("real/b.xml") } }, "real/b.xml" },
        { "chain ending dangling", { { "c.xml", "c2.xml" }, { "c2.xml", "real/c.xml" } }, "real/c.xml" },
        { "to a file", { { "d.xml", "real/existing.xml" } }, "real/existing.xml" },
        { "into a missing folder", { { "e.xml", "nowhere/e.xml" } }, nullptr },
        { "to itself", { { "f.xml", "f.xml" } }, nullptr },
    };
    for (const SaveKind& kind : kSaveKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.label) + ", " + c.label);
            // A relative target is resolved from the folder that holds the link, not from the
            // working directory, so "real/a.xml" lies inside the scratch folder.
            for (const auto& [name, target] : c.links)
                ASSERT_EQ(::symlink(target.c_str(), native(name).c_str()), 0);
            const std::string link = c.links.front().first;
            std::unique_ptr<Save> save = kind.open(path(link));
            // A save that must fail may do so when opening, giving null, or at Commit; both are
            // accepted.
            if (save) {
                EXPECT_EQ(save->Write("<new/>"), S_OK);
                EXPECT_EQ(save->Commit(), c.saved ? S_OK : E_FAIL);
                save.reset();
            }
            if (c.saved)
                EXPECT_EQ(content(c.saved, kind.compressed), "<new/>");
            else
                EXPECT_FALSE(exists(native("nowhere")));
            for (const auto& [name, target] : c.links) {
                struct stat st;
                // lstat looks at the link itself. With stat the check would follow it, and would
                // miss a link that had been replaced by a regular file.
                ASSERT_EQ(::lstat(native(name).c_str(), &st), 0);
                EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
                ::unlink(native(name).c_str());
            }
        }
        // With the links removed, the "real" folder is the one entry that may remain.
        EXPECT_EQ(entryCount(), 1) << "temporary files left";
    }
}

// A file others may write, in a folder they may not (a shared document in a
// read-only folder): nothing can be renamed there, so the file is written
// in place, and still only at Commit.
TEST_F(SaveTest, WritesInPlaceWhereOnlyTheFileIsWritable)
{
    // The save may run as another user, who needs a way into the scratch folder.
    othertest::ReachableByOthers reachable;
    reachable.open(QString::fromStdString(native("")));
    ASSERT_EQ(::mkdir(native("locked").c_str(), 0755), 0);
    const std::string file = native("locked/shared.xml");
    writeBytes(file, "old content");
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    // Comes last, because with 0555 no name can be created in the folder any more. The file itself
    // stays writable for everybody.
    ASSERT_EQ(::chmod(native("locked").c_str(), 0555), 0);
    struct stat before;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    const COrvanFilePath target = path("locked/shared.xml");
    // Reports by number because it may run through runAs, which hands an int back. 0 is success,
    // and each other value names the step that went wrong.
    const auto save = [&target, &file]() -> int {
        {
            CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(target);
            if (!stream)
                return 1;
            if (writeText(stream, "abandoned") != S_OK)
                return 2;
        }
        // The stream above was released without a commit, so its text must not have reached the
        // file.
        if (readBytes(file) != "old content")
            return 3;
        {
            // Room for the new length is claimed before any old byte changes.
            CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(target);
            if (!stream || writeText(stream, std::string(10000, 'x')) != S_OK)
                return 6;
            _ULARGE_INTEGER position;
            stream->Seek(MakeLargeInteger(0), STREAM_SEEK_CUR, &position); // flushes the buffered bytes
            // Set after the seek, when all 10000 bytes are already staged, so the limit strikes
            // while Commit writes to the target. Copying without claiming the room first would
            // overwrite the old content with the first 5000 bytes and then fail.
            FileSizeLimit full(5000);
            if (stream->Commit(0) != E_FAIL)
                return 7;
        }
        if (readBytes(file) != "old content")
            return 8;
        CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(target);
        if (!stream)
            return 4;
        if (writeText(stream, "<new content, longer than the old/>") != S_OK || stream->Commit(0) != S_OK)
            return 5;
        return 0;
    };
    // Root may write in any folder: the save is made by an ordinary user.
    const int result
        = othertest::isRoot() ? othertest::runAs(othertest::kUser, othertest::kUserGroup, {}, save) : save();
    ::chmod(native("locked").c_str(), 0755);
    // The folder has been made writable again before the first check, so a failing check cannot
    // leave it locked.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readBytes(file), "<new content, longer than the old/>");
    struct stat after;
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // The same inode number proves that the file was written in place; a rename would have put a
    // different file under this name.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    DIR* dir = ::opendir(native("locked").c_str());
    ASSERT_NE(dir, nullptr);
    int entries = 0;
    while (const dirent* entry = ::readdir(dir))
        entries += entry->d_name[0] != '.';
    ::closedir(dir);
    EXPECT_EQ(entries, 1);
}

// A drop folder (write and enter, but not list) takes new files as well.
TEST_F(SaveTest, SavesInAFolderThatCannotBeListed)
{
    othertest::ReachableByOthers reachable;
    reachable.open(QString::fromStdString(native("")));
    ASSERT_EQ(::mkdir(native("drop").c_str(), 0733), 0);
    // mkdir's mode is reduced by the umask, so the exact mode is set separately. 0733 gives group
    // and others write and enter but no read: they can create a file yet not list the folder.
    ASSERT_EQ(::chmod(native("drop").c_str(), 0733), 0);
    const COrvanFilePath target = path("drop/note.xml");
    const auto save = [&target]() -> int {
        CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(target);
        if (!stream)
            return 1;
        return writeText(stream, "<note/>") == S_OK && stream->Commit(0) == S_OK ? 0 : 2;
    };
    const int result
        = othertest::isRoot() ? othertest::runAs(othertest::kUser, othertest::kUserGroup, {}, save) : save();
    ::chmod(native("drop").c_str(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readBytes(native("drop/note.xml")), "<note/>");
}

// In a sticky folder (like /tmp) only a file's owner may replace it: a
// colleague's file that anyone may write is written in place.
TEST_F(SaveTest, SavesAColleaguesFileInAStickyFolder)
{
    if (!othertest::isRoot())
        GTEST_SKIP() << "needs root to set up a second user";
    othertest::ReachableByOthers reachable;
    reachable.open(QString::fromStdString(native("")));
    ASSERT_EQ(::mkdir(native("sticky").c_str(), 0755), 0);
    // With the sticky bit a file can be renamed over or removed only by its owner, the folder's
    // owner or root. The user who saves below is none of these, but may write to the file itself
    // because of its mode 0666.
    ASSERT_EQ(::chmod(native("sticky").c_str(), 01777), 0);
    const std::string file = native("sticky/shared.xml");
    writeBytes(file, "old");
    ASSERT_EQ(::chown(file.c_str(), 4243, 4243), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);

    const COrvanFilePath target = path("sticky/shared.xml");
    EXPECT_EQ(othertest::runAs(othertest::kUser, othertest::kUserGroup, {},
                  [&target]() -> int {
                      CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(target);
                      if (!stream)
                          return 1;
                      return writeText(stream, "new") == S_OK && stream->Commit(0) == S_OK ? 0 : 2;
                  }),
        0);
    EXPECT_EQ(readBytes(file), "new");
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // An ordinary user cannot give files away, so a replacement would belong to the user who
    // saved. The unchanged owner shows that the existing file was written.
    EXPECT_EQ(st.st_uid, 4243u);
    DIR* dir = ::opendir(native("sticky").c_str());
    ASSERT_NE(dir, nullptr);
    int entries = 0;
    // Skips just the two standard entries, so a leftover temporary file with a leading dot would
    // be counted.
    while (const dirent* entry = ::readdir(dir))
        entries += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
    ::closedir(dir);
    EXPECT_EQ(entries, 1);
}

// A user saving a colleague's file in a folder their group shares cannot
// keep the owner, but keeps the group and the mode, so the others can still
// open it.
TEST_F(SaveTest, SharedGroupFolderKeepsGroupAndMode)
{
    if (!othertest::isRoot())
        GTEST_SKIP() << "needs root to set up a second user and a shared group";
    const gid_t shared = 4242;
    const uid_t colleague = 4243;
    othertest::ReachableByOthers reachable;
    reachable.open(QString::fromStdString(native("")));
    ASSERT_EQ(::mkdir(native("group").c_str(), 0775), 0);
    // The group owns the folder together with root, and mode 0775 lets its members create and
    // rename files in it.
    ASSERT_EQ(::chown(native("group").c_str(), 0, shared), 0);
    ASSERT_EQ(::chmod(native("group").c_str(), 0775), 0);
    const std::string file = native("group/shared.xml");
    writeBytes(file, "old");
    ASSERT_EQ(::chown(file.c_str(), colleague, shared), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0660), 0);

    const COrvanFilePath target = path("group/shared.xml");
    // The saving user gets the shared group as an additional one. That membership opens the folder
    // and the 0660 file, and allows a new file to be handed to that group.
    EXPECT_EQ(othertest::runAs(othertest::kUser, othertest::kUserGroup, { shared },
                  [&target]() -> int {
                      CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(target);
                      if (!stream)
                          return 1;
                      return writeText(stream, "new") == S_OK && stream->Commit(0) == S_OK ? 0 : 2;
                  }),
        0);
    EXPECT_EQ(readBytes(file), "new");
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The changed owner shows that the file was replaced by a new one here, unlike in the sticky
    // folder.
    EXPECT_EQ(st.st_uid, othertest::kUser);
    // A new file would normally get the user's own primary group, so the shared group has to be
    // carried over for its members to keep access.
    EXPECT_EQ(st.st_gid, shared);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}
