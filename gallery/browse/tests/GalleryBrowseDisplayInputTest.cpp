/*
 * Drives a browse view with keys, typed characters and mouse events, and checks three results: the
 * selection, the scroll position asked for and the calls the host window receives. A test makes a
 * view, fills it and lays it out before sending input, because hit tests and key moves work on the
 * rectangles and counts of the last layout. Several tests then move a tile's rectangle by hand to
 * get round coordinates. The host's log is shared by all steps of a test, so it is cleared before
 * a step whose calls are compared.
 */
#include "BrowseDisplayFixture.h"
#include "CHyperlinkData.h"

#include <string>
#include <vector>

namespace {

using namespace browsetest;

// Seven files under one heading, two a row: rows 0 1 / 2 3 / 4 5 / 6.
class BrowseInput : public BrowseDisplayFixture {
protected:
    // Four animals and three pictures, after the folder of cats with folders.
    void build(const wchar_t* title, bool folders = false)
    {
        // The braces name the headings that start expanded. Folders has to be among them here,
        // since the tiles of a collapsed heading are parked outside the view and could not be
        // clicked.
        if (folders) {
            makeView(title, { Interactive, Folders });
            folderList->Add(cats);
        } else {
            makeView(title, { Interactive });
        }
        // Files are put into the list directly, so the animal hidden in English and the one with
        // the unmet requirement get tiles too.
        for (unsigned long i = 0; i < 4; ++i)
            fileList->Add(stockAnimals->GetFiles()->GetAt(i));
        for (unsigned long i = 0; i < 3; ++i)
            fileList->Add(pictures->GetFiles()->GetAt(i));
        fill();
        // A width of 324 leaves 314 between the side margins, just too little for three tiles,
        // which gives the two a row that the tests count on.
        contentHeight = layOut(324);
    }
    // Reads the rectangle at the time of the call, so ask again after a new layout.
    PointF inside(size_t i) const
    {
        const RectF& r = at(i)->m_itemRect;
        return PointF(r.X + 20, r.Y + 20);
    }
    // Gives -1 for several selected tiles as well as for none, so a match with an index also
    // proves that nothing else is selected.
    int selected() const
    {
        if (view->GetSelection().GetCount() != 1)
            return -1;
        return int(view->GetItemIndex(view->GetSelection()[0]));
    }
    // The log is cleared last, so that the notification of this preparation is not counted in the
    // test.
    void only(size_t i)
    {
        view->DeselectAll();
        view->SelectionChange(at(i), true, false);
        host.calls.clear();
    }
    // Repaint requests are left out, so the lists compared hold only the calls that tell the host
    // something, in their order.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> out;
        for (const RecordingDisplayWnd::Call& call : host.calls) {
            if (call.name != "Invalidate")
                out.push_back(call.name);
        }
        return out;
    }
    float contentHeight = 0;
};

