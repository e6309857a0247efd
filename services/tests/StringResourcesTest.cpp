#include "StringResources.h"

#include "CLanguageTools.h"
#include "CResourceManagerFactory.h"
#include "CResourceManagerLinux.h"
#include "StringsTestFiles.h"

#include <QDate>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>

using namespace std::string_literals;

using namespace stringsfiles;

namespace {

using Table = std::map<std::wstring, std::wstring>;

// Reaches the loader directly and shows what it stored.
class InspectableManager : public CResourceManagerLinux {
public:
    using CResourceManagerLinux::_LoadResources;

    Table translations() const { return dump(m_translations); }
    Table reverseTranslations() const { return dump(m_reverseTranslations); }

private:
    static Table dump(const CAtlMap<CAtlString, CAtlString>& map)
    {
        Table table;
        POSITION pos = map.GetStartPosition();
        while (pos) {
            const CAtlMap<CAtlString, CAtlString>::CPair* pair = map.GetNext(pos);
            table[pair->m_key.GetString()] = pair->m_value.GetString();
        }
        return table;
    }
};

class StringResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = COrvanDirectoryPath(CAtlString(m_dir.path()));
    }

    // Writes bytes as "<product>.strings" in the folder and loads it.
    HRESULT load(InspectableManager& manager, const QByteArray& bytes, bool keepExisting = false,
        const QString& product = QStringLiteral("Test"))
    {
        EXPECT_TRUE(writeFile(m_dir.path() + QLatin1Char('/') + product + QStringLiteral(".strings"), bytes));
        return manager._LoadResources(m_folder, CAtlString(product), keepExisting);
    }

    Table loadTable(const QByteArray& bytes)
    {
        InspectableManager manager;
        EXPECT_EQ(S_OK, load(manager, bytes));
        return manager.translations();
    }

    QTemporaryDir m_dir;
    COrvanDirectoryPath m_folder;
};

TEST_F(StringResourcesTest, ByteOrdersAndMarks)
{
    const QString text = QStringLiteral("\"a\" = \"b\";\r\n\"c\" = \"d\u00e9\";\r\n");
    const Table expected = { { L"a", L"b" }, { L"c", L"d\u00e9" } };

    EXPECT_EQ(expected, loadTable(encode(text, ByteOrder::LittleEndian)));
    EXPECT_EQ(expected, loadTable(encode(text, ByteOrder::BigEndian)));
    // A trailing odd byte of a little-endian file is ignored.
    EXPECT_EQ(expected, loadTable(encode(text, ByteOrder::LittleEndian) + 'x'));
    // Without a mark the first character is lost: here only a filler.
    EXPECT_EQ(expected, loadTable(encode(QStringLiteral("x") + text, ByteOrder::LittleEndian, false)));
    // An odd-sized big-endian file is not swapped, so none of its pairs survive.
    const Table odd = loadTable(encode(text, ByteOrder::BigEndian) + 'x');
    EXPECT_EQ(0u, odd.count(L"a"));
    EXPECT_EQ(0u, odd.count(L"c"));
}

struct GrammarCase {
    const char* name;
    std::wstring text;
    Table expected;
};

