/*
 * Draws, loads, saves and queries raster image annotations and checks the pixels, result codes,
 * files and private members that come of it. A test puts picture files into a working set under
 * tokens, builds a probe over that set, feeds it one XML element and then draws it on a canvas or
 * writes it back as text. Drawing leaves reduced copies in the probe, one slot per animation frame
 * and a second reduction for the device, and the scaling tests compare these with reference
 * drawings made directly by Qt. Animation starts when a redraw receiver is registered on a loaded
 * probe, so loading comes before registering. The working set has to outlive the probes that were
 * given it.
 */
#include "CoAnnotationRasterImage.h"

#include "AnnotationFactory.h"
#include "Base64.h"
#include "CBoolProp.h"
#include "CFileManipulator.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "GXImage.h"
#include "GXImageDrawing.h"
#include "GXTestCanvas.h"
#include "IAnnotationDownloadProgress.h"
#include "IORVANXMLWriter.h"
#include "MediaTestObjects.h"
#include "RegisterMediaAnnotations.h"
#include "TestEnvironment.h"
#include "TestWorkingSet.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <memory>

#include <sched.h>

namespace {

using mosaiq::test::TestWorkingSet;

// The members the tests look at.
class RasterImageProbe : public CoAnnotationRasterImage {
public:
    using CoAnnotationRasterImage::CoAnnotationRasterImage;
    using CoAnnotationRasterImage::m_CurrentFrame;
    using CoAnnotationRasterImage::m_DeviceCopies;
    using CoAnnotationRasterImage::m_FileToken;
    using CoAnnotationRasterImage::m_FrameDelays;
    using CoAnnotationRasterImage::m_ImageType;
    using CoAnnotationRasterImage::m_InternalFile;
    using CoAnnotationRasterImage::m_pTimer;
    using CoAnnotationRasterImage::m_ScaledImages;
};

// GoingOutOfScope has to come first, while the reference is still held, because Release may
// destroy the object.
struct ProbeDeleter {
    void operator()(RasterImageProbe* probe) const
    {
        probe->GoingOutOfScope();
        probe->Release();
    }
};
typedef std::unique_ptr<RasterImageProbe, ProbeDeleter> ProbePtr;

// A null working set is accepted, and several tests pass one to see what the object does without
// it. No AddRef is made here: the one Release in the deleter balances the creation.
ProbePtr MakeProbe(ITempFileManager* workingSet)
{
    return ProbePtr(new RasterImageProbe(workingSet));
}

// The parsed document is gone when this returns, so the object has to take what it needs from the
// element during the call. Text without a root element gives E_FAIL, the same code as a load that
// fails.
HRESULT LoadFromText(IAnnotation4Base* object, const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    return document.RootElement() ? object->LoadFromXML(document.RootElement()) : E_FAIL;
}

// The text is returned even when saving fails, so a test can look at what was written up to then;
// the code of the save goes to result if the caller asks for it.
std::string SaveToText(IAnnotation4Base* object, XSAVE flavour, HRESULT* result = nullptr)
{
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p);
    const HRESULT hr = object->SaveToXML(flavour, writer, -1);
    if (result)
        *result = hr;
    return writer->get_output().GetString();
}

// The value names no media type, so a reader learns the kind of picture from the bytes alone.
std::string Base64Of(const QByteArray& bytes)
{
    return "data:;base64," + bytes.toBase64().toStdString();
}

// A value without the prefix gives an empty array, which then fails the caller's check of the
// first bytes instead of being decoded as something else.
QByteArray DecodeDataValue(const QString& value)
{
    const QString prefix = QStringLiteral("data:;base64,");
    return value.startsWith(prefix) ? QByteArray::fromBase64(value.mid(prefix.size()).toLatin1())
                                    : QByteArray();
}

// A file the program itself put in its private temporary folder.
COrvanFilePath PrivateFile(const QByteArray& bytes, const wchar_t* extension = L".png")
{
    // Nothing here removes the file again: the test that asks for it deletes it when done.
    const COrvanFilePath path = COrvanFilePath::CreateTempFileName(CAtlString(extension), CAtlString());
    EXPECT_FALSE(path.IsEmptyPath());
    EXPECT_TRUE(MediaTestPictures::Write(path, bytes));
    return path;
}

std::string Utf8(const COrvanFilePath& path)
{
    return path.GetFilePathStringA_UTF8().GetString();
}

// Subfolders are not entered. The tests take the count before and after a step and compare the
// two, so files already there do not matter.
int FilesIn(const COrvanDirectoryPath& folder)
{
    return QDir(QString::fromStdWString(folder.GetDirectoryPathString().GetString()))
        .entryList(QDir::Files)
        .size();
}

// The rectangle runs from 10 to 50 across and from 20 to 50 down. Its middle is (30, 35), the
// pixel the drawing tests sample.
const std::string kPlace = "x=\"10\" y=\"20\" width=\"40\" height=\"30\"";

} // namespace

TEST(CoAnnotationRasterImagePreScaleTest, CopiesByRatioAndSize)
{
    TestWorkingSet workingSet;
    ASSERT_TRUE(workingSet.AddFile(L"big.png", MediaTestPictures::Png(2000, 1000, Qt::blue)));
    ASSERT_TRUE(workingSet.AddFile(L"limit.png", MediaTestPictures::Png(1500, 1000, Qt::blue)));
    // The 2000 wide picture is 3.3 times as wide as 600 and gets a copy at twice the destination,
    // 1200 x 600. At 1000 and 1300, ratios of 2 and about 1.5, the copy has the destination's own
    // size, and at 1500, about 1.3, none is made. The 1500 x 1000 picture gets no copy even at 100
    // x 100, so the picture's own size counts too. A destination with an empty or an enormous side
    // also falls back to the picture.
    const struct {
        const wchar_t* token;
        RectF destination;
        int width; // 0: the picture itself
        int height;
    } cases[] = {
        { L"big.png", RectF(0, 0, 1000, 500), 1000, 500 },
        { L"big.png", RectF(0, 0, 1300, 650), 1300, 650 },
        { L"big.png", RectF(0, 0, 600, 300), 1200, 600 },
        { L"big.png", RectF(0, 0, 1500, 800), 0, 0 },
        { L"limit.png", RectF(0, 0, 100, 100), 0, 0 },
        { L"big.png", RectF(0, 0, 0, 500), 0, 0 },
        { L"big.png", RectF(0, 0, 2, 1e7f), 0, 0 },
    };
    for (const auto& c : cases) {
        ProbePtr image = MakeProbe(&workingSet);
        const boost::shared_ptr<GXImage> source = workingSet.GetImage(c.token);
        ASSERT_TRUE(source);
        const boost::shared_ptr<GXImage> drawn = image->GetPreScaledImage(source, c.destination);
        // Getting the same pointer back, not just equal pixels, is what shows that no copy was
        // made.
        if (c.width == 0) {
            EXPECT_EQ(drawn, source) << c.destination.Width;
        } else {
            EXPECT_NE(drawn, source) << c.destination.Width;
            EXPECT_EQ(int(drawn->GetWidth()), c.width);
            EXPECT_EQ(int(drawn->GetHeight()), c.height);
        }
    }
}

