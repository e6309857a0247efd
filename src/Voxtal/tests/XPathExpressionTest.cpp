/*
 * Checks XPathExpression against fixed expectations, with no second engine. A fixture parses the
 * gradebook and drawing afresh for each test, and results are mostly compared as lists of the k
 * attributes of the selected nodes, which shows both choice and order. The tests cover variable
 * binding, error reports and their offsets, entity references, the nesting limit, unusable context
 * nodes, prefix lookup, and copying. Small documents are written inline where a test needs a shape
 * the shared ones do not offer.
 */
#include "Voxtal/XPathExpression.h"

#include "Voxtal/Namespaces.h"
#include "Voxtal/XmlSchema.h"
#include "XPathGradebook.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>

using namespace Voxtal;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

std::string Utf8(const char16_t* text)
{
    std::string out;
    StringBuffer(text).toUTF8String(out);
    return out;
}

// googletest builds a new fixture object for each test, so a test may change its documents, as the
// one that removes an element does, without affecting the others.
class XPathExpressionTest : public ::testing::Test {
public:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on both
    // documents.
    void SetUp() override
    {
        gradebook = XmlSchema::NewDoc(StringBuffer(XPathGradebook::Gradebook));
        drawing = XmlSchema::NewDoc(StringBuffer(XPathGradebook::Drawing));
        ASSERT_TRUE(gradebook);
        ASSERT_TRUE(drawing);
    }

    // The element whose k is the given name, or the document's root.
    DOMElement* Find(const XmlSchema::Doc& doc, const std::string& k)
    {
        DOMElement* root = XmlSchema::DocumentElement(doc);
        if (k.empty())
            return root;
        // Walks the elements and compares k directly instead of using an XPath query, so expected
        // nodes are found without the code under test.
        XmlElementList all = XmlSchema::GetElementsByTagName(root, u"*", nullptr);
        for (int i = 0; i < *all.Count; ++i) {
            if (Utf8(XmlSchema::GetAttribute(all[i], u"k", nullptr, u"")) == k)
                return all[i];
        }
        // Records the failure without leaving the function, which must return a value; the caller
        // goes on with a null element.
        ADD_FAILURE() << "no element " << k;
        return nullptr;
    }

    // k of each node; a document node is "".
    static std::vector<std::string> Names(const XPathExpression& result)
    {
        std::vector<std::string> names;
        for (int i = 0; i < *result.Count; ++i) {
            DOMNode* node = result[i];
            // Must come before the cast: the document node, which "/" selects, is not a
            // DOMElement.
            if (node->getNodeType() == DOMNode::DOCUMENT_NODE)
                names.emplace_back();
            else
                names.push_back(
                    Utf8(XmlSchema::GetAttribute(static_cast<DOMElement*>(node), u"k", nullptr, u"")));
        }
        return names;
    }

    // Runs an expression from the given node, or from the gradebook's root element when context is
    // null. A failed expression is reported with its message and still returns its list, so the
    // caller's comparison runs as well.
    std::vector<std::string> Select(
        const char16_t* expression, const XPathVariables& variables, DOMNode* context = nullptr)
    {
        XPathExpression result(context ? context : XmlSchema::DocumentElement(gradebook), expression,
            variables, Namespaces::Defaults);
        EXPECT_TRUE(*result.Succeeded) << Utf8(*result.ErrorMessage);
        return Names(result);
    }

    XmlSchema::Doc gradebook;
    XmlSchema::Doc drawing;
};

TEST_F(XPathExpressionTest, GradebookQueriesSelectTheirElementsInDocumentOrder)
{
    for (const XPathGradebook::Query& query : XPathGradebook::Queries()) {
        // The expected names hold for one document only, so the query's flag decides which one it
        // is run on.
        const XmlSchema::Doc& doc = query.drawing ? drawing : gradebook;
        XPathVariables variables;
        for (const auto& [name, value] : query.variables)
            variables[name.c_str()] = StringBuffer(value.c_str());
        XPathExpression result(
            Find(doc, query.context), query.expression.c_str(), variables, Namespaces::Defaults);
        SCOPED_TRACE(Utf8(query.expression.c_str()));
        EXPECT_TRUE(*result.Succeeded) << Utf8(*result.ErrorMessage);
        EXPECT_EQ(Names(result), query.expected);
        // Success must leave the error code empty, not merely set the flag.
        EXPECT_TRUE(result.ErrorCode->isEmpty());
        EXPECT_EQ(*result.Expression, query.expression.c_str());
    }
}

