/*
 * Exercises GXImage and GXBitmap against real files: loading, choosing animation frames, saving,
 * rotating, mirroring, pixel access and the fixed error answers. Tests on files use a fixture that
 * gives each test a temporary folder and helpers to fill it, with the GIFs made by an external
 * Python run. Pictures are recognised by content: animation frames by the colour of their first
 * pixel, still pictures by numbered pixels turned into text such as "123|456". GXBitmap is also
 * used through GXImage pointers, and several tests pin down where the two answer differently.
 */
#include "GXImage.h"

#include "GXBitmap.h"
#include "PathNameFunctions.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Five frames of 4 x 3 pixels in distinct colours (in reverse order with a
// second argument), 70 ms each, made by Pillow from Debian's own interpreter (not whatever python3 is first
// on the path).
const char kMakeGif[] = R"(
import sys
from PIL import Image
colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255)]
if len(sys.argv) > 2:
    colours.reverse()
frames = [Image.new('RGB', (4, 3), c) for c in colours]
frames[0].save(sys.argv[1], save_all=True, append_images=frames[1:], duration=70, loop=0, disposal=1)
)";
// The order must match the list in the script, so that the index is the frame number. In a
// reversed file, frame i has colour 4 - i.
const QRgb kFrameColours[] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF };

// A picture of 3 x 2 pixels whose blue channel numbers them 1 to 6, row by
// row.
QImage numberedPicture()
{
    // Full alpha matters in a premultiplied format: the blue values are stored unscaled. The pixel
    // at (2, 1) gets 1 * 3 + 2 + 1 = 6.
    QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, 0xFF000000u | uint(y * 3 + x + 1));
    }
    return image;
}

// The numbers row by row, rows separated by "|".
std::string layout(const QImage& image)
{
    std::string text;
    for (int y = 0; y < image.height(); ++y) {
        if (y > 0)
            text += '|';
        // Only the lowest byte is read, and it becomes one character, so the text is readable for
        // numbers 0 to 9 only.
        for (int x = 0; x < image.width(); ++x)
            text += char('0' + (image.pixel(x, y) & 0xFF));
    }
    return text;
}

// One pixel is enough because each frame is a single colour. The image must hold a picture, as the
// raw pointer is dereferenced unchecked.
QRgb firstPixel(GXImage& image)
{
    return image.GetRawImage()->toImage().pixel(0, 0);
}

// Returns fewer bytes when the file is shorter, and none when it can't be opened. Callers pass 1
// << 20 to get a whole small file.
QByteArray fileStart(const QString& path, int count)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

// The framework builds a new fixture object for each test, so files never carry over from one test
// to the next.
class GXImageTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works with a folder that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString makeGif(const QString& name, bool reversed = false) const
    {
        const QString target = path(name);
        // -I isolates Python from environment variables and the user's own packages. With -c the
        // script sees the target as sys.argv[1]; the extra word below raises len(sys.argv) to 3,
        // which is what reverses the colours.
        QStringList arguments { "-I", "-c", kMakeGif, target };
        if (reversed)
            arguments << "reversed";
        // Blocks until Python has finished, so the file is complete on return. A process that
        // can't start gives a negative code and fails the check as well.
        const int rc = QProcess::execute("/usr/bin/python3", arguments);
        EXPECT_EQ(rc, 0) << "python3-pil is needed to make the test GIF";
        return target;
    }

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        // WriteOnly empties an existing file and rewrites it in place, so a reader that already
        // has it open sees the new bytes. The data is flushed when the object closes on return.
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QString savePng(const QString& name, const QImage& image) const
    {
        EXPECT_TRUE(image.save(path(name), "PNG"));
        return path(name);
    }

    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }

private:
    // QTemporaryDir replaces the X letters with a unique suffix and deletes the folder with its
    // contents when the fixture is destroyed.
    QTemporaryDir m_dir { mosaiq::test::tempDir() + "/image-XXXXXX" };
};

} // namespace

