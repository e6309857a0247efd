// The lesson metadata keeper: the vocabulary the files carry, construction,
// assignment, the id maps, loading, saving, merging and importing, on real
// graphs through the assessment manager.

#include "CScrivletRdf.h"

#include "Assessment/AssessmentManager.h"
#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/IAssessment.h"
#include "Assessment/IQuestion.h"
#include "Assessment/ITitle.h"
#include "LessonRdfFixture.h"
#include "UnicodeConversion.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using LessonRdfFixture::Statements;
using LessonRdfFixture::Utf8;
using GraphPtr = boost::shared_ptr<Voxtal::RDF::Graph>;

// A keeper with its own notifier and manager, so a test can hold several that share no graph. rdf
// is declared last because its constructor takes the other two.
struct Keeper {
    Keeper()
        : manager(AssessmentManagerFactory::createAssessmentManager())
        , rdf(&notifier, manager)
    {
    }
    CScrivletNotifier notifier;
    boost::shared_ptr<IAssessmentManager> manager;
    CScrivletRdf rdf;
};

// Gives each test its own temporary folder but no keeper, since several tests need two keepers or
// a fresh one in each round.
class CScrivletRdfFileTest : public ::testing::Test {
protected:
    CAtlString Path(const char* name) const { return CAtlString(dir.filePath(name).toStdWString().c_str()); }
    // A failed ASSERT returns from this helper alone, not from the calling test. The test then
    // goes on without the file, and its later checks fail as well.
    void WriteFixture(const char* name) const
    {
        ASSERT_TRUE(LessonRdfFixture::WriteFile(dir.filePath(name), LessonRdfFixture::MetadataRdf()));
    }
    QTemporaryDir dir;
};

