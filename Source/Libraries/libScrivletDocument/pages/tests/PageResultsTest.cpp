// A page's results from the lesson's gradebook: the run it takes them from,
// the student filter, whether the page has results and whether a student's
// answer is wrong.

#include "CScrivPageModel.h"

#include "Assessment/IAssessmentManager.h"
#include "CQuestionAttributes.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CVoxtalPageAttr.h"
#include "CVoxtalUtilsResultsFixture.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "MakeTestLesson.h"
#include "tagSTUDENT.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using PageResultsIds = std::vector<std::string>;

std::string PageResultsText(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

// The usual order is LoadGradebook, Submit for each assessment and PopulateResults, and only then
// a question to a page. Pages hold a bare pointer to the document, which lives as long as the
// fixture.
class PageResultsTest : public ::testing::Test {
protected:
    PageResultsTest()
        : document(mosaiq::test::MakeNewTestLesson())
    {
        document->GetAssessmentManager()->SetRdfGraph(ResultsFixtureGraph());
    }
    // A failed assertion in here leaves only this helper; the test that called it carries on.
    void LoadGradebook(const std::string& text)
    {
        const QString xml = QString::fromStdString(text);
        ASSERT_TRUE(document->GetXml()->loadXmlFromString(reinterpret_cast<const char16_t*>(xml.utf16())));
    }
    // Stores the submissions under the key "submissions." plus the assessment's id, for example
    // "submissions.a1". The id must match the one in the gradebook or in the page's map entry for
    // the page to find it.
    void Submit(const std::string& assessment, const std::string& text)
    {
        document->GetXml()->GetSubmissionsMap()->SetAt(CAtlString(L"submissions.")
                + CAtlString(QString::fromStdString(assessment).toStdWString().c_str()),
            Voxtal::XmlSchema::NewDoc(
                Voxtal::StringBuffer(QString::fromStdString(text).toStdU16String().c_str())));
    }
    // A page whose URN the gradebook names by its GUID.
    std::unique_ptr<CScrivPageModel> Page(const wchar_t* guid)
    {
        std::unique_ptr<CScrivPageModel> page(
            new CScrivPageModel(document.get(), PAGE_ID(L"results.svg"), CAtlString(L"Results")));
        // All pages made here share one page id, so the GUID alone decides which question of the
        // gradebook belongs to the page.
        page->setNewPageGuid(guid);
        return page;
    }
    // Starts with empty arrays and returns the student ids in table order. The question's position
    // comes back through index, which callers preset to 99 to see that it is really written.
    PageResultsIds Students(CScrivPageModel& page, const wchar_t* filter, int& index)
    {
        CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
        CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
        page.AddPageToResultsTable(CAtlString(filter), students, questions, index);
        PageResultsIds ids;
        for (size_t i = 0; i < students.GetCount(); ++i)
            ids.push_back(PageResultsText(students[i]->csStudentID));
        return ids;
    }

    boost::shared_ptr<CScrivletDocument> document;
};

// A submission without any response: enough to make a student appear and a page have results. The
// %1 is filled in through QString::arg.
const char* const PageResultsOneStudent
    = R"(<voxtal:submissions xmlns:voxtal="http://orvan.example/2008/voxtal/">)"
      R"(<voxtal:submission voxtal:studentid="%1"/></voxtal:submissions>)";

// Without a filter a page gets all students of its assessment, even when its own question is not
// in the table and the index is -1. With a filter it gets the one student whose id matches
// exactly, or none.
TEST_F(PageResultsTest, StudentsOfTheAssessmentHoldingThePage)
{
    LoadGradebook(ResultsFixtureGradebook);
    Submit("a1", ResultsFixtureSubmissions);
    ASSERT_EQ(S_OK, document->PopulateResults());
    // The expected list is read from the document itself, so the cases do not depend on who is in
    // the shared fixture.
    const PageResultsIds all = [&] {
        CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
        CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
        document->GetPrepopulatedResults(Voxtal::StringBuffer(u"a1"), students, questions);
        PageResultsIds ids;
        for (size_t i = 0; i < students.GetCount(); ++i)
            ids.push_back(PageResultsText(students[i]->csStudentID));
        return ids;
    }();
    // With an empty list the comparisons against all students would prove nothing.
    ASSERT_FALSE(all.empty());

    struct Case {
        const wchar_t* guid;
        const wchar_t* filter;
        PageResultsIds students;
        int index;
    };
    const std::vector<Case> cases = {
        { L"q1", L"", all, 0 },
        // q2 is the second question the table holds: the two unsupported
        // ones before it are not counted.
        { L"q2", L"", all, 1 },
        { L"q2", L"ann", { "ann" }, 1 },
        // The gradebook's ids are matched as written.
        { L"q2", L"ANN", {}, 1 },
        { L"q2", L"nobody", {}, 1 },
        { L"q3", L"", all, 2 },
        // Unsupported questions have no entry in the table.
        { L"qx", L"", all, -1 },
        { L"qy", L"", all, -1 },
        // A page the gradebook does not hold.
        { L"elsewhere", L"", {}, -1 },
        { L"elsewhere", L"ann", {}, -1 },
    };
    for (const Case& c : cases) {
        std::unique_ptr<CScrivPageModel> page = Page(c.guid);
        int index = 99;
        EXPECT_EQ(c.students, Students(*page, c.filter, index))
            << PageResultsText(c.guid) << " " << PageResultsText(c.filter);
        EXPECT_EQ(c.index, index) << PageResultsText(c.guid);
    }
}

// Both arrays begin with one entry of their own, which has to survive the calls.
TEST_F(PageResultsTest, AppendsToWhatTheTableHolds)
{
    LoadGradebook(ResultsFixtureGradebook);
    Submit("a1", ResultsFixtureSubmissions);
    ASSERT_EQ(S_OK, document->PopulateResults());
    CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
    CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
    students.Add(boost::make_shared<tagSTUDENT>());
    questions.Add(boost::make_shared<CQuestionAttributes>());
    int index = 99;
    // A page outside the gradebook adds nothing but still overwrites the index with -1.
    Page(L"elsewhere")->AddPageToResultsTable(CAtlString(), students, questions, index);
    EXPECT_EQ(-1, index);
    EXPECT_EQ(1u, students.GetCount());
    EXPECT_EQ(1u, questions.GetCount());

    Page(L"q1")->AddPageToResultsTable(CAtlString(L"ann"), students, questions, index);
    // The index is not shifted by what the array held before: q1 gives 0 although a question was
    // already in it.
    EXPECT_EQ(0, index);
    ASSERT_EQ(2u, students.GetCount());
    EXPECT_EQ(CAtlString(L"ann"), students[1]->csStudentID);
    EXPECT_GT(questions.GetCount(), 1u);
}

// When the same question occurs in several runs, the start time decides and not the place in the
// gradebook. Equal times, or none at all, go to the later entry, and a run with a time beats one
// without.
TEST_F(PageResultsTest, TakesTheRunStartedLast)
{
    struct Run {
        const char* id;
        const char* started;
    };
    struct Case {
        std::vector<Run> runs;
        PageResultsIds chosen;
    };
    const std::vector<Case> cases = {
        { { { "may", "2026-05-04T09:00:00" }, { "june", "2026-06-01T09:00:00" } }, { "june-student" } },
        { { { "june", "2026-06-01T09:00:00" }, { "may", "2026-05-04T09:00:00" } }, { "june-student" } },
        { { { "first", "2026-05-04T09:00:00" }, { "second", "2026-05-04T09:00:00" } }, { "second-student" } },
        { { { "first", "2026-05-04T09:00:00" }, { "second", nullptr } }, { "first-student" } },
        { { { "first", nullptr }, { "second", nullptr } }, { "second-student" } },
    };
    for (const Case& c : cases) {
        std::string gradebook = R"(<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/">)";
        for (const Run& run : c.runs) {
            gradebook += std::string(R"(<voxtal:assessment xml:id=")") + run.id
                + R"("><voxtal:questions><voxtal:question xml:id="q1" )"
                  R"(voxtal:resourceid="urn:com.orvanco.scrivlet:q1" voxtal:supported=""/></voxtal:questions>)";
            // A run without a start time gets no submissions element in the gradebook at all,
            // rather than an empty attribute.
            if (run.started)
                gradebook += std::string(R"(<voxtal:submissions voxtal:started=")") + run.started + R"("/>)";
            gradebook += "</voxtal:assessment>";
        }
        gradebook += "</voxtal:gradebook>";
        LoadGradebook(gradebook);
        // Each run has one student named after it, such as "june-student", so the id that comes
        // back tells which run was chosen.
        for (const Run& run : c.runs)
            Submit(run.id,
                QString::fromUtf8(PageResultsOneStudent).arg(QString(run.id) + "-student").toStdString());
        ASSERT_EQ(S_OK, document->PopulateResults());
        int index = 99;
        EXPECT_EQ(c.chosen, Students(*Page(L"q1"), L"", index)) << c.runs[0].id;
        // The question q1 is the only one in each run, so its index is 0 whichever run wins.
        EXPECT_EQ(0, index);
    }
}