TEST_F(GXImageTest, AnimatedGifFramesAndDelays)
{
    const QString gif = makeGif("anim.gif");
    GXImage image(CAtlString(gif), false);
    ASSERT_EQ(image.GetFrameCount(nullptr), 5u);
    EXPECT_EQ(image.GetWidth(), 4u);
    EXPECT_EQ(image.GetHeight(), 3u);
    EXPECT_EQ(firstPixel(image), kFrameColours[0]);

    GXPropertyItem item;
    // The call hands over an array made with new[], one 64-bit entry for each frame, and the
    // caller must delete it. Entries count hundredths of a second, so 70 ms reads as 7.
    ASSERT_EQ(image.GetPropertyItem(GXPropertyTagFrameDelay, image.GetPropertyItemSize(0x5100), &item), S_OK);
    const int64_t* delays = static_cast<const int64_t*>(item.value);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(delays[i], 7) << i;
    delete[] delays;
    EXPECT_EQ(image.GetPropertyItemSize(0x5101), 0u);
    EXPECT_EQ(image.GetPropertyItem(0x5101, 24, &item), E_NOTIMPL);
    EXPECT_EQ(image.GetPropertyItem(0x5100, 24, nullptr), E_INVALIDARG);

    // Frames in any order, not only one after the other.
    for (unsigned int frame : { 1u, 3u, 4u, 2u, 0u, 4u }) {
        EXPECT_EQ(image.SelectActiveFrame(nullptr, frame), S_OK);
        EXPECT_EQ(firstPixel(image), kFrameColours[frame]) << frame;
    }
    // Past the last frame: refused, or nothing to read.
    EXPECT_EQ(image.SelectActiveFrame(nullptr, 6), E_INVALIDARG);
    // An index equal to the frame count still gets S_OK, but the picture stays as it was: frame 4,
    // the last one chosen in the loop above.
    EXPECT_EQ(image.SelectActiveFrame(nullptr, 5), S_OK);
    EXPECT_EQ(firstPixel(image), kFrameColours[4]);
}

// A redraw asks for the frame it shows at every paint: it is not read
// again, which would start the file over (shown by the file changed
// underneath). A frame behind is read from the start of the file as it is.
TEST_F(GXImageTest, TheFrameShownIsNotReadAgain)
{
    const QString gif = makeGif("anim.gif");
    GXImage image(CAtlString(gif), false);
    ASSERT_EQ(image.SelectActiveFrame(nullptr, 3), S_OK);
    ASSERT_EQ(firstPixel(image), kFrameColours[3]);
    // Frame 3 is showing when the file is replaced by the reversed one. A fresh read of frame 3
    // would now give colour 1 instead of colour 3.
    writeFile("anim.gif", fileStart(makeGif("reversed.gif", true), 1 << 20));
    EXPECT_EQ(image.SelectActiveFrame(nullptr, 3), S_OK);
    EXPECT_EQ(firstPixel(image), kFrameColours[3]);
    // Going back restarts from the new file, whose frame 1 has colour 4 - 1 = 3. The expected
    // colour is the same as before, but the old file would have given colour 1.
    EXPECT_EQ(image.SelectActiveFrame(nullptr, 1), S_OK);
    EXPECT_EQ(firstPixel(image), kFrameColours[3]);
    EXPECT_EQ(image.SelectActiveFrame(nullptr, 0), S_OK);
    EXPECT_EQ(firstPixel(image), kFrameColours[4]);
}

// A second user of one animation reads it on a reader of its own: neither
// moves the other's frame.
TEST_F(GXImageTest, OwnReaderSelectsApart)
{
    const QString gif = makeGif("anim.gif");
    GXImage image(CAtlString(gif), false);
    ASSERT_EQ(image.SelectActiveFrame(nullptr, 2), S_OK);
    const boost::shared_ptr<GXImage> other = image.WithOwnReader();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->GetFrameCount(nullptr), 5u);
    // The new reader starts at the frame the first image was showing, not at frame 0.
    EXPECT_EQ(firstPixel(*other), kFrameColours[2]);
    GXPropertyItem item;
    ASSERT_EQ(other->GetPropertyItem(GXPropertyTagFrameDelay, 24, &item), S_OK);
    // Each call allocates its own array. The cast back to int64_t is needed because delete[] on a
    // void pointer is undefined.
    delete[] static_cast<int64_t*>(item.value);
    // The two images are sent to different frames each time: 4 and 0, 0 and 4, 1 and 3, 3 and 1.
    // Step 2 is left out because both would show frame 2, which could not reveal a shared reader.
    for (unsigned int step : { 4u, 0u, 1u, 3u }) {
        EXPECT_EQ(other->SelectActiveFrame(nullptr, step), S_OK);
        EXPECT_EQ(image.SelectActiveFrame(nullptr, 4 - step), S_OK);
        EXPECT_EQ(firstPixel(*other), kFrameColours[step]) << step;
        EXPECT_EQ(firstPixel(image), kFrameColours[4 - step]) << step;
    }
    // It owns no file: the file stays when it goes.
    const boost::shared_ptr<GXImage> owner(new GXImage(CAtlString(makeGif("owned.gif")), true));
    // The owner is still alive here, so a missing file could only mean that the second reader had
    // deleted it.
    owner->WithOwnReader().reset();
    EXPECT_TRUE(QFile::exists(path("owned.gif")));
}

