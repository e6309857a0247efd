/*
 * Checks the image helper functions: choosing an encoder, saving, loading, converting, scaling,
 * masking by colour, and reading frames and delays. Most tests work on real files in a temporary
 * folder that the fixture makes for each test, and judge a written file by its first bytes rather
 * than its extension. Where only the choice of encoder matters, a spy image records it without
 * writing a file. Much of the rest fixes the failure results, which differ between functions: an
 * HRESULT, false, a null pointer, a zero count or a zero size.
 */
#include "OrvanDrawImageHelper.h"

#include "GXBitmap.h"
#include "GXImage.h"
#include "PathNameFunctions.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Three frames declaring 20, 150 and 0 ms, made by Pillow from Debian's own
// interpreter (a disposal method makes it write every frame's delay, 0 too).
const char kMakeGif[] = R"(
import sys
from PIL import Image
frames = [Image.new('RGB', (5, 4), c) for c in [(255, 0, 0), (0, 255, 0), (0, 0, 255)]]
frames[0].save(sys.argv[1], save_all=True, append_images=frames[1:], duration=[20, 150, 0], loop=0, disposal=1)
)";

// The leading bytes by which the tests tell a file's real format, whatever its name says.
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray kJpegSignature("\xff\xd8\xff", 3);
const QByteArray kBmpSignature("BM", 2);

bool sameGuid(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// A new QPixmap has undefined content until it is filled. Pixmaps also need a running
// QGuiApplication.
boost::shared_ptr<GXImage> pictureOf(int width, int height, QRgb colour = qRgb(10, 200, 30))
{
    QPixmap pixmap(width, height);
    pixmap.fill(QColor::fromRgba(colour));
    return boost::shared_ptr<GXImage>(new GXImage(pixmap));
}

// Remembers the encoder it was asked to save with.
class SavingSpy : public GXImage {
public:
    SavingSpy()
        : GXImage(QPixmap(2, 2))
    {
    }
    // Copies the encoder instead of keeping the pointer, which need not outlive the call. Whether
    // there was one is recorded separately, since a null pointer is a result the tests expect.
    HRESULT Save(const CAtlString&, const GUID* encoder) override
    {
        saved = true;
        hadEncoder = encoder != nullptr;
        if (encoder)
            lastEncoder = *encoder;
        return S_OK;
    }
    bool saved = false;
    bool hadEncoder = false;
    GUID lastEncoder = GUID_NULL;
};

class OrvanDrawImageHelperTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running without a folder to write to.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Returns an empty array if the file cannot be opened, so a missing file fails the signature
    // comparison.
    QByteArray fileStart(const QString& name, int count) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
    }

    // The QFile closes as the function returns, so the bytes are on disk before the caller opens
    // the name.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Names the format explicitly: the content is PNG whatever extension the name has.
    QString savePng(const QString& name, int width, int height) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(1, 2, 3));
        EXPECT_TRUE(image.save(path(name), "PNG"));
        return path(name);
    }

    QString makeGif(const QString& name) const
    {
        const QString target = path(name);
        // Waits for the interpreter to finish. With -c, the argument after the script becomes
        // sys.argv[1], the file to write; -I keeps the user's environment variables and own
        // packages out of the run.
        const int rc = QProcess::execute("/usr/bin/python3", { "-I", "-c", kMakeGif, target });
        EXPECT_EQ(rc, 0) << "python3-pil is needed to make the test GIF";
        return target;
    }

private:
    // Qt replaces the XXXXXX with random characters and removes the folder with its content when
    // the fixture is destroyed.
    QTemporaryDir m_dir { mosaiq::test::tempDir() + "/helper-XXXXXX" };
};

} // namespace

