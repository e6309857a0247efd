// The picture-resolution decisions: picture kinds and sizes, the strategy by
// the kind of object, the question on insertion and edit with its
// remembered answer, and the folder of reduced pictures.

#include "CBoolProp.h"
#include "CStringProp.h"
#include "CompressImageCommand.h"
#include "FreshProcess.h"
#include "ImageOptimzation.h"
#include "Preferences.h"
#include "PrivateDirectory.h"
#include "RecordingCompressImageUi.h"
#include "TestBox.h"
#include "WorkingSetTestLesson.h"

#include <QFileInfo>
#include <QImage>

namespace {

// A page object answering the picture properties: 36 animated, 37 token,
// 38 path.
class CompressImageTestObject : public TestBox {
public:
    CompressImageTestObject(int type, const QString& path, bool animated = false, const QString& token = {})
        : TestBox(ANNOTATION_TYPE(type))
        , m_path(path)
        , m_animated(animated)
        , m_token(token)
    {
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        const int code = int(property->m_ID);
        // The flag is answered for every object, even when false. Token and path are answered only
        // when set, and other codes go to the base class.
        if (code == 36) {
            // The cast is unchecked: the caller must pass a property object whose class fits its
            // code, a CBoolProp for 36 and a CStringProp for 37 and 38.
            static_cast<CBoolProp*>(property)->m_Value = m_animated;
            return S_OK;
        }
        if ((code == 37 && !m_token.isEmpty()) || (code == 38 && !m_path.isEmpty())) {
            static_cast<CStringProp*>(property)->m_Value = CAtlString(code == 37 ? m_token : m_path);
            return S_OK;
        }
        // An unset token or path is reported as not implemented, so the code under test has to
        // take its path for objects without that property.
        if (code == 37 || code == 38)
            return E_NOTIMPL;
        return TestBox::GetProperty(property);
    }

private:
    QString m_path;
    bool m_animated;
    QString m_token;
};

CComPtr<IAnnotation4Base> CompressImageTestMake(
    int type, const QString& path = {}, bool animated = false, const QString& token = {})
{
    CComPtr<IAnnotation4Base> object;
    // Attach takes the pointer without adding a reference, so the smart pointer owns the one the
    // new object starts with. Plain assignment would add a second that nobody releases.
    object.Attach(new CompressImageTestObject(type, path, animated, token));
    return object;
}

// Feeds pictures of chosen kind, size and format to the command and compares its decision with the
// questions that the recording delegate saw. The remembered answer and the captured flag live
// outside the fixture, so they are reset before and after each test.
class CCompressImageCommandTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        // A remembered answer left by another test would keep the question from being asked and
        // upset the counts here.
        RecursivePreferenceDelete(1, OrvanCompressImage::kImageResolutionSettingsKey,
            OrvanCompressImage::kImageResolutionSettingsDomain);
        OrvanCompressImage::CCompressImageCommand::SetImageCaptured(false);
    }
    static int Preference()
    {
        // As a number: 0 is not tested here, 1 is a remembered "no" and 2 a remembered "yes".
        return int(OrvanCompressImage::CCompressImageCommand::getResolutionStrategyPreference());
    }
    static void SetPreference(int value)
    {
        OrvanCompressImage::CCompressImageCommand::setResolutionStrategyPreference(
            OrvanCompressImage::enumCompressionPreferenceOptions(value));
    }
    // A picture of the given pixel size, padded after its end to at least
    // the given file size.
    QString Picture(const QString& name, int width, int height, int bytes = 0, const char* format = "PNG",
        QImage::Format pixels = QImage::Format_RGB32)
    {
        QImage image(width, height, pixels);
        if (pixels == QImage::Format_Indexed8) {
            // An indexed image needs its colour table before it can be saved with meaningful
            // colours. The fill value is then an index, here 1 for white, and not a colour.
            image.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
            image.fill(1);
        } else {
            image.fill(qRgb(20, 40, 60));
        }
        const QString path = lesson.Source(name);
        EXPECT_TRUE(image.save(path, format));
        // The encoded size is known only after saving, so the padding is worked out from the file.
        // Zeros behind the end of the picture raise the byte size and leave the pixel size alone.
        if (QFileInfo(path).size() < bytes) {
            QFile file(path);
            file.open(QIODevice::Append);
            file.write(QByteArray(bytes - int(QFileInfo(path).size()), '\0'));
        }
        return path;
    }
    // A GIF of noise (about a byte a pixel), of one or more frames (Pillow).
    QString NoiseGif(const QString& name, int side, int frames = 1)
    {
        // Random bytes hardly compress, so the file size follows the number of pixels and a test
        // can aim at a threshold. The seed is the number of frames, which makes the noise
        // repeatable.
        static const char script[] = R"(
import sys, random
from PIL import Image
side, n = int(sys.argv[2]), int(sys.argv[3])
random.seed(n)
frames = [Image.frombytes('P', (side, side), random.randbytes(side * side)) for i in range(n)]
frames[0].save(sys.argv[1], save_all=n > 1, append_images=frames[1:], duration=100, loop=0)
)";
        const QString path = lesson.Source(name);
        // -I keeps the interpreter away from environment variables and the user's own packages.
        // With -c the arguments behind the script start at sys.argv[1].
        EXPECT_EQ(QProcess::execute("/usr/bin/python3",
                      { "-I", "-c", script, path, QString::number(side), QString::number(frames) }),
            0);
        return path;
    }

    WorkingSetTestLesson lesson;
    mosaiq::test::RecordingCompressImageUi ui;
};