// An animation cut inside its fourth frame keeps the three whole frames.
TEST_F(GXImageTest, TruncatedAnimationCountsItsWholeFrames)
{
    const QByteArray bytes = fileStart(makeGif("whole.gif"), 1 << 20);
    // Each frame starts with its graphic control extension.
    QList<int> starts;
    for (int at = bytes.indexOf("\x21\xF9\x04"); at >= 0; at = bytes.indexOf("\x21\xF9\x04", at + 1))
        starts << at;
    // The marker could also turn up by chance in the compressed data; exactly five hits confirm
    // that these are the frame starts.
    ASSERT_EQ(starts.size(), 5);
    // The middle between the fourth and fifth starts lies inside the fourth frame, so frames 0 to
    // 2 stay complete.
    const QString cut = writeFile("cut.gif", bytes.left((starts[3] + starts[4]) / 2));

    GXImage image(CAtlString(cut), false);
    EXPECT_EQ(image.GetFrameCount(nullptr), 3u);
    EXPECT_EQ(firstPixel(image), kFrameColours[0]);
    EXPECT_EQ(image.SelectActiveFrame(nullptr, 2), S_OK);
    EXPECT_EQ(firstPixel(image), kFrameColours[2]);
}

TEST_F(GXImageTest, OnlyLowerOrUpperGifSuffixCountsFrames)
{
    const QString gif = makeGif("anim.gif");
    // The bytes are the same as in anim.gif, so only the spelling of the suffix can make the
    // difference: one frame and no delays, though the first frame still loads. The copy needs a
    // file system that tells upper from lower case.
    ASSERT_TRUE(QFile::copy(gif, path("anim.Gif")));
    GXImage image(CAtlString(path("anim.Gif")), false);
    EXPECT_EQ(image.GetFrameCount(nullptr), 1u);
    GXPropertyItem item;
    EXPECT_EQ(image.GetPropertyItem(GXPropertyTagFrameDelay, 24, &item), E_NOTIMPL);
    EXPECT_EQ(firstPixel(image), kFrameColours[0]);
}

TEST_F(GXImageTest, SinglePictureKeepsItsFrame)
{
    const QString png = savePng("one.png", numberedPicture());
    GXImage image(CAtlString(png), false);
    EXPECT_EQ(image.GetFrameCount(nullptr), 1u);
    // As with animations, the index equal to the count is accepted and changes nothing; the next
    // one up is refused.
    EXPECT_EQ(image.SelectActiveFrame(nullptr, 1), S_OK);
    EXPECT_EQ(layout(image.GetRawImage()->toImage()), "123|456");
    EXPECT_EQ(image.SelectActiveFrame(nullptr, 2), E_INVALIDARG);

    // Pictures of one frame keep no file open.
    const auto openFiles
        = [] { return QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(); };
    const int before = openFiles();
    {
        // The vector keeps all twenty images alive during the count, so one descriptor held by
        // each would show as 20 more.
        std::vector<std::unique_ptr<GXImage>> many;
        for (int i = 0; i < 20; ++i)
            many.emplace_back(new GXImage(CAtlString(png), false));
        EXPECT_EQ(openFiles(), before);
        EXPECT_EQ(many.back()->SelectActiveFrame(nullptr, 0), S_OK);
        EXPECT_EQ(layout(many.back()->GetRawImage()->toImage()), "123|456");
    }

    // Made from a pixmap: one frame and no file to select from.
    GXImage fromPixmap(QPixmap::fromImage(numberedPicture()));
    EXPECT_EQ(fromPixmap.GetFrameCount(nullptr), 1u);
    EXPECT_EQ(fromPixmap.SelectActiveFrame(nullptr, 0), S_OK);
    EXPECT_EQ(layout(fromPixmap.GetRawImage()->toImage()), "123|456");
}

