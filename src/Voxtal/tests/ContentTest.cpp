/*
 * Tests how a payload moves between bytes, text and a parsed XML document, and how media types and
 * download names are worked out. A Content starts from one form and Sealed derives the others
 * once. The XML parse of a small payload waits for the first look at Document, so late parses are
 * compared with direct ones, across copies and across threads. The later tests split a media type
 * value into its parts and choose a file name from the disposition, the media type and what the
 * target folder already holds.
 */
#include "Voxtal/Content.h"

#include "PeerProcess.h"
#include "Voxtal/MediaType.h"
#include "Voxtal/XmlSchema.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Voxtal;

namespace {

std::string Utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

StringBuffer Text(const std::string& utf8)
{
    return StringBuffer(icu::UnicodeString::fromUTF8(utf8));
}

// The length comes from the buffer, so a zero byte inside the payload does not cut the comparison
// short.
std::string Bytes(const ByteBuffer& buffer)
{
    return std::string(static_cast<const char*>(buffer), static_cast<size_t>(*buffer.Length));
}

Content FromBytes(const std::string& bytes)
{
    return Content(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

TEST(ContentTest, Constructors)
{
    const Content empty;
    EXPECT_EQ(0, empty.Length);
    EXPECT_FALSE(empty.Bytes);

    const Content bytes = FromBytes("abc");
    EXPECT_EQ(3, bytes.Length);
    EXPECT_EQ("abc", Bytes(bytes.Bytes));
    EXPECT_TRUE(bytes.Text.isEmpty());

    // A negative length is kept as given but no bytes are taken, whereas a null pointer forces the
    // length to 0 even though 5 was passed.
    const Content negative(reinterpret_cast<const unsigned char*>("abc"), -1);
    EXPECT_EQ(-1, negative.Length);
    EXPECT_FALSE(negative.Bytes);
    const Content nothing(nullptr, 5);
    EXPECT_EQ(0, nothing.Length);

    const Content text(u"h\u00e9");
    // Length counts bytes, and text has none until it is sealed, so -1 stands for not known yet.
    EXPECT_EQ(-1, text.Length);
    EXPECT_EQ("h\xc3\xa9", Utf8(text.Text));
    // The cast selects the text constructor; a bare nullptr does not say which pointer type is
    // meant.
    const Content nullText(static_cast<const char16_t*>(nullptr));
    EXPECT_TRUE(nullText.Text.isEmpty());

    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<a/>");
    Content fromDoc(doc);
    EXPECT_EQ(-1, fromDoc.Length);
    EXPECT_EQ(doc.get(), fromDoc.Document.get());
    // Sealing before the copy is made lets the checks below show that the bytes and the sealed
    // state travel with the copy, not just the document.
    fromDoc.Sealed(nullptr);
    const Content copy(fromDoc);
    EXPECT_EQ(doc.get(), copy.Document.get()); // shared, not copied
    EXPECT_EQ(Bytes(fromDoc.Bytes), Bytes(copy.Bytes));
    EXPECT_TRUE(copy.IsSealed());
}

TEST(ContentTest, GuessTypeGivesTheConstantsThemselves)
{
    struct Case {
        const char* name;
        Content content;
        const StringBuffer* expected;
    };
    // The declaration is recognized only with something after it: the five bytes "<?xml" give
    // octet-stream, and one more byte, the space, gives text/xml. Text without a declaration falls
    // back to text/plain, other bytes to octet-stream.
    const Case cases[] = {
        { "empty", Content(), &Content::Types::ApplicationOctetStream },
        { "text", Content(u"hello"), &Content::Types::TextPlain },
        { "xml text", Content(u"<?xml version='1.0'?><a/>"), &Content::Types::TextXml },
        { "xml bytes", FromBytes("<?xml version='1.0'?><a/>"), &Content::Types::TextXml },
        { "five bytes alone", FromBytes("<?xml"), &Content::Types::ApplicationOctetStream },
        { "six bytes", FromBytes("<?xml "), &Content::Types::TextXml },
        { "other bytes", FromBytes("GIF89a"), &Content::Types::ApplicationOctetStream },
        { "document", Content(XmlSchema::NewDoc(u"<a/>")), &Content::Types::TextXml },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This compares addresses, not characters, so an equal string held in some other buffer
        // would fail.
        EXPECT_EQ(static_cast<const char16_t*>(*c.expected), c.content.GuessType());
    }
}

TEST(ContentTest, SealedFillsTheViewsOnce)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char16_t* type;
        bool document;
    };
    // A document is expected when the type is an XML type or the bytes begin with an XML
    // declaration. The type has to come without parameters: "text/xml; charset=utf-8" does not
    // count as XML here. Broken XML leaves Document empty, but the text is still filled in.
    const Case cases[] = {
        { "rdf+xml without declaration", "<r:RDF xmlns:r='urn:x'/>", u"application/rdf+xml", true },
        { "text/xml", "<a/>", u"text/xml", true },
        { "parameters after text/xml", "<a/>", u"text/xml; charset=utf-8", false },
        { "declaration, any type", "<?xml version='1.0'?><a/>", u"application/octet-stream", true },
        { "null type", "<a/>", nullptr, false },
        { "broken xml", "<?xml version='1.0'?><a><b></a>", u"text/xml", false },
        { "plain", "caf\xc3\xa9", u"text/plain", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Content content = FromBytes(c.bytes);
        content.Sealed(c.type);
        // Converting Document to bool is already a look, so a parse that was left waiting happens
        // here.
        EXPECT_EQ(c.document, static_cast<bool>(content.Document));
        EXPECT_EQ(static_cast<int>(c.bytes.size()), content.Length);
        EXPECT_EQ(c.bytes, Utf8(content.Text));
        // A second call, with a type that would parse, changes nothing.
        content.Text = StringBuffer(u"changed");
        // The null type row tells the most: its bytes "<a/>" are well formed, yet naming text/xml
        // on the second call must still leave Document empty.
        content.Sealed(u"text/xml");
        EXPECT_EQ(c.document, static_cast<bool>(content.Document));
        EXPECT_EQ("changed", Utf8(content.Text));
    }
}

TEST(ContentTest, SealedFromTextAndDocument)
{
    Content text(u"<a>\u00e9</a>");
    text.Sealed(u"application/atom+xml");
    EXPECT_EQ("<a>\xc3\xa9</a>", Bytes(text.Bytes));
    // Three bytes for the opening tag, two for the accented letter in UTF-8 and four for the
    // closing tag make nine.
    EXPECT_EQ(9, text.Length);
    ASSERT_TRUE(text.Document);

    Content doc(XmlSchema::NewDoc(u"<root x='1'/>"));
    // The type does not matter when a document is already there: its bytes are printed from the
    // tree, and the text follows from those bytes.
    doc.Sealed(u"text/plain");
    EXPECT_EQ(0u, Bytes(doc.Bytes).rfind("<?xml", 0));
    // The source had single quotes, so the double quotes show that this is the printer's output
    // and not the original string.
    EXPECT_NE(std::string::npos, Bytes(doc.Bytes).find("<root x=\"1\"/>"));
    EXPECT_EQ(*doc.Bytes.Length, doc.Length);
    EXPECT_EQ(Bytes(doc.Bytes), Utf8(doc.Text));

    // Nothing to seal: the length stays as it was.
    Content negative(nullptr, -1);
    negative.Sealed(u"text/xml");
    EXPECT_EQ(-1, negative.Length);
    // The braces are needed: with parentheses this line would declare a function instead of an
    // object.
    Content nullDoc { boost::shared_ptr<XmlDocument>() };
    nullDoc.Sealed(u"text/xml");
    EXPECT_FALSE(nullDoc.Document);
    EXPECT_FALSE(nullDoc.Bytes);
}

// A peer's body must not make the parser read local files.
TEST(ContentTest, SealedLoadsNothingExternal)
{
    // The marker exists only in this file, so finding it in any view would prove that the parser
    // had opened the file.
    const std::string secret = voxtaltest::TempDir() + "/secret.txt";
    ASSERT_TRUE(voxtaltest::WriteText(secret, "MARKER-4711"));
    const std::string body
        = "<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY x SYSTEM 'file://" + secret + "'>]>\n<a>&x;</a>";
    for (const char16_t* type : { u"text/xml", u"application/rdf+xml" }) {
        Content content = FromBytes(body);
        content.Sealed(type);
        // The whole document is refused; it is not accepted with the entity left empty.
        EXPECT_FALSE(content.Document);
        // The path itself may show up in the text, since it is part of the body. Only the file's
        // content must not.
        EXPECT_EQ(std::string::npos, Utf8(content.Text).find("MARKER"));
        EXPECT_EQ(std::string::npos, Bytes(content.Bytes).find("MARKER"));
    }
}

// Sealing leaves a small payload's parse to the first look at Document: what
// that look finds must be what parsing at once gives, refusals included.
TEST(ContentTest, ALaterLookFindsWhatParsingAtOnceGives)
{
    // Each level refers ten times to the one before it, so a9 would expand to 10^9 copies of
    // "haha", about 4 GB, from a very short input. Both ways of parsing have to give the same
    // verdict on it.
    std::string laughs = "<!DOCTYPE l [<!ENTITY a0 'haha'>";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY a" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j)
            laughs += "&a" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><l>&a9;</l>";
    // The two tags take 3 + 4 = 7 bytes, so this row is exactly 65,536 bytes long, the largest
    // size whose parse is put off. The last row in the table has one more x and is 65,537.
    const std::string filler = "<a>" + std::string(64 * 1024 - 7, 'x') + "</a>";
    struct Case {
        const char* name;
        std::string bytes;
        const char16_t* type;
    };
    const Case cases[] = {
        { "vote",
            "<vote xmlns=\"http://orvan.example/2008/voxtal/\" studentid=\"s17\" "
            "questionid=\"page.3\">B</vote>",
            u"text/xml" },
        { "declaration and internal entity",
            "<?xml version='1.0' encoding='UTF-8'?><!DOCTYPE a [<!ENTITY e 'caf\xc3\xa9'>]><a "
            "x='&e;'>&e;&#x263A;</a>",
            u"application/octet-stream" },
        { "prefixes", "<p:a xmlns:p='urn:p' p:x='1'><p:b/>t<![CDATA[<c>]]><!--n--><?pi d?></p:a>",
            u"application/rdf+xml" },
        { "unbound prefix", "<p:a/>", u"text/xml" },
        { "not closed", "<a><b></a>", u"text/xml" },
        { "bad UTF-8", "<a>\xff\xfe</a>", u"text/xml" },
        { "text after the root", "<a/>b", u"text/xml" },
        { "billion laughs", laughs, u"text/xml" },
        { "external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/hostname'>]><a>&x;</a>",
            u"text/xml" },
        { "64 KiB, parsed at the look", filler, u"text/xml" },
        { "one byte more, parsed at once", "<a>" + std::string(64 * 1024 - 6, 'x') + "</a>", u"text/xml" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This parse runs at once, without a Content, and is the reference the later look is
        // measured against.
        const XmlSchema::Doc direct = XmlSchema::NewDoc(ByteBuffer(
            reinterpret_cast<const unsigned char*>(c.bytes.data()), 0, static_cast<int>(c.bytes.size())));
        Content content = FromBytes(c.bytes);
        content.Sealed(c.type);
        // A copy made before the look shares the one parse.
        const Content copy(content);
        // The look at content.Document runs the waiting parse. Agreement covers both outcomes: a
        // document on both sides or a refusal on both.
        ASSERT_EQ(static_cast<bool>(direct), static_cast<bool>(content.Document));
        EXPECT_EQ(content.Document.get(), copy.Document.get());
        EXPECT_EQ(static_cast<int>(c.bytes.size()), content.Length);
        if (direct) {
            // Two separate parses never share an address, so the trees are compared by their
            // printed form. After a refusal there is nothing to print.
            EXPECT_EQ(Bytes(XmlSchema::PrintDocUTF8(direct, true)),
                Bytes(XmlSchema::PrintDocUTF8(content.Document, true)));
        }
    }
}

// Handlers on several daemon threads may look at one request's document.
TEST(ContentTest, LooksFromSeveralThreadsAtOnceShareOneDocument)
{
    // A race shows up only with some timings, so the attempt is repeated. Each round needs a
    // freshly sealed Content, because the parse waits only until the first look.
    for (int round = 0; round < 20; ++round) {
        Content content = FromBytes("<a><b>1</b></a>");
        content.Sealed(u"text/xml");
        // The vector has its full size before any thread starts, so each thread writes its own
        // slot without a lock, and the slots are read only after the joins.
        std::vector<XmlDocument*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&content, &seen, i] { seen[i] = content.Document.get(); });
        for (std::thread& thread : threads)
            thread.join();
        // Without this check, eight null pointers would pass the comparison below.
        ASSERT_NE(nullptr, seen[0]);
        for (XmlDocument* document : seen)
            EXPECT_EQ(seen[0], document);
    }
}

// Replacing the view drops bytes still waiting to be parsed.
TEST(ContentTest, AHandleSetAfterSealingReplacesTheWaitingParse)
{
    Content content = FromBytes("<a/>");
    content.Sealed(u"text/xml");
    const XmlSchema::Doc other = XmlSchema::NewDoc(u"<b/>");
    content.Document = other;
    EXPECT_EQ(other.get(), content.Document.get());
    EXPECT_TRUE(content.Document == other);
    // A reset leaves the view empty; the next look must not go back and parse the original "<a/>".
    content.Document.reset();
    EXPECT_FALSE(content.Document);
}

TEST(MediaTypeTest, SetTo)
{
    struct Case {
        const char16_t* value;
        const char* essence;
        const char* type;
        const char* subtype;
        bool xml;
        std::vector<std::string> parameters;
    };
    // Parameters are split at semicolons and trimmed, and empty ones are dropped, so ";; q=1 "
    // adds just "q=1". The XML check is case-sensitive. When no slash comes before the first
    // semicolon, Type takes everything up to a slash or the end and Subtype stays empty:
    // "text;a/b" gives the type "text;a".
    const Case cases[] = {
        { u"text/plain; charset=utf-8;; q=1 ", "text/plain", "text", "plain", false,
            { "charset=utf-8", "q=1" } },
        { u"text/XML", "text/XML", "text", "XML", false, {} },
        { u"text/xml", "text/xml", "text", "xml", true, {} },
        { u"application/rdf+xml;x", "application/rdf+xml", "application", "rdf+xml", true, { "x" } },
        { u"plain;a", "plain", "plain;a", "", false, { "a" } },
        { u"text;a/b", "text", "text;a", "", false, { "a/b" } },
        { u"", "", "", "", false, {} },
        { nullptr, "", "", "", false, {} },
        { u";;;", "", ";;;", "", false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? Utf8(StringBuffer(c.value)) : "null");
        MediaType type;
        // Twice: the reader sets a response's type more than once.
        type.SetTo(c.value);
        // The second call has to replace the parameters, not add to them; otherwise the first row
        // would end up with four instead of two.
        type.SetTo(c.value);
        EXPECT_EQ(StringBuffer(c.value), type.Value);
        EXPECT_EQ(c.essence, Utf8(type.Essence));
        EXPECT_EQ(c.type, Utf8(type.Type));
        EXPECT_EQ(c.subtype, Utf8(type.Subtype));
        EXPECT_EQ(c.xml, type.Xml);
        std::vector<std::string> parameters;
        for (int i = 0; i < *type.Parameters.Count; ++i)
            parameters.push_back(Utf8(StringBuffer(type.Parameters[i])));
        EXPECT_EQ(c.parameters, parameters);
    }
    // A MediaType that was never set starts as application/octet-stream.
    const MediaType initial;
    EXPECT_EQ("application/octet-stream", Utf8(initial.Essence));
    EXPECT_EQ("octet-stream", Utf8(initial.Subtype));
}

// Gives each test a download folder of its own, named after the test, because a file left by one
// test would count as a taken name in another. Suggest runs every result through the same checks:
// it must lie directly in the folder and must not be empty, "." or "..".
class SuggestFileNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = voxtaltest::TempDir() + "/downloads-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::mkdir(m_dir.c_str(), 0700);
    }
    void Touch(const std::string& name) { ASSERT_TRUE(voxtaltest::WriteText(m_dir + "/" + name, "taken")); }
    // The name within the folder; fails unless the result lies directly in it.
    std::string Suggest(
        const std::string& disposition, const char16_t* mediaType, const std::string& dir = "")
    {
        const std::string folder = dir.empty() ? m_dir : dir;
        // The word "null" stands for a null pointer, which a std::string cannot hold. The
        // temporary buffers live until the call has returned, so the pointers taken from them stay
        // valid during it.
        const std::string path = Utf8(MediaType::SuggestFileName(
            disposition == "null" ? nullptr : static_cast<const char16_t*>(Text(disposition)), mediaType,
            Text(folder)));
        std::string prefix = folder;
        if (prefix.back() != '/')
            prefix += "/";
        EXPECT_EQ(0u, path.rfind(prefix, 0)) << path;
        // The prefix check above does not stop the function, so the position is capped; substr
        // throws if it starts past the end.
        const std::string name = path.substr(std::min(prefix.size(), path.size()));
        EXPECT_EQ(std::string::npos, name.find('/')) << path;
        EXPECT_NE("", name);
        EXPECT_NE(".", name);
        EXPECT_NE("..", name);
        return name;
    }
    std::string m_dir;
};

