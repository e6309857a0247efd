/*
 * Checks how XML is read through CXMLElementReader, and read and saved through TiXmlHelper, both
 * on top of TinyXML. The attribute tests run tables of attribute name, result code and output
 * through one reader after another; the structure tests parse small documents and walk down from
 * the root. The readers differ in how they treat missing, empty and malformed values, and the
 * tables pin those differences. The last tests parse from text and from files, and check that
 * threads wanting different white space settings do not disturb each other. TinyXML keeps that
 * setting once for the whole process, so a parse has to hold a CTiXmlParseGuard.
 */
#include "CTiXmlParseGuard.h"
#include "CXMLElementReader.h"
#include "CommaLocale.h"
#include "StreamTestSupport.h"
#include "TiXmlHelper.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <tinyxml.h>

namespace {

// One element holds the inputs for all the attribute tables. "none" and "None" differ in case
// alone, and the payload of "flash" has a space in it that the reader must drop.
const char kAttributes[]
    = "<e text=\"a &amp; b\" wide=\"caf\xc3\xa9\" empty=\"\" long=\"12abc\" negative=\"-42\""
      " big=\"4294967295\" garbage=\"abc\" one=\"1\" zero=\"0\" true=\"true\" float=\"1.5\""
      " colour=\"#ff8000\" none=\"none\" None=\"None\" base64=\"data:;base64,Zm9v\""
      " flash=\"data:application/x-shockwave-flash;base64,Zm 9v\" list=\"a,,b,\"/>";

// One expectation for one attribute: the result code, and the output turned into text so that
// readers of different types can share checkRows.
struct Row {
    const char* attribute;
    HRESULT result;
    std::string output; // "untouched" when the output must not change
};

using Reader = std::function<HRESULT(TiXmlElement*, const char*, std::string&)>;

// With %g, 1.5 becomes "1.5" and 12 becomes "12", so the tables can hold short texts without
// trailing zeros.
std::string fmt(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Runs one reader over its rows. The adapter in reader turns the typed output into text and
// reports "untouched" when the value it preset is still there, so a row checks the result code and
// the side effect together.
void checkRows(
    TiXmlElement* element, const char* readerName, const Reader& reader, std::initializer_list<Row> rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(readerName) + " on " + row.attribute);
        std::string output = "untouched";
        EXPECT_EQ(reader(element, row.attribute, output), row.result);
        EXPECT_EQ(output, row.output);
    }
}

// Parses kAttributes afresh for each test. The document owns the element, so m_element is valid
// just as long as m_document is neither destroyed nor parsed again.
class XMLReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_document.Parse(kAttributes);
        ASSERT_FALSE(m_document.Error());
        m_element = m_document.RootElement();
    }
    TiXmlDocument m_document;
    TiXmlElement* m_element = nullptr;
};

} // namespace

