// Staged files turned into page objects, fill styles and download content
// on the working set of a real lesson.

#include "AnnotationTypes.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CWidgetRedirectHandler.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotation3D.h"
#include "GXBrushConfigure.h"
#include "GXBrushHelper.h"
#include "IAnnotation4Base.h"
#include "LimitAnnotationsToMaximumWidth.h"
#include "PathNameFunctions.h"
#include "RecordingObject3DPool.h"
#include "RecordingWidgetRedirectHandler.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "WorkingSetTestLesson.h"
#include "xmlpage.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <clocale>
#include <fstream>
#include <list>
#include <locale>
#include <string>
#include <sys/stat.h>
#include <tinyxml.h>
#include <vector>

namespace {

// Holds the four values that get_RawPosition hands back. right and bottom are edges and not a
// width and height, so they equal the size only when the object sits at the origin: an object at
// 100, 50 that is 600 wide has right 700.
struct TempFileImportRect {
    float left, top, right, bottom;
};

// Each test runs against a fresh lesson of its own, while the widget handler and the 3D factory
// are reached through hooks that outlive the fixture. SetUp and TearDown therefore have to stay a
// matched pair. The tests stage files on disk, run one import call on the working set, then judge
// the result by object type, position, serialised XML and what is left in the folders.
class CTempFileManagerImportTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, not per test, and nothing here undoes the
    // registrations.
    static void SetUpTestSuite()
    {
        RegisterMediaAnnotations();
        RegisterTextTableQuestionAnnotations();
        RegisterAnnotation3D();
    }
    // Lends the addresses of two fixture members to the hooks. They are plain pointers to members
    // that die with the fixture, so TearDown must take both back.
    void SetUp() override
    {
        widgets.SetAccepted(true);
        CAnnotationManipulator::GetWidgetRedirectHandler()->SetRedirectHandler(&widgets);
        AttachObject3DFactoryToAnnotation3D(&pool);
    }
    // The order matters. The imported objects are dropped first, while the pool and the widget
    // handler are still attached, so anything their release triggers still finds them. Both hooks
    // are then set to null before the members are destroyed; otherwise they would point at dead
    // objects when the next test starts. Objects held by locals in a test body are already gone by
    // this point.
    void TearDown() override
    {
        results.clear();
        AttachObject3DFactoryToAnnotation3D(nullptr);
        CAnnotationManipulator::GetWidgetRedirectHandler()->SetRedirectHandler(nullptr);
    }

    // Creates the folder on demand, so callers can write into it straight away; mkpath also
    // succeeds when the folder already exists. Callers add the slash before the file name
    // themselves.
    QString Staging() const
    {
        const QString folder = QString(lesson.set->GetStagingAreaPath().GetDirectoryPathString());
        QDir().mkpath(folder);
        return folder;
    }
    // The bytes need not match the extension, and several tests rely on that, such as plain text
    // staged under a picture name.
    QString Stage(const QString& name, const QByteArray& bytes) const
    {
        return lesson.WriteBytes(Staging() + "/" + name, bytes);
    }
    // Writes PNG data whatever extension the name has, so "fill.jpg" in the fill style test is PNG
    // content under a JPEG name. A test that needs another real format has to write the file
    // itself, as the BMP test does.
    QString StagePicture(const QString& name, int width, int height) const
    {
        return Stage(name, WorkingSetTestLesson::PngBytes(qRgb(10, 200, 30), width, height));
    }
    // Returns a reference into the results list, which stays valid over later imports because a
    // std::list doesn't move its elements when it grows. The objects live until TearDown, even if
    // the test leaves early on a failed ASSERT.
    CAnnotationArray& Import(const QStringList& staged)
    {
        CAtlArray<COrvanFilePath> files;
        for (const QString& path : staged)
            files.Add(WorkingSetTestLesson::PathOf(path));
        CAnnotationArray& objects = results.emplace_back();
        lesson.set->CreateAnnotationsOnFilesInStagingArea(files, objects);
        return objects;
    }
    // The rectangle starts at zero, so a failed call reports a test failure and returns the zeros
    // it began with. EXPECT is used because ASSERT returns without a value and can't be used in a
    // function that has to return one.
    static TempFileImportRect Position(IAnnotation4Base* object)
    {
        TempFileImportRect rect {};
        EXPECT_EQ(S_OK, object->get_RawPosition(&rect.left, &rect.top, &rect.right, &rect.bottom));
        return rect;
    }
    // Serialises a single object, which lets tests look for links and names that have no getter
    // here. The bytes are read as UTF-8.
    static QString Xml(IAnnotation4Base* object)
    {
        CAtlStringA xml;
        CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT);
        return QString::fromUtf8(xml.GetString());
    }
    // Counts only files directly in the folder. A folder that doesn't exist yet gives an empty
    // list, so tests can compare before and after without creating it.
    QStringList Attachments() const { return QDir(lesson.InWork("attachments")).entryList(QDir::Files); }

    // The two recorders are declared before the lesson, and members are destroyed in reverse
    // order, so they outlive both the lesson and the results.
    mosaiq::test::RecordingWidgetRedirectHandler widgets;
    mosaiq::test::RecordingObject3DPool pool;
    WorkingSetTestLesson lesson;
    // Has to remain a container with stable element addresses, since tests keep references to its
    // entries while more are added.
    std::list<CAnnotationArray> results;
};

