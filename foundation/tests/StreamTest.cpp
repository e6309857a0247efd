#include "CComPtr.h"
#include "CStreamFactory.h"
#include "CWriteableBufferStream.h"
#include "StreamTestSupport.h"
#include "Win32File.h"

#include <csignal>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

HRESULT writeText(IStream* stream, const std::string& text, unsigned int* written = nullptr)
{
    return stream->Write(text.data(), static_cast<unsigned int>(text.size()), written);
}

// A stream that records what it is given, for CopyTo.
class RecordingStream : public IStream {
public:
    HRESULT QueryInterface(const _GUID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(void*, unsigned int, unsigned int*) override { return E_NOTIMPL; }
    HRESULT Write(const void* data, unsigned int count, unsigned int* written) override
    {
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
    int failAfter = -1;
};

} // namespace

// ---- memory stream ----

TEST(BufferStreamTest, GrowsByTheNeedPlus4000)
{
    IStreamOnBuffer* raw = nullptr;
    CStreamFactory::CreateWritableBufferStream(&raw);
    CComPtr<IStreamOnBuffer> stream;
    stream.Attach(raw);
    auto* buffer = static_cast<CWriteableBufferStream*>(raw);
    unsigned int written = 0;
    EXPECT_EQ(writeText(stream, std::string(10, 'a'), &written), S_OK);
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(buffer->GetCapacity(), 4010u);
    EXPECT_EQ(writeText(stream, std::string(4000, 'b')), S_OK);
    EXPECT_EQ(buffer->GetCapacity(), 4010u);
    EXPECT_EQ(writeText(stream, "c"), S_OK);
    EXPECT_EQ(buffer->GetCapacity(), 8011u);
    EXPECT_EQ(stream->GetSize(), 4011u);

    const boost::shared_ptr<unsigned char> bytes = stream->DetachBufferPointer();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.get()), 4011),
        std::string(10, 'a') + std::string(4000, 'b') + "c");
    EXPECT_EQ(stream->GetSize(), 0u);
}

