// The table model's answers to the property protocol.

#include "CTableData.h"

#include "CBrushConfigureProp.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CFontInfoProp.h"
#include "CLineCapProp.h"
#include "CLongProp.h"
#include "CStringArrayProp.h"
#include "CStringProp.h"
#include "CTableBasicProperties.h"
#include "CTableCell.h"
#include "CTableCellProperties.h"
#include "CTableCellTextProp.h"
#include "CTableShadeProp.h"
#include "CTextHelper.h"
#include "CoAnnotationText.h"
#include "GXBrush.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks how a table answers GetProperty and PutProperty records, which pair a numeric code with a
// value. A test builds a small table, selects or hides cells, puts a record and then looks at the
// cells, the table's default property and the cached brushes. The selection decides where fills
// go, hidden cells are passed over by fills, and line settings reach the whole table. Refusals are
// checked together with the value left in the record, because callers read it afterwards.
void CTableDataPropertyTestSelect(CTableData& table, std::vector<int> indices)
{
    CAtlArray<int> list;
    for (int i : indices)
        list.Add(i);
    table.SelectCells(list);
}

// Returns the solid colour as ARGB. The colour records hold 0x00BBGGRR instead, so red is put as
// 0x000000FF and seen here as 0xFFFF0000.
uint32_t CTableDataPropertyTestCellColour(CTableData& table, int index)
{
    return table.GetCell(index)->GetFillBrush().m_SolidBrush.m_Color.GetValue();
}

// A two-colour fill, red to blue. The transparency is not set here, which the opacity test relies
// on.
GXBrushConfigure CTableDataPropertyTestGradient()
{
    GXBrushConfigure gradient;
    gradient.m_BrushType = GXBrushConfigure::LinearGradient;
    gradient.m_LinearGradientBrush.m_Color1 = Color(0xFFFF0000u);
    gradient.m_LinearGradientBrush.m_Color2 = Color(0xFF0000FFu);
    // Called after the last change to the fields, as at the other places here that edit a brush by
    // hand.
    gradient.ResetID();
    return gradient;
}

// Makes a text object that can serve as cell content. The annotation classes are registered before
// the instance is created.
CComPtr<IAnnotation4Base> CTableDataPropertyTestText(const wchar_t* words)
{
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> object = CoAnnotationText::CreateInstance(nullptr);
    CAtlString text(words);
    CFontInfo font(CAtlString(L"Arial"), 0, 12, false, false, false, 0);
    CTextHelper::SetText(object, text, &font, 0, 1000, false);
    return object;
}

TEST(CTableDataPropertyTest, FillColourGoesToSelectedShownCells)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    const uint32_t white = CTableDataPropertyTestCellColour(table, 0);
    // Cell 2 will be selected but hidden, so the put has to pass it over even though the selection
    // names it.
    table.GetCell(2)->SetShow(false);
    CTableDataPropertyTestSelect(table, { 1, 2 });
    // Green has the same digits in both byte orders, so this test does not depend on the swap of
    // red and blue.
    EXPECT_EQ(S_OK, table.PutProperty(CColorProp(PROPERTYID(2), 0x0000FF00u), true));
    EXPECT_EQ(white, CTableDataPropertyTestCellColour(table, 0));
    EXPECT_EQ(0xFF00FF00u, CTableDataPropertyTestCellColour(table, 1));
    EXPECT_EQ(white, CTableDataPropertyTestCellColour(table, 2));
    EXPECT_EQ(white, CTableDataPropertyTestCellColour(table, 3));
    // With a selection the table's own default fill stays untouched.
    EXPECT_EQ(white, table.m_TableProperty.GetCellProperty().GetBkBrush().m_SolidBrush.m_Color.GetValue());
    // The changed cell's cached brush follows at once.
    EXPECT_TRUE(table.m_BrushConfigs[1].IsSame(table.GetCell(1)->GetFillBrush()));

    // The answer is the new green, although the selected cell 2 is hidden and still white.
    CColorProp read(PROPERTYID(2));
    EXPECT_EQ(S_OK, table.GetProperty(&read));
    EXPECT_EQ(0x0000FF00u, read.m_Value);
}

