/*
 * Puts the XML library under input that should fail or be contained: malformed text, references to
 * outside files, runaway entity expansion, characters XML cannot hold and targets that cannot be
 * written. The helpers turn ordinary strings into the library's buffers and back, so a test can
 * send one document through the text, byte and file routes. A refused parse shows as a false
 * handle and a refused print as a bogus or zero-length buffer. A write either returns false or
 * raises a Xerces exception, and the folder is then inspected for leftovers.
 */
#include "Sanitized.h"
#include "TestEnvironment.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/XmlSchema.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLException.hpp>

using namespace Voxtal;
using xercesc::DOMElement;

namespace {

// The pointer must not be null, since std::u16string reads up to the terminator. A StringBuffer
// result gets here through its implicit conversion to a character pointer.
std::u16string Text(const char16_t* text)
{
    return std::u16string(text);
}

std::string Narrow(const std::u16string& text)
{
    return QString::fromStdU16String(text).toStdString();
}

// Takes the length from the buffer and not from a terminator, so a zero byte in the middle would
// not cut the result short.
std::string Bytes(const ByteBuffer& buffer)
{
    return std::string(static_cast<const char*>(buffer), static_cast<size_t>(*buffer.Length));
}

// Callers pass temporaries such as Laughs(4). These live until the end of the whole calling
// expression, so the bytes are still there while NewDoc runs in that expression.
ByteBuffer Buffer(const std::string& bytes)
{
    return ByteBuffer(
        reinterpret_cast<const unsigned char*>(bytes.data()), 0, static_cast<int>(bytes.size()));
}

StringBuffer Utf16(const QString& text)
{
    return StringBuffer(reinterpret_cast<const char16_t*>(text.utf16()));
}

// A file that cannot be opened gives the text "<missing>", so a comparison with the expected bytes
// fails with a readable value.
std::string ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
}

// Returns void because ASSERT_TRUE needs that. A failed open ends only this helper and the calling
// test goes on. The QFile closes on return, which flushes the bytes before the library opens the
// same path.
void WriteFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A folder of its own for each test, so stray files show.
QString NewFolder(const char* name)
{
    const QString folder = QDir(mosaiq::test::tempDir()).filePath(QString::fromUtf8(name));
    // Files from an earlier run would otherwise turn up in the folder listings that
    // FailedWritesLeaveTheOldFile compares.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// Printed and read back.
XmlSchema::Doc RoundTrip(const XmlSchema::Doc& doc)
{
    // A bogus print is recorded as a failure but does not stop the helper, so callers still have
    // to test the handle they get back.
    const StringBuffer printed = XmlSchema::PrintDoc(doc, true);
    EXPECT_FALSE(printed.isBogus());
    return XmlSchema::NewDoc(printed);
}

} // namespace

// Sends each input through the text and file routes, and the non-empty ones through the byte route
// as well, because all of them must agree on what is refused.
TEST(XmlSchemaSafetyTest, MalformedInputGivesTheEmptyHandle)
{
    // The last entry starts with a UTF-8 byte order mark and then holds the byte 0xFF, which
    // cannot occur in UTF-8.
    const char* const inputs[] = {
        "<r><a/>",
        "<r><a></r>",
        "<r/>trailing",
        "<r/><r/>",
        "<r",
        "",
        "<r>&undeclared;</r>",
        "<r a='1' a='2'/>",
        "<p:r/>", // unbound prefix
        "\xEF\xBB\xBF<r>\xFF</r>",
    };
    const QString folder = NewFolder("malformed");
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        const std::string bytes(input);
        EXPECT_FALSE(XmlSchema::NewDoc(StringBuffer(input)));
        if (!bytes.empty()) {
            EXPECT_FALSE(XmlSchema::NewDoc(Buffer(bytes)));
        }
        WriteFile(folder + "/input.xml", bytes);
        EXPECT_FALSE(XmlSchema::DocFromFile(Utf16(folder + "/input.xml")));
    }
    // The control: a well-formed document passes the byte route, so the refusals above do not come
    // from a route that refuses everything.
    EXPECT_TRUE(XmlSchema::NewDoc(Buffer("<r><a/></r>")));
}

