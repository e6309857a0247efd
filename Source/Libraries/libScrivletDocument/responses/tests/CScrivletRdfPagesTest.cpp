// The statements of one question page: what each question kind writes (the
// answer by kind, choices in label order, inputs, configuration, points),
// the record handed back, single-page serialisation, removal, and the dirty
// flag, on a lesson built from real question objects.

#include "CScrivletRdf.h"

#include "Assessment/AssessmentVocabulary.h"
#include "GermanProcessLocale.h"
#include "LessonPageRdfFixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using LessonPageRdfFixture::Lesson;
using LessonPageRdfFixture::Question;
using LessonPageRdfFixture::RecordingController;
using LessonPageRdfFixture::Responder;
using LessonPageRdfFixture::Text;
using PagesLines = std::vector<std::string>;

// One row per question kind. The first fields feed the question object, the rest state what the
// graph and the controller must then hold. For example, correct "1 3" on a selection must give the
// answer "x z" in the graph while the record still reads "1 3": the graph names choice values, the
// record keeps labels.
struct PagesKindCase {
    const char* name;
    const char* format;
    const char* labelStyle;
    const char* correct;
    const wchar_t* gradingOption;
    const char16_t* answerPredicate; // null: no answer value
    PagesLines answer;
    PagesLines formatStatement;
    bool labelStyleWritten;
    // The record keeps the correct text as the question gave it, so a choice row expects "2" here
    // although its answer in the graph is "y".
    const char* recordCorrect; // handed back to the controller
    const char* recordPoints;
    const char* golden;
};

// Parameterised on the row, so each kind runs as a test of its own with a fresh lesson, and a
// failure names the kind.
class PagesKindTest : public ::testing::TestWithParam<PagesKindCase> { };

// The page gets the same three choices and one input for each kind, including kinds that use no
// choices. What differs between the rows therefore comes from the question object alone.
TEST_P(PagesKindTest, WritesTheQuestionGroupAndAnswerOfItsKind)
{
    const PagesKindCase& c = GetParam();
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.Page(L"page.q");
    // The id returned here is compared below with the id the controller received, which ties the
    // record to this question object.
    const ANNOTATION_ID questionId
        = Lesson::Put(page, Question(c.format, c.labelStyle, c.correct, "2", c.gradingOption));
    // The choices go in as z, x, y while their labels run 3, 1, 2. An answer built in insertion
    // order would read "z x" for correct "1 3"; only label order gives "x z".
    Lesson::Put(page, Responder(ANNOTATION_QUESTIONCHOICE, L"choice.z", 3, "z"));
    Lesson::Put(page, Responder(ANNOTATION_QUESTIONCHOICE, L"choice.x", 1, "x"));
    Lesson::Put(page, Responder(ANNOTATION_QUESTIONCHOICE, L"choice.y", 2, "y"));
    Lesson::Put(page, Responder(ANNOTATION_SHORTANSWER, L"input.a"));
    // The flag must start clear, or finding it set after the call would prove nothing.
    ASSERT_FALSE(lesson.rdf->isDirty());

    EXPECT_EQ(1, lesson.rdf->addPageRdf(page, lesson.Controller(), false, false));
    EXPECT_TRUE(lesson.rdf->isDirty());

    const char16_t* urn = u"urn:com.orvanco.scrivlet:page.q";
    // A null predicate marks a kind without an answer value, as in the matching row, so there is
    // nothing to look up.
    if (c.answerPredicate) {
        EXPECT_EQ(c.answer, lesson.AnswerValues(urn, c.answerPredicate));
    }
    // The whole list is compared, so a second format statement would fail as surely as a wrong
    // one. The written name can differ from the object's: "numeric" becomes decimal.
    EXPECT_EQ(c.formatStatement, lesson.Values(urn, RDF_PREDICATE_QUESTIONFORMAT));
    // Only the number of label style statements is checked here; the golden file below covers
    // their content.
    EXPECT_EQ(
        c.labelStyleWritten ? 1u : 0u, lesson.Values(urn, RDF_PREDICATE_QUESTIONCHOICELABELSTYLE).size());
    // No kept copy: no configuration is written.
    EXPECT_TRUE(lesson.Values(urn, RDF_PREDICATE_QUESTIONCONFIGURATION).empty());

    RecordingController& controller = lesson.ControllerOf(0);
    // This has to stop the test when it fails, because calling back() on an empty vector is
    // undefined.
    ASSERT_FALSE(controller.records.empty());
    EXPECT_EQ(questionId, controller.ids.back());
    EXPECT_EQ(c.recordCorrect, Text(controller.records.back().m_strCorrect));
    EXPECT_EQ(c.recordPoints, Text(controller.records.back().m_strPoints));
    // Compares the full saved graph with the stored text, which catches extra or lost statements
    // the lookups above do not ask for.
    EXPECT_EQ(LessonPageRdfFixture::Golden(c.golden), lesson.SavedNTriples());
}

