// Fill styles: brushes by pixels, picture sizes, comparison and the SVG
// definitions written and read back.

#include "GXBrushConfigure.h"
#include "BlankWorkingSet.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "GXBrush.h"
#include "GXBrushHelper.h"
#include "GXImage.h"
#include "PixelHelpers.h"
#include "TestEnvironment.h"

#include <QBrush>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

namespace {

using mosaiq::test::makeCanvas;
using mosaiq::test::pixelAt;

// The brush painted over a width x height canvas of opaque black.
QImage Paint(GXBrush* brush, int width = 20, int height = 20)
{
    // The canvas starts opaque black, so a null brush gives back 0xFF000000 and cannot be mistaken
    // for a white or transparent one.
    QImage canvas = makeCanvas(width, height, Qt::black);
    // GetBrush hands over a raw pointer that the caller must delete; Paint takes it over, so tests
    // can pass the call result straight in.
    std::unique_ptr<GXBrush> owned(brush);
    if (owned) {
        QPainter painter(&canvas);
        // Source mode replaces the pixel together with its alpha. With Qt's default blending the
        // black canvas would show through and alpha would stay 255, so the transparency checks
        // could not read the brush's own alpha.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, width, height), *owned->GetRawBrush());
    }
    return canvas;
}

// Returns the full path, which the tests put into m_ImagePath or into a page reference. One plain
// colour makes any pixel of the picture good for a check.
QString SavePicture(const QString& name, int width, int height, QColor colour = Qt::red)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(colour);
    // The program's private temporary folder: pages may name pictures there.
    const QString path
        = QString(COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString()) + "/" + name;
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
}

// The second colour has alpha 0x80, so the written definitions must carry an opacity other than 1.
// The mode sets the direction: 0 runs left to right, 1 top to bottom, 2 from the top left corner
// and 3 from the top right.
GXBrushConfigure Gradient(int mode)
{
    GXBrushConfigure style(7, CAtlString());
    style.m_BrushType = GXBrushConfigure::LinearGradient;
    style.m_LinearGradientBrush.m_Color1 = Color(0xFFFF0000u);
    style.m_LinearGradientBrush.m_Color2 = Color(0x800000FFu);
    style.m_LinearGradientBrush.m_Mode = mode;
    return style;
}

// The width of 8.7 has a fraction on purpose: the written definition holds 8, which shows the cut,
// and comparison still succeeds because it leaves the size out.
GXBrushConfigure HatchStyle()
{
    GXBrushConfigure style(9, CAtlString());
    style.m_BrushType = GXBrushConfigure::Hatch;
    style.m_HatchBrush.m_ForeColor = Color(0xFF102030u);
    style.m_HatchBrush.m_BackColor = Color(0xFFFFFFFFu);
    style.m_HatchBrush.m_Width = 8.7f;
    style.m_HatchBrush.m_Height = 4;
    style.m_HatchBrush.m_Style = 5;
    return style;
}

// Reads one written definition back through the registry.
GXBrushConfigure ReadBack(const CAtlStringA& svg, const CAtlString& key)
{
    // The key is the identifier as text, such as L"7" for m_ID 7. The result is a copied style, so
    // it can be used after the parsed document goes out of scope.
    TiXmlDocument document;
    document.Parse(svg.GetString());
    EXPECT_FALSE(document.Error()) << svg.GetString();
    // Empties the registry first, so the style found under the key can only come from the text
    // just parsed and not from an earlier test or loop pass.
    GXBrushHelper::BeginDocument();
    EXPECT_EQ(S_OK, GXBrushHelper::LoadFromXML(document.RootElement()));
    GXBrushConfigure out;
    EXPECT_TRUE(GXBrushHelper::QueryBrush(key, out)) << svg.GetString();
    return out;
}

