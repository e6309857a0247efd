/*
 * Checks how message parts are parsed from bytes and written back as a multipart body. The
 * PartTest cases read header lines out of a buffer and exercise the part list and the XML test.
 * The MultipartTest cases fill a Body with parts, let FormatMultipartMessage write Content and the
 * Content-Type header, and compare the bytes directly or through Python's mail parser. The
 * boundary changes from call to call, so a test reads it from that header after formatting and
 * builds its expected bytes around it.
 */
#include "PeerProcess.h"
#include "Voxtal/Body.h"
#include "Voxtal/Content.h"
#include "Voxtal/XmlSchema.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <unistd.h>

using namespace Voxtal;

namespace {

std::string Utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Copies by length rather than up to a terminator, so zero bytes in binary content survive the
// comparison.
std::string Bytes(const Content& content)
{
    return std::string(static_cast<const char*>(content.Bytes), static_cast<size_t>(content.Length));
}

ByteBuffer Buffer(const std::string& bytes)
{
    return ByteBuffer(
        reinterpret_cast<const unsigned char*>(bytes.data()), 0, static_cast<int>(bytes.size()));
}

// The brackets make untrimmed spaces and the order of fields visible in a failed comparison.
std::string Describe(const Header::Collection& headers)
{
    std::string text;
    for (int i = 0; i < *headers.Count; ++i)
        text += "[" + Utf8(headers(i).Name) + "=" + Utf8(headers(i).Value) + "]";
    return text;
}

// The new part takes ownership of content, so callers pass a fresh allocation and must not delete
// it.
boost::shared_ptr<Part> PartWith(Content* content)
{
    boost::shared_ptr<Part> part(new Part);
    part->Content.reset(content);
    return part;
}

// The constructor takes position by reference and moves it past what it could read. It stops at
// the start of a line that is incomplete or has no colon, and keeps the fields read before it.
TEST(PartTest, HeaderLines)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string headers;
        int position; // where the content begins
    };
    const Case cases[] = {
        { "two fields", "A: 1\r\nB:  two words \r\n\r\nbody", "[A=1][B=two words]", 24 },
        { "no headers", "\r\nbody", "", 2 },
        { "line without colon", "A: 1\r\nno colon\r\n\r\n", "[A=1]", 6 },
        { "unclosed section", "A: 1\r\nB: 2", "[A=1]", 6 },
        { "no line end at all", "A: 1", "", 0 },
        { "equal field twice", "A: 1\r\nA: 1\r\nA: 2\r\n\r\n", "[A=1][A=2]", 20 },
        { "name not trimmed", " A :x\r\n\r\n", "[ A =x]", 9 },
        { "empty", "", "", 0 },
        { "lone CR stays in the value", "A: x\ry\r\n\r\n", "[A=x\ry]", 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteBuffer buffer = Buffer(c.bytes);
        int position = 0;
        const Part part(buffer, position, *buffer.Length);
        EXPECT_EQ(c.headers, Describe(part.Headers));
        EXPECT_EQ(c.position, position);
        EXPECT_FALSE(part.Content);
        EXPECT_EQ("application/octet-stream", Utf8(part.Type.Value));
    }
}

TEST(PartTest, HeaderLinesStayInsideTheirRange)
{
    const ByteBuffer buffer = Buffer("X\r\nA: 1\r\n\r\nB: 2\r\n\r\n");
    int position = 3;
    // The CR LF that ends the section lies past end: the section is unclosed.
    const Part cut(buffer, position, 10);
    // The field line starts at 3 and takes 6 bytes, which gives 9. With end at 10 only the CR of
    // the blank line is in range, so position stays before it.
    EXPECT_EQ("[A=1]", Describe(cut.Headers));
    EXPECT_EQ(9, position);
    // An end past the buffer and a negative start are held to the buffer.
    position = -4;
    const Part wide(buffer, position, 1000);
    // The start moves from -4 to 0, where the line "X" has no colon, so nothing is read.
    EXPECT_EQ(0, position);
    EXPECT_EQ("", Describe(wide.Headers));
}

TEST(PartTest, Collection)
{
    Part::Collection parts;
    // Add returns the index of the new part, while RemoveAt returns the number of parts left. An
    // index outside the range yields an empty pointer.
    EXPECT_EQ(0, parts.Add(PartWith(new Content(u"a"))));
    EXPECT_EQ(1, parts.Add(PartWith(new Content(u"b"))));
    EXPECT_EQ(2, parts.Add(PartWith(new Content(u"c"))));
    EXPECT_FALSE(parts[-1]);
    EXPECT_FALSE(parts[3]);
    EXPECT_EQ(2, parts.RemoveAt(0));
    EXPECT_EQ("b", Utf8(parts[0]->Content->Text));
    // Outside the range nothing changes.
    EXPECT_EQ(2, parts.RemoveAt(2));
    EXPECT_EQ(2, parts.RemoveAt(-1));
    // The copy has its own list but shares the parts themselves, so clearing the original leaves
    // both entries in the copy.
    const Part::Collection copy(parts);
    EXPECT_EQ(parts[1].get(), copy[1].get());
    parts.Clear();
    EXPECT_EQ(0, *parts.Count);
    EXPECT_EQ(2, *copy.Count);
}

