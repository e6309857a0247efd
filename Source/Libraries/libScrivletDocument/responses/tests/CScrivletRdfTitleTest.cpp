// The title page and the assessment in the lesson metadata: where the
// title-page values come from, the assessment made from them, single
// settings and their refusals, roles, and the dirty flag across them.

#include "CScrivletRdf.h"

#include "Assessment/AssessmentVocabulary.h"
#include "LessonPageRdfFixture.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using LessonPageRdfFixture::Lesson;
using LessonPageRdfFixture::Text;
using TitleLines = std::vector<std::string>;

// The URN is the fixed prefix followed by the default id used by TitlePage, "page.title". The two
// must stay in step, because nearly every read below looks up its statements under this text.
const char16_t* const kTitleUrn = u"urn:com.orvanco.scrivlet:page.title";

// Gives the page the record from which addPageRdf takes its values: title "Quiz", subject "Maths",
// topic "Sums" and type "Test". A page without this SetTitlePage call writes no statements at all,
// as ACoverPageWithoutItsRecordWritesNothing shows.
boost::shared_ptr<CScrivPageModel> TitlePage(Lesson& lesson, const wchar_t* id = L"page.title")
{
    boost::shared_ptr<CScrivPageModel> page = lesson.Page(id, 0);
    page->GetVoxtalPageAttr()->SetTitlePage(L"Quiz", L"Maths", L"Sums", L"Test", 0);
    return page;
}

// The kept copy of an imported lesson whose title page "old.page" is named.
void TitleKeepCopy(Lesson& lesson)
{
    const QString path = lesson.folder.filePath(QStringLiteral("kept.rdf"));
    QFile file(path);
    // A fatal googletest assertion leaves a function with a plain return, so this helper has to
    // return void. It ends only the helper, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The XML declaration must be the very first text of the file, so the raw string begins with
    // it and not with a line break. "Kept" and "#never" differ from the record's title and from
    // the default feedback, so a value read back tells which source it came from.
    file.write(R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:dc="http://purl.org/dc/elements/1.1/"
    xmlns:voxtal="http://orvan.example/2008/voxtal/">
  <rdf:Description rdf:about="urn:com.orvanco.scrivlet:old.page">
    <dc:title>Kept</dc:title>
    <voxtal:feedback>http://orvan.example/2008/voxtal/feedback#never</voxtal:feedback>
  </rdf:Description>
</rdf:RDF>
)");
    // QFile buffers its writes, so the file is closed before the metadata object opens it by path;
    // otherwise the copy could be read empty or cut short.
    file.close();
    lesson.rdf->keepACopyOfThisRdf(CAtlString(path.toStdWString().c_str()), false);
}

// One combination of sources for the title-page values, with the title and feedback that must win.
// The other settings are the same in each row and are checked as constants in the test body.
struct TitleSourceCase {
    const char* name;
    bool titleInMaster; // "Stored" written before
    // Does three things: it imports the kept file, is passed on as the last argument of
    // addPageRdf, and turns on the check of the id map.
    bool keptCopy;
    const wchar_t* oldId; // mapped old id of the page, or none
    const char* title;
    const char* feedback;
};

class TitleSourceTest : public ::testing::TestWithParam<TitleSourceCase> { };

