// Drawing a page and its protected layer: tiles placed by moving the one
// repeating piece, the background, object scales, fitting, and bad sizes.

#include "GXBackingStore.h"
#include "GXBitmap.h"
#include "GXBrushConfigure.h"
#include "IAnnotationPropertyRender.h"
#include "PageTestSupport.h"
#include "drawpagehelper.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <utility>

namespace {

using PageDrawingSpot = std::pair<float, float>;

// Keeps the order of drawing, so comparing the result also checks which tile was painted over
// which.
std::vector<PageDrawingSpot> PageDrawingSpots(const pagestest::Tile* tile)
{
    std::vector<PageDrawingSpot> spots;
    for (const pagestest::Draw& draw : tile->draws)
        spots.emplace_back(draw.left, draw.top);
    return spots;
}

// Stands in for the property renderer and notes each object with the scale it was given.
class PageDrawingRender : public IAnnotationPropertyRender {
public:
    void RenderAnnotationProperties(CComPtr<IAnnotation4Base> object,
        const boost::shared_ptr<GXGraphicsContext>& context, float scale) override
    {
        // Only the address is kept, without a reference. It may be compared as long as the test's
        // own array holds the object.
        calls.emplace_back(static_cast<IAnnotation4Base*>(object), scale);
        lastContext = context.get();
    }
    std::vector<std::pair<IAnnotation4Base*, float>> calls;
    GXGraphicsContext* lastContext = nullptr;
};

} // namespace

TEST(PageDrawingTilingTest, CornerPieceThenColumnsWithTopTiles)
{
    // Make hands back an owning pointer and sets this raw one to the same tile. The raw pointer is
    // valid only while the owning one lives.
    pagestest::Tile* corner = nullptr;
    pagestest::Tile* piece = nullptr;
    CComPtr<IAnnotation4Base> cornerPiece
        = pagestest::Tile::Make(0, 0, 200, 150, ANNOTATION_COLLECTION, &corner);
    CComPtr<IAnnotation4Base> repeating
        = pagestest::Tile::Make(0, 0, 100, 100, ANNOTATION_COLLECTION, &piece);
    CRect area(0, 0, 800, 600);
    // The empty context is enough here, since the tiles record their draws themselves. The
    // all-zero rectangle at the end stands for "no update rectangle".
    DrawProtectedLayerHelper({}, area, cornerPiece, repeating, true, CRect(0, 0, 0, 0));

    ASSERT_EQ(1u, corner->draws.size());
    EXPECT_EQ(PageDrawingSpot(0, 0), PageDrawingSpot(corner->draws[0].left, corner->draws[0].top));
    std::vector<PageDrawingSpot> expected;
    // The column under the corner piece starts at its height, 150, and runs to 550: five tiles at
    // x = 0.
    for (float y = 150; y < 600; y += 100)
        expected.emplace_back(0, y);
    // The other columns start at the corner's width, 200, and run to x = 700. Each has five tiles
    // from y = 150 and then its top tile at y = 0, so the top tile comes last. Together that is 5
    // + 6 * 6 = 41 draws in exactly this order.
    for (float x = 200; x < 800; x += 100) {
        for (float y = 150; y < 600; y += 100)
            expected.emplace_back(x, y);
        expected.emplace_back(x, 0);
    }
    EXPECT_EQ(expected, PageDrawingSpots(piece));
    for (const pagestest::Draw& draw : piece->draws) {
        EXPECT_EQ(1.0f, draw.scale);
        EXPECT_EQ(RectF(0, 0, 10000, 10000), draw.clip) << "no clip: no update rectangle";
    }
    // The single piece is moved from spot to spot for drawing, so its own position must be
    // restored or the page would keep the last tile's place.
    EXPECT_EQ(RectF(0, 0, 100, 100), piece->Bounds()) << "the piece is back in place";
}