using Command = OrvanCompressImage::CCompressImageCommand;

TEST_F(CCompressImageCommandTest, InsertAsksOnceWhenTheAnswerIsRemembered)
{
    // Padded to 2 MiB, because its 40 by 30 pixels alone would give a very small file.
    const QString photo = Picture("photo.jpg", 40, 30, 2 * 1024 * 1024, "JPEG");
    Command command(&ui);
    CAtlArray<COrvanFilePath> in, out;
    in.Add(lesson.PathOf(photo));
    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    ui.remember = true;
    // Asked; no reduction step, so the picture comes back unchanged.
    EXPECT_FALSE(command.HandleInsertImageCompressionCommand(in, out, objects));
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(Preference(), 2);
    ASSERT_EQ(out.GetCount(), 1u);
    EXPECT_EQ(lesson.Text(out[0]), photo);
    EXPECT_TRUE(QFileInfo::exists(photo));

    out.RemoveAll();
    // The stored 2 now answers in place of the user: the number of questions stays at 1 and the
    // picture is still handed on.
    EXPECT_FALSE(command.HandleInsertImageCompressionCommand(in, out, objects));
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(out.GetCount(), 1u);

    // "No" remembered stores 1; 1 refuses at once without asking.
    Reset();
    ui.yes = false;
    // A "no" given in the dialog returns true, while the same "no" read from the preference on the
    // next call returns false. The two must not be treated as one result.
    EXPECT_TRUE(command.HandleInsertImageCompressionCommand(in, out, objects));
    EXPECT_EQ(Preference(), 1);
    EXPECT_FALSE(command.HandleInsertImageCompressionCommand(in, out, objects));
    // One question from the first half and one after the reset. The call with the stored 1 added
    // none.
    EXPECT_EQ(ui.questions.size(), 2u);
}

