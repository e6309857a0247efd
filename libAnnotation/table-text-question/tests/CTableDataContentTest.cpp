// Contents of table cells: setting, dropping, replacing, rewrapping, the
// row height wanted by text, editing, and the calls passed on to active
// contents.

#include "CTableData.h"

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CHorizontalSeperator.h"
#include "CTableCell.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "CVerticalSeperator.h"
#include "IAnnotation4List.h"
#include "IRedrawAdvise.h"
#include "TableContentProbes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Text height the table wants for a text content: control height plus
// half the cached font size.
float CTableDataContentTestNeed(IAnnotation4Base* text)
{
    // GetProperty leaves a raw pointer in the record, and whoever asked for it has to delete it.
    // The unique_ptr takes it over here, so it is freed after the sum in the return is worked out.
    CTextPropertiesPtr record;
    EXPECT_EQ(S_OK, text->GetProperty(&record));
    std::unique_ptr<CTextProperties> owned(record.m_pTextProperties);
    return owned->GetControlHeight() + 0.5f * owned->m_CachedFont.m_Size;
}

// Stands in for the receiver of redraw requests and drops them. The tests need just its address,
// to check which receiver a content was registered with.
class CTableDataContentTestAdvise : public IRedrawAdvise {
public:
    void RequestRedraw(unsigned int) override { }
    void RequestRedraw(tagRECT) override { }
};

// Hands out the address of a static int as an opaque window handle. It is the same on every call,
// so a test can compare it with the handle a probe was hooked to. It must not be dereferenced, as
// there is no such object behind it.
IAppWindowInformation* CTableDataContentTestWindow()
{
    static int window;
    return reinterpret_cast<IAppWindowInformation*>(&window);
}

const wchar_t kCTableDataContentTestLong[]
    = L"Many words that cannot fit on one line of a narrow cell so that the text wraps onto several lines";

} // namespace

TEST(CTableDataContentTest, DroppedTextTallerThanItsCellMovesTheRowsBelow)
{
    // The arguments are width, height, rows and columns, and cells are numbered row by row. This
    // table has 100 x 30 cells: 0 and 1 on top, 2 and 3 below.
    CTableData table(nullptr, 200, 60, 2, 2);
    CComPtr<IAnnotation4Base> below = TableProbeBox(ANNOTATION_RASTERIMAGE, 9);
    below->put_RawPosition(RectF(0, 0, 10, 10));
    table.GetCell(2)->SetContent(below);
    // Lays the picture out in its cell first, so that the later shift is measured from a settled
    // position.
    table.GetCell(2)->AdjustContentPosition();
    float left, top, right, bottom;
    below->get_RawPosition(&left, &top, &right, &bottom);
    // Kept apart because the same four variables are read into again after the drop.
    const float belowTop = top;

    CAnnotationArray objects;
    objects.Add(TableProbeText(kCTableDataContentTestLong, 12, 5));
    CAtlArray<CTableDropUndo> undo;
    CAtlArray<int> changed;
    // The point (10, 10) lies in cell 0, so the drop goes there by hit test rather than by index.
    table.DropAnnotations(PointF(10, 10), objects, undo, &changed, nullptr, nullptr);

    ASSERT_EQ(1u, changed.GetCount());
    EXPECT_EQ(0, changed[0]);
    ASSERT_EQ(1u, undo.GetCount());
    EXPECT_EQ(0, undo[0].m_Cell);
    // The cell was empty, which the undo record shows as an old id of -1.
    EXPECT_EQ(-1, undo[0].m_OldContentId);
    EXPECT_EQ(5, undo[0].m_NewContentId);
    EXPECT_TRUE(undo[0].m_IsText);
    EXPECT_EQ(objects[0].p, table.GetCell(0)->GetContent());

    const float need = CTableDataContentTestNeed(objects[0]);
    // The rest only means something if the row really has to grow beyond its 30. With a need of
    // 80, for instance, grown is 50, the second row starts at 80 and the table ends up 110 tall.
    ASSERT_GT(need, 30.0f);
    const float grown = need - 30;
    EXPECT_FLOAT_EQ(need, table.GetCellRect(0).Height);
    // Cell 1 is empty but shares its row lines with cell 0, so it grows by the same amount.
    EXPECT_FLOAT_EQ(need, table.GetCellRect(1).Height);
    EXPECT_FLOAT_EQ(30 + grown, table.GetCellRect(2).Y);
    // The second row keeps its own height and is pushed down, so the table grows by the full
    // difference instead of squeezing the rows below.
    EXPECT_FLOAT_EQ(60 + grown, table.GetBoundingRect().Height);
    // The picture below followed its cell.
    below->get_RawPosition(&left, &top, &right, &bottom);
    EXPECT_FLOAT_EQ(belowTop + grown, top);
    // The text was wrapped to the cell less 3 on each side, and the cell
    // took its font.
    CTextPropertiesPtr record;
    ASSERT_EQ(S_OK, objects[0]->GetProperty(&record));
    std::unique_ptr<CTextProperties> wrapped(record.m_pTextProperties);
    // 100 less 3 on each side is 94; the extra half unit is slack for rounding.
    EXPECT_LE(wrapped->m_ControlWidth, 94.5f);
    EXPECT_EQ(CAtlString(L"Arial"), table.GetCell(0)->GetProperty()->GetFont().m_Face);
}

