/*
 * Tests GXBackingStore through what can be seen from outside: pixels read from its bitmap, copies
 * rendered to other targets, and files it saves. Render is checked in two ways, by comparing
 * pixels on a QImage canvas and by reading the rectangles noted by a recording paint device. The
 * helpers at the top read the store through GetOneTimeReadOnlyBitmap, so they also rely on that
 * bitmap showing what was drawn through GetGraphics.
 */
#include "GXBackingStore.h"

#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXSolidBrush.h"
#include "PixelHelpers.h"
#include "RecordingPaintDevice.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using mosaiq::test::differingPixels;
using mosaiq::test::makeCanvas;
using mosaiq::test::PaintRecord;
using mosaiq::test::RecordingPaintDevice;

namespace {

// What each pixel of a new opaque store must hold before anything is drawn.
const uint32_t kPink = 0xFFFF1493u;

uint32_t pixelOf(const GXBackingStore& store, int x, int y)
{
    Color color;
    // A failed read is reported but does not stop the test; the default colour is then returned.
    EXPECT_EQ(store.GetOneTimeReadOnlyBitmap()->GetPixel(x, y, &color), S_OK);
    return color.GetValue();
}

// Every pixel that does not hold the value, as a count.
int pixelsOtherThan(const GXBackingStore& store, uint32_t value)
{
    int count = 0;
    for (int y = 0; y < store.GetHeight(); ++y) {
        for (int x = 0; x < store.GetWidth(); ++x)
            count += pixelOf(store, x, y) != value;
    }
    return count;
}

// Red holds x and green holds y, so up to 256 pixels a side no two pixels are alike and a copy
// shifted by one pixel shows up as a difference.
QImage numberedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 200));
    }
    return image;
}

// A store painted with numbered pixels.
void fillNumbered(GXBackingStore& store)
{
    const boost::shared_ptr<GXImage> picture(
        new GXImage(QPixmap::fromImage(numberedImage(store.GetWidth(), store.GetHeight()))));
    // On failure ASSERT_EQ leaves only this helper, and the calling test goes on.
    ASSERT_EQ(store.GetGraphics()->DrawImage(picture, PointF(0, 0)), S_OK);
}

QImage storeImage(const GXBackingStore& store)
{
    return store.GetOneTimeReadOnlyBitmap()->GetRawImage()->toImage();
}

} // namespace

TEST(GXBackingStoreTest, OpaqueStoresStartPinkTransparentOnesEmpty)
{
    GXBackingStore opaque(40, 30, false);
    EXPECT_EQ(opaque.GetWidth(), 40);
    EXPECT_EQ(opaque.GetHeight(), 30);
    EXPECT_EQ(pixelsOtherThan(opaque, kPink), 0);
    GXBackingStore transparent(40, 30, true);
    EXPECT_EQ(pixelsOtherThan(transparent, 0), 0);
}

TEST(GXBackingStoreTest, ClearingWithTransparentBlackClearsOtherColoursBlend)
{
    GXBackingStore store(20, 20, false);
    const GXSolidBrush blue(Color(0xFF0000FFu));
    store.GetGraphics()->FillRectangle(&blue, 2, 2, 5, 5);
    // Plain blending of a fully transparent colour would change nothing, so this shows that the
    // old pixels are really replaced, the blue square included.
    store.Clear(Color(0u));
    EXPECT_EQ(pixelsOtherThan(store, 0), 0);

    // The composition mode is back to normal afterwards: drawing covers.
    store.GetGraphics()->FillRectangle(&blue, 0, 0, 20, 20);
    EXPECT_EQ(pixelsOtherThan(store, 0xFF0000FFu), 0);

    GXBackingStore pink(20, 20, false);
    // Alpha 128 leaves 127/255 of the pink: green 20 becomes about 10 and blue 147 about 73. Red
    // is 255 in both colours and stays so, and the store remains opaque.
    pink.Clear(Color(0x80FF0000u));
    const uint32_t blended = pixelOf(pink, 10, 10);
    EXPECT_EQ(blended >> 24, 0xFFu);
    EXPECT_EQ((blended >> 16) & 0xFF, 0xFFu);
    EXPECT_NEAR(int((blended >> 8) & 0xFF), 10, 1); // half of the pink's green
    EXPECT_NEAR(int(blended & 0xFF), 73, 1); // half of its blue
    EXPECT_EQ(pixelsOtherThan(pink, blended), 0);
}

