// Pictures of question objects drawn offscreen into build/screenshots/: a
// question left to right, the same switched to right to left, one whose
// label and text hold markup (shown as plain text), the correctness marks,
// and a question's text drawn at a narrower width (the printing path). A
// second picture shows short-answer boxes: the default box, one with a
// correctness mark, one right to left, answers holding markup, a
// translated placeholder holding "&" and "<", and the highlight and frame.
// A third shows a matching question (pieces of both sides, a matched row
// with its animation, a highlight, a mark, a selection frame) and an
// ordering question (numbered slots with items beside them).

#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CCorrectnessProp.h"
#include "CMatchingDecorator.h"
#include "COrderingDecorator.h"
#include "CQuestionUtilities.h"
#include "CShortAnswerDecorator.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "GXPen.h"
#include "GXTestCanvas.h"
#include "IAnnotation4Base.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "Voxtal/SuiteFeatures.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Makes one question and places it with its top at y. The 480 given for aligning is the width of
// the canvas in Page.
CComPtr<IAnnotation4Base> QuestionShot(const wchar_t* label, const wchar_t* text, float x, float y)
{
    CFontInfo font(L"Arial", 1, 18, false, false, false, 0);
    CComPtr<IAnnotation4Base> question = CQuestionUtilities::CreateQuestionAnnotation(
        label, 40, text, 380, "choice", "upper-alpha", "1", "1", "", "", L"", &font, nullptr);
    CQuestionUtilities::AlignWholeQuestionAnnotation(question, true, x, 480);
    // Aligning is given only a horizontal place. OffsetBoundingRect takes a shift, not a position,
    // so the current top is read first: a question at 25 that should be at 90 moves by 65.
    RectF r;
    question->get_RawPosition(&r);
    question->OffsetBoundingRect(0, y - r.Y);
    return question;
}

// Checks that the drawing calls succeed and leave something on the canvas. How it looks is judged
// by eye from the saved picture.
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
    // False in property 122 turns the question right to left. It is set before the loop reads the
    // rectangles, so the grey frame shows the box as it is after the switch.
    objects[1]->PutProperty(CBoolProp(PROPERTYID(122), false));
    for (const CComPtr<IAnnotation4Base>& object : objects) {
        ASSERT_TRUE(object);
        RectF box;
        object->get_RawPosition(&box);
        // The frame goes first so that the question is painted over it.
        canvas.gc->DrawRectangle(&frame, box);
        EXPECT_EQ(S_OK, object->DrawAnnotation(canvas.gc, RectF(0, 0, 480, 420), false, 1));
    }
    for (E_CORRECTNESS mark : { CORRECTNESS_CORRECT, CORRECTNESS_INCORRECT, CORRECTNESS_ARROW }) {
        CComPtr<IAnnotation4Base> shown = CQuestionUtilities::CreateCorrectnessAnnotation(mark);
        ASSERT_TRUE(shown);
        RectF r;
        shown->get_RawPosition(&r);
        // The enumerator's own number picks the column, so marks whose values are one apart stand
        // 50 apart. Subtracting r.X and r.Y turns the target position into a shift.
        shown->OffsetBoundingRect(300 + 50 * int(mark) - r.X, 340 - r.Y);
        shown->DrawAnnotation(canvas.gc, RectF(0, 0, 480, 420), false, 1);
    }
    // DrawToNewWidth is given no position, so the origin of the canvas is moved to where the text
    // should appear and moved back afterwards.
    canvas.gc->TranslateTransform(10, 300);
    // The question was made with a text width of 380; drawn at 260 its text has to be broken anew,
    // and the height it then takes is returned.
    const float height = CQuestionUtilities::DrawToNewWidth(canvas.gc, objects[0], 260);
    canvas.gc->TranslateTransform(-10, -300);
    EXPECT_GT(height, 0);
    const QImage image = canvas.finish();
    // A low bound that only catches a picture left nearly empty. No stored picture is compared, so
    // differences in font rendering do not matter.
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFF), 500);
    // QImage::save does not create folders. mkpath makes missing parents too and succeeds when the
    // folder is already there.
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/questions.png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

