/*
 * Checks how a Flash object draws itself, answers hit tests and makes captures and thumbnails. The
 * fixture puts a new object in front of a recording container, so a call on the object shows up
 * either as pixels in a QImage or as entries in the container's lists. Expected numbers derive
 * from the fixture's rectangle, 100 to 400 across and 200 to 350 down, unless a test sets its own
 * bounds. Pictures of one plain colour tell which source was drawn.
 */
#include "CoAnnotationFlash.h"
#include "FlashObjectTestObjects.h"

#include "CFakeFlashContainer.h"

#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "IRedrawAdvise.h"
#include "RecordingResource.h"
#include "TestWorkingSet.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using mosaiq::test::TestWorkingSet;

// Counts redraw requests by overload, the unsigned int form in objects and the rectangle form in
// rects. Tests keep it on the stack while the fixture's object lives on, so they detach it before
// returning.
class FlashDrawingRedraws : public IRedrawAdvise {
public:
    void RequestRedraw(unsigned int) override { ++objects; }
    void RequestRedraw(tagRECT) override { ++rects; }
    int objects = 0;
    int rects = 0;
};

// Members are built in the order declared and destroyed in reverse: the provider exists before the
// scope that takes it, and the object goes before the working set whose address it was given.
class CoAnnotationFlashDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        object = std::make_unique<TestFlashObject>(&workingSet);
        container = object->UseRecordingContainer();
        object->SetBounds(RectF(100, 200, 300, 150));
    }
    // Draws the object and its selection at zoom 1 onto white.
    QImage Draw(bool selection, bool selectedLook = true, int width = 800, int height = 600)
    {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The context paints into the local image, so the inner block releases it before the
            // image is returned.
            auto gc = boost::make_shared<GXGraphicsContext>(&image);
            object->DrawAnnotation(gc, RectF(0, 0, float(width), float(height)), false, 1.0f);
            if (selection)
                object->DrawAnnotationSelectionStuff(
                    gc, 1.0f, 0xFFFFFFFFull, selectedLook, Color(0xFF000000u));
        }
        return image;
    }
    // Pictures for looking at, when a folder is named.
    static void Keep(const QImage& image, const char* name)
    {
        // An unset variable gives an empty array and nothing is written. The result of save is
        // ignored, so an unusable folder does not fail a test.
        const QByteArray folder = qgetenv("MOSAIQ_FLASH_SHOTS");
        if (!folder.isEmpty())
            image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    }
    int Id() { return object->GetEnhancedFlashID(); }

    boost::shared_ptr<RecordingResource> provider = boost::make_shared<RecordingResource>();
    FlashObjectTestScope scope { provider };
    TestWorkingSet workingSet;
    std::unique_ptr<TestFlashObject> object;
    RecordingFlashContainer* container = nullptr;
};

TEST_F(CoAnnotationFlashDrawing, PlaceholderWithTitleAndSelection)
{
    QPixmap orange(8, 8);
    orange.fill(QColor(255, 128, 0));
    // The second picture is the one the placeholder draws; the first, null here, is the generic
    // picture that ThumbnailsOfFlashAndVideo uses.
    provider->setFlashPictures({}, boost::make_shared<GXBitmap>(orange));
    object->UseContainer(new CFakeFlashContainer(static_cast<IFlashAnnotation*>(object.get()), 0));
    container = nullptr;
    object->OnWndSetTitle(Id(), CAtlString(L"Fractions <quiz> & Zo\u00eb"));
    const QImage image = Draw(true);
    Keep(image, "flash_placeholder.png");
    // The sample is the object's centre: 100 + 300 / 2 = 250 and 200 + 150 / 2 = 275. The next
    // one, at 380, lies 30 below the bottom edge.
    EXPECT_EQ(qRgb(255, 128, 0), image.pixel(250, 275));
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(250, 380));
    // Left of the object nothing is drawn.
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(50, 275));
}