TEST(CTableDataContentTest, OnlyTheFirstObjectIsPlaced)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    CAnnotationArray objects;
    objects.Add(TableProbeBox(ANNOTATION_RASTERIMAGE, 1));
    objects.Add(TableProbeBox(ANNOTATION_RASTERIMAGE, 2));
    objects.Add(TableProbeBox(ANNOTATION_RASTERIMAGE, 3));
    CAtlArray<CTableDropUndo> undo;
    CAtlArray<int> changed;
    // This variant takes the cell index directly, without a hit test.
    table.DropAnnotationsAt(3, objects, undo, &changed, nullptr, nullptr);
    // Three objects went in, but a single undo record comes out, and it is for the first of them.
    ASSERT_EQ(1u, undo.GetCount());
    EXPECT_EQ(1, undo[0].m_NewContentId);
    EXPECT_FALSE(undo[0].m_IsText);
    // Looks at all four cells, so that a second or third object spilling into a neighbour would be
    // noticed.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i == 3 ? objects[0].p : nullptr, table.GetCell(i)->GetContent()) << i;
}

TEST(CTableDataContentTest, TablesAreRefusedButTheCellIsListed)
{
    for (const ANNOTATION_TYPE type : { ANNOTATION_TABLE, ANNOTATION_GRAPHTABLE }) {
        CTableData table(nullptr, 200, 60, 2, 2);
        CAnnotationArray objects;
        objects.Add(TableProbeBox(type, 4));
        CAtlArray<CTableDropUndo> undo;
        CAtlArray<int> changed;
        // x 150 lies in the second column (100 to 200) and y 45 in the second row (30 to 60),
        // which makes it cell 3.
        table.DropAnnotations(PointF(150, 45), objects, undo, &changed, nullptr, nullptr);
        // The cell that was hit is reported as changed even though nothing was placed in it. An
        // entry in this list is therefore no proof of new content; the undo list tells that.
        ASSERT_EQ(1u, changed.GetCount()) << type;
        EXPECT_EQ(3, changed[0]);
        EXPECT_EQ(0u, undo.GetCount());
        EXPECT_EQ(nullptr, table.GetCell(3)->GetContent());
    }
}

TEST(CTableDataContentTest, DropsThatDoNothing)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    CAnnotationArray none;
    CAnnotationArray one;
    one.Add(TableProbeBox());
    CAtlArray<CTableDropUndo> undo;
    CAtlArray<int> changed;
    // Five ways to drop nothing: no objects, a point to the right of the 200 wide table, an index
    // below 0, an index one past the last cell, and a valid cell with an empty array.
    table.DropAnnotations(PointF(10, 10), none, undo, &changed, nullptr, nullptr);
    table.DropAnnotations(PointF(500, 10), one, undo, &changed, nullptr, nullptr);
    table.DropAnnotationsAt(-1, one, undo, &changed, nullptr, nullptr);
    table.DropAnnotationsAt(4, one, undo, &changed, nullptr, nullptr);
    table.DropAnnotationsAt(0, none, undo, &changed, nullptr, nullptr);
    // Both lists were passed to all five calls, so a stray entry from any one of them shows up
    // here.
    EXPECT_EQ(0u, changed.GetCount());
    EXPECT_EQ(0u, undo.GetCount());
}