TEST(CTableDataPropertyTest, FillColourWithoutSelectionSkipsShadedCells)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    const uint32_t white = CTableDataPropertyTestCellColour(table, 0);
    table.GetCell(3)->SetShow(false);
    // Without a selection the fill goes to the table's default and to the shown cells. The value
    // is red, which becomes 0xFFFF0000 in ARGB.
    EXPECT_EQ(S_OK, table.PutProperty(CColorProp(PROPERTYID(2), 0x000000FFu), true));
    EXPECT_EQ(
        0xFFFF0000u, table.m_TableProperty.GetCellProperty().GetBkBrush().m_SolidBrush.m_Color.GetValue());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0xFFFF0000u, CTableDataPropertyTestCellColour(table, i)) << i;
    EXPECT_EQ(white, CTableDataPropertyTestCellColour(table, 3));
    // Showing the cell again does not catch up on the fill it missed.
    table.GetCell(3)->SetShow(true);
    EXPECT_EQ(white, CTableDataPropertyTestCellColour(table, 3));
}

TEST(CTableDataPropertyTest, OpacityIsClampedAndNewFillsKeepIt)
{
    // The range is 0 to 255. The value 1 shifted by 40 has only zeros in its low 32 bits, so it
    // would be stored as 0 if it were narrowed before the clamp; 255 proves the order.
    const struct {
        int64_t put;
        long stored;
    } cases[] = { { 300, 255 }, { -5, 0 }, { 128, 128 }, { int64_t(1) << 40, 255 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.put);
        CTableData table(nullptr, 200, 30, 1, 2);
        EXPECT_EQ(S_OK, table.PutProperty(CLongProp(PROPERTYID(4), c.put), true));
        CLongProp read(PROPERTYID(4));
        EXPECT_EQ(S_OK, table.GetProperty(&read));
        EXPECT_EQ(c.stored, read.m_Value);
        // Nothing is selected, so cell 1 receives the value as well, and its cached brush must
        // carry the same number.
        EXPECT_EQ(c.stored, table.GetCell(1)->GetFillBrush().m_Transparency);
        EXPECT_EQ(c.stored, table.m_BrushConfigs[1].m_Transparency);
    }

    CTableData table(nullptr, 200, 30, 1, 2);
    CTableDataPropertyTestSelect(table, { 0 });
    // Cell 0 alone gets opacity 128. The gradient put afterwards replaces the kind of fill but
    // keeps this 128, and cell 1 remains solid.
    table.PutProperty(CLongProp(PROPERTYID(4), 128), true);
    EXPECT_EQ(S_OK, table.PutProperty(CBrushConfigureProp(CTableDataPropertyTestGradient()), true));
    EXPECT_EQ(GXBrushConfigure::LinearGradient, table.GetCell(0)->GetFillBrush().m_BrushType);
    EXPECT_EQ(128, table.GetCell(0)->GetFillBrush().m_Transparency);
    EXPECT_EQ(GXBrushConfigure::Solid, table.GetCell(1)->GetFillBrush().m_BrushType);
}

