// Question queries of the lesson metadata keeper: which page arguments each
// query accepts, the defaults, the choice-value reads and their one write,
// the kept-copy reads, the dirty flag, the correct-choice parser, and lesson
// text that must come back unchanged through a save and a load.

#include "CScrivletRdf.h"

#include "Assessment/AssessmentManager.h"
#include "Assessment/AssessmentVocabulary.h"
#include "CStringAProp.h"
#include "GermanProcessLocale.h"
#include "LessonRdfFixture.h"
#include "TestBox.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringList.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using LessonRdfFixture::Statements;
using LessonRdfFixture::Utf8;

// A choice object that records the choice values put on it.
class RecordingChoice : public TestBox {
public:
    RecordingChoice()
        : TestBox(ANNOTATION_QUESTIONCHOICE)
    {
    }
    // Property 106 is kept here and answered with S_OK without reaching TestBox, so a test sees
    // the text the keeper put on the object. Other ids take the TestBox path.
    HRESULT PutProperty(const CAnnProp& property) override
    {
        if (property.m_ID == PROPERTYID(106)) {
            // The cast is unchecked: it relies on property 106 arriving as a CStringAProp. A
            // keeper that sent the value in another property class would make this read undefined.
            const CAtlStringA& value = static_cast<const CStringAProp&>(property).m_Value;
            // The length is passed along, so a value with an embedded zero character is recorded
            // whole and not cut at the first zero.
            values.push_back(std::string(static_cast<const char*>(value), value.GetLength()));
            return S_OK;
        }
        return TestBox::PutProperty(property);
    }
    // Values stay in order of arrival and an empty value is recorded too, so the size counts the
    // puts, not just the non-empty ones.
    std::vector<std::string> values;
};

// Loads the lesson metadata into a real master graph before each test and offers one choice object
// that reports what was put on it. The tests compare query results with that graph and with the
// recorded values.
class CScrivletRdfQueryTest : public ::testing::Test {
protected:
    // The keeper gets the address of notifier and the manager pointer, so both have to be
    // constructed before it. The initializers run in declaration order, which puts rdf after them.
    CScrivletRdfQueryTest()
        : manager(AssessmentManagerFactory::createAssessmentManager())
        , rdf(&notifier, manager)
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(
            LessonRdfFixture::WriteFile(dir.filePath("metadata.rdf"), LessonRdfFixture::MetadataRdf()));
        rdf.loadGraphFromFile(Path("metadata.rdf"));
        // A load of an unreadable file also returns 1 and leaves an empty graph, so the return
        // value proves nothing. Without this check the tests that expect an empty answer would
        // pass on no data.
        ASSERT_FALSE(Statements(manager->GetRdfGraph()).empty());
        box = new RecordingChoice;
        // Attach takes over the reference without adding one, so choice releases the object at the
        // end of the test. box is just a second view of the same object and must not be deleted.
        choice.Attach(box);
    }
    CAtlString Path(const char* name) const { return CAtlString(dir.filePath(name).toStdWString().c_str()); }
    // Reads the stored literal straight from the master graph, past the query methods under test.
    // A count other than one comes back as text such as "<0 values>" or "<2 values>", so a write
    // that added a second value instead of replacing the first shows up in the comparison.
    std::string ChoiceValue(const char16_t* id)
    {
        Voxtal::RDF::Graph::TripleList found;
        // The id is given bare; the lesson URN prefix is put in front because the graph stores its
        // subjects as full URIs.
        const Voxtal::StringBuffer urn = SCRIVLET_URN.get() + Voxtal::StringBuffer(id);
        manager->GetRdfGraph()->FindTriples(found, urn, Voxtal::RDF::Node::Types::Uri,
            RDF_PREDICATE_QUESTIONCHOICEVALUE, nullptr, Voxtal::RDF::Node::Types::Literal, nullptr);
        if (found.size() != 1)
            return "<" + std::to_string(found.size()) + " values>";
        return Utf8(*(*found.front()->ObjectNode)->Text);
    }

    // Declaration order matters from here on: destruction runs backwards, so the choice is
    // released first, then the keeper goes, then the manager and notifier it was built on, and the
    // folder last.
    QTemporaryDir dir;
    CScrivletNotifier notifier;
    boost::shared_ptr<IAssessmentManager> manager;
    CScrivletRdf rdf;
    RecordingChoice* box = nullptr;
    CComPtr<IAnnotation4Base> choice;
};

