// Gallery items and other lessons imported into a lesson: media filed under
// new tokens, references rewritten, pages renamed, and what a hostile
// package must not reach.

#include "CAnnotationArray.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "CZipHelper.h"
#include "FileSizeLimit.h"
#include "IAnnotation4Base.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "WorkingSetTestLesson.h"
#include "attachmentscontroller.h"
#include "xmlpage.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QUuid>
#include <boost/make_shared.hpp>
#include <list>
#include <locale>
#include <memory>
#include <tinyxml.h>
#include <utility>
#include <vector>

namespace {

using FixupsEntries = std::vector<std::pair<QString, QByteArray>>;

// Builds an imsmanifest.xml. Each group g gets the id "g<g>_pages", which ties its title in the
// organizations part to its page list in the resources part. Pages are written in the order given,
// and repeats are kept, which the tests on order and on page limits depend on. Names are inserted
// without escaping, so they must not hold XML special characters.
QByteArray FixupsManifest(const QStringList& pages, const QList<QPair<QString, QStringList>>& groups = {},
    const QString& attachments = QString())
{
    QByteArray organizations;
    QByteArray resources;
    // Without groups there is no pagegroups organization at all, rather than an empty one.
    if (!groups.isEmpty()) {
        organizations = "<organization id=\"pagegroups\">";
        for (int g = 0; g < groups.size(); ++g) {
            const QByteArray id = "g" + QByteArray::number(g) + "_pages";
            organizations += "<item identifierref=\"" + id + "\"><title>" + groups[g].first.toUtf8()
                + "</title></item>";
            resources += "<resource identifier=\"" + id + "\">";
            for (const QString& page : groups[g].second)
                resources += "<file href=\"" + page.toUtf8() + "\"/>";
            resources += "</resource>";
        }
        organizations += "</organization>";
    }
    resources += "<resource identifier=\"pages\">";
    for (const QString& page : pages)
        resources += "<file href=\"" + page.toUtf8() + "\"/>";
    resources += "</resource>";
    if (!attachments.isEmpty())
        resources += "<resource identifier=\"attachments\"><file href=\"" + attachments.toUtf8()
            + "\" orvanscrivlet:description=\"Report\"/></resource>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest identifier=\"m\"><organizations>"
        + organizations + "</organizations><resources>" + resources + "</resources></manifest>";
}

// Objects go into the foreground group, two levels below the root. An empty argument gives a valid
// page without objects.
QByteArray FixupsPage(const QByteArray& objects)
{
    return "<svg width=\"800\" height=\"600\"><g class=\"foreground\">" + objects + "</g></svg>";
}

// The extra text is placed inside the tag as it stands, for attributes such as xml:id or shortcut.
QByteArray FixupsImage(const QByteArray& href, const QByteArray& extra = QByteArray())
{
    return "<image x=\"0\" y=\"0\" width=\"16\" height=\"12\" xlink:href=\"" + href + "\" " + extra + "/>";
}

// Makes the entry of the archive at index declare size bytes (local header
// and central directory), so that its data inflates beyond it.
void FixupsDeclareSize(const QString& path, int index, quint32 size)
{
    QByteArray data = WorkingSetTestLesson::ReadBytes(path);
    // The end record of a zip lies at the end of the file, so the search runs backwards; the same
    // four bytes could turn up earlier in packed data.
    const int end = data.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // A failed assertion leaves only this helper; the calling test runs on with the archive
    // unchanged.
    ASSERT_GE(end, 0);
    // Zip numbers are little-endian. The cast to uchar keeps bytes from 0x80 upwards from turning
    // negative and spoiling the sum.
    const auto u16 = [&](int at) { return int(uchar(data[at])) | int(uchar(data[at + 1])) << 8; };
    const auto u32 = [&](int at) { return unsigned(u16(at)) | unsigned(u16(at + 2)) << 16; };
    const auto put32 = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    // Offset 16 of the end record holds the start of the central directory. Each entry there is 46
    // fixed bytes followed by name, extra field and comment, whose lengths stand at 28, 30 and 32,
    // so the loop steps over one entry per round.
    int at = int(u32(end + 16));
    for (int i = 0; i < index; ++i)
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    // The unpacked size stands at offset 24 of the central entry and at offset 22 of the local
    // header, which the central entry locates at offset 42. Both are changed so that they agree
    // with each other and only the data contradicts them.
    put32(at + 24, size);
    put32(int(u32(at + 42)) + 22, size);
    WorkingSetTestLesson::WriteBytes(path, data);
}

class CTempFileManagerFixupsTest : public testing::Test {
protected:
    // Runs once for the suite and before its first test, since reading pages into objects relies
    // on these registrations.
    static void SetUpTestSuite()
    {
        RegisterMediaAnnotations();
        RegisterTextTableQuestionAnnotations();
    }