// The match is exact: other case, a trailing space or the common misspelling image/jpg finds
// nothing. Success returns 1 and failure -1, not 0.
TEST_F(OrvanDrawImageHelperTest, EncodersByExactMimeType)
{
    const struct {
        const wchar_t* mimeType;
        const GUID* encoder;
    } cases[] = {
        { L"image/jpeg", &CLSID_ImageJPG },
        { L"image/gif", &CLSID_ImageGIF },
        { L"image/bmp", &CLSID_ImageBMP },
        { L"image/tiff", &CLSID_ImageTIF },
        { L"image/png", &CLSID_ImagePNG },
        { L"IMAGE/PNG", nullptr },
        { L"image/jpg", nullptr },
        { L"image/png ", nullptr },
        { L"", nullptr },
        { nullptr, nullptr },
    };
    // On failure the output must keep this pattern, so callers cannot take a changed GUID as a
    // sign of success.
    const GUID untouched = { 0xABABABAB, 0xABAB, 0xABAB, { 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB } };
    for (const auto& c : cases) {
        GUID out = untouched;
        const int result = OrvanDrawImageHelper::GetEncoderClsid(c.mimeType, &out);
        EXPECT_EQ(result, c.encoder ? 1 : -1);
        EXPECT_TRUE(sameGuid(out, c.encoder ? *c.encoder : untouched));
    }
    GUID png;
    ASSERT_EQ(OrvanDrawImageHelper::GetEncoderClsid(L"image/png", &png), 1);
    EXPECT_EQ(png.Data4[5], 'P');
    EXPECT_EQ(png.Data4[6], 'H');
    EXPECT_EQ(png.Data4[7], 'G');
}

// A MIME type, if given, wins over the extension. Without one the extension is compared regardless
// of case, and PNG is the fallback for an unknown or absent one. In dir.jpg/x the dot belongs to
// the folder, so the file has no extension.
TEST_F(OrvanDrawImageHelperTest, SaveChoosesTheEncoderFromTheMimeTypeOrExtension)
{
    const struct {
        const wchar_t* path;
        const wchar_t* mimeType;
        const GUID* encoder;
    } cases[] = {
        { L"x.JPEG", nullptr, &CLSID_ImageJPG },
        { L"x.jpg", nullptr, &CLSID_ImageJPG },
        { L"x.Gif", nullptr, &CLSID_ImageGIF },
        { L"x.bmp", nullptr, &CLSID_ImageBMP },
        { L"x.TIF", nullptr, &CLSID_ImageTIF },
        { L"x.tiff", nullptr, &CLSID_ImageTIF },
        { L"x.webp", nullptr, &CLSID_ImagePNG },
        { L"dir.jpg/x", nullptr, &CLSID_ImagePNG },
        { L"x.png", L"image/gif", &CLSID_ImageGIF },
        // An unknown MIME type hands over no encoder at all.
        { L"x.png", L"image/webp", nullptr },
    };
    for (const auto& c : cases) {
        // The raw pointer is kept to read the spy's records; the shared pointer on the next line
        // owns it.
        SavingSpy* spy = new SavingSpy;
        const boost::shared_ptr<GXImage> image(spy);
        EXPECT_EQ(OrvanDrawImageHelper::OrvanDrawImageSave(image, CAtlString(c.path), c.mimeType), S_OK);
        ASSERT_TRUE(spy->saved);
        EXPECT_EQ(spy->hadEncoder, c.encoder != nullptr);
        if (c.encoder) {
            EXPECT_TRUE(sameGuid(spy->lastEncoder, *c.encoder));
        }
    }
    EXPECT_EQ(
        OrvanDrawImageHelper::OrvanDrawImageSave(boost::shared_ptr<GXImage>(), CAtlString(L"x.png"), nullptr),
        E_INVALIDARG);
    // A typed variable selects the stream overload, which reports E_NOTIMPL even for a valid image
    // and MIME type.
    IStream* stream = nullptr;
    EXPECT_EQ(OrvanDrawImageHelper::OrvanDrawImageSave(pictureOf(2, 2), stream, L"image/png"), E_NOTIMPL);
}