// All cases share one lesson, so files attached by earlier cases are still there. Attachment is
// therefore judged by growth of the folder: with one file already attached, the next attached case
// must bring it to two.
TEST_F(CTempFileManagerImportTest, ExtensionsChooseTheObject)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int objects;
        // Not checked when the expected object count is 0, so the value given for
        // "lesson.scrivlet" has no effect.
        ANNOTATION_TYPE type;
        // True when the import must add exactly one file to the attachments folder.
        bool attached;
    };
    // The same PNG bytes serve for "photo.JPG", which shows that an upper-case picture extension
    // is still recognised, unlike the upper-case web page and lesson names in the table.
    const QByteArray png = WorkingSetTestLesson::PngBytes(qRgb(1, 2, 3), 40, 30);
    const std::vector<Case> cases {
        { "photo.JPG", png, 1, ANNOTATION_RASTERIMAGE, false },
        // The web-page row compares case-sensitively.
        { "page.HTML", "<html><body>x</body></html>", 1, ANNOTATION_TEXT, true },
        { "page.html", "<html><body>x</body></html>", 1, ANNOTATION_HTML, false },
        { "report.pdf", "%PDF-1.4", 1, ANNOTATION_TEXT, true },
        { "lesson.scrivlet", "PK", 0, ANNOTATION_TEXT, false },
        { "LESSON.SCRIVLET", "PK", 1, ANNOTATION_TEXT, true },
        // An unreadable picture makes no object and is attached instead.
        { "broken.png", "not a picture", 1, ANNOTATION_TEXT, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = Attachments();
        CAnnotationArray& objects = Import({ Stage(c.name, c.bytes) });
        ASSERT_EQ(size_t(c.objects), objects.GetCount());
        const QStringList after = Attachments();
        EXPECT_EQ(c.attached, after.size() == before.size() + 1);
        // There is no first object to look at in this case, so the checks below would index an
        // empty array.
        if (c.objects == 0)
            continue;
        EXPECT_EQ(c.type, objects[0]->GetAnnotationType());
        // An attached file is represented by a text object that links to the copy, so both the
        // link prefix and the original file name must show up in its XML.
        if (c.attached) {
            const QString xml = Xml(objects[0]);
            EXPECT_TRUE(xml.contains("file://attachments/")) << xml.toStdString();
            EXPECT_TRUE(xml.contains(c.name)) << xml.toStdString();
        }
    }
}

