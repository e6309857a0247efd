/*
 * Checks the XML that CGalleryItemFileHelper writes for a package: the manifest with its pages,
 * groups and themes, and the metadata record. The fixture's manifest() writes a fixed set of pages
 * and files, so several tests vary only groups and themes, and then compare the text or parse it
 * back. Others call the writer directly for html folders, missing pages, unwritable targets and a
 * write cut short. The metadata tests compare the written file or edit a TinyXML document in
 * memory. The software version is state kept by the helper between calls, so the fixture resets it
 * after a test.
 */
#include "CGalleryItemFileHelper.h"
#include "GalleryItemsTestSupport.h"
#include "IORVANXMLWriter.h"
#include "TiXmlHelper.h"

#include <QDir>
#include <boost/make_shared.hpp>
#include <csignal>
#include <sys/resource.h>
#include <tinyxml.h>

using galleryitemstest::FixedSources;
using galleryitemstest::ItemsFolder;
using galleryitemstest::Utf8;
using galleryitemstest::Wide;

namespace {

using PathList = CAtlArray<COrvanFilePath>;
using TextList = CAtlArray<CAtlString>;
using TextMap = CAtlMap<CAtlString, CAtlString>;
using GroupList = CAtlArray<boost::shared_ptr<CAtlArray<COrvanFilePath>>>;

class GalleryItemWriter : public ItemsFolder {
protected:
    // A version left set would put a filesource attribute into the manifests of later tests, and
    // one of them checks that it is absent.
    ~GalleryItemWriter() override { CGalleryItemFileHelper::SetClientSoftwareVersionInfo(CAtlStringA()); }