TEST(CScrivletRdfVocabularyTest, EveryConstantAsLessonFilesSpellIt)
{
    const std::string v = "http://orvan.example/2008/voxtal/";
    const std::string dc = "http://purl.org/dc/elements/1.1/";
    // The expected text is spelled out here and not built from the constants, so a changed
    // constant fails the test. Saved lessons carry these strings, and a different spelling would
    // no longer match their statements.
    const std::vector<std::pair<const VocabularyTerm*, std::string>> golden = {
        { &SCRIVLET_URN, "urn:com.orvanco.scrivlet:" },
        { &VOXTAL_URN, "urn:com.orvanco.voxtal:" },
        { &RDF_PREDICATE_ASSESSMENTROLE, v + "assessmentrole" },
        { &RDF_PREDICATE_QUESTIONFORMAT, v + "questionformat" },
        { &RDF_PREDICATE_QUESTIONCHOICELABELSTYLE, v + "choicelabelstyle" },
        { &RDF_PREDICATE_QUESTIONCONFIGURATION, v + "questionconfiguration" },
        { &RDF_PREDICATE_QUESTIONMATHGRADING, v + "mathgradingoption" },
        { &RDF_PREDICATE_QUESTIONTAG, v + "tag" },
        { &RDF_PREDICATE_QUESTIONNOTE, v + "note" },
        { &RDF_PREDICATE_QUESTIONANSWER, v + "answer" },
        { &RDF_PREDICATE_QUESTIONPOINTS, v + "points" },
        { &RDF_PREDICATE_QUESTIONCHOICEVALUE, v + "choicevalue" },
        { &RDF_PREDICATE_QUESTIONMINVALUE, v + "minimumvalue" },
        { &RDF_PREDICATE_QUESTIONMAXVALUE, v + "maximumvalue" },
        { &RDF_PREDICATE_QUESTIONEXACTMATCHES, v + "exactmatches" },
        { &RDF_PREDICATE_QUESTIONEQUATION, v + "equation" },
        { &RDF_PREDICATE_ASSESSMENTTITLE, dc + "title" },
        { &RDF_PREDICATE_ASSESSMENTSUBJECT, dc + "subject" },
        { &RDF_PREDICATE_ASSESSMENTTOPIC, v + "topic" },
        { &RDF_PREDICATE_ASSESSMENTTYPE, v + "assessmenttypetitle" },
        { &RDF_PREDICATE_ASSESSMENTTIMELIMIT, v + "timelimit" },
        { &RDF_PREDICATE_ASSESSMENTFEEDBACK, v + "feedback" },
        { &RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE, v + "displayaverage" },
        { &RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT, v + "displaycorrect" },
        { &RDF_PREDICATE_ASSESSMENTREMEMBERNAMES, v + "remembernames" },
        { &QF_EMPTY, v + "questionformat#" },
        { &QF_CHOICE, v + "questionformat#choice" },
        { &QF_SELECTION, v + "questionformat#selection" },
        { &QF_FRACTION, v + "questionformat#fraction" },
        { &QF_DECIMAL, v + "questionformat#decimal" },
        { &QF_TEXT, v + "questionformat#short-answer" },
        { &QF_MATH, v + "questionformat#math" },
        { &CL_EMPTY, v + "choicelabelstyle#" },
        { &CL_ALPHA, v + "choicelabelstyle#upper-alpha" },
        { &CL_YESNO, v + "choicelabelstyle#yes-no" },
        { &CL_TRUEFALSE, v + "choicelabelstyle#true-false" },
        { &QCONFIG_EMPTY, v + "questionconfiguration#" },
        { &QCONFIG_KQ2, v + "questionconfiguration#ResponseKQ2" },
        { &MGO_EMPTY, v + "mathgradingoption#" },
        { &AR_QUESTION, v + "assessmentrole#question" },
        { &AR_FRONTMATTER, v + "assessmentrole#frontmatter" },
        { &AR_ASSESSMENT, v + "assessmentrole#assessment" },
        { &FB_AFTERASSESSMENT, v + "feedback#show-after-assessment-deactivated" },
        { &FB_NEVER, v + "feedback#never" },
        { &FB_AFTERSTUDENT, v + "feedback#show-after-student-submission" },
        { &FB_AFTERRESPONSE, v + "feedback#show-after-response-submission" },
        { &FB_NEVERANDNOSAVE, v + "feedback#never-and-prevent-saving" },
        { &DC_SHOW, v + "correctAnswerFeedback#show" },
        { &DC_NEVER, v + "correctAnswerFeedback#never" },
        { &CAFB_SHOW, v + "classAverageFeedback#show" },
        { &CAFB_NEVER, v + "classAverageFeedback#never" },
    };
    // Each term is read through get(), the same access the queries use to build their URIs.
    for (const auto& [term, text] : golden)
        EXPECT_EQ(Utf8(term->get()), text);

    EXPECT_EQ(Utf8(Voxtal::Namespaces::Uri::Voxtal), v);
    // This namespace differs from the one above in its last path part, so the two must not be
    // swapped.
    EXPECT_EQ(Utf8(CScrivletRdf::LessonNamespace), "http://orvan.example/2008/scrivlet/");

    // Pins the number behind each enumerator. Inserting one in the middle or changing the order
    // would shift the later values and fail here.
    const std::vector<std::pair<CScrivletRdf::enumAssessmentAttr, int>> attributes = {
        { CScrivletRdf::eAttrTitle, 0 },
        { CScrivletRdf::eAttrTopic, 1 },
        { CScrivletRdf::eAttrType, 2 },
        { CScrivletRdf::eAttrTimeLimit, 3 },
        { CScrivletRdf::eAttrSubject, 4 },
        { CScrivletRdf::eAttrFeedback, 5 },
        { CScrivletRdf::eAttrDisplayAverage, 6 },
        { CScrivletRdf::eAttrDisplayCorrect, 7 },
        { CScrivletRdf::eAttrRememberNames, 8 },
    };
    for (const auto& [attribute, value] : attributes)
        EXPECT_EQ(static_cast<int>(attribute), value);
}

