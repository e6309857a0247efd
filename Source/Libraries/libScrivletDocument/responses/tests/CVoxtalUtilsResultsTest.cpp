// Results tables from a gradebook, its submissions and the lesson graph,
// and whether a lesson has results.

#include "CVoxtalUtils.h"

#include "CQuestionAttributes.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CVoxtalUtilsResultsFixture.h"
#include "IPageListModel.h"
#include "MakeTestLesson.h"
#include "tagSTUDENT.h"

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

namespace {

// The length is taken from the converted text, since one character can need several bytes there.
std::string ResultsTestUtf8(const CAtlString& text)
{
    const CAtlStringA utf8(text.GetString());
    return std::string(utf8.GetString(), size_t(utf8.GetLength()));
}

// Empty entries keep their place: three empty answers give ";;". An empty list and a list with one
// empty entry both give an empty text, so a test that must tell them apart has to check the count
// itself.
std::string ResultsTestJoin(const CAtlArray<CAtlString>& list)
{
    std::string joined;
    // The separator goes before each entry but the first, so n entries give n - 1 semicolons.
    for (size_t i = 0; i < list.GetCount(); ++i)
        joined += (i ? ";" : "") + ResultsTestUtf8(list[i]);
    return joined;
}

// "id|name|number|flagged|answers|raw answers|correctness" per row.
std::vector<std::string> ResultsTestRows(const CAtlArray<boost::shared_ptr<tagSTUDENT>>& students)
{
    std::vector<std::string> rows;
    for (size_t i = 0; i < students.GetCount(); ++i) {
        const tagSTUDENT& s = *students[i];
        // The team is left out of the row text, so it is checked here for each row; neither the
        // submissions nor the expected rows give one.
        EXPECT_TRUE(s.csTeam.IsEmpty());
        // The three lists run in parallel, with one entry per question and submission, so the same
        // position in each describes the same response.
        rows.push_back(ResultsTestUtf8(s.csStudentID) + "|" + ResultsTestUtf8(s.csName) + "|"
            + ResultsTestUtf8(s.csNumber) + "|" + (s.bFlagged ? "1" : "0") + "|" + ResultsTestJoin(s.aAnswers)
            + "|" + ResultsTestJoin(s.aRawAnswers) + "|" + ResultsTestJoin(s.aCorrectness));
    }
    return rows;
}

// GoogleTest builds a new object for each test, so the lists start empty, and only tests that fill
// them several times must clear them.
class CVoxtalUtilsResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gradebook = Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(ResultsFixtureGradebook));
        submissions = Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(ResultsFixtureSubmissions));
        // A fatal failure in SetUp keeps the test body from running, and the lines below need both
        // documents.
        ASSERT_TRUE(gradebook && submissions);
        graph = ResultsFixtureGraph();
        // Index 0 selects a1, the assessment whose questions the submissions answer.
        assessment = ResultsFixtureAssessment(gradebook, 0);
        root = Voxtal::XmlSchema::DocumentElement(submissions);
    }

    // Declared first, and so constructed before the documents and graph and destroyed after them.
    // Keep it above them.
    Voxtal::Globals globals;
    boost::shared_ptr<Voxtal::XmlDocument> gradebook, submissions;
    boost::shared_ptr<Voxtal::RDF::Graph> graph;
    // These two point into gradebook and submissions and own nothing; replacing either document
    // would leave its pointer dangling.
    xercesc::DOMElement* assessment = nullptr;
    xercesc::DOMElement* root = nullptr;
    CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
    CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
    CAtlArray<CAtlString> numbers;
};

// In Ann's row, "y" is the second choice of q1, giving B and 2, and "r p" is put into choice
// order, giving A,C and 1 3. For dup the two submissions give x and z for q1, nothing twice for
// q2, then nothing and -5 for q3, which joins to A;C;;;;-5. The flag is 1 for teacherflag and
// disconnectedflag, and 0 for other.
TEST_F(CVoxtalUtilsResultsTest, WholeTableRowsAndQuestions)
{
    // The empty last argument asks for all students; a student identifier there would limit the
    // table to that student.
    CVoxtalUtils::MakeResultsTable(
        assessment, graph, root, students, questions, numbers, Voxtal::StringBuffer());
    // The absent student has no row; the nameless one loses the number; a
    // family name alone keeps its space; a doubled student gets two entries
    // per question, question by question; an unknown choice value is empty.
    const std::vector<std::string> expected = {
        "ann|Ann Lee|7|1|B;A,C;2.5|2;1 3;2.5|true;false;true",
        "anon|||1|;;|;;|;;",
        "smith| Smith|3|0|;;|;;|;;",
        "dup|Di Up||0|A;C;;;;-5|1;3;;;;-5|;;;;;",
    };
    EXPECT_EQ(expected, ResultsTestRows(students));
    // Questions marked unsupported or without the mark are left out.
    ASSERT_EQ(3u, questions.GetCount());
    // Numbers count only the questions kept: q2 is fourth in the gradebook but gets number 2.
    EXPECT_EQ("1;2;3", ResultsTestJoin(numbers));
    // The format is the part after the # of the URI in the graph.
    EXPECT_EQ("choice", std::string(questions[0]->m_strFormat.GetString()));
    EXPECT_EQ("Pick one", ResultsTestUtf8(questions[0]->m_strContent));
    EXPECT_EQ("selection", std::string(questions[1]->m_strFormat.GetString()));
    EXPECT_EQ("decimal", std::string(questions[2]->m_strFormat.GetString()));
}