// Goes through the real Save, unlike the spy above, and looks at the bytes that reach the disk.
TEST_F(OrvanDrawImageHelperTest, SavedFilesHaveTheChosenFormat)
{
    const boost::shared_ptr<GXImage> image = pictureOf(8, 6);
    ASSERT_EQ(OrvanDrawImageHelper::OrvanDrawImageSave(image, CAtlString(path("x.JPEG"))), S_OK);
    EXPECT_EQ(fileStart("x.JPEG", 3), kJpegSignature);
    // Without an encoder the extension decides.
    ASSERT_EQ(
        OrvanDrawImageHelper::OrvanDrawImageSave(image, CAtlString(path("y.bmp")), L"image/webp"), S_OK);
    EXPECT_EQ(fileStart("y.bmp", 2), kBmpSignature);
    // Missing folders are not created; the save fails instead.
    EXPECT_EQ(OrvanDrawImageHelper::OrvanDrawImageSave(image, CAtlString(path("no/such/dir/z.png"))), E_FAIL);
}

TEST_F(OrvanDrawImageHelperTest, LoadingByName)
{
    const boost::shared_ptr<GXImage> before = pictureOf(1, 1);
    boost::shared_ptr<GXImage> out = before;
    EXPECT_EQ(
        OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(out, COrvanFilePath(path("missing.png"))), E_FAIL);
    // A failed load leaves the caller's pointer on the image it held before.
    EXPECT_EQ(out, before);

    ASSERT_EQ(
        OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(out, COrvanFilePath(savePng("a.png", 7, 3))), S_OK);
    EXPECT_EQ(out->GetWidth(), 7u);
    EXPECT_EQ(out->GetHeight(), 3u);

    // Unreadable content still loads, as a picture of no size.
    writeFile("junk.png", "not a picture at all");
    // Success therefore means only that the file was there. A caller that needs a usable picture
    // must also check its size.
    ASSERT_EQ(OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(out, COrvanFilePath(path("junk.png"))), S_OK);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetWidth(), 0u);
}

// The output is PNG even if the target is called .jpg, and the source is recognised by its
// content, not its name.
TEST_F(OrvanDrawImageHelperTest, ConvertingToPng)
{
    const COrvanFilePath source(savePng("source.png", 4, 4));
    QFile::rename(source.GetFilePathString(), path("source.jpg")); // the extension lies
    const COrvanFilePath lying(CAtlString(path("source.jpg")));
    EXPECT_TRUE(
        OrvanDrawImageHelper::CreatePNGFromImageFile(lying, COrvanFilePath(CAtlString(path("out.jpg")))));
    EXPECT_EQ(fileStart("out.jpg", 8), kPngSignature);

    EXPECT_FALSE(OrvanDrawImageHelper::CreatePNGFromImageFile(
        COrvanFilePath(CAtlString(path("missing.png"))), COrvanFilePath(CAtlString(path("out2.png")))));
    EXPECT_FALSE(OrvanDrawImageHelper::CreatePNGFromImageFile(lying, COrvanFilePath()));
    // An attempt that cannot write still counts.
    EXPECT_TRUE(OrvanDrawImageHelper::CreatePNGFromImageFile(
        lying, COrvanFilePath(CAtlString(path("no/dir/x.png")))));
    EXPECT_FALSE(QFile::exists(path("no/dir/x.png")));
}

TEST_F(OrvanDrawImageHelperTest, FramesAndDelaysOfAnAnimation)
{
    const boost::shared_ptr<GXImage> gif = GXImage::FromFile(CAtlString(makeGif("anim.gif")));
    GUID dimension;
    EXPECT_EQ(OrvanDrawImageHelper::GetNumberOfFrames(gif, &dimension), 3u);

    CAtlArray<long> delays;
    // A stale entry: the count of 3 below shows that the array is replaced and not appended to.
    delays.Add(-1);
    ASSERT_EQ(OrvanDrawImageHelper::GetFrameDelays(gif, delays), S_OK);
    ASSERT_EQ(delays.GetCount(), 3u);
    // The declared 20 ms and 0 ms both come back as 100, while 150 is kept.
    EXPECT_EQ(delays[0], 100);
    EXPECT_EQ(delays[1], 150);
    EXPECT_EQ(delays[2], 100);
}

