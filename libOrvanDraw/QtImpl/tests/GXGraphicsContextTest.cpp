/*
 * Checks GXGraphicsContext by its return codes and by the state it leaves on the QPainter it
 * wraps. The fixture keeps its own reference to that painter, so a test can call the context and
 * then read render hints, transform and clip straight from Qt. One test draws on a recording
 * device instead, to see that a transform set through the context reaches the paint engine. The
 * last two tests leave the fixture and build contexts from painters, images and devices, including
 * sources that give no painter and make painting calls fail.
 */
#include "GXGraphicsContext.h"

#include "GXBitmap.h"
#include "GXGraphicsPath.h"
#include "GXMatrix.h"
#include "MessageCatcher.h"
#include "RecordingPaintDevice.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>

using mosaiq::test::PaintRecord;
using mosaiq::test::RecordingPaintDevice;

namespace {

// A context on a painter the test can look into.
class GXGraphicsContextTest : public ::testing::Test {
protected:
    // The context gets the same shared painter that the fixture keeps, so both sides see one
    // state. Members are built in declaration order and destroyed in reverse: the context drops
    // its reference, then the painter ends, and the image goes last. A QPainter must not outlive
    // the device it is active on, so the order of the three fields matters.
    GXGraphicsContextTest()
        : m_image(200, 100, QImage::Format_ARGB32_Premultiplied)
        , m_painter(new QPainter(&m_image))
        , m_context(m_painter)
    {
    }

    QImage m_image;
    boost::shared_ptr<QPainter> m_painter;
    GXGraphicsContext m_context;
};

// Maps a point from logical to device coordinates with the transform the painter holds now, so a
// test can compare plain points instead of matrix entries.
QPointF mapped(const QPainter& painter, double x, double y)
{
    return painter.worldTransform().map(QPointF(x, y));
}

} // namespace

