#include "BrowserAddress.h"
#include "BrowserButton.h"
#include "BrowserRendering.h"
#include "BrowserTestObjects.h"
#include "BrowserWidgetPreview.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CMetaProp.h"
#include "CStringProp.h"
#include "GXTestCanvas.h"
#include "IRedrawAdvise.h"
#include "IThumbnailRedrawAdvise.h"
#include "RecordingBrowserDelegate.h"
#include "RecordingResource.h"
#include "SetHomeBrowserButton.h"
#include "StopGoBrowserButton.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <boost/make_shared.hpp>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using mosaiq::test::RecordingBrowserDelegate;
using mosaiq::test::TestBrowser;

class BrowserRedraws : public IRedrawAdvise, public IThumbnailRedrawAdvise {
public:
    void RequestRedraw(unsigned int id) override { ids.push_back(id); }
    void RequestRedraw(tagRECT rect) override { rects.push_back(rect); }
    void RequestThumbnailRedraw() override { ++thumbnails; }
    std::vector<unsigned int> ids;
    std::vector<tagRECT> rects;
    int thumbnails = 0;
};

boost::shared_ptr<QPixmap> BrowserSolidPixmap(int w, int h, QColor colour = Qt::red)
{
    boost::shared_ptr<QPixmap> pixmap(new QPixmap(w, h));
    pixmap->fill(colour);
    return pixmap;
}

// A browser of 400 x 300 at (0, 0) with a view.
struct BrowserFixture {
    BrowserFixture()
        : browser(new TestBrowser)
        , view(new RecordingBrowserDelegate)
    {
        browser->put_RawPosition(0, 0, 400, 300, false);
        browser->RegisterAppRequest(&redraws);
        browser->SetThumbnailRedrawAdvise(&redraws);
    }
    ~BrowserFixture()
    {
        browser->GoingOutOfScope();
        browser->Release();
    }
    void Attach() { ASSERT_TRUE(browser->SetBrowserDelegate(view)); }
    PointF Centre(const wchar_t* id) const
    {
        const RectF& r = browser->Button(id)->position;
        return PointF(r.X + r.Width / 2, r.Y + r.Height / 2);
    }
    TestBrowser* browser;
    boost::shared_ptr<RecordingBrowserDelegate> view;
    BrowserRedraws redraws;
};

TEST(CoAnnotationBrowserGeometryTest, RectanglesFollowChromeAndBar)
{
    BrowserFixture f;
    EXPECT_EQ(RectF(9, 9, 382, 251), f.browser->AnnotationRect());
    EXPECT_EQ(RectF(18, 18, 364, 233), f.browser->BrowserRect());
    EXPECT_FLOAT_EQ(280, f.browser->GetMinimumSize().Width);
    EXPECT_FLOAT_EQ(125, f.browser->GetMinimumSize().Height);

    struct Case {
        const wchar_t* name;
        bool value;
        RectF browser;
    } cases[] = {
        { L"barOnTop", true, RectF(18, 49, 364, 233) },
        { L"barVisible", false, RectF(18, 18, 364, 264) },
        { L"chrome", false, RectF(9, 9, 382, 282) },
    };
    for (const Case& c : cases) {
        BrowserFixture g;
        EXPECT_EQ(S_OK,
            g.browser->PutProperty(CMetaProp(CAtlString(c.name), new CBoolProp(PROPERTYID(171), c.value))));
        EXPECT_EQ(c.browser, g.browser->BrowserRect()) << QString::fromWCharArray(c.name).toStdString();
    }
}