TEST(CTableDataContentTest, DroppedActiveContentIsAttachedAndTheOldOneLeftAlone)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    // A plain pointer into the object that oldObject holds. That reference keeps the probe alive
    // after the table has let go of it, so its calls can still be read at the end.
    TableProbeActive* old = nullptr;
    CComPtr<IAnnotation4Base> oldObject = TableProbeMakeActive(ANNOTATION_FLASH, 7, &old);
    CTableDataContentTestAdvise advise;
    table.SetCellContent(0, oldObject, &advise, CTableDataContentTestWindow());
    // Forgets the calls made while the old content was set, so that whatever is recorded from here
    // on comes from the drop.
    old->calls.clear();
    TableProbeActive* dropped = nullptr;
    CAnnotationArray objects;
    objects.Add(TableProbeMakeActive(ANNOTATION_VIDEO, 8, &dropped));
    CAtlArray<CTableDropUndo> undo;
    CAtlArray<int> changed;
    table.DropAnnotationsAt(0, objects, undo, &changed, &advise, CTableDataContentTestWindow());
    ASSERT_EQ(1u, undo.GetCount());
    EXPECT_EQ(7, undo[0].m_OldContentId);
    EXPECT_EQ(8, undo[0].m_NewContentId);
    // The order counts: the content is registered with the redraw receiver first and hooked to the
    // window second.
    EXPECT_EQ((std::vector<std::string> { "register", "hook" }), dropped->calls);
    EXPECT_EQ(CTableDataContentTestWindow(), dropped->hooked);
    // The caller keeps the old content for undo and detaches it itself.
    EXPECT_TRUE(old->calls.empty());
}

TEST(CTableDataContentTest, SettingNothingDetachesAFlashContent)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    TableProbeActive* flash = nullptr;
    CComPtr<IAnnotation4Base> object = TableProbeMakeActive(ANNOTATION_FLASH, 12, &flash);
    CTableDataContentTestAdvise advise;
    // The return value is the id of the content that was there before, or -1 for an empty cell.
    EXPECT_EQ(-1, table.SetCellContent(1, object, &advise, CTableDataContentTestWindow()));
    EXPECT_EQ(&advise, flash->registered);
    // A null object empties the cell. The id of the removed content, 12, comes back, as it does
    // for a replacement.
    EXPECT_EQ(12, table.SetCellContent(1, nullptr, &advise, CTableDataContentTestWindow()));
    // Detaching runs in the same order as attaching, unregister and then unhook. Unlike a drop,
    // SetCellContent detaches the old content itself.
    EXPECT_EQ((std::vector<std::string> { "register", "hook", "unregister", "unhook" }), flash->calls);
    EXPECT_EQ(nullptr, flash->registered);
    EXPECT_EQ(nullptr, table.GetCell(1)->GetContent());
    // Index 4 is one past the last cell and -1 lies before the first. Both give -1, the same value
    // as an empty cell, so a caller cannot tell the two cases apart by the result.
    EXPECT_EQ(-1, table.SetCellContent(4, object, &advise, nullptr));
    EXPECT_EQ(-1, table.SetCellContent(-1, object, &advise, nullptr));
}

TEST(CTableDataContentTest, SettingAGroupAttachesItsActiveChildren)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    CComPtr<IAnnotation4List> group = CreateCollectionObject(nullptr);
    TableProbeActive* flash = nullptr;
    TableProbeActive* other = nullptr;
    // Both children are the same kind of probe and differ in their annotation type alone, so any
    // difference in the calls they get comes from that type.
    group->InsertAnnotation2(TableProbeMakeActive(ANNOTATION_FLASH, -1, &flash), -1);
    group->InsertAnnotation2(TableProbeMakeActive(ANNOTATION_RASTERIMAGE, -1, &other), -1);
    CComPtr<IAnnotation4Base> object = CAnnotationManipulator::MakeBase(group);
    CTableDataContentTestAdvise advise;
    table.SetCellContent(0, object, &advise, CTableDataContentTestWindow());
    EXPECT_EQ((std::vector<std::string> { "register", "hook" }), flash->calls);
    // The raster image child is registered for redraws but not hooked to the window, as the flash
    // child is.
    EXPECT_EQ((std::vector<std::string> { "register" }), other->calls);
    table.UnhookControls();
    EXPECT_EQ((std::vector<std::string> { "register", "hook", "unregister", "unhook" }), flash->calls);
    // Unhooking passes the raster image by: it was never hooked, and it stays registered.
    EXPECT_EQ((std::vector<std::string> { "register" }), other->calls);
    // Registering again reaches the children inside the group too, so the flash content gets its
    // receiver back after UnhookControls took it away.
    table.RegisterAppRequest(&advise);
    EXPECT_EQ(&advise, flash->registered);
    EXPECT_EQ(&advise, other->registered);
}

