/*
 * Exercises CGalleryItemFileHelper in four areas: sorting gallery items into types, reading
 * manifests, parsing single package entries as XML, and extracting previews. The string tests call
 * the helper directly, while the others go through PackageFolder, which writes files into a
 * temporary folder and zips folders into packages with CZipHelper. Manifest results pass from the
 * helper's own containers in ManifestOutputs to a plain Manifest, which can be compared and
 * printed. Two tests give a package a second name that is not UTF-8 by way of a POSIX hard link,
 * and must unlink it themselves before the temporary folder is cleaned up.
 */
#include "CGalleryItemFileHelper.h"
#include "COrvanDirectoryPath.h"
#include "CTiXmlParseGuard.h"
#include "CZipHelper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <boost/make_shared.hpp>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <tinyxml.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Base type of a gallery item's format string. In the classification tests a marker counts only
// when it stands somewhere after this text, compared with case.
const std::string kBase = "application/x-orvanco-galleryitem";

// Passes the length along instead of relying on a terminator, so a NUL inside the string would be
// kept and would show up in a comparison.
std::wstring W(const CAtlString& s)
{
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

// Turns each char into one wide character without decoding. That is right for ASCII only: a
// two-byte UTF-8 sequence would come out as two characters.
std::wstring widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// LOM metadata as the package writer lays it out, with the format string in
// "lom:format".
std::string metadataWith(const std::string& format)
{
    // The format string goes in unescaped, so it must not hold characters special to XML such as
    // an ampersand or a less-than sign.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<lom:lom xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\">\n"
           "  <lom:general>\n"
           "    <lom:title><lom:string language=\"en\">Item</lom:string></lom:title>\n"
           "  </lom:general>\n"
           "  <lom:technical>\n"
           "    <lom:format>"
        + format
        + "</lom:format>\n"
          "  </lom:technical>\n"
          "</lom:lom>\n";
}

// googletest builds a new fixture object for each test, so no test sees another's files and the
// same file name can be used in several tests.
class PackageFolder : public ::testing::Test {
protected:
    // Names are relative to the temporary folder and may hold subfolders, with forward slashes as
    // Qt expects.
    QString path(const QString& name) const { return m_dir.path() + "/" + name; }
    COrvanFilePath filePath(const QString& name) const { return COrvanFilePath(CAtlString(path(name))); }

    // Replaces the content of an existing file. True means that the file opened and took the full
    // length; the data reaches the disk when the local QFile closes on return.
    bool writeFile(const QString& name, const std::string& content) const
    {
        // The parent folders have to exist before the file can be opened. For
        // "src-sound.galleryitem/sounds/a.mp3" this creates both folder levels.
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly)
            && file.write(content.data(), qint64(content.size())) == qint64(content.size());
    }

    // A package made with the zip utility from a folder of the given entries.
    COrvanFilePath package(const QString& name, const std::vector<std::pair<QString, std::string>>& entries)
    {
        // The prefix keeps the source folder apart from the package, which takes the bare name
        // beside it. Use a name once per test: entries left in the folder by an earlier call would
        // be zipped again.
        const QString folder = "src-" + name;
        for (const auto& entry : entries)
            EXPECT_TRUE(writeFile(folder + "/" + entry.first, entry.second));
        // Failures are recorded without stopping, since googletest's fatal assertions can only be
        // used in functions that return void.
        EXPECT_TRUE(
            CZipHelper::ZipFolderToFile(COrvanDirectoryPath(CAtlString(path(folder))), filePath(name)));
        return filePath(name);
    }

    // Deletes the folder and its content when the fixture is destroyed, as far as Qt can name what
    // is in it.
    QTemporaryDir m_dir;
};

// Format strings.