TEST(CoAnnotationBrowserDelegateTest, AttachRefuseDetach)
{
    BrowserFixture f;
    f.browser->NavigateTo("https://orvan.example/later");
    EXPECT_TRUE(f.browser->SetBrowserDelegate(f.view));
    // The stored address is loaded right after the view is laid out.
    const std::vector<std::string> expected { "Initialize", "SetRedrawRequester", "SetViewRect", "LoadUrl" };
    EXPECT_EQ(expected, f.view->Names());
    EXPECT_EQ(RectF(18, 18, 364, 233), f.view->viewRects.back());
    EXPECT_EQ(std::vector<std::string> { "https://orvan.example/later" }, f.view->Addresses());

    boost::shared_ptr<RecordingBrowserDelegate> second(new RecordingBrowserDelegate);
    EXPECT_FALSE(f.browser->SetBrowserDelegate(second));
    EXPECT_EQ(f.view, f.browser->GetDelegate());
    EXPECT_TRUE(second->calls.empty());

    EXPECT_TRUE(f.browser->SetBrowserDelegate({}));
    EXPECT_FALSE(f.browser->GetDelegate());
    // Signals of the detached view are ignored.
    f.view->started();
    f.view->completed(true);
    EXPECT_FALSE(f.browser->IsLoading());
    EXPECT_FALSE(f.browser->IsTimerRunning());

    boost::shared_ptr<RecordingBrowserDelegate> broken(new RecordingBrowserDelegate);
    broken->initializeAnswer = false;
    EXPECT_FALSE(f.browser->SetBrowserDelegate(broken));
    EXPECT_EQ(std::vector<std::string> { "Initialize" }, broken->Names());
}

TEST(CoAnnotationBrowserDelegateTest, SignalsDriveNavigationState)
{
    BrowserFixture f;
    f.Attach();
    const auto stopGo = boost::dynamic_pointer_cast<StopGoBrowserButton>(f.browser->Button(L"browserStopGo"));
    f.view->started();
    EXPECT_TRUE(f.browser->IsLoading());
    EXPECT_TRUE(f.browser->IsTimerRunning());
    EXPECT_EQ(1, stopGo->state);
    f.view->progress(40);
    EXPECT_EQ(40, f.browser->GetProgress());

    f.browser->SetHomeUrl(CAtlString(L"https://orvan.example/"));
    f.view->currentUrl = "https://orvan.example/";
    const auto setHome
        = boost::dynamic_pointer_cast<SetHomeBrowserButton>(f.browser->Button(L"setBrowserHome"));
    f.view->completed(false);
    EXPECT_TRUE(setHome->enabled) << "completion without update leaves set-home";
    EXPECT_EQ("https://orvan.example/", f.browser->GetUrl());
    EXPECT_EQ(2, stopGo->state);
    EXPECT_FALSE(f.browser->IsLoading());
    EXPECT_EQ(1, f.redraws.thumbnails);
    f.view->completed(true);
    EXPECT_FALSE(setHome->enabled);
    // The timer stops at its next tick.
    EXPECT_TRUE(f.browser->IsTimerRunning());
    f.browser->OnTimer();
    EXPECT_FALSE(f.browser->IsTimerRunning());
}

