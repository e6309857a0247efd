// Pictures of the browser object for a look by eye: the bar below and on
// top, developer mode, a loading page with a long address holding markup,
// and the error screen; also the download placeholder at three sizes.

#include "BrowserTestObjects.h"
#include "CBoolProp.h"
#include "CMetaProp.h"
#include "CoAnnotationDownloadImage.h"
#include "CoAnnotationLearningObject.h"
#include "CoAnnotationUrl.h"
#include "GXImage.h"
#include "GXTestCanvas.h"
#include "IORVANXMLWriter.h"
#include "RecordingBrowserDelegate.h"
#include "RecordingResource.h"
#include "TestWorkingSet.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

using mosaiq::test::RecordingBrowserDelegate;
using mosaiq::test::TestBrowser;

// The half-unit inset keeps the one-pixel outline inside the pixmap. For 16 by 16 the ellipse runs
// from 0.5 to 15.5, and the outline adds half a pixel on each side.
boost::shared_ptr<GXImage> ScreenshotIcon(int w, int h, QColor colour)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    painter.drawEllipse(QRectF(0.5, 0.5, w - 1, h - 1));
    // The painter has to let go of the pixmap before the image takes it over.
    painter.end();
    return boost::shared_ptr<GXImage>(new GXImage(pixmap));
}

void ScreenshotSave(const QImage& image, const char* name)
{
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    // A failed ASSERT leaves only this helper: the test is marked as failed but goes on to its
    // next picture.
    ASSERT_TRUE(image.save(QString(MOSAIQ_SCREENSHOT_DIR) + "/" + name + ".png"));
}

// Installs a resource with coloured discs as icons, so the pictures do not depend on real artwork,
// and draws a browser onto a canvas of the wanted size.
class BrowserScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        boost::shared_ptr<RecordingResource> resource(new RecordingResource);
        const struct {
            const wchar_t* name;
            QColor colour;
            int w;
        } icons[] = { { L"browserBack", Qt::darkBlue, 16 }, { L"browserForward", Qt::darkBlue, 16 },
            { L"browserHome", Qt::darkGreen, 16 }, { L"setBrowserHome", Qt::darkYellow, 16 },
            { L"browserDev", Qt::darkMagenta, 16 }, { L"browserOnScreenKeyboard", Qt::darkGray, 35 },
            { L"browserGo", Qt::green, 16 }, { L"browserStop", Qt::red, 16 },
            { L"browserReload", Qt::blue, 16 }, { L"browserFlip", Qt::darkCyan, 16 },
            { L"browserOopsFace", Qt::yellow, 48 } };
        // The table holds only widths. The height is 16 except for the 48-wide face, which is
        // square; the keyboard icon thus becomes 35 by 16.
        for (const auto& icon : icons)
            resource->setImage(
                CAtlString(icon.name), ScreenshotIcon(icon.w, icon.w == 48 ? 48 : 16, icon.colour));
        pAnnotationResource_G = resource;
    }
    // The resource is global, so it must be cleared or the next test would draw with these icons.
    void TearDown() override { pAnnotationResource_G.reset(); }

    QImage Draw(TestBrowser* browser, int w, int h)
    {
        mosaiq::test::GXTestCanvas canvas(w, h);
        canvas.painter->setRenderHint(QPainter::Antialiasing);
        canvas.painter->setRenderHint(QPainter::TextAntialiasing);
        browser->DrawAnnotation(canvas.gc, RectF(0, 0, float(w), float(h)), false, 1);
        return canvas.finish();
    }
};

TEST_F(BrowserScreenshotTest, Bar)
{
    // The new object starts with one reference, which the Release at the end gives back. The
    // position is given as corners, so this is 480 by 320 with a margin of 10 on the canvas.
    TestBrowser* browser = new TestBrowser;
    browser->put_RawPosition(10, 10, 490, 330, false);
    boost::shared_ptr<RecordingBrowserDelegate> view(new RecordingBrowserDelegate);
    QPixmap page(444, 253);
    page.fill(QColor(250, 250, 255));
    QPainter painter(&page);
    painter.drawText(QRect(20, 20, 400, 40), Qt::AlignLeft, QStringLiteral("A web page"));
    painter.end();
    view->image.reset(new QPixmap(page));
    // Tags, ampersands and a two-byte UTF-8 letter show whether the address is drawn as plain
    // text. The second hex escape ends at the ampersand because that is no hex digit.
    view->currentUrl
        = "https://orvan.example/<b>lesson</b>?q=caf\xc3\xa9&lang=de_DE&a=very-long-address-that-goes-on";
    ASSERT_TRUE(browser->SetBrowserDelegate(view));
    browser->SetHomeUrl(CAtlString(L"https://orvan.example/"));
    browser->NavigateProgress(60);
    ScreenshotSave(Draw(browser, 500, 340), "browser_bar_below");

    // The three pictures use one object and each keeps the settings before it, so the error screen
    // also has the bar on top and developer mode on.
    browser->PutProperty(CMetaProp(CAtlString(L"barOnTop"), new CBoolProp(PROPERTYID(171), true)));
    browser->SetDeveloperMode(true);
    ScreenshotSave(Draw(browser, 500, 340), "browser_bar_on_top_developer");

    view->failed = true;
    ScreenshotSave(Draw(browser, 500, 340), "browser_error_screen");
    browser->Release();
}