// The student id and the given name both carry a letter outside ASCII, on the way from UTF-8 text
// through the XML to wide strings.
TEST_F(PageResultsTest, NameReadsBackAsWritten)
{
    LoadGradebook(ResultsFixtureGradebook);
    Submit("a1",
        "<voxtal:submissions xmlns:voxtal=\"http://orvan.example/2008/voxtal/\" "
        "xmlns:vCard=\"http://www.w3.org/2001/vcard-rdf/3.0#\">"
        "<voxtal:submission voxtal:studentid=\"zo\xc3\xab\" "
        "vCard:Given=\"Zo\xc3\xab\"/></voxtal:submissions>");
    ASSERT_EQ(S_OK, document->PopulateResults());
    CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
    CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
    int index = 99;
    Page(L"q1")->AddPageToResultsTable(CAtlString(L"zo\u00eb"), students, questions, index);
    ASSERT_EQ(1u, students.GetCount());
    EXPECT_EQ(CAtlString(L"zo\u00eb"), students[0]->csStudentID);
    // Only asks that the full name contains the given name, since the table may put more into it.
    EXPECT_NE(-1, students[0]->csName.Find(L"Zo\u00eb")) << PageResultsText(students[0]->csName);
}

// Two pages with the same page id and GUID but different documents: any difference in their
// answers comes from the document they belong to.
TEST_F(PageResultsTest, EachLessonReadsItsOwnGradebook)
{
    LoadGradebook(ResultsFixtureGradebook);
    Submit("a1", ResultsFixtureSubmissions);
    // HasResults finds the assessment through this map, whereas the results table is found through
    // the gradebook.
    document->updateMapAssessmentId(u"q1", u"a1");
    ASSERT_EQ(S_OK, document->PopulateResults());
    const boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeNewTestLesson();
    std::unique_ptr<CScrivPageModel> here = Page(L"q1");
    std::unique_ptr<CScrivPageModel> there(
        new CScrivPageModel(other.get(), PAGE_ID(L"results.svg"), CAtlString(L"Results")));
    there->setNewPageGuid(L"q1");

    int index = 99;
    EXPECT_EQ(PageResultsIds { "ann" }, Students(*here, L"ann", index));
    EXPECT_EQ(0, index);
    EXPECT_EQ(PageResultsIds {}, Students(*there, L"ann", index));
    EXPECT_EQ(-1, index);
    EXPECT_TRUE(here->HasResults());
    EXPECT_FALSE(there->HasResults());
    // Ann's answer to q1 is right in the first lesson. The second lesson has no run that holds the
    // question, and that counts as wrong.
    EXPECT_FALSE(here->IsWrongAnswer(CAtlString(L"ann")));
    EXPECT_TRUE(there->IsWrongAnswer(CAtlString(L"ann")));
}

