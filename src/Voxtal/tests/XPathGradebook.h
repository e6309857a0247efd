/*
 * Supplies two XML texts and a table of XPath queries on them, each row giving its start element,
 * its variables and the k values it must select. Whoever runs a row picks the text by its drawing
 * flag, finds the start element by k, binds the variables, evaluates the expression and compares
 * the k values in order. Nothing is parsed or evaluated here; the table is built on the first call
 * of Queries() and handed out by reference after that. Texts and expected lists depend on each
 * other, so a changed element means checking the rows that can reach it.
 */
#pragma once

// A small gradebook and the queries the assessment code runs on it, shared by
// the expression tests and the comparison with libxml2. Every element carries
// k, its name in the tests.

#include <string>
#include <utility>
#include <vector>

namespace XPathGradebook {

// Ids are shared on purpose between kinds of element: the one ending in P1 is on a1, q1 and p1, so
// a search by id alone must return three nodes in document order. Q4 to Q7 hold values that are
// hard to quote inside an expression: empty, with an apostrophe, with both kinds of quote (say
// "it's" once parsed), and starting with a dollar sign. The raw string ends at the first closing
// parenthesis followed by a double quote, so the XML must not contain that pair.
inline constexpr const char* Gradebook = R"(<?xml version="1.0" encoding="UTF-8"?>
<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/" k="gb">
  <voxtal:assessment xml:id="A1" voxtal:resourceid="urn:com.orvanco.scrivlet:P1" k="a1">
    <voxtal:questions k="qs1">
      <voxtal:question xml:id="Q1" voxtal:resourceid="urn:com.orvanco.scrivlet:P1" voxtal:supported="" k="q1">
        <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:O1" k="c1"/>
        <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:O2" k="c2"/>
      </voxtal:question>
      <voxtal:question xml:id="Q2" voxtal:resourceid="urn:com.orvanco.scrivlet:P2" voxtal:supported="false" k="q2"/>
    </voxtal:questions>
    <voxtal:presentations k="ps1">
      <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:P1" k="p1">
        <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:O1" k="p1o1">
          <voxtal:content k="ct1"><![CDATA[<b/>]]></voxtal:content>
        </voxtal:presentation>
      </voxtal:presentation>
      <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:P2" k="p2"/>
    </voxtal:presentations>
    <voxtal:submissions k="ss1">
      <voxtal:submission voxtal:studentid="S1" k="s1">
        <voxtal:response voxtal:questionid="Q1" voxtal:correct="true" k="r1">B</voxtal:response>
        <voxtal:response voxtal:questionid="Q2" k="r2">A</voxtal:response>
      </voxtal:submission>
    </voxtal:submissions>
  </voxtal:assessment>
  <voxtal:assessment xml:id="A2" voxtal:resourceid="urn:com.orvanco.scrivlet:P3" k="a2">
    <voxtal:questions k="qs2">
      <voxtal:question xml:id="Q3" voxtal:resourceid="urn:com.orvanco.scrivlet:P3" voxtal:supported="false" k="q3"/>
      <voxtal:question xml:id="Q4" voxtal:resourceid="" k="qEmpty"/>
      <voxtal:question xml:id="Q5" voxtal:resourceid="it's" k="qApos"/>
      <voxtal:question xml:id="Q6" voxtal:resourceid="say &quot;it's&quot;" k="qBoth"/>
      <voxtal:question xml:id="Q7" voxtal:resourceid="$xmlid" k="qDollar"/>
      <voxtal:question xml:id="Q8" voxtal:resourceid="R8" k="q8"/>
      <voxtal:question xml:id="Q9" voxtal:resourceid="R9" k="q9"/>
    </voxtal:questions>
    <voxtal:presentations k="ps2"/>
    <voxtal:submissions k="ss2"/>
  </voxtal:assessment>
</voxtal:gradebook>
)";

// These elements are in no namespace, so the queries name them without a prefix. The two
// flashpanels have different parents and only g2 also holds a rect, which is what lets g[rect]
// tell the groups apart.
inline constexpr const char* Drawing
    = R"(<svg k="svg"><g k="g1"><flashpanel k="fp1"/></g><g k="g2"><flashpanel k="fp2"/><rect k="rect"/></g></svg>)";

// The rows of Queries() fill this by position, so fields can't be reordered or inserted without
// changing the rows too.
struct Query {
    bool drawing; // on Drawing instead of Gradebook
    // Empty has to mean the root element and not the document node above it: the relative query
    // g[rect] finds g2 only when it starts at svg, whose children are the g elements.
    const char* context; // k of the context element; empty for the document's root
    // Uses the voxtal prefix without saying what it is bound to, so the evaluator has to supply
    // that namespace.
    std::u16string expression;
    // Names are written without the dollar sign and must match the expression in case too, as
    // $xmlid and $xmlId both occur. Left empty when the expression has no variables.
    std::vector<std::pair<std::u16string, std::u16string>> variables;
    // An empty list means that nothing is selected. A list holding one empty string means one node
    // without a k, as for the query "/", which selects the document node.
    std::vector<std::string> expected; // k of each node, in order
};

