// The engines a host plugs in: graph factory, browser factory with the web
// views of browser objects, and the widget hook.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CWidgetRedirectHandler.h"
#include "CXMLAnnotationHelper.h"
#include "GraphPropertyKeys.h"
#include "IAnnotationBrowserHost.h"
#include "ProbeBoxes.h"
#include "RecordingBrowserDelegate.h"
#include "RecordingBrowserFactory.h"
#include "RecordingGraphEngine.h"
#include "RecordingGraphFactory.h"
#include "RecordingGraphRenderer.h"
#include "RecordingWidgetRedirectHandler.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

using M = CAnnotationManipulator;
using namespace mosaiq::test;

namespace {

// A browser object (type 41 or 42) holding its web view.
class BrowserBox : public TestBox, public IAnnotationBrowserHost {
public:
    // The default type is one of the two that count as browser objects; other types are passed in
    // to show that the type matters as well as the interface.
    explicit BrowserBox(ANNOTATION_TYPE type = ANNOTATION_URL)
        : TestBox(type)
    {
    }
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        // This is how a plain object is recognised as a browser host. The cast gives the address
        // of the host part, which differs from that of the box, and the reference added here
        // belongs to the caller.
        if (object && iid == UUID_IAnnotationBrowserHost) {
            *object = static_cast<IAnnotationBrowserHost*>(this);
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    // Both bases are counted by the box, so a reference taken through either one keeps the whole
    // object alive.
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }
    bool SetBrowserDelegate(const boost::shared_ptr<IAnnotationBrowserDelegate>& delegate) override
    {
        // Counts calls with an empty view too, so a test can tell "set to nothing" from "never
        // called".
        ++m_sets;
        m_delegate = delegate;
        return true;
    }
    boost::shared_ptr<IAnnotationBrowserDelegate> GetDelegate() override { return m_delegate; }
    int OnMouseDown(const PointF&, unsigned int) override { return 0; }
    void OnMouseMove(const PointF&, unsigned int) override { }
    int OnMouseUp(const PointF&, unsigned int) override { return 0; }
    void OnMouseWheel(const PointF&, int, unsigned int) override { }
    void HookUpControls(IAppWindowInformation*) override { }
    void OnMultiPointContact(const AnnotationContactList&) override { }

    // The address a browser object keeps as property 158.
    HRESULT GetProperty(CAnnProp* property) override
    {
        // The cast trusts the caller to pass a string property with this id. Any other id goes on
        // to the box.
        if (property && property->m_ID == 158) {
            static_cast<CStringProp*>(property)->m_Value = m_address;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }

    // Gives the object by its annotation side, the form the functions under test take.
    IAnnotation4Base* Base() { return static_cast<TestBox*>(this); }

    CAtlString m_address;
    boost::shared_ptr<IAnnotationBrowserDelegate> m_delegate;
    int m_sets = 0;
};

// Each test starts and ends without registered engines.
class OutsideEnginesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // The engines are held outside the fixture and would carry over from one test to the next.
    // Clearing them before as well as after also covers what tests outside this fixture left
    // behind.
    static void Reset()
    {
        M::ReleaseGraphFactory();
        M::SetBrowserFactory({});
        M::GetWidgetRedirectHandler()->SetRedirectHandler(nullptr);
    }
};

} // namespace

TEST_F(OutsideEnginesTest, GraphFactoryIsRegisteredReplacedAndReleased)
{
    EXPECT_FALSE(M::GetGraphFactory());

    boost::shared_ptr<RecordingGraphFactory> first(new RecordingGraphFactory);
    boost::shared_ptr<RecordingGraphFactory> second(new RecordingGraphFactory);
    M::RegisterGraphFactory(first);
    EXPECT_EQ(first.get(), M::GetGraphFactory().get());
    M::RegisterGraphFactory(second);
    EXPECT_EQ(second.get(), M::GetGraphFactory().get());
    // The earlier factory's reference is dropped.
    EXPECT_EQ(1, first.use_count());

    // What a graph does with it: an engine when made, a renderer when drawn.
    boost::shared_ptr<IGraphEngine> engine = M::GetGraphFactory()->CreateGraphEngine();
    boost::shared_ptr<IGraphRenderer> renderer = M::GetGraphFactory()->CreateGraphRenderer();
    // Serial 1 means the first one made by that factory. The first factory made none, so the calls
    // went to the one registered last.
    EXPECT_EQ(1, static_cast<RecordingGraphEngine*>(engine.get())->Serial());
    EXPECT_EQ(1, static_cast<RecordingGraphRenderer*>(renderer.get())->Serial());
    EXPECT_EQ(1, second->EnginesMade());
    EXPECT_EQ(0, first->EnginesMade());

    M::ReleaseGraphFactory();
    EXPECT_FALSE(M::GetGraphFactory());
    // Releasing gives up the stored reference at once; the factory itself lives on through the
    // local pointer.
    EXPECT_EQ(1, second.use_count());
}