TEST(GalleryItemType, ClassifiesFormatStrings)
{
    // The name serves only as the label of a failure. Format strings are narrow here for easy
    // joining with kBase, and are widened just before the call.
    struct Case {
        const char* name;
        std::string format;
        // Expected type as a bare number, so that a change in the values of the enumeration is
        // noticed as well; 0 stands for no recognised item.
        unsigned int type;
    } const cases[] = {
        { "empty", "", 0 },
        { "base type alone", kBase, 0 },
        { "other base type", "application/x-other;x-original-type=image/png", 0 },
        { "base type in other case", "Application/X-Orvanco-GalleryItem;x-original-type=image/png", 0 },
        { "template", kBase + ";x-original-type=image/xml+svg;x-orvanco-scrivlet-page=template", 1 },
        { "background", kBase + ";x-original-type=image/jpeg;x-orvanco-scrivlet-page=background", 2 },
        { "text", kBase + ";x-original-type=image/xml+svg;x-orvanco-scrivlet-text=yes", 3 },
        { "ink", kBase + ";x-original-type=image/xml+svg;x-orvanco-scrivlet-ink=yes", 4 },
        { "sound", kBase + ";x-original-type=audio/mp3;x-orvanco-scrivlet-sound=yes", 5 },
        { "drawn object", kBase + ";x-original-type=image/xml+svg", 6 },
        { "animated picture", kBase + ";x-original-type=image/gif;x-orvanco-scrivlet-animation=yes", 6 },
        { "picture with web link", kBase + ";x-original-type=image/xml+svg;x-orvanco-scrivlet-link=web", 6 },
        { "flash", kBase + ";x-original-type=application/x-shockwave-flash", 7 },
        { "flash video", kBase + ";x-original-type=flv-application/octet-stream", 8 },
        { "theme", kBase + ";x-original-type=image/xml+svg;x-orvanco-scrivlet-page=theme", 11 },
        { "math without picture source", kBase + ";x-original-type=math", 12 },
        { "3-D object", kBase + ";x-original-type=model/xml+collada;x-original-type=3DObject", 13 },
        // The picture marker is tested before math and table.
        { "math object", kBase + ";x-original-type=image/xml+svg;x-original-type=math", 6 },
        { "table", kBase + ";x-original-type=image/xml+svg;x-orvanco-scrivlet-table=yes", 6 },
        { "table marker alone", kBase + ";x-orvanco-scrivlet-table=yes", 0 },
        // Fixed order: the first marker of the table wins, wherever it stands.
        { "theme before background",
            kBase + ";x-orvanco-scrivlet-page=theme;x-orvanco-scrivlet-page=background", 2 },
        { "ink and text", kBase + ";x-orvanco-scrivlet-ink=yes;x-orvanco-scrivlet-text=yes", 3 },
        { "flash with mp3",
            kBase + ";x-original-type=application/x-shockwave-flash;x-original-type=audio/mp3", 7 },
        // Sound needs both of its markers.
        { "sound flag without mp3", kBase + ";x-original-type=video/x;x-orvanco-scrivlet-sound=yes", 0 },
        { "mp3 without sound flag", kBase + ";x-original-type=audio/mp3", 0 },
        { "marker without leading ;", kBase + ";x=x-orvanco-scrivlet-page=template", 0 },
        { "marker without leading ; then picture",
            kBase + ";x=x-orvanco-scrivlet-page=template;x-original-type=image/png", 6 },
        { "marker cut off at the end", kBase + ";x-orvanco-scrivlet-page=temp", 0 },
        { "marker in other case", kBase + ";x-orvanco-scrivlet-page=Template", 0 },
        { "markers before the base type", ";x-orvanco-scrivlet-page=template" + kBase, 0 },
        { "marker before, picture after",
            ";x-orvanco-scrivlet-page=theme" + kBase + ";x-original-type=image/png", 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast brings the result to the same unsigned type as the expected number.
        EXPECT_EQ(unsigned(CGalleryItemFileHelper::GetGalleryItemType(widen(c.format).c_str())), c.type);
    }
    // GetGalleryItemType also takes a file path, so the cast states that the null meant here is a
    // format string. It must give 0 like an empty string.
    EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(static_cast<const wchar_t*>(nullptr)), 0u);
    // Text beyond ASCII elsewhere in the string does not shift the search.
    EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(
                  (L"\u00E9\u4E2D" + widen(kBase) + L";n=\U0001F600;x-orvanco-scrivlet-page=theme").c_str()),
        eGalleryItemTypeTheme);
}

// Unlike the type, these two traits need no base type before them. Both are case-sensitive
// searches: sound wants its marker with "=yes", while link is satisfied by the marker up to and
// including "=", whatever follows. Hence "x-orvanco-scrivlet-link=" counts, and the same text
// without the equals sign does not.
TEST(GalleryItemType, TraitTestsLookAnywhere)
{
    struct Case {
        const wchar_t* format;
        bool sound;
        bool link;
    } const cases[] = {
        { L"", false, false },
        { L"application/x-orvanco-galleryitem;x-original-type=audio/mp3;x-orvanco-scrivlet-sound=yes", true,
            false },
        { L"application/x-orvanco-galleryitem;x-original-type=image/xml+svg;x-orvanco-scrivlet-link=web",
            false, true },
        { L"x-orvanco-scrivlet-sound=yes;x-orvanco-scrivlet-link=page", true, true },
        { L"no base type x-orvanco-scrivlet-link=", false, true },
        { L"x-orvanco-scrivlet-sound=no;x-orvanco-scrivlet-link", false, false },
        { L"X-ORVANCO-SCRIVLET-SOUND=YES;X-ORVANCO-SCRIVLET-LINK=web", false, false },
    };
    for (const Case& c : cases) {
        // The cases have no names, so the format string itself labels a failure.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.format)));
        EXPECT_EQ(CGalleryItemFileHelper::HasSoundInAnnotation(c.format), c.sound);
        EXPECT_EQ(CGalleryItemFileHelper::HasLinkInAnnotation(c.format), c.link);
    }
}

// Package files.

using GalleryItemPackage = PackageFolder;