TEST_F(CScrivletRdfQueryTest, ArgumentRules)
{
    const char16_t* urn = u"urn:com.orvanco.scrivlet:page.choice";
    // URN required: a bare id is not asked about at all.
    EXPECT_EQ(Utf8(rdf.getQuestionFormat(urn)), "choice");
    EXPECT_EQ(Utf8(rdf.getQuestionFormat(u"page.choice")), "");
    // The prefix is compared case-sensitively: an upper-case "URN:" counts as no URN and gets the
    // same empty answer as a bare id.
    EXPECT_EQ(Utf8(rdf.getQuestionFormat(u"URN:com.orvanco.scrivlet:page.choice")), "");
    EXPECT_EQ(Utf8(rdf.getQuestionFormat(nullptr)), "");
    EXPECT_TRUE(rdf.isNumericQuestion(LessonRdfFixture::LongPageUrn()));
    // The long id without its prefix is refused although the same page in URN form is a numeric
    // question one line above.
    EXPECT_FALSE(rdf.isNumericQuestion(LessonRdfFixture::LongPageId()));
    EXPECT_TRUE(rdf.isShortAnswerQuestion(u"urn:com.orvanco.scrivlet:page.text"));
    EXPECT_FALSE(rdf.isShortAnswerQuestion(u"page.text"));
    EXPECT_TRUE(rdf.isMathQuestion(u"urn:com.orvanco.scrivlet:page.math"));
    EXPECT_FALSE(rdf.isMathQuestion(u"page.math"));
    EXPECT_FALSE(rdf.isMathQuestion(nullptr));

    // URN optional: both forms give the same answer.
    EXPECT_EQ(Utf8(rdf.getPointsFromMasterGraph(urn, u"")), "2");
    EXPECT_EQ(Utf8(rdf.getPointsFromMasterGraph(u"page.choice", u"")), "2");
    // False asks the master graph. No kept copy has been made in this test, so the answers come
    // from the loaded file.
    const bool master = false;
    EXPECT_EQ(
        Utf8(rdf.getQuestionConfiguration(u"urn:com.orvanco.scrivlet:page.math", master)), "ResponseKQ2");
    EXPECT_EQ(Utf8(rdf.getQuestionConfiguration(u"page.math", master)), "ResponseKQ2");
    EXPECT_EQ(Utf8(rdf.getQuestionGradingOption(u"urn:com.orvanco.scrivlet:page.math")), "exact");
    EXPECT_EQ(Utf8(rdf.getQuestionGradingOption(u"page.math")), "exact");
    // page.choice is a known question but carries no grading option, which reads as empty text and
    // not as a default.
    EXPECT_EQ(Utf8(rdf.getQuestionGradingOption(u"page.choice")), "");

    // Length rule: short texts as they are, long URNs reduced, and a long
    // text that is no URN names no question.
    EXPECT_EQ(Utf8(rdf.getAnswerValueFromMasterGraph(u"page.selection", u"d")), "2 4");
    EXPECT_EQ(
        Utf8(rdf.getAnswerValueFromMasterGraph(u"urn:com.orvanco.scrivlet:page.selection", u"d")), "2 4");
    EXPECT_EQ(Utf8(rdf.getAnswerValueFromMasterGraph(LessonRdfFixture::LongPageUrn(), u"d")), "2");
    // The long bare id finds no question, so the default "d" comes back, while the URN form of the
    // same page gives the stored "2".
    EXPECT_EQ(Utf8(rdf.getAnswerValueFromMasterGraph(LessonRdfFixture::LongPageId(), u"d")), "d");
    EXPECT_EQ(rdf.getNumberOfAnswers(LessonRdfFixture::LongPageId()), 0);
    // A null page and a null default are both accepted and give empty text.
    EXPECT_EQ(Utf8(rdf.getAnswerValueFromMasterGraph(nullptr, nullptr)), "");
}

