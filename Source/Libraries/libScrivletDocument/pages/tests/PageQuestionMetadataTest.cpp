// The block under a question in a results report: its lines from a results
// table (correct answer, the class's answer bars or one student's answer,
// the explanation) and their layout, drawn offscreen.

#include "CScrivPageModel.h"

#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivletDocument.h"
#include "GXTestCanvas.h"
#include "GermanProcessLocale.h"
#include "MakeTestLesson.h"
#include "RecordingPaintDevice.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MetadataStudents = CAtlArray<boost::shared_ptr<tagSTUDENT>>;
using MetadataQuestions = CAtlArray<boost::shared_ptr<CQuestionAttributes>>;
using MetadataLines = std::vector<std::wstring>;

// Copies the lines into a standard vector, which can be compared with an expected list in one
// step.
MetadataLines MetadataToLines(const CAtlArray<CAtlString>& lines)
{
    MetadataLines out;
    for (size_t i = 0; i < lines.GetCount(); ++i)
        out.push_back(lines[i].GetString());
    return out;
}

// Brackets around each line make a trailing line feed or an empty line visible in a failure
// message.
std::string MetadataShow(const MetadataLines& lines)
{
    std::string out;
    for (const std::wstring& line : lines)
        out += "["
            + std::string(CAtlStringA(MakeUTF8StringFromUnicodeString(CAtlString(line.c_str()))).GetString())
            + "]";
    return out;
}

// One student with an answer to the table's only question; a null mark
// leaves the student without correctness marks.
boost::shared_ptr<tagSTUDENT> MetadataStudent(
    const wchar_t* id, const wchar_t* raw, const wchar_t* shown = nullptr, const wchar_t* mark = nullptr)
{
    // The table has one question, so each array gets at most one entry, at index 0. The raw answer
    // is what gets compared and the shown one is what gets printed: raw 1 with shown A is judged
    // as 1 and printed as A. If no shown text is given, the raw one serves for both.
    auto student = boost::make_shared<tagSTUDENT>();
    student->csStudentID = id;
    student->aRawAnswers.Add(CAtlString(raw));
    student->aAnswers.Add(CAtlString(shown ? shown : raw));
    // An empty mark is not the same as a null one. It adds an entry, and OneStudent checks that
    // such an entry leaves the decision to the comparison.
    if (mark)
        student->aCorrectness.Add(CAtlString(mark));
    return student;
}

// The correct answer is given in its raw form: the number of a choice, which the label style turns
// into a letter, or several accepted answers parted by line feeds. Left empty, the question has no
// correct answer.
boost::shared_ptr<CQuestionAttributes> MetadataQuestion(
    const char* format, const wchar_t* correct, const wchar_t* explanation = L"")
{
    auto question = boost::make_shared<CQuestionAttributes>();
    question->m_strFormat = format;
    question->m_strLabelStyle = "upper-alpha";
    question->m_strCorrect = correct;
    question->m_strExplanation = explanation;
    return question;
}

// A test fills students and questions and calls Lines, which leaves its outcome in the members
// below them. The page stays empty unless PlaceChoiceQuestion is called, so most tests work from
// the table alone.
class PageQuestionMetadataTest : public ::testing::Test {
protected:
    PageQuestionMetadataTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page3.svg"), CAtlString(L"Question")))
    {
        // Both run before any test body, and so before PlaceChoiceQuestion creates question
        // objects.
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
    }
    ~PageQuestionMetadataTest() override
    {
        // The texts are set by a free function and not on the model, so a change would reach the
        // tests that follow. Setting them here undoes the change of
        // HostTextsAreTemplatesNotFormats even when that test fails halfway.
        CScrivPageModel__SetQuestionMetadataStrings(L"Correct answer: %s", L"Your answer: %s", L"Correct!",
            L"Names not remembered", L"You skipped this question", L"The student's answer:");
    }
    // A choice question with choices A and B on the page.
    void PlaceChoiceQuestion()
    {
        // The question is placed first and its two choices after it, all with the same format. The
        // choices are what gives a class report its bars for A and B, even when nobody answered.
        Place(CQuestionUtilities::CreateQuestionAnnotation(L"1.", 60, L"Which is red?", 600, "choice",
            "upper-alpha", "1", "1", "", "", L"", nullptr, nullptr));
        for (int label : { 1, 2 })
            Place(CQuestionUtilities::CreateQuestionChoiceAnnotation(
                label, label == 1 ? L"A" : L"B", L"a colour", "choice", nullptr, nullptr, false));
    }
    void Place(IAnnotation4Base* object)
    {
        // A failed ASSERT ends only this helper, so a null object is reported but never
        // registered.
        ASSERT_TRUE(object);
        const ANNOTATION_ID id = model->AddToMasterList(object, false);
        EXPECT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
    }
    // True asks for the bars of the whole class and false for one student's answer. Every call
    // replaces all the results, so nothing from an earlier call can be mistaken for a new line,
    // also when the model reports that it made none.
    void Lines(bool histogram, int index = 0)
    {
        CAtlArray<CAtlString> answer;
        CAtlArray<CAtlString> response;
        CAtlString explanation;
        made = model->MakeQuestionMetadataLines(
            students, questions, index, histogram, answer, response, explanation);
        answerLines = MetadataToLines(answer);
        responseLines = MetadataToLines(response);
        explanationText = explanation.GetString();
    }