// Packages are sorted by the text of their metadata entry, and the table marker counts for more
// here than in a bare format string. It wins over the ink and picture markers, giving 9, but still
// loses to text, giving 3.
TEST_F(GalleryItemPackage, ClassifiesByTheRawMetadata)
{
    // Kept in a variable because it is used twice: inside a package it must give 9, and as a bare
    // string, in the last check, 6.
    const std::string table = kBase + ";x-original-type=image/xml+svg;x-orvanco-scrivlet-table=yes";
    struct Case {
        const char* name;
        // Entry names with their content, written to a folder and zipped. The order of the list
        // has no bearing on the expected type.
        std::vector<std::pair<QString, std::string>> entries;
        unsigned int type;
    } const cases[] = {
        { "theme",
            { { "metadata.xml", metadataWith(kBase + ";x-orvanco-scrivlet-page=theme") },
                { "page0.svg", "<svg/>" } },
            11 },
        { "background",
            { { "metadata.xml",
                metadataWith(kBase + ";x-original-type=image/png;x-orvanco-scrivlet-page=background") } },
            2 },
        { "table", { { "metadata.xml", metadataWith(table) } }, 9 },
        { "table text",
            { { "metadata.xml",
                metadataWith(kBase + ";x-orvanco-scrivlet-text=yes;x-orvanco-scrivlet-table=yes") } },
            3 },
        { "table ink",
            { { "metadata.xml",
                metadataWith(kBase + ";x-orvanco-scrivlet-ink=yes;x-orvanco-scrivlet-table=yes") } },
            9 },
        { "sound",
            { { "metadata.xml",
                  metadataWith(kBase + ";x-original-type=audio/mp3;x-orvanco-scrivlet-sound=yes") },
                { "sounds/a.mp3", std::string(100, 'x') } },
            5 },
        // The scan is not confined to "lom:format".
        { "marker in the title",
            { { "metadata.xml", "<t>" + kBase + ";x-orvanco-scrivlet-page=template</t>" } }, 1 },
        { "entry name in other case",
            { { "METADATA.XML", metadataWith(kBase + ";x-original-type=image/png") } }, 6 },
        { "no metadata", { { "page0.svg", "<svg/>" }, { "imsmanifest.xml", "<manifest/>" } }, 0 },
        { "metadata without base type", { { "metadata.xml", metadataWith("image/png") } }, 0 },
        { "empty metadata", { { "metadata.xml", "" } }, 0 },
        // The entry ends inside the marker: the scan must stop at its end.
        { "marker cut off at the end of the entry",
            { { "metadata.xml", kBase + ";x-orvanco-scrivlet-page=backgr" } }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the file name of the package, so names in this list must be unique
        // and must not contain a slash.
        const COrvanFilePath file = package(QString(c.name) + ".galleryitem", c.entries);
        EXPECT_EQ(unsigned(CGalleryItemFileHelper::GetGalleryItemType(file)), c.type);
    }
    // The same table format string is a picture.
    EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(widen(table).c_str()), eGalleryItemTypeImage);
}

// Every way of failing to read a package ends in type 0, the same answer as for a readable package
// that holds no item.
TEST_F(GalleryItemPackage, UnreadablePackagesAreNoItem)
{
    // The file holds a complete theme format string but is no zip archive. A result of 11 would
    // mean that the raw file had been scanned instead of an entry in it.
    ASSERT_TRUE(writeFile("text.galleryitem", metadataWith(kBase + ";x-orvanco-scrivlet-page=theme")));
    EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(filePath("text.galleryitem")), 0u);
    EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(filePath("missing.galleryitem")), 0u);
    // A folder exists under the package's name, so a mere test for existence would let it through,
    // unlike the missing file above.
    ASSERT_TRUE(QDir().mkpath(path("folder.galleryitem")));
    EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(filePath("folder.galleryitem")), 0u);
    EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(COrvanFilePath()), 0u);
}

// A metadata entry one byte over the cap is refused even though it begins
// with a good format string; one of exactly the cap is read.
TEST_F(GalleryItemPackage, MetadataOverTheCapIsNotRead)
{
    const std::string head = metadataWith(kBase + ";x-orvanco-scrivlet-page=template");
    std::string content = head;
    // Pads with NULs up to exactly the cap. The format string stays at the front, so the type can
    // be recognised as soon as the entry is read at all.
    content.resize(CGalleryItemFileHelper::MaxMetadataSize, '\0');
    const COrvanFilePath atCap = package("atcap.galleryitem", { { "metadata.xml", content } });
    EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(atCap), eGalleryItemTypeTemplate);

    // One more byte makes the entry too long; nothing else differs from the package that was
    // accepted.
    content.push_back('\0');
    const COrvanFilePath overCap = package("overcap.galleryitem", { { "metadata.xml", content } });
    // The long run of NULs compresses to very little, so the package file stays small. The refusal
    // below therefore rests on the unpacked size of the entry and not on the size of the file.
    EXPECT_LT(QFileInfo(path("overcap.galleryitem")).size(), 64 * 1024);
    EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(overCap), 0u);
}

// Package paths whose names are not UTF-8 are read like any other.
TEST_F(GalleryItemPackage, ReadsPackagesWithNamesThatAreNotUtf8)
{
    // The package is made under a plain name first, because the helpers of the fixture take
    // QString names.
    const COrvanFilePath theme = package(
        "theme.galleryitem", { { "metadata.xml", metadataWith(kBase + ";x-orvanco-scrivlet-page=theme") } });
    // The name as the bytes the file system sees. The literal is split after the escape because a
    // hex escape takes in all hex digits that follow, and the "e" of "eme" is one.
    const QByteArray raw = QFile::encodeName(m_dir.path())
        + "/th\xFF"
          "eme.galleryitem";
    // A hard link gives the same file a second name, so both paths lead to identical content and
    // only the handling of the name is tested.
    ASSERT_EQ(::link(QFile::encodeName(path("theme.galleryitem")).constData(), raw.constData()), 0);
    // In the wide path the byte 0xFF is written as the lone surrogate 0xDCFF, that is 0xDC00 +
    // 0xFF. This literal is split for the same reason as the one above.
    const COrvanFilePath odd(CAtlString(path("th"))
        + L"\xDCFF"
          L"eme.galleryitem");
    EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(odd), eGalleryItemTypeTheme);
    boost::shared_ptr<TiXmlDocument> document = boost::make_shared<TiXmlDocument>();
    // Reading an entry as XML must cope with such a path too, not just the search for the type.
    EXPECT_EQ(CGalleryItemFileHelper::GetDocumentForInternalXMLFile(odd, L"metadata.xml", document), S_OK);
    // Qt's file names cannot name the link: the folder's clean-up would
    // leave it, and the folder, behind.
    EXPECT_EQ(::unlink(raw.constData()), 0);
}