TEST_F(CScrivletRdfQueryTest, AnswersPointsAndDefaults)
{
    // One row holds a page, the default passed to both the answer and the points query, and the
    // three results expected for that pair.
    struct Case {
        const char16_t* page;
        const char16_t* defaultValue;
        std::string answer;
        std::string points;
        int answers;
    };
    // Several answers come back joined by one space, so page.selection reads "2 4" and counts two.
    // page.maximum has an answer but no points: its points are the default, "" or "3", while its
    // answer stays "5" either way.
    const std::vector<Case> cases = {
        { u"urn:com.orvanco.scrivlet:page.choice", u"", "b", "2", 1 },
        { u"urn:com.orvanco.scrivlet:page.selection", u"", "2 4", "1", 2 },
        { LessonRdfFixture::LongPageUrn(), u"", "2", "4", 1 },
        { u"urn:com.orvanco.scrivlet:page.maximum", u"", "5", "", 1 },
        { u"urn:com.orvanco.scrivlet:page.maximum", u"3", "5", "3", 1 },
        { u"urn:com.orvanco.scrivlet:page.text", u"", "Paris", "1", 1 },
        // No answer node: points "1" for an empty default, else the default.
        { u"urn:com.orvanco.scrivlet:page.math", u"", "", "1", 0 },
        { u"urn:com.orvanco.scrivlet:page.math", u"3", "3", "3", 1 },
        { u"urn:com.orvanco.scrivlet:page.none", u"", "", "1", 0 },
    };
    for (const Case& c : cases) {
        const std::string name = Utf8(c.page) + " / " + Utf8(c.defaultValue);
        EXPECT_EQ(Utf8(rdf.getAnswerValueFromMasterGraph(c.page, c.defaultValue)), c.answer) << name;
        EXPECT_EQ(Utf8(rdf.getPointsFromMasterGraph(c.page, c.defaultValue)), c.points) << name;
        // getNumberOfAnswers takes no default, so its count is compared on the rows with an empty
        // default. Each page in the table has one such row.
        if (Utf8(c.defaultValue).empty()) {
            EXPECT_EQ(rdf.getNumberOfAnswers(c.page), c.answers) << name;
        }
    }
    // page.math has no answer node and is reported as an opinion question, in URN form and as a
    // bare id. page.choice has a stored answer and is not.
    EXPECT_TRUE(rdf.isOpinionQuestion(u"urn:com.orvanco.scrivlet:page.math"));
    EXPECT_TRUE(rdf.isOpinionQuestion(u"page.math"));
    EXPECT_FALSE(rdf.isOpinionQuestion(u"page.choice"));

    // With false the text is a choice value to be looked up: "b" leads to the id of the choice
    // that stores it. With true the text itself becomes the one entry, so "x y" is not split at
    // its space, and empty text adds no entry.
    const Voxtal::StringList objects = rdf.fromChoiceValueToAnnotationList(u"b", false);
    ASSERT_EQ(*objects.Count, 1);
    EXPECT_EQ(Utf8(objects[0]), "annotation.B");
    const Voxtal::StringList given = rdf.fromChoiceValueToAnnotationList(u"x y", true);
    ASSERT_EQ(*given.Count, 1);
    EXPECT_EQ(Utf8(given[0]), "x y");
    EXPECT_EQ(*rdf.fromChoiceValueToAnnotationList(u"", true).Count, 0);
}