TEST_F(GXImageTest, SavesGoByEncoderOrExtension)
{
    const QPixmap picture = QPixmap::fromImage(numberedPicture());
    // With a GXImage, the PNG and BMP encoders win over the extension, while the TIF encoder on a
    // .png name still writes PNG. A GXBitmap goes by the extension in any letter case. A name
    // without an extension fails for both, even with an encoder, and GIF can't be written. The
    // TIFF signature needs an explicit length because it contains a zero byte.
    struct Case {
        bool bitmap;
        const char* name;
        const GUID* encoder;
        HRESULT result;
        QByteArray signature; // empty: nothing written
    } cases[] = {
        { false, "a.png", &CLSID_ImageTIF, S_OK, "\x89PNG" },
        { false, "b.bmp", &CLSID_ImagePNG, S_OK, "\x89PNG" },
        { false, "c.png", &CLSID_ImageBMP, S_OK, "BM" },
        { false, "a.jpg", nullptr, S_OK, "\xFF\xD8\xFF" },
        { false, "a.tif", nullptr, S_OK, QByteArray("II*\0", 4) },
        { false, "a.gif", nullptr, E_FAIL, "" },
        { false, "b.png", &CLSID_ImageGIF, E_FAIL, "" },
        { false, "noextension", &CLSID_ImagePNG, E_FAIL, "" },
        { false, "a.unknown", nullptr, E_FAIL, "" },
        { true, "a.bmp", &CLSID_ImagePNG, S_OK, "BM" },
        { true, "a.tif", nullptr, S_OK, QByteArray("II*\0", 4) },
        { true, "b.PNG", &CLSID_ImageJPG, S_OK, "\x89PNG" },
        { true, "a.gif", &CLSID_ImageGIF, E_FAIL, "" },
        { true, "noextension", nullptr, E_FAIL, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.bitmap ? " (bitmap)" : ""));
        // The bitmap is used and deleted through its base class, which relies on Save and the
        // destructor being virtual.
        std::unique_ptr<GXImage> image(c.bitmap ? new GXBitmap(picture) : new GXImage(picture));
        EXPECT_EQ(image->Save(CAtlString(path(c.name)), c.encoder), c.result);
        // A failed save must not leave an empty file behind either.
        EXPECT_EQ(QFile::exists(path(c.name)), !c.signature.isEmpty());
        if (!c.signature.isEmpty()) {
            EXPECT_EQ(fileStart(path(c.name), c.signature.size()), c.signature);
        }
        // Removing each result lets the check after the loop catch leftovers under other names,
        // such as temporary files.
        QFile::remove(path(c.name));
    }
    EXPECT_TRUE(entries().isEmpty()) << entries().join(' ').toStdString();

    // The reduced save is a JPEG save: a bitmap still follows the extension.
    GXBitmap bitmap(picture);
    EXPECT_EQ(bitmap.ReduceResolutionAndSave(CAtlString(path("r.png")), 72), S_OK);
    EXPECT_EQ(fileStart(path("r.png"), 4), QByteArray("\x89PNG"));
    GXImage image(picture);
    EXPECT_EQ(image.ReduceResolutionAndSave(CAtlString(path("r.png")), 72), S_OK);
    EXPECT_EQ(fileStart(path("r.png"), 3), QByteArray("\xFF\xD8\xFF"));
}

TEST_F(GXImageTest, FailedSaveLeavesTheOldFile)
{
    const QString old = writeFile("keep.gif", "old bytes");
    GXImage image(QPixmap::fromImage(numberedPicture()));
    // GIF can't be written, so this save fails. The old bytes survive only if the target isn't
    // emptied before the save is known to work.
    EXPECT_EQ(image.Save(CAtlString(old), nullptr), E_FAIL);
    EXPECT_EQ(fileStart(old, 100), QByteArray("old bytes"));
    EXPECT_EQ(entries(), QStringList({ "keep.gif" }));

    // A missing folder, and a picture with nothing in it.
    EXPECT_EQ(image.Save(CAtlString(path("missing/a.png")), nullptr), E_FAIL);
    GXImage empty;
    EXPECT_EQ(empty.Save(CAtlString(path("empty.png")), nullptr), E_FAIL);
    GXBitmap noPicture(0, 0);
    EXPECT_EQ(noPicture.Save(CAtlString(path("empty.png")), nullptr), E_FAIL);
    EXPECT_EQ(entries(), QStringList({ "keep.gif" }));
}