TEST_F(CCompressImageCommandTest, InsertWithoutQuestion)
{
    CAtlArray<COrvanFilePath> in, out;
    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    Command command(&ui);
    EXPECT_FALSE(command.HandleInsertImageCompressionCommand(in, out, objects)); // nothing in

    // Too large in bytes or in pixels: accepted unasked when the first
    // object is a real one.
    for (const QString& picture :
        { Picture("big.jpg", 10, 10, 6 * 1024 * 1024, "JPEG"), Picture("wide.png", 5000, 100) }) {
        in.RemoveAll();
        out.RemoveAll();
        in.Add(lesson.PathOf(picture));
        objects.RemoveAll();
        objects.Add(CompressImageTestMake(ANNOTATION_RASTERIMAGE, picture));
        command.HandleInsertImageCompressionCommand(in, out, objects);
        EXPECT_TRUE(ui.questions.empty()) << picture.toStdString();
        EXPECT_EQ(out.GetCount(), 1u);
    }
    // A small picture for a real object is asked about.
    in.RemoveAll();
    // The list of objects still holds the raster object of the last round, so only the size of the
    // picture has changed, and now the question comes.
    in.Add(lesson.PathOf(Picture("small.png", 10, 10)));
    command.HandleInsertImageCompressionCommand(in, out, objects);
    EXPECT_EQ(ui.questions.size(), 1u);
    // Without a delegate there is nobody to ask.
    Command silent(nullptr);
    EXPECT_FALSE(silent.HandleInsertImageCompressionCommand(in, out, objects));

    // Objects of the kinds 2, 8 and 10 only: no question (mask 10).
    objects.RemoveAll();
    // These are the kinds that the mask 10 shuts out. The list has to hold nothing else for the
    // question to be dropped.
    for (int type : { 2, 8, 10 })
        objects.Add(CompressImageTestMake(type));
    // The result comes back through this reference. It starts as true so that the call must
    // actively clear it.
    bool allowed = true;
    Command::IsPopUpDialogAllowedForAnn(objects, 10, allowed);
    EXPECT_FALSE(allowed);
    command.HandleInsertImageCompressionCommand(in, out, objects);
    EXPECT_EQ(ui.questions.size(), 1u);
    // A single object of another kind is enough to allow the question again.
    objects.Add(CompressImageTestMake(3));
    allowed = true;
    Command::IsPopUpDialogAllowedForAnn(objects, 10, allowed);
    EXPECT_TRUE(allowed);

    // A captured picture goes unasked, once.
    Command::SetImageCaptured(true);
    // With no objects the question would normally be asked, so its absence is due to the captured
    // flag alone.
    objects.RemoveAll();
    command.HandleInsertImageCompressionCommand(in, out, objects);
    EXPECT_EQ(ui.questions.size(), 1u);
    // The call used up the flag, so the next insertion is treated as usual.
    EXPECT_FALSE(Command::IsImageCaptured());
    // A cancelled question ends the insertion.
    ui.put = false;
    // The question is put and counted, but no answer comes back, and the result is false as for a
    // refusal.
    EXPECT_FALSE(command.HandleInsertImageCompressionCommand(in, out, objects));
    EXPECT_EQ(ui.questions.size(), 2u);
}