TEST_F(CScrivletRdfQueryTest, TitleAndQuestionPagesInMasterAndKeptCopy)
{
    EXPECT_TRUE(rdf.isTitlePage(CAtlString(L"page.title"), false));
    EXPECT_FALSE(rdf.isTitlePage(CAtlString(L"page.choice"), false));
    EXPECT_TRUE(rdf.isQuestionPage(CAtlString(L"page.choice"), false));
    EXPECT_FALSE(rdf.isQuestionPage(CAtlString(L"page.title"), false));
    // The master look-ups above used the ids as given. Had they gone through the id map, each
    // would have left an entry in it.
    EXPECT_TRUE(rdf.getPageResourceIdMap().empty());

    rdf.keepACopyOfThisRdf(Path("metadata.rdf"), false);
    // The old id comes first and the new id second. The map is keyed by the new id, so a kept-copy
    // question about page.here is asked as page.title.
    rdf.fillMapWithPageResourceId(CAtlString(L"page.title"), CAtlString(L"page.here"));
    EXPECT_TRUE(rdf.isTitlePage(CAtlString(L"page.here"), true));
    // With false the id is not translated, and the master graph has no page.here.
    EXPECT_FALSE(rdf.isTitlePage(CAtlString(L"page.here"), false));
    // An unmapped id asks about the empty id and is left in the map.
    EXPECT_FALSE(rdf.isTitlePage(CAtlString(L"page.unmapped"), true));
    // page.choice is a question page in the kept file, yet the answer is false: kept-copy
    // questions go through the map, and no old id was recorded for it.
    EXPECT_FALSE(rdf.isQuestionPage(CAtlString(L"page.choice"), true));
    ASSERT_EQ(rdf.getPageResourceIdMap().count(u"page.unmapped"), 1u);
    EXPECT_EQ(Utf8(rdf.getPageResourceIdMap().at(u"page.unmapped")), "");
    // isQuestionPage leaves an entry behind for an unmapped id just as isTitlePage does, so a
    // query on the kept copy can change the size of the map.
    EXPECT_EQ(rdf.getPageResourceIdMap().count(u"page.choice"), 1u);
}

TEST_F(CScrivletRdfQueryTest, ChoiceValueFromMasterGraph)
{
    // This snapshot is compared after the reads below, to show that reading, even with a proposal,
    // changes no statement.
    const std::vector<std::string> before = Statements(manager->GetRdfGraph());
    // No URN: nothing is read, written or put on the object.
    EXPECT_EQ(Utf8(rdf.getChoiceValueFromMasterGraph(u"annotation.A", choice, u"z")), "");
    EXPECT_TRUE(box->values.empty());

    // Stored value, nothing proposed: the stored value, no write.
    EXPECT_EQ(
        Utf8(rdf.getChoiceValueFromMasterGraph(u"urn:com.orvanco.scrivlet:annotation.A", choice, u"")), "a");
    // The value returned is also put on the choice object, so one call gives the caller the text
    // and updates the object.
    EXPECT_EQ(box->values, std::vector<std::string>({ "a" }));
    // No stored value: the proposal comes back but is not written.
    EXPECT_EQ(
        Utf8(rdf.getChoiceValueFromMasterGraph(u"urn:com.orvanco.scrivlet:annotation.E", choice, u"p")), "p");
    EXPECT_EQ(
        Utf8(rdf.getChoiceValueFromMasterGraph(u"urn:com.orvanco.scrivlet:choice.new", choice, u"")), "");
    // An empty result is put on the object as well: three calls, three values, the last one empty.
    // An old value on the object is thereby overwritten.
    EXPECT_EQ(box->values, std::vector<std::string>({ "a", "p", "" }));
    EXPECT_EQ(Statements(manager->GetRdfGraph()), before);
    EXPECT_FALSE(rdf.isDirty());

    // Stored value and a proposal: the proposal replaces it.
    CComPtr<IAnnotation4Base> none;
    // The object may be null: the graph is still written and the proposal returned, and just the
    // put is left out.
    EXPECT_EQ(
        Utf8(rdf.getChoiceValueFromMasterGraph(u"urn:com.orvanco.scrivlet:annotation.A", none, u"A")), "A");
    // ChoiceValue returns the text when exactly one literal is stored, so "A" here proves that the
    // old "a" is gone and not merely joined by a second value.
    EXPECT_EQ(ChoiceValue(u"annotation.A"), "A");
    EXPECT_TRUE(rdf.isDirty());
    // The count is still three because the last call was given no object.
    EXPECT_EQ(box->values.size(), 3u);
}

