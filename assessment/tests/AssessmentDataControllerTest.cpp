/*
 * Exercises AssessmentDataController with GoogleTest by building or parsing small gradebooks,
 * calling the controller and inspecting the resulting DOM trees, id lists and RDF lookups. The
 * controller works on two holders, one for XML and one for RDF graphs, which the tests also fill
 * and read directly. createXmlDocStructure records the elements of a new gradebook in the XML
 * holder, and addPageXml then writes into those recorded elements, so the first call has to come
 * before the second. The helpers at the top turn DOM values into standard strings and containers
 * that the test macros can compare. Many inputs carry a plain attribute k, a label by which a test
 * finds an element again after its ids have changed.
 */
#include "Assessment/AssessmentDataController.h"
#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/AssessmentXml.h"

#include "Voxtal/Globals.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringList.h"
#include "Voxtal/XmlSchema.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <array>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

using Voxtal::StringBuffer;
using Voxtal::StringList;
using Voxtal::XmlSchema;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

const char16_t* const VoxtalUri = Voxtal::Namespaces::Uri::Voxtal;

// Null becomes an empty string, so a missing attribute and an empty one compare equal through this
// helper. Tests that care about the difference call HasAttribute instead.
std::u16string T(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

std::string Utf8(const StringBuffer& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

StringList List(std::initializer_list<const char16_t*> items)
{
    StringList list;
    for (const char16_t* item : items)
        list.Add(item);
    return list;
}

// The cast picks the overload that takes text. The result is a valid document without a root
// element, which is not the same as a null Doc.
XmlSchema::Doc Empty()
{
    return XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr));
}

XmlSchema::Doc Parse(const char* utf8)
{
    // EXPECT_TRUE is used because ASSERT macros return without a value and so cannot stand in a
    // function that returns one. After a failed parse the null document still goes back to the
    // caller.
    XmlSchema::Doc doc = XmlSchema::NewDoc(StringBuffer(utf8));
    EXPECT_TRUE(doc) << utf8;
    return doc;
}

// Generated identifiers differ on every run.
std::string Masked(const std::string& text)
{
    // Matches exactly 25 characters from 0-9 and A-V after the kind, so "question." plus such a
    // run becomes "question.#". An id of another length stays as it is and makes the golden
    // comparison fail. Handmade ids such as assessment.A1 are not touched.
    static const std::regex generated(R"(\b(question|input|choice)\.[0-9A-V]{25}\b)");
    return std::regex_replace(text, generated, "$1.#");
}

std::u16string Attr(DOMElement* element, const char16_t* name, const char16_t* uri = VoxtalUri)
{
    return T(XmlSchema::GetAttribute(element, name, uri, nullptr));
}

std::u16string Id(DOMElement* element)
{
    return Attr(element, u"id", Voxtal::Namespaces::Uri::Xml);
}

// Lists child elements only, in document order and by local name, so neither text nodes nor the
// namespace prefix affect a comparison.
std::vector<std::u16string> ChildNames(DOMElement* element)
{
    std::vector<std::u16string> names;
    for (DOMElement* child = XmlSchema::FirstChildElement(element); child;
         child = XmlSchema::NextElement(child))
        names.push_back(T(child->getLocalName()));
    return names;
}

// The element whose test attribute k has this value.
DOMElement* ByK(const XmlSchema::Doc& doc, const char16_t* k)
{
    // The root is tested by itself, and the search then goes through the elements found under it.
    // Null means that no element has the label, so callers that dereference the result rely on the
    // label being there.
    DOMElement* root = XmlSchema::DocumentElement(doc);
    if (root && T(root->getAttribute(u"k")) == k)
        return root;
    const Voxtal::XmlElementList all = XmlSchema::GetElementsByTagName(root, u"*", nullptr);
    for (int i = 0; i < *all.Count; ++i)
        if (T(all[i]->getAttribute(u"k")) == k)
            return all[i];
    return nullptr;
}

// Null and empty text count as blank. The four characters are the ones XML treats as white space.
bool Blank(const XMLCh* text)
{
    for (; text && *text; ++text)
        if (*text != u' ' && *text != u'\n' && *text != u'\t' && *text != u'\r')
            return false;
    return true;
}

// Same names, namespaces, attributes and character data, white space
// between elements aside.
::testing::AssertionResult SameTree(DOMNode* a, DOMNode* b)
{
    // Drops only text nodes that are blank. A CDATA section has a different node type and stays in
    // the list even when it is empty, so a lost empty section shows up as a difference.
    auto significant = [](DOMNode* node) {
        std::vector<DOMNode*> out;
        for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
            if (!(child->getNodeType() == DOMNode::TEXT_NODE && Blank(child->getNodeValue())))
                out.push_back(child);
        return out;
    };
    // The node name includes the prefix, so two trees with the same namespace but different
    // prefixes count as different.
    if (a->getNodeType() != b->getNodeType() || T(a->getNamespaceURI()) != T(b->getNamespaceURI())
        || T(a->getNodeName()) != T(b->getNodeName()) || T(a->getNodeValue()) != T(b->getNodeValue()))
        return ::testing::AssertionFailure() << "differs at " << Utf8(StringBuffer(a->getNodeName()));
    if (a->getNodeType() == DOMNode::ELEMENT_NODE) {
        xercesc::DOMNamedNodeMap* aa = a->getAttributes();
        xercesc::DOMNamedNodeMap* ba = b->getAttributes();
        // Collects the attributes that are not namespace declarations: the prefix test at position
        // 0 leaves out names starting with xmlns. The effect of a declaration is still compared,
        // through the namespace in each key. Using a map makes the order of attributes irrelevant.
        auto declarations = [](xercesc::DOMNamedNodeMap* map) {
            std::map<std::u16string, std::u16string> out;
            for (XMLSize_t i = 0; i < map->getLength(); ++i) {
                const std::u16string name = T(map->item(i)->getNodeName());
                if (name.rfind(u"xmlns", 0) != 0)
                    out[T(map->item(i)->getNamespaceURI()) + u"|" + name] = T(map->item(i)->getNodeValue());
            }
            return out;
        };
        if (declarations(aa) != declarations(ba))
            return ::testing::AssertionFailure()
                << "attributes differ at " << Utf8(StringBuffer(a->getNodeName()));
    }
    const std::vector<DOMNode*> ac = significant(a), bc = significant(b);
    if (ac.size() != bc.size())
        return ::testing::AssertionFailure() << "children differ at " << Utf8(StringBuffer(a->getNodeName()));
    // The first difference found ends the recursion, and its message is handed up unchanged.
    for (size_t i = 0; i < ac.size(); ++i)
        if (auto result = SameTree(ac[i], bc[i]); !result)
            return result;
    return ::testing::AssertionSuccess();
}