// Manifests.

struct Manifest {
    // Descriptions run parallel to attachments. Titles hold one string for each item of the page
    // groups, empty if the item has none. Themes hold one string for each matched group resource
    // and for the pages resource, empty where there is no dependency.
    std::vector<std::wstring> pages, attachments, descriptions, titles, themes;
    // One list for each group resource that was matched, which may be fewer than the titles. A
    // matched resource without files still adds an empty list.
    std::vector<std::vector<std::wstring>> groups;
    // From the href of a page to its theme. The sorted map makes comparison independent of the
    // order in which the CAtlMap is walked.
    std::map<std::wstring, std::wstring> pageThemes;
    // Comes from the root element's attribute; without that attribute the caller's value stays.
    std::wstring fileSource;
    // A field added to Manifest must be added here, in PrintTo and in ManifestOutputs::read() as
    // well, or differences in it go unnoticed.
    bool operator==(const Manifest& o) const
    {
        return pages == o.pages && attachments == o.attachments && descriptions == o.descriptions
            && titles == o.titles && themes == o.themes && groups == o.groups && pageThemes == o.pageThemes
            && fileSource == o.fileSource;
    }
};

// googletest finds this function by argument-dependent lookup and uses it when a comparison fails.
// It has to stay in the same namespace as Manifest; otherwise the failure message shows raw bytes.
void PrintTo(const Manifest& m, std::ostream* os)
{
    auto list = [os](const char* name, const std::vector<std::wstring>& items) {
        *os << name << "=[";
        for (const std::wstring& item : items)
            *os << testing::PrintToString(item) << ",";
        *os << "] ";
    };
    list("pages", m.pages);
    list("attachments", m.attachments);
    list("descriptions", m.descriptions);
    list("titles", m.titles);
    list("themes", m.themes);
    for (const auto& group : m.groups)
        list("group", group);
    *os << "pageThemes=" << testing::PrintToString(m.pageThemes)
        << " fileSource=" << testing::PrintToString(m.fileSource);
}

// Holds the output arguments in the types the helper expects. Since parsing appends to them, use a
// new object wherever earlier results must not show.
struct ManifestOutputs {
    CAtlArray<CAtlString> pages, attachments, descriptions, titles, themes;
    // read() dereferences each pointer without a test, so a null entry must not be added.
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groups;
    CAtlMap<CAtlString, CAtlString> pageThemes;
    CAtlString fileSource;

    // The groups go between the titles and the themes, unlike the order of the fields. Several
    // arguments have the same type, so two of them swapped would still compile.
    bool parse(const COrvanFilePath& file)
    {
        return CGalleryItemFileHelper::ParseManifestXml(
            file, pages, attachments, descriptions, titles, groups, themes, pageThemes, fileSource);
    }

    // Returns a deep copy. A later parse() into the same object leaves it unchanged, which is what
    // makes a comparison of before and after possible.
    Manifest read() const
    {
        auto list = [](const CAtlArray<CAtlString>& array) {
            std::vector<std::wstring> out;
            for (size_t i = 0; i < array.GetCount(); ++i)
                out.push_back(W(array[i]));
            return out;
        };
        // The values follow the order of the fields in Manifest; the two empty braces are groups
        // and pageThemes, which are filled below.
        Manifest m { list(pages), list(attachments), list(descriptions), list(titles), list(themes), {}, {},
            W(fileSource) };
        for (size_t i = 0; i < groups.GetCount(); ++i)
            m.groups.push_back(list(*groups[i]));
        for (POSITION pos = pageThemes.GetStartPosition(); pos;) {
            // GetNext returns the current pair and moves the position on; the position becomes
            // null after the last pair and ends the loop.
            const auto* pair = pageThemes.GetNext(pos);
            m.pageThemes[W(pair->m_key)] = W(pair->m_value);
        }
        return m;
    }
};

// The attributes must begin with a space, as they are joined straight onto the closing quote of
// the version. All three parts go in unescaped, so the caller writes entities such as &amp; where
// text needs them.
std::string manifestXml(
    const std::string& rootAttributes, const std::string& organizations, const std::string& resources)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest identifier=\"id1\" version=\"2006-01\""
        + rootAttributes + ">\n<metadata><schema>ADL SCORM</schema></metadata>\n<organizations>"
        + organizations + "</organizations>\n<resources>" + resources + "</resources>\n</manifest>\n";
}

using GalleryItemManifest = PackageFolder;

