/*
 * Tests the document scanner object from outside: its drawing is checked by sampling pixels, its
 * controls by pressing and releasing at their centres. A queue of coloured frames stands for the
 * camera and a settable number for the clock, so missed frames, tooltips and countdowns run
 * without hardware or waiting. Both are put into globals that the object reads, which is why the
 * fixture clears them after each test. Most tests draw once first, so that the layout is in place
 * before they ask for rectangles.
 */
#include "CAnnotationDocumentScanner.h"

#include "CAnnotationClock.h"
#include "CBoolProp.h"
#include "CDocCamButton.h"
#include "CDocCamDrawerButton.h"
#include "CDocCamDrawerSeparator.h"
#include "FakeDocumentScanner.h"
#include "GXImage.h"
#include "GXTestCanvas.h"
#include "IORVANXMLWriter.h"
#include "RecordingResource.h"

#include <QPixmap>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <deque>
#include <memory>

namespace {

// A camera of the tests: hands out the frames queued, in order; a queued
// empty pointer is a grab that answers true without a picture.
class DocCamTestDriver : public FakeDocumentScanner {
public:
    // Answers itself, so that whoever asks for an instance still grabs from this queue and raises
    // this counter.
    IDocumentScanner* GetInstance() override { return this; }
    bool GrabImage(boost::shared_ptr<GXImage>& image) override
    {
        ++grabs;
        // An empty queue is a missed frame and leaves the caller's image untouched. That differs
        // from a queued empty pointer, which answers true and replaces the image with nothing.
        if (frames.empty())
            return false;
        image = frames.front();
        frames.pop_front();
        return true;
    }
    ORVAN_DOCCAM_ID GetDocCamIdentifier() override { return model; }
    void Queue(QColor colour, int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            QPixmap pixmap(64, 48);
            pixmap.fill(colour);
            // The top-left corner marks which way up the frame is.
            QImage marked = pixmap.toImage();
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    marked.setPixel(x, y, qRgb(255, 255, 0));
            frames.push_back(boost::shared_ptr<GXImage>(new GXImage(QPixmap::fromImage(marked))));
        }
    }
    std::deque<boost::shared_ptr<GXImage>> frames;
    ORVAN_DOCCAM_ID model = 3;
    int grabs = 0;
};

// The scanner is reference counted, so the smart pointer must release it rather than delete it,
// and has to tell it first that it is going out of scope.
struct DocCamDeleter {
    void operator()(CAnnotationDocumentScanner* scanner) const
    {
        scanner->GoingOutOfScope();
        scanner->Release();
    }
};
typedef std::unique_ptr<CAnnotationDocumentScanner, DocCamDeleter> DocCamPtr;

class CAnnotationDocumentScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every control picture is the same blue square; the tests check places, states and
        // colours, not the artwork.
        resource = boost::make_shared<RecordingResource>();
        for (const wchar_t* id : { L"capture", L"capture_to_page", L"capture_delay", L"zoom_out", L"zoom_in",
                 L"brightness_high", L"brightness_low", L"focus_auto", L"focus_in", L"focus_out", L"settings",
                 L"close", L"stop", L"more" }) {
            QPixmap icon(16, 16);
            icon.fill(Qt::blue);
            resource->setImage(CAtlString(id), boost::shared_ptr<GXImage>(new GXImage(icon)));
        }
        pAnnotationResource_G = resource;
        // The lambda reads the fixture's number on each call, so raising now moves the object's
        // time. It holds this, so it must be removed before the fixture goes.
        CAnnotationClock::SetTickSource([this] { return DWORD(now); });
    }
    void TearDown() override
    {
        // Null brings back the fake. The global may point at this fixture's driver, which is
        // destroyed after TearDown.
        SetGlobalDocumentScanner(nullptr);
        CAnnotationClock::SetTickSource({});
        pAnnotationResource_G.reset();
    }
    DocCamPtr Make() { return DocCamPtr(new CAnnotationDocumentScanner); }
    QImage Draw(CAnnotationDocumentScanner* scanner, bool force = false)
    {
        // The canvas is larger than the default object, which ends at 582 across and 485 down, so
        // a white border remains for checks outside it.
        mosaiq::test::GXTestCanvas canvas(640, 500);
        EXPECT_EQ(S_OK, scanner->DrawAnnotation(canvas.gc, RectF(0, 0, 640, 500), force, 1.0f));
        return canvas.finish();
    }
    // Press and release at the centre of a control.
    static PointF Centre(const RectF& r) { return PointF(r.X + r.Width / 2, r.Y + r.Height / 2); }
    DOCCAM_ACTION Click(CAnnotationDocumentScanner* scanner, const wchar_t* id)
    {
        const PointF at = Centre(scanner->DrawerButton(id)->HitRect());
        // The press alone must answer nothing; the action comes with the release on the same
        // control. Draw first, so that the button has its rectangle.
        EXPECT_EQ(DOCCAM_ACTION_NONE, scanner->HitTestInteractiveContent(at, 1, true));
        return scanner->HitTestInteractiveContent(at, 1, false);
    }

    boost::shared_ptr<RecordingResource> resource;
    DocCamTestDriver driver;
    uint32_t now = 100000;
};