TEST(CoAnnotationRasterImagePreScaleTest, MovingMakesANewCopyStayingReusesIt)
{
    TestWorkingSet workingSet;
    ASSERT_TRUE(workingSet.AddFile(L"imagesbig.png", MediaTestPictures::Png(2000, 1000, Qt::blue)));
    ProbePtr image = MakeProbe(&workingSet);
    ASSERT_EQ(S_OK,
        LoadFromText(image.get(),
            "<image x=\"0\" y=\"0\" width=\"500\" height=\"250\" xlink:href=\"imagesbig.png\"/>"));
    mosaiq::test::GXTestCanvas canvas(600, 400);
    ASSERT_EQ(S_OK, image->DrawAnnotation(canvas.gc, RectF(0, 0, 600, 400), false, 1.0f));
    ASSERT_EQ(image->m_ScaledImages.size(), 1u);
    // Holding this reference keeps the first copy alive, so a later copy cannot be created at the
    // same address and be mistaken for it.
    const boost::shared_ptr<GXImage> first = image->m_ScaledImages[0];
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetWidth(), 1000u);
    image->DrawAnnotation(canvas.gc, RectF(0, 0, 600, 400), false, 1.0f);
    EXPECT_EQ(image->m_ScaledImages[0], first);
    // Half a unit to the right leaves the size of the copy at 1000 x 500, yet the copy is
    // replaced: a kept copy belongs to a place as well as to a size.
    image->OffsetBoundingRect(0.5f, 0);
    image->DrawAnnotation(canvas.gc, RectF(0, 0, 600, 400), false, 1.0f);
    EXPECT_NE(image->m_ScaledImages[0], first);
    const QImage picture = canvas.finish();
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 250, 125), qRgb(0, 0, 255));
}

namespace {

// Stripes 40 pixels wide over a gradient: a drawing a pixel off, or
// scaled a little wrong, differs from the right one in many pixels.
QByteArray StripedPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // The cast is valid because Format_RGB32 stores one 32-bit QRgb per pixel.
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Odd stripes are red with green growing down the rows, even ones blue with green growing
        // along them, so a shift in either direction changes colours inside the stripes as well as
        // at their edges.
        for (int x = 0; x < width; ++x)
            line[x] = (x / 40) % 2 ? qRgb(255, (y * 255) / height, 0) : qRgb(0, (x * 255) / width, 255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The mean difference of the channels of two pictures of one size, out of
// 255.
double MeanDifference(const QImage& a, const QImage& b)
{
    // Alpha is left out of the sum. A result of 1.0 is what one pixel in 255 gives when it is
    // wholly inverted, a difference of 765 over its three channels, and all others match.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// A white canvas of 700 x 500 units, ratio pixels to the unit.
struct DensityCanvas {
    explicit DensityCanvas(qreal ratio)
        : image(int(700 * ratio), int(500 * ratio), QImage::Format_ARGB32_Premultiplied)
    {
        // The ratio has to be set before the painter is opened on the image, since the painter
        // takes its scaling from it then. At ratio 2 the image has 1400 x 1000 pixels while
        // drawing still uses 700 x 500 units.
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        painter.reset(new QPainter(&image));
        gc.reset(new GXGraphicsContext(painter));
    }
    QImage finish()
    {
        // The context goes before the painter it draws with, and the painter has to end before the
        // image is handed out, so that all drawing is in the pixels. Nothing can be drawn on the
        // canvas afterwards.
        gc.reset();
        painter.reset();
        return image;
    }
    // Declared before the painter so that it is destroyed after it: a paint device must outlive
    // the painter open on it.
    QImage image;
    boost::shared_ptr<QPainter> painter;
    boost::shared_ptr<GXGraphicsContext> gc;
};

} // namespace

// Under a transform that only scales and moves, the pre-scaled copy is
// painted from its reduction to the device pixels it covers, made once:
// the picture is the one the copy drawn through the transform gives (to
// the filtering at stripe edges), clipped the same. A turned page, a device
// as large as the copy and a high-density screen draw the copy itself.
TEST(CoAnnotationRasterImagePreScaleTest, DeviceCopyPaintsWhatTheCopyWould)
{
    TestWorkingSet workingSet;
    ASSERT_TRUE(workingSet.AddFile(L"imagesstripes.png", StripedPng(2000, 1000)));
    // The picture is placed at 500 x 250 and its copy has 1000 x 500 pixels. Scale 0.5 covers 250
    // x 125 device pixels and 0.37 covers 185 x 92.5, of which 92 whole rows are kept. Scale 2
    // covers 1000 x 500, as many as the copy has, so no further reduction is made.
    const struct {
        float scale;
        float dx, dy;
        float degrees;
        bool clip;
        qreal ratio;
        int deviceWidth; // 0: no device copy
        int deviceHeight;
    } cases[] = {
        { 1, 0, 0, 0, false, 1, 500, 250 },
        { 0.5f, 13.3f, 7.6f, 0, true, 1, 250, 125 },
        { 0.37f, 0.5f, 0.25f, 0, false, 1, 185, 92 },
        { 2, -300, -100, 0, false, 1, 0, 0 },
        { 1, 200, 0, 30, false, 1, 0, 0 },
        { 0.5f, 0, 0, 0, false, 2, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "scale " << c.scale << ", " << c.degrees << " degrees, ratio " << c.ratio);
        // A new object for each case, so that no copy kept for an earlier transform can be found.
        ProbePtr image = MakeProbe(&workingSet);
        ASSERT_EQ(S_OK,
            LoadFromText(image.get(),
                "<image x=\"10\" y=\"20\" width=\"500\" height=\"250\" xlink:href=\"imagesstripes.png\"/>"));
        // Both canvases get the same transform and clip from here, which leaves the way the
        // picture is painted as the one difference between them.
        const auto prepare = [&c](DensityCanvas& canvas) {
            canvas.gc->TranslateTransform(c.dx, c.dy);
            canvas.gc->ScaleTransform(c.scale, c.scale);
            canvas.gc->RotateTransform(c.degrees);
            if (c.clip)
                canvas.gc->SetClip(RectF(100, 50, 300, 200));
        };
        DensityCanvas drawn(c.ratio);
        prepare(drawn);
        ASSERT_EQ(S_OK, image->DrawAnnotation(drawn.gc, RectF(0, 0, 2000, 2000), false, 1.0f));
        ASSERT_EQ(image->m_ScaledImages.size(), 1u);
        const boost::shared_ptr<GXImage> copy = image->m_ScaledImages[0];
        ASSERT_TRUE(copy);
        ASSERT_EQ(copy->GetWidth(), 1000u);
        // An object that has made no reduction may have an empty list, so the first entry can be
        // read just when there is one.
        const boost::shared_ptr<GXImage> device
            = image->m_DeviceCopies.empty() ? nullptr : image->m_DeviceCopies[0].copy;
        if (c.deviceWidth == 0) {
            EXPECT_FALSE(device);
        } else {
            ASSERT_TRUE(device);
            EXPECT_EQ(int(device->GetWidth()), c.deviceWidth);
            EXPECT_EQ(int(device->GetHeight()), c.deviceHeight);
            // The second drawing goes onto the same canvas and has to find the reduction made by
            // the first. The picture is opaque, so the result can still be compared with a
            // reference drawn once.
            ASSERT_EQ(S_OK, image->DrawAnnotation(drawn.gc, RectF(0, 0, 2000, 2000), false, 1.0f));
            EXPECT_EQ(image->m_DeviceCopies[0].copy, device);
        }

        DensityCanvas reference(c.ratio);
        prepare(reference);
        // The reference sends the copy itself through the transform, at the same place as in the
        // XML, so the comparison measures what the extra reduction changes and not the loss from
        // the first one.
        ASSERT_EQ(S_OK, reference.gc->DrawImage(copy, RectF(10, 20, 500, 250)));
        EXPECT_LT(MeanDifference(drawn.finish(), reference.finish()), 1.0);
    }
}

namespace {

// Stripes over a gradient, opaque or with an alpha that changes along the
// rows, as the pixmap a working set would hand out.
boost::shared_ptr<GXImage> BandedPicture(int width, int height, bool alpha)
{
    // The format without alpha is used for opaque pictures so that the code under test sees a
    // picture that has no alpha channel, not one whose alpha happens to be 255.
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Alpha runs from 40 in the first row to 254 in the last, for example 40 + (999 * 215)
            // / 1000 at a height of 1000, so no row is fully transparent or fully opaque.
            const int a = alpha ? 40 + (y * 215) / height : 255;
            // Cells of 7 by 5 pixels alternate like a chessboard. This puts hard edges in both
            // directions and near any row where one band ends and the next begins.
            line[x] = (x / 7 + y / 5) % 2 ? qRgba(255, (y * 255) / height, 0, a)
                                          : qRgba(0, (x * 255) / width, 255, a);
        }
    }
    return boost::shared_ptr<GXImage>(new GXImage(QPixmap::fromImage(image)));
}

// Confines the calling thread to its first processor while it lives.
class OneProcessor {
public:
    OneProcessor()
    {
        // The mask the thread came with is kept for the destructor. The 0 passed to the calls
        // below means the calling thread.
        CPU_ZERO(&m_saved);
        sched_getaffinity(0, sizeof m_saved, &m_saved);
        cpu_set_t one;
        CPU_ZERO(&one);
        // The search starts from the saved mask because processor 0 may not be one this process is
        // allowed to use, and confining the thread to a forbidden processor fails.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        // Threads started from here on inherit this mask, so work the code under test hands to new
        // threads is confined as well.
        sched_setaffinity(0, sizeof one, &one);
    }
    // Without this the rest of the test run would stay on one processor.
    ~OneProcessor() { sched_setaffinity(0, sizeof m_saved, &m_saved); }

private:
    cpu_set_t m_saved;
};

} // namespace

