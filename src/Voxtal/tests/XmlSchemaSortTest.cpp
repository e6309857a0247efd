/*
 * Pins the order in which element lists are sorted by text, by attribute value or by a selector's
 * key, and how elements are found and grouped by an attribute. The fixture parses a small
 * document, keeps it alive and hands out its child elements. A test then sorts that list in place
 * and compares the n attributes as one comma-separated string. In the flags, bit 1 means
 * descending, bit 2 case-sensitive and bit 4 numeric. Two tests repeat the numeric sort under a
 * decimal-comma locale, where the result must not change.
 */
#include "Voxtal/ISortElementsSelector.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlSchema.h"

#include "CommaLocale.h"
#include "GermanProcessLocale.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>

using namespace Voxtal;
using xercesc::DOMElement;

namespace {

// The n attribute of each item names it in the results.
std::u16string Names(const XmlElementList& list)
{
    // An empty list gives an empty string, and a null entry shows as "null", so a test can also
    // see where nulls end up.
    std::u16string names;
    for (int i = 0; i < *list.Count; ++i) {
        if (i)
            names += u",";
        names += list[i] ? std::u16string(list[i]->getAttribute(u"n")) : std::u16string(u"null");
    }
    return names;
}

class CountingSelector : public ISortElementsSelector {
public:
    StringBuffer Select(DOMElement* element) const override
    {
        // Counts how often each element is asked for its key. The map is mutable because Select is
        // const in the interface.
        ++asked[element];
        return XmlSchema::GetTextContent(element, nullptr);
    }
    mutable std::map<DOMElement*, int> asked;
};

} // namespace

// In the library's namespace, where it is a friend of the sort.
namespace Voxtal {
// A TEST_F body is in a class derived from this one and friendship is not inherited, so the tests
// reach the sort's core through SortWith.
class XmlSchemaSortTest : public ::testing::Test {
protected:
    // Items of <r>, built from the text given.
    XmlElementList Items(const char16_t* xml)
    {
        // The lists hold plain element pointers into this document. Another call replaces the
        // document, so a list from an earlier call must not be used after it.
        m_doc = XmlSchema::NewDoc(xml);
        EXPECT_TRUE(m_doc);
        return XmlSchema::GetAllChildElements(XmlSchema::DocumentElement(m_doc));
    }
    static void SortWith(XmlElementList& list, const ISortElementsSelector& selector, int flags)
    {
        XmlSchema::SortElementsCore(list, selector, flags);
    }
    XmlSchema::Doc m_doc;
};
} // namespace Voxtal

TEST_F(XmlSchemaSortTest, ByTextContent)
{
    // With flags 0 the first row gives a, B, b: case does not keep a behind B, yet B comes before
    // b although b is first in the input. With flags 2 capitals come before all small letters,
    // hence B, a, b.
    const struct {
        const char16_t* xml;
        int flags;
        std::u16string want;
    } cases[] = {
        { u"<r><i n='1'>b</i><i n='2'>B</i><i n='3'>a</i></r>", 0, u"3,2,1" },
        { u"<r><i n='1'>b</i><i n='2'>B</i><i n='3'>a</i></r>", 2, u"2,3,1" },
        { u"<r><i n='1'>b</i><i n='2'>B</i><i n='3'>a</i></r>", 3, u"1,3,2" },
        // Equal ignoring case: input order under descending too.
        { u"<r><i n='1'>b</i><i n='2'>B</i><i n='3'>a</i></r>", 1, u"1,2,3" },
        { u"<r><i n='1'>a</i><i n='2'>b</i><i n='3'>A</i></r>", 1, u"2,1,3" },
        // Equal keys keep input order, except numeric descending.
        { u"<r><i n='1'>k</i><i n='2'>k</i><i n='3'>k</i></r>", 0, u"1,2,3" },
        { u"<r><i n='1'>k</i><i n='2'>k</i><i n='3'>k</i></r>", 2, u"1,2,3" },
        { u"<r><i n='1'>k</i><i n='2'>k</i><i n='3'>k</i></r>", 3, u"1,2,3" },
        { u"<r><i n='1'>7</i><i n='2'>7</i><i n='3'>7</i></r>", 4, u"1,2,3" },
        { u"<r><i n='1'>7</i><i n='2'>7</i><i n='3'>7</i></r>", 5, u"3,2,1" },
        // Numbers by value, not by text; no direct text is the empty key.
        { u"<r><i n='1'>10</i><i n='2'>9</i><i n='3'><b>1</b></i><i n='4'>-2.5</i></r>", 4, u"4,2,1,3" },
        { u"<r><i n='1'>10</i><i n='2'>9</i><i n='3'><b>1</b></i><i n='4'>-2.5</i></r>", 0, u"3,4,1,2" },
        { u"<r><i n='1'>x</i></r>", 5, u"1" },
        { u"<r/>", 0, u"" },
    };
    for (const auto& c : cases) {
        XmlElementList list = Items(c.xml);
        XmlSchema::SortElementsByTextContent(list, c.flags);
        // The loop variable has to be a reference, since the row number is worked out from its
        // address within the array.
        EXPECT_EQ(Names(list), c.want) << "flags " << c.flags << " case " << (&c - cases);
    }
}

