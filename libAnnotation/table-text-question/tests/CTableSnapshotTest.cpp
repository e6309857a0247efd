// Snapshots of the table model for undo: what returns on restore, and that
// neither side reaches into the other afterwards.

#include "CTableSnapshot.h"

#include "CColorProp.h"
#include "CHorizontalSeperator.h"
#include "CLongProp.h"
#include "CTableCell.h"
#include "CTableData.h"
#include "CTextHelper.h"
#include "CVerticalSeperator.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationText.h"
#include "GXBrush.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks that a table snapshot, once restored, brings back cell rectangles, fill colours, texts,
// identifiers and line positions, and that model and snapshot link to separate lines. Helpers
// build tagged text objects, read a table into a struct of plain values and compare two such
// readings, so a reading outlives the edits made after it. The usual path is fill a table of two
// rows by three, read, take the snapshot, edit, restore, read again. Snapshots are reference
// counted: a test gives its one reference to a hold or releases it by hand.
CComPtr<IAnnotation4Base> CTableSnapshotTestText(const wchar_t* words, long identifier)
{
    // Registers on every call, so a test run on its own does not lean on an earlier one having
    // done it.
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> object = CoAnnotationText::CreateInstance(nullptr);
    CAtlString text(words);
    CFontInfo font(CAtlString(L"Arial"), 0, 12, false, false, false, 0);
    CTextHelper::SetText(object, text, &font, 0, 1000, false);
    // The number travels as a property beside the words, so a copy that kept the text but lost its
    // properties still shows up.
    object->PutProperty(CLongProp(PROPERTYID(7), identifier));
    return object;
}

std::wstring CTableSnapshotTestPlainText(IAnnotation4Base* object)
{
    // The cast gives null for a null object as well, so a cell without content reads as an empty
    // string. A text that is itself empty reads the same; the identifier tells the two apart.
    const CoAnnotationText* text = dynamic_cast<const CoAnnotationText*>(object);
    if (!text)
        return std::wstring();
    std::wstring plain(text->getPlainText().GetString());
    // Only line ends at the very end go, so the result compares with a bare word while breaks
    // between paragraphs stay.
    while (!plain.empty() && (plain.back() == L'\n' || plain.back() == L'\r'))
        plain.pop_back();
    return plain;
}

long CTableSnapshotTestIdentifier(IAnnotation4Base* object)
{
    // The -1 set here matches the value returned for a null object or a failed read, so an
    // identifier that was not found reads as -1 in each case.
    CLongProp identifier(PROPERTYID(7), -1);
    if (!object || FAILED(object->GetProperty(&identifier)))
        return -1;
    return long(identifier.m_Value);
}

// What a restore must bring back, read from the model.
struct CTableSnapshotTestState {
    // These four lists run in step: entry i of each belongs to cell i.
    std::vector<RectF> rects;
    std::vector<uint32_t> fills;
    std::vector<std::wstring> texts;
    std::vector<long> identifiers;
    std::vector<float> vertical;
    std::vector<float> horizontal;
};

// Values are copied out instead of keeping pointers to cells, since a restore may replace the
// cells and their contents.
CTableSnapshotTestState CTableSnapshotTestRead(const CTableData& table)
{
    CTableSnapshotTestState state;
    for (int i = 0; i < table.GetCellCount(); ++i) {
        state.rects.push_back(table.GetCellRect(i));
        state.fills.push_back(table.GetCell(i)->GetFillBrush().m_SolidBrush.m_Color.GetValue());
        state.texts.push_back(CTableSnapshotTestPlainText(table.GetCell(i)->GetContent()));
        state.identifiers.push_back(CTableSnapshotTestIdentifier(table.GetCell(i)->GetContent()));
    }
    for (size_t i = 0; i < table.m_VerticalSeperators.GetCount(); ++i)
        state.vertical.push_back(table.m_VerticalSeperators[i]->m_Position);
    for (size_t i = 0; i < table.m_HorizontalSeperators.GetCount(); ++i)
        state.horizontal.push_back(table.m_HorizontalSeperators[i]->m_Position);
    return state;
}

