// A picture of the browse view in a widget host, drawn offscreen into
// build/screenshots/: a folder of 30 tiles (two sub-folders, pictures with
// previews and link marks, sounds, animations on their backdrop, flash),
// three headings with Pictures collapsed, two tiles selected and the search
// link.

#include "BrowseDisplayFixture.h"
#include "GXSolidBrush.h"

#include <QApplication>
#include <QDir>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace browsetest {
namespace {

// The host window: paints what is exposed through the view.
class HostWidget : public QWidget, public IGalleryDisplayWnd {
public:
    // Repaints the whole widget whatever rectangle the view reports.
    void NotifyInvalidate(RectF) override { update(); }
    void NotifyOpenFolder(CGalleryObject*) override { }
    void NotifyOpenItem(CGalleryObject*) override { }
    void NotifyContextMenu(const PointF&, CGalleryObject*) override { }
    void NotifyItemSelection(CGalleryObject*) override { }
    void NotifyHyperlinkHover(bool) override { }
    void NotifyHyperlinkClick(const CAtlString&, const CAtlString&) override { }
    void NotifyEditTitle(CGalleryObject*, const RectF&) override { }

    // Not owned. While it is null, paintEvent just fills the exposed area with white.
    CGalleryDisplay* view = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        boost::shared_ptr<QPainter> painter(new QPainter(this));
        painter->fillRect(event->rect(), Qt::white);
        const boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        const QRect r = event->rect();
        if (view)
            view->OnPaint(gc, RectF(r.x(), r.y(), r.width(), r.height()));
    }
};

// A small picture with a shape on it, so that tiles tell apart.
boost::shared_ptr<GXBitmap> drawn(int width, int height, int hue, bool round)
{
    // Paints straight into the bitmap's own image. The shape leaves a fifth free on each side: at
    // 68 by 51 it starts at 13.6, 10.2 and measures 40.8 by 30.6. Ground and shape share a hue and
    // differ in saturation, 40 against 200, so the shape stands out.
    boost::shared_ptr<GXBitmap> bitmap(new GXBitmap(width, height));
    QImage* image = dynamic_cast<QImage*>(bitmap->GetRawDevice());
    image->fill(QColor::fromHsv(hue, 40, 250));
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(hue, 200, 200));
    const QRectF shape(width * 0.2, height * 0.2, width * 0.6, height * 0.6);
    if (round)
        painter.drawEllipse(shape);
    else
        painter.drawRect(shape);
    return bitmap;
}

// Sized as the thumbnails, which the backdrop blend needs.
boost::shared_ptr<GXBitmap> filmStrip(bool mask)
{
    // Strip and mask have the same layout: bands 10 wide at x = 0 and x = 58, leaving 48 columns
    // in the middle. The mask is black on the bands and white between them.
    boost::shared_ptr<GXBitmap> bitmap(new GXBitmap(68, 51));
    QImage* image = dynamic_cast<QImage*>(bitmap->GetRawDevice());
    image->fill(mask ? Qt::white : QColor(40, 40, 40));
    QPainter painter(image);
    painter.fillRect(QRect(0, 0, 10, 51), mask ? Qt::black : QColor(40, 40, 40));
    painter.fillRect(QRect(58, 0, 10, 51), mask ? Qt::black : QColor(40, 40, 40));
    if (!mask) {
        // Six holes down each side, at y = 3, 11, 19, 27, 35 and 43; the mask gets none.
        for (int y = 3; y < 51; y += 8) {
            painter.fillRect(QRect(3, y, 4, 4), Qt::white);
            painter.fillRect(QRect(61, y, 4, 4), Qt::white);
        }
    }
    return bitmap;
}

