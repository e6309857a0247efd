/*
 * Checks what a gallery display paints, and in which order, for tiles, thumbnails, overlays,
 * strings, category headings and folder headers. Most tests draw through a context on a
 * RecordingPaintDevice, turn the records into short words and compare them with an expected list;
 * pictures get distinct sizes, so the size in a word tells which one was drawn. Where blending or
 * mirroring matters, a test draws on a Canvas and reads pixels. Records pile up until cleared, so
 * the engine is cleared before a drawing that is to be compared by itself. The display resources
 * are shared state that tests replace as they go.
 */
#include "CBasicLayoutManager.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "GXTestCanvas.h"
#include "GalleryDisplayFixture.h"
#include "IGUILang.h"
#include "PixelHelpers.h"
#include "RecordingPaintDevice.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>

// Failure messages show the words, not their bytes.
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{ " << list.join(" | ").toStdString() << " }";
}

namespace {

using namespace browsetest;

using mosaiq::test::PaintRecord;
using mosaiq::test::RecordingPaintDevice;

// Numbers are printed with QString's default of six significant digits and no trailing zeros, so
// 19.0 reads 19 and expected rectangles can be written as plain whole numbers.
QString rect(const QRectF& r)
{
    return QString("(%1,%2,%3,%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// QRgb keeps alpha in its top byte, so alpha comes first: 4E89E6 at alpha 3C gives 3C4E89E6.
// Leading zeros are not padded, so a colour with an alpha below 10 hex gives fewer than eight
// digits.
QString argb(const QColor& color)
{
    return QString::number(color.rgba(), 16).toUpper();
}

// The draw calls as short words, in order: "fill RRGGBBAA (rect)",
// "outline ... (rect)", "image WxH (rect)", "text ..." (the items of one
// string joined), "button" for the drop-down button's face (its bevel
// lines and arrow left out).
QStringList words(const RecordingPaintDevice& device)
{
    QStringList out;
    // The text items of one string come without a state change between
    // them.
    bool inText = false;
    for (const PaintRecord& r : device.engine().records()) {
        const bool text = r.kind == PaintRecord::Text;
        switch (r.kind) {
        case PaintRecord::Rects:
            for (const QRectF& each : r.rects) {
                // A gradient brush is taken as the mark of the button face, before solid fills are
                // looked at. The word carries no place or colour, so a test that cares about those
                // reads the records itself.
                if (r.brush.style() == Qt::LinearGradientPattern)
                    out << "button";
                else if (r.brush.style() != Qt::NoBrush)
                    out << "fill " + argb(r.brush.color()) + " " + rect(each);
                else
                    out << "outline " + argb(r.pen.color())
                            + (r.pen.style() == Qt::DotLine ? " dotted " : " ") + rect(each);
            }
            break;
        case PaintRecord::Image:
        case PaintRecord::Pixmap:
            out << QString("image %1x%2 %3")
                       .arg(r.pictureSize.width())
                       .arg(r.pictureSize.height())
                       .arg(rect(r.target));
            break;
        case PaintRecord::Text:
            if (inText)
                out.last() += r.text;
            else
                out << "text " + r.text;
            break;
        case PaintRecord::Path:
            out << "path " + argb(r.pen.color()) + " " + rect(r.path.boundingRect());
            break;
        default:
            break;
        }
        // Set for every record, also those that add no word, so anything recorded between two
        // strings keeps them apart. The folder header relies on this: its title and subtitle
        // follow each other and must stay two words.
        inText = text;
    }
    return out;
}

class DisplayDrawing : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        device.reset(new RecordingPaintDevice(QSize(600, 600)));
        drawing.reset(new GXGraphicsContext(device.get()));
        display.SetDisplayWnd(&host);
    }
    void TearDown() override
    {
        // The context was built on the device's bare pointer, so it goes first; the base fixture,
        // set up first, is taken down last.
        drawing.reset();
        device.reset();
        DisplayFixture::TearDown();
    }

    std::unique_ptr<RecordingPaintDevice> device;
    boost::shared_ptr<GXGraphicsContext> drawing;
    TestDisplay display;
};

// The interface language, right to left when the test says so.
class StubLanguage : public IGUILang {
public:
    bool IsUIRightToLeft() const override { return rightToLeft; }
    void RefreshCurrentUILanguageCache() override { }
    bool IsCJKLanguage() const override { return false; }
    int GetCurrentUserLanguageID() override { return 0x0409; }
    CAtlString GetCurrentUserLanguageLocaleCode() override { return CAtlString(L"en_CA"); }
    CAtlString GetCurrentUserLanguageLocaleID4ICU() const override { return CAtlString(L"en_CA"); }
    // Read on each IsUIRightToLeft call, so a test can switch direction between two drawings. It
    // is apart from the display's own direction, which SetUIRightToLeft sets.
    bool rightToLeft = false;
};

// A heading brush that logs where it is moved and how many draw calls had
// been made by then.
class MovingBrush : public GXSolidBrush {
public:
    MovingBrush(Color color, const RecordingPaintDevice& device)
        : GXSolidBrush(color)
        , m_device(device)
    {
    }
    // Only logs the move and does not pass it on to GXSolidBrush. The number of draw calls so far
    // places the move in the paint order: after 0 means before the first fill, after 1 right
    // behind it.
    HRESULT TranslateTransform(float dx, float dy) override
    {
        moves << QString("%1,%2 after %3").arg(dx).arg(dy).arg(m_device.engine().draws().size());
        return S_OK;
    }
    QStringList moves;

private:
    const RecordingPaintDevice& m_device;
};

using Canvas = mosaiq::test::GXTestCanvas;

TEST_F(DisplayDrawing, ThumbnailFrameIsCentredBelowTheTopMargin)
{
    // The frame is 82 by 78, centred across the tile and 3 below its top: x = 10 + (100 - 82) / 2
    // = 19 and y = 20 + 3 = 23. The tile's height plays no part.
    const ItemPtr tile = display.add(cats->GetGalleryObject());
    tile->m_itemRect = RectF(10, 20, 100, 120);
    EXPECT_EQ(rect(QRectF(CGalleryDisplay::GetThumbnailFrameRect(tile).X,
                  CGalleryDisplay::GetThumbnailFrameRect(tile).Y,
                  CGalleryDisplay::GetThumbnailFrameRect(tile).Width,
                  CGalleryDisplay::GetThumbnailFrameRect(tile).Height)),
        "(19,23,82,78)");
    // A tile narrower than the frame is not clamped: x = (0 - 82) / 2 = -41, so the frame sticks
    // out on both sides.
    tile->m_itemRect = RectF(0, 0, 0, 0);
    const RectF zero = CGalleryDisplay::GetThumbnailFrameRect(tile);
    EXPECT_EQ(rect(QRectF(zero.X, zero.Y, zero.Width, zero.Height)), "(-41,3,82,78)");
    const RectF none = CGalleryDisplay::GetThumbnailFrameRect(ItemPtr());
    EXPECT_EQ(none.Width, 0);
}

TEST_F(DisplayDrawing, SelectedFileLayersFromHighlightToButtonTwice)
{
    // A button face the palette would never give by chance, to see red and
    // blue land in their places.
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    QGuiApplication::setPalette(palette);

    CGalleryFile* lion = stockAnimals->GetFiles()->GetAt(1);
    thumbnail(lion, 30, 30);
    resources->OverlaySound = picture(10, 10);
    resources->OverlayWebLink = picture(11, 11);
    const ItemPtr tile = display.add(lion->GetGalleryObject());
    display.MeasureItemHeight(gc, tile, PointF(10, 20));
    tile->m_formatInfo.m_sound = true;
    tile->m_formatInfo.m_linkKind = CGalleryFormatInfo::LinkWeb;
    display.select(tile);
    const float h = tile->m_itemRect.Height;

    for (bool focus : { false, true }) {
        SCOPED_TRACE(focus ? "focus" : "no focus");
        display.SetFocus(focus);
        device->engine().clear();
        display.DrawItem(tile, drawing);
        const QString c = focus ? "4E89E6" : "C4C4C4";
        // The order is the paint order, so later words lie on top: the highlight under text and
        // picture, the overlays over the picture, the last two buttons over all. The dotted
        // outline is 1 narrower than the tile's 100, and the fill sits 1 inside it on every side:
        // from 11 to 108 across, against 10 to 109.
        const QStringList expected = {
            "fill 3C" + c + " " + rect(QRectF(11, 21, 97, h - 3)),
            "outline FF" + c + " dotted " + rect(QRectF(10, 20, 99, h - 1)),
            "button",
            "text Lion",
            "image 30x30 (19,23,82,78)",
            "outline FFE5E5E5 (19,23,82,78)",
            // Sound beside the link mark, both on the frame's bottom row.
            "image 10x10 (37,83,18,18)",
            "image 11x11 (83,83,18,18)",
            "button",
            "button",
        };
        EXPECT_EQ(words(*device), expected);

        // The button: its face from the palette's button colour, its box
        // 16 in from the right edge and 2 above the tile.
        int buttons = 0;
        for (const PaintRecord& r : device->engine().draws()) {
            if (r.kind != PaintRecord::Rects || r.brush.style() != Qt::LinearGradientPattern)
                continue;
            ++buttons;
            ASSERT_TRUE(r.brush.gradient());
            // The three colour bytes differ, so swapped red and blue would show as FF563412.
            EXPECT_EQ(r.brush.gradient()->stops().first().second.rgba(), 0xFF123456u);
            EXPECT_EQ(r.rects.first(), QRectF(95, 19, 16, 16));
        }
        EXPECT_EQ(buttons, 3);
    }
    // The palette belongs to the whole application, so it must be put back for the tests that
    // follow.
    QGuiApplication::setPalette(saved);
}

TEST_F(DisplayDrawing, HighlightColourFollowsFocusByPixels)
{
    const ItemPtr tile = display.add(cats->GetGalleryObject());
    tile->m_itemRect = RectF(10, 30, 100, 100);
    display.select(tile);
    for (bool focus : { false, true }) {
        SCOPED_TRACE(focus ? "focus" : "no focus");
        display.SetFocus(focus);
        Canvas canvas(150, 150);
        display.DrawItemSelection(canvas.gc, tile, 1);
        const QImage image = canvas.finish();
        const QColor c(focus ? 0xFF4E89E6 : 0xFFC4C4C4);
        // 0x3C of the colour over white.
        const auto over = [](int channel) { return (channel * 0x3C + 255 * (255 - 0x3C)) / 255.0; };
        // A point well inside the tile, away from the outline and the button. In focus the red is
        // 0x4E, or 78, which gives (78 * 60 + 255 * 195) / 255 = 213.4; the 1.5 of slack covers
        // rounding in the blend.
        const QColor inside(mosaiq::test::pixelAt(image, 50, 80));
        EXPECT_NEAR(inside.red(), over(c.red()), 1.5);
        EXPECT_NEAR(inside.green(), over(c.green()), 1.5);
        EXPECT_NEAR(inside.blue(), over(c.blue()), 1.5);
        // The outline is dotted: some of its top row, not all of it.
        int dots = 0;
        for (int x = 10; x < 90; ++x)
            dots += mosaiq::test::pixelAt(image, x, 30) == c.rgba();
        // The loop looks at 80 pixels and stops at x = 90, short of the button box, which begins
        // at 95 for a tile of this x and width. A solid line would count about 80 and a missing
        // one 0, so both bounds are needed.
        EXPECT_GT(dots, 10);
        EXPECT_LT(dots, 70);
    }
}

TEST_F(DisplayDrawing, BackdropsByKind)
{
    CGalleryFile* lion = stockAnimals->GetFiles()->GetAt(1);
    thumbnail(lion, 30, 30);
    const ItemPtr tile = display.add(lion->GetGalleryObject());
    tile->m_itemRect = RectF(10, 20, 100, 120);
    // Each backdrop measures 40 plus its kind on a side, so 43x43 in a word names kind 3. The
    // masks have the size of their backdrops.
    resources->BackgroundBackdrop = picture(41, 41);
    resources->BackgroundBackdropMask = picture(41, 41);
    resources->AnimationBackdrop = picture(43, 43);
    resources->AnimationBackdropMask = picture(43, 43);
    resources->LessonFileBackdrop = picture(44, 44);
    resources->LessonFileBackdropMask = picture(44, 44);
    struct Case {
        int kind;
        QStringList expected;
    };
    // A backdrop whose picture does not match the thumbnail is drawn
    // alone.
    const Case cases[] = {
        { 0, { "image 30x30 (19,23,82,78)", "outline FFE5E5E5 (19,23,82,78)" } },
        { 1, { "image 41x41 (19,23,82,78)" } },
        // No template backdrop set: the thumbnail alone, no outline.
        { 2, { "image 30x30 (19,23,82,78)" } },
        { 3, { "image 43x43 (19,23,82,78)" } },
        { 4, { "image 44x44 (19,23,82,78)" } },
        { 9, { "image 30x30 (19,23,82,78)", "outline FFE5E5E5 (19,23,82,78)" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        tile->m_formatInfo.m_contentKind = c.kind;
        device->engine().clear();
        // The rectangle passed is not read.
        display.DrawItemAndBackground(drawing, RectF(300, 300, 5, 5), tile);
        EXPECT_EQ(words(*device), c.expected);
    }
    // The same kind 2 that fell back to the bare thumbnail in the table now gets its backdrop,
    // which shows that the fallback came from the missing picture.
    resources->TemplateBackdrop = picture(42, 42);
    resources->TemplateBackdropMask = picture(42, 42);
    tile->m_formatInfo.m_contentKind = 2;
    device->engine().clear();
    display.DrawItemAndBackground(drawing, RectF(), tile);
    EXPECT_EQ(words(*device), QStringList { "image 42x42 (19,23,82,78)" });

    // Without a thumbnail the default picture stands in; without that only
    // the outline is left.
    tile->m_formatInfo.m_contentKind = 0;
    resources->ThumbnailCache.RemoveAll();
    resources->DefaultItemImage = picture(25, 25);
    device->engine().clear();
    display.DrawItemAndBackground(drawing, RectF(), tile);
    EXPECT_EQ(
        words(*device), (QStringList { "image 25x25 (19,23,82,78)", "outline FFE5E5E5 (19,23,82,78)" }));
    resources->DefaultItemImage.reset();
    device->engine().clear();
    display.DrawItemAndBackground(drawing, RectF(), tile);
    EXPECT_EQ(words(*device), QStringList { "outline FFE5E5E5 (19,23,82,78)" });
}

TEST_F(DisplayDrawing, OverlaysInTheFrameCorners)
{
    resources->Overlay3D = picture(12, 12);
    resources->OverlayFlash = picture(13, 13);
    resources->OverlaySound = picture(10, 10);
    resources->OverlayWebLink = picture(11, 11);
    resources->OverlayPageLink = picture(14, 14);
    resources->OverlayShortcut = picture(15, 15);
    const ItemPtr tile = display.add(stockAnimals->GetFiles()->GetAt(1)->GetGalleryObject());
    // The tile's own rectangle is not set here: the marks take their places from this frame,
    // unlike the thumbnail, which ignores the rectangle it is given.
    const RectF frame(19, 23, 82, 78);
    struct Case {
        const char* what;
        bool threeD, flash, sound;
        int link;
        QStringList expected;
    };
    // Marks go into 18 by 18 boxes in the corners: the right one starts at 19 + 82 - 18 = 83, the
    // bottom one at 23 + 78 - 18 = 83. Sound takes the bottom left corner, but moves right by one
    // box, to 37, when a link mark is drawn too. 3-D and Flash share the top left corner, Flash on
    // top. A link kind outside the known ones gets the web link picture, and 0 gets none.
    const Case cases[] = {
        { "nothing", false, false, false, 0, {} },
        { "3-D", true, false, false, 0, { "image 12x12 (19,23,18,18)" } },
        { "Flash over 3-D", true, true, false, 0,
            { "image 12x12 (19,23,18,18)", "image 13x13 (19,23,18,18)" } },
        { "sound alone", false, false, true, 0, { "image 10x10 (19,83,18,18)" } },
        { "sound and page link", false, false, true, 1,
            { "image 10x10 (37,83,18,18)", "image 14x14 (83,83,18,18)" } },
        { "web link", false, false, false, 2, { "image 11x11 (83,83,18,18)" } },
        { "shortcut", false, false, false, 3, { "image 15x15 (83,83,18,18)" } },
        { "unknown link kind", false, false, false, 7, { "image 11x11 (83,83,18,18)" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tile->m_formatInfo.m_3DObject = c.threeD;
        tile->m_formatInfo.m_flash = c.flash;
        tile->m_formatInfo.m_sound = c.sound;
        tile->m_formatInfo.m_linkKind = c.link;
        device->engine().clear();
        display.DrawItemOverlays(drawing, frame, tile);
        EXPECT_EQ(words(*device), c.expected);
    }
    // Overlays the host never set are left out.
    resources->OverlaySound.reset();
    tile->m_formatInfo.m_linkKind = 1;
    device->engine().clear();
    display.DrawItemOverlays(drawing, frame, tile);
    EXPECT_EQ(words(*device), QStringList { "image 14x14 (83,83,18,18)" });
}

TEST_F(DisplayDrawing, FolderPictureShowsFirstLastAndMiddleFiles)
{
    resources->FolderThumbnailImage = picture(50, 50);
    // The folder picture goes into a 68 by 68 square centred in the frame: 19 + (82 - 68) / 2 = 26
    // and 23 + (78 - 68) / 2 = 28.
    const QString box = "image 50x50 (26,28,68,68)";
    const QString cells[4] = { "(33,37,26,25)", "(63,37,26,25)", "(33,65,26,25)", "(63,65,26,25)" };
    // Thumbnail sizes 20 + index tell the files apart.
    const std::vector<std::vector<int>> picks
        = { {}, { 0 }, { 0, 1 }, { 0, 2, 0 }, { 0, 3, 1, 2 }, { 0, 4, 1, 2 } };
    // The picks fit one pattern: index 0, then n - 1, then n / 2 - 1, then n / 2 in whole numbers,
    // with no more than n picks and no more than four. For 5 files that is 0, 4, 1, 2; for 3 files
    // the third pick is 3 / 2 - 1 = 0, the first file again.
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const std::wstring id = L"folder" + std::to_wstring(n);
        CGalleryActivity* made = folder(pictures->GetOrganization(), nullptr, id.c_str(), L"Made");
        for (int i = 0; i < n; ++i) {
            const std::wstring fileId = id + L"-" + std::to_wstring(i);
            thumbnail(item(made, fileId.c_str(), L"File"), 20 + i, 20 + i);
        }
        device->engine().clear();
        display.DrawActivityThumbnail(drawing, RectF(19, 23, 82, 78), made);
        QStringList expected { box };
        for (size_t k = 0; k < picks[n].size(); ++k)
            expected << QString("image %1x%1 ").arg(20 + picks[n][k]) + cells[k];
        EXPECT_EQ(words(*device), expected);
    }

    // A pick without a thumbnail takes no cell; sub-folders are not looked
    // into; through DrawItem a folder tile gets the folder picture.
    CGalleryActivity* gaps = folder(pictures->GetOrganization(), nullptr, L"gaps", L"Gaps");
    // The picks for three files are 0, 2 and 0. File 2 has no thumbnail, so the second showing of
    // file 0 moves up into the second cell, and two 20x20 pictures come out. The 29x29 picture
    // would give away a look into the sub-folder.
    thumbnail(item(gaps, L"gaps-0", L"First"), 20, 20);
    item(gaps, L"gaps-1", L"Middle");
    item(gaps, L"gaps-2", L"Last, no picture");
    CGalleryActivity* below = folder(pictures->GetOrganization(), gaps, L"below", L"Below");
    thumbnail(item(below, L"below-0", L"Deep"), 29, 29);
    const ItemPtr tile = display.add(gaps->GetGalleryObject());
    tile->m_itemRect = RectF(10, 20, 100, 120);
    device->engine().clear();
    display.DrawItem(tile, drawing);
    const QStringList drawn = words(*device);
    ASSERT_EQ(drawn.size(), 4) << drawn.join(" | ").toStdString();
    EXPECT_TRUE(drawn[0].startsWith("text ")) << drawn[0].toStdString();
    EXPECT_EQ(drawn.mid(1), (QStringList { box, "image 20x20 " + cells[0], "image 20x20 " + cells[1] }));

    // Files that all lack thumbnails leave the folder picture alone.
    CGalleryActivity* bare = folder(pictures->GetOrganization(), nullptr, L"bare", L"Bare");
    item(bare, L"bare-0", L"One");
    item(bare, L"bare-1", L"Two");
    device->engine().clear();
    display.DrawActivityThumbnail(drawing, RectF(19, 23, 82, 78), bare);
    EXPECT_EQ(words(*device), QStringList { box });
}

TEST_F(DisplayDrawing, StringsTakeTheirFormatFromWrapAndCentre)
{
    // The format each string is drawn with, as the context receives it.
    class FormatContext : public GXGraphicsContext {
    public:
        using GXGraphicsContext::DrawString;
        explicit FormatContext(QPaintDevice* device)
            : GXGraphicsContext(device)
        {
        }
        // Notes the format and then lets the base class draw, so one call gives both the format
        // text and the records checked below. The format is read without a null test, so the
        // display has to pass one.
        HRESULT DrawString(const CAtlString& text, int length, const GXFont* font, const RectF& layout,
            const GXStringFormat* format, const GXBrush* brush) override
        {
            formats << QString("flags %1 alignment %2 trimming %3 length %4")
                           .arg(format->GetFormatFlags(), 0, 16)
                           .arg(format->GetAlignment())
                           .arg(format->GetTrimming())
                           .arg(length);
            return GXGraphicsContext::DrawString(text, length, font, layout, format, brush);
        }
        QStringList formats;
    };
    RecordingPaintDevice recorder(QSize(300, 300));
    const boost::shared_ptr<FormatContext> context(new FormatContext(&recorder));
    GXSolidBrush black(Color(0xFF000000));
    const CAtlString longText(L"A rather long title that cannot fit in this box");
    CGalleryDisplay::DrawString(
        context, longText, RectF(20, 10, 120, 20), resources->TextFont, &black, false, false);
    CGalleryDisplay::DrawString(
        context, longText, RectF(20, 10, 120, 20), resources->TextFont, &black, true, true);
    EXPECT_EQ(context->formats,
        (QStringList {
            "flags 3000 alignment 0 trimming 3 length -1", "flags 0 alignment 1 trimming 3 length -1" }));
    // Too long for its box: cut with the ellipsis, in the brush's colour.
    const QStringList drawn = words(recorder);
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_TRUE(drawn[0].endsWith("...")) << drawn[0].toStdString();
    for (const PaintRecord& r : recorder.engine().draws())
        EXPECT_EQ(r.brush.color().rgba(), 0xFF000000u);

    // A short text centred sits in the middle, near it at the left.
    for (bool centre : { false, true }) {
        device->engine().clear();
        CGalleryDisplay::DrawString(
            drawing, CAtlString(L"Cat"), RectF(20, 10, 200, 20), resources->TextFont, &black, true, centre);
        const QVector<PaintRecord> draws = device->engine().draws();
        ASSERT_EQ(draws.size(), 1);
        EXPECT_EQ(draws[0].text, "Cat");
        const qreal width = measure(L"Cat", false).Width;
        // Centred, the text starts half the free space in: a width of 30 in the box of 200 would
        // give x = 20 + 170 / 2 = 105. The 2 allows for small differences between measuring and
        // drawing.
        EXPECT_NEAR(draws[0].textPosition.x(), centre ? 20 + (200 - width) / 2 : 20, 2);
    }
    // Without a font, a brush or a context nothing is drawn.
    device->engine().clear();
    CGalleryDisplay::DrawString(
        drawing, CAtlString(L"Cat"), RectF(0, 0, 50, 50), nullptr, &black, true, true);
    CGalleryDisplay::DrawString(
        drawing, CAtlString(L"Cat"), RectF(0, 0, 50, 50), resources->TextFont, nullptr, true, true);
    // With no context there is nowhere for a mark to land; what this call checks is that it
    // returns at all.
    CGalleryDisplay::DrawString(boost::shared_ptr<GXGraphicsContext>(), CAtlString(L"Cat"),
        RectF(0, 0, 50, 50), resources->TextFont, &black, true, true);
    EXPECT_TRUE(device->engine().draws().isEmpty());
}

// Adds a language stub, heading pictures and one category to the drawing fixture. The picture
// widths tell them apart: 23 collapsed, 22 expanded, 2 left end, 3 right end.
class DisplayHeadings : public DisplayDrawing {
protected:
    void SetUp() override
    {
        DisplayDrawing::SetUp();
        // The language pointer is static and so outlives the fixture; the old one is kept for
        // TearDown, because the stub dies with the test.
        saved = CBasicLayoutManager::m_pGUILang;
        CBasicLayoutManager::m_pGUILang = &language;
        resources->CollapsedImage = picture(23, 24);
        resources->ExpandedImage = picture(22, 24);
        resources->HeadingLeftImage = picture(2, 24);
        resources->HeadingRightImage = picture(3, 24);
        category = boost::make_shared<CGalleryDisplay::CCategoryData>(
            CGalleryFormatInfo::eGalleryFormatInfoCategoryPictures, CAtlString(L"Pictures"), true);
        category->m_rect = RectF(1, 100, 399, 24);
        category->m_count = 12;
    }
    void TearDown() override
    {
        CBasicLayoutManager::m_pGUILang = saved;
        DisplayDrawing::TearDown();
    }

    StubLanguage language;
    IGUILang* saved = nullptr;
    CategoryPtr category;
};

TEST_F(DisplayHeadings, BarTextExpanderAndEndsInBothDirections)
{
    struct Case {
        const char* what;
        bool interfaceRtl, viewRtl, withExpander, collapsed;
        QStringList expected;
    };
    // The bar runs from 1 to 400. Left to right the expander box, 23 wide, begins at 1, the left
    // end follows at 24, and the right end closes the bar at 400 - 2 = 398. Without the expander
    // the left end moves to 1. Right to left the expander sits at 400 - 23 = 377, with an end just
    // inside it at 375. The boxes are of fixed size: the 3 wide picture still goes into 2, and the
    // 22 wide one into 23.
    const Case cases[] = {
        { "left to right", false, false, true, true,
            { "fill FF4E89E6 (1,100,399,24)", "text Pictures (12)", "image 23x24 (1,100,23,24)",
                "image 2x24 (24,100,2,24)", "image 3x24 (398,100,2,24)" } },
        { "expanded, no expander", false, false, false, false,
            { "fill FF4E89E6 (1,100,399,24)", "text Pictures (12)", "image 2x24 (1,100,2,24)",
                "image 3x24 (398,100,2,24)" } },
        // The ends swap and are drawn mirrored (the copies keep their size).
        { "right to left", true, true, true, false,
            { "fill FF4E89E6 (1,100,399,24)", QString::fromWCharArray(L"text Pictures \u200F (12)"),
                "image 22x24 (377,100,23,24)", "image 3x24 (1,100,2,24)", "image 2x24 (375,100,2,24)" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two directions are set: the interface's, asked through the language stub, and the view's
        // own on the display. The right-to-left case turns both on, and its text gains the mark
        // U+200F before the count.
        language.rightToLeft = c.interfaceRtl;
        display.SetUIRightToLeft(c.viewRtl);
        category->m_collapsed = c.collapsed;
        device->engine().clear();
        display.DrawCategory(category, drawing, c.withExpander);
        // Qt hands over the text around the mark in visual order: compare
        // the characters there.
        QStringList drawn = words(*device);
        QStringList expected = c.expected;
        for (QStringList* list : { &drawn, &expected }) {
            if (!c.interfaceRtl)
                continue;
            for (QString& word : *list) {
                if (word.startsWith("text ")) {
                    // Both lists are sorted the same way, from behind the five characters of the
                    // prefix, so the words still have to match in kind and order, and only the
                    // order of characters inside a text is given up.
                    std::sort(word.begin() + 5, word.end());
                }
            }
        }
        EXPECT_EQ(drawn, expected);
        // The text goes into the heading's text rectangle.
        for (const PaintRecord& r : device->engine().draws()) {
            if (r.kind == PaintRecord::Text) {
                const RectF box = display.GetCategoryTextRect(category, c.withExpander);
                EXPECT_GE(r.textPosition.x(), box.X - 1);
                EXPECT_LE(r.textPosition.x(), box.X + box.Width);
            }
        }
    }

    // The mirrored copies really are mirrored: a left end red on its left
    // half shows red on its right half right to left.
    QImage halves(2, 24, QImage::Format_ARGB32_Premultiplied);
    halves.fill(0xFF0000FF);
    for (int y = 0; y < 24; ++y)
        halves.setPixel(0, y, 0xFFFF0000);
    resources->HeadingLeftImage.reset(new GXBitmap(0, 0));
    *dynamic_cast<QImage*>(resources->HeadingLeftImage->GetRawDevice()) = halves;
    display.SetUIRightToLeft(true);
    Canvas canvas(420, 130);
    display.DrawCategory(category, canvas.gc, true);
    const QImage image = canvas.finish();
    // The left picture covers x = 375 and 376 here, as in the table's last case. Its red column is
    // the left one, so unmirrored it would be red at 375 and blue at 376; the checks want it the
    // other way round.
    EXPECT_EQ(mosaiq::test::pixelAt(image, 375, 110), 0xFF0000FFu);
    EXPECT_EQ(mosaiq::test::pixelAt(image, 376, 110), 0xFFFF0000u);
}

TEST_F(DisplayHeadings, TheBrushMovesToEachBarAndBackAndBarsWithoutOneAreBlue)
{
    // Owned by the test: the resources hold only a bare pointer, so it is set to null there before
    // the brush is deleted.
    MovingBrush* brush = new MovingBrush(Color(0xFF102030), *device);
    resources->HeadingBrush = brush;
    const CategoryPtr second = boost::make_shared<CGalleryDisplay::CCategoryData>(
        CGalleryFormatInfo::eGalleryFormatInfoCategoryFolders, CAtlString(L"Folders"), false);
    second->m_rect = RectF(1, 123, 399, 24);
    // One brush serves both bars, so each drawing has to undo its move; otherwise the offsets
    // would add up and the second bar would start from 2,223. The first bar makes four draw calls,
    // the fill, the text and two ends, hence the second bar's move after 4.
    display.DrawCategory(category, drawing, false);
    display.DrawCategory(second, drawing, false);
    // Moved before the bar's fill, back right after it.
    EXPECT_EQ(brush->moves,
        (QStringList { "1,100 after 0", "-1,-100 after 1", "1,123 after 4", "-1,-123 after 5" }));
    const QStringList drawn = words(*device);
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_EQ(drawn[0], "fill FF102030 (1,100,399,24)");

    // Without a brush, by pixels: the bar's top rows are the focus blue.
    resources->HeadingBrush = nullptr;
    delete brush;
    Canvas canvas(420, 130);
    display.DrawCategory(category, canvas.gc, false);
    const QImage image = canvas.finish();
    EXPECT_EQ(mosaiq::test::pixelAt(image, 390, 101), 0xFF4E89E6u);
    EXPECT_EQ(mosaiq::test::pixelAt(image, 390, 99), 0xFFFFFFFFu);

    device->engine().clear();
    display.DrawCategory(CategoryPtr(), drawing, true);
    EXPECT_TRUE(device->engine().draws().isEmpty());
}

TEST_F(DisplayDrawing, FolderHeaderWhiteWithIconTitleAndSubtitle)
{
    QImage halves(48, 48, QImage::Format_ARGB32_Premultiplied);
    halves.fill(0xFF0000FF);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 24; ++x)
            halves.setPixel(x, y, 0xFFFF0000);
    boost::shared_ptr<GXBitmap> icon(new GXBitmap(0, 0));
    *dynamic_cast<QImage*>(icon->GetRawDevice()) = halves;

    CGalleryDisplay* views[2];
    class IconDisplay : public TestDisplay {
    public:
        IconDisplay(const CAtlString& title, const boost::shared_ptr<GXBitmap>& icon)
            : TestDisplay(title)
        {
            m_folderIcon = icon;
        }
    };
    IconDisplay titled(CAtlString(L"Animals"), icon);
    IconDisplay untitled(CAtlString(), icon);
    views[0] = &titled;
    views[1] = &untitled;
    for (CGalleryDisplay* view : views) {
        // Title, subtitle and icon get their places in LayoutItems, so the layout has to follow
        // the setting of the subtitle and come before any drawing.
        view->SetSubtitle(CAtlString(L"3 items"));
        SizeF content;
        view->LayoutItems(gc, RectF(0, 0, 300, 300), content);
    }
    // This display was given no icon, subtitle or layout, so it adds the first white fill alone.
    // On the titled one the icon goes to 300 - 48 - 3 = 249 across and (54 - 48) / 2 = 3 down.
    display.DrawFolderHeader(drawing, RectF(0, 0, 300, 54));
    titled.DrawFolderHeader(drawing, RectF(0, 0, 300, 54));

    EXPECT_EQ(words(*device),
        (QStringList { "fill FFFFFFFF (0,0,300,54)", "fill FFFFFFFF (0,0,300,54)",
            "image 48x48 (249,3,48,48)", "text Animals", "text 3 items" }));
    // An empty title draws no text for it; the subtitle still comes.
    device->engine().clear();
    untitled.DrawFolderHeader(drawing, RectF(0, 0, 300, 54));
    EXPECT_EQ(words(*device),
        (QStringList { "fill FFFFFFFF (0,0,300,54)", "image 48x48 (249,3,48,48)", "text 3 items" }));

    // Right to left the icon is drawn mirrored, the shared icon unchanged.
    for (bool rtl : { false, true }) {
        titled.SetUIRightToLeft(rtl);
        SizeF content;
        titled.LayoutItems(gc, RectF(0, 0, 300, 300), content);
        Canvas canvas(300, 60);
        titled.DrawFolderHeader(canvas.gc, RectF(0, 0, 300, 54));
        const QImage image = canvas.finish();
        // The icon's place can change with the direction, so it is asked for after the new layout.
        // Offset 2 falls in the icon's left half and 45 in its right half, which begins at 24.
        const int left = int(titled.GetIconRect().X);
        EXPECT_EQ(mosaiq::test::pixelAt(image, left + 2, 20), rtl ? 0xFF0000FFu : 0xFFFF0000u);
        EXPECT_EQ(mosaiq::test::pixelAt(image, left + 45, 20), rtl ? 0xFFFF0000u : 0xFF0000FFu);
    }
    EXPECT_EQ(dynamic_cast<QImage*>(icon->GetRawDevice())->pixel(2, 20), 0xFFFF0000u);
}

// Bad input: objects without metadata, title or picture, tiles and views of
// no size, a host that never set fonts, no resources at all.
TEST_F(DisplayDrawing, MissingPartsAreLeftOut)
{
    CGalleryObject* bare = nullptr;
    ASSERT_EQ(CGalleryObject::CreateInstance(&bare), S_OK);
    const ItemPtr nothing = display.add(bare);
    nothing->m_itemRect = RectF(10, 20, 100, 84);
    display.select(nothing);
    display.DrawItem(nothing, drawing);
    // No title, no picture: the selection and its button only.
    EXPECT_EQ(words(*device),
        (QStringList { "fill 3CC4C4C4 (11,21,97,81)", "outline FFC4C4C4 dotted (10,20,99,83)", "button",
            "button", "button" }));

    // A selected tile of no size: no highlight turned inside out, the
    // button still where the tile's corner is.
    const ItemPtr flat = display.add(pictures->GetFiles()->GetAt(2)->GetGalleryObject());
    // From a width of 0 the fill would come out at -3 and the outline at -1, so both are left out.
    // The thumbnail frame keeps its size: x = 5 - 41 = -36 and y = 5 + 3 = 8.
    flat->m_itemRect = RectF(5, 5, 0, 0);
    display.select(flat);
    device->engine().clear();
    display.DrawItem(flat, drawing);
    EXPECT_EQ(
        words(*device), (QStringList { "button", "outline FFE5E5E5 (-36,8,82,78)", "button", "button" }));

    // A host that never set fonts: pictures and bars, no text.
    delete resources->TextFont;
    resources->TextFont = nullptr;
    // Each font pointer is set to null right after the deletion, so the display finds no font
    // instead of a dead pointer.
    delete resources->HeadingFont;
    resources->HeadingFont = nullptr;
    const CategoryPtr heading = boost::make_shared<CGalleryDisplay::CCategoryData>(
        CGalleryFormatInfo::eGalleryFormatInfoCategoryPictures, CAtlString(L"Pictures"), false);
    device->engine().clear();
    display.DrawItem(flat, drawing);
    display.DrawCategory(heading, drawing, true);
    display.DrawFolderHeader(drawing, RectF());
    for (const QString& word : words(*device))
        EXPECT_FALSE(word.startsWith("text")) << word.toStdString();

    // Nothing at all: no item, no context, no resources.
    device->engine().clear();
    display.DrawItem(ItemPtr(), drawing);
    display.DrawItem(flat, boost::shared_ptr<GXGraphicsContext>());
    display.DrawItemSelection(drawing, ItemPtr(), 3);
    display.DrawItemOverlays(drawing, RectF(), ItemPtr());
    display.DrawItemText(drawing, ItemPtr());
    display.DrawActivityThumbnail(drawing, RectF(), nullptr);
    EXPECT_TRUE(device->engine().draws().isEmpty());
    // The fixture's own pointer keeps the resources alive meanwhile, and they are put back below
    // before the test ends.
    CGallery::DisplayResources.reset();
    display.DrawItem(nothing, drawing);
    display.DrawCategory(heading, drawing, true);
    display.DrawFolderHeader(drawing, RectF(0, 0, 0, 0));
    display.DrawActivityThumbnail(drawing, RectF(), cats);
    for (const QString& word : words(*device))
        EXPECT_FALSE(word.startsWith("image") || word.startsWith("text")) << word.toStdString();
    CGallery::DisplayResources = resources;
    // Deleted only after the last drawing, because the tile made from it still leads to it.
    CGalleryObject::DeleteInstance(&bare);
}

} // namespace
