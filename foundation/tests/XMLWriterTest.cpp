/*
 * Checks the XML that IORVANXMLWriter produces, byte by byte, and checks that readers get the same
 * content back. Most tests run a few calls on a writer that collects its output in a string and
 * compare the result through written. The file tests use writers that put their text in a file,
 * plain or compressed, where the target changes on Commit or CommitUnsynced and keeps its old
 * contents if that fails. The round trips parse the output with TinyXML, with white space kept and
 * condensed, and with Qt's stricter reader. Start tags stay open until content or an end tag
 * arrives, which is why attributes must be written directly after startElement.
 */
#include "CComPtr.h"
#include "CTiXmlParseGuard.h"
#include "CXMLElementReader.h"
#include "CommaLocale.h"
#include "IORVANXMLWriter.h"
#include "StreamTestSupport.h"
#include "TiXmlHelper.h"

#include <QXmlStreamReader>
#include <csignal>
#include <functional>
#include <tinyxml.h>

namespace {

// Ends without a line break, since the writer puts none between the header and the first element.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// What the calls write into a string writer.
std::string written(const std::function<void(IORVANXMLWriter*)>& calls)
{
    // A new writer for each call, so no case sees the open tags of another. The output is copied
    // into the returned string before the writer is released, and no commit is needed to read it.
    CComPtr<IORVANXMLWriter> writer;
    EXPECT_EQ(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer), S_OK);
    calls(writer);
    return writer->get_output().GetString();
}

// The text read as the lesson's readers read it: TinyXML with white space
// kept (the XML readers) or condensed (the update and language readers);
// null when it does not parse.
boost::shared_ptr<TiXmlDocument> parsed(const std::string& xml, bool condense)
{
    auto document = boost::shared_ptr<TiXmlDocument>(new TiXmlDocument);
    if (condense) {
        // The helper used below keeps white space, so the condensed parse has to call Parse
        // itself. The guard must be alive during that call, because the setting takes effect while
        // parsing.
        CTiXmlParseGuard guard(true);
        document->Parse(xml.c_str());
        EXPECT_FALSE(document->Error()) << document->ErrorDesc();
        return document->Error() ? nullptr : document;
    }
    const HRESULT hr = TiXmlHelper::InitializeTiXmlDocumentFromText(document, xml.c_str());
    EXPECT_EQ(hr, S_OK);
    return hr == S_OK ? document : nullptr;
}

// Appends to the array and does not clear it, so callers pass an empty one.
void fill(CAtlArray<CAtlStringA>& array, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        array.Add(CAtlStringA(text));
}

// Builds one small document with a header, an empty element, attributes and escaped text. The
// string, file and compressed tests share it and compare with kManifestLike, so a change here
// needs the same change there.
void manifestLike(IORVANXMLWriter* w)
{
    w->OutputXMLHeader();
    w->startElement("manifest");
    w->WriteTextAttribute("identifier", "M-1");
    w->startElement("organizations");
    w->endElement("organizations");
    w->startElement("item");
    w->WriteBOOLAttribute("visible", true);
    w->WriteElementValue("Tom & Jerry's <best>");
    w->endElement("item");
    w->endElement("manifest");
}

// Built from kHeader while statics are initialised, which happens in order of definition within a
// file, so kHeader must stay above it.
const std::string kManifestLike = kHeader
    + "<manifest identifier=\"M-1\"><organizations/><item visible=\"1\">Tom &amp; "
      "Jerry&apos;s &lt;best&gt;</item></manifest>";

} // namespace

