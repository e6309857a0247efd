// A page's question drawn as text: the question and its choices at any
// resolution, and the study guide with arrows at the correct choices and
// rings round the choices one student picked, on recording devices.

#include "CScrivPageModel.h"

#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivletDocument.h"
#include "GXMatrix.h"
#include "GXTestCanvas.h"
#include "MakeTestLesson.h"
#include "RecordingPaintDevice.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using StudyGuideStudents = CAtlArray<boost::shared_ptr<tagSTUDENT>>;
using StudyGuideQuestions = CAtlArray<boost::shared_ptr<CQuestionAttributes>>;

// Which choices (from 0) got an arrow and which a ring.
struct StudyGuideMarks {
    // Sets, because an arrow is recorded as two draws, its shaft and its head, which must count as
    // one mark.
    std::set<int> arrows;
    std::set<int> rings;
};

class PageStudyGuideTest : public ::testing::Test {
protected:
    // Left and top differ and neither is zero, so a mark drawn without the page offset, or with
    // the two swapped, matches no choice in Marks.
    static constexpr float kLeft = 30;
    static constexpr float kTop = 40;
    static constexpr float kWidth = 500;

    PageStudyGuideTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page5.svg"), CAtlString(L"Question")))
    {
        // The kinds have to be registered before PlaceQuestion creates objects of them.
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        // Kind 2 gets its question drawn; CoverPagesDrawNothing switches to kind 0, for which
        // nothing is drawn.
        model->GetVoxtalPageAttr()->m_kind = 2;
    }
    void PlaceQuestion()
    {
        // The text is long enough to wrap differently at different widths, which
        // HeightInTheTargetsUnits relies on.
        question = CQuestionUtilities::CreateQuestionAnnotation(L"1.", 60,
            L"Which of these colours are warm colours, the kind a painter would use for a sunset?", 600,
            "choice", "upper-alpha", "1 3", "1", "", "", L"", nullptr, nullptr);
        Place(question);
        // Placed out of order: choices go by their labels.
        for (int label : { 2, 1, 3 }) {
            // The letter follows from the label: label 2 gives 'A' + 1, "B". Storing at label - 1
            // keeps the array in label order although the objects are placed as 2, 1, 3, so
            // Heights and Marks can add heights from the top down.
            CComPtr<IAnnotation4Base> choice = CQuestionUtilities::CreateQuestionChoiceAnnotation(label,
                CAtlString(wchar_t(L'A' + label - 1), 1),
                label == 2 ? L"Blue as the deep sea" : L"Red or orange", "choice", nullptr, nullptr, false);
            Place(choice);
            choices[label - 1] = choice;
        }
    }
    void Place(IAnnotation4Base* object)
    {
        // A failed assertion returns from Place only; PlaceQuestion goes on with its next object.
        ASSERT_TRUE(object);
        // The object goes into the master list first, because AddToForeground takes the identifier
        // given out there.
        const ANNOTATION_ID id = model->AddToMasterList(object, false);
        EXPECT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
    }
    // The heights of the question and its choices laid out for a target
    // width of kWidth at dpi.
    std::vector<float> Heights(float dpi) const
    {
        // Turns the target width into layout units, 144 to the inch: 500 at 144 dpi stays 500, at
        // 72 dpi it becomes 1000, at 96 dpi 750 and at 300 dpi 240.
        const float width = kWidth * 144 / dpi;
        // Without a graphics context the call only measures. The question takes the full width,
        // the choices 36 units less, matching the indent Marks expects. Entry 0 is the question,
        // entry i + 1 choice i.
        std::vector<float> heights = { CQuestionUtilities::DrawToNewWidth(nullptr, question, width) };
        for (const auto& choice : choices)
            heights.push_back(CQuestionUtilities::DrawToNewWidth(nullptr, choice, width - 36));
        return heights;
    }
    // Draws on a recording device and sorts the marks (by pen width: 5 for
    // arrows, 3 for rings) to the choices they stand at.
    template <typename Draw> StudyGuideMarks Marks(float dpi, Draw draw)
    {
        mosaiq::test::RecordingPaintDevice device(QSize(1200, 1600));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(&device));
        height = draw(gc);
        // Lets go of the context before the records are read, so that drawing is over by then.
        gc.reset();
        const std::vector<float> heights = Heights(dpi);
        const float scale = dpi / 144;
        StudyGuideMarks marks;
        for (const auto& record : device.engine().draws()) {
            // Text and lines of other pen widths belong to the question itself and are passed
            // over.
            const double pen = record.pen.widthF();
            if (record.kind == mosaiq::test::PaintRecord::Text || (pen != 5 && pen != 3))
                continue;
            // The choice whose origin the record's transform places.
            const QPointF origin = record.transform.map(QPointF(0, 0));
            int found = -1;
            float top = heights[0];
            for (int i = 0; i < 3; ++i) {
                // Only the layout distances are scaled, not the page offset. At 144 dpi a choice
                // starts at x = 30 + 36 = 66, at 96 dpi at 30 + 24 = 54. Its y is 40 plus the
                // scaled heights of the question and of the choices above it.
                if (std::abs(origin.y() - (kTop + scale * top)) < 0.01
                    && std::abs(origin.x() - (kLeft + scale * 36)) < 0.01)
                    found = i;
                top += heights[size_t(i) + 1];
            }
            EXPECT_NE(-1, found) << origin.x() << "," << origin.y();
            if (pen == 5) {
                // The arrow points at the middle of the choice, ending 8 left of it.
                const float middle = heights[size_t(found) + 1] * 0.5f - 4;
                // Two points are the shaft, anything else must be the head.
                if (record.points.size() == 2) {
                    EXPECT_EQ(QPolygonF(QVector<QPointF>({ QPointF(-36, middle), QPointF(-8, middle) })),
                        record.points);
                } else {
                    EXPECT_EQ(QPolygonF(QVector<QPointF>({ QPointF(-18, middle - 10), QPointF(-8, middle),
                                  QPointF(-18, middle + 10) })),
                        record.points);
                }
                marks.arrows.insert(found);
            } else {
                EXPECT_EQ(1, record.rects.size());
                // The check above lets the test go on, and an ASSERT is no choice in a function
                // that returns a value, so a wrong count is skipped before the first entry is
                // used.
                if (record.rects.size() != 1)
                    continue;
                const RectF label = CQuestionUtilities::GetLabelRect(choices[size_t(found)]);
                // The ring keeps 5 units from the label on each side: a label 20 by 16 gives a
                // rectangle of 30 by 26 starting at (-5, -5).
                EXPECT_EQ(QRectF(-5, -5, label.Width + 10, label.Height + 10), record.rects[0]);
                marks.rings.insert(found);
            }
        }
        return marks;
    }
    // Hands the correct and picked lists straight to the drawing, with no students or question
    // table between.
    StudyGuideMarks Internal(const char* correct, const char* picked, float dpi = 144)
    {
        return Marks(dpi, [&](const boost::shared_ptr<GXGraphicsContext>& gc) {
            return model->DrawQuestionTextInternal(gc, kLeft, kTop, kWidth, dpi, correct, picked);
        });
    }

    // The model is built with a plain pointer to the document, so the document is declared first
    // and destroyed last.
    boost::shared_ptr<CScrivletDocument> document;
    std::unique_ptr<CScrivPageModel> model;
    CComPtr<IAnnotation4Base> question;
    CComPtr<IAnnotation4Base> choices[3];
    // The height returned by the drawing in the latest Marks call; each call overwrites it.
    float height = 0;
};