const char16_t* const kPagesChoice = RDF_PREDICATE_QUESTIONCHOICEVALUE;

// The first field of a row also becomes the test's suffix through the lambda at the end, so names
// must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, PagesKindTest,
    ::testing::Values(
        PagesKindCase { "choice", "choice", "upper-alpha", "2", L"", kPagesChoice, { "y" },
            { "http://orvan.example/2008/voxtal/questionformat#choice" }, true, "2", "2", "page-choice.nt" },
        PagesKindCase { "selection", "selection", "upper-alpha", "1 3", L"", kPagesChoice, { "x z" },
            { "http://orvan.example/2008/voxtal/questionformat#selection" }, true, "1 3", "2",
            "page-selection.nt" },
        PagesKindCase { "numeric", "numeric", "", "5", L"", RDF_PREDICATE_QUESTIONMAXVALUE, { "5" },
            { "http://orvan.example/2008/voxtal/questionformat#decimal" }, false, "5", "2",
            "page-numeric.nt" },
        PagesKindCase { "text", "short-answer", "", "Paris", L"", RDF_PREDICATE_QUESTIONEXACTMATCHES,
            { "Paris" }, { "http://orvan.example/2008/voxtal/questionformat#short-answer" }, false, "Paris",
            "2", "page-text.nt" },
        PagesKindCase { "math", "math", "", "x+1", L"exact", RDF_PREDICATE_QUESTIONEQUATION, { "x+1" },
            { "http://orvan.example/2008/voxtal/questionformat#math" }, false, "x+1", "2", "page-math.nt" },
        PagesKindCase { "matching", "matching", "upper-alpha", "1", L"", nullptr, {},
            { "http://orvan.example/2008/voxtal/questionformat#matching" }, true, "1", "2",
            "page-matching.nt" },
        // Nothing correct: the points go to 0, in the graph and the record.
        PagesKindCase { "empty", "choice", "upper-alpha", "", L"", RDF_PREDICATE_QUESTIONPOINTS, { "0" },
            { "http://orvan.example/2008/voxtal/questionformat#choice" }, true, "", "0", "page-empty.nt" }),
    [](const ::testing::TestParamInfo<PagesKindCase>& info) { return std::string(info.param.name); });

// With a decimal comma in force, number conversion that follows the locale could cut "2.5" to 2 or
// write it as "2,5". Both the answer and the points must come out with the point.
TEST(CScrivletRdfPagesTest, NumericAnswersKeepTheirPointUnderADecimalCommaLocale)
{
    // Set before the lesson is built, so that everything the test does runs under the German
    // locale.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.Page(L"page.n");
    Lesson::Put(page, Question("numeric", "", "2.5", "1.5"));
    lesson.rdf->addPageRdf(page, lesson.Controller(), false, false);
    const char16_t* urn = u"urn:com.orvanco.scrivlet:page.n";
    // The table above checks the maximum of a numeric answer; this checks the minimum, which is
    // the same single value.
    EXPECT_EQ(PagesLines { "2.5" }, lesson.AnswerValues(urn, RDF_PREDICATE_QUESTIONMINVALUE));
    EXPECT_EQ(PagesLines { "1.5" }, lesson.AnswerValues(urn, RDF_PREDICATE_QUESTIONPOINTS));
}

