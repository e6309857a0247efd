// Pictures of single objects: images framed by the redraw rectangle, PNG
// thumbnails and the picture an older file version gets for a mirrored
// object.

#include "CAnnotationManipulator.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CXMLAnnotationHelper.h"
#include "CommaLocale.h"
#include "FlashAnnotationStub.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "IORVANXMLWriter.h"
#include "PixelHelpers.h"
#include "ProbeBoxes.h"
#include "TestEnvironment.h"
#include "Win32Gui.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <ostream>
#include <tinyxml.h>

using M = CAnnotationManipulator;
using mosaiq::test::inkBounds;
using mosaiq::test::pixelAt;

namespace {

// A box whose redraw rectangle is what the test says, so picture sizes do
// not depend on the selection margins.
class FramedBox : public TestBox {
public:
    using TestBox::TestBox;
    // Both arguments are ignored: no selection state or zoom can change the frame.
    tagRECT get_RedrawRect(bool, float) override { return m_frame; }
    void SetFrame(LONG left, LONG top, LONG width, LONG height)
    {
        // Takes a position and a size but stores edges: 15, 5, 60, 40 becomes left 15, top 5,
        // right 75, bottom 45.
        m_frame = { left, top, left + width, top + height };
    }

private:
    tagRECT m_frame = {};
};

// A Flash object that draws a red gallery picture over its rectangle.
class FlashBox : public TestBox, public FlashAnnotationStub {
public:
    FlashBox()
        : TestBox(ANNOTATION_FLASH)
    {
    }
    // Only the Flash interface is answered here; everything else goes to the box. The cast matters
    // because the class has two bases, and the caller must get the address of the Flash part. As
    // in COM, the pointer handed out carries its own reference.
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (object && iid == UUID_IFlashAnnotation) {
            *object = static_cast<IFlashAnnotation*>(this);
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    // Both ways into the object share the count of the box, so a reference taken through the Flash
    // interface can be released through either one.
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }
    HRESULT DrawGalleryThumbnail(const boost::shared_ptr<GXGraphicsContext>& context) override
    {
        // Counted apart from the ordinary drawing, so a test can tell which of the two ways was
        // taken.
        ++m_galleryDraws;
        GXSolidBrush red(Color(0xFFFF0000u));
        context->FillRectangle(&red, m_rcBounds);
        return S_OK;
    }
    COrvanFilePath GetTempFilePath() override { return {}; }
    int m_galleryDraws = 0;
};

QImage Pixels(const boost::shared_ptr<GXImage>& image)
{
    GXBitmap* bitmap = dynamic_cast<GXBitmap*>(image.get());
    // The raw device of a bitmap is taken to be a QImage and returned by value, so the pixels
    // outlive the image passed in. For null or another kind of image the result is a null picture,
    // which the size checks of the callers catch.
    return bitmap ? *static_cast<QImage*>(bitmap->GetRawDevice()) : QImage();
}

QRgb WindowColour()
{
    const DWORD c = GetSysColor(5);
    // A Win32 colour has red in its lowest byte and blue in the third, the reverse of QRgb, so the
    // bytes are picked out one by one. The result is opaque.
    return qRgb(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

bool HasPngSignature(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8));
}

QString Scratch(const char* name)
{
    return mosaiq::test::tempDir() + QStringLiteral("/") + QString::fromUtf8(name);
}

COrvanFilePath PathOf(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toStdWString().c_str()));
}

} // namespace

// The frame is the redraw rectangle of the object; width and height are what the caller asks for,
// where zero or less means that side is not asked for.
struct ImageSizeCase {
    const char* name;
    long frameWidth, frameHeight;
    int width, height;
    bool keepAspect;
    int expectedWidth, expectedHeight;
};

