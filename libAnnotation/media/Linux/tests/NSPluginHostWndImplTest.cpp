/*
 * Checks how the host window sizes a plug-in, passes it events, reads its picture and draws it,
 * and how X images are turned into QImages. The first group needs an X server: each test gets a
 * window from Make(), drives it and then looks at the plug-in's event log or at pixels. The
 * picture tests rely on the plug-in painting four quarters, each in its own colour. The second
 * group builds X images in memory and runs without a server.
 */
#include "PluginInstanceFixture.h"

#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "NSPluginHostWndImpl.h"

#include <QImage>
#include <QX11Info>
#include <boost/make_shared.hpp>

#include <X11/Xlib.h>

#include <cstring>

namespace {

class NSPluginHostWndImplX11 : public PluginInstanceFixture {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once, so without a server neither the base SetUp nor the
        // test body runs.
        if (!QX11Info::isPlatformX11())
            GTEST_SKIP() << "no X server (Xvfb) for this run";
        PluginInstanceFixture::SetUp();
    }
    // Gives a null image when there is no bitmap or the bitmap has no pixmap. The returned image
    // stays valid after the bitmap is released.
    static QImage Snapshot(NSPluginHostWnd& window)
    {
        boost::shared_ptr<GXBitmap> bitmap = window.GetFlashSnapshotAsGXBitmapPtr();
        if (!bitmap)
            return {};
        QPixmap* pixmap = bitmap->GetRawImage();
        return pixmap ? pixmap->toImage() : QImage();
    }
};

TEST_F(NSPluginHostWndImplX11, SameSizeKeepsThePixmapButResendsTheWindow)
{
    auto window = Make();
    ASSERT_NE(window->GetDisplay(), nullptr);
    // The size equals the one Make() gave, and only the origin differs. The pixmap count therefore
    // stays at 1, while setwindow and expose are each logged a second time.
    EXPECT_EQ(window->SizeToFitPluginInstance(RectF(5, 5, 200, 100)), NPERR_NO_ERROR);
    EXPECT_EQ(window->Widget()->PixmapsCreated(), 1);
    // The clip is listed top, left, bottom, right, so the height of 100 stands before the width of
    // 200.
    EXPECT_EQ(EventsStarting(QStringLiteral("setwindow 200 100 2 clip 0 0 100 200 depth 24")).size(), 2);
    EXPECT_EQ(EventsStarting(QStringLiteral("expose 0 0 200 100")).size(), 2);
    window->SizeToFitPluginInstance(RectF(0, 0, 120, 60));
    EXPECT_EQ(window->Widget()->PixmapsCreated(), 2);
}

TEST_F(NSPluginHostWndImplX11, SizesAreClamped)
{
    struct Case {
        float width, height;
        const char* window;
    };
    // Each side is clamped on its own: 0 and -5 become 1, and 5000 by 3 becomes 2400 by 3. X
    // cannot create a pixmap with a side of zero.
    const Case cases[] = {
        { 0, 0, "setwindow 1 1 " },
        { -5, -5, "setwindow 1 1 " },
        { 5000, 3, "setwindow 2400 3 " },
    };
    // One window serves all cases, so the second meets a size that is already 1 by 1 and must
    // still send setwindow once.
    auto window = Make();
    for (const Case& c : cases) {
        QFile::remove(log);
        window->SizeToFitPluginInstance(RectF(0, 0, c.width, c.height));
        EXPECT_EQ(EventsStarting(QString::fromLatin1(c.window)).size(), 1) << c.window;
        EXPECT_NE(window->Widget()->Pixmap(), 0u);
    }
}