    // Paths of package files, all below pkg. The pages named with it are not created on disk: the
    // manifest tests need only their paths.
    COrvanFilePath in(const char* relative) const { return file(QString("pkg/") + relative); }
    // Without arguments this gives an empty list, not a null pointer, which is how the tests
    // describe a group without pages.
    boost::shared_ptr<PathList> group(std::initializer_list<const char*> pages) const
    {
        auto list = boost::make_shared<PathList>();
        for (const char* page : pages)
            list->Add(in(page));
        return list;
    }
    // The lists ids, titles and groups belong together by index: entry 1 of each describes the
    // second group. The theme maps are keyed by group id and by page file name.
    std::string manifest(const TextMap& groupThemes, const TextMap& pageThemes, const TextList& ids,
        const TextList& titles, const GroupList& groups)
    {
        // Most tests here put the manifest beside pkg, not inside it, yet expect hrefs such as
        // page0.svg without pkg/. They are thus relative to the pages' folder and not to the
        // manifest's.
        PathList pages, pictures, sounds, none;
        pages.Add(in("page0.svg"));
        pages.Add(in("page1.svg"));
        pages.Add(in("page2.svg"));
        pictures.Add(in("images/a.png"));
        sounds.Add(in("sounds/s.mp3"));
        TextList attachments, descriptions;
        // Attachments are given as finished text and not as paths. The ampersand must be escaped
        // in both attributes.
        attachments.Add(CAtlString(L"file://attachments/x & y.pdf"));
        descriptions.Add(CAtlString(L"x & y.pdf"));
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns a string.
        EXPECT_TRUE(CGalleryItemFileHelper::WriteManifestXml(file("imsmanifest.xml"), pages, pictures, sounds,
            attachments, descriptions, none, none, none, none, none, none, groupThemes, pageThemes, ids,
            titles, groups));
        return read("imsmanifest.xml");
    }
};

// Compares the whole text, so the order of resources, attributes and empty elements is fixed by
// this test, and a change of any of them has to be made here too.
TEST_F(GalleryItemWriter, ManifestWithThreeGroupsAndThemesDifferingInCase)
{
    CGalleryItemFileHelper::SetClientSoftwareVersionInfo(CAtlStringA("14.2.0"));
    TextMap groupThemes, pageThemes;
    // The two themes differ only in case. The groups keep their own spelling in their dependency
    // elements, but a single theme resource is written for both.
    groupThemes.SetAt(CAtlString(L"g1"), CAtlString(L"ThemeA"));
    groupThemes.SetAt(CAtlString(L"g3"), CAtlString(L"themea"));
    pageThemes.SetAt(CAtlString(L"page1.svg"), CAtlString(L"PageTheme"));
    TextList ids, titles;
    for (const wchar_t* id : { L"g1", L"g2", L"g3" })
        ids.Add(CAtlString(id));
    // The second title needs escaping of <, > and &, and its last letter, U+00E9, must come out as
    // the UTF-8 bytes C3 A9.
    for (const wchar_t* title : { L"One", L"<Two> & \x00E9", L"Three" })
        titles.Add(CAtlString(title));
    GroupList groups;
    groups.Add(group({ "page0.svg", "page1.svg" }));
    // A group without pages still gets its item and its resource, with an empty href and no file
    // elements.
    groups.Add(group({}));
    groups.Add(group({ "page2.svg" }));

    const std::string written = manifest(groupThemes, pageThemes, ids, titles, groups);
    // The map's order decides which spelling of the theme is written.
    POSITION first = groupThemes.GetStartPosition();
    // GetNextValue returns the value at the position and moves on. The writer got this same
    // unchanged map, so the first entry found here is the first one it met.
    const std::string theme = Utf8(groupThemes.GetNextValue(first));
    // The page theme appears as an attribute of page1.svg inside its group, but not in the pages
    // resource, and gets no theme resource of its own. Flash, videos, annotationmetadata and brush
    // are written even when empty, while html is missing. In the theme paths the separator is one
    // backslash.
    const std::string expected
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<manifest identifier=\"id1\" version=\"2006-01\" orvanscrivlet:filesource=\"14.2.0\" "
          "xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" "
          "xmlns:adlcp=\"http://www.adlnet.org/xsd/adlcp_v1p3\" "
          "xmlns:orvanscrivlet=\"http://orvan.example/2006-01/scrivlet\" "
          "xmlns:orvangallery=\"http://orvan.example/2006-01/gallery\">"
          "<metadata><schema>ADL SCORM</schema><schemaversion>CAM 1.3</schemaversion>"
          "<adlcp:location>metadata.xml</adlcp:location></metadata>"
          "<organizations><organization id=\"pagegroups\">"
          "<item id=\"g1\" identifierref=\"g1_pages\"><title>One</title></item>"
          "<item id=\"g2\" identifierref=\"g2_pages\"><title>&lt;Two&gt; &amp; \xC3\xA9</title></item>"
          "<item id=\"g3\" identifierref=\"g3_pages\"><title>Three</title></item>"
          "</organization></organizations><resources>"
          "<resource identifier=\"g1_pages\" href=\"page0.svg\" type=\"webcontent\" "
          "adlcp:scormType=\"asset\">"
          "<file href=\"page0.svg\"/><file href=\"page1.svg\" orvanscrivlet:theme=\"PageTheme\"/>"
          "<dependency identifierref=\"ThemeA\"/></resource>"
          "<resource identifier=\"g2_pages\" href=\"\" type=\"webcontent\" adlcp:scormType=\"asset\"/>"
          "<resource identifier=\"g3_pages\" href=\"page2.svg\" type=\"webcontent\" "
          "adlcp:scormType=\"asset\">"
          "<file href=\"page2.svg\"/><dependency identifierref=\"themea\"/></resource>"
          "<resource identifier=\"pages\" href=\"page0.svg\" type=\"webcontent\" adlcp:scormType=\"asset\">"
          "<file href=\"page0.svg\"/><file href=\"page1.svg\"/><file href=\"page2.svg\"/></resource>"
          "<resource identifier=\"images\"><file href=\"images/a.png\"/></resource>"
          "<resource identifier=\"sounds\"><file href=\"sounds/s.mp3\"/></resource>"
          "<resource identifier=\"attachments\"><file href=\"file://attachments/x &amp; y.pdf\" "
          "orvanscrivlet:description=\"x &amp; y.pdf\"/></resource>"
          "<resource identifier=\"flash\"/><resource identifier=\"videos\"/>"
          "<resource identifier=\"annotationmetadata\"/><resource identifier=\"brush\"/>"
          "<resource identifier=\""
        + theme + "\" href=\"themes\\" + theme
        + "\\theme.galleryitem\" type=\"webcontent\" adlcp:scormType=\"asset\">" + "<file href=\"themes\\"
        + theme + "\\theme.galleryitem\"/></resource></resources></manifest>";
    EXPECT_EQ(written, expected);
}

TEST_F(GalleryItemWriter, AllGroupThemeGoesToThePagesResourceOnly)
{
    TextMap groupThemes;
    // This key is no group's id but a reserved name: its theme applies to all pages, so the
    // dependency is written in the pages resource and not in that of g1.
    groupThemes.SetAt(CAtlString(L"All Group"), CAtlString(L"Everywhere"));
    TextList ids, titles;
    ids.Add(CAtlString(L"g1"));
    titles.Add(CAtlString(L"One"));
    GroupList groups;
    groups.Add(group({ "page0.svg" }));
    const std::string written = manifest(groupThemes, TextMap(), ids, titles, groups);
    EXPECT_NE(written.find("<resource identifier=\"g1_pages\" href=\"page0.svg\" type=\"webcontent\" "
                           "adlcp:scormType=\"asset\"><file href=\"page0.svg\"/></resource>"),
        std::string::npos);
    EXPECT_NE(written.find("<file href=\"page2.svg\"/><dependency identifierref=\"Everywhere\"/></resource>"),
        std::string::npos);
    EXPECT_NE(
        written.find("<resource identifier=\"Everywhere\" href=\"themes\\Everywhere\\theme.galleryitem\""),
        std::string::npos);
    // The first and the last match are the same, so there is exactly one dependency in the whole
    // manifest.
    EXPECT_EQ(written.find("dependency"), written.rfind("dependency"));
    // No version was set in this test, and then the attribute is left out altogether instead of
    // being written empty.
    EXPECT_EQ(written.find("orvanscrivlet:filesource"), std::string::npos);
}

// Writes a manifest and parses it again, so the writer and the parser must agree on names, escapes
// and encoding.
TEST_F(GalleryItemWriter, ManifestReadsBackWithTheSameValues)
{
    // The version goes in as UTF-8 bytes and comes back as a wide string; the last check converts
    // it again and expects the same bytes.
    CGalleryItemFileHelper::SetClientSoftwareVersionInfo(CAtlStringA("9.9 \xC3\xA9"));
    TextMap groupThemes, pageThemes;
    groupThemes.SetAt(CAtlString(L"g2"), CAtlString(L"T2"));
    groupThemes.SetAt(CAtlString(L"All Group"), CAtlString(L"TAll"));
    pageThemes.SetAt(CAtlString(L"page2.svg"), CAtlString(L"PT"));
    TextList ids, titles;
    ids.Add(CAtlString(L"g1"));
    ids.Add(CAtlString(L"g2"));
    titles.Add(CAtlString(L"First & <one>"));
    titles.Add(CAtlString(L"Zweite \x00FC"));
    GroupList groups;
    groups.Add(group({ "page0.svg", "page1.svg" }));
    groups.Add(group({ "page2.svg" }));
    // The returned text is not needed, since the parser reads the file that this call leaves in
    // the test folder.
    manifest(groupThemes, pageThemes, ids, titles, groups);

    TextList pages, attachments, descriptions, readTitles, themes;
    CAtlArray<boost::shared_ptr<TextList>> readGroups;
    TextMap readPageThemes;
    CAtlString source;
    ASSERT_TRUE(CGalleryItemFileHelper::ParseManifestXml(file("imsmanifest.xml"), pages, attachments,
        descriptions, readTitles, readGroups, themes, readPageThemes, source));
    // The three pages come from the pages resource. The groups' resources name the same files
    // again, and those must not be counted twice.
    ASSERT_EQ(pages.GetCount(), 3u);
    EXPECT_EQ(Utf8(pages[0]), "page0.svg");
    EXPECT_EQ(Utf8(pages[2]), "page2.svg");
    ASSERT_EQ(attachments.GetCount(), 1u);
    EXPECT_EQ(Utf8(attachments[0]), "file://attachments/x & y.pdf");
    EXPECT_EQ(Utf8(descriptions[0]), "x & y.pdf");
    ASSERT_EQ(readTitles.GetCount(), 2u);
    EXPECT_EQ(Utf8(readTitles[0]), "First & <one>");
    EXPECT_EQ(Utf8(readTitles[1]), "Zweite \xC3\xBC");
    ASSERT_EQ(readGroups.GetCount(), 2u);
    ASSERT_EQ(readGroups[0]->GetCount(), 2u);
    EXPECT_EQ(Utf8((*readGroups[0])[1]), "page1.svg");
    ASSERT_EQ(readGroups[1]->GetCount(), 1u);
    EXPECT_EQ(Utf8((*readGroups[1])[0]), "page2.svg");
    // One theme for each group in order, then the one for all pages: g1 has none and gives an
    // empty text, g2 gives T2, and TAll follows as the third.
    ASSERT_EQ(themes.GetCount(), 3u);
    EXPECT_EQ(Utf8(themes[0]), "");
    EXPECT_EQ(Utf8(themes[1]), "T2");
    EXPECT_EQ(Utf8(themes[2]), "TAll");
    CAtlString pageTheme;
    EXPECT_TRUE(readPageThemes.Lookup(CAtlString(L"page2.svg"), pageTheme));
    EXPECT_EQ(Utf8(pageTheme), "PT");
    EXPECT_EQ(Utf8(source), "9.9 \xC3\xA9");
}

// The caller passes folders, and the writer finds the files in them itself. That is why these
// files, unlike the pages in other tests, must exist on disk.
TEST_F(GalleryItemWriter, HtmlFilesAreNamedFromTheFolderAboveHtml)
{
    ASSERT_TRUE(write("pkg/html/widget/index.html", "<p/>"));
    ASSERT_TRUE(write("pkg/html/widget/js/app.js", "x"));
    ASSERT_TRUE(write("pkg/html/widget1/a.txt", "y"));
    PathList pages, none, html;
    // One page is needed even in a test about html, because this form of the call throws when the
    // list of pages is empty.
    pages.Add(in("page0.svg"));
    html.Add(in("html/widget"));
    html.Add(in("html/widget1"));
    ASSERT_TRUE(
        CGalleryItemFileHelper::WriteManifestXml(file("m.xml"), pages, none, none, TextList(), TextList(),
            none, none, none, none, none, html, TextMap(), TextMap(), TextList(), TextList(), GroupList()));
    // Each folder with the folders below it, sorted by their names.
    EXPECT_NE(read("m.xml").find(
                  "<resource identifier=\"html\"><file href=\"html/widget/js/app.js\"/>"
                  "<file href=\"html/widget/index.html\"/><file href=\"html/widget1/a.txt\"/></resource>"
                  "<resource identifier=\"videos\"/>"),
        std::string::npos);
}

TEST_F(GalleryItemWriter, ManifestWithoutPagesOrPlaceIsRefused)
{
    // Two different refusals: an empty list of pages is an exception, while a folder that does not
    // exist is an ordinary false. In the first case no file may have been made.
    PathList pages, none;
    EXPECT_THROW(
        CGalleryItemFileHelper::WriteManifestXml(file("m.xml"), pages, none, none, TextList(), TextList(),
            none, none, none, none, none, none, TextMap(), TextMap(), TextList(), TextList(), GroupList()),
        std::out_of_range);
    EXPECT_FALSE(exists("m.xml"));
    pages.Add(in("page0.svg"));
    EXPECT_FALSE(CGalleryItemFileHelper::WriteManifestXml(file("missing/m.xml"), pages, none, none,
        TextList(), TextList(), none, none, none, none, none, none, TextMap(), TextMap(), TextList(),
        TextList(), GroupList()));
}

// Every write past the limit fails as on a full disk (root too).
class GalleryItemWriterFileSizeLimit {
public:
    // The limit applies to the whole process and not just to the file under test, so an object of
    // this class should live no longer than the call it is meant for.
    explicit GalleryItemWriterFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process. Ignoring it before the limit is lowered turns a
        // write past the limit into an error, EFBIG, that the writer can report.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the old values and lowers the soft limit alone. The hard limit stays, so the
        // destructor can raise the soft one again without privileges.
        rlimit cut = m_old;
        cut.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &cut);
    }
    // Undoes the steps in reverse. The handler comes last, so the signal stays ignored for as long
    // as the low limit is in force.
    ~GalleryItemWriterFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // The values found by the constructor, kept for the destructor to put back.
    rlimit m_old {};
    void (*m_handler)(int) = nullptr;
};