TEST_F(OrvanDrawImageHelperTest, StillPicturesHaveOneFrameAndNoDelays)
{
    // Distinct from GUID_NULL, so the test can tell a dimension that was set to null from one that
    // was not touched.
    const GUID marked = { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
    const boost::shared_ptr<GXImage> still = GXImage::FromFile(CAtlString(savePng("still.png", 3, 3)));
    const boost::shared_ptr<GXImage> bitmap(new GXBitmap(3, 3));
    // One picture comes from a file and one was made in memory; both must behave alike.
    for (const boost::shared_ptr<GXImage>& image : { still, bitmap }) {
        GUID dimension = marked;
        EXPECT_EQ(OrvanDrawImageHelper::GetNumberOfFrames(image, &dimension), 1u);
        EXPECT_TRUE(sameGuid(dimension, GUID_NULL));
        // The dimension pointer is required: without it the count is 0 even for a valid image.
        EXPECT_EQ(OrvanDrawImageHelper::GetNumberOfFrames(image, nullptr), 0u);

        CAtlArray<long> delays;
        delays.Add(5);
        EXPECT_EQ(OrvanDrawImageHelper::GetFrameDelays(image, delays), E_FAIL);
        // The old entry is gone although the call failed, so a caller cannot go on with delays
        // from an earlier image.
        EXPECT_EQ(delays.GetCount(), 0u);
    }
    GUID dimension = marked;
    EXPECT_EQ(OrvanDrawImageHelper::GetNumberOfFrames(boost::shared_ptr<GXImage>(), &dimension), 0u);
    // With no image the dimension is left alone, unlike for a still picture, where it becomes
    // GUID_NULL.
    EXPECT_TRUE(sameGuid(dimension, marked));
    CAtlArray<long> delays;
    EXPECT_EQ(OrvanDrawImageHelper::GetFrameDelays(boost::shared_ptr<GXImage>(), delays), E_FAIL);
}

// Failure has no separate signal: a missing file and the unreadable metafile both give 0 x 0.
TEST_F(OrvanDrawImageHelperTest, FileSizeInPixels)
{
    const CSize size = OrvanDrawImageHelper::GetImageFileSize(COrvanFilePath(savePng("s.png", 30, 20)));
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 20);
    const CSize missing
        = OrvanDrawImageHelper::GetImageFileSize(COrvanFilePath(CAtlString(path("none.png"))));
    EXPECT_EQ(missing.cx, 0);
    EXPECT_EQ(missing.cy, 0);
    writeFile("drawing.WMF", "\xd7\xcd\xc6\x9a not really");
    const CSize metafile
        = OrvanDrawImageHelper::GetImageFileSize(COrvanFilePath(CAtlString(path("drawing.WMF"))));
    EXPECT_EQ(metafile.cx, 0);
    EXPECT_EQ(metafile.cy, 0);
}

// The longer side takes its maximum and the other follows the ratio: 400 x 200 within 100 x 100
// gives 100 x 50. If the other side then exceeds its own maximum, both maxima are used and the
// ratio is lost: 400 x 100 within 100 x 20 would need a height of 25, so it becomes 100 x 20. For
// 1000 x 1 the height of 0.1 is raised to 1.
TEST_F(OrvanDrawImageHelperTest, ShrinkToFileKeepsTheRatioOrStretchesToBothMaxima)
{
    const struct {
        int width, height, maxWidth, maxHeight, expectedWidth, expectedHeight;
    } cases[] = {
        { 400, 200, 100, 100, 100, 50 }, { 200, 400, 100, 100, 50, 100 },
        { 400, 100, 100, 20, 100, 20 }, // 25 exceeds 20: stretched
        { 100, 400, 20, 100, 20, 100 }, { 50, 50, 100, 100, 100, 100 }, // enlarged
        { 1000, 1, 100, 100, 100, 1 }, { 400, 200, 0, 0, 1, 1 }, // never below one pixel
    };
    for (const auto& c : cases) {
        // Both sizes go into the name, so each case reads back its own file and not one left by an
        // earlier case.
        const QString name
            = QString("shrunk-%1x%2-%3x%4.png").arg(c.width).arg(c.height).arg(c.maxWidth).arg(c.maxHeight);
        const bool written = OrvanDrawImageHelper::ShrinkToFile(
            pictureOf(c.width, c.height), COrvanFilePath(CAtlString(path(name))), c.maxWidth, c.maxHeight);
        ASSERT_TRUE(written) << name.toStdString();
        EXPECT_EQ(fileStart(name, 8), kPngSignature);
        const QImage result(path(name));
        EXPECT_EQ(result.size(), QSize(c.expectedWidth, c.expectedHeight)) << name.toStdString();
    }

    // The target's extension chooses the format here too, regardless of case.
    EXPECT_TRUE(OrvanDrawImageHelper::ShrinkToFile(
        pictureOf(40, 40), COrvanFilePath(CAtlString(path("s.JPEG"))), 10, 10));
    EXPECT_EQ(fileStart("s.JPEG", 3), kJpegSignature);
    // An image without pixels, a null image and a folder that does not exist all return false.
    EXPECT_FALSE(OrvanDrawImageHelper::ShrinkToFile(
        boost::shared_ptr<GXImage>(new GXImage()), COrvanFilePath(CAtlString(path("e.png"))), 10, 10));
    EXPECT_FALSE(OrvanDrawImageHelper::ShrinkToFile(
        boost::shared_ptr<GXImage>(), COrvanFilePath(CAtlString(path("e.png"))), 10, 10));
    EXPECT_FALSE(OrvanDrawImageHelper::ShrinkToFile(
        pictureOf(40, 40), COrvanFilePath(CAtlString(path("no/dir/e.png"))), 10, 10));
}

