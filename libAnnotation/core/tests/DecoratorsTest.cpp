// Decorator numbers come from one counter for the whole process, so these
// tests have a program of their own and run in this order.

#include "AnnotationFactory.h"
#include "CAnnotationBase.h"
#include "CXMLAnnotationHelper.h"
#include "GXGraphicsContext.h"
#include "PixelHelpers.h"
#include "TestBox.h"

#include <QImage>
#include <QPainter>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

// A group that reads back from text: a group with a nested group inside.
const char* const kGroup = "<g class=\"group\"><g/></g>";

class DisguisableBox : public TestBox {
public:
    bool CanDisguise() const override { return true; }
};

// A box read back from an "image" element with its rectangle.
class ImageBox : public TestBox {
public:
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        const HRESULT result = TestBox::LoadFromXML(element);
        float left, top, right, bottom;
        if (CXMLAnnotationHelper::LoadBoundingBoxFromXML(element, left, top, right, bottom))
            put_RawPosition(left, top, right, bottom, false);
        return result;
    }
    static CComPtr<IAnnotation4Base> Make(ITempFileManager*)
    {
        CComPtr<IAnnotation4Base> made;
        made.Attach(new ImageBox);
        return made;
    }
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

TEST(DecoratorsTest, PlacedInsideTheInsetSelectionRectangleAndTurned)
{
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &ImageBox::Make);
    const char* const box20x10 = "<image x=\"500\" y=\"500\" width=\"20\" height=\"10\"/>";
    struct Case {
        unsigned int flags;
        float rotation;
        QRect ink;
    };
    const Case cases[] = {
        { 0x4 | 0x10, 0, QRect(78, 38, 20, 10) },
        { 0, 0, QRect(40, 20, 20, 10) },
        { 0x1 | 0x40, 0, QRect(2, 2, 20, 10) },
        { 0x8 | 0x80, 0, QRect(2, 2, 96, 46) },
        // Turned a quarter about the centre (50, 25): the bottom-right
        // decorator ends up at the bottom left.
        { 0x4 | 0x10, 90, QRect(27, 53, 10, 20) },
    };
    for (const Case& c : cases) {
        TestBox owner;
        owner.put_RawPosition(0, 0, 100, 50, false);
        owner.put_Rotation(c.rotation, nullptr);
        ASSERT_NE(owner.AddDecorator(box20x10, c.flags), 0xFFFFFFFFu);
        QImage image = mosaiq::test::makeCanvas(120, 120);
        {
            auto painter = boost::make_shared<QPainter>(&image);
            auto gc = boost::make_shared<GXGraphicsContext>(painter);
            EXPECT_EQ(owner.DrawDecorators(gc, 1.0f), S_OK);
        }
        EXPECT_EQ(mosaiq::test::inkBounds(image, 0xFFFFFFFF), c.ink)
            << "flags " << c.flags << " at " << c.rotation;
    }
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, nullptr);
}