TEST(PartTest, IsXml)
{
    Part part;
    EXPECT_FALSE(part.IsXml());
    part.Content.reset(new Content(u"<a/>"));
    EXPECT_FALSE(part.IsXml()); // not sealed: no document yet
    part.Content->Sealed(u"text/xml");
    EXPECT_TRUE(part.IsXml());
    part.Content.reset(new Content(XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr))));
    EXPECT_FALSE(part.IsXml()); // a document without a root
}

// The boundary of a written body, read from its Content-Type.
std::string BoundaryOf(Body& body)
{
    // EXPECT is used because the ASSERT macros need a function that returns void. Searching with
    // rfind from 0 matches the prefix at the very start only.
    const std::string type = Utf8(body.Headers[Header::ContentType]);
    const std::string prefix = "multipart/mixed; boundary=";
    EXPECT_EQ(0u, type.rfind(prefix, 0)) << type;
    return type.substr(prefix.size());
}

TEST(MultipartTest, TwoPartsByteForByte)
{
    Body body;
    body.Parts.Add(PartWith(new Content(u"a")));
    body.Parts.Add(PartWith(new Content(XmlSchema::NewDoc(u"<doc/>"))));
    ASSERT_TRUE(body.FormatMultipartMessage());

    const std::string boundary = BoundaryOf(body);
    // The pattern must match the whole rest of the header, so a quoted boundary or a further
    // parameter after it would fail too.
    EXPECT_TRUE(std::regex_match(boundary, std::regex("[0-9A-V]{25}"))) << boundary;
    // The document's bytes are taken from the part after formatting, so the expected text does not
    // depend on how the serialiser lays out its output.
    const std::string document = Bytes(*body.Parts[1]->Content);
    EXPECT_EQ(0u, document.rfind("<?xml", 0));
    // Each delimiter starts with its own CR LF, which belongs to the delimiter and not to the
    // content before it. That is why "a" is followed directly by one line end, and why the body
    // opens with one.
    const std::string expected = "\r\n--" + boundary + "\r\nContent-Type: text/plain\r\n\r\na" + "\r\n--"
        + boundary + "\r\nContent-Type: text/xml\r\n\r\n" + document + "\r\n--" + boundary + "--\r\n";
    ASSERT_TRUE(body.Content);
    EXPECT_EQ(expected, Bytes(*body.Content));
    EXPECT_EQ(static_cast<int>(expected.size()), body.Content->Length);
    EXPECT_FALSE(body.Content->Document);
    EXPECT_EQ("multipart", Utf8(body.Type.Type));
    EXPECT_EQ("text/plain", Utf8(body.Parts[0]->Type.Essence));
    EXPECT_EQ("text/xml", Utf8(body.Parts[1]->Type.Essence));
}

// A part without content still gets its delimiter, a default type and a blank line. A Content-Type
// set beforehand is kept rather than replaced by a guess from the text.
TEST(MultipartTest, EmptyPartsAndSecondCall)
{
    Body body;
    body.Parts.Add(boost::shared_ptr<Part>(new Part));
    boost::shared_ptr<Part> typed = PartWith(new Content(u"<x/>"));
    typed->Headers[Header::ContentType] = StringBuffer(u"application/rdf+xml");
    body.Parts.Add(typed);
    ASSERT_TRUE(body.FormatMultipartMessage());
    const std::string first = BoundaryOf(body);
    EXPECT_EQ("\r\n--" + first + "\r\nContent-Type: application/octet-stream\r\n\r\n" + "\r\n--" + first
            + "\r\nContent-Type: application/rdf+xml\r\n\r\n<x/>" + "\r\n--" + first + "--\r\n",
        Bytes(*body.Content));
    EXPECT_TRUE(typed->IsXml());

    // Sealing happens once: a later change of the text is not written.
    typed->Content->Text = StringBuffer(u"<changed/>");
    ASSERT_TRUE(body.FormatMultipartMessage());
    const std::string second = BoundaryOf(body);
    EXPECT_NE(first, second);
    EXPECT_NE(std::string::npos, Bytes(*body.Content).find("--" + second + "--\r\n"));
    // The first boundary must be gone: the second call writes the body anew from the parts instead
    // of wrapping the earlier bytes.
    EXPECT_EQ(std::string::npos, Bytes(*body.Content).find(first));
    EXPECT_EQ(std::string::npos, Bytes(*body.Content).find("changed"));
}

