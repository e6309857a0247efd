/*
 * Checks how a gallery view finds, selects and unselects its tiles, and what it tells its host
 * while doing so. Most tests place four tiles by hand, act on the view and then compare two short
 * strings: the selection in the order it was made, and the calls that the recording host received.
 * Hit testing comes first, then probing in steps from a point, selection by item, object,
 * rectangle and rubber band, and finding a tile by letter. The last test runs the same calls on a
 * view without a host and with an item that the view does not hold.
 */
#include "GalleryDisplayFixture.h"

#include <functional>

namespace {

using namespace browsetest;

// Turns a rectangle into text, so that a failed comparison prints readable numbers. std::to_string
// writes six decimals, and rectangles that agree to that precision count as equal.
std::string show(const RectF& r)
{
    return "(" + std::to_string(r.X) + ", " + std::to_string(r.Y) + ", " + std::to_string(r.Width) + ", "
        + std::to_string(r.Height) + ")";
}

#define EXPECT_RECT(actual, x, y, w, h) EXPECT_EQ(show(actual), show(RectF(x, y, w, h)))

// Three tiles a, b, c by hand: a and b side by side as a row lays them
// out, c in the next row; d overlaps c and comes after it in the list.
class DisplaySelection : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // The host is set before any tile is touched, so that every later repaint request and
        // notice ends up in host.calls.
        display.SetDisplayWnd(&host);
        a = display.add(stockAnimals->GetFiles()->GetAt(0)->GetGalleryObject());
        b = display.add(stockAnimals->GetFiles()->GetAt(1)->GetGalleryObject());
        c = display.add(cats->GetGalleryObject());
        d = display.add(pictures->GetFiles()->GetAt(0)->GetGalleryObject());
        // The rectangles are written straight into the tiles, with no layout run. Tile a covers x
        // 10 to 110 and y 20 to 140, b starts 7 further right, and c and d share the area x 60 to
        // 110, y 180 to 229.
        a->m_itemRect = RectF(10, 20, 100, 120);
        b->m_itemRect = RectF(117, 20, 100, 120);
        c->m_itemRect = RectF(10, 145, 100, 84);
        d->m_itemRect = RectF(60, 180, 100, 84);
        names = { { a, "a" }, { b, "b" }, { c, "c" }, { d, "d" } };
    }

    // Gives "-" for no item and "?" for an item that is none of the four, so that a wrong hit
    // shows in the message as one or the other.
    std::string name(const ItemPtr& item) const
    {
        for (const auto& entry : names)
            if (entry.first == item)
                return entry.second;
        return item ? "?" : "-";
    }

    std::string nameOf(CGalleryObject* object) const
    {
        for (const auto& entry : names)
            if (entry.first->m_object == object)
                return entry.second;
        return "?";
    }

    // The selection list by tile names, checked against the marks.
    std::string selection() const
    {
        std::string out;
        for (size_t i = 0; i < display.GetSelection().GetCount(); ++i) {
            const ItemPtr& item = display.GetSelection()[i];
            EXPECT_TRUE(item->m_selected) << name(item);
            out += name(item);
        }
        for (const auto& entry : names) {
            if (entry.first->m_selected) {
                EXPECT_NE(out.find(entry.second), std::string::npos) << entry.second;
            }
        }
        return out;
    }

    // Every notification: "~a" a repaint of tile a grown by 5, "!a" the
    // selection notice of a's object, "~(...)" any other repaint.
    std::string calls() const
    {
        std::string out;
        for (const RecordingDisplayWnd::Call& call : host.calls) {
            if (!out.empty())
                out += " ";
            if (call.name == "Invalidate") {
                std::string tile;
                for (const auto& entry : names) {
                    const RectF& r = entry.first->m_itemRect;
                    if (show(call.rect) == show(RectF(r.X - 5, r.Y - 5, r.Width + 10, r.Height + 10)))
                        tile = entry.second;
                }
                out += "~" + (tile.empty() ? show(call.rect) : tile);
            } else if (call.name == "ItemSelection") {
                out += "!" + nameOf(call.object);
            } else {
                out += call.name;
            }
        }
        return out;
    }

    TestDisplay display;
    ItemPtr a, b, c, d;
    std::vector<std::pair<ItemPtr, std::string>> names;
};

