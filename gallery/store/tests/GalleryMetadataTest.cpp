/*
 * Checks how a gallery metadata record is written to XML, loaded again, copied, and stored inside
 * zip packages. Small helpers fill a record, flatten its collections into comparable pairs and
 * compare two records field by field, so most tests follow one path: fill, write, load into a
 * second record, compare. The date, requirement and language tests are tables of inputs and
 * expected answers. The package tests build real zip files in a temporary folder and check what
 * Write changes, what it keeps, and that a failed write leaves the old package and no staged files
 * behind.
 */
#include "CGallery.h"
#include "CGalleryItemFileHelper.h"
#include "CGalleryKeyedStringCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryMetadata.h"
#include "CGalleryXmlNamespaces.h"
#include "COrvanDirectoryPath.h"
#include "CZipHelper.h"
#include "IORVANXMLWriter.h"
#include "ScopedProgramVersions.h"
#include "TiXmlHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <boost/make_shared.hpp>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <tinyxml.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// An enumerator starts before the first entry, so MoveNext comes before each read. Order and
// duplicates are kept, which matters for keywords, where one language may occur several times.
Pairs entriesOf(CGalleryLanguageStringCollection* c)
{
    Pairs out;
    for (CGalleryLanguageStringEnumerator e = c->GetEnumerator(); e.MoveNext();)
        out.emplace_back(e.GetCurrentLanguage(), e.GetCurrentString());
    return out;
}

Pairs entriesOf(CGalleryKeyedStringCollection* c)
{
    Pairs out;
    for (CGalleryKeyedStringEnumerator e = c->GetEnumerator(); e.MoveNext();)
        out.emplace_back(e.GetCurrentKey(), e.GetCurrentString());
    return out;
}

// One record for a test, deleted with it.
class Record {
public:
    // The record is created and deleted with this object, so it is also released when an ASSERT
    // leaves the test early.
    Record() { EXPECT_EQ(CGalleryMetadata::CreateInstance(&m_p), S_OK); }
    ~Record() { CGalleryMetadata::DeleteInstance(&m_p); }
    CGalleryMetadata* operator->() const { return m_p; }
    CGalleryMetadata* get() const { return m_p; }

private:
    CGalleryMetadata* m_p = nullptr;
};

// Every field set, with text that needs escaping and text beyond ASCII.
void fill(CGalleryMetadata* m)
{
    m->SetIdentifier(L"http://local.orvan.example/uniqueid?type=item&id=1");
    m->SetVersion(L"2012-05-06T10:00:00");
    m->SetFormat(L"application/x-orvanco-galleryitem;x-original-type=image/png");
    m->SetSortOverride(L"0001 <first>");
    m->SetOriginalId(L"orig-7");
    m->SetShowInLanguages(L"en;de");
    m->SetHideInLanguages(L"fr");
    m->SetCreationDateTime(1336298400); // 2012-05-06 10:00:00 UTC
    m->GetTitle()->Add(L"en", L"Fish & \"chips\"");
    m->GetTitle()->Add(L"de", L"Fisch \u00FCber Stra\u00DFe");
    m->GetKeywords()->Add(L"en", L"food");
    // A second keyword in the same language has to survive as an entry of its own and not replace
    // the first.
    m->GetKeywords()->Add(L"en", L"sea");
    m->GetKeywords()->Add(L"de", L"Essen");
    m->GetMinimumRequirements()->Add(L"x-orvanco-scrivlet", L"10.0");
    m->GetMaximumRequirements()->Add(L"x-orvanco-scrivlet", L"11.*");
    m->GetMaximumRequirements()->Add(L"other", L"2.0");
}

// Collections are compared as ordered lists, so the same entries in another order count as a
// difference.
void expectSameRecord(CGalleryMetadata* a, CGalleryMetadata* b)
{
    EXPECT_STREQ(a->GetIdentifier(), b->GetIdentifier());
    EXPECT_STREQ(a->GetVersion(), b->GetVersion());
    EXPECT_STREQ(a->GetFormat(), b->GetFormat());
    EXPECT_STREQ(a->GetSortOverride(), b->GetSortOverride());
    EXPECT_STREQ(a->GetOriginalId(), b->GetOriginalId());
    EXPECT_STREQ(a->GetShowInLanguages(), b->GetShowInLanguages());
    EXPECT_STREQ(a->GetHideInLanguages(), b->GetHideInLanguages());
    EXPECT_EQ(a->GetCreationDateTime(), b->GetCreationDateTime());
    EXPECT_EQ(entriesOf(a->GetTitle()), entriesOf(b->GetTitle()));
    EXPECT_EQ(entriesOf(a->GetKeywords()), entriesOf(b->GetKeywords()));
    EXPECT_EQ(entriesOf(a->GetMinimumRequirements()), entriesOf(b->GetMinimumRequirements()));
    EXPECT_EQ(entriesOf(a->GetMaximumRequirements()), entriesOf(b->GetMaximumRequirements()));
}