TEST_F(XPathExpressionTest, ValuesAreComparedNeverParsed)
{
    // The values hold quotes, brackets and operators that would change the query if pasted into
    // it. Pasted between apostrophes, ' or '1' = '1 would give '' or '1' = '1', true for every
    // question; bound as a variable, it equals no resourceid and selects nothing.
    const char16_t* byResource = u"//voxtal:question[@voxtal:resourceid = $v]";
    struct Case {
        const char16_t* value;
        std::vector<std::string> expected;
    } cases[] = {
        { u"", { "qEmpty" } },
        { u"it's", { "qApos" } },
        { u"say \"it's\"", { "qBoth" } },
        { u"$xmlid", { "qDollar" } },
        { u"' or '1' = '1", {} },
        { u"R8']|//*['", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.value));
        EXPECT_EQ(Select(byResource, XPathVariables(u"v", c.value)), c.expected);
    }

    // A value naming another variable stays text, whichever comes first.
    const char16_t* inAssessment = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]/voxtal:questions/"
                                   u"voxtal:question[@voxtal:resourceid = $rid]";
    // If values were substituted one after another, the $xmlid stored in rid could itself be
    // replaced by A2, and the query would look for a resourceid of A2. That mistake depends on the
    // order of replacement, so both orders are tried.
    EXPECT_EQ(Select(inAssessment, XPathVariables(u"rid", u"$xmlid", u"xmlid", u"A2")),
        std::vector<std::string> { "qDollar" });
    EXPECT_EQ(Select(inAssessment, XPathVariables(u"xmlid", u"A2", u"rid", u"$xmlid")),
        std::vector<std::string> { "qDollar" });

    // $id is a whole name: it never reads part of $idx.
    const XPathVariables both(u"id", u"R8", u"idx", u"R9");
    // Replacing $id as a piece of text would turn $idx into R8x, which is not the R9 that finds
    // q9.
    EXPECT_EQ(
        Select(u"//voxtal:question[@voxtal:resourceid = $id]", both), std::vector<std::string> { "q8" });
    EXPECT_EQ(
        Select(u"//voxtal:question[@voxtal:resourceid = $idx]", both), std::vector<std::string> { "q9" });
}

TEST_F(XPathExpressionTest, ErrorsNameTheirOffsetAndKeepNothing)
{
    // Offsets count from zero. "/voxtal:a[" has 10 characters, so 10 means the text ended where a
    // predicate was due. An unclosed literal is reported at its opening quote, which is why 'A1]
    // gives 28, and an unknown prefix or variable is reported where it begins.
    struct Case {
        const char16_t* expression;
        const char* offset;
    } cases[] = {
        { u"/voxtal:a[", "offset 10" },
        { u"count(//x)", "offset 0" },
        { u"a | b", "offset 2" },
        { u"/nope:a", "offset 1" },
        { u"/voxtal:gradebook[@xml:id = $missing]", "offset 28" },
        { u"//voxtal:question[@voxtal:supported]", "offset 35" },
        { u"/voxtal:gradebook[@xml:id = 'A1]", "offset 28" },
        { u"/voxtal:gradebook[@xml:id != 'A1']", "offset 26" },
        { u"/voxtal:gradebook/@xml:id", "offset 18" },
        { u"child::a", "offset 0" },
        { u"/voxtal:gradebook[1]", "offset 18" },
        { u"", "offset 0" },
        { u"//", "offset 2" },
        { u"/voxtal:gradebook/", "offset 18" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.expression));
        // The table binds id, not missing, so $missing fails as an unbound name although variables
        // were supplied.
        XPathExpression result(gradebook, c.expression, XPathVariables(u"id", u"A1"), Namespaces::Defaults);
        EXPECT_FALSE(*result.Succeeded);
        EXPECT_EQ(*result.Count, 0);
        // Indexing a failed result gives null, so callers may ask for the first node without
        // looking at Count.
        EXPECT_EQ(result[0], nullptr);
        // The code is the same for each of these failures; only the message tells them apart.
        EXPECT_EQ(Utf8(*result.ErrorCode), "51 (DOMXPathException)");
        EXPECT_NE(Utf8(*result.ErrorMessage).find(c.offset), std::string::npos) << Utf8(*result.ErrorMessage);
        // The expression text is kept after a failure, so it can still be reported.
        EXPECT_EQ(*result.Expression, c.expression);
    }
}