// A copy, drawn in bands on as many threads as there are processors to run
// them, has the pixels of the picture drawn once, antialiased and smooth,
// into a transparent picture of the copy's size: opaque pictures and ones
// with alpha, copies of whole pixels and of a fraction of one, band counts
// that do not divide the rows.
TEST(CoAnnotationRasterImagePreScaleTest, CopyIsTheOnePassDrawing)
{
    // Twice 333.3 x 250.7 is 666.6 x 501.4: the copy has 666 x 501 whole pixels, but the picture
    // is still stretched over the fractional size, and the part beyond the last pixel is cut off.
    // The last case shrinks 1600 to 802 and 1300 to 194, very different amounts in the two
    // directions, and its offset of (5, 7) must not show in the copy.
    const struct {
        int width, height;
        bool alpha;
        RectF destination;
        float copyWidth, copyHeight;
    } cases[] = {
        { 2000, 1000, false, RectF(0, 0, 600, 300), 1200, 600 },
        { 2000, 1000, true, RectF(0, 0, 600, 300), 1200, 600 },
        { 2000, 1000, false, RectF(0, 0, 1000, 500), 1000, 500 },
        { 1999, 1001, false, RectF(0, 0, 333.3f, 250.7f), 666.6f, 501.4f },
        { 1999, 1001, true, RectF(0, 0, 333.3f, 250.7f), 666.6f, 501.4f },
        { 1600, 1300, true, RectF(5, 7, 401, 97), 802, 194 },
    };
    for (const auto& c : cases) {
        const boost::shared_ptr<GXImage> source = BandedPicture(c.width, c.height, c.alpha);
        // The expected drawing starts from the pixels the pixmap holds, since turning an image
        // into a pixmap may change its format.
        const QImage picture = source->GetRawImage()->toImage();
        QImage expected(int(c.copyWidth), int(c.copyHeight), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            // The inner block ends the painter before the expected picture is compared or copied.
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(QRectF(0, 0, c.copyWidth, c.copyHeight), picture, QRectF(picture.rect()));
        }
        // Each case runs with the processors the thread came with and again with a single one, so
        // the result must not depend on how many bands the rows are split into.
        for (const bool confined : { false, true }) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.alpha ? " with alpha" : "")
                                            << " into " << c.destination.Width << " x "
                                            << c.destination.Height << (confined ? ", one processor" : ""));
            // This has to stand before the call that makes the copy, since the number of
            // processors is looked at there. It is destroyed at the end of each round, which
            // restores the mask.
            std::unique_ptr<OneProcessor> one(confined ? new OneProcessor : nullptr);
            // No working set is needed, because the source picture is passed in directly.
            ProbePtr image = MakeProbe(nullptr);
            const boost::shared_ptr<GXImage> copy = image->GetPreScaledImage(source, c.destination);
            ASSERT_NE(copy, source);
            // QImage's comparison takes the format into account, so the copy is brought to the
            // format of the expected picture first.
            const QImage drawn
                = copy->GetRawImage()->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_EQ(drawn.size(), expected.size());
            // The pixels must be equal without tolerance; a seam between two bands, or rows
            // sampled from a slightly shifted position, would show here.
            EXPECT_TRUE(drawn == expected);
            // Faded too, as a picture of less than full opacity is drawn.
            const auto faded = [](const boost::shared_ptr<GXImage>& picture) {
                // The picture is scaled once more, to 290 x 190, and blended, so this also shows
                // that the copy behaves as a source for later drawing just as the expected picture
                // does.
                mosaiq::test::GXTestCanvas canvas(300, 200);
                DrawTransparentImage(canvas.gc, picture, 100, RectF(3, 2, 290, 190));
                return canvas.finish();
            };
            EXPECT_TRUE(
                faded(copy) == faded(boost::shared_ptr<GXImage>(new GXImage(QPixmap::fromImage(expected)))));
        }
    }
}

namespace {

// from drawn once, antialiased and smooth, over the whole of a transparent
// picture of size.
QImage OnePassDrawing(const QImage& from, QSize size, QSizeF target)
{
    // The size is in whole pixels while target may have a fraction. The picture is stretched over
    // target, and what lies beyond the last whole pixel is lost.
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(QPointF(0, 0), target), from, QRectF(from.rect()));
    return drawn;
}

