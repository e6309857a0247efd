/*
 * Builds download image annotations from small XML texts or through the manipulator, draws them on
 * an off-screen canvas and judges the result by single pixels. A recording resource provider,
 * installed globally for each test, supplies a one-colour placeholder, so the icon can be told
 * from the box and the bar, and its calls can be counted. The other tests follow the redraw timer
 * through the Qt event loop, the effect of good and bad XML on token and bounds, and the property
 * and interface answers.
 */
#include "CoAnnotationDownloadImage.h"

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "GXImage.h"
#include "GXTestCanvas.h"
#include "IORVANXMLWriter.h"
#include "MediaTestObjects.h"
#include "RecordingResource.h"
#include "RegisterMediaAnnotations.h"
#include "TestWorkingSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace {

using mosaiq::test::TestWorkingSet;

struct DownloadImageDeleter {
    void operator()(CoAnnotationDownloadImage* image) const
    {
        // This has to come before Release, which may drop the last reference and leave nothing to
        // call.
        image->GoingOutOfScope();
        image->Release();
    }
};
typedef std::unique_ptr<CoAnnotationDownloadImage, DownloadImageDeleter> DownloadImagePtr;

HRESULT DownloadLoad(IAnnotation4Base* object, const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    // Text without a root element gives E_FAIL, the same code a refused load can give. The element
    // belongs to the local document and is gone once this returns.
    return document.RootElement() ? object->LoadFromXML(document.RootElement()) : E_FAIL;
}

const QRgb kDownloadIconColour = qRgb(0, 160, 255);

// A provider whose placeholder picture is one colour, installed while the
// test runs.
class CoAnnotationDownloadImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QPixmap icon(10, 10);
        icon.fill(QColor::fromRgb(kDownloadIconColour));
        resource = boost::make_shared<RecordingResource>();
        resource->setDownloadPlaceholderImage(boost::shared_ptr<GXImage>(new GXImage(icon)));
        // The drawing code finds the provider through this global. The fixture keeps its own
        // reference so that tests can read the call counts, and TearDown clears the global again.
        pAnnotationResource_G = resource;
    }
    void TearDown() override { pAnnotationResource_G.reset(); }

    // 200 x 100 at the origin, no picture.
    DownloadImagePtr Empty()
    {
        DownloadImagePtr image(new CoAnnotationDownloadImage(&workingSet));
        // An ASSERT macro returns without a value and so can't be used in a function that returns
        // the image; a failed load is recorded and the test goes on.
        EXPECT_EQ(S_OK,
            DownloadLoad(image.get(),
                "<downloadimage x=\"0\" y=\"0\" width=\"200\" height=\"100\" xlink:href=\"\"/>"));
        return image;
    }
    // The canvas is 20 pixels wider and higher than the object from Empty, which leaves a white
    // margin to sample. Tests in which drawing must fail pass the expected code.
    QImage Drawn(CoAnnotationDownloadImage* image, HRESULT expected = S_OK)
    {
        mosaiq::test::GXTestCanvas canvas(220, 120);
        EXPECT_EQ(expected, image->DrawAnnotation(canvas.gc, RectF(0, 0, 220, 120), false, 1.0f));
        return canvas.finish();
    }

    boost::shared_ptr<RecordingResource> resource;
    TestWorkingSet workingSet;
};

// Near the bar's bottom the done part runs to yellow-green, the rest to black.
bool DownloadBarDoneAt(const QImage& picture, int x)
{
    const QColor colour = QColor::fromRgb(mosaiq::test::pixelAt(picture, x, 88));
    // Grey, white and black fail the first test because their channels are equal. The placeholder
    // colour 0, 160, 255 would pass both, so the sampled row has to lie below the icon.
    return colour.green() > colour.red() + 20 && colour.green() > 150;
}

} // namespace

TEST_F(CoAnnotationDownloadImageTest, EmptyHrefDrawsBoxIconAndBar)
{
    DownloadImagePtr image = Empty();
    EXPECT_FALSE(image->HasImage());
    const QImage picture = Drawn(image.get());
    EXPECT_EQ(resource->count("GetDownloadPlaceholderImage"), 1);
    // Icon: side min(60, 160) = 60, centred across, a little above the middle.
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 100, 40), kDownloadIconColour);
    // A side of 60 centred at 100 runs from 70 to 130, so 72 is just inside the icon and 68 just
    // outside.
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 72, 40), kDownloadIconColour);
    EXPECT_NE(mosaiq::test::pixelAt(picture, 68, 40), kDownloadIconColour);
    // The grey box around it; white outside the object.
    const QColor box = QColor::fromRgb(mosaiq::test::pixelAt(picture, 20, 40));
    EXPECT_LT(box.red(), 255);
    EXPECT_EQ(box.red(), box.blue());
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 210, 110), qRgb(255, 255, 255));
    // The bar (31 to 181 across, 80 to 90 down) holds no done part.
    for (int x : { 40, 100, 170 })
        EXPECT_FALSE(DownloadBarDoneAt(picture, x)) << x;

    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p);
    EXPECT_EQ(S_OK, image->SaveToXML(XSAVE_DEFAULT, writer, -1));
    const std::string text = writer->get_output().GetString();
    // Searching backwards from position 0 can match at the very start or not at all, so a result
    // of 0 means the text begins with this.
    EXPECT_EQ(text.rfind("<downloadimage xmlns:xlink=\"http://www.w3.org/1999/xlink\" ", 0), 0u) << text;
    // The integers that were loaded come back with two decimals, and the empty href is written out
    // rather than dropped. Attributes between the namespace and x are left unchecked.
    EXPECT_NE(text.find(" x=\"0.00\" y=\"0.00\" width=\"200.00\" height=\"100.00\" xlink:href=\"\"/>"),
        std::string::npos)
        << text;
}