// The whole table reads each submission once; every cell must be the one
// the query for the student's response to that question gives.
TEST_F(CVoxtalUtilsResultsTest, WholeTableCellsAsTheQueryByQuestionGivesThem)
{
    // Each odd response tests one condition of the lookup: a repeated question, an attribute
    // without the namespace, an element from another namespace, a response below the wrong level,
    // and a missing question identifier. Ann also has two submissions with another student's
    // between them, and one student has an empty identifier.
    const auto tricky = Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(
        R"(<voxtal:submissions xmlns:voxtal="http://orvan.example/2008/voxtal/" xmlns:o="urn:other">
 <voxtal:submission voxtal:studentid="ann">
  <voxtal:response voxtal:questionid="q1" voxtal:correct="false">x</voxtal:response>
  <voxtal:response voxtal:questionid="q1" voxtal:correct="true">y</voxtal:response>
  <voxtal:response questionid="q3">1</voxtal:response>
  <o:response voxtal:questionid="q3">2</o:response>
  <voxtal:note><voxtal:response voxtal:questionid="q3">3</voxtal:response></voxtal:note>
  <voxtal:response>4</voxtal:response>
  <voxtal:response voxtal:questionid="q2" voxtal:correct="">q <!-- p --> p</voxtal:response>
 </voxtal:submission>
 <voxtal:submission voxtal:studentid="bo">
  <voxtal:response voxtal:questionid="q3" voxtal:correct="true">2.5</voxtal:response>
  <voxtal:response voxtal:questionid="q3">9</voxtal:response>
 </voxtal:submission>
 <voxtal:submission voxtal:studentid="ann">
  <voxtal:response voxtal:questionid="q3">7</voxtal:response>
 </voxtal:submission>
 <voxtal:submission voxtal:studentid="">
  <voxtal:response voxtal:questionid="q1">z</voxtal:response>
 </voxtal:submission>
</voxtal:submissions>)"));
    ASSERT_TRUE(tricky);
    xercesc::DOMElement* all = Voxtal::XmlSchema::DocumentElement(tricky);
    CVoxtalUtils::MakeResultsTable(
        assessment, graph, all, students, questions, numbers, Voxtal::StringBuffer());

    // The comparison table is built the slow way: first the student rows, which must exist before
    // any response can be filed under them, then one query for each pair of question and
    // submission.
    CAtlArray<boost::shared_ptr<tagSTUDENT>> expected;
    CVoxtalUtils::RetrieveStudentsInfo(all, expected);
    // Despite its name, this list holds all the questions of the assessment; the test at the top
    // of the loop does the filtering.
    const Voxtal::XmlElementList supported = Voxtal::XmlSchema::GetElementsByTagName(
        assessment, u"voxtal:question", Voxtal::Namespaces::Defaults);
    for (int q = 0; q < *supported.Count; ++q) {
        xercesc::DOMElement* question = supported[q];
        // Both conditions are needed. A missing attribute would read as the empty default and pass
        // for a supported one, so its presence is asked first. Then the first character is looked
        // at: the end of the text means empty and keeps the question, while the "f" of "false"
        // drops it.
        if (!Voxtal::XmlSchema::HasAttribute(question, u"voxtal:supported", Voxtal::Namespaces::Uri::Voxtal)
            || *Voxtal::XmlSchema::GetAttribute(
                question, u"voxtal:supported", Voxtal::Namespaces::Uri::Voxtal, u""))
            continue;
        auto record = boost::make_shared<CQuestionAttributes>();
        GetQuestionAttribute(question, nullptr, graph, record);
        // Questions form the outer loop and submissions the inner one, which puts both of Ann's
        // entries for q1 before those for q2. Swapping the loops would give another order than the
        // table's.
        for (xercesc::DOMElement* s = Voxtal::XmlSchema::FirstChildElement(all); s;
             s = Voxtal::XmlSchema::NextElement(s))
            GetStudentsResponses(s, record, question, graph, expected,
                Voxtal::StringBuffer(Voxtal::XmlSchema::GetAttribute(
                    s, u"voxtal:studentid", Voxtal::Namespaces::Uri::Voxtal, u"")));
    }
    // This only shows that both ways agree; the literal rows further down also pin what they agree
    // on.
    EXPECT_EQ(ResultsTestRows(expected), ResultsTestRows(students));
    // The first of two responses counts; the second submission of a
    // student follows the first; unnamed, foreign and nested responses
    // answer nothing; a comment splits no answer.
    const std::vector<std::string> rows = {
        "ann|||0|A;;A,B;;;7|1;;1 2;;;7|false;;;;;",
        "bo|||0|;;2.5|;;2.5|;;true",
        "|||0|C;;|3;;|;;",
    };
    // Ann's entries come in pairs, first and second submission: A and nothing for q1, A,B and
    // nothing for q2, nothing and 7 for q3. That joins to A;;A,B;;;7.
    EXPECT_EQ(rows, ResultsTestRows(students));
}