TEST_F(CCompressImageCommandTest, PictureKinds)
{
    // At about a byte a pixel, 1600 * 1600 gives some 2.56 million bytes, above 2 MiB, and three
    // frames of 1300 * 1300 give some 5.07 million, above 4 MiB.
    const QString stillBig = NoiseGif("still.gif", 1600);
    const QString moving = NoiseGif("moving.gif", 1300, 3);
    ASSERT_GT(QFileInfo(stillBig).size(), 2 * 1024 * 1024);
    ASSERT_GT(QFileInfo(moving).size(), 4 * 1024 * 1024);
    EXPECT_TRUE(Command::IsCompressibleImageType(lesson.PathOf(stillBig)));
    EXPECT_TRUE(Command::ImageIsCompressible(lesson.PathOf(stillBig)));
    EXPECT_TRUE(Command::IsAnimatedGif(lesson.PathOf(moving)));
    // The file is large enough, but its frames rule it out: the type check, the size check and the
    // strategy must agree on that.
    EXPECT_FALSE(Command::IsCompressibleImageType(lesson.PathOf(moving)));
    EXPECT_FALSE(Command::ImageIsCompressible(lesson.PathOf(moving)));
    CAtlArray<CComPtr<IAnnotation4Base>> none;
    EXPECT_FALSE(Command::IsImageOptimizable(none, lesson.PathOf(moving)));

    const struct {
        const char* name;
        bool type;
    } types[] = { { "a.JPG", true }, { "a.jpeg", true }, { "a.png", true }, { "a.bmp", true },
        { "a.tif", true }, { "a.TIFF", true }, { "a.svg", false }, { "a.pdf", false }, { "a", false } };
    // None of these files is written, so the answer comes from the extension alone, in upper or
    // lower case. A name without an extension is refused.
    for (const auto& t : types)
        EXPECT_EQ(Command::IsCompressibleImageType(lesson.PathOf(lesson.Source(t.name))), t.type) << t.name;

    // Object forms read properties 36 and 38.
    EXPECT_TRUE(Command::IsAnimatedGif(CompressImageTestMake(ANNOTATION_RASTERIMAGE, moving, true)));
    EXPECT_FALSE(Command::IsAnimatedGif(CComPtr<IAnnotation4Base>()));
    // The file is a still picture, but the object says it is animated, and the object's property
    // decides.
    EXPECT_FALSE(
        Command::IsCompressibleImageType(CompressImageTestMake(ANNOTATION_RASTERIMAGE, stillBig, true)));
    EXPECT_TRUE(Command::ImageIsCompressible(CompressImageTestMake(ANNOTATION_RASTERIMAGE, stillBig, false)));

    // A picture that does not decode is not animated.
    EXPECT_FALSE(Command::IsAnimatedGif(lesson.PathOf(lesson.WriteBytes(lesson.Source("bad.gif"), "GIF"))));
    EXPECT_FALSE(Command::IsAnimatedGIFCompressible(lesson.PathOf(lesson.Source("bad.gif"))));
    EXPECT_EQ(OrvanOptimizeImage::CImageOptimization::getCompressionFactor(), 50);
}

TEST_F(CCompressImageCommandTest, LoweredThresholdStillMeetsTheFrameLimit)
{
    // The lowered threshold is written in a process of its own, so it cannot reach the other
    // tests. The GIF of 900 * 900 noise pixels, about 810,000 bytes, lies above the new 100,000
    // and below 1,310,720 and is still refused, while a JPEG of 200,000 bytes passes.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        WritePreferenceInt(1, OrvanCompressImage::kImageResolutionSettingsKey,
            L"ReduceResolutionMinThreshhold", 100000, OrvanCompressImage::kImageResolutionSettingsDomain);
        const QString gif = NoiseGif("megabyte.gif", 900);
        EXPECT_GT(QFileInfo(gif).size(), 100000);
        EXPECT_LT(QFileInfo(gif).size(), 1310720);
        const QString jpg = Picture("photo.jpg", 10, 10, 200000, "JPEG");
        EXPECT_FALSE(Command::ImageIsCompressible(lesson.PathOf(gif)));
        EXPECT_TRUE(Command::ImageIsCompressible(lesson.PathOf(jpg)));
    });
}