// Two pages are written, then the question object is taken off one of them. Writing that page's
// question again must clear its old statements without touching the other page.
TEST(CScrivletRdfPagesTest, APageWithoutQuestionObjectLosesItsStatementsAndGetsNone)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.ChoicePage(L"page.q", "choice", "2");
    boost::shared_ptr<CScrivPageModel> other = lesson.ChoicePage(L"page.o", "choice", "1");
    lesson.rdf->addPageRdf(page, lesson.Controller(0), false, false);
    lesson.rdf->addPageRdf(other, lesson.Controller(1), false, false);
    const int before = lesson.StatementCount(lesson.Master());

    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    // The question pointer is used on the next line, so the test stops here if the page yields no
    // question.
    ASSERT_TRUE(page->GetQuestionParts(question, choices));
    page->RemoveFromForeground(LessonPageRdfFixture::ObjectId(question));
    // Drops the record of the first write, so the empty check at the end speaks only for the
    // second call.
    lesson.ControllerOf(0).records.clear();

    // Returns 1 even though no question is left to write: clearing the old statements counts as
    // success.
    EXPECT_EQ(1, lesson.rdf->addQuestionRdf(page, lesson.Controller(0), false, false));
    EXPECT_TRUE(lesson.Values(u"urn:com.orvanco.scrivlet:page.q", nullptr).empty());
    EXPECT_FALSE(lesson.Values(u"urn:com.orvanco.scrivlet:page.o", nullptr).empty());
    EXPECT_LT(lesson.StatementCount(lesson.Master()), before);
    EXPECT_TRUE(lesson.ControllerOf(0).records.empty());
}

TEST(CScrivletRdfPagesTest, AnOrdinaryPageWritesNothingAndLeavesTheFlag)
{
    // Running with the flag clear and then set shows that the call neither sets nor clears it; one
    // starting state could prove only half of that.
    for (bool dirty : { false, true }) {
        Lesson lesson;
        // The second argument sets this page apart from the question pages of the other tests. It
        // still holds a question object, so the page's kind decides whether anything is written,
        // not the presence of a question.
        boost::shared_ptr<CScrivPageModel> page = lesson.Page(L"page.plain", 1);
        Lesson::Put(page, Question("choice", "upper-alpha", "1"));
        if (dirty)
            lesson.rdf->setDirty();
        EXPECT_EQ(1, lesson.rdf->addPageRdf(page, lesson.Controller(), false, false));
        EXPECT_EQ(0, lesson.StatementCount(lesson.Master()));
        EXPECT_EQ(dirty, lesson.rdf->isDirty());
    }
}

// A page the kept copy does not configure gets no configuration: the copy
// stays after its import, and an empty one would be written into every
// question page the lesson writes again.
TEST(CScrivletRdfPagesTest, KeptCopyConfiguresNoUnmappedPage)
{
    // The kept copy is a valid RDF document with no statements, so it is present but configures no
    // page.
    Lesson lesson;
    const QString kept = lesson.folder.filePath(QStringLiteral("kept.rdf"));
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>\n");
    // Closing flushes the buffered bytes to disk before the file is read by its path.
    file.close();
    lesson.rdf->keepACopyOfThisRdf(CAtlString(kept.toStdWString().c_str()), false);
    // Without a kept graph the page would get no configuration anyway, and the checks below would
    // pass for the wrong reason.
    ASSERT_TRUE(lesson.manager->GetKeepACopyRdfGraph());

    boost::shared_ptr<CScrivPageModel> page = lesson.ChoicePage(L"page.new", "choice", "1");
    lesson.rdf->addPageRdf(page, lesson.Controller(), false, false);
    EXPECT_EQ(PagesLines {},
        lesson.Values(u"urn:com.orvanco.scrivlet:page.new", RDF_PREDICATE_QUESTIONCONFIGURATION));
    // The page does get an entry in the map, but with empty text. The count is asserted first
    // because at() throws on an absent key.
    const auto& map = lesson.rdf->getPageResourceIdMap();
    ASSERT_EQ(1u, map.count(Voxtal::StringBuffer(u"page.new")));
    EXPECT_EQ("", Text(static_cast<const char16_t*>(map.at(Voxtal::StringBuffer(u"page.new")))));
}