// Sets up the optional sources first and adds the page last, because addPageRdf settles the values
// at the moment it runs. With "Stored" already in the graph the record's "Quiz" is not taken,
// while subject, topic and type still come from the record.
TEST_P(TitleSourceTest, TitleValuesComeFromTheGraphsOrTheRecord)
{
    const TitleSourceCase& c = GetParam();
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = TitlePage(lesson);
    // This writes a title for a page that has no other statements yet. The one-element comparison
    // of the title below then also proves that addPageRdf does not put a second title beside it.
    if (c.titleInMaster)
        lesson.rdf->updateAssessmentTitlePage(CScrivletRdf::eAttrTitle, kTitleUrn, u"Stored");
    if (c.keptCopy)
        TitleKeepCopy(lesson);
    // The old id goes in first and the new one second, yet the map is keyed by the new id: looking
    // up "page.title" further down gives "old.page".
    if (c.oldId)
        lesson.rdf->fillMapWithPageResourceId(CAtlString(c.oldId), CAtlString(L"page.title"));
    // The title update above sets the flag itself, so it is cleared here; the isDirty check below
    // then speaks for addPageRdf alone.
    lesson.rdf->clearDirty();

    EXPECT_EQ(1, lesson.rdf->addPageRdf(page, lesson.Controller(), false, c.keptCopy));
    EXPECT_TRUE(lesson.rdf->isDirty());
    EXPECT_EQ(Text(kTitleUrn), Text(lesson.rdf->getFrontMatterUrn()));
    // Values is compared with a list of exactly one entry here and below, so a duplicate statement
    // fails the test just as a wrong value does.
    EXPECT_EQ(TitleLines { c.title }, lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTTITLE));
    EXPECT_EQ(TitleLines { c.feedback }, lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTFEEDBACK));
    EXPECT_EQ(TitleLines { "Maths" }, lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTSUBJECT));
    EXPECT_EQ(TitleLines { "Sums" }, lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTTOPIC));
    EXPECT_EQ(TitleLines { "Test" }, lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTTYPE));
    EXPECT_EQ(TitleLines { "true" }, lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTREMEMBERNAMES));
    EXPECT_EQ(TitleLines { Text(CAFB_NEVER.get()) },
        lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE));
    EXPECT_EQ(TitleLines { Text(DC_NEVER.get()) },
        lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT));
    // Without a limit there is no statement, not an empty one. Reading the time limit relies on
    // this to fall back to the caller's default.
    EXPECT_TRUE(lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTTIMELIMIT).empty());
    EXPECT_EQ(
        TitleLines { Text(AR_FRONTMATTER.get()) }, lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTROLE));
    if (c.keptCopy) {
        const auto& map = lesson.rdf->getPageResourceIdMap();
        // Adding the page leaves an entry even when no old id was mapped, and its text is then
        // empty. The fatal check comes first because at() throws when the key is missing.
        ASSERT_EQ(1u, map.count(Voxtal::StringBuffer(u"page.title")));
        EXPECT_EQ(c.oldId ? Text(CAtlString(c.oldId)) : std::string(),
            Text(static_cast<const char16_t*>(map.at(Voxtal::StringBuffer(u"page.title")))));
    }
}

// The feedback expected when neither the graph nor a mapped page of the kept copy supplies one.
const char* const kTitleFeedbackDefault
    = "http://orvan.example/2008/voxtal/feedback#show-after-assessment-deactivated";

// The last argument turns the name field into the test's suffix, so names must be unique and free
// of blanks and punctuation. In the last row "page.title" maps to "old.page", whose description in
// the kept file supplies "Kept" and "#never" in place of the record's values.
INSTANTIATE_TEST_SUITE_P(Sources, TitleSourceTest,
    ::testing::Values(TitleSourceCase { "Defaults", false, false, nullptr, "Quiz", kTitleFeedbackDefault },
        TitleSourceCase { "TitleInGraph", true, false, nullptr, "Stored", kTitleFeedbackDefault },
        // Unmapped: the values of the empty id, so the record's.
        TitleSourceCase { "KeptCopyUnmapped", false, true, nullptr, "Quiz", kTitleFeedbackDefault },
        TitleSourceCase { "KeptCopyMapped", false, true, L"old.page", "Kept",
            "http://orvan.example/2008/voxtal/feedback#never" }),
    [](const ::testing::TestParamInfo<TitleSourceCase>& info) { return std::string(info.param.name); });

// Compares everything the save yields, so an extra statement fails as well as a missing one.
// Changing the texts in TitlePage means changing page-title.nt with them.
TEST(CScrivletRdfTitleTest, TheSavedTitlePageMatchesItsGoldenText)
{
    Lesson lesson;
    const boost::shared_ptr<CScrivPageModel> title = TitlePage(lesson);
    lesson.rdf->addPageRdf(title, lesson.Controller(), false, false);
    EXPECT_EQ(LessonPageRdfFixture::Golden("page-title.nt"), lesson.SavedNTriples());
}