// Covers the styles that need no definition: a new transparent one and a default solid white one
// both give empty SVG text, unlike the gradient, hatch and texture styles further down.
TEST(GXBrushConfigureTest, NewStyleIsTransparentAndDefaultIsWhite)
{
    GXBrushConfigure style;
    EXPECT_EQ(GXBrushConfigure::Transparent, style.GetActiveBrushType());
    EXPECT_EQ(-1, style.m_ID);
    EXPECT_EQ(CAtlString(L"-1"), style.GetAlias());
    EXPECT_TRUE(style.GetSVGString().IsEmpty());
    // The one-argument call paints a transparent style as opaque white, while the call with
    // transparency 0 writes alpha 0. The mask in the second check leaves the colour channels out,
    // as they mean nothing at alpha 0.
    EXPECT_EQ(0xFFFFFFFFu, pixelAt(Paint(style.GetBrush(true)), 5, 5));
    EXPECT_EQ(0x00000000u, pixelAt(Paint(style.GetBrush(0, true, nullptr)), 5, 5) & 0xFF000000u);

    style.SetDefault();
    EXPECT_EQ(GXBrushConfigure::Solid, style.GetActiveBrushType());
    EXPECT_EQ(0x00FFFFFFu, style.Pseudo_GetColor());
    EXPECT_TRUE(style.GetSVGString().IsEmpty());

    // A kind that has no brush gives null from both overloads instead of falling back to white, so
    // callers have to check the pointer.
    style.m_BrushType = 5;
    EXPECT_EQ(nullptr, style.GetBrush(true));
    EXPECT_EQ(nullptr, style.GetBrush(255, true, nullptr));
}

TEST(GXBrushConfigureTest, RepresentativeColour)
{
    struct Case {
        int kind;
        uint32_t first;
        uint32_t second;
        unsigned int expected;
    };
    // The result has red in the low byte, so 0xFF102030 becomes 0x00302010. Two-colour kinds give
    // the channel average with the fraction dropped: blue 0 and 255 make 255 / 2 = 127, or 0x7F.
    // Texture, transparent and unknown kinds give white.
    const Case cases[] = {
        { GXBrushConfigure::Solid, 0xFF102030u, 0, 0x00302010u },
        { GXBrushConfigure::LinearGradient, 0xFF0000FFu, 0xFFFF0000u, 0x007F007Fu },
        { GXBrushConfigure::Hatch, 0xFF000000u, 0xFFFFFFFFu, 0x007F7F7Fu },
        { GXBrushConfigure::Texture, 0xFF000000u, 0xFF000000u, 0x00FFFFFFu },
        { GXBrushConfigure::Transparent, 0xFF000000u, 0xFF000000u, 0x00FFFFFFu },
        { 9, 0xFF000000u, 0xFF000000u, 0x00FFFFFFu },
    };
    // The colours go into the solid, gradient and hatch parts alike, so the kind alone decides
    // which part is read. A wrong choice of part shows as a wrong number.
    for (const Case& c : cases) {
        GXBrushConfigure style;
        style.m_BrushType = c.kind;
        style.m_SolidBrush.m_Color = Color(c.first);
        style.m_LinearGradientBrush.m_Color1 = Color(c.first);
        style.m_LinearGradientBrush.m_Color2 = Color(c.second);
        style.m_HatchBrush.m_ForeColor = Color(c.first);
        style.m_HatchBrush.m_BackColor = Color(c.second);
        EXPECT_EQ(c.expected, style.Pseudo_GetColor()) << "kind " << c.kind;
    }
}