// Describes the state a keeper has before any file is loaded: clean, with a fresh assessment id
// and empty graphs.
TEST(CScrivletRdfLifeCycleTest, NewKeeper)
{
    Keeper k;
    EXPECT_FALSE(k.rdf.isDirty());
    EXPECT_TRUE(Utf8(k.rdf.getFrontMatterUrn()).empty());
    const std::string id = Utf8(k.rdf.getAssessmentGuid());
    // The prefix "assessment." has 11 characters and the id after it has 25, giving 36 in all.
    ASSERT_EQ(id.size(), 11u + 25u);
    EXPECT_EQ(id.substr(0, 11), "assessment.");
    // The digits and the letters A to V make 32 symbols, so lower-case letters, dashes and braces
    // must not turn up in the id.
    for (char c : id.substr(11))
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'V')) << id;

    const GraphPtr master = k.manager->GetRdfGraph();
    const GraphPtr temp = k.manager->GetTempRdfGraph();
    const GraphPtr clipboard = k.manager->GetClipboardRdfGraph();
    ASSERT_TRUE(master && temp && clipboard);
    EXPECT_NE(master, temp);
    EXPECT_NE(temp, clipboard);
    // The kept copy is the one graph that does not exist from the start; it stays null until
    // keepACopyOfThisRdf makes it.
    EXPECT_FALSE(k.manager->GetKeepACopyRdfGraph());
    EXPECT_TRUE(Statements(master).empty());

    // An empty graph still gives a document with its rdf:RDF root, just without a Description in
    // it. Empty text is the result for a missing graph instead.
    const std::string text = Utf8(k.rdf.serializeMasterRdfToString());
    EXPECT_NE(text.find("rdf:RDF"), std::string::npos);
    EXPECT_EQ(text.find("Description"), std::string::npos);

    const Voxtal::XPathVariables& bindings = k.rdf.getNamespaceBindings();
    EXPECT_EQ(Utf8(bindings[u"voxtal"]), "http://orvan.example/2008/voxtal/");
    EXPECT_EQ(Utf8(bindings[u"dc"]), "http://purl.org/dc/elements/1.1/");
}

TEST(CScrivletRdfLifeCycleTest, IdentityAndIdMaps)
{
    Keeper k;
    const std::string first = Utf8(k.rdf.getAssessmentGuid());
    // Each reset draws another id. The comparisons cover neighbouring ids, first with second and
    // second with third.
    k.rdf.resetAssessmentGuid();
    const std::string second = Utf8(k.rdf.getAssessmentGuid());
    k.rdf.resetAssessmentGuid();
    EXPECT_NE(first, second);
    EXPECT_NE(second, Utf8(k.rdf.getAssessmentGuid()));

    // Keys are the new ids; a second old id for the same new id wins.
    k.rdf.fillMapWithPageResourceId(CAtlString(L"a"), CAtlString(L"b"));
    k.rdf.fillMapWithPageResourceId(CAtlString(L"c"), CAtlString(L"b"));
    ASSERT_EQ(k.rdf.getPageResourceIdMap().size(), 1u);
    EXPECT_EQ(Utf8(k.rdf.getPageResourceIdMap().at(u"b")), "c");
    k.rdf.fillMapWithAnnotationResourceId(CAtlString(L"old"), CAtlString(L"new"));
    EXPECT_EQ(Utf8(k.rdf.getAnnotationResourceIdMap().at(u"new")), "old");

    // A look-up of an id that is not mapped adds it with an empty value.
    EXPECT_TRUE(Utf8(k.rdf.lookUpPageResourceId(u"unmapped")).empty());
    ASSERT_EQ(k.rdf.getPageResourceIdMap().count(u"unmapped"), 1u);
    EXPECT_EQ(k.rdf.getPageResourceIdMap().size(), 2u);
    // Keys compare case-sensitively.
    k.rdf.fillMapWithPageResourceId(CAtlString(L"d"), CAtlString(L"B"));
    // The three keys are b, unmapped and B. The second was added by the look-up alone, so looking
    // up an id before mapping it already counts towards the size.
    EXPECT_EQ(k.rdf.getPageResourceIdMap().size(), 3u);

    // Empties the page and annotation maps together, including the entry that the look-up left
    // behind.
    k.rdf.mapClean();
    EXPECT_TRUE(k.rdf.getPageResourceIdMap().empty());
    EXPECT_TRUE(k.rdf.getAnnotationResourceIdMap().empty());
    EXPECT_TRUE(k.rdf.getAssessmentIdMap().empty());

    k.rdf.setDirty();
    EXPECT_TRUE(k.rdf.isDirty());
    k.rdf.clearDirty();
    EXPECT_FALSE(k.rdf.isDirty());
}