TEST(XMLWriterTest, GoldenBytes)
{
    // The name goes into the trace, calls runs against a new string writer, and bytes is the
    // complete expected output.
    struct Case {
        const char* name;
        std::function<void(IORVANXMLWriter*)> calls;
        std::string bytes;
    };
    // Some cases write attributes or contents with no element around them. The writer does not
    // object, so such a piece can be checked alone; an attribute brings its own leading space.
    const Case cases[] = {
        { "header then element, no line break",
            [](IORVANXMLWriter* w) {
                // startElement holds back the closing bracket, so an endElement that follows
                // directly can finish the tag as "<root/>".
                w->OutputXMLHeader();
                w->startElement("root");
                w->endElement("root");
            },
            kHeader + "<root/>" },
        { "attribute of an empty element is escaped",
            [](IORVANXMLWriter* w) {
                w->startElement("a");
                w->WriteTextAttribute("v", "1 < 2 & \"q\"");
                w->endElement("a");
            },
            "<a v=\"1 &lt; 2 &amp; &quot;q&quot;\"/>" },
        { "contents: five characters escaped, line breaks kept, a control character XML cannot carry "
          "replaced",
            [](IORVANXMLWriter* w) { w->WriteElementValue("\"&'<>\n\t\x01 caf\xc3\xa9 ]]> %;="); },
            "&quot;&amp;&apos;&lt;&gt;\n\t\xef\xbf\xbd caf\xc3\xa9 ]]&gt; %;=" },
        { "attributes: text outside the BMP and right-to-left text kept as they are",
            [](IORVANXMLWriter* w) {
                w->WriteTextAttributeW("t", L"\U0001F600 \u0645\u0631\u062D\u0628\u0627\n");
            },
            " t=\"\xf0\x9f\x98\x80 \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7&#10;\"" },
        { "attributes: line breaks and tabs as character references",
            [](IORVANXMLWriter* w) {
                // "\r\n" becomes two references, "&#13;&#10;", so neither character is lost. \x1f
                // is not allowed in XML 1.0 even as a reference and is replaced by U+FFFD.
                w->WriteTextAttribute("v", "a\nb\tc\r\nd\x1f");
                w->WriteLongTextAttribute("l", "1\n", "2\t", "3\r");
                w->WriteTextAttributeBySingleQuotation("q", "x\ny");
            },
            " v=\"a&#10;b&#9;c&#13;&#10;d\xef\xbf\xbd\" l=\"1&#10;2&#9;3&#13;\" q='x&#10;y'" },
        { "nesting",
            [](IORVANXMLWriter* w) {
                w->startElement("outer");
                w->startElement("inner");
                w->endElement("inner");
                w->endElement("outer");
            },
            "<outer><inner/></outer>" },
        { "empty simple element keeps both tags",
            [](IORVANXMLWriter* w) { w->WriteSimpleTextElement("e", ""); }, "<e></e>" },
        { "simple elements: raw and escaped",
            [](IORVANXMLWriter* w) {
                // WriteSimpleTextElement passes its text through as markup, so the caller must
                // supply well-formed XML. Plain text belongs in the escaped form.
                w->WriteSimpleTextElement("r", "<b/>");
                w->WriteEscapedSimpleTextElement("s", "<b/>");
            },
            "<r><b/></r><s>&lt;b/&gt;</s>" },
        { "CDATA raw and escaped",
            [](IORVANXMLWriter* w) {
                w->startElement("c");
                w->WriteCDATAElement("a<b");
                // Readers do not unescape inside CDATA, so they get the literal text "a&lt;b" from
                // this call and "a<b" from the one above.
                w->WriteEscapedCDATAElement("a<b");
                w->endElement("c");
            },
            "<c><![CDATA[a<b]]><![CDATA[a&lt;b]]></c>" },
        { "long, single-quoted and wide attributes",
            [](IORVANXMLWriter* w) {
                w->WriteLongTextAttribute("l", "a&", "b", "c");
                // The three parts form one value and a null part ends it: "c" is dropped, although
                // it is not null itself.
                w->WriteLongTextAttribute("m", "a", nullptr, "c");
                w->WriteTextAttributeBySingleQuotation("q", "it's");
                w->WriteTextAttributeW("w", L"\u00e9\u20ac");
            },
            " l=\"a&amp;bc\" m=\"a\" q='it&apos;s' w=\"\xc3\xa9\xe2\x82\xac\"" },
        { "typed attributes",
            [](IORVANXMLWriter* w) {
                // The low byte is written first, as red: 0x00FF8000 gives 00, 80, ff. The top byte
                // is ignored, so 0x12345678 gives "#785634". The two highest values both become
                // "none".
                w->WriteColorAttribute("c1", 0x00FF8000);
                w->WriteColorAttribute("c2", 0x12345678);
                w->WriteColorAttribute("c3", 0xFFFFFFFE);
                w->WriteColorAttribute("c4", 0xFFFFFFFF);
                w->WriteFloatAttribute("f1", 1.5f);
                // -0.125 lies exactly between two results and goes to the even digit, giving
                // -0.12.
                w->WriteFloatAttribute("f2", -0.125f);
                w->WriteFloatAttribute("f3", 1234567.0f);
                // Rounds to zero and is written without the minus sign that printf would leave in
                // "-0.00".
                w->WriteFloatAttribute("f4", -0.004f);
                w->WriteLongAttribute("l1", -7);
                // Just the low 32 bits are written, as a signed number, so 0x1FFFFFFFF becomes -1.
                w->WriteLongAttribute("l2", 0x1FFFFFFFFL);
                // Written as 1 and 0, the form GetBOOLAttributeFromNode understands; it would read
                // "true" as false.
                w->WriteBOOLAttribute("b1", true);
                w->WriteBOOLAttribute("b0", false);
            },
            " c1=\"#0080ff\" c2=\"#785634\" c3=\"none\" c4=\"none\" f1=\"1.50\" f2=\"-0.12\" "
            "f3=\"1234567.00\" f4=\"0.00\""
            " l1=\"-7\" l2=\"-1\" b1=\"1\" b0=\"0\"" },
        { "arrays",
            [](IORVANXMLWriter* w) {
                CAtlArray<CAtlStringA> two;
                fill(two, { "a", "b" });
                CAtlArray<CAtlStringA> none;
                // The semicolon form uses single quotes and the comma form double ones. An empty
                // array writes no attribute at all, so a reader sees it as missing, not as empty.
                w->WriteSemiColonSeperatedArrayAttribute("s", two);
                w->WriteCommaSeperatedArrayAttribute("c", two);
                w->WriteSemiColonSeperatedArrayAttribute("empty", none);
                w->WriteCommaSeperatedArrayAttribute("empty", none);
            },
            " s='a;b' c=\"a,b\"" },
        { "base64 attribute",
            [](IORVANXMLWriter* w) {
                // Not a null-terminated string, so the length is passed along. Three bytes make
                // exactly four base64 characters and need no padding.
                unsigned char data[] = { 'f', 'o', 'o' };
                w->WriteBase64Attribute("d", data, 3);
            },
            " d=\"data:;base64,Zm9v\"" },
        { "SVG block does not close the start tag",
            [](IORVANXMLWriter* w) {
                w->startElement("svg");
                // The text goes in as it is while the start tag is still open, so it has to be
                // attributes with their leading space.
                w->OutputSVGBlockForExport(" x=\"1\"");
                w->endElement("svg");
            },
            "<svg x=\"1\"/>" },
        { "manifest-like document", manifestLike, kManifestLike },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.calls), c.bytes);
    }
}