TEST_F(OrvanDrawImageHelperTest, ScaleImage)
{
    // A zero side, a null image or an image without pixels yields a null pointer, so the result
    // has to be tested before use.
    EXPECT_FALSE(OrvanDrawImageHelper::ScaleImage(0, 10, pictureOf(4, 4)));
    EXPECT_FALSE(OrvanDrawImageHelper::ScaleImage(10, 0, pictureOf(4, 4)));
    EXPECT_FALSE(OrvanDrawImageHelper::ScaleImage(10, 10, boost::shared_ptr<GXImage>()));
    EXPECT_FALSE(OrvanDrawImageHelper::ScaleImage(10, 10, boost::shared_ptr<GXImage>(new GXImage())));

    // Left half red, right half blue: unsmoothed, the halves stay pure.
    QImage halves(4, 2, QImage::Format_RGB32);
    halves.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 2; ++y) {
        halves.setPixel(2, y, qRgb(0, 0, 255));
        halves.setPixel(3, y, qRgb(0, 0, 255));
    }
    const boost::shared_ptr<GXBitmap> scaled = OrvanDrawImageHelper::ScaleImage(
        8, 3, boost::shared_ptr<GXImage>(new GXImage(QPixmap::fromImage(halves))));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->GetWidth(), 8u);
    EXPECT_EQ(scaled->GetHeight(), 3u);
    // Doubling the width sends source columns 0 and 1 to 0 to 3, and columns 2 and 3 to 4 to 7.
    // Smoothing would mix red and blue around x = 3 and 4.
    for (int x = 0; x < 8; ++x) {
        Color pixel;
        ASSERT_EQ(scaled->GetPixel(x, 1, &pixel), S_OK);
        EXPECT_EQ(pixel.GetValue(), x < 4 ? 0xFFFF0000u : 0xFF0000FFu) << x;
    }
}

