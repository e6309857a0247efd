#include "GalleryCacheImage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void PutUInt32(std::vector<unsigned char>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutString(std::vector<unsigned char>& bytes, const wchar_t* text)
{
    for (; *text; ++text)
        PutUInt32(bytes, static_cast<uint32_t>(*text));
    PutUInt32(bytes, 0);
}

void SetCrc(std::vector<unsigned char>& bytes)
{
    const uint32_t crc
        = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes.data() + GalleryCacheImage::CrcStart,
            static_cast<uInt>(bytes.size() - GalleryCacheImage::CrcStart)));
    for (int i = 0; i < 8; ++i)
        bytes[GalleryCacheImage::CrcOffset + i] = i < 4 ? static_cast<unsigned char>(crc >> (8 * i)) : 0;
}

// Behind a source block naming no file: the manifest record R.
constexpr uint64_t R = GalleryCacheImage::ObjectAreaOffsetFor(0);
// The string "ab" right after it, then the packed list.
constexpr uint64_t S = R + 80;
constexpr uint64_t L = S + 12;

// Header, CRC, an empty source block, a zeroed manifest record at R, then
// at S the string "ab" and at L the packed list {"en": "x", "de": ""}.
class GalleryCacheImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_bytes.assign(GalleryCacheImage::HeaderText(),
            GalleryCacheImage::HeaderText() + GalleryCacheImage::HeaderLength);
        m_bytes.resize(R + GalleryCacheImage::ManifestRecordLength, 0);
        PutString(m_bytes, L"ab");
        PutString(m_bytes, L"en");
        PutString(m_bytes, L"x");
        PutString(m_bytes, L"de");
        PutString(m_bytes, L"");
        PutUInt32(m_bytes, 0);
        SetCrc(m_bytes);
    }
    GalleryCacheImage Image() const { return GalleryCacheImage(m_bytes.data(), m_bytes.size()); }

    std::vector<unsigned char> m_bytes;
};

TEST_F(GalleryCacheImageTest, AcceptsAWellFormedFile)
{
    EXPECT_EQ(Image().CheckHeader(), S_OK);
}

TEST_F(GalleryCacheImageTest, RejectsDamagedFiles)
{
    {
        auto bytes = m_bytes;
        bytes[R + 3] ^= 0x01; // one changed byte of the object area
        EXPECT_EQ(GalleryCacheImage(bytes.data(), bytes.size()).CheckHeader(), E_FAIL);
    }
    {
        auto bytes = m_bytes;
        std::memcpy(bytes.data() + 56, "........", 8); // tag the start-up never set
        EXPECT_EQ(GalleryCacheImage(bytes.data(), bytes.size()).CheckHeader(), E_FAIL);
    }
    {
        auto bytes = m_bytes;
        bytes[GalleryCacheImage::CrcOffset + 5] = 1; // high half of the CRC field is 0
        EXPECT_EQ(GalleryCacheImage(bytes.data(), bytes.size()).CheckHeader(), E_FAIL);
    }
    {
        auto bytes = m_bytes;
        bytes[GalleryCacheImage::SourceOffset] = 1; // the source block is covered too
        EXPECT_EQ(GalleryCacheImage(bytes.data(), bytes.size()).CheckHeader(), E_FAIL);
    }
    {
        // The format before the source block: its bytes from 72 on are a
        // manifest record, never taken for a source.
        auto bytes = m_bytes;
        std::memcpy(bytes.data() + 50, "(a)", 3);
        EXPECT_EQ(GalleryCacheImage(bytes.data(), bytes.size()).CheckHeader(), E_FAIL);
    }
    for (size_t length : { size_t(0), size_t(63), size_t(72), size_t(119), size_t(R + 76), m_bytes.size() - 4,
             m_bytes.size() - 1 }) {
        auto bytes = m_bytes;
        bytes.resize(length);
        if (length >= GalleryCacheImage::CrcStart)
            SetCrc(bytes); // a consistent CRC does not rescue a short file
        EXPECT_EQ(GalleryCacheImage(bytes.data(), bytes.size()).CheckHeader(),
            length == m_bytes.size() - 4 ? S_OK : E_FAIL)
            << "length " << length;
    }
    EXPECT_EQ(GalleryCacheImage(nullptr, 0).CheckHeader(), E_FAIL);
}

TEST(GalleryCacheChecksum, IsZlibsCrc32)
{
    std::vector<unsigned char> bytes((1u << 20) + 64);
    uint32_t seed = 1;
    for (unsigned char& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(seed >> 16);
    }
    // Empty, short, around the vector widths, long; at every alignment.
    for (size_t length : { size_t(0), size_t(1), size_t(3), size_t(15), size_t(16), size_t(17), size_t(63),
             size_t(64), size_t(65), size_t(255), size_t(4099), size_t(1u << 20) }) {
        for (size_t offset = 0; offset < 8; ++offset) {
            const uint32_t expected = static_cast<uint32_t>(
                crc32(crc32(0L, Z_NULL, 0), bytes.data() + offset, static_cast<uInt>(length)));
            EXPECT_EQ(GalleryCacheImage::Checksum(bytes.data() + offset, length), expected)
                << "length " << length << " offset " << offset;
        }
    }
    const std::vector<unsigned char> zeros(4096, 0);
    const std::vector<unsigned char> ones(4096, 0xFF);
    EXPECT_EQ(GalleryCacheImage::Checksum(zeros.data(), zeros.size()),
        static_cast<uint32_t>(crc32(0L, zeros.data(), static_cast<uInt>(zeros.size()))));
    EXPECT_EQ(GalleryCacheImage::Checksum(ones.data(), ones.size()),
        static_cast<uint32_t>(crc32(0L, ones.data(), static_cast<uInt>(ones.size()))));
}

