/*
 * Checks how language entries are normalised, read from XML, merged into a list sorted by code,
 * and saved to and loaded from a file of known codes. The first tests work on single Language
 * values, and the later ones go through files that the fixture writes to a scratch folder. Each of
 * those starts with an empty m_list. That matters because an empty list answers unknown codes with
 * stubs, while a filled one rejects them, so the order of Read and the look-ups changes the
 * results.
 */
#include "LanguageList.h"

#include "COrvanFilePath.h"
#include "LanguageTestSupport.h"

#include <tinyxml.h>

using LanguageXml::Language;
using LanguageXml::LanguageList;

namespace {

COrvanFilePath filePath(const QString& path)
{
    return COrvanFilePath(CAtlString(path));
}

// Keeps the order and any duplicates, so comparing the result also checks sorting and repeated
// entries.
QStringList codesOf(const std::vector<Language>& languages)
{
    QStringList codes;
    for (const Language& language : languages)
        codes << language.Code;
    return codes;
}

// A code that splits into exactly two pieces gets a lower-case first piece, an upper-case second
// piece and "_" between them; either piece may be empty. Codes with one or three pieces stay as
// they are. "en_US-x" splits at "-" into "en_US" and "x", which gives "en_us_X".
TEST(LanguageTest, NormalizeCode)
{
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        { "EN-us", "en_US" },
        { "fr_ca", "fr_CA" },
        { "en", "en" },
        { "-US", "_US" },
        { "en-", "en_" },
        { "en_US-x", "en_us_X" }, // "-" wins as separator
        { "a_b_c", "a_b_c" },
        { "zh-Hant-TW", "zh-Hant-TW" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Language::NormalizeCode(QString::fromLatin1(c.code)), QString::fromLatin1(c.expected));
    }
}

TEST(LanguageTest, ValidityAndStubs)
{
    const Language empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.IsStub());

    // A stub has nothing but a code, which also serves as both names. It counts as valid with ID
    // 0, whereas an entry read from XML with ID 0 does not.
    const Language stub = Language::CreateStubLanguage(QStringLiteral("EN-us"));
    EXPECT_TRUE(stub.IsValid());
    EXPECT_TRUE(stub.IsStub());
    EXPECT_EQ(stub.Code, QStringLiteral("EN-us")); // not normalised
    EXPECT_EQ(stub.EnglishName, stub.Code);
    EXPECT_EQ(stub.NativeName, stub.Code);
    EXPECT_EQ(stub.ID, 0);

    // Code alone decides order and equality, case-sensitively.
    Language a = Language::CreateStubLanguage(QStringLiteral("de_DE"));
    // This one has an ID and no names, unlike the stub, and the two still compare equal by code.
    Language b;
    b.Code = QStringLiteral("de_DE");
    b.ID = 0x407;
    EXPECT_TRUE(a == b);
    b.Code = QStringLiteral("DE_DE");
    EXPECT_FALSE(a == b);
    // Upper-case letters sort before lower-case ones, so "DE_DE" comes before "de_DE".
    EXPECT_TRUE(b < a);
}

