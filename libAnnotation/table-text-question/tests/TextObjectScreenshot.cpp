// Pictures of text objects drawn offscreen into build/screenshots/: texts
// made by the text helper (one line, wrapped mixed fonts, Hebrew, a bulleted
// list), one scaled up, one flipped, one in an ellipse, each with its box
// outlined in grey so that one can see the text fits it. Zoom 1 and 2,
// and as a thumbnail.

#include "CBoolProp.h"
#include "CFloatProp.h"
#include "CTextHelper.h"
#include "CTextPropertiesPtr.h"
#include "CTextShape.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationText.h"
#include "GXPen.h"
#include "GXTestCanvas.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "RichTextBuilder.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace ttqtest;

namespace {

// Works on local copies, so the helper gets a text and font it may modify while the caller's font
// stays const.
CComPtr<IAnnotation4Base> Made(const wchar_t* words, const CFontInfo& font, int maxWidth, bool wrap)
{
    CAtlString text(words);
    CFontInfo f = font;
    return CTextHelper::CreateTextAnnotation(text, &f, nullptr, maxWidth, 1000, wrap);
}

// Moves the top left corner and keeps the size: a box of 80 x 15 placed at 10, 50 becomes 10, 50,
// 90, 65. It reads the size at the time of the call, so call it after whatever changes the text,
// scale or flip.
void Place(const CComPtr<IAnnotation4Base>& object, float x, float y)
{
    RectF r;
    object->get_RawPosition(&r);
    object->put_RawPosition(x, y, x + r.Width, y + r.Height, true);
}

// Builds a new set on each call, so no picture draws objects that an earlier one has touched.
std::vector<CComPtr<IAnnotation4Base>> Objects()
{
    // Both libraries are registered before anything is created: the ink library for the ellipse
    // read from XML, the other for the text objects.
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    std::vector<CComPtr<IAnnotation4Base>> objects;

    objects.push_back(Made(L"One line of Arial 12", Arial(12), 0, false));
    Place(objects.back(), 10, 10);

    CComPtr<IAnnotation4Base> mixed
        = Made(L"A wrapped paragraph whose width is 200 units, then", Arial(12), 200, true);
    CFontInfo bold(L"Times New Roman", 0, 14, true, false, false, 0x00C00000);
    CAtlString more(L" bold blue Times and");
    // Each append is given the same 200 units as the first text, so the three fonts wrap as one
    // paragraph. The object is placed only after the last append, when its box has its final
    // height.
    CTextHelper::AppendText(mixed, more, &bold, 200);
    CFontInfo red(L"Arial", 0, 12, false, true, true, 0x000000D0);
    CAtlString last(L" red italic underlined words.");
    CTextHelper::AppendText(mixed, last, &red, 200);
    objects.push_back(mixed);
    Place(objects.back(), 10, 50);

    // The characters stand in reading order, Hebrew first; putting them in visual order is left to
    // the drawing.
    objects.push_back(Made(L"\u05E9\u05DC\u05D5\u05DD world", Arial(16), 0, false));
    objects.back()->PutProperty(CBoolProp(PROPERTYID(122), false));
    Place(objects.back(), 260, 10);

    // Built by hand with every position and width at zero, since this list is only input: Rewrap
    // below works out the layout for a width of 220.
    CTextProperties list;
    CTSpan* b1 = Span(L"\u00B7", 0, 0, 0);
    // Only the face changes, the size stays at Arial's default of 12. In the Symbol font this
    // character is the round bullet. The bullet flag of Paragraph adds no span, so the bullet has
    // to be put first in the line by hand.
    b1->m_Font.m_Face = L"Symbol";
    CTSpan* b2 = Span(L"\u00B7", 0, 0, 0);
    b2->m_Font.m_Face = L"Symbol";
    Add(list,
        { Paragraph({ Line({ b1, Span(L"First item", 0, 0, 0) }) }, JUSTIFY_LEFT, true),
            Paragraph({ Line({ b2, Span(L"Second item", 0, 0, 0) }) }, JUSTIFY_LEFT, true),
            Paragraph({ Line({ Span(L"Centred after the list", 0, 0, 0) }) }, JUSTIFY_CENTER) });
    // Rewrap returns a separate object, which laid owns and deletes when this function returns;
    // list stays on the stack as the source.
    std::unique_ptr<CTextProperties> laid(CTextHelper::Rewrap(&list, 220, false));
    CComPtr<IAnnotation4Base> listed = CoAnnotationText::CreateInstance(nullptr);
    listed->PutProperty(CTextPropertiesPtr(laid.get()));
    objects.push_back(listed);
    Place(objects.back(), 260, 60);

    objects.push_back(Made(L"Scaled 2x", Arial(12), 0, false));
    // Set before Place, which then reads the box with this property applied; the flip below
    // follows the same order.
    objects.back()->PutProperty(CFloatProp(PROPERTYID(31), 2));
    Place(objects.back(), 10, 170);

    objects.push_back(Made(L"Flipped", Arial(18), 0, false));
    objects.back()->PutProperty(CBoolProp(PROPERTYID(50), true));
    Place(objects.back(), 200, 180);

    // The ellipse spans 120 x 80 around the origin. Its own position does not matter for the page,
    // as the text object that carries it is positioned below.
    CComPtr<IAnnotation4Base> shape;
    CXMLAnnotationHelper::CreateAnnotationFromXMLText(
        "<ellipse cx=\"0\" cy=\"0\" rx=\"60\" ry=\"40\" stroke=\"#2060C0\" stroke-width=\"3\"/>", nullptr,
        &shape, false);
    CComPtr<IAnnotation4Base> inShape = Made(L"Text in an ellipse", Arial(12), 0, false);
    CTextShape record;
    record.m_pShape = shape;
    // Centred in a unit square: 0.15 + 0.7 leaves 0.15 on the right, and 0.25 + 0.5 leaves 0.25 at
    // the bottom.
    record.m_TextRect = RectF(0.15f, 0.25f, 0.7f, 0.5f);
    inShape->PutProperty(record);
    // Set directly and not through Place, which would keep the size of the single line of text.
    // Here the box becomes 140 x 130.
    inShape->put_RawPosition(330, 160, 470, 290, true);
    objects.push_back(inShape);
    return objects;
}

// thumbnail: the thumbnail drawing, which greeks small text.
void ShootTextObjects(float zoom, bool thumbnail, const char* name)
{
    // The page is 480 x 300 units at any zoom; only the pixel count changes, to 960 x 600 at zoom
    // 2.
    const int width = int(480 * zoom);
    const int height = int(300 * zoom);
    mosaiq::test::GXTestCanvas canvas(width, height, zoom);
    canvas.painter->setRenderHint(QPainter::Antialiasing);
    canvas.painter->setRenderHint(QPainter::TextAntialiasing);
    const GXPen frame(Color(0xFFB0B0B0), 1, false);
    for (const CComPtr<IAnnotation4Base>& object : Objects()) {
        // A failed assertion leaves this function before the picture is saved, but the calling
        // test goes on to its next picture.
        ASSERT_TRUE(object);
        RectF box;
        object->get_RawPosition(&box);
        // The frame is drawn first so that the text lies on top of it. It uses the object's own
        // box, so text that runs out of its box shows at once.
        canvas.gc->DrawRectangle(&frame, box);
        EXPECT_EQ(S_OK, object->DrawAnnotation(canvas.gc, RectF(0, 0, 480, 300), thumbnail, zoom));
    }
    const QImage image = canvas.finish();
    // Tells a drawn page from a nearly blank one; the fit of the texts is left to the eye.
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFF), 500);
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST(TextObjectScreenshot, Page)
{
    ShootTextObjects(1, false, "text-objects.png");
    ShootTextObjects(2, false, "text-objects-zoom2.png");
    // Same zoom and pixel size as the first picture, so the two differ only by the thumbnail flag.
    ShootTextObjects(1, true, "text-objects-thumbnail.png");
}

} // namespace