    // Must stand before the model, which keeps only a raw pointer to it and is therefore destroyed
    // first.
    boost::shared_ptr<CScrivletDocument> document;
    std::unique_ptr<CScrivPageModel> model;
    MetadataStudents students;
    MetadataQuestions questions;
    bool made = false;
    MetadataLines answerLines;
    MetadataLines responseLines;
    std::wstring explanationText;
};

TEST_F(PageQuestionMetadataTest, ChoiceBars)
{
    PlaceChoiceQuestion();
    questions.Add(MetadataQuestion("choice", L"1", L"Red is A."));
    // Choice 1 is picked by k1 and k3 and choice 2 by k2, which gives the bars A = 2 and B = 1.
    // The correct answer, stored as 1, is shown by its letter.
    students.Add(MetadataStudent(L"k1", L"1"));
    students.Add(MetadataStudent(L"k2", L"2"));
    students.Add(MetadataStudent(L"k3", L"1"));
    Lines(true);
    ASSERT_TRUE(made);
    EXPECT_EQ(MetadataLines({ L"Correct answer: A" }), answerLines) << MetadataShow(answerLines);
    EXPECT_EQ(MetadataLines({ L"A = 2\n", L"B = 1\n" }), responseLines) << MetadataShow(responseLines);
    EXPECT_EQ(L"Red is A.", explanationText);
}

TEST_F(PageQuestionMetadataTest, ShortAnswerBarsByCountThenLabel)
{
    // Twelve answers: the two rarest merge into one bar, the other ten are
    // listed by count and, on equal counts, by label; the merged bar, tied
    // with two others, falls off the list.
    questions.Add(MetadataQuestion("short-answer", L""));
    // The labels k01 and k02 have one answer each and merge into a bar of 2, equal to k03 and k04.
    // That makes eleven bars for a list of ten, and the merged one is left out.
    const int counts[12] = { 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6 };
    for (int answer = 0; answer < 12; ++answer) {
        CAtlString label;
        // The number is padded to two digits so that sorting by text puts k09 before k10.
        label.Format(L"k%02d", answer + 1);
        // Every student gets an id of its own, such as k11-0 to k11-5 for the six who answered
        // k11.
        for (int i = 0; i < counts[answer]; ++i)
            students.Add(MetadataStudent(
                (label + L"-" + CAtlString(std::to_wstring(i).c_str())).GetString(), label.GetString()));
    }
    Lines(true);
    // A question without a correct answer has no answer line in the class report.
    EXPECT_TRUE(answerLines.empty());
    EXPECT_EQ(MetadataLines({ L"k11 = 6\n", L"k12 = 6\n", L"k09 = 5\n", L"k10 = 5\n", L"k07 = 4\n",
                  L"k08 = 4\n", L"k05 = 3\n", L"k06 = 3\n", L"k03 = 2\n", L"k04 = 2\n" }),
        responseLines)
        << MetadataShow(responseLines);
}