TEST_F(CTempFileManagerImportTest, PageGalleryItemsMakeNothing)
{
    // Templates, backgrounds and themes become pages elsewhere: no object,
    // no attachment, and the staged item stays.
    for (const char* kind : { "template", "background", "theme" }) {
        SCOPED_TRACE(kind);
        const QString content = lesson.Source(kind);
        QDir().mkpath(content);
        // The kind is carried by the value after the equals sign in the format element, for
        // example "x-orvanco-scrivlet-page=theme". The rest of the package is the same for all
        // three kinds.
        lesson.WriteBytes(content + "/metadata.xml",
            QByteArray("<lom><format>application/x-orvanco-galleryitem;x-orvanco-scrivlet-page=") + kind
                + "</format></lom>");
        const QString item = Staging() + "/" + kind + ".galleryitem";
        QProcess zip;
        // Zipping "." from inside the content folder puts metadata.xml at the root of the archive
        // instead of below a folder named after the kind.
        zip.setWorkingDirectory(content);
        zip.start("/usr/bin/zip", { "-q", "-r", item, "." });
        // waitForFinished is false if zip can't be started or takes longer than 30 seconds. The
        // exit code is read only after that, since it means nothing before the process has ended.
        ASSERT_TRUE(zip.waitForFinished(30000));
        ASSERT_EQ(0, zip.exitCode());
        EXPECT_EQ(0u, Import({ item }).GetCount());
        EXPECT_TRUE(QFileInfo::exists(item));
    }
    EXPECT_TRUE(Attachments().isEmpty());
}

// The 1600 by 1200 picture is scaled by 800 / 1600 = 0.5 to 800 by 600. The second one is exactly
// 800 wide and must come through unchanged, which pins the limit as inclusive.
TEST_F(CTempFileManagerImportTest, PicturesKeepTheirSizeUpTo800Wide)
{
    CAnnotationArray& objects
        = Import({ StagePicture("wide.png", 1600, 1200), StagePicture("fit.png", 800, 500) });
    ASSERT_EQ(2u, objects.GetCount());
    const TempFileImportRect wide = Position(objects[0]);
    EXPECT_FLOAT_EQ(0, wide.left);
    EXPECT_FLOAT_EQ(0, wide.top);
    EXPECT_FLOAT_EQ(800, wide.right);
    EXPECT_FLOAT_EQ(600, wide.bottom);
    const TempFileImportRect fit = Position(objects[1]);
    EXPECT_FLOAT_EQ(800, fit.right);
    EXPECT_FLOAT_EQ(500, fit.bottom);
    // The staged files moved into the working set.
    EXPECT_TRUE(QDir(Staging()).entryList(QDir::Files).isEmpty());
}

TEST_F(CTempFileManagerImportTest, GermanLocaleKeepsSizes)
{
    // Sizes go through text on their way to the object; a decimal comma
    // must not change them.
    const std::locale saved = std::locale::global(std::locale("de_DE.UTF-8"));
    // Copied into a string because a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    const std::string savedC = setlocale(LC_ALL, nullptr);
    setlocale(LC_ALL, "de_DE.UTF-8");
    // The height is chosen to give a fraction: 1000 is scaled by 0.8 to 800, and 333 becomes
    // 266.4. A parser that stopped at the wrong decimal sign would give 266, which is 0.4 off and
    // well outside the 0.01 tolerance below. A picture with a whole-number result would not show
    // the difference.
    CAnnotationArray& objects = Import({ StagePicture("komma.png", 1000, 333) });
    setlocale(LC_ALL, savedC.c_str());
    // Done before the first ASSERT, which would leave the test and carry the German locale into
    // the tests that follow.
    std::locale::global(saved);
    ASSERT_EQ(1u, objects.GetCount());
    const TempFileImportRect rect = Position(objects[0]);
    EXPECT_FLOAT_EQ(800, rect.right);
    EXPECT_NEAR(333 * 0.8f, rect.bottom, 0.01f);
}

TEST_F(CTempFileManagerImportTest, ConvertedPicturesLeaveTheStagingArea)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString bmp = Staging() + "/scan.bmp";
    // Written by Qt as a genuine BMP, because the conversion has to succeed here; the fill style
    // test covers a BMP that can't be read.
    ASSERT_TRUE(image.save(bmp, "BMP"));
    CAnnotationArray& objects = Import({ bmp });
    ASSERT_EQ(1u, objects.GetCount());
    EXPECT_EQ(ANNOTATION_RASTERIMAGE, objects[0]->GetAnnotationType());
    EXPECT_FALSE(QFileInfo::exists(bmp));
    EXPECT_FLOAT_EQ(30, Position(objects[0]).right);
}