TEST_F(StringResourcesTest, Grammar)
{
    const GrammarCase cases[] = {
        { "quoted lines", L"\"a\" = \"b\";\n\"c\" = \"d\";\n"s, { { L"a", L"b" }, { L"c", L"d" } } },
        { "bare words", L"a b c d"s, { { L"a", L"b" }, { L"c", L"d" } } },
        { "delimiter runs and NUL", L"a;;==\t\t b\0c\r\r\nd"s, { { L"a", L"b" }, { L"c", L"d" } } },
        { "escaped quote and \\u0022", L"\"x\\\"y\" = \"p\\u0022q\";"s, { { L"x\"y", L"p\"q" } } },
        { "other escapes", L"\"k\" = \"1\\n2\\t3\\\\4\\r5\\x\";"s, { { L"k", L"1\n2\t3\\4\r5x" } } },
        { "hex escape with a non-digit", L"\"k\" = \"a\\u00G1b\";"s,
            { { L"k",
                L"a\x0001"
                L"b" } } },
        { "empty quoted text shifts the pairing", L"\"first\" = \"\";\n\"next\" = \"x\";\n"s,
            { { L"first", L"next" }, { L"x", L"" } } },
        { "delimiters inside quotes", L"\"a b=c;\" = \"d\te\";"s, { { L"a b=c;", L"d\te" } } },
        { "quotes switch inside a token", L"ab\"c d\"e = f"s, { { L"abc de", L"f" } } },
        { "comments", L"\"a\" /* note \"x\" */ = \"b\"; // \"c\" = \"z\"\n\"c\" = \"d // kept /* too */\";"s,
            { { L"a", L"b" }, { L"c", L"d // kept /* too */" } } },
        { "comments join bare tokens", L"ab/* gap */cd = e//x\nf g = h"s,
            { { L"abcd", L"ef" }, { L"g", L"h" } } },
        { "lone slashes", L"a/b = c/"s, { { L"a/b", L"c/" } } },
        { "entities in keys only", L"\"&quot;q&quot; &lt;t&gt;\" = \"&lt;v&gt;\";"s,
            { { L"\"q\" <t>", L"&lt;v&gt;" } } },
        { "key at the very end is dropped", L"a = b c"s, { { L"a", L"b" } } },
        { "key followed by delimiters only", L"a = b c ;\n  "s, { { L"a", L"b" }, { L"c", L"" } } },
        { "key followed by a comment only", L"a = b c /* end"s, { { L"a", L"b" }, { L"c", L"" } } },
        { "later text wins", L"a = 1 a = 2"s, { { L"a", L"2" } } },
        { "empty key is skipped", L"\"\\u0000x\" = \"v\"; k = w"s, { { L"k", L"w" } } },
        { "unterminated quote", L"a = \"b c"s, { { L"a", L"b c" } } },
        { "escape at the end", L"a = \"b\\"s, { { L"a", L"b" } } },
        { "short hex escape at the end", L"a = \"b\\u4"s, { { L"a", L"b\x4000" } } },
        { "mark only", L""s, {} },
    };
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, loadTable(encode(QString::fromStdWString(c.text))));
    }
}

TEST_F(StringResourcesTest, TokenLengthLimit)
{
    const QString longKey(12000, QLatin1Char('k'));
    const Table table
        = loadTable(encode(QLatin1Char('"') + longKey + QStringLiteral("\" = \"v\"; next = w")));
    const std::wstring kept(CResourceManagerLinux::kTokenSize - 1, L'k');
    EXPECT_EQ((Table { { kept, L"v" }, { L"next", L"w" } }), table);
}

TEST_F(StringResourcesTest, MissingOrEmptyFileKeepsTables)
{
    InspectableManager manager;
    ASSERT_EQ(S_OK, load(manager, encode(QStringLiteral("a = b"))));
    const Table before = manager.translations();

    EXPECT_EQ(E_INVALIDARG, manager._LoadResources(m_folder, CAtlString(L"Absent"), true));
    EXPECT_EQ(E_INVALIDARG, load(manager, QByteArray(), true, QStringLiteral("Empty")));
    EXPECT_EQ(E_INVALIDARG, manager._LoadResources(COrvanDirectoryPath(), CAtlString(L"Test"), true));
    EXPECT_EQ(before, manager.translations());

    // Without keepExisting the tables are emptied first.
    EXPECT_EQ(E_INVALIDARG, manager._LoadResources(m_folder, CAtlString(L"Absent"), false));
    EXPECT_TRUE(manager.translations().empty());
}