TEST_F(SuggestFileNameTest, NamesFromTheDisposition)
{
    struct Case {
        std::string disposition;
        std::string expected;
    };
    // The parameter name ignores case, and an unquoted value ends at a space, so "plain name.txt"
    // gives "plain". Slashes, backslashes, quotes, wildcards and control characters each become an
    // underscore, while a colon is kept. "filename*" is not read as "filename". The control
    // character row is split into several literals because a hex escape would otherwise swallow
    // the letter b or c after it.
    const Case cases[] = {
        { "attachment; filename=lesson.scrivlet", "lesson.scrivlet" },
        { "attachment; FileName=\"my lesson.scrivlet\"; size=3", "my lesson.scrivlet" },
        { "attachment; filename=\"say \\\"hi\\\".txt\"", "say _hi_.txt" },
        { "attachment; filename=\"../../etc/passwd\"", ".._.._etc_passwd" },
        { "attachment; filename=..\\..\\x", ".._.._x" },
        { "attachment; filename=a*b?c<d>e|f.txt", "a_b_c_d_e_f.txt" },
        { "attachment; filename=\"a\x01"
          "b\x7f"
          "c.txt\"",
            "a_b_c.txt" },
        { "attachment; filename=\"C:report.txt\"", "C:report.txt" },
        { "attachment; filename=\"unclosed.txt", "unclosed.txt" },
        { "attachment; filename=plain name.txt", "plain" },
        { "attachment; filename=\xc3\xa9t\xc3\xa9.png;", "\xc3\xa9t\xc3\xa9.png" },
        // Names that are the folder itself or nothing take the free-name rule.
        { "attachment; filename=", "download.txt" },
        { "attachment; filename=;", "download.txt" },
        { "attachment; filename=\"\"", "download.txt" },
        { "attachment; filename=.", "download.txt" },
        { "attachment; filename=\"..\"", "download.txt" },
        { "attachment; filename*=UTF-8''x.txt", "download.txt" },
        { "null", "download.txt" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposition);
        // The fixed text/plain type is where the ".txt" of the fallback name comes from.
        EXPECT_EQ(c.expected, Suggest(c.disposition, u"text/plain"));
    }
}