TEST_F(BrowseInput, NavigationKeys)
{
    build(L"keys");
    // The whole table assumes two tiles a row, so the test stops here if tile 2 does not start the
    // second row.
    ASSERT_EQ(at(2)->m_itemRect.X, 5);
    // The furthest scroll position: the content less the 300 that the visible rectangle below is
    // high.
    const float bottom = contentHeight - 300;
    // S_OK with an unchanged tile means the key was used up by scrolling, and E_FAIL that it had
    // no effect. Down from 5, for example, finds nothing below, as row 6 has a tile in the first
    // column only, so the view scrolls to the bottom. End looks in the last row from the right and
    // meets 6 there, although it started in the right column.
    const struct {
        const char* what;
        int from; // -1: no selection
        tagGALLERYKEY key;
        float visibleY;
        HRESULT result;
        int to;
        // The position to scroll to; -1 means no scrolling is asked for.
        int scroll;
    } cases[] = {
        { "down without selection selects the first tile", -1, GALLERYKEY_DOWN, 0, S_OK, 0, -1 },
        { "home without selection", -1, GALLERYKEY_HOME, 0, S_OK, 0, -1 },
        { "right", 0, GALLERYKEY_RIGHT, 0, S_OK, 1, -1 },
        { "right at a row end", 1, GALLERYKEY_RIGHT, 0, E_FAIL, 1, -1 },
        { "left at a row start", 2, GALLERYKEY_LEFT, 0, E_FAIL, 2, -1 },
        { "left", 3, GALLERYKEY_LEFT, 0, S_OK, 2, -1 },
        { "down", 1, GALLERYKEY_DOWN, 0, S_OK, 3, -1 },
        { "up", 4, GALLERYKEY_UP, 0, S_OK, 2, -1 },
        { "up on the first row at the top", 1, GALLERYKEY_UP, 0, E_FAIL, 1, -1 },
        { "up on the first row scrolled down", 1, GALLERYKEY_UP, 40, S_OK, 1, 0 },
        { "page up on the first row scrolled down", 0, GALLERYKEY_PAGEUP, 40, S_OK, 0, 0 },
        { "down on the last row, not at the bottom", 6, GALLERYKEY_DOWN, 0, S_OK, 6, int(bottom) },
        { "down on the last row at the bottom", 6, GALLERYKEY_DOWN, bottom, E_FAIL, 6, -1 },
        { "down with no tile below scrolls instead", 5, GALLERYKEY_DOWN, 0, S_OK, 5, int(bottom) },
        { "home", 5, GALLERYKEY_HOME, 0, S_OK, 0, -1 },
        { "home on the first tile scrolls to the top", 0, GALLERYKEY_HOME, 90, S_OK, 0, 0 },
        { "end scans the last row leftward", 1, GALLERYKEY_END, 0, S_OK, 6, -1 },
        { "end on the last tile scrolls to the bottom", 6, GALLERYKEY_END, 0, S_OK, 6, int(bottom) },
        { "end without selection", -1, GALLERYKEY_END, 0, S_OK, 6, -1 },
        { "an unhandled key", 2, tagGALLERYKEY(4), 0, E_FAIL, 2, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.from < 0)
            view->DeselectAll();
        else
            only(size_t(c.from));
        // No case expects 1234, so a key that leaves the value unwritten fails, even where the
        // result is E_FAIL.
        int scroll = 1234;
        const HRESULT result
            = view->OnKeyScroll(c.key, RectF(0, c.visibleY, 324, 300), contentHeight, scroll);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(selected(), c.to);
        EXPECT_EQ(scroll, c.scroll);
    }
}

TEST_F(BrowseInput, ShortContentNeverScrollsBelowZero)
{
    build(L"short");
    // A view taller than the content.
    const RectF tall(0, 0, 324, contentHeight + 100);
    // Content less view is -100 here, and the answer has to be held at 0.
    int scroll = 1234;
    only(6);
    EXPECT_EQ(view->OnKeyScroll(GALLERYKEY_END, tall, contentHeight, scroll), S_OK);
    EXPECT_EQ(scroll, 0);
    // With the bottom held at 0 and the view already there, nothing is left to scroll.
    EXPECT_EQ(view->OnKeyScroll(GALLERYKEY_DOWN, tall, contentHeight, scroll), E_FAIL)
        << "already at the bottom";
    EXPECT_EQ(scroll, -1);
    EXPECT_EQ(view->OnKeyScroll(GALLERYKEY_PAGEDOWN, tall, contentHeight, scroll), E_FAIL);
    // The last tile's margin reaches just past a view one pixel taller
    // than the content.
    const RectF snug(0, 0, 324, contentHeight + 1);
    // Content less view is -1, which would read as "no scrolling needed" if it were passed on; the
    // limit turns it into a real position, 0.
    EXPECT_EQ(view->ScrollToSelectedItem(snug, contentHeight, false), 0);
}

