/*
 * Checks the list types of XmlSchema: editing, copying, indexing and filtering. The fixture parses
 * one small document and keeps its six child elements, and the tests name those elements by index
 * through E. Expected lists are compared by node pointer, so a list has to hold the very nodes of
 * that document in the right order. Count is read through a dereference, and the tests check both
 * its value and that two lists don't share it.
 */
#include "Voxtal/XmlSchema.h"

#include <gtest/gtest.h>
#include <vector>
#include <xercesc/dom/DOM.hpp>

using namespace Voxtal;
using xercesc::DOMElement;

namespace {

// A root with the children a, b, c, d, e, f and a few text nodes between.
class XmlListsTest : public ::testing::Test {
public:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on exactly six
    // elements being there.
    void SetUp() override
    {
        doc = XmlSchema::NewDoc(u"<r>t1<a/>t2<b/><c/><d/><e/><f/>t3</r>");
        ASSERT_TRUE(doc);
        elements = XmlSchema::GetAllChildElements(XmlSchema::DocumentElement(doc));
        ASSERT_EQ(*elements.Count, 6);
    }

    // Takes the list as const, so reading goes through the const operator and can't touch the
    // scratch slot used for writes outside the range.
    std::vector<DOMElement*> Items(const XmlElementList& list)
    {
        std::vector<DOMElement*> items;
        for (int i = 0; i < *list.Count; ++i)
            items.push_back(list[i]);
        return items;
    }

    // Reads the fixture's list as it is now. A test that writes to elements changes what E returns
    // afterwards.
    DOMElement* E(int i) const { return elements[i]; }

    // The list holds pointers to nodes that belong to this document, so doc has to stay alive as
    // long as they are used.
    XmlSchema::Doc doc;
    XmlElementList elements;
};

} // namespace