// Both sides of a comparison need one format for QImage's == to be about the pixels.
QImage PixelsOf(const boost::shared_ptr<GXImage>& picture)
{
    return picture->GetRawImage()->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Both reductions, to the copy and from it to the device, have the pixels
// of one drawing into a transparent picture, whatever the format the
// decoded picture comes in: with and without alpha, grey and palette
// pictures, a side made larger while the other is made smaller, sizes and
// scales of odd and fractional pixels.
TEST(CoAnnotationRasterImagePreScaleTest, CopiesOfEveryFormatAreOnePassDrawings)
{
    // Twice the destination turns 4000 x 500 into 2000 x 1000, halving the width while doubling
    // the height, and 700 x 3001 into 1400 x 1402, the other way round. The scales stay below 2,
    // so the area on the device is smaller than the copy and a second reduction is due.
    const struct {
        QImage::Format format;
        int width, height;
        RectF destination;
        float scale; // of the page on the device
    } cases[] = {
        { QImage::Format_RGB32, 2000, 1000, RectF(0, 0, 600, 300), 0.5f },
        { QImage::Format_ARGB32, 2000, 1000, RectF(0, 0, 600, 300), 0.37f },
        { QImage::Format_ARGB32_Premultiplied, 1999, 1001, RectF(0, 0, 333.3f, 250.7f), 0.77f },
        { QImage::Format_RGB888, 1601, 999, RectF(2, 3, 401, 97), 1.3f },
        { QImage::Format_Grayscale8, 1500, 1100, RectF(0, 0, 250, 270), 0.61f },
        { QImage::Format_Indexed8, 1300, 1700, RectF(0, 0, 217, 301), 0.45f },
        { QImage::Format_ARGB32, 4000, 500, RectF(0, 0, 1000, 500), 0.5f },
        { QImage::Format_RGB32, 700, 3001, RectF(0, 0, 700, 701), 0.33f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
            << "format " << c.format << ", " << c.width << " x " << c.height << " into "
            << c.destination.Width << " x " << c.destination.Height << " at " << c.scale);
        const bool alpha
            = c.format == QImage::Format_ARGB32 || c.format == QImage::Format_ARGB32_Premultiplied;
        const QImage banded = BandedPicture(c.width, c.height, alpha)->GetRawImage()->toImage();
        // Threshold dithering picks each palette entry from its own pixel instead of spreading the
        // error to the neighbours as diffusion would.
        const QImage decoded = c.format == QImage::Format_Indexed8
            ? banded.convertToFormat(c.format, Qt::ThresholdDither)
            : banded.convertToFormat(c.format);
        // A conversion that ended in another format would leave the case testing something its
        // name does not say.
        ASSERT_EQ(decoded.format(), c.format);
        const boost::shared_ptr<GXImage> source(new GXImage(QPixmap::fromImage(decoded)));
        ProbePtr image = MakeProbe(nullptr);
        const boost::shared_ptr<GXImage> copy = image->GetPreScaledImage(source, c.destination);
        ASSERT_NE(copy, source);
        // Every case here is reduced far enough to get the copy at twice the destination.
        const QSizeF target(2 * c.destination.Width, 2 * c.destination.Height);
        const QSize copySize(int(target.width()), int(target.height()));
        EXPECT_TRUE(PixelsOf(copy) == OnePassDrawing(source->GetRawImage()->toImage(), copySize, target));

        // Ratio 1 is needed, since a high-density canvas draws the copy itself and would give no
        // reduction to look at.
        DensityCanvas canvas(1);
        canvas.gc->ScaleTransform(c.scale, c.scale);
        RectF onDevice;
        // The call also fills in the rectangle the reduction covers on the device, and its width
        // and height have to be the pixel size of the returned picture.
        const boost::shared_ptr<GXImage> device
            = image->GetDeviceCopy(canvas.gc, copy, c.destination, &onDevice);
        ASSERT_TRUE(device);
        ASSERT_NE(device, copy);
        const QSize deviceSize(int(onDevice.Width), int(onDevice.Height));
        ASSERT_EQ(QSize(int(device->GetWidth()), int(device->GetHeight())), deviceSize);
        // The expected picture is drawn from the copy and not from the source, because the
        // reduction for the device is made from the copy. Its target has whole pixels, unlike that
        // of the first reduction.
        EXPECT_TRUE(PixelsOf(device)
            == OnePassDrawing(copy->GetRawImage()->toImage(), deviceSize, QSizeF(deviceSize)));
    }
}

// The bytes of the copies an object keeps, reductions to the device too.
qint64 CopyBytes(const RasterImageProbe& image)
{
    // Slots without a picture count as nothing. Each pixel counts as 4 bytes, and the width is
    // widened to 64 bits before multiplying so that the product cannot overflow.
    qint64 bytes = 0;
    for (const boost::shared_ptr<GXImage>& copy : image.m_ScaledImages)
        if (copy)
            bytes += qint64(copy->GetWidth()) * copy->GetHeight() * 4;
    for (const auto& device : image.m_DeviceCopies)
        if (device.copy)
            bytes += qint64(device.copy->GetWidth()) * device.copy->GetHeight() * 4;
    return bytes;
}

// This is 67,108,864 bytes.
const qint64 kCopyCap = qint64(64) << 20;

// An animation keeps a copy per frame, but all of them together stay within
// a fixed number of bytes however many frames there are, pass after pass;
// the frame drawn always has its copy.
TEST(CoAnnotationRasterImagePreScaleTest, FrameCopiesStayWithinTheirCap)
{
    QPixmap screen(1500, 1100);
    screen.fill(Qt::blue);
    const boost::shared_ptr<GXImage> source(new GXImage(screen));
    // A copy of 1000 x 732 takes 2,928,000 bytes, so at most 22 of the 40 frames fit under the
    // cap. One of 260 x 190 takes 197,600, so at most 339 of the 400 fit. In both cases keeping
    // every frame would go over it.
    const struct {
        unsigned frames;
        RectF destination; // copies of 1000 x 732 and 260 x 190
    } cases[] = { { 40, RectF(0, 0, 500, 366) }, { 400, RectF(0, 0, 130, 95) } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        ProbePtr image = MakeProbe(nullptr);
        // Set by hand because no file is loaded here.
        image->m_ImageType = CoAnnotationRasterImage::ImageTypeAnimatedGif;
        qint64 peak = 0;
        // The second pass comes back to frames whose copies had to go during the first, and these
        // have to be made again without going over the cap.
        for (int pass = 0; pass < 2; ++pass) {
            for (unsigned frame = 0; frame < c.frames; ++frame) {
                image->m_CurrentFrame = frame;
                const boost::shared_ptr<GXImage> copy = image->GetPreScaledImage(source, c.destination);
                ASSERT_NE(copy, source);
                EXPECT_EQ(copy, image->m_ScaledImages[frame]);
                // Measured after every frame, since the cap has to hold all the way through and
                // not just at the end.
                peak = std::max(peak, CopyBytes(*image));
            }
        }
        EXPECT_LE(peak, kCopyCap);
    }
}

// A GIF of a few bytes whose screen is large, drawn through its frames twice
// at a size that makes copies of 4 MB each.
TEST(CoAnnotationRasterImagePreScaleTest, SparseGifDrawsWithinTheCap)
{
    TestWorkingSet workingSet;
    const QByteArray gif = MediaTestPictures::SparseGif(1500, 1100, 17);
    // The file stays under 1000 bytes while one decoded frame of 1500 x 1100 takes 6,600,000, so
    // the size of the file says nothing about the memory needed.
    ASSERT_LT(gif.size(), 1000);
    ASSERT_TRUE(workingSet.AddFile(L"imagessparse.gif", gif));
    ProbePtr image = MakeProbe(&workingSet);
    ASSERT_EQ(S_OK,
        LoadFromText(image.get(),
            "<image x=\"0\" y=\"0\" width=\"590\" height=\"433\" xlink:href=\"imagessparse.gif\"/>"));
    ASSERT_EQ(image->m_ImageType, unsigned(CoAnnotationRasterImage::ImageTypeAnimatedGif));
    // A copy of 1180 x 866 takes 4,087,520 bytes, so at most 16 fit under the cap, and 17 frames
    // are just enough to need one to be dropped.
    ASSERT_EQ(image->m_FrameDelays.GetCount(), 17u);
    mosaiq::test::GXTestCanvas canvas(100, 100);
    qint64 peak = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (unsigned frame = 0; frame < 17; ++frame) {
            image->m_CurrentFrame = frame;
            ASSERT_EQ(S_OK, image->DrawAnnotation(canvas.gc, RectF(0, 0, 100, 100), false, 1.0f));
            ASSERT_TRUE(image->m_ScaledImages[frame]);
            EXPECT_EQ(image->m_ScaledImages[frame]->GetWidth(), 1180u);
            peak = std::max(peak, CopyBytes(*image));
        }
    }
    EXPECT_LE(peak, kCopyCap);
}

// The tests either call OnTimer directly, which steps one frame without waiting, or run the event
// loop and measure the time that real timers take.
class CoAnnotationRasterImageAnimationTest : public ::testing::Test {
protected:
    // A GIF of three frames whose delays read 0 to 9 hundredths.
    ProbePtr Animated(MediaTestRedraws* advise = nullptr)
    {
        const QByteArray gif = MediaTestPictures::Gif({ "#ff0000", "#00ff00", "#0000ff" }, { 0, 50, 90 });
        EXPECT_FALSE(gif.isEmpty()) << "python3-pil makes the test GIFs";
        EXPECT_TRUE(workingSet.AddFile(L"imagesanim.gif", gif));
        ProbePtr image = MakeProbe(&workingSet);
        EXPECT_EQ(S_OK, LoadFromText(image.get(), "<image " + kPlace + " xlink:href=\"imagesanim.gif\"/>"));
        // Registering is what starts the timer, and this needs the frames and delays that the load
        // has read.
        if (advise)
            image->RegisterAppRequest(advise);
        return image;
    }
    // A member of the fixture, so that it is still there when the probes in a test body are
    // destroyed.
    TestWorkingSet workingSet;
};

