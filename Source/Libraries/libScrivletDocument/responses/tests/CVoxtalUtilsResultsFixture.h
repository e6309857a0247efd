/*
 * Supplies the XML texts and two builders from which results tests make their input. Three kinds
 * of key join the texts: a response names a question by its xml:id, such as q1, the gradebook
 * gives that question a resource identifier, and the graph describes the format, the right answer
 * and the choice values under that same identifier. Changing a key in one text therefore means
 * changing it in the others. ResultsFixtureGraph parses the lesson text into a new graph on each
 * call, while ResultsFixtureAssessment only points into a gradebook document that the caller has
 * parsed and must keep alive.
 */
#pragma once

// A gradebook with three assessments (the second without results, the
// third without title and supported questions), submissions and the lesson
// graph that describes the questions.

#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Globals.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlElementList.h"
#include "Voxtal/XmlSchema.h"

#include <boost/make_shared.hpp>
#include <cstring>
#include <gtest/gtest.h>
#include <xercesc/dom/DOMElement.hpp>

// An empty voxtal:supported marks a question as supported; the text "false" or a missing attribute
// leaves it out. Assessment a1 therefore yields q1, q2 and q3 out of five, with qx and qy between
// them so that a position in the gradebook differs from a position in the table. The order of the
// choice elements matters too: a choice's place, counted from 1, becomes the raw answer, so moving
// q1.c2 would change the expected rows. The presentation is tied to q1 by the resource identifier,
// not by the xml:id.
inline const char* const ResultsFixtureGradebook
    = R"(<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/">
 <voxtal:assessment xml:id="a1" voxtal:resourceid="urn:com.orvanco.voxtal:a1">
  <voxtal:questions>
   <voxtal:question xml:id="q1" voxtal:resourceid="urn:com.orvanco.scrivlet:q1" voxtal:supported="" voxtal:points="1.5">
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:q1.c1"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:q1.c2"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:q1.c3"/>
   </voxtal:question>
   <voxtal:question xml:id="qx" voxtal:resourceid="urn:com.orvanco.scrivlet:qx" voxtal:supported="false"/>
   <voxtal:question xml:id="qy" voxtal:resourceid="urn:com.orvanco.scrivlet:qy"/>
   <voxtal:question xml:id="q2" voxtal:resourceid="urn:com.orvanco.scrivlet:q2" voxtal:supported="">
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:q2.c1"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:q2.c2"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:q2.c3"/>
   </voxtal:question>
   <voxtal:question xml:id="q3" voxtal:resourceid="urn:com.orvanco.scrivlet:q3" voxtal:supported="" voxtal:points="2"/>
  </voxtal:questions>
  <voxtal:presentations>
   <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:q1"><voxtal:content><![CDATA[Pick one]]></voxtal:content></voxtal:presentation>
  </voxtal:presentations>
 </voxtal:assessment>
 <voxtal:assessment xml:id="a2" voxtal:resourceid="urn:com.orvanco.voxtal:a2">
  <voxtal:questions>
   <voxtal:question xml:id="q9" voxtal:resourceid="urn:com.orvanco.scrivlet:q9" voxtal:supported=""/>
  </voxtal:questions>
 </voxtal:assessment>
 <voxtal:assessment xml:id="quick" voxtal:resourceid="urn:com.orvanco.voxtal:quick">
  <voxtal:questions>
   <voxtal:question xml:id="q8" voxtal:resourceid="urn:com.orvanco.scrivlet:q8" voxtal:supported="false"/>
  </voxtal:questions>
 </voxtal:assessment>
</voxtal:gradebook>)";

// Ann answers everything; Bo is absent; the nameless student answers
// nothing; Smith has a family name only; "dup" has two submissions.
inline const char* const ResultsFixtureSubmissions
    = R"(<voxtal:submissions xmlns:voxtal="http://orvan.example/2008/voxtal/" xmlns:vCard="http://www.w3.org/2001/vcard-rdf/3.0#">
 <voxtal:submission voxtal:studentid="ann" vCard:Given="Ann" vCard:Family="Lee" voxtal:number="7" voxtal:assessmentflags="teacherflag">
  <voxtal:response voxtal:questionid="q1" voxtal:correct="true">y</voxtal:response>
  <voxtal:response voxtal:questionid="q2" voxtal:correct="false">r p</voxtal:response>
  <voxtal:response voxtal:questionid="q3" voxtal:correct="true">2.5</voxtal:response>
 </voxtal:submission>
 <voxtal:submission voxtal:studentid="bo" vCard:Given="Bo" voxtal:absent="true">
  <voxtal:response voxtal:questionid="q1">x</voxtal:response>
 </voxtal:submission>
 <voxtal:submission voxtal:studentid="anon" voxtal:number="9" voxtal:assessmentflags="disconnectedflag"/>
 <voxtal:submission voxtal:studentid="smith" vCard:Family="Smith" voxtal:number="3" voxtal:assessmentflags="other">
  <voxtal:response voxtal:questionid="q1">no such value</voxtal:response>
 </voxtal:submission>
 <voxtal:submission voxtal:studentid="dup" vCard:Given="Di" vCard:Family="Up">
  <voxtal:response voxtal:questionid="q1">x</voxtal:response>
 </voxtal:submission>
 <voxtal:submission voxtal:studentid="dup" vCard:Given="Di" vCard:Family="Up">
  <voxtal:response voxtal:questionid="q1">z</voxtal:response>
  <voxtal:response voxtal:questionid="q3">-5</voxtal:response>
 </voxtal:submission>
