/*
 * Checks the geometry and item bookkeeping of CGalleryDisplay: the header, tiles, category
 * headings, item data, look-ups and mirrored category images. Each test fills a TestDisplay by
 * hand, calls one layout or query method and compares the rectangles it leaves behind. Fixed
 * distances are written as literals, while text sizes come from measure() on the same context and
 * fonts, so expectations follow the installed font's metrics. Fonts and images are read from the
 * shared CGallery::DisplayResources, which the fixture sets before each test and clears after it,
 * so a test can change them freely.
 */
#include "GalleryDisplayFixture.h"

#include <QImage>
#include <boost/make_shared.hpp>

namespace {

using namespace browsetest;

using DisplayLayout = DisplayFixture;

// Rectangles are compared as text so that a failure prints all four numbers. std::to_string writes
// six decimals, so smaller float differences do not count.
std::string show(const RectF& r)
{
    return "(" + std::to_string(r.X) + ", " + std::to_string(r.Y) + ", " + std::to_string(r.Width) + ", "
        + std::to_string(r.Height) + ")";
}

// Building a RectF from the expected values turns ints into floats first, so 54 and 54.0f give the
// same text on both sides.
#define EXPECT_RECT(actual, x, y, w, h) EXPECT_EQ(show(actual), show(RectF(x, y, w, h)))

// Must be wider than 139 pixels in both the heading and the text font, since it serves as a title
// and as a subtitle in a view 200 wide.
const wchar_t* const kLongTitle = L"A folder title far too long to stand on one line of the header";

// With no text the icon alone sets the height: 48 plus 3 above and 3 below is 54. Its x is 300 -
// 48 - 3 = 249.
TEST_F(DisplayLayout, HeaderOfEmptyTextsIs54High)
{
    TestDisplay display;
    display.SetDisplayWnd(&host);
    // The odd height shows that LayoutItems of the base display writes the content's width and
    // leaves its height alone.
    SizeF content(0, 77);
    display.LayoutItems(gc, RectF(0, 0, 300, 500), content);
    EXPECT_EQ(display.GetHeaderHeight(), 54);
    EXPECT_EQ(display.GetViewWidth(), 300);
    EXPECT_RECT(display.GetTitleRect(), 5, 3, 0, 0);
    // An empty subtitle keeps an all-zero rectangle, whereas an empty title is still placed at the
    // header's text origin, 5, 3.
    EXPECT_RECT(display.GetSubtitleRect(), 0, 0, 0, 0);
    EXPECT_RECT(display.GetIconRect(), 249, 3, 48, 48);
    EXPECT_EQ(content.Width, 300);
    EXPECT_EQ(content.Height, 77);
    // Laying out must not call back into the host window, even when one is set.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_GT(display.MeasureHeightOfTextLine(gc), 10);
    // The line height is that of a text with both a descender and an accented capital, so it
    // covers the full vertical extent of a line.
    EXPECT_EQ(display.MeasureHeightOfTextLine(gc), measure(L"p\u00C0", false).Height);
}

// The text room is the view's width less 61: here 200 - 61 = 139. Text starts at 5 and so ends at
// 144, which leaves 5 before the icon at 149. Text wider than the room gets the whole room and
// twice its one-line height, however many lines it would really need.
TEST_F(DisplayLayout, TextsWiderThanTheRoomTakeItAllOnTwoLines)
{
    const RectF title = measure(kLongTitle, true);
    const RectF subtitle = measure(L"12 items", false);
    // Guards the premise: with a font so narrow that the title fits, the two-line expectations
    // below would mean nothing.
    ASSERT_GT(title.Width, 200 - 61);
    TestDisplay display { CAtlString(kLongTitle) };
    display.SetSubtitle(CAtlString(L"12 items"));
    SizeF content;
    display.LayoutItems(gc, RectF(0, 0, 200, 500), content);
    EXPECT_RECT(display.GetTitleRect(), 5, 3, 139, 2 * title.Height);
    // The subtitle starts right where the title ends, with no gap, and keeps its own measure
    // because it fits.
    EXPECT_RECT(display.GetSubtitleRect(), 5, 3 + 2 * title.Height, subtitle.Width, subtitle.Height);
    EXPECT_EQ(display.GetHeaderHeight(), std::max(2 * title.Height + subtitle.Height, 48.0f) + 6);
    // Makes sure the texts, not the 48 pixel icon, decided the header height checked above.
    ASSERT_GT(2 * title.Height + subtitle.Height, 48);

    // A short title keeps its measure; a long subtitle is cut the same way.
    TestDisplay other { CAtlString(L"Cats") };
    other.SetSubtitle(CAtlString(kLongTitle));
    other.LayoutItems(gc, RectF(0, 0, 200, 500), content);
    EXPECT_RECT(other.GetTitleRect(), 5, 3, measure(L"Cats", true).Width, measure(L"Cats", true).Height);
    EXPECT_EQ(other.GetSubtitleRect().Width, 139);
    EXPECT_EQ(other.GetSubtitleRect().Height, 2 * measure(kLongTitle, false).Height);
}

// Right to left, the icon moves to 3 from the layout rectangle's left edge and the texts end 5
// before its right edge: 400 - 5 = 395. With the rectangle moved to x = 20 these become 23 and 20
// + 400 - 5 = 415.
TEST_F(DisplayLayout, RightToLeftHeaderMirrorsAroundTheLayoutRectangle)
{
    TestDisplay display { CAtlString(L"Cats") };
    display.SetSubtitle(CAtlString(L"1 item"));
    display.SetUIRightToLeft(true);
    SizeF content;
    display.LayoutItems(gc, RectF(0, 0, 400, 500), content);
    EXPECT_EQ(display.GetIconRect().X, 3);
    EXPECT_EQ(display.GetTitleRect().X + display.GetTitleRect().Width, 395);
    EXPECT_EQ(display.GetSubtitleRect().X + display.GetSubtitleRect().Width, 395);
    // Left to right the layout rectangle's x does not enter; right to left
    // it does.
    display.LayoutItems(gc, RectF(20, 0, 400, 500), content);
    EXPECT_EQ(display.GetIconRect().X, 23);
    EXPECT_EQ(display.GetTitleRect().X + display.GetTitleRect().Width, 415);
    // The direction takes effect at the next layout. Back to left to right, the icon is at 400 -
    // 51 = 349 even though the rectangle still starts at 20.
    display.SetUIRightToLeft(false);
    display.LayoutItems(gc, RectF(20, 0, 400, 500), content);
    EXPECT_EQ(display.GetIconRect().X, 349);
    EXPECT_EQ(display.GetTitleRect().X, 5);
}

// A tile is 100 wide. Its title starts 3 in from the left and 84 below the top, and is 94 wide:
// for a tile at 10, 20 that gives 13, 104. A titled tile adds 3 and the title's height to the 84.
TEST_F(DisplayLayout, TilesAre84HighPlusTheirTitle)
{
    const float line = measure(L"Cat", false).Height;
    struct Case {
        const wchar_t* title;
        float height;
        float titleHeight;
    };
    // An untitled tile stays at 84 and does not get the extra 3, yet its title rectangle is still
    // one line high, measured from "M". A title wider than 94 counts as two lines.
    const Case cases[] = {
        { nullptr, 84, measure(L"M", false).Height },
        { L"Cat", 84 + 3 + line, line },
        { L"A rather long title for one tile", 84 + 3 + 2 * line, 2 * line },
    };
    TestDisplay display;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title ? "titled" : "untitled");
        CGalleryFile* file = item(pictures, L"tile", c.title);
        const ItemPtr tile = display.add(file->GetGalleryObject());
        display.MeasureItemHeight(gc, tile, PointF(10, 20));
        EXPECT_RECT(tile->m_itemRect, 10, 20, 100, c.height);
        EXPECT_RECT(tile->m_titleRect, 13, 104, 94, c.titleHeight);
    }
    // A wide title really is wider than the tile's text room.
    ASSERT_GT(measure(L"A rather long title for one tile", false).Width, 94);
    // A null item must be ignored. There is no result to compare, so returning at all is the
    // check.
    display.MeasureItemHeight(gc, ItemPtr(), PointF(0, 0));
}