// The embedded flag selects the form meant to sit inside another document, which carries no
// namespace declarations of its own.
std::string written(CGalleryMetadata* m, bool embedded)
{
    IORVANXMLWriter* writer = nullptr;
    EXPECT_EQ(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer), S_OK);
    EXPECT_EQ(m->Write(writer, embedded), S_OK);
    // The text is copied before the writer is released.
    const CAtlStringA text = writer->get_output();
    writer->Release();
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// A parse error is recorded together with the text, but the document is still returned, so callers
// check the root element. The document owns its elements and has to outlive any pointer taken from
// it.
boost::shared_ptr<TiXmlDocument> parsed(const std::string& text)
{
    auto document = boost::make_shared<TiXmlDocument>();
    EXPECT_EQ(TiXmlHelper::InitializeTiXmlDocumentFromText(document, text.c_str()), S_OK) << text;
    return document;
}

// U+FEFF in UTF-8. It is written where a text is empty and read back as an empty string.
const char kBom[] = "\xEF\xBB\xBF";

// ---- XML ----

TEST(GalleryMetadataXml, WriteThenLoadGivesTheRecordBack)
{
    for (const bool embedded : { false, true }) {
        SCOPED_TRACE(embedded ? "embedded" : "stand-alone");
        Record record;
        fill(record.get());
        const std::string xml = written(record.get(), embedded);
        auto document = parsed(xml);
        TiXmlElement* root = document->RootElement();
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->Value(), "lom:lom");
        if (embedded) {
            // The root has no attribute at all, so the enclosing document has to declare the
            // prefixes.
            EXPECT_EQ(root->FirstAttribute(), nullptr);
        } else {
            EXPECT_STREQ(root->Attribute("xmlns:lom"), "http://ltsc.ieee.org/xsd/LOM");
            EXPECT_STREQ(root->Attribute("xmlns:orvangallery"), "http://orvan.example/2006-01/gallery");
        }
        // The description repeats the first title.
        TiXmlElement* description
            = CGallery::GetTiXmlChildElement(root, "lom:general", "lom:description", "lom:string", nullptr);
        ASSERT_NE(description, nullptr);
        EXPECT_STREQ(description->GetText(), "Fish & \"chips\"");
        EXPECT_NE(xml.find("<orvangallery:creationdatetime>2012-05-06T10:00:00<"), std::string::npos);
        EXPECT_NE(xml.find("<lom:status><lom:source>LOMv1.0</lom:source><lom:value>final</lom:value>"),
            std::string::npos);

        Record loaded;
        EXPECT_EQ(loaded->Load(root), S_OK);
        expectSameRecord(record.get(), loaded.get());
    }
}

TEST(GalleryMetadataXml, EmptyTextsAreWrittenAsTheEmptyXmlText)
{
    // Nothing is set on this record, so what appears in the XML is what the writer adds by itself.
    Record record;
    const std::string xml = written(record.get(), false);
    EXPECT_NE(
        xml.find(std::string("<lom:title><lom:string language=\"en\">") + kBom + "</lom:string></lom:title>"),
        std::string::npos)
        << xml;
    EXPECT_NE(
        xml.find(std::string("<lom:keyword><lom:string language=\"en\">") + kBom + "</"), std::string::npos);
    EXPECT_NE(xml.find(std::string("<lom:format>") + kBom + "</lom:format>"), std::string::npos);
    // Optional elements stay out when empty.
    EXPECT_EQ(xml.find("sortoverride"), std::string::npos);
    EXPECT_EQ(xml.find("originalid"), std::string::npos);
    EXPECT_EQ(xml.find("creationdatetime"), std::string::npos);
    EXPECT_EQ(xml.find("lom:requirement"), std::string::npos);

    Record loaded;
    // The temporary document lives until the end of this statement, long enough for Load to copy
    // what it needs.
    EXPECT_EQ(loaded->Load(parsed(xml)->RootElement()), S_OK);
    // An empty record does not come back quite the same: the placeholder title becomes one entry
    // in "en" with empty text.
    EXPECT_EQ(entriesOf(loaded->GetTitle()), (Pairs { { L"en", L"" } }));
    EXPECT_STREQ(loaded->GetFormat(), L"");
    EXPECT_STREQ(loaded->GetVersion(), L"");
}

