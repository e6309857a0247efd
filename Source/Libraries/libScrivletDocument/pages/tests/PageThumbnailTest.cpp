// Thumbnails of a page model: widths by page height, cell rectangles, the
// multi-size thumbnail, framed thumbnails with their numbers (mirrored right
// to left), the drop shadow's rings and the debug snap points, read back as
// pixels.

#include "CScrivPageModel.h"

#include "CBasicLayoutManager.h"
#include "CPageSnap.h"
#include "CScrivletDocument.h"
#include "CStringProp.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "IGUILang.h"
#include "MakeTestLesson.h"
#include "TestBox.h"
#include "drawpagehelper.h"
#include "xmlpage.h"

#include <QImage>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Reports a right-to-left interface, with Hebrew for the language answers (0x040D is the Hebrew
// language ID). The numbers test binds it to CBasicLayoutManager::m_pGUILang for a few drawing
// calls to get the mirrored layout.
class PageThumbnailRightToLeft : public IGUILang {
public:
    bool IsUIRightToLeft() const override { return true; }
    void RefreshCurrentUILanguageCache() override { }
    bool IsCJKLanguage() const override { return false; }
    int GetCurrentUserLanguageID() override { return 0x040D; }
    CAtlString GetCurrentUserLanguageLocaleCode() override { return CAtlString(L"he_IL"); }
    CAtlString GetCurrentUserLanguageLocaleID4ICU() const override { return CAtlString(L"he_IL"); }
};

// Draws on a white picture of the given size and hands it back.
QImage PageThumbnailPaint(
    int width, int height, const std::function<void(const boost::shared_ptr<GXGraphicsContext>&)>& draw)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    {
        // The context is created in its own block so that this reference to it is gone before the
        // picture it paints into is handed back.
        const auto context = boost::make_shared<GXGraphicsContext>(&picture);
        draw(context);
    }
    return picture;
}

// Dark pixels (text, never the grey shadow over white) in rows [top, bottom)
// and columns [left, right).
int PageThumbnailDark(const QImage& picture, int left, int top, int right, int bottom)
{
    int dark = 0;
    // Both ranges are half-open, so neighbouring regions such as columns 57 to 96 and 96 to 136
    // share no pixel. The region must lie inside the picture, because QImage::pixel has no valid
    // answer outside it.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            dark += qGray(picture.pixel(x, y)) < 60;
    return dark;
}

// Gives each test a fresh lesson document and a model for its page4.svg. Tests load page settings
// into the model through Read or a CTemplateInfo of their own, then draw or measure.
class PageThumbnailTest : public ::testing::Test {
protected:
    PageThumbnailTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page4.svg"), CAtlString(L"Four")))
    {
    }
    // Loads a page whose height alone is set; the other settings stay as CTemplateInfo makes them.
    // A failed ASSERT leaves only this function, so the calling test would still run on.
    void Read(long height)
    {
        auto page = boost::make_shared<CTemplateInfo>(document->GetTempFileManager().get());
        page->m_nPageHeight = height;
        ASSERT_EQ(0, model->ReadPageFromTemplateInfo(page));
    }

    // Declared before the model, so it is built first and destroyed last: the model is constructed
    // with a plain pointer to this document.
    boost::shared_ptr<CScrivletDocument> document;
    std::unique_ptr<CScrivPageModel> model;
};

} // namespace

TEST_F(PageThumbnailTest, WidthFollowsThePageHeight)
{
    // The expected width is 48000 divided by the page height: 600 gives 80 and 1200 gives 40. It
    // does not fall below 8: 6000 gives exactly 8, and 9000 would give about 5 but still yields 8.
    const struct {
        long height;
        unsigned width;
    } cases[] = { { 600, 80 }, { 1200, 40 }, { 6000, 8 }, { 9000, 8 } };
    for (const auto& c : cases) {
        Read(c.height);
        EXPECT_EQ(c.width, model->GetThumbnailWidth()) << c.height;
        // The cell rectangle is as wide as the thumbnail, less its margins.
        const CRect r = model->Get80x60ThumbnailRect(CRect(0, 0, 100, 80));
        EXPECT_EQ(int(c.width) - 2, r.Width()) << c.height;
    }
}

TEST_F(PageThumbnailTest, CellRectangle)
{
    Read(600);
    const CRect r = model->Get80x60ThumbnailRect(CRect(0, 0, 100, 80));
    // The rectangle is 78 by 58, which is 80 by 60 less 2 each way. It is not centred in the cell:
    // 7 columns stay free on the left and 15 on the right.
    EXPECT_EQ(7, r.left);
    EXPECT_EQ(2, r.top);
    EXPECT_EQ(85, r.right);
    EXPECT_EQ(60, r.bottom);
}