TEST_F(StringResourcesTest, Lookups)
{
    InspectableManager manager;
    ASSERT_EQ(S_OK,
        load(manager,
            encode(QStringLiteral("\"Open\" = \"\u00d6ffnen\"; \"Say &quot;hi&quot;\" = \"Sag hallo\";"
                                  "\"5 > 3\" = \"f\u00fcnf\"; \"Blank\" = \"\"\n"))));
    IOrvanResourceManager& resources = manager;

    EXPECT_EQ(CAtlString(L"\u00d6ffnen"), resources.GetTranslatedString(CAtlString(L"Open"), nullptr));
    EXPECT_EQ(CAtlString(L"\u00d6ffnen"), resources.GetTranslatedString("Open", "ctx"));
    // Stored decoded; found with either form of the key.
    EXPECT_EQ(CAtlString(L"Sag hallo"), resources.GetTranslatedString(CAtlString(L"Say \"hi\""), nullptr));
    EXPECT_EQ(CAtlString(L"f\u00fcnf"), resources.GetTranslatedString("5 &gt; 3", nullptr));
    // No translation, or an empty one: the key itself.
    EXPECT_EQ(CAtlString(L"Close \u00e9"), resources.GetTranslatedString("Close \xc3\xa9", nullptr));
    EXPECT_EQ(CAtlString(L"Blank"), resources.GetTranslatedString("Blank", nullptr));

    EXPECT_EQ(CAtlString(L"Open"), resources.GetUnTranslatedString(CAtlString(L"\u00d6ffnen")));
    EXPECT_EQ(CAtlString(L"Unknown"), resources.GetUnTranslatedString(CAtlString(L"Unknown")));
    EXPECT_EQ((Table { { L"\u00d6ffnen", L"Open" }, { L"Sag hallo", L"Say \"hi\"" },
                  { L"f\u00fcnf", L"5 > 3" }, { L"", L"Blank" } }),
        manager.reverseTranslations());
}

// A character outside the BMP is two UTF-16 units in the file, written as
// they are or as two \u escapes: either way one character of the key and
// the text, so a lookup by the character finds it.
TEST_F(StringResourcesTest, CharactersOutsideTheBmpAreOneCharacter)
{
    const QString script = QString::fromUcs4(U"\U0001D49C"); // MATHEMATICAL SCRIPT CAPITAL A
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const QString text = QLatin1Char('"') + script + QStringLiteral("\" = \"") + smile
        + QStringLiteral(" \\uD83D\\uDE00\";\n") + QStringLiteral("\"e\\uD835\\uDC9C\" = \"x\";\n");
    const Table expected = { { L"\U0001D49C", L"\U0001F600 \U0001F600" }, { L"e\U0001D49C", L"x" } };
    for (ByteOrder order : { ByteOrder::LittleEndian, ByteOrder::BigEndian }) {
        InspectableManager manager;
        ASSERT_EQ(S_OK, load(manager, encode(text, order)));
        EXPECT_EQ(expected, manager.translations());
        IOrvanResourceManager& resources = manager;
        EXPECT_EQ(
            CAtlString(L"\U0001F600 \U0001F600"), resources.GetTranslatedString("\xF0\x9D\x92\x9C", nullptr));
        EXPECT_EQ(
            CAtlString(L"\U0001D49C"), resources.GetUnTranslatedString(CAtlString(L"\U0001F600 \U0001F600")));
    }

    // Units that pair with nothing stay as they are, one character each.
    const Table lone = loadTable(encode(QStringLiteral("a = \"\\uD835x\" b = \"\\uDC9C\\uD835\"")));
    EXPECT_EQ((Table { { L"a", std::wstring { wchar_t(0xD835), L'x' } },
                  { L"b", std::wstring { wchar_t(0xDC9C), wchar_t(0xD835) } } }),
        lone);
    // A pair at the token limit still counts one character.
    const QString longKey = QString(CResourceManagerLinux::kTokenSize - 2, QLatin1Char('k')) + script;
    const Table atLimit = loadTable(encode(QLatin1Char('"') + longKey + QStringLiteral("\" = v")));
    EXPECT_EQ(1u, atLimit.count(std::wstring(CResourceManagerLinux::kTokenSize - 2, L'k') + L"\U0001D49C"));
}