// The image area of the default object: (50, 25) to (582, 445).
const QPoint kImageMiddle(316, 300);

} // namespace

TEST_F(CAnnotationDocumentScannerTest, FakeDriverShowsTheDisconnectedView)
{
    DocCamPtr scanner = Make();
    EXPECT_EQ(scanner->GetAnnotationType(), ANNOTATION_DOCUMENTSCANNER);
    RectF bounds;
    scanner->get_RawPosition(&bounds);
    // Position and size: the object covers 50 to 582 across and 5 to 485 down.
    EXPECT_EQ(bounds, RectF(50, 5, 532, 480));
    CComPtr<IAnnotation4DocumentScanner> face;
    ASSERT_EQ(
        S_OK, scanner->QueryInterface(UUID_IAnnotation4DocumentScanner, reinterpret_cast<void**>(&face.p)));
    face->RotateImage(false);
    // Starts as true, so the false below proves that the object wrote an answer.
    CBoolProp group(PROPERTYID(24), true);
    scanner->GetProperty(&group);
    EXPECT_FALSE(group.m_Value);
    // The flag is global and may still be set from an earlier draw, so it is cleared to show that
    // this draw raises it.
    DOCCAM_ERROR_MSG_OCCURED_G = false;
    const QImage picture = Draw(scanner.get());
    EXPECT_TRUE(DOCCAM_ERROR_MSG_OCCURED_G);
    EXPECT_TRUE(scanner->ControlsDisabled());
    // Black image area with white text somewhere across its middle.
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 60, 60), qRgb(0, 0, 0));
    int white = 0;
    for (int y = 215; y < 260; ++y)
        for (int x = 60; x < 570; ++x)
            white += qGray(mosaiq::test::pixelAt(picture, x, y)) > 200;
    // Glyph shapes and smoothing differ between systems, so the test asks only for some bright
    // pixels, not for an exact picture.
    EXPECT_GT(white, 50);
    // Title bar and control bar grey, white outside.
    EXPECT_NE(mosaiq::test::pixelAt(picture, 300, 12), qRgb(255, 255, 255));
    EXPECT_NE(mosaiq::test::pixelAt(picture, 300, 470), qRgb(255, 255, 255));
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 20, 20), qRgb(255, 255, 255));
    for (const auto& id : { L"capture", L"zoom_in", L"settings" })
        EXPECT_TRUE(scanner->DrawerButton(id)->IsDisabled());
    EXPECT_EQ(Click(scanner.get(), L"zoom_in"), DOCCAM_ACTION_NONE);
    // Closing has to work without a camera, unlike the disabled drawer buttons above.
    const PointF close = Centre(scanner->CloseButton()->HitRect());
    EXPECT_EQ(DOCCAM_ACTION_NONE, scanner->HitTestInteractiveContent(close, 1, true));
    EXPECT_EQ(DOCCAM_ACTION_CLOSE, scanner->HitTestInteractiveContent(close, 1, false));
}

