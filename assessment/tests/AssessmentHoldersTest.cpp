/*
 * Checks that the two holder classes start out empty, keep the pointers put into them apart, and
 * can be shared by more than one data controller. Controllers are given the same shared pointers
 * as the test, so a graph or gradebook set through a holder is visible to them without any further
 * call. Graphs and XML documents are built in memory, so no test here touches the disk.
 */
#include "Assessment/AssessmentDataController.h"
#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentXml.h"
#include "Assessment/IDataController.h"

#include "Voxtal/Globals.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/XmlSchema.h"

#include <gtest/gtest.h>

#include <boost/weak_ptr.hpp>
#include <type_traits>

using Voxtal::RDF;
using GraphPtr = AssessmentRdf::GraphPtr;

namespace {

// Allocates on each call, so two results are never equal as pointers. The slot test depends on
// that.
GraphPtr NewGraph()
{
    return GraphPtr(new RDF::Graph);
}

} // namespace

TEST(AssessmentHoldersTest, NewHoldersHoldNothing)
{
    const AssessmentRdf rdf;
    EXPECT_FALSE(rdf.getGraph());
    EXPECT_FALSE(rdf.getTempGraph());
    EXPECT_FALSE(rdf.getClipboardGraph());
    EXPECT_FALSE(rdf.getKeepACopyGraph());
    EXPECT_FALSE(rdf.getSerializeGraph());

    AssessmentXml xml;
    EXPECT_FALSE(xml.getXmlDocument());
    EXPECT_FALSE(xml.getMultiAssessmentXmlDocument());
    EXPECT_FALSE(xml.getKeepACopyOfThisXmlDocument());
    EXPECT_FALSE(xml.getElementsDocument());
    EXPECT_EQ(xml.getAssessmentElement(), nullptr);
    EXPECT_EQ(xml.getSubmissionsElement(), nullptr);
    EXPECT_EQ(xml.getQuestionsElement(), nullptr);
    EXPECT_EQ(xml.getPresentationsElement(), nullptr);
    EXPECT_TRUE(xml.GetSubmissionsMap().IsEmpty());

    // The interface is abstract and is deleted through its pointer.
    EXPECT_TRUE(std::is_abstract_v<IDataController>);
    EXPECT_TRUE(std::has_virtual_destructor_v<IDataController>);
}

TEST(AssessmentHoldersTest, EachGraphHasItsOwnSlot)
{
    // Declared before the holder and the graphs, so it is destroyed after them.
    Voxtal::Globals globals;
    AssessmentRdf rdf;
    // Five different pointers, so a setter or getter that used another slot shows up as a
    // mismatch.
    const GraphPtr graphs[5] = { NewGraph(), NewGraph(), NewGraph(), NewGraph(), NewGraph() };
    rdf.setGraph(graphs[0]);
    rdf.setTempGraph(graphs[1]);
    rdf.setClipboardGraph(graphs[2]);
    rdf.setKeepACopyGraph(graphs[3]);
    rdf.setSerializeGraph(graphs[4]);
    // Read back only after all five are set, which also catches a later setter overwriting an
    // earlier slot.
    EXPECT_EQ(rdf.getGraph(), graphs[0]);
    EXPECT_EQ(rdf.getTempGraph(), graphs[1]);
    EXPECT_EQ(rdf.getClipboardGraph(), graphs[2]);
    EXPECT_EQ(rdf.getKeepACopyGraph(), graphs[3]);
    EXPECT_EQ(rdf.getSerializeGraph(), graphs[4]);

    // Clearing this slot must leave the other four pointing at the same graphs as before.
    rdf.resetSerializeGraph();
    EXPECT_FALSE(rdf.getSerializeGraph());
    EXPECT_EQ(rdf.getGraph(), graphs[0]);
    EXPECT_EQ(rdf.getTempGraph(), graphs[1]);
    EXPECT_EQ(rdf.getClipboardGraph(), graphs[2]);
    EXPECT_EQ(rdf.getKeepACopyGraph(), graphs[3]);
}

TEST(AssessmentHoldersTest, SubControllersShareTheHolders)
{
    Voxtal::Globals globals;
    boost::shared_ptr<AssessmentXml> xml(new AssessmentXml);
    boost::shared_ptr<AssessmentRdf> rdf(new AssessmentRdf);
    AssessmentDataController first(xml, rdf);
    AssessmentDataController second(xml, rdf);

    // A graph set through the holder after both were made is seen by both.
    const GraphPtr graph = NewGraph();
    RDF::Graph::TripleList triples;
    // The subject is a full URN, while the title lookup below passes only "A". The title is found
    // only if the controller maps the short identifier to this URN.
    triples.emplace_back(new RDF::Triple(u"urn:com.orvanco.voxtal:A",
        u"http://purl.org/dc/elements/1.1/title", u"Shared", RDF::Node::Types::Literal, nullptr));
    graph->Add(triples);
    rdf->setGraph(graph);
    EXPECT_FALSE(second.isEmpty());
    EXPECT_EQ(Voxtal::StringBuffer(u"Shared"), second.getAssessmentTitle(u"A", false));

    // And a gradebook merged through one is looked up through the other.
    xml->setMultiAssessmentXmlDocument(
        Voxtal::XmlSchema::NewDoc(u"<voxtal:gradebook xmlns:voxtal='http://orvan.example/2008/voxtal/'>"
                                  u"<voxtal:assessment xml:id='A'/></voxtal:gradebook>"));
    EXPECT_EQ(*second.getAssessmentGuids().Count, 1);

    // The holders live as long as a controller holds them.
    const boost::weak_ptr<AssessmentXml> watch(xml);
    xml.reset();
    EXPECT_FALSE(watch.expired());

    // Map entries are documents keyed by the submissions identifier.
    AssessmentXml holder;
    holder.GetSubmissionsMap().SetAt(CAtlString(L"submissions.A"), Voxtal::XmlSchema::NewDoc(u"<s/>"));
    AssessmentXml::DocumentPtr found;
    // Lookup reports through its result whether the key exists and hands the value back through
    // the second argument. Both are checked, because an entry could exist and still hold an empty
    // pointer.
    EXPECT_TRUE(holder.GetSubmissionsMap().Lookup(CAtlString(L"submissions.A"), found));
    EXPECT_TRUE(found);
}