TEST_F(PageStudyGuideTest, HeightInTheTargetsUnits)
{
    PlaceQuestion();
    // Resolutions equal to, below and above the layout's own 144, giving layout widths of 500,
    // 1000 and 240.
    for (float dpi : { 144.0f, 72.0f, 300.0f }) {
        const std::vector<float> heights = Heights(dpi);
        float sum = 0;
        for (float h : heights) {
            EXPECT_GT(h, 0.0f);
            sum += h;
        }
        // Laid out 144 units to the inch, then scaled to the target.
        const float expected = sum * dpi / 144;
        // Measuring without a context and drawing with one have to agree, since callers can lay
        // out with the first and paint with the second.
        EXPECT_NEAR(expected, model->DrawPageAsQuestionText(nullptr, kLeft, kTop, kWidth, dpi), 0.01) << dpi;
        mosaiq::test::GXTestCanvas canvas(800, 1600);
        EXPECT_NEAR(expected, model->DrawPageAsQuestionText(canvas.gc, kLeft, kTop, kWidth, dpi), 0.01)
            << dpi;
    }
    // The narrower the target in inches, the more the question wraps.
    EXPECT_GT(Heights(300)[0], Heights(144)[0]);
}

TEST_F(PageStudyGuideTest, ArrowsAndRingsByChoiceNumber)
{
    PlaceQuestion();
    struct Case {
        const char* correct;
        const char* picked;
        std::set<int> arrows;
        std::set<int> rings;
    };
    // Lists hold numbers from 1, split at blanks, while the expected sets count from 0: "1 3"
    // marks choices 0 and 2. "13" is one number, thirteen, and matches no choice; blanks round " 3
    // " do not matter; 4, 0 and -1 lie outside the three choices, and "C" is no number.
    for (const Case& c : { Case { "1 3", "3", { 0, 2 }, { 2 } }, Case { "13", "13", {}, {} },
             Case { "2", "1 2 3", { 1 }, { 0, 1, 2 } }, Case { "", "", {}, {} },
             Case { " 3 ", "", { 2 }, {} }, Case { "4 0 -1", "C", {}, {} } }) {
        // The second resolution shows that the marks follow the scaled choices; at 144 dpi the
        // scale is 1 and a missing one would go unnoticed.
        for (float dpi : { 144.0f, 96.0f }) {
            const StudyGuideMarks marks = Internal(c.correct, c.picked, dpi);
            EXPECT_EQ(c.arrows, marks.arrows) << "'" << c.correct << "' " << dpi;
            EXPECT_EQ(c.rings, marks.rings) << "'" << c.picked << "' " << dpi;
        }
    }
}