TEST_F(XPathExpressionTest, EntityReferencesAreSeenThrough)
{
    // The entity two expands to b1 and b2 between b0 and c. They must count as children of r, have
    // r as their parent, and appear in document order at the place of the reference.
    auto doc = XmlSchema::NewDoc(u"<!DOCTYPE r [<!ENTITY two '<b k=\"b1\"/><b k=\"b2\"/>'>]>"
                                 u"<r k='r'><b k='b0'/>&two;<c k='c'/></r>");
    ASSERT_TRUE(doc);
    XPathExpression children(doc, u"/r/b", XPathVariables::Empty, XPathVariables::Empty);
    EXPECT_EQ(Names(children), (std::vector<std::string> { "b0", "b1", "b2" }));
    XPathExpression parents(doc, u"//b[@k = 'b2']/..", XPathVariables::Empty, XPathVariables::Empty);
    EXPECT_EQ(Names(parents), std::vector<std::string> { "r" });
    XPathExpression all(doc, u"//*", XPathVariables::Empty, XPathVariables::Empty);
    EXPECT_EQ(Names(all), (std::vector<std::string> { "r", "b0", "b1", "b2", "c" }));
}

TEST_F(XPathExpressionTest, DeepNestingIsAnErrorNotACrash)
{
    // 100000 open predicates: a parser that recursed once for each without a limit could exhaust
    // the stack.
    std::u16string deep;
    for (int i = 0; i < 100000; ++i)
        deep += u"a[";
    XPathExpression result(gradebook, deep.c_str(), XPathVariables::Empty, Namespaces::Defaults);
    EXPECT_FALSE(*result.Succeeded);
    EXPECT_EQ(Utf8(*result.ErrorCode), "51 (DOMXPathException)");

    // Well-formed nesting is fine up to a depth far beyond any real query.
    const auto nested = [](int depth) {
        // nested(3) builds /voxtal:gradebook[*[*[*]]], which asks for a gradebook with at least
        // three levels of elements below it.
        std::u16string text = u"/voxtal:gradebook";
        for (int i = 0; i < depth; ++i)
            text += u"[*";
        return text + std::u16string(depth, u']');
    };
    XPathExpression three(gradebook, nested(3).c_str(), XPathVariables::Empty, Namespaces::Defaults);
    EXPECT_EQ(Names(three), std::vector<std::string> { "gb" });
    // 64 levels still parse. The gradebook is not that deep, so the result is a success with no
    // nodes, not an error.
    XPathExpression many(gradebook, nested(64).c_str(), XPathVariables::Empty, Namespaces::Defaults);
    EXPECT_TRUE(*many.Succeeded);
    EXPECT_EQ(*many.Count, 0);
    // One level more is refused, which fixes the limit at 64 nested predicates.
    XPathExpression tooMany(gradebook, nested(65).c_str(), XPathVariables::Empty, Namespaces::Defaults);
    EXPECT_FALSE(*tooMany.Succeeded);
}

TEST_F(XPathExpressionTest, ContextOutsideADocumentIsRefused)
{
    // Created by the document but never inserted, so it has an owner document and yet lies outside
    // the tree.
    DOMElement* detached = XmlSchema::DocumentNode(gradebook)->createElement(u"loose");
    // Looked up before the removal, since a search from the root no longer reaches it afterwards.
    DOMElement* removed = Find(gradebook, "a2");
    XmlSchema::RemoveChild(removed);
    const XmlSchema::Doc none;
    // Covers a null node, an empty handle, a document made from empty text, an element never
    // inserted and one taken out. The expressions are valid, so the refusal can only come from the
    // context.
    for (const XPathExpression& result : {
             XPathExpression(
                 static_cast<DOMNode*>(nullptr), u"/", XPathVariables::Empty, Namespaces::Defaults),
             XPathExpression(none, u"/", XPathVariables::Empty, Namespaces::Defaults),
             XPathExpression(XmlSchema::NewDoc(u""), u"/", XPathVariables::Empty, Namespaces::Defaults),
             XPathExpression(detached, u".", XPathVariables::Empty, Namespaces::Defaults),
             XPathExpression(removed, u"voxtal:questions", XPathVariables::Empty, Namespaces::Defaults),
         }) {
        EXPECT_FALSE(*result.Succeeded);
        EXPECT_EQ(*result.Count, 0);
        // Not the code given for a malformed expression, so callers can tell a bad context from
        // bad syntax.
        EXPECT_EQ(Utf8(*result.ErrorCode), "##unknown error##");
        EXPECT_EQ(Utf8(*result.ErrorMessage), "Context node provided is null or not owned by a document.");
    }
}

