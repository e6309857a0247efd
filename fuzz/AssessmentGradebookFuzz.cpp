// A lesson's gradebook from outside, with a page and an assessment
// identifier: read as a gradebook file is read (without a DOM), then looked
// up, merged, cleaned of unsupported questions and re-keyed as an imported
// copy. Whatever it holds, the reader without a DOM accepts what the DOM
// parser accepts and prints the bytes Xerces and the attribute reordering
// print, the extracts have the promised shape and the edited gradebook
// prints and parses back.

#include "FuzzSupport.h"

#include "Assessment/AssessmentDataController.h"
#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentXml.h"

#include "Voxtal/Globals.h"
#include "Voxtal/StringList.h"
#include "Voxtal/XmlCompactDocument.h"
#include "Voxtal/XmlSchema.h"
#include "XmlPrintedAttributes.h"

#include <string>
#include <string_view>
#include <xercesc/dom/DOM.hpp>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;

namespace {

// Runs outside gradebook bytes through two readings that must agree, then through the controller
// that edits them. The bytes are parsed once into a DOM, and unless they are empty
// CheckCompactReading sets the compact reader against it, first by printed bytes and then node by
// node. When a document came out, the same DOM goes to an AssessmentXml shared with the
// controller, beside a second parse that serves as the kept copy. Identifiers gathered from the
// lesson drive the extracts and fill the rename map, which re-keys the kept copy before that copy
// is appended to the cleaned lesson.
StringBuffer Text(const std::string& utf8)
{
    return Voxtal::UTF8to16(utf8.c_str(), 0, -1);
}

// Asks only that printed output parses again and still has a root element; it does not compare the
// content with what went in.
void CheckPrintsBack(const XmlSchema::Doc& doc)
{
    xercesc::DOMElement* root = XmlSchema::DocumentElement(doc);
    // A document without a root has nothing to parse back, so it passes.
    if (!root)
        return;
    const XmlSchema::Doc again = XmlSchema::NewDoc(XmlSchema::PrintDocUTF8(doc, true));
    FUZZ_CHECK(again && XmlSchema::DocumentElement(again));
}

// A rank by names: response-namespace attributes by their length, the
// identifier first, the rest after them.
int GradebookFuzzRank(
    const char16_t* elementSpace, const char16_t*, const char16_t* space, const char16_t* local)
{
    // Null names become empty views, so the comparisons below are defined for attributes without a
    // namespace.
    const std::u16string_view s(space ? space : u""), l(local ? local : u"");
    if (s == u"http://www.w3.org/XML/1998/namespace" && l == u"id")
        return 0;
    // Ranks run from 1 to 7 and repeat: a name of 2 letters gets 3, one of 7 letters gets 1, and
    // one of 9 letters gets 3 again. Such ties make both printers settle equal ranks the same way.
    // An attribute without a namespace counts only on an element that has one.
    if (s == u"http://orvan.example/2008/voxtal/" || (s.empty() && elementSpace && *elementSpace))
        return 1 + static_cast<int>(l.size() % 7);
    return -1;
}

std::string GradebookFuzzBytes(const Voxtal::ByteBuffer& buffer)
{
    // The length is passed explicitly so that a zero byte inside the buffer does not cut the
    // string short.
    return std::string(static_cast<const char*>(buffer), static_cast<size_t>(*buffer.Length));
}

// Null and the empty string count as different, so a DOM that gives "" where the other gives null
// fails the comparison.
bool GradebookFuzzSameText(const XMLCh* a, const XMLCh* b)
{
    return (!a && !b) || (a && b && std::u16string_view(a) == std::u16string_view(b));
}

// One node's own properties and its attributes (with their text children).
bool GradebookFuzzSameNode(const xercesc::DOMNode* a, const xercesc::DOMNode* b)
{
    if (a->getNodeType() != b->getNodeType() || !GradebookFuzzSameText(a->getNodeName(), b->getNodeName())
        || !GradebookFuzzSameText(a->getLocalName(), b->getLocalName())
        || !GradebookFuzzSameText(a->getPrefix(), b->getPrefix())
        || !GradebookFuzzSameText(a->getNamespaceURI(), b->getNamespaceURI())
        || !GradebookFuzzSameText(a->getNodeValue(), b->getNodeValue()))
        return false;
    // Xerces gives a null map for nodes that are not elements, so two nulls match and a single one
    // does not.
    const xercesc::DOMNamedNodeMap* as = a->getAttributes();
    const xercesc::DOMNamedNodeMap* bs = b->getAttributes();
    if (!as || !bs)
        return !as && !bs;
    if (as->getLength() != bs->getLength())
        return false;
    // Attributes are paired by index, so both maps must also list them in the same order.
    for (XMLSize_t i = 0; i < as->getLength(); ++i) {
        const auto* x = static_cast<const xercesc::DOMAttr*>(as->item(i));
        const auto* y = static_cast<const xercesc::DOMAttr*>(bs->item(i));
        // This call back into the function goes no deeper than one level, because an attribute has
        // no attribute map of its own.
        if (!GradebookFuzzSameNode(x, y) || x->getSpecified() != y->getSpecified() || x->isId() != y->isId()
            || x->getOwnerElement() != a || y->getOwnerElement() != b)
            return false;
        // An attribute's text nodes are not children of its element, so the document walk never
        // reaches them and they are compared here.
        const xercesc::DOMNode* xc = x->getFirstChild();
        const xercesc::DOMNode* yc = y->getFirstChild();
        for (; xc && yc; xc = xc->getNextSibling(), yc = yc->getNextSibling())
            if (!GradebookFuzzSameNode(xc, yc))
                return false;
        if (xc || yc)
            return false;
    }
    return true;
}

// Two DOMs walked together without recursion (documents may nest deeply):
// the same nodes, in the same places, with the same links.
bool GradebookFuzzSameDom(const xercesc::DOMDocument* a, const xercesc::DOMDocument* b)
{
    if (!GradebookFuzzSameText(a->getXmlVersion(), b->getXmlVersion())
        || !GradebookFuzzSameText(a->getXmlEncoding(), b->getXmlEncoding())
        || !GradebookFuzzSameText(a->getInputEncoding(), b->getInputEncoding())
        || a->getXmlStandalone() != b->getXmlStandalone())
        return false;
    // x and y move in step from the document nodes. Each turn compares one pair, then goes to the
    // first child, or else to the next sibling of the nearest node that has one.
    const xercesc::DOMNode* x = a;
    const xercesc::DOMNode* y = b;
    while (true) {
        if (!GradebookFuzzSameNode(x, y))
            return false;
        const xercesc::DOMNode* xc = x->getFirstChild();
        const xercesc::DOMNode* yc = y->getFirstChild();
        if (bool(xc) != bool(yc))
            return false;
        if (xc) {
            // A first child must point up to the node it was reached from and have nothing before
            // it.
            if (xc->getParentNode() != x || yc->getParentNode() != y || xc->getPreviousSibling()
                || yc->getPreviousSibling())
                return false;
            x = xc;
            y = yc;
            continue;
        }
        // Climbs from a finished subtree until a node with a next sibling turns up or the start is
        // reached. For a root holding one empty child, the climb goes from child to root to
        // document, and the walk ends there.
        while (x != a) {
            if (bool(x->getNextSibling()) != bool(y->getNextSibling()))
                return false;
            if (x->getNextSibling())
                break;
            // A node without a next sibling must be the one its parent names as last child; a
            // stale link shows here.
            if (x->getParentNode()->getLastChild() != x || y->getParentNode()->getLastChild() != y)
                return false;
            x = x->getParentNode();
            y = y->getParentNode();
        }
        // The climb tests only x against its start, so y has to have arrived at its own document
        // at the same moment.
        if (x == a)
            return y == b;
        const xercesc::DOMNode* xn = x->getNextSibling();
        const xercesc::DOMNode* yn = y->getNextSibling();
        // The links back must agree with the step forward just taken, on both sides.
        if (xn->getPreviousSibling() != x || yn->getPreviousSibling() != y
            || xn->getParentNode() != x->getParentNode() || yn->getParentNode() != y->getParentNode())
            return false;
        x = xn;
        y = yn;
    }
}

// The reader without a DOM against the DOM parser and Xerces' printer.
void CheckCompactReading(const Voxtal::ByteBuffer& bytes, const XmlSchema::Doc& dom)
{
    const Voxtal::XmlCompactDocument::Read read = Voxtal::XmlCompactDocument::FromBytes(bytes);
    xercesc::DOMElement* root = XmlSchema::DocumentElement(dom);
    // The compact reader must give a result exactly when the DOM has a root: accepting more is as
    // wrong as accepting less.
    FUZZ_CHECK(bool(read) == (root != nullptr));
    if (!read.compact || !root)
        return;
    // Wraps the same ranking function for the printers that work on a DOM, so all the printings
    // compared below follow one order.
    const XmlSchema::AttributeRank rank = Voxtal::XmlCompactDocument::DomRank(GradebookFuzzRank);
    // Xerces' own printing: PrintDoc always prints with it.
    std::string reference = GradebookFuzzBytes(Voxtal::UTF16to8(XmlSchema::PrintDoc(dom, true)));
    if (!reference.empty())
        Voxtal::XmlPrintedAttributes::Reorder(dom->Document(), reference, rank);
    // Both the compact printer and the ranked DOM printer are held to the same reference, so a
    // mismatch tells which of the two strayed.
    FUZZ_CHECK(GradebookFuzzBytes(read.compact->PrintUTF8(GradebookFuzzRank)) == reference);
    FUZZ_CHECK(GradebookFuzzBytes(XmlSchema::PrintDocUTF8(dom, true, rank)) == reference);
    // Compared before either is printed: printing sets the declaration's
    // properties.
    const XmlSchema::Doc built = read.compact->ToDoc();
    // A fresh parse is needed because dom has already been printed above.
    const XmlSchema::Doc parsed = XmlSchema::NewDoc(bytes);
    FUZZ_CHECK(built && parsed && GradebookFuzzSameDom(built->Document(), parsed->Document()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Declared first and so destroyed last, after the documents and controllers below.
    Voxtal::Globals globals;
    // The parts are the gradebook, the page and the assessment identifier, in that order. They are
    // indexed without a check, so three entries have to come back even for short input.
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 3);
    Voxtal::ByteBuffer bytes(static_cast<int>(parts[0].size()));
    bytes.Write(0, reinterpret_cast<const unsigned char*>(parts[0].data()), 0,
        static_cast<int>(parts[0].size()), true);
    XmlSchema::Doc lesson = XmlSchema::NewDoc(bytes);
    if (!parts[0].empty())
        CheckCompactReading(bytes, lesson);
    if (!lesson)
        return 0;
    const StringBuffer page = Text(parts[1]);
    const StringBuffer assessment = Text(parts[2]);

    boost::shared_ptr<AssessmentXml> xml(new AssessmentXml);
    boost::shared_ptr<AssessmentRdf> rdf(new AssessmentRdf);
    AssessmentDataController controller(xml, rdf);
    xml->setMultiAssessmentXmlDocument(lesson);
    // Parsed a second time so that the lesson and the kept copy are two trees, not two handles on
    // one.
    xml->setKeepACopyOfThisXmlDocument(XmlSchema::NewDoc(bytes));

    Voxtal::StringList& ids = controller.getAssessmentGuids();
    // The count is copied before the list is asked for again, so a list that grows with each call
    // would be noticed.
    const int count = *ids.Count;
    FUZZ_CHECK(*controller.getAssessmentGuids().Count == count);
    AssessmentDataController::IdentifierMap renames;
    // At most 16 identifiers are extracted and renamed; the rest of the list stays out of the
    // rename map.
    for (int i = 0; i < count && i < 16; ++i) {
        const XmlSchema::Doc extract = controller.getAssessmentXml(StringBuffer(ids[i]));
        FUZZ_CHECK(XmlSchema::DocumentElement(extract) != nullptr);
        const XmlSchema::Doc submissions = controller.getSubmissionsNode(StringBuffer(ids[i]));
        xercesc::DOMElement* root = XmlSchema::DocumentElement(submissions);
        // A missing submissions document is accepted, but one with a root must be named for what
        // it holds.
        FUZZ_CHECK(!root || StringBuffer(root->getLocalName()) == u"submissions");
        // An identifier "A1" maps to "assessment.NA1". A repeated identifier writes the same value
        // to the same key.
        renames[StringBuffer(ids[i])] = StringBuffer(u"assessment.N") + StringBuffer(ids[i]);
    }
    const StringBuffer question = controller.getQuestionId(assessment, page);
    // An empty answer means no question was found for the page; any other answer must be found
    // again under the same assessment.
    if (question.length() > 0)
        FUZZ_CHECK(controller.isQuestionGuidFound(assessment, question));

    const XmlSchema::Doc kept = controller.replaceGuidsInKeepACopyOfThisAssessment(
        { { StringBuffer(u"N1"), page } }, { { StringBuffer(u"N2"), assessment } }, renames);
    FUZZ_CHECK(kept);
    CheckPrintsBack(kept);

    controller.removeUnsupportedQuestionsFromXml(lesson);
    // Shares the document of kept, which has therefore to be checked before this point.
    XmlSchema::Doc incoming = kept;
    StringBuffer replaced;
    controller.appendAssessment(incoming, false, page, replaced);
    // Asks the holder for its document instead of using lesson, so whatever it holds after the
    // append is what gets printed.
    CheckPrintsBack(xml->getMultiAssessmentXmlDocument());
    return 0;
}