TEST_F(OutsideEnginesTest, GraphPropertyKeys)
{
    // The texts are spelled out because they do not always follow from the constant:
    // GRAPH_PLOTLINEBESTFIT holds "PlotLineOfBestFit" and GRAPH_XLABEL holds "GraphXLabel".
    const std::pair<const icu::UnicodeString*, const char*> keys[] = {
        { &GRAPH_XMIN, "XMin" },
        { &GRAPH_XMAX, "XMax" },
        { &GRAPH_YMIN, "YMin" },
        { &GRAPH_YMAX, "YMax" },
        { &GRAPH_XSTEP, "XStep" },
        { &GRAPH_YSTEP, "YStep" },
        { &GRAPH_HIGHLIGHT_PT, "HighlightPt" },
        { &GRAPH_SHOWNUMBERS, "ShowNumbers" },
        { &GRAPH_SHOWPOINTS, "ShowPoints" },
        { &GRAPH_HORIZONTAL_GRIDLINES, "HorizontalGridlines" },
        { &GRAPH_VERTICAL_GRIDLINES, "VerticalGridlines" },
        { &GRAPH_CANPAN, "CanPan" },
        { &GRAPH_PLOTLINEBESTFIT, "PlotLineOfBestFit" },
        { &GRAPH_XLABEL, "GraphXLabel" },
        { &GRAPH_YLABEL, "GraphYLabel" },
        { &GRAPH_EXPAND, "Expand" },
    };
    for (const auto& key : keys) {
        // A new string for each key, because toUTF8String appends to what is already there.
        std::string text;
        key.first->toUTF8String(text);
        EXPECT_EQ(key.second, text);
    }
}

TEST_F(OutsideEnginesTest, BrowserDelegatesComeFromTheFactory)
{
    // Without a factory the answer is an empty pointer, not a failure.
    EXPECT_FALSE(M::CreateBrowserDelegate());

    boost::shared_ptr<RecordingBrowserFactory> factory(new RecordingBrowserFactory);
    M::SetBrowserFactory(factory);
    boost::shared_ptr<IAnnotationBrowserDelegate> view = M::CreateBrowserDelegate();
    ASSERT_TRUE(view);
    EXPECT_EQ(1, factory->Calls());
    // The very view the factory made is passed on, without a wrapper around it.
    EXPECT_EQ(factory->Made().back(), view);

    BoxPtr<BrowserBox> browser(new BrowserBox);
    // Set, get and disconnect all take the annotation and find the host behind it by its
    // interface, so the test goes through Base() and not through the host itself.
    M::SetBrowserDelegate(browser->Base(), view);
    EXPECT_EQ(view, M::GetBrowserDelegate(browser->Base()));
    M::DisconnectBrowserDelegate(browser->Base());
    EXPECT_FALSE(M::GetBrowserDelegate(browser->Base()));

    // Objects that are no browser host answer empty and are left alone.
    BoxPtr<> box = MakeBox();
    M::SetBrowserDelegate(box.get(), view);
    EXPECT_FALSE(M::GetBrowserDelegate(box.get()));
    EXPECT_FALSE(M::GetBrowserDelegate(nullptr));
    // Passing null is allowed and does nothing.
    M::SetBrowserDelegate(nullptr, view);
    EXPECT_TRUE(M::MakeBrowserHost(browser->Base()));
}