TEST_F(XPathExpressionTest, PrefixesResolveThroughTheTableThenTheContext)
{
    auto doc = XmlSchema::NewDoc(u"<r xmlns:p='urn:p' xmlns:q='urn:q1' k='r'>"
                                 u"<p:a k='pa'><q:b k='qb'/></p:a>"
                                 u"<a xmlns:q='urn:q2' k='a'><q:b k='qb2'/></a></r>");
    ASSERT_TRUE(doc);
    // The first child is p:a. It inherits both prefixes from r, and q is urn:q1 there; only the
    // sibling a binds q to urn:q2.
    DOMElement* pa = XmlSchema::FirstChildElement(XmlSchema::DocumentElement(doc));

    // p is declared only on an ancestor of the context.
    XPathExpression declared(pa, u"/r/p:a/q:b", XPathVariables::Empty, XPathVariables::Empty);
    // With an empty table, p and q are both taken from the declarations on r, and q:b is therefore
    // the urn:q1 element.
    EXPECT_EQ(Names(declared), std::vector<std::string> { "qb" });

    // The table's q wins over the document's.
    XPathExpression bound(pa, u"//q:b", XPathVariables::Empty, XPathVariables(u"q", u"urn:q2"));
    // In scope at pa, q means urn:q1 and would select qb. The table says urn:q2, so only qb2
    // matches.
    EXPECT_EQ(Names(bound), std::vector<std::string> { "qb2" });

    // Unprefixed names are in no namespace unless the table binds the empty
    // prefix; unprefixed attributes never are.
    XPathExpression plain(doc, u"/r/a[@k = 'a']", XPathVariables::Empty, XPathVariables::Empty);
    EXPECT_EQ(Names(plain), std::vector<std::string> { "a" });
    auto inDefault = XmlSchema::NewDoc(u"<r xmlns='urn:d' k='r'><a k='a'/></r>");
    XPathExpression unbound(inDefault, u"/r/a", XPathVariables::Empty, Namespaces::Defaults);
    // Finding no match because of the namespace is a success with zero nodes, not an error.
    EXPECT_TRUE(*unbound.Succeeded);
    EXPECT_EQ(*unbound.Count, 0);
    XPathExpression viaTable(
        inDefault, u"/r/a[@k = 'a']", XPathVariables::Empty, XPathVariables(u"", u"urn:d"));
    // Binding the empty prefix to urn:d makes r and a match, while @k still means the attribute in
    // no namespace; otherwise the predicate would reject the element.
    EXPECT_EQ(Names(viaTable), std::vector<std::string> { "a" });
}

TEST_F(XPathExpressionTest, CopiesAndTheElementConversionUseTheirOwnFields)
{
    XPathExpression first(gradebook, u"//voxtal:question[@voxtal:supported = 'false']", XPathVariables::Empty,
        Namespaces::Defaults);
    XPathExpression copy(first);
    // Starts out as a failed expression, so the assignment must replace the error and the empty
    // result as well as the text.
    XPathExpression assigned(gradebook, u"(", XPathVariables::Empty, Namespaces::Defaults);
    assigned = first;
    for (const XPathExpression* e : { &copy, &assigned }) {
        // Without the *, the fields themselves are compared and not their values, which are equal.
        // A copy that shared them would go on reading those of first.
        EXPECT_NE(e->Count, first.Count);
        EXPECT_NE(e->Expression, first.Expression);
        EXPECT_TRUE(*e->Succeeded);
        EXPECT_TRUE(e->ErrorMessage->isEmpty());
        EXPECT_EQ(Names(*e), (std::vector<std::string> { "q2", "q3" }));
        // The conversion yields the first selected element, here q2 of q2 and q3.
        EXPECT_EQ(static_cast<DOMElement*>(*e), Find(gradebook, "q2"));
    }

    XPathExpression root(gradebook, u"/", XPathVariables::Empty, Namespaces::Defaults);
    // The selected node is the document, not an element, so the conversion gives its root element
    // instead.
    EXPECT_EQ(static_cast<DOMElement*>(root), XmlSchema::DocumentElement(gradebook));
    XPathExpression nothing(gradebook, u"/x", XPathVariables::Empty, Namespaces::Defaults);
    EXPECT_EQ(static_cast<DOMElement*>(nothing), nullptr);
    // A negative index gives null, as one past the end does.
    EXPECT_EQ(nothing[-1], nullptr);
}

} // namespace