// Tiles step by 107, the 100 of the tile plus a gap of 7: 15, 122, 229. x, y and rowHeight carry
// the state from one call to the next, so tiles must be passed in display order, starting with x
// at the layout's left plus 5.
TEST_F(DisplayLayout, TilesFillRowsAndHeadingsShareAPixelRow)
{
    TestDisplay display;
    const float line = measure(L"Cat", false).Height;
    std::vector<ItemPtr> tiles;
    for (const wchar_t* title : { L"Cat", L"A rather long title for one tile", L"Cat", L"Cat" })
        tiles.push_back(display.add(item(pictures, L"t", title)->GetGalleryObject()));
    const RectF layout(10, 0, 350, 1000);
    float x = layout.X + 5, y = 100, rowHeight = 0;
    // Three a row: columns 1, 2, 0, then 1.
    const int columns[] = { 1, 2, 0, 1 };
    for (size_t i = 0; i < tiles.size(); ++i)
        display.SetItemRect(gc, tiles[i], layout, columns[i], y, x, rowHeight);
    EXPECT_EQ(tiles[0]->m_itemRect.X, 15);
    EXPECT_EQ(tiles[1]->m_itemRect.X, 122);
    EXPECT_EQ(tiles[2]->m_itemRect.X, 229);
    EXPECT_EQ(tiles[2]->m_itemRect.Y, 100);
    // The row is as high as its highest tile.
    const float row = 84 + 3 + 2 * line;
    EXPECT_RECT(tiles[3]->m_itemRect, 15, 100 + 5 + row, 100, 84 + 3 + line);
    EXPECT_EQ(x, 122);
    // The row height starts over with the new row: it is the fourth tile's own height, not the
    // taller one of the row above.
    EXPECT_EQ(rowHeight, 84 + 3 + line);

    const CategoryPtr first = boost::make_shared<CGalleryDisplay::CCategoryData>(
        CGalleryFormatInfo::eGalleryFormatInfoCategoryPictures, CAtlString(L"Pictures"), false);
    const CategoryPtr second = boost::make_shared<CGalleryDisplay::CCategoryData>(
        CGalleryFormatInfo::eGalleryFormatInfoCategoryFolders, CAtlString(L"Related Folders"), true);
    EXPECT_EQ(first->m_count, 0);
    EXPECT_RECT(first->m_rect, 0, 0, 0, 0);
    // y is passed by reference and was moved on by the tiles, so it is set again before the
    // headings.
    y = 60;
    display.SetCategoryRect(first, layout, y);
    display.SetCategoryRect(second, layout, y);
    // Headings start at x = 1 and are one less than the layout's width, 350 - 1 = 349; the
    // layout's x of 10 does not enter. Each is 24 high but moves y by 23, so the bottom pixel row
    // of one is the top row of the next: 60, 83, then 106.
    EXPECT_RECT(first->m_rect, 1, 60, 349, 24);
    EXPECT_RECT(second->m_rect, 1, 83, 349, 24);
    EXPECT_EQ(y, 106);
}