TEST_F(PageThumbnailTest, MultiSizeThumbnail)
{
    Read(600);
    // With the aspect kept, the 4:3 page takes the largest size that fits the box: 100 x 300 is
    // limited by its width and gives 100 x 75, 400 x 150 by its height and gives 200 x 150.
    // Without it, the box is filled exactly.
    const struct {
        int width;
        int height;
        bool keepAspect;
        int thumbWidth;
        int thumbHeight;
    } cases[] = { { 200, 200, true, 200, 150 }, { 200, 200, false, 200, 200 }, { 100, 300, true, 100, 75 },
        { 400, 150, true, 200, 150 } };
    for (const auto& c : cases) {
        model->SynchronizeMultiSizeThumbnail(c.width, c.height, c.keepAspect);
        const boost::shared_ptr<GXBitmap> bitmap = model->GetMultiSizeThumbnail();
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(unsigned(c.thumbWidth), bitmap->GetWidth()) << c.width << "x" << c.height;
        EXPECT_EQ(unsigned(c.thumbHeight), bitmap->GetHeight()) << c.width << "x" << c.height;
    }
    model->DeleteMultiSizeThumbnail();
    EXPECT_FALSE(model->GetMultiSizeThumbnail());

    // Nothing to draw into.
    model->SynchronizeMultiSizeThumbnailWithBackgroundColor(0, 0, true);
    // The bitmap was deleted just before, so a null pointer here shows that a 0 by 0 request
    // creates none.
    EXPECT_FALSE(model->GetMultiSizeThumbnail());
}

TEST_F(PageThumbnailTest, DrawThumbnailBeforeAnySynchronisation)
{
    auto page = boost::make_shared<CTemplateInfo>(document->GetTempFileManager().get());
    page->m_crBackgroundColor = 0x0000FF; // red as 0x00BBGGRR
    page->m_Brush = GXBrushConfigure();
    ASSERT_EQ(0, model->ReadPageFromTemplateInfo(page));
    // The precondition of this test: no thumbnail exists yet, so DrawThumbnail has to produce one
    // itself, which is checked after the drawing.
    ASSERT_FALSE(model->GetMultiSizeThumbnail());
    CComPtr<IAnnotation4Base> box;
    // Attach takes over the reference the new object starts with, without adding another.
    box.Attach(new TestBox());
    box->put_RawPosition(0, 0, 800, 600, true);
    model->AddToForeground(model->AddToMasterList(box, true), 0xFFFFFFFFu);

    const QImage picture = PageThumbnailPaint(120, 90,
        [&](const auto& context) { model->DrawThumbnail(context, CRect(10, 10, 90, 70), true, false); });
    EXPECT_TRUE(model->GetMultiSizeThumbnail());
    // The box fills the page, so the thumbnail is not left white.
    EXPECT_NE(qRgb(255, 255, 255), picture.pixel(50, 40) | 0xFF000000u);
    // This pixel lies outside the target rectangle, which starts at 10, 10, so it must keep the
    // white fill. Setting the alpha bits makes the comparison depend on colour alone.
    EXPECT_EQ(qRgb(255, 255, 255), picture.pixel(5, 5) | 0xFF000000u);
}

TEST_F(PageThumbnailTest, NumbersInTheirBandsMirroredRightToLeft)
{
    Read(600);
    // Cell 200 x 80: the thumbnail lies at x 57..135, y 2..60.
    const auto pageNumber = [&] {
        return PageThumbnailPaint(200, 80, [&](const auto& context) {
            model->Draw80x60Thumbnail(context, CRect(0, 0, 200, 80), Color(), Color(0xFF0000FFu), false,
                CRect(), 7, false, boost::shared_ptr<GXBitmap>());
        });
    };
    const auto questionNumber = [&] {
        return PageThumbnailPaint(200, 80, [&](const auto& context) {
            model->Draw80x60ThumbnailQuestion(context, CRect(0, 0, 200, 80), Color(0xFF000000u), false, 0, 3,
                boost::shared_ptr<GXBitmap>());
        });
    };
    const QImage top = pageNumber();
    // Column 96 splits the thumbnail into halves. The page number must leave dark pixels in the
    // upper left, and none in the right half or the bottom rows.
    EXPECT_GT(PageThumbnailDark(top, 57, 2, 96, 22), 0);
    EXPECT_EQ(0, PageThumbnailDark(top, 96, 2, 136, 60));
    EXPECT_EQ(0, PageThumbnailDark(top, 57, 40, 136, 60));
    const QImage bottom = questionNumber();
    EXPECT_GT(PageThumbnailDark(bottom, 57, 40, 96, 60), 0);
    EXPECT_EQ(0, PageThumbnailDark(bottom, 57, 2, 136, 40));

    PageThumbnailRightToLeft rightToLeft;
    // The language pointer is static and shared, while the replacement lives on this stack. The
    // old pointer is put back before any check runs, so later tests never see the replacement.
    IGUILang* const bound = CBasicLayoutManager::m_pGUILang;
    CBasicLayoutManager::m_pGUILang = &rightToLeft;
    const QImage mirroredTop = pageNumber();
    const QImage mirroredBottom = questionNumber();
    CBasicLayoutManager::m_pGUILang = bound;
    EXPECT_GT(PageThumbnailDark(mirroredTop, 96, 2, 136, 22), 0);
    EXPECT_EQ(0, PageThumbnailDark(mirroredTop, 57, 2, 96, 60));
    EXPECT_GT(PageThumbnailDark(mirroredBottom, 96, 40, 136, 60), 0);
    EXPECT_EQ(0, PageThumbnailDark(mirroredBottom, 57, 2, 96, 60));
}

