// A shape as the decorator of another object: placed inside the object's
// inset selection rectangle by its flags, and turned with the object.

#include "CAnnotationBase.h"
#include "GXGraphicsContext.h"
#include "PixelHelpers.h"
#include "RegisterInkAnnotations.h"
#include "TestBox.h"

#include <QImage>
#include <QPainter>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

TEST(CoAnnotationShapeDecoratorTest, RectPlacedByItsFlagsAndTurned)
{
    RegisterInkAnnotations();
    // A black 20 x 10 rectangle, read far away.
    const char* const rect20x10 = "<rect x=\"500\" y=\"500\" width=\"20\" height=\"10\" fill=\"#000000\"/>";
    struct Case {
        unsigned int flags;
        float rotation;
        QRect ink;
    } const cases[] = {
        { 0x4 | 0x10, 0, QRect(78, 38, 20, 10) },
        { 0, 0, QRect(40, 20, 20, 10) },
        { 0x1 | 0x40, 0, QRect(2, 2, 20, 10) },
        { 0x8 | 0x80, 0, QRect(2, 2, 96, 46) },
        // A quarter turn about the centre (50, 25): bottom right becomes
        // bottom left.
        { 0x4 | 0x10, 90, QRect(27, 53, 10, 20) },
    };
    for (const Case& c : cases) {
        TestBox owner;
        owner.put_RawPosition(0, 0, 100, 50, false);
        owner.put_Rotation(c.rotation, nullptr);
        ASSERT_NE(owner.AddDecorator(rect20x10, c.flags), 0xFFFFFFFFu);
        QImage image = mosaiq::test::makeCanvas(120, 120);
        {
            auto painter = boost::make_shared<QPainter>(&image);
            auto gc = boost::make_shared<GXGraphicsContext>(painter);
            EXPECT_EQ(owner.DrawDecorators(gc, 1.0f), S_OK);
        }
        // A single outline is drawn even at stroke 0, as a one-pixel line
        // that takes the column and row just past the fill.
        EXPECT_EQ(mosaiq::test::inkBounds(image, 0xFFFFFFFF), c.ink.adjusted(0, 0, 1, 1))
            << "flags " << c.flags << " at " << c.rotation;
    }
}

} // namespace