// Asking for one student gives the same row as the whole table does, including both entries per
// question for dup. An absent student gives no row, unlike an unknown one.
TEST_F(CVoxtalUtilsResultsTest, OneStudentsTable)
{
    const struct {
        const char16_t* student;
        std::vector<std::string> rows;
    } cases[] = {
        { u"ann", { "ann|Ann Lee|7|1|B;A,C;2.5|2;1 3;2.5|true;false;true" } },
        { u"bo", {} },
        { u"dup", { "dup|Di Up||0|A;C;;;;-5|1;3;;;;-5|;;;;;" } },
        // Without a submission: a row of empty texts, and no answers.
        { u"ghost", { "|||0|||" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ResultsTestUtf8(CAtlString(Voxtal::StringBuffer(c.student))));
        // All three lists are emptied so that each case is judged on its own output alone.
        students.RemoveAll();
        questions.RemoveAll();
        numbers.RemoveAll();
        CVoxtalUtils::MakeResultsTable(
            assessment, graph, root, students, questions, numbers, Voxtal::StringBuffer(c.student));
        EXPECT_EQ(c.rows, ResultsTestRows(students));
        // The questions are listed even for bo, who has no row.
        EXPECT_EQ(3u, questions.GetCount());
    }
}

// An empty student text gives the column for all students who are not absent, despite the name of
// the called method. The question is chosen by its resource identifier, not by its xml:id.
TEST_F(CVoxtalUtilsResultsTest, OneQuestionsColumn)
{
    const struct {
        const char16_t* question;
        const char16_t* student;
        std::vector<std::string> rows;
    } cases[] = {
        { u"urn:com.orvanco.scrivlet:q2", u"",
            { "ann|Ann Lee|7|1|A,C|1 3|false", "anon|||1|||", "smith| Smith|3|0|||", "dup|Di Up||0|;|;|;" } },
        { u"urn:com.orvanco.scrivlet:q1", u"ann", { "ann|Ann Lee|7|1|B|2|true" } },
        { u"urn:com.orvanco.scrivlet:q1", u"bo", {} },
        { u"urn:com.orvanco.scrivlet:q1", u"ghost", { "|||0|||" } },
    };
    for (const auto& c : cases) {
        students.RemoveAll();
        questions.RemoveAll();
        CVoxtalUtils::MakeSingleStudentResultsTable(assessment, graph, root, students, questions,
            Voxtal::StringBuffer(c.question), Voxtal::StringBuffer(c.student));
        EXPECT_EQ(c.rows, ResultsTestRows(students));
        // The one question is reported whether or not a row was made.
        EXPECT_EQ(1u, questions.GetCount());
    }
}

// The style changes only the displayed label, while the raw answer stays the choice's position.
// With yes-no, z is the third choice and shows as No with raw 3; numeric shows no label for y but
// still gives raw 2.
TEST_F(CVoxtalUtilsResultsTest, ChoiceLabelStyles)
{
    const struct {
        const char* style;
        const char* answer;
        const char* display;
        const char* raw;
    } cases[] = {
        { "upper-alpha", "z", "C", "3" },
        { "true-false", "x", "True", "1" },
        { "true-false", "y", "False", "2" },
        { "yes-no", "x", "Yes", "1" },
        { "yes-no", "z", "No", "3" },
        { "numeric", "y", "", "2" },
        { "upper-alpha", "", "", "" },
    };
    // The first child of the questions element is q1, whose choices x, y and z stand at positions
    // 1, 2 and 3.
    xercesc::DOMElement* question = Voxtal::XmlSchema::FirstChildElement(
        Voxtal::XmlSchema::FindElement(assessment, u"voxtal:questions", Voxtal::Namespaces::Defaults));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.answer);
        // The record is filled by hand instead of from the graph, which would give q1 the
        // upper-alpha style each time.
        auto record = boost::make_shared<CQuestionAttributes>();
        record->m_strFormat = "choice";
        record->m_strLabelStyle = c.style;
        // The answer is pasted in without escaping, so a new case must not contain markup
        // characters.
        const std::string text
            = std::string(
                  R"(<voxtal:submission xmlns:voxtal="http://orvan.example/2008/voxtal/" voxtal:studentid="s"><voxtal:response voxtal:questionid="q1">)")
            + c.answer + "</voxtal:response></voxtal:submission>";
        // Must stay in scope through the calls below, because submission points into it.
        const auto single = Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(text.c_str()));
        xercesc::DOMElement* submission = Voxtal::XmlSchema::DocumentElement(single);
        students.RemoveAll();
        // Creates the row for s; the responses are added to that row, so this has to come first.
        ASSERT_TRUE(CVoxtalUtils::RetrieveStudentInfo(submission, students));
        GetStudentsResponses(submission, record, question, graph, students, Voxtal::StringBuffer(u"s"));
        // An unknown student gets nothing.
        GetStudentsResponses(submission, record, question, graph, students, Voxtal::StringBuffer(u"S"));
        // The call for "S" left the row for "s" as it was, so student identifiers are compared
        // with case.
        ASSERT_EQ(1u, students.GetCount());
        EXPECT_EQ(std::string("s|||0|") + c.display + "|" + c.raw + "|", ResultsTestRows(students)[0]);
    }
}