// GoogleTest creates a new fixture for each test, so holders, graphs and recorded elements do not
// carry over from one test to the next.
class AssessmentDataControllerTest : public ::testing::Test {
protected:
    // A gradebook of one assessment built page by page: assessment.A1 on
    // page P0, question page P1 with choices C1 and C2.
    XmlSchema::Doc BuildExample(const char16_t* assessmentId = u"assessment.A1", const char16_t* page = u"P0")
    {
        XmlSchema::Doc doc = Empty();
        StringBuffer submissionsId;
        // The empty text is the accumulation id. The first flag is anonymous; the second says
        // whether the submissions element recorded earlier is kept.
        EXPECT_TRUE(controller.createXmlDocStructure(
            doc, assessmentId, page, u"", u"presentation.xml", false, false, submissionsId));
        // No document is passed: the page goes into the elements recorded by the call above. "2"
        // is the points value and "1" the question number. The first list holds inputs, the second
        // choices, and the last two pair the object ids with their texts, so C1 gets "First".
        EXPECT_TRUE(controller.addPageXml(u"P1", u"2", u"1", u"", u"Which one?", StringList(),
            List({ u"C1", u"C2" }), List({ u"C1", u"C2" }), List({ u"First", u"Second" })));
        return doc;
    }

    // Members are built in this order and destroyed in reverse. The globals therefore exist before
    // the holders and outlast them, and the controller comes last because it takes both holders.
    Voxtal::Globals globals;
    boost::shared_ptr<AssessmentXml> xml { new AssessmentXml };
    boost::shared_ptr<AssessmentRdf> rdf { new AssessmentRdf };
    AssessmentDataController controller { xml, rdf };
};

} // namespace

// Compares a complete printed gradebook with a fixed text, then parses the print again to show
// that nothing is lost on the way.
TEST_F(AssessmentDataControllerTest, GoldenGradebookOfTheExample)
{
    XmlSchema::Doc built = BuildExample();
    // What the points total writes once the pages are in.
    XmlSchema::SetAttribute(xml->getAssessmentElement(), u"points", VoxtalUri, u"2");
    // Starts with a non-empty value so that the check below proves the call clears its output when
    // nothing was replaced.
    StringBuffer replaced(u"stale");
    ASSERT_TRUE(controller.appendAssessment(built, false, u"P0", replaced));
    EXPECT_EQ(T(replaced), u"");

    const XmlSchema::Doc lesson = xml->getMultiAssessmentXmlDocument();
    ASSERT_TRUE(lesson);
    const StringBuffer printed = XmlSchema::PrintDoc(lesson, true);
    // Attributes print in the order the DOM keeps them (by qualified name);
    // they are set in the gradebook's documented order.
    const std::string golden = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/" xml:id="gradebook">

  <voxtal:assessment voxtal:accumulationid="" voxtal:anonymous="false" voxtal:points="2" voxtal:resourceid="urn:com.orvanco.scrivlet:P0" voxtal:titlepage="true" xml:id="assessment.A1">
    <voxtal:link voxtal:rel="http://orvan.example/2008/voxtal/rel#provides-presentation" xmlns:xlink="http://www.w3.org/1999/xlink" xlink:href="presentation.xml"/>
    <voxtal:questions>
      <voxtal:question voxtal:points="2" voxtal:questionnumber="1" voxtal:resourceid="urn:com.orvanco.scrivlet:P1" voxtal:supported="" xml:id="question.#">
        <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:C1" xml:id="choice.#"/>
        <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:C2" xml:id="choice.#"/>
      </voxtal:question>
    </voxtal:questions>
    <voxtal:presentations voxtal:mimetype="text/plain">
      <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:P1">
        <voxtal:content><![CDATA[Which one?]]></voxtal:content>
        <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:C1">
          <voxtal:content><![CDATA[First]]></voxtal:content>
        </voxtal:presentation>
        <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:C2">
          <voxtal:content><![CDATA[Second]]></voxtal:content>
        </voxtal:presentation>
      </voxtal:presentation>
    </voxtal:presentations>
    <voxtal:submissions xml:id="submissions.assessment.A1"/>
  </voxtal:assessment>

</voxtal:gradebook>
)";
    // The comparison is exact, including blank lines and indentation. Only the generated ids are
    // masked, as they cannot be known in advance.
    EXPECT_EQ(Masked(Utf8(printed)), golden);

    // The golden text pins the printed form; this second check pins its meaning. A print that
    // parses into a different tree would fail here even if the golden text had been updated to
    // match it.
    const XmlSchema::Doc back = XmlSchema::NewDoc(printed);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameTree(XmlSchema::DocumentElement(back), XmlSchema::DocumentElement(lesson)));
    EXPECT_EQ(T(XmlSchema::DocumentElement(back)->getNamespaceURI()), T(VoxtalUri));

    // The submissions map holds an empty copy of the assessment's submissions.
    XmlSchema::Doc submissions;
    // The key is the xml:id of the submissions element, which is "submissions." followed by the
    // assessment id.
    ASSERT_TRUE(xml->GetSubmissionsMap().Lookup(CAtlString(L"submissions.assessment.A1"), submissions));
    DOMElement* root = XmlSchema::DocumentElement(submissions);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(T(root->getLocalName()), u"submissions");
    EXPECT_EQ(Id(root), u"submissions.assessment.A1");
    EXPECT_EQ(root->getFirstChild(), nullptr);
}

