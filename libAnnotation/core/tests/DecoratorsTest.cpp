// Decorator numbers come from one counter for the whole process, so these
// tests have a program of their own and run in this order.

#include "CAnnotationBase.h"
#include "TestBox.h"

#include <gtest/gtest.h>

namespace {

// A group that reads back from text: a group with a nested group inside.
const char* const kGroup = "<g class=\"group\"><g/></g>";

class DisguisableBox : public TestBox {
public:
    bool CanDisguise() const override { return true; }
};

} // namespace

TEST(DecoratorsTest, NumbersAreSharedAndFailuresUseThemUp)
{
    TestBox first, second;
    EXPECT_EQ(first.AddDecorator(kGroup, 0), 1u);
    EXPECT_EQ(second.AddDecorator(kGroup, 0x4 | 0x10), 2u);
    EXPECT_EQ(first.AddDecorator(kGroup, 0x8), 3u);

    // Neither text is a page object: the numbers 4 and 5 are used up.
    EXPECT_EQ(first.AddDecorator("<testbox/>", 0), 0xFFFFFFFFu);
    EXPECT_EQ(first.AddDecorator("not xml <", 0), 0xFFFFFFFFu);
    EXPECT_EQ(second.AddDecorator(kGroup, 0), 6u);

    // Removing numbers not held (or held by another object) changes nothing.
    first.RemoveDecorator(2);
    first.RemoveDecorator(99);
    second.RemoveDecorator(2);
    second.RemoveAllDecorators();
    first.RemoveAllDecorators();
    EXPECT_EQ(first.AddDecorator(kGroup, 0), 7u);
}

TEST(DecoratorsTest, DrawingNeedsAContext)
{
    TestBox box;
    EXPECT_EQ(box.DrawDecorators(nullptr, 1.0f), E_FAIL);
    box.AddDecorator(kGroup, 0);
    EXPECT_EQ(box.DrawDecorators(nullptr, 1.0f), E_FAIL);
}

TEST(DisguiseTest, OnlyDisguisableClassesKeepTheFlagAndNoCoverIsMade)
{
    TestBox plain;
    plain.SetDisguised(true);
    EXPECT_FALSE(plain.IsDisguised());

    DisguisableBox box;
    box.SetDisguised(true);
    EXPECT_TRUE(box.IsDisguised());
    // Without a cover there is nothing to change or draw.
    box.ChangeDisguise(true, true);
    EXPECT_TRUE(box.IsDisguised());
    EXPECT_EQ(box.DrawDisguise(nullptr, RectF(0, 0, 10, 10), false, 1.0f), S_OK);
    box.SetDisguised(false);
    EXPECT_FALSE(box.IsDisguised());
}