TEST_F(PageQuestionMetadataTest, BarLabelsAsWritten)
{
    struct Case {
        const wchar_t* answer;
        const wchar_t* line;
    };
    // The first label has 25 letters and is cut to 20 with three dots added. The second has
    // exactly 20 and stays whole, which fixes the limit.
    for (const Case& c : { Case { L"abcdefghijklmnopqrstuvwxy", L"abcdefghijklmnopqrst... = 1\n" },
             Case { L"abcdefghijklmnopqrst", L"abcdefghijklmnopqrst = 1\n" },
             // Read as UTF-8, not cut to low bytes.
             Case { L"Zo\x00eb", L"Zo\x00eb = 1\n" },
             Case { L"caf\x00e9 \x4e2d\U0001F600", L"caf\x00e9 \x4e2d\U0001F600 = 1\n" },
             // Markup in an answer is an answer.
             Case { L"<b>&amp;</b>", L"<b>&amp;</b> = 1\n" } }) {
        // Both tables are emptied for each case, since an answer left over would add a bar of its
        // own.
        questions.RemoveAll();
        students.RemoveAll();
        questions.Add(MetadataQuestion("short-answer", L""));
        students.Add(MetadataStudent(L"k1", c.answer));
        Lines(true);
        EXPECT_EQ(MetadataLines({ c.line }), responseLines) << MetadataShow(responseLines);
    }
}

TEST_F(PageQuestionMetadataTest, HistogramTextsReadAsBars)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::pair<std::wstring, uint32_t>> bars;
    };
    // The bars are expected in the order of the text, and a bin without responses still gives a
    // bar, with the count 0. Text that is no well-formed list of bins gives no bars at all: plain
    // words, a bin left open, or an end tag for an element that the text never opened.
    const std::vector<Case> cases = {
        { L"<bin label='Zo\x00eb'><response id='1'/><response id='2'/></bin><bin label='B'/>",
            { { L"Zo\x00eb", 2 }, { L"B", 0 } } },
        // No label is "TBD"; line feeds go, written or as references.
        { L"<bin><response/></bin><bin label='a&#10;b'/><bin label=\"c\nd\"/>",
            { { L"TBD", 1 }, { L"ab", 0 }, { L"cd", 0 } } },
        // Only bins of the top level count, only responses directly in them.
        { L"<other><bin label='x'/></other><bin label='y'><group><response/></group></bin>",
            { { L"y", 0 } } },
        { L"", {} },
        { L"not a histogram", {} },
        { L"<bin label='open'>", {} },
        { L"</xml><bin label='z'/><xml>", {} },
    };
    for (const Case& c : cases) {
        CAtlArray<CScrivPageModel::ResponseStats> bars;
        CScrivPageModel::ReadHistogramBars(c.text, bars);
        // Each bar is copied into a pair of label and count, so the whole list is compared at
        // once, order included.
        std::vector<std::pair<std::wstring, uint32_t>> read;
        for (size_t i = 0; i < bars.GetCount(); ++i)
            read.emplace_back(bars[i].csLabel.GetString(), bars[i].nCount);
        EXPECT_EQ(c.bars, read) << CAtlStringA(MakeUTF8StringFromUnicodeString(c.text)).GetString();
    }
}