TEST(CScrivletRdfTitleTest, TemporaryAndSerializeCopiesLeaveTheMasterGraph)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = TitlePage(lesson);
    // The third argument sends the statements to the temporary graph. The master graph stays
    // empty, and since nothing in it waits to be saved, the flag stays clear too.
    EXPECT_TRUE(lesson.rdf->addTitleRdf(page, false, true, false));
    EXPECT_EQ(0, lesson.StatementCount(lesson.Master()));
    EXPECT_LT(0, lesson.StatementCount(lesson.manager->GetTempRdfGraph()));
    EXPECT_FALSE(lesson.rdf->isDirty());

    boost::shared_ptr<IScrivPageController> controller = lesson.Controller();
    const std::string text
        = Text(static_cast<const char16_t*>(lesson.rdf->serializePageRdfToString(page, controller)));
    EXPECT_NE(std::string::npos, text.find("Quiz"));
    EXPECT_EQ(0, lesson.StatementCount(lesson.Master()));
    // The graph used for serializing exists only during the call; it must be gone afterwards, with
    // the text as the only result.
    EXPECT_FALSE(lesson.manager->GetSerializeGraph());
}

// The two strings given by the caller are stored beside generated values, all in the temporary
// graph. Without that graph the call returns false, which the end of the test brings about by
// setting an empty pointer.
TEST(CScrivletRdfTitleTest, AccumulationTitlePageGoesToTheTemporaryGraph)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = TitlePage(lesson, L"page.sum");
    EXPECT_TRUE(lesson.rdf->addAccumulationAssessmentTitlePage(page, u"All", u"Set"));
    EXPECT_EQ(0, lesson.StatementCount(lesson.Master()));
    EXPECT_FALSE(lesson.rdf->isDirty());
    Voxtal::RDF::Graph::TripleList found;
    // The null predicate and null object act as wildcards, so this collects each literal value of
    // the page whatever its predicate.
    lesson.manager->GetTempRdfGraph()->FindTriples(found, u"urn:com.orvanco.scrivlet:page.sum",
        Voxtal::RDF::Node::Types::Uri, nullptr, nullptr, Voxtal::RDF::Node::Types::Literal, nullptr);
    std::vector<std::string> values;
    for (const auto& triple : found)
        values.push_back(Text(static_cast<const char16_t*>(*(*triple->ObjectNode)->Text)));
    // The order of the found triples is not relied on, so each value is searched for. The empty
    // string is a real expectation: one of the settings is stored as an empty literal.
    for (const char* expected : { "All", "Set", "", "true" })
        EXPECT_NE(values.end(), std::find(values.begin(), values.end(), expected)) << expected;

    lesson.manager->SetTempRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph>());
    EXPECT_FALSE(lesson.rdf->addAccumulationAssessmentTitlePage(page, u"All", u"Set"));
}

TEST(CScrivletRdfTitleTest, AssessmentNeedsATitlePageFirst)
{
    Lesson lesson;
    // Must be read before the activation call, which issues a new id even when there is no title
    // page to build an assessment from.
    const std::string firstId = Text(lesson.rdf->getAssessmentGuid());
    EXPECT_FALSE(lesson.rdf->addAssessmentRdf());
    EXPECT_FALSE(lesson.rdf->isDirty());
    const std::string empty = Text(static_cast<const char16_t*>(lesson.rdf->rdfForAssessmentActivation()));
    EXPECT_NE(firstId, Text(lesson.rdf->getAssessmentGuid()));
    // With no title page the result is still an RDF document, only without an assessment in it, so
    // callers cannot use an empty string as the sign of failure.
    EXPECT_NE(std::string::npos, empty.find("RDF"));
    EXPECT_EQ(std::string::npos, empty.find("assessmentrole#assessment"));
    EXPECT_FALSE(lesson.rdf->isDirty());

    const boost::shared_ptr<CScrivPageModel> title = TitlePage(lesson);
    lesson.rdf->addPageRdf(title, lesson.Controller(), false, false);
    lesson.rdf->clearDirty();
    const std::string text = Text(static_cast<const char16_t*>(lesson.rdf->rdfForAssessmentActivation()));
    // Read after the call, because the call replaces the id; one fetched earlier would not occur
    // in the text.
    const std::string id = Text(lesson.rdf->getAssessmentGuid());
    EXPECT_TRUE(lesson.rdf->isDirty());
    EXPECT_NE(std::string::npos, text.find("assessmentrole#assessment"));
    EXPECT_NE(std::string::npos, text.find(id));
    // The assessment is filed under the "voxtal" prefix and its own id, whereas pages use the
    // "scrivlet" prefix. Its title is carried over from the title page.
    const std::u16string urn = u"urn:com.orvanco.voxtal:" + QString::fromStdString(id).toStdU16String();
    EXPECT_EQ(TitleLines { "Quiz" }, lesson.Values(urn.c_str(), RDF_PREDICATE_ASSESSMENTTITLE));
}