</voxtal:submissions>)";

// Choice values link what a student sent to a choice. The response "y" to q1 matches the value of
// q1.c2, the second choice, so it shows as B and 2; "r p" to q2 matches the third and first
// choices and shows as A,C and 1 3. q2 has no label style, yet its expected labels are letters as
// well. The right answers sit in separate nodes such as q1a, reached through rdf:nodeID. qy is
// described here but carries no supported mark in the gradebook, which shows that the mark decides
// and not the description.
inline const char* const ResultsFixtureRdf = R"(<?xml version="1.0" encoding="utf-8"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:voxtal="http://orvan.example/2008/voxtal/" xmlns:dc="http://purl.org/dc/elements/1.1/">
 <rdf:Description rdf:about="urn:com.orvanco.voxtal:a1"><dc:title>Unit test</dc:title></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q1">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#choice</voxtal:questionformat>
  <voxtal:choicelabelstyle>http://orvan.example/2008/voxtal/choicelabelstyle#upper-alpha</voxtal:choicelabelstyle>
  <voxtal:answer rdf:nodeID="q1a"/>
 </rdf:Description>
 <rdf:Description rdf:nodeID="q1a"><voxtal:points>1</voxtal:points><voxtal:choicevalue>y</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q1.c1"><voxtal:choicevalue>x</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q1.c2"><voxtal:choicevalue>y</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q1.c3"><voxtal:choicevalue>z</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q2">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#selection</voxtal:questionformat>
  <voxtal:answer rdf:nodeID="q2a"/>
 </rdf:Description>
 <rdf:Description rdf:nodeID="q2a"><voxtal:points>1</voxtal:points><voxtal:choicevalue>p q</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q2.c1"><voxtal:choicevalue>p</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q2.c2"><voxtal:choicevalue>q</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q2.c3"><voxtal:choicevalue>r</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q3">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#decimal</voxtal:questionformat>
  <voxtal:answer rdf:nodeID="q3a"/>
 </rdf:Description>
 <rdf:Description rdf:nodeID="q3a"><voxtal:points>2</voxtal:points><voxtal:minimumvalue>2.5</voxtal:minimumvalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:qy">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#choice</voxtal:questionformat>
 </rdf:Description>
</rdf:RDF>)";

// Each call parses the text anew, so a test that alters its graph does not touch another's. A test
// may pass its own RDF text, which must end in a zero because the length is measured with strlen.
inline boost::shared_ptr<Voxtal::RDF::Graph> ResultsFixtureGraph(const char* rdf = ResultsFixtureRdf)
{
    auto graph = boost::make_shared<Voxtal::RDF::Graph>();
    // The parser takes unsigned bytes; the cast only changes how the same characters are viewed
    // and copies nothing.
    const auto* bytes = reinterpret_cast<const unsigned char*>(rdf);
    // The check has to be an EXPECT: the fatal ASSERT macros of GoogleTest return without a value
    // and do not compile in a function that returns one. After a failed parse the test is marked
    // as failed, but the caller still gets a graph.
    EXPECT_TRUE(graph->Add(Voxtal::ByteBuffer(bytes, 0, int(std::strlen(rdf)))));
    return graph;
}

// The index counts from 0 in document order: with the gradebook above, 0 is a1, 1 is a2 and 2 is
// quick. The caller must pass the index of an assessment that exists.
inline xercesc::DOMElement* ResultsFixtureAssessment(
    const boost::shared_ptr<Voxtal::XmlDocument>& gradebook, int index)
{
    const Voxtal::XmlElementList found = Voxtal::XmlSchema::GetElementsByTagName(
        Voxtal::XmlSchema::DocumentElement(gradebook), u"voxtal:assessment", Voxtal::Namespaces::Defaults);
    // The element belongs to its document, not to the list, so it stays usable after the list is
    // gone, but only while the caller holds the gradebook.
    return found[index];
}