TEST_F(PageQuestionMetadataTest, OneStudent)
{
    // No question is placed on the page in this test. The letter A for the correct answer 1 must
    // therefore come from the label style in the table.
    struct Case {
        const char* format;
        const wchar_t* correct;
        boost::shared_ptr<tagSTUDENT> student;
        MetadataLines answer;
        MetadataLines response;
    };
    // In the first case raw 1 equals the correct 1, so the line reads "Correct!". In the second,
    // raw 2 differs, and the correct answer is spelled out as A. The response line prints the
    // shown text, here A or B, and an empty answer gives the skipped text in its place.
    const std::vector<Case> cases = {
        { "choice", L"1", MetadataStudent(L"k1", L"1", L"A"), { L"Correct!" }, { L"Your answer: A" } },
        { "choice", L"1", MetadataStudent(L"k1", L"2", L"B"), { L"Correct answer: A" },
            { L"Your answer: B" } },
        { "choice", L"1", MetadataStudent(L"k1", L"", L""), { L"Correct answer: A" },
            { L"You skipped this question" } },
        // The gradebook's mark wins over the comparison.
        { "choice", L"1", MetadataStudent(L"k1", L"2", L"B", L"correct"), { L"Correct!" },
            { L"Your answer: B" } },
        { "choice", L"1", MetadataStudent(L"k1", L"1", L"A", L"incorrect"), { L"Correct answer: A" },
            { L"Your answer: A" } },
        { "choice", L"1", MetadataStudent(L"k1", L"1", L"A", L""), { L"Correct!" }, { L"Your answer: A" } },
        // Without a correct answer the answer stands alone.
        { "choice", L"", MetadataStudent(L"k1", L"2", L"B", L"correct"), {}, { L"B" } },
        { "numeric", L"12", MetadataStudent(L"k1", L"12"), { L"Correct!" }, { L"Your answer: 12" } },
        // Two accepted answers: the heading, then each answer, sorted.
        { "short-answer", L"yes\nsure", MetadataStudent(L"k1", L"no"),
            { L"Correct answer:", L"sure", L"yes" }, { L"Your answer: no" } },
    };
    // The case's index goes into the failure message, as several cases differ only in the mark.
    for (size_t i = 0; i < cases.size(); ++i) {
        questions.RemoveAll();
        students.RemoveAll();
        questions.Add(MetadataQuestion(cases[i].format, cases[i].correct));
        students.Add(cases[i].student);
        Lines(false);
        EXPECT_EQ(cases[i].answer, answerLines) << i << MetadataShow(answerLines);
        EXPECT_EQ(cases[i].response, responseLines) << i << MetadataShow(responseLines);
    }
}

TEST_F(PageQuestionMetadataTest, TablesWithoutTheQuestion)
{
    PlaceChoiceQuestion();
    questions.Add(MetadataQuestion("choice", L"1"));
    // The table has one question, so 0 is the only valid index. These lie just before it, just
    // after it and well beyond.
    for (int index : { -1, 1, 7 }) {
        Lines(false, index);
        EXPECT_FALSE(made) << index;
        // Drawing must agree with the lines: no height is reported and nothing at all is painted,
        // not even a heading.
        mosaiq::test::RecordingPaintDevice device(QSize(400, 300));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(&device));
        EXPECT_EQ(0.0f, model->DrawQuestionMetadata(students, questions, index, gc, 0, 0, 400, 96, true))
            << index;
        gc.reset();
        EXPECT_TRUE(device.engine().draws().isEmpty()) << index;
    }
    // A student whose arrays stop short of the question gave no answer.
    auto student = boost::make_shared<tagSTUDENT>();
    // The answer arrays are left empty, so index 0 is already past their end.
    student->csStudentID = L"short";
    students.Add(student);
    // The answer counts as skipped. Even with such a student the class report below lists every
    // choice on the page, each with 0.
    Lines(false);
    EXPECT_EQ(MetadataLines({ L"You skipped this question" }), responseLines);
    Lines(true);
    EXPECT_EQ(MetadataLines({ L"A = 0\n", L"B = 0\n" }), responseLines) << MetadataShow(responseLines);
    // Two students without a histogram: no answer lines.
    students.Add(MetadataStudent(L"k2", L"1"));
    // A single answer can be shown only when the table holds exactly one student, and now there
    // are two.
    Lines(false);
    EXPECT_TRUE(responseLines.empty());
}