class BrowseScreenshot : public BrowseDisplayFixture {
protected:
    // Makes a gallery file and puts a ready thumbnail for it in the cache under the hash of its
    // identifier. The empty path and null stamp leave the cache item no preview file to delete.
    // Odd hues give a round shape and even ones a rectangle; hues must stay below 360 for QColor.
    CGalleryFile* file(
        CGalleryActivity* in, const std::wstring& id, const wchar_t* title, const wchar_t* format, int hue)
    {
        CGalleryFile* made = item(in, id.c_str(), title);
        made->GetMetadata()->SetFormat(format);
        const CAtlString identifier(made->GetIdentifier());
        resources->ThumbnailCache.Add(boost::make_shared<CThumbnailCacheItem>(
            uint64_t(uint32_t(CGallery::GetHashFromString(identifier.GetString()))), identifier,
            COrvanFilePath(), drawn(68, 51, hue, hue % 2 != 0), nullptr));
        return made;
    }
};

// Builds the folder, lays it out at a fixed width, selects two tiles by mouse and saves what the
// host widget paints. The checks along the way make sure that the picture shows the intended
// state.
TEST_F(BrowseScreenshot, FolderOfThirtyTiles)
{
    resources->HeadingBrush = new GXSolidBrush(Color(0xFFDCE6F2));
    resources->ExpandedImage = drawn(12, 12, 210, true);
    resources->CollapsedImage = drawn(12, 12, 30, false);
    resources->OnlineTreeIcon = drawn(16, 16, 120, true);
    resources->FolderThumbnailImage = drawn(82, 78, 45, false);
    resources->DefaultItemImage = drawn(68, 51, 0, false);
    // A host's heading font fits the bars; the resources own the one they held.
    delete resources->HeadingFont;
    resources->HeadingFont = new GXFont(CAtlString(L"DejaVu Sans"), 11, GXFontStyleBold, GXUnitPixel);
    // A film strip: dark bands with holes at the sides, the picture between
    // them where the mask lets it through.
    resources->AnimationBackdrop = filmStrip(false);
    resources->AnimationBackdropMask = filmStrip(true);
    resources->OverlaySound = drawn(16, 16, 300, true);
    resources->OverlayWebLink = drawn(16, 16, 180, true);
    resources->OverlayPageLink = drawn(16, 16, 90, true);
    resources->OverlayFlash = drawn(16, 16, 15, false);

    CGalleryOrganization* stock = g_pgmStockManifest->GetOrganizations()->GetAt(0);
    CGalleryActivity* zoo = folder(stock, nullptr, L"zoo", L"Zoo");
    CGalleryActivity* birds = folder(stock, zoo, L"birds", L"Birds");
    CGalleryActivity* fish = folder(stock, zoo, L"fish", L"Fish");
    // These two belong to the sub-folders, so they are not among the files listed from zoo below.
    file(birds, L"owl", L"Owl", L"image/png", 30);
    file(fish, L"trout", L"Trout", L"image/png", 200);

    const wchar_t* pictures[] = { L"Lion", L"Tiger", L"Bear", L"Wolf", L"Fox", L"Otter", L"Seal", L"Crane",
        L"Heron", L"Moose", L"Bison", L"Lynx" };
    // Files 1, 5 and 9 (Tiger, Otter, Moose) carry a web link. The largest hue is 11 * 29 = 319.
    for (size_t i = 0; i < 12; ++i)
        file(zoo, L"pic" + std::to_wstring(i), pictures[i],
            i % 4 == 1 ? L"image/png;x-orvanco-scrivlet-link=web" : L"image/png", int(i * 29 % 360));
    const wchar_t* sounds[]
        = { L"Lion roar", L"Bird song", L"Whale call", L"Frog croak", L"Cricket chirp", L"Wolf howl" };
    // Every second sound, from Bird song on, also has a page link. The hues 40 to 290 are all
    // even, so the sounds have rectangles.
    for (size_t i = 0; i < 6; ++i)
        file(zoo, L"snd" + std::to_wstring(i), sounds[i],
            i % 2 ? L"audio/mpeg;x-orvanco-scrivlet-sound=yes;x-orvanco-scrivlet-link=page"
                  : L"audio/mpeg;x-orvanco-scrivlet-sound=yes",
            int(40 + i * 50));
    const wchar_t* clips[] = { L"Penguins diving", L"Cheetah running", L"Bees at work", L"Ant colony",
        L"Migration map", L"Growing tree", L"Butterfly life", L"Tides" };
    // The first six are videos and the last two, Butterfly life and Tides, are flash.
    for (size_t i = 0; i < 8; ++i)
        file(zoo, L"clip" + std::to_wstring(i), clips[i],
            i < 6 ? L"video/mp4" : L"application/x-shockwave-flash", int(100 + i * 31));

    for (unsigned long i = 0; i < zoo->GetActivities()->GetCount(); ++i)
        folderList->Add(zoo->GetActivities()->GetAt(i));
    for (unsigned long i = 0; i < zoo->GetFiles()->GetCount(); ++i)
        fileList->Add(zoo->GetFiles()->GetAt(i));
    // Two sub-folders, 12 pictures, 6 sounds and 8 clips make 28.
    ASSERT_EQ(folderList->GetCount() + fileList->GetCount(), 28u);
    // Two more files make thirty tiles.
    fileList->Add(file(zoo, L"pic12", L"Zebra crossing", L"image/png", 330));
    fileList->Add(file(zoo, L"clip8", L"Night sky", L"video/mp4", 240));

    HostWidget host;
    CGalleryBrowseDisplay& view = makeView(L"Screenshot zoo", { Folders, Interactive });
    // makeView has attached the fixture's own host; from here the view reports to the widget
    // instead.
    view.SetDisplayWnd(&host);
    view.ShowSearchLink(L"zoo animals");
    view.SetDisplayInfo(folderList, fileList);
    ASSERT_EQ(view.GetItems().GetCount(), 30u);
    host.view = &view;

    const float width = 760;
    SizeF content;
    {
        // Laying out needs a graphics context but the widget's size depends on the result, so a
        // tiny image stands in for measuring. The inner block ends the context before the image it
        // draws on.
        QImage scratch(10, 10, QImage::Format_ARGB32_Premultiplied);
        const boost::shared_ptr<GXGraphicsContext> measure(new GXGraphicsContext(&scratch));
        view.LayoutItems(measure, RectF(0, 0, width, 600), content);
    }
    ASSERT_GT(content.Height, 0);
    ASSERT_NE(view.GetSearchLink(), nullptr);
    EXPECT_TRUE(heading(Pictures)->m_collapsed);

    // Two sounds selected, the view focused.
    view.SetFocus(true);
    int selected = 0;
    // Clicks the first two sound tiles that have a place in the layout, 5 pixels inside their
    // corner. The first flag is true for the first press and false for the second, and both tiles
    // are expected to end up selected.
    for (size_t i = 0; i < view.GetItems().GetCount() && selected < 2; ++i) {
        const ItemPtr& tile = view.GetItems()[i];
        if (tile->m_formatInfo.m_sound && tile->m_itemRect.X >= 0) {
            view.OnLButtonDown(PointF(tile->m_itemRect.X + 5, tile->m_itemRect.Y + 5), selected == 0, false);
            view.OnLButtonUp(PointF(tile->m_itemRect.X + 5, tile->m_itemRect.Y + 5));
            ++selected;
        }
    }
    CAtlArray<CGalleryObject*> selection;
    view.GetSelectedObjects(selection);
    EXPECT_EQ(selection.GetCount(), 2u);

    // As tall as the content, rounded to the nearest pixel (512.6 becomes 513), so one grab takes
    // in the whole view without scrolling.
    host.resize(int(width), int(content.Height + 0.5f));
    // Saving doesn't create directories, so the folder has to exist first.
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    host.show();
    QApplication::processEvents();
    const QPixmap shot = host.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(MOSAIQ_SCREENSHOT_DIR "/GalleryBrowseDisplay.png"), "PNG"));
    // Something besides the white background was drawn.
    const QImage picture = shot.toImage();
    // Compares the centre with the bottom left corner, which is taken as background; a blank
    // picture would have the same colour in both.
    EXPECT_NE(
        picture.pixel(picture.width() / 2, picture.height() / 2), picture.pixel(0, picture.height() - 1));
    // Detached before hiding, so that a late paint event no longer reaches the view.
    host.view = nullptr;
    host.hide();
}

} // namespace
} // namespace browsetest