TEST_F(CAnnotationDocumentScannerTest, MissedFramesHoldThenDisconnect)
{
    SetGlobalDocumentScanner(&driver);
    // The two models differ in pace, not in patience: 5 misses at a delay of 200 and 25 at 40 both
    // come to 1000.
    for (ORVAN_DOCCAM_ID model : { 3, 7 }) {
        driver.model = model;
        DocCamPtr scanner = Make();
        driver.Queue(Qt::red);
        QImage picture = Draw(scanner.get());
        EXPECT_EQ(mosaiq::test::pixelAt(picture, kImageMiddle.x(), kImageMiddle.y()), qRgb(255, 0, 0));
        EXPECT_FALSE(scanner->ControlsDisabled());
        const int limit = model == 7 ? 25 : 5;
        EXPECT_EQ(scanner->MissedFrameLimit(), limit);
        EXPECT_EQ(scanner->FrameDelays()[0], model == 7 ? 40 : 200);
        // The last picture stays up for exactly limit misses. With model 3, draws one to five
        // without a frame are still red and the sixth shows the disconnected view.
        for (int i = 0; i < limit; ++i) {
            picture = Draw(scanner.get());
            ASSERT_EQ(mosaiq::test::pixelAt(picture, kImageMiddle.x(), kImageMiddle.y()), qRgb(255, 0, 0))
                << i;
        }
        picture = Draw(scanner.get());
        EXPECT_EQ(mosaiq::test::pixelAt(picture, 60, 60), qRgb(0, 0, 0));
        EXPECT_TRUE(scanner->ControlsDisabled());
        EXPECT_TRUE(scanner->DrawerButton(L"zoom_in")->IsDisabled());
        // One good frame is enough to enable the controls again.
        driver.Queue(Qt::green);
        Draw(scanner.get());
        EXPECT_FALSE(scanner->DrawerButton(L"zoom_in")->IsDisabled());
    }
}

TEST_F(CAnnotationDocumentScannerTest, EmptyGrabDropsTheFrameAndModelSevenOnce)
{
    SetGlobalDocumentScanner(&driver);
    DocCamPtr scanner = Make();
    driver.Queue(Qt::red);
    // A grab that succeeds without a picture is no miss: the red frame goes at once instead of
    // being held for five draws.
    driver.frames.push_back({});
    Draw(scanner.get());
    const QImage picture = Draw(scanner.get());
    EXPECT_EQ(mosaiq::test::pixelAt(picture, kImageMiddle.x(), kImageMiddle.y()), qRgb(0, 0, 0));

    // The model changes under a living scanner, which has to pick it up with the next frame.
    driver.model = 7;
    driver.Queue(Qt::red, 2);
    Draw(scanner.get());
    EXPECT_EQ(scanner->Model(), 7);
    EXPECT_EQ(scanner->FrameDelays()[0], 40);
    scanner->DoAnimation(true);
    // The animation lowers the delay from 40 to 30. The draws after it must leave that alone,
    // because a model's own delay is applied when the model changes and not with every frame.
    EXPECT_EQ(scanner->FrameDelays()[0], 30);
    Draw(scanner.get()); // the animation ends on this draw
    Draw(scanner.get()); // a later frame of the same model
    EXPECT_EQ(scanner->FrameDelays()[0], 30);
}

TEST_F(CAnnotationDocumentScannerTest, RotateFlagTurnsTheFrame)
{
    SetGlobalDocumentScanner(&driver);
    DocCamPtr scanner = Make();
    driver.Queue(Qt::red);
    QImage picture = Draw(scanner.get());
    // The marked corner lands top left of the image area.
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 55, 30), qRgb(255, 255, 0));
    scanner->RotateImage(true);
    driver.Queue(Qt::red);
    picture = Draw(scanner.get());
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 55, 30), qRgb(255, 0, 0));
    // Turned by half a circle, the mark lies at the bottom right; this point is 6 units inside the
    // corner at (582, 445).
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 576, 439), qRgb(255, 255, 0));
}