TEST_F(StringResourcesTest, StandardStringAndHelpers)
{
    InspectableManager manager;
    wchar_t buffer[] = L"&lt;a&gt; &quot;b&quot; &amp;";
    EXPECT_TRUE(manager.StandardString(buffer));
    EXPECT_STREQ(L"<a> \"b\" &amp;", buffer);
    wchar_t plain[] = L"plain";
    EXPECT_FALSE(manager.StandardString(plain));
    EXPECT_STREQ(L"plain", plain);
    // "&quot;" goes first, so "&amp;quot;" is not a quote.
    CAtlString text(L"&&quot;lt;");
    EXPECT_TRUE(manager.StandardString(text));
    EXPECT_EQ(CAtlString(L"&\"lt;"), text);

    EXPECT_EQ(CAtlString(QLocale().toString(QDate(2011, 3, 5), QLocale::LongFormat)),
        manager.GetTranslatedDate("2011-3-5"));
    EXPECT_TRUE(manager.GetTranslatedDate("5 March").IsEmpty());

    const struct {
        const wchar_t* comment;
        bool valid;
    } comments[] = {
        { L"", true },
        { L"Scrivlet  Tandrel", true },
        { L"Voxtal", true },
        { L"Scrivlet Other", false },
        { L"scrivlet", false },
    };
    for (const auto& c : comments) {
        SCOPED_TRACE(QString::fromWCharArray(c.comment).toStdString());
        EXPECT_EQ(c.valid, manager.isCommentValid(CAtlString(c.comment)));
    }
}

TEST(GetStringTest, ReadsLines)
{
    wchar_t text[] = L"ab\r\ncd\n\nlong line\ntail";
    const unsigned int length = static_cast<unsigned int>(wcslen(text));
    wchar_t line[5];
    const struct {
        unsigned int position;
        const wchar_t* line;
        unsigned int next;
    } cases[] = {
        { 0, L"ab", 4 },
        { 4, L"cd", 7 },
        { 7, L"", 8 },
        // Four characters fit; later ones overwrite the last place.
        { 8, L"lone", 18 },
        { 18, L"tail", 0xFFFFFFFF },
        { length, L"", 0xFFFFFFFF },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(c.next, GetString(text, c.position, length, line, 5));
        EXPECT_STREQ(c.line, line);
    }
}

// The language switches of the factory, with a language list in the folder.
class ResourceManagerFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(writeLanguageList(m_dir.path()));
        CLanguageTools::OverrideLanguagesXMLPath(CAtlString(m_dir.path()));
        CResourceManagerFactory::FreeResourceManager();
        CResourceManagerFactory::m_GlobalLanguageID = 0;
        m_folder = COrvanDirectoryPath(CAtlString(m_dir.path()));
    }
    void TearDown() override
    {
        CResourceManagerFactory::FreeResourceManager();
        CResourceManagerFactory::m_GlobalLanguageID = 0;
        CLanguageTools::ResetOverrideLanguagesXMLPath();
    }

    void writeStrings(const char* locale, const char* product, const QString& text)
    {
        ASSERT_TRUE(
            writeFile(QStringLiteral("%1/%2/%3.strings").arg(m_dir.path(), locale, product), encode(text)));
    }
    static CAtlString tr(const char* key)
    {
        return CResourceManagerFactory::GetResourceManager()->GetTranslatedString(key, nullptr);
    }

    QTemporaryDir m_dir;
    COrvanDirectoryPath m_folder;
};

TEST_F(ResourceManagerFactoryTest, ProductsAddUpLanguagesReplace)
{
    writeStrings("de_DE", "First", QStringLiteral("Yes = Ja"));
    writeStrings("de_DE", "Second", QStringLiteral("No = Nein"));
    writeStrings("fr_FR", "First", QStringLiteral("Yes = Oui"));

    EXPECT_EQ(CAtlString(L"Yes"), tr("Yes"));
    EXPECT_TRUE(CResourceManagerFactory::Initialize(0x0407, m_folder, CAtlString(L"First")));
    EXPECT_TRUE(CResourceManagerFactory::Initialize(0x0407, m_folder, CAtlString(L"Second")));
    EXPECT_EQ(CAtlString(L"Ja"), tr("Yes"));
    EXPECT_EQ(CAtlString(L"Nein"), tr("No"));
    EXPECT_EQ(CAtlString(L"Second"), CResourceManagerFactory::m_csProductName);

    // The folder exists but the product has no file: still true, nothing added.
    EXPECT_TRUE(CResourceManagerFactory::Initialize(0x0407, m_folder, CAtlString(L"Third")));
    EXPECT_EQ(CAtlString(L"Ja"), tr("Yes"));

    EXPECT_TRUE(CResourceManagerFactory::Initialize(0x040C, m_folder, CAtlString(L"First")));
    EXPECT_EQ(CAtlString(L"Oui"), tr("Yes"));
    EXPECT_EQ(CAtlString(L"No"), tr("No"));

    // No folder for the language: false, and English from then on.
    EXPECT_FALSE(CResourceManagerFactory::Initialize(0x0809, m_folder, CAtlString(L"First")));
    EXPECT_EQ(CAtlString(L"Yes"), tr("Yes"));
    EXPECT_EQ(0x0809u, CResourceManagerFactory::m_GlobalLanguageID);
}