// Equality takes in the identifier, the transparency, the kind and the settings of the active
// kind. Sizes, bounds and the parts of other kinds are left out, so a style still equals itself
// after it was written and read with a rounded size.
TEST(GXBrushConfigureTest, Comparison)
{
    const GXBrushConfigure hatch = HatchStyle();
    struct Case {
        const char* change;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(GXBrushConfigure&);
        bool same;
    };
    const Case cases[] = {
        { "size only", [](GXBrushConfigure& s) { s.m_HatchBrush.m_Width = 99; }, true },
        { "identifier", [](GXBrushConfigure& s) { s.m_ID = 10; }, false },
        { "transparency", [](GXBrushConfigure& s) { s.m_Transparency = 1; }, false },
        { "style", [](GXBrushConfigure& s) { s.m_HatchBrush.m_Style = 6; }, false },
        { "background", [](GXBrushConfigure& s) { s.m_HatchBrush.m_BackColor = Color(0xFFFFFFFEu); }, false },
        { "kind", [](GXBrushConfigure& s) { s.m_BrushType = GXBrushConfigure::Solid; }, false },
        { "unused part", [](GXBrushConfigure& s) { s.m_SolidBrush.m_Color = Color(0xFF00FF00u); }, true },
    };
    for (const Case& c : cases) {
        // Each row changes a fresh copy, so an earlier difference cannot hide or cause the result
        // of a later row.
        GXBrushConfigure other = hatch;
        c.apply(other);
        EXPECT_EQ(c.same, hatch == other) << c.change;
        EXPECT_EQ(!c.same, hatch != other) << c.change;
    }

    GXBrushConfigure gradient = Gradient(0);
    GXBrushConfigure changed = gradient;
    // Bounds and the colour count may differ between gradients that compare equal; the mode may
    // not.
    changed.m_LinearGradientBrush.m_Bounds = RectF(1, 2, 3, 4);
    changed.m_LinearGradientBrush.m_ColorCount = 5;
    EXPECT_TRUE(gradient.IsSame(changed));
    changed.m_LinearGradientBrush.m_Mode = 1;
    EXPECT_FALSE(gradient.IsSame(changed));

    // Two answers come back: the return value tells whether the identifiers match, and the flag
    // tells whether the settings do. The flag is written only when the identifiers match: with 7
    // against 99 it stays true although the modes differ, so callers must look at the return value
    // first.
    bool same = true;
    EXPECT_TRUE(gradient.IsSameSettingWithID(changed, same));
    EXPECT_FALSE(same);
    changed.m_ID = 99;
    same = true;
    EXPECT_FALSE(gradient.IsSameSettingWithID(changed, same));
    EXPECT_TRUE(same);
}

TEST(GXBrushConfigureTest, BrushesByPixels)
{
    GXBrushConfigure solid;
    solid.m_BrushType = GXBrushConfigure::Solid;
    solid.m_SolidBrush.m_Color = Color(0xFF336699u);
    EXPECT_EQ(0xFF336699u, pixelAt(Paint(solid.GetBrush(true)), 3, 3));
    // Transparency 0x80 turns an opaque colour into one with alpha 128. The other channels may be
    // off by one, since Qt can round them when it multiplies by alpha and divides again.
    const QRgb half = pixelAt(Paint(solid.GetBrush(0x80, true, nullptr)), 3, 3);
    EXPECT_EQ(0x80, qAlpha(half));
    EXPECT_NEAR(0x33, qRed(half), 1);
    EXPECT_NEAR(0x99, qBlue(half), 1);

    // Top to bottom over the given bounds: red on top, blue at the bottom.
    GXBrushConfigure gradient = Gradient(1);
    // The helper's half-transparent blue is made opaque, so the bottom row can be judged by its
    // colour channels alone.
    gradient.m_LinearGradientBrush.m_Color2 = Color(0xFF0000FFu);
    const RectF bounds(0, 0, 20, 20);
    const QImage g = Paint(gradient.GetBrush(255, true, &bounds));
    // The limits leave room for sampling inside the pixel. The middle of row 0 lies at 0.5 / 20 =
    // 2.5% of the way, which gives red near 249 and blue near 6 and not exactly 255 and 0.
    EXPECT_GT(qRed(pixelAt(g, 10, 0)), 240);
    EXPECT_LT(qBlue(pixelAt(g, 10, 0)), 15);
    EXPECT_GT(qBlue(pixelAt(g, 10, 19)), 240);
    EXPECT_LT(qRed(pixelAt(g, 10, 19)), 15);
    // Equal colours at both ends of one row show that the gradient has no sideways part.
    EXPECT_EQ(pixelAt(g, 0, 0), pixelAt(g, 19, 0));

    GXBrushConfigure hatch = HatchStyle();
    // This style covers the whole area with the foreground colour, so all 20 x 20 = 400 pixels
    // must match. A pattern that let the background through would lower the count.
    hatch.m_HatchBrush.m_Style = 53;
    const QImage h = Paint(hatch.GetBrush(255, true, nullptr));
    EXPECT_EQ(400, mosaiq::test::countPixels(h, 0xFF102030u));
}