TEST_F(GalleryItemWriter, ManifestCutShortKeepsTheOldOneAndSaysSo)
{
    const std::string old = "<manifest old=\"1\"/>";
    ASSERT_TRUE(write("pkg/imsmanifest.xml", old));
    PathList pages, none;
    // Enough pages to pass the limit for certain: the shortest element, for page0.svg, has 24
    // characters, so 400 of them need at least 9600 bytes against a limit of 1024.
    for (int i = 0; i < 400; ++i)
        pages.Add(in(QString("page%1.svg").arg(i).toUtf8().constData()));
    // Declared outside the block so that the result outlives the limit. The checks run after the
    // limit is lifted, and so can write their messages to a log file of any size.
    bool written = true;
    {
        GalleryItemWriterFileSizeLimit limit(1024);
        written = CGalleryItemFileHelper::WriteManifestXml(file("pkg/imsmanifest.xml"), pages, none, none,
            TextList(), TextList(), none, none, none, none, none, none, TextMap(), TextMap(), TextList(),
            TextList(), GroupList());
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(read("pkg/imsmanifest.xml"), old);
    // Hidden files are included, so a temporary file left beside the manifest would be seen,
    // whatever its name.
    EXPECT_EQ(QDir(path("pkg")).entryList(QDir::Files | QDir::Hidden), QStringList { "imsmanifest.xml" });
}

// This form takes the base folder as its second argument. It therefore needs no page to work out
// the hrefs, and an empty list of pages gives a pages resource with an empty href instead of an
// exception.
TEST_F(GalleryItemWriter, ManifestWithoutPagesIsRelativeToTheGivenFolder)
{
    PathList pages, pictures, none;
    pictures.Add(in("images/a.png"));
    TextList ids, titles;
    ids.Add(CAtlString(L"group1"));
    titles.Add(CAtlString(L"Empty"));
    GroupList groups;
    groups.Add(boost::make_shared<PathList>());
    ASSERT_TRUE(CGalleryItemFileHelper::WriteManifestXml(file("pkg/imsmanifest.xml"), folder("pkg"), pages,
        pictures, none, TextList(), TextList(), none, none, none, none, none, none, TextMap(), TextMap(), ids,
        titles, groups));
    const std::string text = read("pkg/imsmanifest.xml");
    EXPECT_NE(text.find("<resource identifier=\"group1_pages\" href=\"\" type=\"webcontent\" "
                        "adlcp:scormType=\"asset\"/>"
                        "<resource identifier=\"pages\" href=\"\" type=\"webcontent\" "
                        "adlcp:scormType=\"asset\"/>"
                        "<resource identifier=\"images\"><file href=\"images/a.png\"/></resource>"),
        std::string::npos)
        << text;
}

TEST_F(GalleryItemWriter, MetadataWithEmptyTitleAndVersionAndTwoKeywords)
{
    // Pins the random identifier and the clock, which makes it possible to compare the whole text,
    // including the identifier and the time 2026-03-04T09:05:07. It must exist before the writer
    // runs.
    FixedSources fixed;
    TextList keywords;
    keywords.Add(CAtlString(L"maths"));
    keywords.Add(CAtlString(L"<b>"));
    // After the format come title, description, version and keywords. The title and the version
    // are empty here on purpose.
    EXPECT_EQ(CGalleryItemFileHelper::WriteMetadataXml(file("metadata.xml"),
                  CAtlString(L"application/x-orvanco-galleryitem"), CAtlString(), CAtlString(L"About & more"),
                  CAtlString(), keywords),
        S_OK);
    // An empty text is written as these three bytes, a byte order mark, and not as an empty
    // element. The title has them, and so does the description under rights, which is not among
    // the arguments.
    const std::string bom = "\xEF\xBB\xBF";
    // The empty version is replaced by the creation time, so the same time stands in both
    // creationdatetime and version. Keywords become one element each, in the order given, with <b>
    // escaped.
    const std::string expected
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<lom:lom xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\" "
          "xmlns:orvangallery=\"http://orvan.example/2006-01/gallery\">"
          "<lom:metaMetadata><lom:identifier><lom:catalog>URI</lom:catalog>"
          "<lom:entry>http://www.adlnet.org/metadata/MDO_01</lom:entry></lom:identifier>"
          "<lom:metadataSchema>LOMv1.0</lom:metadataSchema><lom:metadataSchema>SCORM_CAM_v1.3</"
          "lom:metadataSchema>"
          "</lom:metaMetadata>"
          "<lom:general><lom:identifier><lom:category>URI</lom:category>"
          "<lom:entry>http://local.orvan.example/randomid?id=0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0</lom:entry>"
          "</lom:identifier>"
          "<lom:title><lom:string language=\"en\">"
        + bom
        + "</lom:string></lom:title>"
          "<lom:description><lom:string language=\"en\">About &amp; more</lom:string></lom:description>"
          "<lom:keyword><lom:string language=\"en\">maths</lom:string></lom:keyword>"
          "<lom:keyword><lom:string language=\"en\">&lt;b&gt;</lom:string></lom:keyword></lom:general>"
          "<lom:technical><lom:format>application/x-orvanco-galleryitem</lom:format><lom:requirement>"
          "<lom:orComposite><lom:type><lom:source>LOMv1.0</lom:source><lom:value>browser</lom:value></"
          "lom:type>"
          "<lom:name><lom:source>LOMv1.0</lom:source><lom:value>x-orvanco-scrivlet</lom:value></lom:name>"
          "<lom:minimumVersion>ms-windows:9.5;macos:9.5;unix:9.5</lom:minimumVersion></lom:orComposite>"
          "</lom:requirement></lom:technical>"
          "<lom:rights><lom:cost><lom:source>LOMv1.0</lom:source><lom:value>no</lom:value></lom:cost>"
          "<lom:copyrightAndOtherRestrictions><lom:source>LOMv1.0</lom:source><lom:value>yes</lom:value>"
          "</lom:copyrightAndOtherRestrictions><lom:description><lom:string language=\"en\">"
        + bom
        + "</lom:string></lom:description></lom:rights>"
          "<lom:lifeCycle><orvangallery:creationdatetime>2026-03-04T09:05:07</orvangallery:creationdatetime>"
          "<lom:version><lom:string language=\"en\">2026-03-04T09:05:07</lom:string></lom:version>"
          "<lom:status><lom:source>LOMv1.0</lom:source><lom:value>final</lom:value></lom:status>"
          "</lom:lifeCycle></lom:lom>";
    EXPECT_EQ(read("metadata.xml"), expected);
}

TEST_F(GalleryItemWriter, MetadataWithoutKeywordsHasOneEmptyKeyword)
{
    FixedSources fixed;
    // Leaving out the last arguments is not the same as passing empty ones: the version then
    // defaults to 1.0 and not to the creation time. The missing description and keyword are
    // written as the byte order mark.
    EXPECT_EQ(
        CGalleryItemFileHelper::WriteMetadataXml(file("metadata.xml"), CAtlString(L"f"), CAtlString(L"T")),
        S_OK);
    const std::string written = read("metadata.xml");
    EXPECT_NE(
        written.find(
            "<lom:description><lom:string language=\"en\">\xEF\xBB\xBF</lom:string></lom:description>"
            "<lom:keyword><lom:string language=\"en\">\xEF\xBB\xBF</lom:string></lom:keyword></lom:general>"),
        std::string::npos);
    EXPECT_NE(written.find("<lom:version><lom:string language=\"en\">1.0</lom:string></lom:version>"),
        std::string::npos);
    // A file that cannot be made is no failure of the writer.
    EXPECT_EQ(CGalleryItemFileHelper::WriteMetadataXml(
                  file("missing/metadata.xml"), CAtlString(L"f"), CAtlString()),
        S_OK);
}

// Lists the requirements in document order as name=version, for example
// x-orvanco-scrivlet=ms-windows:9.5;macos:9.5;unix:9.5. The elements lom:technical and
// lom:requirement must exist, as must a name in each entry; a missing minimum version gives an
// empty text after the equals sign.
std::vector<std::string> GalleryItemWriterVersions(const boost::shared_ptr<TiXmlDocument>& document)
{
    std::vector<std::string> versions;
    TiXmlElement* requirement
        = document->RootElement()->FirstChildElement("lom:technical")->FirstChildElement("lom:requirement");
    for (TiXmlElement* composite = requirement->FirstChildElement("lom:orComposite"); composite;
         composite = composite->NextSiblingElement("lom:orComposite")) {
        TiXmlElement* name = composite->FirstChildElement("lom:name")->FirstChildElement("lom:value");
        TiXmlElement* minimum = composite->FirstChildElement("lom:minimumVersion");
        versions.push_back(
            std::string(name->GetText()) + "=" + (minimum && minimum->GetText() ? minimum->GetText() : ""));
    }
    return versions;
}

TEST_F(GalleryItemWriter, RequirementsFollowResponseContent)
{
    // The new document starts with a requirement section, which the updates below change in place.
    boost::shared_ptr<TiXmlDocument> document = CGalleryItemFileHelper::NewScrivletMetadataXml();
    ASSERT_TRUE(document && document->RootElement());
    EXPECT_STREQ(document->RootElement()
                     ->FirstChildElement("lom:technical")
                     ->FirstChildElement("lom:format")
                     ->GetText(),
        "application/x-orvanco-scrivlet");
    const std::string browser = "x-orvanco-scrivlet=";
    const std::string response = "http://orvan.example/scrivlet/core=ms-windows:2.1;macos:2.1;unix:2.1";

    // Response content raises the browser version from 9.5 to 10.0 and adds a second requirement.
    CGalleryItemFileHelper::UpdateMetadataRequirements(document, true);
    EXPECT_EQ(GalleryItemWriterVersions(document),
        (std::vector<std::string> { browser + "ms-windows:10.0;macos:10.0;unix:10.0", response }));
    // The same call again must change nothing: the entries are replaced and not appended, or there
    // would be three or four of them now.
    CGalleryItemFileHelper::UpdateMetadataRequirements(document, true);
    EXPECT_EQ(GalleryItemWriterVersions(document),
        (std::vector<std::string> { browser + "ms-windows:10.0;macos:10.0;unix:10.0", response }));
    // Going back must also remove the second requirement, not just lower the version of the first.
    CGalleryItemFileHelper::UpdateMetadataRequirements(document, false);
    EXPECT_EQ(GalleryItemWriterVersions(document),
        (std::vector<std::string> { browser + "ms-windows:9.5;macos:9.5;unix:9.5" }));
}

TEST_F(GalleryItemWriter, RequirementsAreAddedToADocumentWithoutThem)
{
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument());
    // This document has no lom:technical at all, so the update has to create the whole chain down
    // to the requirement. The reading function follows that chain without checks.
    ASSERT_EQ(
        TiXmlHelper::InitializeTiXmlDocumentFromText(document, "<lom:lom><lom:general/></lom:lom>"), S_OK);
    CGalleryItemFileHelper::UpdateMetadataRequirements(document, false);
    EXPECT_EQ(GalleryItemWriterVersions(document),
        (std::vector<std::string> { "x-orvanco-scrivlet=ms-windows:9.5;macos:9.5;unix:9.5" }));
}

// No FixedSources here: with a pinned identifier both documents would get the same one.
TEST_F(GalleryItemWriter, EachNewLessonMetadataHasItsOwnIdentifier)
{
    const boost::shared_ptr<TiXmlDocument> one = CGalleryItemFileHelper::NewScrivletMetadataXml();
    const boost::shared_ptr<TiXmlDocument> two = CGalleryItemFileHelper::NewScrivletMetadataXml();
    // Inside this test the local name hides the fixture's entry(), which reads from a package.
    auto entry = [](const boost::shared_ptr<TiXmlDocument>& document) {
        return std::string(document->RootElement()
                               ->FirstChildElement("lom:general")
                               ->FirstChildElement("lom:identifier")
                               ->FirstChildElement("lom:entry")
                               ->GetText());
    };
    // The identifier after the prefix has 36 characters: 32 hexadecimal digits and four hyphens.
    EXPECT_EQ(entry(one).size(), std::string("http://local.orvan.example/randomid?id=").size() + 36);
    EXPECT_NE(entry(one), entry(two));
}

} // namespace
