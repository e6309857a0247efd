// Gallery-item packages the external data converter makes of outside
// files, prepared objects and staged files.

#include "CGalleryItemFileHelper.h"
#include "CZipHelper.h"
#include "GXImage.h"
#include "IAnnotation4Base.h"
#include "RecordingClipboard.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "WorkingSetTestLesson.h"
#include "externaldataconverter.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QUuid>
#include <locale>
#include <vector>

namespace {

// Runs CExternalDataConverter on real files written through a test lesson and checks what is left
// on disk: the package folder, the zipped item and the source. Some tests hand single files or
// items to the shared converter. Others build their own converter, initialise it with files or a
// clipboard, and collect the items through GetGalleryFiles. An Initialize call comes before every
// conversion, and the constructor makes it for the shared converter. One test calls the free page
// writers directly. gtest builds a new fixture for each test, so lesson and converter carry
// nothing over.
class ExternalDataConverterPackageTest : public testing::Test {
protected:
    // gtest calls this once, before the first fixture of the suite is built, so both registrations
    // are in place before any converter is initialised.
    static void SetUpTestSuite()
    {
        RegisterMediaAnnotations();
        RegisterTextTableQuestionAnnotations();
    }

    // Binds the converter to the lesson's set with no files and no pictures queued, because the
    // tests that use it name their source or item in each call.
    ExternalDataConverterPackageTest()
    {
        CAtlArray<COrvanFilePath> none;
        CAtlArray<CComPtr<IAnnotation4Base>> noPictures;
        converter.InitializeToTempFileManager(lesson.set, none, nullptr, nullptr, noPictures);
    }

    // Every file of the folder, relative, sorted.
    static QStringList Entries(const QString& folder)
    {
        QStringList entries;
        // Only files are listed, so an empty subfolder goes unnoticed. A folder that does not
        // exist gives an empty list.
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(folder).relativeFilePath(it.next());
        // QDirIterator promises no order, and callers compare whole lists, so the lists they
        // expect must be sorted too.
        entries.sort();
        return entries;
    }
    static COrvanDirectoryPath Dir(const QString& path) { return COrvanDirectoryPath(CAtlString(path)); }