// A character UTF-8 cannot carry is written as U+FFFD; the value is never
// emptied for it.
TEST(XMLWriterTest, WideTextIsWrittenWithReplacementNotEmptied)
{
    // The value 0x110000 lies beyond Unicode and needs a wchar_t wider than 16 bits. The expected
    // text for the first case is split in two literals because the "b" would otherwise be read as
    // one more digit of the hex escape.
    const struct {
        std::wstring value;
        std::string written;
    } cases[] = {
        { { L'a', wchar_t(0xD800), L'b' },
            "a\xEF\xBF\xBD"
            "b" },
        { { L'n', wchar_t(0xDCFF), L'&' }, "n\xEF\xBF\xBD&amp;" },
        { { wchar_t(0x110000) }, "\xEF\xBF\xBD" },
        { L"\U0001F600", "\xF0\x9F\x98\x80" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written([&](IORVANXMLWriter* w) {
            w->startElement("e");
            w->WriteTextAttributeW("v", c.value.c_str());
            w->endElement("e");
        }),
            "<e v=\"" + c.written + "\"/>");
        boost::shared_ptr<TiXmlElement> element(new TiXmlElement("e"));
        // The same values go through the other way of saving wide text. The default "-" differs
        // from all of them, so the attribute has to be there.
        TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(
            element, "v", CAtlString(c.value.c_str()), CAtlString(L"-"));
        ASSERT_TRUE(element->Attribute("v"));
        EXPECT_NE(std::string(element->Attribute("v")), "");
    }
}

