/*
 * Saves single objects and whole pages through CGalleryItemFileHelper and checks the result code,
 * the entries in the package, and what is left on disk after success or failure. Test bodies build
 * in-memory objects whose numbered texts point at files below the test folder, save them, then
 * unzip the package or read one entry back to compare names and bytes. The fixture lists the
 * private temporary folder before a body runs and compares that list afterwards, so leftovers fail
 * a test that says nothing about them. A table-driven fixture built on it repeats the check for
 * different target paths, walking the disk by raw bytes.
 */
#include "CAnnotationArray.h"
#include "CGalleryItemFileHelper.h"
#include "GXBrushConfigure.h"
#include "GXImage.h"
#include "GalleryItemsTestSupport.h"
#include "GermanProcessLocale.h"
#include "PathNameFunctions.h"

#include <QDirIterator>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <dirent.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using galleryitemstest::FixedSources;
using galleryitemstest::Hold;
using galleryitemstest::ItemsFolder;
using galleryitemstest::ParentBox;
using galleryitemstest::PropertyBox;
using galleryitemstest::Utf8;

namespace {

class GalleryItemSave : public ItemsFolder {
protected:
    // The listing for m_before is taken through m_temporary, which works because members are
    // initialised in the order of their declaration. It runs before the test body, so whatever
    // other programs or earlier runs left there does not count against the test.
    GalleryItemSave()
        : m_temporary(QString(COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString()))
        , m_before(m_temporary.entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
    {
    }
    // Saves leave nothing in the private temporary folder.
    void TearDown() override
    {
        // The comparison is for the same names, not for an empty folder, so a removed entry fails
        // it as well as an added one.
        EXPECT_EQ(m_temporary.entryList(QDir::NoDotAndDotDot | QDir::AllEntries), m_before);
    }

    CAtlString at(const QString& name) const { return CAtlString(path(name)); }

    // The object is filled through the raw pointer first and handed to Hold last; callers keep the
    // returned CComPtr, not the raw pointer. With no place given, the object is 30 wide and 40
    // high at (10, 20).
    static CComPtr<IAnnotation4Base> box(std::map<int, CAtlString> texts, RectF place = RectF(10, 20, 30, 40))
    {
        PropertyBox* object = new PropertyBox(ANNOTATION_SHAPE);
        object->texts = std::move(texts);
        object->put_RawPosition(place);
        return Hold(object);
    }

    // Reads the position back through the interface, so that a test can compare it after a save
    // with the one it set before.
    static RectF place(IAnnotation4Base* object)
    {
        RectF rect;
        object->get_RawPosition(&rect);
        return rect;
    }

    // Every file below the folder, as paths relative to it.
    QStringList tree(const QString& name) const
    {
        // Folders themselves are not listed, so an empty folder and a missing one both give an
        // empty list.
        QStringList files;
        const QDir root(path(name));
        QDirIterator it(path(name), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << root.relativeFilePath(it.next());
        // QDirIterator promises no order. Sorting lets tests compare with a fixed list, which must
        // itself be written in sorted order.
        files.sort();
        return files;
    }

    // Unzips into a folder named after the package, so p.galleryitem goes to
    // unpacked-p.galleryitem and two packages of one test do not mix. A second call for the same
    // name would unpack over the files of the first.
    QStringList entries(const COrvanFilePath& package)
    {
        const QString unpacked = "unpacked-" + QFileInfo(QString(package.GetFilePathString())).fileName();
        EXPECT_TRUE(CZipHelper::UnzipToFolder(
            package, folder(unpacked), CZipHelper::UnpackLimits { uint64_t(1) << 30, 10000 }));
        return tree(unpacked);
    }

    // Keep this before m_before, whose initialiser reads it.
    QDir m_temporary;
    QStringList m_before;
};

// The page takes its size from the graph's own rectangle: 300 by 150, whatever its offset of (100,
// 50) and wherever the children lie.
TEST_F(GalleryItemSave, GraphWithTwoChildrenIsOneSvgOfItsSize)
{
    ParentBox* graph = new ParentBox();
    CComPtr<IAnnotation4Base> held = Hold(graph);
    graph->put_RawPosition(RectF(100, 50, 300, 150));
    graph->children = { box({}, RectF(120, 60, 40, 20)), box({}, RectF(200, 100, 10, 10)) };

    ASSERT_EQ(CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(held, file("graph.galleryitem")), S_OK);
    const std::string page = entry(file("graph.galleryitem"), L"page0.svg");
    EXPECT_EQ(page.rfind("<?xml", 0), 0u);
    EXPECT_NE(page.find("<svg width=\"300.00\" height=\"150.00\">"), std::string::npos) << page;
    // The first width= of the page and the last width of 300.00 are at the same spot, so that size
    // is written once and no element before it has a width.
    EXPECT_EQ(page.find("width="), page.rfind("width=\"300.00\""));
    size_t boxes = 0;
    // Searching again from at + 1 steps past the match just counted. The graph writes a testbox of
    // its own, so two children make three.
    for (size_t at = page.find("<testbox"); at != std::string::npos; at = page.find("<testbox", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 3u) << page;
    EXPECT_EQ(page.substr(page.size() - 6), "</svg>");
    // Saving must leave the objects where they were: the graph and both children still have the
    // rectangles set above.
    EXPECT_EQ(place(held), RectF(100, 50, 300, 150));
    EXPECT_EQ(place(graph->children[0]), RectF(120, 60, 40, 20));
    EXPECT_EQ(place(graph->children[1]), RectF(200, 100, 10, 10));
    EXPECT_TRUE(entries(file("graph.galleryitem")).contains("preview.png"));
}

// The failing child stands between two good ones, so the positions are checked for a child before
// the failure, for the failing one and for a child after it.
TEST_F(GalleryItemSave, FailedSaveKeepsTheOldPackageAndEveryPlace)
{
    ASSERT_TRUE(write("graph.galleryitem", "old package"));
    ParentBox* graph = new ParentBox();
    CComPtr<IAnnotation4Base> held = Hold(graph);
    graph->put_RawPosition(RectF(100, 50, 300, 150));
    CComPtr<IAnnotation4Base> failing = box({}, RectF(150, 70, 20, 20));
    // The cast down is valid because box() creates a PropertyBox. The flag has to be set before
    // the save starts.
    static_cast<PropertyBox*>(failing.p)->failSave = true;
    graph->children = { box({}, RectF(120, 60, 40, 20)), failing, box({}, RectF(200, 100, 10, 10)) };

    EXPECT_EQ(
        CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(held, file("graph.galleryitem")), E_FAIL);
    // The old content is plain text and not a zip, so any write to the target would show here.
    EXPECT_EQ(read("graph.galleryitem"), "old package");
    EXPECT_EQ(place(held), RectF(100, 50, 300, 150));
    EXPECT_EQ(place(graph->children[0]), RectF(120, 60, 40, 20));
    EXPECT_EQ(place(failing), RectF(150, 70, 20, 20));
    EXPECT_EQ(place(graph->children[2]), RectF(200, 100, 10, 10));
}

// Two objects bring equal names from different folders, and the later ones bring names that would
// lead out of the package. The save still succeeds: such names are left out and do not make it
// fail.
TEST_F(GalleryItemSave, NamesFromObjectsStayInsideThePackage)
{
    ASSERT_TRUE(write("one/pic.png", "first"));
    ASSERT_TRUE(write("two/pic.png", "second"));
    ASSERT_TRUE(write("w1/widget/index.html", "a"));
    ASSERT_TRUE(write("w2/widget/index.html", "b"));
    ASSERT_TRUE(write("x", "outside"));
    // On Linux the backslash is an ordinary character, so this is one file called ..\x inside dir.
    // Code that took the backslash for a separator would climb out of the folder.
    ASSERT_TRUE(write("dir/..\\x", "odd name"));
    CAnnotationArray objects;
    objects.Add(box({ { 38, at("one/pic.png") }, { 170, at("w1/widget") } }));
    objects.Add(box({ { 38, at("two/pic.png") }, { 170, at("w2/widget") } }));
    // The attachment name looks harmless here, but the source in text 10 is a relative path that
    // climbs, and in the next object an absolute one. No attachments folder appears in the result
    // for either.
    objects.Add(box({ { 9, CAtlString(L"file://attachments/x") }, { 10, CAtlString(L"../x") } }));
    objects.Add(box({ { 9, CAtlString(L"file://attachments/x") }, { 10, CAtlString(L"/etc/x") } }));
    objects.Add(box({ { 14, at("dir/..\\x") } }));
    // The path one/../x does lead to an existing file, x in the test folder, yet no images/x is
    // expected.
    objects.Add(box({ { 73, CAtlString(L"") }, { 38, at("one/../x") } }));

    // A working folder given by the caller keeps its files after the save, so they can be compared
    // with the entries of the package.
    COrvanDirectoryPath work = folder("work/page");
    EXPECT_EQ(CGalleryItemFileHelper::SavePageToCompactGalleryItemFile(file("page.galleryitem"),
                  CAtlStringA("<svg/>"), objects, boost::shared_ptr<GXImage>(), GXBrushConfigure(), &work),
        S_OK);
    // The list starts at work, one level above the folder given to the save, so a file that
    // climbed out by one step would appear in it. Equal names are treated in two ways: the second
    // pic.png is not added, while the second widget folder becomes widget1.
    EXPECT_EQ(tree("work"),
        QStringList({ "page/html/widget/index.html", "page/html/widget1/index.html", "page/images/pic.png",
            "page/page0.svg" }));
    // The first object's picture holds the name pic.png; the bytes "second" are not written over
    // it.
    EXPECT_EQ(read("work/page/images/pic.png"), "first");
    EXPECT_EQ(read("work/page/html/widget1/index.html"), "b");
    EXPECT_EQ(read("x"), "outside");
    EXPECT_EQ(entries(file("page.galleryitem")),
        QStringList({ "html/widget/index.html", "html/widget1/index.html", "images/pic.png", "page0.svg" }));
}

TEST_F(GalleryItemSave, PagePackageNamesItsOwnEntries)
{
    FixedSources fixed;
    ASSERT_TRUE(write("ws/a.png", "A"));
    ASSERT_TRUE(write("ws/back.png", "B"));
    ASSERT_TRUE(write("ws/doc.pdf", "D"));
    ASSERT_TRUE(write("ws/s.mp3", "S"));
    CAnnotationArray objects;
    objects.Add(box({ { 38, at("ws/a.png") }, { 14, at("ws/s.mp3") } }));
    objects.Add(box({ { 9, CAtlString(L"file://attachments/doc.pdf") }, { 10, at("ws/doc.pdf") } }));
    // A texture background brings a file too: its image is packed into images along with those of
    // the objects.
    GXBrushConfigure background;
    background.m_BrushType = GXBrushConfigure::Texture;
    background.m_TextureBrush.m_ImagePath = at("ws/back.png");
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const boost::shared_ptr<GXImage> preview(new GXImage(QPixmap::fromImage(picture)));

    // The two escaped bytes are one UTF-8 letter. The entry must equal this string byte for byte,
    // so a conversion through another encoding would show.
    const CAtlStringA page("<svg width=\"4\">\xC3\xA9</svg>");
    ASSERT_EQ(CGalleryItemFileHelper::SavePageToGalleryItemFile(
                  file("p.galleryitem"), page, objects, preview, background, nullptr),
        S_OK);
    EXPECT_EQ(entries(file("p.galleryitem")),
        QStringList({ "attachments/doc.pdf", "images/a.png", "images/back.png", "imsmanifest.xml",
            "metadata.xml", "page0.svg", "preview.png", "sounds/s.mp3" }));
    EXPECT_EQ(entry(file("p.galleryitem"), L"page0.svg"), page.GetString());
    const std::string manifest = entry(file("p.galleryitem"), L"imsmanifest.xml");
    // The manifest has the background's image before the object's, while the list of entries above
    // is in sorted order and has a.png first.
    EXPECT_NE(manifest.find("<resource identifier=\"images\"><file href=\"images/back.png\"/>"
                            "<file href=\"images/a.png\"/></resource>"
                            "<resource identifier=\"sounds\"><file href=\"sounds/s.mp3\"/></resource>"
                            "<resource identifier=\"attachments\"><file href=\"file://attachments/doc.pdf\" "
                            "orvanscrivlet:description=\"doc.pdf\"/></resource>"),
        std::string::npos)
        << manifest;
    const std::string metadata = entry(file("p.galleryitem"), L"metadata.xml");
    // The last part of the format, scrivlet-page=template, marks a page, and GetGalleryItemType
    // reads the package back as a template. An object saved alone gets the format without that
    // part.
    EXPECT_NE(metadata.find("<lom:format>application/x-orvanco-galleryitem;x-original-type=image/xml+svg;"
                            "x-orvanco-scrivlet-page=template</lom:format>"),
        std::string::npos);
    EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(file("p.galleryitem")), eGalleryItemTypeTemplate);
    QImage shown;
    // The size of 4 by 3 shows that the given picture was stored, and stored unscaled.
    EXPECT_TRUE(shown.loadFromData(QByteArray::fromStdString(entry(file("p.galleryitem"), L"preview.png"))));
    EXPECT_EQ(shown.size(), QSize(4, 3));
}

TEST_F(GalleryItemSave, CompactPageHoldsThePageAndItsFilesOnly)
{
    ASSERT_TRUE(write("ws/a.png", "A"));
    // These three bytes are no zip, so unpacking the package later succeeds only if the save
    // replaced them.
    ASSERT_TRUE(write("p.galleryitem", "old"));
    CAnnotationArray objects;
    objects.Add(box({ { 38, at("ws/a.png") } }));
    QImage picture(4, 3, QImage::Format_ARGB32);
    const boost::shared_ptr<GXImage> preview(new GXImage(QPixmap::fromImage(picture)));
    ASSERT_EQ(CGalleryItemFileHelper::SavePageToCompactGalleryItemFile(file("p.galleryitem"),
                  CAtlStringA("<svg/>"), objects, preview, GXBrushConfigure(), nullptr),
        S_OK);
    EXPECT_EQ(entries(file("p.galleryitem")), QStringList({ "images/a.png", "page0.svg" }));

    // With an attachment it names it in a manifest.
    ASSERT_TRUE(write("ws/doc.pdf", "D"));
    // The array still holds the first object, which is why a.png is in the second package as well.
    objects.Add(box({ { 9, CAtlString(L"file://attachments/doc.pdf") }, { 10, at("ws/doc.pdf") } }));
    ASSERT_EQ(CGalleryItemFileHelper::SavePageToCompactGalleryItemFile(file("q.galleryitem"),
                  CAtlStringA("<svg/>"), objects, preview, GXBrushConfigure(), nullptr),
        S_OK);
    EXPECT_EQ(entries(file("q.galleryitem")),
        QStringList({ "attachments/doc.pdf", "images/a.png", "imsmanifest.xml", "page0.svg" }));
}

// The target's folder does not exist. The save must report that and must not create the folder.
TEST_F(GalleryItemSave, PageThatCannotBeZippedIsReported)
{
    CAnnotationArray objects;
    EXPECT_EQ(CGalleryItemFileHelper::SavePageToGalleryItemFile(file("missing/p.galleryitem"),
                  CAtlStringA("<svg/>"), objects, boost::shared_ptr<GXImage>(), GXBrushConfigure(), nullptr),
        E_FAIL);
    EXPECT_FALSE(exists("missing"));
}

TEST_F(GalleryItemSave, ObjectMetadataKeepsItsBytesAndGetsTheFormat)
{
    // Head and tail carry details that parsing and writing the XML anew could change: line breaks,
    // indentation, an attribute on the format element, a comment and the bytes of a byte order
    // mark. Only the text between them may differ in the package.
    const std::string head
        = "<?xml version=\"1.0\"?>\n<lom:lom x=\"1\">\n  <lom:technical><lom:format a=\"b\">";
    const std::string tail = "</lom:format>\n<!-- kept -->\xEF\xBB\xBF</lom:technical></lom:lom>\n";
    const std::string format = "application/x-orvanco-galleryitem;x-original-type=image/xml+svg";
    // The first value is already right and must stay as it is; the second must be replaced by the
    // first.
    for (const std::string& stored : { format, std::string("image/png") }) {
        ASSERT_TRUE(write("ws/meta.xml", head + stored + tail));
        CComPtr<IAnnotation4Base> object = box({ { 75, at("ws/meta.xml") } });
        ASSERT_EQ(
            CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(object, file("o.galleryitem")), S_OK);
        EXPECT_EQ(entry(file("o.galleryitem"), L"metadata.xml"), head + format + tail);
        // The format is changed in the package's copy; the object's own file keeps its old text.
        EXPECT_EQ(read("ws/meta.xml"), head + stored + tail);
    }
    // Without metadata of its own the object gets a new record of its format.
    ASSERT_EQ(CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(box({}), file("n.galleryitem")), S_OK);
    EXPECT_NE(entry(file("n.galleryitem"), L"metadata.xml").find("<lom:format>" + format + "</lom:format>"),
        std::string::npos);
    EXPECT_EQ(entries(file("n.galleryitem")),
        QStringList({ "imsmanifest.xml", "metadata.xml", "page0.svg", "preview.png" }));
    EXPECT_EQ(CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(nullptr, file("z.galleryitem")),
        E_INVALIDARG);
}

TEST_F(GalleryItemSave, FailedDependencyStepIsReturnedAndLeavesNothing)
{
    // A Flash object without its face: the page-object library cannot list
    // its folder.
    PropertyBox* flash = new PropertyBox(ANNOTATION_FLASH);
    CComPtr<IAnnotation4Base> held = Hold(flash);
    flash->put_RawPosition(RectF(0, 0, 20, 20));
    EXPECT_EQ(CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(held, file("f.galleryitem")), E_FAIL);
    EXPECT_FALSE(exists("f.galleryitem"));

    // The eight lists are passed in a fixed order. The next test shows that the first receives
    // image files and the last the annotation metadata files.
    COrvanFilePathArray lists[8];
    EXPECT_EQ(CGalleryItemFileHelper::ExtractDependentFilesToFolder(held, folder("deps"), lists[0], lists[1],
                  lists[2], lists[3], lists[4], lists[5], lists[6], lists[7]),
        E_FAIL);
    // No object means nothing to extract, which counts as success here, whereas saving a null
    // object gives E_INVALIDARG.
    EXPECT_EQ(CGalleryItemFileHelper::ExtractDependentFilesToFolder(nullptr, folder("deps"), lists[0],
                  lists[1], lists[2], lists[3], lists[4], lists[5], lists[6], lists[7]),
        S_OK);
    EXPECT_TRUE(tree("deps").isEmpty());
}

TEST_F(GalleryItemSave, CollectedListsKeepWhatThePageObjectLibraryGave)
{
    ASSERT_TRUE(write("ws/a.png", "A"));
    ASSERT_TRUE(write("ws/m.xml", "M"));
    COrvanFilePathArray lists[8];
    // The list is filled beforehand to show that the call appends: it neither clears the list nor
    // drops a duplicate, so the same path is there twice afterwards. The paths added name the
    // source files in ws, not the copies in pkg.
    lists[0].Add(file("ws/a.png"));
    CComPtr<IAnnotation4Base> object = box({ { 38, at("ws/a.png") }, { 73, at("ws/m.xml") } });
    ASSERT_EQ(CGalleryItemFileHelper::ExtractDependentFilesToFolder(object, folder("pkg"), lists[0], lists[1],
                  lists[2], lists[3], lists[4], lists[5], lists[6], lists[7]),
        S_OK);
    ASSERT_EQ(lists[0].GetCount(), 2u);
    EXPECT_TRUE(lists[0][1].IsEqualPath(file("ws/a.png")));
    ASSERT_EQ(lists[7].GetCount(), 1u);
    EXPECT_TRUE(lists[7][0].IsEqualPath(file("ws/m.xml")));
    EXPECT_EQ(tree("pkg"), QStringList({ "annotationmetadata/m.xml", "images/a.png" }));
}

TEST_F(GalleryItemSave, SizesAreWrittenWithAPointUnderAGermanLocale)
{
    // Has to be alive while the save formats the numbers, so it is made first and lasts to the end
    // of the test.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    ParentBox* graph = new ParentBox();
    CComPtr<IAnnotation4Base> held = Hold(graph);
    // Both sizes are exact in binary, so no rounding blurs the result: 40.5 must come out as
    // 40.50. With the German decimal comma it would be 40,50.
    graph->put_RawPosition(RectF(0.5f, 0, 120.25f, 40.5f));
    ASSERT_EQ(CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(held, file("g.galleryitem")), S_OK);
    EXPECT_NE(entry(file("g.galleryitem"), L"page0.svg").find("<svg width=\"120.25\" height=\"40.50\">"),
        std::string::npos);
}

TEST_F(GalleryItemSave, LinksInTheWorkingFolderLeadNoCopyOut)
{
    ASSERT_TRUE(write("ws/a.png", "A"));
    ASSERT_TRUE(write("ws/s.mp3", "S"));
    folder("outside");
    folder("work");
    // QFile::link takes the existing folder first and the link's name second. A plain copy to
    // work/images/a.png would therefore put the file into outside.
    ASSERT_TRUE(QFile::link(path("outside"), path("work/images")));
    ASSERT_TRUE(QFile::link(path("outside"), path("work/sounds")));
    CAnnotationArray objects;
    objects.Add(box({ { 38, at("ws/a.png") }, { 14, at("ws/s.mp3") } }));
    COrvanDirectoryPath work(at("work"));
    // The links do not make the save fail; it must succeed without writing through them.
    EXPECT_EQ(CGalleryItemFileHelper::SavePageToCompactGalleryItemFile(file("p.galleryitem"),
                  CAtlStringA("<svg/>"), objects, boost::shared_ptr<GXImage>(), GXBrushConfigure(), &work),
        S_OK);
    EXPECT_TRUE(tree("outside").isEmpty());
}

// Where a package goes: the target as bytes below the test folder (a
// folder "dir" always stands there), whether a link to that folder is made
// first, and the result of each of the three writers.
struct GalleryItemSaveTargetCase {
    const char* name;
    // May hold bytes that are not UTF-8, so it must not pass through QString on its way to a path.
    const char* target;
    bool folderLink;
    HRESULT result;
    // Null for a target that must be refused; the disk then has to look just as before.
    const char* savedAs; // the package's name when saved
};

class GalleryItemSaveTargets : public GalleryItemSave,
                               public ::testing::WithParamInterface<GalleryItemSaveTargetCase> {
protected:
    // Encodes the test folder's path and appends the name untouched, so a byte such as 0xFF
    // survives.
    std::string raw(const char* name) const
    {
        return QFile::encodeName(m_dir.path()).toStdString() + "/" + name;
    }

    // Every name below the folder, as bytes ("/" after a folder), links not
    // followed: what QDir cannot name is seen too.
    static void list(const std::string& root, const std::string& below, std::vector<std::string>& names)
    {
        // The argument below begins and ends with "/", so names come out as /dir/kept.txt. A
        // folder that cannot be opened adds nothing.
        DIR* dir = ::opendir((root + below).c_str());
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat st { };
            // With stat instead of lstat a link to a folder would count as a folder, and the files
            // behind it would be listed twice.
            const bool folder = ::lstat((root + below + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            names.push_back(below + name + (folder ? "/" : ""));
            if (folder)
                list(root, below + name + "/", names);
        }
        ::closedir(dir);
    }
    std::vector<std::string> everything() const
    {
        std::vector<std::string> names;
        list(QFile::encodeName(m_dir.path()).toStdString(), "/", names);
        // The order from readdir is arbitrary; both sides of the comparison are sorted by bytes.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_P(GalleryItemSaveTargets, OnlyFileNamesTakeAPackage)
{
    const GalleryItemSaveTargetCase& c = GetParam();
    ASSERT_TRUE(write("dir/kept.txt", "kept"));
    if (c.folderLink) {
        ASSERT_TRUE(QFile::link(path("dir"), path("link")));
    }
    // Taken after the kept file and the link exist, so a difference later can come only from a
    // writer.
    const std::vector<std::string> before = everything();
    const COrvanFilePath target(MakePathFromFileSystemString(raw(c.target).c_str()));

    CAnnotationArray objects;
    // Wrapping the calls in functions delays them to the loop, where each runs under a trace with
    // its name. They capture by reference, which holds because they run inside this test.
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> writers {
        { "page",
            [&] {
                return CGalleryItemFileHelper::SavePageToGalleryItemFile(target, CAtlStringA("<svg/>"),
                    objects, boost::shared_ptr<GXImage>(), GXBrushConfigure(), nullptr);
            } },
        { "compact page",
            [&] {
                return CGalleryItemFileHelper::SavePageToCompactGalleryItemFile(target, CAtlStringA("<svg/>"),
                    objects, boost::shared_ptr<GXImage>(), GXBrushConfigure(), nullptr);
            } },
        { "object",
            [&] { return CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(box({}), target); } },
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.first);
        EXPECT_EQ(writer.second(), c.result);
        // A success may add one name, so NormalName expects the old names and /out.galleryitem. A
        // refusal may add none, and a temporary file left beside the target would fail both.
        std::vector<std::string> expected = before;
        if (c.savedAs) {
            expected.push_back(std::string("/") + c.savedAs);
            std::sort(expected.begin(), expected.end());
            bool found = false;
            entry(COrvanFilePath(MakePathFromFileSystemString(raw(c.savedAs).c_str())), L"page0.svg", &found);
            EXPECT_TRUE(found);
        }
        EXPECT_EQ(everything(), expected);
        EXPECT_EQ(read("dir/kept.txt"), "kept");
        // By its bytes: QTemporaryDir cannot remove a name that is not UTF-8.
        if (c.savedAs)
            ::unlink(raw(c.savedAs).c_str());
    }
}

// Two trailing slashes fail where one passes because one is left over after the path is built:
// out.galleryitem// becomes out.galleryitem/, which names a folder. In the same way dir/ and link/
// arrive as dir and link, and must be refused, not replaced.
INSTANTIATE_TEST_SUITE_P(Table, GalleryItemSaveTargets,
    ::testing::Values(
        GalleryItemSaveTargetCase { "NormalName", "out.galleryitem", false, S_OK, "out.galleryitem" },
        GalleryItemSaveTargetCase {
            "NameNotUtf8", "o\xFFut.galleryitem", false, S_OK, "o\xFFut.galleryitem" },
        // A path drops one trailing "/" when it is built, so the writers are
        // given the plain name and cannot tell.
        GalleryItemSaveTargetCase { "TrailingSlash", "out.galleryitem/", false, S_OK, "out.galleryitem" },
        GalleryItemSaveTargetCase { "TwoTrailingSlashes", "out.galleryitem//", false, E_FAIL, nullptr },
        GalleryItemSaveTargetCase { "ExistingFolder", "dir", false, E_FAIL, nullptr },
        GalleryItemSaveTargetCase { "ExistingFolderTrailingSlash", "dir/", false, E_FAIL, nullptr },
        GalleryItemSaveTargetCase { "ExistingFolderLink", "link", true, E_FAIL, nullptr },
        GalleryItemSaveTargetCase { "ExistingFolderLinkTrailingSlash", "link/", true, E_FAIL, nullptr }),
    [](const ::testing::TestParamInfo<GalleryItemSaveTargetCase>& info) {
        // Becomes the last part of the test's name, so names must be unique and made of letters
        // and digits.
        return std::string(info.param.name);
    });

} // namespace