TEST_F(XMLReaderTest, AttributeReadersPerType)
{
    const CAtlString none;
    checkRows(m_element, "text",
        [&](TiXmlElement* e, const char* name, std::string& out) {
            // An empty attribute is a success with an empty text here, while the wide reader below
            // returns E_FAIL for it and leaves its output alone.
            CAtlStringA value("untouched");
            const HRESULT hr = CXMLElementReader::GetTextAttributeFromNode(e, name, value, none);
            out = value.GetString();
            return hr;
        },
        { { "missing", E_INVALIDARG, "untouched" }, { "empty", S_OK, "" }, { "text", S_OK, "a & b" } });
    checkRows(m_element, "wide text",
        [&](TiXmlElement* e, const char* name, std::string& out) {
            CAtlString value(L"untouched");
            const HRESULT hr = CXMLElementReader::GetTextAttributeFromNodeW(e, name, value, none);
            // The four bytes after "caf" and its accent must come out as four characters ending in
            // U+00E9. Widening the UTF-8 byte by byte would give five characters and miss this
            // check.
            out = value.GetLength() == 4 && value.GetString()[3] == 0xE9 ? "caf\xc3\xa9"
                                                                         : CAtlStringA(value).GetString();
            return hr;
        },
        { { "missing", E_INVALIDARG, "untouched" }, { "empty", E_FAIL, "untouched" },
            { "wide", S_OK, "caf\xc3\xa9" } });
    checkRows(m_element, "long",
        [&](TiXmlElement* e, const char* name, std::string& out) {
            // 777 marks an output that was not written, so no row may expect that number. Reading
            // stops at the first character that is no digit, so "12abc" gives 12, and "abc" gives
            // 0 with S_OK. 4294967295 wraps to -1, even where long has 64 bits.
            long value = 777;
            const HRESULT hr = CXMLElementReader::GetLongAttributeFromNode(e, name, &value, none);
            out = value == 777 ? "untouched" : std::to_string(value);
            return hr;
        },
        { { "missing", E_INVALIDARG, "untouched" }, { "empty", E_FAIL, "untouched" }, { "long", S_OK, "12" },
            { "negative", S_OK, "-42" }, { "big", S_OK, "-1" }, { "garbage", S_OK, "0" } });
    checkRows(m_element, "BOOL",
        [&](TiXmlElement* e, const char* name, std::string& out) {
            // A bool has no spare value to mark it as untouched, so the reader is called twice.
            // The second call starts from the opposite of what the first one left, which means a
            // result that still matches the row was really written. The text "true" reads as false
            // here, unlike in TiXmlHelper.
            bool value = true;
            out = "untouched";
            bool touched = false;
            const HRESULT hr = CXMLElementReader::GetBOOLAttributeFromNode(e, name, &value, none);
            value = !value;
            touched
                = CXMLElementReader::GetBOOLAttributeFromNode(e, name, &value, none) == hr && SUCCEEDED(hr);
            if (touched)
                out = value ? "true" : "false";
            return hr;
        },
        { { "missing", E_INVALIDARG, "untouched" }, { "empty", E_FAIL, "untouched" }, { "one", S_OK, "true" },
            { "zero", S_OK, "false" }, { "true", S_OK, "false" }, { "garbage", S_OK, "false" } });
    checkRows(m_element, "float",
        [&](TiXmlElement* e, const char* name, std::string& out) {
            // As with long, 777 marks an unwritten output, trailing text is ignored, and text
            // without a number gives 0 with S_OK, not a failure.
            float value = 777.0f;
            const HRESULT hr = CXMLElementReader::GetFloatAttributeFromNode(e, name, &value, none);
            out = value == 777.0f ? "untouched" : fmt(value);
            return hr;
        },
        { { "missing", E_INVALIDARG, "untouched" }, { "empty", E_FAIL, "untouched" },
            { "float", S_OK, "1.5" }, { "long", S_OK, "12" }, { "garbage", S_OK, "0" } });
    checkRows(m_element, "colour",
        [&](TiXmlElement* e, const char* name, std::string& out) {
            // The red part ends up in the low byte: "#ff8000" has red ff, green 80 and blue 00,
            // which makes 0x000080FF. "none" gives all bits set. The match is case-sensitive, so
            // "None" falls through to an ordinary colour and gives 0.
            unsigned int value = 777;
            const HRESULT hr = CXMLElementReader::GetColorAttributeFromNode(e, name, &value, none);
            char text[16];
            std::snprintf(text, sizeof text, "%08X", value);
            out = value == 777 ? "untouched" : text;
            return hr;
        },
        { { "missing", E_INVALIDARG, "untouched" }, { "empty", E_FAIL, "untouched" },
            { "colour", S_OK, "000080FF" }, { "none", S_OK, "FFFFFFFF" }, { "None", S_OK, "00000000" } });
    checkRows(m_element, "base64",
        [&](TiXmlElement* e, const char* name, std::string& out) {
            // The value must start with "data:;base64,". What follows is handed over still
            // encoded, and a value without that prefix, such as "text", fails and leaves the
            // output alone.
            CAtlStringA value("untouched");
            const HRESULT hr = CXMLElementReader::GetBase64AttributeFromNode(e, name, value, none);
            out = value.GetString();
            return hr;
        },
        { { "missing", E_INVALIDARG, "untouched" }, { "empty", E_FAIL, "untouched" },
            { "text", E_FAIL, "untouched" }, { "base64", S_OK, "Zm9v" } });
    checkRows(m_element, "flash",
        [&](TiXmlElement* e, const char* name, std::string& out) {
            // Unlike the base64 reader, this one writes its output even when it fails: without the
            // Flash prefix it returns E_FAIL but hands over the whole attribute. On success the
            // space in "Zm 9v" is gone.
            CAtlStringA value("untouched");
            const HRESULT hr = CXMLElementReader::GetBase64FlashDataFromNode(e, name, value, none);
            out = value.GetString();
            return hr;
        },
        { { "missing", E_INVALIDARG, "untouched" }, { "base64", E_FAIL, "data:;base64,Zm9v" },
            { "flash", S_OK, "Zm9v" } });
    checkRows(m_element, "comma list",
        [&](TiXmlElement* e, const char* name, std::string& out) {
            CAtlArray<CAtlStringA> items;
            // The item put in beforehand must survive a missing attribute and be gone after a
            // successful read, so the reader replaces the array's contents. Empty parts count:
            // "a,,b," gives four items, shown as "a||b|". The row for "empty" cannot tell no items
            // from one empty item.
            items.Add(CAtlStringA("untouched"));
            const HRESULT hr = CXMLElementReader::GetCommaSeperatedArrayAttribute(e, name, items, none);
            out.clear();
            for (size_t i = 0; i < items.GetCount(); ++i)
                out += std::string(i ? "|" : "") + items[i].GetString();
            return hr;
        },
        { { "missing", E_INVALIDARG, "untouched" }, { "empty", S_OK, "" }, { "text", S_OK, "a & b" },
            { "list", S_OK, "a||b|" } });
}