TEST_F(CCompressImageCommandTest, StrategyByObjectKind)
{
    // At one byte a pixel this is about 200,000 bytes, and the larger one below about 630,000.
    // Kind 15 draws its line between the two.
    const QString bmp = Picture("fill.bmp", 500, 400, 0, "BMP", QImage::Format_Indexed8);
    const QString bigBmp = Picture("bigfill.bmp", 900, 700, 0, "BMP", QImage::Format_Indexed8);
    const QString pen = Picture("pen.png", 20, 20);
    const QString penLarge = Picture("penlarge.png", 30, 30);
    // The larger fill lies below 1,310,720 bytes and is accepted all the same, so kind 15 goes by
    // a limit of its own.
    ASSERT_LT(QFileInfo(bigBmp).size(), 1310720);
    const struct {
        int type;
        QString file;
        bool optimizable;
    } cases[] = {
        { ANNOTATION_RASTERIMAGE, bmp, true },
        { 15, bmp, false },
        { 15, bigBmp, true },
        { 3, bmp, false },
        { 10, pen, false },
        { 10, penLarge, true },
    };
    for (const auto& c : cases) {
        CAtlArray<CComPtr<IAnnotation4Base>> objects;
        // The object has no path of its own. It supplies only the kind, and the picture is passed
        // separately.
        objects.Add(CompressImageTestMake(c.type));
        EXPECT_EQ(Command::IsImageOptimizable(objects, lesson.PathOf(c.file)), c.optimizable)
            << c.type << " " << c.file.toStdString();
    }
    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    // With no object to go by, the default strategy is chosen. Adding one object of kind 15 below
    // switches to the fill strategy for the same picture.
    EXPECT_TRUE(dynamic_cast<OrvanOptimizeImage::CDefaultImageOptimization*>(
        Command::CreateImageOptimzationStrategy(objects, true, lesson.PathOf(bmp)).get()));
    objects.Add(CompressImageTestMake(15));
    const auto fill = Command::CreateImageOptimzationStrategy(objects, true, lesson.PathOf(bmp));
    EXPECT_TRUE(dynamic_cast<OrvanOptimizeImage::CFillToolImageOptimization*>(fill.get()));
    EXPECT_FALSE(fill->IsCompressible());
    // A strategy that finds its picture not worth reducing fails when asked to do so, and must not
    // leave a target file behind.
    EXPECT_EQ(fill->OptimizeImage(lesson.PathOf(lesson.Source("target.jpg"))), E_FAIL);
    EXPECT_FALSE(QFileInfo::exists(lesson.Source("target.jpg")));

    // Whole lessons: one picture worth reducing is enough; saving changes
    // nothing.
    CAtlArray<COrvanFilePath> files;
    files.Add(lesson.PathOf(lesson.WriteBytes(lesson.Source("notes.pdf"), "%PDF")));
    // The PDF is no picture and does not count. Adding the bitmap turns the answer for the same
    // list to true.
    EXPECT_FALSE(Command::IsOptimizationRequired(files));
    files.Add(lesson.PathOf(bmp));
    EXPECT_TRUE(Command::IsOptimizationRequired(files));
    CAtlArray<CComPtr<IAnnotation4Base>> pictures;
    pictures.Add(CompressImageTestMake(ANNOTATION_RASTERIMAGE, bmp));
    EXPECT_TRUE(Command::IsOptimizationRequired(pictures));
    Command::CompressAllImages(files, objects);
    EXPECT_EQ(lesson.Text(files[1]), bmp);
}