TEST_F(BrowserScreenshotTest, MinimumWidthWithoutView)
{
    // No delegate is set, so this shows the object without any view, at 280 by 125.
    TestBrowser* browser = new TestBrowser;
    browser->put_RawPosition(10, 10, 290, 135, false);
    ScreenshotSave(Draw(browser, 300, 145), "browser_minimum_no_view");
    browser->Release();
}

} // namespace

// A learning-object tile with a short and a long title holding markup, and
// the placeholder picture a URL object without a page saves.
TEST_F(BrowserScreenshotTest, LearningObjectAndPlaceholder)
{
    // The downcast holds because SetUp installed a RecordingResource in this global.
    auto resource = boost::static_pointer_cast<RecordingResource>(pAnnotationResource_G);
    resource->setLearningObjectImage(ScreenshotIcon(64, 64, Qt::darkGreen));
    const char* const titles[]
        = { "Course", "A <b>very</b> long course title that cannot fit its caption box" };
    QImage both = mosaiq::test::makeCanvas(480, 140);
    // Both tiles share one canvas of 480: the first covers 20 to 220, the second 250 to 450.
    for (int i = 0; i < 2; ++i) {
        CoAnnotationLearningObject* object = new CoAnnotationLearningObject(nullptr);
        TiXmlDocument document;
        TiXmlElement element("learningobject");
        element.SetAttribute("title", titles[i]);
        element.SetAttribute("x", i == 0 ? "20" : "250");
        element.SetAttribute("y", "20");
        element.SetAttribute("width", "200");
        element.SetAttribute("height", "100");
        ASSERT_EQ(object->LoadFromXML(&element), S_OK);
        boost::shared_ptr<QPainter> painter(new QPainter(&both));
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        object->DrawAnnotation(gc, RectF(0, 0, 480, 140), false, 1);
        // The context shares the painter, so both must go before the next round. An image takes
        // one painter at a time, and resetting the painter alone would leave it active.
        gc.reset();
        painter.reset();
        object->Release();
    }
    ScreenshotSave(both, "learningobject_tiles");

    mosaiq::test::TestWorkingSet workingSet;
    CoAnnotationUrl* url = new CoAnnotationUrl(&workingSet);
    url->put_RawPosition(0, 0, 160, 90, true);
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p);
    // Only the preview file matters here; the XML in the writer is not looked at. The file is
    // found again through the object's preview token in the working set.
    url->SaveBackwardsCompatibleXML(writer, true);
    QImage saved(QFile::decodeName(
        workingSet.GetPathNameForToken(url->PreviewToken()).GetFilePathStringA_UTF8().GetString()));
    ASSERT_FALSE(saved.isNull());
    QImage shown = mosaiq::test::makeCanvas(180, 110, Qt::darkCyan);
    // The painter is a temporary that ends with this statement, so the drawing is complete before
    // the save. The dark ground leaves a 10-pixel border that shows where the placeholder's edges
    // are.
    QPainter(&shown).drawImage(10, 10, saved);
    ScreenshotSave(shown, "url_placeholder");
    url->Release();
}

// Download placeholders without a picture, small to large: the busy mark
// beside the bar shrinks with it and stays inside.
TEST_F(BrowserScreenshotTest, DownloadPlaceholders)
{
    auto resource = boost::static_pointer_cast<RecordingResource>(pAnnotationResource_G);
    resource->setDownloadPlaceholderImage(ScreenshotIcon(48, 48, Qt::darkBlue));
    const QSize sizes[] = { QSize(60, 30), QSize(200, 100), QSize(600, 280) };
    QImage all = mosaiq::test::makeCanvas(940, 320);
    int left = 20;
    for (const QSize& size : sizes) {
        // Declared before the image and alive until after its Release, since the image keeps using
        // the working set.
        mosaiq::test::TestWorkingSet workingSet;
        CoAnnotationDownloadImage* image = new CoAnnotationDownloadImage(&workingSet);
        TiXmlElement element("downloadimage");
        element.SetAttribute("x", left);
        element.SetAttribute("y", 20);
        element.SetAttribute("width", size.width());
        element.SetAttribute("height", size.height());
        element.SetAttribute("xlink:href", "");
        ASSERT_EQ(image->LoadFromXML(&element), S_OK);
        image->SetDownloadProgress(40);
        boost::shared_ptr<QPainter> painter(new QPainter(&all));
        painter->setRenderHint(QPainter::Antialiasing);
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        EXPECT_EQ(image->DrawAnnotation(gc, RectF(0, 0, 940, 320), false, 1), S_OK);
        gc.reset();
        painter.reset();
        // Called while the object is still whole; Release may then destroy it.
        image->GoingOutOfScope();
        image->Release();
        // Places the three side by side with gaps of 20: they start at 20, 100 and 320, and the
        // last ends at 920 on the 940-wide canvas.
        left += size.width() + 20;
    }
    ScreenshotSave(all, "download_placeholders");
    // Cuts out the first placeholder, which covers 20 to 80 across and 20 to 50 down, and enlarges
    // it four times. The default scaling does not smooth, so single pixels stay visible.
    ScreenshotSave(all.copy(0, 0, 120, 70).scaled(480, 280), "download_placeholder_small_enlarged");
}