TEST(CoAnnotationBrowserPropertyTest, AddressAndNamedProperties)
{
    BrowserFixture f;
    f.Attach();
    f.browser->NavigateTo("https://orvan.example/a");
    f.view->currentUrl = "https://orvan.example/a";
    f.browser->SetHomeUrl(CAtlString(L"https://orvan.example/b"));
    const size_t loads = f.view->Addresses().size();
    f.browser->SetHomeUrl(CAtlString(L"https://orvan.example/a"));
    EXPECT_FALSE(
        boost::dynamic_pointer_cast<SetHomeBrowserButton>(f.browser->Button(L"setBrowserHome"))->enabled);
    f.browser->SetHomeUrl(CAtlString(L"https://orvan.example/b"));
    EXPECT_EQ(
        S_OK, f.browser->PutProperty(CStringProp(PROPERTYID(158), CAtlString(L"https://orvan.example/a"))));
    EXPECT_EQ(loads, f.view->Addresses().size());
    EXPECT_TRUE(
        boost::dynamic_pointer_cast<SetHomeBrowserButton>(f.browser->Button(L"setBrowserHome"))->enabled);
    EXPECT_EQ(
        S_OK, f.browser->PutProperty(CStringProp(PROPERTYID(158), CAtlString(L"https://orvan.example/b"))));
    EXPECT_EQ("https://orvan.example/b", f.view->Addresses().back());
    CStringProp address(PROPERTYID(158));
    EXPECT_EQ(S_OK, f.browser->GetProperty(&address));
    EXPECT_EQ(CAtlString(L"https://orvan.example/a"), address.m_Value) << "read from the view";

    CBoolProp canGroup(PROPERTYID(24), true);
    EXPECT_EQ(S_OK, f.browser->GetProperty(&canGroup));
    EXPECT_FALSE(canGroup.m_Value);
    CStringProp token(PROPERTYID(37));
    EXPECT_EQ(E_NOTIMPL, f.browser->GetProperty(&token));
    CStringProp file(PROPERTYID(38));
    EXPECT_EQ(E_FAIL, f.browser->GetProperty(&file));
    f.browser->SetPreviewToken(CAtlString(L"tok"));
    EXPECT_EQ(E_FAIL, f.browser->GetProperty(&file)) << "no working set";

    const wchar_t* flags[] = { L"chrome", L"barVisible", L"barOnTop", L"applyMask", L"showAddress" };
    for (const wchar_t* name : flags) {
        BrowserFixture g;
        CMetaProp read(CAtlString(name), new CBoolProp(PROPERTYID(171)));
        EXPECT_EQ(S_OK, g.browser->GetProperty(&read));
        const bool before = static_cast<CBoolProp*>(read.m_pValue)->m_Value;
        const size_t redraws = g.redraws.ids.size();
        EXPECT_EQ(S_OK,
            g.browser->PutProperty(CMetaProp(CAtlString(name), new CBoolProp(PROPERTYID(171), !before))));
        EXPECT_GT(g.redraws.ids.size(), redraws);
        EXPECT_EQ(S_OK, g.browser->GetProperty(&read));
        EXPECT_EQ(!before, static_cast<CBoolProp*>(read.m_pValue)->m_Value)
            << QString::fromWCharArray(name).toStdString();
    }
    EXPECT_EQ(S_OK,
        f.browser->PutProperty(
            CMetaProp(CAtlString(L"setTransparentColor"), new CLongProp(PROPERTYID(171), 0xFF00FF00))));
    CMetaProp colour(CAtlString(L"setTransparentColor"), new CLongProp(PROPERTYID(171)));
    EXPECT_EQ(S_OK, f.browser->GetProperty(&colour));
    EXPECT_EQ(0xFF00FF00, static_cast<CLongProp*>(colour.m_pValue)->m_Value);
}

TEST(CoAnnotationBrowserPropertyTest, ChromeTrueGrowsEveryTime)
{
    BrowserFixture f;
    for (int i = 0; i < 2; ++i)
        f.browser->PutProperty(CMetaProp(CAtlString(L"chrome"), new CBoolProp(PROPERTYID(171), true)));
    RectF r;
    f.browser->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(472, r.Width);
    EXPECT_FLOAT_EQ(434, r.Height);
}

