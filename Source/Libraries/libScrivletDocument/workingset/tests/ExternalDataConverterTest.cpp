// Outside files staged, converted and placed by the external data converter,
// and what it leaves behind when it goes.

#include "externaldataconverter.h"

#include "CAnnotationArray.h"
#include "CZipHelper.h"
#include "GXBrushConfigure.h"
#include "IAnnotation4Base.h"
#include "LibScrivletDocumentEmptyFileConverter.h"
#include "RecordingClipboard.h"
#include "RecordingCompressImageUi.h"
#include "RecordingFileConverter.h"
#include "RegisterMediaAnnotations.h"
#include "WorkingSetTestLesson.h"
#include "xmlpage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QUuid>
#include <boost/make_shared.hpp>
#include <memory>
#include <set>
#include <vector>

namespace {

class ExternalDataConverterTest : public testing::Test {
protected:
    // Registered once for the suite, since several tests turn staged files into page objects.
    static void SetUpTestSuite() { RegisterMediaAnnotations(); }

    QString Folder(const QString& name) const
    {
        // mkpath also succeeds for a folder that exists already. Tests that need the converter to
        // make the folder itself use lesson.Source, which gives only the path.
        const QString folder = lesson.Source(name);
        QDir().mkpath(folder);
        return folder;
    }
    void Files(
        CAtlArray<COrvanFilePath>& files, const QStringList& names, const QByteArray& bytes = "x") const
    {
        // The files are written under the lesson's source folder and only their paths are added,
        // so the staging folder stays empty until a converter fills it.
        for (const QString& name : names)
            files.Add(WorkingSetTestLesson::PathOf(lesson.WriteBytes(lesson.Source(name), bytes)));
    }
    static QStringList Names(const CExternalDataConverter& converter)
    {
        // The names come in staged order, which several tests compare as it is.
        QStringList names;
        for (size_t i = 0; i < converter.GetStagedFiles().GetCount(); ++i)
            names << QString(converter.GetStagedFiles()[i].GetFileName());
        return names;
    }
    static RectF Position(IAnnotation4Base* object)
    {
        // The object gives two corners, while the tests compare a position and a size, so the
        // width and height are taken as differences.
        RectF rect;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        object->get_RawPosition(&x1, &y1, &x2, &y2);
        return RectF(x1, y1, x2 - x1, y2 - y1);
    }
    void Pictures(CAtlArray<COrvanFilePath>& files, int count, int width, int height) const
    {
        // The index and width go into the name and the index into the red value, so the pictures
        // of one call differ in both. The largest set here is 18, whose last red value is 17 * 13
        // = 221.
        for (int i = 0; i < count; ++i)
            files.Add(WorkingSetTestLesson::PathOf(lesson.WritePicture(
                QString("p%1-%2.png").arg(i).arg(width), qRgb(i * 13, width & 0xFF, 7), width, height)));
    }