TEST_F(CCompressImageCommandTest, ManagedPathAndEdit)
{
    CAtlString token;
    ASSERT_EQ(lesson.set->CopyFileToWorkingSet(lesson.PathOf(Picture("p.png", 5, 5)), L"p", token), S_OK);
    // The object has both a token and a path. The token wins and leads to the copy in the working
    // set.
    EXPECT_EQ(lesson.Text(Command::GetManagedFilePath(
                  CompressImageTestMake(ANNOTATION_RASTERIMAGE, "/elsewhere.png", false, QString(token)),
                  lesson.set.get())),
        lesson.InWork("images/p.png"));
    // Without a token the object's own path is returned as it stands, without a check that the
    // file exists.
    EXPECT_EQ(lesson.Text(Command::GetManagedFilePath(
                  CompressImageTestMake(ANNOTATION_RASTERIMAGE, "/elsewhere.png"), lesson.set.get())),
        "/elsewhere.png");
    // An object of kind 5 gives an empty path although it has one, as does a null object.
    EXPECT_TRUE(
        Command::GetManagedFilePath(CompressImageTestMake(5, "/g.png"), lesson.set.get()).IsEmptyPath());
    EXPECT_TRUE(Command::GetManagedFilePath(CComPtr<IAnnotation4Base>(), lesson.set.get()).IsEmptyPath());

    CAtlArray<COrvanFilePath> in, out;
    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    // No delegate means nobody to ask, so the edit returns false and no question is recorded.
    EXPECT_FALSE(Command(nullptr).HandleEditImageCompressionCommand(in, out, objects));
    Command command(&ui);
    ui.put = false;
    // A cancelled question gives false, whereas an answered "no" below gives true: the edit may go
    // on without reduction.
    EXPECT_FALSE(command.HandleEditImageCompressionCommand(in, out, objects));
    ui.put = true;
    ui.yes = false;
    EXPECT_TRUE(command.HandleEditImageCompressionCommand(in, out, objects));
    ui.yes = true;
    // Agreeing is not enough: with an empty input list the result is false.
    EXPECT_FALSE(command.HandleEditImageCompressionCommand(in, out, objects)); // nothing in
    in.Add(lesson.set->GetPathNameForToken(token));
    EXPECT_TRUE(command.HandleEditImageCompressionCommand(in, out, objects));
    ASSERT_EQ(out.GetCount(), 1u);
    EXPECT_EQ(lesson.Text(out[0].GetFileExtension()), ".jpg");
    // Only the target's name has been worked out, with .jpg for the .png. Writing the file is left
    // to a later step.
    EXPECT_FALSE(out[0].FileExists());
    // Four calls on this command, four questions: neither the "no" nor the "yes" was kept for the
    // next edit.
    EXPECT_EQ(ui.questions, std::vector<std::string>({ "edit", "edit", "edit", "edit" }));
}

TEST_F(CCompressImageCommandTest, ReducedPictureFolderGoesOnlyWhereItWasMade)
{
    const QString privateFolder = QString::fromStdString(PrivateTemporaryDirectory());
    // A lesson folder that existed before, with a file of its own.
    QDir().mkpath(privateFolder + "/existing");
    lesson.WriteBytes(privateFolder + "/existing/keep.txt", "kept");
    COrvanFilePath picture = lesson.PathOf(privateFolder + "/existing/images/photo.png");
    // The argument is changed in place. The last two folder names, existing/images, are set below
    // the private folder, images is created there and the extension becomes .jpg.
    Command::GetModifiedPathForImageCompression(picture);
    EXPECT_EQ(lesson.Text(picture), privateFolder + "/existing/images/photo.jpg");
    EXPECT_TRUE(QFileInfo(privateFolder + "/existing/images").isDir());

    // Nothing exists at this path, and nothing needs to: only its names are used. lesson-x/images
    // is carried over and /some/where is dropped.
    COrvanFilePath fresh = lesson.PathOf("/some/where/lesson-x/images/a.png");
    Command::GetModifiedPathForImageCompression(fresh);
    EXPECT_EQ(lesson.Text(fresh), privateFolder + "/lesson-x/images/a.jpg");
    CAtlString stored;
    Command::getTempImageDirectoryPath(stored);
    // The stored folder is that of the latest picture, not of the first one.
    EXPECT_EQ(QString(stored), privateFolder + "/lesson-x/images");

    Command::DeleteTempImageFolder();
    // lesson-x did not exist before, so it goes as a whole. Of the existing folder only images,
    // which was added, is removed, and keep.txt stays.
    EXPECT_FALSE(QFileInfo::exists(privateFolder + "/lesson-x"));
    EXPECT_FALSE(QFileInfo::exists(privateFolder + "/existing/images"));
    EXPECT_EQ(lesson.ReadBytes(privateFolder + "/existing/keep.txt"), "kept");

    // A picture path whose folder names lead up changes nothing.
    COrvanFilePath climbing = lesson.PathOf("/x/../images/a.png");
    Command::GetModifiedPathForImageCompression(climbing);
    EXPECT_EQ(lesson.Text(climbing), "/x/../images/a.png");
    // The clean-up leaves this folder alone because it was there before, so the test has to remove
    // it itself.
    QDir(privateFolder + "/existing").removeRecursively();
}

} // namespace