void CTableSnapshotTestExpectSame(const CTableSnapshotTestState& a, const CTableSnapshotTestState& b)
{
    // Guards the indexing of b below. A failed ASSERT leaves only this helper, so the calling test
    // carries on.
    ASSERT_EQ(a.rects.size(), b.rects.size());
    for (size_t i = 0; i < a.rects.size(); ++i) {
        SCOPED_TRACE(i);
        // Floats are compared exactly, not nearly: a restore has to give back the same numbers.
        EXPECT_EQ(a.rects[i].X, b.rects[i].X);
        EXPECT_EQ(a.rects[i].Y, b.rects[i].Y);
        EXPECT_EQ(a.rects[i].Width, b.rects[i].Width);
        EXPECT_EQ(a.rects[i].Height, b.rects[i].Height);
    }
    EXPECT_EQ(a.fills, b.fills);
    EXPECT_EQ(a.texts, b.texts);
    EXPECT_EQ(a.identifiers, b.identifiers);
    EXPECT_EQ(a.vertical, b.vertical);
    EXPECT_EQ(a.horizontal, b.horizontal);
}

// Compares addresses, not positions, since two separate lines may lie at the same place. A null
// item is found only in a list holding a null, so a cell without one of its lines fails the checks
// below.
template <typename T> bool CTableSnapshotTestHolds(const CAtlArray<boost::shared_ptr<T>>& list, const T* item)
{
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (list[i].get() == item)
            return true;
    }
    return false;
}

// Every line a cell or line of b refers to is one of b's own, none of a's.
void CTableSnapshotTestLinkedOnlyWithin(
    const CTableData& model, const CTableSnapshot& snapshot, bool modelSide)
{
    // With modelSide true the model's links are checked against the snapshot's lists, with false
    // the other way round. An empty table passes, as there is nothing to loop over.
    const auto& cells = modelSide ? model.m_Cells : snapshot.m_Cells;
    const auto& vertical = modelSide ? model.m_VerticalSeperators : snapshot.m_VerticalSeperators;
    const auto& horizontal = modelSide ? model.m_HorizontalSeperators : snapshot.m_HorizontalSeperators;
    const auto& otherVertical = modelSide ? snapshot.m_VerticalSeperators : model.m_VerticalSeperators;
    const auto& otherHorizontal = modelSide ? snapshot.m_HorizontalSeperators : model.m_HorizontalSeperators;
    for (size_t i = 0; i < cells.GetCount(); ++i) {
        const CTableCell& cell = *cells[i];
        for (const CVerticalSeperator* line : { cell.m_LeftSeperator.get(), cell.m_RightSeperator.get() }) {
            // Both checks count: the first catches a missing line or one from nowhere, the second
            // a line that sits in both lists.
            EXPECT_TRUE(CTableSnapshotTestHolds(vertical, line)) << i;
            EXPECT_FALSE(CTableSnapshotTestHolds(otherVertical, line)) << i;
        }
        for (const CHorizontalSeperator* line : { cell.m_TopSeperator.get(), cell.m_BottomSeperator.get() }) {
            EXPECT_TRUE(CTableSnapshotTestHolds(horizontal, line)) << i;
            EXPECT_FALSE(CTableSnapshotTestHolds(otherHorizontal, line)) << i;
        }
    }
    for (size_t i = 0; i < vertical.GetCount(); ++i) {
        // A vertical line ends at horizontal ones, so its bounds are looked up in the other
        // direction's list. The outer lines are in the loop too and need both bounds.
        EXPECT_TRUE(CTableSnapshotTestHolds(horizontal, vertical[i]->GetStartBound().get())) << i;
        EXPECT_TRUE(CTableSnapshotTestHolds(horizontal, vertical[i]->GetEndBound().get())) << i;
    }
    for (size_t i = 0; i < horizontal.GetCount(); ++i) {
        EXPECT_TRUE(CTableSnapshotTestHolds(vertical, horizontal[i]->GetStartBound().get())) << i;
        EXPECT_TRUE(CTableSnapshotTestHolds(vertical, horizontal[i]->GetEndBound().get())) << i;
    }
}