TEST_F(CAnnotationDocumentScannerTest, PausedDrawsTheFrameWithoutGrabbing)
{
    SetGlobalDocumentScanner(&driver);
    DocCamPtr scanner = Make();
    driver.Queue(Qt::red);
    Draw(scanner.get());
    scanner->PauseRendering();
    scanner->PauseRendering();
    // Pauses are counted: after two pauses and one resume the scanner is still paused.
    scanner->ResumeRendering();
    EXPECT_TRUE(scanner->IsRenderingPaused());
    const int grabs = driver.grabs;
    // The waiting green frame would show if the draw grabbed it; the unchanged counter and the red
    // picture both say it did not.
    driver.Queue(Qt::green);
    const QImage picture = Draw(scanner.get());
    EXPECT_EQ(driver.grabs, grabs);
    EXPECT_EQ(mosaiq::test::pixelAt(picture, kImageMiddle.x(), kImageMiddle.y()), qRgb(255, 0, 0));
}

TEST_F(CAnnotationDocumentScannerTest, InactiveDrawsNothingAndIsNeverHit)
{
    DocCamPtr scanner = Make();
    // An inactive scanner stays on the page but must not draw or catch the pointer, so each kind
    // of hit test is asked, including a redraw rectangle that covers it completely.
    EXPECT_EQ(S_OK, scanner->PutProperty(CBoolProp(PROPERTYID(164), false)));
    CBoolProp active(PROPERTYID(164), true);
    EXPECT_EQ(S_OK, scanner->GetProperty(&active));
    EXPECT_FALSE(active.m_Value);
    const QImage picture = Draw(scanner.get());
    EXPECT_EQ(mosaiq::test::countInk(picture, qRgb(255, 255, 255)), 0);
    CAtlString target;
    EXPECT_EQ(scanner->HitTestBody(PointF(300, 300), 1, HITTEST_BODY_MASK), HITTEST_NONE);
    EXPECT_EQ(
        scanner->HitTestAnnotationAgainstPoint(PointF(300, 300), 1, HITTEST_BODY_MASK, target), HITTEST_NONE);
    const tagRECT all = { 0, 0, 1000, 1000 };
    EXPECT_EQ(scanner->HitTestAnnotationAgainstRedrawRect(all), HITTEST_NONE);
    // Switching it on again restores the hits, so the earlier misses came from the flag and not
    // from the point.
    scanner->PutProperty(CBoolProp(PROPERTYID(164), true));
    EXPECT_EQ(scanner->HitTestBody(PointF(300, 300), 1, HITTEST_BODY_MASK), HITTEST_BODY);
}

TEST_F(CAnnotationDocumentScannerTest, SaveAndLoad)
{
    DocCamPtr scanner = Make();
    // In these flavours the object is left out, yet the save reports success, so the rest of the
    // page can still be written.
    for (XSAVE flavour : { XSAVE_LEGACY1, XSAVE_LEGACY2, XSAVE_WEBEXPORT }) {
        CComPtr<IORVANXMLWriter> writer;
        IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p);
        EXPECT_EQ(S_OK, scanner->SaveToXML(flavour, writer, -1));
        EXPECT_TRUE(writer->get_output().IsEmpty());
    }
    TiXmlDocument source;
    source.Parse(
        "<documentscanner xml:id=\"annotation.cam\" x=\"10\" y=\"20\" width=\"400\" height=\"300\"/>");
    EXPECT_EQ(S_OK, scanner->LoadFromXML(source.RootElement()));
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p);
    EXPECT_EQ(S_OK, scanner->SaveToXML(XSAVE_DEFAULT, writer, -1));
    // The rotation centre follows from the loaded position: 10 + 400 / 2 = 210 and 20 + 300 / 2 =
    // 170.
    EXPECT_EQ(std::string(writer->get_output().GetString()),
        "<documentscanner RotationPoint=\"(320.000000,240.000000)\" transform=\"rotate(0.00,210.00,170.00)\" "
        "xml:id=\"annotation.cam\" visible=\"1\" x=\"10.00\" y=\"20.00\" width=\"400.00\" "
        "height=\"300.00\"/>");

    const char* const bad[] = {
        "<documentscanner x=\"1\" y=\"2\" width=\"3\"/>",
        "<documentscanner x=\"1\" y=\"2\" width=\"nan\" height=\"4\"/>",
    };
    // A missing attribute and an unusable number give different codes, in the order of the texts
    // above.
    const HRESULT results[] = { E_INVALIDARG, E_FAIL };
    for (int i = 0; i < 2; ++i) {
        TiXmlDocument document;
        document.Parse(bad[i]);
        EXPECT_EQ(results[i], scanner->LoadFromXML(document.RootElement())) << bad[i];
        RectF bounds;
        scanner->get_RawPosition(&bounds);
        // A failed load must leave the earlier position alone, so the object never ends up with
        // half of a new one.
        EXPECT_EQ(bounds, RectF(10, 20, 400, 300));
    }
    EXPECT_FALSE(scanner->AllowRotate());
    EXPECT_EQ(scanner->GetMinimumSize().Width, 378);
    EXPECT_EQ(scanner->GetMinimumSize().Height, 315);
}