TEST(CTableDataPropertyTest, ReadingTheFillColour)
{
    // Argb is the solid colour with its own alpha, alpha the transparency of the whole fill, and
    // colorref the value expected in the record afterwards.
    struct Case {
        const char* name;
        int type;
        uint32_t argb;
        unsigned char alpha;
        HRESULT result;
        uint32_t colorref;
    } const cases[] = {
        { "white, opaque", GXBrushConfigure::Solid, 0xFFFFFFFFu, 255, S_OK, 0xFFFFFFFFu },
        { "white at fill alpha 128", GXBrushConfigure::Solid, 0xFFFFFFFFu, 128, S_OK, 0xFFFFFFFFu },
        { "white with both alphas 128", GXBrushConfigure::Solid, 0x80FFFFFFu, 128, S_OK, 0x00FFFFFFu },
        { "a colour", GXBrushConfigure::Solid, 0xFF102030u, 255, S_OK, 0x00302010u },
        { "transparent", GXBrushConfigure::Transparent, 0xFF102030u, 255, S_OK, 0xFFFFFFFFu },
        { "gradient", GXBrushConfigure::LinearGradient, 0, 255, E_NOTIMPL, 0x12345678u },
        { "hatch", GXBrushConfigure::Hatch, 0, 255, E_NOTIMPL, 0x12345678u },
    };
    // White whose colour alpha is 255 reads as 0xFFFFFFFF, even at fill alpha 128; once the colour
    // alpha is 128 too, it reads as plain 0x00FFFFFF. The colour 0xFF102030 comes back with red
    // and blue swapped as 0x00302010.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTableData table(nullptr, 200, 30, 1, 2);
        // The fill is edited on a clone, which the unique_ptr deletes at the end of the round.
        std::unique_ptr<CBasicCellProperty> property(table.GetCell(1)->GetProperty()->Clone());
        GXBrushConfigure fill = property->GetBkBrush();
        fill.m_BrushType = c.type;
        fill.m_SolidBrush.m_Color = Color(c.argb);
        fill.m_Transparency = c.alpha;
        fill.ResetID();
        property->SetBkBrush(fill);
        table.GetCell(1)->PutProperty(property.get(), false);
        CTableDataPropertyTestSelect(table, { 1 });
        // The record starts with a marker value. Gradient and hatch fills have no single colour,
        // so the read is refused and the marker must survive.
        CColorProp read(PROPERTYID(2), 0x12345678u);
        EXPECT_EQ(c.result, table.GetProperty(&read));
        EXPECT_EQ(c.colorref, read.m_Value);
    }
}

TEST(CTableDataPropertyTest, LineSettingsBelongToTheTable)
{
    CTableData table(nullptr, 200, 30, 1, 2);
    // Cell 1 is hidden and not selected, so it would miss a fill. The line settings must reach it
    // all the same.
    table.GetCell(1)->SetShow(false);
    CTableDataPropertyTestSelect(table, { 0 });
    EXPECT_EQ(S_OK, table.PutProperty(CColorProp(PROPERTYID(1), 0x000000FFu), true));
    EXPECT_EQ(S_OK, table.PutProperty(CLongProp(PROPERTYID(3), 7), true));
    EXPECT_EQ(S_OK, table.PutProperty(CLineCapProp(PROPERTYID(20), GXLineCapRoundAnchor), true));
    EXPECT_EQ(S_OK, table.PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDot), true));
    for (int i = 0; i < 2; ++i) {
        const CBasicLineProperty line = table.GetCell(i)->GetOutLineProperty();
        // The line colour is kept in the byte order of the record, unlike the fill colour.
        EXPECT_EQ(0x000000FFu, line.GetColor()) << i;
        EXPECT_EQ(7, line.GetLineThickness()) << i;
        EXPECT_EQ(GXLineCapRoundAnchor, line.GetLineCap()) << i;
        EXPECT_EQ(GXDashStyleDot, line.GetDashStyle()) << i;
    }
    // The cap was put under code 20 and is read under code 19, so both codes have to lead to the
    // same setting.
    CLineCapProp cap(PROPERTYID(19));
    EXPECT_EQ(S_OK, table.GetProperty(&cap));
    EXPECT_EQ(GXLineCapRoundAnchor, cap.m_Value);
    CLongProp thickness(PROPERTYID(3));
    EXPECT_EQ(S_OK, table.GetProperty(&thickness));
    EXPECT_EQ(7, thickness.m_Value);

    // Widths the page file cannot hold back, and negative ones, change
    // nothing.
    for (int64_t bad : { int64_t(-1), int64_t(715827883), int64_t(1) << 40 }) {
        EXPECT_EQ(E_INVALIDARG, table.PutProperty(CLongProp(PROPERTYID(3), bad), true)) << bad;
        EXPECT_EQ(7, table.m_TableProperty.GetOutLineProperty().GetLineThickness());
    }
    // The largest width that is accepted; one more is among the refused values above.
    EXPECT_EQ(S_OK, table.PutProperty(CLongProp(PROPERTYID(3), 715827882), true));
}