TEST(BufferStreamTest, DetachAsStringStopsAtFirstNul)
{
    IStreamOnBuffer* stream = nullptr;
    CStreamFactory::CreateWritableBufferStream(&stream);
    EXPECT_EQ(stream->Write("ab\0cd", 5, nullptr), S_OK);
    EXPECT_STREQ(stream->DetachBufferAsString(), "ab");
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
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(stream->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(stream->Release(), 1u);
    const _GUID other = { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
    out = stream;
    EXPECT_EQ(stream->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    _ULARGE_INTEGER position;
    EXPECT_EQ(stream->Seek(MakeLargeInteger(0), 0, &position), E_NOTIMPL);
    EXPECT_EQ(stream->Release(), 0u);
}

// ---- readable file stream ----

class ReadableStreamTest : public StreamScratchTest {
protected:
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
    EXPECT_EQ(m_stream->Read(buffer, 60, &read), S_OK);
    EXPECT_EQ(read, 40u);
    EXPECT_EQ(m_stream->Read(buffer, 60, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(m_stream->Read(nullptr, 1, &read), E_FAIL);
    EXPECT_EQ(m_stream->Read(buffer, 1, nullptr), E_FAIL);
    EXPECT_EQ(m_stream->Write("x", 1, nullptr), E_NOTIMPL);
}

TEST_F(ReadableStreamTest, SeekOrigins)
{
    struct Case {
        LONGLONG start;
        LONGLONG offset;
        unsigned int origin;
        HRESULT result;
        LONGLONG position; // where a following read starts
    };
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
        ASSERT_EQ(m_stream->Seek(MakeLargeInteger(c.start), 0, nullptr), S_OK);
        _ULARGE_INTEGER position;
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
    std::string big;
    for (int i = 0; i < 50000; ++i)
        big += static_cast<char>(i * 7);
    writeBytes(native("big"), big);
    CComPtr<IStream> stream = CStreamFactory::CreateReadableStreamOnFile(path("big"), MakeLargeInteger(100));
    ASSERT_TRUE(stream != nullptr);
    RecordingStream target;
    _ULARGE_INTEGER written;
    written.QuadPart = 0;
    EXPECT_EQ(stream->CopyTo(&target, MakeULargeInteger(45000), nullptr, &written), S_OK);
    EXPECT_EQ(written.QuadPart, 45000u);
    EXPECT_THAT(target.chunks, testing::ElementsAre(20000u, 20000u, 5000u));
    EXPECT_EQ(target.bytes, big.substr(100, 45000));
    char byte;
    unsigned int read;
    EXPECT_EQ(stream->Read(&byte, 1, &read), S_OK);
    EXPECT_EQ(byte, big[100]);

    RecordingStream beyond;
    EXPECT_EQ(stream->CopyTo(&beyond, MakeULargeInteger(60000), nullptr, nullptr), E_FAIL);
    RecordingStream nothing;
    EXPECT_EQ(stream->CopyTo(&nothing, MakeULargeInteger(0), nullptr, nullptr), S_OK);
    EXPECT_TRUE(nothing.chunks.empty());
}

TEST_F(ReadableStreamTest, CopyToReportsATargetThatFailed)
{
    RecordingStream target;
    target.failAfter = 0;
    _ULARGE_INTEGER written;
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
    CoTaskMemFree(stat.pwcsName);
    EXPECT_EQ(m_stream->Stat(&stat, 1), S_OK);
    EXPECT_EQ(stat.pwcsName, nullptr);

    ASSERT_EQ(m_stream->Seek(MakeLargeInteger(42), 0, nullptr), S_OK);
    IStream* clone = nullptr;
    ASSERT_EQ(m_stream->Clone(&clone), S_OK);
    char byte;
    unsigned int read;
    EXPECT_EQ(clone->Read(&byte, 1, &read), S_OK);
    EXPECT_EQ(byte, m_content[42]);
    clone->Release();

    EXPECT_TRUE(CStreamFactory::CreateReadableStreamOnFile(path("missing")) == nullptr);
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
        EXPECT_EQ(stream->Read(buffer, 8, &read), S_OK);
        EXPECT_EQ(std::string(buffer, read), "world");
        EXPECT_EQ(stream->Read(buffer, 8, &read), S_FALSE);
        EXPECT_EQ(stream->Seek(MakeLargeInteger(0), 2, &position), S_OK);
        EXPECT_EQ(position.QuadPart, 11u);
        EXPECT_EQ(stream->Stat(nullptr, 0), E_NOTIMPL);
    }
    EXPECT_EQ(readBytes(native("out")), "hello world");
    EXPECT_EQ(entryCount(), 1);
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
    EXPECT_EQ(writeText(stream, "more"), E_FAIL);
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(WritableStreamTest, ReplacedFileKeepsOwnerGroupAndMode)
{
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
    EXPECT_EQ(st.st_mode & 07777, 04750u);
    EXPECT_EQ(readBytes(native("out")), "new");
}

TEST_F(WritableStreamTest, FullDiskFailsAndKeepsTheOldFile)
{
    writeBytes(native("out"), "old content");
    CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(path("out"));
    ASSERT_TRUE(stream != nullptr);
    {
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
        FileSizeLimit full(100);
        EXPECT_EQ(writeText(stream, std::string(100000, 'x')), E_FAIL);
    }
    EXPECT_EQ(readBytes(native("out")), "old content");
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(WritableStreamTest, DeviceThatIsFullReportsFailure)
{
    if (!exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    CComPtr<IStream> stream
        = CStreamFactory::CreateWritableFileStream(COrvanFilePath(CAtlString(L"/dev/full")));
    ASSERT_TRUE(stream != nullptr);
    writeText(stream, "x");
    EXPECT_EQ(stream->Commit(0), E_FAIL);
}

TEST_F(WritableStreamTest, UncreatableTargets)
{
    writeBytes(native("plain"), "x");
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
    stream.Release();
    const std::string bytes = readBytes(native("out.z"));
    EXPECT_EQ(bytes.size(), 8u);
    EXPECT_EQ(zlibInflate(bytes, 0), "");
}

TEST_F(CompressedStreamTest, WrittenBytesArriveCompressedAtRelease)
{
    writeBytes(native("out.z"), "old");
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + std::to_string(i) + "\n";
    CComPtr<IStream> stream = CStreamFactory::CreateWritableCompressedFileStream(path("out.z"));
    ASSERT_TRUE(stream != nullptr);
    unsigned int written = 0;
    EXPECT_EQ(writeText(stream, text.substr(0, 100), &written), S_OK);
    EXPECT_EQ(written, 100u);
    EXPECT_EQ(writeText(stream, text.substr(100)), S_OK);
    EXPECT_EQ(stream->Read(nullptr, 0, nullptr), E_NOTIMPL);
    EXPECT_EQ(readBytes(native("out.z")), "old");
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
        EXPECT_EQ(writeText(stream, std::string(100000, 'x')), E_INVALIDARG);
    }
    EXPECT_EQ(stream->Commit(0), E_FAIL);
    stream.Release();
    EXPECT_EQ(readBytes(native("out.z")), "old");
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(CompressedStreamTest, StreamsOpenAtTheSameTimeKeepTheirOwnBytes)
{
    std::vector<CComPtr<IStream>> streams;
    for (int i = 0; i < 4; ++i) {
        streams.push_back(
            CStreamFactory::CreateWritableCompressedFileStream(path("out" + std::to_string(i))));
        ASSERT_TRUE(streams.back() != nullptr);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(writeText(streams[i], "stream " + std::to_string(i)), S_OK);
    streams.clear();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(
            zlibInflate(readBytes(native("out" + std::to_string(i))), 100), "stream " + std::to_string(i));
}
