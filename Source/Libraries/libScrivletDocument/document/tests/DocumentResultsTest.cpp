// Results prepared once for every assessment of the lesson's gradebook and
// handed out per assessment.

#include "Assessment/IAssessmentManager.h"
#include "CQuestionAttributes.h"
#include "CScrivletAssessmentXml.h"
#include "DocumentResultsFixture.h"
#include "MakeTestLesson.h"
#include "Voxtal/Namespaces.h"
#include "tagSTUDENT.h"

#include <QString>
#include <algorithm>
#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ResultsLines = std::vector<std::string>;

// Gives UTF-8, so ids can be compared with plain literals and printed by a failing test. The
// length is passed along, so the conversion does not stop at an embedded null character.
std::string ResultsText(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

class DocumentResultsTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so no test sees another's kept results. The graph
    // is in place before a test loads its gradebook or populates.
    DocumentResultsTest()
        : document(mosaiq::test::MakeNewTestLesson())
    {
        document->GetAssessmentManager()->SetRdfGraph(ResultsFixtureGraph());
    }
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on with
    // the gradebook not loaded. The UTF-16 pointer belongs to the local string and is good only
    // for the call.
    void LoadGradebook(const char* text)
    {
        const QString xml = QString::fromUtf8(text);
        ASSERT_TRUE(document->GetXml()->loadXmlFromString(reinterpret_cast<const char16_t*>(xml.utf16())));
    }
    // The map key is the assessment id behind a fixed prefix: L"a1" is stored as "submissions.a1".
    // The id has to be spelled as in the gradebook for population to find it.
    void Submit(const wchar_t* assessment, const char* text)
    {
        document->GetXml()->GetSubmissionsMap()->SetAt(
            CAtlString(L"submissions.") + assessment, Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(text)));
    }
    // The students and the question formats kept for an assessment.
    std::pair<ResultsLines, ResultsLines> Kept(const char16_t* assessment)
    {
        // New arrays for each call, because GetPrepopulatedResults appends to what it is given.
        CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
        CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
        // S_OK is expected for an id with nothing kept as well: the tests come here before the
        // first population and with an unknown id, and then compare with empty lists.
        EXPECT_EQ(
            S_OK, document->GetPrepopulatedResults(Voxtal::StringBuffer(assessment), students, questions));
        std::pair<ResultsLines, ResultsLines> kept;
        for (size_t i = 0; i < students.GetCount(); ++i)
            kept.first.push_back(ResultsText(students[i]->csStudentID));
        for (size_t i = 0; i < questions.GetCount(); ++i)
            kept.second.push_back(std::string(questions[i]->m_strFormat.GetString()));
        return kept;
    }

    boost::shared_ptr<CScrivletDocument> document;
};

// Two assessments are populated by one call. The student "zed" is submitted for a2 alone, so
// finding him under a1 would mean that the results were mixed.
TEST_F(DocumentResultsTest, EachAssessmentGetsItsOwnStudentsAndQuestions)
{
    LoadGradebook(ResultsFixtureGradebook);
    Submit(L"a1", ResultsFixtureSubmissions);
    Submit(L"a2",
        R"(<voxtal:submissions xmlns:voxtal="http://orvan.example/2008/voxtal/">)"
        R"(<voxtal:submission voxtal:studentid="zed"/></voxtal:submissions>)");
    // Nothing before the first population.
    EXPECT_EQ((std::pair<ResultsLines, ResultsLines>()), Kept(u"a1"));

    // Both submission documents are in the map before this call; what is handed out afterwards was
    // prepared here.
    ASSERT_EQ(S_OK, document->PopulateResults());
    const auto first = Kept(u"a1");
    EXPECT_NE(first.first.end(), std::find(first.first.begin(), first.first.end(), "ann"));
    EXPECT_EQ(first.first.end(), std::find(first.first.begin(), first.first.end(), "zed"));
    EXPECT_FALSE(first.second.empty());
    const auto second = Kept(u"a2");
    // An exact comparison, as a2 has one submission. For a1 the test only looks for the names it
    // cares about in the longer list.
    EXPECT_EQ(ResultsLines { "zed" }, second.first);
    EXPECT_EQ(Kept(u"nowhere"), (std::pair<ResultsLines, ResultsLines>()));

    // Handed out again into the same arrays: appended, not replaced.
    CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
    CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
    document->GetPrepopulatedResults(Voxtal::StringBuffer(u"a2"), students, questions);
    document->GetPrepopulatedResults(Voxtal::StringBuffer(u"a2"), students, questions);
    // An ASSERT, since the next line reads both elements.
    ASSERT_EQ(2u, students.GetCount());
    // Compares pointers, not contents: both calls hand out the same record, so a caller that
    // changes one changes it for later callers too.
    EXPECT_EQ(students[0], students[1]);
}