// No copy is kept here, so the configuration comes from the junior choice itself. Ordinary choices
// in the same situation write none, as the test over all kinds checks.
TEST(CScrivletRdfPagesTest, JuniorChoicesWriteTheResponseSystemConfiguration)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.Page(L"page.j");
    Lesson::Put(page, Question("choice", "upper-alpha", "1"));
    Lesson::Put(page, Responder(ANNOTATION_JUNIORQUESTIONCHOICE, L"choice.j", 1, "j"));
    lesson.rdf->addPageRdf(page, lesson.Controller(), false, false);
    EXPECT_EQ(PagesLines { "http://orvan.example/2008/voxtal/questionconfiguration#ResponseKQ2" },
        lesson.Values(u"urn:com.orvanco.scrivlet:page.j", RDF_PREDICATE_QUESTIONCONFIGURATION));
}

TEST(CScrivletRdfPagesTest, AChoiceWithoutValueGetsANewOneOnObjectAndGraph)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.Page(L"page.v");
    Lesson::Put(page, Question("choice", "upper-alpha", "1"));
    // The pointer is held so the test can read the value back from the same object after the page
    // has been written.
    CComPtr<IAnnotation4Base> choice = Responder(ANNOTATION_QUESTIONCHOICE, L"choice.v", 1, "");
    Lesson::Put(page, choice);
    lesson.rdf->addPageRdf(page, lesson.Controller(), false, false);
    CStringAProp value(PROPERTYID(106));
    choice->GetProperty(&value);
    // The object went in with an empty value, so a length of 25 shows that the write changed the
    // object and not just the graph.
    EXPECT_EQ(25, value.m_Value.GetLength());
    EXPECT_EQ(PagesLines { Text(value.m_Value) },
        lesson.Values(u"urn:com.orvanco.scrivlet:choice.v", RDF_PREDICATE_QUESTIONCHOICEVALUE));
    // Label 1 is the correct one, so the answer must carry the new value too. Object, choice
    // statement and answer have to agree, or the answer would point at no choice.
    EXPECT_EQ(PagesLines { Text(value.m_Value) },
        lesson.AnswerValues(u"urn:com.orvanco.scrivlet:page.v", RDF_PREDICATE_QUESTIONCHOICEVALUE));
}

// A label 0 must not match the slots the correct text left empty.
TEST(CScrivletRdfPagesTest, AChoiceLabelledZeroIsNeverCorrectByDefault)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.Page(L"page.zero");
    Lesson::Put(page, Question("selection", "upper-alpha", "2"));
    // Only label 2 is correct. If label 0 matched an unused slot, the answer would contain "none"
    // beside "two".
    Lesson::Put(page, Responder(ANNOTATION_QUESTIONCHOICE, L"choice.none", 0, "none"));
    Lesson::Put(page, Responder(ANNOTATION_QUESTIONCHOICE, L"choice.two", 2, "two"));
    lesson.rdf->addPageRdf(page, lesson.Controller(), false, false);
    EXPECT_EQ(PagesLines { "two" },
        lesson.AnswerValues(u"urn:com.orvanco.scrivlet:page.zero", RDF_PREDICATE_QUESTIONCHOICEVALUE));
}