TEST_F(SuggestFileNameTest, ExtensionsFromTheMediaType)
{
    struct Case {
        const char16_t* mediaType;
        std::string expected;
    };
    // Case and parameters of the media type are ignored. Types without a known extension, and a
    // null type, give ".file".
    const Case cases[] = {
        { u"TEXT/Plain; charset=utf-8", "download.txt" },
        { u"image/svg+xml", "download.svg" },
        { u"application/vnd.orvan.galleryitem", "download.galleryitem" },
        { u"application/vnd.orvan.scrivlet", "download.scrivlet" },
        { u"application/x-unknown", "download.file" },
        { nullptr, "download.file" },
    };
    // "inline" carries no file name, so the base is "download" in each row and only the extension
    // varies.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Suggest("inline", c.mediaType));
}

TEST_F(SuggestFileNameTest, TakenNamesAreNeverHandedOut)
{
    Touch("download.png");
    Touch("lesson.scrivlet");
    Touch("README");
    const std::string download = Suggest("", u"image/png");
    // What goes between the parentheses is left open; the test fixes only that it stands before
    // the extension.
    EXPECT_EQ(0u, download.rfind("download(", 0)) << download;
    EXPECT_EQ(".png", download.substr(download.size() - 4));

    const std::string lesson = Suggest("attachment; filename=lesson.scrivlet", nullptr);
    EXPECT_EQ(0u, lesson.rfind("lesson(", 0)) << lesson;
    EXPECT_EQ(".scrivlet", lesson.substr(lesson.size() - 9));

    const std::string readme = Suggest("attachment; filename=README", nullptr);
    // Without an extension the addition goes at the very end, so the closing parenthesis is the
    // last character.
    EXPECT_EQ(0u, readme.rfind("README(", 0)) << readme;
    EXPECT_EQ(')', readme.back());

    // A dangling link takes its name too.
    ASSERT_EQ(0, ::symlink("/nonexistent-target", (m_dir + "/link.txt").c_str()));
    // A check that follows the link would find no target and call the name free, although creating
    // the file exclusively would then fail.
    EXPECT_NE("link.txt", Suggest("attachment; filename=link.txt", nullptr));
}

