// The Flash object's listeners on the component families: registration and
// removal, the handlers fired through the real families, the resize.

#include "CoAnnotationFlash.h"
#include "FlashObjectTestObjects.h"

#include "CGenPtr.h"
#include "IDragAndDropHostComponent.h"
#include "IDragAndDropLibComponent.h"
#include "IPenHostComponent.h"
#include "IPenLibComponent.h"
#include "IRedrawAdvise.h"
#include "IWindowControlHostComponent.h"
#include "IWindowControlLibComponent.h"
#include "RecordingResource.h"
#include "ServiceBroker.h"
#include "TestWorkingSet.h"
#include "libEnhancedFlash.h"

#include <QTemporaryDir>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using mosaiq::test::TestWorkingSet;

// Answers the scale mode the test sets and records what the object asks.
class FlashWiringContainer : public RecordingFlashContainer {
public:
    using RecordingFlashContainer::RecordingFlashContainer;
    bool IsScaleModeSetToNoScale() override { return noScale; }
    // The flash id is dropped, so tests see the ratios and their number but not whom they were
    // addressed to.
    void OnSendZoomRatio(int flashId, float ratio) override { zoomRatios.push_back(ratio); }
    void ForceInternalInvalidate(const RectF& rect) override { invalidated.push_back(rect); }
    bool noScale = false;
    std::vector<float> zoomRatios;
    std::vector<RectF> invalidated;
};

class FlashWiringObject : public TestFlashObject {
public:
    using TestFlashObject::TestFlashObject;
    // Keeps the redraw rectangles in order for the resize test. A null rectangle is answered with
    // S_OK but leaves no entry.
    HRESULT AdviseInvalidateRect(const tagRECT* rect, bool erase) override
    {
        if (rect)
            advised.push_back(*rect);
        return S_OK;
    }
    // Writes the inherited member directly, so a test can choose a ratio without drawing or
    // placing the object.
    void SetZoom(float zoom) { m_fZoomRatio = zoom; }
    std::vector<tagRECT> advised;
};

// Records redraw requests that carry a rectangle; those that carry an id are ignored.
struct FlashWiringRedraws : public IRedrawAdvise {
    void RequestRedraw(unsigned int) override { }
    void RequestRedraw(tagRECT rect) override { rects.push_back(rect); }
    std::vector<tagRECT> rects;
};

class CoAnnotationFlashWiring : public ::testing::Test {
protected:
    // Runs once for the whole suite, not before each test. The component families are therefore
    // shared, and a test that changes their registration has to restore it.
    static void SetUpTestSuite() { EnhancedFlash::Initialize(); }
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QString movie = root.filePath(QStringLiteral("quiz.swf"));
        ASSERT_TRUE(FlashObjectTestWrite(movie, FlashObjectTestMovie(200, 100)));
        object = std::make_unique<FlashWiringObject>(&workingSet);
        object->SetMovie(COrvanFilePath(FlashObjectTestText(movie)), CAtlString(L"quiz.swf"));
        // The fixture keeps a plain pointer to read the container's records and set its scale
        // mode; it does not delete the container itself.
        container = new FlashWiringContainer(static_cast<IFlashAnnotation*>(object.get()));
        object->UseContainer(container);
        // The same size as the movie file. The resize test relies on it: an object 400 wide shows
        // this movie at a scale of 2.
        object->SetMovieSize(CSize(200, 100));
        // X, Y, width and height, which puts the centre at 400, 150.
        object->put_RawPosition(RectF(300, 100, 200, 100));
        // Placing the object invalidates the player; the tests start after.
        container->invalidated.clear();
        id = object->GetEnhancedFlashID();
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT in SetUp failed, possibly before the object was made.
        // Unhooking matters because the families outlive the object and would otherwise keep
        // listeners that refer to it.
        if (object)
            object->UnhookControls();
    }
    // Counts the slots that hold a listener index. Zero is a valid index, so an unset slot is
    // recognised by a negative value.
    int Registered() const
    {
        const int* ids = object->GetListenerIds();
        return int(std::count_if(ids, ids + 12, [](int value) { return value >= 0; }));
    }
    static IWindowControlLibComponent* Window()
    {
        return CGenPtr<IWindowControlLibComponent>(UUID_IWindowControlLibComponent).get();
    }
    static IPenLibComponent* Pen() { return CGenPtr<IPenLibComponent>(UUID_IPenLibComponent).get(); }
    static IDragAndDropLibComponent* Drop()
    {
        return CGenPtr<IDragAndDropLibComponent>(UUID_IDragAndDropLibComponent).get();
    }

    boost::shared_ptr<RecordingResource> provider = boost::make_shared<RecordingResource>();
    // Built from provider, so it must be declared after it. Members are destroyed in reverse
    // order, which means the object goes before the folder, the working set and this scope.
    FlashObjectTestScope scope { provider };
    TestWorkingSet workingSet;
    QTemporaryDir root;
    std::unique_ptr<FlashWiringObject> object;
    FlashWiringContainer* container = nullptr;
    int id = -1;
};