// The cases pin down a single walk through the resources. The items of the page groups wait in
// order, and a resource is taken as a group only if its identifier equals the reference of the
// item next in line. The pages and attachments resources are recognised by name, ignoring case.
// Others, such as images or the themes' own resources, add nothing.
TEST_F(GalleryItemManifest, ReadsTheManifestSubset)
{
    // The second title holds the UTF-8 bytes C3 A4, which must come back as the single character
    // U+00E4.
    const std::string twoGroups
        = "<organization id=\"pagegroups\">"
          "<item id=\"g1\" identifierref=\"g1_pages\"><title>First</title></item>"
          "<item id=\"g2\" identifierref=\"g2_pages\"><title>Zweite \xC3\xA4</title></item>"
          "</organization>";
    struct Case {
        const char* name;
        std::string xml;
        // Fields in the order of Manifest. In the first case g1_pages gives the group page1.svg,
        // page2.svg and the theme th1, while g2_pages has no files and gives an empty group with
        // the theme th2. The pages resource then supplies the page list and the third theme,
        // "all".
        Manifest expected;
    } const cases[] = {
        { "as written",
            manifestXml(" orvanscrivlet:filesource=\"Scrivlet 11.2\"", twoGroups,
                "<resource identifier=\"g1_pages\" href=\"page1.svg\" type=\"webcontent\">"
                "<file href=\"page1.svg\" orvanscrivlet:theme=\"th1\"/><file href=\"page2.svg\"/>"
                "<dependency identifierref=\"th1\"/></resource>"
                "<resource identifier=\"g2_pages\" href=\"\"><dependency identifierref=\"th2\"/></resource>"
                "<resource identifier=\"pages\" href=\"page1.svg\"><file href=\"page1.svg\"/>"
                "<file href=\"page2.svg\"/><dependency identifierref=\"all\"/></resource>"
                "<resource identifier=\"images\"><file href=\"images/a.png\"/></resource>"
                "<resource identifier=\"attachments\">"
                "<file href=\"file://attachments/a.pdf\" orvanscrivlet:description=\"A &amp; B\"/></resource>"
                "<resource identifier=\"th1\" href=\"themes\\th1\\theme.galleryitem\">"
                "<file href=\"themes\\th1\\theme.galleryitem\"/></resource>"),
            { { L"page1.svg", L"page2.svg" }, { L"file://attachments/a.pdf" }, { L"A & B" },
                { L"First", L"Zweite \u00E4" }, { L"th1", L"th2", L"all" },
                { { L"page1.svg", L"page2.svg" }, {} }, { { L"page1.svg", L"th1" } }, L"Scrivlet 11.2" } },
        // The organization's id ignores case, the group references do not.
        { "PageGroups in capitals",
            manifestXml("",
                "<organization id=\"PageGroups\"><item identifierref=\"G1_pages\"><title>One</title></item>"
                "</organization>",
                "<resource identifier=\"g1_pages\"><file href=\"x.svg\"/></resource>"
                "<resource identifier=\"G1_pages\"><file href=\"p.svg\"/></resource>"
                "<resource identifier=\"PAGES\"><file href=\"p.svg\"/></resource>"),
            { { L"p.svg" }, {}, {}, { L"One" }, { L"", L"" }, { { L"p.svg" } }, {}, L"keep" } },
        { "other organizations are passed over",
            manifestXml("",
                "<organization id=\"other\"><item identifierref=\"o\"><title>O</title></item>"
                "</organization>",
                "<resource identifier=\"o\"><file href=\"o.svg\"/></resource>"),
            { {}, {}, {}, {}, {}, {}, {}, L"keep" } },
        // g2's resource comes first and is passed over; g1's then matches,
        // and nothing after it can match g2 any more.
        { "group resource out of order is passed over",
            manifestXml("", twoGroups,
                "<resource identifier=\"g2_pages\"><file href=\"b.svg\"/></resource>"
                "<resource identifier=\"g1_pages\"><file href=\"a.svg\"/></resource>"
                "<resource identifier=\"g2_pages\"><file href=\"b.svg\"/></resource>"),
            { {}, {}, {}, { L"First", L"Zweite \u00E4" }, { L"", L"" }, { { L"a.svg" }, { L"b.svg" } }, {},
                L"keep" } },
        { "groups out of order, never caught up",
            manifestXml("", twoGroups,
                "<resource identifier=\"g2_pages\"><file href=\"b.svg\"/></resource>"
                "<resource identifier=\"g1_pages\"><file href=\"a.svg\"/></resource>"),
            { {}, {}, {}, { L"First", L"Zweite \u00E4" }, { L"" }, { { L"a.svg" } }, {}, L"keep" } },
        // Without identifierref only a resource without identifier matches,
        // and until one comes no later group does.
        { "item without identifierref",
            manifestXml("",
                "<organization id=\"pagegroups\"><item/><item "
                "identifierref=\"g2_pages\"><title>T</title></item>"
                "</organization>",
                "<resource identifier=\"g2_pages\"><file href=\"early.svg\"/></resource>"
                "<resource><file href=\"none.svg\"/></resource>"
                "<resource identifier=\"g2_pages\"><file href=\"late.svg\"/></resource>"),
            { {}, {}, {}, { L"", L"T" }, { L"", L"" }, { { L"none.svg" }, { L"late.svg" } }, {}, L"keep" } },
        { "pages without dependency",
            manifestXml("", "", "<resource identifier=\"pages\"><file href=\"p1.svg\"/><file/></resource>"),
            { { L"p1.svg" }, {}, {}, {}, { L"" }, {}, {}, L"keep" } },
        // References and descriptions stay index for index.
        { "attachment without description or href",
            manifestXml("", "",
                "<resource identifier=\"Attachments\">"
                "<file href=\"file://attachments/a.doc\"/>"
                "<file orvanscrivlet:description=\"only text\"/>"
                "<file href=\"file://attachments/c.txt\" orvanscrivlet:description=\"c\"/></resource>"),
            { {}, { L"file://attachments/a.doc", L"", L"file://attachments/c.txt" },
                { L"", L"only text", L"c" }, {}, {}, {}, {}, L"keep" } },
        // A group file without href is passed over with its theme; a later
        // theme for the same page replaces the earlier one.
        { "group file without href",
            manifestXml("", "<organization id=\"pagegroups\"><item identifierref=\"g\"/></organization>",
                "<resource identifier=\"g\"><file orvanscrivlet:theme=\"lost\"/>"
                "<file href=\"p.svg\" orvanscrivlet:theme=\"old\"/><file href=\"p.svg\" "
                "orvanscrivlet:theme=\"new\"/>"
                "</resource>"),
            { {}, {}, {}, { L"" }, { L"" }, { { L"p.svg", L"p.svg" } }, { { L"p.svg", L"new" } }, L"keep" } },
        { "no organizations or resources", "<manifest orvanscrivlet:filesource=\"\xE2\x82\xAC 1\"/>",
            { {}, {}, {}, {}, {}, {}, {}, L"\u20AC 1" } },
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files are simply numbered, m0.xml and onwards, so case names are free to hold any text.
        const QString name = QString("m%1.xml").arg(index++);
        ASSERT_TRUE(writeFile(name, c.xml));
        ManifestOutputs outputs;
        // A value to recognise: it must survive in the cases whose root has no filesource
        // attribute and be replaced in those that have one.
        outputs.fileSource = L"keep";
        ASSERT_TRUE(outputs.parse(filePath(name)));
        EXPECT_EQ(outputs.read(), c.expected);
    }
}