TEST_F(XmlSchemaSortTest, ByAttributeValue)
{
    const char16_t* const xml
        = u"<r xmlns:p='urn:p'><i n='a' v='3'/><i n='b'/><i n='c' v='1'/><i n='d' v='x'/><i n='e' v=''/></r>";
    // In numeric order 1 and 3 come first, then the values that are no numbers by their text: the
    // missing and the empty one, then x. Flags 5 is the exact reverse, ties included. Flags 1 is
    // not the reverse of flags 0, because b and e have equal empty keys and keep their input
    // order.
    const struct {
        int flags;
        std::u16string want;
    } cases[] = {
        { 4, u"c,a,b,e,d" },
        { 5, u"d,e,b,a,c" },
        // The case-sensitive bit means nothing to numbers.
        { 6, u"c,a,b,e,d" },
        { 7, u"d,e,b,a,c" },
        { 0, u"b,e,c,a,d" },
        { 1, u"d,a,c,b,e" },
    };
    for (const auto& c : cases) {
        XmlElementList list = Items(xml);
        XmlSchema::SortElementsByAttributeValue(list, u"v", nullptr, c.flags);
        EXPECT_EQ(Names(list), c.want) << "flags " << c.flags;
    }

    // The p:v values order the items 2,1 and the plain v values 1,2, so the result tells which
    // attribute was read. The prefix "any" is bound nowhere: with a namespace given, only the
    // local name counts.
    XmlElementList list = Items(u"<r xmlns:p='urn:p'><i n='1' p:v='b' v='a'/><i n='2' p:v='a' v='b'/></r>");
    XmlSchema::SortElementsByAttributeValue(list, u"any:v", u"urn:p", 0);
    EXPECT_EQ(Names(list), u"2,1");
}

TEST_F(XmlSchemaSortTest, NumbersReadTheSameUnderADecimalCommaLocale)
{
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    // Read with a decimal comma, "1,7" would be 1.7 and item 4 would land between 1.5 and 2. As no
    // number it goes after 10.
    XmlElementList list = Items(u"<r><i n='1'>10</i><i n='2'>1.5</i><i n='3'>2</i><i n='4'>1,7</i></r>");
    XmlSchema::SortElementsByTextContent(list, 4);
    // "1,7" is no number in a file, whatever the process locale.
    EXPECT_EQ(Names(list), u"2,3,1,4");
}

TEST_F(XmlSchemaSortTest, NumbersReadTheSameUnderAGermanProcessLocale)
{
    for (auto way : { GermanProcessLocale::CppGlobal, GermanProcessLocale::LcAllVariable,
             GermanProcessLocale::CLocaleOnly }) {
        SCOPED_TRACE(GermanProcessLocale::NameOf(way));
        GermanProcessLocale german(way);
        // A skip leaves the whole test, so the first way that is not available also ends the ones
        // after it.
        if (!german.available())
            GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        XmlElementList list = Items(
            u"<r><i n='1'>10</i><i n='2'>1.5</i><i n='3'>2.25</i><i n='4'>1,7</i><i n='5'>-0.5</i></r>");
        XmlSchema::SortElementsByTextContent(list, 4);
        EXPECT_EQ(Names(list), u"5,2,3,1,4");
    }
}

TEST_F(XmlSchemaSortTest, KeysAreTakenOncePerElementAndNullsSortEmpty)
{
    const char16_t* const xml
        = u"<r><i n='1'>c</i><i n='2'>a</i><i n='3'>b</i><i n='4'>a</i><i n='5'>2</i></r>";
    XmlElementList list = Items(xml);
    list.InsertAt(2, nullptr);
    // The same list is sorted over and over, so each round starts from the order the round before
    // left behind.
    for (int flags : { 0, 1, 2, 3, 4, 5 }) {
        CountingSelector selector;
        SortWith(list, selector, flags);
        EXPECT_EQ(*list.Count, 6);
        // Five and not six: the null entry is never handed to the selector.
        EXPECT_EQ(selector.asked.size(), 5u) << "flags " << flags;
        for (const auto& entry : selector.asked)
            EXPECT_EQ(entry.second, 1) << "flags " << flags;
    }
    // A fresh list, because the two items with the key a are expected in input order, 2 before 4.
    // The null entry has the empty key and so comes first.
    list = Items(xml);
    list.InsertAt(2, nullptr);
    XmlSchema::SortElementsByTextContent(list, 0);
    EXPECT_EQ(Names(list), u"null,5,2,4,3,1");
}