// Bytes that are no character XML 1.0 carries (U+FFFE, U+FFFF, an encoded
// surrogate, bytes that are not UTF-8) would leave the whole document
// unreadable: each becomes one U+FFFD, in attributes, contents and CDATA, and
// the document stays well-formed. Text outside the BMP goes through.
TEST(XMLWriterTest, BytesXmlCannotCarryBecomeOneReplacementEach)
{
    const std::string r = "\xEF\xBF\xBD";
    // The number of replacements is not the number of bytes: two stray continuation bytes give
    // two, while the cut-short "\xE2\x82" gives one for both its bytes and the "z" after it
    // survives.
    const struct {
        const char* name;
        std::string value;
        std::string written;
    } cases[] = {
        { "U+FFFE and U+FFFF",
            "a\xEF\xBF\xBE"
            "b\xEF\xBF\xBF",
            "a" + r + "b" + r },
        { "U+FFFD and U+FFFC kept", "\xEF\xBF\xBD\xEF\xBF\xBC", "\xEF\xBF\xBD\xEF\xBF\xBC" },
        { "an encoded lone surrogate, high and low", "x\xED\xA0\x80y\xED\xBF\xBFz", "x" + r + "y" + r + "z" },
        { "stray continuation bytes", "\x80\xBF", r + r },
        { "a lead byte cut short", "\xE2\x82z", r + "z" },
        { "a lead byte at the end", "a\xF0\x9F\x98", "a" + r },
        { "overlong forms", "\xC0\xAF\xE0\x80\xAF", r + r + r },
        { "beyond U+10FFFF and bytes never in UTF-8", "\xF4\x90\x80\x80\xF5\xFF", r + r + r },
        { "outside the BMP, C1 controls and non-ASCII kept",
            "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBD\xC2\x85\xC3\xA9",
            "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBD\xC2\x85\xC3\xA9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Attributes, escaped contents and CDATA are written by different calls, so the same value
        // goes through all three.
        const std::string attribute = written([&](IORVANXMLWriter* w) {
            w->startElement("e");
            w->WriteTextAttribute("v", c.value.c_str());
            w->endElement("e");
        });
        EXPECT_EQ(attribute, "<e v=\"" + c.written + "\"/>");
        const std::string contents
            = written([&](IORVANXMLWriter* w) { w->WriteEscapedSimpleTextElement("e", c.value.c_str()); });
        EXPECT_EQ(contents, "<e>" + c.written + "</e>");
        const std::string cdata = written([&](IORVANXMLWriter* w) {
            w->startElement("e");
            w->WriteCDATAElement(c.value.c_str());
            w->endElement("e");
        });
        EXPECT_EQ(cdata, "<e><![CDATA[" + c.written + "]]></e>");
        for (const std::string& xml : { attribute, contents, cdata }) {
            // The pieces are written without a header, so it is put in front here. The loop ends
            // on malformed input as well, because atEnd also becomes true after an error.
            QXmlStreamReader reader(QByteArray::fromStdString(kHeader + xml));
            while (!reader.atEnd())
                reader.readNext();
            EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " in " << xml;
        }
    }
    // Wide text: U+FFFE and U+FFFF are no lone surrogates, but XML cannot carry them either.
    EXPECT_EQ(written([](IORVANXMLWriter* w) {
        w->WriteTextAttributeW("v", std::wstring { L'a', wchar_t(0xFFFE), wchar_t(0xFFFF), L'b' }.c_str());
    }),
        " v=\"a" + r + r + "b\"");
}

TEST(XMLWriterTest, FloatsIgnoreTheProcessLocale)
{
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no locale with a decimal comma";
    // Proves that the comma locale is active for printf-style output; otherwise the check of
    // "1.50" would pass without testing anything.
    char check[16];
    std::snprintf(check, sizeof check, "%.2f", 1.5);
    ASSERT_STREQ(check, "1,50");
    EXPECT_EQ(written([](IORVANXMLWriter* w) { w->WriteFloatAttribute("f", 1.5f); }), " f=\"1.50\"");
}

TEST(XMLWriterTest, QueryInterfaceIsNotSupported)
{
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    // Starts as a known pointer that is not null, so the last check can show that the failing call
    // left it alone.
    void* out = &writer;
    EXPECT_EQ(writer->QueryInterface(IID_IUnknown, &out), E_NOTIMPL);
    EXPECT_EQ(out, &writer);
}

TEST(XMLWriterTest, CopiesATinyXmlSubtree)
{
    TiXmlDocument document;
    // The elements t and u carry what the copy drops: t has text after a child element, and in u a
    // comment comes before the text.
    document.Parse(
        "<root a=\"x &amp; y\" b='&apos;'>root text<!-- c --><persistence><![CDATA[a<b]]></persistence>"
        "<t>x&lt;y<i/>tail</t><u><!-- c -->lost</u><e/></root>");
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    // Only a first child that is text is copied; comments go.
    const std::string out
        = written([&](IORVANXMLWriter* w) { w->CopyElementToXMLWriter(document.RootElement()); });
    EXPECT_EQ(out,
        "<root a=\"x &amp; y\" b=\"&apos;\">root text<persistence><![CDATA[a<b]]></persistence>"
        "<t>x&lt;y<i/></t><u/><e/></root>");
    // A null element is refused before anything is written, so the output stays empty.
    EXPECT_EQ(
        written([](IORVANXMLWriter* w) { EXPECT_EQ(w->CopyElementToXMLWriter(nullptr), E_INVALIDARG); }), "");
}

TEST(XMLWriterTest, CDATAEndMarkerIsSplitAcrossTwoSections)
{
    // A section ends at the first "]]>", so the marker is cut after its brackets: the first
    // section holds "a]]" and the second ">b". A reader that joins neighbouring sections gets
    // "a]]>b" back.
    EXPECT_EQ(written([](IORVANXMLWriter* w) {
        w->startElement("p");
        w->WriteCDATAElement("a]]>b");
        w->endElement("p");
    }),
        "<p><![CDATA[a]]]]><![CDATA[>b]]></p>");
}

// Whatever a "persistence" text holds, every reader gets it back whole: with
// TinyXML's white-space condensing off (the XML readers) and on (the update
// and language readers), directly and after copying the subtree.
TEST(XMLWriterTest, PersistenceTextRoundTripsThroughTheReaders)
{
    // Covers end markers alone, repeated and partial, a text that looks like a section itself,
    // outer and repeated spaces that condensing would destroy, and the empty text.
    const char* const texts[] = { "a]]>b", "  leading", "trailing  ", "re   peated", " \t\n ", "]]>",
        "]]>]]>", "x]]]>y", "]]", "<![CDATA[ nested ]]>", "" };
    for (const char* text : texts) {
        SCOPED_TRACE(std::string("'") + text + "'");
        const std::string xml = written([text](IORVANXMLWriter* w) {
            w->startElement("page");
            w->startElement("persistence");
            w->WriteCDATAElement(text);
            w->endElement("persistence");
            w->endElement("page");
        });

        for (const bool condense : { false, true }) {
            SCOPED_TRACE(condense ? "condensing" : "keeping white space");
            const auto document = parsed(xml, condense);
            ASSERT_TRUE(document);
            TiXmlElement* persistence = document->RootElement()->FirstChildElement("persistence");
            ASSERT_NE(persistence, nullptr);

            CAtlStringA value;
            // The empty text must succeed as well. GetElementValue returns E_INVALIDARG for an
            // element without children, so WriteCDATAElement has to write something that parses to
            // a text node even for "".
            ASSERT_EQ(CXMLElementReader::GetElementValue(persistence, value), S_OK);
            EXPECT_EQ(std::string(value.GetString(), value.GetLength()), text);
            // Emptied so that the next reader cannot pass with what the previous one left behind.
            value.Empty();
            ASSERT_EQ(CXMLElementReader::GetDataElementValue(persistence, value), S_OK);
            EXPECT_EQ(std::string(value.GetString(), value.GetLength()), text);
            CAtlString wide;
            ASSERT_EQ(CXMLElementReader::GetElementValueW(persistence, wide), S_OK);
            EXPECT_EQ(CAtlStringA(wide.GetString()), CAtlStringA(text));

            // The copied subtree is the same text again, and reads back the same.
            CAtlStringA copied;
            // The copy must equal the original byte for byte, which means the text comes out as
            // CDATA again, with its end markers split in the same places.
            ASSERT_EQ(CXMLElementReader::GetNodeXML(document->RootElement(), copied), S_OK);
            EXPECT_EQ(std::string(copied.GetString()), xml);
            TiXmlDocument again;
            {
                // The guard covers just the parse, since the setting matters while text is being
                // read in and not when the nodes are looked at later.
                CTiXmlParseGuard guard(condense);
                again.Parse(copied.GetString());
            }
            ASSERT_FALSE(again.Error()) << again.ErrorDesc();
            ASSERT_EQ(CXMLElementReader::GetElementValue(
                          again.RootElement()->FirstChildElement("persistence"), value),
                S_OK);
            EXPECT_EQ(std::string(value.GetString(), value.GetLength()), text);
        }
    }
}

// Adds scratch files to the writer tests; entryCount lets them notice a file left behind beside
// the target.
class XMLFileWriterTest : public StreamScratchTest { };

TEST_F(XMLFileWriterTest, FileAndCompressedFileHoldTheSameBytes)
{
    CComPtr<IORVANXMLWriter> plain;
    ASSERT_EQ(IORVANXMLWriter::CreateORVANXMLWriter(&plain, path("plain.xml")), S_OK);
    manifestLike(plain);
    // A writer on a file has no text to hand out; get_output is of use with a string writer.
    EXPECT_STREQ(plain->get_output(), "");
    EXPECT_EQ(plain->Commit(), S_OK);
    plain.Release();
    EXPECT_EQ(readBytes(native("plain.xml")), kManifestLike);

    CComPtr<IORVANXMLWriter> packed;
    ASSERT_EQ(IORVANXMLWriter::CreateORVANXMLWriterCompressed(&packed, path("packed.xml")), S_OK);
    manifestLike(packed);
    EXPECT_EQ(packed->Commit(), S_OK);
    packed.Release();
    // The compressed file is a zlib stream of the same document. The expected size is passed along
    // for unpacking, so it must be the size of the plain text.
    EXPECT_EQ(zlibInflate(readBytes(native("packed.xml")), kManifestLike.size()), kManifestLike);
    // The two targets and nothing else: a commit leaves no working file behind.
    EXPECT_EQ(entryCount(), 2);
}

TEST_F(XMLFileWriterTest, CopiesAFileAsRawContent)
{
    std::string text;
    // Makes 31,890 bytes: 3000 times 7 for the tags plus 10,890 digits. With smaller blocks the
    // copy takes several reads, and the running numbers would reveal one that is lost or repeated.
    for (int i = 0; i < 3000; ++i)
        text += "<p>" + std::to_string(i) + "</p>";
    writeBytes(native("part.svg"), text);
    EXPECT_EQ(written([&](IORVANXMLWriter* w) {
        w->startElement("svg");
        // A successful copy returns S_FALSE, not S_OK, so callers have to test with SUCCEEDED or
        // FAILED. The file goes in unescaped, after the start tag has been closed.
        EXPECT_EQ(w->CopyFileToXMLWriter(path("part.svg")), S_FALSE);
        w->endElement("svg");
    }),
        "<svg>" + text + "</svg>");
    EXPECT_EQ(
        written([&](IORVANXMLWriter* w) { EXPECT_EQ(w->CopyFileToXMLWriter(path("none.svg")), E_FAIL); }),
        "");
}

TEST_F(XMLFileWriterTest, UncreatableFileGivesNoWriter)
{
    // A plain file used as a directory in the second name, so both a missing parent and one of the
    // wrong kind are tried.
    writeBytes(native("plain"), "x");
    for (const char* name : { "missing/out.xml", "plain/out.xml" }) {
        SCOPED_TRACE(name);
        // An invalid pointer that is never followed. It shows that a failing create call sets the
        // output to null, so callers are not left with a stale value.
        IORVANXMLWriter* writer = reinterpret_cast<IORVANXMLWriter*>(1);
        EXPECT_EQ(IORVANXMLWriter::CreateORVANXMLWriter(&writer, path(name)), E_FAIL);
        EXPECT_EQ(writer, nullptr);
        writer = reinterpret_cast<IORVANXMLWriter*>(1);
        EXPECT_EQ(IORVANXMLWriter::CreateORVANXMLWriterCompressed(&writer, path(name)), E_FAIL);
        EXPECT_EQ(writer, nullptr);
    }
}

TEST_F(XMLFileWriterTest, UnsyncedCommitReplacesTheFileWhole)
{
    for (bool compressed : { false, true }) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        // Written anew in each pass, so the second one also starts from an old document and not
        // from the result of the first.
        writeBytes(native("doc.xml"), "old document");
        CComPtr<IORVANXMLWriter> writer;
        ASSERT_EQ(compressed ? IORVANXMLWriter::CreateORVANXMLWriterCompressed(&writer, path("doc.xml"))
                             : IORVANXMLWriter::CreateORVANXMLWriter(&writer, path("doc.xml")),
            S_OK);
        manifestLike(writer);
        // The whole document has been written by now, yet the target still has its old contents.
        // They change at the commit, so a reader never finds half a document there.
        EXPECT_EQ(readBytes(native("doc.xml")), "old document");
        EXPECT_EQ(writer->CommitUnsynced(), S_OK);
        writer.Release();
        const std::string bytes = readBytes(native("doc.xml"));
        EXPECT_EQ(compressed ? zlibInflate(bytes, kManifestLike.size()) : bytes, kManifestLike);
        EXPECT_EQ(entryCount(), 1);
    }
    CComPtr<IORVANXMLWriter> text;
    ASSERT_EQ(IORVANXMLWriter::CreateORVANXMLWriterOnString(&text), S_OK);
    // A string writer has no file to replace, so its commit just succeeds and the text can still
    // be read afterwards.
    manifestLike(text);
    EXPECT_EQ(text->CommitUnsynced(), S_OK);
    EXPECT_EQ(std::string(text->get_output().GetString()), kManifestLike);
}