// No gradebook is loaded and PopulateResults is not called: HasResults works from the map entry
// and the stored submissions alone.
TEST_F(PageResultsTest, ResultsNeedASubmissionUnderTheQuizAssessment)
{
    struct Case {
        const char* submissions;
        bool mapped;
        bool results;
    };
    const std::vector<Case> cases = {
        { ResultsFixtureSubmissions, true, true },
        // The submissions root without children.
        { R"(<voxtal:submissions xmlns:voxtal="http://orvan.example/2008/voxtal/"/>)", true, false },
        { nullptr, true, false },
        // The page names no assessment: the key is "submissions." alone.
        { ResultsFixtureSubmissions, false, false },
    };
    for (const Case& c : cases) {
        // Both maps are emptied for each case, as an entry left over from the one before would
        // change the outcome.
        document->GetXml()->clearSubmissionsMap();
        document->clearMapAssessmentId();
        std::unique_ptr<CScrivPageModel> page = Page(L"q1");
        // Without this entry the page has no assessment id, so the submissions stored under
        // "submissions.a1" are not found.
        if (c.mapped)
            document->updateMapAssessmentId(u"q1", u"a1");
        if (c.submissions)
            Submit("a1", c.submissions);
        EXPECT_EQ(c.results, page->HasResults()) << (c.submissions ? c.submissions : "none") << c.mapped;
    }
}

// The filter selects the student and an empty one means the first in the table. A page without a
// run is wrong for everybody, but on a page that has one, a filter that matches no student gives
// false.
TEST_F(PageResultsTest, WrongAnswerOfTheFirstStudent)
{
    LoadGradebook(ResultsFixtureGradebook);
    Submit("a1", ResultsFixtureSubmissions);
    ASSERT_EQ(S_OK, document->PopulateResults());
    struct Case {
        const wchar_t* guid;
        const wchar_t* filter;
        bool wrong;
    };
    const std::vector<Case> cases = {
        // No run holds the page's question.
        { L"elsewhere", L"", true },
        { L"elsewhere", L"ann", true },
        // Ann comes first in the table.
        { L"q1", L"", false },
        { L"q1", L"ann", false },
        { L"q1", L"dup", true },
        // An answer that names no choice.
        { L"q1", L"smith", true },
        // No student: Bo was absent.
        { L"q1", L"bo", false },
        { L"q1", L"nobody", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wrong, Page(c.guid)->IsWrongAnswer(CAtlString(c.filter)))
            << PageResultsText(c.guid) << " " << PageResultsText(c.filter);
}

// The question belongs to a run and Ann has answered it with "x", but the gradebook gives no
// correct answer to compare with. So the result is false for the first student, for Ann and for an
// unknown one.
TEST_F(PageResultsTest, NoAnswerIsWrongWithoutACorrectOne)
{
    LoadGradebook(R"(<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/">)"
                  R"(<voxtal:assessment xml:id="open"><voxtal:questions><voxtal:question xml:id="qy" )"
                  R"(voxtal:resourceid="urn:com.orvanco.scrivlet:qy" voxtal:supported=""/>)"
                  R"(</voxtal:questions></voxtal:assessment></voxtal:gradebook>)");
    Submit("open",
        R"(<voxtal:submissions xmlns:voxtal="http://orvan.example/2008/voxtal/"><voxtal:submission )"
        R"(voxtal:studentid="ann"><voxtal:response voxtal:questionid="qy">x</voxtal:response>)"
        R"(</voxtal:submission></voxtal:submissions>)");
    ASSERT_EQ(S_OK, document->PopulateResults());
    for (const wchar_t* filter : { L"", L"ann", L"nobody" })
        EXPECT_FALSE(Page(L"qy")->IsWrongAnswer(CAtlString(filter))) << PageResultsText(filter);
}

// The gradebook alone is enough here, with no submissions and no PopulateResults.
TEST_F(PageResultsTest, ObjectsListedUnderThePageQuestion)
{
    LoadGradebook(ResultsFixtureGradebook);
    struct Case {
        const wchar_t* guid;
        PageResultsIds guids;
    };
    // The GUIDs are appended behind "kept". Only q1 adds some, its three in gradebook order; q3 is
    // in the gradebook as well but adds none, like the page that is not.
    const std::vector<Case> cases = {
        { L"q1", { "kept", "q1.c1", "q1.c2", "q1.c3" } },
        { L"q3", { "kept" } },
        { L"elsewhere", { "kept" } },
    };
    for (const Case& c : cases) {
        CAtlArray<CAtlString> guids;
        guids.Add(CAtlString(L"kept"));
        Page(c.guid)->GetQuestionAnnotaionGUIDs(guids);
        PageResultsIds got;
        for (size_t i = 0; i < guids.GetCount(); ++i)
            got.push_back(PageResultsText(guids[i]));
        EXPECT_EQ(c.guids, got) << PageResultsText(c.guid);
    }
}

// Once a question page stands behind a cover page, HasResults follows the cover page's assessment,
// even if the question page has one of its own.
TEST_F(PageResultsTest, QuestionPagesAskTheirCoverPagesAssessment)
{
    // An ordinary page first in its group, a cover page, two question pages
    // behind it, each with an assessment of its own in the map.
    const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
    for (int i = 0; i < 3; ++i)
        document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
    CAtlArray<PAGE_ID> pages;
    document->GetPageListModel()->GetPageIDs(pages);
    // The new lesson starts with one page, and the three added to its first group make four.
    ASSERT_EQ(4u, pages.GetCount());
    const wchar_t* guids[] = { L"page.a", L"page.b", L"page.c", L"page.d" };
    // Kind 0 is the cover page here and 2 the others. The first page has kind 2 as well, but with
    // no cover page ahead of it, it goes by its own assessment.
    const int kinds[] = { 2, 0, 2, 2 };
    for (unsigned i = 0; i < 4; ++i) {
        const boost::shared_ptr<IScrivPageModel> page = document->GetPageListModel()->GetPageModel(pages[i]);
        page->setNewPageGuid(guids[i]);
        page->GetVoxtalPageAttr()->m_kind = kinds[i];
    }
    // The fourth page, page.d, gets no entry, so a true result for it can only come from the cover
    // page.
    document->updateMapAssessmentId(u"page.a", u"one");
    document->updateMapAssessmentId(u"page.b", u"quiz");
    document->updateMapAssessmentId(u"page.c", u"own");
    const std::string answered = QString::fromUtf8(PageResultsOneStudent).arg("ann").toStdString();
    const std::string empty = R"(<voxtal:submissions xmlns:voxtal="http://orvan.example/2008/voxtal/"/>)";
    struct Case {
        const std::string* quiz;
        std::vector<bool> results;
    };
    // The first page is true throughout because "one" is always answered. With "quiz" empty or
    // absent, page.c turns false although "own" is answered, and page.d follows the same way.
    const std::vector<Case> cases = {
        { &answered, { true, true, true, true } },
        { &empty, { true, false, false, false } },
        { nullptr, { true, false, false, false } },
    };
    for (const Case& c : cases) {
        // Emptied for each case so that the "quiz" submissions of the case before do not linger;
        // the page map stays as set above.
        document->GetXml()->clearSubmissionsMap();
        Submit("one", answered);
        Submit("own", answered);
        if (c.quiz)
            Submit("quiz", *c.quiz);
        std::vector<bool> results;
        for (unsigned i = 0; i < 4; ++i)
            results.push_back(document->GetPageListModel()->GetPageModel(pages[i])->HasResults());
        EXPECT_EQ(c.results, results) << (c.quiz ? *c.quiz : "none");
    }
}

} // namespace