TEST(GalleryMetadataXml, LoadSkipsWhatItCannotRead)
{
    Record record;
    EXPECT_EQ(record->Load(nullptr), E_INVALIDARG);
    // Set before loading to show that Load leaves a field alone when its element is missing.
    EXPECT_EQ(record->SetIdentifier(L"kept"), S_OK);
    // Each part has something unreadable beside something valid. A title string without a language
    // is dropped while its "fr" neighbour loads, and a keyword with an empty language is lost. The
    // "linux" entry is an operating system requirement and the last browser entry has no name, so
    // only "board" remains.
    const char* xml
        = "<lom:lom>"
          "<lom:general><lom:title>"
          "<lom:string>no language</lom:string><lom:string language=\"fr\">Titre</lom:string>"
          "</lom:title>"
          "<lom:keyword><lom:string language=\"\">lost</lom:string></lom:keyword>"
          "<orvangallery:sortoverride/>"
          "</lom:general>"
          "<lom:technical><lom:requirement>"
          "<lom:orComposite><lom:type><lom:value>operating system</lom:value></lom:type>"
          "<lom:name><lom:value>linux</lom:value></lom:name>"
          "<lom:minimumVersion>1</lom:minimumVersion></lom:orComposite>"
          "<lom:orComposite><lom:type><lom:value>x-orvanco-scrivlet</lom:value></lom:type>"
          "<lom:name><lom:value>board</lom:value></lom:name>"
          "<lom:maximumVersion>9</lom:maximumVersion></lom:orComposite>"
          "<lom:orComposite><lom:type><lom:value>browser</lom:value></lom:type></lom:orComposite>"
          "</lom:requirement></lom:technical>"
          "<lom:lifeCycle><orvangallery:creationdatetime>2011-02-29</orvangallery:creationdatetime>"
          "</lom:lifeCycle>"
          "</lom:lom>";
    EXPECT_EQ(record->Load(parsed(xml)->RootElement()), S_OK);
    EXPECT_STREQ(record->GetIdentifier(), L"kept"); // no identifier element
    EXPECT_EQ(entriesOf(record->GetTitle()), (Pairs { { L"fr", L"Titre" } }));
    EXPECT_EQ(record->GetKeywords()->GetCount(), 0u);
    EXPECT_EQ(entriesOf(record->GetMinimumRequirements()), Pairs {});
    EXPECT_EQ(entriesOf(record->GetMaximumRequirements()), (Pairs { { L"board", L"9" } }));
    // 2011 was not a leap year, so 29 February is refused and the creation time stays 0.
    EXPECT_EQ(record->GetCreationDateTime(), 0u);
}

TEST(GalleryMetadataXml, CopyToAppendsRequirementsAndRemembersTheOriginal)
{
    Record source;
    fill(source.get());
    // With no original id of its own, the source passes its identifier on as the target's original
    // id.
    source->SetOriginalId(nullptr);
    Record target;
    // The target starts with a title and a requirement to show the difference: titles are replaced
    // by the source's, while requirements are appended after the existing "kept" entry.
    target->GetTitle()->Add(L"it", L"vecchio");
    target->GetMinimumRequirements()->Add(L"kept", L"1");
    EXPECT_EQ(source->CopyTo(target.get()), S_OK);
    EXPECT_EQ(source->CopyTo(nullptr), E_INVALIDARG);
    EXPECT_STREQ(target->GetOriginalId(), source->GetIdentifier());
    EXPECT_EQ(entriesOf(target->GetTitle()), entriesOf(source->GetTitle()));
    EXPECT_EQ(entriesOf(target->GetMinimumRequirements()),
        (Pairs { { L"kept", L"1" }, { L"x-orvanco-scrivlet", L"10.0" } }));
    EXPECT_EQ(target->GetCreationDateTime(), source->GetCreationDateTime());
    EXPECT_TRUE(target->PerformSanityChecks(true));
}

// ---- dates ----