// The parts all derive from the heading's rectangle, here x from 1 to 400. The expander takes 23
// pixels at the leading side, and the end caps are 2 wide. Passing true asks for the parts as they
// lie beside an expander.
TEST_F(DisplayLayout, HeadingPartsInBothDirections)
{
    const CategoryPtr category = boost::make_shared<CGalleryDisplay::CCategoryData>(
        CGalleryFormatInfo::eGalleryFormatInfoCategoryPictures, CAtlString(L"Pictures"), false);
    category->m_rect = RectF(1, 100, 399, 24);
    struct Expected {
        RectF text, textExpander, collapse, left, leftExpander, right, rightExpander;
    };
    // Text is inset by 3 at each side and 5 at top and bottom: 399 - 6 = 393 wide and 24 - 10 = 14
    // high. The expander shifts the text from 4 to 27, narrows it to 370 and pushes the left cap
    // from 1 to 24.
    const Expected leftToRight { RectF(4, 105, 393, 14), RectF(27, 105, 370, 14), RectF(1, 100, 23, 24),
        RectF(1, 100, 2, 24), RectF(24, 100, 2, 24), RectF(398, 100, 2, 24), RectF(398, 100, 2, 24) };
    // The expander now sits at 400 - 23 = 377 and it is the right cap that gives way, 398 - 23 =
    // 375. The text rectangle is not an exact mirror: it starts at the heading's left edge, 1,
    // with the same widths as left to right.
    const Expected rightToLeft { RectF(1, 105, 393, 14), RectF(1, 105, 370, 14), RectF(377, 100, 23, 24),
        RectF(1, 100, 2, 24), RectF(1, 100, 2, 24), RectF(398, 100, 2, 24), RectF(375, 100, 2, 24) };
    for (bool rtl : { false, true }) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TestDisplay display;
        display.SetUIRightToLeft(rtl);
        const Expected& e = rtl ? rightToLeft : leftToRight;
        EXPECT_EQ(show(display.GetCategoryRect(category)), show(category->m_rect));
        EXPECT_EQ(show(display.GetCategoryTextRect(category, false)), show(e.text));
        EXPECT_EQ(show(display.GetCategoryTextRect(category, true)), show(e.textExpander));
        EXPECT_EQ(show(display.GetCategoryCollapseRect(category)), show(e.collapse));
        EXPECT_EQ(show(display.GetCategoryHeadingLeftRect(category, false)), show(e.left));
        EXPECT_EQ(show(display.GetCategoryHeadingLeftRect(category, true)), show(e.leftExpander));
        EXPECT_EQ(show(display.GetCategoryHeadingRightRect(category, false)), show(e.right));
        EXPECT_EQ(show(display.GetCategoryHeadingRightRect(category, true)), show(e.rightExpander));
        // A null category yields an empty rectangle instead of being dereferenced.
        EXPECT_EQ(show(display.GetCategoryTextRect(CategoryPtr(), true)), show(RectF()));
    }
}