TEST(GXBackingStoreTest, CanPaintInIntsIgnoresThePosition)
{
    GXBackingStore store(100, 100, true);
    // The overloads differ: at 50 with width 100 the int one looks only at the size and accepts,
    // while the float one sees the right edge at 150 and refuses. In the last row 10.5 + 90 passes
    // 100 for floats, but the int call gets 10. A width of 101 fails in both.
    const struct {
        float x, y, w, h;
        bool ints, floats;
    } cases[] = {
        { 50, 50, 100, 100, true, false },
        { 0, 0, 100, 100, true, true },
        { 0, 0, 101, 100, false, false },
        { 10, 0, 90, 100, true, true },
        { 10.5f, 0, 90, 100, true, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store.CanPaint(int(c.x), int(c.y), int(c.w), int(c.h)), c.ints) << c.x << "," << c.w;
        EXPECT_EQ(store.CanPaint(c.x, c.y, c.w, c.h), c.floats) << c.x << "," << c.w;
    }
}

TEST(GXBackingStoreTest, RenderCopiesAPartUnscaled)
{
    GXBackingStore store(100, 100, false);
    fillNumbered(store);
    const QImage source = storeImage(store);

    QImage canvas = makeCanvas(120, 120);
    {
        // The inner block ends the context, and its painter with it, before the canvas is read.
        boost::shared_ptr<GXGraphicsContext> target(new GXGraphicsContext(&canvas));
        // Target position and size come first, then the corner in the store where the copy starts.
        store.Render(target, 10, 10, 30, 30, 5, 5, false);
    }
    EXPECT_EQ(differingPixels(canvas.copy(10, 10, 30, 30), source.copy(5, 5, 30, 30)), 0);
    // Shows that nothing was drawn outside the target. The blue of 200 keeps every numbered pixel
    // different from white, so each copied one counts.
    EXPECT_EQ(mosaiq::test::countInk(canvas, qRgb(255, 255, 255)), 30 * 30);

    // The whole store from (5, 5): what lies inside the store, 95 x 95.
    QImage whole = makeCanvas(120, 120);
    {
        boost::shared_ptr<GXGraphicsContext> target(new GXGraphicsContext(&whole));
        // The final true asks for the whole store, so the size of 1 x 1 is not used.
        store.Render(target, 0, 0, 1, 1, 5, 5, true);
    }
    EXPECT_EQ(differingPixels(whole.copy(0, 0, 95, 95), source.copy(5, 5, 95, 95)), 0);
    EXPECT_EQ(mosaiq::test::countInk(whole, qRgb(255, 255, 255)), 95 * 95);
}

TEST(GXBackingStoreTest, RenderTruncatesTowardZero)
{
    GXBackingStore store(50, 50, false);
    RecordingPaintDevice device;
    boost::shared_ptr<GXGraphicsContext> target(new GXGraphicsContext(&device));
    // The -0.5 tells truncation from rounding down, which would give -1; likewise 10.9 must become
    // 10 and 30.7 become 30.
    store.Render(target, 10.9f, -0.5f, 30.7f, 20.9f, 5.9f, 4.2f, false);
    store.Render(target, 0, 0, 0, 0, 0, 0, true);
    const QVector<PaintRecord> draws = device.engine().draws();
    ASSERT_EQ(draws.size(), 2);
    EXPECT_EQ(draws[0].target, QRectF(10, 0, 30, 20));
    EXPECT_EQ(draws[0].source, QRectF(5, 4, 30, 20));
    EXPECT_TRUE(draws[0].hints.testFlag(QPainter::SmoothPixmapTransform));
    EXPECT_EQ(draws[1].source, QRectF(0, 0, 50, 50));

    // An empty target has to be ignored; the check is that the call returns at all.
    store.Render(boost::shared_ptr<GXGraphicsContext>(), 0, 0, 1, 1, 0, 0, true);

    // NaN is taken as 0; numbers no int can hold are held to the int range,
    // which puts the part outside the store.
    device.engine().clear();
    store.Render(target, std::nanf(""), std::nanf(""), 10, 10, std::nanf(""), 0, false);
    ASSERT_EQ(device.engine().draws().size(), 1);
    EXPECT_EQ(device.engine().draws()[0].target, QRectF(0, 0, 10, 10));
    EXPECT_EQ(device.engine().draws()[0].source, QRectF(0, 0, 10, 10));
    device.engine().clear();
    store.Render(target, 0, 0, 10, 10, 1e30f, -1e30f, false);
    EXPECT_TRUE(device.engine().draws().isEmpty());
}