TEST(GXBrushConfigureTest, PictureSizes)
{
    const QString path = SavePicture("size.png", 400, 300);
    GXBrushConfigure style;
    style.m_BrushType = GXBrushConfigure::Texture;
    style.m_TextureBrush.m_ImagePath = CAtlString(path);
    // Flush loads the picture from m_ImagePath into m_pImage. Setting the path alone does not load
    // it, and the sizes below depend on the loaded picture.
    style.m_TextureBrush.Flush();
    ASSERT_TRUE(style.m_TextureBrush.m_pImage);

    struct Case {
        RectF bounds;
        bool thumbnail;
        float width;
        float height;
    };
    // The 400 x 300 picture is shrunk in proportion until it just covers the bounds, so the larger
    // ratio wins: for 200 x 100 the ratios are 0.5 and 0.33, and 0.5 gives 200 x 150. A thumbnail
    // has half the size, 50 x 37.5 for 100 x 75. Bounds of zero width leave the full size, and 800
    // x 600 does not enlarge the picture.
    const Case cases[] = {
        { RectF(0, 0, 200, 100), false, 200, 150 },
        { RectF(0, 0, 100, 75), true, 50, 37.5f },
        { RectF(0, 0, 100, 75), false, 100, 75 },
        { RectF(0, 0, 0, 75), false, 400, 300 },
        { RectF(0, 0, 800, 600), false, 400, 300 },
    };
    for (const Case& c : cases) {
        style.SetBoundingBox(c.bounds);
        // Both outputs start at zero, a size no row expects, so a call that leaves them unwritten
        // fails.
        float width = 0;
        float height = 0;
        style.m_TextureBrush.GetBrushImageSize(width, height, c.thumbnail, 800, 600);
        EXPECT_FLOAT_EQ(c.width, width) << c.bounds.Width << (c.thumbnail ? " thumbnail" : "");
        EXPECT_FLOAT_EQ(c.height, height) << c.bounds.Width << (c.thumbnail ? " thumbnail" : "");
    }

    style.SetBoundingBox(RectF(0, 0, 100, 75));
    // The size of 37.5 becomes 37 whole pixels in the texture: the fraction is dropped, not
    // rounded up.
    std::unique_ptr<GXBrush> thumb(style.GetBrushForThumbnail(255, true, 800, 600, nullptr));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(QSize(50, 37), thumb->GetRawBrush()->texture().size());
    std::unique_ptr<GXBrush> full(style.GetBrush(255, true, nullptr));
    ASSERT_TRUE(full);
    EXPECT_EQ(QSize(100, 75), full->GetRawBrush()->texture().size());
    EXPECT_EQ(0xFFFF0000u, pixelAt(Paint(style.GetBrush(true)), 5, 5));

    GXBrushConfigure empty;
    empty.m_BrushType = GXBrushConfigure::Texture;
    // Without a picture the width comes back as 1, not 0, yet no brush is made. A usable size
    // therefore does not mean that there is something to paint.
    float width = 0;
    float height = 0;
    empty.m_TextureBrush.GetBrushImageSize(width, height, false, 800, 600);
    EXPECT_EQ(1.0f, width);
    EXPECT_EQ(nullptr, empty.GetBrush(true));
}