// An item's title and category are read from the object when CItemData is constructed. Missing
// data falls back in steps: a folder is always in Folders, an item or object without a format
// counts as Interactive, and no object at all gives None.
TEST_F(DisplayLayout, ItemDataReadsTitleAndCategory)
{
    CGalleryFile* picture = item(pictures, L"png", L"Zoo");
    // The category follows the x-original-type parameter, here image/png, and not the gallery item
    // type in front of it.
    picture->GetMetadata()->SetFormat(L"application/x-orvanco-galleryitem;x-original-type=image/png");
    // This object belongs to no gallery, so the test deletes it itself, after the last item data
    // that points to it is gone.
    CGalleryObject* bare = nullptr;
    ASSERT_EQ(CGalleryObject::CreateInstance(&bare), S_OK);
    struct Case {
        const char* what;
        CGalleryObject* object;
        const wchar_t* title;
        CGalleryFormatInfo::eGalleryFormatInfoCategoryType category;
    };
    const Case cases[] = {
        { "folder", cats->GetGalleryObject(), L"Cats",
            CGalleryFormatInfo::eGalleryFormatInfoCategoryFolders },
        { "picture", picture->GetGalleryObject(), L"Zoo",
            CGalleryFormatInfo::eGalleryFormatInfoCategoryPictures },
        { "item without format", mineAnimals->GetFiles()->GetAt(0)->GetGalleryObject(), L"Zebra",
            CGalleryFormatInfo::eGalleryFormatInfoCategoryInteractive },
        { "untitled item", pictures->GetFiles()->GetAt(2)->GetGalleryObject(), L"",
            CGalleryFormatInfo::eGalleryFormatInfoCategoryInteractive },
        { "no metadata", bare, L"", CGalleryFormatInfo::eGalleryFormatInfoCategoryInteractive },
        { "no object", nullptr, L"", CGalleryFormatInfo::eGalleryFormatInfoCategoryNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGalleryDisplay::CItemData data(c.object);
        EXPECT_EQ(QString(data.m_title), QString::fromWCharArray(c.title));
        EXPECT_EQ(data.m_formatInfo.m_category, c.category);
        EXPECT_FALSE(data.m_selected);
        // The item data keeps the plain pointer it was given, so the object has to outlive it.
        EXPECT_EQ(data.m_object, c.object);
    }

    CGalleryDisplay::CItemData original(picture->GetGalleryObject());
    original.m_itemRect = RectF(1, 2, 3, 4);
    original.m_titleRect = RectF(5, 6, 7, 8);
    original.m_selected = true;
    // A copy takes over title, format, selection and title rectangle, but its item rectangle
    // starts out empty, so a copy has to be placed again before its position can be used.
    const CGalleryDisplay::CItemData copy(original);
    EXPECT_RECT(copy.m_itemRect, 0, 0, 0, 0);
    EXPECT_RECT(copy.m_titleRect, 5, 6, 7, 8);
    EXPECT_TRUE(copy.m_selected);
    EXPECT_EQ(QString(copy.m_title), "Zoo");
    EXPECT_EQ(copy.m_formatInfo.m_category, CGalleryFormatInfo::eGalleryFormatInfoCategoryPictures);

    // Images: a folder shows the default picture, an item without a
    // readable package none.
    resources->DefaultItemImage.reset(new GXBitmap(4, 4));
    EXPECT_EQ(CGalleryDisplay::CItemData(cats->GetGalleryObject()).GetImage(), resources->DefaultItemImage);
    EXPECT_FALSE(CGalleryDisplay::CItemData(picture->GetGalleryObject()).GetImage());
    CGalleryObject::DeleteInstance(&bare);
}

// GetItemIndex compares the item pointers, not the objects behind them: the stranger wraps the
// same lion as the second item and is still not found. Not found is reported as 0, which is also
// the index of the first item.
TEST_F(DisplayLayout, LookUpsScanTheItemList)
{
    TestDisplay display;
    const ItemPtr folderItem = display.add(cats->GetGalleryObject());
    CGalleryFile* lion = stockAnimals->GetFiles()->GetAt(1);
    const ItemPtr lionItem = display.add(lion->GetGalleryObject());
    const ItemPtr stranger = boost::make_shared<CGalleryDisplay::CItemData>(lion->GetGalleryObject());
    EXPECT_EQ(display.GetItemIndex(folderItem), 0u);
    EXPECT_EQ(display.GetItemIndex(lionItem), 1u);
    EXPECT_EQ(display.GetItemIndex(stranger), 0u);
    EXPECT_EQ(display.GetItemIndex(ItemPtr()), 0u);

    lionItem->m_itemRect = RectF(1, 2, 3, 4);
    RectF rect(9, 9, 9, 9);
    // The first argument selects the item; the 77 has no effect on the result.
    EXPECT_EQ(display.GetItemRect(1, 77, rect), S_OK);
    EXPECT_RECT(rect, 1, 2, 3, 4);
    rect = RectF(9, 9, 9, 9);
    // An index equal to the count is out of range. The call fails and leaves the caller's
    // rectangle as it was.
    EXPECT_EQ(display.GetItemRect(2, 0, rect), E_FAIL);
    EXPECT_RECT(rect, 9, 9, 9, 9);

    EXPECT_EQ(display.GetObjectCategory(cats->GetGalleryObject()),
        CGalleryFormatInfo::eGalleryFormatInfoCategoryFolders);
    EXPECT_EQ(display.GetObjectCategory(lion->GetGalleryObject()),
        CGalleryFormatInfo::eGalleryFormatInfoCategoryInteractive);
    // Only objects in the display have a category: this folder is a real one, but it was never
    // added, so the answer is None.
    EXPECT_EQ(display.GetObjectCategory(stockAnimals->GetGalleryObject()),
        CGalleryFormatInfo::eGalleryFormatInfoCategoryNone);
    EXPECT_EQ(display.GetObjectCategory(nullptr), CGalleryFormatInfo::eGalleryFormatInfoCategoryNone);

    CAtlArray<CGalleryObject*> all;
    // The null entry put in beforehand must survive, which shows that GetAllObjects appends to the
    // array and does not clear it.
    all.Add(nullptr);
    display.GetAllObjects(all, false);
    ASSERT_EQ(all.GetCount(), 3u);
    EXPECT_EQ(all[1], cats->GetGalleryObject());
    EXPECT_EQ(all[2], lion->GetGalleryObject());
    CAtlArray<CGalleryObject*> items;
    // Passing true leaves out folders, so the lion alone remains.
    display.GetAllObjects(items, true);
    ASSERT_EQ(items.GetCount(), 1u);
    EXPECT_EQ(items[0], lion->GetGalleryObject());
}

// OnItemPropertiesChanged finds the tile by its object, reads the title again, measures the tile
// where it stands and returns the area to repaint. That area has the larger of the old and new
// heights, so nothing of a shrunken tile stays on screen.
TEST_F(DisplayLayout, ChangedPropertiesMeasureTheTileInPlace)
{
    TestDisplay display;
    CGalleryFile* lion = stockAnimals->GetFiles()->GetAt(1);
    const ItemPtr tile = display.add(lion->GetGalleryObject());
    display.MeasureItemHeight(gc, tile, PointF(15, 70));
    // Kept by value, because the calls below rewrite the tile's rectangle.
    const RectF before = tile->m_itemRect;

    // An object the display does not hold, or null, gives an empty rectangle: nothing to repaint.
    EXPECT_RECT(display.OnItemPropertiesChanged(gc, cats->GetGalleryObject()), 0, 0, 0, 0);
    EXPECT_RECT(display.OnItemPropertiesChanged(gc, nullptr), 0, 0, 0, 0);

    // The old title is removed first so that the new one replaces it rather than joining it.
    lion->GetMetadata()->GetTitle()->RemoveAll();
    lion->GetMetadata()->GetTitle()->Add(L"en", L"A lion with a title too long for one line");
    const RectF grown = display.OnItemPropertiesChanged(gc, lion->GetGalleryObject());
    EXPECT_EQ(QString(tile->m_title), "A lion with a title too long for one line");
    EXPECT_RECT(grown, 15, 70, 100, tile->m_itemRect.Height);
    EXPECT_GT(tile->m_itemRect.Height, before.Height);

    // Shrinking repaints the old, larger height.
    const float tall = tile->m_itemRect.Height;
    lion->GetMetadata()->GetTitle()->RemoveAll();
    lion->GetMetadata()->GetTitle()->Add(L"en", L"Lion");
    EXPECT_RECT(display.OnItemPropertiesChanged(gc, lion->GetGalleryObject()), 15, 70, 100, tall);
    // The tile itself has shrunk back to its first height; the returned area alone kept the tall
    // one.
    EXPECT_EQ(tile->m_itemRect.Height, before.Height);
}

// The test's own pointer to the item outlives the display's, which lets it see that the item's
// flag is cleared along with the selection list.
TEST_F(DisplayLayout, DeleteAllItemsAlsoEmptiesTheSelection)
{
    TestDisplay display;
    const ItemPtr a = display.add(cats->GetGalleryObject());
    const ItemPtr b = display.add(pictures->GetGalleryObject());
    display.select(b);
    display.DeleteAllItems();
    EXPECT_EQ(display.GetItems().GetCount(), 0u);
    EXPECT_EQ(display.GetSelection().GetCount(), 0u);
    EXPECT_FALSE(b->m_selected);
}

// Bad input: a host that never set fonts or images, no resources at all,
// a view of no width.
TEST_F(DisplayLayout, MissingFontsAndZeroWidthMeasureWithoutHarm)
{
    // The resources hold plain font pointers, so each is set to null once its font is deleted.
    delete resources->TextFont;
    resources->TextFont = nullptr;
    delete resources->HeadingFont;
    resources->HeadingFont = nullptr;
    // The case with resources has to come first, because the second one takes them out of the
    // facade. The fixture's own pointer keeps them alive until they are put back below.
    for (bool withResources : { true, false }) {
        SCOPED_TRACE(withResources ? "no fonts" : "no resources");
        if (!withResources)
            CGallery::DisplayResources.reset();
        TestDisplay display { CAtlString(L"Cats") };
        display.SetSubtitle(CAtlString(L"2 items"));
        SizeF content;
        display.LayoutItems(gc, RectF(0, 0, 300, 300), content);
        // Texts that cannot be measured have no height, so the icon decides again: 48 + 6 = 54.
        EXPECT_EQ(display.GetHeaderHeight(), 54);
        EXPECT_EQ(display.MeasureHeightOfTextLine(gc), 0);
        const ItemPtr tile = display.add(cats->GetGalleryObject());
        display.MeasureItemHeight(gc, tile, PointF(0, 0));
        // The tile has a title, so the 3 is added, but its line height is 0 without a font: 84 + 3
        // + 0 = 87.
        EXPECT_RECT(tile->m_itemRect, 0, 0, 100, 87);
        EXPECT_FALSE(tile->GetImage());
        const ItemPtr file = display.add(stockAnimals->GetFiles()->GetAt(1)->GetGalleryObject());
        EXPECT_FALSE(file->GetImage());
    }

    // Resources and fonts are put back, so that the zero width below is the one unusual input.
    CGallery::DisplayResources = resources;
    resources->HeadingFont = new GXFont(CAtlString(L"DejaVu Sans"), 24, GXFontStyleBold, GXUnitPixel);
    resources->TextFont = new GXFont(CAtlString(L"DejaVu Sans"), 12, GXFontStyleRegular, GXUnitPixel);
    for (bool rtl : { false, true }) {
        TestDisplay narrow { CAtlString(kLongTitle) };
        narrow.SetSubtitle(CAtlString(L"2 items"));
        narrow.SetUIRightToLeft(rtl);
        SizeF content(5, 5);
        // The text room would be 0 - 61, a negative number; the widths must come out as 0 in both
        // directions, and the content's old width of 5 is overwritten.
        narrow.LayoutItems(gc, RectF(0, 0, 0, 0), content);
        EXPECT_EQ(narrow.GetTitleRect().Width, 0);
        EXPECT_EQ(narrow.GetSubtitleRect().Width, 0);
        EXPECT_GE(narrow.GetHeaderHeight(), 54);
        EXPECT_EQ(content.Width, 0);
    }
    // Without a context nothing is measured either.
    TestDisplay display { CAtlString(L"Cats") };
    SizeF content;
    display.LayoutItems(boost::shared_ptr<GXGraphicsContext>(), RectF(0, 0, 300, 300), content);
    EXPECT_EQ(display.GetHeaderHeight(), 54);
}

// Right-to-left views draw a mirrored copy of the shared category images;
// the shared images stay as the host set them, however many views turn
// right to left.
TEST_F(DisplayLayout, RightToLeftViewsDrawTheExpanderMirroredExactlyOnce)
{
    // Red left half, blue right half.
    QImage expander(24, 24, QImage::Format_ARGB32_Premultiplied);
    expander.fill(0xFF0000FF);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 12; ++x)
            expander.setPixel(x, y, 0xFFFF0000);
    // The empty bitmap is just a holder: assigning to its QImage replaces size and pixels with
    // those of the two-coloured picture.
    resources->CollapsedImage.reset(new GXBitmap(0, 0));
    *dynamic_cast<QImage*>(resources->CollapsedImage->GetRawDevice()) = expander;

    TestDisplay first, second, third;
    first.SetUIRightToLeft(true);
    second.SetUIRightToLeft(true);
    // Setting the same direction again must not flip the picture back, which is why the second
    // view is told twice.
    second.SetUIRightToLeft(true);
    third.SetUIRightToLeft(false);
    for (TestDisplay* view : { &first, &second, &third }) {
        const boost::shared_ptr<GXBitmap> target(new GXBitmap(24, 24));
        {
            // The inner scope ends the context before the target's pixels are read.
            const boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(target));
            context->DrawImage(view->GetCategoryImage(resources->CollapsedImage), RectF(0, 0, 24, 24));
        }
        const QImage& drawn = *dynamic_cast<QImage*>(target->GetRawDevice());
        const bool mirrored = view->GetUIRightToLeft();
        // Columns 2 and 21 are each other's mirror image, 23 - 2 = 21, and lie well inside the
        // halves, away from the colour change at 12.
        EXPECT_EQ(drawn.pixel(2, 12), mirrored ? 0xFF0000FFu : 0xFFFF0000u);
        EXPECT_EQ(drawn.pixel(21, 12), mirrored ? 0xFFFF0000u : 0xFF0000FFu);
    }
    EXPECT_EQ(dynamic_cast<QImage*>(resources->CollapsedImage->GetRawDevice())->pixel(2, 12), 0xFFFF0000u);
    // Both right-to-left views get the very same copy, so it is made once and shared; a
    // left-to-right view gets the host's own picture. An image the host never set stays null.
    EXPECT_EQ(first.GetCategoryImage(resources->CollapsedImage),
        second.GetCategoryImage(resources->CollapsedImage));
    EXPECT_EQ(third.GetCategoryImage(resources->CollapsedImage), resources->CollapsedImage);
    EXPECT_FALSE(first.GetCategoryImage(resources->ExpandedImage));

    // A picture the host replaces gets a copy of its own.
    const boost::shared_ptr<GXBitmap> oldCopy = first.GetCategoryImage(resources->CollapsedImage);
    resources->CollapsedImage.reset(new GXBitmap(20, 24));
    const boost::shared_ptr<GXBitmap> newCopy = first.GetCategoryImage(resources->CollapsedImage);
    EXPECT_NE(newCopy, oldCopy);
    EXPECT_EQ(newCopy->GetWidth(), 20u);
}

} // namespace