// Outputs are appended to, and left alone when the manifest cannot be read.
TEST_F(GalleryItemManifest, FailuresLeaveTheOutputsAlone)
{
    // Each output starts with one value of its own, so clearing, overwriting and stray additions
    // would all show.
    ManifestOutputs outputs;
    outputs.pages.Add(L"p0");
    outputs.attachments.Add(L"a0");
    outputs.descriptions.Add(L"d0");
    outputs.titles.Add(L"t0");
    outputs.themes.Add(L"th0");
    outputs.groups.Add(boost::make_shared<CAtlArray<CAtlString>>());
    outputs.pageThemes.SetAt(L"p0", L"th0");
    outputs.fileSource = L"f0";
    // Taken before the first attempt and used as the yardstick for every failing file.
    const Manifest before = outputs.read();

    // Well-formed as far as it goes, but with only a declaration and a comment there is no root
    // element to read.
    ASSERT_TRUE(writeFile("noroot.xml", "<?xml version=\"1.0\"?>\n<!-- nothing here -->\n"));
    // The end tag does not match the element still open, so the text begins like a manifest and
    // fails part of the way through.
    ASSERT_TRUE(writeFile("broken.xml", "<manifest><organizations></manifest>"));
    ASSERT_TRUE(writeFile("empty.xml", ""));
    ASSERT_TRUE(QDir().mkpath(path("folder.xml")));
    // All files are tried on the same outputs. The name missing.xml is deliberately never written.
    for (const char* name : { "noroot.xml", "broken.xml", "empty.xml", "missing.xml", "folder.xml" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(outputs.parse(filePath(name)));
        EXPECT_EQ(outputs.read(), before);
    }

    // Parsed into the outputs that came through the failures, this manifest touches each of them
    // once more.
    ASSERT_TRUE(writeFile("good.xml",
        manifestXml(" orvanscrivlet:filesource=\"v2\"",
            "<organization id=\"pagegroups\"><item "
            "identifierref=\"g\"><title>T</title></item></organization>",
            "<resource identifier=\"g\"><file href=\"p1\" orvanscrivlet:theme=\"th1\"/></resource>"
            "<resource identifier=\"pages\"><file href=\"p1\"/></resource>"
            "<resource identifier=\"attachments\"><file href=\"a1\" "
            "orvanscrivlet:description=\"d1\"/></resource>")));
    ASSERT_TRUE(outputs.parse(filePath("good.xml")));
    // Lists keep their old value and gain the new ones behind it. The themes gain two empty
    // strings, one for the group g and one for the pages resource, since neither has a dependency.
    // Only the file source is replaced, from f0 to v2.
    const Manifest after { { L"p0", L"p1" }, { L"a0", L"a1" }, { L"d0", L"d1" }, { L"t0", L"T" },
        { L"th0", L"", L"" }, { {}, { L"p1" } }, { { L"p0", L"th0" }, { L"p1", L"th1" } }, L"v2" };
    EXPECT_EQ(outputs.read(), after);
}

// Entries as XML documents.

using GalleryItemDocument = PackageFolder;

// Two kinds of failure are told apart: E_FAIL when the entry's bytes cannot be had, and
// E_INVALIDARG when they are read but give no document, or when the caller passes no document to
// fill.
TEST_F(GalleryItemDocument, ParsesOneEntry)
{
    // The metadata entry is malformed on purpose, and the third entry exists but has no content.
    // Both are found in the package and fail only at parsing.
    const COrvanFilePath file = package("doc.galleryitem",
        { { "page0.svg", "<svg width=\"10\">  two  spaces  </svg>" },
            { "metadata.xml", "<lom:lom><unclosed>" }, { "empty.xml", "" } });
    // Stored as "page0.svg"; the capitals show that entry names are matched without regard to
    // case.
    const CAtlString page0(L"PAGE0.svg");
    struct Case {
        const char* name;
        COrvanFilePath package;
        CAtlString entry;
        HRESULT result;
    } const cases[] = {
        { "good entry, name in other case", file, page0, S_OK },
        { "missing entry", file, L"preview.png", E_FAIL },
        { "missing package", filePath("missing.galleryitem"), page0, E_FAIL },
        { "malformed text", file, L"metadata.xml", E_INVALIDARG },
        { "empty entry", file, L"empty.xml", E_INVALIDARG },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, so a root element left by an earlier success cannot
        // satisfy the check below.
        const boost::shared_ptr<TiXmlDocument> document = boost::make_shared<TiXmlDocument>();
        EXPECT_EQ(
            CGalleryItemFileHelper::GetDocumentForInternalXMLFile(c.package, c.entry, document), c.result);
        // Reads as an implication: where success is expected there must be a root element, and for
        // the failing cases nothing is asked of the document.
        EXPECT_TRUE(c.result != S_OK || document->RootElement());
    }

    const boost::shared_ptr<TiXmlDocument> document = boost::make_shared<TiXmlDocument>();
    ASSERT_EQ(CGalleryItemFileHelper::GetDocumentForInternalXMLFile(file, page0, document), S_OK);
    EXPECT_STREQ(document->RootElement()->Attribute("width"), "10");
    // The doubled and outer spaces must survive, which means that TinyXml's condensing of white
    // space is off during the parse.
    EXPECT_STREQ(document->RootElement()->GetText(), "  two  spaces  ");
    // The package and the entry are the ones that just succeeded, so the null document alone
    // accounts for the error.
    EXPECT_EQ(CGalleryItemFileHelper::GetDocumentForInternalXMLFile(
                  file, page0, boost::shared_ptr<TiXmlDocument>()),
        E_INVALIDARG);
}

TEST_F(GalleryItemDocument, RefusesEntriesOverTheCap)
{
    std::string content = "<a/>";
    // One byte over the cap. The text in front is a complete element, so a success here would mean
    // that the entry had been read in spite of its size.
    content.resize(CGalleryItemFileHelper::MaxXmlEntrySize + 1, '\0');
    const COrvanFilePath file = package("big.galleryitem", { { "overcap.xml", content } });
    const boost::shared_ptr<TiXmlDocument> document = boost::make_shared<TiXmlDocument>();
    // Too large counts as not readable, E_FAIL, and not as malformed. The document must be left
    // without a root element.
    EXPECT_EQ(CGalleryItemFileHelper::GetDocumentForInternalXMLFile(file, L"overcap.xml", document), E_FAIL);
    EXPECT_EQ(document->RootElement(), nullptr);
}

// Another thread parses with white space condensed all the while; every
// document read here keeps its white space.
TEST_F(GalleryItemDocument, KeepsWhiteSpaceWhileOthersCondenseIt)
{
    // The text has a run of spaces and a line break; condensing would turn it into "x y z", so any
    // leak of the other thread's setting is visible.
    const COrvanFilePath file = package("ws.galleryitem", { { "metadata.xml", "<a>x   y\n z</a>" } });
    std::atomic<bool> stop { false };
    // Counts the parses of the other thread that truly condensed, and tells this thread when the
    // overlap has begun.
    std::atomic<int> condensed { 0 };
    std::thread other([&] {
        while (!stop) {
            TiXmlDocument doc;
            {
                // TinyXml keeps the switch for condensing in a static member shared by the whole
                // process, so an unguarded setting would reach parses in other threads. The inner
                // block ends the guard right after the parse, before the result is examined.
                CTiXmlParseGuard guard(true);
                doc.Parse("<b>p   q</b>");
            }
            if (doc.RootElement() && std::string(doc.RootElement()->GetText()) == "p q")
                ++condensed;
        }
    });
    // Only read once the other thread is parsing, so the two really overlap
    // even on a loaded machine.
    for (int spins = 0; condensed.load() == 0 && spins < 10000; ++spins)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Many rounds, because a clash between the threads depends on timing and a single read could
    // easily miss it.
    for (int i = 0; i < 300; ++i) {
        const boost::shared_ptr<TiXmlDocument> document = boost::make_shared<TiXmlDocument>();
        ASSERT_EQ(
            CGalleryItemFileHelper::GetDocumentForInternalXMLFile(file, L"metadata.xml", document), S_OK);
        ASSERT_STREQ(document->RootElement()->GetText(), "x   y\n z");
    }
    stop = true;
    // The thread uses local variables of this test by reference, so it has to end before they go
    // out of scope.
    other.join();
    // At zero the other thread never condensed anything, and the loop above would have proved
    // nothing.
    EXPECT_GT(condensed.load(), 0);
}

// Previews.

// Names of extracted previews now in the private temporary folder.
QStringList previewFiles()
{
    const QString folder(COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString());
    // QDir sorts by name unless told otherwise, so two listings of the same files compare equal.
    // The System flag adds special files, such as broken links, to the regular ones.
    return QDir(folder).entryList(QStringList() << "svkdroppreviewimage*", QDir::Files | QDir::System);
}

TEST_F(GalleryItemPackage, PreviewGoesToAFreshFileOfThePrivateFolder)
{
    // Starts like a PNG but is no picture. The preview must be copied byte for byte, without being
    // decoded on the way.
    const std::string png = "\x89PNG\r\n\x1a\n not really, but bytes are bytes";
    const COrvanFilePath file
        = package("p.galleryitem", { { "preview.png", png }, { "metadata.xml", "<a/>" } });
    const COrvanFilePath first = CGalleryItemFileHelper::GetPreviewFileFromGalleryItemFile(file);
    // A second call for the same package, to show that each call makes a file of its own.
    const COrvanFilePath second = CGalleryItemFileHelper::GetPreviewFileFromGalleryItemFile(file);
    for (const COrvanFilePath& preview : { first, second }) {
        const QFileInfo info(QString(preview.GetFilePathString()));
        // Both sides go through QFileInfo, so a difference in form, such as a slash at the end,
        // does not matter.
        EXPECT_EQ(info.absolutePath(),
            QFileInfo(QString(COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString()))
                .absoluteFilePath());
        EXPECT_TRUE(info.fileName().startsWith("svkdroppreviewimage")) << info.fileName().toStdString();
        EXPECT_TRUE(info.fileName().endsWith(".png"));
        QFile in(info.filePath());
        // Opened without text mode: the content holds both a carriage return with line feed and a
        // bare line feed, which must arrive unchanged.
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll().toStdString(), png);
    }
    EXPECT_NE(QString(first.GetFilePathString()), QString(second.GetFilePathString()));
    // Previews lie outside the fixture's folder, so its clean-up does not reach them and the test
    // deletes them itself.
    QFile::remove(QString(first.GetFilePathString()));
    QFile::remove(QString(second.GetFilePathString()));

    // A package whose name is not UTF-8.
    const QByteArray raw = QFile::encodeName(m_dir.path()) + "/p\xFF.galleryitem";
    ASSERT_EQ(::link(QFile::encodeName(path("p.galleryitem")).constData(), raw.constData()), 0);
    // The same mapping of byte 0xFF to 0xDCFF as in the type test. No split is needed, as the dot
    // after the escape is not a hex digit.
    const COrvanFilePath odd(CAtlString(path("p")) + L"\xDCFF.galleryitem");
    const COrvanFilePath third = CGalleryItemFileHelper::GetPreviewFileFromGalleryItemFile(odd);
    // Stops here on an empty path, since the checks below need a real file name.
    ASSERT_FALSE(third.GetFilePathString().IsEmpty());
    EXPECT_TRUE(third.FileExists());
    QFile::remove(QString(third.GetFilePathString()));
    // Qt's file names cannot name the link: the folder's clean-up would
    // leave it, and the folder, behind.
    EXPECT_EQ(::unlink(raw.constData()), 0);
}