struct CTableSnapshotTestRelease {
    // Gives back one reference instead of deleting, because the snapshot deletes itself when its
    // count reaches zero.
    void operator()(CTableSnapshot* snapshot) const
    {
        if (snapshot)
            snapshot->Release();
    }
};
// Takes over the reference that GetTableSnapshot returns and adds none, so the count stays at 1.
typedef std::unique_ptr<CTableSnapshot, CTableSnapshotTestRelease> CTableSnapshotTestHold;

// Two rows of three, text in cells 0, 1 and 4, a red cell 5.
void CTableSnapshotTestFill(CTableData& table)
{
    // Identifiers are the cell index plus 101, so 4 gets 105 and contents put back into the wrong
    // cell are noticed. Cells 2, 3 and 5 stay without text, which covers empty cells.
    table.GetCell(0)->SetContent(CTableSnapshotTestText(L"Apfel", 101));
    table.GetCell(1)->SetContent(CTableSnapshotTestText(L"Birne", 102));
    table.GetCell(4)->SetContent(CTableSnapshotTestText(L"Kirsche", 105));
    CAtlArray<int> five;
    five.Add(5);
    // The colour goes to the selection, so the cell is selected first and released afterwards, or
    // a later PutProperty would colour it again.
    table.SelectCells(five);
    table.PutProperty(CColorProp(PROPERTYID(2), 0x000000FFu), true);
    table.UnselectAll();
    table.AdjustCellContent();
}

TEST(CTableSnapshotTest, EverythingReturnsShownAndUnselected)
{
    CTableData table(nullptr, 300, 80, 2, 3);
    CTableSnapshotTestFill(table);
    // These flags are set before the snapshot and others after it, and none may survive the
    // restore. That is why the state struct leaves them out.
    table.GetCell(2)->SetShow(false);
    table.GetCell(3)->SetSelected(true);
    // Read before the snapshot is taken, so a change caused by taking it would show as well.
    const CTableSnapshotTestState before = CTableSnapshotTestRead(table);
    CTableSnapshotTestHold snapshot(table.GetTableSnapshot());
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(1, snapshot->m_RefCount);
    CTableSnapshotTestLinkedOnlyWithin(table, *snapshot, false);
    for (size_t i = 0; i < snapshot->m_Brushes.GetCount(); ++i)
        EXPECT_EQ(table.m_Brushes[i], snapshot->m_Brushes[i]) << i;

    // Edits: lines moved, a cell shaded and another selected, fills and
    // contents replaced.
    table.ShiftRight(table.m_VerticalSeperators[1], 30);
    table.ShiftDown(table.m_HorizontalSeperators[1], -10);
    table.GetCell(0)->SetShow(false);
    table.GetCell(4)->SetSelected(true);
    table.PutProperty(CColorProp(PROPERTYID(2), 0x0000FF00u), true);
    table.GetCell(1)->SetContent(CTableSnapshotTestText(L"Pflaume", 900));
    // Cell 3 had no content, so the restore must also take contents away: its text has to read
    // empty and its identifier -1 again.
    table.GetCell(3)->SetContent(CTableSnapshotTestText(L"neu", 901));
    table.m_DropFeedbackCell = 2;

    table.RestoreTableSnapshot(snapshot.get());
    CTableSnapshotTestExpectSame(before, CTableSnapshotTestRead(table));
    for (int i = 0; i < table.GetCellCount(); ++i) {
        EXPECT_TRUE(table.GetCell(i)->GetShow()) << i;
        EXPECT_FALSE(table.GetCell(i)->IsSelected()) << i;
    }
    // The brushes are shared; the contents are the model's own copies.
    ASSERT_EQ(snapshot->m_Brushes.GetCount(), table.m_Brushes.GetCount());
    for (size_t i = 0; i < table.m_Brushes.GetCount(); ++i) {
        // Brushes are compared by identity, their configs by value.
        EXPECT_EQ(snapshot->m_Brushes[i], table.m_Brushes[i]) << i;
        EXPECT_TRUE(snapshot->m_BrushConfigs[i].IsSame(table.m_BrushConfigs[i])) << i;
    }
    EXPECT_NE(snapshot->m_Cells[0]->GetContent(), table.GetCell(0)->GetContent());
    // Checked again in both directions, because the restore has just built new links on the
    // model's side.
    CTableSnapshotTestLinkedOnlyWithin(table, *snapshot, true);
    CTableSnapshotTestLinkedOnlyWithin(table, *snapshot, false);
}

