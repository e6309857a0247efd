/*
 * Checks the ordered string list, above all who owns the strings it is given and what an index out
 * of range does. StringList creates a list, can fill it with allocated copies, and deletes it at
 * the end of the scope; contentsOf walks the enumerator so that whole contents can be compared.
 * Add and InsertAt take a flag beside the pointer: true hands the allocated string over to the
 * list, false leaves it with the caller.
 */
#include "CGallery.h"
#include "CGalleryStringCollection.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

class StringList {
public:
    StringList() { EXPECT_EQ(CGalleryStringCollection::CreateInstance(&m_p), S_OK); }
    // Each string an owned copy, so that a missed or a double free shows in
    // the sanitizer builds.
    explicit StringList(const Strings& strings)
        : StringList()
    {
        for (const std::wstring& text : strings)
            EXPECT_EQ(m_p->Add(copy(text.c_str()), true), S_OK);
    }
    ~StringList() { CGalleryStringCollection::DeleteInstance(&m_p); }
    // Two owners of one pointer would delete the same list twice.
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;
    CGalleryStringCollection* operator->() const { return m_p; }
    CGalleryStringCollection* get() const { return m_p; }

    static wchar_t* copy(const wchar_t* text)
    {
        wchar_t* out = nullptr;
        EXPECT_EQ(CGallery::AllocateString(text, &out), S_OK);
        return out;
    }

private:
    // Has to start as null, because CreateInstance refuses a pointer that already holds something,
    // as the CreateAndDelete test shows.
    CGalleryStringCollection* m_p = nullptr;
};

Strings contentsOf(const CGalleryStringCollection* list)
{
    Strings out;
    for (CGalleryStringEnumerator e = list->GetEnumerator(); e.MoveNext();)
        out.emplace_back(e.GetCurrent());
    return out;
}

TEST(GalleryStringList, CreateAndDelete)
{
    EXPECT_EQ(CGalleryStringCollection::CreateInstance(nullptr), E_INVALIDARG);
    CGalleryStringCollection* list = nullptr;
    ASSERT_EQ(CGalleryStringCollection::CreateInstance(&list), S_OK);
    CGalleryStringCollection* kept = list;
    EXPECT_EQ(CGalleryStringCollection::CreateInstance(&list), E_INVALIDARG);
    EXPECT_EQ(list, kept);
    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_STREQ(list->GetAt(0), L"");
    // Deleting also clears the caller's pointer. The second call therefore sees null, and it must
    // do nothing, as must the call with no address.
    CGalleryStringCollection::DeleteInstance(&list);
    EXPECT_EQ(list, nullptr);
    CGalleryStringCollection::DeleteInstance(&list);
    CGalleryStringCollection::DeleteInstance(nullptr);
}

TEST(GalleryStringList, AddKeepsThePointerItself)
{
    static const wchar_t shared[] = L"fr";
    StringList list;
    EXPECT_EQ(list->Add(shared, false), S_OK);
    EXPECT_EQ(list->Add(nullptr, false), S_OK);
    // On wide pointers EXPECT_EQ compares addresses, not texts. The list has to keep the caller's
    // own array, and it turns a null entry into the shared EmptyString pointer.
    EXPECT_EQ(list->GetAt(0), shared);
    EXPECT_EQ(list->GetAt(1), CGallery::EmptyString);
    EXPECT_EQ(list->IndexOf(nullptr), 1u);
    EXPECT_EQ(list->IndexOf(L""), 1u);
    EXPECT_EQ(list->IndexOf(L"fr"), 0u);
    EXPECT_EQ(list->IndexOf(L"FR"), static_cast<unsigned long>(CGallery::MaxIndex));
    EXPECT_TRUE(list->Contains(L"fr"));
    EXPECT_FALSE(list->Contains(L"de"));
    EXPECT_STREQ(list->GetAt(2), L"");
    EXPECT_STREQ(list->GetAt(~0ul), L"");
}

TEST(GalleryStringList, InsertAt)
{
    // With three entries, 3 is the end itself, and the larger indices 5 and ~0ul append as well
    // instead of failing. ~0ul is the largest unsigned long, where index + 1 would wrap to 0.
    const struct {
        unsigned long index;
        Strings expected;
    } cases[] = {
        { 0, { L"new", L"a", L"b", L"c" } },
        { 1, { L"a", L"new", L"b", L"c" } },
        { 3, { L"a", L"b", L"c", L"new" } },
        { 5, { L"a", L"b", L"c", L"new" } },
        { ~0ul, { L"a", L"b", L"c", L"new" } },
    };
    for (const auto& c : cases) {
        StringList list({ L"a", L"b", L"c" });
        EXPECT_EQ(list->InsertAt(c.index, StringList::copy(L"new"), true), S_OK);
        EXPECT_EQ(contentsOf(list.get()), c.expected) << c.index;
    }
}