// Group mode treats the objects as one drawing, so positions shrink along with sizes; with the
// flag off, each object is handled on its own.
TEST_F(CTempFileManagerImportTest, GroupModeScalesAboutTheOrigin)
{
    CAnnotationArray& objects = Import({ StagePicture("a.png", 400, 300), StagePicture("b.png", 600, 200) });
    ASSERT_EQ(2u, objects.GetCount());
    // The second object is now 600 wide and reaches to 700. Both figures exceed the 500 passed
    // below, yet group mode is expected to leave the two objects alone.
    objects[1]->put_RawPosition(100, 50, 700, 250, true);
    LimitAnnotationsToMaximumWidth(objects, 500, true);
    EXPECT_FLOAT_EQ(400, Position(objects[0]).right);
    EXPECT_FLOAT_EQ(700, Position(objects[1]).right);

    // Now the group reaches to 1600 and is expected to end at 800, a factor of 0.5, although 500
    // is passed. The second object has all four edges halved, from 100, 50, 700, 250 to 50, 25,
    // 350, 125, which keeps its place relative to the first.
    objects[0]->put_RawPosition(0, 0, 1600, 1200, true);
    LimitAnnotationsToMaximumWidth(objects, 500, true);
    const TempFileImportRect first = Position(objects[0]);
    const TempFileImportRect second = Position(objects[1]);
    EXPECT_FLOAT_EQ(800, first.right);
    EXPECT_FLOAT_EQ(600, first.bottom);
    EXPECT_FLOAT_EQ(50, second.left);
    EXPECT_FLOAT_EQ(25, second.top);
    EXPECT_FLOAT_EQ(350, second.right);
    EXPECT_FLOAT_EQ(125, second.bottom);

    // Alone, each object wider than the limit shrinks about its corner.
    LimitAnnotationsToMaximumWidth(objects, 200, false);
    // The second object runs from 50 to 350, so it is 300 wide and is scaled by 200 / 300. Its top
    // left corner stays at 50, 25, the right edge becomes 50 + 200 = 250, and its height of 100
    // becomes about 66.7.
    const TempFileImportRect shrunk = Position(objects[1]);
    EXPECT_FLOAT_EQ(50, shrunk.left);
    EXPECT_FLOAT_EQ(250, shrunk.right);
    EXPECT_FLOAT_EQ(25 + 100 * 200.0f / 300, shrunk.bottom);
}

