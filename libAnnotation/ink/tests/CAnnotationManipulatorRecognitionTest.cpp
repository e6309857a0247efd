/*
 * Checks how drawn points are passed on for text recognition and when a drawing counts as text, as
 * a large annotation or as a table outline. The helpers build point lists, and RecognitionBox
 * wraps one in a fake annotation that hands it to CAnnotationManipulator. RecordingInkRecognizer
 * takes the engine's place, plays back candidates or failures and logs the calls, so tests can
 * compare return code, answers and call order. Table outlines are judged straight from a point
 * array, with no annotation or engine in between.
 */
#include "CAnnotationManipulator.h"

#include "CShapeRecognizer.h"
#include "CTableRecognizer.h"
#include "IAnnotation4Base.h"
#include "InkStrokeTestSupport.h"
#include "PenPointF.h"
#include "RecordingInkRecognizer.h"
#include "RegisterInkAnnotations.h"
#include "TestBox.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef CAnnotationManipulator Toolbox;
using mosaiq::test::RecordingInkRecognizer;

// An object whose point list is what the test sets.
class RecognitionPointsBox : public TestBox {
public:
    explicit RecognitionPointsBox(ANNOTATION_TYPE type = ANNOTATION_PEN)
        : TestBox(type)
    {
    }
    // Adds the list before answering with result, so a box set to fail still hands over its
    // points; a caller has to go by the code and not by the array. Neither bool argument has an
    // effect here.
    HRESULT GetAnnotationAsVectorList(bool, CAtlArray<tagPenPointF>& points, bool) override
    {
        ++reads;
        for (const tagPenPointF& p : list)
            points.Add(p);
        return result;
    }
    std::vector<tagPenPointF> list;
    HRESULT result = S_OK;
    // Lets a test prove that a call was refused before the object was touched.
    int reads = 0;
};

CComPtr<RecognitionPointsBox> RecognitionBox(const std::vector<tagPenPointF>& points)
{
    CComPtr<RecognitionPointsBox> box;
    // Attach stores the new object without an AddRef, so the release by the CComPtr is the one
    // that matches its creation.
    box.Attach(new RecognitionPointsBox);
    box->list = points;
    return box;
}

tagPenPointF RecognitionPoint(float x, float y, bool connected = true)
{
    tagPenPointF p;
    p.x = x;
    p.y = y;
    p.connected = connected ? 1 : 0;
    return p;
}

// Points along the polygon's edges, about step apart, the first repeated
// at the end.
std::vector<tagPenPointF> RecognitionPolygon(const std::vector<PointF>& corners, float step = 4)
{
    std::vector<tagPenPointF> points;
    for (size_t i = 0; i < corners.size(); ++i) {
        const PointF a = corners[i];
        const PointF b = corners[(i + 1) % corners.size()];
        const float length = std::hypot(b.X - a.X, b.Y - a.Y);
        // An edge of 100 at step 4 gives 25 points, so a 100 x 100 square has 100 and the closing
        // one. The lower bound of 1 keeps the corner of an edge shorter than step.
        const int n = std::max(1, int(length / step));
        for (int k = 0; k < n; ++k)
            points.push_back(RecognitionPoint(a.X + (b.X - a.X) * k / n, a.Y + (b.Y - a.Y) * k / n));
    }
    // Needs at least one corner, as element 0 is read without a check.
    points.push_back(RecognitionPoint(corners[0].X, corners[0].Y));
    return points;
}

// count points on the ellipse from angle `from` through `sweep` degrees
// (clockwise on the page).
std::vector<tagPenPointF> RecognitionEllipse(
    float cx, float cy, float rx, float ry, float from = 0, float sweep = 360, int count = 72)
{
    std::vector<tagPenPointF> points;
    // Both ends are included: the defaults give 73 points, 5 degrees apart. count is a divisor and
    // has to be above 0.
    for (int i = 0; i <= count; ++i) {
        const double a = (from + sweep * i / count) * M_PI / 180.0;
        points.push_back(RecognitionPoint(float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a))));
    }
    return points;
}

void RecognitionArray(const std::vector<tagPenPointF>& points, CAtlArray<tagPenPointF>& array)
{
    for (const tagPenPointF& p : points)
        array.Add(p);
}