// Having no parts is not an error. An empty body stays without content and type, and a body with
// content of its own is typed from that content instead of becoming multipart.
TEST(MultipartTest, WithoutParts)
{
    Body empty;
    EXPECT_TRUE(empty.FormatMultipartMessage());
    EXPECT_FALSE(empty.Content);
    EXPECT_FALSE(empty.Headers.Contains(Header::ContentType));

    Body single;
    single.Content.reset(new Content(u"<?xml version='1.0'?><a/>"));
    EXPECT_TRUE(single.FormatMultipartMessage());
    EXPECT_EQ("text/xml", Utf8(single.Headers[Header::ContentType]));
    EXPECT_TRUE(single.IsXml());
    EXPECT_TRUE(single.Type.Xml);
}

TEST(MultipartTest, PythonReadsThePartsBack)
{
    Body body;
    body.Parts.Add(PartWith(new Content(u"first part\r\nwith two lines")));
    // The bytes end in CR LF and two hyphens, the beginning of a delimiter. Without the boundary
    // after them they must remain payload.
    const unsigned char binary[] = { 0, 1, 2, 0xff, '\r', '\n', '-', '-' };
    boost::shared_ptr<Part> bytes = PartWith(new Content(binary, sizeof binary));
    bytes->Headers[Header::ContentDisposition] = StringBuffer(u"attachment; filename=\"b.bin\"");
    body.Parts.Add(bytes);
    body.Parts.Add(PartWith(new Content(XmlSchema::NewDoc(u"<doc>\u00e9</doc>"))));
    ASSERT_TRUE(body.FormatMultipartMessage());

    const std::string path = voxtaltest::TempDir() + "/multipart.bin";
    // The header goes in front because the parser learns the boundary from it.
    ASSERT_TRUE(voxtaltest::WriteText(path,
        "Content-Type: " + Utf8(body.Headers[Header::ContentType]) + "\r\n\r\n" + Bytes(*body.Content)));
    const std::string script = R"(
import email, email.policy, sys
with open(sys.argv[1], 'rb') as f:
    message = email.message_from_binary_file(f, policy=email.policy.HTTP)
parts = list(message.iter_parts())
print(len(parts))
for part in parts:
    print(part.get_content_type(), part.get_filename(), part.get_payload(decode=True).hex())
)";
    voxtaltest::PeerProcess python;
    ASSERT_TRUE(python.Start({ "/usr/bin/python3", "-c", script, path }));
    EXPECT_EQ("3", python.ReadLine());
    // Python's parser gives line ends inside a payload as LF alone.
    auto hex = [](std::string bytes) {
        static const char digits[] = "0123456789abcdef";
        for (size_t at; (at = bytes.find("\r\n")) != std::string::npos;)
            bytes.erase(at, 1);
        std::string out;
        // The unsigned type matters: as a signed char, 0xff would be negative and c >> 4 would
        // index before the table.
        for (unsigned char c : bytes) {
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    };
    EXPECT_EQ("text/plain None " + hex("first part\r\nwith two lines"), python.ReadLine());
    EXPECT_EQ("application/octet-stream b.bin "
            + hex(std::string(reinterpret_cast<const char*>(binary), sizeof binary)),
        python.ReadLine());
    EXPECT_EQ("text/xml None " + hex(Bytes(*body.Parts[2]->Content)), python.ReadLine());
    EXPECT_EQ(0, python.Wait());
}

TEST(MultipartTest, RefusedParts)
{
    // A line break in a header would let a value add header lines.
    Body injected;
    boost::shared_ptr<Part> part = PartWith(new Content(u"x"));
    part->Headers[Header::ContentDisposition] = StringBuffer(u"inline\r\nX-Evil: 1");
    injected.Parts.Add(part);
    EXPECT_FALSE(injected.FormatMultipartMessage());
    // A refused call leaves no partly written body behind.
    EXPECT_FALSE(injected.Content);
}

// Two parts of 1.1 GiB each, mapped from sparse files: their sum does not
// fit the 32-bit lengths of a buffer, and must be refused, not wrap round.
TEST(MultipartTest, BodiesOf2GiBAreRefused)
{
    Body body;
    for (int i = 0; i < 2; ++i) {
        const std::string path = voxtaltest::TempDir() + "/sparse" + std::to_string(i);
        const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // This gives 1181116006 bytes, which fits an int, while two of them make 2362232012, above
        // the limit of 2147483647. The LL suffix keeps the shift itself from overflowing.
        ASSERT_EQ(0, ::ftruncate(fd, (11LL << 30) / 10));
        boost::shared_ptr<Part> part(new Part);
        part->Content.reset(new Content());
        part->Content->Bytes.MemoryMap(fd, false, 0, 0);
        ::close(fd);
        // The mapping outlives the closed descriptor. Length is set by hand from the mapped
        // buffer, and the next check proves that the part really is over 1 GiB.
        part->Content->Length = *part->Content->Bytes.Length;
        ASSERT_GT(part->Content->Length, 1 << 30);
        body.Parts.Add(part);
    }
    EXPECT_FALSE(body.FormatMultipartMessage());
    EXPECT_FALSE(body.Content);
}

} // namespace