TEST_F(XmlSchemaSortTest, FindElementWithAttributeValue)
{
    // The returned list is not needed; the call is made to fill m_doc.
    Items(u"<r xmlns:voxtal='http://orvan.example/2008/voxtal/'>"
          u"<voxtal:q n='1' voxtal:id='A'/><x><voxtal:q n='2' voxtal:id='a'/></x><voxtal:q n='3'/>"
          u"<voxtal:q n='4' voxtal:id=''/><q n='5' voxtal:id='a'/></r>");
    DOMElement* root = XmlSchema::DocumentElement(m_doc);
    const XPathVariables& bindings = Namespaces::Defaults;
    const auto find = [&](const char16_t* value) {
        DOMElement* found
            = XmlSchema::FindElementWithAttributeValue(root, u"voxtal:q", u"voxtal:id", value, bindings);
        return found ? std::u16string(found->getAttribute(u"n")) : std::u16string(u"null");
    };
    // "A" and "a" find different elements, so values are compared with case, and the second lies
    // below x, so the search goes deeper than the children.
    EXPECT_EQ(find(u"A"), u"1");
    EXPECT_EQ(find(u"a"), u"2");
    // Null and empty both match a missing attribute: item 3, which has none, is found before item
    // 4, whose value is empty.
    EXPECT_EQ(find(nullptr), u"3");
    EXPECT_EQ(find(u""), u"3");
    EXPECT_EQ(find(u"b"), u"null");
    EXPECT_EQ(XmlSchema::FindElementWithAttributeValue(nullptr, u"voxtal:q", u"voxtal:id", u"A", bindings),
        nullptr);
    EXPECT_EQ(XmlSchema::FindElementWithAttributeValue(root, u"", u"voxtal:id", u"A", bindings), nullptr);
    EXPECT_EQ(XmlSchema::FindElementWithAttributeValue(root, u"voxtal:q", nullptr, u"A", bindings), nullptr);
}

TEST_F(XmlSchemaSortTest, MapByAttributeValue)
{
    XmlElementList list = Items(u"<r><i n='1' k='a'/><i n='2' k='b'/><i n='3' k='a'/><i n='4'/></r>");
    XmlSchema::ElementMap map;
    XmlSchema::MapElementsByAttributeValue(list, u"k", map, Namespaces::Defaults);
    std::vector<std::u16string> keys;
    for (const auto& entry : map)
        keys.push_back(std::u16string(static_cast<const char16_t*>(entry.first)));
    EXPECT_EQ(keys, (std::vector<std::u16string> { u"", u"a", u"b" }));
    // An element without the attribute is grouped under the empty key and not dropped.
    EXPECT_EQ(Names(*map[u""]), u"4");
    EXPECT_EQ(Names(*map[u"a"]), u"1,3");
    EXPECT_EQ(Names(*map[u"b"]), u"2");

    // The map is not cleared: a second call appends.
    const boost::shared_ptr<XmlElementList> before = map[u"a"];
    XmlSchema::MapElementsByAttributeValue(list, u"k", map, Namespaces::Defaults);
    // The same shared list is extended in place, so a holder of the earlier pointer sees the added
    // elements too.
    EXPECT_EQ(map[u"a"], before);
    EXPECT_EQ(Names(*map[u"a"]), u"1,3,1,3");

    XmlElementList withNull;
    withNull.Add(nullptr);
    XmlSchema::ElementMap nulls;
    XmlSchema::MapElementsByAttributeValue(withNull, u"k", nulls, Namespaces::Defaults);
    ASSERT_EQ(nulls.size(), 1u);
    // A null element is kept and also goes under the empty key.
    EXPECT_EQ(*nulls[u""]->Count, 1);

    // From a query's result; the document node counts as its root.
    const XPathExpression items(m_doc, u"/r/i", XPathVariables::Empty, Namespaces::Defaults);
    ASSERT_TRUE(*items.Succeeded);
    XmlSchema::ElementMap fromQuery;
    XmlSchema::MapElementsByAttributeValue(items, u"k", fromQuery, Namespaces::Defaults);
    EXPECT_EQ(Names(*fromQuery[u"a"]), u"1,3");
    EXPECT_EQ(fromQuery.size(), 3u);
    const XPathExpression top(m_doc, u"/", XPathVariables::Empty, Namespaces::Defaults);
    XmlSchema::ElementMap rootOnly;
    ASSERT_TRUE(*top.Succeeded);
    ASSERT_EQ(*top.Count, 1);
    XmlSchema::MapElementsByAttributeValue(top, u"k", rootOnly, Namespaces::Defaults);
    ASSERT_EQ(rootOnly.size(), 1u);
    // The query yields the document node, but the map holds the root element in its place. The
    // root has no k attribute, hence the empty key.
    EXPECT_EQ((*rootOnly[u""])[0], XmlSchema::DocumentElement(m_doc));
}