TEST(PageDrawingTilingTest, WithoutCornerPieceTheFirstColumnIsDrawnTwice)
{
    pagestest::Tile* piece = nullptr;
    // The piece does not start at the origin, which shows that tiles are offset by its own
    // position. The spot (0, 0) is drawn at (10, 20).
    CComPtr<IAnnotation4Base> repeating
        = pagestest::Tile::Make(10, 20, 110, 120, ANNOTATION_COLLECTION, &piece);
    CRect area(0, 0, 800, 600);
    const CRect clip(5, 6, 105, 56);
    DrawProtectedLayerHelper({}, area, nullptr, repeating, false, clip);

    std::map<PageDrawingSpot, int> counts;
    for (const pagestest::Draw& draw : piece->draws) {
        // Takes the piece's own offset away again, so the keys are multiples of the tile size.
        ++counts[{ draw.left - 10, draw.top - 20 }];
        // CRect holds edges, RectF a position and a size: (5, 6, 105, 56) becomes 100 wide and 50
        // high.
        EXPECT_EQ(RectF(5, 6, 100, 50), draw.clip);
    }
    // First a column of 6 at x = 0, then 8 columns with 6 tiles and one top tile each: 6 + 8 * 7 =
    // 62 draws.
    EXPECT_EQ(6u + 8u * 7u, piece->draws.size());
    ASSERT_EQ(48u, counts.size()) << "8 columns of 6";
    for (const auto& [spot, count] : counts) {
        // Without a corner piece the column loop begins at x = 0 again and tiles begin at y = 0,
        // where the top tile lands too. So (0, 0) is drawn 3 times, (0, 100) and (300, 0) twice,
        // (300, 200) once. The sum is 13 + 7 * 7 = 62.
        const int expected = (spot.first == 0 ? 2 : 1) + (spot.second == 0 ? 1 : 0);
        EXPECT_EQ(expected, count) << spot.first << "," << spot.second;
    }
    EXPECT_EQ(RectF(10, 20, 100, 100), piece->Bounds());
}

TEST(PageDrawingTilingTest, PiecesThatCannotTileDrawOnlyTheCorner)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The width is the step from column to column. With 0 or a negative step the end of the area
    // would never be reached, and nan or infinity gives no usable next position. Half a unit is
    // finite and positive but already counts as too narrow.
    const struct {
        float width;
        float height;
    } sizes[] = { { 0.5f, 100 }, { 0, 100 }, { -50, 100 }, { nan, 100 }, { inf, 100 } };
    for (const auto& size : sizes) {
        pagestest::Tile* corner = nullptr;
        pagestest::Tile* piece = nullptr;
        CComPtr<IAnnotation4Base> cornerPiece
            = pagestest::Tile::Make(0, 0, 200, 150, ANNOTATION_COLLECTION, &corner);
        CComPtr<IAnnotation4Base> repeating
            = pagestest::Tile::Make(0, 0, 0, 100, ANNOTATION_COLLECTION, &piece);
        // Make takes edges, while put_RawPosition takes width and height, so the odd widths can be
        // set directly.
        piece->put_RawPosition(0, 0, size.width, size.height, true);
        CRect area(0, 0, 800, 600);
        DrawProtectedLayerHelper({}, area, cornerPiece, repeating, true, CRect(0, 0, 0, 0));
        EXPECT_EQ(1u, corner->draws.size()) << size.width;
        // An unusable width stops the whole tiling, including the column under the corner that
        // would not need the width as a step.
        EXPECT_TRUE(piece->draws.empty()) << size.width;
    }
}