TEST_F(CAnnotationDocumentScannerTest, LayoutOfTheControlBar)
{
    DocCamPtr scanner = Make();
    Draw(scanner.get());
    const float bar = scanner->ControlBarRect().X;
    // Offsets from the bar's left edge. Buttons are 28 wide and separators 6: the first group
    // starts at 6 and ends at 62 + 28 = 90, its separator takes 90 to 96, and the next group
    // starts at 96.
    const struct {
        const wchar_t* id;
        float offset;
    } cells[] = { { L"capture", 6 }, { L"capture_to_page", 34 }, { L"capture_delay", 62 },
        { L"zoom_out", 96 }, { L"zoom_in", 124 }, { L"brightness_low", 158 }, { L"brightness_high", 186 },
        { L"focus_auto", 220 }, { L"focus_out", 248 }, { L"focus_in", 276 } };
    for (const auto& c : cells) {
        EXPECT_EQ(scanner->DrawerButton(c.id)->HitRect().X - bar, c.offset) << c.id;
        EXPECT_EQ(scanner->DrawerButton(c.id)->HitRect().Width, 28) << c.id;
    }
    EXPECT_EQ(scanner->Separator(L"capture")->Position().X - bar, 90);
    EXPECT_EQ(scanner->Separator(L"zoom")->Position().X - bar, 152);
    EXPECT_EQ(scanner->Separator(L"brightness")->Position().X - bar, 214);
    const RectF& settings = scanner->DrawerButton(L"settings")->HitRect();
    // The settings button is placed from the right: 28 for itself and a margin of 6.
    EXPECT_EQ(bar + scanner->ControlBarRect().Width - settings.X, 34);
    EXPECT_EQ(settings.X - scanner->Separator(L"settings")->Position().X, 6);
    // This button exists but gets no cell in the bar; its empty rectangle keeps it from taking up
    // room.
    EXPECT_EQ(scanner->DrawerButton(L"mixed_reality")->HitRect(), RectF(0, 0, 0, 0));
    // Ten buttons with three separators, then settings with its own separator, make 15.
    EXPECT_EQ(scanner->Widgets().size(), 15u);

    // Model 8 has no settings button and no separator before it.
    SetGlobalDocumentScanner(&driver);
    driver.model = 8;
    driver.Queue(Qt::red);
    Draw(scanner.get());
    EXPECT_EQ(scanner->Widgets().size(), 13u);
    EXPECT_EQ(scanner->GetSettingsMenuPosition().x, 0);
}

