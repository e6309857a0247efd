/*
 * Checks how title page settings are stored as RDF statements and read back, and how an assessment
 * takes them over. AssessmentRdf holds several graphs (main, temporary, serialize and kept copy),
 * and the call and its flags decide which of them is used. The tests fill graphs directly or
 * through the controller and then search them for statements. Update calls replace an earlier
 * statement, while adding a title page leaves old ones in place. Setting values outside the known
 * ones are refused without a change.
 */
#include "Assessment/TitlePageDataController.h"

#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/AssessmentXml.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Globals.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/RDFNode.h"
#include "Voxtal/RDFTriple.h"
#include "Voxtal/StringList.h"
#include "Voxtal/XPathVariables.h"

#include <gtest/gtest.h>
#include <string>

using Voxtal::RDF;
using Voxtal::StringBuffer;
using Voxtal::StringList;
using Types = Voxtal::RDF::Node::Types;
using GraphPtr = AssessmentRdf::GraphPtr;

namespace {

std::u16string T(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

// The identifier P0 is stored under this URI. Searches in a graph need the full form, while most
// controller calls here pass the short one.
const char16_t* const Page = u"urn:com.orvanco.scrivlet:P0";
const char16_t* const RdfType = u"http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

GraphPtr NewGraph()
{
    return GraphPtr(new RDF::Graph);
}

// Object texts of a subject and predicate, in the graph's order.
std::vector<std::u16string> Objects(const GraphPtr& graph, const char16_t* subject, const char16_t* predicate)
{
    RDF::Graph::TripleList found;
    // With a null object text, the Literal beside it does not narrow the search:
    // ReadsDefaultsAndMissingGraphs finds a URI object with the same arguments.
    graph->FindTriples(found, subject, Types::Uri, predicate, nullptr, Types::Literal, nullptr);
    std::vector<std::u16string> out;
    for (const auto& t : found)
        out.push_back(T(*(*t->ObjectNode)->Text));
    return out;
}

// Returns the number of matches that FindTriples reports. A null subject leaves the subject open,
// so statements of different subjects are counted together.
int Count(const GraphPtr& graph, const char16_t* subject = nullptr)
{
    RDF::Graph::TripleList found;
    return graph->FindTriples(found, subject, Types::Uri, nullptr, nullptr, Types::Literal, nullptr);
}

// Writes past the controller, to set up states such as two feedback values on one page.
void AddLiteral(const GraphPtr& graph, const char16_t* s, const char16_t* p, const char16_t* o)
{
    RDF::Graph::TripleList list { boost::shared_ptr<RDF::Triple>(
        new RDF::Triple(s, p, o, Types::Literal, nullptr)) };
    graph->Add(list);
}

class TitlePageDataControllerTest : public ::testing::Test {
protected:
    // Runs after the members are built, so main and temp exist although they are declared further
    // down. The serialize and kept-copy graphs stay unset until a test sets them.
    void SetUp() override
    {
        rdf->setGraph(main);
        rdf->setTempGraph(temp);
    }

    // toSerialize goes before toTemp; with neither flag the statements go to main. The page is P0
    // in each call.
    bool AddTitlePage(const char16_t* title, bool toTemp = false, bool toSerialize = false)
    {
        return controller.addTitlePage(u"P0", title, u"Maths", u"Fractions", u"Quiz", FB_NEVER.get(),
            DC_SHOW.get(), CAFB_SHOW.get(), u"true", false, toTemp, toSerialize);
    }

    Voxtal::Globals globals;
    GraphPtr main = NewGraph();
    GraphPtr temp = NewGraph();
    boost::shared_ptr<AssessmentXml> xml { new AssessmentXml };
    boost::shared_ptr<AssessmentRdf> rdf { new AssessmentRdf };
    TitlePageDataController controller { xml, rdf };
};

} // namespace

TEST_F(TitlePageDataControllerTest, ReadsDefaultsAndMissingGraphs)
{
    // The graph is there but holds no title, so the caller's default comes back.
    EXPECT_EQ(T(controller.getAssessmentTitle(u"P0", u"dflt", false)), u"dflt");
    // No graph: the empty text, not the default.
    EXPECT_EQ(T(controller.getAssessmentTitle(u"P0", u"dflt", true)), u"");
    EXPECT_FALSE(controller.isTitlePage(u"P0", true));

    // An empty text is a value of its own: it is stored and read back as "", not replaced by the
    // default.
    ASSERT_TRUE(controller.updateAssessmentTopic(u"P0", u""));
    EXPECT_EQ(T(controller.getAssessmentTopic(u"P0", u"dflt", false)), u"");

    ASSERT_TRUE(AddTitlePage(u"Week 1"));
    // Ten statements beside the empty topic.
    EXPECT_EQ(Count(main, Page), 11);
    // addTitlePage stores no time limit, so the default is returned.
    EXPECT_EQ(T(controller.getAssessmentTimeLimit(u"P0", u"none", false)), u"none");
    // The title can be read by the full URI as well as by P0, whereas isTitlePage below accepts
    // only the short identifier.
    EXPECT_EQ(T(controller.getAssessmentTitle(u"urn:com.orvanco.scrivlet:P0", u"", false)), u"Week 1");
    EXPECT_EQ(T(controller.getAssessmentDisplayCorrect(u"P0", u"", false)), T(DC_SHOW));
    EXPECT_EQ(T(controller.getRememberNames(u"P0", u"", false)), u"true");
    EXPECT_TRUE(controller.isTitlePage(u"P0", false));
    EXPECT_FALSE(controller.isTitlePage(u"urn:com.orvanco.scrivlet:P0", false));
    EXPECT_FALSE(controller.isTitlePage(u"P1", false));
    // The class statement has a URI object.
    RDF::Graph::TripleList type;
    main->FindTriples(type, Page, Types::Uri, RdfType, nullptr, Types::Literal, nullptr);
    ASSERT_EQ(type.size(), 1u);
    EXPECT_EQ(*(*type.front()->ObjectNode)->Type, Types::Uri);
    EXPECT_EQ(T(*(*type.front()->ObjectNode)->Text), u"http://orvan.example/2008/scrivlet/Page");

    // Adding again removes nothing.
    ASSERT_TRUE(AddTitlePage(u"Week 2"));
    EXPECT_EQ(Objects(main, Page, RDF_PREDICATE_ASSESSMENTTITLE).size(), 2u);

    rdf->setGraph(GraphPtr());
    EXPECT_EQ(T(controller.getAssessmentTitle(u"P0", u"dflt", false)), u"");
    EXPECT_FALSE(controller.updateAssessmentTitle(u"P0", u"x"));
    // The values passed here are valid ones, so the refusal comes from the missing graph.
    EXPECT_FALSE(controller.updateAssessmentDisplayCorrectAnswer(u"P0", DC_SHOW.get()));
    EXPECT_FALSE(controller.updateAssessmentFeedback(u"P0", FB_NEVER.get()));
    EXPECT_FALSE(AddTitlePage(u"x"));
    EXPECT_FALSE(controller.addAssessment(u"assessment.A", u"P0"));
}

TEST_F(TitlePageDataControllerTest, GraphChoiceOfAddTitlePage)
{
    GraphPtr serialize = NewGraph();
    rdf->setSerializeGraph(serialize);
    // With both flags set only the serialize graph is written.
    ASSERT_TRUE(AddTitlePage(u"t", true, true));
    EXPECT_EQ(Count(serialize), 10);
    EXPECT_EQ(Count(temp), 0);
    EXPECT_EQ(Count(main), 0);
    ASSERT_TRUE(AddTitlePage(u"t", true, false));
    EXPECT_EQ(Count(temp), 10);
    EXPECT_EQ(Count(main), 0);
    // Once the serialize graph is gone the call returns false, even though main and temp are still
    // set.
    rdf->resetSerializeGraph();
    EXPECT_FALSE(AddTitlePage(u"t", false, true));
}

// Values are matched exactly: the bare fragment #never, an upper-case spelling and the empty text
// are refused, and so is a page called null. An accepted value replaces both old statements; a
// refused one leaves both as they were.
TEST_F(TitlePageDataControllerTest, FeedbackValues)
{
    // Kept in a variable because cases holds bare pointers; a temporary would be gone before the
    // loop reads it.
    const StringBuffer upper = StringBuffer(FB_NEVER.get()).toUpper();
    struct Case {
        const char16_t* page;
        const char16_t* value;
        bool accepted;
    } cases[] = {
        { u"P0", FB_NEVER, true },
        { u"P0", FB_NEVERANDNOSAVE, true },
        { u"P0", u"#never", false },
        { u"P0", upper, false },
        { u"P0", u"", false },
        { u"null", FB_NEVER, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << StringBuffer(c.value).length());
        // rdf keeps its own pointer, so a new main has to be set again before the controller sees
        // it.
        main = NewGraph();
        rdf->setGraph(main);
        AddLiteral(main, Page, RDF_PREDICATE_ASSESSMENTFEEDBACK, FB_AFTERSTUDENT);
        AddLiteral(main, Page, RDF_PREDICATE_ASSESSMENTFEEDBACK, FB_AFTERRESPONSE);
        EXPECT_EQ(controller.updateAssessmentFeedback(c.page, c.value), c.accepted);
        const auto expected = c.accepted
            ? std::vector<std::u16string> { T(c.value) }
            : std::vector<std::u16string> { T(FB_AFTERSTUDENT), T(FB_AFTERRESPONSE) };
        // Both sides are sorted so that the check does not depend on the order in which the graph
        // returns statements.
        auto stored = Objects(main, Page, RDF_PREDICATE_ASSESSMENTFEEDBACK);
        std::sort(stored.begin(), stored.end());
        auto sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(stored, sorted);
        // Feedback goes to the main graph alone, unlike the two settings in the next test.
        EXPECT_EQ(Count(temp), 0);
    }
}

TEST_F(TitlePageDataControllerTest, SettingsWriteTheTemporaryGraphToo)
{
    // Null, a bare fragment and a value that belongs to another setting are refused before either
    // graph is touched.
    EXPECT_FALSE(controller.updateAssessmentAverageFeedback(u"P0", nullptr));
    EXPECT_FALSE(controller.updateAssessmentAverageFeedback(u"P0", u"#show"));
    EXPECT_FALSE(controller.updateAssessmentDisplayCorrectAnswer(u"P0", CAFB_SHOW.get()));
    EXPECT_EQ(Count(main) + Count(temp), 0);

    // The second call replaces the statement of the first, so each graph ends with one and not
    // two.
    ASSERT_TRUE(controller.updateAssessmentAverageFeedback(u"P0", CAFB_SHOW));
    ASSERT_TRUE(controller.updateAssessmentAverageFeedback(u"P0", CAFB_SHOW));
    EXPECT_EQ(Objects(main, Page, RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE),
        std::vector<std::u16string> { T(CAFB_SHOW) });
    EXPECT_EQ(Objects(temp, Page, RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE),
        std::vector<std::u16string> { T(CAFB_SHOW) });

    // Two statements: only the first found goes.
    AddLiteral(main, Page, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT, u"a");
    AddLiteral(main, Page, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT, u"b");
    // Of a and b one is removed and the new value is added: 2 - 1 + 1 = 2.
    // updateAssessmentFeedback, by contrast, clears both old values.
    ASSERT_TRUE(controller.updateAssessmentDisplayCorrectAnswer(u"P0", DC_NEVER.get()));
    EXPECT_EQ(Objects(main, Page, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT).size(), 2u);
    EXPECT_EQ(Objects(temp, Page, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT),
        std::vector<std::u16string> { T(DC_NEVER) });

    // Plain updates leave the temporary graph alone.
    const int before = Count(temp);
    ASSERT_TRUE(controller.updateAssessmentTitle(u"P0", u"t"));
    ASSERT_TRUE(controller.updateAssessmentTitle(u"P0", u"u"));
    EXPECT_EQ(Objects(main, Page, RDF_PREDICATE_ASSESSMENTTITLE), std::vector<std::u16string> { u"u" });
    EXPECT_EQ(Count(temp), before);

    // The temporary graph is optional for this update: without it the call still succeeds.
    rdf->setTempGraph(GraphPtr());
    EXPECT_TRUE(controller.updateAssessmentAverageFeedback(u"P0", CAFB_NEVER));
}

TEST_F(TitlePageDataControllerTest, AddingAndReplacingAssessments)
{
    // A title page without title or settings: the settings take defaults.
    AddLiteral(main, Page, RDF_PREDICATE_ASSESSMENTTOPIC, u"Topic");
    ASSERT_TRUE(controller.addAssessment(u"assessment.A", u"P0"));
    // Assessments have a urn prefix of their own, which keeps their statements apart from those of
    // the page.
    const char16_t* const a = u"urn:com.orvanco.voxtal:assessment.A";
    for (const GraphPtr& graph : { main, temp }) {
        // A missing title gets no default and is not written as an empty text either.
        EXPECT_TRUE(Objects(graph, a, RDF_PREDICATE_ASSESSMENTTITLE).empty());
        EXPECT_EQ(Objects(graph, a, RDF_PREDICATE_ASSESSMENTFEEDBACK),
            std::vector<std::u16string> { T(FB_AFTERASSESSMENT) });
        EXPECT_EQ(Objects(graph, a, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT),
            std::vector<std::u16string> { T(DC_NEVER) });
        EXPECT_EQ(Objects(graph, a, RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE),
            std::vector<std::u16string> { T(CAFB_NEVER) });
        EXPECT_EQ(Objects(graph, a, RDF_PREDICATE_ASSESSMENTTOPIC), std::vector<std::u16string> { u"Topic" });
        EXPECT_EQ(Objects(graph, a, RDF_PREDICATE_ASSESSMENTROLE),
            std::vector<std::u16string> { T(AR_ASSESSMENT) });
        // Five statements are checked by value above; the total of six takes in one more and rules
        // out any further ones.
        EXPECT_EQ(Count(graph, a), 6);
    }
    // A second assessment replaces the first; the page keeps its statements.
    ASSERT_TRUE(controller.addAssessment(u"assessment.B", u"P0"));
    EXPECT_EQ(Count(main, a), 0);
    EXPECT_EQ(Count(temp, a), 0);
    EXPECT_EQ(Count(main, u"urn:com.orvanco.voxtal:assessment.B"), 6);
    EXPECT_EQ(Count(main, Page), 1);

    // getOnlyAssessmentTriples keeps order.
    RDF::Graph::TripleList list;
    // The filter changes the list it is given, and an empty list has to pass through it.
    EXPECT_NO_FATAL_FAILURE(TitlePageDataController::getOnlyAssessmentTriples(list));
    EXPECT_TRUE(list.empty());
    // The page stands between two assessments, so dropping it must move assessment.2 up to index
    // 1.
    for (const char16_t* s :
        { u"urn:com.orvanco.voxtal:assessment.1", Page, u"urn:com.orvanco.voxtal:assessment.2" })
        list.emplace_back(new RDF::Triple(s, u"urn:p", u"o", Types::Literal, nullptr));
    TitlePageDataController::getOnlyAssessmentTriples(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(T(*(*list[1]->SubjectNode)->Text), u"urn:com.orvanco.voxtal:assessment.2");
}

TEST_F(TitlePageDataControllerTest, ReplacingAssessmentsOfAKeptCopy)
{
    StringList oldIds, newIds;
    // No kept-copy graph is set yet, so no identifier is added.
    controller.replaceAssessment(oldIds, newIds);
    EXPECT_EQ(*oldIds.Count, 0);

    GraphPtr kept = NewGraph();
    rdf->setKeepACopyGraph(kept);
    // Two feedback statements on K1 show that an assessment is listed once, however many of them
    // it has.
    const char16_t* const twice = u"urn:com.orvanco.voxtal:assessment.K1";
    AddLiteral(kept, twice, RDF_PREDICATE_ASSESSMENTFEEDBACK, FB_NEVER);
    AddLiteral(kept, twice, RDF_PREDICATE_ASSESSMENTFEEDBACK, FB_AFTERSTUDENT);
    AddLiteral(kept, twice, RDF_PREDICATE_ASSESSMENTTITLE, u"Kept");
    RDF::Graph::TripleList type { boost::shared_ptr<RDF::Triple>(new RDF::Triple(
        twice, RdfType, u"http://orvan.example/2008/voxtal/Assessment", Types::Uri, nullptr)) };
    kept->Add(type);
    // Neither of these two subjects is copied: one has a further dot in its identifier, the other
    // is a page.
    AddLiteral(kept, u"urn:com.orvanco.voxtal:assessment.x.y", RDF_PREDICATE_ASSESSMENTFEEDBACK, FB_NEVER);
    AddLiteral(kept, Page, RDF_PREDICATE_ASSESSMENTFEEDBACK, FB_NEVER);
    const int keptBefore = Count(kept);

    // Entries already in the lists have to stay, so the new ones start at index 1. The lists grow
    // in step: newIds[1] names the copy of oldIds[1].
    oldIds.Add(u"earlier");
    newIds.Add(u"earlier");
    controller.replaceAssessment(oldIds, newIds);
    ASSERT_EQ(*oldIds.Count, 2);
    ASSERT_EQ(*newIds.Count, 2);
    EXPECT_EQ(T(oldIds[1]), u"assessment.K1");
    const StringBuffer copy = StringBuffer(u"urn:com.orvanco.voxtal:") + StringBuffer(newIds[1]);
    EXPECT_EQ(StringBuffer(newIds[1]).indexOf(u"assessment."), 0);
    // K1 has four statements: two feedback values, the title and the type. The same number for the
    // whole graph shows that nothing else came along.
    EXPECT_EQ(Count(main), 4);
    EXPECT_EQ(Count(main, copy), 4);
    EXPECT_EQ(Objects(main, copy, RDF_PREDICATE_ASSESSMENTTITLE), std::vector<std::u16string> { u"Kept" });
    RDF::Graph::TripleList copiedType;
    main->FindTriples(copiedType, copy, Types::Uri, RdfType, nullptr, Types::Literal, nullptr);
    ASSERT_EQ(copiedType.size(), 1u);
    // The copy is written with a literal object, although the type statement in kept has a URI
    // object.
    EXPECT_EQ(*(*copiedType.front()->ObjectNode)->Type, Types::Literal);
    EXPECT_EQ(Count(kept), keptBefore);
}

TEST_F(TitlePageDataControllerTest, TitleSurvivesRdfXmlRoundTrip)
{
    // Quotes, a backslash, markup characters, a line break and a letter outside ASCII: escaping,
    // whitespace handling or encoding could each damage the title on the way.
    const char16_t* const title = u"Say \"hi\" \\ 1 < 2 & 3\nnext line é";
    ASSERT_TRUE(AddTitlePage(title));
    const StringBuffer text
        = main->Serialize(RDF::Graph::SerializationFormats::RdfXml, Voxtal::XPathVariables::Empty);
    ASSERT_FALSE(text.isEmpty());
    GraphPtr parsed = NewGraph();
    // This Add parses a document, and it is given UTF-8 bytes, hence the conversion from the
    // UTF-16 text.
    ASSERT_TRUE(parsed->Add(Voxtal::UTF16to8(text)));
    // From here the controller reads the parsed graph, so the checks cannot be met by what is
    // still in main.
    rdf->setGraph(parsed);
    EXPECT_EQ(T(controller.getAssessmentTitle(u"P0", u"", false)), T(title));
    EXPECT_TRUE(controller.isTitlePage(u"P0", false));
}