TEST(GXBackingStoreTest, SaveByMimeTypeOrExtension)
{
    QTemporaryDir dir(mosaiq::test::tempDir() + "/store-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    // Returns the first bytes of a file, which tell the format really written whatever its name
    // says. A missing file gives an empty array and so fails the comparison.
    auto start = [&](const QString& name, int count) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
    };
    auto save = [&](const GXBackingStore& store, const QString& name, const wchar_t* mimeType) {
        store.Save(CAtlString(dir.filePath(name)).GetString(), mimeType);
    };

    GXBackingStore store(30, 20, false);
    // The upper-case extension checks that case does not matter.
    save(store, "page.JPG", nullptr);
    EXPECT_EQ(start("page.JPG", 3), QByteArray("\xff\xd8\xff", 3));
    save(store, "page.png", nullptr);
    EXPECT_EQ(start("page.png", 4), QByteArray("\x89PNG", 4));
    // The bitmap writes the format its extension names, and none for this.
    save(store, "page.thumb", nullptr);
    EXPECT_FALSE(QFile::exists(dir.filePath("page.thumb")));
    // The MIME type only decides whether anything is written.
    save(store, "typed.bmp", L"image/png");
    EXPECT_EQ(start("typed.bmp", 2), QByteArray("BM"));
    save(store, "unknown.png", L"image/webp");
    EXPECT_FALSE(QFile::exists(dir.filePath("unknown.png")));

    const QImage written(dir.filePath("typed.bmp"));
    EXPECT_EQ(written.size(), QSize(30, 20));
    // The last pixel in the lower right corner shows that the picture was written to its full size
    // with its colour unchanged.
    EXPECT_EQ(written.pixel(29, 19), kPink);
}

TEST(GXBackingStoreTest, DetachedBitmapKeepsReceivingTheDrawing)
{
    GXBackingStore store(10, 10, true);
    // Detaching shares the bitmap instead of copying it: the store keeps drawing into the same
    // object, so the green filled in afterwards appears in the detached one.
    const boost::shared_ptr<GXBitmap> detached = store.Detach();
    ASSERT_EQ(detached, store.GetOneTimeReadOnlyBitmap());
    const GXSolidBrush green(Color(0xFF00FF00u));
    ASSERT_EQ(store.GetGraphics()->FillRectangle(&green, 0, 0, 10, 10), S_OK);
    Color pixel;
    ASSERT_EQ(detached->GetPixel(5, 5, &pixel), S_OK);
    EXPECT_EQ(pixel.GetValue(), 0xFF00FF00u);
    store.ReleaseOneTimeReadOnlyBitmap();
    // Releasing must not make the store switch to another bitmap; the same pointer comes back.
    EXPECT_EQ(store.GetOneTimeReadOnlyBitmap(), detached);
}

TEST(GXBackingStoreTest, StoresOfNoSizeDrawAndWriteNothing)
{
    QTemporaryDir dir(mosaiq::test::tempDir() + "/store-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    // One side of zero, both, and a negative one.
    for (const QSize size : { QSize(0, 10), QSize(10, 0), QSize(0, 0), QSize(-5, 3) }) {
        GXBackingStore store(size.width(), size.height(), false);
        // Both ways of clearing are tried, the transparent black that replaces and a colour that
        // blends.
        store.Clear(Color(0u));
        store.Clear(Color(0xFF123456u));
        RecordingPaintDevice device;
        boost::shared_ptr<GXGraphicsContext> target(new GXGraphicsContext(&device));
        store.Render(target, 0, 0, 10, 10, 0, 0, true);
        EXPECT_TRUE(device.engine().draws().isEmpty());
        // The extension is one that is otherwise written, so a missing file can only come from the
        // empty size.
        store.Save(CAtlString(dir.filePath("empty.png")).GetString(), nullptr);
        EXPECT_FALSE(QFile::exists(dir.filePath("empty.png")));
    }
}