TEST_F(CScrivletRdfQueryTest, ChoiceValueFromKeptCopy)
{
    // Without a kept copy: the master graph, with the property put.
    CAtlString id(L"annotation.B");
    // This method takes the bare id, unlike getChoiceValueFromMasterGraph, which gives empty text
    // for an id without the URN prefix.
    EXPECT_EQ(Utf8(rdf.getChoiceValueFromKeepACopyGraph(id, choice)), "b");
    EXPECT_EQ(box->values, std::vector<std::string>({ "b" }));
    CAtlString fresh(L"choice.none");
    EXPECT_EQ(Utf8(rdf.getChoiceValueFromKeepACopyGraph(fresh, choice)), "");
    EXPECT_EQ(box->values, std::vector<std::string>({ "b", "" }));

    // With one: only the kept copy is read, and the object is left alone.
    ASSERT_TRUE(LessonRdfFixture::WriteFile(dir.filePath("kept.rdf"),
        "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
        " xmlns:voxtal=\"http://orvan.example/2008/voxtal/\">"
        "<rdf:Description rdf:about=\"urn:com.orvanco.scrivlet:choice.old\">"
        "<voxtal:choicevalue>old value</voxtal:choicevalue></rdf:Description></rdf:RDF>"));
    // False makes the file the whole kept copy. It holds a single choice that the master graph
    // does not have, so the two sources cannot be mistaken for each other.
    rdf.keepACopyOfThisRdf(Path("kept.rdf"), false);
    CAtlString old(L"choice.old");
    EXPECT_EQ(Utf8(rdf.getChoiceValueFromKeepACopyGraph(old, choice)), "old value");
    // annotation.B has "b" in the master graph but nothing in the kept copy. The empty answer
    // shows that a kept copy, once present, is not backed up by the master.
    EXPECT_EQ(Utf8(rdf.getChoiceValueFromKeepACopyGraph(id, choice)), "");
    // The count is unchanged from the two earlier master reads, so neither kept-copy read put a
    // value.
    EXPECT_EQ(box->values.size(), 2u);
    EXPECT_FALSE(rdf.isDirty());
}

TEST_F(CScrivletRdfQueryTest, UpdateChoiceValueSetsDirtyOnlyWhenItWrites)
{
    // Pairs a reference with the flag before and after the call, so that both setting the flag and
    // leaving it alone can be checked.
    struct Case {
        const char16_t* reference;
        bool dirtyBefore;
        bool dirtyAfter;
    };
    // The reference may be a URN or a bare id: annotation.B is found without its prefix. A choice
    // with no stored value gains none, and a null reference is accepted.
    const std::vector<Case> cases = {
        // Nothing stored to replace: an earlier change stays marked.
        { u"urn:com.orvanco.scrivlet:annotation.E", true, true },
        { u"urn:com.orvanco.scrivlet:annotation.E", false, false },
        { u"choice.none", true, true },
        { nullptr, true, true },
        { u"urn:com.orvanco.scrivlet:annotation.A", false, true },
        { u"annotation.B", false, true },
    };
    // The rows share one keeper, so the flag is set or cleared anew for each, while values written
    // by one row stay in the graph for the checks after the loop.
    for (const Case& c : cases) {
        if (c.dirtyBefore)
            rdf.setDirty();
        else
            rdf.clearDirty();
        const char16_t* value = u"v";
        // The result is true for a null reference and for a choice with nothing to replace, so it
        // does not tell whether a value was written. The dirty flag does.
        EXPECT_TRUE(rdf.updateChoiceValue(c.reference, value));
        EXPECT_EQ(rdf.isDirty(), c.dirtyAfter) << Utf8(c.reference);
    }
    EXPECT_EQ(ChoiceValue(u"annotation.A"), "v");
    EXPECT_EQ(ChoiceValue(u"annotation.B"), "v");
    EXPECT_EQ(ChoiceValue(u"annotation.E"), "<0 values>");
}