// Every package without a readable preview gives an empty path and leaves
// no file behind.
TEST_F(GalleryItemPackage, NoPreviewGivesAnEmptyPathAndNoFile)
{
    const COrvanFilePath without = package("without.galleryitem", { { "metadata.xml", "<a/>" } });
    // A preview whose compressed data is damaged fails its check.
    std::string big;
    // The largest product, 19999 * 7919 = 158372081, fits in a 32-bit int. The values begin 0,
    // 138, 25 and run through all of 0 to 250 in every 251 bytes, so the content is the same on
    // each run.
    for (int i = 0; i < 20000; ++i)
        big.push_back(static_cast<char>((i * 7919) % 251));
    const COrvanFilePath corrupt = package("corrupt.galleryitem", { { "preview.png", big } });
    {
        // The block closes the file at its end, so the changed bytes are written out before the
        // package is read.
        QFile f(path("corrupt.galleryitem"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // XOR with a value other than zero alters every byte it touches. The first 200 bytes stay
        // as they are, including the zip header at the very start, so the entry can still be found
        // and the failure comes later, in its data.
        for (int i = 200; i < 400; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        // Reading moved the position to the end of the file; without going back, the write would
        // append a second copy instead of replacing the first.
        f.seek(0);
        f.write(bytes);
    }
    ASSERT_TRUE(writeFile("text.galleryitem", "not a zip at all"));
    const COrvanFilePath cases[] = { without, corrupt, filePath("text.galleryitem"),
        filePath("missing.galleryitem"), COrvanFilePath() };
    // The folder is not the fixture's own and may already hold previews, so the test compares with
    // this listing instead of expecting none.
    const QStringList before = previewFiles();
    for (const COrvanFilePath& c : cases) {
        SCOPED_TRACE(QString(c.GetFilePathString()).toStdString());
        EXPECT_TRUE(
            CGalleryItemFileHelper::GetPreviewFileFromGalleryItemFile(c).GetFilePathString().IsEmpty());
        // Checked after each package, so the first case to fail here is the one that left a file.
        // For the damaged preview this also covers output begun before the error was found.
        EXPECT_EQ(previewFiles(), before);
    }
}

} // namespace