TEST_F(OutsideEnginesTest, DisconnectTouchesOnlyBrowserObjects)
{
    boost::shared_ptr<IAnnotationBrowserDelegate> view(new RecordingBrowserDelegate);
    // A browser host that is not of type 41 or 42 keeps its view.
    BoxPtr<BrowserBox> odd(new BrowserBox(ANNOTATION_RASTERIMAGE));
    odd->m_delegate = view;
    M::DisconnectBrowserDelegate(odd->Base());
    EXPECT_EQ(view, odd->m_delegate);
    M::DisconnectBrowserDelegate(nullptr);

    // The other browser type; a default BrowserBox covers the first one.
    BoxPtr<BrowserBox> widget(new BrowserBox(ANNOTATION_HTML));
    widget->m_delegate = view;
    M::DisconnectBrowserDelegate(widget->Base());
    EXPECT_FALSE(widget->m_delegate);
}

TEST_F(OutsideEnginesTest, ReconnectGivesANewViewThatOpensTheAddress)
{
    boost::shared_ptr<RecordingBrowserFactory> factory(new RecordingBrowserFactory);
    M::SetBrowserFactory(factory);
    BoxPtr<BrowserBox> browser(new BrowserBox);
    // The address has a letter outside ASCII on purpose: the view must receive it as UTF-8, where
    // U+00E9 is the two bytes C3 A9.
    browser->m_address = CAtlString(L"http://example.org/caf\u00e9");
    // Reconnecting asks the factory for a view, gives it to the object, and sends it to the
    // address read from property 158.
    M::ReconnectBrowserDelegate(browser->Base());
    ASSERT_EQ(1u, factory->Made().size());
    EXPECT_EQ(factory->Made()[0], browser->m_delegate);
    EXPECT_EQ(std::vector<std::string> { "http://example.org/caf\xc3\xa9" }, factory->Made()[0]->Addresses());

    // A browser that already has a view keeps it and is not navigated.
    M::ReconnectBrowserDelegate(browser->Base());
    EXPECT_EQ(1, factory->Calls());
    EXPECT_EQ(1u, factory->Made()[0]->Addresses().size());
    EXPECT_EQ(1, browser->m_sets);

    // Not a browser object: nothing.
    BoxPtr<BrowserBox> odd(new BrowserBox(ANNOTATION_RASTERIMAGE));
    M::ReconnectBrowserDelegate(odd->Base());
    M::ReconnectBrowserDelegate(nullptr);
    // The object offers the host interface, yet because of its type neither it nor the factory is
    // touched.
    EXPECT_EQ(0, odd->m_sets);
    EXPECT_EQ(1, factory->Calls());
}

TEST_F(OutsideEnginesTest, ReconnectWithoutAFactoryLeavesTheViewEmpty)
{
    BoxPtr<BrowserBox> browser(new BrowserBox(ANNOTATION_HTML));
    M::ReconnectBrowserDelegate(browser->Base());
    // The object is still told once, with an empty view, when there is no factory to make one.
    EXPECT_EQ(1, browser->m_sets);
    EXPECT_FALSE(browser->m_delegate);

    // A factory that makes no view: the object gets none, nothing navigates.
    boost::shared_ptr<RecordingBrowserFactory> factory(new RecordingBrowserFactory);
    // The factory now counts the request but returns nothing, which is a different case from
    // having no factory.
    factory->AnswerEmpty(true);
    M::SetBrowserFactory(factory);
    // The object is still without a view, so this call tries again instead of stopping early.
    M::ReconnectBrowserDelegate(browser->Base());
    EXPECT_EQ(1, factory->Calls());
    EXPECT_FALSE(browser->m_delegate);
}