TEST(CTableSnapshotTest, LaterLineMovesReachNeitherSide)
{
    CTableData table(nullptr, 300, 80, 2, 3);
    CTableSnapshotTestFill(table);
    const CTableSnapshotTestState first = CTableSnapshotTestRead(table);
    CTableSnapshotTestHold snapshot(table.GetTableSnapshot());

    // After taking it.
    table.ShiftRight(table.m_VerticalSeperators[2], 25);
    EXPECT_EQ(200.0f, snapshot->m_VerticalSeperators[2]->m_Position);

    // After restoring it: the dragged line is the model's alone, so a second
    // restore brings back the first grid exactly.
    table.RestoreTableSnapshot(snapshot.get());
    CTableSnapshotTestExpectSame(first, CTableSnapshotTestRead(table));
    table.ShiftRight(table.m_VerticalSeperators[1], 40);
    table.ShiftDown(table.m_HorizontalSeperators[1], 15);
    EXPECT_EQ(100.0f, snapshot->m_VerticalSeperators[1]->m_Position);
    EXPECT_EQ(40.0f, snapshot->m_HorizontalSeperators[1]->m_Position);
    // The same snapshot is used a second time: restoring must not use it up.
    table.RestoreTableSnapshot(snapshot.get());
    CTableSnapshotTestExpectSame(first, CTableSnapshotTestRead(table));

    // Editing a restored content leaves the snapshot's alone.
    IAnnotation4Base* restored = table.GetCell(0)->GetContent();
    CAtlString words(L"geändert");
    CFontInfo font(CAtlString(L"Arial"), 0, 12, false, false, false, 0);
    CTextHelper::SetText(restored, words, &font, 0, 1000, false);
    // Proves that the edit took hold; without it the next check would pass even if nothing had
    // changed.
    ASSERT_EQ(L"geändert", CTableSnapshotTestPlainText(restored));
    EXPECT_EQ(L"Apfel", CTableSnapshotTestPlainText(snapshot->m_Cells[0]->GetContent()));
    table.RestoreTableSnapshot(snapshot.get());
    EXPECT_EQ(L"Apfel", CTableSnapshotTestPlainText(table.GetCell(0)->GetContent()));
}

TEST(CTableSnapshotTest, EmptyTableRestoresEmpty)
{
    CTableData empty(nullptr, 0, 0, 0, 0);
    CTableSnapshotTestHold snapshot(empty.GetTableSnapshot());
    CTableData table(nullptr, 300, 80, 2, 3);
    // The snapshot comes from another table, so a restore replaces the grid whatever its size: six
    // cells become none.
    table.RestoreTableSnapshot(snapshot.get());
    EXPECT_EQ(0, table.GetCellCount());
    EXPECT_EQ(0u, table.m_VerticalSeperators.GetCount());
    EXPECT_EQ(0u, table.m_HorizontalSeperators.GetCount());
    EXPECT_EQ(0u, table.m_BrushConfigs.GetCount());
    EXPECT_EQ(0u, table.m_Brushes.GetCount());
    // A null snapshot is accepted. The table is empty already, so this does not show whether
    // existing cells would be kept.
    table.RestoreTableSnapshot(nullptr);
    EXPECT_EQ(0, table.GetCellCount());
}