TEST_F(CoAnnotationFlashDrawing, SizeIsClampedAtTheNextDraw)
{
    struct Case {
        float width;
        float expected;
    };
    for (const Case& c :
        { Case { 3000, 2400 }, Case { 0, 1 }, Case { -5, 1 }, Case { 2400, 2400 }, Case { 50, 50 } }) {
        // Bounds are read back after a draw, which brings each side into the range 1 to 2400: 3000
        // becomes 2400, 0 and -5 become 1, and 2400 and 50 stay.
        object->SetBounds(RectF(0, 0, c.width, c.width));
        Draw(false, true, 8, 8);
        EXPECT_EQ(c.expected, object->Bounds().Width) << c.width;
        EXPECT_EQ(c.expected, object->Bounds().Height) << c.width;
    }
}

TEST_F(CoAnnotationFlashDrawing, PlayerIsResizedOnlyWhenTheZoomChanges)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    auto gc = boost::make_shared<GXGraphicsContext>(&image);
    const RectF page(0, 0, 1000, 1000);
    // The page's clip test sizes the player to the selection rectangle at
    // the stored zoom (one call); a new zoom adds the zoom's own resize.
    object->DrawAnnotation(gc, page, false, 2.0f);
    // The stored zoom starts at 1, so the first call is 300 by 150; the second, for zoom 2, is 600
    // by 300.
    ASSERT_EQ(2u, container->resizes.size());
    EXPECT_EQ(CSize(300, 150), container->resizes[0]);
    EXPECT_EQ(CSize(600, 300), container->resizes[1]);
    EXPECT_EQ(2.0f, object->GetZoomRatio());
    object->DrawAnnotation(gc, page, false, 2.0f);
    ASSERT_EQ(3u, container->resizes.size());
    EXPECT_EQ(CSize(600, 300), container->resizes[2]);
    // A negative zoom still draws but is not taken over: it adds the clip test's resize alone, and
    // the stored zoom is still 2 below.
    object->DrawAnnotation(gc, page, false, -1.0f);
    EXPECT_EQ(4u, container->resizes.size());
    EXPECT_EQ(3u, container->drawn.size());
    // Outside the clip nothing is drawn and the zoom is kept.
    object->DrawAnnotation(gc, RectF(0, 0, 50, 50), false, 3.0f);
    EXPECT_EQ(5u, container->resizes.size());
    EXPECT_EQ(3u, container->drawn.size());
    EXPECT_EQ(2.0f, object->GetZoomRatio());
    // In no-scale mode every draw resizes to the zoom, the selection
    // rectangle being the object grown by the margin.
    container->noScale = true;
    container->resizes.clear();
    object->DrawAnnotation(gc, page, false, 2.0f);
    // The margin is 5 on each side before zooming: (300 + 10) * 2 = 620 and (150 + 10) * 2 = 320.
    // The second size is the plain object at zoom 2.
    const std::vector<CSize> expected { CSize(620, 320), CSize(600, 300) };
    EXPECT_EQ(expected, container->resizes);
}

TEST_F(CoAnnotationFlashDrawing, InvalidRectangleGoesToTheContainerAndIsReset)
{
    FlashDrawingRedraws redraws;
    object->SetRedrawAdvise(&redraws);
    // A null rectangle stands for the whole object. The result has to be read before the draw,
    // which resets it.
    object->AdviseInvalidateRect(nullptr, false);
    EXPECT_EQ(object->Bounds(), object->GetInvalidRect());
    EXPECT_EQ(1, redraws.objects);
    Draw(false);
    ASSERT_EQ(1u, container->drawn.size());
    EXPECT_EQ(object->Bounds(), container->drawn[0].first);
    EXPECT_EQ(object->Bounds(), container->drawn[0].second);
    EXPECT_EQ(255, container->drawnAlpha);
    EXPECT_EQ(RectF(0, 0, 1, 1), object->GetInvalidRect());
    // A given rectangle joins the current one.
    const tagRECT area { 10, 20, 30, 60 };
    // The union starts from the reset rectangle (0, 0, 1, 1), so left and top stay 0 while right
    // and bottom grow to 30 and 60.
    object->AdviseInvalidateRect(&area, true);
    EXPECT_EQ(RectF(0, 0, 30, 60), object->GetInvalidRect());
    EXPECT_EQ(2, redraws.objects);
    object->SetRedrawAdvise(nullptr);
}