// The marker stands in three files and in none of the inputs. Finding it in printed output would
// therefore mean that one of the files had been read.
TEST(XmlSchemaSafetyTest, NothingOutsideTheInputIsRead)
{
    const QString folder = NewFolder("external");
    const std::string marker = "MARKER-41c7e0";
    WriteFile(folder + "/secret.txt", marker);
    WriteFile(folder + "/entities.dtd", "<!ENTITY leak '" + marker + "'>");
    WriteFile(folder + "/part.xml", "<x>" + marker + "</x>");
    const std::string secret = "file://" + (folder + "/secret.txt").toStdString();
    const std::string dtd = "file://" + (folder + "/entities.dtd").toStdString();
    const std::string part = "file://" + (folder + "/part.xml").toStdString();

    struct Case {
        std::string input;
        // Whether a handle is expected. Where it is, the marker must still be absent from the
        // printed document.
        bool parses;
    };
    // The first four rows declare outside entities in the internal subset and must fail, the
    // fourth even though its content refers to no entity.
    const Case cases[] = {
        { "<!DOCTYPE r [<!ENTITY e SYSTEM '" + secret + "'>]><r>&e;</r>", false },
        { "<!DOCTYPE r [<!ENTITY e SYSTEM '" + part + "'>]><r>&e;</r>", false },
        { "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + dtd + "'> %p;]><r>&leak;</r>", false },
        { "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + dtd + "'> %p;]><r/>", false },
        // The external DTD is not loaded at all: its entity stays unknown
        // and its reference empty.
        { "<!DOCTYPE r SYSTEM '" + dtd + "'><r>&leak;</r>", true },
        { "<!DOCTYPE r SYSTEM '" + dtd + "'><r>x</r>", true },
        // Internal entities still work.
        { "<!DOCTYPE r [<!ENTITY e 'inner'>]><r>&e;</r>", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const XmlSchema::Doc doc = XmlSchema::NewDoc(Buffer(c.input));
        EXPECT_EQ(static_cast<bool>(doc), c.parses);
        if (doc) {
            const std::string printed = Bytes(XmlSchema::PrintDocUTF8(doc, true));
            EXPECT_EQ(printed.find(marker), std::string::npos) << printed;
        }
    }
    // Index 6 is the internal entity, the last row, and has to follow if rows are added or moved.
    const XmlSchema::Doc inner = XmlSchema::NewDoc(Buffer(cases[6].input));
    EXPECT_EQ(Text(XmlSchema::DocumentElement(inner)->getTextContent()), u"inner");
}

// Levels of tenfold references over ten characters: 10^(levels + 1)
// characters once expanded, from 1 + 10 + ... + 10^levels expansions.
std::string Laughs(int levels)
{
    // Laughs(1) declares e0 as ten letters and e1 as ten references to e0, and the root refers to
    // e1. That makes 1 + 10 = 11 expansions and 100 characters. Each level refers only to the one
    // before it, so the input grows by about one line while the text grows tenfold.
    std::string input = "<!DOCTYPE r [<!ENTITY e0 'xxxxxxxxxx'>";
    for (int level = 1; level <= levels; ++level) {
        input += "<!ENTITY e" + std::to_string(level) + " '";
        for (int i = 0; i < 10; ++i)
            input += "&e" + std::to_string(level - 1) + ";";
        input += "'>";
    }
    return input + "]><r>&e" + std::to_string(levels) + ";</r>";
}

TEST(XmlSchemaSafetyTest, EntityExpansionIsBounded)
{
    // Xerces opens a reader with a buffer of some 170 KiB for each expansion,
    // which the sanitizers' allocators map and unmap one by one: minutes,
    // not a second.
    if (mosaiq::test::kSanitized)
        GTEST_SKIP() << "too slow under the address and thread sanitizers";
    // 11,111 expansions are allowed, 111,111 are not, though both would fit
    // in memory easily.
    const XmlSchema::Doc allowed = XmlSchema::NewDoc(Buffer(Laughs(4)));
    ASSERT_TRUE(allowed);
    // Four levels give 10^5 characters, and the exact count shows that a document under the limit
    // is not cut short.
    EXPECT_EQ(Text(XmlSchema::DocumentElement(allowed)->getTextContent()).size(), 100000u);
    EXPECT_FALSE(XmlSchema::NewDoc(Buffer(Laughs(5))));

    // 10^8 characters, in a child under a 512 MiB address-space limit; the
    // alarm only stops a run that would otherwise go on for minutes.
    const std::string input = Laughs(7);
    // Runs only in the child that EXPECT_EXIT starts, so neither the memory limit nor the alarm
    // touches the test process.
    const auto parseLimited = [&input] {
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 512ul << 20;
        ::setrlimit(RLIMIT_AS, &limit);
        ::alarm(60);
        // Exit code 0 stands for a refused parse and 1 for an accepted one. A child stopped by the
        // alarm dies from a signal and has no exit code, so it fails the expectation too.
        const bool parsed = static_cast<bool>(XmlSchema::NewDoc(Buffer(input)));
        ::_exit(parsed ? 1 : 0);
    };
    EXPECT_EXIT(parseLimited(), ::testing::ExitedWithCode(0), "");
}

TEST(XmlSchemaSafetyTest, PrintAndParseRoundTrips)
{
    // Each row is stored in four ways: as CDATA, as an appended text node, as replaced text
    // content and as an attribute value. All four must read back as the same string.
    struct Case {
        const char* what;
        std::u16string stored;
        std::u16string readBack;
    };
    // Characters that XML 1.0 does not allow come back as U+FFFD. The lone surrogate is written as
    // two literals so that the b is not taken for another hex digit. A raw tab or line feed in an
    // attribute would be normalised to a space by the parser, so that row passes only if they are
    // printed as character references.
    const Case cases[] = {
        { "end marker", u"x]]>y", u"x]]>y" },
        { "doubled brackets", u"]]]]>", u"]]]]>" },
        { "two markers", u"]]>]]>", u"]]>]]>" },
        { "control character", u"a\u0002b", u"a\uFFFDb" },
        { "lone surrogate",
            u"a\xDC00"
            u"b",
            u"a\uFFFDb" },
        { "non-characters", u"\uFFFE\uFFFF", u"\uFFFD\uFFFD" },
        { "surrogate pair", u"\U0001F600", u"\U0001F600" },
        { "tab, line feed", u"a\tb\nc", u"a\tb\nc" },
        { "markup characters", u"q\"'<&>", u"q\"'<&>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r><c/><t/><s/><a k=''/></r>");
        ASSERT_TRUE(doc);
        DOMElement* root = XmlSchema::DocumentElement(doc);
        DOMElement* elements[4];
        for (int i = 0; i < 4; ++i)
            elements[i] = XmlSchema::GetAllChildElements(root)[i];
        XmlSchema::SetCDATA(elements[0], StringBuffer(c.stored.c_str()));
        XmlSchema::CreateText(elements[1], c.stored.c_str());
        XmlSchema::SetTextContent(elements[2], c.stored.c_str());
        XmlSchema::SetTextContent(XmlSchema::GetAttributeNode(elements[3], u"k", nullptr), c.stored.c_str());

        const XmlSchema::Doc back = RoundTrip(doc);
        ASSERT_TRUE(back) << Narrow(Text(XmlSchema::PrintDoc(doc, true)));
        XmlElementList read = XmlSchema::GetAllChildElements(XmlSchema::DocumentElement(back));
        const ByteBuffer cdata = XmlSchema::GetCDATA(read[0]);
        // GetCDATA gives one byte for each character when all of them fit a byte, and UTF-8
        // otherwise. The rows here are either plain ASCII or hold a character above U+00FF, so
        // decoding as UTF-8 is right for each. A row with only U+00E9 would not decode.
        EXPECT_EQ(Text(UTF8to16(cdata)), c.readBack) << Bytes(cdata);
        EXPECT_EQ(Text(XmlSchema::GetTextContent(read[1], nullptr)), c.readBack);
        EXPECT_EQ(Text(XmlSchema::GetTextContent(read[2], nullptr)), c.readBack);
        EXPECT_EQ(Text(XmlSchema::GetAttribute(read[3], u"k", nullptr, nullptr)), c.readBack);
    }

    // Raw bytes with the end marker and a control byte come back whole.
    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r/>");
    const unsigned char bytes[] = { 'x', ']', ']', '>', 0xE9 };
    XmlSchema::SetCDATA(XmlSchema::DocumentElement(doc), bytes, 5);
    const XmlSchema::Doc back = RoundTrip(doc);
    ASSERT_TRUE(back);
    EXPECT_EQ(Bytes(XmlSchema::GetCDATA(XmlSchema::DocumentElement(back))), "x]]>\xE9");
    const unsigned char control[] = { 'a', 0x02 };
    XmlSchema::SetCDATA(XmlSchema::DocumentElement(doc), control, 2);
    // The control byte turns into U+FFFD, which does not fit a byte, so the whole section is
    // returned as UTF-8 and ends in EF BF BD.
    EXPECT_EQ(Bytes(XmlSchema::GetCDATA(XmlSchema::DocumentElement(RoundTrip(doc)))), "a\xEF\xBF\xBD");
}

TEST(XmlSchemaSafetyTest, FailedWritesLeaveTheOldFile)
{
    const QString folder = NewFolder("atomic");
    const QString target = folder + "/doc.xml";
    const std::string old = "<old>bytes</old>";
    WriteFile(target, old);

    // Set through Xerces itself, past the library's guard: unprintable.
    const XmlSchema::Doc bad = XmlSchema::NewDoc(u"<r><a/></r>");
    XmlSchema::FirstChildElement(XmlSchema::DocumentElement(bad))->setTextContent(u"x\u0002y");
    EXPECT_TRUE(XmlSchema::PrintDoc(bad, true).isBogus());
    EXPECT_EQ(*XmlSchema::PrintDocUTF8(bad, true).Length, 0);

    EXPECT_FALSE(XmlSchema::DocToFile(bad, Utf16(target)));
    EXPECT_EQ(ReadFile(target), old);
    // Hidden entries are listed too, so a temporary file left behind under a dotted name would
    // show.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "doc.xml" });

    // A good document replaces it, again without leftovers.
    EXPECT_TRUE(XmlSchema::DocToFile(XmlSchema::NewDoc(u"<new/>"), Utf16(target)));
    EXPECT_NE(ReadFile(target).find("<new/>"), std::string::npos);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "doc.xml" });

    // A folder that does not exist raises and creates nothing.
    const QString missing = folder + "/missing/doc.xml";
    // The unprintable document returned false above but raises here, so a missing folder takes
    // precedence over a failed print.
    EXPECT_THROW(XmlSchema::DocToFile(bad, Utf16(missing)), xercesc::XMLException);
    EXPECT_FALSE(QDir(folder + "/missing").exists());

    // A new file in a folder the user cannot write to (root writes
    // anywhere): the same.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // An EXPECT and not an ASSERT, so that the next line still gives the folder its write
        // permission back. Without that, a later run could not empty it.
        EXPECT_THROW(XmlSchema::DocToFile(XmlSchema::NewDoc(u"<new/>"), Utf16(folder + "/other.xml")),
            xercesc::XMLException);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_FALSE(QFile::exists(folder + "/other.xml"));
    }
}