TEST(GXBrushConfigureTest, CopyTakesPictureBoundsAssignmentKeepsThem)
{
    const QString path = SavePicture("copy.png", 40, 30);
    GXBrushConfigure source;
    source.m_BrushType = GXBrushConfigure::Texture;
    source.m_TextureBrush.m_ImagePath = CAtlString(path);
    source.m_TextureBrush.m_WrapMode = 2;
    // The bounds are 30 x 40 here and 5 x 6 in the assigned style below, so the width tells whose
    // bounds a style ended up with.
    source.SetBoundingBox(RectF(1, 2, 30, 40));
    source.m_TextureBrush.Flush();

    // The copy constructor takes the picture bounds along. The picture itself is a separate object
    // in the copy, so neither style depends on how long the other lives.
    const GXBrushConfigure copy(source);
    EXPECT_EQ(30.0f, copy.m_TextureBrush.m_Bounds.Width);
    ASSERT_TRUE(copy.m_TextureBrush.m_pImage);
    EXPECT_NE(source.m_TextureBrush.m_pImage.get(), copy.m_TextureBrush.m_pImage.get());

    GXBrushConfigure assigned;
    // Set before the assignment, which takes the wrap mode and a picture of its own but leaves
    // these bounds alone. Code that assigns a texture style to another place must set the bounds
    // itself if they should change.
    assigned.m_TextureBrush.m_Bounds = RectF(0, 0, 5, 6);
    assigned = source;
    EXPECT_EQ(5.0f, assigned.m_TextureBrush.m_Bounds.Width);
    EXPECT_EQ(2, assigned.m_TextureBrush.m_WrapMode);
    ASSERT_TRUE(assigned.m_TextureBrush.m_pImage);
    EXPECT_NE(source.m_TextureBrush.m_pImage.get(), assigned.m_TextureBrush.m_pImage.get());
    // Equal in spite of bounds 30 and 5 wide, because comparison ignores them.
    EXPECT_TRUE(assigned == source);
}

// A working set with no files, for the service pointers alone.
class EmptyWorkingSet : public mosaiq::test::BlankWorkingSet {
public:
    COrvanFilePath GetPathNameForToken(const CAtlString&) override { return COrvanFilePath(); }
    HRESULT CopyFileToWorkingSet(const COrvanFilePath&, const CAtlString&, CAtlString&) override
    {
        // The overrides let the class be instantiated; the test compares addresses and needs
        // neither a path nor a copied file.
        return E_FAIL;
    }
    COrvanDirectoryPath GetImagesDirectoryPath() const override { return COrvanDirectoryPath(); }
    COrvanFilePath CreateAbsoluteFilePathFromToken(const CAtlString&) override { return COrvanFilePath(); }
};

TEST(GXBrushConfigureTest, AssignmentKeepsServiceWhenSourceHasNone)
{
    // Both sets are declared before the styles that point at them, so they are destroyed after
    // those styles.
    EmptyWorkingSet mine;
    EmptyWorkingSet theirs;
    GXBrushConfigure target;
    target.AttachTempFileManager(&mine);
    GXBrushConfigure source = Gradient(2);
    source.m_LinearGradientBrush.m_Bounds = RectF(0, 0, 9, 9);

    // The source has no service attached. Assignment takes its settings but does not overwrite the
    // target's service with null, in any of the three parts. Otherwise a style would lose its
    // working set whenever a freshly built one is assigned to it.
    target = source;
    EXPECT_EQ(&mine, target.m_LinearGradientBrush.m_pTempFileManager);
    EXPECT_EQ(&mine, target.m_HatchBrush.m_pTempFileManager);
    EXPECT_EQ(&mine, target.m_TextureBrush.m_pTempFileManager);
    // Gradient bounds do travel with an assignment, unlike the picture bounds in the test above.
    EXPECT_EQ(9.0f, target.m_LinearGradientBrush.m_Bounds.Width);
    EXPECT_TRUE(target == source);

    // Once the source has a service of its own, that one replaces the target's.
    source.AttachTempFileManager(&theirs);
    target = source;
    EXPECT_EQ(&theirs, target.m_LinearGradientBrush.m_pTempFileManager);
    EXPECT_EQ(&theirs, target.m_TextureBrush.m_pTempFileManager);
}