// The static table is initialised once, even with several threads calling, and lives until the
// program ends, so references into it can be kept.
inline const std::vector<Query>& Queries()
{
    // The rows copy p1 and o1 while the table is first built, so it doesn't matter that these
    // locals go away on return.
    const std::u16string p1 = u"urn:com.orvanco.scrivlet:P1";
    const std::u16string o1 = u"urn:com.orvanco.scrivlet:O1";
    static const std::vector<Query> queries = {
        { false, "", u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]", { { u"xmlid", u"A2" } },
            { "a2" } },
        { false, "",
            u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]/voxtal:questions/"
            u"voxtal:question[@voxtal:resourceid = $resourceid]",
            { { u"xmlid", u"A1" }, { u"resourceid", p1 } }, { "q1" } },
        { false, "",
            u"/voxtal:gradebook/voxtal:assessment[@xml:id = $aId]/voxtal:questions/voxtal:question[@xml:id = "
            u"$xmlId]",
            { { u"aId", u"A2" }, { u"xmlId", u"Q5" } }, { "qApos" } },
        { false, "", u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]/voxtal:submissions",
            { { u"xmlid", u"A1" } }, { "ss1" } },
        { false, "", u"/voxtal:gradebook/voxtal:assessment[@voxtal:resourceid = $rid]",
            { { u"rid", u"urn:com.orvanco.scrivlet:P3" } }, { "a2" } },
        { false, "", u"/voxtal:gradebook", {}, { "gb" } },
        { false, "",
            u"/voxtal:gradebook/voxtal:assessment/voxtal:questions/voxtal:question[@voxtal:supported = "
            u"'false']",
            {}, { "q2", "q3" } },
        { false, "",
            u"/voxtal:gradebook/voxtal:assessment/voxtal:presentations/"
            u"voxtal:presentation[@voxtal:resourceid = $resourceid]",
            { { u"resourceid", u"urn:com.orvanco.scrivlet:P2" } }, { "p2" } },
        { false, "",
            u"/voxtal:gradebook/voxtal:assessment/voxtal:questions/voxtal:question[@voxtal:resourceid = "
            u"$rid]",
            { { u"rid", p1 } }, { "q1" } },
        { false, "",
            u"/voxtal:gradebook/voxtal:assessment/voxtal:questions/voxtal:question[@voxtal:resourceid = "
            u"$pagerid]/"
            u"voxtal:choice[@voxtal:resourceid = $annrid]",
            { { u"pagerid", p1 }, { u"annrid", u"urn:com.orvanco.scrivlet:O2" } }, { "c2" } },
        { false, "",
            u"/voxtal:gradebook/voxtal:assessment/voxtal:presentations/"
            u"voxtal:presentation[@voxtal:resourceid = $pagerid]/"
            u"voxtal:presentation[@voxtal:resourceid = $annrid]",
            { { u"pagerid", p1 }, { u"annrid", o1 } }, { "p1o1" } },
        { false, "",
            u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]/voxtal:questions/"
            u"voxtal:question[@voxtal:resourceid = $q_resourceid]/voxtal:choice[@voxtal:resourceid = "
            u"$c_resourceid]",
            { { u"xmlid", u"A1" }, { u"q_resourceid", p1 }, { u"c_resourceid", o1 } }, { "c1" } },
        { false, "",
            u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]/voxtal:presentations/"
            u"voxtal:presentation[@voxtal:resourceid = $q_resourceid]/voxtal:presentation[@voxtal:resourceid "
            u"= "
            u"$c_resourceid]",
            { { u"xmlid", u"A1" }, { u"q_resourceid", p1 }, { u"c_resourceid", o1 } }, { "p1o1" } },
        { false, "s1", u"./voxtal:response[@voxtal:questionid = $ID]", { { u"ID", u"Q2" } }, { "r2" } },
        { false, "ps1", u"./voxtal:presentation[@voxtal:resourceid = $ID]/voxtal:content", { { u"ID", p1 } },
            {} },
        { false, "p1", u"./voxtal:presentation[@voxtal:resourceid = $ID]/voxtal:content", { { u"ID", o1 } },
            { "ct1" } },
        { false, "",
            u"/voxtal:gradebook/voxtal:assessment[voxtal:questions/voxtal:question[@voxtal:resourceid = "
            u"$ID]]",
            { { u"ID", u"R9" } }, { "a2" } },
        { false, "", u"//*[@xml:id = $id]", { { u"id", u"Q3" } }, { "q3" } },
        { false, "", u"//*[@voxtal:resourceid = $id]", { { u"id", p1 } }, { "a1", "q1", "p1" } },
        { false, "s1", u"..", {}, { "ss1" } },
        { false, "r1", u"../../..", {}, { "a1" } },
        { false, "qs1", u"voxtal:question/..", {}, { "qs1" } },
        { false, "", u"//voxtal:choice/..", {}, { "q1" } },
        { false, "", u"/", {}, { "" } },
        { false, "", u"/*/*/voxtal:questions", {}, { "qs1", "qs2" } },
        { false, "", u"//voxtal:presentation", {}, { "p1", "p1o1", "p2" } },
        { false, "", u"//voxtal:presentation//voxtal:content", {}, { "ct1" } },
        { false, "", u"/voxtal:gradebook//voxtal:submission/voxtal:response[@voxtal:correct = \"true\"]", {},
            { "r1" } },
        { false, "", u"/voxtal:gradebook/voxtal:assessment['A1' = @xml:id]/.", {}, { "a1" } },
        { false, "a2", u"voxtal:questions/voxtal:question[@voxtal:resourceid='R8']", {}, { "q8" } },
        { true, "", u"/svg/g/flashpanel", {}, { "fp1", "fp2" } },
        { true, "", u"g[rect]", {}, { "g2" } },
        { true, "", u"//flashpanel/../*", {}, { "fp1", "fp2", "rect" } },
    };
    return queries;
}

} // namespace XPathGradebook