// A null element gives E_INVALIDARG and leaves the output as it was. GetNodeXML is the exception:
// it returns S_OK and empties the text, so its result code cannot be used to detect a null
// element.
TEST_F(XMLReaderTest, NullElementIsInvalidArgument)
{
    long value = 5;
    EXPECT_EQ(
        CXMLElementReader::GetLongAttributeFromNode(nullptr, "long", &value, CAtlString()), E_INVALIDARG);
    EXPECT_EQ(value, 5);
    CAtlStringA text("keep");
    EXPECT_EQ(CXMLElementReader::GetElementValue(nullptr, text), E_INVALIDARG);
    EXPECT_EQ(CXMLElementReader::GetNodeName(nullptr, text), E_INVALIDARG);
    CAtlString wide(L"keep");
    EXPECT_EQ(CXMLElementReader::GetElementValueW(nullptr, wide), E_INVALIDARG);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(CXMLElementReader::GetNodeXML(nullptr, text), S_OK);
    EXPECT_STREQ(text, "");
}

TEST_F(XMLReaderTest, NumbersIgnoreTheProcessLocale)
{
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no locale with a decimal comma";
    // With a comma as the decimal mark strtod stops at the dot and returns 1.0. Without this check
    // the test would also pass in a locale that uses a dot.
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0); // the locale really is active
    float value = 0;
    EXPECT_EQ(CXMLElementReader::GetFloatAttributeFromNode(m_element, "float", &value, CAtlString()), S_OK);
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(TiXmlHelper::LoadFloatAttributeFromXmlElementWithDefault(m_element, "float", 9.0f), 1.5f);
    // Saving is the other direction: 2.25 must be written with a dot, or files saved under such a
    // locale could not be read elsewhere.
    auto element = boost::shared_ptr<TiXmlElement>(new TiXmlElement("e"));
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(element, "d", 2.25, 0.0);
    EXPECT_STREQ(element->Attribute("d"), "2.25");
}