TEST(GalleryMetadataDates, ParseDateTime)
{
    // A result of 0 means that the text was refused. A text needs three or six fields, so
    // "2012-05-06T10" with four and "2012-05" with two both fail. Days are checked against the
    // month and year, and the rows at both ends accept 1971 and 2037 but refuse 1970 and 2038.
    struct Case {
        const wchar_t* text;
        unsigned long expected; // in UTC, the test programs' zone
    } const cases[] = {
        { L"2012-02-29T10:00:00", 1330509600 },
        { L"2012-05-06", 1336262400 }, // midnight
        { L"1971-01-01T00:00:00", 31536000 },
        { L"2037-12-31T23:59:59", 2145916799 },
        { L"2011-02-29", 0 },
        { L"2012-02-30", 0 },
        { L"2012-04-31", 0 },
        { L"1970-06-01", 0 },
        { L"2038-01-01", 0 },
        { L"2012-05-06T10", 0 }, // four fields
        { L"2012-05", 0 },
        { L"2012-13-01", 0 },
        { L"2012-05-06T24:00:00", 0 },
        { L"2012-05-06T10:60:00", 0 },
        { L"", 0 },
        { nullptr, 0 },
        { L"yesterday", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : L"(null)");
        EXPECT_EQ(CGalleryMetadata::ParseDateTime(c.text), c.expected);
    }
    // The flag adds the time of day. 1336262400 is midnight on 2012-05-06, ten hours before the
    // 1336298400 used in fill().
    EXPECT_STREQ(CGalleryMetadata::FormatDateTime(1336262400, false), L"2012-05-06");
    EXPECT_STREQ(CGalleryMetadata::FormatDateTime(1330509600, true), L"2012-02-29T10:00:00");
}