TEST_F(GXImageTest, RotateFlipMovesEachCorner)
{
    // The index is the type number. For type 1 the left column, read from the bottom up, becomes
    // the first row: 4 and 1 give "41". Types 4 to 7 repeat the four rotations and then reverse
    // each row, so "41|52|63" turns into "14|25|36".
    const char* const expected[] = {
        "123|456", // none
        "41|52|63", // 90 degrees clockwise
        "654|321", // 180
        "36|25|14", // 270
        "321|654", // mirrored left to right
        "14|25|36", // 90, then mirrored
        "456|123", // 180, then mirrored: upside down
        "63|52|41", // 270, then mirrored
        "123|456", // not a type: unchanged
    };
    for (int type = 0; type <= 8; ++type) {
        SCOPED_TRACE(type);
        GXImage image(QPixmap::fromImage(numberedPicture()));
        EXPECT_EQ(image.RotateFlip(eGXRotateFlipType(type)), S_OK);
        EXPECT_EQ(layout(image.GetRawImage()->toImage()), expected[type]);

        GXBitmap bitmap(QPixmap::fromImage(numberedPicture()));
        EXPECT_EQ(bitmap.RotateFlip(eGXRotateFlipType(type)), S_OK);
        EXPECT_EQ(layout(bitmap.GetRawImage()->toImage()), expected[type]);
        // The position of the first bar is the length of a row: 3 for "123|456" but 2 for
        // "41|52|63". The reported width must follow a quarter turn too.
        EXPECT_EQ(bitmap.GetWidth(), std::string(expected[type]).find('|'));
    }
    GXImage image(QPixmap::fromImage(numberedPicture()));
    EXPECT_EQ(image.RotateFlip(eGXRotateFlipType(-1)), S_OK);
    EXPECT_EQ(layout(image.GetRawImage()->toImage()), "123|456");
}

TEST_F(GXImageTest, CloneAndFlipImage)
{
    GXImage image(QPixmap::fromImage(numberedPicture()));
    const boost::shared_ptr<GXImage> clone = image.Clone();
    ASSERT_TRUE(clone);
    // The clone has a pixmap of its own, so the two images don't hand out the same pointer.
    EXPECT_NE(clone->GetRawImage(), image.GetRawImage());
    EXPECT_EQ(clone->GetFrameCount(nullptr), 1u);
    EXPECT_EQ(layout(clone->GetRawImage()->toImage()), "123|456");

    const boost::shared_ptr<GXImage> flip = image.GetFlipImage();
    ASSERT_TRUE(flip);
    EXPECT_EQ(layout(flip->GetRawImage()->toImage()), "321|654");
    image.RotateFlip(GXRotate180FlipNone);
    // The mirrored copy is made once and kept: turning the image afterwards neither replaces nor
    // updates it. A copy made now would read "456|123".
    EXPECT_EQ(image.GetFlipImage(), flip);
    EXPECT_EQ(layout(flip->GetRawImage()->toImage()), "321|654");

    // A bitmap is not cloned, but still has a mirrored copy.
    GXBitmap bitmap(QPixmap::fromImage(numberedPicture()));
    EXPECT_FALSE(bitmap.Clone());
    const boost::shared_ptr<GXImage> bitmapFlip = bitmap.GetFlipImage();
    ASSERT_TRUE(bitmapFlip);
    EXPECT_EQ(layout(bitmapFlip->GetRawImage()->toImage()), "321|654");
    EXPECT_EQ(bitmap.GetFlipImage(), bitmapFlip);
}

TEST_F(GXImageTest, OwnedFileGoesWithTheImage)
{
    const QString owned = savePng("owned.png", numberedPicture());
    const QString kept = savePng("kept.png", numberedPicture());
    {
        boost::shared_ptr<GXImage> image(new GXImage(CAtlString(owned), true));
        boost::shared_ptr<GXImage> other = image;
        EXPECT_EQ(image->GetWidth(), 3u);
        // Dropping one pointer must not delete the file, since the other still holds the image.
        // The file goes when the last one leaves the scope.
        image.reset();
        EXPECT_TRUE(QFile::exists(owned));
        boost::shared_ptr<GXImage> fromFile = GXImage::FromFile(CAtlString(kept));
        EXPECT_EQ(fromFile->GetHeight(), 2u);
    }
    EXPECT_FALSE(QFile::exists(owned));
    EXPECT_TRUE(QFile::exists(kept));
}