TEST_F(DisplaySelection, HitTestingByEdgesButtonsAndListOrder)
{
    // One probe point with the flag for the buttons and the expected tile name, "-" for none.
    struct Case {
        const char* what;
        PointF point;
        bool withDropdown;
        const char* expected;
    };
    // Left and top edges belong to a tile, right and bottom edges do not. The button of a covers x
    // 94 to 112 and y 18 to 36, so it begins 16 in from the right edge and sticks out by 2 above
    // and to the right. That is why (100, 18) and (111, 18) hit a only when buttons count.
    const Case cases[] = {
        { "top left corner", PointF(10, 20), false, "a" },
        { "just inside bottom right", PointF(109.9f, 139.9f), false, "a" },
        { "right edge", PointF(110, 30), false, "-" },
        { "bottom edge", PointF(50, 140), false, "-" },
        { "left edge of the next tile", PointF(117, 30), false, "b" },
        { "2 above, near the right edge", PointF(100, 18), false, "-" },
        { "2 above, near the right edge, buttons", PointF(100, 18), true, "a" },
        { "16 in from the right edge, buttons", PointF(94, 18), true, "a" },
        { "17 in from the right edge, buttons", PointF(93, 18), true, "-" },
        { "button overhang right of the tile", PointF(111, 18), true, "a" },
        { "overlap: the earlier tile", PointF(80, 200), false, "c" },
        { "overlap: only the later tile", PointF(150, 200), false, "d" },
        { "background", PointF(300, 300), true, "-" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(name(display.GetItemFromPoint(c.point, c.withDropdown)), c.expected);
        // The object lookup takes no button flag and must agree with the hit test that ignores
        // buttons, whatever flag the row itself uses.
        const ItemPtr plain = display.GetItemFromPoint(c.point, false);
        EXPECT_EQ(display.GetObjectFromPoint(c.point), plain ? plain->m_object : nullptr);
    }

    EXPECT_RECT(display.GetItemDropdownRect(a), 94, 18, 18, 18);
    EXPECT_RECT(display.GetItemDropdownRect(ItemPtr()), 0, 0, 0, 0);
    EXPECT_TRUE(display.ClickedItemDropdown(a, PointF(94, 18)));
    EXPECT_FALSE(display.ClickedItemDropdown(a, PointF(112, 18)));
    // No item has an empty button rectangle at the origin, and an empty rectangle contains no
    // point, not even its own corner.
    EXPECT_FALSE(display.ClickedItemDropdown(ItemPtr(), PointF(0, 0)));

    // The title editor's area: the tile's width, from 2 above the title,
    // 36 high.
    a->m_titleRect = RectF(13, 104, 94, 14);
    // Width and left edge come from the tile, 10 and 100, not from the narrower title. The top is
    // 104 - 2 = 102, so the area ends at 138, and that line no longer belongs to it.
    EXPECT_RECT(a->GetTitleRectForEditing(), 10, 102, 100, 36);
    EXPECT_TRUE(a->IsPointOnTitle(PointF(10, 102)));
    EXPECT_FALSE(a->IsPointOnTitle(PointF(10, 138)));
    EXPECT_FALSE(a->IsPointOnTitle(PointF(110, 110)));
    // Hit testing is a pure question: it neither repaints nor notifies.
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(DisplaySelection, ProbesReachNineStepsOfAThirdOfATile)
{
    // The first flag picks vertical or horizontal, the second the direction: true goes down or
    // right, false up or left. With tiles 100 wide a step is 33.3, so the start point and nine
    // steps reach 300 away.
    TestDisplay column;
    const ItemPtr near = column.add(cats->GetGalleryObject());
    const ItemPtr far = column.add(pictures->GetGalleryObject());
    // The tenth probe lands 300 below the start.
    near->m_itemRect = RectF(0, 290, 100, 84);
    far->m_itemRect = RectF(200, 334, 100, 84);
    // Probe nine is at y 266.7 and misses, probe ten is at 300 and falls into 290 to 374. From
    // (250, 0) the last probe is at 300, short of 334; starting at 36 it gets to 336.
    EXPECT_EQ(column.GetItemFromPointIncrement(PointF(50, 0), true, true), near);
    EXPECT_FALSE(column.GetItemFromPointIncrement(PointF(250, 0), true, true));
    EXPECT_EQ(column.GetItemFromPointIncrement(PointF(250, 36), true, true), far);
    // Upward, and sideways in both directions.
    EXPECT_EQ(column.GetItemFromPointIncrement(PointF(50, 673), true, false), near);
    EXPECT_FALSE(column.GetItemFromPointIncrement(PointF(50, 675), true, false));
    EXPECT_EQ(column.GetItemFromPointIncrement(PointF(390, 300), false, false), near);
    // The sixth probe is at x 16.7 and hits. With the direction reversed the probes move away from
    // the tile and find nothing.
    EXPECT_EQ(column.GetItemFromPointIncrement(PointF(-150, 340), false, true), near);
    EXPECT_FALSE(column.GetItemFromPointIncrement(PointF(-150, 340), false, false));
    // A hit at the start point itself.
    EXPECT_EQ(column.GetItemFromPointIncrement(PointF(250, 400), true, false), far);
}

TEST_F(DisplaySelection, LaidOutRowsAnswerPointsProbesAndBands)
{
    TestDisplay grid;
    grid.SetDisplayWnd(&host);
    std::vector<ItemPtr> tiles;
    // Two folders together supply the seven tiles, which at three a row makes the rows 0 to 2, 3
    // to 5 and 6. The indices below depend on this count, so it is asserted before they are used.
    for (CGalleryActivity* folder : { stockAnimals, pictures })
        for (unsigned long i = 0; i < folder->GetFiles()->GetCount(); ++i)
            tiles.push_back(grid.add(folder->GetFiles()->GetAt(i)->GetGalleryObject()));
    ASSERT_EQ(tiles.size(), 7u);
    // Three a row from x = 5: 5, 112 and 219 wide 100, rows 5 apart.
    grid.layOut(gc, RectF(0, 60, 350, 1000), 3);
    const RectF first = tiles[0]->m_itemRect;
    const RectF below = tiles[3]->m_itemRect;
    // The columns cover x 5 to 105, 112 to 212 and 219 to 319. The points below are chosen in and
    // between these, so the positions are asserted first.
    ASSERT_EQ(first.X, 5);
    ASSERT_EQ(tiles[1]->m_itemRect.X, 112);
    ASSERT_GT(below.Y, first.Y + first.Height);

    EXPECT_EQ(grid.GetItemFromPoint(PointF(104.9f, first.Y), false), tiles[0]);
    EXPECT_FALSE(grid.GetItemFromPoint(PointF(108, first.Y + 50), false));
    EXPECT_EQ(grid.GetItemFromPoint(PointF(112, first.Y + 50), false), tiles[1]);
    EXPECT_FALSE(grid.GetItemFromPoint(PointF(330, first.Y + 50), false));
    // From the gap under a tile down to the next row; along a row from
    // its empty end back to its last tile.
    EXPECT_EQ(grid.GetItemFromPointIncrement(PointF(50, below.Y - 1), true, true), tiles[3]);
    // One step left of 345 is 311.7, already inside the last column, so tile 5 is found.
    EXPECT_EQ(grid.GetItemFromPointIncrement(PointF(345, below.Y + 10), false, false), tiles[5]);
    // The start is 40 above the first row. The first step ends 6.7 above the tile and the second
    // falls into it.
    EXPECT_EQ(grid.GetItemFromPointIncrement(PointF(50, first.Y - 40), true, true), tiles[0]);

    // A band from the gap between the first two columns down into the
    // second row meets the middle column only; the release keeps what the
    // band last met.
    grid.StartRubberBand(PointF(108, first.Y + 10));
    // No move comes before the release, so the release itself has to carry the band to its end
    // point and select what it meets there.
    grid.EndRubberBand(PointF(150, below.Y + 10));
    EXPECT_FALSE(grid.IsRubberBanding());
    ASSERT_EQ(grid.GetSelection().GetCount(), 2u);
    EXPECT_EQ(grid.GetSelection()[0], tiles[1]);
    EXPECT_EQ(grid.GetSelection()[1], tiles[4]);
    // Selecting by band sends repaints but no selection notices.
    for (const RecordingDisplayWnd::Call& call : host.calls)
        EXPECT_NE(call.name, "ItemSelection");
}

TEST_F(DisplaySelection, EachChangeSendsItsNotifications)
{
    // This file belongs to the team collection and was not added to the view, so a search among
    // the tiles must fail to find it.
    CGalleryObject* unshown = teamAnimals->GetFiles()->GetAt(0)->GetGalleryObject();
    // One action with its starting point and its outcome: the tiles selected beforehand in order,
    // the call, its result, the selection afterwards and the host calls in the notation of
    // calls(). Actions that return nothing report S_OK.
    struct Case {
        const char* what;
        std::vector<ItemPtr> before;
        std::function<HRESULT()> run;
        HRESULT result;
        const char* after;
        const char* notices;
    };
    const std::vector<Case> cases = {
        { "exclusive extend on a selected tile keeps the selection", { a, b },
            [&] {
                // The flags are exclusive, then extend. With both set, a tile that is already
                // selected protects the whole selection, and nothing is sent.
                display.SelectionChange(b, true, true);
                return S_OK;
            },
            S_OK, "ab", "" },
        { "exclusive extend on another tile replaces it", { a, b },
            [&] {
                // The old selection is cleared with repaints alone; a notice goes out for the tile
                // that is newly selected and for no other.
                display.SelectionChange(c, true, true);
                return S_OK;
            },
            S_OK, "c", "~a ~b ~c !c" },
        { "exclusive on a selected tile leaves it alone selected", { a, b },
            [&] {
                // Tile a is repainted twice because it is first cleared together with b and then
                // selected again. This is the price of clearing without an exception for the
                // clicked tile.
                display.SelectionChange(a, true, false);
                return S_OK;
            },
            S_OK, "a", "~a ~b ~a !a" },
        { "extend adds", { a },
            [&] {
                display.SelectionChange(c, false, true);
                return S_OK;
            },
            S_OK, "ac", "~c !c" },
        { "extend on a selected tile does nothing", { a },
            [&] {
                display.SelectionChange(a, false, true);
                return S_OK;
            },
            S_OK, "a", "" },
        { "neither flag selects", { a },
            [&] {
                display.SelectionChange(c, false, false);
                return S_OK;
            },
            S_OK, "ac", "~c !c" },
        { "neither flag toggles off", { a, b },
            [&] {
                // Without flags the call is a toggle. Unlike clearing the selection, taking a
                // single tile out this way does send a notice.
                display.SelectionChange(a, false, false);
                return S_OK;
            },
            S_OK, "b", "~a !a" },
        { "no item", { a },
            [&] {
                // A missing item is turned away before the exclusive flag acts, so the selection
                // survives.
                display.SelectionChange(ItemPtr(), true, false);
                return S_OK;
            },
            S_OK, "a", "" },
        { "SelectObject not exclusive on a selected tile", { a, b },
            [&] { return display.SelectObject(a->m_object, false); }, S_OK, "b", "~a !a" },
        { "SelectObject exclusive", { a, b }, [&] { return display.SelectObject(c->m_object, true); }, S_OK,
            "c", "~a ~b ~c !c" },
        { "SelectObject of an object not shown", { a }, [&] { return display.SelectObject(unshown, true); },
            E_FAIL, "a", "" },
        { "SelectObject of no object", { a }, [&] { return display.SelectObject(nullptr, true); }, E_FAIL,
            "a", "" },
        { "SelectObjects with nothing shown", { a },
            [&] {
                // The selection is cleared before the objects are looked up, so it is lost even
                // when nothing is found. SelectObject behaves the other way round and leaves the
                // selection alone when it fails.
                CAtlArray<CGalleryObject*> objects;
                objects.Add(unshown);
                return display.SelectObjects(objects);
            },
            E_FAIL, "", "~a" },
        { "SelectObjects of none", { b },
            [&] {
                CAtlArray<CGalleryObject*> objects;
                return display.SelectObjects(objects);
            },
            E_FAIL, "", "~b" },
        { "SelectObjects in order, one named twice, one not shown", { b },
            [&] {
                CAtlArray<CGalleryObject*> objects;
                // The second mention of c changes nothing, and the unknown object is passed over.
                // One object found is enough for S_OK.
                for (CGalleryObject* object : { c->m_object, unshown, a->m_object, c->m_object })
                    objects.Add(object);
                return display.SelectObjects(objects);
            },
            S_OK, "ca", "~b ~c !c ~a !a" },
        { "SelectItem and DeselectItem", { b },
            [&] {
                // The second call for the same tile, the call for c, which was not selected, and
                // the calls without an item leave no trace. Two changes remain, each with its
                // repaint and notice.
                display.SelectItem(a);
                display.SelectItem(a);
                display.DeselectItem(c);
                display.DeselectItem(b);
                display.DeselectItem(b);
                display.SelectItem(ItemPtr());
                display.DeselectItem(ItemPtr());
                return S_OK;
            },
            S_OK, "a", "~a !a ~b !b" },
        { "SelectAll in list order, silently", { c },
            [&] {
                // Although c was selected first, it ends up in its list position and is repainted
                // like the others.
                display.SelectAll();
                return S_OK;
            },
            S_OK, "abcd", "~a ~b ~c ~d" },
        { "DeselectAll in selection order, silently", { c, a },
            [&] {
                display.DeselectAll();
                return S_OK;
            },
            S_OK, "", "~c ~a" },
        { "SetFocus twice repaints the selection once", { b, a },
            [&] {
                // The second call finds the focus unchanged and sends nothing. The row needs a
                // view without focus at the start and leaves it focused for the row that follows.
                display.SetFocus(true);
                display.SetFocus(true);
                return display.HasFocus() ? S_OK : E_FAIL;
            },
            S_OK, "ba", "~b ~a" },
        // Focus carries over from the row before.
        { "losing focus repaints the selection", { a },
            [&] {
                display.SetFocus(false);
                return S_OK;
            },
            S_OK, "a", "~a" },
        { "SetFocus to the focus it has", { a },
            [&] {
                display.SetFocus(false);
                return S_OK;
            },
            S_OK, "a", "" },
        { "rectangle marks what it meets", { b },
            // Meets c and d; touches a's bottom edge only.
            [&] {
                // The band of x 50 to 70 and y 140 to 190 keeps b as the first entry and adds c
                // and d after it. Rectangle selection sends no notices.
                display.SetSelectionInRect(RectF(50, 140, 20, 50), true);
                return S_OK;
            },
            S_OK, "bcd", "~c ~d" },
        { "rectangle unmarks", { a, c, b },
            [&] {
                // The rectangle ends at x 112, before b begins at 117, and at y 150, which is 5
                // into c. So a and c lose their marks.
                display.SetSelectionInRect(RectF(0, 0, 112, 150), false);
                return S_OK;
            },
            S_OK, "b", "~a ~c" },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Each row starts from a cleared selection. The host's record is emptied after the
        // starting tiles are selected, so that the preparation does not count as part of the row's
        // calls.
        display.DeselectAll();
        for (const ItemPtr& item : row.before)
            display.select(item);
        host.calls.clear();
        EXPECT_EQ(row.run(), row.result);
        EXPECT_EQ(selection(), row.after);
        EXPECT_EQ(calls(), row.notices);
    }

    // The host reads the selection in the order selected, into an array
    // emptied first; links are never reported.
    display.DeselectAll();
    display.SelectionChange(c, false, true);
    display.SelectionChange(a, false, true);
    CAtlArray<CGalleryObject*> out;
    // A foreign entry is put in first; a count of 2 afterwards proves that the array was emptied
    // and not appended to.
    out.Add(unshown);
    display.GetSelectedObjects(out);
    ASSERT_EQ(out.GetCount(), 2u);
    EXPECT_EQ(out[0], c->m_object);
    EXPECT_EQ(out[1], a->m_object);
    CAtlArray<boost::shared_ptr<CHyperlinkData>> links;
    links.Add(boost::shared_ptr<CHyperlinkData>());
    display.GetHyperlinks(links);
    EXPECT_EQ(links.GetCount(), 0u);
}

TEST_F(DisplaySelection, RubberBandSelectsWhatItMeetsAndUnmarksWhatItLeaves)
{
    // b was selected before the drag and lies on the band's path; c was
    // selected and the band never reaches it.
    display.select(b);
    display.select(c);
    EXPECT_FALSE(display.IsRubberBanding());
    display.StartRubberBand(PointF(250, 60));
    EXPECT_TRUE(display.IsRubberBanding());
    EXPECT_RECT(display.GetRubberBandRect(), 0, 0, 0, 0);

    // A line of no height selects nothing and repaints nothing.
    display.MoveRubberBand(PointF(200, 60));
    EXPECT_EQ(selection(), "bc");
    EXPECT_EQ(calls(), "");

    // Leftward and down: the band is normalised and meets a and b.
    display.MoveRubberBand(PointF(100, 80));
    // The start at x 250 and the pointer at x 100 are put in order, so the rectangle has its
    // corner at (100, 60) and a positive size. It reaches 10 into a and covers b from 117 on. As b
    // is already in the list it keeps its place, and a goes to the end.
    EXPECT_RECT(display.GetRubberBandRect(), 100, 60, 150, 20);
    EXPECT_EQ(selection(), "bca");
    EXPECT_EQ(calls(), "~a ~b ~(100.000000, 60.000000, 150.000000, 20.000000)");

    // Back to b alone: a and b are unmarked first, b marked again.
    host.calls.clear();
    display.MoveRubberBand(PointF(200, 30));
    // The new band covers x 200 to 250 and y 30 to 60. Since b was unmarked and marked again, it
    // now stands behind c. The old band area is repainted as well as the new one, so that no trace
    // of the old frame stays.
    EXPECT_EQ(selection(), "cb");
    EXPECT_EQ(calls(),
        "~a ~b ~(100.000000, 60.000000, 150.000000, 20.000000) ~b ~(200.000000, 30.000000, 50.000000, "
        "30.000000)");

    // Out of every tile: b, selected before the drag, ends unselected.
    host.calls.clear();
    display.EndRubberBand(PointF(240, 70));
    // The band has shrunk to x 240 to 250, right of b, which ends at 217. Only tiles that the band
    // has met are unmarked, so c keeps its place.
    EXPECT_EQ(selection(), "c");
    EXPECT_FALSE(display.IsRubberBanding());
    EXPECT_RECT(display.GetRubberBandRect(), 0, 0, 0, 0);
    for (const RecordingDisplayWnd::Call& call : host.calls)
        EXPECT_EQ(call.name, "Invalidate");
}

TEST_F(DisplaySelection, TypeAheadByFirstLetterOrSortKey)
{
    CGalleryFile* untitled = pictures->GetFiles()->GetAt(2);
    CGalleryObject* bare = nullptr;
    ASSERT_EQ(CGalleryObject::CreateInstance(&bare), S_OK);
    // The items are built directly and put into no view, because matching a letter needs just the
    // item and its object.
    const CGalleryDisplay::CItemData lion(stockAnimals->GetFiles()->GetAt(1)->GetGalleryObject());
    const CGalleryDisplay::CItemData noTitle(untitled->GetGalleryObject());
    const CGalleryDisplay::CItemData noMetadata(bare);
    const CGalleryDisplay::CItemData noObject(nullptr);
    struct Case {
        const CGalleryDisplay::CItemData* item;
        const wchar_t* letter;
        bool matches;
    };
    // The match ignores case and takes exactly one letter: "Li" fails although the title begins
    // with it. A space finds items that have no title, whether the title, the metadata or the
    // whole object is missing.
    const Case before[] = {
        { &lion, L"L", true },
        { &lion, L"l", true },
        { &lion, L"i", false },
        { &lion, L"Li", false },
        { &lion, L"", false },
        { &lion, L" ", false },
        { &noTitle, L" ", true },
        { &noTitle, L"z", false },
        { &noTitle, L"", false },
        { &noMetadata, L" ", true },
        { &noMetadata, L"a", false },
        { &noObject, L" ", true },
        { &noObject, L"a", false },
    };
    for (const Case& c : before) {
        SCOPED_TRACE(QString::fromWCharArray(c.letter).toStdString());
        EXPECT_EQ(c.item->LabelStartsWithLetter(CAtlString(c.letter)), c.matches);
    }
    // The sort key stands in for a missing title; an empty one matches
    // nothing.
    untitled->GetMetadata()->SetSortOverride(L"Zucchini");
    EXPECT_TRUE(noTitle.LabelStartsWithLetter(CAtlString(L"z")));
    // The title is still missing, so the space goes on matching although the sort key now answers
    // to its own first letter too.
    EXPECT_TRUE(noTitle.LabelStartsWithLetter(CAtlString(L" ")));
    EXPECT_FALSE(noTitle.LabelStartsWithLetter(CAtlString(L"u")));
    untitled->GetMetadata()->SetSortOverride(L"");
    EXPECT_FALSE(noTitle.LabelStartsWithLetter(CAtlString(L"z")));
    CGalleryObject::DeleteInstance(&bare);
}

// Bad input: a view without a host, tiles of no size, objects and items
// the view does not show.
TEST_F(DisplaySelection, WithoutAHostAndWithStrangersNothingBreaks)
{
    // No window is set here, so each call below that would repaint or notify has nobody to tell.
    TestDisplay lonely;
    const ItemPtr only = lonely.add(cats->GetGalleryObject());
    only->m_itemRect = RectF(5, 5, 0, 0);
    EXPECT_FALSE(lonely.GetItemFromPoint(PointF(5, 5), false));
    // The drop-down button of a tile of no size still has its size.
    EXPECT_EQ(lonely.GetItemFromPoint(PointF(5, 5), true), only);
    lonely.SelectionChange(only, true, false);
    lonely.SetFocus(true);
    lonely.StartRubberBand(PointF(0, 0));
    lonely.MoveRubberBand(PointF(10, 10));
    lonely.EndRubberBand(PointF(20, 20));
    // The tile was selected by the SelectionChange call and is still selected after the band has
    // been drawn and released.
    EXPECT_TRUE(only->m_selected);
    lonely.SelectAll();
    lonely.DeselectAll();
    EXPECT_EQ(lonely.GetSelection().GetCount(), 0u);

    // An item that is not in the view can be selected only through the
    // calls that name it; the view's own scans never find it.
    const ItemPtr stranger = boost::make_shared<CGalleryDisplay::CItemData>(pictures->GetGalleryObject());
    display.SelectionChange(stranger, true, false);
    EXPECT_EQ(display.GetSelection().GetCount(), 1u);
    // The stranger is selected at this moment, yet its object is not found, because the lookup
    // goes through the view's tiles and not through the selection.
    EXPECT_EQ(display.SelectObject(pictures->GetGalleryObject(), true), E_FAIL);
    // Clearing follows the selection list, so it also takes the mark off an item that the view
    // does not hold.
    display.DeselectAll();
    EXPECT_FALSE(stranger->m_selected);
}

} // namespace