// The height is only the step inside a column. When it is unusable the columns are left out, but
// the row of top tiles, which advances by the width, is still drawn.
TEST(PageDrawingTilingTest, LowOrNonFiniteHeightsGiveOnlyTopTiles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float height : { 0.5f, nan, std::numeric_limits<float>::infinity() }) {
        pagestest::Tile* piece = nullptr;
        CComPtr<IAnnotation4Base> repeating
            = pagestest::Tile::Make(0, 0, 100, 1, ANNOTATION_COLLECTION, &piece);
        piece->put_RawPosition(0, 0, 100, height, true);
        CRect area(0, 0, 800, 600);
        DrawProtectedLayerHelper({}, area, nullptr, repeating, true, CRect(0, 0, 0, 0));
        std::vector<PageDrawingSpot> expected;
        // Eight tiles from x = 0 to 700, starting at the left edge because there is no corner
        // piece.
        for (float x = 0; x < 800; x += 100)
            expected.emplace_back(x, 0);
        EXPECT_EQ(expected, PageDrawingSpots(piece)) << height;

        // The same tile is used for the second call, so its earlier draws must go first.
        piece->draws.clear();
        DrawProtectedLayerHeightHelper({}, area, nullptr, repeating, true, CRect(0, 0, 0, 0));
        // This form draws a column and no top row, so an unusable height leaves it nothing to
        // draw.
        EXPECT_TRUE(piece->draws.empty()) << height;
    }
}

TEST(PageDrawingTilingTest, ColumnsStopAtTheLargestPage)
{
    pagestest::Tile* piece = nullptr;
    CComPtr<IAnnotation4Base> repeating = pagestest::Tile::Make(0, 0, 100, 1, ANNOTATION_COLLECTION, &piece);
    // The area is two billion units high and the tile one unit, so without a limit the loop would
    // practically not end. Tiling stops at y = 6000 whatever the area says, which gives 6000
    // draws. A height of exactly 1 is still accepted as a step.
    CRect area(0, 0, 800, 2000000000);
    DrawProtectedLayerHeightHelper({}, area, nullptr, repeating, true, CRect(0, 0, 0, 0));
    EXPECT_EQ(6000u, piece->draws.size());
    EXPECT_EQ(RectF(0, 0, 100, 1), piece->Bounds());
}

// This overload takes the clip before the pieces. It draws the corner and the column beneath it,
// without the columns to the right and without top tiles.
TEST(PageDrawingTilingTest, ColumnOnlyFormUsesTheClipEverywhere)
{
    pagestest::Tile* corner = nullptr;
    pagestest::Tile* piece = nullptr;
    CComPtr<IAnnotation4Base> cornerPiece
        = pagestest::Tile::Make(0, 0, 200, 150, ANNOTATION_COLLECTION, &corner);
    CComPtr<IAnnotation4Base> repeating
        = pagestest::Tile::Make(0, 0, 100, 100, ANNOTATION_COLLECTION, &piece);
    CRect area(0, 0, 800, 600);
    CRect clip(1, 2, 31, 42);
    DrawProtectedLayerHelper({}, area, clip, cornerPiece, repeating, true);
    ASSERT_EQ(1u, corner->draws.size());
    EXPECT_EQ(RectF(1, 2, 30, 40), corner->draws[0].clip);
    // The column begins below the corner at 150 and takes steps of 100 while y is under 600.
    EXPECT_EQ((std::vector<PageDrawingSpot> { { 0, 150 }, { 0, 250 }, { 0, 350 }, { 0, 450 }, { 0, 550 } }),
        PageDrawingSpots(piece));
    for (const pagestest::Draw& draw : piece->draws)
        EXPECT_EQ(RectF(1, 2, 30, 40), draw.clip);
    EXPECT_EQ(RectF(0, 0, 100, 100), piece->Bounds());
}