TEST_F(PageQuestionMetadataTest, HostTextsAreTemplatesNotFormats)
{
    // Only the first %s of a text is replaced, and everything else stays as written. With A put
    // in, "%s%s%n %d" becomes "A%s%n %d", and with B put in, "%n%s%%" becomes "%nB%%". A
    // printf-style call would look for arguments that are not there and would turn %% into a
    // single sign.
    CScrivPageModel__SetQuestionMetadataStrings(L"%s%s%n %d", L"%n%s%%", L"%s!", L"%s", L"%n%n%n", L"%p:");
    questions.Add(MetadataQuestion("choice", L"1"));
    students.Add(MetadataStudent(L"k1", L"2", L"B"));
    Lines(false);
    EXPECT_EQ(MetadataLines({ L"A%s%n %d" }), answerLines) << MetadataShow(answerLines);
    EXPECT_EQ(MetadataLines({ L"%nB%%" }), responseLines) << MetadataShow(responseLines);
    // The text for a right answer takes no value, so even its %s is left standing.
    students[0] = MetadataStudent(L"k1", L"1", L"A");
    Lines(false);
    EXPECT_EQ(MetadataLines({ L"%s!" }), answerLines);

    // Drawn as they are, the heading and the skipped text too.
    questions[0] = MetadataQuestion("choice", L"");
    // Without a correct answer the block shows the heading first and then either the answer or the
    // skipped text.
    for (bool skipped : { false, true }) {
        // The shown answer stays B in both passes, so it is the empty raw answer that makes the
        // question count as skipped.
        students[0] = MetadataStudent(L"k1", skipped ? L"" : L"2", L"B");
        mosaiq::test::RecordingPaintDevice device(QSize(400, 300));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(&device));
        EXPECT_GT(model->DrawQuestionMetadata(students, questions, 0, gc, 0, 0, 400, 96, false), 0.0f);
        gc.reset();
        // The texts are compared as one list, which checks their order and that nothing else is
        // drawn.
        QStringList texts;
        for (const auto& draw : device.engine().draws())
            texts << draw.text;
        EXPECT_EQ(skipped ? QStringList({ "%p:", "%n%n%n" }) : QStringList({ "%p:", "B" }), texts) << skipped;
    }
}