// Follows the recorded element pointers through two added pages and then through a second
// structure.
TEST_F(AssessmentDataControllerTest, PagesGoIntoTheRecordedElements)
{
    XmlSchema::Doc doc = Empty();
    StringBuffer submissionsId;
    ASSERT_TRUE(controller.createXmlDocStructure(
        doc, u"assessment.A1", u"P0", u"acc", u"l", true, false, submissionsId));
    EXPECT_EQ(T(submissionsId), u"submissions.assessment.A1");
    DOMElement* assessment = xml->getAssessmentElement();
    EXPECT_EQ(ChildNames(assessment),
        (std::vector<std::u16string> { u"link", u"questions", u"presentations", u"submissions" }));
    EXPECT_EQ(Attr(assessment, u"anonymous"), u"true");
    EXPECT_EQ(Attr(assessment, u"accumulationid"), u"acc");
    EXPECT_EQ(xml->getSubmissionsElement(), XmlSchema::LastChildElement(assessment));
    // The MIME type is absent at this point and is checked again after the pages are in, which
    // shows that adding a page sets it, not building the structure.
    EXPECT_FALSE(XmlSchema::HasAttribute(xml->getPresentationsElement(), u"mimetype", VoxtalUri));

    // The lists differ in length on purpose: two inputs, three choices, two presentation ids and a
    // single text. The missing second text must give an empty section for C2.
    ASSERT_TRUE(controller.addPageXml(u"P1", u"3", u"1", u"", u"Q1", List({ u"I1", u"I2" }),
        List({ u"C1", u"C2", u"C3" }), List({ u"urn:x:C1", u"C2" }), List({ u"one" })));
    // A page with empty lists still gets its question and its presentation, just without nested
    // elements.
    ASSERT_TRUE(controller.addPageXml(
        u"P2", u"1", u"2", u"false", u"Q2", StringList(), StringList(), StringList(), StringList()));

    DOMElement* questions = xml->getQuestionsElement();
    ASSERT_EQ(ChildNames(questions), (std::vector<std::u16string> { u"question", u"question" }));
    DOMElement* first = XmlSchema::FirstChildElement(questions);
    // Inputs come before choices, each group in the order of its list. The checks on the first and
    // last child below rely on this.
    EXPECT_EQ(ChildNames(first),
        (std::vector<std::u16string> { u"input", u"input", u"choice", u"choice", u"choice" }));
    EXPECT_EQ(Attr(XmlSchema::FirstChildElement(first), u"resourceid"), u"urn:com.orvanco.scrivlet:I1");
    // Calling rfind with position 0 tests for a prefix only. The rest of the id is generated, so
    // the kind in front is all that can be checked.
    EXPECT_EQ(Id(XmlSchema::FirstChildElement(first)).rfind(u"input.", 0), 0u);
    EXPECT_EQ(Attr(XmlSchema::LastChildElement(first), u"resourceid"), u"urn:com.orvanco.scrivlet:C3");
    EXPECT_EQ(Id(XmlSchema::LastChildElement(first)).rfind(u"choice.", 0), 0u);
    DOMElement* second = XmlSchema::NextElement(first);
    EXPECT_EQ(Attr(second, u"resourceid"), u"urn:com.orvanco.scrivlet:P2");
    EXPECT_EQ(Attr(second, u"supported"), u"false");
    EXPECT_NE(Id(first), Id(second));

    DOMElement* presentations = xml->getPresentationsElement();
    EXPECT_EQ(Attr(presentations, u"mimetype"), u"text/plain");
    ASSERT_EQ(ChildNames(presentations), (std::vector<std::u16string> { u"presentation", u"presentation" }));
    DOMElement* page = XmlSchema::FirstChildElement(presentations);
    EXPECT_EQ(
        ChildNames(page), (std::vector<std::u16string> { u"content", u"presentation", u"presentation" }));
    // The first child is the page's own content, so the nested presentations start at the second
    // element.
    DOMElement* nested1 = XmlSchema::NextElement(XmlSchema::FirstChildElement(page));
    DOMElement* nested2 = XmlSchema::NextElement(nested1);
    EXPECT_EQ(Attr(nested1, u"resourceid"), u"urn:x:C1"); // already a subject
    EXPECT_EQ(std::string(XmlSchema::GetCDATA(XmlSchema::FirstChildElement(nested1))), "one");
    // A missing text is an empty section, not a missing one.
    DOMElement* emptyContent = XmlSchema::FirstChildElement(nested2);
    ASSERT_NE(emptyContent, nullptr);
    ASSERT_NE(emptyContent->getFirstChild(), nullptr);
    EXPECT_EQ(emptyContent->getFirstChild()->getNodeType(), DOMNode::CDATA_SECTION_NODE);
    EXPECT_EQ(T(emptyContent->getFirstChild()->getNodeValue()), u"");

    // A rebuilt structure with the submissions pointer kept leaves it alone.
    DOMElement* keptSubmissions = xml->getSubmissionsElement();
    XmlSchema::Doc other = Empty();
    controller.createXmlDocStructure(other, u"assessment.B", u"P9", u"", u"", false, true, submissionsId);
    EXPECT_EQ(xml->getSubmissionsElement(), keptSubmissions);
    EXPECT_NE(xml->getQuestionsElement(), questions);
    // The submissions pointer did not move, yet the second structure still brought the map its own
    // entry, which makes two.
    EXPECT_EQ(xml->GetSubmissionsMap().GetCount(), 2u);
}