namespace {

// Right-to-left and mixed lines wrapped in narrow boxes, and characters
// outside the BMP: every word drawn inside its grey box.
TEST(TextObjectScreenshot, DirectionsAndWholeCharacters)
{
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    // The width is the limit for wrapping and not the final box, which is read back from the
    // object after placing. The narrow limits of 180 and 150 go with the large sizes 24 and 20 to
    // make lines break; the rows at size 16 get 400.
    const struct {
        const wchar_t* words;
        float size;
        int width;
        float x;
        float y;
    } texts[] = {
        { L"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", 24, 180, 10, 10 },
        { L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D9\u05E4\u05D4 \u05DE\u05D0\u05D5\u05D3",
            24, 180, 250, 10 },
        { L"\u05E9\u05DC\u05D5\u05DD world \u05E2\u05D5\u05DC\u05DD again", 16, 400, 10, 110 },
        { L"Answer: \u0645\u0631\u062D\u0628\u0627 42 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", 16, 400,
            10, 150 },
        { L"one \u05E9\u05DC\u05D5\u05DD two \u05E2\u05D5\u05DC\u05DD three", 20, 150, 10, 190 },
        { L"\U0001F600 smile, x \U0001D465, \U00020000, e\u0301te\u0301, 10\u00A0km", 16, 400, 200, 200 },
    };
    mosaiq::test::GXTestCanvas canvas(480, 300, 1);
    canvas.painter->setRenderHint(QPainter::Antialiasing);
    canvas.painter->setRenderHint(QPainter::TextAntialiasing);
    const GXPen frame(Color(0xFFB0B0B0), 1, false);
    for (const auto& t : texts) {
        // All rows wrap, unlike most objects of the page above, so that line breaking meets mixed
        // directions and characters made of several code units.
        CComPtr<IAnnotation4Base> object = Made(t.words, Arial(t.size), t.width, true);
        ASSERT_TRUE(object);
        Place(object, t.x, t.y);
        RectF box;
        object->get_RawPosition(&box);
        canvas.gc->DrawRectangle(&frame, box);
        EXPECT_EQ(S_OK, object->DrawAnnotation(canvas.gc, RectF(0, 0, 480, 300), false, 1));
    }
    const QImage image = canvas.finish();
    // Counts ink over the whole picture, so one missing word would not fail here; compare the
    // words with their boxes in the saved image.
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFF), 500);
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/text-objects-directions.png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

} // namespace