TEST(CoAnnotationBrowserHitTest, Regions)
{
    BrowserFixture f;
    f.Attach();
    f.browser->ReCalculateButtonBar(f.browser->BrowserRect());
    const PointF back = f.Centre(L"browserBack");
    const PointF keyboard = f.Centre(L"browserOnScreenKeyboard");
    const RectF field = f.browser->AddressUrlRect();
    const PointF inField(field.X, field.Y); // left and top edges inclusive
    struct Case {
        const char* what;
        PointF p;
        bool mask;
        HITTEST expected;
    } cases[] = {
        { "button", back, false, 0x200000000200ULL },
        { "button masked", back, true, 0x200000000200ULL },
        { "separator", f.Centre(L"seperator"), false, 0x200000000200ULL },
        { "keyboard", keyboard, false, 0x40000000200ULL },
        { "address field", inField, false, 0x100000000002ULL },
        { "page", PointF(200, 100), false, 0x202 },
        { "page masked without picture", PointF(200, 100), true, HITTEST_NONE },
        { "margin", PointF(12, 12), false, 2 },
        { "outside", PointF(500, 500), false, HITTEST_NONE },
    };
    for (const Case& c : cases) {
        f.browser->PutProperty(CMetaProp(CAtlString(L"applyMask"), new CBoolProp(PROPERTYID(171), c.mask)));
        EXPECT_EQ(c.expected, f.browser->HitTestRegion(c.p, 1, 0)) << c.what;
    }
    f.view->image = BrowserSolidPixmap(10, 10);
    EXPECT_EQ(0x202u, f.browser->HitTestRegion(PointF(200, 100), 1, 0)) << "masked with a picture";
}

TEST(CoAnnotationBrowserButtonTest, PressAndReleaseElsewhereTriggersNothing)
{
    BrowserFixture f;
    f.Attach();
    f.browser->ReCalculateButtonBar(f.browser->BrowserRect());
    EXPECT_EQ(0, f.browser->OnMouseDown(f.Centre(L"browserBack"), 0));
    EXPECT_TRUE(f.browser->Button(L"browserBack")->down);
    EXPECT_EQ(0, f.browser->OnMouseUp(f.Centre(L"browserForward"), 0));
    EXPECT_TRUE(f.view->commands.empty());
    EXPECT_FALSE(f.browser->Button(L"browserBack")->down);
    EXPECT_EQ(0, f.browser->Button(L"browserBack")->pressFrames);

    EXPECT_EQ(0, f.browser->OnMouseDown(f.Centre(L"browserBack"), 0));
    EXPECT_EQ(0, f.browser->OnMouseUp(f.Centre(L"browserBack"), 0));
    EXPECT_EQ(std::vector<std::string> { "back" }, f.view->commands);
    // The page gets the rest, with the view's own answer.
    EXPECT_EQ(7, f.browser->OnMouseDown(PointF(200, 100), 0));
    EXPECT_EQ(7, f.browser->OnMouseUp(PointF(200, 100), 0));
}

TEST(CoAnnotationBrowserButtonTest, TriggerResults)
{
    BrowserFixture f;
    struct Case {
        const wchar_t* id;
        int state;
        int result;
        const char* command;
    } cases[] = {
        { L"browserBack", 0, 0, "back" },
        { L"browserForward", 0, 0, "forward" },
        { L"setBrowserHome", 0, 3, "" },
        { L"browserDev", 0, 0, "debug" },
        { L"browserStopGo", 0, 4, "load" },
        { L"browserStopGo", 2, 0, "refresh" },
        { L"browserStopGo", 1, 0, "stop" },
        { L"seperator", 0, 0, "" },
    };
    EXPECT_EQ(0, f.browser->triggerAction(f.browser->Button(L"setBrowserHome"))) << "no view";
    EXPECT_FALSE(f.browser->IsTimerRunning());
    f.Attach();
    for (const Case& c : cases) {
        f.view->commands.clear();
        if (const auto stopGo = boost::dynamic_pointer_cast<StopGoBrowserButton>(f.browser->Button(c.id)))
            stopGo->state = c.state;
        EXPECT_EQ(c.result, f.browser->triggerAction(f.browser->Button(c.id)));
        EXPECT_EQ(c.command, f.view->commands.empty() ? std::string() : f.view->commands[0]);
        EXPECT_TRUE(f.browser->IsTimerRunning());
    }
    const RectF before = f.browser->BrowserRect();
    f.browser->triggerAction(f.browser->Button(L"browserFlip"));
    EXPECT_TRUE(f.browser->BarOnTop());
    EXPECT_FLOAT_EQ(before.Y + 31, f.browser->BrowserRect().Y);
    EXPECT_EQ(f.browser->BrowserRect(), f.view->viewRects.back());
}

