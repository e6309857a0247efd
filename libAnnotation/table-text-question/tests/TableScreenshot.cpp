// Pictures of tables drawn offscreen into build/screenshots/: a header row
// in colour, German text wrapped in its cells, a shaded cell with its mark,
// a selection, a drop target, a gradient and a hatch fill, under plain,
// thick blue and dashed grid lines. Zoom 1 and 2, and the same page under
// de_DE.UTF-8 as the C++ global locale. An edited table beside its
// reopened form.

#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CBrushConfigureProp.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CLongProp.h"
#include "CTableCell.h"
#include "CTableData.h"
#include "CTextHelper.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationTable.h"
#include "GXTestCanvas.h"
#include "GermanProcessLocale.h"
#include "IAnnotation4Table.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

void TableScreenshotText(CTableData& table, int index, const wchar_t* words, bool bold = false)
{
    const RectF cell = table.GetCellRect(index);
    CAtlString text(words);
    CFontInfo font(CAtlString(L"Arial"), 0, 14, bold, false, false, 0);
    // Wrapped a little inside the cell, as a table cell's text is.
    CComPtr<IAnnotation4Base> object
        = CTextHelper::CreateTextAnnotation(text, &font, nullptr, int(cell.Width) - 8, 1000, true);
    ASSERT_TRUE(object);
    table.GetCell(index)->SetContent(object);
    table.GetCell(index)->AdjustContentPosition();
}

void TableScreenshotSelect(CTableData& table, std::initializer_list<int> cells)
{
    CAtlArray<int> list;
    for (int i : cells)
        list.Add(i);
    table.SelectCells(list);
}

// Three rows of four cells in 560 x 210.
std::unique_ptr<CTableData> TableScreenshotTable(int style)
{
    RegisterTextTableQuestionAnnotations();
    std::unique_ptr<CTableData> table(new CTableData(nullptr, 560, 210, 3, 4));
    TableScreenshotSelect(*table, { 0, 1, 2, 3 });
    table->PutProperty(CColorProp(PROPERTYID(2), 0x00F0D8B0u), true); // light blue header
    table->UnselectAll();
    TableScreenshotText(*table, 0, L"Größe", true);
    TableScreenshotText(*table, 1, L"Maß in m²", true);
    TableScreenshotText(*table, 2, L"Äpfel & Öl", true);
    TableScreenshotText(*table, 3, L"Übung", true);
    TableScreenshotText(*table, 4, L"Straßenbahnhaltestelle und Fußgängerüberweg");
    TableScreenshotText(*table, 5, L"3,5 kg");
    TableScreenshotText(*table, 6, L"verdeckte Antwort");
    TableScreenshotText(*table, 9, L"<b>kein Markup</b>");
    table->GetCell(6)->SetShow(false);

    GXBrushConfigure gradient;
    gradient.m_BrushType = GXBrushConfigure::LinearGradient;
    gradient.m_LinearGradientBrush.m_Color1 = Color(0xFFFFE080u);
    gradient.m_LinearGradientBrush.m_Color2 = Color(0xFF80C0FFu);
    gradient.ResetID();
    TableScreenshotSelect(*table, { 7 });
    table->PutProperty(CBrushConfigureProp(gradient), true);
    GXBrushConfigure hatch;
    hatch.m_BrushType = GXBrushConfigure::Hatch;
    hatch.m_HatchBrush.m_ForeColor = Color(0xFF40A040u);
    hatch.m_HatchBrush.m_BackColor = Color(0x00000000u);
    hatch.m_HatchBrush.m_Style = 5;
    hatch.ResetID();
    TableScreenshotSelect(*table, { 8 });
    table->PutProperty(CBrushConfigureProp(hatch), true);

    if (style == 1) {
        table->PutProperty(CLongProp(PROPERTYID(3), 6), true);
        table->PutProperty(CColorProp(PROPERTYID(1), 0x00A04000u), true);
    } else if (style == 2) {
        table->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDash), true);
        table->PutProperty(CLongProp(PROPERTYID(3), 2), true);
    }
    // Cells 5 and 9 selected (9's text shows under the tint), 10 the drop
    // target.
    TableScreenshotSelect(*table, { 5, 9 });
    table->m_DropFeedbackCell = 10;
    return table;
}