TEST_F(ResourceManagerFactoryTest, UnsafeLocaleCodeIsNotAPath)
{
    // The language list maps 0x0413 to "../outside"; a file there is never read.
    ASSERT_TRUE(writeFile(
        m_dir.path() + QStringLiteral("/outside/First.strings"), encode(QStringLiteral("Yes = Ja"))));
    const COrvanDirectoryPath inner(CAtlString(m_dir.path() + QStringLiteral("/inner")));
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/inner")));
    EXPECT_FALSE(CResourceManagerFactory::Initialize(0x0413, inner, CAtlString(L"First")));
    EXPECT_EQ(CAtlString(L"Yes"), tr("Yes"));
    // Nor may an empty folder make the product a relative path.
    CResourceManagerLinux manager;
    EXPECT_FALSE(manager.Initialize(0x0407, COrvanDirectoryPath(), CAtlString(L"First")));
    EXPECT_EQ(0x0407u, manager.getLanguage());
}

// Truncated, malformed and random files: the loader must stay inside the
// buffer and keep every stored key non-empty and within the token limit.
TEST_F(StringResourcesTest, MalformedFilesNeverCrash)
{
    const QString valid = QStringLiteral(
        "/* head */ \"k\\\"1\" = \"v\\u00e9\\n\"; // line\nbare = \"t\\\\x\" \"&quot;e\" = \"\" next\n");
    std::vector<QByteArray> inputs;
    for (ByteOrder order : { ByteOrder::LittleEndian, ByteOrder::BigEndian }) {
        const QByteArray whole = encode(valid, order);
        for (int size = 0; size <= whole.size(); ++size)
            inputs.push_back(whole.left(size));
    }
    const QByteArray fixed[] = {
        QByteArray(1, '\xFE'),
        QByteArray("\xFE\xFF", 2),
        QByteArray("\xFF\xFE", 2),
        QByteArray("\xFE\xFF\x00", 3),
        encode(QStringLiteral("\"\\u")),
        encode(QStringLiteral("\"\\")),
        encode(QStringLiteral("/*")),
        encode(QStringLiteral("/*/")),
        encode(QStringLiteral("//")),
        encode(QStringLiteral("\"")),
        encode(QString(20000, QLatin1Char('"'))),
        encode(QString(30000, QLatin1Char('x')))
            + encode(QStringLiteral(" = y"), ByteOrder::LittleEndian, false),
        encode(QStringLiteral("a = \"") + QString(25000, QLatin1Char('b'))),
    };
    inputs.insert(inputs.end(), std::begin(fixed), std::end(fixed));

    // Random units drawn mostly from the characters the grammar cares about.
    std::mt19937 random(20110305);
    const QString alphabet = QStringLiteral("\"\\/*=; \t\r\nuU0aF&quot;lt\u00e9");
    for (int i = 0; i < 400; ++i) {
        QString text;
        const int length = static_cast<int>(random() % 80);
        for (int j = 0; j < length; ++j)
            text += random() % 8 == 0 ? QChar(static_cast<ushort>(random()))
                                      : alphabet.at(random() % alphabet.size());
        QByteArray bytes
            = encode(text, random() % 2 ? ByteOrder::BigEndian : ByteOrder::LittleEndian, random() % 4);
        if (random() % 3 == 0)
            bytes.chop(1);
        inputs.push_back(bytes);
    }

    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        InspectableManager manager;
        const HRESULT result = load(manager, inputs[i]);
        EXPECT_EQ(inputs[i].isEmpty() ? E_INVALIDARG : S_OK, result);
        for (const auto& pair : manager.translations()) {
            EXPECT_FALSE(pair.first.empty());
            EXPECT_LT(pair.first.size(), CResourceManagerLinux::kTokenSize);
            EXPECT_LT(pair.second.size(), CResourceManagerLinux::kTokenSize);
        }
    }
}

} // namespace
