#include "GalleryIdentifierIndex.h"
#include "BuiltLocale.h"
#include "CGallery.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryMetadata.h"

#include <clocale>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Items of the given identifiers in a list that owns them.
class ItemList {
public:
    explicit ItemList(std::initializer_list<const wchar_t*> identifiers)
    {
        CGalleryFileCollection::CreateInstance(&m_list);
        for (const wchar_t* identifier : identifiers) {
            CGalleryFile* item = nullptr;
            CGalleryFile::CreateInstance(&item);
            if (identifier)
                item->GetMetadata()->SetIdentifier(identifier);
            m_list->Add(item);
        }
    }
    ~ItemList()
    {
        m_list->Dispose();
        CGalleryFileCollection::DeleteInstance(&m_list);
    }
    const CGalleryFileCollection* get() const { return m_list; }

private:
    CGalleryFileCollection* m_list = nullptr;
};

} // namespace

// The index stands in for the lists' IndexOf: two identifiers share a key
// exactly when CompareStrings finds them equal, under every way it compares
// (by code point, by the locale's collation).
TEST(GalleryIdentifierIndex, KeysAgreeWithCompareStrings)
{
    const struct {
        const wchar_t* a;
        const wchar_t* b;
    } pairs[] = {
        { L"urn:item:1", L"urn:item:1" },
        { L"urn:item:1", L"urn:item:2" },
        { L"Item", L"item" },
        { L"\u00E9t\u00E9", L"e\u0301te\u0301" },
        { L"stra\u00DFe", L"strasse" },
        { L"a b", L"a\u00A0b" },
        { L"", L"\uFEFF" },
        { L"\uFEFF", L"\uFEFF" },
        { L"\uFEFFa", L"a" },
        { L"a", L"a " },
        { L"", L"x" },
    };
    auto check = [&](const char* how) {
        SCOPED_TRACE(how);
        for (const auto& p : pairs) {
            SCOPED_TRACE(testing::Message() << "pair " << (&p - pairs));
            EXPECT_EQ(GalleryIdentifierIndex::Key(p.a) == GalleryIdentifierIndex::Key(p.b),
                CGallery::CompareStrings(p.a, p.b) == 0);
        }
    };
    check("process locale");
    for (const char* locale : { "de_DE", "en_US", "sv_SE" }) {
        BuiltLocale collation(LC_COLLATE, locale);
        if (collation.available())
            check(locale);
    }
}

// Matches come in list order, each taken one passed over; an identifier
// that differs in case is another; null asks for nothing.
TEST(GalleryIdentifierIndex, FindsTheFirstMatchNotTaken)
{
    const ItemList list({ L"a", L"A", nullptr, L"a", L"b" });
    GalleryIdentifierIndex index(list.get());
    EXPECT_EQ(index.Find(L"a"), list.get()->IndexOf(L"a"));
    EXPECT_EQ(index.Find(L"A"), 1u);
    EXPECT_EQ(index.Find(L"\uFEFF"), list.get()->IndexOf(L"\uFEFF"));
    EXPECT_EQ(index.Find(L"\uFEFF"), 2u);
    EXPECT_EQ(index.Find(nullptr), GalleryIdentifierIndex::None);
    EXPECT_EQ(index.Find(L"c"), GalleryIdentifierIndex::None);

    EXPECT_EQ(index.Take(L"a"), 0u);
    EXPECT_EQ(index.Find(L"a"), 3u);
    EXPECT_EQ(index.Take(L"a"), 3u);
    EXPECT_EQ(index.Take(L"a"), GalleryIdentifierIndex::None);
    EXPECT_EQ(index.Find(L"A"), 1u);

    index.Append(L"a", 5);
    index.Append(L"c", 6);
    EXPECT_EQ(index.Find(L"a"), 5u);
    EXPECT_EQ(index.Find(L"c"), 6u);
}