TEST(PageDrawingPageTest, KeepPlayersScalesAndTheRendererSeesTheGivenScale)
{
    pagestest::Tile* flash = nullptr;
    pagestest::Tile* video = nullptr;
    pagestest::Tile* picture = nullptr;
    pagestest::Tile* afterGap = nullptr;
    CAnnotationArray objects;
    // The types 8 and 11 are the ones whose scale depends on keepPlayers. The raster images serve
    // as the ordinary case.
    objects.Add(pagestest::Tile::Make(0, 0, 10, 10, ANNOTATION_TYPE(8), &flash));
    objects.Add(pagestest::Tile::Make(0, 0, 10, 10, ANNOTATION_TYPE(11), &video));
    objects.Add(pagestest::Tile::Make(0, 0, 10, 10, ANNOTATION_RASTERIMAGE, &picture));
    // Both functions stop at the first null entry instead of skipping it, so the picture after it
    // must stay undrawn.
    objects.Add(CComPtr<IAnnotation4Base>());
    objects.Add(pagestest::Tile::Make(0, 0, 10, 10, ANNOTATION_RASTERIMAGE, &afterGap));

    for (bool keepPlayers : { true, false }) {
        // Declared before the context that paints on it, so it is destroyed after it.
        QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
        const boost::shared_ptr<GXGraphicsContext> context(new pagestest::RecordingContext(&image));
        PageDrawingRender render;
        GXBrushConfigure background;
        background.SetDefault();
        // Variant 0 passes a plain colour, variant 1 a brush. Apart from the clip, both must treat
        // the objects alike.
        for (int variant = 0; variant < 2; ++variant) {
            for (pagestest::Tile* tile : { flash, video, picture, afterGap })
                tile->draws.clear();
            render.calls.clear();
            if (variant == 0)
                DrawPageHelper(
                    context, true, keepPlayers, objects, 0xFFFFFF, 600, nullptr, nullptr, &render, 0.25f);
            else
                DrawPageHelper2(
                    context, true, keepPlayers, objects, background, 600, nullptr, nullptr, &render, 0.25f);
            // With keepPlayers the two players are drawn with the scale -1 in place of the page's
            // 0.25. The picture gets 0.25 either way.
            const float playerScale = keepPlayers ? -1.0f : 0.25f;
            // Guards the index below.
            ASSERT_EQ(1u, flash->draws.size());
            EXPECT_EQ(playerScale, flash->draws[0].scale);
            EXPECT_EQ(playerScale, video->draws[0].scale);
            EXPECT_EQ(0.25f, picture->draws[0].scale);
            EXPECT_EQ(
                variant == 0 ? RectF(0, 0, 10000, 10000) : RectF(0, 0, 800, 600), picture->draws[0].clip);
            EXPECT_TRUE(afterGap->draws.empty()) << "a null entry ends the objects";
            // Three calls for the three objects before the null entry.
            ASSERT_EQ(3u, render.calls.size());
            EXPECT_EQ(static_cast<IAnnotation4Base*>(objects[0]), render.calls[0].first);
            for (const auto& call : render.calls)
                EXPECT_EQ(0.25f, call.second);
            EXPECT_EQ(context.get(), render.lastContext);
        }
    }
}