TEST_F(SuggestFileNameTest, FoldersAndLongNames)
{
    // The folder may already end in a slash, and the result must not gain a second one.
    EXPECT_EQ("a.txt", Suggest("attachment; filename=a.txt", nullptr, m_dir + "/"));
    // Called directly, because Suggest would replace an empty folder with the test's own. With no
    // folder there is no path to suggest, so the result is empty.
    EXPECT_TRUE(MediaType::SuggestFileName(u"attachment; filename=a.txt", nullptr, u"").isEmpty());
    EXPECT_TRUE(MediaType::SuggestFileName(u"attachment; filename=a.txt", nullptr, nullptr).isEmpty());

    // The 10,004 characters must shrink to at most 255 bytes, the usual limit for one file name,
    // and the cut has to come out of the base so that ".pdf" survives.
    const std::string name = Suggest("attachment; filename=\"" + std::string(10000, 'x') + ".pdf\"", nullptr);
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(".pdf", name.substr(name.size() - 4));
    // Shortened by whole characters, never inside one.
    const std::string wide
        = Suggest("attachment; filename=" + std::string(3000, 'a') + "\xe2\x82\xac\xe2\x82\xac", nullptr);
    EXPECT_FALSE(Text(wide).isEmpty());
    // The limit is in UTF-8 bytes, not characters; each euro sign in the input takes three.
    EXPECT_LE(wide.size(), 255u);
    // Creating the file with O_EXCL shows that the shortened name is accepted by the file system
    // and was not taken.
    const int fd = ::open((m_dir + "/" + name).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
    EXPECT_GE(fd, 0);
    ::close(fd);
}

} // namespace