TEST_F(CScrivletRdfQueryTest, HostileTextSurvivesSaveAndLoad)
{
    // The list mixes text that XML, query syntax and escape handling each treat specially. The
    // carriage return is a subtle one: an XML parser turns a raw CR LF into a single LF, so it
    // comes back unchanged only if it was written as a character reference.
    const std::vector<std::u16string> values = {
        u"say \"yes\" or 'no'",
        u"back\\slash \\\" \\u0041",
        u"two\nlines\r\n",
        u"<b>bold</b> & &amp; ]]> <!-- x -->",
        u"} { ?x } . <urn:x> <urn:y> \"z\" .",
        u"#hash # _:b0",
        u"\u00e9\u00df \u4e2d \U0001F600",
    };
    for (const std::u16string& value : values) {
        const char16_t* text = value.c_str();
        // Cleared in each round, since the flag set for the previous value would otherwise satisfy
        // the check below.
        rdf.clearDirty();
        rdf.updateChoiceValue(u"urn:com.orvanco.scrivlet:annotation.A", text);
        EXPECT_TRUE(rdf.isDirty());
        ASSERT_EQ(rdf.serializeRdfToFile(Path("saved.rdf")), 1);

        // A separate manager and keeper do the reading, so the value can come from nowhere but the
        // saved file.
        CScrivletNotifier otherNotifier;
        boost::shared_ptr<IAssessmentManager> otherManager
            = AssessmentManagerFactory::createAssessmentManager();
        CScrivletRdf other(&otherNotifier, otherManager);
        other.loadGraphFromFile(Path("saved.rdf"));
        CComPtr<IAnnotation4Base> none;
        // The proposal is empty, which makes this a pure read; a non-empty one would replace the
        // stored value.
        EXPECT_EQ(
            Utf8(other.getChoiceValueFromMasterGraph(u"urn:com.orvanco.scrivlet:annotation.A", none, u"")),
            Utf8(text));
        // Nothing the value says became a statement of its own.
        EXPECT_EQ(Statements(otherManager->GetRdfGraph()).size(), Statements(manager->GetRdfGraph()).size());
        // An unrelated question is still found, so the text has not damaged the rest of the file.
        EXPECT_TRUE(other.isQuestionPage(CAtlString(L"page.choice"), false));
    }
}

TEST_F(CScrivletRdfQueryTest, HostileReferencesAskWithoutEffect)
{
    const std::vector<std::string> before = Statements(manager->GetRdfGraph());
    // These hold characters that would end a URI or a string in a query, a prefix with no id after
    // it, an id with a space, and a known id with a trailing line break, which is not trimmed to
    // match page.choice.
    const std::vector<const char16_t*> references = {
        u"urn:com.orvanco.scrivlet:x> <urn:y> \"z\" .",
        u"urn:com.orvanco.scrivlet:\" } ; DELETE { ?s ?p ?o } #",
        u"urn:com.orvanco.scrivlet:",
        u"urn:com.orvanco.scrivlet:a b",
        u"page.choice\n",
    };
    for (const char16_t* reference : references) {
        EXPECT_EQ(Utf8(rdf.getQuestionFormat(reference)), "") << Utf8(reference);
        // rfind with position 0 tests for a leading "urn:". References in that form have no stored
        // value and return the proposal "p"; the bare one is not looked up and returns empty text.
        EXPECT_EQ(Utf8(rdf.getChoiceValueFromMasterGraph(reference, choice, u"p")),
            LessonRdfFixture::Utf8(reference).rfind("urn:", 0) == 0 ? "p" : "")
            << Utf8(reference);
        // The reference is passed as the value too. Since nothing is stored under it, there is
        // nothing to replace and no statement is written.
        rdf.updateChoiceValue(reference, reference);
        EXPECT_FALSE(
            rdf.isQuestionPage(CAtlString(QString::fromUtf16(reference).toStdWString().c_str()), false));
    }
    EXPECT_EQ(Statements(manager->GetRdfGraph()), before);
    EXPECT_FALSE(rdf.isDirty());
}