TEST(CTableDataPropertyTest, FontGoesToShownTargetsAndTheirText)
{
    CTableData table(nullptr, 200, 30, 1, 2);
    table.GetCell(0)->SetContent(CTableDataPropertyTestText(L"Zelle"));
    CFontInfo font(CAtlString(L"Arial"), 0, 28, true, false, false, 0x0000FF);
    // Without a selection the font goes to the table's default, to the empty cell 1 and into the
    // text object of cell 0.
    EXPECT_EQ(S_OK, table.PutProperty(CFontInfoProp(font), true));
    EXPECT_EQ(28.0f, table.m_TableProperty.GetCellProperty().GetFont().m_Size);
    EXPECT_EQ(28.0f, table.GetCell(1)->GetProperty()->GetFont().m_Size);
    // The braces matter: with parentheses this line would declare a function and not a variable.
    CFontInfoProp contentFont { CFontInfo() };
    ASSERT_EQ(S_OK, table.GetCell(0)->GetContent()->GetProperty(&contentFont));
    EXPECT_TRUE(contentFont.m_Value.m_Bold);

    // A size that is not a number, infinite or negative is refused as a whole, so the size read
    // afterwards is still 28.
    for (float bad : { std::nanf(""), INFINITY, -3.0f }) {
        CFontInfo hostile = font;
        hostile.m_Size = bad;
        EXPECT_EQ(E_INVALIDARG, table.PutProperty(CFontInfoProp(hostile), true)) << bad;
    }
    CFontInfoProp read { CFontInfo() };
    EXPECT_EQ(S_OK, table.GetProperty(&read));
    EXPECT_EQ(28.0f, read.m_Value.m_Size);
}

TEST(CTableDataPropertyTest, RefusalsAndBadIndices)
{
    CTableData table(nullptr, 200, 30, 1, 2);
    // A null record is accepted and does nothing.
    EXPECT_EQ(S_OK, table.GetProperty(nullptr));
    // Reading code 38 fails with E_FAIL while putting it is E_NOTIMPL, so the two directions
    // answer differently.
    CStringProp image(PROPERTYID(38));
    EXPECT_EQ(E_FAIL, table.GetProperty(&image));
    EXPECT_EQ(E_NOTIMPL, table.PutProperty(image, true));
    // Code 82 is refused here because the fill is not a texture. With a textured cell selected the
    // read succeeds, as the texture test shows.
    CStringProp texture(PROPERTYID(82));
    EXPECT_EQ(E_NOTIMPL, table.GetProperty(&texture));
    EXPECT_EQ(E_NOTIMPL, table.PutProperty(texture, true));

    // Codes above 88 are refused before the record is looked at: a record of
    // any class will do.
    for (int code : { 89, 120, 1000 }) {
        CColorProp odd(PROPERTYID(code), 0xABCDEFu);
        EXPECT_EQ(E_NOTIMPL, table.GetProperty(&odd));
        EXPECT_EQ(E_NOTIMPL, table.PutProperty(odd, true));
        EXPECT_EQ(0xABCDEFu, odd.m_Value);
    }
    // An unsupported code below the limit is refused as well and leaves the 9 in the record.
    CLongProp unknown(PROPERTYID(5), 9);
    EXPECT_EQ(E_NOTIMPL, table.GetProperty(&unknown));
    EXPECT_EQ(9, unknown.m_Value);
    // A record of the wrong class for its code.
    CLongProp wrong(PROPERTYID(2), 9);
    EXPECT_EQ(E_INVALIDARG, table.GetProperty(&wrong));
    EXPECT_EQ(E_INVALIDARG, table.PutProperty(wrong, true));

    CBasicCellProperty sentinel;
    // The table has cells 0 and 1, so 2 is the first index past the end. A bad index is not an
    // error: the calls return S_OK and leave the record as it came in, here the sentinel's address
    // and the preset true.
    for (int index : { -1, 2, 1 << 30 }) {
        SCOPED_TRACE(index);
        CTableCellProperties cell(&sentinel, index);
        EXPECT_EQ(S_OK, table.GetProperty(&cell));
        EXPECT_EQ(&sentinel, cell.m_pCellProperty);
        EXPECT_EQ(S_OK, table.PutProperty(cell, true));
        CTableCellTextProp text(index, true);
        EXPECT_EQ(S_OK, table.GetProperty(&text));
        EXPECT_TRUE(text.m_bPlainText);
        EXPECT_EQ(index, text.m_nCellIndex);
    }
}