TEST_F(CoAnnotationFlashWiring, HookingRegistersTwelveAndUnhookingRemovesThem)
{
    object->HookUpControls(nullptr);
    ASSERT_TRUE(object->IsHookedUp());
    EXPECT_EQ(Registered(), 12);
    object->UnhookControls();
    EXPECT_EQ(Registered(), 0);
    // The flags stay after unhooking; events no longer arrive.
    ASSERT_TRUE(Window());
    // Fired with the object's own id, so an unchanged title shows that the listener is gone and
    // not that the id was filtered out.
    Window()->setTitle(id, CAtlString(L"late"));
    EXPECT_TRUE(object->GetTitle().IsEmpty());
}

TEST_F(CoAnnotationFlashWiring, UnhookingTwiceRemovesOnce)
{
    object->HookUpControls(nullptr);
    object->UnhookControls();
    // A listener registered after the first unhook may take a freed index.
    IWindowControlHostComponent* host
        = CGenPtr<IWindowControlHostComponent>(UUID_IWindowControlHostComponent).get();
    ASSERT_TRUE(host);
    std::vector<CAtlString> heard;
    // The lambda refers to a local vector, so it must be removed from the shared family before
    // this test ends.
    const int other = host->addsetTitleListener([&heard](int, CAtlString title) { heard.push_back(title); });
    // Had the first call kept its old indices, this one could remove the listener just added and
    // the title below would go unheard.
    object->UnhookControls();
    Window()->setTitle(id, CAtlString(L"still heard"));
    // Removed before the ASSERT, which may leave the test early.
    host->removesetTitleListener(other);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], CAtlString(L"still heard"));
}

TEST_F(CoAnnotationFlashWiring, NoFamilyLeavesEveryIdUnset)
{
    IServiceBroker* registry = ServiceBroker::GetInstance();
    std::vector<IGeneric*> removed;
    for (const wchar_t* guid : { UUID_IDragAndDropLibComponent, UUID_IPenHostComponent, UUID_IPenLibComponent,
             UUID_IWindowControlHostComponent }) {
        IGeneric* component = registry->getComponent(CAtlString(guid));
        // One component may answer to several of these ids; the search keeps it from being
        // unregistered, and later registered, twice.
        if (component && std::find(removed.begin(), removed.end(), component) == removed.end()) {
            registry->unregisterComponent(component);
            removed.push_back(component);
        }
    }
    object->HookUpControls(nullptr);
    // The answers are stored and checked after the components are back, so the registry is
    // restored whatever the outcome.
    const bool hooked = object->IsHookedUp();
    const int registered = Registered();
    object->UnhookControls();
    for (IGeneric* component : removed)
        registry->registerComponent(component);
    // The flag tells that hooking was carried out, not that any listener was found a place: it is
    // true here with no id set.
    EXPECT_TRUE(hooked);
    EXPECT_EQ(registered, 0);
    EXPECT_EQ(Registered(), 0);
}

// One event fired through a family for the own id and for another.
struct FlashWiringCase {
    const char* name;
    // Takes the id to fire for, so one case serves both the object and a stranger.
    std::function<void(int)> fire;
    // Must be false in the object's state before the case and true after its own event. The cases
    // share one object, so an earlier one must not make a later one true.
    std::function<bool(FlashWiringObject&)> changed;
    // Drop and pen subscriptions and the consumed flag leave the object clean; the remaining
    // events mark it dirty.
    bool marksDirty;
};