TEST_F(PageThumbnailTest, ShadowRings)
{
    // Ring i has alpha i * step / 5, rounded down and capped at 255. Step 128 gives 25 for ring 1
    // (25.6), while step 500 gives 300 for ring 3, which becomes 255.
    const struct {
        int step;
        int alphas[5];
    } cases[] = { { 128, { 0, 25, 51, 76, 102 } }, { 500, { 0, 100, 200, 255, 255 } } };
    for (const auto& c : cases) {
        QImage picture(60, 60, QImage::Format_ARGB32);
        // On a transparent picture the alpha read back comes from the shadow alone.
        picture.fill(Qt::transparent);
        {
            const auto context = boost::make_shared<GXGraphicsContext>(&picture);
            context->SetSmoothingMode(GXSmoothingModeNone);
            // The rectangle starts at column 20, so row 30 meets the left side of ring 0 at column
            // 15 and of ring 4 at column 19, next to the rectangle.
            RectangleDropShadow(context, RectF(20, 20, 20, 20), Color(0xFF000000u), 5, c.step);
        }
        // Ring i is the outline of the rectangle grown by 5 - i, on row 30.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(c.alphas[i], qAlpha(picture.pixel(15 + i, 30)), 1) << c.step << " ring " << i;
        EXPECT_EQ(0, qAlpha(picture.pixel(30, 30))) << "the inside stays clear";
    }
}

TEST_F(PageThumbnailTest, DebugSnapPointsFromComments)
{
    Read(600);
    CComPtr<IAnnotation4Base> named;
    named.Attach(new TestBox());
    named->put_RawPosition(100, 100, 200, 200, true);
    // This text is the comment that makes the box a snap point; the second box gets none. The same
    // text is passed to GetBestSnap below.
    named->PutProperty(CStringProp(PROPERTYID(8), CAtlString(L"end")));
    CComPtr<IAnnotation4Base> plain;
    plain.Attach(new TestBox());
    plain->put_RawPosition(300, 300, 400, 400, true);
    for (IAnnotation4Base* object : { named.p, plain.p })
        model->AddToForeground(model->AddToMasterList(object, true), 0xFFFFFFFFu);

    const QImage picture
        = PageThumbnailPaint(800, 600, [&](const auto& context) { model->DebugSaveSnapToPoints(context); });
    // The box spans 100 to 200 both ways, so the window surrounds its centre at 150, 150. Only
    // exact cyan counts, which leaves out blended edge pixels.
    int cyan = 0;
    for (int y = 140; y < 170; ++y)
        for (int x = 145; x < 185; ++x)
            cyan += (picture.pixel(x, y) | 0xFF000000u) == qRgb(0, 255, 255);
    EXPECT_GT(cyan, 0) << "the comment is drawn at the centre";

    auto page = boost::make_shared<CTemplateInfo>(document->GetTempFileManager().get());
    model->FillTemplateInfo(page);
    ASSERT_TRUE(page->m_pPageSnap);
    // Two boxes were added but only one point is expected, so the box without a comment
    // contributes nothing.
    ASSERT_EQ(1u, page->m_pPageSnap->GetCount());
    PointF snapped;
    // The probe is 10 units off the centre on both axes and must be pulled to 150, 150. ASSERT
    // stops the test before an unset result is read.
    ASSERT_TRUE(page->m_pPageSnap->GetBestSnap(PointF(160, 140), "end", snapped));
    EXPECT_FLOAT_EQ(150, snapped.X);
    EXPECT_FLOAT_EQ(150, snapped.Y);
}