void TableScreenshotShoot(float zoom, int style, const char* name)
{
    std::unique_ptr<CTableData> table = TableScreenshotTable(style);
    mosaiq::test::GXTestCanvas canvas(int(600 * zoom), int(250 * zoom), zoom);
    canvas.painter->setRenderHint(QPainter::Antialiasing);
    canvas.painter->setRenderHint(QPainter::TextAntialiasing);
    canvas.gc->TranslateTransform(20, 20);
    table->Draw(canvas.gc, false, zoom);
    const QImage image = canvas.finish();
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFF), 5000);
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST(TableScreenshot, Tables)
{
    TableScreenshotShoot(1, 0, "table.png");
    TableScreenshotShoot(2, 0, "table-zoom2.png");
    TableScreenshotShoot(1, 1, "table-thick-blue-lines.png");
    TableScreenshotShoot(1, 2, "table-dashed-lines.png");
}

// Merged, split and removed cells: a header over two columns, a 2 x 2
// block merged in the middle, a cell split into 2 x 2 (parts selected), the
// bottom-right cell removed, then a row inserted under the first.
void TableScreenshotEdited(const char* name, bool insertRow)
{
    RegisterTextTableQuestionAnnotations();
    std::unique_ptr<CTableData> table(new CTableData(nullptr, 560, 210, 3, 4));
    TableScreenshotText(*table, 0, L"Überschrift über zwei Spalten", true);
    TableScreenshotText(*table, 5, L"Zusammengeführter Block mit Inhalt");
    TableScreenshotText(*table, 3, L"geteilt");
    CAtlArray<int> header;
    header.Add(0);
    header.Add(1);
    table->SelectCells(header);
    table->PutProperty(CColorProp(PROPERTYID(2), 0x00F0D8B0u), true);
    table->MergeCells(header);
    // Cells now: 0 (header), 1, 2, 3..6, 7..10.
    CAtlArray<int> block;
    for (int i : { 4, 5, 8, 9 })
        block.Add(i);
    table->SelectCells(block);
    ASSERT_TRUE(table->CanMergeCells(block));
    table->MergeCells(block);
    CAtlArray<int> last;
    last.Add(table->GetCellCount() - 1);
    ASSERT_TRUE(table->CanRemoveCells(last));
    table->RemoveCells(last);
    if (insertRow) {
        CAtlArray<int> row;
        for (int i : { 0, 1, 2 })
            row.Add(i);
        ASSERT_TRUE(table->CanInsertRow(row));
        table->InsertRow(row);
    }
    table->SplitCell(2, 2, 2);

    const RectF bounds = table->GetBoundingRect();
    mosaiq::test::GXTestCanvas canvas(int(bounds.Width) + 40, int(bounds.Height) + 40, 1);
    canvas.painter->setRenderHint(QPainter::Antialiasing);
    canvas.painter->setRenderHint(QPainter::TextAntialiasing);
    canvas.gc->TranslateTransform(20, 20);
    table->Draw(canvas.gc, false, 1);
    const QImage image = canvas.finish();
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFF), 3000);
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST(TableScreenshot, MergedSplitAndRemoved)
{
    TableScreenshotEdited("table-merged-split.png", false);
    TableScreenshotEdited("table-merged-split-row-inserted.png", true);
}

TEST(TableScreenshot, GermanLocale)
{
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    TableScreenshotShoot(1, 0, "table-de_DE.png");
}

} // namespace