TEST_F(CoAnnotationFlashDrawing, CurrentPositionDoesNotReachTheContainer)
{
    FlashDrawingRedraws redraws;
    object->SetRedrawAdvise(&redraws);
    // The four numbers are the edges the object already has: 100 + 300 = 400 and 200 + 150 = 350.
    // With the last argument true, neither the container nor the redraw counter hears of the call.
    object->put_RawPosition(100, 200, 400, 350, true);
    EXPECT_TRUE(container->forced.empty());
    EXPECT_EQ(0, redraws.objects);
    object->put_RawPosition(RectF(100, 200, 200, 100));
    ASSERT_EQ(1u, container->forced.size());
    // A forced position is relative to the object, so its origin is 0, 0. The move below is passed
    // on in document coordinates instead, 100 + 5 and 200 + 5.
    EXPECT_EQ(RectF(0, 0, 200, 100), container->forced[0]);
    EXPECT_EQ(1, redraws.objects);
    object->OffsetBoundingRect(5, 5);
    ASSERT_EQ(1u, container->moves.size());
    EXPECT_EQ(RectF(105, 205, 200, 100), container->moves[0]);
    object->SetRedrawAdvise(nullptr);
}

TEST_F(CoAnnotationFlashDrawing, MoveBarNearThePageTop)
{
    object->SetBounds(RectF(100, 10, 300, 150));
    const RectF bar = object->CalculateMoveRect(1.0f);
    // By the sum used further down, the bar would start at 10 - 28 = -18, above the page; it is
    // held at 0 instead.
    EXPECT_EQ(0.0f, bar.Y);
    EXPECT_FLOAT_EQ(100 - 0.5f - 5, bar.X);
    EXPECT_FLOAT_EQ(310, bar.Width);
    EXPECT_FLOAT_EQ(24, bar.Height);
    EXPECT_FALSE(object->IsTitlebarOutOfPageScope(bar));
    object->SetBounds(RectF(100, 200, 300, 150));
    // The bar runs from 172 to 172 + 24 = 196, ending 4 above the object. The alternative bar
    // starts at 354, 4 below the bottom edge at 350.
    EXPECT_FLOAT_EQ(200 - 28 + 5 - 5, object->CalculateMoveRect(1.0f).Y);
    EXPECT_FLOAT_EQ(200 + 150 + 14 - 5 - 5, object->CalculateAltMoveRect(1.0f).Y);
}

TEST_F(CoAnnotationFlashDrawing, BarOffThePageIsDrawnAndHitBelowWhileTheTitleStaysAbove)
{
    object->OnWndSetTitle(Id(), CAtlString(L"WWWWWWWW"));
    // The object spans -400 to -100, wholly left of the page, so the bar counts as out of scope
    // and hits are taken at the alternative place.
    object->SetBounds(RectF(-400, 100, 300, 150));
    const RectF bar = object->CalculateMoveRect(1.0f);
    const RectF alt = object->CalculateAltMoveRect(1.0f);
    ASSERT_TRUE(object->IsTitlebarOutOfPageScope(bar));
    EXPECT_EQ(HITTEST_BODY, object->HitTestBody(PointF(alt.X + 200, alt.Y + 10), 1.0f, 0x42));
    EXPECT_EQ(HITTEST_NONE, object->HitTestBody(PointF(bar.X + 200, bar.Y + 10), 1.0f, 0x42));

    // Drawn shifted onto the image to see it.
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        auto gc = boost::make_shared<GXGraphicsContext>(&image);
        gc->TranslateTransform(450, 0);
        object->DrawMoveRect(gc, 1.0f, true);
    }
    Keep(image, "flash_bar_below.png");
    const int x = int(alt.X) + 450 + 150;
    EXPECT_NE(qRgb(255, 255, 255), image.pixel(x, int(alt.Y + 12)));
    EXPECT_NE(qRgb(255, 255, 255), image.pixel(x, int(bar.Y + 12)));
    // Only the upper bar carries the title's white text on its gradient.
    auto whiteIn = [&](const RectF& r) {
        // Rows and columns at the bar's edges are left out. A lightness above 240 keeps the
        // gradient out of the count: the lightest end colour in the next test, 0xC0 grey, has 192.
        int white = 0;
        for (int yy = int(r.Y) + 4; yy < int(r.Y + r.Height) - 2; ++yy)
            for (int xx = int(r.X) + 452; xx < int(r.X) + 450 + 100; ++xx)
                white += QColor(image.pixel(xx, yy)).lightness() > 240;
        return white;
    };
    EXPECT_GT(whiteIn(bar), 10);
    EXPECT_EQ(0, whiteIn(alt));
}

