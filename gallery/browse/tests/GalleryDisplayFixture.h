#pragma once

// What display tests share: the tiny gallery of BrowseGalleryFixture.h, the
// real display resources in the facade's place with DejaVu fonts set as a
// host sets them, a picture's context to measure and draw with, a recording
// host window, a display that can be filled by hand and laid out in rows,
// and thumbnails put straight into the cache.

#include "BrowseGalleryFixture.h"
#include "CGalleryDisplay.h"
#include "CGalleryDisplayResources.h"
#include "CThumbnailCacheItem.h"
#include "GXBitmap.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "RecordingDisplayWnd.h"

#include <QImage>
#include <boost/make_shared.hpp>

namespace browsetest {

using ItemPtr = CGalleryDisplay::ItemPtr;
using CategoryPtr = CGalleryDisplay::CategoryPtr;

// The base display with a way to fill it; it paints nothing.
class TestDisplay : public CGalleryDisplay {
public:
    explicit TestDisplay(const CAtlString& title = CAtlString())
        : CGalleryDisplay(title, boost::shared_ptr<GXBitmap>())
    {
    }
    void OnPaint(const boost::shared_ptr<GXGraphicsContext>&, const RectF&) override { }

    ItemPtr add(CGalleryObject* object)
    {
        const ItemPtr item = boost::make_shared<CItemData>(object);
        m_items.Add(item);
        return item;
    }
    void select(const ItemPtr& item)
    {
        item->m_selected = true;
        m_selection.Add(item);
    }
    // Rows of perRow tiles from the top of the layout rectangle, placed the
    // way the browse view places them.
    void layOut(const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& layout, int perRow)
    {
        float x = layout.X + CGalleryDisplayResources::TileAreaMargin.Left, y = layout.Y, rowHeight = 0;
        for (size_t i = 0; i < m_items.GetCount(); ++i)
            SetItemRect(gc, m_items[i], layout, int((i + 1) % size_t(perRow)), y, x, rowHeight);
    }
};

// Fonts set as a host sets them; measuring through a picture's context.
class DisplayFixture : public BrowseGallery {
protected:
    void SetUp() override
    {
        BrowseGallery::SetUp();
        resources = boost::make_shared<CGalleryDisplayResources>();
        resources->TextFont = new GXFont(CAtlString(L"DejaVu Sans"), 12, GXFontStyleRegular, GXUnitPixel);
        resources->HeadingFont = new GXFont(CAtlString(L"DejaVu Sans"), 24, GXFontStyleBold, GXUnitPixel);
        CGallery::DisplayResources = resources;
        canvas.reset(new GXBitmap(10, 10));
        gc.reset(new GXGraphicsContext(canvas));
    }

    void TearDown() override
    {
        gc.reset();
        CGallery::DisplayResources.reset();
        resources.reset();
        BrowseGallery::TearDown();
    }

    RectF measure(const wchar_t* text, bool heading)
    {
        RectF r;
        EXPECT_EQ(gc->MeasureString(CAtlString(text), -1,
                      heading ? resources->HeadingFont : resources->TextFont, PointF(0, 0), &r),
            S_OK);
        return r;
    }

    // A picture of one colour; its size tells drawings of it apart.
    static boost::shared_ptr<GXBitmap> picture(int width, int height, QRgb argb = 0xFF808080)
    {
        boost::shared_ptr<GXBitmap> bitmap(new GXBitmap(width, height));
        dynamic_cast<QImage*>(bitmap->GetRawDevice())->fill(argb);
        return bitmap;
    }

    // The file's thumbnail as the cache would hold it, without a package.
    boost::shared_ptr<GXBitmap> thumbnail(CGalleryFile* file, int width, int height)
    {
        const boost::shared_ptr<GXBitmap> bitmap = picture(width, height);
        const CAtlString identifier(file->GetIdentifier());
        resources->ThumbnailCache.Add(boost::make_shared<CThumbnailCacheItem>(
            uint64_t(uint32_t(CGallery::GetHashFromString(identifier.GetString()))), identifier,
            COrvanFilePath(), bitmap, nullptr));
        return bitmap;
    }

    boost::shared_ptr<CGalleryDisplayResources> resources;
    boost::shared_ptr<GXBitmap> canvas;
    boost::shared_ptr<GXGraphicsContext> gc;
    RecordingDisplayWnd host;
};

} // namespace browsetest