// Sets TZ for the test and restores the program's zone afterwards.
class InZone {
public:
    // The zone is process-wide state, so an object of this class must not live while other threads
    // read the time or the environment.
    explicit InZone(const char* zone)
    {
        // The value is copied before setenv runs, because setenv may invalidate the pointer that
        // getenv returned.
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // TZ may have been unset before, which is different from being set to an empty text, so that
    // case removes the variable. The second tzset makes the C library notice the change.
    ~InZone()
    {
        if (m_had)
            ::setenv("TZ", m_old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

TEST(GalleryMetadataDates, RoundTripsInSummerAndWinter)
{
    // Both times are 10:00 UTC, but the local clock is two hours ahead in July and one hour ahead
    // in January. Code with one fixed offset would be wrong by 3600 seconds in one of the rows.
    InZone berlin("Europe/Berlin");
    struct Case {
        unsigned long time;
        const wchar_t* text;
    } const cases[] = {
        { 1341741600, L"2012-07-08T12:00:00" }, // 10:00 UTC, summer time
        { 1326016800, L"2012-01-08T11:00:00" }, // 10:00 UTC, standard time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(CGalleryMetadata::FormatDateTime(c.time, true), c.text);
        EXPECT_EQ(CGalleryMetadata::ParseDateTime(c.text), c.time);
    }
}

// ---- requirements and languages ----

TEST(GalleryMetadataChecks, MeetsRequirements)
{
    // The program is at 11.2.3. A minimum of 11.3 is too high and a maximum of 11.1 too low, while
    // "11.*" admits every 11 version. A program that is not installed fails the check even as a
    // maximum, and names differing only in case are different programs.
    struct Case {
        const char* name;
        Pairs minimum, maximum;
        bool meets;
    } const cases[] = {
        { "no requirement", {}, {}, true },
        { "lower minimum", { { L"x-orvanco-scrivlet", L"10.5" } }, {}, true },
        { "equal minimum", { { L"x-orvanco-scrivlet", L"11.2.3" } }, {}, true },
        { "higher minimum", { { L"x-orvanco-scrivlet", L"11.3" } }, {}, false },
        { "higher maximum", {}, { { L"x-orvanco-scrivlet", L"12" } }, true },
        { "wildcard maximum", {}, { { L"x-orvanco-scrivlet", L"11.*" } }, true },
        { "lower maximum", {}, { { L"x-orvanco-scrivlet", L"11.1" } }, false },
        { "unknown program in minimum", { { L"other", L"1" } }, {}, false },
        { "unknown program in maximum", {}, { { L"other", L"99" } }, false },
        { "program names are exact", { { L"X-Orvanco-Scrivlet", L"1" } }, {}, false },
    };
    // The versions have to be in place before MeetsRequirements is called and stay so for every
    // row.
    ScopedProgramVersions versions({ { L"x-orvanco-scrivlet", L"11.2.3" } });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record record;
        for (const auto& pair : c.minimum)
            record->GetMinimumRequirements()->Add(pair.first.c_str(), pair.second.c_str());
        for (const auto& pair : c.maximum)
            record->GetMaximumRequirements()->Add(pair.first.c_str(), pair.second.c_str());
        EXPECT_EQ(record->MeetsRequirements(), c.meets);
    }
}

TEST(GalleryMetadataChecks, NoProgramVersionsMeetsNothing)
{
    // With no program versions set, even a record without requirements is refused, the opposite of
    // the first row in the table above.
    Record record;
    EXPECT_FALSE(record->MeetsRequirements());
}

TEST(GalleryMetadataChecks, IsVisibleInLanguage)
{
    // An empty show list shows the item everywhere. A bare language covers its regions, so hiding
    // "fr" hides "fr-CA", but hiding "fr-CA" does not touch "fr-FR". Showing "en-US" admits plain
    // "en" but not "en-GB". The doubled separator in "en;;de" leaves an empty part that does no
    // harm.
    struct Case {
        const wchar_t* show;
        const wchar_t* hide;
        const wchar_t* language;
        bool visible;
    } const cases[] = {
        { L"", L"", L"fr", true },
        { L"", L"fr", L"fr-CA", false },
        { L"", L"fr-CA", L"fr-FR", true }, // other regions are not hidden
        { L"fr;de", L"", L"fr-CA", true },
        { L"fr;de", L"", L"it", false },
        { L"en-US", L"", L"en-GB", false },
        { L"en-US", L"", L"en", true },
        { L"en;;de", L"", L"", true }, // the current language, en
        { L"de", L"de-AT", L"de-AT", false }, // hiding wins
        { L"de", L"de-AT", L"de-CH", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "show " << c.show << " hide " << c.hide << " in " << c.language);
        Record record;
        record->SetShowInLanguages(c.show);
        record->SetHideInLanguages(c.hide);
        EXPECT_EQ(record->IsVisibleInLanguage(c.language), c.visible);
    }
}

// ---- packages ----

class GalleryMetadataPackage : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.path() + "/" + name; }
    COrvanFilePath filePath(const QString& name) const { return COrvanFilePath(CAtlString(path(name))); }

    // The entries are first written to a source folder named "src-" plus the package name, and
    // that folder stays there. For a name such as "readonly-folder/item.galleryitem" it lies
    // outside "readonly-folder", so listing that folder shows the package alone.
    COrvanFilePath package(const QString& name, const std::vector<std::pair<QString, std::string>>& entries)
    {
        const QString folder = path("src-" + name);
        QDir().mkpath(folder);
        for (const auto& entry : entries) {
            // The file is closed at the end of each round, so its contents are on disk before the
            // folder is zipped. Opening it this way also truncates it, so a package name can be
            // used again.
            QFile file(folder + "/" + entry.first);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(entry.second.data(), qint64(entry.second.size()));
        }
        EXPECT_TRUE(CZipHelper::ZipFolderToFile(COrvanDirectoryPath(CAtlString(folder)), filePath(name)));
        return filePath(name);
    }

    // A file that cannot be opened gives "<missing>", so it does not compare equal to an empty
    // one.
    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    static std::string entry(const COrvanFilePath& package, const wchar_t* name)
    {
        void* block = nullptr;
        unsigned long size = 0;
        if (!CZipHelper::UnzipToMemory(package, name, &block, &size))
            return "<missing>";
        // The size decides the length, as the block is plain bytes and need not end in a zero. The
        // caller owns the block and releases it with free.
        std::string text(static_cast<const char*>(block), size);
        std::free(block);
        return text;
    }

    // The private temporary folder where the package's metadata is staged.
    static QStringList stagedFiles()
    {
        const CAtlString folder
            = COrvanDirectoryPath::GetScrivletTempDirectoryPath().GetDirectoryPathString();
        // Hidden and system entries are listed as well, so that a leftover under a dotted name
        // would be seen.
        return QDir(QString::fromWCharArray(folder.GetString(), folder.GetLength()))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

// Mixes what a record holds with what it does not. Identifier, titles, keywords and the
// requirement are read into the record, while the rights, the "draft" status and the vendor
// element can only survive if the writer edits the existing document. It has no metaMetadata
// element, so the tests can tell an edited document from one written whole.
const std::string kOwnMetadata
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<lom:lom xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\">"
      "<lom:general>"
      "<lom:identifier><lom:category>URI</lom:category><lom:entry>old-id</lom:entry>"
      "</lom:identifier>"
      "<lom:title><lom:string language=\"en\">Old title</lom:string>"
      "<lom:string language=\"fr\">Vieux</lom:string></lom:title>"
      "<lom:keyword><lom:string language=\"en\">old</lom:string></lom:keyword>"
      "<lom:keyword><lom:string language=\"en\">older</lom:string></lom:keyword>"
      "</lom:general>"
      "<lom:technical><lom:format>image/png</lom:format>"
      "<lom:requirement><lom:orComposite><lom:type><lom:value>browser</lom:value>"
      "</lom:type><lom:name><lom:value>gone</lom:value></lom:name>"
      "<lom:minimumVersion>1</lom:minimumVersion></lom:orComposite></lom:requirement>"
      "</lom:technical>"
      "<lom:rights><lom:cost><lom:source>LOMv1.0</lom:source><lom:value>yes</lom:value>"
      "</lom:cost><lom:description><lom:string language=\"en\">Licensed to the school"
      "</lom:string></lom:description></lom:rights>"
      "<lom:lifeCycle><lom:version><lom:string language=\"en\">1</lom:string>"
      "</lom:version><lom:status><lom:source>LOMv1.0</lom:source>"
      "<lom:value>draft</lom:value></lom:status></lom:lifeCycle>"
      "<orvangallery:vendor>kept</orvangallery:vendor>"
      "</lom:lom>";

TEST_F(GalleryMetadataPackage, UpdateInPlaceKeepsWhatTheRecordDoesNotHold)
{
    const COrvanFilePath item
        = package("item.galleryitem", { { "metadata.xml", kOwnMetadata }, { "page.svg", "<svg/>" } });
    Record record;
    EXPECT_EQ(record->Load(item), S_OK);
    EXPECT_STREQ(record->GetIdentifier(), L"old-id");
    EXPECT_EQ(entriesOf(record->GetTitle()), (Pairs { { L"en", L"Old title" }, { L"fr", L"Vieux" } }));

    // Each collection is changed to fewer or other entries than the document holds, so that old
    // elements left behind would show up in the counts below.
    record->GetTitle()->RemoveAll();
    record->GetTitle()->Add(L"de", L"Neu");
    record->GetKeywords()->RemoveAll();
    record->GetKeywords()->Add(L"de", L"neu");
    // Drops the "gone" program that was loaded from the package. The maximum added next is then
    // the only requirement left.
    record->GetMinimumRequirements()->RemoveAll();
    record->GetMaximumRequirements()->Add(L"x-orvanco-scrivlet", L"12");
    record->SetIdentifier(L"new-id");
    record->SetCreationDateTime(1336298400);
    // The false flag asks for an update of the metadata already in the package. True replaces the
    // whole document.
    EXPECT_EQ(record->Write(item, false), S_OK);

    auto document = parsed(entry(item, L"metadata.xml"));
    TiXmlElement* root = document->RootElement();
    ASSERT_NE(root, nullptr);
    // Rights, status and unknown elements as they were.
    TiXmlElement* rights = CGallery::GetTiXmlChildElement(root, "lom:rights", nullptr);
    ASSERT_NE(rights, nullptr);
    EXPECT_STREQ(CGallery::GetTiXmlChildElement(rights, "lom:cost", "lom:value", nullptr)->GetText(), "yes");
    EXPECT_STREQ(CGallery::GetTiXmlChildElement(rights, "lom:description", "lom:string", nullptr)->GetText(),
        "Licensed to the school");
    EXPECT_STREQ(
        CGallery::GetTiXmlChildElement(root, "lom:lifeCycle", "lom:status", "lom:value", nullptr)->GetText(),
        "draft");
    EXPECT_STREQ(CGallery::GetTiXmlChildElement(root, "orvangallery:vendor", nullptr)->GetText(), "kept");
    // A whole document would contain this element, so its absence shows that the old one was
    // edited.
    EXPECT_EQ(CGallery::GetTiXmlChildElement(root, "lom:metaMetadata", nullptr), nullptr);
    // Titles, keywords and requirements rebuilt: one of each.
    TiXmlElement* general = CGallery::GetTiXmlChildElement(root, "lom:general", nullptr);
    // The original has two keyword elements and the record now has one entry, so a count of 1
    // means both old ones were removed.
    int keywords = 0;
    for (TiXmlElement* k = general->FirstChildElement("lom:keyword"); k;
         k = k->NextSiblingElement("lom:keyword"))
        ++keywords;
    EXPECT_EQ(keywords, 1);
    int requirements = 0;
    for (TiXmlElement* r = CGallery::GetTiXmlChildElement(root, "lom:technical", "lom:requirement", nullptr);
         r; r = r->NextSiblingElement("lom:requirement"))
        ++requirements;
    // The single element is the new maximum. A count of 2 would mean that the old browser
    // requirement was kept.
    EXPECT_EQ(requirements, 1);

    Record reread;
    EXPECT_EQ(reread->Load(item), S_OK);
    expectSameRecord(record.get(), reread.get());
    // Replacing the metadata must carry the other entries of the package over unchanged.
    EXPECT_EQ(entry(item, L"page.svg"), "<svg/>");
    EXPECT_TRUE(stagedFiles().isEmpty()) << stagedFiles().join(",").toStdString();
}

TEST_F(GalleryMetadataPackage, RewriteReplacesTheWholeDocument)
{
    const COrvanFilePath item = package("item.galleryitem", { { "metadata.xml", kOwnMetadata } });
    Record record;
    fill(record.get());
    EXPECT_EQ(record->Write(item, true), S_OK);
    const std::string xml = entry(item, L"metadata.xml");
    // The status in the old document was "draft". Losing it is expected here, because a rewrite
    // keeps nothing of the old document.
    EXPECT_EQ(xml.find("draft"), std::string::npos);
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // declaration comes first.
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    Record reread;
    EXPECT_EQ(reread->Load(item), S_OK);
    expectSameRecord(record.get(), reread.get());
    EXPECT_TRUE(stagedFiles().isEmpty());
}

TEST_F(GalleryMetadataPackage, PackageWithoutMetadataIsWrittenWhole)
{
    const COrvanFilePath item = package("bare.galleryitem", { { "page.svg", "<svg/>" } });
    Record record;
    // Set beforehand to show that a failed Load leaves the record as it was.
    EXPECT_EQ(record->SetIdentifier(L"untouched"), S_OK);
    EXPECT_EQ(record->Load(item), E_FAIL);
    EXPECT_STREQ(record->GetIdentifier(), L"untouched");

    fill(record.get());
    // An update was asked for, but there is no document to update, so a whole one is added to the
    // package.
    EXPECT_EQ(record->Write(item, false), S_OK);
    const std::string xml = entry(item, L"metadata.xml");
    EXPECT_NE(xml.find("<lom:metaMetadata>"), std::string::npos);
    Record reread;
    EXPECT_EQ(reread->Load(item), S_OK);
    expectSameRecord(record.get(), reread.get());
    EXPECT_EQ(entry(item, L"page.svg"), "<svg/>");

    Record none;
    EXPECT_EQ(none->Load(filePath("missing.galleryitem")), E_FAIL);
    // Write only changes an existing package. Even a full rewrite must not create the file.
    EXPECT_EQ(none->Write(filePath("missing.galleryitem"), true), E_FAIL);
    EXPECT_FALSE(QFileInfo::exists(path("missing.galleryitem")));
    EXPECT_TRUE(stagedFiles().isEmpty());
}

// A metadata entry that does not parse is not loaded, and is replaced by a
// whole document when the record is written.
TEST_F(GalleryMetadataPackage, MalformedMetadataIsReplacedWhole)
{
    // The three texts are a document that stops with its elements open, bytes that are not UTF-8,
    // and a long run of opening brackets.
    for (const std::string& bad :
        { std::string("<lom:lom><lom:general>"), std::string("\xFF\xFE garbage"), std::string(2000, '<') }) {
        const COrvanFilePath item = package("bad.galleryitem", { { "metadata.xml", bad } });
        Record record;
        // An entry that is there but does not parse gives E_INVALIDARG, while a package without
        // the entry gives E_FAIL.
        EXPECT_EQ(record->Load(item), E_INVALIDARG);
        fill(record.get());
        EXPECT_EQ(record->Write(item, false), S_OK);
        Record reread;
        EXPECT_EQ(reread->Load(item), S_OK);
        expectSameRecord(record.get(), reread.get());
        // The same name is used in each round, so the old package is removed before the next one
        // is built.
        QFile::remove(path("bad.galleryitem"));
    }
    EXPECT_TRUE(stagedFiles().isEmpty());
}

// A metadata entry that inflates beyond its cap is refused before it is
// read, even though a sound document begins it.
TEST_F(GalleryMetadataPackage, MetadataBeyondTheCapIsNotLoaded)
{
    std::string huge = kOwnMetadata;
    // Spaces after the root element keep the document well-formed, so its size, one byte over the
    // cap, is the only reason to refuse it.
    huge.resize(CGalleryItemFileHelper::MaxMetadataSize + 1, ' ');
    const COrvanFilePath item = package("huge.galleryitem", { { "metadata.xml", huge } });
    // The padding compresses so well that the package stays under 64 KiB. The size of the package
    // file therefore says nothing about the size of the entry.
    EXPECT_LT(QFileInfo(path("huge.galleryitem")).size(), 64 * 1024);
    Record record;
    EXPECT_EQ(record->Load(item), E_FAIL);
    EXPECT_STREQ(record->GetIdentifier(), L"");

    // At the cap it is read.
    huge.resize(CGalleryItemFileHelper::MaxMetadataSize);
    const COrvanFilePath atCap = package("atcap.galleryitem", { { "metadata.xml", huge } });
    // The record that failed to load above is used again, which shows that the failure left it
    // usable.
    EXPECT_EQ(record->Load(atCap), S_OK);
    EXPECT_STREQ(record->GetIdentifier(), L"old-id");
}

// Ignores SIGXFSZ and lowers the file-size limit for its lifetime, so that
// writing a larger file fails even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit fails
        // with an error that the code under test can handle.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Only the soft limit is lowered. An unprivileged process may raise it again up to the
        // hard limit, which the destructor depends on.
        struct rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit is restored before the signal handler, so the signal stays ignored for as long as
    // the low limit applies.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    struct rlimit m_old { };
    void (*m_handler)(int) = nullptr;
};

TEST_F(GalleryMetadataPackage, FailedReplacementLeavesThePackageAsItWas)
{
    // Random bytes do not compress: the package is far larger than its
    // metadata.
    std::string payload(256 * 1024, '\0');
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(29);
    for (char& c : payload)
        c = static_cast<char>(random());
    enum Way { ReadOnlyPackage, ReadOnlyFolder, FileSizeLimited };
    const struct {
        const char* folder;
        Way way;
        bool asRoot; // root writes whatever the modes say
    } cases[] = {
        { "readonly-package", ReadOnlyPackage, false },
        { "readonly-folder", ReadOnlyFolder, false },
        { "size-limited", FileSizeLimited, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        if (::geteuid() == 0 && !c.asRoot)
            continue;
        const QString folder = path(c.folder);
        QDir().mkpath(folder);
        const QString name = QString(c.folder) + "/item.galleryitem";
        const COrvanFilePath item
            = package(name, { { "metadata.xml", kOwnMetadata }, { "payload.bin", payload } });
        // Taken before any attempt, so that each failed write is compared with the untouched
        // package.
        const QByteArray before = bytes(path(name));
        Record record;
        fill(record.get());
        // Both ways of writing are tried on the same package, which works because each attempt has
        // to leave it unchanged.
        for (const bool rewrite : { false, true }) {
            HRESULT hr = S_OK;
            if (c.way == FileSizeLimited) {
                // 64 KiB leaves room for the metadata but not for a package with 256 KiB of
                // incompressible payload. The limit ends with this block, before the checks below
                // read the files.
                FileSizeLimit limit(64 * 1024);
                hr = record->Write(item, rewrite);
            } else {
                // Renaming a new file over this one needs write access to the folder only, so a
                // read-only package in a writable folder would not stop a rename. The writer has
                // to respect the file's own mode to fail here.
                ASSERT_EQ(::chmod(QFile::encodeName(path(name)).constData(), 0444), 0);
                if (c.way == ReadOnlyFolder) {
                    // Without write access to the folder, no new file can be created beside the
                    // package and nothing can be renamed there.
                    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
                }
                hr = record->Write(item, rewrite);
                ::chmod(QFile::encodeName(folder).constData(), 0755);
            }
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_EQ(bytes(path(name)), before);
            // The package must be the only entry, so a partly written replacement left beside it
            // would fail here.
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList { "item.galleryitem" });
            EXPECT_TRUE(stagedFiles().isEmpty()) << stagedFiles().join(",").toStdString();
        }
    }
}

// Package names that are not UTF-8 are updated like any other.
TEST_F(GalleryMetadataPackage, NamesThatAreNotUtf8)
{
    package("plain.galleryitem", { { "metadata.xml", kOwnMetadata } });
    // The byte 0xFF never occurs in UTF-8. The literal is split because the "d" after it would
    // otherwise be read as another hex digit of the escape.
    const QByteArray raw = QFile::encodeName(m_dir.path())
        + "/od\xFF"
          "d.galleryitem";
    // The C library call takes the raw bytes, which a QString could not carry unchanged.
    ASSERT_EQ(::rename(QFile::encodeName(path("plain.galleryitem")).constData(), raw.constData()), 0);
    // In the wide path the stray byte is represented by the lone surrogate 0xDC00 + 0xFF = 0xDCFF.
    // Loading finds the renamed file only if that is turned back into the single byte.
    const COrvanFilePath odd(CAtlString(path("od"))
        + L"\xDCFF"
          L"d.galleryitem");
    Record record;
    EXPECT_EQ(record->Load(odd), S_OK);
    EXPECT_EQ(record->SetIdentifier(L"renamed"), S_OK);
    EXPECT_EQ(record->Write(odd, false), S_OK);
    Record reread;
    EXPECT_EQ(reread->Load(odd), S_OK);
    EXPECT_STREQ(reread->GetIdentifier(), L"renamed");
    EXPECT_EQ(::access(raw.constData(), F_OK), 0); // replaced under its own name
    // Qt cannot name it to remove it with the folder.
    EXPECT_EQ(::unlink(raw.constData()), 0);
}

} // namespace