struct TitleUpdateCase {
    const char* name;
    // Held as a plain int and cast at the call, so that a row can pass 9, for which no setting is
    // written.
    int attribute;
    const char16_t* page;
    const char16_t* value;
    const char16_t* predicate; // where the value is read back
    // Expected outcome for both the dirty flag and the stored value. The return value is no help
    // here, since it is 1 for refused updates as well.
    bool written;
};

class TitleUpdateTest : public ::testing::TestWithParam<TitleUpdateCase> { };

TEST_P(TitleUpdateTest, OneSettingAtATime)
{
    const TitleUpdateCase& c = GetParam();
    Lesson lesson;
    const boost::shared_ptr<CScrivPageModel> title = TitlePage(lesson);
    lesson.rdf->addPageRdf(title, lesson.Controller(), false, false);
    lesson.rdf->clearDirty();
    // Taken from the same predicate just before the update, so a refusal can be shown to leave the
    // old value in place. For "sometimes" that is the default feedback written by addPageRdf.
    const TitleLines before = lesson.Values(kTitleUrn, c.predicate);
    EXPECT_EQ(1,
        lesson.rdf->updateAssessmentTitlePage(
            CScrivletRdf::enumAssessmentAttr(c.attribute), c.page, c.value));
    EXPECT_EQ(c.written, lesson.rdf->isDirty());
    // A written value must be the sole one, so an update replaces the old statement and does not
    // add to it. For the time limit there was none before, and the update creates it.
    EXPECT_EQ(c.written ? TitleLines { Text(c.value) } : before, lesson.Values(kTitleUrn, c.predicate));
}

// Values are read back under the full URN even where the row passes the bare id. In the refused
// rows the predicate names the statement that must not move; attribute 9 has none of its own, so
// the title is watched. The page "null" is that word as text, not a null pointer.
INSTANTIATE_TEST_SUITE_P(Settings, TitleUpdateTest,
    ::testing::Values(TitleUpdateCase { "Title", 0, kTitleUrn, u"New", RDF_PREDICATE_ASSESSMENTTITLE, true },
        TitleUpdateCase {
            "TopicByBareId", 1, u"page.title", u"Fractions", RDF_PREDICATE_ASSESSMENTTOPIC, true },
        TitleUpdateCase { "Type", 2, kTitleUrn, u"Exam", RDF_PREDICATE_ASSESSMENTTYPE, true },
        TitleUpdateCase { "TimeLimit", 3, kTitleUrn, u"20", RDF_PREDICATE_ASSESSMENTTIMELIMIT, true },
        TitleUpdateCase { "Subject", 4, kTitleUrn, u"Art", RDF_PREDICATE_ASSESSMENTSUBJECT, true },
        TitleUpdateCase { "Feedback", 5, kTitleUrn, u"http://orvan.example/2008/voxtal/feedback#never",
            RDF_PREDICATE_ASSESSMENTFEEDBACK, true },
        TitleUpdateCase {
            "FeedbackRefused", 5, kTitleUrn, u"sometimes", RDF_PREDICATE_ASSESSMENTFEEDBACK, false },
        TitleUpdateCase { "FeedbackOfNull", 5, u"null", u"http://orvan.example/2008/voxtal/feedback#never",
            RDF_PREDICATE_ASSESSMENTFEEDBACK, false },
        TitleUpdateCase { "Average", 6, kTitleUrn,
            u"http://orvan.example/2008/voxtal/classAverageFeedback#show",
            RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE, true },
        TitleUpdateCase {
            "CorrectRefused", 7, kTitleUrn, u"maybe", RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT, false },
        TitleUpdateCase {
            "RememberNames", 8, kTitleUrn, u"false", RDF_PREDICATE_ASSESSMENTREMEMBERNAMES, true },
        TitleUpdateCase { "Attribute9", 9, kTitleUrn, u"New", RDF_PREDICATE_ASSESSMENTTITLE, false },
        TitleUpdateCase { "EmptyPage", 0, u"", u"New", RDF_PREDICATE_ASSESSMENTTITLE, false }),
    [](const ::testing::TestParamInfo<TitleUpdateCase>& info) { return std::string(info.param.name); });

