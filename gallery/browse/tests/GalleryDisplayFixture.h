#pragma once

// What display tests share: the tiny gallery of BrowseGalleryFixture.h, the
// real display resources in the facade's place with DejaVu fonts set as a
// host sets them, a picture's context to measure and draw with, a recording
// host window, and a display that can be filled by hand.

#include "BrowseGalleryFixture.h"
#include "CGalleryDisplay.h"
#include "CGalleryDisplayResources.h"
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

    boost::shared_ptr<CGalleryDisplayResources> resources;
    boost::shared_ptr<GXBitmap> canvas;
    boost::shared_ptr<GXGraphicsContext> gc;
    RecordingDisplayWnd host;
};

} // namespace browsetest