TEST_F(NSPluginHostWndImplX11, MessagesBecomeXEvents)
{
    struct Case {
        unsigned int message;
        unsigned long wParam;
        long lParam;
        const char* event; // null: ignored
    };
    // The halves of lParam are used apart: 0x00280014 gives x = 0x14 = 20 and y = 0x28 = 40, and
    // 0x00020041 gives key 0x41 = 65 with 2 from the high half. For focus only the low half of
    // wParam counts, so 0x10002 acts like 2.
    const Case cases[] = {
        { 0x100, 0, 0x00020041, "key 2 65 2" },
        { 0x102, 0, 0x00000061, "key 2 97 0" },
        { 0x101, 0, 0x00010041, "key 3 65 1" },
        { 0x006, 1, 0, "focus 10" },
        { 0x006, 2, 0, "focus 9" },
        { 0x006, 6, 0, "focus 9" },
        { 0x006, 0x10002, 0, "focus 9" },
        { 0x200, 0, 0x00280014, "pointer 6 20 40" },
        { 0x201, 0, 0x00050003, "pointer 4 3 5 button 1" },
        { 0x202, 0, 0x00050003, "pointer 5 3 5 button 1" },
        { 0x203, 0, 0, nullptr },
    };
    auto window = Make();
    for (const Case& c : cases) {
        QFile::remove(log);
        window->OnFlashWindowMessage(c.message, c.wParam, c.lParam);
        // The comparison is with the whole log, so a message that caused a second event would fail
        // too.
        const QStringList events = Events();
        if (c.event)
            EXPECT_EQ(events, QStringList { QString::fromLatin1(c.event) }) << c.message;
        else
            EXPECT_TRUE(events.isEmpty()) << c.message;
    }
}