    // Creates the folder when it is missing, so packages can be written before the working set has
    // staged anything itself.
    QString Staging() const
    {
        const QString folder = QString(lesson.set->GetStagingAreaPath().GetDirectoryPathString());
        QDir().mkpath(folder);
        return folder;
    }
    // A package of the given entries in the staging area.
    QString Package(const QString& name, const FixupsEntries& entries) const
    {
        // Each package is zipped from a new folder with a unique name. Without that, a second
        // package of the same test would also contain the entries of the first.
        const QString content
            = lesson.Source("package-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
        for (const auto& entry : entries) {
            const QString path = content + "/" + entry.first;
            // Entry names may contain folders, such as collada/house/tex/wall.png, and writing the
            // file needs them to exist.
            QDir().mkpath(QFileInfo(path).absolutePath());
            WorkingSetTestLesson::WriteBytes(path, entry.second);
        }
        const QString package = Staging() + "/" + name;
        EXPECT_TRUE(CZipHelper::ZipFolderToFile(
            COrvanDirectoryPath(CAtlString(content)), WorkingSetTestLesson::PathOf(package)));
        return package;
    }
    CAtlString Token(const QString& source)
    {
        // Files the source under its own name without the last extension, so a.png asks for the
        // base name "a".
        CAtlString token;
        EXPECT_EQ(S_OK,
            lesson.set->CopyFileToWorkingSet(WorkingSetTestLesson::PathOf(source),
                CAtlString(QFileInfo(source).completeBaseName()), token));
        return token;
    }
    static QString Xml(IAnnotation4Base* object)
    {
        // Writes the object back to XML, which lets a test check what was read in the form a page
        // would store.
        CAtlStringA xml;
        CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT);
        return QString::fromUtf8(xml.GetString());
    }
    static QString Attribute(IAnnotation4Base* object, int code)
    {
        // Reads one string property by its number. A property the object does not have set comes
        // back as an empty string, which tests compare against too.
        CStringProp property(static_cast<PROPERTYID>(code));
        object->GetProperty(&property);
        return QString(property.m_Value);
    }
    // Imports one gallery item and checks the result code against the expected one. The returned
    // reference points into the results list and stays valid when later calls add to it.
    CAnnotationArray& Objects(const QString& item, HRESULT expected = S_OK)
    {
        CAnnotationArray& objects = results.emplace_back();
        EXPECT_EQ(
            expected, lesson.set->ProcessGalleryItemFile(WorkingSetTestLesson::PathOf(item), objects, false));
        return objects;
    }
    // Gathers what reading lessons hands back. The entry of groupPages at an index belongs to the
    // name at the same index in groupNames.
    struct Lesson {
        CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
        CAtlArray<CAtlString> groupNames;
        CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPages;
        QStringList Names() const
        {
            QStringList names;
            for (size_t i = 0; i < pages.GetCount(); ++i)
                names << QString(pages[i]->m_strSourceName);
            return names;
        }
    };
    // Reads the lessons in the given order into one set of arrays, so pages and groups of a later
    // lesson follow those of an earlier one. The result is shared by pointer, so the arrays are
    // not copied.
    std::shared_ptr<Lesson> Read(const QStringList& lessons, bool keepCopy = false)
    {
        auto read = std::make_shared<Lesson>();
        CAtlArray<COrvanFilePath> files;
        for (const QString& path : lessons)
            files.Add(WorkingSetTestLesson::PathOf(path));
        lesson.set->CreatePagesOnFilesInStagingArea(
            files, read->pages, read->groupNames, read->groupPages, keepCopy);
        return read;
    }
    // Occupies the names page0.svg up to page(count-1).svg in the working folder, with pages that
    // hold no objects. A count of 0 writes nothing.
    void WorkingPages(int count) const
    {
        for (int i = 0; i < count; ++i)
            WorkingSetTestLesson::WriteBytes(lesson.InWork(QString("page%1.svg").arg(i)), FixupsPage(""));
    }