TEST_F(BrowseInput, ScrollToSelectedItem)
{
    build(L"scroll");
    EXPECT_EQ(view->ScrollToSelectedItem(RectF(0, 0, 300, 400), 2000, false), -1) << "nothing selected";
    only(0);
    // Sets the tile by hand to 500 to 600, in a view 400 high.
    at(0)->m_itemRect = RectF(5, 500, 100, 100);
    // A margin of 4 is kept around the tile. To the bottom: 600 + 4 - 400 = 204. To the top: 500 -
    // 4 = 496. From 300 the view shows 300 to 700, which holds 496 to 604, so nothing moves even
    // when the top is asked for. From 497 the upper margin is cut by one, which is enough to
    // scroll.
    const struct {
        float visibleY;
        bool alignTop;
        int expected;
    } cases[] = {
        { 0, false, 204 }, // bottom to the bottom
        { 0, true, 496 }, // top to the top
        { 300, false, -1 }, // fully shown with its margins
        { 300, true, -1 },
        { 497, false, 496 }, // cut at its top
        { 10000, false, 496 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visibleY);
        EXPECT_EQ(view->ScrollToSelectedItem(RectF(0, c.visibleY, 300, 400), 2000, c.alignTop), c.expected);
    }
    // Never past the end of the content.
    EXPECT_EQ(view->ScrollToSelectedItem(RectF(0, 0, 300, 400), 550, false), 150);
    // A tile at the very top.
    at(0)->m_itemRect = RectF(5, 2, 100, 100);
    // 2 - 4 would be -2, so the answer stops at 0.
    EXPECT_EQ(view->ScrollToSelectedItem(RectF(0, 50, 300, 400), 2000, false), 0);
}

TEST_F(BrowseInput, TypeAheadWalksMatchesAndWraps)
{
    CGalleryActivity* fruit = folder(g_pgoMyContentOrganization, nullptr, L"fruit", L"Fruit");
    makeView(L"type-ahead", { Interactive, Pictures });
    fileList->Add(item(fruit, L"apple", L"apple"));
    fileList->Add(item(fruit, L"banana", L"Banana"));
    fileList->Add(item(fruit, L"avocado", L"Avocado"));
    fileList->Add(picture(fruit, L"blue", L"Blue sky"));
    fill();
    EXPECT_EQ(view->OnChar(L'a'), E_FAIL) << "no counts before the first layout";
    layOut(400);

    // The search starts after the selected tile, so typing the letter of the current one moves on:
    // from apple past Banana to Avocado.
    only(0);
    EXPECT_EQ(view->OnChar(L'a'), S_OK);
    EXPECT_EQ(selected(), 2) << "Avocado, case aside";
    EXPECT_EQ(calls(), std::vector<std::string>({ "ItemSelection" }));
    EXPECT_EQ(view->OnChar(L'a'), S_OK);
    EXPECT_EQ(selected(), 0) << "wraps back to apple";
    // Then on through the following headings, wrapping to the first
    // (Pictures comes before this heading) and back.
    EXPECT_EQ(view->OnChar(L'B'), S_OK);
    EXPECT_EQ(selected(), 1);
    // No later file under this heading starts with B, and the headings after it are empty, so the
    // walk wraps to Pictures and finds Blue sky.
    EXPECT_EQ(view->OnChar(L'b'), S_OK);
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(view->OnChar(L'b'), S_OK);
    EXPECT_EQ(selected(), 1);
    host.calls.clear();
    EXPECT_EQ(view->OnChar(L'q'), E_FAIL);
    EXPECT_EQ(selected(), 1) << "the selection stays";
    EXPECT_TRUE(calls().empty());
    // With no selection the search starts at the first heading.
    view->DeselectAll();
    // Pictures is looked at first, but its only item starts with B, so apple is the first match.
    EXPECT_EQ(view->OnChar(L'a'), S_OK);
    EXPECT_EQ(selected(), 0);
}

