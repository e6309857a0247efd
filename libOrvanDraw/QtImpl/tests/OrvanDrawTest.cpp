#include "OrvanDraw.h"

#include <gtest/gtest.h>

namespace {

// The shape of a default argument that carries no object.
bool hasNoBrush(const boost::shared_ptr<GXBrush>& brush = NULL_GXBRUSH)
{
    return !brush;
}

} // namespace

TEST(OrvanDrawTest, NullPointersCarryNoObject)
{
    EXPECT_FALSE(NULL_BYTEPtr);
    EXPECT_FALSE(NULL_GXGraphicsContextPtr);
    EXPECT_FALSE(NULL_GXBitmapPtr);
    EXPECT_FALSE(NULL_GXBitmapArrayPtr);
    EXPECT_FALSE(NULL_GXImagePtr);
    EXPECT_TRUE(hasNoBrush());
    EXPECT_EQ(NULL_GXImagePtr.use_count(), 0);
}