TEST_F(CoAnnotationFlashDrawing, BarGradientsOfBothLooks)
{
    struct Case {
        bool selectedLook;
        QRgb top;
        QRgb bottom;
    };
    for (const Case& c : { Case { true, qRgb(0x48, 0x76, 0xFF), qRgb(0x7E, 0xC0, 0xEE) },
             Case { false, qRgb(0x76, 0x76, 0x76), qRgb(0xC0, 0xC0, 0xC0) } }) {
        const QImage image = Draw(true, c.selectedLook);
        Keep(image, c.selectedLook ? "flash_selected.png" : "flash_unselected.png");
        const RectF bar = object->CalculateMoveRect(1.0f);
        const QColor top(image.pixel(int(bar.X + 150), int(bar.Y)));
        const QColor bottom(image.pixel(int(bar.X + 150), int(bar.Y + bar.Height - 1)));
        // Red and blue differences are added up and may reach 12 together, as a sampled row need
        // not have the exact end colour. Green is not compared.
        EXPECT_LE(std::abs(top.red() - qRed(c.top)) + std::abs(top.blue() - qBlue(c.top)), 12)
            << c.selectedLook;
        EXPECT_LE(std::abs(bottom.red() - qRed(c.bottom)) + std::abs(bottom.blue() - qBlue(c.bottom)), 12)
            << c.selectedLook;
    }
}

TEST_F(CoAnnotationFlashDrawing, FrameIsFaintWhenLockedOrACloner)
{
    struct Case {
        LONG lock;
        bool cloner;
        bool selectedLook;
        QRgb frame;
    };
    // Blue at a quarter strength over white: 0.75 * 255 = 191 for red and green, while blue stays
    // 255.
    const QRgb faint = qRgb(191, 191, 255);
    // The last case is locked but lacks the selected look, and its frame is full black: the lock
    // does not fade it.
    for (const Case& c : { Case { 0, false, true, qRgb(0, 0, 255) }, Case { 1, false, true, faint },
             Case { 0, true, true, faint }, Case { 1, false, false, qRgb(0, 0, 0) } }) {
        object->SetLockFlags(c.lock);
        object->SetCloner(c.cloner);
        object->OnWndSetTitle(Id(), CAtlString());
        const QImage image = Draw(true, c.selectedLook);
        // The frame's left edge, below the bar: some dash pixel has its colour.
        PointF resize, rotate;
        RectF frame;
        object->MakeResizeHandles(1.0f, resize, frame, rotate);
        int found = 0;
        for (int y = int(frame.Y) + 30; y < int(frame.Y + frame.Height) - 10; ++y) {
            // The frame can start between two pixels, so the columns on both sides are searched
            // too.
            for (int x = int(frame.X) - 1; x <= int(frame.X) + 1; ++x) {
                const QColor p(image.pixel(x, y));
                found += std::abs(p.red() - qRed(c.frame)) <= 12
                    && std::abs(p.green() - qGreen(c.frame)) <= 12
                    && std::abs(p.blue() - qBlue(c.frame)) <= 12;
            }
        }
        // The line is dashed, so a handful of matches is asked for, not one in every row.
        EXPECT_GT(found, 5) << c.lock << c.cloner << c.selectedLook;
    }
}

TEST_F(CoAnnotationFlashDrawing, BorderOffDrawsNoDecorationAndHasNoHandle)
{
    PointF resize, rotate;
    RectF frame;
    object->MakeResizeHandles(1.0f, resize, frame, rotate);
    // Shows first that the point hits the handle, so the miss after SetShowBorder is due to the
    // border alone.
    EXPECT_EQ(HITTEST_RESIZE, object->HitTestResizeHandles(resize, 1.0f, 0xFFFFFFFFull));
    object->SetShowBorder(Id(), false);
    EXPECT_EQ(HITTEST_NONE, object->HitTestResizeHandles(resize, 1.0f, 0xFFFFFFFFull));
    const QImage image = Draw(true);
    // The recording container paints nothing itself, so with the border off the whole image must
    // equal a white one of the same size and format.
    QImage blank(image.size(), image.format());
    blank.fill(Qt::white);
    EXPECT_EQ(blank, image);
}