TEST_F(CoAnnotationDownloadImageTest, ProgressFillsTheBar)
{
    RegisterMediaAnnotations();
    const struct {
        long progress;
        bool left; // x 40
        bool middle; // x 100
        // The bar is 150 wide, from 31 to 181. At 50 the done part ends at 31 + 75 = 106, so 100
        // is still inside it and 170 is not.
        bool right; // x 170
    } cases[] = { { 0, false, false, false }, { 50, true, true, false }, { 100, true, true, true } };
    for (const auto& c : cases) {
        CComPtr<IAnnotation4Base> made
            = CAnnotationManipulator::CreateDownloadAnnotation(&workingSet, 0, 0, 200, 100, CAtlString());
        ASSERT_TRUE(made);
        // Guards the static_cast below: an object of another type ends the test before it is used
        // as a download image.
        ASSERT_EQ(made->GetAnnotationType(), ANNOTATION_DOWNLOADIMAGE);
        CAnnotationManipulator::InitializeDownloadProperties(made, 4711, nullptr, true);
        CAnnotationManipulator::SetDownloadProgress(made, c.progress);
        auto* image = static_cast<CoAnnotationDownloadImage*>(made.p);
        EXPECT_EQ(image->Progress(), c.progress);
        const QImage picture = Drawn(image);
        EXPECT_EQ(DownloadBarDoneAt(picture, 40), c.left) << c.progress;
        EXPECT_EQ(DownloadBarDoneAt(picture, 100), c.middle) << c.progress;
        EXPECT_EQ(DownloadBarDoneAt(picture, 170), c.right) << c.progress;
        CAnnotationManipulator::DecrementDownloadRefCount(made);
        CAnnotationManipulator::ClearDownloadProperties(made);
    }
}

// The busy indicator scales with the placeholder: nothing of the drawing
// lands outside the object, whose 2-pixel outline straddles its edge.
TEST_F(CoAnnotationDownloadImageTest, DrawingStaysInsideTheObject)
{
    // A small, a medium and a large object, the last with a different aspect ratio, so an
    // indicator of fixed size would stick out of the smallest.
    const QSize sizes[] = { QSize(60, 30), QSize(200, 100), QSize(600, 280) };
    for (const QSize& size : sizes) {
        SCOPED_TRACE(size.width());
        DownloadImagePtr image(new CoAnnotationDownloadImage(&workingSet));
        ASSERT_EQ(S_OK,
            DownloadLoad(image.get(),
                "<downloadimage x=\"20\" y=\"20\" width=\"" + std::to_string(size.width()) + "\" height=\""
                    + std::to_string(size.height()) + "\" xlink:href=\"\"/>"));
        // A value between the ends makes the bar draw both its done and its remaining part.
        image->SetDownloadProgress(40);
        mosaiq::test::GXTestCanvas canvas(size.width() + 40, size.height() + 40);
        canvas.painter->setRenderHint(QPainter::Antialiasing);
        ASSERT_EQ(S_OK,
            image->DrawAnnotation(
                canvas.gc, RectF(0, 0, size.width() + 40, size.height() + 40), false, 1.0f));
        const QImage picture = canvas.finish();
        // One pixel more on each side for the outer half of the outline: a width of 200 covers
        // columns 19 to 220.
        const QRect object(19, 19, size.width() + 2, size.height() + 2);
        // The union stays equal to the object rectangle exactly when the ink doesn't reach beyond
        // it.
        EXPECT_EQ(mosaiq::test::inkBounds(picture, qRgb(255, 255, 255)).united(object), object);
    }
}

TEST_F(CoAnnotationDownloadImageTest, WithoutPlaceholderPictureNoBar)
{
    resource->setDownloadPlaceholderImage({});
    DownloadImagePtr image = Empty();
    // With full progress a bar would be green at 100, so its absence there shows that drawing
    // stopped before the bar.
    image->SetDownloadProgress(100);
    const QImage picture = Drawn(image.get(), E_FAIL);
    EXPECT_FALSE(DownloadBarDoneAt(picture, 100));
}