TEST_F(CScrivletRdfQueryTest, GermanDesktopReadsAndWritesTheSame)
{
    // Taken before the locale changes, so the comparison below is against text produced under the
    // ordinary one.
    const std::vector<std::string> statements = Statements(manager->GetRdfGraph());
    // The two ways are tried one after the other on the same keeper. GTEST_SKIP leaves the whole
    // test, so an unavailable locale in the first round also ends the second.
    for (GermanProcessLocale::Way way :
        { GermanProcessLocale::CppGlobal, GermanProcessLocale::LcAllVariable }) {
        GermanProcessLocale german(way);
        if (!german.available())
            GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        ASSERT_EQ(rdf.serializeRdfToFile(Path("german.rdf")), 1);
        CScrivletNotifier otherNotifier;
        boost::shared_ptr<IAssessmentManager> otherManager
            = AssessmentManagerFactory::createAssessmentManager();
        CScrivletRdf other(&otherNotifier, otherManager);
        other.loadGraphFromFile(Path("german.rdf"));
        EXPECT_EQ(Statements(otherManager->GetRdfGraph()), statements);
        EXPECT_EQ(Utf8(other.getAnswerValueFromMasterGraph(LessonRdfFixture::LongPageUrn(), u"")), "2");
        EXPECT_EQ(other.getNumberOfAnswers(u"urn:com.orvanco.scrivlet:page.selection"), 2);
        Voxtal::StringList list;
        // Sorting by case-folded code points gives a (0x61), B as b (0x62), then U+00E4. German
        // collation would place the last one next to a, ahead of B.
        EXPECT_EQ(other.splitString(u"\u00e4 B a", list, u" "), 3);
        EXPECT_EQ(Utf8(list[0]), "a");
        // Case folded code points, whatever the locale collates.
        EXPECT_EQ(Utf8(list[1]), "B");
        EXPECT_EQ(Utf8(list[2]), "\u00e4");
        std::vector<int> out(3, -1);
        // The prefix decides the base, so 010 is octal 8 and 0x10 is 16. Three slots for three
        // numbers leave no -1 behind.
        getCorrectChoice(CAtlString(L"1 010 0x10"), out.data(), 3);
        EXPECT_EQ(out, std::vector<int>({ 1, 8, 16 }));
    }
}

// Checks the parsing rules of getCorrectChoice and that slots beyond the parsed numbers keep their
// old content.
TEST(CScrivletRdfCorrectChoiceTest, NumbersIntoTheCallersArray)
{
    struct Case {
        const wchar_t* text;
        std::vector<int> stored;
    };
    // Each single space ends a piece and each piece takes a slot, so empty text stores one 0, "2
    // 5" stores 2, 0, 5 and a trailing space adds a 0. Text that is no number, like x, stores 0 as
    // well.
    const std::vector<Case> cases = {
        { L"", { 0 } },
        { L"2", { 2 } },
        { L"1 3", { 1, 3 } },
        { L"2  5", { 2, 0, 5 } },
        { L"0x1F 010 -3 x", { 31, 8, -3, 0 } },
        { L"4 ", { 4, 0 } },
    };
    const int sentinel = -12345;
    for (const Case& c : cases) {
        std::vector<int> out(10, sentinel);
        getCorrectChoice(CAtlString(c.text), out.data(), 10);
        std::vector<int> expected = c.stored;
        // Pads the expected numbers with the sentinel up to ten slots, so the comparison also
        // fails if a slot past the last number was written.
        expected.resize(10, sentinel);
        EXPECT_EQ(out, expected) << QString::fromWCharArray(c.text).toStdString();
    }
}

TEST(CScrivletRdfCorrectChoiceTest, StopsAtTheCapacity)
{
    // Exactly ten ints on the heap, so a write past them is caught by
    // AddressSanitizer.
    std::unique_ptr<int[]> ten(new int[10]);
    getCorrectChoice(CAtlString(L"1 2 3 4 5 6 7 8 9 10 11 12"), ten.get(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ten[i], i + 1);
    // Room for twelve, capacity ten: the last two stay untouched.
    std::vector<int> twelve(12, -1);
    getCorrectChoice(CAtlString(L"1 2 3 4 5 6 7 8 9 10 11 12"), twelve.data(), 10);
    EXPECT_EQ(twelve, std::vector<int>({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1 }));

    std::unique_ptr<int[]> one(new int[1]);
    one[0] = 7;
    // With one slot, the first number is stored and the second dropped.
    getCorrectChoice(CAtlString(L"5 6"), one.get(), 1);
    EXPECT_EQ(one[0], 5);
    // Capacity zero writes nothing even though the pointer is valid, and a null array is ignored
    // even though the capacity is ten. The 5 from the call before must still be there.
    getCorrectChoice(CAtlString(L"9"), one.get(), 0);
    getCorrectChoice(CAtlString(L"9"), nullptr, 10);
    EXPECT_EQ(one[0], 5);
}

} // namespace