TEST(CTableDataContentTest, SettingATextGivesTheCellItsFont)
{
    CTableData table(nullptr, 400, 60, 2, 2);
    // The umlaut and the sharp s are written as escapes, so the text does not depend on the
    // encoding of the source.
    CComPtr<IAnnotation4Base> text = TableProbeText(L"Gr\u00fc\u00dfe", 16, 3);
    EXPECT_EQ(-1, table.SetCellContent(2, text, nullptr, nullptr));
    // Read from the cell and not from the text, as it is the cell's own property that must have
    // taken over the face and size.
    const CFontInfo font = table.GetCell(2)->GetProperty()->GetFont();
    EXPECT_EQ(CAtlString(L"Arial"), font.m_Face);
    EXPECT_FLOAT_EQ(16, font.m_Size);
    // Replacing the text by a box returns the id of the text, 3.
    EXPECT_EQ(3, table.SetCellContent(2, TableProbeBox(), nullptr, nullptr));
}

TEST(CTableDataContentTest, RewrappingAPictureOnlyFitsIt)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    CComPtr<IAnnotation4Base> picture = TableProbeBox();
    // Starts far outside the table, so the final position can only come from the fitting. The
    // scale is the smaller of 100 / 20 and 30 / 10, which is 3, giving 60 x 30. Centred in cell 1,
    // which spans 100 to 200, that runs from 120 to 180.
    picture->put_RawPosition(RectF(500, 500, 20, 10));
    table.GetCell(1)->SetContent(picture);
    bool changed = false;
    table.RewrapCellContent(1, &changed);
    EXPECT_FALSE(changed);
    float left, top, right, bottom;
    picture->get_RawPosition(&left, &top, &right, &bottom);
    // 20 x 10 fills the 100 x 30 cell as far as its proportions allow.
    EXPECT_FLOAT_EQ(120, left);
    EXPECT_FLOAT_EQ(0, top);
    EXPECT_FLOAT_EQ(180, right);
    EXPECT_FLOAT_EQ(30, bottom);
    // A picture is fitted to its row; it does not make the row grow as a text does.
    EXPECT_FLOAT_EQ(60, table.GetBoundingRect().Height);
}

TEST(CTableDataContentTest, RowsNeverShrinkWhenRewrapped)
{
    CTableData table(nullptr, 400, 300, 2, 2);
    CComPtr<IAnnotation4Base> text = TableProbeText(L"short", 12);
    table.GetCell(0)->SetContent(text);
    bool changed = false;
    table.RewrapCellContent(0, &changed);
    // True although the row keeps its height: the flag is set for a text that was wrapped again
    // and does not mean that the row grew.
    EXPECT_TRUE(changed);
    // Each row has 150, far more than a short line needs, and the surplus is kept.
    EXPECT_FLOAT_EQ(150, table.GetCellRect(0).Height);
    table.MoveCellContents();
    EXPECT_FLOAT_EQ(300, table.GetBoundingRect().Height);
}