std::vector<std::string> RecognitionStrokeSizes(const RecordingInkRecognizer& recognizer)
{
    std::vector<std::string> sizes;
    for (const auto& s : recognizer.Strokes())
        sizes.push_back(std::to_string(s.size()));
    return sizes;
}

} // namespace

class CAnnotationManipulatorRecognitionTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterInkAnnotations(); }
};

TEST_F(CAnnotationManipulatorRecognitionTest, StrokesAreCutAtClearedFlagsAndAtTheLastPoint)
{
    struct Case {
        const char* name;
        std::vector<tagPenPointF> points;
        std::vector<std::string> strokes;
    };
    // A point with a cleared flag still belongs to the stroke it ends, so (0,0), (5,5) cleared,
    // (9,1), (9,9) cleared makes two strokes of 2. A cleared flag on the last point starts no
    // empty stroke after it.
    const Case cases[] = {
        { "every flag set", { RecognitionPoint(0, 0), RecognitionPoint(5, 5), RecognitionPoint(9, 1) },
            { "3" } },
        { "a flag cleared in the middle",
            { RecognitionPoint(0, 0), RecognitionPoint(5, 5, false), RecognitionPoint(9, 1),
                RecognitionPoint(9, 9, false) },
            { "2", "2" } },
        { "one point", { RecognitionPoint(3, 4, false) }, { "1" } },
        { "no points", {}, {} },
    };
    for (const Case& c : cases) {
        RecordingInkRecognizer recognizer;
        recognizer.SetCandidates({ CAtlString(L"abc") });
        CComPtr<RecognitionPointsBox> box = RecognitionBox(c.points);
        CAtlArray<CAtlString> answers;
        // An entry already in the array shows that answers are appended: the count goes to 2 and
        // "abc" lands at index 1.
        answers.Add(CAtlString(L"kept"));
        EXPECT_EQ(S_OK, Toolbox::DoTextRecognitionOnAnnotation(box, &recognizer, answers)) << c.name;
        EXPECT_EQ(c.strokes, RecognitionStrokeSizes(recognizer)) << c.name;
        ASSERT_EQ(2u, answers.GetCount()) << c.name;
        EXPECT_EQ(CAtlString(L"abc"), answers[1]) << c.name;
        // Even a list without points goes through a session, so the log holds at least
        // OpenSession, GetAnswers and CloseSession. This also guards the size() - 2 index below.
        ASSERT_GE(recognizer.Calls().size(), 3u);
        EXPECT_EQ("OpenSession", recognizer.Calls().front()) << c.name;
        EXPECT_EQ("GetAnswers", recognizer.Calls()[recognizer.Calls().size() - 2]) << c.name;
        EXPECT_EQ("CloseSession", recognizer.Calls().back()) << c.name;
    }
    // The points reach the engine as drawn.
    RecordingInkRecognizer recognizer;
    CAtlArray<CAtlString> answers;
    CComPtr<RecognitionPointsBox> box
        = RecognitionBox({ RecognitionPoint(1.5f, 2.5f, false), RecognitionPoint(-3, 4) });
    ASSERT_EQ(S_OK, Toolbox::DoTextRecognitionOnAnnotation(box, &recognizer, answers));
    ASSERT_EQ(2u, recognizer.Strokes().size());
    EXPECT_EQ(PointF(1.5f, 2.5f), recognizer.Strokes()[0][0]);
    EXPECT_EQ(PointF(-3, 4), recognizer.Strokes()[1][0]);
}