TEST_F(CAnnotationDocumentScannerTest, ClicksAnswerActionCodes)
{
    SetGlobalDocumentScanner(&driver);
    DocCamPtr scanner = Make();
    // Each draw takes one frame, so the queue holds more than the test needs; otherwise a later
    // draw would count as a miss.
    driver.Queue(Qt::red, 10);
    Draw(scanner.get());
    EXPECT_EQ(Click(scanner.get(), L"zoom_in"), DOCCAM_ACTION_ZOOM_IN);
    // Press on one, release on another: nothing, both unpressed.
    EXPECT_EQ(DOCCAM_ACTION_NONE,
        scanner->HitTestInteractiveContent(Centre(scanner->DrawerButton(L"zoom_in")->HitRect()), 1, true));
    EXPECT_EQ(DOCCAM_ACTION_NONE,
        scanner->HitTestInteractiveContent(Centre(scanner->DrawerButton(L"zoom_out")->HitRect()), 1, false));
    EXPECT_FALSE(scanner->DrawerButton(L"zoom_in")->IsDepressed());
    EXPECT_FALSE(scanner->DrawerButton(L"zoom_out")->IsDepressed());

    EXPECT_EQ(Click(scanner.get(), L"capture_to_page"), DOCCAM_ACTION_CAPTURE_TO_PAGE);
    // The flash is counted in draws, not in time: the next draw shows the green frame and uses it
    // up, and the one after is plain red again.
    EXPECT_EQ(scanner->CaptureFlashFrames(), 1);
    QImage picture = Draw(scanner.get());
    // The green capture frame inside the image area's edge.
    const QColor frame = QColor::fromRgb(mosaiq::test::pixelAt(picture, 316, 28));
    // Compared with a margin because the green may be mixed with the red picture below it.
    EXPECT_GT(frame.green(), frame.red() + 100);
    picture = Draw(scanner.get());
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 316, 28), qRgb(255, 0, 0));

    EXPECT_EQ(Click(scanner.get(), L"settings"), DOCCAM_ACTION_SETTINGS);
    EXPECT_TRUE(scanner->DrawerButton(L"settings")->IsSelected());
    tagTIMELAPSE_CAPTURE_INFO info;
    info.total = 10;
    info.taken = 3;
    info.interval = 60;
    scanner->SetTimeLapseCaptureInfo(info);
    EXPECT_EQ(Click(scanner.get(), L"capture_delay"), DOCCAM_ACTION_CAPTURE_DELAY);
    // Settings was clicked first and capture_delay second; after the update only the later one of
    // the two is still selected.
    scanner->UpdateMenuButtonState();
    EXPECT_FALSE(scanner->DrawerButton(L"settings")->IsSelected());
    EXPECT_TRUE(scanner->DrawerButton(L"capture_delay")->IsSelected());
    const CPoint anchor = scanner->GetTimeLapseMenuPosition();
    EXPECT_EQ(anchor.x, int(scanner->DrawerButton(L"capture_delay")->HitRect().X));
    // The menu hangs on the button's left edge, one unit above its top, cut to whole numbers.
    EXPECT_EQ(anchor.y, int(scanner->DrawerButton(L"capture_delay")->HitRect().Y - 1));
}

TEST_F(CAnnotationDocumentScannerTest, ToolTipAfterOneSecondInsideTheImageArea)
{
    DocCamPtr scanner = Make();
    Draw(scanner.get());
    // The buttons at the two ends of the bar, where a tip centred on its button could stick out on
    // the left or on the right.
    for (const wchar_t* id : { L"capture", L"settings" }) {
        CDocCamDrawerButton* button = scanner->DrawerButton(id);
        scanner->UpdateMouseHover(Centre(button->HitRect()), 1);
        EXPECT_EQ(button->ToolTipDue(), now + 1000);
        // One tick past the due time, so that the next draw has to show the tip.
        now += 1001;
        Draw(scanner.get());
        const RectF box = button->LastToolTipBox();
        const RectF area = scanner->GetImagePosition();
        EXPECT_GT(box.Width, 0) << id;
        EXPECT_GE(box.X, area.X + 2) << id;
        // The small allowance takes up float rounding; the tip has to keep 2 units from both sides
        // of the image area.
        EXPECT_LE(box.X + box.Width, area.X + area.Width - 2 + 0.01f) << id;
        EXPECT_LT(box.Y + box.Height, button->HitRect().Y) << id;
    }
    scanner->UpdateMouseHover(Centre(scanner->CloseButton()->HitRect()), 1);
    EXPECT_TRUE(scanner->CloseButton()->IsHover());
    // Moving on to another control takes back the pending tip; 0 means that none is due.
    EXPECT_EQ(scanner->DrawerButton(L"settings")->ToolTipDue(), 0u);
}