// A row grown for a text lays out again every content its lines bound:
// the text before it in the row sits where a reopen would put it.
TEST(CTableDataContentTest, ARowGrownForATextLaysOutTheWholeRow)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    CComPtr<IAnnotation4Base> before = TableProbeText(L"a", 12);
    table.SetCellContent(0, before, nullptr, nullptr);
    // Taken after the first text is in place, so any growth caused by that text is not counted
    // below.
    const float height = table.GetCellRect(0).Height;
    // The long text in cell 1 moves the bottom line that cell 0 shares, which changes the space
    // the first text was laid out in.
    table.SetCellContent(1, TableProbeText(kCTableDataContentTestLong, 12), nullptr, nullptr);
    ASSERT_GT(table.GetCellRect(0).Height, height);
    float left, top, right, bottom;
    before->get_RawPosition(&left, &top, &right, &bottom);
    const float placed = top;
    // Lays out cell 0 once more by itself. If the first text had been left where the old row
    // height put it, this could move it; the same top shows that it was already laid out for the
    // grown row.
    table.GetCell(0)->AdjustContentPosition();
    before->get_RawPosition(&left, &top, &right, &bottom);
    EXPECT_EQ(top, placed);
}

// A second pass over settled contents changes nothing (a restored undo
// snapshot lays its contents out again): a row grown for its text is tall
// enough for it, though single precision may end it a step short.
TEST(CTableDataContentTest, SettledContentsStayWhereTheyAre)
{
    // The start heights are chosen for their rounding. Near 123456.78 neighbouring floats are
    // 1/128 apart, about 0.008, so a height taken as the difference of two line positions can come
    // out slightly less than what was asked for.
    for (const float y : { 0.0371f, 0.1484f, 0.5565f, 1.5953f, 10.1654f, 100.3f, 123456.78f }) {
        SCOPED_TRACE(y);
        CTableData table(nullptr, 200, 60, 2, 1);
        table.SetBoundingRect(10, y, 210, y + 41.07f);
        table.GetCell(0)->SetContent(TableProbeText(L"a b c d e f g h", 12));
        table.GetCell(1)->SetContent(TableProbeText(kCTableDataContentTestLong, 13));
        // The first pass is allowed to grow the rows; its result is the state that has to hold.
        table.MoveCellContents();
        const RectF settled[] = { table.GetCellRect(0), table.GetCellRect(1) };
        // The whole table began at 41.07, so a second row of more than 40 proves that it grew.
        // Without growth the second pass would have nothing to get wrong.
        ASSERT_GT(settled[1].Height, 40.0f);
        table.MoveCellContents();
        for (int c = 0; c < 2; ++c) {
            const RectF r = table.GetCellRect(c);
            // Compared with == on purpose: EXPECT_FLOAT_EQ would let a drift of a few float steps
            // through, and repeated passes could add that up.
            EXPECT_TRUE(r.Y == settled[c].Y && r.Height == settled[c].Height)
                << c << ": " << r.Y << " " << r.Height << " was " << settled[c].Y << " " << settled[c].Height;
        }
    }
}

TEST(CTableDataContentTest, RowHeightByTextOnlyFromTheSameRowLine)
{
    // With 0 the lines are separate objects at the same position; with 0.001 they also differ in
    // position.
    for (const float offset : { 0.0f, 0.001f }) {
        CTableData table(nullptr, 400, 300, 1, 2);
        CComPtr<IAnnotation4Base> small = TableProbeText(L"a", 12);
        CComPtr<IAnnotation4Base> large = TableProbeText(L"a", 40);
        table.GetCell(0)->SetContent(small);
        table.GetCell(1)->SetContent(large);
        // The second cell gets a top line of its own, offset from the first's.
        boost::shared_ptr<CHorizontalSeperator> own = table.GetCell(1)->m_TopSeperator->Clone();
        own->m_Position += offset;
        // From here on cell 1 has a top line that is not the object cell 0 uses. At equal
        // positions the large text still counts for the row, so lines are matched by position and
        // not by identity; at 0.001 apart it no longer counts.
        table.GetCell(1)->m_TopSeperator = own;
        // Starts at a value no row can have, so an output that was left unwritten would be
        // noticed.
        float height = -1;
        table.GetMaxRowHeightByTextContent(0, height);
        const float expected
            = offset == 0 ? CTableDataContentTestNeed(large) : CTableDataContentTestNeed(small);
        EXPECT_FLOAT_EQ(expected, height) << offset;
    }
    CTableData empty(nullptr, 400, 300, 1, 2);
    float height = -1;
    empty.GetMaxRowHeightByTextContent(0, height);
    // Without any text in the row the wanted height is 0, and the -1 is overwritten.
    EXPECT_EQ(0, height);
    empty.GetMaxRowHeightByTextContent(7, height);
    EXPECT_EQ(0, height);
}