TEST_F(GXImageTest, UnreadableFilesGiveEmptyPictures)
{
    QByteArray png;
    {
        const QString good = savePng("good.png", numberedPicture());
        png = fileStart(good, 1 << 20);
    }
    // Opening a pipe for reading normally blocks until someone writes to it, so a loader that
    // simply opened this path would hang the test.
    ASSERT_EQ(::mkfifo(path("pipe.png").toUtf8().constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(path("folder.png")));
    const QString files[] = {
        path("missing.png"),
        writeFile("truncated.png", png.left(png.size() / 2)),
        writeFile("garbage.gif", "GIF89a not really"),
        writeFile("empty.png", ""),
        path("pipe.png"),
        path("folder.png"),
        QString(),
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        GXImage image(CAtlString(file), false);
        EXPECT_EQ(image.GetWidth(), 0u);
        EXPECT_EQ(image.GetHeight(), 0u);
        EXPECT_EQ(image.GetFrameCount(nullptr), 0u);
        // With a frame count of 0, index 0 equals the count and is accepted, as it is for pictures
        // that loaded.
        EXPECT_EQ(image.SelectActiveFrame(nullptr, 0), S_OK);
        EXPECT_EQ(image.GetWidth(), 0u);
        EXPECT_EQ(GXImage::FromFile(CAtlString(file))->GetWidth(), 0u);

        GXBitmap bitmap(CAtlString(file), false);
        EXPECT_EQ(bitmap.GetWidth(), 0u);
        // The pointer itself is valid even after a failed load; it leads to a null pixmap. A
        // default GXImage, by contrast, returns a null pointer.
        EXPECT_EQ(bitmap.GetRawImage()->isNull(), true);
    }
}

TEST_F(GXImageTest, PicturesTooLargeToDecodeAreRefused)
{
    // A GIF of one pixel on a logical screen of the given size.
    const auto gif = [](int width, int height) {
        QByteArray bytes("GIF89a");
        // GIF stores sizes with the low byte first: 10000 is 0x2710 and becomes 0x10, 0x27. Two
        // bytes limit a side to 65535.
        bytes += char(width & 0xFF);
        bytes += char(width >> 8);
        bytes += char(height & 0xFF);
        bytes += char(height >> 8);
        // The lengths are passed explicitly because the strings contain zero bytes, which would
        // otherwise end them early.
        bytes += QByteArray("\x80\x00\x00"
                            "\x00\x00\x00"
                            "\xFF\xFF\xFF",
            9);
        bytes += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                            "\x02\x02\x44\x01\x00"
                            "\x3B",
            16);
        return bytes;
    };
    GXImage small(CAtlString(writeFile("small.gif", gif(4, 4))), false);
    // The width is that of the logical screen, 4, and not that of the single pixel drawn on it.
    EXPECT_EQ(small.GetWidth(), 4u);
    EXPECT_EQ(small.GetFrameCount(nullptr), 1u);

    // 10000 x 10000 pixels would take 400 MB.
    GXImage huge(CAtlString(writeFile("huge.gif", gif(10000, 10000))), false);
    EXPECT_EQ(huge.GetWidth(), 0u);
    EXPECT_EQ(huge.GetFrameCount(nullptr), 0u);
    GXBitmap hugeBitmap(CAtlString(path("huge.gif")), false);
    EXPECT_EQ(hugeBitmap.GetWidth(), 0u);
}

TEST_F(GXImageTest, NamesThatAreNotUtf8)
{
    const QByteArray folder = QFile::encodeName(path(""));
    // A lone 0xE4 byte is not valid UTF-8, so an ordinary conversion to QString would lose it. The
    // name must keep the byte through saving and loading.
    const CAtlString name = MakePathFromFileSystemString((folder + "bild-\xE4.png").constData());
    GXBitmap bitmap(QPixmap::fromImage(numberedPicture()));
    ASSERT_EQ(bitmap.Save(name, nullptr), S_OK);

    struct stat info;
    // stat takes the raw bytes without any Qt conversion, which proves that the name on disk is
    // exactly the one asked for.
    EXPECT_EQ(::stat((folder + "bild-\xE4.png").constData(), &info), 0);
    // This image owns the file and deletes it at the end of the test. It outlives the bitmap
    // declared below, which can therefore still read the file.
    GXImage image(name, true);
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(image.GetFrameCount(nullptr), 1u);
    GXBitmap again(name, false);
    EXPECT_EQ(again.GetHeight(), 2u);
}