TEST(XmlSchemaSafetyTest, TwoThreadsParseAndPrint)
{
    // Each thread reports through a string of its own, which is read only after both joins, so no
    // lock is needed. The loop stops at the first loss.
    auto work = [](const char16_t* name, std::u16string* failure) {
        for (int i = 0; i < 40 && failure->empty(); ++i) {
            const std::u16string text
                = u"<" + std::u16string(name) + u" n='" + name + u"'><c>" + name + u"</c></" + name + u">";
            const XmlSchema::Doc doc = XmlSchema::NewDoc(text.c_str());
            // A failed parse passes its false handle on. DocumentElement then gives null and the
            // round is counted as lost.
            const XmlSchema::Doc back = doc ? RoundTrip(doc) : doc;
            DOMElement* root = XmlSchema::DocumentElement(back);
            if (!root || Text(XmlSchema::GetAttribute(root, u"n", nullptr, nullptr)) != name)
                *failure = u"lost " + std::u16string(name);
        }
    };
    std::u16string first;
    std::u16string second;
    std::thread a(work, u"first", &first);
    std::thread b(work, u"second", &second);
    a.join();
    b.join();
    EXPECT_EQ(first, u"");
    EXPECT_EQ(second, u"");
}

TEST(XmlSchemaSafetyTest, AnUnboundPrefixOnAnEmptyDocumentRaisesTheNamespaceError)
{
    // A null text makes a document without a root, while an empty text would be a failed parse.
    XmlSchema::Doc doc = XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr));
    ASSERT_TRUE(doc);
    EXPECT_THROW(
        XmlSchema::CreateElement(doc, u"nobody:note", Namespaces::Defaults, true), xercesc::DOMException);
    // The exception must not leave a half-made root behind.
    EXPECT_FALSE(XmlSchema::DocumentElement(doc));
}