TEST(CoAnnotationBrowserButtonTest, HomeAddressesThatMayLoad)
{
    struct Case {
        const wchar_t* home;
        const char* loaded;
    } cases[] = {
        { L"https://orvan.example/a", "https://orvan.example/a" },
        { L"orvan.example", "http://orvan.example" },
        { L"orvan.example:8080/x", "http://orvan.example:8080/x" },
        { L"HTTP://orvan.example/", "HTTP://orvan.example/" },
        { L"file:///etc/passwd", nullptr },
        { L"javascript:alert(1)", nullptr },
        { L"JavaScript:x", nullptr },
        { L"data:text/html,x", nullptr },
        { L"", nullptr },
    };
    for (const Case& c : cases) {
        BrowserFixture f;
        f.Attach();
        f.browser->SetHomeUrl(CAtlString(c.home));
        f.browser->triggerAction(f.browser->Button(L"browserHome"));
        if (c.loaded)
            EXPECT_EQ(std::vector<std::string> { c.loaded }, f.view->Addresses());
        else
            EXPECT_TRUE(f.view->Addresses().empty()) << f.view->Addresses().front();
    }
}

TEST(CoAnnotationBrowserButtonTest, RenderTable)
{
    // highlighted, down, frames before, background, frames after.
    enum Background { None, Hover, Pressed };
    struct Case {
        bool highlighted;
        bool down;
        int before;
        Background background;
        int after;
    } cases[] = {
        { true, false, 0, Hover, 0 },
        { true, false, 1, None, 0 },
        { true, false, 3, Pressed, 1 },
        { true, true, 0, Pressed, 0 },
        { true, true, 1, Pressed, 0 },
        { true, true, 2, Pressed, 0 },
        { false, true, 0, Pressed, 0 },
        { false, true, 2, Pressed, 1 },
        { false, false, 0, None, 0 },
        { false, false, 2, Pressed, 1 },
    };
    for (const Case& c : cases) {
        BrowserButton button(CAtlString(L"browserBack"), 16, 16);
        button.setPosition(10, 10, 28, 28);
        button.highlighted = c.highlighted;
        button.down = c.down;
        button.pressFrames = c.before;
        mosaiq::test::GXTestCanvas canvas(50, 50);
        button.render(canvas.gc);
        const QImage picture = canvas.finish();
        const QColor middle(mosaiq::test::pixelAt(picture, 24, 24));
        Background seen = None;
        if (middle.blue() > middle.red() + 20)
            seen = Pressed;
        else if (mosaiq::test::countInk(picture, qRgb(255, 255, 255)) > 0)
            seen = Hover;
        EXPECT_EQ(c.background, seen) << c.highlighted << c.down << c.before;
        EXPECT_EQ(c.after, button.pressFrames) << c.highlighted << c.down << c.before;
    }
    // The set-home button shows pressed while disabled.
    SetHomeBrowserButton home(CAtlString(L"setBrowserHome"), 16, 16);
    home.setPosition(10, 10, 28, 28);
    home.setEnabled(false);
    mosaiq::test::GXTestCanvas canvas(50, 50);
    home.render(canvas.gc);
    const QColor middle(mosaiq::test::pixelAt(canvas.finish(), 24, 24));
    EXPECT_GT(middle.blue(), middle.red() + 20);
}