TEST_F(GalleryCacheImageTest, PlacesOnlyWhatLiesInsideTheObjectArea)
{
    const GalleryCacheImage image = Image();
    const uint64_t end = m_bytes.size();
    EXPECT_EQ(image.ObjectAreaOffset(), R);
    EXPECT_TRUE(image.IsInside(R, 80));
    EXPECT_TRUE(image.IsInside(end - 4, 4));
    EXPECT_TRUE(image.IsInside(end, 0));
    EXPECT_FALSE(image.IsInside(64, 8)); // the CRC is not a record
    EXPECT_FALSE(image.IsInside(72, 8)); // nor the source block
    EXPECT_FALSE(image.IsInside(R - 8, 8));
    EXPECT_FALSE(image.IsInside(R + 2, 8)); // not a multiple of 4
    EXPECT_FALSE(image.IsInside(end - 4, 8)); // runs past the end
    EXPECT_FALSE(image.IsInside(UINT64_MAX - 3, 8));
    EXPECT_FALSE(image.IsInside(S, UINT64_MAX));

    EXPECT_TRUE(image.IsForward(R, 80, S, 4));
    EXPECT_FALSE(image.IsForward(R, 80, S - 4, 4)); // inside the referring record
    EXPECT_FALSE(image.IsForward(R, 80, R, 80)); // itself
    EXPECT_TRUE(image.IsBackward(S, R, 80));
    EXPECT_FALSE(image.IsBackward(S, R + 4, 80)); // overlaps the referring record
    EXPECT_FALSE(image.IsBackward(S, S, 4));
}

TEST_F(GalleryCacheImageTest, StringsAndPackedListsMustEndInside)
{
    EXPECT_TRUE(Image().IsString(S));
    EXPECT_TRUE(Image().IsPackedList(L));
    EXPECT_TRUE(Image().IsPackedList(m_bytes.size() - 4)); // the empty list
    EXPECT_FALSE(Image().IsString(S + 2));
    EXPECT_FALSE(Image().IsString(m_bytes.size()));

    // The last value's terminator and the list's end are cut off: nothing
    // after the final unit may be read.
    auto bytes = m_bytes;
    bytes.resize(bytes.size() - 8);
    bytes.back() = 'y';
    const GalleryCacheImage cut(bytes.data(), bytes.size());
    EXPECT_FALSE(cut.IsPackedList(L));
    EXPECT_FALSE(cut.IsString(bytes.size() - 4));
    // A list whose key is there but whose value is missing.
    bytes.resize(L + 12);
    const GalleryCacheImage keyOnly(bytes.data(), bytes.size());
    EXPECT_FALSE(keyOnly.IsPackedList(L));
}

// The header names the XML file the tree came from, byte for byte, and its
// state then; the record follows the path at the next multiple of 8.
TEST_F(GalleryCacheImageTest, SourceBlockNamesTheFileAndPlacesTheRecord)
{
    CGalleryFileStamp::FileState state;
    state.seconds = -5;
    state.nanoseconds = 999999999;
    state.size = 1ll << 40;
    state.inode = UINT64_MAX;
    state.device = 0x0102030405060708ull;
    for (const std::string& path : { std::string("/g/imsmanifest.xml"), std::string("/\xff\xfe/x.xml"),
             std::string(8, 'p'), std::string(4100, 'q') }) {
        std::vector<unsigned char> bytes(GalleryCacheImage::HeaderText(),
            GalleryCacheImage::HeaderText() + GalleryCacheImage::HeaderLength);
        bytes.resize(GalleryCacheImage::CrcStart, 0);
        const std::string block = GalleryCacheImage::SourceBlock(path, state);
        bytes.insert(bytes.end(), block.begin(), block.end());
        const uint64_t record = bytes.size();
        EXPECT_EQ(record % 8, 0u);
        EXPECT_EQ(record, GalleryCacheImage::ObjectAreaOffsetFor(path.size()));
        bytes.resize(record + GalleryCacheImage::ManifestRecordLength, 0);
        SetCrc(bytes);
        const GalleryCacheImage image(bytes.data(), bytes.size());
        ASSERT_EQ(image.CheckHeader(), S_OK) << path.size();
        EXPECT_EQ(image.ObjectAreaOffset(), record);
        EXPECT_EQ(image.SourcePath(), path);
        EXPECT_TRUE(image.SourceState() == state);
        EXPECT_FALSE(image.IsInside(record - 8, 8));

        // A path said to run past the end places nothing.
        auto longer = bytes;
        longer[GalleryCacheImage::SourcePathLengthOffset] = 0xff;
        longer[GalleryCacheImage::SourcePathLengthOffset + 7] = 0x7f;
        SetCrc(longer);
        const GalleryCacheImage broken(longer.data(), longer.size());
        EXPECT_EQ(broken.CheckHeader(), E_FAIL);
        EXPECT_FALSE(broken.IsInside(record, 4));
        EXPECT_EQ(broken.SourcePath(), "");
    }
}

} // namespace