TEST(XMLElementStructureTest, TextAndChildren)
{
    TiXmlDocument document;
    // The root starts with a comment followed by text, and its child elements are g, x, g, t, d
    // and w. Elements named g occur at three depths so that the path lookups below have to tell
    // the levels apart.
    document.Parse("<r><!--c--> text <g><g id='1'/><x/><g id='2'><g id='deep'/></g></g><x/><g><g id='3'/></g>"
                   "<t>Tom &amp; Jerry</t><d><![CDATA[raw <data>]]></d><w>caf\xc3\xa9</w></r>");
    ASSERT_FALSE(document.Error());
    TiXmlElement* root = document.RootElement();

    CAtlStringA text("keep");
    // GetElementValue needs text as the first child; it does not search past a comment for text
    // that comes later.
    EXPECT_EQ(CXMLElementReader::GetElementValue(root, text), E_INVALIDARG); // a comment comes first
    EXPECT_EQ(CXMLElementReader::GetElementValue(root->FirstChildElement("t"), text), S_OK);
    EXPECT_STREQ(text, "Tom & Jerry");
    // The CDATA content comes back literally, with its angle brackets and without the section
    // markers.
    EXPECT_EQ(CXMLElementReader::GetDataElementValue(root->FirstChildElement("d"), text), S_OK);
    EXPECT_STREQ(text, "raw <data>");
    // Text nodes in a row are one text; a comment ends it.
    TiXmlDocument joined;
    joined.Parse("<j>one<![CDATA[ two]]><!--c-->three</j>");
    EXPECT_EQ(CXMLElementReader::GetElementValue(joined.RootElement(), text), S_OK);
    EXPECT_STREQ(text, "one two");
    // An element without children is an error for the narrow reader but S_OK for the wide one,
    // which then leaves the output unchanged. A caller of GetElementValueW therefore has to start
    // from a known value.
    EXPECT_EQ(CXMLElementReader::GetElementValue(root->FirstChildElement("x"), text), E_INVALIDARG);
    CAtlString wide(L"keep");
    EXPECT_EQ(CXMLElementReader::GetElementValueW(root->FirstChildElement("x"), wide), S_OK);
    EXPECT_STREQ(wide.GetString(), L"keep");
    EXPECT_EQ(CXMLElementReader::GetElementValueW(root->FirstChildElement("w"), wide), S_OK);
    EXPECT_STREQ(wide.GetString(), L"caf\u00e9");
    EXPECT_EQ(CXMLElementReader::GetNodeName(root, text), S_OK);
    EXPECT_STREQ(text, "r");

    EXPECT_EQ(CXMLElementReader::GetFirstNonEmptyChild(root), root->FirstChildElement("g"));
    EXPECT_EQ(CXMLElementReader::GetNamedChildNode(root, "x"), root->FirstChildElement("x"));
    // Names are compared with regard to case, so "X" does not find x.
    EXPECT_EQ(CXMLElementReader::GetNamedChildNode(root, "X"), nullptr);
    CAtlArray<TiXmlElement*> children;
    EXPECT_EQ(CXMLElementReader::GetChildNodes(root, children), S_OK);
    // Counts child elements at the first level; the comment, the text and the deeper g elements
    // are left out.
    EXPECT_EQ(children.GetCount(), 6u);

    // Joins the ids in the order found and shows "-" for an element without one, so a wrong match
    // is visible in the failure text.
    auto ids = [](CAtlArray<TiXmlElement*>& nodes) {
        std::string out;
        for (size_t i = 0; i < nodes.GetCount(); ++i)
            out += std::string(i ? "," : "") + (nodes[i]->Attribute("id") ? nodes[i]->Attribute("id") : "-");
        return out;
    };
    CAtlArray<TiXmlElement*> nodes;
    // What stands before the first slash is ignored and the rest is matched level by level across
    // all matching parents. "/g/g" takes ids 1 and 2 from the first g and 3 from the second,
    // skipping the x between them.
    EXPECT_EQ(CXMLElementReader::GetNamedChildNodes(root, nodes, "/g/g"), S_OK);
    EXPECT_EQ(ids(nodes), "1,2,3");
    // Just the g with id 2 has a g below it, so one element is left. The three nodes of the
    // previous call are gone, which shows that the array is replaced on success.
    EXPECT_EQ(CXMLElementReader::GetNamedChildNodes(root, nodes, "ignored/g/g/g"), S_OK);
    EXPECT_EQ(ids(nodes), "deep");
    // A path without a slash is refused before the array is touched, while "/" alone is accepted
    // and finds nothing.
    EXPECT_EQ(CXMLElementReader::GetNamedChildNodes(root, nodes, "g"), E_INVALIDARG);
    EXPECT_EQ(ids(nodes), "deep");
    EXPECT_EQ(CXMLElementReader::GetNamedChildNodes(root, nodes, "/"), S_OK);
    EXPECT_EQ(nodes.GetCount(), 0u);

    CAtlArray<TiXmlAttribute*> attributes;
    // The g with id 2, which has a single attribute. Two calls therefore leave two entries, and a
    // caller that reuses the array has to clear it first.
    TiXmlElement* g2 = root->FirstChildElement("g")->FirstChildElement("g")->NextSiblingElement("g");
    CXMLElementReader::GetNodeAttributes(g2, attributes);
    CXMLElementReader::GetNodeAttributes(g2, attributes);
    EXPECT_EQ(attributes.GetCount(), 2u); // appended, not replaced

    // The text was unescaped while parsing, so it must be escaped again on the way out, and no
    // line break or indent is added.
    EXPECT_EQ(CXMLElementReader::GetNodeXML(root->FirstChildElement("t"), text), S_OK);
    EXPECT_STREQ(text, "<t>Tom &amp; Jerry</t>");
}

