/*
 * Checks how version text is split into four parts, ordered and matched against a range. The first
 * tests fix which spellings are valid and what each part becomes. The ordering tests build on
 * that, because validity is compared before the parts, and the range tests build on the ordering.
 * The tests share no state, so each can run alone.
 */
#include "CVersionStringRange.h"

#include <gtest/gtest.h>

namespace {

QString text(const CVersionString& v)
{
    return QString(CAtlString(v));
}

// One input with the validity and the four parts expected from it. The parts stand in the order
// that Part(0) to Part(3) return them, whatever order the text holds them in: "9010203" is cut as
// 9, 01, 02, 03 and gives 9, 1, 3, 2.
struct ParseCase {
    const wchar_t* text;
    bool valid;
    int parts[4];
};

TEST(CVersionString, ReadsEveryFormat)
{
    // Undotted digits are told apart by their count and cut from the right. Twelve digits cut as
    // 1, 234, 5678, 9012 are valid, while eleven would leave 1234 for part 1 and are refused. In
    // dotted text an empty piece makes the version invalid, but a piece such as "x" only leaves
    // its part at 0. With three pieces the last one goes to part 4.
    const ParseCase cases[] = {
        { L"10.5.123.45", true, { 10, 5, 123, 45 } },
        { L"1000501230045", true, { 10, 5, 123, 45 } }, // new: 10 005 0123 0045
        { L"100512345", true, { 10, 5, 123, 45 } }, // quasi-new: 2+2+3+2
        { L"9010203", true, { 9, 1, 3, 2 } }, // old: part 4 before part 3
        { L"1.2.3.4.5", true, { 1, 2, 3, 4 } },
        { L"007.0.0.1", true, { 7, 0, 0, 1 } },
        { L"0.0.0.0", true, { 0, 0, 0, 0 } },
        { L"010.0.0.0", true, { 10, 0, 0, 0 } }, // not octal
        { L"1.x.3.4", true, { 1, 0, 3, 4 } }, // a piece without a number keeps its part
        { L"123456789012", true, { 1, 234, 5678, 9012 } },
        { L"10.2.3", false, { 10, 2, 0, 3 } },
        { L"1..3.4", false, { 1, 0, 3, 4 } },
        { L"12345678901", false, { 0, 0, 0, 0 } }, // quasi-new with four left for part 1
        { L"1234567890", false, { 0, 0, 0, 0 } },
        { L"123456789012345", false, { 0, 0, 0, 0 } }, // new with four left for part 1
        { L"123456", false, { 0, 0, 0, 0 } },
        { L"", false, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.text).toStdString());
        const CVersionString v { CAtlString(c.text) };
        EXPECT_EQ(v.IsValid(), c.valid);
        if (c.valid || c.parts[0] || c.parts[1] || c.parts[2] || c.parts[3]) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(v.Part(i), c.parts[i]) << "part " << i + 1;
        }
    }
}

TEST(CVersionString, TextFormShowsNormalisedOnlyWhenValid)
{
    const CVersionString dotted { CAtlString(L"10.5.123.45") };
    const CVersionString bare { CAtlString(L"1000501230045") };
    const CVersionString quasi { CAtlString(L"100512345") };
    EXPECT_EQ(text(dotted), QStringLiteral("10.5.123.45"));
    EXPECT_EQ(text(bare), QStringLiteral("10.5.123.45"));
    EXPECT_EQ(text(quasi), QStringLiteral("10.5.123.45"));
    // Equality rests on the parts, so three spellings of one version are equal although
    // AssignedText still returns each as it was given.
    EXPECT_TRUE(dotted == bare && bare == quasi);
    EXPECT_NE(QString(bare.AssignedText()), QString(quasi.AssignedText()));

    const CVersionString partial { CAtlString(L"10.2.3") };
    EXPECT_EQ(text(partial), QStringLiteral("10.2.3"));
}

TEST(CVersionString, NarrowAssignmentReadsUtf8)
{
    CVersionString v;
    v = CAtlStringA("2.0.1.7");
    EXPECT_TRUE(v.IsValid());
    EXPECT_EQ(v.Part(3), 7);
}

TEST(CVersionString, OrderPutsInvalidFirstAndComparesPartsInOrder)
{
    const CVersionString invalidA { CAtlString(L"abc") };
    const CVersionString invalidB { CAtlString(L"abd") };
    const CVersionString low { CAtlString(L"1.2.3.4") };
    const CVersionString high { CAtlString(L"1.2.4.0") };
    // The fifth piece is dropped on reading, which makes this equal to 1.2.3.4.
    const CVersionString sameAsLow { CAtlString(L"1.2.3.4.9") };

    EXPECT_TRUE(invalidA < low);
    EXPECT_FALSE(low < invalidA);
    EXPECT_TRUE(low > invalidA);
    // Two invalid versions still have an order and an equality, taken from their text.
    EXPECT_TRUE(invalidA < invalidB);
    EXPECT_TRUE(invalidB > invalidA);
    EXPECT_TRUE(low < high);
    EXPECT_TRUE(high > low);
    EXPECT_TRUE(low == sameAsLow);
    EXPECT_FALSE(low == invalidA);
    EXPECT_TRUE(CVersionString(CAtlString(L"x")) == CVersionString(CAtlString(L"x")));
    EXPECT_TRUE(CVersionString() == CVersionString(CAtlString(L"")));
}

TEST(CVersionStringRange, SwapsReversedEndsAndIncludesThem)
{
    const CVersionString one { CAtlString(L"1.0.0.0") };
    const CVersionString two { CAtlString(L"2.0.0.0") };
    const CVersionStringRange range(two, one);
    EXPECT_TRUE(range.From() == one);
    EXPECT_TRUE(range.To() == two);
    EXPECT_TRUE(range.IsInRange(one));
    EXPECT_TRUE(range.IsInRange(two));
    EXPECT_TRUE(range.IsInRange(CVersionString(CAtlString(L"1.5.0.0"))));
    EXPECT_FALSE(range.IsInRange(CVersionString(CAtlString(L"2.0.0.1"))));
    EXPECT_TRUE(range < CVersionString(CAtlString(L"3.0.0.0")));
    EXPECT_TRUE(range > CVersionString(CAtlString(L"0.9.0.0")));
}

TEST(CVersionStringRange, EmptyEndCountsAsLowest)
{
    // An empty version is invalid and so sorts below 5.0.0.0. The swap of reversed ends therefore
    // moves it to From, and the range has no lower limit in practice.
    const CVersionStringRange openBelow { CVersionString(CAtlString(L"5.0.0.0")), CVersionString() };
    EXPECT_TRUE(QString(openBelow.From().AssignedText()).isEmpty());
    EXPECT_TRUE(openBelow.IsInRange(CVersionString(CAtlString(L"0.0.0.1"))));
    EXPECT_TRUE(openBelow.IsInRange(CVersionString(CAtlString(L"5.0.0.0"))));
    for (const wchar_t* unreadable : { L"junk", L"123456", L"1..3.4", L"10.2.3" }) {
        const CVersionString version { CAtlString(unreadable) };
        ASSERT_FALSE(version.IsValid()) << QString(CAtlString(unreadable)).toStdString();
        EXPECT_TRUE(openBelow.IsInRange(version)) << QString(CAtlString(unreadable)).toStdString();
    }
    EXPECT_FALSE(openBelow.IsInRange(CVersionString(CAtlString(L"5.0.0.1"))));
}

} // namespace