TEST(CoAnnotationBrowserButtonTest, LayoutAtMinimumWidth)
{
    for (const bool developer : { false, true }) {
        BrowserFixture f;
        f.browser->SetDeveloperMode(developer);
        f.browser->put_RawPosition(0, 0, 280, 300, false);
        const RectF B = f.browser->BrowserRect();
        ASSERT_FLOAT_EQ(244, B.Width);
        f.browser->ReCalculateButtonBar(B);
        const float X = B.X;
        EXPECT_FLOAT_EQ(B.Y + B.Height + 6, f.browser->Button(L"browserBack")->position.Y);
        EXPECT_FLOAT_EQ(X + 188, f.browser->Button(L"browserStopGo")->position.X);
        EXPECT_FLOAT_EQ(X + 216, f.browser->Button(L"browserFlip")->position.X);
        EXPECT_FLOAT_EQ(
            developer ? X + 160 : X + 131, f.browser->Button(L"browserOnScreenKeyboard")->position.X);
        EXPECT_EQ(developer, f.browser->Button(L"browserDev")->visible);
        if (developer)
            EXPECT_FLOAT_EQ(X + 122, f.browser->Button(L"browserDev")->position.X);
        else
            EXPECT_FLOAT_EQ(1, f.browser->AddressUrlRect().Width);
        // The keyboard picture is 35 wide, centred in its 56.
        EXPECT_FLOAT_EQ(35, f.browser->Button(L"browserOnScreenKeyboard")->imageRect.Width);
    }
}

TEST(CoAnnotationBrowserRedrawTest, TurnedViewRectangleReachesTheAdvise)
{
    BrowserFixture f;
    f.Attach();
    f.browser->put_Rotation(90, nullptr);
    f.redraws.rects.clear();
    f.view->redrawRequester->RequestRedraw(RectF(0, 0, 10, 20));
    ASSERT_EQ(1u, f.redraws.rects.size());
    const tagRECT r = f.redraws.rects[0];
    // (18, 18, 28, 38) in the object, turned a quarter about (200, 150).
    EXPECT_EQ(22, r.right - r.left);
    EXPECT_EQ(12, r.bottom - r.top);
    const bool clockwise = r.left == 311 && r.top == -33;
    const bool anticlockwise = r.left == 67 && r.top == 317;
    EXPECT_TRUE(clockwise || anticlockwise) << r.left << "," << r.top;
}

TEST(CoAnnotationBrowserDrawTest, PreviewResizesOnlyBeyondOnePixel)
{
    BrowserFixture f;
    f.Attach();
    mosaiq::test::GXTestCanvas canvas(500, 400);
    f.view->image = BrowserSolidPixmap(364, 233);
    f.browser->DrawAnnotation(canvas.gc, RectF(0, 0, 500, 400), false, 1);
    RectF r;
    f.browser->get_RawPosition(&r);
    EXPECT_EQ(RectF(0, 0, 400, 300), r);
    f.view->image = BrowserSolidPixmap(365, 234);
    f.browser->DrawAnnotation(canvas.gc, RectF(0, 0, 500, 400), false, 1);
    f.browser->get_RawPosition(&r);
    EXPECT_EQ(RectF(0, 0, 400, 300), r) << "1 pixel larger";
    f.view->image = BrowserSolidPixmap(367, 236);
    f.browser->DrawAnnotation(canvas.gc, RectF(0, 0, 500, 400), false, 1);
    f.browser->get_RawPosition(&r);
    // Resized as the stretch handle dragged to the wanted corner puts it.
    EXPECT_NE(RectF(0, 0, 400, 300), r);
    EXPECT_FLOAT_EQ(0, r.X);
    EXPECT_FLOAT_EQ(0, r.Y);

    // An empty pixmap changes nothing.
    const boost::shared_ptr<GXBitmap> preview = f.browser->PreviewImage();
    f.view->image.reset(new QPixmap);
    f.browser->DrawAnnotation(canvas.gc, RectF(0, 0, 500, 400), false, 1);
    EXPECT_EQ(preview, f.browser->PreviewImage());
}