TEST_F(CTempFileManagerImportTest, WebFolders)
{
    // No page: the staged folder is emptied, nothing made, nothing attached.
    const QString empty = Staging() + "/notes";
    // The nested folder makes sure that emptying covers directories as well as files.
    QDir().mkpath(empty + "/sub");
    lesson.WriteBytes(empty + "/readme.txt", "x");
    EXPECT_EQ(0u, Import({ empty }).GetCount());
    // Also holds if the folder itself has been removed, since listing a folder that doesn't exist
    // gives an empty list.
    EXPECT_TRUE(QDir(empty).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(Attachments().isEmpty());

    // The lesson-API script below the top refuses the folder.
    const QString refused = Staging() + "/quiz";
    QDir().mkpath(refused + "/js");
    // The folder does have a start page, so what sets it apart from the accepted one below is the
    // place of the script.
    lesson.WriteBytes(refused + "/index.htm", "<html/>");
    lesson.WriteBytes(refused + "/js/sv-1.2.3.js", "x");
    EXPECT_EQ(0u, Import({ refused }).GetCount());
    EXPECT_TRUE(QDir(refused).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // Directly inside it is dropped from the copy.
    const QString accepted = Staging() + "/site";
    QDir().mkpath(accepted);
    lesson.WriteBytes(accepted + "/index.htm", "<html/>");
    lesson.WriteBytes(accepted + "/sv-1.2.3.js", "x");
    CAnnotationArray& objects = Import({ accepted });
    ASSERT_EQ(1u, objects.GetCount());
    EXPECT_EQ(ANNOTATION_HTML, objects[0]->GetAnnotationType());
    EXPECT_TRUE(QFileInfo::exists(lesson.InWork("html/site/index.htm")));
    EXPECT_FALSE(QFileInfo::exists(lesson.InWork("html/site/sv-1.2.3.js")));
}

// The visible text depends on the file name: a shortcut named "http" shows its address, while any
// other name tested here shows the file name without its extension.
TEST_F(CTempFileManagerImportTest, InternetShortcutText)
{
    struct Case {
        const char* name;
        const char* url;
        const char* text;
    };
    const Case cases[] = {
        { "http.url", "http://orvan.example/a", "http://orvan.example/a" },
        { "Orvan home.url", "http://orvan.example/b", "Orvan home" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Stage(c.name, QByteArray("[InternetShortcut]\r\nURL=") + c.url + "\r\n");
        CAnnotationArray& objects = Import({ file });
        ASSERT_EQ(1u, objects.GetCount());
        const QString xml = Xml(objects[0]);
        EXPECT_TRUE(xml.contains(c.url)) << xml.toStdString();
        // The leading ">" ties the match to element content. In the first case text and address
        // are equal, so without it the link attribute alone would satisfy the check.
        EXPECT_TRUE(xml.contains(QString(">") + c.text)) << xml.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

TEST_F(CTempFileManagerImportTest, FillStyles)
{
    GXBrushConfigure photo;
    // A marker value: whether it survives the call tells if the brush was given a new identifier.
    // The later blocks use 42 in the same way.
    photo.m_ID = -7;
    lesson.set->CreateBrushOnFileInStagingArea(
        WorkingSetTestLesson::PathOf(StagePicture("fill.jpg", 20, 10)), photo);
    EXPECT_EQ(GXBrushConfigure::Texture, photo.GetActiveBrushType());
    EXPECT_NE(-7, photo.m_ID);
    EXPECT_FALSE(photo.m_TextureBrush.m_TempFileName.IsEmpty());
    EXPECT_TRUE(QFileInfo::exists(QString(photo.m_TextureBrush.m_ImagePath)));

    // An animated GIF goes through a PNG.
    const QString gif = lesson.WriteAnimatedGif("moving.gif", 3);
    const QString staged = Staging() + "/moving.gif";
    ASSERT_TRUE(QFile::copy(gif, staged));
    GXBrushConfigure animated;
    lesson.set->CreateBrushOnFileInStagingArea(WorkingSetTestLesson::PathOf(staged), animated);
    EXPECT_EQ(GXBrushConfigure::Texture, animated.GetActiveBrushType());
    EXPECT_TRUE(QString(animated.m_TextureBrush.m_TempFileName).endsWith(".png"));

    // A file that can't serve as a picture fill leaves the brush as it was, so both the identifier
    // and the hatch type set here must survive.
    GXBrushConfigure text;
    text.m_ID = 42;
    text.m_BrushType = GXBrushConfigure::Hatch;
    lesson.set->CreateBrushOnFileInStagingArea(WorkingSetTestLesson::PathOf(Stage("a.txt", "x")), text);
    EXPECT_EQ(42, text.m_ID);
    EXPECT_EQ(GXBrushConfigure::Hatch, text.GetActiveBrushType());

    // A failed conversion gives the white fill with a new identifier.
    GXBrushConfigure failed;
    // Starts from a hatch brush so that a solid result can only come from the call, which sets
    // this case apart from the text file above, where nothing changes.
    failed.m_ID = 42;
    failed.m_BrushType = GXBrushConfigure::Hatch;
    lesson.set->CreateBrushOnFileInStagingArea(WorkingSetTestLesson::PathOf(Stage("bad.bmp", "no")), failed);
    EXPECT_EQ(GXBrushConfigure::Solid, failed.GetActiveBrushType());
    EXPECT_NE(42, failed.m_ID);
}

// Unlike an import from the staging area, which uses up the staged picture, this entry point must
// leave the source file where it was.
TEST_F(CTempFileManagerImportTest, FilesFromAnywhereAreCopiedFirst)
{
    const QString outside = lesson.WritePicture("outside.png", qRgb(5, 5, 5), 12, 8);
    CAtlArray<COrvanFilePath> files;
    files.Add(WorkingSetTestLesson::PathOf(outside));
    CAnnotationArray objects;
    lesson.set->CreateAnnotationsOnFiles(files, objects);
    ASSERT_EQ(1u, objects.GetCount());
    EXPECT_EQ(ANNOTATION_RASTERIMAGE, objects[0]->GetAnnotationType());
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(CTempFileManagerImportTest, NamesThatAreNotUtf8BecomeNamesTheLessonCanWrite)
{
    // Each byte that is not UTF-8 becomes U+FFFD; the raw name would be
    // written as an empty token, link or address.
    struct Case {
        // Kept as raw bytes, because passing the name through QString would replace the invalid
        // bytes before the import ever saw them. For the same reason the loop uses mkdir and
        // ofstream instead of the Stage helper.
        std::string name;
        QByteArray bytes;
        bool folder;
        // The attribute expected in the XML. The bytes ef bf bd are U+FFFD in UTF-8, so the two
        // bad bytes of the first name appear as two such groups.
        std::string written;
    };
    const std::string staging = Staging().toStdString();
    // A hex escape takes in every hex digit that follows it, so a new name with a letter from a to
    // f or a digit right after an escape needs its literal split in two.
    const Case cases[] = {
        { "\xff\xfe.png", WorkingSetTestLesson::PngBytes(qRgb(1, 2, 3), 40, 30), false,
            "xlink:href=\"images/\xef\xbf\xbd\xef\xbf\xbd.png\"" },
        { "s\xff.mp3", "ID3", false, "soundtoken=\"sounds/s\xef\xbf\xbd.mp3\"" },
        { "n\xfe.pdf", "%PDF-1.4", false, "shortcut=\"file://attachments/n\xef\xbf\xbd.pdf\"" },
        { "web\xff", "<html></html>", true, "xlink:href=\"html/web\xef\xbf\xbd\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string path = staging + "/" + c.name;
        if (c.folder) {
            ASSERT_EQ(0, ::mkdir(path.c_str(), 0700));
        }
        // For a folder the bytes become its index.html; otherwise they are the staged file itself.
        std::ofstream out(c.folder ? path + "/index.html" : path, std::ios::binary);
        out.write(c.bytes.constData(), c.bytes.size());
        // Flushes the bytes to disk before the import reads them; the stream would otherwise stay
        // open until the end of the iteration.
        out.close();
        CAtlArray<COrvanFilePath> files;
        files.Add(COrvanFilePath(MakePathFromFileSystemString(path.c_str())));
        // Import takes QString paths and so can't carry these names. The array still goes into the
        // shared list, so TearDown releases its objects.
        CAnnotationArray& objects = results.emplace_back();
        lesson.set->CreateAnnotationsOnFilesInStagingArea(files, objects);
        ASSERT_EQ(1u, objects.GetCount());
        EXPECT_NE(std::string::npos, Xml(objects[0]).toStdString().find(c.written))
            << Xml(objects[0]).toStdString();
    }
}

TEST_F(CTempFileManagerImportTest, DownloadPreviewAndContent)
{
    CComPtr<IAnnotation4Base> preview = lesson.set->HandleStagingAreaDownloadPreview(
        WorkingSetTestLesson::PathOf(StagePicture("p.png", 64, 48)));
    ASSERT_TRUE(preview);
    EXPECT_EQ(ANNOTATION_DOWNLOADIMAGE, preview->GetAnnotationType());
    EXPECT_FLOAT_EQ(64, Position(preview).right);

    const QString metadata = Stage("meta.xml", "<metadata/>");
    // Comes back through a plain out pointer with a reference that the caller owns, hence the
    // Release below. The preview above is held by a smart pointer and needs none.
    IAnnotation4Base* object = nullptr;
    EXPECT_EQ(S_OK,
        lesson.set->HandleStagingAreaDownloadContent(
            WorkingSetTestLesson::PathOf(StagePicture("c.png", 10, 10)),
            WorkingSetTestLesson::PathOf(metadata), &object));
    ASSERT_NE(nullptr, object);
    EXPECT_TRUE(Xml(object).contains("metadatatoken")) << Xml(object).toStdString();
    EXPECT_FALSE(QFileInfo::exists(metadata));
    object->Release();

    // A staged file that gives nothing hands out nothing.
    IAnnotation4Base* none = nullptr;
    EXPECT_EQ(S_OK,
        lesson.set->HandleStagingAreaDownloadContent(
            WorkingSetTestLesson::PathOf(Stage("x.scrivlet", "PK")), COrvanFilePath(), &none));
    EXPECT_EQ(nullptr, none);
}

// The upper-case extension must be accepted and the text file skipped, which leaves one object
// from two sources. The model is read from outside the staging area and must still be there
// afterwards.
TEST_F(CTempFileManagerImportTest, ModelFilesBecome3DObjects)
{
    const QString model
        = lesson.WriteBytes(lesson.Source("cube.OBJ"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    CAtlArray<COrvanFilePath> files;
    files.Add(WorkingSetTestLesson::PathOf(model));
    files.Add(WorkingSetTestLesson::PathOf(lesson.WriteBytes(lesson.Source("n.txt"), "x")));
    CAnnotationArray objects;
    lesson.set->Create3DAnnotationsOnFileSources(files, objects);
    ASSERT_EQ(1u, objects.GetCount());
    EXPECT_EQ(ANNOTATION_3D, objects[0]->GetAnnotationType());
    EXPECT_TRUE(QFileInfo::exists(model));
}

// A title leads to metadata on the object and an empty title to none. The package is gone from the
// staging area in both cases.
TEST_F(CTempFileManagerImportTest, LearningObjectOnAPage)
{
    struct Case {
        const char* title;
        bool metadata;
    };
    for (const Case c : { Case { "Water cycle", true }, Case { "", false } }) {
        SCOPED_TRACE(c.title);
        // The flag is formatted as a number, which gives "course1.zip" and "course0.zip", so the
        // two rounds use different names.
        const QString package = Stage(QString("course%1.zip").arg(c.metadata), "PK-bytes");
        CComPtr<IAnnotation4Base> object = lesson.set->HandleStagingAreaLearningObject(
            WorkingSetTestLesson::PathOf(package), CAtlString(c.title));
        ASSERT_TRUE(object);
        EXPECT_FALSE(QFileInfo::exists(package));
        EXPECT_EQ(c.metadata, Xml(object).contains("metadatatoken")) << Xml(object).toStdString();
    }
    // A package that doesn't exist gives no object, even though a title is supplied.
    EXPECT_FALSE(lesson.set->HandleStagingAreaLearningObject(
        WorkingSetTestLesson::PathOf(Staging() + "/missing.zip"), CAtlString(L"T")));
}

TEST_F(CTempFileManagerImportTest, PastedObjectsAndPages)
{
    CComPtr<IAnnotation4Base> picture = lesson.set->HandleStagingAreaImage(
        WorkingSetTestLesson::PathOf(StagePicture("pasted.png", 30, 20)));
    ASSERT_TRUE(picture);
    const std::string xml = Xml(picture).toStdString();
    // XML allows one root element, so the two copies need a wrapper. Using the same object twice
    // shows that each child is loaded, not just the first. TinyXML doesn't resolve namespaces, so
    // prefixed attributes such as xlink:href parse without a declaration.
    const std::string wrapped = "<objects>" + xml + xml + "</objects>";
    TiXmlDocument document;
    document.Parse(wrapped.c_str());
    // The root is null if parsing failed, and the load call would then be tested with the wrong
    // input. The element belongs to the document, which has to outlive the call.
    ASSERT_TRUE(document.RootElement());
    CAnnotationArray& objects = results.emplace_back();
    EXPECT_EQ(S_OK, lesson.set->LoadAnnotationsFromPrivateClipboardFormat(document.RootElement(), objects));
    EXPECT_EQ(2u, objects.GetCount());
    EXPECT_EQ(E_INVALIDARG, lesson.set->LoadAnnotationsFromPrivateClipboardFormat(nullptr, objects));

    // The same serialised picture now sits in an svg root with a page size, the form in which a
    // whole page is pasted.
    const std::string svg = "<svg width=\"1024\" height=\"768\">" + xml + "</svg>";
    TiXmlDocument pageDocument;
    pageDocument.Parse(svg.c_str());
    ASSERT_TRUE(pageDocument.RootElement());
    boost::shared_ptr<CTemplateInfo> page;
    EXPECT_EQ(S_OK, lesson.set->LoadPageFromPrivateClipboardFormat(pageDocument.RootElement(), &page));
    EXPECT_TRUE(page);
}

} // namespace