TEST_F(XMLFileWriterTest, FailedSaveReportsFailureAndKeepsTheOldFile)
{
    for (bool compressed : { false, true })
        for (bool synced : { true, false }) {
            SCOPED_TRACE(compressed ? "compressed" : "plain");
            SCOPED_TRACE(synced ? "synced" : "unsynced");
            writeBytes(native("doc.xml"), "old document");
            CComPtr<IORVANXMLWriter> writer;
            ASSERT_EQ(compressed ? IORVANXMLWriter::CreateORVANXMLWriterCompressed(&writer, path("doc.xml"))
                                 : IORVANXMLWriter::CreateORVANXMLWriter(&writer, path("doc.xml")),
                S_OK);
            {
                // The 2000 items alone make 2000 * 39 = 78,000 characters of XML, against the 2000
                // given here. The block keeps the limit away from the checks below and from the
                // old file written in the next pass.
                FileSizeLimit full(2000);
                writer->OutputXMLHeader();
                writer->startElement("root");
                // The results of these calls are not looked at. A write that fails along the way
                // must therefore be remembered and reported by the commit, or the caller would
                // take a damaged save for a good one.
                for (int i = 0; i < 2000; ++i)
                    writer->WriteSimpleTextElement("item", "some text to fill the disk");
                writer->endElement("root");
                EXPECT_EQ(synced ? writer->Commit() : writer->CommitUnsynced(), E_FAIL);
            }
            writer.Release();
            EXPECT_EQ(readBytes(native("doc.xml")), "old document");
            // One entry means that the failed save has also removed whatever it had written so
            // far.
            EXPECT_EQ(entryCount(), 1);
        }
}

// An attribute's line breaks and tabs come back as they were through the
// lesson's readers (TinyXML, white space kept and condensed) and through a
// conforming reader, which would turn raw ones into spaces.
TEST(XMLWriterTest, AttributeLineBreaksAndTabsRoundTrip)
{
    // Mixes a lone line feed, a carriage return with line feed, a tab and a double space, so any
    // normalising of white space on the way changes the value.
    const std::string value = "line 1\nline 2\r\n\tindented  twice";
    const std::string xml = kHeader + written([&value](IORVANXMLWriter* w) {
        w->startElement("page");
        w->WriteTextAttribute("title", value.c_str());
        w->endElement("page");
    });
    for (const bool condense : { false, true }) {
        SCOPED_TRACE(condense ? "condensing" : "keeping white space");
        const auto document = parsed(xml, condense);
        ASSERT_TRUE(document);
        const char* title = document->RootElement()->Attribute("title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(std::string(title), value);
    }
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.attributes().value(QStringLiteral("title")).toString().toStdString(), value);
}
