/*
 * Checks the text form, the memory layout and the comparison of GUIDs. The first test pins the
 * text, the byte test pins the same well-known identifiers in memory, and the last one shows that
 * no byte is left out of a comparison.
 */
#include "Guid.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

std::wstring textOf(const _GUID& id)
{
    // StringFromCLSID gives the buffer to the caller, so it is copied and then freed with
    // delete[]. A null result becomes an empty string.
    wchar_t* text = nullptr;
    EXPECT_EQ(S_OK, StringFromCLSID(id, &text));
    std::wstring result(text ? text : L"");
    delete[] text;
    return result;
}

TEST(GuidTest, TextFormIsBracedUpperCaseInFieldOrder)
{
    // The varied digits make a swapped field or byte visible. The first two of the eight bytes
    // form the fourth group, the other six the fifth.
    const _GUID mixed = { 0x0123ABCD, 0x45EF, 0x6789, { 0xAB, 0xCD, 0x01, 0x23, 0x45, 0x67, 0x89, 0xEF } };
    const struct {
        _GUID id;
        const wchar_t* text;
    } cases[] = {
        { GUID_NULL, L"{00000000-0000-0000-0000-000000000000}" },
        { IID_IUnknown, L"{00000000-0000-0000-0000-000000000046}" },
        { IID_IStream, L"{00000000-0000-0000-C000-000000000046}" },
        { mixed, L"{0123ABCD-45EF-6789-ABCD-0123456789EF}" },
    };
    for (const auto& c : cases) {
        const std::wstring text = textOf(c.id);
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        // 32 digits, 4 hyphens and 2 braces.
        EXPECT_EQ(38u, text.size());
        EXPECT_EQ(c.text, text);
    }
}

TEST(GuidTest, NullTargetIsRefused)
{
    EXPECT_EQ(E_POINTER, StringFromCLSID(IID_IUnknown, nullptr));
}

TEST(GuidTest, IdentifiersHaveTheirMemoryBytes)
{
    // The first three fields are zero in both identifiers, so these bytes hold under either byte
    // order.
    const unsigned char unknownBytes[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x46 };
    const unsigned char streamBytes[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46 };
    EXPECT_EQ(0, std::memcmp(&IID_IUnknown, unknownBytes, 16));
    EXPECT_EQ(0, std::memcmp(&IID_IStream, streamBytes, 16));
}

TEST(GuidTest, EqualityLooksAtAllSixteenBytes)
{
    EXPECT_TRUE(IsEqualGUID(GUID_NULL, GUID_NULL));
    EXPECT_FALSE(IsEqualGUID(IID_IUnknown, IID_IStream));
    EXPECT_TRUE(IID_IStream == IID_IStream);
    for (size_t byte = 0; byte < sizeof(_GUID); ++byte) {
        SCOPED_TRACE(byte);
        _GUID changed = GUID_NULL;
        reinterpret_cast<unsigned char*>(&changed)[byte] = 1;
        EXPECT_FALSE(InlineIsEqualGUID(changed, GUID_NULL));
        EXPECT_TRUE(changed != GUID_NULL);
    }
}

} // namespace