    WorkingSetTestLesson lesson;
    // A list and not a vector: adding an element never moves the others, so the references that
    // tests hold stay good.
    std::list<CAnnotationArray> results;
};

TEST_F(CTempFileManagerFixupsTest, MediaReferencesFollowTheirNewTokens)
{
    const QByteArray red = WorkingSetTestLesson::PngBytes(qRgb(200, 0, 0));
    const QByteArray green = WorkingSetTestLesson::PngBytes(qRgb(0, 200, 0));
    const QByteArray blue = WorkingSetTestLesson::PngBytes(qRgb(0, 0, 200));
    // The lesson holds images/a.png already, and a.png with blue's bytes.
    EXPECT_EQ(QString("images/a.png"), QString(Token(lesson.WriteBytes(lesson.Source("a.png"), green))));
    // Files blue under a name that the third case repeats in other letter case.
    const CAtlString bluesToken = Token(lesson.WriteBytes(lesson.Source("sky.png"), blue));
    struct Case {
        const char* label;
        const char* packaged;
        QByteArray bytes;
        QString href; // what the page names afterwards; empty: another token
        // Whether the import must enter the packaged name in the fixup map. A file that keeps its
        // name needs no entry.
        bool entry;
    };
    const Case cases[] = {
        { "name taken: filed anew", "images/a.png", red, QString(), true },
        { "free name: kept", "images/b.png", WorkingSetTestLesson::PngBytes(qRgb(0, 90, 90)), "images/b.png",
            false },
        // Equal bytes give the lesson's token, which differs only in case.
        { "equal to a lesson file but for case", "images/SKY.png", blue, QString(bluesToken), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString item = Package("item.galleryitem",
            { { "page0.svg", "<svg>" + FixupsImage(c.packaged) + "</svg>" }, { c.packaged, c.bytes } });
        // A new map for each case, so the count below is that of this package alone.
        CAtlMap<CAtlString, CAtlString> fixups;
        ASSERT_EQ(S_OK, lesson.set->UnzipAndMakeFixups(WorkingSetTestLesson::PathOf(item), fixups));
        EXPECT_EQ(c.entry ? 1u : 0u, fixups.GetCount());

        // The page is taken from fixupscratch, where UnzipAndMakeFixups has just unpacked it. That
        // call must therefore come first, and its map is what this step applies.
        const auto document = boost::make_shared<TiXmlDocument>();
        const COrvanFilePath page(CAtlString(lesson.InWork("fixupscratch/page0.svg")));
        ASSERT_EQ(S_OK, lesson.set->FixupPageInFixupFolder(page, fixups, document));
        ASSERT_TRUE(document->RootElement());
        const QString href
            = QString::fromUtf8(document->RootElement()->FirstChildElement()->Attribute("xlink:href"));
        // For a taken name only the change is checked, not the new name itself. The byte
        // comparison below then proves that the new name leads to the right file.
        if (c.href.isEmpty())
            EXPECT_NE(QString(c.packaged), href);
        else
            EXPECT_EQ(c.href, href);
        // The reference names a file of the lesson with the package's bytes.
        EXPECT_EQ(c.bytes,
            WorkingSetTestLesson::ReadBytes(
                QString(lesson.set->GetPathNameForToken(CAtlString(href)).GetFilePathString())));
    }
    // Importing another images/a.png three steps earlier must not have touched the lesson's own
    // file.
    EXPECT_EQ(green, WorkingSetTestLesson::ReadBytes(lesson.InWork("images/a.png")));
}

TEST_F(CTempFileManagerFixupsTest, EveryReferenceAttributeIsRewrittenDepthFirst)
{
    // The map has no entry for page2.svg or for images/A.png. Both stay as they are in the result,
    // which shows that names are looked up with regard to case.
    CAtlMap<CAtlString, CAtlString> fixups;
    fixups.SetAt(L"images/a.png", L"images/a(1).png");
    fixups.SetAt(L"sounds/s.mp3", L"sounds/s(1).mp3");
    fixups.SetAt(L"annotationmetadata/m.xml", L"annotationmetadata/m(1).xml");
    fixups.SetAt(L"page1.svg", L"page7.svg");
    TiXmlDocument document;
    document.Parse("<svg><g><g><image xlink:href=\"images/a.png\" soundtoken=\"sounds/s.mp3\""
                   " metadatatoken=\"annotationmetadata/m.xml\" shortcut=\"PAGE://page1.svg\"/></g></g>"
                   "<image xlink:href=\"images/A.png\" shortcut=\"page://page2.svg\"/></svg>");
    ASSERT_TRUE(document.RootElement());
    EXPECT_EQ(S_OK, lesson.set->OrvanGalleryFixup(document.RootElement(), fixups));
    TiXmlPrinter printer;
    // Prints without line breaks or indentation, so the whole document can be compared as one
    // string.
    printer.SetStreamPrinting();
    document.Accept(&printer);
    EXPECT_EQ(
        std::string("<svg><g><g><image xlink:href=\"images/a(1).png\" soundtoken=\"sounds/s(1).mp3\""
                    " metadatatoken=\"annotationmetadata/m(1).xml\" shortcut=\"page://page7.svg\" /></g></g>"
                    "<image xlink:href=\"images/A.png\" shortcut=\"page://page2.svg\" /></svg>"),
        printer.CStr());
}

TEST_F(CTempFileManagerFixupsTest, ObjectGalleryItems)
{
    // Metadata of an id the lesson has already is filed anew and loaded;
    // that of a free id keeps its token and is left alone.
    WorkingSetTestLesson::WriteBytes(lesson.InWork("annotationmetadata/taken.xml"), "<lesson/>");
    // taken.xml was written straight into the folder. This call makes it known to the working set,
    // so that its name counts as taken.
    EXPECT_EQ(S_OK, lesson.set->InitializeFrom95ZipFile());
    // Both objects show the same picture and differ only in xml:id, which is also the name of
    // their metadata file.
    const QString item = Package("item.galleryitem",
        { { "page0.svg",
              "<svg>" + FixupsImage("images/p.png", "xml:id=\"taken\"")
                  + FixupsImage("images/p.png", "xml:id=\"free\"") + "</svg>" },
            { "images/p.png", WorkingSetTestLesson::PngBytes(qRgb(1, 1, 1)) },
            { "annotationmetadata/taken.xml", "<properties/>" },
            { "annotationmetadata/free.xml", "<properties/>" }, { "metadata.xml", "<lom/>" } });
    CAnnotationArray& objects = results.emplace_back();
    // A null object placed in the array beforehand. A count of 2 rather than 3 afterwards proves
    // that the array was emptied first.
    objects.Add(CComPtr<IAnnotation4Base>());
    ASSERT_EQ(S_OK, lesson.set->ProcessGalleryItemFile(WorkingSetTestLesson::PathOf(item), objects, false));
    ASSERT_EQ(2u, objects.GetCount()) << "the earlier content is dropped";
    // The first object names the package's metadata.xml, now under annotationmetadata, and the
    // second object names none.
    EXPECT_EQ(QString("annotationmetadata/metadata.xml"), Attribute(objects[0], 74));
    EXPECT_EQ(QString(), Attribute(objects[1], 74));
    QStringList metadata = QDir(lesson.InWork("annotationmetadata")).entryList(QDir::Files);
    metadata.sort();
    // The refiled copy was loaded and dropped; the lesson's own stays.
    EXPECT_EQ(QStringList({ "free.xml", "metadata.xml", "taken.xml" }), metadata);
    EXPECT_EQ(QByteArray("<lesson/>"),
        WorkingSetTestLesson::ReadBytes(lesson.InWork("annotationmetadata/taken.xml")));

    // Bad input: no page, and a package that is no zip.
    Objects(Package("nopage.galleryitem", { { "images/q.png", "x" } }), E_INVALIDARG);
    WorkingSetTestLesson::WriteBytes(Staging() + "/broken.galleryitem", "not a zip");
    // A failed import returns an empty array along with its error code.
    EXPECT_TRUE(Objects(Staging() + "/broken.galleryitem", E_INVALIDARG).IsEmpty());
    boost::shared_ptr<CTemplateInfo> page;
    // Loading the same file as a page reports the same error as loading it as objects.
    EXPECT_EQ(E_INVALIDARG,
        lesson.set->LoadPageFromGalleryItemFile(
            WorkingSetTestLesson::PathOf(Staging() + "/broken.galleryitem"), page, false, false));
}

TEST_F(CTempFileManagerFixupsTest, StagedObjectItemsAndDownloads)
{
    // Two objects share one picture file, so a count of two objects cannot be confused with a
    // count of media files.
    const QByteArray two = "<svg>" + FixupsImage("images/p.png") + FixupsImage("images/p.png") + "</svg>";
    const FixupsEntries entries { { "page0.svg", two },
        { "images/p.png", WorkingSetTestLesson::PngBytes(qRgb(9, 9, 9)) } };
    // The staged item gives its objects and goes.
    const QString item = Package("two.galleryitem", entries);
    CAtlArray<COrvanFilePath> staged;
    staged.Add(WorkingSetTestLesson::PathOf(item));
    CAnnotationArray& objects = results.emplace_back();
    lesson.set->CreateAnnotationsOnFilesInStagingArea(staged, objects);
    // Both objects arrive through the staging area, not only the first one.
    EXPECT_EQ(2u, objects.GetCount());
    EXPECT_FALSE(QFileInfo::exists(item));

    // Download content of two objects: success, and nothing handed out.
    IAnnotation4Base* object = nullptr;
    EXPECT_EQ(S_OK,
        lesson.set->HandleStagingAreaDownloadContent(
            WorkingSetTestLesson::PathOf(Package("download.galleryitem", entries)), COrvanFilePath(),
            &object));
    EXPECT_EQ(nullptr, object);
}

TEST_F(CTempFileManagerFixupsTest, PageItemsAndTheirMetadata)
{
    // The part after "x-orvanco-scrivlet-page=" decides what kind of page an item is. The three
    // texts differ in that word alone.
    const QByteArray template_
        = "<lom><format>application/x-orvanco-galleryitem;x-orvanco-scrivlet-page=template</format></lom>";
    const QByteArray background
        = "<lom><format>application/x-orvanco-galleryitem;x-orvanco-scrivlet-page=background</format></lom>";
    const QByteArray theme
        = "<lom><format>application/x-orvanco-galleryitem;x-orvanco-scrivlet-page=theme</format></lom>";
    const QByteArray rdf
        = "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>";
    const QByteArray page = FixupsPage(FixupsImage("images/p.png"));
    const QByteArray png = WorkingSetTestLesson::PngBytes(qRgb(3, 4, 5));
    const QString plain = Package(
        "t.galleryitem", { { "page0.svg", page }, { "metadata.xml", template_ }, { "images/p.png", png } });
    // The extension is in upper case, so this item is only read if extensions are compared without
    // regard to case. It is also the one item of the first read that carries RDF.
    const QString back = Package("b.GALLERYITEM",
        { { "page0.svg", page }, { "metadata.xml", background }, { "images/p.png", png },
            { "metadata.rdf", rdf } });
    const QString themed = Package("th.galleryitem", { { "page0.svg", page }, { "metadata.xml", theme } });

    auto read = Read({ plain, back, themed, lesson.WriteBytes(Staging() + "/notes.txt", "x") });
    // Four files give two pages: the theme and the text file are passed over without stopping the
    // rest.
    ASSERT_EQ(2u, read->pages.GetCount());
    EXPECT_FALSE(read->pages[0]->m_bBackgroundItem);
    EXPECT_TRUE(read->pages[1]->m_bBackgroundItem);
    EXPECT_EQ(1u, read->pages[1]->m_arrAnnotations.GetCount());
    EXPECT_TRUE(lesson.set->hadRdf());
    // RDF was seen, but no copy of it was to be kept, so the working set does not count as cloned.
    // The second read below differs by keepCopy.
    EXPECT_FALSE(lesson.set->fromClone());

    // Themes only through their own operation.
    CAtlArray<boost::shared_ptr<CTemplateInfo>> themes;
    lesson.set->CreateThemePagesOnFilesInStagingArea(WorkingSetTestLesson::PathOf(plain), themes);
    EXPECT_TRUE(themes.IsEmpty());
    // The theme item is still in the staging area at this point; the earlier read skipped it and
    // did not use it up.
    lesson.set->CreateThemePagesOnFilesInStagingArea(WorkingSetTestLesson::PathOf(themed), themes);
    EXPECT_EQ(1u, themes.GetCount());

    // Kept RDF marks the working set as cloned.
    Read({ Package("k.galleryitem",
             { { "page0.svg", page }, { "metadata.xml", template_ }, { "metadata.rdf", rdf } }) },
        true);
    EXPECT_TRUE(lesson.set->fromClone());
}

TEST_F(CTempFileManagerFixupsTest, LessonPagesGetFreeNames)
{
    // Links to page1.svg, so a new name for that page must also show up in this page's shortcut.
    const QByteArray first = FixupsPage(FixupsImage("images/p.png", "shortcut=\"page://page1.svg\""));
    const QByteArray second = FixupsPage(FixupsImage("images/p.png"));
    // Its link points to the page that contains it, spelled with a capital like the file itself.
    const QByteArray toItself = FixupsPage(FixupsImage("images/p.png", "shortcut=\"page://Page1.svg\""));
    const QByteArray png = WorkingSetTestLesson::PngBytes(qRgb(7, 7, 7));
    struct Case {
        const char* label;
        // Number of pages the lesson has before the import. With 6, page0 to page5 are taken, so
        // the import gets page6 and page7.
        int lessonPages;
        FixupsEntries entries;
        // Expected names in the order of the manifest, not of the numbers: the second case lists
        // page1.svg first and gets it first.
        QStringList names;
        // Left empty where the first page read holds no shortcut, and then not checked.
        QString shortcut; // of the first page's object
    };
    // Worked example for "one name taken": the lesson has page0.svg, so the imported page0.svg
    // must move. page1.svg is free in the lesson but used by the import itself, so the page
    // becomes page2.svg, while page1.svg and the link to it stay.
    const Case cases[] = {
        { "taken names", 6,
            { { "imsmanifest.xml", FixupsManifest({ "page0.svg", "page1.svg" }) }, { "page0.svg", first },
                { "page1.svg", second }, { "images/p.png", png } },
            { "page6.svg", "page7.svg" }, "page://page7.svg" },
        { "free names", 0,
            { { "imsmanifest.xml", FixupsManifest({ "page1.svg", "page0.svg" }) }, { "page0.svg", first },
                { "page1.svg", second } },
            { "page1.svg", "page0.svg" }, QString() },
        // Only the taken name changes, and not to a name of the lesson read.
        { "one name taken", 1,
            { { "imsmanifest.xml", FixupsManifest({ "page0.svg", "page1.svg" }) }, { "page0.svg", first },
                { "page1.svg", second }, { "images/p.png", png } },
            { "page2.svg", "page1.svg" }, "page://page1.svg" },
        // Taken ignoring case: the page and the links to it are renamed.
        { "Page1.svg beside page1.svg", 2,
            { { "imsmanifest.xml", FixupsManifest({ "Page1.svg" }) }, { "Page1.svg", toItself },
                { "images/p.png", png } },
            { "page2.svg" }, "page://page2.svg" },
        // The search for a free number has no end short of one.
        { "ten thousand names taken", 10000,
            { { "imsmanifest.xml", FixupsManifest({ "page0.svg", "page1.svg" }) }, { "page0.svg", first },
                { "page1.svg", second }, { "images/p.png", png } },
            { "page10000.svg", "page10001.svg" }, "page://page10001.svg" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a new document and working set by swapping them into the fixture, whose
        // helpers use them from then on. The previous pair is destroyed with this variable at the
        // end of the round, so pages of one case take no names in the next.
        WorkingSetTestLesson fresh;
        std::swap(lesson.document, fresh.document);
        std::swap(lesson.set, fresh.set);
        // Must run after the swap and before the read: the pages belong in the new working folder,
        // and taken names are judged while reading.
        WorkingPages(c.lessonPages);
        auto read = Read({ Package("lesson.scrivlet", c.entries) });
        EXPECT_EQ(c.names, read->Names());
        EXPECT_EQ(0u, read->groupNames.GetCount());
        if (!c.shortcut.isEmpty()) {
            // Stops the test before the index below would reach into an empty array.
            ASSERT_EQ(1u, read->pages[0]->m_arrAnnotations.GetCount());
            EXPECT_EQ(c.shortcut, Attribute(read->pages[0]->m_arrAnnotations[0], 9));
        }
        results.clear();
    }
}

// A lesson listing more pages than a lesson may is refused as on opening:
// no page, and the caller's groups as they were.
TEST_F(CTempFileManagerFixupsTest, LessonsListingTooManyPagesAreRefused)
{
    const QByteArray page = FixupsPage("");
    // The limit is set to 2 for these cases. The page list and the groups are counted separately,
    // so 2 listed and 2 grouped pages pass. The second case lists page0.svg twice, and repeats
    // count. The third has two groups of 2 and 1 pages, and their sum of 3 is too many.
    const struct {
        const char* label;
        QByteArray manifest;
        QStringList names;
        // Includes the group "Kept" of the lesson read first: 1 when the second lesson is refused,
        // 2 when its group A is added.
        size_t groups;
    } cases[] = {
        { "as many as the limit",
            FixupsManifest({ "page0.svg", "page1.svg" }, { { "A", { "page0.svg", "page1.svg" } } }),
            { "page0.svg", "page1.svg" }, 2 },
        { "one more in the page list", FixupsManifest({ "page0.svg", "page1.svg", "page0.svg" }), {}, 1 },
        { "one more in the groups",
            FixupsManifest(
                { "page0.svg" }, { { "A", { "page0.svg", "page1.svg" } }, { "B", { "page1.svg" } } }),
            {}, 1 },
    };
    // The limits are static and outlive the test, so they are saved here and put back after each
    // read.
    const CScrivletDocument::OpenLimits defaults = CScrivletDocument::GetOpenLimits();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Read first, so its page and group are already in the arrays when the second lesson is
        // accepted or refused. A refusal must not clear them.
        const QString before = Package("before.scrivlet",
            { { "imsmanifest.xml", FixupsManifest({ "page0.svg" }, { { "Kept", { "page0.svg" } } }) },
                { "page0.svg", page } });
        const QString listed = Package("listed.scrivlet",
            { { "imsmanifest.xml", c.manifest }, { "page0.svg", page }, { "page1.svg", page } });
        CScrivletDocument::OpenLimits limits = defaults;
        // The limit holds for each lesson and not for the whole read: the first case takes 1 page
        // and then 2 more.
        limits.maxPages = 2;
        CScrivletDocument::SetOpenLimits(limits);
        auto read = Read({ before, listed });
        CScrivletDocument::SetOpenLimits(defaults);
        // The page of the first lesson comes first in every case, followed by those of the second
        // lesson if it was accepted.
        EXPECT_EQ(QStringList { "page0.svg" } + c.names, read->Names());
        EXPECT_EQ(c.groups, read->groupNames.GetCount());
        EXPECT_EQ(c.groups, read->groupPages.GetCount());
        // A refusal leaves the earlier group in place under its own name, not just the right
        // number of groups.
        EXPECT_EQ(QString("Kept"), QString(read->groupNames[0]));
        results.clear();
    }
}

TEST_F(CTempFileManagerFixupsTest, GroupsOrderAndManifests)
{
    const QByteArray page = FixupsPage("");
    // Two lessons with groups: each reads its own groups' pages.
    const QString one = Package("one.scrivlet",
        { { "imsmanifest.xml",
              FixupsManifest(
                  { "page0.svg", "page1.svg" }, { { "A", { "page1.svg" } }, { "B", { "page0.svg" } } }) },
            { "page0.svg", page }, { "page1.svg", page } });
    const QString two = Package("two.scrivlet",
        { { "imsmanifest.xml", FixupsManifest({ "page0.svg" }, { { "C", { "page0.svg" } } }) },
            { "page0.svg", page } });
    auto read = Read({ one, two });
    ASSERT_EQ(3u, read->groupNames.GetCount());
    // Groups of the second lesson are appended after the two of the first, so C is the third.
    EXPECT_EQ(QString("C"), QString(read->groupNames[2]));
    // Names are taken by the lesson's page files only: the page list
    // renames the second page0 when it is added.
    EXPECT_EQ(QStringList({ "page1.svg", "page0.svg", "page0.svg" }), read->Names());

    // A manifest that does not parse: the pages in directory order.
    WorkingSetTestLesson fresh;
    // Continues with a new working set, so nothing of the two lessons above remains in its
    // folders.
    std::swap(lesson.document, fresh.document);
    std::swap(lesson.set, fresh.set);
    const QString broken = Package("broken.scrivlet",
        { { "imsmanifest.xml", "<manifest" }, { "page0.svg", page }, { "page3.svg", page },
            { "notes.svg", page } });
    CAtlArray<COrvanFilePath> listed;
    auto unparsed = Read({ broken });
    // Lists the unpacked pages after the read, while they still lie in fixupscratch. Directory
    // order is not fixed, so the expected order is taken from the same folder instead of being
    // written out.
    COrvanDirectoryPath(CAtlString(lesson.InWork("fixupscratch"))).FindFilesInDirectory(L"page*.svg", listed);
    QStringList order;
    for (size_t i = 0; i < listed.GetCount(); ++i)
        order << QString(listed[i].GetFileName());
    // Only page0.svg and page3.svg match the pattern. Checking the count keeps the comparison
    // below from succeeding with two empty lists.
    EXPECT_EQ(2, order.size());
    EXPECT_EQ(order, unparsed->Names());
}

TEST_F(CTempFileManagerFixupsTest, AttachmentsRdfAndGradebook)
{
    // A file of that name lies in the lesson's attachments folder: the
    // import's copy gets another name and its links follow.
    WorkingSetTestLesson::WriteBytes(lesson.InWork("attachments/report.pdf"), "%PDF-1.4 lesson");
    // The same attachment is named twice, in the manifest and in a link around the picture. The
    // gradebook is cut off in the middle of its tag so that it cannot be parsed.
    const QString imported = Package("links.scrivlet",
        { { "imsmanifest.xml", FixupsManifest({ "page0.svg" }, {}, "file://attachments/report.pdf") },
            { "page0.svg",
                FixupsPage("<a xlink:href=\"file://attachments/report.pdf\">" + FixupsImage("images/p.png")
                    + "</a>") },
            { "attachments/report.pdf", "%PDF-1.4 imported" }, { "metadata.rdf", "<rdf/>" },
            { "images/p.png", WorkingSetTestLesson::PngBytes(qRgb(2, 2, 2)) },
            { "assessment.xml", "<gradebook" } });
    auto read = Read({ imported });
    ASSERT_EQ(1u, read->pages.GetCount()) << "a gradebook that does not parse stops nothing";
    // The link of the page names the import's copy.
    CAtlMap<CAtlString, CAtlString> fixups;
    // Reading gives pages but not the fixup map, so the package is unpacked once more to see how
    // the link in the page is rewritten.
    ASSERT_EQ(S_OK, lesson.set->UnzipAndMakeFixups(WorkingSetTestLesson::PathOf(imported), fixups));
    const auto document = boost::make_shared<TiXmlDocument>();
    ASSERT_EQ(S_OK,
        lesson.set->FixupPageInFixupFolder(
            COrvanFilePath(CAtlString(lesson.InWork("fixupscratch/page0.svg"))), fixups, document));
    // From the svg root to the foreground group, and from there to the link element.
    const TiXmlElement* a = document->RootElement()->FirstChildElement()->FirstChildElement();
    ASSERT_TRUE(a);
    const QString link = QString::fromUtf8(a->Attribute("xlink:href"));
    EXPECT_TRUE(link.startsWith("file://attachments/")) << link.toStdString();
    EXPECT_NE(QString("file://attachments/report.pdf"), link);
    EXPECT_EQ(QByteArray("%PDF-1.4 imported"), WorkingSetTestLesson::ReadBytes(lesson.InWork(link.mid(7))));
    EXPECT_TRUE(lesson.set->hadRdf());
    EXPECT_FALSE(lesson.set->fromClone());
}

TEST_F(CTempFileManagerFixupsTest, HostilePackages)
{
    // A page that could be read and holds a picture. If the import followed the path to it, an
    // object would appear, so an empty page shows that it was not read.
    const QString outside
        = lesson.WriteBytes(lesson.Source("secret.svg"), FixupsPage(FixupsImage("images/x.png")));
    // Manifest names that are no plain file names give empty pages, and
    // read nothing.
    const QString relative = "../../../../../../../.." + QFileInfo(outside).absoluteFilePath();
    // sub/page.svg exists in the package and still yields an empty page: a name with a folder in
    // it is refused even when it stays inside.
    auto read = Read({ Package("names.scrivlet",
        { { "imsmanifest.xml", FixupsManifest({ relative, "../../../etc/hostname", "sub/page.svg", "" }) },
            { "sub/page.svg", FixupsPage(FixupsImage("images/x.png")) } }) });
    // The manifest reader passes over the empty name.
    ASSERT_EQ(3u, read->pages.GetCount());
    // Refused names keep their place in the result as pages without name or objects, so callers
    // must be ready for such entries.
    for (size_t i = 0; i < read->pages.GetCount(); ++i) {
        EXPECT_TRUE(read->pages[i]->m_strSourceName.IsEmpty());
        EXPECT_TRUE(read->pages[i]->m_arrAnnotations.IsEmpty());
    }

    // A page of more tags than a page may hold gives an empty page.
    read = Read({ Package("tags.scrivlet",
        { { "imsmanifest.xml", FixupsManifest({ "page0.svg" }) },
            { "page0.svg", FixupsPage(FixupsImage("images/x.png").repeated(120000)) } }) });
    // The page is not dropped from the list, and it holds no part of its 120000 pictures either.
    ASSERT_EQ(1u, read->pages.GetCount());
    EXPECT_TRUE(read->pages[0]->m_arrAnnotations.IsEmpty());

    // An entry that inflates beyond what it declares is not extracted.
    const QString lying = Package("lying.galleryitem", { { "images/big.png", QByteArray(100000, 'A') } });
    // The 100000 bytes of the picture now claim to be 10.
    FixupsDeclareSize(lying, 0, 10);
    CAtlMap<CAtlString, CAtlString> fixups;
    // One bad entry does not fail the package. The call succeeds and just leaves the entry out,
    // both under images and in the scratch folder.
    EXPECT_EQ(S_OK, lesson.set->UnzipAndMakeFixups(WorkingSetTestLesson::PathOf(lying), fixups));
    EXPECT_FALSE(QFileInfo::exists(lesson.InWork("images/big.png")));
    EXPECT_FALSE(QFileInfo::exists(lesson.InWork("fixupscratch/images/big.png")));

    // A package naming a model folder the lesson has adds to it, and never
    // overwrites the lesson's files.
    QDir().mkpath(lesson.InWork("collada/house"));
    WorkingSetTestLesson::WriteBytes(lesson.InWork("collada/house/model.dae"), "lesson model");
    // Both files name the folder collada/house. The new texture is added in a subfolder, while
    // model.dae exists already and keeps the lesson's content.
    EXPECT_EQ(S_OK,
        lesson.set->UnzipAndMakeFixups(WorkingSetTestLesson::PathOf(Package("model.galleryitem",
                                           { { "collada/house/model.dae", "package model" },
                                               { "collada/house/tex/wall.png", "wall" } })),
            fixups));
    EXPECT_EQ(QByteArray("lesson model"),
        WorkingSetTestLesson::ReadBytes(lesson.InWork("collada/house/model.dae")));
    EXPECT_EQ(
        QByteArray("wall"), WorkingSetTestLesson::ReadBytes(lesson.InWork("collada/house/tex/wall.png")));

    // Nothing was written outside the working folder.
    EXPECT_EQ(FixupsPage(FixupsImage("images/x.png")), WorkingSetTestLesson::ReadBytes(outside));
    // Lists files directly in the sources folder only. The folders from which packages are zipped
    // lie there too, but their pages are not counted.
    EXPECT_EQ(
        QStringList({ "secret.svg" }), QDir(lesson.sources).entryList(QStringList("*.svg"), QDir::Files));
}

TEST_F(CTempFileManagerFixupsTest, SecondLessonGermanLocaleAndWideNames)
{
    // Another lesson open at the same time keeps its files; sizes read in a
    // decimal-comma locale stay; a name outside the BMP keeps its token.
    WorkingSetTestLesson other;
    // Has the same token as a file of the package, so an import that mixed up two working sets
    // would overwrite it.
    WorkingSetTestLesson::WriteBytes(other.InWork("images/a.png"), "other lesson");
    // One character of four bytes in UTF-8 and of two units in UTF-16. A conversion that handles
    // the units one by one would change the name and break the token.
    const QString wide = QString::fromUtf8("images/\xF0\x9F\x98\x80.png");
    // This package has no manifest, and its single page is found all the same.
    const QString lessonFile = Package("wide.scrivlet",
        { { "page0.svg",
              FixupsPage("<image x=\"0\" y=\"0\" width=\"12.5\" height=\"10\" xlink:href=\"" + wide.toUtf8()
                  + "\"/>") },
            { wide, WorkingSetTestLesson::PngBytes(qRgb(8, 8, 8)) }, { "images/a.png", "this lesson" } });
    // With a decimal comma, a locale-dependent reader would stop at the point and take 12.5 for
    // 12. Constructing the locale throws if the system does not have it.
    const std::locale saved = std::locale::global(std::locale("de_DE.UTF-8"));
    auto read = Read({ lessonFile });
    // Put back before the first assertion, because a failed ASSERT leaves the test and would carry
    // the German locale into the next one.
    std::locale::global(saved);
    ASSERT_EQ(1u, read->pages.GetCount());
    ASSERT_EQ(1u, read->pages[0]->m_arrAnnotations.GetCount());
    const QString xml = Xml(read->pages[0]->m_arrAnnotations[0]);
    EXPECT_TRUE(xml.contains("xlink:href=\"" + wide + "\"")) << xml.toStdString();
    // Sizes are written with two decimals, so 12.5 returns as 12.50.
    EXPECT_TRUE(xml.contains("width=\"12.50\"")) << xml.toStdString();
    EXPECT_TRUE(QFileInfo::exists(lesson.InWork(wide)));
    EXPECT_EQ(QByteArray("other lesson"), WorkingSetTestLesson::ReadBytes(other.InWork("images/a.png")));
    // Unpacking took place in this lesson's scratch folder, not in that of the other lesson.
    EXPECT_FALSE(QFileInfo::exists(other.InWork("fixupscratch/page0.svg")));
}

// A lesson or gallery item the working folder cannot take in full (the
// file-size limit, as a disc that fills, below its picture) is no import:
// the disc is named as the reason, no page or object comes of it with its
// picture missing, and nothing of it stays behind.
TEST_F(CTempFileManagerFixupsTest, APackageTheFolderCannotTakeIsNoImport)
{
    // 64 KiB of pseudo-random bytes that hardly compress. The fixed start value makes every run
    // use the same data, and the top byte is taken because the low bits of such a generator repeat
    // quickly.
    QByteArray picture(64 << 10, '\0');
    quint32 seed = 11;
    for (char& byte : picture) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    const QByteArray page = FixupsPage(FixupsImage("images/p.png"));
    // The packages are built before the limit is set; they are larger than 16 KiB and could not be
    // written under it.
    const QString lessonFile = Package("lesson.scrivlet",
        { { "imsmanifest.xml", FixupsManifest({ "page0.svg" }) }, { "images/p.png", picture },
            { "page0.svg", page } });
    const QString item = Package("item.galleryitem", { { "images/p.png", picture }, { "page0.svg", page } });
    // Taken before any import, so that the last check can show that no part of the picture was
    // left in the images folder.
    const QStringList before = QDir(lesson.InWork("images")).entryList(QDir::Files);

    const mosaiq::test::FileSizeLimit limit(16 << 10);
    // The HRESULT form of the Windows error for a full disc.
    const HRESULT full = HRESULT(0x80070070);
    CAtlMap<CAtlString, CAtlString> fixups;
    EXPECT_EQ(full, lesson.set->UnzipAndMakeFixups(WorkingSetTestLesson::PathOf(lessonFile), fixups));
    // Hidden entries are listed as well, so a leftover temporary file would be noticed. The
    // scratch folder must be empty after the failure.
    EXPECT_EQ(QStringList {},
        QDir(lesson.InWork("fixupscratch"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // The page itself is small enough to be written, yet it is not handed out, since its picture
    // is missing.
    EXPECT_EQ(0u, Read({ lessonFile })->pages.GetCount());
    // The same failure is checked through the object import and, below, through the page import,
    // which both have to pass on the reason.
    EXPECT_TRUE(Objects(item, full).IsEmpty());
    boost::shared_ptr<CTemplateInfo> read;
    EXPECT_EQ(full,
        lesson.set->LoadPageFromGalleryItemFile(WorkingSetTestLesson::PathOf(item), read, false, false));
    EXPECT_EQ(before, QDir(lesson.InWork("images")).entryList(QDir::Files));
}

TEST_F(CTempFileManagerFixupsTest, NotALessonAddsNothing)
{
    WorkingSetTestLesson::WriteBytes(Staging() + "/fake.scrivlet", "not a zip");
    // The extension alone gets the file as far as the reader. The failure is not thrown at the
    // caller but shows in arrays that stay empty.
    auto read = Read({ Staging() + "/fake.scrivlet" });
    EXPECT_EQ(0u, read->pages.GetCount());
    EXPECT_EQ(0u, read->groupNames.GetCount());
    EXPECT_FALSE(lesson.set->hadRdf());
}

} // namespace