// The layout: where each line is drawn and the height reported, on a
// recording device at 96 and 192 dots per inch.
TEST_F(PageQuestionMetadataTest, LayoutOfTheThreeParts)
{
    // A drawn text with its position on the device, after the painter's transform.
    struct Drawn {
        QString text;
        QPointF at;
    };
    // Draws the block at 20, 50 with a width of 700 on a recording device and appends what was
    // drawn to the caller's list, so the list has to be cleared between calls. The height returned
    // is the one from the recording device.
    const auto draw
        = [&](float dpi, const CAtlArray<CAtlString>& answer, const CAtlArray<CAtlString>& response,
              const CAtlString& explanation, std::vector<Drawn>& drawn) {
              mosaiq::test::RecordingPaintDevice device(QSize(800, 1200));
              boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(&device));
              const float height = CScrivPageModel::DrawQuestionMetadataInternal(
                  gc, 20, 50, 700, dpi, answer, response, explanation);
              gc.reset();
              for (const auto& record : device.engine().draws()) {
                  EXPECT_EQ(mosaiq::test::PaintRecord::Text, record.kind);
                  // The recorded position is mapped through the transform in force at that time,
                  // because lines drawn under different transforms could not be compared
                  // otherwise.
                  drawn.push_back({ record.text, record.transform.map(record.textPosition) });
              }
              // On a picture of the same resolution, and without a context, the
              // height is the same.
              mosaiq::test::GXTestCanvas canvas(800, 1200);
              // A null context is allowed and only measures. Its height must equal the one
              // reported when really drawing on the picture.
              const float onPicture = CScrivPageModel::DrawQuestionMetadataInternal(
                  canvas.gc, 20, 50, 700, dpi, answer, response, explanation);
              EXPECT_FLOAT_EQ(onPicture,
                  CScrivPageModel::DrawQuestionMetadataInternal(
                      nullptr, 20, 50, 700, dpi, answer, response, explanation));
              return height;
          };
    // All gaps are given in parts of an inch, so at 192 they must be twice as many pixels as at
    // 96: 0.09 is 8.64 at the one and 17.28 at the other.
    for (float dpi : { 96.0f, 192.0f }) {
        const QFont font(QStringLiteral("Verdana"));
        CAtlArray<CAtlString> answer;
        CAtlArray<CAtlString> response;
        answer.Add(L"Correct answer:");
        answer.Add(L"sure");
        response.Add(L"A = 2\n");
        response.Add(L"B = 1\n");
        std::vector<Drawn> drawn;
        const float height = draw(dpi, answer, response, L"Because.", drawn);
        // Two answer lines, two bars and the explanation, each drawn as one text.
        ASSERT_EQ(5u, drawn.size()) << dpi;
        const QStringList order = { "Correct answer:", "sure", "A = 2", "B = 1", "Because." };
        // Trimmed because the bars carry their line feed into the drawn text.
        for (size_t i = 0; i < drawn.size(); ++i)
            EXPECT_EQ(order[int(i)], drawn[i].text.trimmed()) << dpi;
        // The second answer line is indented by 10; the rest start at x.
        EXPECT_NEAR(20, drawn[0].at.x(), 0.5) << dpi;
        EXPECT_NEAR(30, drawn[1].at.x(), 0.5) << dpi;
        EXPECT_NEAR(20, drawn[2].at.x(), 0.5) << dpi;
        // Lines go down; the gap after the answers is larger than between
        // lines of one group.
        for (size_t i = 1; i < drawn.size(); ++i)
            EXPECT_GT(drawn[i].at.y(), drawn[i - 1].at.y()) << dpi << " " << i;
        // One step is a line's height h plus a gap of 0.03 inch. After the answers a further 0.09
        // inch is added. From the first bar to the second it is two heights and one gap, 2h + 0.03
        // dpi, which is the same as 2 * step - 0.03 dpi.
        const double lineStep = drawn[1].at.y() - drawn[0].at.y();
        EXPECT_NEAR(drawn[2].at.y() - drawn[1].at.y(), lineStep + 0.09 * dpi, 0.5) << dpi;
        // A bar's line ends in a line feed, which is measured as a second line.
        EXPECT_NEAR(drawn[3].at.y() - drawn[2].at.y(), 2 * lineStep - 0.03 * dpi, 1.5) << dpi;
        // The height counts from the block's top at 50 and must reach beyond the start of the last
        // line.
        EXPECT_GT(height, drawn[4].at.y() - 50) << dpi;

        // No answer lines: the heading, the answers indented under it, and
        // the heading's height counted twice.
        CAtlArray<CAtlString> none;
        CAtlArray<CAtlString> one;
        one.Add(L"B");
        // The lambda only appends, so the five texts from before have to go first.
        drawn.clear();
        const float headed = draw(dpi, none, one, CAtlString(), drawn);
        ASSERT_EQ(2u, drawn.size());
        EXPECT_EQ(QString("The student's answer:"), drawn[0].text);
        EXPECT_NEAR(20, drawn[0].at.x(), 0.5);
        EXPECT_NEAR(30, drawn[1].at.x(), 0.5);
        // Taking the gap off the step leaves the line height h. The expected height is 3h + 0.15
        // dpi, that is the heading twice, the answer once and the gaps, which come to 14.4 pixels
        // at 96 dots per inch.
        const double step = drawn[1].at.y() - drawn[0].at.y();
        EXPECT_NEAR(headed, 3 * (step - 0.03 * dpi) + 0.15 * dpi, 1.0) << dpi;

        // Nothing at all: the skipped text.
        drawn.clear();
        // A single line without a heading: its height h and a closing gap of 0.12 inch, 11.52
        // pixels at 96.
        const float skipped = draw(dpi, none, none, CAtlString(), drawn);
        ASSERT_EQ(1u, drawn.size());
        EXPECT_EQ(QString("You skipped this question"), drawn[0].text);
        EXPECT_NEAR(skipped, step - 0.03 * dpi + 0.12 * dpi, 1.0) << dpi;
    }
}

