/*
 * Checks that the depth count, the encoding handling and the bounds kept in front of TinyXML fit
 * what TinyXML does with the same bytes. Inputs go through NestingDepth, Parse, LoadFile and the
 * helper's text call; the tests then compare the returned result with the document's error state
 * and the guard's error text. The depth cases also walk the tree TinyXML built, so the count is
 * held against the real parser. One fixture puts the input against an unreadable page to catch
 * reads past its end, another writes it to temporary files.
 */
#include "CTiXmlParseGuard.h"

#include "COrvanFilePath.h"
#include "TiXmlHelper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <tinyxml.h>
#include <unistd.h>

namespace {

using Encoding = CTiXmlParseGuard::Encoding;

std::string repeat(const std::string& part, int times)
{
    std::string result;
    result.reserve(part.size() * size_t(times));
    for (int i = 0; i < times; ++i)
        result += part;
    return result;
}

// The deepest element of what TinyXML built, also after an error: it links
// each element before it looks at what follows.
int builtDepth(const TiXmlNode* node, int depth = 0)
{
    // The node passed in counts as level 0, so a document with a lone root gives 1. The walk calls
    // itself once per level and has no limit of its own, so it suits only shallow trees like those
    // in the table below.
    int deepest = depth;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        // Text, comments and declarations hang in the same child list but add no level. For
        // <a><b></b><c><d/></c></a> the walk finds a at 1, b and c at 2 and d at 3.
        if (child->ToElement())
            deepest = std::max(deepest, builtDepth(child, depth + 1));
    }
    return deepest;
}

std::string padded(std::string text)
{
    // NestingDepth gets no length, so the end has to show in the bytes themselves. A lead byte
    // such as 0xF0 claims four bytes; as the last byte of the text it would reach three past it,
    // and the four NULs cover that and still leave one to stop at.
    text.append(4, '\0');
    return text;
}