TEST(GXBitmapTest, NewBitmapIsTransparentBlack)
{
    GXBitmap bitmap(10, 10);
    EXPECT_EQ(bitmap.GetWidth(), 10u);
    int nonZero = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Starting from a non-zero value exposes a GetPixel that reports success without
            // writing its output.
            Color color(0x12345678);
            EXPECT_EQ(bitmap.GetPixel(x, y, &color), S_OK);
            nonZero += color.GetValue() != 0;
        }
    }
    EXPECT_EQ(nonZero, 0);
    // The cast is unchecked and relies on the raw device of a bitmap being a QImage.
    EXPECT_EQ(static_cast<QImage*>(bitmap.GetRawDevice())->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(GXBitmap(4, 5, 8202).GetHeight(), 5u);
}

TEST(GXBitmapTest, PixelsAndLockedBits)
{
    GXBitmap bitmap(4, 3);
    // An opaque colour comes back exactly; with partial alpha, premultiplied storage could round
    // it.
    EXPECT_EQ(bitmap.SetPixel(1, 2, Color(0xFF102030)), S_OK);
    Color color;
    EXPECT_EQ(bitmap.GetPixel(1, 2, &color), S_OK);
    EXPECT_EQ(color.GetValue(), 0xFF102030u);

    // Outside the picture, and null outputs.
    EXPECT_EQ(bitmap.GetPixel(4, 0, &color), E_INVALIDARG);
    EXPECT_EQ(bitmap.GetPixel(0, -1, &color), E_INVALIDARG);
    EXPECT_EQ(bitmap.SetPixel(0, 3, Color()), E_INVALIDARG);
    EXPECT_EQ(bitmap.GetPixel(0, 0, nullptr), E_INVALIDARG);

    GXBitmapData data;
    const RectF whole(0, 0, 4, 3);
    const RectF part(0, 0, 2, 3);
    EXPECT_EQ(bitmap.LockBits(nullptr, 0, 0, &data), E_INVALIDARG);
    EXPECT_EQ(bitmap.LockBits(&whole, 0, 0, nullptr), E_INVALIDARG);
    // Only a rectangle covering the whole picture can be locked; 2 of the 4 columns is a valid
    // request but not supported.
    EXPECT_EQ(bitmap.LockBits(&part, 0, 0, &data), E_NOTIMPL);
    ASSERT_EQ(bitmap.LockBits(&whole, 0, 0, &data), S_OK);
    EXPECT_EQ(data.Width, 4u);
    EXPECT_EQ(data.Height, 3u);
    EXPECT_EQ(data.Stride, 16);
    // Stride counts bytes, 4 pixels of 4 bytes, and is divided by 4 to step in pixels: 16 / 4 + 3
    // = 7, which is column 3 of row 1. The write goes straight into memory and is read back below.
    static_cast<uint32_t*>(data.Scan0)[1 * data.Stride / 4 + 3] = 0xFF0000FF;
    EXPECT_EQ(bitmap.UnlockBits(&data), S_OK);
    EXPECT_EQ(bitmap.UnlockBits(nullptr), E_INVALIDARG);
    EXPECT_EQ(bitmap.GetPixel(3, 1, &color), S_OK);
    EXPECT_EQ(color.GetValue(), 0xFF0000FFu);
    EXPECT_EQ(bitmap.GetPixel(1, 2, &color), S_OK);
    EXPECT_EQ(color.GetValue(), 0xFF102030u);
}

TEST(GXBitmapTest, RawImageIsANewPixmapEachTime)
{
    GXBitmap bitmap(2, 2);
    bitmap.SetPixel(0, 0, Color(0xFFFF0000));
    QPixmap* first = bitmap.GetRawImage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->toImage().pixel(0, 0), 0xFFFF0000u);
    bitmap.SetPixel(0, 0, Color(0xFF00FF00));
    // A pixmap shows the pixels as they were at the call, so it must be fetched again after
    // drawing.
    QPixmap* second = bitmap.GetRawImage();
    EXPECT_EQ(second->toImage().pixel(0, 0), 0xFF00FF00u);

    const boost::shared_ptr<GXBitmap> copy = GXBitmap::FromPixmap(*second);
    EXPECT_EQ(copy->GetWidth(), 2u);
}

