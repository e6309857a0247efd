/*
 * Checks where a browse view puts headings, tiles and the search link, what it paints and in what
 * order it hands out its items. A test adds files or folders to the fixture's lists, then calls
 * fill, which gives them to the view, and layOut, which sets the rectangles and returns the
 * content height. Item indexes follow the lists, folders before files, while positions and
 * enumeration follow the headings, so the two orders often differ. Painting goes to a recording
 * device whose records are then compared.
 */
#include "BrowseDisplayFixture.h"
#include "CGalleryHooks.h"
#include "CHyperlinkData.h"
#include "IGalleryBrowseDisplay.h"
#include "RecordingPaintDevice.h"

#include <QStringList>

namespace {

using namespace browsetest;

using R = CGalleryDisplayResources;
using mosaiq::test::PaintRecord;
using mosaiq::test::RecordingPaintDevice;

class BrowseLayout : public BrowseDisplayFixture { };

// Where the running y stood when a heading bar was placed.
float barTop(const CategoryPtr& heading)
{
    // Takes the margin off again, so the tests can add up gaps without knowing how large it is.
    return heading->m_rect.Y - R::CategoryMargin.Top;
}

TEST_F(BrowseLayout, EightHeadingsInTheirOrder)
{
    makeView(L"headings", {});
    const wchar_t* expected[]
        = { L"Related Folders", L"Pictures", L"Interactive and Multimedia", L"3D Objects",
              L"Lesson Activities", L"Scrivlet Files and Pages", L"Websites", L"Backgrounds and Themes" };
    // The type numbers do not follow the display order, so a type cannot serve as an index;
    // GetCategoryIndex translates it.
    const int types[] = { 1, 2, 3, 9, 5, 4, 6, 8 };
    ASSERT_EQ(view->GetCategories().GetCount(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(view->GetCategories()[i]->m_title, CAtlString(expected[i]));
        EXPECT_EQ(int(view->GetCategories()[i]->m_type), types[i]);
    }
    // A type without a heading gives -1, so check the answer before using it as an array index.
    EXPECT_EQ(view->GetCategoryIndex(CGalleryFormatInfo::eGalleryFormatInfoCategoryNone), -1);
}

TEST_F(BrowseLayout, TilesPerRowMustFitStrictlyInside)
{
    // The available width is the view's less 5 on each side: 314 holds two
    // tiles (three need exactly 314), 315 holds three.
    const struct {
        // Three tiles at a step of 107 end at 2 * 107 + 100 = 314, and that must be less than the
        // room available. At 324 the third tile therefore wraps to X 5, and at 325 it stays in the
        // first row at 219.
        float width;
        float thirdX;
    } cases[] = { { 324, 5 }, { 325, 5 + 2 * 107 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        makeView(L"per-row", { Interactive });
        for (unsigned long i = 0; i < 3; ++i)
            fileList->Add(stockAnimals->GetFiles()->GetAt(i));
        fill();
        layOut(c.width);
        EXPECT_EQ(at(2)->m_itemRect.X, c.thirdX);
        // Same row exactly when the third tile is not back at the left edge.
        EXPECT_EQ(at(2)->m_itemRect.Y == at(0)->m_itemRect.Y, c.thirdX != 5);
        // The list outlives the view of this case; without clearing it the next case would show
        // six files.
        fileList->RemoveAll();
    }
}

TEST_F(BrowseLayout, RowsAndGapsUnderHeadings)
{
    // One folder, two pictures (a full row) and three other files (a full
    // row and one tile), two tiles a row.
    makeView(L"gaps", { Folders, Pictures, Interactive });
    folderList->Add(cats);
    fileList->Add(picture(pictures, L"p1", L"One"));
    fileList->Add(picture(pictures, L"p2", L"Two"));
    for (unsigned long i = 0; i < 3; ++i)
        fileList->Add(stockAnimals->GetFiles()->GetAt(i));
    fill();
    EXPECT_EQ(view->GetSubtitle(), CAtlString(L"6 items"));
    const float height = layOut(324);

    // By index, 0 is the folder, 1 and 2 the pictures, and 3 to 5 the other files.
    const CategoryPtr folders = heading(Folders), pics = heading(Pictures), other = heading(Interactive);
    EXPECT_EQ(folders->m_count, 1);
    EXPECT_EQ(pics->m_count, 2);
    EXPECT_EQ(other->m_count, 3);
    EXPECT_EQ(barTop(folders), view->GetHeaderHeight());
    // Tiles start 7 below a bar's 23 rows.
    EXPECT_EQ(at(0)->m_itemRect.Y, barTop(folders) + 23 + 7);
    EXPECT_EQ(at(0)->m_itemRect.X, 5);
    // An unfinished row: 2 to the next bar.
    EXPECT_EQ(barTop(pics), at(0)->m_itemRect.Y + at(0)->m_itemRect.Height + 2);
    // A full row: 5 + 2.
    const float picturesRow = std::max(at(1)->m_itemRect.Height, at(2)->m_itemRect.Height);
    EXPECT_EQ(at(2)->m_itemRect.Y, at(1)->m_itemRect.Y);
    EXPECT_EQ(at(2)->m_itemRect.X, 5 + 107);
    EXPECT_EQ(barTop(other), at(1)->m_itemRect.Y + picturesRow + 7);
    // Second row of a heading: 5 below the first.
    const float firstRow = std::max(at(3)->m_itemRect.Height, at(4)->m_itemRect.Height);
    EXPECT_EQ(at(5)->m_itemRect.Y, at(3)->m_itemRect.Y + firstRow + 5);
    // Tile 5 stands alone in an unfinished row, so the content ends 2 below it, just as a
    // following bar would start there.
    EXPECT_EQ(height, at(5)->m_itemRect.Y + at(5)->m_itemRect.Height + 2);
    // The other headings take no space and get no bar.
    for (size_t i = 3; i < 8; ++i)
        EXPECT_EQ(view->GetCategories()[i]->m_rect.Height, 0);
}

TEST_F(BrowseLayout, SubtitleCountsItems)
{
    makeView(L"counts", {});
    fill();
    EXPECT_EQ(view->GetSubtitle(), CAtlString(L"0 items"));
    // A file added straight to the view changes the count at once, without another fill.
    view->AddGalleryFile(stockAnimals->GetFiles()->GetAt(0));
    EXPECT_EQ(view->GetSubtitle(), CAtlString(L"1 item"));
    fileList->Add(stockAnimals->GetFiles()->GetAt(0));
    folderList->Add(cats);
    folderList->Add(pictures);
    fill();
    // Two folders and one file. The file added directly before is not counted again, because fill
    // starts over from the lists.
    EXPECT_EQ(view->GetSubtitle(), CAtlString(L"3 items"));
    // Folders come first, then files.
    EXPECT_EQ(at(0)->m_object, cats->GetGalleryObject());
    EXPECT_EQ(at(1)->m_object, pictures->GetGalleryObject());
    EXPECT_EQ(at(2)->m_object, stockAnimals->GetFiles()->GetAt(0)->GetGalleryObject());
    // An empty folder has no headings.
    folderList->RemoveAll();
    fileList->RemoveAll();
    fill();
    const float height = layOut(400);
    // With no items and no link, the content is just the header.
    EXPECT_EQ(height, view->GetHeaderHeight());
}

TEST_F(BrowseLayout, CollapsedHeadingsAreRememberedOnlyForAddedTitles)
{
    const CAtlString remembered(L"remembered"), forgotten(L"forgotten");
    // The collapsed state is kept by title outside any view, so it lasts from one view to the
    // next. A test needs a title of its own, or it would meet the state left by another.
    CGalleryBrowseDisplay::AddTitle(remembered);
    EXPECT_TRUE(CGalleryBrowseDisplay::SetCollapsed(remembered, Pictures, false));
    // A title that was never added is refused and nothing is stored for it.
    EXPECT_FALSE(CGalleryBrowseDisplay::SetCollapsed(forgotten, Pictures, false));
    // Adding again keeps what was stored.
    CGalleryBrowseDisplay::AddTitle(remembered);

    CGalleryBrowseDisplay known(remembered, boost::shared_ptr<GXBitmap>());
    CGalleryBrowseDisplay unknown(forgotten, boost::shared_ptr<GXBitmap>());
    for (size_t i = 0; i < 8; ++i) {
        // Only the heading opened above differs; collapsed is the state a heading starts with.
        EXPECT_EQ(known.GetCategories()[i]->m_collapsed, known.GetCategories()[i]->m_type != Pictures);
        EXPECT_TRUE(unknown.GetCategories()[i]->m_collapsed);
    }
    // Titles are compared exactly.
    EXPECT_TRUE(CGalleryBrowseDisplay::GetCollapsed(CAtlString(L"Remembered"), Pictures));
}

TEST_F(BrowseLayout, CollapsedTilesAreParkedOutsideAndNeitherPaintedNorHit)
{
    makeView(L"parked", { Interactive });
    fileList->Add(picture(pictures, L"p1", L"One"));
    fileList->Add(stockAnimals->GetFiles()->GetAt(0));
    fill();
    layOut(400);
    // Pictures was not named in makeView, so the first file is under a collapsed heading and the
    // second under an open one.
    const ItemPtr hidden = at(0), shown = at(1);
    EXPECT_EQ(hidden->m_itemRect.X, -1000);
    EXPECT_EQ(hidden->m_itemRect.Y, -1000);
    // The collapsed bar still takes its 23 rows; the next starts right after.
    EXPECT_EQ(barTop(heading(Interactive)), barTop(heading(Pictures)) + 23);
    EXPECT_FALSE(view->GetFirstVisibleItem() != shown);

    RecordingPaintDevice device(QSize(400, 600));
    {
        boost::shared_ptr<GXGraphicsContext> drawing(new GXGraphicsContext(&device));
        // The clip reaches from -2000 to 2000 and so includes the parking place at -1000. A
        // missing title is therefore due to the collapsed heading and not to clipping.
        view->OnPaint(drawing, RectF(-2000, -2000, 4000, 4000));
    }
    int titles = 0;
    for (const PaintRecord& r : device.engine().records()) {
        titles += r.kind == PaintRecord::Text && r.text.contains("One");
    }
    EXPECT_EQ(titles, 0);
    // Select all skips it too, and unselects it, without a notification.
    view->SelectionChange(hidden, true, false);
    host.calls.clear();
    view->SelectAll();
    ASSERT_EQ(view->GetSelection().GetCount(), 1u);
    EXPECT_EQ(view->GetSelection()[0], shown);
    EXPECT_FALSE(hidden->m_selected);
    EXPECT_TRUE(shown->m_selected);
    for (const RecordingDisplayWnd::Call& call : host.calls)
        EXPECT_EQ(call.name, "Invalidate");
}

// The fills and outlines of a paint, as "fill AARRGGBB (x,y,w,h)" and
// "outline ...".
QStringList rectangles(const RecordingPaintDevice& device)
{
    QStringList out;
    for (const PaintRecord& r : device.engine().records()) {
        // Text and other kinds of records are passed over, so only rectangles take part in the
        // comparison, in painting order.
        if (r.kind != PaintRecord::Rects)
            continue;
        for (const QRectF& each : r.rects) {
            const QString box
                = QString("(%1,%2,%3,%4)").arg(each.x()).arg(each.y()).arg(each.width()).arg(each.height());
            // Any brush makes it a fill, even if a pen is set too. The hexadecimal number has no
            // padding, so the eight digits need an alpha of at least 10; the colours used here
            // have FF and 3C.
            if (r.brush.style() != Qt::NoBrush)
                out << "fill " + QString::number(r.brush.color().rgba(), 16).toUpper() + " " + box;
            else
                out << "outline " + QString::number(r.pen.color().rgba(), 16).toUpper()
                        + (r.pen.style() == Qt::DotLine ? " dotted " : " ") + box;
        }
    }
    return out;
}

TEST_F(BrowseLayout, PaintStartsWithTheBackgroundAndEndsWithTheBand)
{
    // Fixed colours, so that the expected strings can name them.
    resources->BackgroundColor = Color(0xFFF0F0F0);
    resources->FocusColor = Color(0xFF4E89E6);
    resources->NoFocusColor = Color(0xFFC4C4C4);
    makeView(L"band", {});
    fill();
    layOut(400);
    const float below = view->GetHeaderHeight() + 50;
    const RectF clip(0, below, 400, 300);
    // A band of 3 is too small to be painted. One of 4 gets an outline with a width of 4 - 1 = 3
    // and, one further in, a fill with a width of 1. The fill is the outline's colour with an
    // alpha of 3C, and the focus decides which colour that is.
    const struct {
        float size;
        bool focus;
        QStringList band;
    } cases[] = {
        { 3, true, {} },
        { 4, true, { "fill 3C4E89E6 (11,111,1,1)", "outline FF4E89E6 dotted (10,110,3,3)" } },
        { 4, false, { "fill 3CC4C4C4 (11,111,1,1)", "outline FFC4C4C4 dotted (10,110,3,3)" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        view->SetFocus(c.focus);
        // The band lies 110 below the header, inside the clip, which begins 50 below it.
        view->StartRubberBand(PointF(10, 110 + view->GetHeaderHeight()));
        view->MoveRubberBand(PointF(10 + c.size, 110 + c.size + view->GetHeaderHeight()));
        RecordingPaintDevice device(QSize(400, 800));
        {
            boost::shared_ptr<GXGraphicsContext> drawing(new GXGraphicsContext(&device));
            view->OnPaint(drawing, clip);
        }
        QStringList expected = { QString("fill FFF0F0F0 (0,%1,400,300)").arg(below) };
        // The table is written as if the header had no height; the real one is added to both Y
        // values here. The copy is needed because replace changes the string.
        for (QString each : c.band)
            expected << each.replace("11,111", QString("11,%1").arg(111 + view->GetHeaderHeight()))
                            .replace("10,110", QString("10,%1").arg(110 + view->GetHeaderHeight()));
        // Compares the whole list, so an extra rectangle or another order fails too.
        EXPECT_EQ(rectangles(device), expected);
        // Ends the band, so that the next case starts without one.
        view->EndRubberBand(PointF(10, 110));
    }
}

TEST_F(BrowseLayout, SearchLinkTakesSpaceOnlyWithText)
{
    makeView(L"link", {});
    view->ShowSearchLink(L"");
    fill();
    EXPECT_FALSE(view->GetSearchLink());
    const float bare = layOut(400);
    EXPECT_EQ(bare, view->GetHeaderHeight()) << "an empty search text reserves no space";

    view->ShowSearchLink(L"big cats");
    fill();
    ASSERT_TRUE(view->GetSearchLink());
    EXPECT_EQ(view->GetSearchLink()->GetText(), CAtlString(L"Search online at Orvan Exchange"));
    // The search text goes into the address percent-encoded, so the space becomes %20.
    EXPECT_NE(view->GetSearchLink()->GetLink().Find(L"big%20cats"), -1);
    const float height = layOut(400);
    const RectF placed = view->GetSearchLink()->GetRect();
    EXPECT_EQ(placed.X, 11);
    EXPECT_EQ(placed.Y, view->GetHeaderHeight() + 11);
    // The link has 11 above it and 11 below it; without text both fall away together with the
    // link.
    EXPECT_EQ(height, placed.Y + placed.Height + 11);
}

TEST_F(BrowseLayout, RightToLeftSearchLinkEndsElevenFromTheRightEdgeAndCanBeClicked)
{
    // An icon of known size lets the test tell that the link's width covers more than the icon and
    // its gap of 3.
    resources->OnlineTreeIcon = boost::make_shared<GXBitmap>(16, 16);
    makeView(L"link rtl", {});
    view->ShowSearchLink(L"big cats");
    view->SetUIRightToLeft(true);
    fill();
    // The link is measured from the right here, so its end moves with the view: 389 for 400, and
    // 629 for 640.
    for (const float width : { 400.0f, 640.0f }) {
        SCOPED_TRACE(width);
        layOut(width);
        const RectF placed = view->GetSearchLink()->GetRect();
        EXPECT_GT(placed.Width, 16 + 3) << "icon and text";
        EXPECT_GE(placed.X, 0);
        EXPECT_FLOAT_EQ(placed.GetRight(), width - 11);
        // Its text can be clicked.
        const PointF onText(placed.X + 2, placed.Y + placed.Height / 2);
        EXPECT_EQ(view->GetHyperlinkFromPoint(onText), view->GetSearchLink());
    }
}

TEST_F(BrowseLayout, EnumItemsWalksHeadingsAndStopsAtTheFirstAnswer)
{
    makeView(L"enum", {});
    fileList->Add(stockAnimals->GetFiles()->GetAt(0));
    fileList->Add(picture(pictures, L"p1", L"One"));
    fileList->Add(stockAnimals->GetFiles()->GetAt(1));
    folderList->Add(cats);
    fill();

    struct Walk {
        std::vector<CGalleryObject*> seen;
        // More than the four items, so the first walk runs to its end.
        size_t stopAt = 100;
    } walk;
    auto callback = [](unsigned long context, CGalleryObject* object) -> int {
        Walk* w = reinterpret_cast<Walk*>(context);
        w->seen.push_back(object);
        // Zero goes on. Any other number stops the walk and becomes the result of EnumItems, so 7
        // has no meaning beyond being recognizable.
        return w->seen.size() == w->stopAt ? 7 : 0;
    };
    // Collapsed headings included, heading by heading.
    EXPECT_EQ(view->EnumItems(reinterpret_cast<unsigned long>(&walk), callback), 0);
    // Fill order is cats, animal, picture, animal. Pictures comes before Interactive, so index 2
    // is seen before 1, and within a heading the fill order stays.
    const std::vector<CGalleryObject*> order
        = { cats->GetGalleryObject(), at(2)->m_object, at(1)->m_object, at(3)->m_object };
    EXPECT_EQ(walk.seen, order);

    walk.seen.clear();
    walk.stopAt = 2;
    EXPECT_EQ(view->EnumItems(reinterpret_cast<unsigned long>(&walk), callback), 7);
    // Stopped at the second item; the other two were not visited.
    EXPECT_EQ(walk.seen.size(), 2u);
}

TEST_F(BrowseLayout, RegisteredAsTheStoresBrowseLayout)
{
    const auto make = CGalleryHooks::GetBrowse().browseDisplay;
    ASSERT_TRUE(make);
    const boost::shared_ptr<IGalleryBrowseDisplay> layout = make(CAtlString(L"Untitled"));
    ASSERT_TRUE(layout);
    fileList->Add(stockAnimals->GetFiles()->GetAt(0));
    fileList->Add(picture(pictures, L"p1", L"One"));
    // No folder list is given, and no layout is run either: enumeration needs only the items.
    layout->SetDisplayInfo(nullptr, fileList);
    std::vector<CGalleryObject*> seen;
    layout->EnumItems(
        reinterpret_cast<unsigned long>(&seen), [](unsigned long context, CGalleryObject* object) {
            reinterpret_cast<std::vector<CGalleryObject*>*>(context)->push_back(object);
            return 0;
        });
    // The picture was added second but comes first, as its heading does.
    const std::vector<CGalleryObject*> order
        = { fileList->GetAt(1)->GetGalleryObject(), fileList->GetAt(0)->GetGalleryObject() };
    EXPECT_EQ(seen, order);
}

TEST_F(BrowseLayout, BadInputLaysOutAndPaintsWithoutHarm)
{
    // No fonts set, an untitled item, a view of no size.
    delete resources->TextFont;
    delete resources->HeadingFont;
    delete resources->LinkFont;
    // Set to null after the delete, so that no later use or second delete meets the old pointers.
    resources->TextFont = resources->HeadingFont = resources->LinkFont = nullptr;
    makeView(L"bad", { Interactive });
    view->ShowSearchLink(L"x");
    fileList->Add(pictures->GetFiles()->GetAt(2));
    fill();
    // The room is negative for the first two widths, and for the last one a number of tiles per
    // row would not fit an int. X stays 5 in each case, so a row holds at least one tile.
    for (float width : { 0.0f, -50.0f, 1.0e30f }) {
        SizeF size;
        view->LayoutItems(gc, RectF(0, 0, width, 0), size);
        EXPECT_GE(size.Height, 0);
        EXPECT_EQ(at(0)->m_itemRect.X, 5);
        view->OnPaint(gc, RectF(0, 0, 10, 10));
    }
    // A null context must be accepted and paint nothing.
    view->OnPaint(boost::shared_ptr<GXGraphicsContext>(), RectF(0, 0, 10, 10));
}

} // namespace