// Keeps one decoded picture per token, as the lesson's working set does.
class SharingWorkingSet : public TestWorkingSet {
public:
    boost::shared_ptr<GXImage> GetImage(const CAtlString& token) override
    {
        // The reference goes to the slot in the map, which is created empty on the first request,
        // so the assignment below stores the picture. A picture that could not be read leaves the
        // slot empty and is tried again next time.
        boost::shared_ptr<GXImage>& kept = m_images[std::wstring(token.GetString())];
        if (!kept)
            kept = TestWorkingSet::GetImage(token);
        return kept;
    }

private:
    std::map<std::wstring, boost::shared_ptr<GXImage>> m_images;
};

// Two objects showing one animation, which the working set decodes once:
// each draws its own frame, whatever the other shows, and the working set's
// picture stays at the frame it was loaded with.
TEST(CoAnnotationRasterImageSharedAnimationTest, EachObjectPlaysItsOwnFrames)
{
    SharingWorkingSet workingSet;
    ASSERT_TRUE(workingSet.AddFile(
        L"imagesanim.gif", MediaTestPictures::Gif({ "#ff0000", "#00ff00", "#0000ff" }, { 100, 100, 100 })));
    MediaTestRedraws redraws;
    ProbePtr first = MakeProbe(&workingSet);
    ProbePtr second = MakeProbe(&workingSet);
    // The loop borrows plain pointers, and first and second keep ownership.
    for (RasterImageProbe* image : { first.get(), second.get() }) {
        ASSERT_EQ(S_OK,
            LoadFromText(
                image, "<image x=\"0\" y=\"0\" width=\"8\" height=\"6\" xlink:href=\"imagesanim.gif\"/>"));
        image->RegisterAppRequest(&redraws);
    }
    const auto shown = [](RasterImageProbe* image) {
        mosaiq::test::GXTestCanvas canvas(8, 6);
        EXPECT_EQ(S_OK, image->DrawAnnotation(canvas.gc, RectF(0, 0, 8, 6), false, 1.0f));
        return canvas.finish().pixel(4, 3);
    };
    const QRgb red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    // The event loop is not run in this test, so frames change just through these calls. Two steps
    // take the second object from red to blue while the first stays on red.
    second->OnTimer();
    second->OnTimer();
    EXPECT_EQ(blue, shown(second.get()));
    EXPECT_EQ(red, shown(first.get()));
    first->OnTimer();
    EXPECT_EQ(green, shown(first.get()));
    EXPECT_EQ(blue, shown(second.get()));
    // The third step wraps the second object back to red, and the first keeps its green.
    second->OnTimer();
    EXPECT_EQ(red, shown(second.get()));
    EXPECT_EQ(green, shown(first.get()));
    // If playing stepped the shared picture itself, it would no longer be red after four steps.
    EXPECT_EQ(red, workingSet.GetImage(L"imagesanim.gif")->GetRawImage()->toImage().pixel(4, 3));
    first->RegisterAppRequest(nullptr);
    second->RegisterAppRequest(nullptr);
}

TEST_F(CoAnnotationRasterImageAnimationTest, ShortDelaysPlayAHundredMilliseconds)
{
    workingSet.AddFile(
        L"imagesanim.gif", MediaTestPictures::Gif({ "#ff0000", "#00ff00", "#0000ff" }, { 0, 50, 90 }));
    ProbePtr image = MakeProbe(&workingSet);
    ASSERT_EQ(S_OK, LoadFromText(image.get(), "<image " + kPlace + " xlink:href=\"imagesanim.gif\"/>"));
    EXPECT_EQ(image->m_ImageType, unsigned(CoAnnotationRasterImage::ImageTypeAnimatedGif));
    ASSERT_EQ(image->m_FrameDelays.GetCount(), 3u);
    // Delays of 0, 50 and 90 milliseconds are all read as 100, so such a file does not redraw
    // without pause.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(image->m_FrameDelays[i], 100);

    MediaTestRedraws redraws;
    // The value is 2 to the power 32 plus 7, too large for 32 bits. The redraws report 7, its low
    // 32 bits.
    image->PutProperty(CLongProp(PROPERTYID(7), 0x100000007LL));
    QElapsedTimer clock;
    // Started before registering, because the first delay runs from there.
    clock.start();
    image->RegisterAppRequest(&redraws);
    // The limit of five seconds makes a timer that does not fire a failed test instead of an
    // endless wait.
    while (redraws.ids.size() < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(redraws.ids.size(), 2u);
    // Two delays of 100 make 200 milliseconds, or 190 when the timers are 5 % early; 180 leaves
    // some room below that.
    EXPECT_GE(clock.elapsed(), 180); // coarse timers may fire 5 % early
    EXPECT_EQ(redraws.ids[0], 7u);
    EXPECT_EQ(image->m_CurrentFrame, 2u);
}

TEST_F(CoAnnotationRasterImageAnimationTest, OneFrameGetsNoTimer)
{
    ASSERT_TRUE(workingSet.AddFile(L"imagesone.gif", MediaTestPictures::Gif({ "#ff0000" }, { 50 })));
    ProbePtr image = MakeProbe(&workingSet);
    ASSERT_EQ(S_OK, LoadFromText(image.get(), "<image " + kPlace + " xlink:href=\"imagesone.gif\"/>"));
    EXPECT_EQ(image->m_ImageType, unsigned(CoAnnotationRasterImage::ImageTypeGif));
    MediaTestRedraws redraws;
    image->RegisterAppRequest(&redraws);
    // A GIF with one frame has nothing to step to, so registering leaves the object without a
    // timer.
    EXPECT_EQ(image->m_pTimer, nullptr);
}

TEST_F(CoAnnotationRasterImageAnimationTest, WrapsToTheFirstFrame)
{
    MediaTestRedraws redraws;
    ProbePtr image = Animated(&redraws);
    for (int i = 0; i < 3; ++i)
        image->OnTimer();
    EXPECT_EQ(image->m_CurrentFrame, 0u);
    EXPECT_EQ(redraws.ids.size(), 3u);
    // After a full round the timer is still there, since the animation repeats until it is
    // cancelled.
    EXPECT_NE(image->m_pTimer, nullptr);
    image->CancelAnimatedGIFTimer();
    image->OnTimer(); // a tick after cancelling changes nothing
    EXPECT_EQ(image->m_CurrentFrame, 0u);
    EXPECT_EQ(redraws.ids.size(), 3u);
}

TEST_F(CoAnnotationRasterImageAnimationTest, SameAdviseKeepsTheTimerAnotherRestartsIt)
{
    MediaTestRedraws first;
    MediaTestRedraws second;
    ProbePtr image = Animated(&first);
    const auto* timer = image->m_pTimer;
    ASSERT_NE(timer, nullptr);
    // The pointer alone would not show a timer object that was stopped and started again. That
    // would get a new id, so both are compared.
    const int id = timer->TimerId();
    image->RegisterAppRequest(&first);
    EXPECT_EQ(image->m_pTimer, timer);
    EXPECT_EQ(image->m_pTimer->TimerId(), id);
    image->RegisterAppRequest(&second);
    // The timer is read anew from the object, because the pointer taken earlier may no longer be
    // valid once another receiver is registered.
    ASSERT_NE(image->m_pTimer, nullptr);
    // One timer runs: three ticks of 100 ms take at least 290 ms.
    QElapsedTimer clock;
    clock.start();
    while (second.ids.size() < 3 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(second.ids.size(), 3u);
    // With the old timer still running beside the new one, redraws would come in pairs and the
    // third after about 200 milliseconds. Three ticks of a single timer take 285 even when 5 %
    // early.
    EXPECT_GE(clock.elapsed(), 270);
    EXPECT_TRUE(first.ids.empty());
    // Registering null is the way to stop the animation: the timer goes away with the receiver.
    image->RegisterAppRequest(nullptr);
    EXPECT_EQ(image->m_pTimer, nullptr);
}

class CoAnnotationRasterImageLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(outside.isValid());
        png = MediaTestPictures::Png(6, 4, Qt::red);
    }
    // Writes a real and readable picture outside the program's private folder, so that a refusal
    // to load it must come from where it lies and not from what it holds. A second call writes the
    // same file again.
    std::string OutsideFile()
    {
        const QString path = outside.path() + QStringLiteral("/secret.png");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
        return QFile::encodeName(path).toStdString();
    }
    // The folder and what is in it are removed when the fixture is destroyed.
    QTemporaryDir outside { mosaiq::test::tempDir() + "/outside-XXXXXX" };
    TestWorkingSet workingSet;
    QByteArray png;
};