TEST_F(NSPluginHostWndImplX11, PaintedPatternIsReadBackExactly)
{
    auto window = Make(RectF(0, 0, 40, 20));
    const QImage image = Snapshot(*window);
    ASSERT_EQ(image.size(), QSize(40, 20));
    EXPECT_EQ(image.pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(image.pixel(39, 0), 0xFFFFFFFFu);
    // One step of blue away from white, so a picture that was rounded on the way back would show
    // here.
    EXPECT_EQ(image.pixel(0, 19), 0xFFFFFFFEu);
    EXPECT_EQ(image.pixel(39, 19), 0xFF00FF00u);
    // This pixel and the next lie on either side of the centre, so a picture shifted by one pixel
    // would fail.
    EXPECT_EQ(image.pixel(19, 9), 0xFF102030u);
    EXPECT_EQ(image.pixel(20, 10), 0xFF00FF00u);
}

TEST_F(NSPluginHostWndImplX11, ColourKeyCountsOnlyWhenTransparent)
{
    auto window = Make(RectF(0, 0, 40, 20));
    // With a null context there is nothing to draw on; the call serves to hand over the colour
    // key.
    window->DrawBitmapIntoGraphics(nullptr, RectF(0, 0, 40, 20), 0x00FFFFFF);
    EXPECT_FALSE(window->IsPixelTransparent(PointF(30, 5)));
    parent.transparent = true;
    EXPECT_TRUE(window->IsPixelTransparent(PointF(30, 5)));
    EXPECT_FALSE(window->IsPixelTransparent(PointF(5, 15))); // 0xFFFFFFFE
    EXPECT_FALSE(window->IsPixelTransparent(PointF(5, 5)));
    // x = 400 lies outside the 40 pixel wide picture and counts as not transparent.
    EXPECT_FALSE(window->IsPixelTransparent(PointF(400, 5)));
    // Red is the key's low byte.
    window->DrawBitmapIntoGraphics(nullptr, RectF(0, 0, 40, 20), 0x00302010);
    // The key 0x00302010 means red 0x10, green 0x20 and blue 0x30, which is the pixel 0xFF102030
    // of the upper left quarter.
    EXPECT_TRUE(window->IsPixelTransparent(PointF(5, 5)));
}

TEST_F(NSPluginHostWndImplX11, KeyColourIsLeftOutOfTheDrawing)
{
    auto window = Make(RectF(0, 0, 40, 20));
    for (const bool transparent : { false, true }) {
        parent.transparent = transparent;
        // The canvas is twice the picture's size, so each quarter covers 40 by 20 pixels and the
        // points below fall well inside them.
        QImage canvas(80, 40, QImage::Format_ARGB32);
        // Blue does not occur in the picture, so it marks the places that were left undrawn.
        canvas.fill(0xFF0000FFu);
        {
            // The context goes out of scope before the canvas is read, so that no drawing on it is
            // still open.
            auto context = boost::make_shared<GXGraphicsContext>(&canvas);
            window->DrawBitmapIntoGraphics(context, RectF(0, 0, 80, 40), 0x00FFFFFF);
        }
        EXPECT_EQ(canvas.pixel(10, 10), 0xFF102030u) << transparent;
        EXPECT_EQ(canvas.pixel(70, 10), transparent ? 0xFF0000FFu : 0xFFFFFFFFu) << transparent;
        // 0xFFFFFFFE is drawn even with the white key: the match is exact, and the scaling does
        // not blend colours.
        EXPECT_EQ(canvas.pixel(10, 30), 0xFFFFFFFEu) << transparent;
        EXPECT_EQ(canvas.pixel(70, 30), 0xFF00FF00u) << transparent;
    }
}

TEST_F(NSPluginHostWndImplX11, VisibleDocumentShiftsResendTheWindow)
{
    auto window = Make();
    window->ResizeInternalFlashControlToScreenPixels(RectF(0, 0, 200, 100));
    // Drops the events of Make() and the resize, so that only those of the document changes are
    // counted.
    QFile::remove(log);
    // The visible part still starts at 0, 0, so nothing is sent; the next call moves its left edge
    // to 10.
    window->OnVisibleDocumentChanged(CRect(0, 0, 300, 300));
    EXPECT_TRUE(Events().isEmpty());
    window->OnVisibleDocumentChanged(CRect(10, 0, 300, 300));
    EXPECT_EQ(EventsStarting(QStringLiteral("setwindow 200 100")).size(), 1);
    EXPECT_EQ(EventsStarting(QStringLiteral("expose")).size(), 1);
}

// Images are read without a server: X images built by hand.
class NSPluginHostWndImplImages : public ::testing::Test { };

TEST_F(NSPluginHostWndImplImages, LayoutsAndByteOrders)
{
    struct Case {
        int depth;
        int bitsPerPixel;
        int byteOrder;
        std::vector<unsigned char> bytes; // one pixel
        bool readable;
        QRgb pixel;
    };
    // With 32 bits the LSBFirst bytes run blue, green, red, spare, and MSBFirst turns them round.
    // With 16 bits the value 0x001F fills the five blue bits, and that full 31 has to become 0xFF.
    const Case cases[] = {
        { 24, 32, LSBFirst, { 0x30, 0x20, 0x10, 0x00 }, true, 0xFF102030u },
        { 24, 32, MSBFirst, { 0x00, 0x10, 0x20, 0x30 }, true, 0xFF102030u },
        { 32, 32, LSBFirst, { 0x30, 0x20, 0x10, 0xFF }, true, 0xFF102030u },
        { 16, 16, LSBFirst, { 0x1F, 0x00 }, true, 0xFF0000FFu },
        { 16, 16, MSBFirst, { 0x00, 0x1F }, true, 0xFF0000FFu },
        // No picture rather than reading past the image.
        { 8, 8, LSBFirst, { 0x01 }, false, 0 },
        { 15, 16, LSBFirst, { 0x01, 0x00 }, false, 0 },
        { 24, 24, LSBFirst, { 0x30, 0x20, 0x10 }, false, 0 },
    };
    for (const Case& c : cases) {
        std::vector<char> data(c.bytes.begin(), c.bytes.end());
        XImage image;
        // What is not set below, such as the colour masks and the function table, stays zero, so
        // the conversion has to get by with depth, bits per pixel and byte order.
        std::memset(&image, 0, sizeof image);
        image.width = 1;
        image.height = 1;
        image.depth = c.depth;
        image.bits_per_pixel = c.bitsPerPixel;
        // The image is one pixel in one row, so the row is as long as the pixel, without padding.
        image.bytes_per_line = static_cast<int>(data.size());
        image.byte_order = c.byteOrder;
        image.data = data.data();
        const QImage result = NSPluginHostWndImpl::qimageFromXImage(&image);
        EXPECT_EQ(!result.isNull(), c.readable) << c.depth << " " << c.byteOrder;
        if (c.readable && !result.isNull()) {
            EXPECT_EQ(result.pixel(0, 0), c.pixel) << c.depth << " " << c.byteOrder;
        }
    }
}

} // namespace