// Once the builder's caller lets its document go, the recorded elements must
// still point at live nodes (AddressSanitizer catches the old fault).
TEST_F(AssessmentDataControllerTest, RecordedElementsOutliveTheCallersDocument)
{
    {
        XmlSchema::Doc doc = Empty();
        StringBuffer submissionsId;
        controller.createXmlDocStructure(doc, u"assessment.A1", u"P0", u"", u"", false, false, submissionsId);
    }
    ASSERT_TRUE(controller.addPageXml(
        u"P1", u"1", u"1", u"", u"Still here", StringList(), List({ u"C1" }), StringList(), StringList()));
    const XmlSchema::Doc kept = xml->getElementsDocument();
    ASSERT_TRUE(kept);
    // The recorded questions element has to belong to the document the holder keeps. This is what
    // keeps the raw pointer valid after the caller's document has gone out of scope.
    EXPECT_EQ(XmlSchema::OwnerDocument(xml->getQuestionsElement()), XmlSchema::DocumentNode(kept));
    EXPECT_NE(Utf8(XmlSchema::PrintDoc(kept, false)).find("Still here"), std::string::npos);
}

// Runs a sequence of appends on one lesson gradebook; each step builds on the assessments left by
// the one before.
TEST_F(AssessmentDataControllerTest, AppendingAssessments)
{
    // Into an empty lesson gradebook the whole document goes, root and all.
    XmlSchema::Doc two = Parse(
        R"(<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/" xml:id="gradebook" k="root">
        <voxtal:assessment xml:id="a1" voxtal:resourceid="urn:com.orvanco.scrivlet:P0"/>
        <voxtal:assessment xml:id="a2" voxtal:resourceid="urn:com.orvanco.scrivlet:P5"/>
      </voxtal:gradebook>)");
    StringBuffer replaced;
    controller.appendAssessment(two, false, u"P0", replaced);
    EXPECT_EQ(T(replaced), u"");
    EXPECT_EQ(
        T(XmlSchema::DocumentElement(xml->getMultiAssessmentXmlDocument())->getAttribute(u"k")), u"root");
    // Count is read through a pointer, so Count[0] gives the same number as *Count elsewhere. Both
    // assessments arrived, since an empty lesson takes the document whole.
    EXPECT_EQ(controller.getAssessmentGuids().Count[0], 2);

    // Into a non-empty one only the first assessment, after the others;
    // keeping existing leaves the earlier assessment of the page.
    XmlSchema::Doc rebuilt = BuildExample(u"a3", u"P0");
    controller.appendAssessment(rebuilt, true, u"P0", replaced);
    EXPECT_EQ(T(replaced), u"");
    // The reference points to the list inside the controller. A later call to getAssessmentGuids
    // refills that list, which is why ids shows the new content below without being assigned
    // again.
    StringList& ids = controller.getAssessmentGuids();
    ASSERT_EQ(*ids.Count, 3);
    EXPECT_EQ(T(ids[0]), u"a1");
    EXPECT_EQ(T(ids[1]), u"a2");
    EXPECT_EQ(T(ids[2]), u"a3");

    // Not keeping: the first assessment of that page goes and is named.
    XmlSchema::Doc again = BuildExample(u"a4", u"P0");
    // The page is given as a full URN this time and must still match. Both a1 and a3 belong to P0,
    // and only a1, the first of them, is removed.
    controller.appendAssessment(again, false, u"urn:com.orvanco.scrivlet:P0", replaced);
    EXPECT_EQ(T(replaced), u"a1");
    controller.getAssessmentGuids();
    ASSERT_EQ(*ids.Count, 3); // refilled, not appended to
    EXPECT_EQ(T(ids[0]), u"a2");
    EXPECT_EQ(T(ids[1]), u"a3");
    EXPECT_EQ(T(ids[2]), u"a4");

    // A document without an assessment adds nothing.
    XmlSchema::Doc bare = Parse(R"(<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/"/>)");
    controller.appendAssessment(bare, true, u"P0", replaced);
    EXPECT_EQ(*controller.getAssessmentGuids().Count, 3);

    // Each controller keeps its own list.
    AssessmentDataController other(xml, rdf);
    // The second controller shares the XML holder, so it sees the same three assessments, but its
    // list is a separate object.
    EXPECT_EQ(*other.getAssessmentGuids().Count, 3);
    EXPECT_NE(&other.getAssessmentGuids(), &controller.getAssessmentGuids());
}