TEST_F(XmlListsTest, ElementListEditsKeepOrderAndCount)
{
    // The numbers in expected stand for a to f as 0 to 5. InsertAt(1) with d, index 3, turns a, b,
    // c into a, d, b, c, written { 0, 3, 1, 2 }. Insert positions outside the list are moved to
    // the nearest end, while removals outside it do nothing.
    struct Case {
        const char* what;
        void (*edit)(XmlElementList& list, const XmlListsTest& t);
        std::vector<int> expected; // indexes into the fixture's elements
    };
    // The list starts as a, b, c each time.
    const Case cases[] = {
        { "InsertAt(-5) goes to the front",
            [](XmlElementList& l, const XmlListsTest& t) { l.InsertAt(-5, t.E(3)); }, { 3, 0, 1, 2 } },
        { "InsertAt(100) appends", [](XmlElementList& l, const XmlListsTest& t) { l.InsertAt(100, t.E(3)); },
            { 0, 1, 2, 3 } },
        { "InsertAt(3) appends", [](XmlElementList& l, const XmlListsTest& t) { l.InsertAt(3, t.E(3)); },
            { 0, 1, 2, 3 } },
        { "InsertAt(1) goes before b",
            [](XmlElementList& l, const XmlListsTest& t) { l.InsertAt(1, t.E(3)); }, { 0, 3, 1, 2 } },
        { "RemoveAt(1)", [](XmlElementList& l, const XmlListsTest&) { l.RemoveAt(1); }, { 0, 2 } },
        { "RemoveAt(-1) changes nothing", [](XmlElementList& l, const XmlListsTest&) { l.RemoveAt(-1); },
            { 0, 1, 2 } },
        { "RemoveAt(3) changes nothing", [](XmlElementList& l, const XmlListsTest&) { l.RemoveAt(3); },
            { 0, 1, 2 } },
        { "RemoveAll", [](XmlElementList& l, const XmlListsTest&) { l.RemoveAll(); }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlElementList list;
        // Add returns the index at which the element landed, not the new count.
        EXPECT_EQ(list.Add(E(0)), 0);
        EXPECT_EQ(list.Add(E(1)), 1);
        EXPECT_EQ(list.Add(E(2)), 2);
        c.edit(list, *this);
        std::vector<DOMElement*> expected;
        for (int i : c.expected)
            expected.push_back(E(i));
        EXPECT_EQ(Items(list), expected);
        EXPECT_EQ(*list.Count, static_cast<int>(expected.size()));
    }
    XmlElementList three;
    three.Add(E(0));
    three.Add(E(1));
    three.Add(E(2));
    EXPECT_EQ(three.Add(E(3)), 3);
}

TEST_F(XmlListsTest, CopiesKeepTheirOwnCount)
{
    XmlElementList copy(elements);
    copy.RemoveAt(0);
    EXPECT_EQ(*copy.Count, 5);
    EXPECT_EQ(*elements.Count, 6);
    // Compares the Count members themselves, not the numbers behind them.
    EXPECT_NE(copy.Count, elements.Count);

    // The target starts longer than the source, so CopyTo has to replace the contents: five
    // entries become two. The source holds b before a to show that list order is kept, not
    // document order.
    XmlElementList target;
    for (int i = 0; i < 5; ++i)
        target.Add(E(5));
    XmlElementList two;
    two.Add(E(1));
    two.Add(E(0));
    two.CopyTo(target);
    EXPECT_EQ(Items(target), (std::vector<DOMElement*> { E(1), E(0) }));
    EXPECT_EQ(*target.Count, 2);

    target = elements;
    EXPECT_EQ(Items(target), Items(elements));
    // Assigning a list to itself must not empty it before the copy is made.
    target = target;
    EXPECT_EQ(*target.Count, 6);

    XmlNodeList nodes = XmlSchema::GetAllChildNodes(XmlSchema::DocumentElement(doc));
    XmlNodeList nodeCopy(nodes);
    nodeCopy.RemoveAll();
    // Nine nodes are the six elements plus the texts t1, t2 and t3.
    EXPECT_EQ(*nodes.Count, 9);
    EXPECT_EQ(*nodeCopy.Count, 0);

    XmlAttributeList attributes;
    XmlAttributeList attributeCopy(attributes);
    // Both lists are empty and their numbers equal, so this can only pass if each has a Count of
    // its own.
    EXPECT_NE(attributeCopy.Count, attributes.Count);
}

TEST_F(XmlListsTest, IndexingOutsideTheRange)
{
    // The const reference selects the operator that returns null outside the range; the non-const
    // one gives a slot that can be written to.
    const XmlElementList& constant = elements;
    EXPECT_EQ(constant[-1], nullptr);
    EXPECT_EQ(constant[6], nullptr);
    EXPECT_EQ(constant[5], E(5));

    // A write outside the range lands in the list's scratch slot, which the
    // next such access finds empty again.
    elements[6] = E(0);
    EXPECT_EQ(elements[6], nullptr);
    elements[-1] = E(0);
    EXPECT_EQ(elements[100], nullptr);
    EXPECT_EQ(*elements.Count, 6);
    elements[0] = E(5);
    // Compared with E(5), because E(0) now returns the same element and would prove nothing.
    EXPECT_EQ(constant[0], E(5));

    XmlNodeList nodes;
    EXPECT_EQ(nodes[0], nullptr);
    XmlAttributeList attributes;
    EXPECT_EQ(attributes[0], nullptr);
    attributes.RemoveAt(0);
    EXPECT_EQ(*attributes.Count, 0);
}

// FilterToType keeps the nodes of one type and removes the others from the list itself. Nothing is
// left for Attribute, since attributes aren't child nodes.
TEST_F(XmlListsTest, FilterToType)
{
    DOMElement* root = XmlSchema::DocumentElement(doc);
    struct Case {
        XmlNodeType::Enumeration type;
        int kept;
    };
    const Case cases[] = {
        { XmlNodeType::Element, 6 },
        { XmlNodeType::Text, 3 },
        { XmlNodeType::Attribute, 0 },
        { XmlNodeType::Document, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Fetched again for each type, because the filter changes the list it is called on.
        XmlNodeList nodes = XmlSchema::GetAllChildNodes(root);
        nodes.FilterToType(c.type);
        // Stops before the loop below if the count is wrong, so that loop doesn't read past the
        // end.
        ASSERT_EQ(*nodes.Count, c.kept);
        for (int i = 0; i < c.kept; ++i)
            EXPECT_EQ(XmlNodeType::Of(nodes[i]), c.type);
    }

    // Text, element, text filtered to elements keeps the element alone.
    XmlNodeList three;
    three.Add(root->getFirstChild());
    three.Add(E(0));
    three.Add(root->getLastChild());
    three.FilterToType(XmlNodeType::Element);
    EXPECT_EQ(*three.Count, 1);
    EXPECT_EQ(three[0], E(0));

    // Three texts lie between and around the elements; removing them must leave a to f in document
    // order.
    XmlNodeList ordered = XmlSchema::GetAllChildNodes(root);
    ordered.FilterToType(XmlNodeType::Element);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ordered[i], E(i));
}