    // Declared before the converter so that it is destroyed after it: the converter is initialised
    // with lesson.set.
    WorkingSetTestLesson lesson;
    CExternalDataConverter converter { false, 0, 0 };
};

TEST_F(ExternalDataConverterPackageTest, OneFilePerKind)
{
    const QByteArray bmp = WorkingSetTestLesson::PictureBytes(qRgb(200, 10, 10), 30, 30, "BMP");
    struct Case {
        QString name;
        QByteArray bytes;
        QStringList entries; // besides the manifest and the metadata
        // Fragments that must each occur somewhere in page0.svg; the rest of the page is left
        // open.
        std::vector<const char*> pageHolds;
        const char* format;
    };
    // The expected entries also pin down renaming: Photo.BMP has to arrive as images/Photo.png,
    // while the other media and the attachment keep their file names. site.url adds no file of its
    // own, only its address in the page.
    const std::vector<Case> cases = {
        { "Photo.BMP", bmp, { "images/Photo.png", "page0.svg", "preview.png" },
            { "<svg width=\"30\" height=\"30\"><image x=\"0\" y=\"0\" width=\"30\" height=\"30\" "
              "xlink:href=\"images/Photo.png\"/></svg>" },
            "x-original-type=image/png" },
        { "clip.flv", "FLV not a movie", { "page0.svg", "videos/clip.flv" },
            { "<svg width=\"100\" height=\"75\"><video x=\"0\" y=\"0\" width=\"100\" height=\"75\" "
              "type=\"video/x-flv\" xlink:href=\"videos/clip.flv\"/></svg>" },
            "x-original-type=flv-application/octet-stream" },
        { "song.mp3", "ID3", { "page0.svg", "preview.png", "sounds/song.mp3" },
            { "Times New Roman", "song.mp3", "sounds/song.mp3" }, "x-orvanco-scrivlet-sound=yes" },
        { "site.url", "[InternetShortcut]\nURL=http://orvan.example/lesson\n", { "page0.svg", "preview.png" },
            { "http://orvan.example/lesson" }, "x-orvanco-scrivlet-link=web" },
        { "notes.txt", "read me", { "attachments/notes.txt", "page0.svg", "preview.png" },
            { "file://attachments/notes.txt" }, "x-orvanco-scrivlet-link=shortcut" },
    };
    // All cases share this one folder, so each conversion has to clear out the previous package.
    // Photo.BMP leaves a preview.png, for example, and the exact list for clip.flv, which has
    // none, would fail if it were still there.
    const QString folder = lesson.Source("package");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString source = lesson.WriteBytes(lesson.Source(c.name), c.bytes);
        const QString item = lesson.Source(c.name + ".galleryitem");
        // The final false asks for a move rather than a copy. A failure ends the whole test, since
        // the checks below would otherwise read the package of the case before.
        ASSERT_EQ(0,
            converter.ConvertToOrvanGalleryFile(Dir(folder), WorkingSetTestLesson::PathOf(source),
                WorkingSetTestLesson::PathOf(item), false));
        QStringList expected = c.entries;
        expected << "imsmanifest.xml"
                 << "metadata.xml";
        // Puts the two common files in their places among the case's own: for Photo.BMP the order
        // becomes images/Photo.png, imsmanifest.xml, metadata.xml, page0.svg, preview.png.
        expected.sort();
        EXPECT_EQ(expected, Entries(folder));
        const QString page = QString::fromUtf8(WorkingSetTestLesson::ReadBytes(folder + "/page0.svg"));
        for (const char* part : c.pageHolds)
            EXPECT_TRUE(page.contains(QString::fromUtf8(part))) << part << "\n" << page.toStdString();
        EXPECT_TRUE(WorkingSetTestLesson::ReadBytes(folder + "/metadata.xml").contains(c.format));
        const QByteArray manifest = WorkingSetTestLesson::ReadBytes(folder + "/imsmanifest.xml");
        // The manifest must name each packed file of the case; for preview.png this loop makes no
        // demand either way.
        for (const QString& entry : c.entries)
            if (entry != "preview.png") {
                EXPECT_TRUE(manifest.contains(entry.toUtf8())) << entry.toStdString();
            }
        // Previews are 128 by 128 whatever the source measures, even for the 30 by 30 bitmap. The
        // guard is for clip.flv, which has none.
        if (QFileInfo::exists(folder + "/preview.png")) {
            EXPECT_EQ(QSize(128, 128), QImage(folder + "/preview.png").size());
        }
        EXPECT_FALSE(QFileInfo::exists(source)) << "a move takes the source";
        // QFileInfo gives size 0 for a missing file, so this one check covers both existence and
        // content.
        EXPECT_TRUE(QFileInfo(item).size() > 0);
    }
    // The attachment is listed with its name as description.
    EXPECT_TRUE(WorkingSetTestLesson::ReadBytes(folder + "/imsmanifest.xml").contains("notes.txt"));
}