TEST_F(OrvanDrawImageHelperTest, ColourMaskKeepsOnlyTheKey)
{
    GXBitmap bitmap(4, 1);
    bitmap.SetPixel(0, 0, Color(0xFFFF0000u));
    bitmap.SetPixel(1, 0, Color(0xFFFE0000u));
    bitmap.SetPixel(2, 0, Color(0xFF0000FFu));
    // Pixel 3 stays transparent black.
    OrvanDrawImageHelper::SetColorTransparency(&bitmap, Color(0xFFFF0000u), Color(0u));
    const uint32_t expected[] = { 0xFFFF0000u, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu };
    for (int x = 0; x < 4; ++x) {
        Color pixel;
        ASSERT_EQ(bitmap.GetPixel(x, 0, &pixel), S_OK);
        EXPECT_EQ(pixel.GetValue(), expected[x]) << x;
    }

    // A tolerance per channel; the key's alpha is not used.
    GXBitmap near(2, 1);
    near.SetPixel(0, 0, Color(0xFFFE0101u));
    near.SetPixel(1, 0, Color(0xFFFD0000u));
    // With a tolerance of 1 per channel, FE0101 is within reach of FF0000, but FD0000 is 2 away in
    // red. The match is not kept as it was: it is rewritten as the opaque key, 0xFFFF0000.
    OrvanDrawImageHelper::SetColorTransparency(&near, Color(0x00FF0000u), Color(0x00010101u));
    Color pixel;
    near.GetPixel(0, 0, &pixel);
    EXPECT_EQ(pixel.GetValue(), 0xFFFF0000u);
    near.GetPixel(1, 0, &pixel);
    EXPECT_EQ(pixel.GetValue(), 0x00FFFFFFu);

    // A null bitmap and one without pixels have nothing to compare; the calls only have to return.
    OrvanDrawImageHelper::SetColorTransparency(nullptr, Color(0xFFFF0000u), Color(0u));
    GXBitmap empty(0, 0);
    OrvanDrawImageHelper::SetColorTransparency(&empty, Color(0xFFFF0000u), Color(0u));
}

TEST_F(OrvanDrawImageHelperTest, NamesThatAreNotUtf8)
{
    // The byte E4 followed by a dot is not valid UTF-8. It is appended to the encoded bytes
    // because a QString could not carry it through Qt's file name encoding.
    const QByteArray onDisk = QFile::encodeName(path("")) + "bild-\xE4.JPG";
    const CAtlString name = MakePathFromFileSystemString(onDisk.constData());
    ASSERT_EQ(OrvanDrawImageHelper::OrvanDrawImageSave(pictureOf(9, 7), name), S_OK);
    struct stat info;
    // Asks the system with the original bytes, so a file saved under a re-encoded name would not
    // be found.
    EXPECT_EQ(::stat(onDisk.constData(), &info), 0);

    boost::shared_ptr<GXImage> loaded;
    ASSERT_EQ(OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(loaded, COrvanFilePath(name)), S_OK);
    EXPECT_EQ(loaded->GetWidth(), 9u);
    const CSize size = OrvanDrawImageHelper::GetImageFileSize(COrvanFilePath(name));
    EXPECT_EQ(size.cx, 9);
    EXPECT_EQ(size.cy, 7);
    const CAtlString png
        = MakePathFromFileSystemString((QFile::encodeName(path("")) + "bild-\xE4.png").constData());
    // Loading, measuring and shrinking each have to keep the odd byte as well; 9 x 7 within 3 x 3
    // comes out 3 wide.
    EXPECT_TRUE(OrvanDrawImageHelper::ShrinkToFile(loaded, COrvanFilePath(png), 3, 3));
    EXPECT_EQ(OrvanDrawImageHelper::GetImageFileSize(COrvanFilePath(png)).cx, 3);
    // Qt's file names cannot name them: the temporary folder's clean-up
    // would leave them, and the folder, behind.
    EXPECT_EQ(::unlink(onDisk.constData()), 0);
    EXPECT_EQ(::unlink((QFile::encodeName(path("")) + "bild-\xE4.png").constData()), 0);
}

TEST_F(OrvanDrawImageHelperTest, FramesWithoutReadableDelaysGiveNoDelays)
{
    // Claims frames but cannot hand over their delays.
    class NoDelays : public GXImage {
    public:
        NoDelays()
            : GXImage(QPixmap(2, 2))
        {
        }
        // More than one frame makes it look like an animation, so GetFrameDelays cannot give up on
        // the frame count as it may for a still picture.
        UINT GetFrameCount(const GUID*) override { return 3; }
        HRESULT GetPropertyItem(unsigned int, unsigned int, GXPropertyItem*) override { return E_NOTIMPL; }
    };
    CAtlArray<long> delays;
    delays.Add(7);
    EXPECT_EQ(OrvanDrawImageHelper::GetFrameDelays(boost::shared_ptr<GXImage>(new NoDelays), delays), E_FAIL);
    // The entry added above must be gone: this failure also leaves the array empty.
    EXPECT_EQ(delays.GetCount(), 0u);
}