TEST(CoAnnotationBrowserDrawTest, TurnedResizeKeepsTheCorner)
{
    BrowserFixture f;
    f.Attach();
    f.browser->put_Rotation(90, nullptr);
    auto corner = [&f] {
        RectF r;
        f.browser->get_RawPosition(&r);
        PointF p(r.X, r.Y);
        f.browser->TransformAroundPoint(p, f.browser->GetCenter());
        return p;
    };
    const PointF before = corner();
    mosaiq::test::GXTestCanvas canvas(500, 500);
    f.view->image = BrowserSolidPixmap(200, 100);
    f.browser->DrawAnnotation(canvas.gc, RectF(0, 0, 500, 500), false, 1);
    RectF r;
    f.browser->get_RawPosition(&r);
    EXPECT_LT(r.Width, 300);
    const PointF after = corner();
    EXPECT_NEAR(before.X, after.X, 0.01);
    EXPECT_NEAR(before.Y, after.Y, 0.01);
}

TEST(CoAnnotationBrowserDrawTest, FrameBarPictureAndBusyIndicator)
{
    BrowserFixture f;
    mosaiq::test::GXTestCanvas plain(420, 320);
    f.browser->DrawAnnotation(plain.gc, RectF(0, 0, 420, 320), false, 1);
    QImage picture = plain.finish();
    // The frame's fill shows through where no picture is.
    EXPECT_EQ(0xFFF0F0F0u, mosaiq::test::pixelAt(picture, 200, 130));
    EXPECT_EQ(0xFF4D4D4Du, mosaiq::test::pixelAt(picture, 200, 18)) << "the outline on the page rectangle";

    f.Attach();
    f.view->image = BrowserSolidPixmap(364, 233);
    mosaiq::test::GXTestCanvas shown(420, 320);
    f.browser->DrawAnnotation(shown.gc, RectF(0, 0, 420, 320), false, 1);
    picture = shown.finish();
    EXPECT_EQ(qRgb(255, 0, 0), mosaiq::test::pixelAt(picture, 200, 130));

    // Loading: no new picture is asked and the busy indicator is drawn.
    f.view->calls.clear();
    f.view->started();
    mosaiq::test::GXTestCanvas busy(420, 320);
    f.browser->DrawAnnotation(busy.gc, RectF(0, 0, 420, 320), false, 1);
    picture = busy.finish();
    for (const auto& call : f.view->calls)
        EXPECT_NE("GetViewImage", call.name);
    const RectF A = f.browser->AnnotationRect();
    const QRect square(int(A.X + (A.Width - 60) / 2), int(A.Y + (A.Height - 60) / 2), 60, 60);
    int differing = 0;
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x)
            differing += mosaiq::test::pixelAt(picture, x, y) != qRgb(255, 0, 0);
    EXPECT_GT(differing, 20);
}

QByteArray BrowserPngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG whose header declares w x h: the picture data stays tiny.
QByteArray BrowserPngDeclaring(int w, int h)
{
    QByteArray bytes = BrowserPngBytes(8, 8);
    auto put = [&bytes](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put(16, quint32(w));
    put(20, quint32(h));
    // The header's checksum over type and data.
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, crc ^ 0xFFFFFFFFu);
    return bytes;
}

TEST(CoAnnotationBrowserDrawTest, WidgetDrawsItsStoredPreviewWhileLoading)
{
    EXPECT_TRUE(BrowserWidgetPreview::FromBytes(BrowserPngBytes(20, 10)));
    EXPECT_FALSE(BrowserWidgetPreview::FromBytes(BrowserPngDeclaring(23000, 23000)));
    EXPECT_FALSE(BrowserWidgetPreview::FromBytes(BrowserPngDeclaring(4097, 10)));
    EXPECT_FALSE(BrowserWidgetPreview::FromBytes(QByteArray("not a picture")));

    for (const int side : { 40, 23000 }) {
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("_sv")));
        QFile file(dir.path() + QStringLiteral("/_sv/preview.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(side == 40 ? BrowserPngBytes(40, 40) : BrowserPngDeclaring(side, side));
        file.close();
        TestBrowser* widget = new TestBrowser(ANNOTATION_HTML);
        widget->put_RawPosition(0, 0, 400, 300, false);
        widget->folder = CAtlString(dir.path());
        widget->SetLoading(true);
        mosaiq::test::GXTestCanvas canvas(420, 320);
        widget->DrawAnnotation(canvas.gc, RectF(0, 0, 420, 320), false, 1);
        const QImage picture = canvas.finish();
        // Drawn unscaled at (A.x - 11.5, A.y - 11.5) truncated: (-2, -2).
        const bool blue = mosaiq::test::pixelAt(picture, 20, 20) == qRgb(0, 0, 255);
        EXPECT_EQ(side == 40, blue) << side;
        widget->Release();
    }
}