TEST(XMLElementStructureTest, FirstNonEmptyChildSkipsCommentsAndText)
{
    TiXmlDocument document;
    document.Parse("<r><!--c-->text<child/></r>");
    EXPECT_STREQ(CXMLElementReader::GetFirstNonEmptyChild(document.RootElement())->Value(), "child");
}

// ---- TiXmlHelper ----

TEST(TiXmlHelperTest, SavesOnlyWhatDiffersFromTheDefault)
{
    auto element = boost::shared_ptr<TiXmlElement>(new TiXmlElement("e"));
    // Strings are compared with the default without regard to case, so "Left" against "left"
    // counts as unchanged and is not saved.
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(
        element, "same", CAtlString(L"Left"), CAtlString(L"left"));
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(
        element, "text", CAtlString(L"caf\u00e9"), CAtlString(L"x"));
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(element, "boolSame", true, true);
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(element, "bool", false, true);
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(element, "uintSame", 5u, 5u);
    // Unsigned values are written as signed ones: 0xFFFFFFFF becomes "-1".
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(element, "uint", 0xFFFFFFFFu, 0u);
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(element, "doubleSame", 1.0, 1.0);
    // Doubles are saved with six significant digits, so 3.14159265 comes back as 3.14159.
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(element, "double", 3.14159265, 0.0);
    // NaN is not equal to itself, so it is saved even when the default is NaN as well.
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(element, "nan", std::nan(""), std::nan(""));
    ::SaveAttributeToXmlElementIfNotDefault(element, "free", true, false);

    // Printing the whole element checks the order of the attributes and also proves that none of
    // the "Same" ones was added.
    TiXmlPrinter printer;
    element->Accept(&printer);
    EXPECT_EQ(std::string(printer.CStr()),
        "<e text=\"caf\xc3\xa9\" bool=\"false\" uint=\"-1\" double=\"3.14159\" nan=\"nan\" free=\"true\" "
        "/>\n");
}

TEST(TiXmlHelperTest, LoadsWithDefaults)
{
    TiXmlDocument document;
    document.Parse("<e s='caf\xc3\xa9' T='TRUE' f='False' yes='yes' i='42x' x='x' n='2.5' bad='abc'/>");
    const TiXmlElement* e = document.RootElement();
    EXPECT_STREQ(
        TiXmlHelper::LoadStringAttributeFromXmlElementWithDefault(e, "s", CAtlString(L"d")).GetString(),
        L"caf\u00e9");
    EXPECT_STREQ(
        TiXmlHelper::LoadStringAttributeFromXmlElementWithDefault(e, "no", CAtlString(L"d")).GetString(),
        L"d");
    // The words are matched without regard to case, so "TRUE" and "False" are both understood.
    EXPECT_TRUE(TiXmlHelper::LoadBoolAttributeFromXmlElementWithDefault(e, "T", false));
    EXPECT_FALSE(TiXmlHelper::LoadBoolAttributeFromXmlElementWithDefault(e, "f", true));
    EXPECT_TRUE(TiXmlHelper::LoadBoolAttributeFromXmlElementWithDefault(e, "yes", true));
    EXPECT_FALSE(TiXmlHelper::LoadBoolAttributeFromXmlElementWithDefault(e, "no", false));
    // The default stands in for a missing attribute, not for a bad one. "42x" gives 42, while "x",
    // which has no number in it, gives -1 and not the 7 passed in. The float loader below follows
    // the same rule.
    EXPECT_EQ(TiXmlHelper::LoadIntAttributeFromXmlElementWithDefault(e, "i", 7), 42);
    EXPECT_EQ(TiXmlHelper::LoadIntAttributeFromXmlElementWithDefault(e, "x", 7), -1);
    EXPECT_EQ(TiXmlHelper::LoadIntAttributeFromXmlElementWithDefault(e, "no", 7), 7);
    EXPECT_EQ(TiXmlHelper::LoadFloatAttributeFromXmlElementWithDefault(e, "n", 7.0f), 2.5f);
    EXPECT_EQ(TiXmlHelper::LoadFloatAttributeFromXmlElementWithDefault(e, "bad", 7.0f), -1.0f);
    EXPECT_EQ(TiXmlHelper::LoadFloatAttributeFromXmlElementWithDefault(e, "no", 7.0f), 7.0f);

    // The flag is cleared when the attribute is missing and otherwise left alone, so callers must
    // set it to true first. One flag can then run through several loads and end up false if any
    // attribute was missing.
    bool found = true;
    EXPECT_STREQ(TiXmlHelper::LoadStringAttributeFromXmlElement(e, "s", found).GetString(), L"caf\u00e9");
    EXPECT_TRUE(found);
    found = false;
    TiXmlHelper::LoadStringAttributeFromXmlElement(e, "s", found);
    EXPECT_FALSE(found); // never set to true
    found = true;
    EXPECT_STREQ(TiXmlHelper::LoadStringAttributeFromXmlElement(e, "no", found).GetString(), L"");
    EXPECT_FALSE(found);
}