// Appending an assessment whose id the gradebook holds already, kept or
// replacing another page's: the copy takes a new id, its submissions
// element and the submissions it brings go with it, and the earlier
// assessment keeps its own.
TEST_F(AssessmentDataControllerTest, AppendedTwinTakesANewId)
{
    // The two placeholders take the page id and the student id. The assessment id is the same in
    // each gradebook made from this template, which is what produces the clash.
    const char* const gradebook = R"(<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/">
        <voxtal:assessment xml:id="assessment.A" voxtal:resourceid="urn:com.orvanco.scrivlet:%s">
          <voxtal:submissions xml:id="submissions.assessment.A"><voxtal:submission voxtal:studentid="%s"/></voxtal:submissions>
        </voxtal:assessment></voxtal:gradebook>)";
    auto made = [gradebook](const char* page, const char* student) {
        char text[1024];
        std::snprintf(text, sizeof text, gradebook, page, student);
        return Parse(text);
    };
    // The gradebook holds a page P0 assessment while P1 is being appended, so nothing can be
    // replaced under either flag. The clash of ids has to be resolved the same way in both rounds.
    for (const bool keepExisting : { true, false }) {
        SCOPED_TRACE(keepExisting ? "kept" : "replacing");
        xml->setMultiAssessmentXmlDocument(made("P0", "ann"));
        // The map belongs to the shared holder. Without this, an entry from the first round could
        // still be there in the second and upset the lookups at the end of the loop.
        xml->GetSubmissionsMap().RemoveAll();
        XmlSchema::Doc second = made("P1", "bob");
        StringBuffer replaced;
        ASSERT_TRUE(controller.appendAssessment(second, keepExisting, u"P1", replaced));
        EXPECT_EQ(T(replaced), u"");

        StringList& ids = controller.getAssessmentGuids();
        ASSERT_EQ(*ids.Count, 2);
        EXPECT_EQ(T(ids[0]), u"assessment.A");
        // The new id is generated, so the test takes it from the list and uses it to work out the
        // expected submissions id and map key.
        const std::u16string fresh = T(ids[1]);
        EXPECT_NE(fresh, u"assessment.A");
        EXPECT_EQ(fresh.rfind(u"assessment.", 0), 0u) << Utf8(StringBuffer(fresh.c_str()));

        DOMElement* root = XmlSchema::DocumentElement(xml->getMultiAssessmentXmlDocument());
        DOMElement* first = XmlSchema::FirstChildElement(root);
        DOMElement* copy = XmlSchema::NextElement(first);
        ASSERT_TRUE(copy);
        EXPECT_EQ(Id(XmlSchema::FirstChildElement(first)), u"submissions.assessment.A");
        EXPECT_EQ(Id(XmlSchema::FirstChildElement(copy)), u"submissions." + fresh);
        // Bob's submission has to travel with the copy. The student name tells the two otherwise
        // equal assessments apart.
        EXPECT_EQ(
            Attr(XmlSchema::FirstChildElement(XmlSchema::FirstChildElement(copy)), u"studentid"), u"bob");
        // The caller's document is left as it was.
        EXPECT_EQ(Id(XmlSchema::FirstChildElement(XmlSchema::DocumentElement(second))), u"assessment.A");

        // The submissions it brought are known under its own id.
        XmlSchema::Doc brought;
        ASSERT_TRUE(xml->GetSubmissionsMap().Lookup(
            CAtlString(StringBuffer((u"submissions." + fresh).c_str())), brought));
        DOMElement* submission = XmlSchema::FirstChildElement(XmlSchema::DocumentElement(brought));
        EXPECT_EQ(Attr(submission, u"studentid"), u"bob");
        // No entry may appear under the old id. The first assessment was put into the holder
        // directly, not appended, so the map never received its submissions.
        EXPECT_FALSE(
            xml->GetSubmissionsMap().Lookup(CAtlString(StringBuffer(u"submissions.assessment.A")), brought));
    }

    // Replacing the assessment of the same page is no twin: the id stays.
    xml->setMultiAssessmentXmlDocument(made("P0", "ann"));
    XmlSchema::Doc rerun = made("P0", "bob");
    StringBuffer replaced;
    controller.appendAssessment(rerun, false, u"P0", replaced);
    // The replaced assessment is named even though the new one carries the same id. The list
    // afterwards holds that id once.
    EXPECT_EQ(T(replaced), u"assessment.A");
    StringList& ids = controller.getAssessmentGuids();
    ASSERT_EQ(*ids.Count, 1);
    EXPECT_EQ(T(ids[0]), u"assessment.A");
}

TEST_F(AssessmentDataControllerTest, RemovingUnsupportedQuestions)
{
    XmlSchema::Doc doc = Empty();
    StringBuffer submissionsId;
    controller.createXmlDocStructure(doc, u"assessment.A1", u"P0", u"", u"", false, false, submissionsId);
    // Only the exact text "false" marks a question for removal; "False" and empty text are kept.
    // The removed pages include the first and the last, so both ends of the list are covered.
    const struct {
        const char16_t* page;
        const char16_t* supported;
        bool kept;
    } cases[] = {
        { u"P1", u"false", false },
        { u"P2", u"False", true },
        { u"P3", u"", true },
        { u"P4", u"true", true },
        { u"P5", u"false", false },
    };
    for (const auto& c : cases)
        controller.addPageXml(c.page, u"1", u"1", c.supported, u"text", StringList(), List({ u"C" }),
            List({ u"C" }), List({ u"c" }));
    ASSERT_TRUE(controller.removeUnsupportedQuestionsFromXml(doc));

    // The expected list comes from the table in its own order. Comparing both lists with it shows
    // that a question and its presentation go together and that the rest keep their order.
    std::vector<std::u16string> questions, presentations, want;
    for (DOMElement* q = XmlSchema::FirstChildElement(xml->getQuestionsElement()); q;
         q = XmlSchema::NextElement(q))
        questions.push_back(Attr(q, u"resourceid"));
    for (DOMElement* p = XmlSchema::FirstChildElement(xml->getPresentationsElement()); p;
         p = XmlSchema::NextElement(p))
        presentations.push_back(Attr(p, u"resourceid"));
    for (const auto& c : cases)
        if (c.kept)
            want.push_back(u"urn:com.orvanco.scrivlet:" + T(c.page));
    EXPECT_EQ(questions, want);
    EXPECT_EQ(presentations, want);

    // A null document is accepted and reported as success.
    XmlSchema::Doc none;
    EXPECT_TRUE(controller.removeUnsupportedQuestionsFromXml(none));
}