// The gradebook is loaded but no submissions are. Population still succeeds, and the question list
// stays empty along with the student list.
TEST_F(DocumentResultsTest, AssessmentWithoutSubmissionsGetsEmptyResults)
{
    LoadGradebook(ResultsFixtureGradebook);
    ASSERT_EQ(S_OK, document->PopulateResults());
    EXPECT_EQ(Kept(u"a1"), (std::pair<ResultsLines, ResultsLines>()));
    EXPECT_EQ(Kept(u"a2"), (std::pair<ResultsLines, ResultsLines>()));
}

// Weak pointers watch one student record of each build. They show whether the document has let go
// of it, provided that the test holds no strong pointer of its own.
TEST_F(DocumentResultsTest, RebuildingAndClosingReleaseTheKeptResults)
{
    LoadGradebook(ResultsFixtureGradebook);
    Submit(L"a1", ResultsFixtureSubmissions);
    ASSERT_EQ(S_OK, document->PopulateResults());
    CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
    CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
    document->GetPrepopulatedResults(Voxtal::StringBuffer(u"a1"), students, questions);
    ASSERT_FALSE(students.IsEmpty());
    const boost::weak_ptr<tagSTUDENT> firstBuild = students[0];
    // The arrays own the records as well, so they must be emptied before expired() can tell
    // anything about the document. It also keeps the next append from leaving the old record at
    // index 0.
    students.RemoveAll();
    questions.RemoveAll();

    // A second population lets go of the first one's records.
    ASSERT_EQ(S_OK, document->PopulateResults());
    EXPECT_TRUE(firstBuild.expired());
    document->GetPrepopulatedResults(Voxtal::StringBuffer(u"a1"), students, questions);
    ASSERT_FALSE(students.IsEmpty());
    const boost::weak_ptr<tagSTUDENT> secondBuild = students[0];
    students.RemoveAll();

    // A gradebook without assessments empties the maps.
    LoadGradebook(R"(<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/"/>)");
    // Populating is what clears the old results here: the call succeeds with no assessment to
    // prepare, and the record of the build before is gone.
    ASSERT_EQ(S_OK, document->PopulateResults());
    EXPECT_TRUE(secondBuild.expired());
    EXPECT_EQ(Kept(u"a1"), (std::pair<ResultsLines, ResultsLines>()));

    // And the document takes what it kept with it.
    LoadGradebook(ResultsFixtureGradebook);
    Submit(L"a1", ResultsFixtureSubmissions);
    ASSERT_EQ(S_OK, document->PopulateResults());
    document->GetPrepopulatedResults(Voxtal::StringBuffer(u"a1"), students, questions);
    ASSERT_FALSE(students.IsEmpty());
    const boost::weak_ptr<tagSTUDENT> lastBuild = students[0];
    students.RemoveAll();
    questions.RemoveAll();
    // Drops the fixture's pointer in the middle of the test, so that the document's destruction
    // can be observed. Nothing may use the document after this line.
    document.reset();
    EXPECT_TRUE(lastBuild.expired());
}

} // namespace