TEST_F(CoAnnotationRasterImageLoadTest, ReferencesByKind)
{
    ASSERT_TRUE(workingSet.AddFile(L"IMAGES_pic1.png", png));
    const std::string outsideFile = OutsideFile();
    const COrvanFilePath inside = PrivateFile(png);
    // A token is used where it is, while a data value or a private file is copied into the working
    // set and gets a token of its own. Outside files leave neither a file nor a token. The
    // reference with a folder in it finds no picture but keeps its token.
    const struct {
        const char* name;
        std::string attributes;
        HRESULT result;
        bool copied; // a new file in the working set
        bool hasToken;
    } cases[] = {
        { "token in a folder", "xlink:href=\"Images/pic1.png\"", E_FAIL, false, true },
        { "token", "xlink:href=\"IMAGES_pic1.png\"", S_OK, false, true },
        { "data value", "xlink:href=\"" + Base64Of(png) + "\"", S_OK, true, true },
        { "outside file", "xlink:href=\"" + outsideFile + "\"", E_FAIL, false, false },
        { "private file", "xlink:href=\"" + Utf8(inside) + "\"", S_OK, true, true },
        { "cached file", "cachedfile=\"" + Utf8(inside) + "\"", S_OK, true, true },
        { "cached outside file", "cachedfile=\"" + outsideFile + "\"", E_FAIL, false, false },
        { "no picture", "", E_FAIL, false, false },
    };
    for (const auto& c : cases) {
        // Counted again for each case, since the files copied by earlier cases stay in the working
        // set.
        const int before = FilesIn(workingSet.Folder());
        ProbePtr image = MakeProbe(&workingSet);
        EXPECT_EQ(c.result, LoadFromText(image.get(), "<image " + kPlace + " " + c.attributes + "/>"))
            << c.name;
        EXPECT_EQ(FilesIn(workingSet.Folder()), before + (c.copied ? 1 : 0)) << c.name;
        CStringProp token(PROPERTYID(37));
        EXPECT_EQ(SUCCEEDED(image->GetProperty(&token)), c.hasToken) << c.name;
        RectF bounds;
        // The position has to be read even when the picture fails to load.
        image->get_RawPosition(&bounds);
        EXPECT_EQ(bounds, RectF(10, 20, 40, 30)) << c.name;
    }
    CFileManipulator::DeleteFile(inside);
}

TEST_F(CoAnnotationRasterImageLoadTest, WithoutWorkingSetOnlyPrivateFilesAreRead)
{
    const COrvanFilePath inside = PrivateFile(png);
    {
        ProbePtr image = MakeProbe(nullptr);
        // With no working set the load still reports success for a file it does not take, unlike
        // the E_FAIL given when there is one. That nothing was read shows in the missing path and
        // in the failed drawing.
        EXPECT_EQ(
            S_OK, LoadFromText(image.get(), "<image " + kPlace + " xlink:href=\"" + OutsideFile() + "\"/>"));
        CStringProp path(PROPERTYID(38));
        EXPECT_EQ(E_NOTIMPL, image->GetProperty(&path));
        mosaiq::test::GXTestCanvas canvas(80, 80);
        EXPECT_EQ(E_UNEXPECTED, image->DrawAnnotation(canvas.gc, RectF(0, 0, 80, 80), false, 1.0f));
    }
    // Declared outside the block so that the path can still be checked once the object is gone.
    COrvanFilePath copy;
    {
        ProbePtr image = MakeProbe(nullptr);
        EXPECT_EQ(
            S_OK, LoadFromText(image.get(), "<image " + kPlace + " xlink:href=\"" + Utf8(inside) + "\"/>"));
        CStringProp path(PROPERTYID(38));
        ASSERT_EQ(S_OK, image->GetProperty(&path));
        copy = COrvanFilePath(path.m_Value);
        // The object works from a copy of its own, so it can delete that copy at the end without
        // touching the file the page named.
        EXPECT_FALSE(copy.IsEqualPath(inside));
        EXPECT_EQ(MediaTestPictures::Read(copy), png);
        EXPECT_EQ(image->m_ImageType, unsigned(CoAnnotationRasterImage::ImageTypePngOrBitmap));
        mosaiq::test::GXTestCanvas canvas(80, 80);
        EXPECT_EQ(S_OK, image->DrawAnnotation(canvas.gc, RectF(0, 0, 80, 80), false, 1.0f));
        EXPECT_EQ(mosaiq::test::pixelAt(canvas.finish(), 30, 35), qRgb(255, 0, 0));
    }
    // The private copy goes with the object; the page's file stays.
    EXPECT_FALSE(copy.FileExists());
    EXPECT_TRUE(inside.FileExists());
    CFileManipulator::DeleteFile(inside);
}

TEST_F(CoAnnotationRasterImageLoadTest, BadInput)
{
    const QByteArray gif = MediaTestPictures::Gif({ "#ff0000", "#00ff00" }, { 100, 100 });
    // An attribute that is missing gives E_INVALIDARG; one that is present but empty or not a
    // number gives E_FAIL, as does a picture that cannot be decoded.
    const struct {
        const char* name;
        std::string attributes;
        HRESULT result;
    } cases[] = {
        { "not a picture",
            "x=\"0\" y=\"0\" width=\"5\" height=\"5\" xlink:href=\"" + Base64Of("plain words") + "\"",
            E_FAIL },
        { "missing width", "x=\"0\" y=\"0\" height=\"5\" xlink:href=\"images\"", E_INVALIDARG },
        { "empty height", "x=\"0\" y=\"0\" width=\"5\" height=\"\" xlink:href=\"images\"", E_FAIL },
        { "width not a number", "x=\"0\" y=\"0\" width=\"nan\" height=\"5\" xlink:href=\"images\"", E_FAIL },
        { "broken data", "x=\"0\" y=\"0\" width=\"5\" height=\"5\" xlink:href=\"data:;base64,!!!!\"",
            E_FAIL },
    };
    for (const auto& c : cases) {
        ProbePtr image = MakeProbe(&workingSet);
        EXPECT_EQ(c.result, LoadFromText(image.get(), "<image " + c.attributes + "/>")) << c.name;
    }
    // A truncated GIF loads as far as it reads and draws without harm.
    ProbePtr image = MakeProbe(&workingSet);
    // The result is not checked, since it depends on how much of the half file can be decoded. The
    // negative width adds a second odd value to the same drawing.
    LoadFromText(image.get(),
        "<image x=\"0\" y=\"0\" width=\"-5\" height=\"5\" xlink:href=\"" + Base64Of(gif.left(gif.size() / 2))
            + "\"/>");
    mosaiq::test::GXTestCanvas canvas(20, 20);
    image->DrawAnnotation(canvas.gc, RectF(0, 0, 20, 20), true, 1.0f);
}

class CoAnnotationRasterImageSaveTest : public ::testing::Test {
protected:
    // The token serves both as the name of the file in the working set and as the reference in the
    // XML, where it has to be UTF-8.
    ProbePtr Loaded(const CAtlString& token, const QByteArray& bytes)
    {
        EXPECT_TRUE(workingSet.AddFile(token, bytes));
        ProbePtr image = MakeProbe(&workingSet);
        const std::string href = MakeUTF8StringFromUnicodeString(token).GetString();
        EXPECT_EQ(S_OK,
            LoadFromText(image.get(),
                "<image xml:id=\"annotation.pic\" " + kPlace + " xlink:href=\"" + href + "\"/>"));
        return image;
    }
    TestWorkingSet workingSet;
};