// Answers for a single source text. For any other it returns a null string, on which Qt falls back
// to the source text, so other labels stay as they are.
class QuestionShotTranslator : public QTranslator {
public:
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QString::fromUtf8(source) == "Students type their answers here"
            ? QStringLiteral("Type & <send>")
            : QString();
    }
    // No catalogue is loaded, so the base class would report the translator as empty although it
    // has an answer to give.
    bool isEmpty() const override { return false; }
};

// Keeps the size the box is created with and moves only its corner. put_RawPosition wants right
// and bottom edges, not width and height: a box 300 wide placed at 10 gets a right edge of 310.
CComPtr<IAnnotation4Base> ShortAnswerShot(ANNOTATION_TYPE type, float x, float y)
{
    CComPtr<IAnnotation4Base> box = CreateAnnotationObject(type, nullptr);
    RectF r;
    box->get_RawPosition(&r);
    box->put_RawPosition(x, y, x + r.Width, y + r.Height, true);
    return box;
}

TEST(QuestionScreenshot, ShortAnswers)
{
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    // The edition that draws the boxes and their frames.
    ASSERT_TRUE(Voxtal::SuiteFeatures::SetMode(Voxtal::SuiteFeatures::ResponseKQ1));
    // The canvas is 470 high: five boxes start 85 apart from 10, the last at 350.
    mosaiq::test::GXTestCanvas canvas(480, 470);
    canvas.painter->setRenderHint(QPainter::Antialiasing);
    canvas.painter->setRenderHint(QPainter::TextAntialiasing);

    CComPtr<IAnnotation4Base> plain = ShortAnswerShot(ANNOTATION_SHORTANSWERNUMERIC, 10, 10);
    CComPtr<IAnnotation4Base> marked = ShortAnswerShot(ANNOTATION_SHORTANSWER, 10, 95);
    CCorrectnessProp feedback;
    marked->PutProperty(feedback);
    // Given a fixed rectangle once the mark is on it, 370 wide and 69 high. Its bottom at 164
    // leaves 16 before the next box at 180.
    marked->put_RawPosition(10, 95, 380, 164, true);
    CComPtr<IAnnotation4Base> mirrored = ShortAnswerShot(ANNOTATION_SHORTANSWER, 10, 180);
    mirrored->PutProperty(CBoolProp(PROPERTYID(122), false));
    // Property 106 takes the answer. Latin, Hebrew and digits in one line make the order of the
    // parts visible in the picture.
    mirrored->PutProperty(CStringProp(PROPERTYID(106), L"Right to left: \u05E9\u05DC\u05D5\u05DD 12"));
    CComPtr<IAnnotation4Base> markup = ShortAnswerShot(ANNOTATION_SHORTANSWER, 10, 265);
    // The tags and the &amp; must appear in the picture letter by letter, as a student might have
    // typed them.
    markup->PutProperty(CStringProp(PROPERTYID(106), L"<b>42</b> &amp; <script>x</script>"));
    QuestionShotTranslator translator;
    // The translator is in place only while this one box is created. The box takes its placeholder
    // at that moment and keeps it after the translator is gone, as the check below shows; the four
    // boxes above were made without it.
    QCoreApplication::installTranslator(&translator);
    CComPtr<IAnnotation4Base> translated = ShortAnswerShot(ANNOTATION_SHORTANSWER, 10, 350);
    QCoreApplication::removeTranslator(&translator);
    ASSERT_TRUE(translated);
    // The text belongs to the annotation inside the decorator, so the check has to go through
    // GetWrappedAnnotation. It must hold the & and < as plain characters, not as entities.
    EXPECT_STREQ(L"Type & <send>",
        dynamic_cast<CShortAnswerDecorator*>(translated.p)
            ->GetWrappedAnnotation()
            ->getPlainText()
            .GetString());

    // Drawn before the boxes, so that the box is painted on top of its highlight.
    EXPECT_EQ(S_OK, translated->DrawAnnotationHighlight(canvas.gc, 1));
    // The list holds raw pointers without counting references; the smart pointers above keep the
    // objects alive through the loop.
    for (IAnnotation4Base* object : { plain.p, marked.p, mirrored.p, markup.p, translated.p })
        EXPECT_EQ(S_OK, object->DrawAnnotation(canvas.gc, RectF(0, 0, 480, 470), false, 1));
    // Comes after the boxes so that no box covers the frame. ~0ull sets every bit of the flags
    // argument.
    EXPECT_EQ(S_OK, markup->DrawAnnotationSelectionStuff(canvas.gc, 1, ~0ull, true, Color(0xFF0000FF)));
    const QImage image = canvas.finish();
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFF), 2000);
    // The mode is set through a static call and outlasts this test, so it is put back for tests
    // that run later in the same process.
    Voxtal::SuiteFeatures::SetMode(Voxtal::SuiteFeatures::Response);
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/short-answers.png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