TEST_F(CAnnotationDocumentScannerTest, CountdownTexts)
{
    DocCamPtr scanner = Make();
    const struct {
        int32_t interval;
        uint32_t remaining; // 0: the tick has passed
        const wchar_t* text;
    } cases[] = {
        { 5, 3250, L"-03:2" },
        { 60, 61500, L"-01:02" },
        { 7200, 3661000, L"-01:01" },
        { 60, 0, L"-00:00" },
        { 0, 1500, L"-01:5" },
        { -4, 999, L"-00:9" },
    };
    for (const auto& c : cases) {
        tagTIMELAPSE_CAPTURE_INFO info;
        info.total = 10;
        info.taken = 3;
        info.interval = c.interval;
        // For 0 the tick is put 5000 in the past; the text must then stop at zero and not count on
        // below it.
        info.nextCaptureTick = c.remaining ? now + c.remaining : now - 5000;
        scanner->SetTimeLapseCaptureInfo(info);
        EXPECT_EQ(scanner->CountdownText(now), CAtlString(c.text)) << c.interval;
    }
    EXPECT_EQ(scanner->CounterText(), CAtlString(L"(3 /10)"));
    // Odd records draw without harm: nothing runs, or a count above.
    const tagTIMELAPSE_CAPTURE_INFO odd[]
        = { { -5, -7, 0, 0 }, { 0, 0, 1, 0 }, { 3, 9, 5, 0 }, { 2, 1, 0, 0 } };
    for (const auto& info : odd) {
        scanner->SetTimeLapseCaptureInfo(info);
        // The check is the S_OK inside Draw; what these records look like is left open.
        Draw(scanner.get());
    }
}

TEST_F(CAnnotationDocumentScannerTest, AnimationsOpenAtOnceCloseUntilCancelled)
{
    DocCamPtr scanner = Make();
    scanner->DoAnimation(true);
    EXPECT_TRUE(scanner->IsAnimating());
    EXPECT_TRUE(scanner->DrawerButton(L"mixed_reality")->IsSelected());
    // Opening ends with the first draw, which also takes the selection off the button but keeps
    // the shorter delay.
    Draw(scanner.get());
    EXPECT_FALSE(scanner->IsAnimating());
    EXPECT_FALSE(scanner->DrawerButton(L"mixed_reality")->IsSelected());
    EXPECT_EQ(scanner->FrameDelays()[0], 30);

    scanner->DoAnimation(false);
    const QImage closing = Draw(scanner.get());
    // Closing draws nothing, and a draw does not end it as it does for opening; the scanner stays
    // blank until the animation is cancelled.
    EXPECT_EQ(mosaiq::test::countInk(closing, qRgb(255, 255, 255)), 0);
    scanner->CancelAnimation();
    EXPECT_FALSE(scanner->IsAnimating());
    const QImage live = Draw(scanner.get());
    EXPECT_GT(mosaiq::test::countInk(live, qRgb(255, 255, 255)), 1000);
}

TEST_F(CAnnotationDocumentScannerTest, RectanglesCursorAndHandles)
{
    DocCamPtr scanner = Make();
    Draw(scanner.get());
    // The bars start half a unit in from the object's corner at (50, 5). The control bar begins at
    // 5.5 + 480 - 40 = 445.5.
    EXPECT_EQ(scanner->TitleBarRect(), RectF(50.5f, 5.5f, 532, 20));
    EXPECT_EQ(scanner->ControlBarRect(), RectF(50.5f, 445.5f, 532, 40));
    // The image area reaches one unit under both bars: it starts at 24.5, while the title bar ends
    // at 25.5, and it ends at 446.5, while the control bar starts at 445.5.
    EXPECT_EQ(scanner->GetImagePosition(), RectF(50.5f, 24.5f, 532, 422));

    const PointF close = Centre(scanner->CloseButton()->HitRect());
    // Controls answer 512 instead of the body code, so that a press there can be told from one on
    // the picture.
    EXPECT_EQ(scanner->HitTestBody(close, 1, 0), HITTEST(512));
    EXPECT_EQ(scanner->HitTestBody(Centre(scanner->DrawerButton(L"zoom_in")->HitRect()), 1, 0), HITTEST(512));
    EXPECT_EQ(scanner->HitTestBody(PointF(300, 200), 1, 0), HITTEST_BODY);
    // The right edge at 50 + 532 = 582 no longer belongs to the object.
    EXPECT_EQ(scanner->HitTestBody(PointF(582, 200), 1, 0), HITTEST_NONE);
    EXPECT_FALSE(scanner->SetCursor(tagPOINT { int(close.X), int(close.Y) }, 1));
    EXPECT_FALSE(scanner->SetCursor(tagPOINT { 300, 200 }, 1));
    // One cursor for each call, in order: 0 over the button and 14 over the picture.
    EXPECT_EQ(resource->cursors(), std::vector<int>({ 0, 14 }));
    pAnnotationResource_G.reset();
    // Without a resource there is no cursor to set, and the answer changes to true.
    EXPECT_TRUE(scanner->SetCursor(tagPOINT { 300, 200 }, 1));

    // A corner drag keeps the aspect even when asked not to.
    float distance = 0;
    scanner->PositionHandle(HITTEST_RESIZE, 1, 900, 600, false, &distance, nullptr);
    RectF bounds;
    scanner->get_RawPosition(&bounds);
    // A free drag from (50, 5) to (900, 600) would give 850 by 595, a ratio of about 1.43; the
    // expected one is about 1.11.
    EXPECT_NEAR(bounds.Width / bounds.Height, 532.0f / 480.0f, 0.01f);
}