TEST(GXBrushConfigureTest, GradientDefinitions)
{
    // The index in this table is the gradient mode, so the rows must stay in the order 0 to 3.
    const char* corners[]
        = { "x1=\"0%\" y1=\"0%\" x2=\"100%\" y2=\"0%\"", "x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"",
              "x1=\"0%\" y1=\"0%\" x2=\"100%\" y2=\"100%\"", "x1=\"100%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"" };
    for (int mode = 0; mode < 4; ++mode) {
        const GXBrushConfigure style = Gradient(mode);
        // The whole text is compared, so attribute order and number format count too. The second
        // stop's opacity is 0x80 / 255 = 128 / 255, written with six decimals as 0.501961.
        const std::string expected = std::string("<defs class=\"st_brush\"><linearGradient id=\"7\" ")
            + corners[mode] + " st_lgmode=\"" + std::to_string(mode)
            + "\" st_lgcolors=\"2\">"
              "<stop offset=\"0%\" style=\"stop-color:rgb(255,0,0);stop-opacity:1.000000\"/>"
              "<stop offset=\"100%\" style=\"stop-color:rgb(0,0,255);stop-opacity:0.501961\"/>"
              "</linearGradient></defs>";
        const CAtlStringA svg = style.GetSVGString();
        EXPECT_EQ(expected, svg.GetString()) << "mode " << mode;
        // The number 7 must survive as well, since comparison includes the identifier. Reading
        // turns 0.501961 x 255 back into 128, so the alpha of 0x80 is not lost.
        const GXBrushConfigure back = ReadBack(svg, L"7");
        EXPECT_TRUE(back == style) << "mode " << mode;
        EXPECT_EQ(0x800000FFu, back.m_LinearGradientBrush.m_Color2.GetValue());
    }
}

TEST(GXBrushConfigureTest, HatchDefinition)
{
    const GXBrushConfigure style = HatchStyle();
    // Colours are written without alpha, as six lower-case hex digits, and the width of 8.7 is cut
    // to 8.
    const CAtlStringA svg = style.GetSVGString();
    EXPECT_STREQ(
        "<defs class=\"st_brush\"><pattern class=\"st_pattern\" id=\"9\" patternUnits=\"userSpaceOnUse\" "
        "x=\"0\" y=\"0\" width=\"8\" height=\"4\" st_hbfgcolor=\"#102030\" st_hbbkcolor=\"#ffffff\" "
        "st_hbstyle=\"5\"/></defs>",
        svg.GetString());
    const GXBrushConfigure back = ReadBack(svg, L"9");
    // Equality holds although the width was 8.7 and is now 8, which is why the width gets a check
    // of its own.
    EXPECT_TRUE(back == style);
    EXPECT_EQ(8.0f, back.m_HatchBrush.m_Width);
}

TEST(GXBrushConfigureTest, TextureDefinitions)
{
    GXBrushConfigure empty(12, CAtlString());
    empty.m_BrushType = GXBrushConfigure::Texture;
    empty.m_TextureBrush.m_WrapMode = 3;
    // With no picture the tile falls back to 32 x 32 and the image element has no xlink:href. The
    // wrap mode of 3 is still written, so the style reads back as equal.
    const CAtlStringA none = empty.GetSVGString();
    EXPECT_STREQ(
        "<defs class=\"st_brush\"><pattern class=\"st_texture\" id=\"12\" patternUnits=\"userSpaceOnUse\" "
        "x=\"0\" y=\"0\" width=\"32\" height=\"32\" st_tbmode=\"3\"><image "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" transform=\"rotate(0.00,0.00,0.00)\" x=\"0.00\" "
        "y=\"0.00\" width=\"32.00\" height=\"32.00\"/></pattern></defs>",
        none.GetString());
    EXPECT_TRUE(ReadBack(none, L"12") == empty);

    // A picture in the private temporary folder, as one chosen without a
    // working set is kept.
    const QString path = SavePicture("texture.png", 24, 16);
    GXBrushConfigure style(13, CAtlString());
    style.m_BrushType = GXBrushConfigure::Texture;
    style.m_TextureBrush.m_ImagePath = CAtlString(path);
    // Loading the picture before writing gives the pattern its size: 24 x 16 here in place of the
    // 32 x 32 used when there is none.
    style.m_TextureBrush.Flush();
    const CAtlStringA svg = style.GetSVGString();
    const std::string expected = "<defs class=\"st_brush\"><pattern class=\"st_texture\" id=\"13\" "
                                 "patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"24\" height=\"16\" "
                                 "st_tbmode=\"0\"><image xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                 "transform=\"rotate(0.00,0.00,0.00)\" x=\"0.00\" y=\"0.00\" width=\"24.00\" "
                                 "height=\"16.00\" xlink:href=\""
        + path.toStdString() + "\"/></pattern></defs>";
    EXPECT_EQ(expected, svg.GetString());
    // No working set is involved, so the full path is written as the reference, and reading
    // accepts it because it lies in the private temporary folder.
    const GXBrushConfigure back = ReadBack(svg, L"13");
    EXPECT_TRUE(back == style);
    ASSERT_TRUE(back.m_TextureBrush.m_pImage);
    EXPECT_EQ(24u, back.m_TextureBrush.m_pImage->GetWidth());
}

TEST(GXBrushConfigureTest, PictureKeptWithoutWorkingSet)
{
    // A file that does not exist is refused with E_INVALIDARG, and the path stays empty, so a
    // failed choice leaves no broken reference behind.
    GXTextureBrushConfigure picture;
    EXPECT_EQ(E_INVALIDARG,
        picture.HandleImageInternallySinceNoTempFileManager(
            COrvanFilePath(CAtlString(mosaiq::test::homeDir() + "/no.png"))));
    EXPECT_TRUE(picture.m_ImagePath.IsEmpty());

    const QString source = mosaiq::test::homeDir() + "/chosen.png";
    QImage(4, 4, QImage::Format_ARGB32).save(source, "PNG");
    // On success the style points at a file inside the private folder, with the extension of the
    // chosen one. The picture is not loaded yet: m_pImage stays empty until something such as
    // Flush reads it.
    ASSERT_EQ(S_OK, picture.HandleImageInternallySinceNoTempFileManager(COrvanFilePath(CAtlString(source))));
    const COrvanFilePath kept(picture.m_ImagePath);
    EXPECT_TRUE(kept.FileExists());
    EXPECT_EQ(CAtlString(L".png"), kept.GetFileExtension());
    EXPECT_TRUE(COrvanDirectoryPath::GetTempFileDirectoryPath().ContainsRealPath(kept));
    EXPECT_FALSE(picture.m_pImage);
}

TEST(GXBrushConfigureTest, ReAttachCompletesPathOrName)
{
    const QString folder = mosaiq::test::rootDir() + "/reattach";
    QDir().mkpath(folder);
    QImage picture(6, 2, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(folder + "/p.png", "PNG"));
    const COrvanDirectoryPath directory { CAtlString(folder) };

    // With only a name set, its last part is looked up in the given folder: "images/p.png" leads
    // to p.png directly below it, with no further "images" level.
    GXTextureBrushConfigure byName;
    byName.m_TempFileName = L"images/p.png";
    byName.ReAttachTextureImage(directory);
    EXPECT_EQ(folder + "/p.png", QString(byName.m_ImagePath));
    ASSERT_TRUE(byName.m_pImage);
    EXPECT_EQ(6u, byName.m_pImage->GetWidth());

    // With only an old full path set, the file name alone is kept. Both fields are filled from it:
    // the name becomes images\p.png, with a backslash, and the path now points into the given
    // folder.
    GXTextureBrushConfigure byPath;
    byPath.m_ImagePath = L"/elsewhere/p.png";
    byPath.ReAttachTextureImage(directory);
    EXPECT_EQ(QString("images\\p.png"), QString(byPath.m_TempFileName));
    EXPECT_EQ(folder + "/p.png", QString(byPath.m_ImagePath));
    EXPECT_TRUE(byPath.m_pImage);
}

} // namespace