// Results count only when the map holds submissions under "submissions." followed by an
// assessment's xml:id, and that document contains a submission.
TEST_F(CVoxtalUtilsResultsTest, LessonHasResults)
{
    const boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeNewTestLesson();
    ASSERT_TRUE(lesson);
    // A reference into the lesson: what is put into its map below is what DocumentHasResults then
    // sees.
    CScrivletAssessmentXml& keeper = *lesson->GetXml();
    EXPECT_FALSE(CVoxtalUtils::DocumentHasResults(lesson));
    ASSERT_TRUE(keeper.loadXmlFromString(Voxtal::StringBuffer(ResultsFixtureGradebook)));
    // Entries stay in the map from one case to the next, so the positive case must come last.
    // Before it, a2 is a known assessment whose submissions are empty, and a3 has submissions but
    // no assessment of that name in the gradebook.
    const struct {
        const char* key;
        const char* submissions;
        bool has;
    } cases[] = {
        { "submissions.a2",
            "<voxtal:submissions xmlns:voxtal=\"http://orvan.example/2008/voxtal/\"> </voxtal:submissions>",
            false },
        { "submissions.a3", ResultsFixtureSubmissions, false },
        { "submissions.a1", ResultsFixtureSubmissions, true },
    };
    for (const auto& c : cases) {
        keeper.GetSubmissionsMap()->SetAt(
            CAtlString(c.key), Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(c.submissions)));
        EXPECT_EQ(c.has, CVoxtalUtils::DocumentHasResults(lesson)) << c.key;
    }
    EXPECT_FALSE(CVoxtalUtils::DocumentHasResults(boost::shared_ptr<IScrivletDocument>()));

    // A page the lesson maps to no assessment stands for the empty
    // assessment identifier.
    const PAGE_ID page = lesson->GetPageListModel()->GetIDFromIndex(0u);
    // The submissions of a1 are still in the map here, so asking for one page does not fall back
    // on the rest of the lesson.
    EXPECT_FALSE(CVoxtalUtils::DocumentHasResults(lesson, page));
    keeper.GetSubmissionsMap()->SetAt(CAtlString(L"submissions."),
        Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(ResultsFixtureSubmissions)));
    EXPECT_TRUE(CVoxtalUtils::DocumentHasResults(lesson, page));
    // A null document has no results, even with a page that had some a moment ago.
    EXPECT_FALSE(CVoxtalUtils::DocumentHasResults(boost::shared_ptr<IScrivletDocument>(), page));
}

} // namespace