// Serialising one page works through a separate graph, which must be gone afterwards whether the
// call succeeds or fails, and the master graph must keep its statement count.
TEST(CScrivletRdfPagesTest, OnePageSerialisedAloneWhileTheGraphHoldsOthers)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.ChoicePage(L"page.one", "choice", "2");
    boost::shared_ptr<CScrivPageModel> other = lesson.ChoicePage(L"page.two", "choice", "1");
    lesson.rdf->addPageRdf(page, lesson.Controller(0), false, false);
    lesson.rdf->addPageRdf(other, lesson.Controller(1), false, false);
    const int master = lesson.StatementCount(lesson.Master());

    boost::shared_ptr<IScrivPageController> controller = lesson.Controller(0);
    // fromUtf16 makes its own copy of the characters, so the text stays valid after the returned
    // string is gone.
    const QString text = QString::fromUtf16(
        static_cast<const char16_t*>(lesson.rdf->serializePageRdfToString(page, controller)));
    EXPECT_TRUE(text.contains(QStringLiteral("page.one")));
    EXPECT_FALSE(text.contains(QStringLiteral("page.two")));
    // The page's choices travel with it, not just the statements about the page itself.
    EXPECT_TRUE(text.contains(QStringLiteral("choice.y")));
    EXPECT_FALSE(lesson.manager->GetSerializeGraph());
    EXPECT_EQ(master, lesson.StatementCount(lesson.Master()));

    const QString path = lesson.folder.filePath(QStringLiteral("page.rdf"));
    EXPECT_EQ(
        1, lesson.rdf->serializePageRdfToFile(other, controller, CAtlString(path.toStdWString().c_str())));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("page.two"));
    EXPECT_FALSE(bytes.contains("page.one"));
    EXPECT_FALSE(lesson.manager->GetSerializeGraph());
    // A folder that does not exist: nothing written.
    EXPECT_EQ(0,
        lesson.rdf->serializePageRdfToFile(
            other, controller, CAtlString(lesson.folder.filePath("none/page.rdf").toStdWString().c_str())));
    EXPECT_FALSE(lesson.manager->GetSerializeGraph());
}

// Deleting a page always takes the page's own statements, but among its objects only those in the
// array. Here that array holds just the first choice.
TEST(CScrivletRdfPagesTest, DeletingKeepsOtherPagesAndRemovesTheObjectsGiven)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.ChoicePage(L"page.d", "choice", "2");
    boost::shared_ptr<CScrivPageModel> other = lesson.ChoicePage(L"page.k", "choice", "1");
    lesson.rdf->addPageRdf(page, lesson.Controller(0), false, false);
    lesson.rdf->addPageRdf(other, lesson.Controller(1), false, false);

    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    page->GetQuestionParts(question, choices);
    CAnnotationArray objects;
    objects.Add(choices[0]);
    // Writing the pages set the flag, so it is cleared to show that the deletion sets it again.
    lesson.rdf->clearDirty();
    EXPECT_EQ(1, lesson.rdf->deletePageRdf(objects, page));
    EXPECT_TRUE(lesson.rdf->isDirty());
    EXPECT_TRUE(lesson.Values(u"urn:com.orvanco.scrivlet:page.d", nullptr).empty());
    // The choice named goes; the ones not named stay.
    EXPECT_TRUE(lesson.Values(u"urn:com.orvanco.scrivlet:choice.x", nullptr).empty());
    EXPECT_FALSE(lesson.Values(u"urn:com.orvanco.scrivlet:choice.y", nullptr).empty());
    EXPECT_FALSE(lesson.Values(u"urn:com.orvanco.scrivlet:page.k", nullptr).empty());

    // Nothing left to remove: the flag stays as it is.
    lesson.rdf->clearDirty();
    // The same call repeated still returns 1, so the return value does not tell whether anything
    // was removed; the flag does.
    EXPECT_EQ(1, lesson.rdf->deletePageRdf(objects, page));
    EXPECT_FALSE(lesson.rdf->isDirty());
}

// Only the question object is handed over, and the answer has to go with it.
TEST(CScrivletRdfPagesTest, DeletingTheQuestionObjectTakesTheAnswer)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.ChoicePage(L"page.a", "choice", "2");
    lesson.rdf->addPageRdf(page, lesson.Controller(), false, false);
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    page->GetQuestionParts(question, choices);
    CAnnotationArray objects;
    objects.Add(question);
    const char16_t* urn = u"urn:com.orvanco.scrivlet:page.a";
    // The first pass finds the answer "y", removes it and sets the flag. The second finds nothing,
    // still returns 1 and must leave the flag clear.
    for (bool present : { true, false }) {
        lesson.rdf->clearDirty();
        EXPECT_EQ(present ? PagesLines { "y" } : PagesLines {},
            lesson.AnswerValues(urn, RDF_PREDICATE_QUESTIONCHOICEVALUE));
        EXPECT_EQ(1, lesson.rdf->deleteAnnotationRdfFromPage(objects, page));
        EXPECT_EQ(present, lesson.rdf->isDirty());
        EXPECT_TRUE(lesson.AnswerValues(urn, RDF_PREDICATE_QUESTIONCHOICEVALUE).empty());
    }
    // The choices are not among the objects given: they stay.
    EXPECT_EQ(PagesLines { "y" },
        lesson.Values(u"urn:com.orvanco.scrivlet:choice.y", RDF_PREDICATE_QUESTIONCHOICEVALUE));
}