TEST_F(CoAnnotationRasterImageSaveTest, EachFlavour)
{
    const QByteArray png = MediaTestPictures::Png(6, 4, Qt::red);
    ProbePtr image = Loaded(L"images_photo.png", png);
    // The rotation centre is worked out from the place: 10 + 40 / 2 is 30 and 20 + 30 / 2 is 35.
    // The attributes are compared as one string, so their order and number of decimals are part of
    // the format.
    const std::string head
        = "<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
          "RotationPoint=\"(320.000000,240.000000)\" transform=\"rotate(0.00,30.00,35.00)\" "
          "xml:id=\"annotation.pic\" visible=\"1\" x=\"10.00\" y=\"20.00\" width=\"40.00\" "
          "height=\"30.00\" xlink:href=\"";
    const std::string data = Base64Of(png);
    // Two flavours carry the bytes of the file unchanged as a data value, and the others write a
    // path below images/ made from the token. The recovery flavour puts .jpg in place of the
    // extension.
    const struct {
        XSAVE flavour;
        std::string href;
    } cases[] = {
        { XSAVE_DEFAULT, "images/images_photo.png" },
        { XSAVE_LEGACY1, data },
        { XSAVE_WEBEXPORT, data },
        { XSAVE_RECOVERY, "images/images_photo.jpg" },
        { XSAVE_GALLERYITEM, "images/images_photo.png" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveToText(image.get(), c.flavour), head + c.href + "\"/>") << int(c.flavour);
    // Read back, the working-set reference names the same file.
    ProbePtr again = MakeProbe(&workingSet);
    // The web export holds the picture itself, so this load does not rely on the token of the
    // first object.
    EXPECT_EQ(S_OK, LoadFromText(again.get(), SaveToText(image.get(), XSAVE_WEBEXPORT)));
    mosaiq::test::GXTestCanvas canvas(80, 80);
    EXPECT_EQ(S_OK, again->DrawAnnotation(canvas.gc, RectF(0, 0, 80, 80), false, 1.0f));
    EXPECT_EQ(mosaiq::test::pixelAt(canvas.finish(), 30, 35), qRgb(255, 0, 0));
    // This flavour is not compared in full, just for carrying the picture as data and naming no
    // path.
    const std::string legacy = SaveToText(image.get(), XSAVE_LEGACY2);
    EXPECT_EQ(legacy.find("images/"), std::string::npos);
    EXPECT_NE(legacy.find("data:;base64,"), std::string::npos);
}

TEST_F(CoAnnotationRasterImageSaveTest, AnimatedWebExportChainsItsFramesAsPngs)
{
    const QByteArray gif = MediaTestPictures::Gif({ "#ff0000", "#00ff00", "#0000ff" }, { 100, 200, 100 });
    ASSERT_FALSE(gif.isEmpty()) << "python3-pil makes the test GIFs";
    ProbePtr image = Loaded(L"imagesanim.gif", gif);
    ASSERT_EQ(image->m_ImageType, unsigned(CoAnnotationRasterImage::ImageTypeAnimatedGif));
    const int before = FilesIn(COrvanDirectoryPath::GetTempFileDirectoryPath());
    HRESULT hr = E_FAIL;
    const std::string text = SaveToText(image.get(), XSAVE_WEBEXPORT, &hr);
    EXPECT_EQ(hr, S_OK);
    TiXmlDocument document;
    document.Parse(text.c_str());
    TiXmlElement* root = document.RootElement();
    ASSERT_TRUE(root) << text;
    ASSERT_TRUE(root->Attribute("xlink:href"));
    EXPECT_STREQ(root->Attribute("xlink:href"), "");
    // Each frame begins when the one before it ends. The first begins at 0 and again at the end of
    // the last, which makes the animation loop.
    const char* const begins[] = { "0;set2.end", "set0.end", "set1.end" };
    const char* const durations[] = { "100ms", "200ms", "100ms" };
    const QRgb colours[] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255) };
    int i = 0;
    for (TiXmlElement* set = root->FirstChildElement(); set; set = set->NextSiblingElement(), ++i) {
        // Stops before a surplus element would read past the end of the three tables.
        ASSERT_LT(i, 3);
        EXPECT_STREQ(set->Value(), "set");
        EXPECT_STREQ(set->Attribute("attributeName"), "xlink:href");
        EXPECT_EQ(std::string(set->Attribute("id")), "set" + std::to_string(i));
        EXPECT_STREQ(set->Attribute("begin"), begins[i]);
        EXPECT_STREQ(set->Attribute("dur"), durations[i]);
        const QByteArray frame = DecodeDataValue(QString::fromUtf8(set->Attribute("to")));
        ASSERT_TRUE(frame.startsWith("\x89PNG")) << i;
        QImage picture;
        ASSERT_TRUE(picture.loadFromData(frame, "PNG"));
        // Alpha is forced to 255 on the decoded side, as qRgb has it, so that just the colour is
        // compared.
        EXPECT_EQ(picture.pixel(3, 3) | 0xFF000000u, colours[i]) << i;
    }
    EXPECT_EQ(i, 3);
    // The frames' temporary files are gone.
    EXPECT_EQ(FilesIn(COrvanDirectoryPath::GetTempFileDirectoryPath()), before);

    // Without a working set the export fails, the element still closed.
    ProbePtr lonely = MakeProbe(nullptr);
    // Set by hand so that saving takes the animated path although no picture was loaded.
    lonely->m_ImageType = CoAnnotationRasterImage::ImageTypeAnimatedGif;
    const std::string failed = SaveToText(lonely.get(), XSAVE_WEBEXPORT, &hr);
    EXPECT_EQ(hr, E_UNEXPECTED);
    TiXmlDocument closed;
    closed.Parse(failed.c_str());
    EXPECT_TRUE(closed.RootElement()) << failed;
}

TEST(CoAnnotationRasterImagePixelTest, OpacityHalvesAPngButNotAnAnimatedGif)
{
    TestWorkingSet workingSet;
    ASSERT_TRUE(workingSet.AddFile(L"imagesred.png", MediaTestPictures::Png(8, 6, Qt::red)));
    ASSERT_TRUE(workingSet.AddFile(
        L"imagesanim.gif", MediaTestPictures::Gif({ "#ff0000", "#0000ff" }, { 100, 100 })));
    ProbePtr png = MakeProbe(&workingSet);
    ASSERT_EQ(S_OK, LoadFromText(png.get(), "<image " + kPlace + " xlink:href=\"imagesred.png\"/>"));
    EXPECT_EQ(S_OK, png->PutProperty(CLongProp(PROPERTYID(4), 128)));
    ProbePtr gif = MakeProbe(&workingSet);
    ASSERT_EQ(S_OK, LoadFromText(gif.get(), "<image " + kPlace + " xlink:href=\"imagesanim.gif\"/>"));
    // For an animated GIF the opacity is refused for writing and for reading alike, so a caller
    // can tell that it has no effect.
    EXPECT_EQ(E_NOTIMPL, gif->PutProperty(CLongProp(PROPERTYID(4), 128)));
    CLongProp opacity(PROPERTYID(4));
    EXPECT_EQ(E_NOTIMPL, gif->GetProperty(&opacity));
    CBoolProp animated(PROPERTYID(36));
    EXPECT_EQ(S_OK, gif->GetProperty(&animated));
    EXPECT_TRUE(animated.m_Value);

    mosaiq::test::GXTestCanvas canvas(80, 80);
    EXPECT_EQ(S_OK, png->DrawAnnotation(canvas.gc, RectF(0, 0, 80, 80), false, 1.0f));
    // Moves the GIF below the PNG, to rows 60 to 90, so that both fit side by side in one drawing.
    // Row 75 is its middle and still lies on the canvas of 80.
    gif->OffsetBoundingRect(0, 40);
    EXPECT_EQ(S_OK, gif->DrawAnnotation(canvas.gc, RectF(0, 0, 80, 80), false, 1.0f));
    const QImage picture = canvas.finish();
    // Red at 128 of 255 over white keeps red at 255 and leaves 255 - 128 = 127 of green and blue,
    // give or take the rounding.
    const QColor half = QColor::fromRgb(mosaiq::test::pixelAt(picture, 30, 35));
    EXPECT_EQ(half.red(), 255);
    EXPECT_NEAR(half.green(), 127, 2);
    EXPECT_NEAR(half.blue(), 127, 2);
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 30, 75), qRgb(255, 0, 0));
}

