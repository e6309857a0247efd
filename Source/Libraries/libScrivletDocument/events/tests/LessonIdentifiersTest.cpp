// The identifier types that the hub's events carry.

#include "PAGE_ID.h"
#include "POINTER_ID.h"
#include "tagGROUPID.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// Pages compare by their exact text, character code by character code:
// letter case counts and numbers in names are not read as numbers.
TEST(LessonIdentifiersTest, PagesCompareByTheirText)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool equal;
        bool less;
    };
    const Case cases[] = {
        { L"page1.svg", L"page1.svg", true, false },
        { L"page1.svg", L"Page1.svg", false, false },
        { L"Page1.svg", L"page1.svg", false, true },
        { L"page10.svg", L"page2.svg", false, true },
        { L"page2.svg", L"page2.svg ", false, true },
        { L"", L"page0.svg", false, true },
        { L"\u00e9t\u00e9.svg", L"zoo.svg", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << QString::fromWCharArray(c.a).toStdString() << " | "
                                        << QString::fromWCharArray(c.b).toStdString());
        const PAGE_ID a(c.a), b(c.b);
        EXPECT_EQ(c.equal, a == b);
        EXPECT_EQ(!c.equal, a != b);
        EXPECT_EQ(c.less, a < b);
        EXPECT_EQ(!c.equal && !c.less, b < a);
    }
}

TEST(LessonIdentifiersTest, EmptyIdentifiersNameNothing)
{
    EXPECT_TRUE(PAGE_ID().IsEmpty());
    EXPECT_TRUE(PAGE_ID(static_cast<const wchar_t*>(nullptr)).IsEmpty());
    EXPECT_EQ(PAGE_ID(), PAGE_ID(L""));
    EXPECT_FALSE(PAGE_ID(L"page0.svg").IsEmpty());
    EXPECT_TRUE(tagGROUPID().IsEmpty());
    EXPECT_EQ(tagGROUPID(), tagGROUPID(CAtlString()));
    EXPECT_NE(tagGROUPID(L"group1"), tagGROUPID(L"Group1"));
    EXPECT_EQ(tagGROUPID(L"group1"), tagGROUPID(CAtlString(L"group1")));
}

// A set of pages holds each page once, in text order.
TEST(LessonIdentifiersTest, SetsOfPagesFollowTheTextOrder)
{
    const std::set<PAGE_ID> pages
        = { PAGE_ID(L"page2.svg"), PAGE_ID(L"page10.svg"), PAGE_ID(L"page2.svg"), PAGE_ID(L"Page3.svg") };
    ASSERT_EQ(3u, pages.size());
    auto it = pages.begin();
    EXPECT_EQ(PAGE_ID(L"Page3.svg"), *it++);
    EXPECT_EQ(PAGE_ID(L"page10.svg"), *it++);
    EXPECT_EQ(PAGE_ID(L"page2.svg"), *it++);
}

// No pointer is all bits set, and pointers compare as unsigned numbers.
TEST(LessonIdentifiersTest, PointersAreUnsignedWithAllBitsForNone)
{
    EXPECT_EQ(0xFFFFFFFFu, POINTER_ID().GetValue());
    EXPECT_EQ(POINTER_ID(), POINTER_ID(-1));
    EXPECT_NE(POINTER_ID(0), POINTER_ID());
    EXPECT_LT(POINTER_ID(0), POINTER_ID(5));
    EXPECT_LT(POINTER_ID(5), POINTER_ID(-1));
    EXPECT_FALSE(POINTER_ID(-1) < POINTER_ID(0x7FFFFFFF));
    static_assert(sizeof(POINTER_ID) == 4);
}

} // namespace