TEST_F(AssessmentDataControllerTest, RekeyingAKeptCopy)
{
    // With no kept copy in the holder the call returns a null document.
    EXPECT_FALSE(controller.replaceGuidsInKeepACopyOfThisAssessment({}, {}, {}));

    xml->setKeepACopyOfThisXmlDocument(
        Parse(R"(<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/" xml:id="gradebook">
  <voxtal:assessment xml:id="K1" voxtal:resourceid="urn:com.orvanco.scrivlet:O0" k="a1">
    <voxtal:questions>
      <voxtal:question xml:id="q1" voxtal:resourceid="urn:com.orvanco.scrivlet:O1" k="q1">
        <voxtal:input xml:id="i1" voxtal:resourceid="urn:com.orvanco.scrivlet:OI" k="i1"/>
        <voxtal:choice xml:id="c1" voxtal:resourceid="urn:com.orvanco.scrivlet:OC" k="c1"/>
      </voxtal:question>
    </voxtal:questions>
    <voxtal:presentations>
      <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:O1" k="p1">
        <voxtal:content>t</voxtal:content>
        <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:OC" k="pc1"><voxtal:content>c</voxtal:content></voxtal:presentation>
        <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:OI" k="pi1"/>
      </voxtal:presentation>
    </voxtal:presentations>
    <voxtal:submissions xml:id="submissions.K1" k="s1"><voxtal:submission k="sub" voxtal:questionid="q1"/></voxtal:submissions>
  </voxtal:assessment>
  <voxtal:assessment xml:id="K2" voxtal:resourceid="urn:com.orvanco.scrivlet:O5" k="a2">
    <voxtal:questions>
      <voxtal:question xml:id="q5" voxtal:resourceid="urn:com.orvanco.scrivlet:O5" k="q5">
        <voxtal:choice xml:id="c5" voxtal:resourceid="urn:com.orvanco.scrivlet:OC5" k="c5"/>
      </voxtal:question>
    </voxtal:questions>
    <voxtal:presentations/>
  </voxtal:assessment>
  <voxtal:assessment xml:id="" voxtal:resourceid="urn:com.orvanco.scrivlet:O7" k="a3"/>
  <voxtal:assessment xml:id="K9" voxtal:resourceid="urn:com.orvanco.scrivlet:O9" k="a4"/>
</voxtal:gradebook>)"));

    // Page and object entries are written as new id, then old id: { N0, O0 } turns O0 into N0. The
    // assessments map below runs the other way, with the old id first. Swapping the pair in either
    // kind would make the lookups miss.
    const AssessmentDataController::IdentifierMap pages
        = { { u"N0", u"O0" }, { u"N1", u"O1" }, { u"N5", u"O5" }, { u"N7", u"O7" }, { u"N9", u"O9" } };
    const AssessmentDataController::IdentifierMap objects
        = { { u"NC", u"OC" }, { u"NI", u"OI" }, { u"NC5", u"OC5" } };
    // K9 is not in the map: its assessment keeps its keys.
    const AssessmentDataController::IdentifierMap assessments
        = { { u"K1", u"assessment.N1" }, { u"K2", u"assessment.N2" }, { u"", u"assessment.X" } };
    const XmlSchema::Doc kept
        = controller.replaceGuidsInKeepACopyOfThisAssessment(pages, objects, assessments);
    ASSERT_TRUE(kept);
    // The returned document is the one the holder has, so the caller gets no separate copy.
    EXPECT_EQ(kept, xml->getKeepACopyOfThisXmlDocument());

    const std::u16string urn = u"urn:com.orvanco.scrivlet:";
    // Each row gives the label, then the expected resource id and xml:id. An empty string means
    // missing or empty, since the helpers do not tell those apart. For q1 only the resource id
    // moves, from O1 to N1, and the xml:id stays.
    const struct {
        const char16_t* k;
        std::u16string resourceId, id;
    } cases[] = {
        // A page with question and presentation: everything about it moves.
        { u"a1", urn + u"N0", u"assessment.N1" },
        { u"q1", urn + u"N1", u"q1" },
        { u"c1", urn + u"NC", u"c1" },
        { u"i1", urn + u"OI", u"i1" }, // inputs are never re-keyed
        { u"p1", urn + u"N1", u"" },
        { u"pc1", urn + u"NC", u"" },
        { u"pi1", urn + u"NI", u"" }, // a nested presentation of any object
        { u"s1", u"", u"submissions.assessment.N1" },
        { u"sub", u"", u"" },
        // Question but no presentation: question and choice stay, the
        // assessment of the page is still re-keyed.
        { u"a2", urn + u"N5", u"assessment.N2" },
        { u"q5", urn + u"O5", u"q5" },
        { u"c5", urn + u"OC5", u"c5" },
        // An empty identifier is never looked up in the map.
        { u"a3", urn + u"O7", u"" },
        { u"a4", urn + u"O9", u"K9" },
    };
    for (const auto& c : cases) {
        // Adds the label to failure messages, since the rows share the same checks.
        SCOPED_TRACE(Utf8(StringBuffer(c.k)));
        DOMElement* element = ByK(kept, c.k);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(Attr(element, u"resourceid"), c.resourceId);
        EXPECT_EQ(Id(element), c.id);
    }
    // A submission refers to its question by xml:id. Question ids are not re-keyed, so this
    // reference has to stay as it was.
    EXPECT_EQ(Attr(ByK(kept, u"sub"), u"questionid"), u"q1");
}

TEST_F(AssessmentDataControllerTest, LookUpsFindExactlyTheirOwnElements)
{
    // Identifiers holding both quote kinds and a variable's name must be
    // taken as values.
    xml->setMultiAssessmentXmlDocument(
        Parse(R"(<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/" xml:id="gradebook">
  <voxtal:assessment xml:id="$xmlid" k="dollar">
    <voxtal:questions>
      <voxtal:question xml:id="qd" voxtal:resourceid="urn:com.orvanco.scrivlet:P1"/>
    </voxtal:questions>
    <voxtal:submissions xml:id="submissions.$xmlid" k="sd"/>
  </voxtal:assessment>
  <voxtal:assessment xml:id="a&quot;b'c" k="quotes">
    <voxtal:questions>
      <voxtal:question xml:id="q&quot;'" voxtal:resourceid="urn:com.orvanco.scrivlet:say &quot;it's&quot;"/>
      <voxtal:question xml:id="q1" voxtal:resourceid="urn:com.orvanco.scrivlet:P1"/>
    </voxtal:questions>
    <voxtal:submissions xml:id="submissions.a&quot;b'c" k="sq"><voxtal:submission/></voxtal:submissions>
  </voxtal:assessment>
</voxtal:gradebook>)"));
    // Once parsed, this is the same id as the one written with an entity in the markup above. It
    // contains both quote kinds, so it cannot be put between either kind of quote in an XPath
    // expression as it stands.
    const char16_t* quotes = u"a\"b'c";

    EXPECT_EQ(T(controller.getQuestionId(quotes, u"say \"it's\"")), u"q\"'");
    // Both assessments have a question for P1. The answer has to follow the assessment id: q1
    // here, and qd in the next line.
    EXPECT_EQ(T(controller.getQuestionId(quotes, u"P1")), u"q1");
    EXPECT_EQ(T(controller.getQuestionId(u"$xmlid", u"P1")), u"qd");
    EXPECT_EQ(T(controller.getQuestionId(u"$xmlid", u"say \"it's\"")), u"");
    EXPECT_TRUE(controller.isQuestionGuidFound(quotes, u"q\"'"));
    // The question exists, but in the other assessment, so the lookup must not find it here.
    EXPECT_FALSE(controller.isQuestionGuidFound(u"$xmlid", u"q\"'"));
    EXPECT_TRUE(controller.isQuestionGuidFound(u"$xmlid", u"qd"));

    // The submissions element becomes the root of a document of its own, with its children and its
    // label.
    const XmlSchema::Doc sq = controller.getSubmissionsNode(quotes);
    EXPECT_EQ(T(XmlSchema::DocumentElement(sq)->getAttribute(u"k")), u"sq");
    EXPECT_EQ(ChildNames(XmlSchema::DocumentElement(sq)), std::vector<std::u16string> { u"submission" });
    EXPECT_EQ(
        T(XmlSchema::DocumentElement(controller.getSubmissionsNode(u"$xmlid"))->getAttribute(u"k")), u"sd");

    // The extract has a gradebook root with its usual id and only the requested assessment,
    // although the lesson holds two.
    const XmlSchema::Doc extract = controller.getAssessmentXml(quotes);
    DOMElement* root = XmlSchema::DocumentElement(extract);
    EXPECT_EQ(T(root->getLocalName()), u"gradebook");
    EXPECT_EQ(Id(root), u"gradebook");
    ASSERT_EQ(ChildNames(root), std::vector<std::u16string> { u"assessment" });
    EXPECT_EQ(T(XmlSchema::FirstChildElement(root)->getAttribute(u"k")), u"quotes");

    // Unknown and empty identifiers give empty results.
    EXPECT_EQ(T(controller.getQuestionId(u"nobody", u"P1")), u"");
    EXPECT_FALSE(controller.isQuestionGuidFound(u"nobody", u"q1"));
    // The two lookups report "nothing found" in different ways. The submissions call gives a
    // document without a root, while getAssessmentXml gives a gradebook root without children.
    // Neither returns null.
    const XmlSchema::Doc noSubmissions = controller.getSubmissionsNode(u"nobody");
    ASSERT_TRUE(noSubmissions);
    EXPECT_EQ(XmlSchema::DocumentElement(noSubmissions), nullptr);
    EXPECT_TRUE(ChildNames(XmlSchema::DocumentElement(controller.getAssessmentXml(u"nobody"))).empty());
    EXPECT_TRUE(ChildNames(XmlSchema::DocumentElement(controller.getAssessmentXml(u""))).empty());

    const XmlSchema::Doc dummy = controller.getDummySubmissionNode();
    EXPECT_EQ(T(XmlSchema::DocumentElement(dummy)->getLocalName()), u"submissions");
    EXPECT_EQ(T(XmlSchema::DocumentElement(dummy)->getNamespaceURI()), T(VoxtalUri));
    EXPECT_EQ(Id(XmlSchema::DocumentElement(dummy)), u"submissions.assessment.543");
}

// Uses a text with "]]>", which would close a CDATA section early, and a control character that
// XML 1.0 does not allow at all.
TEST_F(AssessmentDataControllerTest, QuestionTextsThatCDATACannotHoldAsIs)
{
    XmlSchema::Doc doc = Empty();
    StringBuffer submissionsId;
    controller.createXmlDocStructure(doc, u"assessment.A1", u"P0", u"", u"", false, false, submissionsId);
    controller.addPageXml(u"P1", u"1", u"1", u"", u"a]]>b\u0002c", StringList(), List({ u"C" }),
        List({ u"C" }), List({ u"x]]>" }));
    // Printing and parsing again is the real check: a wrongly written section would break the
    // parse or change the text.
    const XmlSchema::Doc back = XmlSchema::NewDoc(XmlSchema::PrintDocUTF8(doc, true));
    ASSERT_TRUE(back);
    DOMElement* presentation = XmlSchema::FindElement(back,
        u"/voxtal:gradebook/voxtal:assessment/voxtal:presentations/voxtal:presentation",
        Voxtal::Namespaces::Defaults);
    DOMElement* content = XmlSchema::FirstChildElement(presentation);
    // The closing sequence survives, while U+0002 comes back as U+FFFD, the replacement character.
    // getTextContent joins the pieces, so the test does not depend on how many sections the text
    // was split into.
    EXPECT_EQ(T(content->getTextContent()), u"a]]>b\uFFFDc");
    EXPECT_EQ(T(XmlSchema::FirstChildElement(XmlSchema::LastChildElement(presentation))->getTextContent()),
        u"x]]>");
}

TEST_F(AssessmentDataControllerTest, GalleryPresentations)
{
    // The document starts with an unrelated root, to show that the header call puts the new one in
    // its place.
    XmlSchema::Doc doc = Parse("<old/>");
    DOMElement* root = nullptr;
    ASSERT_TRUE(controller.createPresentationsXmlHeader(doc, root, u"1024"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(XmlSchema::DocumentElement(doc), root);
    // The first id is bare and gets the URN prefix in the output. The second is already a URN and
    // is written unchanged.
    controller.addPresentationElement(root, u"page1.png", u"P1");
    controller.addPresentationElement(root, u"page2.png", u"urn:x:P2");
    EXPECT_EQ(Utf8(XmlSchema::PrintDoc(doc, true)),
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<voxtal:presentations xmlns:voxtal="http://orvan.example/2008/voxtal/" voxtal:mimetype="application/x-scrivlet-galleryitem" voxtal:targetfilesize="1024">

  <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:P1">
    <voxtal:content xmlns:xlink="http://www.w3.org/1999/xlink" xlink:href="page1.png"/>
  </voxtal:presentation>

  <voxtal:presentation voxtal:resourceid="urn:x:P2">
    <voxtal:content xmlns:xlink="http://www.w3.org/1999/xlink" xlink:href="page2.png"/>
  </voxtal:presentation>

</voxtal:presentations>
)");

    // Starts from a null document and reuses root. If the call failed to set root, it would still
    // point to the element above, which has the size attribute, and the check would fail.
    XmlSchema::Doc noSize;
    controller.createPresentationsXmlHeader(noSize, root, u"");
    EXPECT_FALSE(XmlSchema::HasAttribute(root, u"targetfilesize", VoxtalUri));
}

// Nothing built yet, no gradebook, no graphs: every call answers quietly.
TEST_F(AssessmentDataControllerTest, BeforeAnythingIsThere)
{
    // Success is reported although no structure exists; the next check shows that no questions
    // element was recorded by the call.
    EXPECT_TRUE(controller.addPageXml(
        u"P1", u"1", u"1", u"", u"t", List({ u"I" }), List({ u"C" }), List({ u"C" }), List({ u"c" })));
    EXPECT_EQ(xml->getQuestionsElement(), nullptr);
    EXPECT_FALSE(xml->getMultiAssessmentXmlDocument());
    EXPECT_EQ(*controller.getAssessmentGuids().Count, 0);
    EXPECT_EQ(T(controller.getQuestionId(u"a", u"P1")), u"");
    EXPECT_FALSE(controller.isQuestionGuidFound(u"a", u"q"));
    EXPECT_EQ(XmlSchema::DocumentElement(controller.getSubmissionsNode(u"a")), nullptr);
    EXPECT_TRUE(ChildNames(XmlSchema::DocumentElement(controller.getAssessmentXml(u"a"))).empty());
    EXPECT_EQ(T(controller.getAssessmentRole(u"P1")), u"");
    EXPECT_EQ(T(controller.getAssessmentTitle(u"A", false)), u"");
    EXPECT_EQ(T(controller.getAssessmentTitle(u"A", true)), u"");
    EXPECT_TRUE(controller.isEmpty());

    // No document to build on: nothing is recorded.
    XmlSchema::Doc none;
    StringBuffer submissionsId;
    // A null document also counts as success, so callers cannot take the return value as proof
    // that a structure was built.
    EXPECT_TRUE(controller.createXmlDocStructure(none, u"a", u"P0", u"", u"", false, false, submissionsId));
    EXPECT_EQ(xml->getAssessmentElement(), nullptr);
    EXPECT_EQ(xml->getQuestionsElement(), nullptr);
    EXPECT_TRUE(controller.addPageXml(
        u"P1", u"1", u"1", u"", u"t", StringList(), StringList(), StringList(), StringList()));

    // A given document without root leaves an empty lesson gradebook.
    XmlSchema::Doc empty = Empty();
    // A document without a root is still stored in the holder, unlike the null document earlier in
    // this test.
    StringBuffer replaced;
    EXPECT_TRUE(controller.appendAssessment(empty, false, u"P0", replaced));
    ASSERT_TRUE(xml->getMultiAssessmentXmlDocument());
    EXPECT_EQ(XmlSchema::DocumentElement(xml->getMultiAssessmentXmlDocument()), nullptr);
}

TEST_F(AssessmentDataControllerTest, RolesTitlesAndEmptinessFromTheMetadata)
{
    using Voxtal::RDF;
    // Builds a graph from rows of subject, predicate and object text. Each object becomes a
    // literal, and each row gets a triple of its own.
    auto graphWith = [](std::vector<std::array<StringBuffer, 3>> statements) {
        boost::shared_ptr<RDF::Graph> graph(new RDF::Graph);
        RDF::Graph::TripleList triples;
        for (const auto& s : statements)
            triples.emplace_back(new RDF::Triple(s[0], s[1], s[2], RDF::Node::Types::Literal, nullptr));
        graph->Add(triples);
        return graph;
    };

    // An empty graph has to count as empty just like a missing one, which the test before this one
    // covers.
    rdf->setGraph(boost::shared_ptr<RDF::Graph>(new RDF::Graph));
    EXPECT_TRUE(controller.isEmpty());
    EXPECT_EQ(T(controller.getAssessmentRole(u"P1")), u"");

    // The subjects use different prefixes: pages belong to the scrivlet URN and assessments to the
    // voxtal one.
    rdf->setGraph(graphWith({
        { u"urn:com.orvanco.scrivlet:P1", RDF_PREDICATE_ASSESSMENTROLE.get(), AR_QUESTION.get() },
        { u"urn:com.orvanco.voxtal:assessment.A1", RDF_PREDICATE_ASSESSMENTTITLE.get(), u"Main title" },
    }));
    // Gives the same assessment another title in the kept graph, so the two title checks below
    // show which graph the flag selects.
    rdf->setKeepACopyGraph(graphWith({
        { u"urn:com.orvanco.voxtal:assessment.A1", RDF_PREDICATE_ASSESSMENTTITLE.get(), u"Kept title" },
    }));
    EXPECT_FALSE(controller.isEmpty());
    EXPECT_EQ(T(controller.getAssessmentRole(u"P1")), T(AR_QUESTION));
    // The role lookup takes a bare page id or a full URN, and both lead to the same statement.
    EXPECT_EQ(T(controller.getAssessmentRole(u"urn:com.orvanco.scrivlet:P1")), T(AR_QUESTION));
    EXPECT_EQ(T(controller.getAssessmentRole(u"P2")), u"");
    EXPECT_EQ(T(controller.getAssessmentTitle(u"assessment.A1", false)), u"Main title");
    EXPECT_EQ(T(controller.getAssessmentTitle(u"assessment.A1", true)), u"Kept title");
    EXPECT_EQ(T(controller.getAssessmentTitle(u"assessment.B", false)), u"");

    // One statement of any kind makes the graph non-empty.
    rdf->setGraph(graphWith({ { u"urn:x:s", u"urn:x:p", u"o" } }));
    EXPECT_FALSE(controller.isEmpty());
}