TEST(CScrivletRdfLifeCycleTest, SplitString)
{
    // The list may already hold items in before. appended is the expected return value and after
    // the whole list once the call is done.
    struct Case {
        const char16_t* text;
        const char16_t* delimiters;
        std::vector<std::string> before;
        int appended;
        std::vector<std::string> after;
    };
    // Runs of delimiters give no empty items and duplicates are kept, so "b a  a" appends three.
    // The tab in "2\t 4" is not among the delimiters, yet it is trimmed from its piece. The return
    // value counts new items alone: 2 for "B a", although the list then holds three.
    const std::vector<Case> cases = {
        { u"b a  a", u" ", {}, 3, { "a", "a", "b" } },
        { u"   ", u" ", { "x" }, 0, { "x" } },
        { u"", u" ", {}, 0, {} },
        { nullptr, u" ", {}, 0, {} },
        // The whole list is sorted, ignoring case.
        { u"B a", u" ", { "c" }, 2, { "a", "B", "c" } },
        { u"x;y,,z", u";,", {}, 3, { "x", "y", "z" } },
        { u"2\t 4", u" ", {}, 2, { "2", "4" } },
    };
    Keeper k;
    for (const Case& c : cases) {
        Voxtal::StringList list;
        for (const std::string& item : c.before)
            list.Add(Voxtal::StringBuffer(item.c_str()));
        EXPECT_EQ(k.rdf.splitString(c.text, list, c.delimiters), c.appended) << Utf8(c.text);
        std::vector<std::string> after;
        for (int i = 0; i < *list.Count; ++i)
            after.push_back(Utf8(list[i]));
        EXPECT_EQ(after, c.after) << Utf8(c.text);
    }
}

// Assignment takes over the flag, ids and maps of the other keeper but not its manager, so two
// keepers never end up writing to the same graphs through it.
TEST(CScrivletRdfLifeCycleTest, AssignmentCopiesStateButKeepsItsManager)
{
    Keeper a;
    Keeper b;
    a.rdf.setDirty();
    a.rdf.m_frontMatterUrn = u"urn:com.orvanco.scrivlet:page.title";
    a.rdf.fillMapWithPageResourceId(CAtlString(L"old"), CAtlString(L"new"));
    a.rdf.fillMapWithAnnotationResourceId(CAtlString(L"oldChoice"), CAtlString(L"newChoice"));
    const GraphPtr bMaster = b.manager->GetRdfGraph();

    CScrivletRdf& same = a.rdf;
    // Self-assignment has to leave everything as it was. An assignment that emptied its maps
    // before copying would lose them here.
    a.rdf = same;
    EXPECT_TRUE(a.rdf.isDirty());
    EXPECT_EQ(a.rdf.getPageResourceIdMap().size(), 1u);
    EXPECT_EQ(Utf8(a.rdf.getFrontMatterUrn()), "urn:com.orvanco.scrivlet:page.title");

    b.rdf = a.rdf;
    EXPECT_TRUE(b.rdf.isDirty());
    EXPECT_EQ(Utf8(b.rdf.getAssessmentGuid()), Utf8(a.rdf.getAssessmentGuid()));
    EXPECT_EQ(Utf8(b.rdf.getFrontMatterUrn()), "urn:com.orvanco.scrivlet:page.title");
    EXPECT_EQ(Utf8(b.rdf.getPageResourceIdMap().at(u"new")), "old");
    EXPECT_EQ(Utf8(b.rdf.getAnnotationResourceIdMap().at(u"newChoice")), "oldChoice");
    EXPECT_EQ(Utf8(b.rdf.getNamespaceBindings()[u"dc"]), "http://purl.org/dc/elements/1.1/");

    // b still works on its own manager's graphs.
    EXPECT_EQ(b.manager->GetRdfGraph(), bMaster);
    b.rdf.resetTempGraph();
    // The question goes to the temporary graph first, under the id that b took over from a. It
    // becomes visible in the master graph through the merge on the next line.
    b.manager->getAssessment(b.rdf.getAssessmentGuid())
        ->addQuestion(u"page.q", u"1", u"", u"", u"choice", u"", u"", true, false);
    b.rdf.replaceAssessmentIdInTempGraph(true);
    EXPECT_TRUE(b.manager->isQuestionPage(u"page.q", false));
    // The merge went into the graphs of b. The question would appear here too if the assignment
    // had made both keepers share a manager.
    EXPECT_FALSE(a.manager->isQuestionPage(u"page.q", false));
}

