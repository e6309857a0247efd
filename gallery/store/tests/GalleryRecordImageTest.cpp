// Records of a loaded cache are used where they lie, and a record may start
// at a 4-byte, not 8-byte, boundary (it follows strings of 4-byte units).
// These images are laid out by hand after the record tables, with the
// references already turned into addresses as the fix-up leaves them; the
// sanitizer builds check that reading them is defined behaviour.

#include "CGallery.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryMemory.h"
#include "CGalleryMetadata.h"
#include "CGalleryObject.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryStringCollection.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace {

class Image {
public:
    explicit Image(unsigned long size) { EXPECT_EQ(CGalleryMemory::CreateInstance(size, &m_block), S_OK); }
    ~Image() { CGalleryMemory::DeleteInstance(&m_block); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    char* at(unsigned long offset) const { return m_block->GetBase() + offset; }
    void put64(unsigned long offset, uint64_t value) { std::memcpy(at(offset), &value, 8); }
    void putAddress(unsigned long offset, unsigned long target)
    {
        put64(offset, reinterpret_cast<uintptr_t>(at(target)));
    }
    void put32(unsigned long offset, uint32_t value) { std::memcpy(at(offset), &value, 4); }
    void put8(unsigned long offset, uint8_t value) { std::memcpy(at(offset), &value, 1); }
    // UTF-32 units and the terminating zero unit; the length in bytes.
    unsigned long putString(unsigned long offset, const wchar_t* text)
    {
        const unsigned long bytes = static_cast<unsigned long>((std::wcslen(text) + 1) * 4);
        std::memcpy(at(offset), text, bytes);
        return bytes;
    }

private:
    CGalleryMemory* m_block = nullptr;
};

TEST(GalleryRecordImage, OrganizationAtAFourByteOffset)
{
    Image image(512);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(image.at(0)) % 8, 0u);

    // A 10-character string first, as a manifest's path would be: 44 bytes,
    // so the organization record starts at 44, a multiple of 4 but not 8.
    unsigned long offset = image.putString(0, L"0123456789");
    ASSERT_EQ(offset, 44u);
    const unsigned long organization = offset;
    const unsigned long languages = organization + 48;
    const unsigned long items = languages + 16;
    const unsigned long en = items + 2 * 16;
    const unsigned long de = en + 12;
    const unsigned long list = de + 12;
    const unsigned long array = list + 16;
    const unsigned long metadata = array + 8;
    const unsigned long identifier = metadata + 96;
    const unsigned long empty = identifier + 36;
    const unsigned long title = empty + 4;
    const unsigned long titleBlock = title + 8;
    const unsigned long noStrings = titleBlock + 36;

    image.putAddress(organization + 0, metadata);
    image.put32(organization + 8, 3);
    image.putAddress(organization + 16, languages);
    image.put8(organization + 24, 1);
    image.put64(organization + 32, 0);
    image.put64(organization + 40, 0);
    image.putAddress(languages + 0, items);
    image.put64(languages + 8, 2);
    image.putAddress(items + 0, en);
    image.put8(items + 8, 1); // owned in the list that was written
    image.putAddress(items + 16, de);
    image.put8(items + 24, 0);
    image.putString(en, L"en");
    image.putString(de, L"de");
    image.putAddress(list + 0, array);
    image.put64(list + 8, 1);
    image.putAddress(array, organization);

    for (unsigned long field : { 8, 16, 24, 56, 64, 72 })
        image.putAddress(metadata + field, empty);
    image.putAddress(metadata + 0, identifier);
    image.putAddress(metadata + 32, title);
    image.putAddress(metadata + 40, noStrings);
    image.put64(metadata + 48, 1234);
    image.putAddress(metadata + 80, noStrings);
    image.putAddress(metadata + 88, noStrings);
    image.putString(identifier, L"urn:org");
    image.putAddress(title, titleBlock);
    // Language, text, and an empty language that ends the block.
    image.putString(titleBlock, L"en");
    image.putString(titleBlock + 12, L"Maps");
    image.putAddress(noStrings, empty);

    CGalleryOrganization* loaded = reinterpret_cast<CGalleryOrganization*>(image.at(organization));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(loaded) % 8, 4u);
    EXPECT_TRUE(loaded->PerformSanityChecks(false));
    EXPECT_TRUE(loaded->GetReadOnly());
    const CGalleryMetadata* loadedMetadata = loaded->GetMetadata();
    ASSERT_EQ(reinterpret_cast<uintptr_t>(loadedMetadata) % 8, 4u);
    EXPECT_STREQ(loaded->GetIdentifier(), L"urn:org");
    EXPECT_EQ(loadedMetadata->GetCreationDateTime(), 1234u);
    EXPECT_EQ(loadedMetadata->GetTitle()->GetCount(), 1u);
    EXPECT_EQ(loadedMetadata->GetKeywords()->GetCount(), 0u);
    EXPECT_EQ(loaded->GetGalleryObject()->GetActions(), 4160u);
    EXPECT_EQ(std::wstring(loaded->GetGalleryObject()->GetDisplayTitle()), L"Maps");
    EXPECT_TRUE(loaded->GetMetadata()->PerformSanityChecks(true));

    CGalleryStringCollection* loadedLanguages = loaded->GetLanguages();
    ASSERT_EQ(static_cast<void*>(loadedLanguages), static_cast<void*>(image.at(languages)));
    ASSERT_EQ(loadedLanguages->GetCount(), 2u);
    EXPECT_STREQ(loadedLanguages->GetAt(0), L"en");
    EXPECT_STREQ(loadedLanguages->GetAt(1), L"de");
    EXPECT_EQ(loadedLanguages->IndexOf(L"de"), 1u);
    CGalleryStringEnumerator e = loadedLanguages->GetEnumerator();
    EXPECT_TRUE(e.MoveNext());
    EXPECT_STREQ(e.GetCurrent(), L"en");

    CGalleryOrganizationCollection* loadedList
        = reinterpret_cast<CGalleryOrganizationCollection*>(image.at(list));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(loadedList) % 8, 4u);
    EXPECT_EQ(loadedList->GetCount(), 1u);
    EXPECT_EQ(loadedList->IndexOf(loaded), 0u);
    EXPECT_TRUE(loadedList->PerformSanityChecks(false));

    // Deleting what lies in the block frees nothing of it: a copied owned
    // flag must not free cache memory (the address sanitizer would stop a
    // free of a pointer into the block).
    loaded->SetReadOnly(false);
    EXPECT_EQ(loaded->GetActions(), 30030u);
    CGalleryOrganization* handle = loaded;
    CGalleryOrganization::DeleteInstance(&handle);
    EXPECT_EQ(handle, nullptr);
    CGalleryOrganizationCollection::DeleteInstance(&loadedList);
    EXPECT_EQ(loadedList, nullptr);
    EXPECT_EQ(loaded->GetType(), eGalleryObjectTypeOrganization);
}

} // namespace