TEST(CoAnnotationBrowserDrawTest, APreviewThatIsNoRegularFileIsNotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("_sv")));
    const QByteArray fifo = QFile::encodeName(dir.path() + QStringLiteral("/_sv/preview.png"));
    ASSERT_EQ(0, ::mkfifo(fifo.constData(), 0600));
    // A reader that opens the pipe is handed a whole picture, so reading it
    // shows as a preview rather than as a hang.
    const QByteArray png = BrowserPngBytes(40, 40);
    std::atomic<bool> done { false };
    std::thread writer([&] {
        // The reader may close the pipe between the open and the write: the
        // write then fails, rather than the program dying of SIGPIPE.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        while (!done) {
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                (void)!::write(fd, png.constData(), size_t(png.size()));
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_FALSE(BrowserWidgetPreview::Load(CAtlString(dir.path())));
    done = true;
    writer.join();
}

TEST(CoAnnotationBrowserDrawTest, ProgressAndErrorScreen)
{
    mosaiq::test::GXTestCanvas canvas(400, 60);
    const RectF field(10, 10, 108, 28);
    EXPECT_EQ(0, RenderProgressBar(canvas.gc, field, 0));
    RenderProgressBar(canvas.gc, field, 150);
    const QRect bar = mosaiq::test::inkBounds(canvas.finish(), qRgb(255, 255, 255));
    EXPECT_EQ(150, bar.width()) << "1.5 x the inner width of 100";
    EXPECT_EQ(14, bar.left());

    BrowserFixture f;
    f.Attach();
    f.view->failed = true;
    mosaiq::test::GXTestCanvas screen(420, 320);
    f.browser->DrawAnnotation(screen.gc, RectF(0, 0, 420, 320), false, 1);
    screen.finish();
    const RectF refresh = f.browser->RefreshRect();
    ASSERT_GT(refresh.Width, 24);
    EXPECT_EQ(0, f.browser->OnMouseDown(PointF(refresh.X + 2, refresh.Y + 2), 0));
    EXPECT_EQ(std::vector<std::string> { "refresh" }, f.view->commands);
    f.view->failed = false;
    f.view->commands.clear();
    EXPECT_EQ(7, f.browser->OnMouseDown(PointF(refresh.X + 2, refresh.Y + 2), 0));
    EXPECT_TRUE(f.view->commands.empty());
}

TEST(CoAnnotationBrowserInputTest, PointsReachTheViewUnturned)
{
    BrowserFixture f;
    f.Attach();
    f.browser->PutAnnotationRotationPoint(PointF(200, 150));
    f.browser->put_Rotation(90, nullptr);
    f.browser->PutAnnotationRotationPoint(PointF(200, 150));
    PointF page(200, 100);
    f.browser->TransformAroundPoint(page, PointF(200, 150));
    f.browser->OnMouseWheel(page, 3, 0);
    ASSERT_FALSE(f.view->calls.empty());
    EXPECT_NEAR(200, f.view->calls.back().point.X, 0.01);
    EXPECT_NEAR(100, f.view->calls.back().point.Y, 0.01);
    AnnotationContact contact;
    contact.id = 5;
    contact.point = page;
    f.browser->OnMultiPointContact({ contact });
    ASSERT_EQ(1u, f.view->contacts.size());
    EXPECT_EQ(5u, f.view->contacts[0].id);
    EXPECT_NEAR(100, f.view->contacts[0].point.Y, 0.01);
}

} // namespace