TEST(CTableDataPropertyTest, OneCellsRecordPlainTextAndShownFlags)
{
    CTableData table(nullptr, 300, 30, 1, 3);
    table.GetCell(0)->SetContent(CTableDataPropertyTestText(L"Text"));
    CTableCellProperties cell(nullptr, 1);
    EXPECT_EQ(S_OK, table.GetProperty(&cell));
    // The record receives the address of the cell's own property, not of a copy, so the caller
    // must not delete it.
    EXPECT_EQ(table.GetCell(1)->GetProperty(), cell.m_pCellProperty);

    CBasicCellProperty green;
    green.SetSolidFillBackground(0x0000FF00u);
    EXPECT_EQ(S_OK, table.PutProperty(CTableCellProperties(&green, 2), true));
    EXPECT_EQ(0xFF00FF00u, CTableDataPropertyTestCellColour(table, 2));
    table.GetCell(1)->SetShow(false);
    // A put to a hidden cell also reports S_OK, but the cell keeps its fill. Success here does not
    // mean that something changed.
    EXPECT_EQ(S_OK, table.PutProperty(CTableCellProperties(&green, 1), true));
    EXPECT_NE(0xFF00FF00u, CTableDataPropertyTestCellColour(table, 1));

    CTableCellTextProp text(0);
    EXPECT_EQ(S_OK, table.GetProperty(&text));
    EXPECT_TRUE(text.m_bPlainText);
    // The record is used again for cell 2, which has no content, so the flag must be written back
    // to false.
    text.m_nCellIndex = 2;
    EXPECT_EQ(S_OK, table.GetProperty(&text));
    EXPECT_FALSE(text.m_bPlainText);

    CTableShadeProp shade;
    // Five flags go in for a table of three cells. The read replaces the list, so its length
    // becomes the number of cells.
    shade.m_Show = { false, false, false, false, false };
    EXPECT_EQ(S_OK, table.GetProperty(&shade));
    EXPECT_EQ((std::vector<bool> { true, false, true }), shade.m_Show);
    // A list shorter than the table changes only the cells it covers: cell 0 is hidden, cell 1 is
    // shown, and cell 2 keeps its state.
    shade.m_Show = { false, true };
    EXPECT_EQ(S_OK, table.PutProperty(shade, true));
    EXPECT_FALSE(table.GetCell(0)->GetShow());
    EXPECT_TRUE(table.GetCell(1)->GetShow());
    EXPECT_TRUE(table.GetCell(2)->GetShow());
}

TEST(CTableDataPropertyTest, AllCellPropertiesReachShadedCells)
{
    CTableData table(nullptr, 200, 30, 1, 2);
    table.GetCell(1)->SetShow(false);
    CTableBasicProperties record;
    CTableBasicProperties* pointer = &record;
    record.m_CellProperties.push_back(new CBasicCellProperty); // replaced, not leaked
    table.FillBasicPropertyInformation(&pointer);
    ASSERT_EQ(2u, record.m_CellProperties.size());
    EXPECT_TRUE(record.m_CellProperties[1]->GetBkBrush() == table.GetCell(1)->GetFillBrush());
    // The record gets copies, one for each cell including the hidden one, so editing them does not
    // touch the table until they are put back.
    EXPECT_NE(table.GetCell(1)->GetProperty(), record.m_CellProperties[1]);
    record.m_CellProperties[1]->SetSolidFillBackground(0x000000FFu);
    record.m_CommonProperty.SetSolidFillBackground(0x00FF0000u);
    // The record's per-cell properties go to their cells, hidden or not, and its common property
    // becomes the table's default. Cell 1 turns red and the default turns blue.
    EXPECT_EQ(S_OK, table.PutProperty(record, true));
    EXPECT_EQ(0xFFFF0000u, CTableDataPropertyTestCellColour(table, 1));
    EXPECT_EQ(
        0xFF0000FFu, table.m_TableProperty.GetCellProperty().GetBkBrush().m_SolidBrush.m_Color.GetValue());
    EXPECT_TRUE(table.m_BrushConfigs[1].IsSame(table.GetCell(1)->GetFillBrush()));
    // Null is accepted in both directions.
    table.FillBasicPropertyInformation(nullptr);
    table.SetBasicPropertyInformation(nullptr);

    // The default, now blue, replaces the cells' own properties, including the red of the hidden
    // cell 1.
    table.ApplyDefaultProperty();
    EXPECT_EQ(0xFF0000FFu, CTableDataPropertyTestCellColour(table, 0));
    EXPECT_EQ(0xFF0000FFu, CTableDataPropertyTestCellColour(table, 1));
}