TEST_F(BrowseInput, PressOnAHeadingTogglesAndStillHitsATile)
{
    build(L"heading-press");
    const CategoryPtr bar = heading(Interactive);
    const PointF onBar(bar->m_rect.X + 30, bar->m_rect.Y + 5);
    // A tile under the same point.
    at(3)->m_itemRect = RectF(onBar.X - 10, onBar.Y - 2, 100, 100);
    // One press does both jobs: the heading is toggled first and the host told of the new layout,
    // then the tile under the point is selected.
    view->OnLButtonDown(onBar, true, false);
    EXPECT_TRUE(bar->m_collapsed);
    EXPECT_TRUE(CGalleryBrowseDisplay::GetCollapsed(CAtlString(L"heading-press"), Interactive));
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(calls(), std::vector<std::string>({ "ChangeLayout", "ItemSelection" }));

    // A new view with the same title starts collapsed; pressing again
    // expands and is remembered.
    host.calls.clear();
    view->OnLButtonDown(PointF(bar->m_rect.X + 30, bar->m_rect.Y + 5), false, false);
    EXPECT_FALSE(bar->m_collapsed);
    EXPECT_FALSE(CGalleryBrowseDisplay::GetCollapsed(CAtlString(L"heading-press"), Interactive));

    // A title never added: the press changes this view only.
    CGalleryBrowseDisplay unnamed(CAtlString(L"never added"), boost::shared_ptr<GXBitmap>());
    // The file gives the heading a count; one with no items gets no bar to press.
    unnamed.SetDisplayInfo(nullptr, fileList);
    SizeF size;
    unnamed.LayoutItems(gc, RectF(0, 0, 324, 600), size);
    const CategoryPtr own = unnamed.GetCategories()[size_t(unnamed.GetCategoryIndex(Interactive))];
    ASSERT_TRUE(own->m_collapsed);
    unnamed.OnLButtonDown(PointF(own->m_rect.X + 30, own->m_rect.Y + 5), true, false);
    EXPECT_FALSE(own->m_collapsed);
    // A second view with the same title still starts collapsed, which shows that the press above
    // stored nothing.
    CGalleryBrowseDisplay later(CAtlString(L"never added"), boost::shared_ptr<GXBitmap>());
    EXPECT_TRUE(later.GetCategories()[size_t(later.GetCategoryIndex(Interactive))]->m_collapsed);
}

TEST_F(BrowseInput, MouseRules)
{
    build(L"mouse", true);
    // Item 0 is the folder now; 1 to 7 the files.

    // Double-click on an unselected file: select, then open.
    view->OnLButtonDblClk(inside(1));
    EXPECT_EQ(calls(), std::vector<std::string>({ "ItemSelection", "OpenItem" }));
    EXPECT_EQ(selected(), 1);
    // On a folder: open it, selection untouched.
    host.calls.clear();
    view->OnLButtonDblClk(inside(0));
    EXPECT_EQ(calls(), std::vector<std::string>({ "OpenFolder" }));
    EXPECT_EQ(host.calls.back().object, cats->GetGalleryObject());
    EXPECT_EQ(selected(), 1);

    // Right press inside a multiple selection keeps it.
    view->SelectionChange(at(2), false, true);
    ASSERT_EQ(view->GetSelection().GetCount(), 2u);
    host.calls.clear();
    view->OnRButtonDown(inside(2));
    EXPECT_EQ(calls(), std::vector<std::string>({ "ContextMenu" }));
    EXPECT_EQ(view->GetSelection().GetCount(), 2u);
    // On an unselected tile it becomes the only selection first.
    host.calls.clear();
    view->OnRButtonDown(inside(3));
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(calls().back(), "ContextMenu");
    EXPECT_EQ(host.calls.back().object, at(3)->m_object);
    // On the background nothing.
    host.calls.clear();
    // The last row holds item 7 alone, in the first column, so this point to its right is
    // background.
    view->OnRButtonDown(PointF(300, contentHeight - 1));
    // The menu belongs to the press; a release adds no call, even over a tile.
    view->OnRButtonUp(inside(3));
    EXPECT_TRUE(host.calls.empty());

    // A press on the title of the only selected tile edits it.
    const RectF title = at(3)->GetTitleRectForEditing();
    view->OnLButtonDown(PointF(title.X + 10, title.Y + 5), true, false);
    EXPECT_EQ(calls(), std::vector<std::string>({ "EditTitle" }));
    EXPECT_EQ(host.calls.back().rect.Y, title.Y);
    RectF where;
    EXPECT_EQ(view->GetSelectedTitleRect(where), at(3)->m_object);
    EXPECT_EQ(where.Y, title.Y);
    // A press on the selected tile's drop-down button asks for the menu.
    host.calls.clear();
    const RectF button = view->GetItemDropdownRect(at(3));
    const PointF onButton(button.X + button.Width / 2, button.Y + button.Height / 2);
    view->OnLButtonDown(onButton, true, false);
    EXPECT_EQ(calls(), std::vector<std::string>({ "ContextMenu" }));
    // On an unselected tile's button part outside the tile: nothing.
    host.calls.clear();
    const RectF other = view->GetItemDropdownRect(at(4));
    const PointF outside(other.X + other.Width - 1, other.Y + 1);
    // Pressed only if the point lies on no tile, since a tile there would be selected by the
    // press.
    if (!view->GetItemFromPoint(outside, false)) {
        view->OnLButtonDown(outside, true, false);
        EXPECT_TRUE(calls().empty());
    }

    // The background: exclusive deselects, extend starts a band that ends
    // at the release without a notification of its own.
    host.calls.clear();
    const PointF empty(300, contentHeight - 1);
    view->OnLButtonDown(empty, true, true);
    EXPECT_TRUE(view->GetSelection().IsEmpty());
    EXPECT_TRUE(view->IsRubberBanding());
    // The band now reaches from the lower right into item 7, so the move itself selects.
    view->OnMouseMove(inside(7));
    EXPECT_FALSE(view->GetSelection().IsEmpty());
    host.calls.clear();
    view->OnLButtonUp(inside(7));
    EXPECT_FALSE(view->IsRubberBanding());
    // An empty list passes as well: the release need not report anything.
    for (const std::string& name : calls())
        EXPECT_EQ(name, "ItemSelection") << "no hover or click while banding";
}