TEST(CTableSnapshotTest, InterfaceAndReferenceCount)
{
    CTableData table(nullptr, 300, 80, 2, 3);
    // A bare pointer, since this test counts each reference by hand and a hold would release once
    // too often.
    CTableSnapshot* snapshot = table.GetTableSnapshot();
    // Watches a line without keeping it alive, so the deletion can be seen without touching the
    // deleted snapshot.
    boost::weak_ptr<CVerticalSeperator> line = snapshot->m_VerticalSeperators[0];

    // Starts as something other than null, so the check below shows that a refused query clears
    // it.
    void* out = reinterpret_cast<void*>(0x1);
    const _GUID other = { 0x12345678, 1, 2, { 3, 4, 5, 6, 7, 8, 9, 10 } };
    EXPECT_EQ(E_NOINTERFACE, snapshot->QueryInterface(other, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(1, snapshot->m_RefCount);
    EXPECT_EQ(S_OK, snapshot->QueryInterface(IID_IUnknown, &out));
    EXPECT_EQ(static_cast<IUnknown*>(snapshot), out);
    EXPECT_EQ(2, snapshot->m_RefCount);
    // Adds no reference either: the count is still 2, which is why the next AddRef returns 3.
    EXPECT_EQ(E_POINTER, snapshot->QueryInterface(IID_IUnknown, nullptr));
    EXPECT_EQ(3u, snapshot->AddRef());
    EXPECT_EQ(2u, snapshot->Release());
    EXPECT_EQ(1u, snapshot->Release());
    EXPECT_FALSE(line.expired());
    EXPECT_EQ(0u, snapshot->Release());
    // The last release deleted the snapshot and its lines.
    EXPECT_TRUE(line.expired());
}

// A text read with characters XML cannot carry holds U+FFFD for them, as
// its saved form (and so a snapshot's copy) does: a restore lays it out as
// it was, not wrapped anew around other characters.
TEST(CTableSnapshotTest, ATextWithCharactersXmlCannotCarryRestoresAsItWas)
{
    CAtlStringA text;
    ASSERT_EQ(S_OK,
        CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(
            CTableSnapshotTestText(L"one#### two#### three#### four#### five#### six#### seven####", 1), text,
            XSAVE_DEFAULT));
    std::string content(text.GetString());
    // The signs are swapped after saving, because saving would already have replaced the control
    // characters and the loader would never meet them.
    std::replace(content.begin(), content.end(), '#', '\x01');
    // A box of 90 by 20 is too small for seven long words, so settling the cell has to make it
    // grow.
    const std::string xml
        = "<g class=\"table\"><svg class=\"cell\" x=\"0\" y=\"0\" width=\"90\" height=\"20\">"
          "<st_cellset/>"
        + content + "</svg></g>";
    TiXmlDocument document;
    document.Parse(xml.c_str());
    ASSERT_TRUE(document.RootElement());
    CTableData table(nullptr, 0, 0, 0, 0);
    ASSERT_EQ(S_OK, table.LoadFromXML(document.RootElement(), nullptr));
    const std::wstring plain = CTableSnapshotTestPlainText(table.GetCell(0)->GetContent());
    EXPECT_EQ(std::wstring::npos, plain.find(L'\x01'));
    EXPECT_NE(std::wstring::npos, plain.find(L'\xFFFD'));

    table.MoveCellContents();
    const RectF settled = table.GetCellRect(0);
    // Shows that the text really wrapped and grew the cell; otherwise the comparison after the
    // restore would prove little.
    ASSERT_GT(settled.Height, 20.0f);
    CTableSnapshot* snapshot = table.GetTableSnapshot();
    table.RestoreTableSnapshot(snapshot);
    // Released before the checks, so the restored cell has to stand without the snapshot.
    snapshot->Release();
    EXPECT_EQ(settled, table.GetCellRect(0));
    EXPECT_EQ(plain, CTableSnapshotTestPlainText(table.GetCell(0)->GetContent()));
}

} // namespace