TEST_F(CAnnotationManipulatorRecognitionTest, FailuresAreAnsweredAsTheyCame)
{
    struct Case {
        const char* failing;
        int code;
        std::vector<std::string> calls;
    };
    // A failing engine call ends the run at once with its own code, and no further call follows,
    // not even CloseSession. With AddStroke the first of two strokes fails, so the second is not
    // offered.
    const Case cases[] = {
        { "OpenSession", int(E_OUTOFMEMORY), { "OpenSession" } },
        { "AddStroke", int(E_FAIL), { "OpenSession", "AddStroke" } },
        { "GetAnswers", int(E_UNEXPECTED), { "OpenSession", "AddStroke", "AddStroke", "GetAnswers" } },
        { "CloseSession", int(E_FAIL),
            { "OpenSession", "AddStroke", "AddStroke", "GetAnswers", "CloseSession" } },
    };
    for (const Case& c : cases) {
        RecordingInkRecognizer recognizer;
        recognizer.FailAt(c.failing, c.code);
        CComPtr<RecognitionPointsBox> box = RecognitionBox(
            { RecognitionPoint(0, 0, false), RecognitionPoint(5, 5), RecognitionPoint(6, 6) });
        CAtlArray<CAtlString> answers;
        EXPECT_EQ(c.code, Toolbox::DoTextRecognitionOnAnnotation(box, &recognizer, answers)) << c.failing;
        EXPECT_EQ(c.calls, recognizer.Calls()) << c.failing;
        // A failed recognition counts as not being text. This call comes last because it is given
        // the same recognizer, whose log has to be compared first.
        EXPECT_FALSE(Toolbox::CanBeTextNotLikeOutLine(box, &recognizer)) << c.failing;
    }
    // A positive close is success; the object's failure is passed on.
    RecordingInkRecognizer positive;
    positive.SetSuccess("CloseSession", 1);
    CComPtr<RecognitionPointsBox> box = RecognitionBox({ RecognitionPoint(0, 0) });
    CAtlArray<CAtlString> answers;
    EXPECT_EQ(S_OK, Toolbox::DoTextRecognitionOnAnnotation(box, &positive, answers));
    RecordingInkRecognizer unread;
    // The object is read after the session is opened, so its failure leaves OpenSession as the one
    // call in the log.
    box->result = E_UNEXPECTED;
    EXPECT_EQ(E_UNEXPECTED, Toolbox::DoTextRecognitionOnAnnotation(box, &unread, answers));
    EXPECT_EQ(std::vector<std::string>({ "OpenSession" }), unread.Calls());
}

TEST_F(CAnnotationManipulatorRecognitionTest, NullsAndPointsThatAreNotFiniteAreRefused)
{
    RecordingInkRecognizer recognizer;
    CComPtr<RecognitionPointsBox> box = RecognitionBox({ RecognitionPoint(0, 0) });
    CAtlArray<CAtlString> answers;
    EXPECT_EQ(E_INVALIDARG, Toolbox::DoTextRecognitionOnAnnotation(nullptr, &recognizer, answers));
    EXPECT_EQ(E_INVALIDARG, Toolbox::DoTextRecognitionOnAnnotation(box, nullptr, answers));
    // The null checks come before any work: the box is unread and no session was opened.
    EXPECT_EQ(0, box->reads);
    EXPECT_TRUE(recognizer.Calls().empty());
    EXPECT_FALSE(Toolbox::CanBeTextNotLikeOutLine(nullptr, &recognizer));
    EXPECT_FALSE(Toolbox::CanBeTextNotLikeOutLine(box, nullptr));
    EXPECT_FALSE(Toolbox::IsLargeAnnotationForTextRecognition(nullptr));

    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    for (float v : bad) {
        RecordingInkRecognizer engine;
        // The bad value sits between two good points of one stroke; the stroke is refused as a
        // whole and not cut short there.
        CComPtr<RecognitionPointsBox> hostile
            = RecognitionBox({ RecognitionPoint(0, 0), RecognitionPoint(v, 1), RecognitionPoint(2, 2) });
        EXPECT_EQ(E_INVALIDARG, Toolbox::DoTextRecognitionOnAnnotation(hostile, &engine, answers));
        // The session it opened is closed again; no stroke went in.
        EXPECT_EQ(std::vector<std::string>({ "OpenSession", "CloseSession" }), engine.Calls());
    }
}

TEST_F(CAnnotationManipulatorRecognitionTest, LargeMeansMoreThanSevenHundredPoints)
{
    for (size_t count : { size_t(0), size_t(700), size_t(701), size_t(100000) }) {
        std::vector<tagPenPointF> points(count, RecognitionPoint(1, 1));
        CComPtr<RecognitionPointsBox> box = RecognitionBox(points);
        EXPECT_EQ(count > 700, Toolbox::IsLargeAnnotationForTextRecognition(box)) << count;
        // A failed read gives false whatever the count, even though the box still adds all its
        // points.
        box->result = E_FAIL;
        EXPECT_FALSE(Toolbox::IsLargeAnnotationForTextRecognition(box)) << count;
    }
}