TEST_F(CAnnotationDocumentScannerTest, LooksAndTheStopButton)
{
    SetGlobalDocumentScanner(&driver);
    DocCamPtr scanner = Make();
    driver.Queue(Qt::red, 10);
    Draw(scanner.get());
    CDocCamDrawerButton* zoom = scanner->DrawerButton(L"zoom_in");
    const RectF cell = zoom->HitRect();
    // Close to the cell's left edge, to read the background and not the button's picture.
    const QPoint corner(int(cell.X) + 3, int(cell.Y) + 14);
    const QRgb plain = mosaiq::test::pixelAt(Draw(scanner.get()), corner.x(), corner.y());
    // Pressed: blue; it stays for two renders after the release.
    scanner->HitTestInteractiveContent(Centre(cell), 1, true);
    QColor pressed = QColor::fromRgb(mosaiq::test::pixelAt(Draw(scanner.get()), corner.x(), corner.y()));
    EXPECT_GT(pressed.blue(), pressed.red() + 40);
    scanner->HitTestInteractiveContent(Centre(cell), 1, false);
    // Of the two draws after the release, the first is still blue and the second is plain again,
    // so even a short click can be seen.
    pressed = QColor::fromRgb(mosaiq::test::pixelAt(Draw(scanner.get()), corner.x(), corner.y()));
    EXPECT_GT(pressed.blue(), pressed.red() + 40);
    // Has to be a draw of its own, as the held look is counted down by drawing.
    EXPECT_EQ(mosaiq::test::pixelAt(Draw(scanner.get()), corner.x(), corner.y()), plain);
    // Hover lightens the cell.
    scanner->UpdateMouseHover(Centre(cell), 1);
    const QColor hover = QColor::fromRgb(mosaiq::test::pixelAt(Draw(scanner.get()), corner.x(), corner.y()));
    EXPECT_GT(hover.lightness(), QColor::fromRgb(plain).lightness());

    // The stop button answers only while a time-lapse runs.
    tagTIMELAPSE_CAPTURE_INFO info;
    // One of four pictures taken and the next one 20 seconds away: the time-lapse is running.
    info.total = 4;
    info.taken = 1;
    info.interval = 30;
    info.nextCaptureTick = now + 20000;
    scanner->SetTimeLapseCaptureInfo(info);
    Draw(scanner.get());
    const PointF stop = Centre(scanner->StopButton()->HitRect());
    EXPECT_EQ(scanner->HitTestBody(stop, 1, 0), HITTEST(512));
    EXPECT_EQ(DOCCAM_ACTION_NONE, scanner->HitTestInteractiveContent(stop, 1, true));
    EXPECT_EQ(DOCCAM_ACTION_STOP, scanner->HitTestInteractiveContent(stop, 1, false));
    // All four are taken, so the run is over. There is no draw in between, so the button's old
    // place is hit again and it is the finished count that keeps it from answering.
    info.taken = 4;
    scanner->SetTimeLapseCaptureInfo(info);
    EXPECT_EQ(DOCCAM_ACTION_NONE, scanner->HitTestInteractiveContent(stop, 1, true));
    EXPECT_EQ(DOCCAM_ACTION_NONE, scanner->HitTestInteractiveContent(stop, 1, false));
}