TEST(CoAnnotationRasterImageFileTest, CopyOfTheFileOrAFailureWithNothingLeft)
{
    TestWorkingSet workingSet;
    const QByteArray png = MediaTestPictures::Png(8, 6, Qt::red);
    ASSERT_TRUE(workingSet.AddFile(L"imagesred.png", png));
    ProbePtr image = MakeProbe(&workingSet);
    ASSERT_EQ(S_OK, LoadFromText(image.get(), "<image " + kPlace + " xlink:href=\"imagesred.png\"/>"));
    CComPtr<IFileBasedAnnotation> file;
    ASSERT_EQ(S_OK, image->QueryInterface(UUID_IFileBasedAnnotation, reinterpret_cast<void**>(&file.p)));
    COrvanFilePath copy;
    // The caller owns the copy and has to delete it.
    ASSERT_EQ(S_OK, file->CreateCopyOfTempFile(&copy));
    EXPECT_EQ(copy.GetFileExtension(), CAtlString(L".png"));
    EXPECT_EQ(MediaTestPictures::Read(copy), png);
    CFileManipulator::DeleteFile(copy);

    // The file went away: no copy, and the failure is told.
    const int before = FilesIn(COrvanDirectoryPath::GetTempFileDirectoryPath());
    // The file is removed behind the object's back, so the copy fails although the load had
    // succeeded. The path handed in must stay empty, and no half-made temporary file may remain.
    CFileManipulator::DeleteFile(workingSet.GetPathNameForToken(L"imagesred.png"));
    COrvanFilePath none;
    EXPECT_EQ(E_FAIL, file->CreateCopyOfTempFile(&none));
    EXPECT_TRUE(none.IsEmptyPath());
    EXPECT_EQ(FilesIn(COrvanDirectoryPath::GetTempFileDirectoryPath()), before);

    ProbePtr lonely = MakeProbe(nullptr);
    // The missing working set has its own code, E_UNEXPECTED, apart from the E_FAIL for a file
    // that is gone.
    EXPECT_EQ(E_UNEXPECTED, lonely->CreateCopyOfTempFile(&none));
    void* other = nullptr;
    EXPECT_EQ(E_NOINTERFACE, lonely->QueryInterface(UUID_IAnnotationDownloadProgress, &other));
}

TEST(CoAnnotationRasterImageFactoryTest, RegisteredTypesAndElements)
{
    // Has to come before the factory calls, which look up the types registered here.
    RegisterMediaAnnotations();
    TestWorkingSet workingSet;
    for (ANNOTATION_TYPE type : { ANNOTATION_RASTERIMAGE, ANNOTATION_METAFILE, ANNOTATION_DOWNLOADIMAGE }) {
        CComPtr<IAnnotation4Base> made = CreateAnnotationObject(type, &workingSet);
        ASSERT_TRUE(made) << int(type);
        EXPECT_EQ(made->GetAnnotationType(), type);
    }
    ASSERT_TRUE(workingSet.AddFile(
        L"imagesanim.gif", MediaTestPictures::Gif({ "#ff0000", "#0000ff" }, { 100, 300 })));
    IAnnotation4Base* read = nullptr;
    ASSERT_EQ(S_OK,
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(
            "<g class=\"animatedgif\" fixedratio=\"1\" x=\"0\" y=\"0\" width=\"8\" height=\"6\" "
            "xlink:href=\"imagesanim.gif\"/>",
            &workingSet, &read, false));
    CComPtr<IAnnotation4Base> object;
    // Attach takes over the reference that the call returned without adding another, so the one
    // release by CComPtr is enough.
    object.Attach(read);
    EXPECT_EQ(object->GetAnnotationType(), ANNOTATION_RASTERIMAGE);
    CBoolProp fixed(PROPERTYID(15));
    object->GetProperty(&fixed);
    EXPECT_TRUE(fixed.m_Value);
    // Called by hand, since this object is not held by a probe pointer whose deleter would do it,
    // and before the last reference is released.
    object->GoingOutOfScope();
}

TEST(CoAnnotationRasterImageFactoryTest, PropertiesAndHitTesting)
{
    TestWorkingSet workingSet;
    ASSERT_TRUE(workingSet.AddFile(L"imagesred.png", MediaTestPictures::Png(8, 6, Qt::red)));
    ProbePtr image = MakeProbe(&workingSet);
    ASSERT_EQ(S_OK, LoadFromText(image.get(), "<image " + kPlace + " xlink:href=\"imagesred.png\"/>"));
    // Properties 79 and 80 give the picture's own size in pixels, 8 x 6, and not the 40 x 30 it is
    // drawn at.
    const struct {
        int id;
        long value;
    } longs[] = { { 59, CoAnnotationRasterImage::ImageTypePngOrBitmap }, { 79, 8 }, { 80, 6 } };
    for (const auto& c : longs) {
        CLongProp value(PROPERTYID(c.id));
        EXPECT_EQ(S_OK, image->GetProperty(&value)) << c.id;
        EXPECT_EQ(value.m_Value, c.value) << c.id;
    }
    CStringProp path(PROPERTYID(38));
    EXPECT_EQ(S_OK, image->GetProperty(&path));
    EXPECT_TRUE(COrvanFilePath(path.m_Value).IsEqualPath(workingSet.GetPathNameForToken(L"imagesred.png")));
    // The path can be read but not set, so a property cannot point the object at another file.
    EXPECT_EQ(E_NOTIMPL, image->PutProperty(CStringProp(PROPERTYID(38), L"/etc/passwd")));
    CLongProp legacy(PROPERTYID(1));
    EXPECT_EQ(E_NOTIMPL, image->GetProperty(&legacy));
    // Starts as true so that the false found afterwards must have been written by the call.
    CBoolProp animated(PROPERTYID(36), true);
    EXPECT_EQ(S_OK, image->GetProperty(&animated));
    EXPECT_FALSE(animated.m_Value);

    // The body is the half-open rectangle; the selection adds the margin.
    EXPECT_EQ(image->HitTestBody(PointF(10, 20), 1.0f, HITTEST_BODY_MASK), HITTEST_BODY);
    // The right and lower edges lie at 50, so this point is just inside both.
    EXPECT_EQ(image->HitTestBody(PointF(49.9f, 49.9f), 1.0f, HITTEST_BODY_MASK), HITTEST_BODY);
    RectF selection(10, 20, 40, 30);
    image->AdjustBoundingRectToSelectionRect(selection, 1.0f);
    // The margin is 5 on each side: 10 and 20 become 5 and 15, and the sides of 40 and 30 grow by
    // 10 each. The reverse call has to give back exactly the rectangle it started from.
    EXPECT_EQ(selection, RectF(5, 15, 50, 40));
    image->AdjustSelectionRectToBoundingRect(selection, 1.0f);
    EXPECT_EQ(selection, RectF(10, 20, 40, 30));

    ProbePtr lonely = MakeProbe(nullptr);
    CLongProp width(PROPERTYID(79));
    // Without a picture there is no size to report, so the property is refused instead of given as
    // 0.
    EXPECT_EQ(E_NOTIMPL, lonely->GetProperty(&width));
    CStringProp token(PROPERTYID(37));
    EXPECT_EQ(E_NOTIMPL, lonely->GetProperty(&token));
}