TEST_F(ExternalDataConverterPackageTest, SourceGoesOnlyWhenMovedIntoAWrittenItem)
{
    // A regular file standing where the item's folder would be: no one can
    // write the item, root included.
    const QString blocker = lesson.WriteBytes(lesson.Source("blocker"), "x");
    struct Case {
        const char* label;
        QString name;
        QByteArray bytes;
        QString item;
        bool copy;
        // The expected result code. Zero also means that the item must exist afterwards, and any
        // other value that it must not.
        int answer;
        bool sourceKept;
    };
    // The source may vanish in just one combination: copy is false and the answer is 0. The two
    // E_FAIL rows also ask for a move, yet must keep their source, one failing on the item's path
    // and the other on the picture itself.
    const std::vector<Case> cases = {
        { "copied", "a.png", WorkingSetTestLesson::PngBytes(qRgb(1, 2, 3)), lesson.Source("a.galleryitem"),
            true, 0, true },
        { "moved", "b.png", WorkingSetTestLesson::PngBytes(qRgb(1, 2, 3)), lesson.Source("b.galleryitem"),
            false, 0, false },
        { "item cannot be written", "c.png", WorkingSetTestLesson::PngBytes(qRgb(1, 2, 3)),
            blocker + "/c.galleryitem", false, E_FAIL, true },
        { "bitmap that does not decode", "d.bmp", "BM but no picture", lesson.Source("d.galleryitem"), false,
            E_FAIL, true },
        { "link moved", "e.url", "[InternetShortcut]\nURL=http://orvan.example/\n",
            lesson.Source("e.galleryitem"), false, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString source = lesson.WriteBytes(lesson.Source(c.name), c.bytes);
        // A package folder that is not there yet is made.
        const QString folder = lesson.Source(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // EXPECT rather than ASSERT, so that a wrong answer in one row still lets the remaining
        // rows run.
        EXPECT_EQ(c.answer,
            converter.ConvertToOrvanGalleryFile(Dir(folder), WorkingSetTestLesson::PathOf(source),
                WorkingSetTestLesson::PathOf(c.item), c.copy));
        EXPECT_EQ(c.sourceKept, QFileInfo::exists(source));
        // A kept source must also be unchanged byte for byte, not merely present.
        if (c.sourceKept) {
            EXPECT_EQ(c.bytes, WorkingSetTestLesson::ReadBytes(source));
        }
        // Holds in both directions: success leaves an item, and failure leaves no partial one
        // behind.
        EXPECT_EQ(c.answer == 0, QFileInfo::exists(c.item));
    }
    // A package folder holding the source is not emptied over it.
    const QString inside
        = lesson.WriteBytes(lesson.Source("f.png"), WorkingSetTestLesson::PngBytes(qRgb(1, 2, 3)));
    // Here the package folder is the very folder f.png lies in. Since a conversion clears its
    // package folder first, going ahead would delete the source before it was packed, so the call
    // has to refuse.
    EXPECT_EQ(E_FAIL,
        converter.ConvertToOrvanGalleryFile(Dir(lesson.sources), WorkingSetTestLesson::PathOf(inside),
            WorkingSetTestLesson::PathOf(lesson.Source("f.galleryitem")), false));
    EXPECT_TRUE(QFileInfo::exists(inside));
    // A neighbouring file survives as well, which shows that the refusal comes before anything in
    // the folder is removed.
    EXPECT_TRUE(QFileInfo::exists(blocker));
}

TEST_F(ExternalDataConverterPackageTest, PageWriters)
{
    const QString folder = lesson.Source("pages");
    QDir().mkpath(folder);
    // page gives the path a writer is to fill, and text reads the same name back from the same
    // folder.
    const auto page = [&](const char* name) { return WorkingSetTestLesson::PathOf(folder + "/" + name); };
    const auto text = [&](const char* name) {
        return QString::fromUtf8(WorkingSetTestLesson::ReadBytes(folder + "/" + name));
    };
    const boost::shared_ptr<GXImage> image(
        new GXImage(CAtlString(lesson.WritePicture("p.png", qRgb(9, 9, 9), 40, 30)), false));
    // The href is passed on as plain text: the test makes no images folder under pages. Width and
    // height in the page come from the loaded picture, 40 by 30.
    WriteImageSvgAndThumbnail(image, "images/p.png", page("sound.png"), page("sound.svg"), L"sounds/a.mp3");
    // Compares only the end of the file, so whatever precedes the svg element is left open.
    EXPECT_TRUE(text("sound.svg")
                    .endsWith("<svg width=\"40\" height=\"30\"><image soundtoken=\"sounds/a.mp3\" "
                              "soundlaunch=\"1\" x=\"0\" y=\"0\" "
                              "width=\"40\" height=\"30\" xlink:href=\"images/p.png\"/></svg>"))
        << text("sound.svg").toStdString();
    // With no sound passed, the page must carry neither soundtoken nor soundlaunch, while the
    // preview is still written.
    WriteImageSvgAndThumbnail(image, "images/p.png", page("plain.png"), page("plain.svg"), CAtlString());
    EXPECT_FALSE(text("plain.svg").contains("sound"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/plain.png"));

    {
        // Sizes are written the same under a decimal-comma locale.
        const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
        // The width is above 1000 on purpose. A stream that takes up the German locale groups
        // digits and would write 1550 as 1.550, which a reader of the page would take for about
        // one and a half.
        WriteFlashSVGAndThumbnail(CSize(1550, 400), "flash/flash1/m.swf", page("m.png"), page("m.svg"));
        // The global locale belongs to the whole process, so it is put back before the checks and
        // before other tests can inherit it.
        std::locale::global(previous);
    }
    EXPECT_TRUE(
        text("m.svg").endsWith("<svg width=\"1550\" height=\"400\"><flash x=\"0\" y=\"0\" "
                               "width=\"1550\" height=\"400\" xlink:href=\"flash/flash1/m.swf\"/></svg>"))
        << text("m.svg").toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "/m.png")) << "a movie has no preview";
}

TEST_F(ExternalDataConverterPackageTest, GalleryFilesOfStagedFiles)
{
    const QString staging = QString(lesson.set->GetStagingAreaPath().GetDirectoryPathString());
    CAtlArray<COrvanFilePath> files;
    // The content is no real archive, yet the file must still be handed on under its own name: an
    // existing item is not packed again.
    files.Add(WorkingSetTestLesson::PathOf(lesson.WriteBytes(lesson.Source("kept.galleryitem"), "zip")));
    files.Add(WorkingSetTestLesson::PathOf(lesson.WritePicture("pic.png", qRgb(4, 5, 6))));
    files.Add(WorkingSetTestLesson::PathOf(lesson.WriteBytes(lesson.Source("tune.wav"), "RIFF")));
    // Stands behind the sound, to show that the run stops there instead of skipping the sound and
    // going on.
    files.Add(WorkingSetTestLesson::PathOf(lesson.WritePicture("late.png", qRgb(4, 5, 6))));
    CAtlArray<CComPtr<IAnnotation4Base>> noPictures;
    CExternalDataConverter staged(false, 0, 0);
    staged.InitializeToTempFileManager(lesson.set, files, nullptr, nullptr, noPictures);
    CAtlArray<COrvanFilePath> items;
    // An entry already in the list, which GetGalleryFiles must leave in place. New items therefore
    // start at index 1.
    items.Add(COrvanFilePath(CAtlString(L"/earlier.galleryitem")));
    EXPECT_EQ(E_FAIL, staged.GetGalleryFiles(items));
    // One earlier entry plus kept and pic makes three. The items packed before the failure stay in
    // the list although the call answers E_FAIL. ASSERT guards the indexing below.
    ASSERT_EQ(3u, items.GetCount()) << "appended to; nothing after the sound";
    EXPECT_EQ(staging + "/kept.galleryitem", WorkingSetTestLesson::Text(items[1]));
    EXPECT_EQ(staging + "/pic.galleryitem", WorkingSetTestLesson::Text(items[2]));
    EXPECT_TRUE(QFileInfo(staging + "/pic.galleryitem").size() > 0);
    EXPECT_FALSE(QFileInfo::exists(staging + "/pic.png")) << "packed away";
    // Never reached by the run, so its staged file is still there, unlike pic.png.
    EXPECT_TRUE(QFileInfo::exists(staging + "/late.png"));
}

TEST_F(ExternalDataConverterPackageTest, PackingLeavesTheUsersFoldersAlone)
{
    // A host folder whose user keeps a "ziptemp" of their own.
    const QString host = lesson.Source("host");
    QDir().mkpath(host + "/ziptemp");
    lesson.WriteBytes(host + "/ziptemp/mine.txt", "the user's");
    const QString temporary = QString(COrvanDirectoryPath::GetTempDirectoryPath().GetDirectoryPathString());
    // Taken before the converter exists, so that the same listing afterwards reveals anything it
    // left behind.
    const QStringList temporaryBefore = QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    {
        // Lives only in this inner block. Its destructor has run by the closing brace, and the
        // checks for leftovers below depend on that.
        CExternalDataConverter packing(false, 0, 0);
        CAtlArray<COrvanFilePath> files;
        files.Add(WorkingSetTestLesson::PathOf(lesson.WritePicture("pic.png", qRgb(4, 5, 6))));
        files.Add(WorkingSetTestLesson::PathOf(lesson.WriteBytes(lesson.Source("notes.txt"), "notes")));
        packing.InitializeToFiles(files, Dir(host), nullptr, {});
        CAtlArray<COrvanFilePath> items;
        EXPECT_EQ(S_OK, packing.GetGalleryFiles(items));
        ASSERT_EQ(2u, items.GetCount());
        for (size_t i = 0; i < items.GetCount(); ++i) {
            // The buffer handed back belongs to the caller and is released with free. Starting
            // from null keeps free harmless when no buffer was set.
            void* page = nullptr;
            unsigned long size = 0;
            EXPECT_TRUE(CZipHelper::UnzipToMemory(items[i], L"page0.svg", &page, &size)) << i;
            free(page);
        }
        // Checked while the converter is still alive, so the user's file must survive the packing
        // itself as well as the cleanup.
        EXPECT_EQ(QByteArray("the user's"), WorkingSetTestLesson::ReadBytes(host + "/ziptemp/mine.txt"));
    }
    // Nothing of the converter's is left, neither beside the user's file nor
    // in the private temporary folder.
    EXPECT_EQ(QStringList({ "ziptemp/mine.txt" }), Entries(host));
    EXPECT_EQ(temporaryBefore, QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST_F(ExternalDataConverterPackageTest, CompactItemsGetTemplateMetadata)
{
    // The caller's folder holds a file where the metadata used to be made.
    const QString folder = lesson.Source("given");
    QDir().mkpath(folder + "/fixupscratch");
    lesson.WriteBytes(folder + "/fixupscratch/metadata.xml", "the user's");
    // Zips a one-page content folder into an item. Empty metadata leaves metadata.xml out of the
    // archive, and that is what makes an item compact here.
    const auto package = [&](const QString& name, const QByteArray& metadata) {
        const QString content = lesson.Source(name + ".content");
        QDir().mkpath(content);
        lesson.WriteBytes(content + "/page0.svg", "<svg/>");
        if (!metadata.isEmpty())
            lesson.WriteBytes(content + "/metadata.xml", metadata);
        const QString item = lesson.Source(name);
        // ASSERT macros need a function returning void, and this lambda returns the path, so a
        // failed zip is recorded and the test goes on.
        EXPECT_TRUE(CZipHelper::ZipFolderToFile(Dir(content), WorkingSetTestLesson::PathOf(item)));
        return item;
    };
    struct Case {
        const char* label;
        QString item;
        HRESULT answer;
        eGalleryItemType type;
    };
    // The package calls run while the table is being built, so the items are on disk before the
    // loop starts.
    const std::vector<Case> cases = {
        { "compact", package("compact.galleryitem", {}), S_OK, eGalleryItemTypeTemplate },
        { "with metadata",
            package("background.galleryitem",
                "<lom><format>application/x-orvanco-galleryitem;x-orvanco-scrivlet-page=background"
                "</format></lom>"),
            S_OK, eGalleryItemTypeBackground },
        { "no zip", lesson.WriteBytes(lesson.Source("plain.galleryitem"), "no zip"), E_FAIL,
            eGalleryItemTypeNone },
        { "missing", lesson.Source("missing.galleryitem"), E_FAIL, eGalleryItemTypeNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray before = WorkingSetTestLesson::ReadBytes(c.item);
        // S_OK covers two outcomes, metadata added and metadata already there. The type read back
        // on the next line tells them apart: template for the first, background for the second.
        EXPECT_EQ(c.answer,
            converter.ReconstructCompactGalleryItem(WorkingSetTestLesson::PathOf(c.item), Dir(folder)));
        EXPECT_EQ(c.type, CGalleryItemFileHelper::GetGalleryItemType(WorkingSetTestLesson::PathOf(c.item)));
        // Only the compact item may change. An item with metadata and a file that is no zip must
        // keep their exact bytes.
        if (c.type != eGalleryItemTypeTemplate) {
            EXPECT_EQ(before, WorkingSetTestLesson::ReadBytes(c.item)) << "left as it was";
        }
    }
    EXPECT_FALSE(QFileInfo::exists(lesson.Source("missing.galleryitem")));
    // The compact item keeps its page.
    void* page = nullptr;
    unsigned long size = 0;
    ASSERT_TRUE(
        CZipHelper::UnzipToMemory(WorkingSetTestLesson::PathOf(cases[0].item), L"page0.svg", &page, &size));
    // The length comes from size, because the unzipped buffer is not assumed to end in a zero
    // byte.
    EXPECT_EQ(QByteArray("<svg/>"), QByteArray(static_cast<const char*>(page), int(size)));
    free(page);
    // The folder passed in may be used for scratch work, but only the user's own file may remain
    // in it.
    EXPECT_EQ(QStringList({ "fixupscratch/metadata.xml" }), Entries(folder));
    EXPECT_EQ(
        QByteArray("the user's"), WorkingSetTestLesson::ReadBytes(folder + "/fixupscratch/metadata.xml"));
}

TEST_F(ExternalDataConverterPackageTest, PreparedObjectsAreNamedAfterTheClipboard)
{
    mosaiq::test::RecordingClipboard clipboard;
    // The list has to be set first, since the loop adds its boxes through hostB.
    clipboard.hostB = mosaiq::test::RecordingClipboard::Objects {};
    for (int i = 0; i < 2; ++i) {
        CComPtr<IAnnotation4Base> box;
        // Attach takes over the new object's pointer without adding a reference, whereas assigning
        // it would add one.
        box.Attach(new TestBox(ANNOTATION_RASTERIMAGE, lesson.set.get()));
        box->put_RawPosition(0, 0, 30, 20, true);
        clipboard.hostB->push_back(box);
    }
    CAtlArray<CComPtr<IAnnotation4Base>> noPictures;
    CExternalDataConverter pasted(false, 0, 0);
    pasted.InitializeToTempFileManager(lesson.set, &clipboard, nullptr, nullptr, noPictures);
    CAnnotationArray objects;
    pasted.GetAnnotations(objects);
    CAtlArray<COrvanFilePath> items;
    EXPECT_EQ(S_OK, pasted.GetGalleryFiles(items));
    ASSERT_EQ(2u, items.GetCount());
    // Both items go into the same staging folder and cannot share a name. The first gets the plain
    // one and the second a bracketed suffix, whose text is left open here.
    EXPECT_EQ(QString("clipboard.galleryitem"), QString(items[0].GetFileName()));
    EXPECT_TRUE(QString(items[1].GetBaseFileName()).startsWith("clipboard("))
        << QString(items[1].GetFileName()).toStdString();
    for (size_t i = 0; i < items.GetCount(); ++i)
        EXPECT_TRUE(items[i].GetDirectoryPath().IsEqualPath(lesson.set->GetStagingAreaPath()));
}

} // namespace