TEST_F(PageStudyGuideTest, TransformRestoredAndEmptyPages)
{
    // The pass without a question has to come first, as PlaceQuestion adds to the one model and
    // nothing takes the objects out again.
    for (bool withQuestion : { false, true }) {
        if (withQuestion)
            PlaceQuestion();
        mosaiq::test::RecordingPaintDevice device(QSize(800, 800));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(&device));
        // Starts from a transform that is not the identity; otherwise a drawing that simply reset
        // it would pass.
        gc->TranslateTransform(5, 7);
        gc->ScaleTransform(2, 3);
        auto before = boost::make_shared<GXMatrix>();
        gc->GetTransform(before);
        // All choices are marked both ways, so the changes of transform for arrows and rings are
        // covered too.
        const float drawn = model->DrawQuestionTextInternal(gc, kLeft, kTop, kWidth, 144, "1 2 3", "1 2 3");
        auto after = boost::make_shared<GXMatrix>();
        gc->GetTransform(after);
        float a[6];
        float b[6];
        before->GetElements(a, 6);
        after->GetElements(b, 6);
        // Exact equality suits a transform saved and put back; rounding left by undoing steps one
        // by one would fail.
        EXPECT_EQ(std::vector<float>(a, a + 6), std::vector<float>(b, b + 6)) << withQuestion;
        gc.reset();
        if (withQuestion) {
            EXPECT_GT(drawn, 0.0f);
        } else {
            EXPECT_EQ(0.0f, drawn);
            EXPECT_TRUE(device.engine().draws().isEmpty());
        }
    }
}