TEST_F(CScrivletRdfFileTest, LoadSaveLoadKeepsEveryStatement)
{
    WriteFixture("metadata.rdf");
    Keeper k;
    EXPECT_EQ(k.rdf.loadGraphFromFile(Path("metadata.rdf")), 1);
    const std::vector<std::string> loaded = Statements(k.manager->GetRdfGraph());
    // The number of statements in the fixture. It has to be raised or lowered with the fixture
    // text, as do the counts in the kept-copy test.
    ASSERT_EQ(loaded.size(), 64u);
    EXPECT_TRUE(k.manager->isTitlePage(u"page.title", false));
    EXPECT_TRUE(k.manager->GetTempRdfGraph());
    EXPECT_TRUE(k.manager->GetClipboardRdfGraph());
    EXPECT_FALSE(k.rdf.isDirty());

    // Saving does not create folders: a path into a missing one returns 0, so the folder has to
    // exist first.
    QDir(dir.path()).mkdir("saved");
    EXPECT_EQ(k.rdf.serializeRdfToFile(Path("saved/metadata.rdf")), 1);
    const std::string text = Utf8(k.rdf.serializeMasterRdfToString());
    EXPECT_NE(text.find("xmlns:voxtal=\"http://orvan.example/2008/voxtal/\""), std::string::npos);
    EXPECT_NE(text.find("xmlns:dc=\"http://purl.org/dc/elements/1.1/\""), std::string::npos);

    Keeper fresh;
    EXPECT_EQ(fresh.rdf.loadGraphFromFile(Path("saved/metadata.rdf")), 1);
    // Compares the statements and not the file text, so layout and order in the saved file may
    // differ while every statement has to come back.
    EXPECT_EQ(Statements(fresh.manager->GetRdfGraph()), loaded);
}