// Both calls return 1 and replace the value that addPageRdf stored, just as
// updateAssessmentTitlePage does for attributes 5 and 8.
TEST(CScrivletRdfTitleTest, FeedbackAndRememberNamesAreTitleUpdates)
{
    Lesson lesson;
    const boost::shared_ptr<CScrivPageModel> title = TitlePage(lesson);
    lesson.rdf->addPageRdf(title, lesson.Controller(), false, false);
    EXPECT_EQ(1, lesson.rdf->updateAssessmentFeedback(kTitleUrn, FB_AFTERSTUDENT.get()));
    EXPECT_EQ(1, lesson.rdf->updateRememberNames(kTitleUrn, u"false"));
    EXPECT_EQ(TitleLines { Text(FB_AFTERSTUDENT.get()) },
        lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTFEEDBACK));
    EXPECT_EQ(TitleLines { "false" }, lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTREMEMBERNAMES));
}

// Unlike updateAssessmentTitlePage, these two calls report a refusal by returning false. Either a
// page called "null" or a value outside the vocabulary is enough for one.
TEST(CScrivletRdfTitleTest, CorrectAnswerAndAverageFeedbackRefusals)
{
    Lesson lesson;
    const boost::shared_ptr<CScrivPageModel> title = TitlePage(lesson);
    lesson.rdf->addPageRdf(title, lesson.Controller(), false, false);
    const std::string dc = Text(DC_NEVER.get());
    // Runs the refusals from a clear and from a set flag. The first pass shows that a refusal does
    // not set it, the second that it does not reset it.
    for (bool dirty : { false, true }) {
        lesson.rdf->clearDirty();
        if (dirty)
            lesson.rdf->setDirty();
        EXPECT_FALSE(lesson.rdf->updateCorrectAnswerFeedback(u"null", DC_SHOW.get()));
        EXPECT_FALSE(lesson.rdf->updateCorrectAnswerFeedback(kTitleUrn, u"maybe"));
        EXPECT_FALSE(lesson.rdf->updateAverageFeedback(u"null", CAFB_SHOW.get()));
        EXPECT_FALSE(lesson.rdf->updateAverageFeedback(kTitleUrn, u"maybe"));
        // A refusal never hides earlier unsaved changes.
        EXPECT_EQ(dirty, lesson.rdf->isDirty());
        EXPECT_EQ(TitleLines { dc }, lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT));
    }

    lesson.rdf->clearDirty();
    EXPECT_TRUE(lesson.rdf->updateCorrectAnswerFeedback(u"page.title", DC_SHOW.get()));
    EXPECT_TRUE(lesson.rdf->isDirty());
    // Cleared between the two updates so that each has to set the flag on its own.
    lesson.rdf->clearDirty();
    EXPECT_TRUE(lesson.rdf->updateAverageFeedback(kTitleUrn, CAFB_SHOW.get()));
    EXPECT_TRUE(lesson.rdf->isDirty());
    EXPECT_EQ(
        TitleLines { Text(DC_SHOW.get()) }, lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT));
    EXPECT_EQ(TitleLines { Text(CAFB_SHOW.get()) },
        lesson.Values(kTitleUrn, RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE));
}

// Reading is stricter than updating: updateAssessmentTitlePage takes the bare id "page.title", but
// here it yields the default, as do null, an empty text and the "voxtal" prefix. An unknown
// attribute gives an empty text and not the default.
TEST(CScrivletRdfTitleTest, ReadsGiveTheDefaultForReferencesThatAreNoPageUrn)
{
    Lesson lesson;
    const boost::shared_ptr<CScrivPageModel> title = TitlePage(lesson);
    lesson.rdf->addPageRdf(title, lesson.Controller(), false, false);
    struct {
        int attribute;
        const char16_t* page;
        const char* expected;
    } const rows[] = {
        { 0, kTitleUrn, "Quiz" },
        { 4, kTitleUrn, "Maths" },
        { 3, kTitleUrn, "default" }, // no time limit stored
        { 0, nullptr, "default" },
        { 0, u"", "default" },
        { 0, u"page.title", "default" },
        { 0, u"urn:com.orvanco.voxtal:page.title", "default" },
        { 9, kTitleUrn, "" },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.expected,
            Text(static_cast<const char16_t*>(lesson.rdf->getAssessmentInfoFromMasterGraph(
                CScrivletRdf::enumAssessmentAttr(row.attribute), row.page, u"default", false))))
            << row.attribute << " " << Text(row.page);
    }
}

