// Pictures of question objects drawn offscreen into build/screenshots/: a
// question left to right, the same switched to right to left, one whose
// label and text hold markup (shown as plain text), the correctness marks,
// and a question's text drawn at a narrower width (the printing path).

#include "CBoolProp.h"
#include "IAnnotation4Base.h"
#include "CQuestionUtilities.h"
#include "GXPen.h"
#include "GXTestCanvas.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

CComPtr<IAnnotation4Base> QuestionShot(const wchar_t* label, const wchar_t* text, float x, float y)
{
    CFontInfo font(L"Arial", 1, 18, false, false, false, 0);
    CComPtr<IAnnotation4Base> question = CQuestionUtilities::CreateQuestionAnnotation(label, 40, text, 380,
        "choice", "upper-alpha", "1", "1", "", "", L"", &font, nullptr);
    CQuestionUtilities::AlignWholeQuestionAnnotation(question, true, x, 480);
    RectF r;
    question->get_RawPosition(&r);
    question->OffsetBoundingRect(0, y - r.Y);
    return question;
}

TEST(QuestionScreenshot, Page)
{
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    mosaiq::test::GXTestCanvas canvas(480, 420);
    canvas.painter->setRenderHint(QPainter::Antialiasing);
    canvas.painter->setRenderHint(QPainter::TextAntialiasing);
    const GXPen frame(Color(0xFFB0B0B0), 1, false);
    CComPtr<IAnnotation4Base> objects[] = {
        QuestionShot(L"1.", L"Which planet is known as the red planet?", 10, 10),
        QuestionShot(L"2.", L"Right to left: the label moves to the right edge", 10, 90),
        QuestionShot(L"<b>3.</b>", L"<script>alert(1)</script> &amp; stays text", 10, 170),
    };
    objects[1]->PutProperty(CBoolProp(PROPERTYID(122), false));
    for (const CComPtr<IAnnotation4Base>& object : objects) {
        ASSERT_TRUE(object);
        RectF box;
        object->get_RawPosition(&box);
        canvas.gc->DrawRectangle(&frame, box);
        EXPECT_EQ(S_OK, object->DrawAnnotation(canvas.gc, RectF(0, 0, 480, 420), false, 1));
    }
    for (E_CORRECTNESS mark : { CORRECTNESS_CORRECT, CORRECTNESS_INCORRECT, CORRECTNESS_ARROW }) {
        CComPtr<IAnnotation4Base> shown = CQuestionUtilities::CreateCorrectnessAnnotation(mark);
        ASSERT_TRUE(shown);
        RectF r;
        shown->get_RawPosition(&r);
        shown->OffsetBoundingRect(300 + 50 * int(mark) - r.X, 340 - r.Y);
        shown->DrawAnnotation(canvas.gc, RectF(0, 0, 480, 420), false, 1);
    }
    canvas.gc->TranslateTransform(10, 300);
    const float height = CQuestionUtilities::DrawToNewWidth(canvas.gc, objects[0], 260);
    canvas.gc->TranslateTransform(-10, -300);
    EXPECT_GT(height, 0);
    const QImage image = canvas.finish();
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFF), 500);
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/questions.png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

} // namespace