// Nesting as TinyXML sees it, where a careless count of tags goes wrong.
// Past an error, where TinyXML stops, the count may only grow.
TEST(CTiXmlParseGuardTest, NestingDepthIsWhatTinyXmlBuilds)
{
    // The utf8 flag decides what a lead byte takes with it. In UTF-8, 0xF0 swallows the three
    // bytes of <b>, so c is at level 2; read as single bytes, b counts and c is at level 3. In the
    // mismatched case the count drops to 1 at </a> and climbs through c and d to 3, while TinyXML
    // has stopped with a and b, hence 2.
    const struct {
        const char* name;
        std::string text;
        bool utf8;
        int depth;
        int built = -1; // when not depth
    } cases[] = {
        { "empty", "", true, 0 },
        { "one", "<a/>", true, 1 },
        { "siblings and children", "<a><b></b><c><d/></c></a>", true, 3 },
        { "end tag with space", "<a><b></b ><c/></a >", true, 2 },
        { "quoted self-close", "<a x='/>'><b/></a>", true, 2 },
        { "quoted end tag", "<a x=\"</a>\"><b><c/></b></a>", true, 3 },
        { "comment", "<!-- <a><b> --><c/>", true, 1 },
        { "cdata", "<a><![CDATA[<b><c>]]><d/></a>", true, 2 },
        { "unknown up to the first >", "<a><!DOCTYPE <b> ><c/></a>", true, 2 },
        { "declaration value holding >", "<?xml version='>' <a b='?><x><y/></x>", true, 2 },
        { "declaration inside an element", "<a><?xml version='x'?><b/></a>", true, 2 },
        { "entity", "<a>&#x3c;&lt;<b/></a>", true, 2 },
        { "byte order mark before a name",
            "<\xEF\xBB\xBF"
            "a><b/></a>",
            true, 2 },
        { "lead byte swallows a tag (UTF-8)", "<a>\xF0<b><c/></a>", true, 2 },
        { "lead byte swallows a tag (bytes)", "<a>\xF0<b><c/></b></a>", false, 3 },
        { "lead byte swallows a quote", "<a x='\xE2'><b/>'><c/></a>", true, 2 },
        { "text after the root", "<a/>text<b><c/></b>", true, 1 },
        { "mismatched end tag stops", "<a><b></a><c><d/></c>", true, 3, 2 },
        { "unterminated", "<a><b><c", true, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = padded(c.text);
        EXPECT_EQ(
            CTiXmlParseGuard::NestingDepth(text.c_str(), c.utf8, CTiXmlParseGuard::MaxNestingDepth), c.depth);

        TiXmlDocument document;
        CTiXmlParseGuard guard(false);
        // Parse is given the text without the padding, with its exact size, so the NULs added for
        // the count play no part here.
        guard.Parse(
            document, c.text.data(), c.text.size(), c.utf8 ? Encoding::Utf8 : Encoding::FromDeclaration);
        if (c.utf8) {
            EXPECT_EQ(builtDepth(&document), c.built < 0 ? c.depth : c.built);
        }
    }
}

// TinyXML's parser calls itself for each nested element, so a check after the parse would come too
// late. A refused document must be in error and have no root element, which shows that no tree was
// left behind. Breadth is not limited: 100000 siblings that reach only level 3 pass.
TEST(CTiXmlParseGuardTest, DeepDocumentsAreRefusedBeforeTheParse)
{
    // The limit is inclusive: this many nested elements pass and one more is refused. The message
    // expected below has 1024 written out, so it does not follow a change of this constant.
    const int limit = CTiXmlParseGuard::MaxNestingDepth;
    const struct {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        { "at the limit", repeat("<a>", limit) + repeat("</a>", limit), true },
        { "one deeper", repeat("<a>", limit + 1) + repeat("</a>", limit + 1), false },
        // Far deeper than TinyXML's stack lasts.
        { "unclosed", repeat("<a>", 200000), false },
        { "self-close in quotes", repeat("<a x='/>'>", 100000), false },
        { "end tag in quotes", repeat("<a x=\"</a>\">", 100000), false },
        { "hidden in a comment", "<r><!--" + repeat("<a>", 100000) + "--></r>", true },
        { "siblings", "<r>" + repeat("<a><b/></a>", 100000) + "</r>", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiXmlDocument document;
        CTiXmlParseGuard guard(false);
        EXPECT_EQ(guard.Parse(document, c.text.data(), c.text.size()), c.accepted);
        EXPECT_EQ(document.Error(), !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(document.RootElement(), nullptr);
            // Find returns -1 when the words are absent.
            EXPECT_NE(guard.ErrorText().Find(L"deeper than 1024 levels"), -1);
        } else {
            EXPECT_TRUE(guard.ErrorText().IsEmpty());
        }
    }

    // Every way in takes the same check.
    auto shared = boost::shared_ptr<TiXmlDocument>(new TiXmlDocument);
    // This call takes no length and answers with an HRESULT, so text that is too deep has to come
    // back as E_INVALIDARG.
    EXPECT_EQ(
        TiXmlHelper::InitializeTiXmlDocumentFromText(shared, repeat("<a>", 100000).c_str()), E_INVALIDARG);
}

// The bytes end right before a page that cannot be read, so a read past
// their end stops the test with a fault, in any build.
class GuardPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mprotect works on whole pages, so the size is asked for at run time instead of being
        // fixed at 4096.
        m_page = size_t(sysconf(_SC_PAGESIZE));
        void* memory = mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure as MAP_FAILED, not null. A failed ASSERT in SetUp skips the test
        // body but still runs TearDown, so m_memory is set only after this check and before
        // mprotect: TearDown then unmaps exactly what was mapped.
        ASSERT_NE(memory, MAP_FAILED);
        m_memory = static_cast<char*>(memory);
        ASSERT_EQ(mprotect(m_memory + m_page, m_page, PROT_NONE), 0);
    }
    void TearDown() override
    {
        if (m_memory)
            munmap(m_memory, 2 * m_page);
    }
    // The bytes placed to end at the page's end.
    const char* place(const std::string& bytes)
    {
        // With a 4096-byte page, four bytes start at offset 4092 and offset 4096 is the first that
        // faults. The bytes must fit in one page. Each call writes over the end of the same page,
        // so an earlier pointer is good only until the next call.
        char* start = m_memory + m_page - bytes.size();
        std::copy(bytes.begin(), bytes.end(), start);
        return start;
    }

    size_t m_page = 0;
    char* m_memory = nullptr;
};