TEST(GXImageAnswersTest, FixedAnswersAndNullArguments)
{
    // The contents of this pixmap are undefined, which does no harm here because only its size is
    // read.
    GXImage image(QPixmap(5, 7));
    GXBitmap bitmap(5, 7);
    GXImage* const pictures[] = { &image, &bitmap };
    for (GXImage* picture : pictures) {
        RectF bounds;
        eGXUnit unit = GXUnitInch;
        EXPECT_EQ(picture->GetBounds(&bounds, &unit), S_OK);
        EXPECT_EQ(bounds, RectF(0, 0, 5, 7));
        // The unit pointer is required, but its value comes back just as it went in.
        EXPECT_EQ(unit, GXUnitInch);
        EXPECT_EQ(picture->GetBounds(nullptr, &unit), E_INVALIDARG);
        EXPECT_EQ(picture->GetBounds(&bounds, nullptr), E_INVALIDARG);
        EXPECT_EQ(picture->GetHorizontalResolution(), 0.0f);
        EXPECT_EQ(picture->GetPixelFormat(), 0);
        EXPECT_EQ(picture->GetPaletteSize(), 0);
        EXPECT_EQ(picture->GetRawFormat(nullptr), E_INVALIDARG);
        EXPECT_EQ(picture->GetPalette(nullptr, 0), E_INVALIDARG);
        EXPECT_EQ(picture->SaveAdd(boost::shared_ptr<GXImage>(), nullptr), E_INVALIDARG);
        // The cast picks the stream overload; a bare nullptr would not say which kind of target is
        // meant.
        EXPECT_EQ(picture->Save(static_cast<IStream*>(nullptr), nullptr, nullptr), E_NOTIMPL);
    }
    GUID format;
    GXColorPalette palette;
    // From here on the two classes differ: an image reports one frame dimension, while a bitmap
    // reports no dimensions or frames and fails where the image answers E_NOTIMPL.
    EXPECT_EQ(image.GetFrameDimensionsCount(), 1u);
    EXPECT_EQ(image.GetFrameDimensionsList(&format, 1), S_FALSE);
    EXPECT_EQ(image.GetRawFormat(&format), E_NOTIMPL);
    EXPECT_EQ(image.Save(static_cast<IStream*>(nullptr), nullptr), E_NOTIMPL);
    EXPECT_EQ(image.SaveAdd(nullptr), E_NOTIMPL);
    EXPECT_EQ(bitmap.GetFrameDimensionsCount(), 0u);
    EXPECT_EQ(bitmap.GetFrameCount(nullptr), 0u);
    EXPECT_EQ(bitmap.SelectActiveFrame(nullptr, 0), E_FAIL);
    EXPECT_EQ(bitmap.GetRawFormat(&format), E_FAIL);
    EXPECT_EQ(bitmap.SetPalette(&palette), E_FAIL);
    EXPECT_EQ(bitmap.SetPalette(nullptr), E_INVALIDARG);
    EXPECT_EQ(bitmap.Save(static_cast<IStream*>(nullptr), nullptr), E_INVALIDARG);

    // The encoder identifiers are thirteen zero bytes and three letters.
    const unsigned char* png = reinterpret_cast<const unsigned char*>(&CLSID_ImagePNG);
    // The letters have no terminating zero, so the length of 3 must be given.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(png) + 13, 3), "PHG");
    EXPECT_EQ(std::count(png, png + 13, 0), 13);
    EXPECT_NE(CLSID_ImageJPG, CLSID_ImageBMP);

    GXImage none;
    EXPECT_EQ(none.GetWidth(), 0u);
    EXPECT_EQ(none.GetFrameCount(nullptr), 0u);
    EXPECT_EQ(none.GetRawImage(), nullptr);

    QIcon icon(QPixmap(64, 64));
    GXBitmap fromIcon(&icon);
    // The icon offers 64 pixels but the bitmap is 32 wide, so the size is not taken from the
    // icon's own pixmap.
    EXPECT_EQ(fromIcon.GetWidth(), 32u);
    EXPECT_EQ(GXBitmap(static_cast<IStream*>(nullptr)).GetWidth(), 0u);
}