TEST(LanguageTest, ReadXmlElementAttributes)
{
    // IDs are hexadecimal with or without the leading zero: 409 is 4 * 256 + 9 = 1033. Text that
    // is no number gives 0, which makes the entry invalid. Of the values tried for RightToLeft,
    // only "1" turns it on.
    const struct {
        const char* xml;
        bool valid;
        const char* code;
        int id;
        bool rightToLeft;
    } cases[] = {
        { "<L Code='he-il' ID='040D' RightToLeft='1'/>", true, "he_IL", 0x040D, true },
        { "<L Code='en_US' ID='409' RightToLeft='true'/>", true, "en_US", 1033, false },
        { "<L Code='en_US' ID='0409' RightToLeft='yes'/>", true, "en_US", 1033, false },
        { "<L Code='en_US' ID='zz'/>", false, "en_US", 0, false },
        { "<L Code='en_US'/>", false, "en_US", 0, false },
        { "<L ID='0409'/>", false, "", 1033, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        TiXmlDocument document;
        document.Parse(c.xml);
        Language language;
        // The fields are compared after a failed read too, because the attributes that could be
        // read are still stored.
        EXPECT_EQ(language.ReadXmlElement(document.RootElement()), c.valid);
        EXPECT_EQ(language.Code, QString::fromLatin1(c.code));
        EXPECT_EQ(language.ID, c.id);
        EXPECT_EQ(language.RightToLeft, c.rightToLeft);
    }

    TiXmlDocument document;
    document.Parse("<L Code='ja_JP' ID='0411' FileName='ja.xml' EnglishName='Japanese' "
                   "NativeName='\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e' SupportPage='http://x/ja'/>");
    Language language;
    ASSERT_TRUE(language.ReadXmlElement(document.RootElement()));
    EXPECT_EQ(language.FileName, QStringLiteral("ja.xml"));
    EXPECT_EQ(language.EnglishName, QStringLiteral("Japanese"));
    EXPECT_EQ(language.NativeName, QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"));
    EXPECT_EQ(language.SupportPage, QStringLiteral("http://x/ja"));

    // A null element is refused and leaves the values of the earlier read in place.
    EXPECT_FALSE(language.ReadXmlElement(nullptr));
    EXPECT_EQ(language.Code, QStringLiteral("ja_JP"));
}

// Gives every test an empty list and a scratch folder of its own, which is also the current
// folder.
class LanguageListTest : public langtest::ScratchFolderTest {
protected:
    // Replaces any file of that name and creates missing folders, so a test can reuse one name for
    // several contents. The path it returns can go straight into Read.
    COrvanFilePath write(const QString& name, const QByteArray& xml)
    {
        langtest::writeFile(path(name), xml);
        return filePath(path(name));
    }

    LanguageList m_list;
};

TEST_F(LanguageListTest, ReadKeepsFirstOfDuplicatesAndSortsByCode)
{
    // Neither the root's name nor the names of its children matter to Read. "EN_us" normalises to
    // "en_US" and so duplicates the entry before it. The native name is split into two literals
    // because a hex escape takes in every hex digit that follows, and the "a" of "ais" would
    // become part of it.
    const COrvanFilePath file = write(QStringLiteral("languages.xml"),
        "<?xml version='1.0' encoding='ISO-8859-1'?>\n"
        "<Whatever>\n"
        " <Language Code='fr-fr' ID='040C' EnglishName='French' NativeName='Fran\xc3\xa7"
        "ais'/>\n"
        " <Other Code='en_US' ID='0409' EnglishName='First'>text</Other>\n"
        " <Language Code='EN_us' ID='1009' EnglishName='Second'/>\n"
        "</Whatever>\n");
    ASSERT_TRUE(m_list.Read(file));

    EXPECT_EQ(codesOf(m_list.GetAllLanguages()), (QStringList { "en_US", "fr_FR" }));
    // The code asked for is normalised like those in the file, so "en_us" finds "en_US".
    const Language english = m_list.GetLanguage(QStringLiteral("en_us"), false);
    EXPECT_EQ(english.EnglishName, QStringLiteral("First"));
    EXPECT_EQ(english.ID, 0x0409);
    // Read as UTF-8 whatever the declaration says.
    EXPECT_EQ(m_list.GetLanguage(QStringLiteral("FR-FR"), false).NativeName,
        QString::fromUtf8("Fran\xc3\xa7"
                          "ais"));

    // A second file adds to the list; existing codes stay.
    const COrvanFilePath more = write(QStringLiteral("more.xml"),
        "<L><Language Code='de_DE' ID='0407'/><Language Code='en_US' ID='0809' EnglishName='Third'/></L>");
    ASSERT_TRUE(m_list.Read(more));
    EXPECT_EQ(codesOf(m_list.GetAllLanguages()), (QStringList { "de_DE", "en_US", "fr_FR" }));
    EXPECT_EQ(m_list.GetLanguage(QStringLiteral("en_US"), true).EnglishName, QStringLiteral("First"));
}

// An entry without a usable code or ID makes Read fail and clears everything, including entries
// from earlier files and the valid ones before it. A file that cannot be parsed leaves the list
// alone, as the next test shows.
TEST_F(LanguageListTest, OneInvalidEntryEmptiesTheWholeList)
{
    ASSERT_TRUE(m_list.Read(write(QStringLiteral("good.xml"), "<L><Language Code='it_IT' ID='0410'/></L>")));

    const struct {
        const char* name;
        const char* xml;
    } cases[] = {
        { "third lacks ID",
            "<L><a Code='en_US' ID='0409'/><a Code='de_DE' ID='0407'/><a Code='fr_FR'/></L>" },
        { "ID zz", "<L><a Code='en_US' ID='0409'/><a Code='de_DE' ID='zz'/></L>" },
        { "empty code", "<L><a Code='' ID='0409'/></L>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each failing case empties the list, so it has to be filled again or the check for
        // emptiness would prove nothing.
        ASSERT_TRUE(
            m_list.Read(write(QStringLiteral("good.xml"), "<L><Language Code='it_IT' ID='0410'/></L>")));
        EXPECT_FALSE(m_list.Read(write(QStringLiteral("bad.xml"), c.xml)));
        EXPECT_TRUE(m_list.GetAllLanguages().empty());
    }
}

TEST_F(LanguageListTest, MissingOrMalformedFileLeavesListUnchanged)
{
    ASSERT_TRUE(m_list.Read(write(QStringLiteral("good.xml"), "<L><Language Code='it_IT' ID='0410'/></L>")));

    const struct {
        const char* name;
        const char* xml; // null: no file
    } cases[] = {
        { "missing", nullptr },
        { "not XML", "<L><Language Code='en_US' ID='0409'>" },
        { "no root", "<?xml version='1.0'?>" },
        { "empty", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("case.xml");
        // Removes the file of the previous case, so that a row without XML really finds none.
        QFile::remove(path(name));
        if (c.xml)
            write(name, c.xml);
        EXPECT_FALSE(m_list.Read(filePath(path(name))));
        EXPECT_EQ(codesOf(m_list.GetAllLanguages()), QStringList { "it_IT" });
    }

    // A root without children is a success that adds nothing, so the one language from before
    // remains.
    EXPECT_TRUE(m_list.Read(write(QStringLiteral("childless.xml"), "<Languages/>")));
    EXPECT_EQ(m_list.GetAllLanguages().size(), 1u);
}

// A slash, a dot or a space in a code only drops that entry, and Read still succeeds, unlike with
// a missing ID. Hyphens are accepted, and a code of three pieces keeps them.
TEST_F(LanguageListTest, CodesThatCannotBeFolderNamesAreIgnored)
{
    ASSERT_TRUE(m_list.Read(write(QStringLiteral("languages.xml"),
        "<L>"
        "<Language Code='../etc' ID='0409'/>"
        "<Language Code='en/US' ID='0409'/>"
        "<Language Code='a b' ID='0409'/>"
        "<Language Code='de_DE' ID='0407'/>"
        "<Language Code='zh-Hant-TW' ID='0404'/>"
        "</L>")));
    EXPECT_EQ(codesOf(m_list.GetAllLanguages()), (QStringList { "de_DE", "zh-Hant-TW" }));
}

TEST_F(LanguageListTest, GetLanguageStubRules)
{
    // Empty list: stubs only when allowed, and only for safe codes.
    Language stub = m_list.GetLanguage(QStringLiteral("de-DE"), true);
    EXPECT_TRUE(stub.IsValid());
    EXPECT_TRUE(stub.IsStub());
    // GetLanguage normalises the code before it makes the stub, while CreateStubLanguage keeps the
    // code as given.
    EXPECT_EQ(stub.Code, QStringLiteral("de_DE"));
    EXPECT_FALSE(m_list.GetLanguage(QStringLiteral("de-DE"), false).IsValid());
    EXPECT_FALSE(m_list.GetLanguage(QStringLiteral("../de"), true).IsValid());

    // One known language is enough to end the stubs: from here on an unknown code is invalid even
    // when stubs are allowed.
    ASSERT_TRUE(m_list.Read(write(QStringLiteral("languages.xml"), "<L><a Code='en_US' ID='0409'/></L>")));
    for (bool allowStub : { true, false }) {
        SCOPED_TRACE(allowStub);
        EXPECT_FALSE(m_list.GetLanguage(QStringLiteral("de-DE"), allowStub).IsValid());
        EXPECT_EQ(m_list.GetLanguage(QStringLiteral("EN_US"), allowStub).Code, QStringLiteral("en_US"));
        EXPECT_FALSE(m_list.GetLanguage(QStringLiteral("EN_US"), allowStub).IsStub());
    }
}

TEST_F(LanguageListTest, SaveAndLoadKnownLanguages)
{
    ASSERT_TRUE(m_list.Read(write(QStringLiteral("languages.xml"),
        "<L><a Code='en_US' ID='0409'/><a Code='de_DE' ID='0407'/><a Code='fr_FR' ID='040C'/></L>")));

    // The old file is replaced, not appended to.
    const COrvanFilePath known
        = write(QStringLiteral("known/knownlanguages.xml"), "old content that is much longer");
    // Neither sorted nor free of duplicates, and with one code the master list does not know.
    // Saving keeps all of it in this order; sorting and dropping happen on loading.
    std::vector<Language> toSave = { m_list.GetLanguage(QStringLiteral("fr_FR"), false),
        Language::CreateStubLanguage(QStringLiteral("xx_YY")),
        m_list.GetLanguage(QStringLiteral("de_DE"), false),
        m_list.GetLanguage(QStringLiteral("de_DE"), false) };
    ASSERT_TRUE(m_list.SaveLanguageList(known, toSave));

    const QByteArray saved = langtest::readFile(path(QStringLiteral("known/knownlanguages.xml")));
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"))
        << saved.constData();
    EXPECT_LT(saved.indexOf("code=\"fr_FR\""), saved.indexOf("code=\"xx_YY\""));
    EXPECT_LT(saved.indexOf("code=\"xx_YY\""), saved.indexOf("code=\"de_DE\""));
    EXPECT_FALSE(saved.contains("old content"));

    // Unknown codes are dropped; duplicates stay; the result is sorted.
    std::vector<Language> loaded { Language::CreateStubLanguage(QStringLiteral("left_over")) };
    // Loading replaces the content of the vector, so "left_over" must be gone afterwards.
    ASSERT_TRUE(m_list.LoadLanguageList(known, loaded));
    EXPECT_EQ(codesOf(loaded), (QStringList { "de_DE", "de_DE", "fr_FR" }));
    // The loaded entries come from the master list with their details, as the file is only needed
    // for the codes.
    EXPECT_FALSE(loaded[0].IsStub());

    // Against an empty master list every safe code becomes a stub.
    LanguageList empty;
    ASSERT_TRUE(empty.LoadLanguageList(known, loaded));
    EXPECT_EQ(codesOf(loaded), (QStringList { "de_DE", "de_DE", "fr_FR", "xx_YY" }));
    EXPECT_TRUE(loaded[0].IsStub());

    // An empty list is saved as a bare root element, and loading that succeeds with no languages,
    // which keeps it distinct from a failed load.
    ASSERT_TRUE(m_list.SaveLanguageList(known, {}));
    EXPECT_TRUE(
        langtest::readFile(path(QStringLiteral("known/knownlanguages.xml"))).contains("<KnownLanguages />"));
    ASSERT_TRUE(m_list.LoadLanguageList(known, loaded));
    EXPECT_TRUE(loaded.empty());
}

// Only elements named "language" count here, while Read takes any name. Entries with an unsafe or
// missing code are skipped without failing the load, and "pt-br" is normalised to "pt_BR".
TEST_F(LanguageListTest, LoadKnownLanguagesSkipsUnsafeCodesAndOtherElements)
{
    const COrvanFilePath known = write(QStringLiteral("knownlanguages.xml"),
        "<Anything>"
        "<language code='../../etc'/><language code='a/b'/><language code='..'/><language/>"
        "<other code='it_IT'/><language code='pt-br'/>"
        "</Anything>");
    std::vector<Language> loaded;
    LanguageList empty;
    ASSERT_TRUE(empty.LoadLanguageList(known, loaded));
    EXPECT_EQ(codesOf(loaded), QStringList { "pt_BR" });
}

// A failed load empties the vector it was given, whereas a file that Read cannot parse leaves the
// list as it was.
TEST_F(LanguageListTest, LoadKnownLanguagesFailures)
{
    std::vector<Language> loaded { Language::CreateStubLanguage(QStringLiteral("en_US")) };
    EXPECT_FALSE(m_list.LoadLanguageList(filePath(path(QStringLiteral("missing.xml"))), loaded));
    EXPECT_TRUE(loaded.empty());

    // Filled again so that the second failure has something to clear.
    loaded.push_back(Language::CreateStubLanguage(QStringLiteral("en_US")));
    EXPECT_FALSE(
        m_list.LoadLanguageList(write(QStringLiteral("broken.xml"), "<KnownLanguages><language"), loaded));
    EXPECT_TRUE(loaded.empty());
}

} // namespace