TEST_F(CScrivletRdfFileTest, BadFilesLeaveAnEmptyMasterGraph)
{
    // Cutting the fixture after 900 bytes leaves elements open, so the parser meets good
    // statements first and the error later. None of the early statements may stay in the graph.
    ASSERT_TRUE(LessonRdfFixture::WriteFile(
        dir.filePath("broken.rdf"), QByteArray(LessonRdfFixture::MetadataRdf()).left(900)));
    ASSERT_TRUE(LessonRdfFixture::WriteFile(dir.filePath("empty.rdf"), QByteArray()));
    ASSERT_TRUE(LessonRdfFixture::WriteFile(dir.filePath("notrdf.rdf"), "<html><p>lesson</p></html>"));
    WriteFixture("metadata.rdf");
    for (const char* name : { "missing.rdf", "broken.rdf", "empty.rdf", "notrdf.rdf", "" }) {
        // Each round starts from a new keeper with the good file loaded. An empty graph afterwards
        // thus means that the old content was dropped, not that there was none.
        Keeper k;
        ASSERT_EQ(k.rdf.loadGraphFromFile(Path("metadata.rdf")), 1);
        ASSERT_FALSE(Statements(k.manager->GetRdfGraph()).empty());
        const CAtlString path = *name ? Path(name) : CAtlString();
        // The result is 1 for a failed load too, so a caller has to look at the graph to learn
        // whether anything was read.
        EXPECT_EQ(k.rdf.loadGraphFromFile(path), 1) << name;
        ASSERT_TRUE(k.manager->GetRdfGraph()) << name;
        EXPECT_TRUE(Statements(k.manager->GetRdfGraph()).empty()) << name;
        EXPECT_TRUE(k.manager->GetTempRdfGraph()) << name;
        // The lesson can still record questions and be saved.
        EXPECT_TRUE(k.manager->getAssessment(k.rdf.getAssessmentGuid())
                        ->addQuestion(u"page.q", u"1", u"", u"", u"choice", u"", u"", false, false))
            << name;
        EXPECT_EQ(k.rdf.serializeRdfToFile(Path("again.rdf")), 1) << name;
    }
}

