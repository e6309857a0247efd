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
    const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0),
        bytes.data() + GalleryCacheImage::ObjectAreaOffset,
        static_cast<uInt>(bytes.size() - GalleryCacheImage::ObjectAreaOffset)));
    for (int i = 0; i < 8; ++i)
        bytes[GalleryCacheImage::CrcOffset + i] = i < 4 ? static_cast<unsigned char>(crc >> (8 * i)) : 0;
}

// Header, CRC, a zeroed manifest record, then at 152 the string "ab" and at
// 164 the packed list {"en": "x", "de": ""}.
class GalleryCacheImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_bytes.assign(GalleryCacheImage::HeaderText(),
            GalleryCacheImage::HeaderText() + GalleryCacheImage::HeaderLength);
        m_bytes.resize(GalleryCacheImage::ObjectAreaOffset + GalleryCacheImage::ManifestRecordLength, 0);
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
        bytes[GalleryCacheImage::ObjectAreaOffset + 3] ^= 0x01; // one changed byte after 72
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
    for (size_t length : {size_t(0), size_t(63), size_t(72), size_t(148), m_bytes.size() - 4, m_bytes.size() - 1}) {
        auto bytes = m_bytes;
        bytes.resize(length);
        if (length >= GalleryCacheImage::ObjectAreaOffset)
            SetCrc(bytes); // a consistent CRC does not rescue a short file
        EXPECT_EQ(GalleryCacheImage(bytes.data(), bytes.size()).CheckHeader(), length == m_bytes.size() - 4 ? S_OK : E_FAIL)
            << "length " << length;
    }
    EXPECT_EQ(GalleryCacheImage(nullptr, 0).CheckHeader(), E_FAIL);
}

TEST_F(GalleryCacheImageTest, PlacesOnlyWhatLiesInsideTheObjectArea)
{
    const GalleryCacheImage image = Image();
    const uint64_t end = m_bytes.size();
    EXPECT_TRUE(image.IsInside(72, 80));
    EXPECT_TRUE(image.IsInside(end - 4, 4));
    EXPECT_TRUE(image.IsInside(end, 0));
    EXPECT_FALSE(image.IsInside(64, 8));       // the CRC is not a record
    EXPECT_FALSE(image.IsInside(74, 8));       // not a multiple of 4
    EXPECT_FALSE(image.IsInside(end - 4, 8));  // runs past the end
    EXPECT_FALSE(image.IsInside(UINT64_MAX - 3, 8));
    EXPECT_FALSE(image.IsInside(152, UINT64_MAX));

    EXPECT_TRUE(image.IsForward(72, 80, 152, 4));
    EXPECT_FALSE(image.IsForward(72, 80, 148, 4)); // inside the referring record
    EXPECT_FALSE(image.IsForward(72, 80, 72, 80)); // itself
    EXPECT_TRUE(image.IsBackward(152, 72, 80));
    EXPECT_FALSE(image.IsBackward(152, 76, 80));   // overlaps the referring record
    EXPECT_FALSE(image.IsBackward(152, 152, 4));
}

TEST_F(GalleryCacheImageTest, StringsAndPackedListsMustEndInside)
{
    EXPECT_TRUE(Image().IsString(152));
    EXPECT_TRUE(Image().IsPackedList(164));
    EXPECT_TRUE(Image().IsPackedList(m_bytes.size() - 4)); // the empty list
    EXPECT_FALSE(Image().IsString(154));
    EXPECT_FALSE(Image().IsString(m_bytes.size()));

    // The last value's terminator and the list's end are cut off: nothing
    // after the final unit may be read.
    auto bytes = m_bytes;
    bytes.resize(bytes.size() - 8);
    bytes.back() = 'y';
    const GalleryCacheImage cut(bytes.data(), bytes.size());
    EXPECT_FALSE(cut.IsPackedList(164));
    EXPECT_FALSE(cut.IsString(bytes.size() - 4));
    // A list whose key is there but whose value is missing.
    bytes.resize(164 + 12);
    const GalleryCacheImage keyOnly(bytes.data(), bytes.size());
    EXPECT_FALSE(keyOnly.IsPackedList(164));
}

} // namespace