// Role lookup accepts the bare id as well as the URN, unlike getAssessmentInfoFromMasterGraph.
// Unknown, empty and null resources all give an empty role.
TEST(CScrivletRdfTitleTest, RolesOfPages)
{
    Lesson lesson;
    const boost::shared_ptr<CScrivPageModel> title = TitlePage(lesson);
    lesson.rdf->addPageRdf(title, lesson.Controller(), false, false);
    const boost::shared_ptr<CScrivPageModel> question = lesson.ChoicePage(L"page.q", "choice", "1");
    lesson.rdf->addPageRdf(question, lesson.Controller(1), false, false);
    struct {
        const char16_t* resource;
        std::string role;
    } const rows[] = {
        { kTitleUrn, Text(AR_FRONTMATTER.get()) },
        { u"page.title", Text(AR_FRONTMATTER.get()) },
        { u"urn:com.orvanco.scrivlet:page.q", Text(AR_QUESTION.get()) },
        { u"page.none", "" },
        { u"", "" },
        { nullptr, "" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.role, Text(static_cast<const char16_t*>(lesson.rdf->getAssessmentRole(row.resource))))
            << Text(row.resource);
}

// Crash recovery reads the flag: an update, a refused update and removing a
// title page (no answer) must keep it set until the metadata is written.
TEST(CScrivletRdfTitleTest, DirtyFlagStaysSetUntilCleared)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = TitlePage(lesson);
    lesson.rdf->addPageRdf(page, lesson.Controller(), false, false);
    lesson.rdf->clearDirty();

    lesson.rdf->updateAssessmentTitlePage(CScrivletRdf::eAttrTitle, kTitleUrn, u"Changed");
    EXPECT_TRUE(lesson.rdf->isDirty());
    EXPECT_FALSE(lesson.rdf->updateCorrectAnswerFeedback(kTitleUrn, u"maybe"));
    EXPECT_TRUE(lesson.rdf->isDirty());
    // A title page has no answers, hence the empty array. The flag is already set at this point,
    // so the check after it shows that removal keeps the flag, not that it raises it.
    EXPECT_EQ(1, lesson.rdf->deletePageRdf(CAnnotationArray(), page));
    EXPECT_TRUE(lesson.rdf->isDirty());
    // The title page was the only content, so an empty graph means that its removal left no
    // statement behind, the changed title included.
    EXPECT_EQ(0, lesson.StatementCount(lesson.Master()));
    lesson.rdf->clearDirty();
    EXPECT_FALSE(lesson.rdf->isDirty());
}

TEST(CScrivletRdfTitleTest, ACoverPageWithoutItsRecordWritesNothing)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.Page(L"page.bare", 0);
    // The result 1 does not mean that something was written; addTitleRdf tells the two apart by
    // returning false. The front matter URN stays empty too, so later calls do not take this page
    // for the title page.
    EXPECT_EQ(1, lesson.rdf->addPageRdf(page, lesson.Controller(), false, false));
    EXPECT_FALSE(lesson.rdf->addTitleRdf(page, false, false, false));
    EXPECT_EQ(0, lesson.StatementCount(lesson.Master()));
    EXPECT_EQ("", Text(lesson.rdf->getFrontMatterUrn()));
    EXPECT_FALSE(lesson.rdf->isDirty());
}

TEST(CScrivletRdfTitleTest, MissingMasterGraphAddsNothing)
{
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = TitlePage(lesson);
    // The graph is taken away after the lesson is built, so the calls below meet an empty pointer.
    // The title update still returns 1, and only the clear flag shows that nothing was stored.
    lesson.manager->SetRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph>());
    EXPECT_FALSE(lesson.rdf->addTitleRdf(page, false, false, false));
    EXPECT_EQ(1, lesson.rdf->updateAssessmentTitlePage(CScrivletRdf::eAttrTitle, kTitleUrn, u"New"));
    EXPECT_FALSE(lesson.rdf->addAssessmentRdf());
    EXPECT_FALSE(lesson.rdf->isDirty());
    // None of the calls may create a master graph on demand.
    EXPECT_FALSE(lesson.manager->GetRdfGraph());
}

} // namespace