TEST_F(CAnnotationManipulatorRecognitionTest, TextRatherThanAnOutline)
{
    const std::vector<tagPenPointF> square
        = RecognitionPolygon({ PointF(0, 0), PointF(100, 0), PointF(100, 100), PointF(0, 100) });
    const std::vector<tagPenPointF> loop = RecognitionEllipse(50, 50, 40, 30);
    {
        // Settles what the table below relies on: one list is recognised as a square and the other
        // is not. Without that, the different verdicts for "abc" over square and loop would prove
        // little.
        CAtlArray<tagPenPointF> a;
        RecognitionArray(square, a);
        ASSERT_EQ(int(CShapeRecognizer::SHAPE_SQUARE), CShapeRecognizer(a).Recognize());
        CAtlArray<tagPenPointF> b;
        RecognitionArray(loop, b);
        ASSERT_NE(int(CShapeRecognizer::SHAPE_SQUARE), CShapeRecognizer(b).Recognize());
    }
    struct Case {
        std::vector<CAtlString> candidates;
        const std::vector<tagPenPointF>* points;
        bool text;
    };
    const std::vector<tagPenPointF> dot = { RecognitionPoint(3, 3) };
    // Candidates and drawing both have a say: "abc" is text over the loop or a single dot but not
    // over the square. One unsuitable candidate is enough to reject, as "aTc" does after a good
    // "abc", while an empty one ahead of "cab" does no harm. No candidate, or just an empty one,
    // is not text.
    const Case cases[] = {
        { { CAtlString(L"l") }, &loop, false },
        { {}, &loop, false },
        { { CAtlString() }, &loop, false },
        { { CAtlString(L"abc") }, &loop, true },
        { { CAtlString(L"abc") }, &square, false },
        { { CAtlString(L"abc") }, &dot, true },
        { { CAtlString(L"abc"), CAtlString(L"aTc") }, &loop, false },
        { { CAtlString(L"a|c") }, &loop, false },
        { { CAtlString(), CAtlString(L"cab") }, &loop, true },
    };
    for (const Case& c : cases) {
        RecordingInkRecognizer recognizer;
        recognizer.SetCandidates(c.candidates);
        CComPtr<RecognitionPointsBox> box = RecognitionBox(*c.points);
        EXPECT_EQ(c.text, Toolbox::CanBeTextNotLikeOutLine(box, &recognizer))
            << c.candidates.size() << " candidates over " << c.points->size() << " points";
    }
}

TEST_F(CAnnotationManipulatorRecognitionTest, TableOutlines)
{
    struct Case {
        const char* name;
        std::vector<tagPenPointF> points;
        bool outline;
    };
    // A diagonal passes when it is flat enough: 50 high on 100 wide is accepted, 60 on 100 is not.
    // The square passes in spite of its equal sides and the circle does not, so the bounding box
    // alone does not decide.
    const Case cases[] = {
        { "horizontal line", { RecognitionPoint(0, 10), RecognitionPoint(50, 10), RecognitionPoint(100, 10) },
            true },
        { "vertical line", { RecognitionPoint(10, 0), RecognitionPoint(10, 50), RecognitionPoint(10, 100) },
            true },
        { "100 x 60", { RecognitionPoint(0, 0), RecognitionPoint(50, 30), RecognitionPoint(100, 60) },
            false },
        { "100 x 50", { RecognitionPoint(0, 0), RecognitionPoint(50, 25), RecognitionPoint(100, 50) }, true },
        { "one point", { RecognitionPoint(5, 5) }, false },
        { "no points", {}, false },
        { "square", RecognitionPolygon({ PointF(0, 0), PointF(100, 0), PointF(100, 100), PointF(0, 100) }),
            true },
        { "circle", RecognitionEllipse(50, 50, 40, 40), false },
    };
    for (const Case& c : cases) {
        CAtlArray<tagPenPointF> points;
        RecognitionArray(c.points, points);
        EXPECT_EQ(c.outline, Toolbox::CanBeTableOutLine(points)) << c.name;
    }
}

TEST_F(CAnnotationManipulatorRecognitionTest, TableRecognizerForTheWorkingSet)
{
    // The caller owns the raw pointer and deletes it below. With no working set and no strokes
    // given, Recognize answers with null.
    CTableRecognizer* recognizer = Toolbox::CreateTableRecognizer(nullptr);
    ASSERT_NE(nullptr, recognizer);
    EXPECT_EQ(nullptr, recognizer->Recognize().p);
    delete recognizer;
}