TEST_F(CoAnnotationFlashDrawing, ClickThroughTransparentPixels)
{
    // Relative to the object this is (50, 50), the point the container is asked about further
    // down.
    const PointF inside(150, 250);
    EXPECT_EQ(HITTEST_BODY, object->HitTestBody(inside, 1.0f, 0x80));
    // With 0x400 in the mask as well, that value is returned in place of HITTEST_BODY.
    EXPECT_EQ(HITTEST(0x400), object->HitTestBody(inside, 1.0f, 0x480));
    EXPECT_EQ(HITTEST_NONE, object->HitTestBody(inside, 1.0f, 0x2));
    EXPECT_EQ(HITTEST_NONE, object->HitTestBody(PointF(50, 50), 1.0f, 0x80));
    container->transparentPixels = true;
    object->OnWndTransparency(Id(), true, true);
    EXPECT_EQ(HITTEST_NONE, object->HitTestBody(inside, 1.0f, 0x80));
    ASSERT_FALSE(container->probed.empty());
    EXPECT_EQ(PointF(50, 50), container->probed.back());
    // The container still reports transparent pixels, but with the last argument false they no
    // longer let the click through.
    object->OnWndTransparency(Id(), true, false);
    EXPECT_EQ(HITTEST_BODY, object->HitTestBody(inside, 1.0f, 0x80));
    // Left of the movie is never transparent.
    object->OnWndTransparency(Id(), true, true);
    EXPECT_FALSE(object->IsPixelTransparent(PointF(90, 250)));
}

// Both points tell the states apart: 180 lies above the unselected body, which spans 200 to 350,
// and 340 lies within it, so an unselected object would give the opposite answers.
TEST_F(CoAnnotationFlashDrawing, SelectedBodyMovesUpByTheBar)
{
    Draw(true);
    object->OnSelected();
    // The bar is 24 high: the body spans 176 to 326.
    EXPECT_EQ(HITTEST_BODY, object->HitTestBody(PointF(150, 180), 1.0f, 0x80));
    EXPECT_EQ(HITTEST_NONE, object->HitTestBody(PointF(150, 340), 1.0f, 0x80));
    object->OnUnselected();
}

TEST_F(CoAnnotationFlashDrawing, ContextButtonHitIsLiftedWithTheTitleBar)
{
    // The qualified call skips any override and gives the base class's place, from which the
    // offsets below are counted.
    const PointF base = object->CAnnotationBase::GetContextButtonLocation(1.0f);
    EXPECT_EQ(HITTEST_CONTEXTMENU, object->HitTestContextButton(PointF(base.X, base.Y - 5), 1.0f));
    object->SetLockFlags(2);
    EXPECT_EQ(HITTEST_CONTEXTMENU, object->HitTestContextButton(base, 1.0f));
    EXPECT_EQ(HITTEST_NONE, object->HitTestContextButton(PointF(base.X + 40, base.Y), 1.0f));
}

TEST_F(CoAnnotationFlashDrawing, RedrawRectangleMakesRoomForTheDecoration)
{
    // Measuring from the base class's rectangle limits the check to what the Flash object adds at
    // zoom 2: 8 on the left and right, 15 above and below.
    const tagRECT base = object->CAnnotationBase::get_RedrawRect(false, 2.0f);
    const tagRECT r = object->get_RedrawRect(false, 2.0f);
    EXPECT_EQ(base.left - 8, r.left);
    EXPECT_EQ(base.right + 8, r.right);
    EXPECT_EQ(base.top - 15, r.top);
    EXPECT_EQ(base.bottom + 15, r.bottom);
}