TEST_F(CoAnnotationFlashWiring, HandlersActForTheirOwnIdOnly)
{
    object->HookUpControls(nullptr);
    ASSERT_TRUE(Window() && Pen() && Drop());
    const std::vector<FlashWiringCase> cases = {
        { "drop subscribe", [](int i) { Drop()->OnSubscribe(i, CAtlString(L"image")); },
            [](FlashWiringObject& o) {
                return o.IsDragAndDropAware() && o.SupportsDnDType(SVK_DRAG_TYPE(3));
            },
            false },
        { "pen subscribe", [](int i) { Pen()->OnSubscribe(i, CAtlString(L"penDown")); },
            [](FlashWiringObject& o) { return o.AcceptsPenInput(); }, false },
        { "event consumed", [](int i) { Pen()->EventConsumed(i, true); },
            [](FlashWiringObject& o) { return o.IsEventConsumed(); }, false },
        { "smooth ink", [](int i) { Pen()->OnSmoothInk(i, true); },
            [](FlashWiringObject& o) { return o.SmoothesInk(); }, true },
        { "title", [](int i) { Window()->setTitle(i, CAtlString(L"Quiz")); },
            [](FlashWiringObject& o) { return o.GetTitle() == CAtlString(L"Quiz"); }, true },
        { "transparency", [](int i) { Window()->onTransparent(i, true, false); },
            [](FlashWiringObject& o) { return o.IsTransparent() && !o.IsClickThrough(); }, true },
        { "title bar", [](int i) { Window()->showTitleBar(i, false); },
            [](FlashWiringObject& o) { return !o.ShowsTitleBar() && o.GetTitleBarHeight() == 0.0f; }, true },
        { "border", [](int i) { Window()->showBorder(i, false); },
            [](FlashWiringObject& o) { return !o.ShowsBorder(); }, true },
    };
    for (const FlashWiringCase& c : cases) {
        // Cleared for each case, since the dirty mark of the one before would hide a wrong result
        // here.
        object->SetDirtyToFalse();
        // The other id goes first, while the object is still unchanged; after its own event this
        // check could no longer fail.
        c.fire(id + 1);
        EXPECT_FALSE(c.changed(*object)) << c.name;
        EXPECT_FALSE(object->IsDirty()) << c.name;
        c.fire(id);
        EXPECT_TRUE(c.changed(*object)) << c.name;
        EXPECT_EQ(object->IsDirty(), c.marksDirty) << c.name;
    }
}

TEST_F(CoAnnotationFlashWiring, UnsubscribingFromDrops)
{
    object->HookUpControls(nullptr);
    Drop()->OnSubscribe(id, CAtlString(L"image"));
    // An empty type matches no subscription, so the object stays aware of drops. It takes the
    // subscribed type together with the object's own id to end it.
    Drop()->OnUnsubscribe(id, CAtlString());
    EXPECT_TRUE(object->IsDragAndDropAware());
    Drop()->OnUnsubscribe(id + 1, CAtlString(L"image"));
    EXPECT_TRUE(object->IsDragAndDropAware());
    Drop()->OnUnsubscribe(id, CAtlString(L"image"));
    EXPECT_FALSE(object->IsDragAndDropAware());
    // Pen input ends with its unsubscription, the object unchanged.
    Pen()->OnSubscribe(id, CAtlString(L"penDown"));
    Pen()->OnUnsubscribe(id, CAtlString(L"penDown"));
    EXPECT_FALSE(object->AcceptsPenInput());
}

TEST_F(CoAnnotationFlashWiring, TitleBarHeight)
{
    object->HookUpControls(nullptr);
    Window()->showTitleBar(id, false);
    EXPECT_EQ(object->GetTitleBarHeight(), 0.0f);
    Window()->showTitleBar(id, true);
    // Showing the bar again restores a height of 5, so hiding it doesn't lose the value.
    EXPECT_EQ(object->GetTitleBarHeight(), 5.0f);
}

TEST_F(CoAnnotationFlashWiring, ZoomRatioGoesToTheOwnContentOnly)
{
    object->HookUpControls(nullptr);
    object->SetZoom(1.5f);
    Window()->getZoomRatio(id + 1);
    EXPECT_TRUE(container->zoomRatios.empty());
    Window()->getZoomRatio(id);
    ASSERT_EQ(container->zoomRatios.size(), 1u);
    EXPECT_EQ(container->zoomRatios[0], 1.5f);
}