// Named in test output by its name alone.
inline void PrintTo(const ImageSizeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ImageSizeTest : public ::testing::TestWithParam<ImageSizeCase> { };

TEST_P(ImageSizeTest, SizeFollowsTheAskAndTheRedrawRectangle)
{
    const ImageSizeCase& c = GetParam();
    BoxPtr<FramedBox> box = MakeBox<FramedBox>();
    // The box lies 10 inside the frame on each side, so a size taken from its bounds instead of
    // the redraw rectangle would show up as a wrong number.
    SetRect(*box, 10, 10, float(c.frameWidth) - 20, float(c.frameHeight) - 20);
    box->SetFrame(0, 0, c.frameWidth, c.frameHeight);
    const boost::shared_ptr<GXImage> image
        = M::CreateImageForAnnotation(box.get(), c.width, c.height, c.keepAspect);
    ASSERT_TRUE(image);
    EXPECT_EQ(unsigned(c.expectedWidth), image->GetWidth());
    EXPECT_EQ(unsigned(c.expectedHeight), image->GetHeight());
}

// A side that is not asked for follows from the frame: height 80 of a 200 x 100 frame gives width
// 160. When a side passes 4,096 both shrink together, so asking for height 100000 means 200000 x
// 100000 and ends as 4096 x 2048. Fractions are cut, as 30000 * 4096 / 90001 is 1365.3 and gives
// 1365, but no side falls below 1: the thin object would be 0.12 high. The names become part of
// the test names and must stay unique.
INSTANTIATE_TEST_SUITE_P(ObjectImages, ImageSizeTest,
    ::testing::Values(ImageSizeCase { "asIs", 200, 100, 0, 0, true, 200, 100 },
        ImageSizeCase { "widthOnly", 200, 100, 100, 0, true, 100, 50 },
        ImageSizeCase { "heightOnly", 200, 100, 0, 80, true, 160, 80 },
        ImageSizeCase { "boxKeepingAspect", 200, 100, 100, 100, true, 100, 50 },
        ImageSizeCase { "boxStretched", 200, 100, 100, 100, false, 100, 100 },
        ImageSizeCase { "negativeAsks", 200, 100, -5, -7, true, 200, 100 },
        ImageSizeCase { "tallBoxKeepingAspect", 100, 200, 100, 100, true, 50, 100 },
        // Sides held to 4,096, keeping the aspect.
        ImageSizeCase { "hugeObject", 100000, 50000, 0, 0, true, 4096, 2048 },
        ImageSizeCase { "hugeAsk", 200, 100, 0, 100000, true, 4096, 2048 },
        ImageSizeCase { "hugeTallObject", 30000, 90001, 0, 0, true, 1365, 4096 },
        ImageSizeCase { "hugeThinObject", 100001, 3, 0, 0, true, 4096, 1 },
        // A rectangle without height: the picture is still at least 1 high.
        ImageSizeCase { "flatFrame", 200, 0, 0, 0, true, 200, 1 },
        ImageSizeCase { "flatFrameWidthAsked", 200, 0, 50, 0, true, 50, 1 },
        ImageSizeCase { "noFrame", 0, 0, 0, 0, false, 1, 1 }),
    [](const ::testing::TestParamInfo<ImageSizeCase>& info) { return std::string(info.param.name); });

TEST(ObjectImages, NullObjectGivesNoImage)
{
    // A null object is answered with an empty pointer even though a valid size is asked for.
    EXPECT_FALSE(M::CreateImageForAnnotation(nullptr, 10, 10, true));
}

TEST(ObjectImages, BoxLandsWhereScaleAndOffsetPutIt)
{
    // Redraw rectangle (40, 20) 200 x 100 drawn into 400 x 200: scale 2,
    // the box (50, 30)-(150, 80) lands at (20, 20)-(220, 120).
    BoxPtr<FramedBox> box = MakeBox<FramedBox>();
    SetRect(*box, 50, 30, 100, 50);
    box->SetFrame(40, 20, 200, 100);
    const QImage pixels = Pixels(M::CreateImageForAnnotation(box.get(), 400, 200, false));
    ASSERT_EQ(QSize(400, 200), pixels.size());
    // The background passed here is 0, fully transparent, so anything painted outside the box
    // would widen the rectangle.
    EXPECT_EQ(QRect(20, 20, 200, 100), inkBounds(pixels, 0)) << qPrintable(QString::number(pixels.width()));
    EXPECT_EQ(qRgba(0, 0, 0, 255), pixelAt(pixels, 120, 70));
    // Not a text object: no background is painted behind the box.
    EXPECT_EQ(0, qAlpha(pixelAt(pixels, 5, 5)));
}

TEST(ObjectImages, TextObjectStandsOnWhite)
{
    BoxPtr<FramedBox> box = MakeBox<FramedBox>(ANNOTATION_TEXT);
    SetRect(*box, 10, 10, 20, 20);
    box->SetFrame(0, 0, 40, 40);
    // With nothing asked for, the picture is as large as the frame, so frame and pixel coordinates
    // agree and no scale enters the checks.
    const QImage pixels = Pixels(M::CreateImageForAnnotation(box.get(), 0, 0, true));
    ASSERT_EQ(QSize(40, 40), pixels.size());
    EXPECT_EQ(qRgba(255, 255, 255, 255), pixelAt(pixels, 2, 2));
    EXPECT_EQ(qRgba(0, 0, 0, 255), pixelAt(pixels, 20, 20));
    // White is the background now; were it not painted right up to the edges, the transparent
    // pixels would count as ink.
    EXPECT_EQ(QRect(10, 10, 20, 20), inkBounds(pixels, qRgba(255, 255, 255, 255)));
}

TEST(ObjectImages, TransformAroundPointTurnsClockwiseOnThePage)
{
    // The y axis points down the page, so going from (1, 0) to (0, 1) is a clockwise quarter turn.
    PointF p(1, 0);
    TransformAroundPoint(p, PointF(0, 0), 90);
    EXPECT_NEAR(0, p.X, 1e-6);
    EXPECT_NEAR(1, p.Y, 1e-6);
    // The centre is not the origin here: the offset (2, 0) becomes (-2, 0), which puts the point
    // at (8, 5).
    PointF q(12, 5);
    TransformAroundPoint(q, PointF(10, 5), 180);
    EXPECT_NEAR(8, q.X, 1e-5);
    EXPECT_NEAR(5, q.Y, 1e-5);
}

class ThumbnailTest : public ::testing::Test {
protected:
    // The thumbnail written and read back; a null picture when it is no PNG.
    QImage Thumbnail(IAnnotation4Base* object, int width, int height, const char* name)
    {
        const QString path = Scratch(name);
        // Removes a picture left by an earlier run, which could otherwise be read back and hide
        // that nothing was written.
        QFile::remove(path);
        EXPECT_EQ(S_OK, M::CreateAnnotationThumbnail(object, PathOf(path), width, height));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QImage();
        const QByteArray bytes = file.readAll();
        if (!HasPngSignature(bytes))
            return QImage();
        // Converted so that pixels compare alike whatever format the PNG was stored in.
        return QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(ThumbnailTest, SmallObjectIsCentredAtItsOwnSize)
{
    BoxPtr<> box = MakeBox();
    // An object that fits is not enlarged, and its place on the page does not matter. With the 2
    // added its bounds are 22 x 12, centred at (100 - 22) / 2 = 39 and (100 - 12) / 2 = 44. The
    // box starts at that corner, which gives the rectangle expected below.
    SetRect(*box, 300, 300, 20, 10);
    const QImage pixels = Thumbnail(box.get(), 100, 100, "small.png");
    ASSERT_EQ(QSize(100, 100), pixels.size());
    EXPECT_EQ(QRect(39, 44, 20, 10), inkBounds(pixels, WindowColour()));
    EXPECT_EQ(WindowColour(), pixelAt(pixels, 0, 0));
    EXPECT_EQ(1, box->DrawCount());
}

TEST_F(ThumbnailTest, LargeObjectIsScaledIntoTheMargin)
{
    // Bounds 400 x 200 with the 2 added: scale 0.24, box 96 x 48 at (2, 26);
    // the object itself is 95.52 x 47.52 from there.
    BoxPtr<> box = MakeBox();
    SetRect(*box, 0, 0, 398, 198);
    const QImage pixels = Thumbnail(box.get(), 100, 100, "large.png");
    ASSERT_EQ(QSize(100, 100), pixels.size());
    const QRect ink = inkBounds(pixels, WindowColour());
    EXPECT_EQ(2, ink.left());
    EXPECT_EQ(26, ink.top());
    // The right edge falls at 2 + 95.52 = 97.52 and the bottom at 26 + 47.52 = 73.52, inside a
    // pixel, so half a pixel of tolerance covers either way of painting the edge.
    EXPECT_NEAR(97.5, ink.right() + 1, 0.5);
    EXPECT_NEAR(73.5, ink.bottom() + 1, 0.5);
}

TEST_F(ThumbnailTest, TurnedObjectIsFittedByItsTurnedBounds)
{
    // 20 x 200 turned by 90 degrees is 200 x 20: it fits 296 x 96 unscaled.
    // The box draws itself unturned, so its pixels show scale and offset.
    BoxPtr<> box = MakeBox();
    SetRect(*box, 100, 100, 20, 200);
    box->put_Rotation(90, nullptr);
    const QImage pixels = Thumbnail(box.get(), 300, 100, "turned.png");
    ASSERT_EQ(QSize(300, 100), pixels.size());
    // Turned about its centre (110, 200), the box spans 10 to 210 across and 190 to 210 down. With
    // 2 added that is 202 x 22, centred at (49, 39), a shift of 39 across and -151 down. The
    // unturned box thus starts at (139, -51) and is cut to the 100 rows of the picture.
    EXPECT_EQ(QRect(139, 0, 20, 100), inkBounds(pixels, WindowColour()));
}

TEST_F(ThumbnailTest, FlashDrawsItsGalleryPictureOrNothing)
{
    // This box has the Flash type but no Flash interface, so there is no gallery picture to ask
    // for. The thumbnail is still written, in the window colour only, and ordinary drawing is not
    // used in its place.
    BoxPtr<> plain = MakeBox(ANNOTATION_FLASH);
    SetRect(*plain, 0, 0, 50, 50);
    const QImage empty = Thumbnail(plain.get(), 60, 60, "flash-plain.png");
    ASSERT_EQ(QSize(60, 60), empty.size());
    EXPECT_TRUE(inkBounds(empty, WindowColour()).isNull());
    EXPECT_EQ(0, plain->DrawCount());

    BoxPtr<FlashBox> flash(new FlashBox);
    SetRect(*flash, 0, 0, 50, 50);
    const QImage drawn = Thumbnail(static_cast<TestBox*>(flash.get()), 60, 60, "flash.png");
    // Exactly one gallery draw and no ordinary draw: the type picks the way, and the two are never
    // mixed.
    EXPECT_EQ(1, flash->m_galleryDraws);
    EXPECT_EQ(0, flash->DrawCount());
    EXPECT_EQ(qRgb(255, 0, 0), pixelAt(drawn, 30, 30));
}

TEST_F(ThumbnailTest, RefusalsAndUnwrittenFiles)
{
    BoxPtr<> box = MakeBox();
    SetRect(*box, 0, 0, 10, 10);
    const COrvanFilePath target = PathOf(Scratch("refused.png"));
    // Three refusals before anything is written: no object, a zero width and a negative height.
    // All use the same target, so one check that the file is missing covers them all.
    EXPECT_EQ(E_INVALIDARG, M::CreateAnnotationThumbnail(nullptr, target, 10, 10));
    EXPECT_EQ(E_INVALIDARG, M::CreateAnnotationThumbnail(box.get(), target, 0, 10));
    EXPECT_EQ(E_INVALIDARG, M::CreateAnnotationThumbnail(box.get(), target, 10, -1));
    EXPECT_FALSE(QFile::exists(Scratch("refused.png")));

    // A folder that is a regular file cannot hold the thumbnail.
    QFile regular(Scratch("regular"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    const QString inside = Scratch("regular") + QStringLiteral("/thumb.png");
    // The arguments are fine here, so the answer is E_FAIL rather than E_INVALIDARG: the failure
    // comes from writing.
    EXPECT_EQ(E_FAIL, M::CreateAnnotationThumbnail(box.get(), PathOf(inside), 10, 10));
    EXPECT_FALSE(QFile::exists(inside));
}

TEST(LegacySave, MirroredObjectBecomesOnePicture)
{
    BoxPtr<FramedBox> box = MakeBox<FramedBox>();
    SetRect(*box, 20, 10, 50, 30);
    // The frame is larger than the box by 5 on each side, so the x, y, width and height checked
    // below show that the picture covers the redraw rectangle and not the bounds.
    box->SetFrame(15, 5, 60, 40);
    SetBool(*box, 51, true);
    ASSERT_TRUE(box->NeedsLegacySave(XSAVE_LEGACY2));

    CAtlStringA xml;
    {
        // A decimal comma is in force only while the XML is written; the numbers must still come
        // out as "15.00". It ends with the block, before the text is parsed.
        CommaLocale comma;
        ASSERT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(box.get(), xml, XSAVE_LEGACY2));
    }
    TiXmlDocument document;
    document.Parse(xml.GetString());
    TiXmlElement* image = document.RootElement();
    ASSERT_NE(nullptr, image);
    EXPECT_STREQ("image", image->Value());
    // The picture replaces the object, so nothing may follow it.
    EXPECT_EQ(nullptr, image->NextSiblingElement());
    EXPECT_STREQ("http://www.w3.org/1999/xlink", image->Attribute("xmlns:xlink"));
    EXPECT_STREQ("15.00", image->Attribute("x"));
    EXPECT_STREQ("5.00", image->Attribute("y"));
    EXPECT_STREQ("60.00", image->Attribute("width"));
    EXPECT_STREQ("40.00", image->Attribute("height"));

    const QByteArray href(image->Attribute("xlink:href"));
    ASSERT_TRUE(href.startsWith("data:;base64,"));
    // The prefix "data:;base64," is 13 characters long; the rest is the encoded PNG.
    const QByteArray png = QByteArray::fromBase64(href.mid(13));
    EXPECT_TRUE(HasPngSignature(png));
    const QImage picture = QImage::fromData(png, "PNG");
    EXPECT_EQ(QSize(60, 40), picture.size());
    // The temporary picture is gone.
    EXPECT_TRUE(QDir(mosaiq::test::tempDir()).entryList({ QStringLiteral("legacy*.png") }).isEmpty());

    // Unmirrored, the box writes its own element.
    SetBool(*box, 51, false);
    ASSERT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(box.get(), xml, XSAVE_LEGACY2));
    // Found at position 0, so the text starts with the element of the box and the picture from the
    // first call has been replaced, not added to.
    EXPECT_EQ(0, xml.Find("<testbox"));
}

TEST(LegacySave, PictureThatCannotBeSavedFailsAndWritesNothing)
{
    BoxPtr<FramedBox> box = MakeBox<FramedBox>();
    SetRect(*box, 0, 0, 10, 10);
    box->SetFrame(0, 0, 10, 10);
    // A different property and the other legacy version from the test above also lead to a
    // picture, so this save needs the temporary folder as well.
    SetBool(*box, 50, true);
    // The temporary folder is gone, so the picture cannot be written.
    COrvanDirectoryPath missing(CAtlString(L"/nonexistent-mosaiq-folder/tmp"));
    COrvanDirectoryPath::SetTempFileDirectoryPath(missing);
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    const HRESULT saved = box->SaveToXML(XSAVE_LEGACY1, writer, 0);
    // The temporary folder is a setting shared by the whole program. The result is kept and the
    // setting put back before anything is checked.
    COrvanDirectoryPath none;
    COrvanDirectoryPath::SetTempFileDirectoryPath(none);
    EXPECT_EQ(E_FAIL, saved);
    // The writer was empty before, so a failed save must not leave a half-written element behind.
    EXPECT_TRUE(writer->get_output().IsEmpty());
}