TEST(GalleryStringList, RemoveAt)
{
    StringList list({ L"a", L"b", L"c" });
    EXPECT_EQ(list->RemoveAt(3), S_FALSE);
    EXPECT_EQ(list->RemoveAt(~0ul), S_FALSE);
    EXPECT_EQ(contentsOf(list.get()), (Strings { L"a", L"b", L"c" }));
    EXPECT_EQ(list->RemoveAt(1), S_OK);
    EXPECT_EQ(contentsOf(list.get()), (Strings { L"a", L"c" }));
    // "c" moved from index 2 to 1 when "b" went, so the same index now removes "c".
    EXPECT_EQ(list->RemoveAt(1), S_OK);
    EXPECT_EQ(list->RemoveAt(0), S_OK);
    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_EQ(list->RemoveAt(0), S_FALSE);
    // Usable again after the array went.
    EXPECT_EQ(list->Add(L"d", false), S_OK);
    EXPECT_EQ(contentsOf(list.get()), (Strings { L"d" }));
}

TEST(GalleryStringList, SortFilterAndEquals)
{
    // "Apple" and "apple" are equal without case, so the exact text decides and the capital comes
    // first. The empty string goes last.
    StringList sorted({ L"pear", L"", L"Apple", L"apple", L"banana" });
    sorted->Sort();
    EXPECT_EQ(contentsOf(sorted.get()), (Strings { L"Apple", L"apple", L"banana", L"pear", L"" }));

    const struct {
        Strings input;
        // The first of equal strings stays and the order is kept, so the result is not sorted: b,
        // a, B, c, a loses only its last "a".
        Strings expected;
    } filters[] = {
        { { L"a", L"b", L"a", L"a" }, { L"a", L"b" } },
        // Equal means equal after the exact tie-break: case counts.
        { { L"b", L"a", L"B", L"c", L"a" }, { L"b", L"a", L"B", L"c" } },
        { { L"x", L"x" }, { L"x" } },
        { {}, {} },
    };
    for (const auto& c : filters) {
        StringList list(c.input);
        list->FilterDuplicates();
        EXPECT_EQ(contentsOf(list.get()), c.expected);
    }

    StringList ab({ L"a", L"b" });
    StringList ba({ L"b", L"a" });
    StringList abUpper({ L"A", L"b" });
    StringList abc({ L"a", L"b", L"c" });
    StringList ab2({ L"a", L"b" });
    EXPECT_TRUE(ab->Equals(ab2.get()));
    EXPECT_FALSE(ab->Equals(ba.get()));
    EXPECT_FALSE(ab->Equals(abUpper.get()));
    EXPECT_FALSE(ab->Equals(abc.get()));
    EXPECT_FALSE(ab->Equals(nullptr));
}

TEST(GalleryStringList, Enumerator)
{
    StringList empty;
    CGalleryStringEnumerator none = empty->GetEnumerator();
    EXPECT_STREQ(none.GetCurrent(), L"");
    EXPECT_FALSE(none.MoveNext());
    EXPECT_FALSE(none.MoveNext());

    StringList list({ L"a", L"b" });
    CGalleryStringEnumerator e = list->GetEnumerator();
    EXPECT_STREQ(e.GetCurrent(), L"");
    EXPECT_TRUE(e.MoveNext());
    EXPECT_STREQ(e.GetCurrent(), L"a");
    EXPECT_TRUE(e.MoveNext());
    EXPECT_STREQ(e.GetCurrent(), L"b");
    EXPECT_FALSE(e.MoveNext());
    EXPECT_STREQ(e.GetCurrent(), L"");
    // Once past the end the enumerator stays there; only Reset takes it back to the place before
    // the first entry, where GetCurrent gives "".
    EXPECT_FALSE(e.MoveNext());
    e.Reset();
    EXPECT_TRUE(e.MoveNext());
    EXPECT_STREQ(e.GetCurrent(), L"a");

    // Bound to no list at all, it has to behave like the enumerator of an empty one.
    CGalleryStringEnumerator unbound;
    EXPECT_FALSE(unbound.MoveNext());
    EXPECT_STREQ(unbound.GetCurrent(), L"");
}

} // namespace