TEST_F(CoAnnotationDownloadImageTest, RedrawsEveryHundredMillisecondsUntilUnregistered)
{
    DownloadImagePtr image = Empty();
    // Property 7 supplies the id that arrives with each redraw request, checked below as 12.
    image->PutProperty(CLongProp(PROPERTYID(7), 12));
    MediaTestRedraws redraws;
    QElapsedTimer clock;
    clock.start();
    image->RegisterAppRequest(&redraws);
    // The timer fires only while events are processed. The 5 second limit keeps a dead timer from
    // hanging the test.
    while (redraws.ids.size() < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(redraws.ids.size(), 2u);
    // Two periods are 200 ms, or 190 if both fire 5 % early; 180 leaves a little more room.
    EXPECT_GE(clock.elapsed(), 180); // coarse timers may fire 5 % early
    EXPECT_EQ(redraws.ids[1], 12u);
    image->RegisterAppRequest(nullptr);
    clock.restart();
    // 250 ms would hold two more periods, and events are still processed so that a running timer
    // could show itself.
    while (clock.elapsed() < 250)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(redraws.ids.size(), 2u);
}

TEST_F(CoAnnotationDownloadImageTest, LoadingByKind)
{
    const QByteArray png = MediaTestPictures::Png(8, 6, Qt::red);
    const struct {
        const char* name;
        std::string xml;
        HRESULT result;
        const wchar_t* token; // null: none
    } cases[] = {
        { "token in capitals",
            "<downloadimage x=\"1\" y=\"2\" width=\"30\" height=\"40\" xlink:href=\"IMAGES/a.png\"/>", S_OK,
            L"IMAGES/a.png" },
        { "missing width", "<downloadimage x=\"1\" y=\"2\" height=\"40\" xlink:href=\"\"/>", E_INVALIDARG,
            nullptr },
        { "missing href", "<downloadimage x=\"1\" y=\"2\" width=\"30\" height=\"40\"/>", E_FAIL, nullptr },
        { "outside file",
            "<downloadimage x=\"1\" y=\"2\" width=\"30\" height=\"40\" xlink:href=\"/etc/hostname\"/>", S_OK,
            nullptr },
    };
    for (const auto& c : cases) {
        DownloadImagePtr image(new CoAnnotationDownloadImage(&workingSet));
        // Left, top, right and bottom, so the object starts as 10 x 10 at 7, 7. These bounds
        // differ from those in the XML and show whether a load got as far as setting them.
        image->put_RawPosition(7, 7, 17, 17, false);
        EXPECT_EQ(c.result, DownloadLoad(image.get(), c.xml)) << c.name;
        // The download image hands property 37 to the page-object base;
        // the raster image's answer shows the token.
        CStringProp token(PROPERTYID(37));
        // The qualified name bypasses the virtual call and asks the raster base directly.
        const HRESULT found = image->CoAnnotationRasterImage::GetProperty(&token);
        EXPECT_EQ(SUCCEEDED(found), c.token != nullptr) << c.name;
        if (c.token) {
            EXPECT_EQ(token.m_Value, CAtlString(c.token)) << c.name;
        }
        RectF bounds;
        image->get_RawPosition(&bounds);
        // A missing width is refused before the bounds are touched. A missing href also fails, but
        // by then the new position has been taken over.
        EXPECT_EQ(bounds, c.result == E_INVALIDARG ? RectF(7, 7, 10, 10) : RectF(1, 2, 30, 40)) << c.name;
    }
    // None of the four cases put data into the working set, not even the one that names an
    // existing kind of path outside it.
    EXPECT_EQ(workingSet.GetSizeOfWorkingSet(), 0u);

    // A data value is taken into the working set and drawn, bar over it.
    DownloadImagePtr image(new CoAnnotationDownloadImage(&workingSet));
    EXPECT_EQ(S_OK,
        DownloadLoad(image.get(),
            "<downloadimage x=\"0\" y=\"0\" width=\"200\" height=\"100\" xlink:href=\"data:;base64,"
                + png.toBase64().toStdString() + "\"/>"));
    EXPECT_TRUE(image->HasImage());
    EXPECT_GT(workingSet.GetSizeOfWorkingSet(), 0u);
    const QImage picture = Drawn(image.get());
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 100, 40), qRgb(255, 0, 0));
    // The object has its own picture, so the provider is never asked for a placeholder.
    EXPECT_EQ(resource->count("GetDownloadPlaceholderImage"), 0);
}

TEST_F(CoAnnotationDownloadImageTest, Properties)
{
    DownloadImagePtr image = Empty();
    CLongProp opacity(PROPERTYID(4));
    EXPECT_EQ(E_NOTIMPL, image->GetProperty(&opacity));
    // Starts as true, so an S_OK that left the value alone would fail the check below.
    CBoolProp group(PROPERTYID(24), true);
    EXPECT_EQ(S_OK, image->GetProperty(&group));
    EXPECT_FALSE(group.m_Value);
    CComPtr<IAnnotationDownloadProgress> progress;
    // The smart pointer takes over the reference handed out here. It is declared after image and
    // so releases it before the image's own deleter runs.
    EXPECT_EQ(
        S_OK, image->QueryInterface(UUID_IAnnotationDownloadProgress, reinterpret_cast<void**>(&progress.p)));
    CComPtr<IAnnotation4ActiveContent> active;
    EXPECT_EQ(
        S_OK, image->QueryInterface(UUID_IAnnotation4ActiveContent, reinterpret_cast<void**>(&active.p)));
}