TEST(PageDrawingPageTest, TextureAndHatchBackgroundsArePaintedWhiteFirst)
{
    // A picture fill without picture paints nothing itself: only the white
    // shows over the store's pink.
    GXBackingStore store(80, 60, false);
    // Maps the 800 x 600 page onto the 80 x 60 store. The pixel read later, (40, 30), is therefore
    // the middle of the page.
    store.GetGraphics()->ScaleTransform(0.1f, 0.1f);
    GXBrushConfigure texture;
    texture.m_BrushType = GXBrushConfigure::Texture;
    CAnnotationArray none;
    DrawPageHelper2(store.GetGraphics(), false, false, none, texture, 600, nullptr, nullptr, nullptr, 1.0f);
    const boost::shared_ptr<GXBitmap> bitmap = store.GetOneTimeReadOnlyBitmap();
    ASSERT_TRUE(bitmap);
    Color pixel;
    ASSERT_EQ(S_OK, bitmap->GetPixel(40, 30, &pixel));
    EXPECT_EQ(0xFFFFFFFFu, pixel.GetValue());

    // A hatch takes two fills, white and then the pattern, as its gaps would otherwise show what
    // was there before. Solid and gradient cover the area themselves and need one. Texture is not
    // listed, since the pixel above has checked it.
    const struct {
        int kind;
        size_t fills;
    } kinds[] = { { GXBrushConfigure::Solid, 1 }, { GXBrushConfigure::Hatch, 2 },
        { GXBrushConfigure::LinearGradient, 1 } };
    for (const auto& kind : kinds) {
        QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
        // The shared pointer on the next line owns the context. This one only gives access to the
        // recorded calls.
        auto* recording = new pagestest::RecordingContext(&image);
        const boost::shared_ptr<GXGraphicsContext> context(recording);
        GXBrushConfigure background;
        background.m_BrushType = kind.kind;
        DrawPageHelper2(context, false, false, none, background, 450, nullptr, nullptr, nullptr, 1.0f);
        EXPECT_EQ(kind.fills, size_t(std::count(recording->calls.begin(), recording->calls.end(), "fill")))
            << kind.kind;
        // The function writes the page's area into the caller's brush, for a solid fill and a
        // hatch as well. The 450 is the page height passed in, so it cannot be a default.
        EXPECT_EQ(RectF(0, 0, 800, 450), background.m_LinearGradientBrush.m_Bounds)
            << "laid out over the page";
    }
}

TEST(PageDrawingPageTest, FittingTranslatesScalesAndRestores)
{
    pagestest::Tile* picture = nullptr;
    CAnnotationArray objects;
    objects.Add(pagestest::Tile::Make(0, 0, 10, 10, ANNOTATION_RASTERIMAGE, &picture));
    for (int variant = 0; variant < 2; ++variant) {
        for (bool draw : { true, false }) {
            QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
            auto* recording = new pagestest::RecordingContext(&image);
            const boost::shared_ptr<GXGraphicsContext> context(recording);
            // A starting transform other than the identity: resetting the context instead of
            // restoring it would be noticed at the end.
            context->TranslateTransform(3, 4);
            // Forgets the translation just made, so index 0 is the first call of the function
            // under test.
            recording->calls.clear();
            const std::vector<float> before = recording->Transform();
            picture->draws.clear();
            GXBrushConfigure background;
            background.SetDefault();
            if (variant == 0)
                DrawPageHelper(context, CRect(100, 50, 500, 350), draw, false, objects, 0xFFFFFF, 600,
                    nullptr, nullptr, nullptr);
            else
                DrawPageHelper2(context, CRect(100, 50, 500, 350), draw, false, objects, background, 600,
                    nullptr, nullptr, nullptr);
            ASSERT_GE(recording->calls.size(), 3u);
            // The target is 400 x 300 and the page 800 x 600, so the scale is 0.5. The translation
            // has to come first: after scaling, the offset of 100 would move the page by only 50.
            EXPECT_EQ("translate 100.000000 50.000000", recording->calls[0]);
            EXPECT_EQ("scale 0.500000 0.500000", recording->calls[1]);
            // The second argument chooses the smoothing mode, 3 or 4, but the objects are drawn in
            // both cases.
            EXPECT_EQ(draw ? "smoothing 3" : "smoothing 4", recording->calls[2]);
            ASSERT_EQ(1u, picture->draws.size());
            // These overloads take no scale. The objects get the one worked out from the target.
            EXPECT_EQ(0.5f, picture->draws[0].scale);
            EXPECT_EQ(before, recording->Transform());
        }
    }

    picture->draws.clear();
    GXBrushConfigure background;
    // Unlike the tiling functions above, which reach the tiles without a context, these two return
    // before touching the objects.
    DrawPageHelper({}, CRect(0, 0, 80, 60), true, false, objects, 0, 600, nullptr, nullptr, nullptr);
    DrawPageHelper2(
        {}, CRect(0, 0, 80, 60), true, false, objects, background, 600, nullptr, nullptr, nullptr);
    EXPECT_TRUE(picture->draws.empty()) << "a null context draws nothing";
}