// Pixels: the whole block lies inside the box it reports, long lines are
// cut to the width, right-to-left text included.
TEST_F(PageQuestionMetadataTest, BlockFitsItsBox)
{
    // Needed for the bars, as this report is drawn for the whole class and lists the choices found
    // on the page.
    PlaceChoiceQuestion();
    const wchar_t* explanations[] = {
        L"Red light has the longest wavelength of the colours we see; the explanation wraps over lines.",
        L"\x05d0\x05d5\x05e8 \x05d0\x05d3\x05d5\x05dd \x05d4\x05d5\x05d0 \x05d1\x05e2\x05dc "
        L"\x05d0\x05d5\x05e8\x05da "
        L"\x05d4\x05d2\x05dc \x05d4\x05d0\x05e8\x05d5\x05da \x05d1\x05d9\x05d5\x05ea\x05e8 "
        L"\x05de\x05d1\x05d9\x05df "
        L"\x05d4\x05e6\x05d1\x05e2\x05d9\x05dd \x05e9\x05d0\x05e0\x05d5 \x05e8\x05d5\x05d0\x05d9\x05dd.",
    };
    for (const wchar_t* explanation : explanations) {
        // The tables are filled anew for each explanation, so both passes draw the same bars and
        // differ only in the last part.
        questions.RemoveAll();
        students.RemoveAll();
        questions.Add(MetadataQuestion("choice", L"1", explanation));
        students.Add(MetadataStudent(L"k1", L"1"));
        students.Add(MetadataStudent(L"k2", L"2"));
        students.Add(MetadataStudent(L"k3", L"1"));
        // The block starts at 10, 10 and is 400 wide on a picture of 420, which leaves a margin of
        // 10 on either side where text running over would show.
        mosaiq::test::GXTestCanvas canvas(420, 400);
        const float first
            = model->DrawQuestionMetadata(students, questions, 0, canvas.gc, 10, 10, 400, 96, true);
        ASSERT_GT(first, 0.0f);
        // The drawing is finished before its pixels are looked at.
        const QImage image = canvas.finish();
        // The smallest rectangle around everything that differs from the white ground.
        const QRect ink = mosaiq::test::inkBounds(image, qRgb(255, 255, 255));
        ASSERT_FALSE(ink.isNull());
        EXPECT_GE(ink.left(), 10);
        EXPECT_LE(ink.right(), 410);
        EXPECT_GE(ink.top(), 10);
        // The lowest ink must lie inside the reported height but not far above its end. The gap of
        // 0.12 inch is 11.52 pixels, and 8 more are allowed for the empty space under the letters,
        // so at most about 19.5 pixels stay free.
        EXPECT_LE(ink.bottom(), 10 + first)
            << mosaiq::test::pixelMap(image, qRgb(255, 255, 255)).toStdString();
        // Only the gap after the explanation is left empty.
        EXPECT_GT(ink.bottom(), 10 + first - 0.12 * 96 - 8);
    }
}

// A decimal-comma locale changes neither the lines nor the layout.
TEST_F(PageQuestionMetadataTest, SameUnderADecimalCommaLocale)
{
    questions.Add(MetadataQuestion("numeric", L"1.5", L"One and a half."));
    // The answer also serves as the student's id, so two students share the id 1.5. Each of them
    // is still counted.
    for (const wchar_t* answer : { L"1.5", L"2", L"1.5", L"-0.25" })
        students.Add(MetadataStudent(answer, answer));
    // Collects the lines of both reports and one measured height, so that the same work can be run
    // before and after the locale changes. The lines are stored as answer and response of the
    // class report, then of the single one, which makes entry 1 the bars.
    const auto everything = [&] {
        std::vector<MetadataLines> lines;
        for (bool histogram : { true, false }) {
            Lines(histogram);
            lines.push_back(answerLines);
            lines.push_back(responseLines);
        }
        CAtlArray<CAtlString> answer;
        CAtlArray<CAtlString> response;
        answer.Add(L"Correct answer: 1.5");
        response.Add(L"1.5 = 2\n");
        // Called without a context, so nothing is painted and only the height is worked out.
        const float height = CScrivPageModel::DrawQuestionMetadataInternal(
            nullptr, 0, 0, 300, 96, answer, response, L"Why.");
        return std::make_pair(lines, height);
    };
    // Has to run before the locale is switched, as it supplies the values to compare with.
    const auto plain = everything();
    // The bars of a numeric question go upwards from -0.25 to 2 and not by count, as those of a
    // short answer do. Equal answers share one bar.
    EXPECT_EQ(MetadataLines({ L"-0.25 = 1\n", L"1.5 = 2\n", L"2 = 1\n" }), plain.first[1])
        << MetadataShow(plain.first[1]);
    // The locale object is kept in a variable so that it lasts through the second run. A machine
    // without this locale skips the rest, after the plain lines have been checked.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const auto underComma = everything();
    // An exact comparison also suits the height, since the same calculation on the same input has
    // to give the same number.
    EXPECT_EQ(plain.first, underComma.first);
    EXPECT_EQ(plain.second, underComma.second);
}

} // namespace