// Adds scratch files to the parse tests. native and path name the same file in two forms, one for
// the test's own writing and one for the code under test.
class TiXmlParseTest : public StreamScratchTest { };

TEST_F(TiXmlParseTest, ParsesTextAndFilesWithWhiteSpaceKept)
{
    auto document = boost::shared_ptr<TiXmlDocument>(new TiXmlDocument);
    {
        // Asks for condensed white space and goes out of scope at once. The parse that follows
        // must still keep the spaces, so it may not depend on what an earlier guard asked for.
        CTiXmlParseGuard otherSetting(true);
    }
    EXPECT_EQ(TiXmlHelper::InitializeTiXmlDocumentFromText(document, "<a>  x   y  </a>"), S_OK);
    EXPECT_STREQ(document->RootElement()->GetText(), "  x   y  ");
    // The mismatched tags give E_INVALIDARG, and the document keeps its error state, which a
    // caller can inspect afterwards.
    EXPECT_EQ(TiXmlHelper::InitializeTiXmlDocumentFromText(document, "<a><b></a>"), E_INVALIDARG);
    EXPECT_TRUE(document->Error());
    EXPECT_EQ(TiXmlHelper::InitializeTiXmlDocumentFromText(document, ""), E_INVALIDARG);

    writeBytes(native("doc.xml"), "<?xml version=\"1.0\"?><r v='caf\xc3\xa9'/>");
    document.reset(new TiXmlDocument); // a parse adds to what the document holds
    EXPECT_EQ(TiXmlHelper::InitializeTiXmlDocumentFromFile(document, path("doc.xml")), S_OK);
    EXPECT_STREQ(document->RootElement()->Attribute("v"), "caf\xc3\xa9");
    // A missing file and a malformed one give the same code, so the result alone does not tell
    // them apart.
    EXPECT_EQ(TiXmlHelper::InitializeTiXmlDocumentFromFile(document, path("missing.xml")), E_INVALIDARG);
    writeBytes(native("bad.xml"), "<r>");
    EXPECT_EQ(TiXmlHelper::InitializeTiXmlDocumentFromFile(document, path("bad.xml")), E_INVALIDARG);
}

TEST(TiXmlParseGuardTest, ParsesWithDifferentSettingsDoNotMix)
{
    // One thread condenses white space, the other keeps it; both parse under
    // the lock, so neither sees the other's setting.
    std::atomic<int> wrong { 0 };
    auto condensing = [&] {
        for (int i = 0; i < 2000; ++i) {
            TiXmlDocument document;
            // The guard is taken anew in each pass, which gives the other thread a chance to parse
            // with its own setting in between. Taking it once outside the loop would run the two
            // threads one after the other and test nothing.
            CTiXmlParseGuard guard(true);
            document.Parse("<a>  x   y  </a>");
            if (std::string(document.RootElement()->GetText()) != "x y")
                ++wrong;
        }
    };
    auto keeping = [&] {
        for (int i = 0; i < 2000; ++i) {
            auto document = boost::shared_ptr<TiXmlDocument>(new TiXmlDocument);
            // No guard here: the helper has to take the lock itself, and a second one around the
            // call would hide it if it did not.
            TiXmlHelper::InitializeTiXmlDocumentFromText(document, "<a>  x   y  </a>");
            if (std::string(document->RootElement()->GetText()) != "  x   y  ")
                ++wrong;
        }
    };
    std::thread a(condensing), b(keeping);
    // The lambdas refer to wrong on this stack frame, so both threads must have ended before it is
    // read and before the test returns.
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}
