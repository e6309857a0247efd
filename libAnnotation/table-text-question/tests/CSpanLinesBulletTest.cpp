// Bullets put before a line of a bulleted paragraph.

#include "RichTextBuilder.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using namespace ttqtest;

namespace {

// A line of a 10-point span at (50, 30), 20 wide (20 long in vertical
// text), followed by a 16-point span at (70, 30); the bullet takes the
// largest size, 16.
std::unique_ptr<CSpanLines> TwoSpans()
{
    // The bullet is expected to take this colour from the first span, although its size comes from
    // the larger second one.
    CTSpan* first = Span(L"one", 50, 30, 20, Arial(10, 0x00123456));
    first->m_VerticalLength = 20;
    return std::unique_ptr<CSpanLines>(Line({ first, Span(L"two", 70, 30, 10, Arial(16)) }));
}

struct BulletCase {
    const char* name;
    LINEJUSTIFICATION justification;
    bool vertical;
    float bulletX;
    float bulletY;
    float firstX; // where the first span of the text ends up
};

// GoogleTest finds this function by argument-dependent lookup and prints the name on a failure
// instead of the raw bytes, so it has to stay in the namespace of BulletCase.
void PrintTo(const BulletCase& c, std::ostream* out)
{
    *out << c.name;
}

class BulletPlacementTest : public testing::TestWithParam<BulletCase> { };

TEST_P(BulletPlacementTest, PlacesTheBulletByJustification)
{
    const BulletCase& c = GetParam();
    std::unique_ptr<CSpanLines> line = TwoSpans();
    line->InsertBulletAtStart(c.justification, c.vertical);
    // The fatal check keeps the indexing of spans 0 to 2 below within the array.
    ASSERT_EQ(3u, line->m_Spans.GetCount());
    const CTSpan& bullet = *line->m_Spans[0];
    EXPECT_TRUE(bullet.IsBulletChar());
    EXPECT_EQ(CAtlString(L"Symbol"), bullet.m_Font.m_Face);
    EXPECT_EQ(16.0f, bullet.m_Font.m_Size);
    EXPECT_EQ(0x00123456u, bullet.m_Font.m_Color);
    EXPECT_EQ(FIM_ALL, bullet.m_Font.m_Mask);
    EXPECT_FALSE(bullet.m_Font.m_Bold || bullet.m_Font.m_Italic || bullet.m_Font.m_Underline);
    EXPECT_EQ(c.bulletX, bullet.m_X);
    EXPECT_EQ(c.bulletY, bullet.m_Y);
    // The bullet's extent is half its size, 16 / 2 = 8, along the direction of the text and 0
    // across it.
    EXPECT_EQ(c.vertical ? 0.0f : 8.0f, bullet.m_Width);
    EXPECT_EQ(c.vertical ? 8.0f : 0.0f, bullet.m_VerticalLength);
    EXPECT_EQ(c.firstX, line->m_Spans[1]->m_X);
    // Both text spans move by the same amount: in the left case 50 becomes 32 and 70 becomes 52,
    // so the gap of 20 stays.
    EXPECT_EQ(c.firstX + 20, line->m_Spans[2]->m_X);
    EXPECT_EQ(CAtlString(L"\u00B7onetwo"), line->GetPlainText());
}

// With left and full, the bullet sits at 0 and horizontal text starts at twice the size, 2 * 16 =
// 32. With right and center, the text stays and the bullet goes one size before it: 50 - 16 = 34,
// or 30 - 16 = 14 in y for vertical text. The names end up in the test names, where GoogleTest
// accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Justifications, BulletPlacementTest,
    testing::Values(BulletCase { "left", JUSTIFY_LEFT, false, 0, 30, 32 },
        BulletCase { "full", JUSTIFY_FULL, false, 0, 30, 32 },
        BulletCase { "right", JUSTIFY_RIGHT, false, 34, 30, 50 },
        BulletCase { "center", JUSTIFY_CENTER, false, 34, 30, 50 },
        BulletCase { "left_vertical", JUSTIFY_LEFT, true, 50, 0, 50 },
        BulletCase { "full_vertical", JUSTIFY_FULL, true, 50, 0, 50 },
        BulletCase { "right_vertical", JUSTIFY_RIGHT, true, 50, 14, 50 },
        BulletCase { "center_vertical", JUSTIFY_CENTER, true, 50, 14, 50 }),
    [](const testing::TestParamInfo<BulletCase>& info) { return std::string(info.param.name); });

// 32 is already 2 * 16, so the bullet is added while the shift of the text comes to 0.
TEST(CSpanLinesBulletTest, TextAlreadyAtTwoSizesIsNotMoved)
{
    std::unique_ptr<CSpanLines> line(Line({ Span(L"one", 32, 30, 20, Arial(16)) }));
    line->InsertBulletAtStart(JUSTIFY_LEFT, false);
    ASSERT_EQ(2u, line->m_Spans.GetCount());
    EXPECT_EQ(32.0f, line->m_Spans[1]->m_X);
}

TEST(CSpanLinesBulletTest, ALineStartingWithABulletGetsNoSecond)
{
    // The span already begins with the bullet character, which is what stops the insertion. Its
    // target is 2 * 12 = 24.
    std::unique_ptr<CSpanLines> line(Line({ Span(L"\u00B7 item", 50, 30, 40, Arial(12)) }));
    line->InsertBulletAtStart(JUSTIFY_LEFT, false);
    ASSERT_EQ(1u, line->m_Spans.GetCount());
    // The line still moves to where the bullet's text would start.
    EXPECT_EQ(24.0f, line->m_Spans[0]->m_X);
    EXPECT_EQ(CAtlString(L"\u00B7 item"), line->GetPlainText());
}

// There is no span to take a size or colour from, so both calls must leave the line as it is.
TEST(CSpanLinesBulletTest, AnEmptyLineGetsNoBullet)
{
    CSpanLines line;
    line.InsertBulletAtStart(JUSTIFY_LEFT, false);
    line.InsertBulletAtStart(JUSTIFY_RIGHT, true);
    EXPECT_TRUE(line.m_Spans.IsEmpty());
}

TEST(CSpanLinesBulletTest, BulletedParagraphSavesAndReloads)
{
    CTextProperties text;
    std::unique_ptr<CSpanLines> line = TwoSpans();
    line->InsertBulletAtStart(JUSTIFY_LEFT, false);
    // release gives up the line, so the unique_ptr no longer deletes it once it is part of the
    // paragraph.
    Add(text, { Paragraph({ line.release() }, JUSTIFY_LEFT, true) });
    CTextProperties loaded;
    ASSERT_EQ(S_OK, Load(loaded, Save(text)));
    ASSERT_EQ(3u, loaded.m_Paragraphs[0]->m_Lines[0]->m_Spans.GetCount());
    // The span after the bullet carries its own position.
    EXPECT_EQ(32.0f, SpanAt(loaded, 0, 0, 1).m_X);
    EXPECT_TRUE(SpanAt(loaded, 0, 0, 0).IsBulletChar());
    EXPECT_TRUE(loaded.m_Paragraphs[0]->m_Bullet);
}

} // namespace