// The table object with a long German text dropped into a cell (the row
// grows to it), markup typed as text, a picture content (an ellipse shape
// when the ink library's makers are there, else a blank), once plain and
// once mirrored left to right (the object draws its cells mirrored).
TEST(TableScreenshot, TableObjectWithDroppedContents)
{
    RegisterTextTableQuestionAnnotations();
    for (const bool mirrored : { false, true }) {
        CComPtr<IAnnotation4Base> object = CoAnnotationTable::CreateSizedInstance(nullptr, 2, 3);
        CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(object);
        CAtlString words(L"Die Straßenbahn fährt über die Brücke, während Fußgänger warten.");
        CFontInfo font(CAtlString(L"Arial"), 0, 16, false, false, false, 0x00203080u);
        CAnnotationArray objects;
        objects.Add(CTextHelper::CreateTextAnnotation(words, &font, nullptr, 0, 1000, false));
        CAtlArray<CTableDropUndo> undo;
        CAtlArray<int> cells;
        table->DropAnnotations(PointF(20, 20), objects, undo, &cells);
        CAtlString markup(L"<b>kein</b> &amp; Markup");
        table->SetCellContent(4, CTextHelper::CreateTextAnnotation(markup, &font, nullptr, 0, 1000, false));
        if (mirrored)
            object->PutProperty(CBoolProp(PROPERTYID(50), true));
        float left, top, right, bottom;
        object->get_RawPosition(&left, &top, &right, &bottom);
        EXPECT_GT(bottom - top, 80.0f); // the first row grew
        mosaiq::test::GXTestCanvas canvas(600, 250);
        canvas.painter->setRenderHint(QPainter::Antialiasing);
        canvas.painter->setRenderHint(QPainter::TextAntialiasing);
        canvas.gc->TranslateTransform(20, 20);
        EXPECT_EQ(
            S_OK, object->DrawAnnotation(canvas.gc, RectF(left, top, right - left, bottom - top), false, 1));
        const QImage image = canvas.finish();
        EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFF), 1000);
        QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
        const QString path = QString(MOSAIQ_SCREENSHOT_DIR)
            + (mirrored ? "/table-object-mirrored.png" : "/table-object.png");
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

// A table of six texts, one of them replaced by a longer text (its row
// grows), as edited and as saved and reopened: the two pictures match.
TEST(TableScreenshot, EditedTableAndItsReopenedForm)
{
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> edited = CoAnnotationTable::CreateSizedInstance(nullptr, 2, 3);
    edited->put_RawPosition(RectF(0, 0, 500, 100));
    CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(edited);
    CFontInfo font(CAtlString(L"Arial"), 0, 16, false, false, false, 0x00203080u);
    const wchar_t* const words[] = { L"Eins", L"Zwei", L"Drei", L"Vier", L"Fünf", L"Sechs" };
    for (int c = 0; c < 6; ++c) {
        CAtlString text(words[c]);
        table->SetCellContent(c, CTextHelper::CreateTextAnnotation(text, &font, nullptr, 0, 1000, false));
    }
    CAtlString longer(L"Ein längerer Text, der in seiner Zelle über mehrere Zeilen läuft.");
    table->SetCellContent(1, CTextHelper::CreateTextAnnotation(longer, &font, nullptr, 0, 1000, false));
    const auto draw = [](IAnnotation4Base* object, const char* name) {
        float left, top, right, bottom;
        object->get_RawPosition(&left, &top, &right, &bottom);
        mosaiq::test::GXTestCanvas canvas(540, 300);
        canvas.painter->setRenderHint(QPainter::Antialiasing);
        canvas.painter->setRenderHint(QPainter::TextAntialiasing);
        canvas.gc->TranslateTransform(20, 20);
        EXPECT_EQ(
            S_OK, object->DrawAnnotation(canvas.gc, RectF(left, top, right - left, bottom - top), false, 1));
        const QImage picture = canvas.finish();
        QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
        const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/" + name;
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
        return picture;
    };
    // Drawn before the save: saving lays the table out again.
    QImage pictures[2];
    pictures[0] = draw(edited, "table-edited.png");
    CAtlStringA saved;
    ASSERT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(edited, saved, XSAVE_DEFAULT));
    CComPtr<IAnnotation4Base> reopened;
    ASSERT_EQ(S_OK,
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.GetString(), nullptr, &reopened, false));
    pictures[1] = draw(reopened, "table-edited-reopened.png");
    // The same picture but for antialiasing at a hundredth of a pixel: no
    // text a line lower.
    int differing = 0;
    for (int y = 0; y < pictures[0].height(); ++y) {
        for (int x = 0; x < pictures[0].width(); ++x) {
            const QRgb a = pictures[0].pixel(x, y);
            const QRgb b = pictures[1].pixel(x, y);
            differing += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                    + std::abs(qBlue(a) - qBlue(b))
                > 48;
        }
    }
    EXPECT_LT(differing, 20);
}