TEST_F(CScrivletRdfFileTest, SaveFailures)
{
    WriteFixture("metadata.rdf");
    Keeper k;
    k.rdf.loadGraphFromFile(Path("metadata.rdf"));
    EXPECT_EQ(k.rdf.serializeRdfToFile(Path("no/such/folder/metadata.rdf")), 0);
    EXPECT_EQ(k.rdf.serializeRdfToFile(CAtlString()), 0);

    ASSERT_TRUE(LessonRdfFixture::WriteFile(dir.filePath("kept.rdf"), "old"));
    // With no master graph there is nothing to write. The save must notice this before it opens
    // the target, since opening it for writing would already empty the old file.
    k.manager->SetRdfGraph(GraphPtr());
    EXPECT_EQ(k.rdf.serializeRdfToFile(Path("kept.rdf")), 0);
    EXPECT_TRUE(Utf8(k.rdf.serializeMasterRdfToString()).empty());
    QFile kept(dir.filePath("kept.rdf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

TEST_F(CScrivletRdfFileTest, PathsThatAreNotUtf8FailCleanly)
{
    // A lone byte 0xE9 is not valid UTF-8, so this folder name cannot be converted to UTF-8 text
    // and back in the usual way.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/caf\xe9";
    // The raw bytes go straight to the system call, which accepts them as they are.
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    // One wide character per byte plus one spare. The length returned by the decoder is used for
    // the string, so it need not end in a zero.
    std::vector<wchar_t> wide(folder.size() + 1);
    const int length = DecodeFileSystemName(folder.constData(), folder.size(), wide.data());
    const CAtlString path = CAtlString(wide.data(), length) + CAtlString(L"/metadata.rdf");

    WriteFixture("metadata.rdf");
    Keeper k;
    k.rdf.loadGraphFromFile(Path("metadata.rdf"));
    // The folder exists, so the save fails because of its name and not because of a missing path.
    EXPECT_EQ(k.rdf.serializeRdfToFile(path), 0);
    // As with other bad files, the load returns 1 and replaces the loaded statements with an empty
    // graph.
    EXPECT_EQ(k.rdf.loadGraphFromFile(path), 1);
    ASSERT_TRUE(k.manager->GetRdfGraph());
    EXPECT_TRUE(Statements(k.manager->GetRdfGraph()).empty());
    // QTemporaryDir cannot name it.
    EXPECT_EQ(::rmdir(folder.constData()), 0);
}

TEST_F(CScrivletRdfFileTest, AddMergesAndMarksDirty)
{
    WriteFixture("metadata.rdf");
    Keeper k;
    // A missing file still returns 1 and still sets the dirty flag, although no statement was
    // added.
    EXPECT_EQ(k.rdf.add(Path("missing.rdf")), 1);
    EXPECT_TRUE(k.rdf.isDirty());
    EXPECT_TRUE(Statements(k.manager->GetRdfGraph()).empty());

    k.rdf.clearDirty();
    k.manager->getAssessment(k.rdf.getAssessmentGuid())
        ->addQuestion(u"page.own", u"1", u"", u"", u"choice", u"", u"", false, false);
    // add keeps what is already in the master graph, so page.own stays next to the pages from the
    // file. loadGraphFromFile would have replaced it.
    EXPECT_EQ(k.rdf.add(Path("metadata.rdf")), 1);
    EXPECT_TRUE(k.rdf.isDirty());
    EXPECT_TRUE(k.manager->isQuestionPage(u"page.own", false));
    EXPECT_TRUE(k.manager->isQuestionPage(u"page.choice", false));
    EXPECT_TRUE(k.manager->isTitlePage(u"page.title", false));

    // Every answer node goes with its answer statements; the rest stays.
    k.rdf.RemoveAnswers();
    for (const std::string& line : Statements(k.manager->GetRdfGraph())) {
        // "_:" marks a blank node in the statement text. The answer nodes are blank nodes, so none
        // may be left as a subject or an object.
        EXPECT_EQ(line.find("_:"), std::string::npos) << line;
        EXPECT_EQ(line.find("voxtal/answer>"), std::string::npos) << line;
    }
    EXPECT_TRUE(k.manager->isQuestionPage(u"page.choice", false));
}

TEST_F(CScrivletRdfFileTest, EmptyTemporaryMergeLeavesMasterUnchanged)
{
    WriteFixture("metadata.rdf");
    Keeper k;
    k.rdf.loadGraphFromFile(Path("metadata.rdf"));
    const std::vector<std::string> before = Statements(k.manager->GetRdfGraph());
    // With an empty temporary graph the call is a plain no-op: no statement, no dirty flag and no
    // entry in the assessment id map.
    k.rdf.replaceAssessmentIdInTempGraph(true);
    EXPECT_EQ(Statements(k.manager->GetRdfGraph()), before);
    EXPECT_FALSE(k.rdf.isDirty());
    EXPECT_TRUE(k.rdf.getAssessmentIdMap().empty());
    // Without a temporary graph there is nothing to merge either.
    k.manager->SetTempRdfGraph(GraphPtr());
    k.rdf.replaceAssessmentIdInTempGraph(true);
    EXPECT_EQ(Statements(k.manager->GetRdfGraph()), before);
}

TEST_F(CScrivletRdfFileTest, KeptCopyReplaceAndMerge)
{
    WriteFixture("metadata.rdf");
    ASSERT_TRUE(LessonRdfFixture::WriteFile(dir.filePath("more.rdf"),
        "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
        " xmlns:voxtal=\"http://orvan.example/2008/voxtal/\">"
        "<rdf:Description rdf:about=\"urn:com.orvanco.scrivlet:choice.z\">"
        "<voxtal:choicevalue>z</voxtal:choicevalue></rdf:Description></rdf:RDF>"));
    Keeper k;
    // Merging with no kept copy yet makes it from the file.
    k.rdf.keepACopyOfThisRdf(Path("more.rdf"), true);
    ASSERT_TRUE(k.manager->GetKeepACopyRdfGraph());
    EXPECT_EQ(Statements(k.manager->GetKeepACopyRdfGraph()).size(), 1u);

    k.rdf.keepACopyOfThisRdf(Path("metadata.rdf"), true);
    // 64 statements from the fixture plus the one for choice.z, which the fixture does not have.
    EXPECT_EQ(Statements(k.manager->GetKeepACopyRdfGraph()).size(), 65u);

    k.rdf.keepACopyOfThisRdf(Path("metadata.rdf"), false);
    // Back to 64, so the replacement dropped the statement for choice.z.
    EXPECT_EQ(Statements(k.manager->GetKeepACopyRdfGraph()).size(), 64u);
    // The master graph is not touched by any of this.
    EXPECT_TRUE(Statements(k.manager->GetRdfGraph()).empty());
    EXPECT_FALSE(k.rdf.isDirty());

    k.rdf.keepACopyOfThisRdf(Path("missing.rdf"), false);
    // A failed replacement leaves no kept copy at all, unlike a failed load, which leaves an empty
    // master graph. The difference matters because choice-value reads go to the master graph when
    // there is no kept copy.
    EXPECT_FALSE(k.manager->GetKeepACopyRdfGraph());
}

TEST_F(CScrivletRdfFileTest, ImportReKeysTheKeptAssessment)
{
    WriteFixture("import.rdf");
    Keeper k;
    k.rdf.keepACopyOfThisRdf(Path("import.rdf"), false);
    // Old id first, new id second, for the page and for the choice. The maps have to be filled
    // before the kept copy is asked about the new ids.
    k.rdf.fillMapWithPageResourceId(CAtlString(L"page.choice"), CAtlString(L"page.new"));
    k.rdf.fillMapWithAnnotationResourceId(CAtlString(L"annotation.B"), CAtlString(L"choice.newb"));
    // The temporary graph is reset before the question is recorded, so it holds nothing but the
    // new question when the import starts.
    k.rdf.resetTempGraph();
    ASSERT_TRUE(k.manager->getAssessment(k.rdf.getAssessmentGuid())
                    ->addQuestion(u"page.new", u"2", u"", u"", u"choice", u"", u"", true, false));
    const std::vector<std::string> temp = Statements(k.manager->GetTempRdfGraph());

    // page.new is translated to page.choice for the kept copy, where it is a question page. The
    // master graph does not know it yet, because the question still sits in the temporary graph.
    EXPECT_TRUE(k.rdf.isQuestionPage(CAtlString(L"page.new"), true));
    EXPECT_FALSE(k.rdf.isQuestionPage(CAtlString(L"page.new"), false));

    // Brings the temporary question and the kept assessment into the master graph, the latter
    // under a newly drawn id. The temporary graph is left as it was and the dirty flag is not set.
    k.rdf.replaceAssessmentIdInTempGraph(false);
    EXPECT_FALSE(k.rdf.isDirty());
    EXPECT_TRUE(k.rdf.isQuestionPage(CAtlString(L"page.new"), false));
    EXPECT_EQ(Statements(k.manager->GetTempRdfGraph()), temp);

    const CScrivletRdf::ResourceIdMap& ids = k.rdf.getAssessmentIdMap();
    // This map runs from the old id to the new one, the opposite direction to the page and
    // annotation maps.
    ASSERT_EQ(ids.size(), 1u);
    const std::string oldId = Utf8(ids.begin()->first);
    const std::string newId = Utf8(ids.begin()->second);
    EXPECT_EQ(oldId, Utf8(LessonRdfFixture::OldAssessmentId()));
    EXPECT_EQ(newId.substr(0, 11), "assessment.");
    EXPECT_NE(newId, oldId);

    // The kept assessment's statements now stand under the new URN.
    const std::string newUrn = "<urn:com.orvanco.voxtal:" + newId + ">";
    int underNew = 0;
    for (const std::string& line : Statements(k.manager->GetRdfGraph())) {
        // Position 0 restricts the match to the start of the line, so it counts statements whose
        // subject is the new URN and not those that merely refer to it.
        if (line.rfind(newUrn, 0) == 0)
            ++underNew;
        // The old id may not remain anywhere in a line, so references to the assessment have to be
        // renamed along with its own statements.
        EXPECT_EQ(line.find(oldId), std::string::npos) << line;
    }
    // The number of statements the fixture holds about its assessment. A smaller count would mean
    // that some were lost while the id was being changed.
    EXPECT_EQ(underNew, 7);
}

} // namespace