TEST_F(GXGraphicsContextTest, SmoothingModes)
{
    // Modes are plain ints so that the table can hold values outside the accepted range, -1 to 4.
    // Of the accepted ones, 0, 2 and 4 leave antialiasing on, while -1, 1 and 3 switch it off.
    const struct {
        int mode;
        HRESULT result;
        bool antialias; // afterwards, starting from on
    } cases[] = {
        { -1, S_OK, false },
        { 0, S_OK, true },
        { 1, S_OK, false },
        { 2, S_OK, true },
        { 3, S_OK, false },
        { 4, S_OK, true },
        { 5, E_INVALIDARG, true },
        { -2, E_INVALIDARG, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each round starts from on, so a false afterwards can only come from the call under test.
        m_painter->setRenderHint(QPainter::Antialiasing, true);
        EXPECT_EQ(m_context.SetSmoothingMode(eGXSmoothingMode(c.mode)), c.result);
        EXPECT_EQ(m_painter->testRenderHint(QPainter::Antialiasing), c.antialias);
        // Refused values are reported all the same.
        EXPECT_EQ(m_context.GetSmoothingMode(), c.mode);
    }
    // The refused rows above end with antialiasing on, which a call that switched it on would also
    // give. Starting from off tells the two apart: a refused mode leaves the hint as it found it.
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    EXPECT_EQ(m_context.SetSmoothingMode(eGXSmoothingMode(5)), E_INVALIDARG);
    EXPECT_FALSE(m_painter->testRenderHint(QPainter::Antialiasing));
}

TEST_F(GXGraphicsContextTest, TextRenderingHints)
{
    // Here only 1 and 2 switch antialiasing off. Unlike the smoothing modes, -1 is refused, so the
    // accepted range is 0 to 5.
    const struct {
        int hint;
        HRESULT result;
        bool antialias; // afterwards, starting from on
    } cases[] = {
        { 0, S_OK, true },
        { 1, S_OK, false },
        { 2, S_OK, false },
        { 3, S_OK, true },
        { 4, S_OK, true },
        { 5, S_OK, true },
        { 6, E_INVALIDARG, true },
        { -1, E_INVALIDARG, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
        EXPECT_EQ(m_context.SetTextRenderingHint(eGXTextRenderingHint(c.hint)), c.result);
        EXPECT_EQ(m_painter->testRenderHint(QPainter::TextAntialiasing), c.antialias);
        EXPECT_EQ(m_context.GetTextRenderingHint(), c.hint);
    }
}

TEST_F(GXGraphicsContextTest, QualityPresets)
{
    EXPECT_EQ(m_context.ConfigureForBestQualityDrawing(123), S_OK);
    EXPECT_TRUE(m_painter->testRenderHint(QPainter::Antialiasing));
    EXPECT_TRUE(m_painter->testRenderHint(QPainter::TextAntialiasing));
    EXPECT_EQ(m_context.GetSmoothingMode(), GXSmoothingModeAntiAlias);
    EXPECT_EQ(m_context.GetTextRenderingHint(), GXTextRenderingHintAntiAlias);

    // Moves the text hint away from the value the next preset should give, so the checks that
    // follow show that the default preset sets it itself.
    m_context.SetTextRenderingHint(GXTextRenderingHintSingleBitPerPixel);
    EXPECT_EQ(m_context.ConfigureForDefaultQualityDrawing(), S_OK);
    EXPECT_TRUE(m_painter->testRenderHint(QPainter::TextAntialiasing));
    EXPECT_EQ(m_context.GetSmoothingMode(), GXSmoothingModeDefault);
    EXPECT_EQ(m_context.GetTextRenderingHint(), GXTextRenderingHintSystemDefault);
}

TEST_F(GXGraphicsContextTest, NewTransformsActBeforeTheOldOnes)
{
    // A translation after a scale is scaled.
    EXPECT_EQ(m_context.ScaleTransform(2, 2), S_OK);
    // The new matrix is applied to a point first and the older scale second. The origin moves to
    // (5, 0) and is then doubled to (10, 0); (1, 1) becomes (6, 1) and then (12, 2). In the other
    // order the origin would land on (5, 0).
    EXPECT_EQ(
        m_context.MultiplyTransform(boost::shared_ptr<const GXMatrix>(new GXMatrix(1, 0, 0, 1, 5, 0))), S_OK);
    EXPECT_EQ(mapped(*m_painter, 0, 0), QPointF(10, 0));
    EXPECT_EQ(mapped(*m_painter, 1, 1), QPointF(12, 2));

    // GetTransform fills a matrix the caller supplies. The combined offset reads 10 because the
    // translation of 5 has already been scaled by 2.
    const boost::shared_ptr<GXMatrix> read(new GXMatrix);
    EXPECT_EQ(m_context.GetTransform(read), S_OK);
    EXPECT_EQ(read->GetRawMatrix(), QTransform(2, 0, 0, 2, 10, 0));

    // Rotation is clockwise on the y-down surface; a later translation turns
    // with it.
    EXPECT_EQ(m_context.ResetTransform(), S_OK);
    EXPECT_TRUE(m_painter->worldTransform().isIdentity());
    EXPECT_EQ(m_context.RotateTransform(90), S_OK);
    EXPECT_EQ(m_context.TranslateTransform(3, 0), S_OK);
    // The translation moves the origin to (3, 0) and the quarter turn carries that to (0, 3). The
    // tolerance leaves room for rounding in the rotation.
    const QPointF p = mapped(*m_painter, 0, 0);
    EXPECT_NEAR(p.x(), 0, 1e-9);
    EXPECT_NEAR(p.y(), 3, 1e-9);

    // SetTransform replaces.
    EXPECT_EQ(
        m_context.SetTransform(boost::shared_ptr<const GXMatrix>(new GXMatrix(1, 0, 0, 1, 7, 8))), S_OK);
    // Had the matrix been combined with the rotation and translation still in force, the origin
    // would have gone to (7, 8), (10, 8) and finally (-8, 10).
    EXPECT_EQ(mapped(*m_painter, 0, 0), QPointF(7, 8));

    // Null matrices are refused by all three calls, and the mapped origin at the end shows that
    // the refusals left the transform alone.
    EXPECT_EQ(m_context.GetTransform(boost::shared_ptr<GXMatrix>()), E_INVALIDARG);
    EXPECT_EQ(m_context.SetTransform(boost::shared_ptr<const GXMatrix>()), E_INVALIDARG);
    EXPECT_EQ(m_context.MultiplyTransform(boost::shared_ptr<const GXMatrix>()), E_INVALIDARG);
    EXPECT_EQ(mapped(*m_painter, 0, 0), QPointF(7, 8));
}

TEST(GXGraphicsContextRecordingTest, TransformsReachTheDrawing)
{
    RecordingPaintDevice device(QSize(200, 100));
    boost::shared_ptr<QPainter> painter(new QPainter(&device));
    GXGraphicsContext context(painter);
    context.ScaleTransform(2, 2);
    context.MultiplyTransform(boost::shared_ptr<const GXMatrix>(new GXMatrix(1, 0, 0, 1, 5, 0)));
    painter->drawRect(QRectF(0, 0, 4, 4));
    // Ends painting before the records are read, so nothing is still on its way to the engine.
    painter->end();
    const QVector<PaintRecord> draws = device.engine().draws();
    ASSERT_EQ(draws.size(), 1);
    // The record keeps the rectangle and the transform apart, so the test combines them: 0, 0, 4,
    // 4 shifts to 5, 0, 4, 4 and doubles to 10, 0, 8, 8. value(0) gives an empty rectangle if none
    // was recorded, which fails the comparison instead of reading past the end.
    EXPECT_EQ(draws[0].transform.mapRect(draws[0].rects.value(0)), QRectF(10, 0, 8, 8));
}

TEST_F(GXGraphicsContextTest, VisibleClipBoundsFallBackToTheViewport)
{
    // No clip is set, so the bounds come from the 200 by 100 surface, expressed in logical
    // coordinates. With the origin moved to (10, 10), the surface's corner lies at (-10, -10).
    m_context.TranslateTransform(10, 10);
    RectF bounds;
    EXPECT_EQ(m_context.GetVisibleClipBounds(&bounds), S_OK);
    EXPECT_EQ(bounds, RectF(-10, -10, 200, 100));
    // The query is not free of side effects: clipping is on afterwards although the test set no
    // clip. The transform stays the same.
    EXPECT_TRUE(m_painter->hasClipping());
    EXPECT_EQ(mapped(*m_painter, 0, 0), QPointF(10, 10));
    EXPECT_EQ(m_context.GetVisibleClipBounds(nullptr), E_INVALIDARG);
}

TEST_F(GXGraphicsContextTest, ClipsReplaceWhateverTheCombineMode)
{
    for (int mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        // Each round begins with a larger rectangle that encloses the second one. A union would
        // then report 0, 0, 150, 80, so the smaller bounds show that the mode did not widen the
        // clip.
        EXPECT_EQ(m_context.SetClip(RectF(0, 0, 150, 80)), S_OK);
        EXPECT_EQ(m_context.SetClip(RectF(5, 6, 21, 31), GXCombineMode(mode)), S_OK);
        RectF bounds;
        EXPECT_EQ(m_context.GetVisibleClipBounds(&bounds), S_OK);
        EXPECT_EQ(bounds, RectF(5, 6, 21, 31));
    }

    // A path with a combine mode is not implemented and leaves the clip.
    GXGraphicsPath path;
    // This rectangle does not touch the current clip, so applying it in any way would change the
    // bounds read below.
    path.AddRectangle(RectF(50, 50, 10, 10));
    EXPECT_EQ(m_context.SetClip(path, GXCombineModeReplace), E_NOTIMPL);
    RectF bounds;
    m_context.GetVisibleClipBounds(&bounds);
    EXPECT_EQ(bounds, RectF(5, 6, 21, 31));

    const boost::shared_ptr<GXGraphicsPath> shared(new GXGraphicsPath);
    shared->AddEllipse(40, 20, 30, 10);
    // The overload without a combine mode does take a path, and the visible bounds are then the
    // box around the ellipse.
    EXPECT_EQ(m_context.SetClip(shared), S_OK);
    m_context.GetVisibleClipBounds(&bounds);
    EXPECT_EQ(bounds, RectF(40, 20, 30, 10));
    EXPECT_EQ(m_context.SetClip(boost::shared_ptr<GXGraphicsPath>()), E_INVALIDARG);
}

TEST_F(GXGraphicsContextTest, EmptyAndSwitchedOffClips)
{
    // A clip that shuts everything out stays shut.
    m_context.SetClip(RectF(30, 30, 0, 0));
    // Filled with other numbers first, so a call that returned S_OK without writing the result
    // would be caught.
    RectF bounds(1, 2, 3, 4);
    EXPECT_EQ(m_context.GetVisibleClipBounds(&bounds), S_OK);
    EXPECT_EQ(bounds, RectF());
    // An empty clip region alone proves little, because a painter with no clip also returns one.
    // Together with hasClipping it means that nothing can be drawn.
    EXPECT_TRUE(m_painter->clipRegion().isEmpty());
    EXPECT_TRUE(m_painter->hasClipping());

    // A clip switched off no longer counts, although the painter still
    // reports it.
    m_context.SetClip(RectF(5, 5, 10, 10));
    EXPECT_EQ(m_context.ResetClip(), S_OK);
    EXPECT_FALSE(m_painter->hasClipping());
    EXPECT_EQ(m_context.GetVisibleClipBounds(&bounds), S_OK);
    EXPECT_EQ(bounds, RectF(0, 0, 200, 100));
}

TEST_F(GXGraphicsContextTest, SaveAndRestore)
{
    m_context.SetSmoothingMode(GXSmoothingModeNone);
    EXPECT_EQ(m_context.SaveContext(), S_OK);
    // Changes one thing of each kind after the save: transform, clip and render hint. All three
    // must be back on the painter after the restore.
    m_context.TranslateTransform(4, 4);
    m_context.SetClip(RectF(1, 1, 5, 5));
    m_context.SetSmoothingMode(GXSmoothingModeAntiAlias);
    EXPECT_EQ(m_context.RestoreContext(), S_OK);
    EXPECT_TRUE(m_painter->worldTransform().isIdentity());
    EXPECT_FALSE(m_painter->hasClipping());
    EXPECT_FALSE(m_painter->testRenderHint(QPainter::Antialiasing));
    // The stored mode is not part of the painter's state.
    EXPECT_EQ(m_context.GetSmoothingMode(), GXSmoothingModeAntiAlias);
}

TEST_F(GXGraphicsContextTest, FixedAnswers)
{
    EXPECT_FALSE(m_context.IsPDF());
    EXPECT_FALSE(m_context.IsPrint());
    EXPECT_FALSE(m_context.IsTransparent());
    EXPECT_FALSE(m_context.IsMirrorDC());
    EXPECT_FALSE(m_context.NeedHandleFlip());
    EXPECT_TRUE(m_context.IsInit());
    EXPECT_EQ(m_context.GetGPURenderContext(), nullptr);
    // The handle is the paint device under the painter, so it can be compared with the image's
    // address.
    EXPECT_EQ(m_context.GetHDC(), &m_image);
    EXPECT_EQ(m_context.ReleaseHDC(&m_image), S_OK);
    EXPECT_EQ(m_context.SetInterpolationMode(GXInterpolationModeHighQuality), S_OK);
    EXPECT_FALSE(m_context.GetUseNonROP2Highlighter());
    m_context.SetUseNonROP2Highlighter(true);
    EXPECT_TRUE(m_context.GetUseNonROP2Highlighter());
    // Before any set, the modes tell what the painter does.
    EXPECT_EQ(m_context.GetSmoothingMode(), GXSmoothingModeNone);
    // These getters must be read before any setter has run. A new QPainter has antialiasing off
    // and text antialiasing on, which come back as None and SystemDefault.
    EXPECT_EQ(m_context.GetTextRenderingHint(), GXTextRenderingHintSystemDefault);
}

TEST(GXGraphicsContextConstructionTest, PaintersFromDevicesAndImages)
{
    boost::shared_ptr<QPainter> painter(new QPainter);
    {
        GXGraphicsContext shared(painter);
        // The context shares ownership of the painter: one reference here, one inside the context,
        // and back to one when the scope ends. A painter that was never begun is accepted too.
        EXPECT_EQ(painter.use_count(), 2);
    }
    EXPECT_EQ(painter.use_count(), 1);

    // A null image gives an empty pointer, so callers have to test the result before using it.
    EXPECT_FALSE(GXGraphicsContext::FromImage(boost::shared_ptr<GXImage>()));

    const boost::shared_ptr<GXImage> bitmap(new GXBitmap(20, 10));
    {
        const boost::shared_ptr<GXGraphicsContext> context = GXGraphicsContext::FromImage(bitmap);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->GetHDC(), bitmap->GetRawDevice());
        RectF bounds;
        EXPECT_EQ(context->GetVisibleClipBounds(&bounds), S_OK);
        EXPECT_EQ(bounds, RectF(0, 0, 20, 10));
    }
    const boost::shared_ptr<GXImage> image(new GXImage(QPixmap(30, 15)));
    const boost::shared_ptr<GXGraphicsContext> onPixmap = GXGraphicsContext::FromImage(image);
    EXPECT_EQ(onPixmap->GetHDC(), image->GetRawDevice());

    QImage target(8, 8, QImage::Format_ARGB32_Premultiplied);
    // Each context is declared after the device it paints on, so it is destroyed first.
    const boost::shared_ptr<GXGraphicsContext> onDevice = GXGraphicsContext::FromHDC(&target);
    EXPECT_EQ(onDevice->GetHDC(), &target);
    EXPECT_EQ(onDevice->SetSmoothingMode(GXSmoothingModeAntiAlias), S_OK);
}

TEST(GXGraphicsContextConstructionTest, WithoutAPainterOnlyQueriesAnswer)
{
    // Declared before the contexts, so it is in place while they are built and until they are
    // gone.
    MessageCatcher catcher;
    // The casts pick the constructor; a bare nullptr would fit several of them.
    GXGraphicsContext window(static_cast<HWND>(nullptr));
    GXGraphicsContext metaFile(static_cast<GXMetaFile*>(nullptr));
    // A picture of no size cannot be painted on.
    const boost::shared_ptr<GXImage> empty(new GXImage);
    GXGraphicsContext onNothing(empty);
    const boost::shared_ptr<GXImage> zero(new GXImage(QPixmap()));
    GXGraphicsContext onZero(zero);
    GXGraphicsContext noDevice(static_cast<QPaintDevice*>(nullptr));
    // However the painter came to be absent, all these contexts must behave alike: the fixed
    // answers and the stored flag work, and whatever needs a painter gives E_FAIL.
    for (GXGraphicsContext* context : { &window, &metaFile, &onNothing, &onZero, &noDevice }) {
        EXPECT_TRUE(context->IsInit());
        EXPECT_FALSE(context->IsPDF());
        EXPECT_EQ(context->SetInterpolationMode(GXInterpolationModeDefault), S_OK);
        context->SetUseNonROP2Highlighter(true);
        EXPECT_TRUE(context->GetUseNonROP2Highlighter());

        // The mode is stored even when the call fails. A bad value still gives E_INVALIDARG here,
        // so that result takes precedence over the missing painter.
        EXPECT_EQ(context->SetSmoothingMode(GXSmoothingModeAntiAlias), E_FAIL);
        EXPECT_EQ(context->GetSmoothingMode(), GXSmoothingModeAntiAlias);
        EXPECT_EQ(context->SetSmoothingMode(eGXSmoothingMode(9)), E_INVALIDARG);
        EXPECT_EQ(context->SetTextRenderingHint(GXTextRenderingHintAntiAlias), E_FAIL);
        EXPECT_EQ(context->ConfigureForBestQualityDrawing(0), E_FAIL);

        RectF bounds;
        // The arguments from here on are valid, so E_FAIL can only stand for the missing painter.
        EXPECT_EQ(context->GetVisibleClipBounds(&bounds), E_FAIL);
        EXPECT_EQ(context->SetClip(RectF(0, 0, 1, 1)), E_FAIL);
        EXPECT_EQ(context->ResetClip(), E_FAIL);
        EXPECT_EQ(context->TranslateTransform(1, 1), E_FAIL);
        EXPECT_EQ(context->ResetTransform(), E_FAIL);
        EXPECT_EQ(context->GetTransform(boost::shared_ptr<GXMatrix>(new GXMatrix)), E_FAIL);
        EXPECT_EQ(context->SaveContext(), E_FAIL);
        EXPECT_EQ(context->RestoreContext(), E_FAIL);
    }
    EXPECT_EQ(window.GetHDC(), nullptr);
}