TEST_F(GuardPageTest, TextEndingInsideACharacterIsNeverReadPast)
{
    // Each input stops where a scanner expects more: after a lead byte that promises two to four
    // bytes, within an entity, or in an open CDATA section or comment. 0xF4 0x8F, for example, is
    // half of a four-byte character.
    const struct {
        const char* bytes;
        bool parses; // an unclosed comment is taken as it stands
    } cases[] = {
        { "<a x=\"<\xF0", false },
        { "<a x='\xC3", false },
        { "<a>\xE2", false },
        { "<a>\xF4\x8F", false },
        { "<a>&#x", false },
        { "<\xF0", false },
        { "\xEF", false },
        { "<a><![CDATA[\xF0", false },
        { "<!--\xF0", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        // The length comes from the terminating NUL of the literal, so a case with a NUL inside it
        // would be cut short here.
        const std::string bytes(c.bytes);
        TiXmlDocument document;
        CTiXmlParseGuard guard(true);
        // No NUL follows the bytes here; the size is the only sign of their end.
        EXPECT_EQ(guard.Parse(document, place(bytes), bytes.size()), c.parses);
        EXPECT_EQ(guard.ErrorText().IsEmpty(), c.parses);

        // The text form: its terminating NUL is the page's last byte.
        auto shared = boost::shared_ptr<TiXmlDocument>(new TiXmlDocument);
        // Adding '\0' to a std::string counts it in size(), so place() copies it too and the text
        // starts one byte earlier than before.
        EXPECT_EQ(TiXmlHelper::InitializeTiXmlDocumentFromText(shared, place(bytes + '\0')),
            c.parses ? S_OK : E_INVALIDARG);
    }
}

class LoadFileTest : public ::testing::Test {
protected:
    COrvanFilePath write(const char* name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. The file is closed when the QFile goes out of scope, so its
        // bytes are written out before the caller loads it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return COrvanFilePath(CAtlString(path));
    }
    // Removed with its files when the fixture is destroyed; each test gets a fixture of its own.
    QTemporaryDir m_dir;
};

TEST_F(LoadFileTest, LineEndsBecomeNewlines)
{
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    ASSERT_TRUE(guard.LoadFile(document, write("a.xml", "<a>x\r\ny\rz\n</a>")));
    // \r\n gives one newline, not two, and a lone \r gives one as well. TinyXML turns newlines
    // into spaces when it condenses white space, so this value also needs that to be off.
    EXPECT_STREQ(document.RootElement()->GetText(), "x\ny\nz\n");
}

TEST_F(LoadFileTest, UnreadableOrDeepFilesAreErrors)
{
    const struct {
        const char* name;
        QByteArray bytes; // empty: no such file
    } cases[] = {
        { "missing.xml", QByteArray() },
        { "deep.xml", QByteArray(repeat("<a>", 100000).c_str()) },
        { "cut.xml", QByteArray("<a x=\"<\xF0") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The missing file must not go through write(), which would create it even with no bytes.
        const COrvanFilePath path = c.bytes.isEmpty()
            ? COrvanFilePath(CAtlString(m_dir.filePath(QString::fromLatin1(c.name))))
            : write(c.name, c.bytes);
        TiXmlDocument document;
        CTiXmlParseGuard guard(true);
        EXPECT_FALSE(guard.LoadFile(document, path));
        EXPECT_TRUE(document.Error());
        EXPECT_FALSE(guard.ErrorText().IsEmpty());
    }
}

// A document that names another encoding is decoded from it: its values
// come out as UTF-8, whole. UTF-8 bytes under another name read as UTF-8,
// and an encoding that cannot be decoded refuses the document.
TEST(CTiXmlParseGuardTest, EncodingFromTheDeclaration)
{
    // In Latin-1 0xE9 is U+00E9, which is C3 A9 in UTF-8; 0x80 is the euro sign only in
    // Windows-1252. A numeric entity names the character itself, so &#233; gives C3 A9 under each
    // declared name. Some literals are split because a hex escape takes all hex digits that
    // follow: \xFC and "ber" in one literal would read b and e as part of the number.
    const struct {
        const char* name;
        std::string text;
        const char* value; // null: refused
    } cases[] = {
        { "Latin-1",
            "<?xml version='1.0' encoding='ISO-8859-1'?><a v='caf\xE9 \xFC"
            "ber'/>",
            "caf\xC3\xA9 \xC3\xBC"
            "ber" },
        { "Latin-1, double quotes, upper case", "<?XML VERSION=\"1.0\" ENCODING=\"LATIN1\"?><a v=\"\xE9\"/>",
            "\xC3\xA9" },
        { "Windows-1252", "<?xml version='1.0' encoding='windows-1252'?><a v='\x80 5'/>", "\xE2\x82\xAC 5" },
        { "Latin-1 text and entity", "<?xml version='1.0' encoding='iso-8859-1'?><a v='&#233;\xE9'>\xE0</a>",
            "\xC3\xA9\xC3\xA9" },
        { "UTF-8 mislabelled", "<?xml version='1.0' encoding='ISO-8859-1'?><a v='caf\xC3\xA9'/>",
            "caf\xC3\xA9" },
        { "entity under another name", "<?xml version='1.0' encoding='ISO-8859-1'?><a v='&#x1D49C;'/>",
            "\xF0\x9D\x92\x9C" },
        { "unknown, ASCII only", "<?xml version='1.0' encoding='x-none-such'?><a v='plain'/>", "plain" },
        { "unknown with other bytes", "<?xml version='1.0' encoding='x-none-such'?><a v='caf\xE9'/>",
            nullptr },
        { "a name no decoder takes", "<?xml version='1.0' encoding='ISO 8859-1;rm -rf'?><a v='caf\xE9'/>",
            nullptr },
        { "declared UTF-8", "<?xml version='1.0' encoding='utf-8'?><a v='&#233;'/>", "\xC3\xA9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiXmlDocument document;
        CTiXmlParseGuard guard(true);
        const bool parsed = guard.Parse(document, c.text.data(), c.text.size(), Encoding::FromDeclaration);
        EXPECT_EQ(parsed, c.value != nullptr) << QString(guard.ErrorText()).toStdString();
        if (!c.value) {
            EXPECT_TRUE(document.Error());
            EXPECT_TRUE(QString(guard.ErrorText()).contains(QStringLiteral("declares the encoding")))
                << QString(guard.ErrorText()).toStdString();
            continue;
        }
        ASSERT_NE(document.RootElement(), nullptr);
        EXPECT_STREQ(document.RootElement()->Attribute("v"), c.value);
    }

    // The element's text, decoded too.
    TiXmlDocument text;
    CTiXmlParseGuard guard(true);
    const std::string latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE0 la carte</a>";
    ASSERT_TRUE(guard.Parse(text, latin1.data(), latin1.size(), Encoding::FromDeclaration));
    EXPECT_STREQ(text.RootElement()->GetText(), "\xC3\xA0 la carte");

    // Read as UTF-8 whatever it says: 0xE9 starts a three-byte character
    // that takes the quote.
    TiXmlDocument utf8;
    const std::string named = "<?xml version='1.0' encoding='ISO-8859-1'?><a v='caf\xE9'/>";
    // The guard has just parsed another document with success, so this also shows that an earlier
    // result does not carry over.
    EXPECT_FALSE(guard.Parse(utf8, named.data(), named.size(), Encoding::Utf8));
}

} // namespace