TEST_F(CoAnnotationFlashWiring, BorderChangeOfAnotherIdStillRedraws)
{
    FlashWiringRedraws redraws;
    object->RegisterAppRequest(&redraws);
    object->HookUpControls(nullptr);
    // The border flag is filtered by id, but the invalidation and the redraw request are not: one
    // of each arrives for a stranger's event.
    Window()->showBorder(id + 1, false);
    EXPECT_TRUE(object->ShowsBorder());
    ASSERT_EQ(container->invalidated.size(), 1u);
    EXPECT_EQ(container->invalidated[0].X, 300.0f);
    ASSERT_EQ(redraws.rects.size(), 1u);
    // The requested area reaches far beyond the object, whose right edge is at 500.
    EXPECT_EQ(redraws.rects[0].right, 10000);
    EXPECT_EQ(redraws.rects[0].bottom, 10000);
    object->UnhookControls();
    // The recorder is a local and ends before the fixture's object, so it is taken off the object
    // first.
    object->RegisterAppRequest(nullptr);
}

// One resize: the bounds before it, the size the movie asks for and the bounds that must result.
// With noScale the size is used as it is, otherwise it is multiplied by the scale at which the
// movie is shown.
struct FlashWiringSizeCase {
    const char* name;
    bool noScale;
    RectF bounds;
    int width;
    int height;
    RectF expected;
};

TEST_F(CoAnnotationFlashWiring, SetSizeKeepsTheCentreOnThePage)
{
    // The page is 800 wide. In the scaled case 100 x 50 doubles to 200 x 100 around the centre
    // 500, 200, giving 400, 150. In the last case the centre 700, 50 would give left 500 and top
    // -100; the right edge would be at 900, so left becomes 800 - 400 = 400 and top becomes 0.
    const FlashWiringSizeCase cases[] = {
        // Centred at 400: 800 - 1000 is negative, so the left is 0.
        { "no scale, wide", true, RectF(300, 100, 200, 100), 1000, 100, RectF(0, 100, 1000, 100) },
        { "no scale", true, RectF(300, 100, 200, 100), 100, 50, RectF(350, 125, 100, 50) },
        // The object shows the 200 x 100 movie at twice its size.
        { "scaled", false, RectF(300, 100, 400, 200), 100, 50, RectF(400, 150, 200, 100) },
        { "over the right edge", true, RectF(600, 0, 200, 100), 400, 300, RectF(400, 0, 400, 300) },
    };
    object->HookUpControls(nullptr);
    for (const auto& c : cases) {
        container->noScale = c.noScale;
        object->put_RawPosition(c.bounds);
        // Cleared after the placement, which may ask for redraws itself, so that the count below
        // belongs to the resize.
        object->advised.clear();
        Window()->onSetSize(id, c.width, c.height);
        RectF bounds;
        object->get_RawPosition(&bounds);
        EXPECT_FLOAT_EQ(bounds.X, c.expected.X) << c.name;
        EXPECT_FLOAT_EQ(bounds.Y, c.expected.Y) << c.name;
        EXPECT_FLOAT_EQ(bounds.Width, c.expected.Width) << c.name;
        EXPECT_FLOAT_EQ(bounds.Height, c.expected.Height) << c.name;
        // The redraw names the new bounds.
        ASSERT_EQ(object->advised.size(), 1u) << c.name;
        EXPECT_EQ(object->advised[0].left, LONG(c.expected.X)) << c.name;
        EXPECT_EQ(object->advised[0].right, LONG(c.expected.X + c.expected.Width)) << c.name;
    }
    // Another id's request changes nothing.
    Window()->onSetSize(id + 1, 10, 10);
    RectF bounds;
    object->get_RawPosition(&bounds);
    // Still the width from the last case; a request that was acted on would have made it 10.
    EXPECT_FLOAT_EQ(bounds.Width, 400);
}

TEST_F(CoAnnotationFlashWiring, DesktopBoundsAndMessages)
{
    object->SetDirtyToFalse();
    // The handlers are called on the object directly, so this test needs no hooking.
    object->OnSendDesktopBounds(id + 1, RectF(0, 0, 1, 1), RectF(0, 0, 1, 1));
    EXPECT_FALSE(object->IsDirty());
    object->OnSendDesktopBounds(id, RectF(0, 0, 1, 1), RectF(0, 0, 1, 1));
    EXPECT_TRUE(object->IsDirty());
    object->SetDirtyToFalse();
    // Unlike the desktop bounds, a message isn't filtered by id: one for id + 7 still marks the
    // object dirty.
    object->OnFlashMessageHandler(id + 7, CAtlString(L"any"));
    EXPECT_TRUE(object->IsDirty());
}

} // namespace