TEST_F(CoAnnotationFlashDrawing, CaptureSizes)
{
    QPixmap movie(300, 150);
    movie.fill(Qt::red);
    container->snapshot = boost::make_shared<GXBitmap>(movie);
    struct Case {
        CSize movieSize;
        RectF area;
        float zoom;
        bool noScale;
        int width;
        int height;
    };
    // The saved size is the area times object size over movie size. A movie of 150 by 150 in an
    // object of 300 by 150 turns 100 by 50 into 200 by 50. In no-scale mode the zoom of 2 doubles
    // the area. For the 1 by 1 movie, 18 by 9 would give 43200 by 21600, which is shrunk to 4096
    // by 2048.
    const Case cases[] = {
        { CSize(300, 150), RectF(0, 0, 100, 50), 1.0f, false, 100, 50 },
        { CSize(150, 150), RectF(10, 10, 100, 50), 1.0f, false, 200, 50 },
        { CSize(300, 150), RectF(0, 0, 100, 50), 2.0f, true, 200, 100 },
        // A tiny movie header: kept within 4,096, the aspect kept.
        { CSize(1, 1), RectF(0, 0, 9, 9), 1.0f, false, 4096, 4096 },
        { CSize(1, 1), RectF(0, 0, 18, 9), 1.0f, false, 4096, 2048 },
    };
    for (const Case& c : cases) {
        object->SetMovieSize(c.movieSize);
        if (c.movieSize == CSize(1, 1))
            object->SetBounds(RectF(0, 0, 2400, 2400));
        else
            object->SetBounds(RectF(100, 200, 300, 150));
        container->noScale = c.noScale;
        COrvanFilePath file;
        ASSERT_EQ(S_OK, object->GetFlashScreenCapture(c.area, file, c.zoom));
        const QString path = QString::fromStdWString(file.GetFilePathString().GetString());
        EXPECT_EQ(QStringLiteral("png"), QFileInfo(path).suffix());
        const QImage saved(path);
        EXPECT_EQ(QSize(c.width, c.height), saved.size()) << c.movieSize.cx << " " << c.area.Width;
        EXPECT_EQ(qRgb(255, 0, 0), saved.pixel(0, 0));
        QFile::remove(path);
    }
    container->snapshot.reset();
    COrvanFilePath file;
    EXPECT_EQ(E_FAIL, object->GetFlashScreenCapture(RectF(0, 0, 5, 5), file, 1.0f));
    EXPECT_TRUE(object->IsDirty());
}

TEST_F(CoAnnotationFlashDrawing, ThumbnailsOfFlashAndVideo)
{
    QPixmap green(4, 4);
    green.fill(Qt::green);
    QPixmap blue(4, 4);
    blue.fill(Qt::blue);
    const auto generic = boost::make_shared<GXBitmap>(blue);
    provider->setFlashPictures(generic, {});
    const auto snapshot = boost::make_shared<GXBitmap>(green);

    // The third argument asks for a thumbnail. The centre pixel is enough, as each picture has a
    // single colour.
    auto drawThumbnail = [](CoAnnotationFlash& flash) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            auto gc = boost::make_shared<GXGraphicsContext>(&image);
            EXPECT_EQ(S_OK, flash.DrawAnnotation(gc, RectF(0, 0, 40, 40), true, 1.0f));
        }
        return image.pixel(20, 20);
    };
    object->SetBounds(RectF(0, 0, 40, 40));
    // No snapshot: the generic picture, for thumbnails too.
    EXPECT_EQ(qRgb(0, 0, 255), drawThumbnail(*object));
    EXPECT_EQ(generic, object->GetThumbnail());
    container->snapshot = snapshot;
    EXPECT_EQ(qRgb(0, 255, 0), drawThumbnail(*object));
    EXPECT_EQ(snapshot, object->GetThumbnail());

    // A video's first thumbnail is the generic picture, then its own.
    TestFlashObject video(&workingSet, ANNOTATION_VIDEO);
    video.UseRecordingContainer()->snapshot = snapshot;
    video.SetBounds(RectF(0, 0, 40, 40));
    // The container already has its snapshot, yet the generic picture is drawn once; that draw
    // clears the pending flag.
    EXPECT_EQ(qRgb(0, 0, 255), drawThumbnail(video));
    EXPECT_FALSE(video.FirstVideoThumbnailPending());
    EXPECT_EQ(qRgb(0, 255, 0), drawThumbnail(video));

    EXPECT_EQ(E_INVALIDARG, object->DrawGalleryThumbnail({}));
    {
        // With no provider the generic picture is gone, and once the snapshot is dropped too,
        // GetThumbnail has nothing left to return.
        FlashObjectTestScope none({});
        EXPECT_EQ(nullptr, object->GetGenericFlashBMP());
        container->snapshot.reset();
        EXPECT_EQ(nullptr, object->GetThumbnail());
    }
}

} // namespace