TEST_F(OutsideEnginesTest, WidgetHookAnswersOnlyWhenSet)
{
    CWidgetRedirectHandler* handler = M::GetWidgetRedirectHandler();
    ASSERT_NE(nullptr, handler);
    // The same handler is returned on each call, so a hook set through one pointer is seen through
    // the other.
    EXPECT_EQ(handler, M::GetWidgetRedirectHandler());
    const COrvanDirectoryPath folder(CAtlString(L"/lesson/widgets/clock"));
    const COrvanFilePath file(CAtlString(L"/lesson/widgets/clock/index.html"));
    BoxPtr<> widget = MakeBox(ANNOTATION_HTML);

    // With no hook the answers are "not accepted" and an empty address, so callers need no check
    // of their own.
    EXPECT_FALSE(handler->verifyWidget(folder));
    EXPECT_TRUE(handler->GetRedirectUrl(widget.get(), file).IsEmpty());

    RecordingWidgetRedirectHandler hook;
    hook.SetAccepted(true);
    hook.SetUrl(CAtlString(L"http://127.0.0.1:8080/clock"));
    // The hook is passed by address and is a local object, so it has to be taken out again before
    // this test ends, as is done below.
    handler->SetRedirectHandler(&hook);
    EXPECT_TRUE(handler->verifyWidget(folder));
    EXPECT_EQ(CAtlString(L"http://127.0.0.1:8080/clock"), handler->GetRedirectUrl(widget.get(), file));
    // One call only: the question asked before the hook was set never reached it. Folder, widget
    // and file arrive unchanged.
    ASSERT_EQ(1u, hook.FolderCalls().size());
    EXPECT_EQ(CAtlString(L"/lesson/widgets/clock"), hook.FolderCalls()[0]);
    ASSERT_EQ(1u, hook.UrlCalls().size());
    EXPECT_EQ(widget.get(), hook.UrlCalls()[0].widget);
    EXPECT_EQ(CAtlString(L"/lesson/widgets/clock/index.html"), hook.UrlCalls()[0].file);

    hook.SetAccepted(false);
    // The answer changes as soon as the hook does, so the handler asks anew and keeps no earlier
    // result.
    EXPECT_FALSE(handler->verifyWidget(folder));
    handler->SetRedirectHandler(nullptr);
    EXPECT_TRUE(handler->GetRedirectUrl(widget.get(), file).IsEmpty());
    // The count has not moved, which shows that the empty address came from the handler and not
    // from the removed hook.
    EXPECT_EQ(1u, hook.UrlCalls().size());
}

TEST_F(OutsideEnginesTest, GraphElementIsAGraphOnlyWithAFactory)
{
    // Both conditions are needed for a graph: the "graph2D" marking and a registered factory. If
    // either is missing, the element is a plain picture.
    struct Case {
        const char* xml;
        bool factory;
        ANNOTATION_TYPE type;
    } const cases[] = {
        { "<image object-type=\"graph2D\"/>", false, ANNOTATION_RASTERIMAGE },
        { "<image object-type=\"graph2D\"/>", true, ANNOTATION_2DGRAPH },
        { "<image object-type=\"numberline\"/>", true, ANNOTATION_RASTERIMAGE },
        { "<image/>", true, ANNOTATION_RASTERIMAGE },
    };
    for (const Case& c : cases) {
        // Each row sets its own state, registering anew or releasing, so the rows do not depend on
        // their order.
        if (c.factory)
            M::RegisterGraphFactory(boost::shared_ptr<IAnnotationGraphFactory>(new RecordingGraphFactory));
        else
            M::ReleaseGraphFactory();
        TiXmlDocument document;
        document.Parse(c.xml);
        // Reset for each row, so a type left over from the row before cannot pass for an answer.
        ANNOTATION_TYPE type = ANNOTATION_TYPE(0);
        EXPECT_EQ(S_OK, CXMLAnnotationHelper::GetAnnotationTypeFromNode(document.RootElement(), &type))
            << c.xml;
        EXPECT_EQ(c.type, type) << c.xml << " factory " << c.factory;
    }
}

TEST_F(OutsideEnginesTest, AGraphElementThatCannotBeBuiltStaysItsPicture)
{
    // A factory, but no graph maker: the element is read as its picture.
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, [](ITempFileManager*) {
        CComPtr<IAnnotation4Base> made;
        made.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
        return made;
    });
    M::RegisterGraphFactory(boost::shared_ptr<IAnnotationGraphFactory>(new RecordingGraphFactory));
    IAnnotation4Base* made = nullptr;
    // The fallback is a full success for the caller: S_OK and an object, with no sign that a graph
    // was tried.
    ASSERT_EQ(S_OK,
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(
            "<image object-type=\"graph2D\"/>", nullptr, &made, false));
    CComPtr<IAnnotation4Base> object;
    // Takes over the reference that came with the out parameter, so the object is released when
    // the test ends.
    object.Attach(made);
    EXPECT_EQ(ANNOTATION_RASTERIMAGE, object->GetAnnotationType());
    // Reset() clears only the engines, not the makers, so this one has to be taken out here.
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, nullptr);
}