// Both lessons use the same page id, so any graph or state shared between them would mix their
// answers.
TEST(CScrivletRdfPagesTest, TwoLessonsKeepTheirOwnMetadata)
{
    Lesson first;
    Lesson second;
    boost::shared_ptr<CScrivPageModel> page = first.ChoicePage(L"page.same", "choice", "2");
    boost::shared_ptr<CScrivPageModel> other = second.ChoicePage(L"page.same", "selection", "1 3");
    first.rdf->addPageRdf(page, first.Controller(), false, false);
    // Checked before the second lesson writes anything: the first lesson's write must leave it
    // empty and its flag clear.
    EXPECT_EQ(0, second.StatementCount(second.Master()));
    EXPECT_FALSE(second.rdf->isDirty());
    second.rdf->addPageRdf(other, second.Controller(), false, false);
    const char16_t* urn = u"urn:com.orvanco.scrivlet:page.same";
    EXPECT_EQ(PagesLines { "y" }, first.AnswerValues(urn, RDF_PREDICATE_QUESTIONCHOICEVALUE));
    EXPECT_EQ(PagesLines { "x z" }, second.AnswerValues(urn, RDF_PREDICATE_QUESTIONCHOICEVALUE));
    // The empty array names no objects; deleting the page in one lesson must leave the other
    // lesson's answer in place.
    second.rdf->deletePageRdf(CAnnotationArray(), other);
    EXPECT_EQ(PagesLines { "y" }, first.AnswerValues(urn, RDF_PREDICATE_QUESTIONCHOICEVALUE));
}

// With both graphs null, writing to the master, writing to the temporary graph and deleting all
// return 1. The flag stays clear and no master graph is created along the way.
TEST(CScrivletRdfPagesTest, MissingGraphsAddNothing)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.ChoicePage(L"page.m", "choice", "2");
    lesson.manager->SetRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph>());
    lesson.manager->SetTempRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph>());
    EXPECT_EQ(1, lesson.rdf->addPageRdf(page, lesson.Controller(), false, false));
    EXPECT_EQ(1, lesson.rdf->addPageRdf(page, lesson.Controller(), true, false));
    EXPECT_FALSE(lesson.rdf->isDirty());
    EXPECT_FALSE(lesson.manager->GetRdfGraph());
    EXPECT_EQ(1, lesson.rdf->deletePageRdf(CAnnotationArray(), page));
}

// The page is written to the master graph first and then, with the third argument true, to the
// temporary one, which is reset in between so that it holds only the second write.
TEST(CScrivletRdfPagesTest, TemporaryCopiesTakeTheMasterGraphsAnswer)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.ChoicePage(L"page.t", "choice", "2");
    lesson.rdf->addPageRdf(page, lesson.Controller(), false, false);
    const int master = lesson.StatementCount(lesson.Master());
    lesson.rdf->resetTempGraph();
    EXPECT_EQ(1, lesson.rdf->addPageRdf(page, lesson.Controller(), true, false));
    // The second write must go to the temporary graph alone, so the master's count may not move.
    EXPECT_EQ(master, lesson.StatementCount(lesson.Master()));
    Voxtal::RDF::Graph::TripleList found;
    lesson.manager->GetTempRdfGraph()->FindTriples(found, nullptr, Voxtal::RDF::Node::Types::Uri,
        RDF_PREDICATE_QUESTIONCHOICEVALUE, u"y", Voxtal::RDF::Node::Types::Literal, nullptr);
    // The answer node and the choice object both carry y.
    EXPECT_EQ(2u, found.size());
    // The controller still gets the label "2", not the value "y", when the write goes to the
    // temporary graph.
    EXPECT_EQ("2", Text(lesson.ControllerOf(0).records.back().m_strCorrect));
}

} // namespace