    WorkingSetTestLesson lesson;
    CAtlArray<CComPtr<IAnnotation4Base>> noPictures;
};

TEST_F(ExternalDataConverterTest, ConversionTable)
{
    // One bit for .wav in the sound mask and one for .wmv in the video mask. A mask of 0 switches
    // the conversion of that kind off.
    const unsigned wav = 1u << 17;
    const unsigned wmv = 1u << 27;
    // The converts set holds the extensions the recording converter succeeds with; a file of
    // another extension handed to it counts as a failed conversion. The calls are its log, in
    // order.
    struct Case {
        const char* label;
        QStringList files;
        unsigned soundMask, videoMask;
        std::set<std::string> converts;
        QStringList staged; // names after the initialisation
        std::vector<std::string> calls;
    };
    // Two sounds with their conversion off bring one "unsupported" in all, not one each. With it
    // on, a.wav is tried and fails, yet b.WMV is still converted. Lessons and gallery items of the
    // old formats are converted even though both masks are 0.
    const std::vector<Case> cases = {
        { "sound switched off: kept, one dialog", { "a.wav", "b.WAV", "c.png" }, 0, 0, {},
            { "a.wav", "b.WAV", "c.png" }, { "unsupported" } },
        { "failing converter: dropped, the next one converted", { "a.wav", "b.WMV" }, wav, wmv, { ".wmv" },
            { "b.flv" }, { "convert a.wav -> a.mp3", "convert b.WMV -> b.flv" } },
        { "legacy lessons and items", { "l.FLP", "t.zwt", "g.zwc" }, 0, 0, { ".flp", ".zwt", ".zwc" },
            { "l.scrivlet", "t.galleryitem", "g.gallery" },
            { "convert l.FLP -> l.scrivlet", "convert t.zwt -> t.galleryitem",
                "convert g.zwc -> g.gallery" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, so that the listing of the disk below shows nothing of the
        // cases before it.
        const QString folder = Folder(QUuid::createUuid().toString(QUuid::WithoutBraces));
        mosaiq::test::RecordingFileConverter outside;
        outside.converts = c.converts;
        CExternalDataConverter converter(false, c.soundMask, c.videoMask);
        CAtlArray<COrvanFilePath> files;
        Files(files, c.files);
        // The result is S_OK even in the case where a conversion fails; the loss shows only in the
        // staged names.
        EXPECT_EQ(
            S_OK, converter.InitializeToFiles(files, COrvanDirectoryPath(CAtlString(folder)), &outside, {}));
        EXPECT_EQ(c.staged, Names(converter));
        EXPECT_EQ(c.calls, outside.calls);
        // The disk is read while the converter still lives, as its destruction would empty the
        // folder. Both lists are sorted because staged order need not be the order of the names.
        QStringList onDisk = QDir(folder).entryList(QDir::Files);
        QStringList expected = c.staged;
        onDisk.sort();
        expected.sort();
        EXPECT_EQ(expected, onDisk) << "failed and converted sources are deleted";
    }

    // Results: nothing staged, only pictures, and what the do-nothing
    // converter leaves of files that need converting.
    CExternalDataConverter empty(false, 0, 0);
    // Nothing staged counts as a failure, while staged files that need no conversion count as
    // success. A caller can tell the two apart by the result.
    EXPECT_EQ(E_FAIL, empty.ConvertFilesThatNeedConversion(nullptr));
    CExternalDataConverter pictures(false, 0, 0);
    CAtlArray<COrvanFilePath> pngs;
    Files(pngs, { "x.png", "y.png" });
    pictures.InitializeToFiles(pngs, COrvanDirectoryPath(CAtlString(Folder("pngs"))), nullptr, {});
    // With pictures only, no outside converter is needed, and passing null is fine.
    EXPECT_FALSE(pictures.NeedToConvertFiles());
    EXPECT_EQ(S_OK, pictures.ConvertFilesThatNeedConversion(nullptr));
    EXPECT_EQ(QStringList({ "x.png", "y.png" }), Names(pictures));
    LibScrivletDocumentEmptyFileConverter nothing;
    // Both masks are on, so the sound and the movie are each offered to a converter that produces
    // nothing, and both are dropped.
    CExternalDataConverter dropped(false, wav, wmv);
    CAtlArray<COrvanFilePath> media;
    Files(media, { "m.wav", "v.wmv" });
    dropped.InitializeToFiles(media, COrvanDirectoryPath(CAtlString(Folder("dropped"))), &nothing, {});
    EXPECT_TRUE(Names(dropped).isEmpty());
    // After the drop the converter holds no files and answers like one that never had any.
    EXPECT_EQ(E_FAIL, dropped.ConvertFilesThatNeedConversion(&nothing));
    // The masks read any case; the table reads ".WMV" as ".wmv".
    EXPECT_TRUE(dropped.IsVideoConvertible(L".WMV"));
    EXPECT_TRUE(NeedsConversion(L".wmv"));
    // An extension has to be in lower case to be found in the table.
    EXPECT_FALSE(NeedsConversion(L".WMV"));
}

TEST_F(ExternalDataConverterTest, StagingInTheWorkingSet)
{
    mosaiq::test::RecordingFileConverter outside;
    CExternalDataConverter converter(false, 0, 0);
    CAtlArray<COrvanFilePath> first;
    Files(first, { "first.png" });
    // The model has an upper-case extension, so its recognition must not depend on the case.
    const COrvanFilePath model
        = WorkingSetTestLesson::PathOf(lesson.WriteBytes(lesson.Source("house.DAE"), "<dae/>"));
    first.Add(model);
    // The same converter is initialised twice in this test; the second call adds to what the first
    // one staged.
    converter.InitializeToTempFileManager(lesson.set, first, &outside, nullptr, noPictures);
    // A name whose path would reach 260 characters: half the base name and
    // a number.
    const QString staging = QString(lesson.set->GetStagingAreaPath().GetDirectoryPathString());
    // The subtraction leaves out one separator and the four characters of ".png", so the full path
    // comes to exactly 260. A staging path of 100 characters gives a base of 155, since 100 + 1 +
    // 155 + 4 = 260.
    const int baseLength = 260 - staging.size() - 1 - 4;
    const QString longBase(baseLength, QChar('n'));
    CAtlArray<COrvanFilePath> second;
    Files(second, { longBase + ".png" });
    converter.InitializeToTempFileManager(lesson.set, second, &outside, nullptr, noPictures);
    const QStringList names = Names(converter);
    // Three files were given but two are staged: the model is handled separately and is not in the
    // list.
    ASSERT_EQ(2, names.size());
    EXPECT_EQ(QString("first.png"), names[0]) << "earlier staged files stay";
    // Half is taken in whole numbers, so a base of 155 characters keeps 77 before the bracket.
    EXPECT_TRUE(names[1].startsWith(QString(baseLength / 2, QChar('n')) + "(")) << names[1].toStdString();
    // The limit is checked on the whole path, as that is what must stay short, not the name alone.
    EXPECT_LT(QString(converter.GetStagedFiles()[1].GetFilePathString()).size(), 260);

    // The model stays where it is and becomes a 3-D object of its own path.
    EXPECT_TRUE(converter.is3DFileHandled(model));
    EXPECT_FALSE(QFileInfo::exists(staging + "/house.DAE"));
}

TEST_F(ExternalDataConverterTest, OneCharacterNamesCannotBeCut)
{
    // A working folder so deep that even "a.png" in its staging area passes
    // 259 characters.
    QString deep = lesson.Source("deep");
    // Each pass adds 41 characters until there are at least 250. With "/work" and "/a.png" that
    // makes 261, even before the name of the staging folder is counted.
    while (deep.size() < 250)
        deep += "/" + QString(40, QChar('d'));
    QDir().mkpath(deep);
    // The set is built by hand because the lesson's own working folder is not deep enough for this
    // case.
    auto set = boost::make_shared<CTempFileManager>(nullptr, boost::shared_ptr<CAttachmentsController>(),
        COrvanDirectoryPath(CAtlString(deep + "/work")), COrvanFilePath(), COrvanFilePath(),
        COrvanDirectoryPath());
    {
        CExternalDataConverter converter(false, 0, 0);
        CAtlArray<COrvanFilePath> files;
        Files(files, { "a.png" });
        // Half of a base of one character is nothing, so there is no shorter name to try, and the
        // file is staged under the name it has.
        converter.InitializeToTempFileManager(set, files, nullptr, nullptr, noPictures);
        EXPECT_EQ(QStringList({ "a.png" }), Names(converter));
    }
}

TEST_F(ExternalDataConverterTest, Formats)
{
    // The kind is the number GetFormatFromFile returns and the type the end of the text it fills
    // in. Several extensions share a kind while their types differ, so both are compared.
    struct Case {
        QString name;
        const char* type;
        int kind;
    };
    const Case cases[] = {
        { "a.JPG", "image/jpeg", 0 },
        { "a.jpeg", "image/jpeg", 0 },
        { "a.png", "image/png", 0 },
        { "a.tif", "image/png", 1 },
        { "a.xpm", "image/png", 1 },
        { "a.emf", "image/png", 2 },
        { "a.mp3", "audio/mp3;x-orvanco-scrivlet-sound=yes", 3 },
        { "a.flv", "flv-application/octet-stream", 4 },
        { "a.swf", "application/x-shockwave-flash", 5 },
        { "a.url", "image/xml+svg;x-orvanco-scrivlet-link=web", 6 },
        { "a.txt", "image/xml+svg;x-orvanco-scrivlet-link=shortcut", 7 },
        { "still.gif", "image/gif", 0 },
        { "moving.gif", "image/gif;x-orvanco-scrivlet-animation=yes", 0 },
    };
    // Only the two GIFs are written. The other names have no file behind them in this test, so
    // their format comes from the extension; for a GIF the content decides whether it is marked as
    // an animation.
    lesson.WriteAnimatedGif("moving.gif", 3);
    lesson.WriteAnimatedGif("still.gif", 1);
    CExternalDataConverter converter(false, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        CAtlString format;
        EXPECT_EQ(
            c.kind, converter.GetFormatFromFile(WorkingSetTestLesson::PathOf(lesson.Source(c.name)), format));
        // Each type follows the same gallery item prefix, which is why the table lists only the
        // part after it.
        EXPECT_EQ(QString("application/x-orvanco-galleryitem;x-original-type=") + c.type, QString(format));
    }
}

TEST_F(ExternalDataConverterTest, Placing)
{
    {
        // Objects at the origin cascade by 17 and 19, 17 and 19 steps round.
        CExternalDataConverter converter(false, 0, 0);
        CAtlArray<COrvanFilePath> files;
        // Eighteen is the smallest count that shows the sideways steps starting again, as the last
        // index is 17.
        Pictures(files, 18, 16, 12);
        converter.InitializeToTempFileManager(lesson.set, files, nullptr, nullptr, noPictures);
        CAnnotationArray objects;
        // The point is the corner of the first object here, because centring is off, and a scale
        // of 1 leaves the sizes alone.
        ASSERT_EQ(S_OK, converter.GetAnnotations(PointF(100, 50), false, nullptr, objects, 1));
        ASSERT_EQ(18u, objects.GetCount());
        const float expected[][2] = { { 100, 50 }, { 117, 69 }, { 134, 88 } };
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(expected[i][0], Position(objects[i]).X);
            EXPECT_FLOAT_EQ(expected[i][1], Position(objects[i]).Y);
        }
        // At index 17 the sideways offset is back at 0, so x is 100 again. The downward one goes
        // round only after 19 steps and gives 50 + 17 * 19 = 373, so the object does not land on
        // the first one.
        EXPECT_FLOAT_EQ(100, Position(objects[17]).X);
        EXPECT_FLOAT_EQ(50 + 17 * 19, Position(objects[17]).Y);
    }
    struct Case {
        const char* label;
        int width, height;
        PointF point;
        bool centre;
        float scale;
        RectF expected;
    };
    // Centring 200 by 100 at (50, 30) would put the corner at (-50, -20), which is moved to the
    // origin. A picture 800 wide at x = 100 would end at 900 and is moved back to 0. At scale 2 a
    // picture of 400 by 100 becomes 200 by 50, while one of 800 keeps its size.
    const Case cases[] = {
        { "centred at (50, 30)", 200, 100, PointF(50, 30), true, 1, RectF(0, 0, 200, 100) },
        { "kept within 800", 800, 100, PointF(100, 0), false, 1, RectF(0, 0, 800, 100) },
        { "scale 2 does not divide an object reaching 800", 800, 100, PointF(0, 0), false, 2,
            RectF(0, 0, 800, 100) },
        { "scale 2 halves a smaller one", 400, 100, PointF(0, 0), false, 2, RectF(0, 0, 200, 50) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new converter for each case, so that a single picture is staged and no cascade shifts
        // it.
        CExternalDataConverter converter(false, 0, 0);
        CAtlArray<COrvanFilePath> files;
        Pictures(files, 1, c.width, c.height);
        converter.InitializeToTempFileManager(lesson.set, files, nullptr, nullptr, noPictures);
        CAnnotationArray objects;
        ASSERT_EQ(S_OK, converter.GetAnnotations(c.point, c.centre, nullptr, objects, c.scale));
        ASSERT_EQ(1u, objects.GetCount());
        const RectF at = Position(objects[0]);
        EXPECT_FLOAT_EQ(c.expected.X, at.X);
        EXPECT_FLOAT_EQ(c.expected.Y, at.Y);
        EXPECT_FLOAT_EQ(c.expected.Width, at.Width);
        EXPECT_FLOAT_EQ(c.expected.Height, at.Height);
    }
}

TEST_F(ExternalDataConverterTest, DestructionRemovesOnlyWhatItStaged)
{
    // A folder of the host's, holding a file of the user.
    const QString home = Folder("home");
    // The name is chosen to clash with one of the files staged below.
    lesson.WriteBytes(home + "/notes.txt", "mine");
    {
        CExternalDataConverter converter(false, 0, 0);
        CAtlArray<COrvanFilePath> files;
        Files(files, { "a.png", "notes.txt" });
        converter.InitializeToFiles(files, COrvanDirectoryPath(CAtlString(home)), nullptr, {});
        // Three files in the folder: the user's and two staged ones. The staged notes.txt must
        // have got another name, or there would be only two.
        EXPECT_EQ(2, QDir(home).entryList(QDir::Files).size() - 1);
    }
    // Checked once the converter is gone. It removes the files it put there, not everything in the
    // folder.
    EXPECT_EQ(QStringList({ "notes.txt" }), QDir(home).entryList(QDir::Files));
    EXPECT_EQ(QByteArray("mine"), WorkingSetTestLesson::ReadBytes(home + "/notes.txt"));

    // A folder the converter made goes with it.
    const QString made = lesson.Source("made");
    {
        // The folder does not exist yet, so this converter has to create it and is answerable for
        // removing it.
        CExternalDataConverter converter(false, 0, 0);
        CAtlArray<COrvanFilePath> files;
        Files(files, { "b.png" });
        converter.InitializeToFiles(files, COrvanDirectoryPath(CAtlString(made)), nullptr, {});
        EXPECT_TRUE(QFileInfo::exists(made + "/b.png"));
    }
    EXPECT_FALSE(QFileInfo::exists(made));

    // Two converters of one lesson share its staging area.
    auto first = std::make_unique<CExternalDataConverter>(false, 0, 0);
    // The first converter is held by pointer so that it can go while the second is still in use.
    CExternalDataConverter second(false, 0, 0);
    CAtlArray<COrvanFilePath> one;
    one.Add(WorkingSetTestLesson::PathOf(lesson.WritePicture("one.png", qRgb(1, 1, 1))));
    CAtlArray<COrvanFilePath> two;
    two.Add(WorkingSetTestLesson::PathOf(lesson.WritePicture("two.png", qRgb(2, 2, 2))));
    first->InitializeToTempFileManager(lesson.set, one, nullptr, nullptr, noPictures);
    second.InitializeToTempFileManager(lesson.set, two, nullptr, nullptr, noPictures);
    // Clearing the whole staging area here would take two.png from under the second converter,
    // whose objects are asked for below.
    first.reset();
    const QString staging = QString(lesson.set->GetStagingAreaPath().GetDirectoryPathString());
    EXPECT_FALSE(QFileInfo::exists(staging + "/one.png"));
    EXPECT_TRUE(QFileInfo::exists(staging + "/two.png"));
    CAnnotationArray objects;
    EXPECT_EQ(S_OK, second.GetAnnotations(objects));
    EXPECT_EQ(1u, objects.GetCount());
}

TEST_F(ExternalDataConverterTest, BrushOfTheFirstStagedFile)
{
    // Real picture bytes in two formats: the PNG can be taken over as it is, the bitmap has to be
    // written anew.
    const QByteArray wall = WorkingSetTestLesson::PngBytes(qRgb(90, 60, 30));
    const QByteArray bitmap = WorkingSetTestLesson::PictureBytes(qRgb(1, 2, 3), 8, 6, "BMP");
    // The token and the staged names describe the state after the brush was built and before the
    // converter goes.
    struct Case {
        const char* label;
        std::vector<std::pair<QString, QByteArray>> files;
        int type; // of the brush made; -1: the brush as it was
        QString token;
        QStringList staged; // afterwards
    };
    // The PNG leaves the staged list when it becomes the texture, while old.bmp stays in it
    // because the brush uses a PNG made from it. The extra byte gives other.png a content of its
    // own.
    const std::vector<Case> cases = {
        { "a picture, then another", { { "wall.png", wall }, { "other.png", wall + "x" } },
            GXBrushConfigure::Texture, "images/wall.png", { "other.png" } },
        { "a bitmap, as PNG", { { "old.bmp", bitmap } }, GXBrushConfigure::Texture, "images/old.png",
            { "old.bmp" } },
        { "no picture", { { "notes.txt", "text" } }, -1, {}, { "notes.txt" } },
        { "nothing staged", {}, -1, {}, {} },
    };
    const QString staging = QString(lesson.set->GetStagingAreaPath().GetDirectoryPathString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The brush starts with a type and an id that no picture would give it, so a brush left
        // alone can be told from one made anew.
        GXBrushConfigure brush;
        brush.m_BrushType = GXBrushConfigure::Hatch;
        brush.m_ID = 4711;
        {
            CExternalDataConverter converter(false, 0, 0);
            CAtlArray<COrvanFilePath> files;
            for (const auto& file : c.files)
                files.Add(
                    WorkingSetTestLesson::PathOf(lesson.WriteBytes(lesson.Source(file.first), file.second)));
            converter.InitializeToTempFileManager(lesson.set, files, nullptr, nullptr, noPictures);
            // S_OK comes back even when there is no picture to use. Whether a brush was made shows
            // in the brush, not in the result.
            EXPECT_EQ(S_OK, converter.BuildBrush(brush));
            EXPECT_EQ(c.staged, Names(converter));
            if (c.type < 0) {
                EXPECT_EQ(GXBrushConfigure::Hatch, brush.GetActiveBrushType());
                EXPECT_EQ(4711, brush.m_ID);
                continue;
            }
            EXPECT_EQ(c.type, brush.GetActiveBrushType());
            EXPECT_NE(4711, brush.m_ID) << "a brush of its own";
            // The texture is named by a token of the working set and not by a path into the
            // staging area, which does not outlast the converter.
            EXPECT_EQ(c.token, QString(brush.m_TextureBrush.m_TempFileName));
            const QString picture = QString(
                lesson.set->GetPathNameForToken(brush.m_TextureBrush.m_TempFileName).GetFilePathString());
            // A PNG has to arrive byte for byte. The bitmap was encoded again, so its bytes cannot
            // match and its size of 8 by 6 is compared.
            if (c.files[0].first.endsWith(".png"))
                EXPECT_EQ(c.files[0].second, WorkingSetTestLesson::ReadBytes(picture));
            else
                EXPECT_EQ(QSize(8, 6), QImage(picture).size());
        }
        // Read after the inner block has ended, so the converter has already cleaned up, including
        // the files the brush did not take.
        EXPECT_TRUE(QDir(staging).entryList(QDir::Files).isEmpty()) << "nothing staged is left";
    }
}

TEST_F(ExternalDataConverterTest, PagesOfStagedLessonsAndItems)
{
    // Writes the entries into a folder and zips it into an item. The folder gets the suffix
    // ".content" because the item itself takes the plain name beside it.
    const auto package
        = [&](const QString& name, const std::vector<std::pair<QString, QByteArray>>& entries) {
              const QString content = Folder(name + ".content");
              for (const auto& entry : entries)
                  lesson.WriteBytes(content + "/" + entry.first, entry.second);
              const QString item = lesson.Source(name);
              EXPECT_TRUE(CZipHelper::ZipFolderToFile(
                  COrvanDirectoryPath(CAtlString(content)), WorkingSetTestLesson::PathOf(item)));
              return item;
          };
    const QByteArray page = "<svg width=\"800\" height=\"600\"></svg>";
    // The two resources list the pages in opposite orders: the group has page1 first, the general
    // list page0. The order of the result therefore shows which list was followed.
    const QString lessonFile = package("two.scrivlet",
        { { "imsmanifest.xml",
              "<?xml version=\"1.0\"?><manifest identifier=\"m\"><organizations>"
              "<organization id=\"pagegroups\"><item identifierref=\"g0_pages\"><title>Facts</title></item>"
              "</organization></organizations><resources><resource identifier=\"g0_pages\">"
              "<file href=\"page1.svg\"/><file href=\"page0.svg\"/></resource><resource identifier=\"pages\">"
              "<file href=\"page0.svg\"/><file href=\"page1.svg\"/></resource></resources></manifest>" },
            { "page0.svg", page }, { "page1.svg", page } });
    // The items differ only in the last word of the format in metadata.xml, so that word alone
    // makes an item a template, a theme or a background.
    const auto item = [&](const QString& name, const char* kind) {
        return package(name,
            { { "page0.svg", page },
                { "metadata.xml",
                    QByteArray("<lom><format>application/x-orvanco-galleryitem;x-orvanco-scrivlet-page=")
                        + kind + "</format></lom>" } });
    };
    CAtlArray<COrvanFilePath> files;
    // The files that give no page stand between those that do, so skipping them must not disturb
    // the order of the rest.
    for (const QString& file :
        { item("plain.galleryitem", "template"), lessonFile, item("look.galleryitem", "theme"),
            lesson.WritePicture("photo.png", qRgb(1, 1, 1)), item("back.galleryitem", "background") })
        files.Add(WorkingSetTestLesson::PathOf(file));
    CExternalDataConverter converter(false, 0, 0);
    converter.InitializeToTempFileManager(lesson.set, files, nullptr, nullptr, noPictures);

    CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
    CAtlArray<CAtlString> groupNames;
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPages;
    // The pages come as one flat list, with the names and members of the groups in two further
    // arrays that run side by side.
    EXPECT_EQ(S_OK, converter.GetPages(pages, groupNames, groupPages, false));
    // In staged order: the template, the lesson's group in its own order,
    // the background; neither the theme nor the picture is a page.
    QStringList order;
    // Pages from gallery items have no source name, so the template shows as an empty string and
    // the background as its mark alone. Five staged files give four pages: one, two from the
    // lesson, none for the theme and the picture, and one.
    for (size_t i = 0; i < pages.GetCount(); ++i)
        order << QString(pages[i]->m_strSourceName) + (pages[i]->m_bBackgroundItem ? " background" : "");
    EXPECT_EQ(QStringList({ "", "page1.svg", "page0.svg", " background" }), order);
    ASSERT_EQ(1u, groupNames.GetCount());
    EXPECT_EQ(QString("Facts"), QString(groupNames[0]));
    // Count and pointer are both asserted, as the next line looks into the first entry.
    ASSERT_TRUE(groupPages.GetCount() == 1 && groupPages[0]);
    EXPECT_EQ(2u, groupPages[0]->GetCount());
    // Reading the pages leaves the staged files where they are, so they can still be placed
    // afterwards.
    EXPECT_EQ(5u, converter.GetStagedFiles().GetCount()) << "read, not taken";

    // A converter without a lesson gives no pages.
    CExternalDataConverter alone(false, 0, 0);
    CAtlArray<COrvanFilePath> more;
    more.Add(WorkingSetTestLesson::PathOf(lessonFile));
    // Staged into a plain folder, the converter has no working set. The same lesson file then
    // gives S_OK and an empty list, so a caller has to look at the count.
    alone.InitializeToFiles(more, COrvanDirectoryPath(CAtlString(Folder("alone"))), nullptr, {});
    CAtlArray<boost::shared_ptr<CTemplateInfo>> none;
    EXPECT_EQ(S_OK, alone.GetPages(none, groupNames, groupPages, false));
    EXPECT_EQ(0u, none.GetCount());
}

// A host whose clipboard lists the user's own files where they are, as a
// drop from a file manager may.
class ExternalDataConverterListingClipboard : public mosaiq::test::RecordingClipboard {
public:
    int GetFiles(const COrvanDirectoryPath& folder, CAtlArray<COrvanFilePath>& list) override
    {
        // The base class runs first, so its own files precede the listed ones. Its return value is
        // not needed because the same answer is given below.
        RecordingClipboard::GetFiles(folder, list);
        for (const COrvanFilePath& file : listed)
            list.Add(file);
        return filesAnswer;
    }
    // These paths are handed over as they are and not copied into the folder, which makes them
    // files the converter uses but does not own.
    std::vector<COrvanFilePath> listed;
};

TEST_F(ExternalDataConverterTest, FoldersDifferingOnlyInCaseAreTwo)
{
    // The user's "Drop" beside the staging folder "drop": its file is not
    // the converter's to remove.
    const QString drop = Folder("drop");
    // This test needs a file system that tells upper from lower case; elsewhere both names would
    // be one folder.
    const QString mine = lesson.WriteBytes(Folder("Drop") + "/mine.png", "mine");
    {
        ExternalDataConverterListingClipboard clipboard;
        // This file goes through the base class, so the staging folder holds one copy that the
        // converter may remove.
        clipboard.files
            = { WorkingSetTestLesson::PathOf(lesson.WriteBytes(lesson.Source("copied.png"), "c")) };
        clipboard.listed = { WorkingSetTestLesson::PathOf(mine) };
        CExternalDataConverter converter(false, 0, 0);
        converter.InitializeToFolder(
            COrvanDirectoryPath(CAtlString(drop)), &clipboard, nullptr, {}, nullptr, noPictures);
        // Both files are in the staged list, though only copied.png lies in the staging folder.
        // Being listed is not enough to make a file the converter's to delete.
        EXPECT_EQ(QStringList({ "copied.png", "mine.png" }), Names(converter));
    }
    // A comparison of folders that ignored case would take mine.png for a staged file, and it
    // would be gone by now.
    EXPECT_EQ(QByteArray("mine"), WorkingSetTestLesson::ReadBytes(mine));
    EXPECT_TRUE(QDir(drop).entryList(QDir::Files).isEmpty()) << "the staged copy went";

    // A second folder that differs only in case is another folder.
    const QString first = lesson.Source("stage");
    // Neither folder exists yet, so the converter has to make them.
    const QString second = lesson.Source("Stage");
    {
        CExternalDataConverter converter(false, 0, 0);
        CAtlArray<COrvanFilePath> one, two;
        Files(one, { "one.png" });
        Files(two, { "two.png" });
        // One converter stages into both folders in turn, and the second call must neither reuse
        // the first folder nor lose track of the new one.
        converter.InitializeToFiles(one, COrvanDirectoryPath(CAtlString(first)), nullptr, {});
        converter.InitializeToFiles(two, COrvanDirectoryPath(CAtlString(second)), nullptr, {});
        EXPECT_TRUE(QFileInfo::exists(first + "/one.png"));
        EXPECT_TRUE(QFileInfo::exists(second + "/two.png"));
    }
    // Taking the second folder for the first would leave it behind, as nothing would record that
    // the converter made it.
    EXPECT_FALSE(QFileInfo::exists(second)) << "the folder it made goes with it";
}

TEST_F(ExternalDataConverterTest, ReducedGalleryItemPictureTakesAFreeName)
{
    // A gallery item whose picture is large enough to be reduced, staged
    // beside another file of the same base name.
    const QString content = Folder("item");
    QDir().mkpath(content + "/images");
    // Noise hardly compresses, so the PNG stays near its raw size: 800,000 pixels at three bytes
    // of colour are 2,400,000 bytes.
    QImage noise(1000, 800, QImage::Format_RGB32);
    // A fixed seed gives the same picture, and so the same file size, on every run.
    quint32 seed = 99;
    for (int y = 0; y < noise.height(); ++y) {
        // Rows are fetched one at a time, as QImage addresses its pixels by row; in this format
        // each pixel is one 32-bit value, so the cast fits.
        QRgb* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            // The product wraps at 32 bits, which is well defined for an unsigned type and is part
            // of how the sequence is made.
            seed = seed * 1664525u + 1013904223u;
            line[x] = seed | 0xFF000000u;
        }
    }
    ASSERT_TRUE(noise.save(content + "/images/big.png", "PNG"));
    // A precondition, not a result: with a smaller file the picture might be left as it is and the
    // test would check nothing.
    ASSERT_GT(QFileInfo(content + "/images/big.png").size(), 1310720);
    lesson.WriteBytes(content + "/page0.svg",
        "<svg><image x=\"0\" y=\"0\" width=\"1000\" height=\"800\" xlink:href=\"images/big.png\"/></svg>");
    const QString item = lesson.Source("photo.galleryitem");
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(
        COrvanDirectoryPath(CAtlString(content)), WorkingSetTestLesson::PathOf(item)));
    CAtlArray<COrvanFilePath> files;
    // This file goes first so that photo.png is already taken in the staging area when the picture
    // of the item needs a name. Its content is plain text, which makes an overwritten file easy to
    // see.
    files.Add(WorkingSetTestLesson::PathOf(lesson.WriteBytes(lesson.Source("photo.png"), "the other file")));
    files.Add(WorkingSetTestLesson::PathOf(item));

    mosaiq::test::RecordingCompressImageUi ui;
    ui.put = false;
    CExternalDataConverter converter(false, 0, 0);
    converter.InitializeToTempFileManager(lesson.set, files, nullptr, &ui, noPictures);
    const QStringList names = Names(converter);
    ASSERT_EQ(2, names.size());
    EXPECT_EQ(QString("photo.png"), names[0]);
    // The picture takes the base name of the item, not that of images/big.png inside it, and a
    // number in brackets because the plain name is in use.
    EXPECT_TRUE(names[1].startsWith("photo(") && names[1].endsWith(").png")) << names[1].toStdString();
    const QString staging = QString(lesson.set->GetStagingAreaPath().GetDirectoryPathString());
    EXPECT_EQ(QByteArray("the other file"), WorkingSetTestLesson::ReadBytes(staging + "/photo.png"));
    // The reduced picture replaces the item, so the item must not stay behind in the staging area
    // as a file nobody lists.
    EXPECT_FALSE(QFileInfo::exists(staging + "/photo.galleryitem"));
}

} // namespace