TEST_F(PageStudyGuideTest, MarksFromAResultsTable)
{
    PlaceQuestion();
    // The raw answer "1" differs from the shown one on purpose. No case expects a ring at choice
    // 0, so a ring there would mean the raw answer was used.
    const auto student = [](const wchar_t* shown) {
        auto made = boost::make_shared<tagSTUDENT>();
        made->csStudentID = L"k";
        made->aAnswers.Add(CAtlString(shown));
        made->aRawAnswers.Add(CAtlString(L"1"));
        return made;
    };
    auto attributes = boost::make_shared<CQuestionAttributes>();
    attributes->m_strFormat = "choice";
    // Gives arrows at choices 0 and 2 for each case whose index names the question.
    attributes->m_strCorrect = L"1 3";
    struct Case {
        std::vector<const wchar_t*> shown; // one entry per student
        // Place in the question table, which has a single entry here, so only 0 is valid; 1 and -1
        // test both sides.
        int index;
        std::set<int> arrows;
        std::set<int> rings;
    };
    // Rings need exactly one student. In the U+0133 case the low byte is 0x33, the digit "3", so
    // cutting the character short would put a ring at choice 2.
    const std::vector<Case> cases = {
        { { L"3" }, 0, { 0, 2 }, { 2 } },
        { { L"2 3" }, 0, { 0, 2 }, { 1, 2 } },
        // Letters are no choice numbers.
        { { L"C" }, 0, { 0, 2 }, {} },
        // Encoded, not cut to its low byte, U+0133 is no "3".
        { { L"\x0133" }, 0, { 0, 2 }, {} },
        // Two students, or none: arrows only.
        { { L"3", L"2" }, 0, { 0, 2 }, {} },
        { {}, 0, { 0, 2 }, {} },
        // No such question: neither.
        { { L"3" }, 1, {}, {} },
        { { L"3" }, -1, {}, {} },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        StudyGuideStudents students;
        for (const wchar_t* shown : cases[i].shown)
            students.Add(student(shown));
        StudyGuideQuestions questions;
        questions.Add(attributes);
        const StudyGuideMarks marks = Marks(144, [&](const boost::shared_ptr<GXGraphicsContext>& gc) {
            return model->DrawPageAsStudyGuideText(
                students, questions, cases[i].index, gc, kLeft, kTop, kWidth, 144);
        });
        EXPECT_EQ(cases[i].arrows, marks.arrows) << i;
        EXPECT_EQ(cases[i].rings, marks.rings) << i;
        // Marks take no room: the height equals that of the bare question, also for an index that
        // names no question. It was set by the Marks call just above.
        EXPECT_NEAR(model->DrawPageAsQuestionText(nullptr, kLeft, kTop, kWidth, 144), height, 0.01) << i;
    }
    // A student whose arrays stop short of the question picked nothing.
    StudyGuideStudents students;
    // A new student has no answers at all, so index 0 already lies past the end of the arrays. The
    // arrows depend on the question alone and stay.
    students.Add(boost::make_shared<tagSTUDENT>());
    StudyGuideQuestions questions;
    questions.Add(attributes);
    const StudyGuideMarks marks = Marks(144, [&](const boost::shared_ptr<GXGraphicsContext>& gc) {
        return model->DrawPageAsStudyGuideText(students, questions, 0, gc, kLeft, kTop, kWidth, 144);
    });
    EXPECT_EQ(std::set<int>({ 0, 2 }), marks.arrows);
    EXPECT_TRUE(marks.rings.empty());
}

TEST_F(PageStudyGuideTest, CoverPagesDrawNothing)
{
    PlaceQuestion();
    // The question is already on the page, so it is the kind alone that keeps it from being drawn.
    model->GetVoxtalPageAttr()->m_kind = 0;
    mosaiq::test::RecordingPaintDevice device(QSize(800, 800));
    boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(&device));
    // This form takes a student identifier in place of the student and question tables.
    EXPECT_EQ(0.0f, model->DrawPageAsStudyGuideText(gc, kLeft, kTop, kWidth, 144, CAtlString()));
    gc.reset();
    EXPECT_TRUE(device.engine().draws().isEmpty());
    // A question page without a run in the lesson: the question, unmarked.
    model->GetVoxtalPageAttr()->m_kind = 2;
    const StudyGuideMarks marks = Marks(144, [&](const boost::shared_ptr<GXGraphicsContext>& gc) {
        return model->DrawPageAsStudyGuideText(gc, kLeft, kTop, kWidth, 144, CAtlString(L"k1"));
    });
    EXPECT_TRUE(marks.arrows.empty() && marks.rings.empty());
    // The matching height shows that the question was drawn in full, which the two empty mark sets
    // alone would not tell.
    EXPECT_NEAR(model->DrawPageAsQuestionText(nullptr, kLeft, kTop, kWidth, 144), height, 0.01);
}

} // namespace