TEST(CTableDataPropertyTest, TexturePathsOfCellsThatDifferFromTheTable)
{
    CTableData table(nullptr, 300, 30, 1, 3);
    CAtlArray<CAtlString> paths;
    // This record has no array to write to, so the read is refused.
    CStringArrayProp none(PROPERTYID(86));
    EXPECT_EQ(E_NOTIMPL, table.GetProperty(&none));
    // Now there is an array, but no cell has a texture yet, and that is refused in the same way.
    CStringArrayProp list(PROPERTYID(86), &paths);
    EXPECT_EQ(E_NOTIMPL, table.GetProperty(&list));

    GXBrushConfigure texture;
    texture.m_BrushType = GXBrushConfigure::Texture;
    // The image file need not exist, since only the stored path is compared.
    texture.m_TextureBrush.m_ImagePath = CAtlString(L"/nonexistent/muster.png");
    texture.ResetID();
    CTableDataPropertyTestSelect(table, { 2 });
    table.PutProperty(CBrushConfigureProp(texture), true);
    EXPECT_EQ(S_OK, table.GetProperty(&list));
    // Only cell 2 differs from the table's fill, so one path is listed.
    ASSERT_EQ(1u, paths.GetCount());
    EXPECT_EQ(CAtlString(L"/nonexistent/muster.png"), paths[0]);
    // The selection is still cell 2, so the single-path code answers with its texture.
    CStringProp path(PROPERTYID(82));
    EXPECT_EQ(S_OK, table.GetProperty(&path));
    EXPECT_EQ(CAtlString(L"/nonexistent/muster.png"), path.m_Value);
}

TEST(CTableDataPropertyTest, PropertiesOfTheSelectedContents)
{
    CTableData table(nullptr, 300, 30, 1, 3);
    table.GetCell(0)->SetContent(CTableDataPropertyTestText(L"eins"));
    table.GetCell(1)->SetContent(CTableDataPropertyTestText(L"zwei"));
    // The opacity is put on the text objects themselves, not on the cells' fills, to give the two
    // contents different values.
    table.GetCell(0)->GetContent()->PutProperty(CLongProp(PROPERTYID(4), 200));
    table.GetCell(1)->GetContent()->PutProperty(CLongProp(PROPERTYID(4), 100));

    // Cell 2 is selected but empty. It is skipped, so the one remaining content decides and the
    // answer is 200.
    CTableDataPropertyTestSelect(table, { 0, 2 });
    CLongProp opacity(PROPERTYID(4), 7);
    EXPECT_EQ(S_OK, table.GetSelectedItemsProperty(&opacity));
    EXPECT_EQ(200, opacity.m_Value);

    CTableDataPropertyTestSelect(table, { 0, 1 });
    // Contents that disagree, 200 against 100, give S_FALSE, and the record is set to its invalid
    // value. The expected number comes from a second record put through SetInvalidValue, so the
    // test does not fix it itself.
    EXPECT_EQ(S_FALSE, table.GetSelectedItemsProperty(&opacity));
    CLongProp invalid(PROPERTYID(4), 7);
    invalid.SetInvalidValue();
    EXPECT_EQ(invalid.m_Value, opacity.m_Value);

    CTableDataPropertyTestSelect(table, { 2 });
    // A selection without any content has nothing to ask, which is E_NOTIMPL. It does not fall
    // back to the table.
    EXPECT_EQ(E_NOTIMPL, table.GetSelectedItemsProperty(&opacity));
    // Without a selection the table answers.
    table.UnselectAll();
    EXPECT_EQ(S_OK, table.GetSelectedItemsProperty(&opacity));
    // This is the opacity of the table's fill, not one of the values put on the texts.
    EXPECT_EQ(255, opacity.m_Value);
}

} // namespace