TEST_F(BrowseInput, SearchLinkHoverAndClick)
{
    makeView(L"link-input", {});
    view->ShowSearchLink(L"owls");
    fill();
    layOut(400);
    const RectF link = view->GetSearchLink()->GetRect();
    const PointF on(link.X + 5, link.Y + 5);
    // Four events give three calls: entering the link, leaving it, and the release on it. The
    // release elsewhere gives none, and the last one clicks without a move onto the link before
    // it.
    view->OnMouseMove(on);
    view->OnMouseMove(PointF(1, 1));
    view->OnLButtonUp(PointF(1, 1));
    view->OnLButtonUp(on);
    // ASSERT, because the lines below index the log and must not run past its end.
    ASSERT_EQ(calls(), std::vector<std::string>({ "HyperlinkHover", "HyperlinkHover", "HyperlinkClick" }));
    EXPECT_TRUE(host.calls[0].flag);
    EXPECT_FALSE(host.calls[1].flag);
    EXPECT_EQ(host.calls[2].url, view->GetSearchLink()->GetLink());
    EXPECT_NE(host.calls[2].url.Find(L"owls"), -1);
}

TEST_F(BrowseInput, EmptyViewIgnoresKeysAndPresses)
{
    makeView(L"empty", { Interactive });
    fill();
    layOut(0);
    // Starts at 5, so that the -1 has to be written by each call.
    int scroll = 5;
    for (int key : { 0, 1, 2, 3, 4, 6, 7, 10, 11 }) {
        EXPECT_EQ(view->OnKeyScroll(tagGALLERYKEY(key), RectF(0, 0, 0, 0), 0, scroll), E_FAIL);
        EXPECT_EQ(scroll, -1);
    }
    EXPECT_EQ(view->OnChar(L'a'), E_FAIL);
    EXPECT_EQ(view->ScrollToSelectedItem(RectF(0, 0, 0, 0), 0, true), -1);
    // With nothing selected the caller's rectangle must be left as it was; only the null result
    // tells that there is no title.
    RectF untouched(1, 2, 3, 4);
    EXPECT_EQ(view->GetSelectedTitleRect(untouched), nullptr);
    EXPECT_EQ(untouched.X, 1);
    view->OnLButtonDown(PointF(10, 10), true, false);
    view->OnLButtonDblClk(PointF(10, 10));
    view->OnRButtonDown(PointF(10, 10));
    view->OnLButtonUp(PointF(10, 10));
    // Hover calls are tolerated; a selection, an opening or a menu would fail.
    for (const std::string& name : calls())
        EXPECT_EQ(name, "HyperlinkHover");
}

} // namespace