TEST(CTableDataContentTest, ReplacingFindsTheCellHoldingTheObject)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    CComPtr<IAnnotation4Base> first = TableProbeBox();
    CComPtr<IAnnotation4Base> second = TableProbeBox();
    table.GetCell(2)->SetContent(first);
    EXPECT_EQ(2, table.ReplaceAnnotation(first, second));
    EXPECT_EQ(second.p, table.GetCell(2)->GetContent());
    // The first object was swapped out by the call before, so no cell holds it any more.
    EXPECT_EQ(-1, table.ReplaceAnnotation(first, second));
    // Three cells are empty here, yet a null object finds none of them: null means nothing to look
    // for, not an empty cell.
    EXPECT_EQ(-1, table.ReplaceAnnotation(CComPtr<IAnnotation4Base>(), second));
}

TEST(CTableDataContentTest, EditingTheFirstSelectedCell)
{
    CTableData table(nullptr, 100, 30, 1, 1);
    // Moves the table off the origin, so that the editing rectangle shows whether it is given in
    // the table's coordinates or relative to the cell.
    table.OffsetAllParts(10, 20);
    RectF rect(-1, -1, -1, -1);
    int cell = 5;
    EXPECT_EQ(nullptr, table.StartEditingText(&rect, &cell).p);
    // With nothing selected the index is set to -1 and does not keep the 5 it came with.
    EXPECT_EQ(-1, cell);
    CAtlArray<int> list;
    list.Add(0);
    table.SelectCells(list);
    // An empty cell also returns null, but this time with its index and rectangle filled in. A
    // caller has to look at the index to tell an empty cell from no selection.
    EXPECT_EQ(nullptr, table.StartEditingText(&rect, &cell).p);
    EXPECT_EQ(0, cell);
    // The text area is inset by 3 on the left and right only: 10 + 3 = 13 and 100 - 6 = 94, while
    // top and height are those of the cell.
    EXPECT_FLOAT_EQ(13, rect.X);
    EXPECT_FLOAT_EQ(20, rect.Y);
    EXPECT_FLOAT_EQ(94, rect.Width);
    EXPECT_FLOAT_EQ(30, rect.Height);
    CComPtr<IAnnotation4Base> text = TableProbeText(L"x");
    table.GetCell(0)->SetContent(text);
    EXPECT_EQ(text.p, table.StartEditingText(&rect, &cell).p);
}

TEST(CTableDataContentTest, FlashStateAndCommandsOfShownFlashCells)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    TableProbeActive* video = nullptr;
    TableProbeActive* flash = nullptr;
    TableProbeActive* shaded = nullptr;
    table.GetCell(0)->SetContent(TableProbeMakeActive(ANNOTATION_VIDEO, -1, &video));
    table.GetCell(1)->SetContent(TableProbeMakeActive(ANNOTATION_FLASH, -1, &shaded));
    // Hides the cell with the second flash content, which must then be left out of queries and
    // commands.
    table.GetCell(1)->SetShow(false);
    table.GetCell(3)->SetContent(TableProbeMakeActive(ANNOTATION_FLASH, -1, &flash));
    flash->playing = 1;
    CAtlArray<int> list;
    list.Add(0);
    table.SelectCells(list);
    bool has = false, playing = false, looping = false;
    // Only the video cell is selected. It is active content but not flash, so nothing is found,
    // and the shown flash in cell 3 is not consulted.
    EXPECT_FALSE(table.QuerySelectedCellsFlashContentState(has, playing, looping));
    EXPECT_FALSE(has);
    table.IssueFlashCommand(eFlashCmd(2));
    EXPECT_TRUE(video->commands.empty());
    // With no selection, the query and the command go to the flash contents of the whole table, as
    // far as their cells are shown.
    table.UnselectAll();
    EXPECT_TRUE(table.QuerySelectedCellsFlashContentState(has, playing, looping));
    EXPECT_TRUE(has);
    EXPECT_TRUE(playing);
    EXPECT_TRUE(looping);
    table.IssueFlashCommand(eFlashCmd(2));
    // The command arrives exactly once and with its number unchanged.
    EXPECT_EQ(std::vector<int> { 2 }, flash->commands);
    EXPECT_TRUE(shaded->commands.empty());
}