// Makes the plain text object that a matching or ordering piece is then wrapped around.
CComPtr<IAnnotation4Base> PuzzleShotText(const wchar_t* text)
{
    CAtlString words(text);
    CFontInfo font(L"Arial", 1, 20, false, false, false, 0);
    return CTextHelper::CreateTextAnnotation(words, &font, nullptr, 800, 400, true);
}

// Builds both puzzles on one canvas: matching rows from the top, ordering rows from 420 down. The
// order of the drawing calls decides what lies on top.
TEST(QuestionScreenshot, MatchingAndOrdering)
{
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    mosaiq::test::GXTestCanvas canvas(820, 600);
    canvas.painter->setRenderHint(QPainter::Antialiasing);
    canvas.painter->setRenderHint(QPainter::TextAntialiasing);
    const RectF all(0, 0, 820, 600);

    // Matching: pieces come alternately right and left; each goes to its
    // column, rows of one height, the right piece's tab in the left socket.
    const wchar_t* texts[] = { L"France", L"Paris", L"Deutschland", L"Berlin",
        L"<b>Espa\u00F1a</b> & <i>x</i>", L"Madrid \u00C4\u00D6\u00DC\u00DF" };
    CComPtr<IAnnotation4Base> left[3], right[3];
    int nLeft = 0, nRight = 0;
    for (const wchar_t* text : texts) {
        // A piece gets its side while being created; no argument here chooses it.
        CComPtr<IAnnotation4Base> piece = CQuestionUtilities::CreateQuestionChoiceAnnotation(
            PuzzleShotText(text), L"", "matching", nullptr, false);
        ASSERT_TRUE(piece);
        CMatchingDecorator* matching = dynamic_cast<CMatchingDecorator*>(piece.p);
        // The piece is asked for its side, so the test need not know which side comes first. The
        // texts stand in pairs, and with alternating sides both texts of a pair land in the same
        // row.
        if (matching->GetSide() == POSITION_LEFT && nLeft < 3)
            left[nLeft++] = piece;
        else if (nRight < 3)
            right[nRight++] = piece;
    }
    // The loops below use all six entries without looking for null, so both columns must be full
    // before going on.
    ASSERT_EQ(3, nLeft);
    ASSERT_EQ(3, nRight);
    // Moved, not resized: a text box's text scales with its box. Rows get
    // one height as the page controller gives them.
    float top = 10;
    for (int row = 0; row < 3; ++row) {
        RectF l, r;
        left[row]->get_RawPosition(&l);
        right[row]->get_RawPosition(&r);
        left[row]->OffsetBoundingRect(10 - l.X, top - l.Y);
        // Read again because l still holds the place before the move, and the right piece is
        // placed from the left one's new edge.
        left[row]->get_RawPosition(&l);
        // In row 0 the right piece reaches 25 into the left one, so that the tab sits in the
        // socket: a left piece 150 wide at 10 puts it at 135. The other rows stay apart at 380.
        const float rightX = row == 0 ? l.X + l.Width - 25 : 380;
        right[row]->OffsetBoundingRect(rightX - r.X, top - r.Y);
        right[row]->get_RawPosition(&r);
        // Both pieces of a row take the taller height. With 40 and 52 both get 52, and a row
        // starting at 10 is followed by one at 77.
        const float height = std::max(l.Height, r.Height);
        CComPtr<IAnnotationMatching> face;
        for (IAnnotation4Base* piece : { left[row].p, right[row].p }) {
            // QueryInterface writes straight into face.p, past the smart pointer. Without the
            // release, the reference from the previous round would be lost and never given back.
            face.Release();
            piece->QueryInterface(UUID_IAnnotationMatching, reinterpret_cast<void**>(&face.p));
            // Only top and height are filled in; left and width are passed as 0.
            face->SetPuzzleHeight(RectF(0, top, 0, height));
        }
        top += height + 15;
    }
    // Row 0 matched: the pair's animation; row 1 highlighted and marked.
    CComPtr<IAnnotationMatching> a, b;
    left[0]->QueryInterface(UUID_IAnnotationMatching, reinterpret_cast<void**>(&a.p));
    right[0]->QueryInterface(UUID_IAnnotationMatching, reinterpret_cast<void**>(&b.p));
    // The match is entered on both pieces, since each call tells only one of them about its
    // partner.
    a->SetMatch(b);
    b->SetMatch(a);
    CCorrectnessProp mark;
    mark.m_Correctness = CORRECTNESS_CORRECT;
    right[1]->PutProperty(mark);
    // Highlights are drawn ahead of the pieces in the loop below, so they lie underneath.
    EXPECT_EQ(S_OK, left[1]->DrawAnnotationHighlight(canvas.gc, 1));
    EXPECT_EQ(S_OK, right[2]->DrawAnnotationHighlight(canvas.gc, 1));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(S_OK, left[row]->DrawAnnotation(canvas.gc, all, false, 1));
        EXPECT_EQ(S_OK, right[row]->DrawAnnotation(canvas.gc, all, false, 1));
    }
    // Asked of the left piece only and after both pieces of the row are drawn, so that it lies
    // over them.
    EXPECT_EQ(S_OK, left[0]->DrawAnnotationQuestionChoiceSelectedAnimation(canvas.gc, 1, 0));
    EXPECT_EQ(S_OK, left[2]->DrawAnnotationSelectionStuff(canvas.gc, 1, ~0ull, true, Color(0xFF0000FF)));
    // An empty pointer takes the match back. This waits until the pair and its animation are
    // drawn, which show the matched state.
    a->SetMatch(CComPtr<IAnnotationMatching>());

    // Ordering: numbered slots, items beside them; the second item
    // highlighted, the third selected.
    const wchar_t* items[] = { L"Fr\u00FChst\u00FCck", L"<script>Mittag</script>", L"Abendessen & Nacht" };
    CComPtr<IAnnotation4Base> slots[3], cards[3];
    for (int i = 0; i < 3; ++i) {
        // Rows start at 420, 480 and 540, below the matching part and within the canvas height of
        // 600.
        const float top = 420 + i * 60.0f;
        CAtlString number;
        number.Format(L"%d", i + 1);
        // The slot gets its place twice, as the text to show and as a number, both counted from 1
        // while i counts from 0.
        slots[i] = CQuestionUtilities::CreateLeftOrderingQuestionChoiceAnnotation(number, i + 1);
        ASSERT_TRUE(slots[i]);
        RectF r;
        slots[i]->get_RawPosition(&r);
        slots[i]->put_RawPosition(10, top, 10 + r.Width, top + r.Height, true);
        cards[i] = CQuestionUtilities::CreateQuestionChoiceAnnotation(
            PuzzleShotText(items[i]), L"", "ordering", nullptr, false);
        ASSERT_TRUE(cards[i]);
        // Starts 40 and the shared distance to the right of the slots' left edge at 10, so the gap
        // follows the constant. Unlike for the slots, right and bottom are passed as 0.
        cards[i]->put_RawPosition(10 + 40 + CQuestionUtilities::DistanceBetweenLeftAndRight, top, 0, 0, true);
    }
    EXPECT_EQ(S_OK, cards[1]->DrawAnnotationHighlight(canvas.gc, 1));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(S_OK, slots[i]->DrawAnnotation(canvas.gc, all, false, 1));
        EXPECT_EQ(S_OK, cards[i]->DrawAnnotation(canvas.gc, all, false, 1));
    }
    EXPECT_EQ(S_OK, cards[2]->DrawAnnotationSelectionStuff(canvas.gc, 1, ~0ull, true, Color(0xFF0000FF)));

    const QImage image = canvas.finish();
    // Far higher than for the other pictures, as filled puzzle pieces cover much more of the
    // canvas than lines of text.
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFF), 20000);
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/matching-ordering.png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

} // namespace
