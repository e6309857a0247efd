/*
 * Drives a 2D graph annotation through its saved form: writing it as an XML element, reading such
 * an element back, and getting or putting property records by numeric code. The fixture registers
 * the object kinds and a recording graph factory, then creates the graph and keeps plain pointers
 * to it and to its engine, so that tests can set engine state and see what reached it. Free
 * helpers save an object to a string and pick attributes out of that string. Later tests pass
 * whole page fragments through the loader and the parent fix-up, and use working sets to follow
 * the saved picture.
 */
#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationArrayPtrProp.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CFloatProp.h"
#include "CGraphProperties.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotation2DGraph.h"
#include "CoAnnotation2DGraphPrivate.h"
#include "CommaLocale.h"
#include "GraphAnnotations.h"
#include "GraphPropertyKeys.h"
#include "GraphTestObjects.h"
#include "IORVANXMLWriter.h"
#include "IRebuildAdvise.h"
#include "RecordingGraphEngine.h"
#include "RecordingGraphFactory.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TableDataSet.h"
#include "TestWorkingSet.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <locale>
#include <stdexcept>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

// The value selects the label slot: 0 is the title, 1 the x label and 2 the y label, matching
// title_guid, xlabel_guid and ylabel_guid in the saved element.
typedef IAnnotation4Graph2D::LabelType_t SavedFormKind;

// Saves into a writer that collects its output in a string. The save is expected to return S_OK
// whatever the flavour, so an empty result means that the flavour wrote nothing or that no writer
// could be created.
std::string SavedFormXml(IAnnotation4Base* object, XSAVE flavour = XSAVE_DEFAULT)
{
    CComPtr<IORVANXMLWriter> writer;
    if (IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p) != S_OK)
        return std::string();
    EXPECT_EQ(object->SaveToXML(flavour, writer, 0), S_OK);
    return std::string(writer->get_output().GetString());
}

// Looks at the root element only. A missing attribute and text without a root both give "(none)",
// while an attribute that is present but empty gives an empty string, so the two cases stay apart.
std::string SavedFormAttribute(const std::string& xml, const char* name)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    const TiXmlElement* root = document.RootElement();
    const char* value = root ? root->Attribute(name) : nullptr;
    return value ? std::string(value) : std::string("(none)");
}

// Reads the id through property code 71. Tests compare it with the ids written into the graph's
// child and label attributes.
std::wstring SavedFormId(IAnnotation4Base* object)
{
    CStringProp id(PROPERTYID(71));
    object->GetProperty(&id);
    return id.m_Value.GetString();
}

// Records the labels the graph asks for, and puts them in as the host does.
class SavedFormRebuilds : public IRebuildAdvise {
public:
    void RebuildLabel(
        CComPtr<IAnnotation4Base> graph, CComPtr<IAnnotation4Base> label, const SavedFormKind& kind) override
    {
        // Recorded before the graph is looked at, so the order of requests is complete even if the
        // graph is null or does not answer the interface query.
        kinds.push_back(kind.value);
        void* face = nullptr;
        if (graph && SUCCEEDED(graph->QueryInterface(UUID_IAnnotation4Graph2D, &face)) && face) {
            static_cast<IAnnotation4Graph2D*>(face)->SetLabel(label, kind);
            // A successful QueryInterface hands out a reference of its own, and a raw pointer does
            // not give it back by itself.
            static_cast<IAnnotation4Graph2D*>(face)->Release();
        }
    }
    std::vector<int> kinds;
};

// Each test starts with a new graph that has no working set. m_object holds the reference; m_graph
// and m_engine only borrow, so they are not to be used once m_object is released, and Make has to
// refresh all three together.
class GraphSavedFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        RegisterGraphAnnotations();
        // Has to come before Make: the cast to RecordingGraphEngine there is unchecked, so it
        // holds only if the graph's engine came from this factory.
        CAnnotationManipulator::RegisterGraphFactory(
            boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
        Make(nullptr);
    }
    void TearDown() override
    {
        // The graph is let go first, while the factory that supplied its engine is still
        // registered.
        m_object.Release();
        CAnnotationManipulator::ReleaseGraphFactory();
    }
    // Can be called again inside a test to replace the graph with one that uses a working set.
    // Anything set on the earlier graph or its engine is then gone from the test's view.
    void Make(ITempFileManager* workingSet)
    {
        m_object = CreateAnnotationObject(ANNOTATION_2DGRAPH, workingSet);
        ASSERT_TRUE(m_object);
        m_graph = dynamic_cast<CoAnnotation2DGraph*>(m_object.p);
        m_engine = static_cast<mosaiq::test::RecordingGraphEngine*>(m_graph->GetGraphObject().get());
    }

    static CComPtr<IAnnotation4Base> Text(const wchar_t* words)
    {
        CAtlString text(words);
        CFontInfo font(CAtlString(L"Arial"), 1, 12, false, false, false, 0);
        return CTextHelper::CreateTextAnnotation(text, &font, nullptr, 250, 50, true);
    }
    // Converts the top left corner of the object's raw box with the view in force at the moment of
    // the call. After the view changes, the result stays the same only if the object was moved in
    // pixels to match.
    PointF GraphCorner(IAnnotation4Base* object)
    {
        RectF r;
        object->get_RawPosition(&r);
        return m_graph->convertPixelToGraphCoordinate(PointF(r.X, r.Y));
    }
    RectF Raw()
    {
        RectF r;
        m_graph->get_RawPosition(&r);
        return r;
    }
    // Reads into the existing graph instead of making a new one, so state from before the call is
    // still there unless the load replaces it. The attributes go into the element as they are and
    // must already be valid XML.
    HRESULT Load(const std::string& attributes)
    {
        const std::string xml = "<image object-type=\"graph2D\" " + attributes + "/>";
        TiXmlDocument document;
        document.Parse(xml.c_str());
        return m_graph->LoadFromXML(document.RootElement());
    }

    CComPtr<IAnnotation4Base> m_object;
    CoAnnotation2DGraph* m_graph = nullptr;
    mosaiq::test::RecordingGraphEngine* m_engine = nullptr;
};

TEST_F(GraphSavedFormTest, ChildIdsListEveryChildAndOnlyExistingLabels)
{
    CComPtr<IAnnotation4Base> title = Text(L"Growth");
    CComPtr<IAnnotation4Base> shape = GraphSquare(100, 100, 20);
    CComPtr<IAnnotation4Base> xLabel = Text(L"days");
    m_graph->SetLabel(title, SavedFormKind { 0 });
    m_graph->InsertAnnotation(shape, -1);
    m_graph->SetLabel(xLabel, SavedFormKind { 1 });
    const std::string xml = SavedFormXml(m_object);
    // Labels count as children and stand in the order in which they were added, here with the
    // shape between them. Every id is followed by a comma, so the list also ends with one.
    const std::wstring expected
        = SavedFormId(title) + L"," + SavedFormId(shape) + L"," + SavedFormId(xLabel) + L",";
    EXPECT_EQ(QString::fromStdString(SavedFormAttribute(xml, "child_guids")).toStdWString(), expected);
    EXPECT_EQ(
        QString::fromStdString(SavedFormAttribute(xml, "title_guid")).toStdWString(), SavedFormId(title));
    EXPECT_EQ(
        QString::fromStdString(SavedFormAttribute(xml, "xlabel_guid")).toStdWString(), SavedFormId(xLabel));
    EXPECT_EQ(SavedFormAttribute(xml, "ylabel_guid"), "(none)");
    // Without a working set there is no picture to point to.
    EXPECT_EQ(SavedFormAttribute(xml, "xlink:href"), "(none)");

    CAtlArray<CAtlString> cached;
    // The graph hands out the same list split into entries, with no empty one for the closing
    // comma: three ids, the shape at index 1.
    m_graph->GetChildGUIDList(cached);
    ASSERT_EQ(cached.GetCount(), 3u);
    EXPECT_EQ(std::wstring(cached[1].GetString()), SavedFormId(shape));
    EXPECT_EQ(SavedFormXml(m_object), xml) << "a second save writes the same";
}

TEST_F(GraphSavedFormTest, FormatsAndZoomStep)
{
    // The two legacy flavours report success but produce no text; the web export writes the
    // element as the default does.
    EXPECT_EQ(SavedFormXml(m_object, XSAVE_LEGACY1), "");
    EXPECT_EQ(SavedFormXml(m_object, XSAVE_LEGACY2), "");
    EXPECT_EQ(SavedFormAttribute(SavedFormXml(m_object, XSAVE_WEBEXPORT), "object-type"), "graph2D");

    m_graph->Private()->Zoom()->SetStep(-3.7);
    const std::string xml = SavedFormXml(m_object);
    // The slider holds the step cut toward zero to a whole number, so -3.7 becomes -3 and not -4.
    // zoomStep keeps the fraction with two decimals.
    EXPECT_EQ(SavedFormAttribute(xml, "slider"), "-3");
    EXPECT_EQ(SavedFormAttribute(xml, "zoomStep"), "-3.70");
    EXPECT_EQ(SavedFormAttribute(xml, "drawer"), "1");
}

TEST_F(GraphSavedFormTest, GoldenElement)
{
    // The arguments are left, top, right and bottom. 10 to 410 and 20 to 320 give the width 400
    // and height 300 below, and the middle (210, 170) that appears in the rotate transform.
    m_graph->put_RawPosition(10, 20, 410, 320, true);
    m_engine->SetVisibleRect(IGraphEngine::Rect::FromCorners(-4, -2, 6, 8), true, true);
    CComPtr<IAnnotation4Base> shape = GraphSquare(100, 100, 20);
    m_graph->InsertAnnotation(shape, -1);
    // The words contain markup characters, yet the graph's element names the label by id only, so
    // none of this text may show up in the golden string.
    m_graph->SetLabel(Text(L"a <b>&amp;"), SavedFormKind { 2 });
    QString xml = QString::fromStdString(SavedFormXml(m_object));
    // The ids are not known in advance, so each is replaced by a fixed word before the comparison.
    // That still checks how many there are and where they stand.
    xml.replace(QRegularExpression(QStringLiteral("annotation\\.[0-9A-Za-z-]+")), QStringLiteral("ID"));
    const char* const golden
        = "<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" object-type=\"graph2D\" "
          "RotationPoint=\"(330.000000,260.000000)\" transform=\"rotate(0.00,210.00,170.00)\" "
          "xml:id=\"ID\" visible=\"1\" x=\"10.00\" y=\"20.00\" width=\"400.00\" "
          "height=\"300.00\" testXMin=\"-4\" testXMax=\"6\" testYMin=\"-2\" testYMax=\"8\" "
          "child_guids=\"ID,ID,\" drawer=\"1\" slider=\"0\" zoomStep=\"0.00\" "
          "ylabel_guid=\"ID\"/>";
    EXPECT_EQ(xml.toStdString(), golden);

    // Numbers in the file never follow the process locale.
    CommaLocale comma;
    const std::locale before = std::locale();
    try {
        // The C++ global locale is changed as well as the one CommaLocale handles. Building a
        // locale by name throws where it is not installed; the test then carries on with the old
        // one.
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
    }
    if (comma.available()) {
        QString again = QString::fromStdString(SavedFormXml(m_object));
        again.replace(QRegularExpression(QStringLiteral("annotation\\.[0-9A-Za-z-]+")), QStringLiteral("ID"));
        EXPECT_EQ(again.toStdString(), golden);
        // A parser that followed a comma locale would stop at the point and read 300.25 as 300 and
        // -3.7 as -3.
        ASSERT_EQ(Load("x=\"1.5\" y=\"2\" width=\"300.25\" height=\"300\" zoomStep=\"-3.7\""), S_OK);
        EXPECT_EQ(Raw().X, 1.5f);
        EXPECT_EQ(Raw().Width, 300.25f);
        EXPECT_NEAR(m_graph->Private()->Zoom()->Step(), -3.7, 1e-5);
    }
    std::locale::global(before);
}

TEST_F(GraphSavedFormTest, LoadingClampsTheZoomStepAndSplitsChildIds)
{
    struct Case {
        const char* attributes;
        double step;
        size_t children;
    };
    // Every case starts from a step of 2, so an expected 2 means that no usable number was read
    // and the old step stayed. Steps are held to -50 to 50: 80 becomes 50 and -60.5 becomes -50.
    // Where both attributes are present zoomStep wins, so slider -3 with zoomStep -3.7 gives -3.7.
    // Empty ids are dropped, and the last case expects 0 right after one that left 2, so a list
    // that is read replaces the earlier one.
    const Case cases[] = {
        { "slider=\"80\"", 50, 0 },
        { "slider=\"7\" zoomStep=\"-60.5\"", -50, 0 },
        { "slider=\"-3\" zoomStep=\"-3.7\"", -3.7, 0 },
        { "slider=\"nan\" zoomStep=\"inf\"", 2, 0 },
        { "zoomStep=\"nan\"", 2, 0 },
        { "child_guids=\"a,,b,\"", 2, 2 },
        { "child_guids=\",,,\"", 2, 0 },
    };
    for (const Case& c : cases) {
        m_graph->Private()->Zoom()->SetStep(2);
        ASSERT_EQ(Load(std::string("x=\"0\" y=\"0\" width=\"300\" height=\"300\" ") + c.attributes), S_OK)
            << c.attributes;
        EXPECT_NEAR(m_graph->Private()->Zoom()->Step(), c.step, 1e-5) << c.attributes;
        CAtlArray<CAtlString> ids;
        m_graph->GetChildGUIDList(ids);
        EXPECT_EQ(ids.GetCount(), c.children) << c.attributes;
    }
    CAtlArray<CAtlString> ids;
    ASSERT_EQ(Load("x=\"0\" y=\"0\" width=\"300\" height=\"300\" child_guids=\"a,,b,\""), S_OK);
    m_graph->GetChildGUIDList(ids);
    ASSERT_EQ(ids.GetCount(), 2u);
    EXPECT_TRUE(ids[0] == CAtlString(L"a") && ids[1] == CAtlString(L"b"));
}

TEST_F(GraphSavedFormTest, LoadingTheDrawerAndTheLabelIds)
{
    ASSERT_EQ(
        Load("x=\"5\" y=\"6\" width=\"400\" height=\"350\" drawer=\"0\" title_guid=\"t\" ylabel_guid=\"y\""),
        S_OK);
    EXPECT_EQ(m_graph->GetDrawerHeight(), 0);
    // A drawer read as closed looks like one that has just finished sliding shut: it ran from 50
    // to 0 and is marked done, which matches the height of 0.
    EXPECT_EQ(m_graph->Private()->Drawer().start, 50);
    EXPECT_EQ(m_graph->Private()->Drawer().end, 0);
    EXPECT_TRUE(m_graph->Private()->Drawer().done);
    EXPECT_TRUE(m_graph->GetLabelGuid(SavedFormKind { 0 }) == CAtlString(L"t"));
    EXPECT_TRUE(m_graph->GetLabelGuid(SavedFormKind { 1 }).IsEmpty());
    EXPECT_TRUE(m_graph->GetLabelGuid(SavedFormKind { 2 }) == CAtlString(L"y"));
    // The load passes the new position on to the engine: x 5 plus width 400 puts the right edge at
    // 405.
    EXPECT_EQ(m_engine->GetGraphRect().max.x, 405);
    EXPECT_EQ(Raw().Height, 350);

    // Read closed again: the next toggle still opens it.
    ASSERT_EQ(Load("x=\"5\" y=\"6\" width=\"400\" height=\"350\" drawer=\"0\""), S_OK);
    EXPECT_EQ(m_graph->GetDrawerHeight(), 0);
    const RectF toggle = m_graph->Private()->ToggleSquare();
    // The press lands 10 units inside the toggle square. As the last slide ended at 0, the new one
    // runs from 0 to 50 and the timer starts, which is also the state the next load has to
    // interrupt.
    EXPECT_TRUE(m_graph->Private()->handledMouseDown(PointF(toggle.X + 10, toggle.Y + 10)));
    EXPECT_EQ(m_graph->Private()->Drawer().start, 0);
    EXPECT_EQ(m_graph->Private()->Drawer().end, 50);
    EXPECT_TRUE(m_graph->Private()->TimerRunning());

    // Read while it slides: the slide stops at the state read.
    m_engine->SetProperty(GRAPH_SHOWPOINTS, true);
    ASSERT_EQ(Load("x=\"5\" y=\"6\" width=\"400\" height=\"350\" drawer=\"1\""), S_OK);
    EXPECT_FALSE(m_graph->Private()->TimerRunning());
    EXPECT_EQ(m_graph->GetDrawerHeight(), 50);
    EXPECT_EQ(m_graph->Private()->Drawer().end, 50);
    EXPECT_EQ(m_graph->Private()->State(CoAnnotation2DGraphPrivate::CoordinatesButton),
        CoAnnotation2DGraphPrivate::Active);
}

TEST_F(GraphSavedFormTest, BadElementsFailAfterDroppingTheLabels)
{
    struct Case {
        const char* attributes;
        HRESULT result;
    };
    // A width or height that is missing, empty, not a number or negative makes the load fail, even
    // one as small as -1e-3. Sizes that are too large are not refused but cut to a limit, which
    // LoadingHoldsCoordinatesToTheLimit checks.
    const Case cases[] = {
        { "x=\"1\" y=\"2\" height=\"300\"", E_FAIL },
        { "x=\"1\" y=\"2\" width=\"\" height=\"300\"", E_FAIL },
        { "x=\"1\" y=\"2\" width=\"nan\" height=\"300\"", E_FAIL },
        { "x=\"1\" y=\"2\" width=\"-400\" height=\"300\"", E_FAIL },
        { "x=\"1\" y=\"2\" width=\"300\" height=\"-1e-3\"", E_FAIL },
        { "x=\"1\" y=\"2\" width=\"300\" height=\"-inf\"", E_FAIL },
    };
    for (const Case& c : cases) {
        // Put back in every round, because the failed load drops it. Position and size, by
        // contrast, must keep their old values, and the engine's ReadXML must not be reached.
        m_graph->SetLabel(Text(L"title"), SavedFormKind { 0 });
        const RectF before = Raw();
        EXPECT_EQ(Load(c.attributes), c.result) << c.attributes;
        EXPECT_FALSE(m_graph->GetLabel(SavedFormKind { 0 })) << c.attributes;
        EXPECT_EQ(Raw().X, before.X) << c.attributes;
        EXPECT_EQ(Raw().Width, before.Width) << c.attributes;
        EXPECT_EQ(m_engine->Calls("ReadXML"), 0) << c.attributes;
    }
    m_graph->SetLabel(Text(L"title"), SavedFormKind { 0 });
    // A null element has its own result code, but it drops the labels just as a bad element does.
    EXPECT_EQ(m_graph->LoadFromXML(nullptr), E_INVALIDARG);
    EXPECT_FALSE(m_graph->GetLabel(SavedFormKind { 0 }));
}

// Coordinates from a page are held to the page-object limit, as every other
// object holds them: far beyond a page, yet sums stay finite.
TEST_F(GraphSavedFormTest, LoadingHoldsCoordinatesToTheLimit)
{
    const float limit = CXMLAnnotationHelper::MaxCoordinate;
    // 3e38 still fits in a float, but the sum of two such values, x plus width in the last case,
    // does not. 1e39 is beyond the float range by itself. An infinite x is cut to the limit too,
    // whereas a width that is not a number fails the load.
    const struct {
        const char* attributes;
        RectF raw;
    } cases[] = {
        { "x=\"1\" y=\"2\" width=\"3e38\" height=\"3e38\"", RectF(1, 2, limit, limit) },
        { "x=\"1\" y=\"2\" width=\"1e39\" height=\"300\"", RectF(1, 2, limit, 300) },
        { "x=\"inf\" y=\"-3e38\" width=\"300\" height=\"300\"", RectF(limit, -limit, 300, 300) },
        { "x=\"3e38\" y=\"2\" width=\"3e38\" height=\"300\"", RectF(limit, 2, limit, 300) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Load(c.attributes), S_OK) << c.attributes;
        EXPECT_EQ(Raw(), c.raw) << c.attributes;
    }
}

TEST_F(GraphSavedFormTest, AxisCodesKeepChildrenAtTheirGraphCoordinates)
{
    // The square's corner is placed at the pixel that stands for (5, 5) in the graph, so there is
    // a known point to hold on to when the axis moves.
    const IGraphEngine::Point at = m_engine->GraphToPixel({ 5, 5, 1 });
    CComPtr<IAnnotation4Base> shape = GraphSquare(float(at.x), float(at.y), 4);
    m_graph->InsertAnnotation(shape, -1);
    const PointF before = GraphCorner(shape);
    // Code 126 is the low end of the x axis. Putting it changes the engine's axis and its view,
    // and turns NiceNumbers off.
    ASSERT_EQ(m_graph->PutProperty(CFloatProp(PROPERTYID(126), 2.5f)), S_OK);
    const boost::any xmin = m_engine->GetProperty(GRAPH_XMIN);
    // any_cast on a pointer gives null unless the stored type matches exactly. The engine must
    // therefore hold a double here, although the record carries a float.
    ASSERT_TRUE(boost::any_cast<double>(&xmin));
    EXPECT_EQ(boost::any_cast<double>(xmin), 2.5);
    const boost::any nice = m_engine->GetProperty(icu::UnicodeString(u"NiceNumbers"));
    ASSERT_TRUE(boost::any_cast<bool>(&nice));
    EXPECT_FALSE(boost::any_cast<bool>(nice));
    EXPECT_EQ(m_engine->GetVisibleRange().min.x, 2.5) << "the view follows the new axis";
    // The view now begins at x 2.5, so the old pixel position would stand for another graph point.
    // The corner maps to the same point only if the square was moved along; the tolerance leaves
    // room for float rounding.
    const PointF after = GraphCorner(shape);
    EXPECT_NEAR(after.X, before.X, 1e-3);
    EXPECT_NEAR(after.Y, before.Y, 1e-3);

    CFloatProp read(PROPERTYID(126));
    EXPECT_EQ(m_graph->GetProperty(&read), S_OK);
    EXPECT_EQ(read.m_Value, 2.5f);
    // A record of the wrong class is refused, not misread.
    CBoolProp wrong(PROPERTYID(126));
    EXPECT_EQ(m_graph->GetProperty(&wrong), E_INVALIDARG);
    EXPECT_EQ(m_graph->PutProperty(CBoolProp(PROPERTYID(127), true)), E_INVALIDARG);
}

TEST_F(GraphSavedFormTest, OtherCodesReachEveryChildAndFlipsNothing)
{
    CComPtr<IAnnotation4Base> first = GraphSquare(100, 100, 10);
    CComPtr<IAnnotation4Base> second = GraphSquare(150, 100, 10);
    m_graph->InsertAnnotation(first, -1);
    m_graph->InsertAnnotation(second, -1);
    // Code 4 is not kept as an axis value: the put goes on to both children, and reading it from
    // the graph gives the value they share.
    EXPECT_EQ(m_graph->PutProperty(CLongProp(PROPERTYID(4), 128)), S_OK);
    for (IAnnotation4Base* child : { first.p, second.p }) {
        CLongProp opacity(PROPERTYID(4));
        child->GetProperty(&opacity);
        EXPECT_EQ(opacity.m_Value, 128);
    }
    CLongProp combined(PROPERTYID(4));
    EXPECT_EQ(m_graph->GetProperty(&combined), S_OK);
    EXPECT_EQ(combined.m_Value, 128);

    for (int code : { 50, 51 }) {
        EXPECT_EQ(m_graph->PutProperty(CBoolProp(PROPERTYID(code), true)), S_OK);
        // The flag starts as true, so the false read from the graph must have been written by
        // GetProperty. The puts before it return S_OK although they change nothing.
        CBoolProp flag(PROPERTYID(code), true);
        m_graph->GetProperty(&flag);
        EXPECT_FALSE(flag.m_Value) << code;
        first->GetProperty(&flag);
        EXPECT_FALSE(flag.m_Value) << code;
    }

    CAnnotationArrayPtrProp list(PROPERTYID(60));
    EXPECT_EQ(m_graph->GetProperty(&list), S_OK);
    ASSERT_TRUE(list.m_pArray);
    EXPECT_EQ(list.m_pArray->GetCount(), 2u);
    CBoolProp metafiles(PROPERTYID(57));
    EXPECT_EQ(m_graph->GetProperty(&metafiles), S_OK);
    // Codes 37 and 38 give the name and the path of the saved picture. This graph has no working
    // set and so no picture, and both report E_NOTIMPL.
    CStringProp token(PROPERTYID(37)), path(PROPERTYID(38));
    EXPECT_EQ(m_graph->GetProperty(&token), E_NOTIMPL);
    EXPECT_EQ(m_graph->GetProperty(&path), E_NOTIMPL);
}

TEST_F(GraphSavedFormTest, TheRecordReadsTheEngineAndSendsTheData)
{
    // These values bypass the graph, so the record below can only be right if reading it asks the
    // engine and does not return values kept from an earlier put.
    m_engine->SetProperty(GRAPH_XMIN, -2.0f);
    m_engine->SetProperty(GRAPH_XMAX, 8.0f);
    m_engine->SetProperty(GRAPH_YMIN, -1.0f);
    m_engine->SetProperty(GRAPH_YMAX, 4.0f);
    m_engine->SetProperty(GRAPH_XSTEP, 0.5f);
    m_engine->SetProperty(GRAPH_YSTEP, 2.0f);
    m_engine->SetProperty(GRAPH_VERTICAL_GRIDLINES, true);
    m_engine->SetProperty(GRAPH_SHOWPOINTS, true);
    m_graph->SetLabel(Text(L"heat"), SavedFormKind { 2 });

    auto table = NewEndPoint(ANNOTATION_GRAPHTABLE);
    CComPtr<IAnnotation4Base> link;
    // Attach takes the new object over without adding a reference, which an assignment would do.
    link.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationConnection(nullptr)));
    IAnnotationConnection* connector = CoAnnotationConnection::MakeConnection(link);
    ASSERT_EQ(connector->Connect(table.get(), m_object), S_OK);
    connector->Enable();
    boost::shared_ptr<IMathDataSet> data(
        new TableDataSet(TableDataSet::Points(1), CAtlString(), CAtlString()));
    // The data set carries the id of the connected table, and that table is the one expected to
    // receive it.
    data->setConnectionGuid(table->Guid());
    m_engine->AddDataSet(data);

    CGraphProperties record;
    EXPECT_EQ(m_graph->GetProperty(&record), S_OK);
    EXPECT_EQ(record.m_xMin, -2.0f);
    EXPECT_EQ(record.m_xMax, 8.0f);
    EXPECT_EQ(record.m_yMin, -1.0f);
    EXPECT_EQ(record.m_yMax, 4.0f);
    EXPECT_EQ(record.m_xStep, 0.5f);
    EXPECT_EQ(record.m_yStep, 2.0f);
    EXPECT_TRUE(record.m_verticalGridlines);
    EXPECT_FALSE(record.m_horizontalGridlines);
    EXPECT_TRUE(record.m_showPoints);
    EXPECT_FALSE(record.m_showNumbers);
    EXPECT_TRUE(record.m_yLabel == CAtlString(L"heat"));
    EXPECT_TRUE(record.m_title.IsEmpty());
    // By the time the record has been read, the table has received this very data set exactly
    // once. The set was built with empty labels, so its y label must have been filled in from the
    // graph's.
    ASSERT_EQ(table->m_received.size(), 1u);
    EXPECT_EQ(table->m_received[0], data);
    EXPECT_TRUE(data->labelFor(IMathDataSet::Y) == CAtlString(L"heat"));

    // The same axes are no change; a step moved by a thousandth is.
    CGraphProperties* same = &record;
    EXPECT_FALSE(m_graph->DidAxesPropertyChange(same));
    // The step read was 0.5. A step of about 0.50005 still counts as equal while 0.501 does not,
    // so the comparison allows a difference somewhere between 0.00005 and 0.001.
    record.m_xStep += 0.00005f;
    EXPECT_FALSE(m_graph->DidAxesPropertyChange(same));
    record.m_xStep = 0.501f;
    EXPECT_TRUE(m_graph->DidAxesPropertyChange(same));
    connector->Disconnect();
}

TEST_F(GraphSavedFormTest, WritingTheRecordSetsEverything)
{
    SavedFormRebuilds sink;
    m_graph->RegisterRebuildAdvise(&sink);
    CGraphProperties record;
    record.m_xMin = -1;
    record.m_xMax = 9;
    record.m_xStep = 1;
    record.m_yMin = -3;
    record.m_yMax = 3;
    record.m_yStep = 0.5f;
    record.m_horizontalGridlines = true;
    record.m_xLabel = L"x axis";
    record.m_title = L"Title";
    record.m_showNumbers = true;
    EXPECT_EQ(m_graph->PutProperty(record), S_OK);
    // One request for each label, in the order x, y, title. The y label was not given in the
    // record, yet it is asked for as well.
    EXPECT_EQ(sink.kinds, (std::vector<int> { 1, 2, 0 }));
    const IGraphEngine::Rect view = m_engine->GetVisibleRange();
    EXPECT_EQ(view.min.x, -1);
    EXPECT_EQ(view.max.y, 3);
    EXPECT_EQ(m_engine->Calls("ResetView"), 2);
    const boost::any nice = m_engine->GetProperty(icu::UnicodeString(u"NiceNumbers"));
    EXPECT_TRUE(boost::any_cast<bool>(&nice) && !boost::any_cast<bool>(nice));
    typedef CoAnnotation2DGraphPrivate P;
    // The horizontal gridlines alone are enough to make the gridlines button active. Points were
    // not switched on in the record, so the coordinates button stays normal.
    EXPECT_EQ(m_graph->Private()->State(P::GridlinesButton), P::Active);
    EXPECT_EQ(m_graph->Private()->State(P::NumbersButton), P::Active);
    EXPECT_EQ(m_graph->Private()->State(P::CoordinatesButton), P::Normal);
    CAtlString title;
    m_graph->GetTextField(SavedFormKind { 0 }, title);
    EXPECT_TRUE(title == CAtlString(L"Title"));

    // A label code other than the y label's names the x label.
    sink.kinds.clear();
    CStringProp text(PROPERTYID(136), CAtlString(L"t"));
    m_graph->LabelChanged(PROPERTYID(200), &text);
    // Code 135 is the y label, kind 2, and 136 the title, kind 0. The direct calls and the put of
    // a single property reach the same sink, which gives 1, 2, 0 again.
    m_graph->LabelChanged(PROPERTYID(135), &text);
    m_graph->PutProperty(CStringProp(PROPERTYID(136), CAtlString(L"new title")));
    EXPECT_EQ(sink.kinds, (std::vector<int> { 1, 2, 0 }));
    CStringProp read(PROPERTYID(136));
    EXPECT_EQ(m_graph->GetProperty(&read), S_OK);
    EXPECT_TRUE(read.m_Value == CAtlString(L"new title"));
}

TEST_F(GraphSavedFormTest, APageFragmentComesBackWholeThroughTheCore)
{
    CComPtr<IAnnotation4Base> labels[3] = { Text(L"Title"), Text(L"x"), Text(L"y") };
    for (int kind = 0; kind < 3; ++kind)
        m_graph->SetLabel(labels[kind], SavedFormKind { kind });
    const IGraphEngine::Point at = m_engine->GraphToPixel({ 1, 1, 1 });
    CComPtr<IAnnotation4Base> children[2] = { GraphSquare(float(at.x), float(at.y), 10),
        CreateAnnotationObject(ANNOTATION_STRAIGHTLINE, nullptr) };
    for (const CComPtr<IAnnotation4Base>& child : children)
        m_graph->InsertAnnotation(child, -1);
    m_engine->SetVisibleRect(IGraphEngine::Rect::FromCorners(-3, -4, 7, 6), true, true);
    const IGraphEngine::Rect range = m_engine->GetVisibleRange();

    // The order matters: the graph comes first, then the three labels, then the two children. The
    // checks below find them in the loaded array by that position.
    std::string page = "<svg>" + SavedFormXml(m_object);
    for (IAnnotation4Base* object : { labels[0].p, labels[1].p, labels[2].p, children[0].p, children[1].p })
        page += SavedFormXml(object);
    page += "</svg>";
    TiXmlDocument document;
    document.Parse(page.c_str());
    ASSERT_TRUE(document.RootElement());
    CAnnotationArray objects;
    CXMLAnnotationHelper::LoadSubAnnotationsFromNode(objects, document.RootElement(), nullptr);
    ASSERT_EQ(objects.GetCount(), 6u);
    // Ties the loaded objects to the graph that names their ids. The label slots and the child
    // list are looked at only after this step.
    CAnnotationManipulator::FixUpParentAssociations(objects);

    CoAnnotation2DGraph* read = dynamic_cast<CoAnnotation2DGraph*>(objects[0].p);
    ASSERT_NE(read, nullptr);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(read->GetLabel(SavedFormKind { kind }).p, objects[1 + kind].p) << kind;
    ASSERT_EQ(read->GetCount(), 5u) << "each label once among the children";
    // All five, labels included, have an index of 3 or more, so this index is not a plain position
    // counted from 0.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(read->GetIndexForAnnotation(objects[1 + i]) >= 3, true) << i;
    const IGraphEngine::Rect back = read->GetGraphObject()->GetVisibleRange();
    EXPECT_EQ(back.min.x, range.min.x);
    EXPECT_EQ(back.max.y, range.max.y);
}

TEST_F(GraphSavedFormTest, ClonesKeepLabelsInTheirSlots)
{
    CComPtr<IAnnotation4Base> title = Text(L"Title");
    m_graph->SetLabel(title, SavedFormKind { 0 });
    m_graph->InsertAnnotation(GraphSquare(100, 100, 10), -1);
    CComPtr<IAnnotation4Base> copy = CAnnotationManipulator::CloneAnnotation(m_object, nullptr);
    CoAnnotation2DGraph* graph = dynamic_cast<CoAnnotation2DGraph*>(copy.p);
    ASSERT_NE(graph, nullptr);
    CComPtr<IAnnotation4Base> copiedTitle = graph->GetLabel(SavedFormKind { 0 });
    ASSERT_TRUE(copiedTitle);
    // The copy has a title object of its own in the same slot, with the same words. The count of 2
    // below is the title plus the square, so the label was not added twice.
    EXPECT_NE(copiedTitle.p, title.p);
    EXPECT_TRUE(copiedTitle->getPlainText() == CAtlString(L"Title"));
    EXPECT_EQ(graph->GetCount(), 2u);
    EXPECT_NE(SavedFormId(copy), SavedFormId(m_object));
}

TEST_F(GraphSavedFormTest, WorkingSetKeepsOnePictureAndTheLastGoodOne)
{
    mosaiq::test::TestWorkingSet workingSet;
    Make(&workingSet);
    const QDir folder(QString::fromWCharArray(workingSet.Folder().GetDirectoryPathString().GetString()));
    const auto pictures
        = [&folder] { return folder.entryList(QStringList { QStringLiteral("*.png") }, QDir::Files); };

    const std::string first = SavedFormXml(m_object);
    CStringProp token(PROPERTYID(37));
    ASSERT_EQ(m_graph->GetProperty(&token), S_OK);
    EXPECT_EQ(SavedFormAttribute(first, "xlink:href"),
        "images/" + QString::fromWCharArray(token.m_Value.GetString()).toStdString());
    // Saving again draws the picture again, but the folder must still hold a single PNG: the new
    // one takes the place of the old.
    const std::string second = SavedFormXml(m_object);
    EXPECT_EQ(pictures().size(), 1);
    CStringProp path(PROPERTYID(38));
    ASSERT_EQ(m_graph->GetProperty(&path), S_OK);
    ASSERT_TRUE(QFile::exists(QString::fromWCharArray(path.m_Value.GetString())));
    // Taken from the second save, whose picture is the one on disk. The third save has to point to
    // it still.
    const std::string href = SavedFormAttribute(second, "xlink:href");

    // A staging area that cannot take the picture: the last one stays.
    const QString scratch = folder.filePath(QStringLiteral("scratch"));
    // The folder is removed and a plain file takes its name, so nothing can be written beneath it.
    // The third save must still return S_OK and write a full element.
    QDir(scratch).removeRecursively();
    QFile blocker(scratch);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::string third = SavedFormXml(m_object);
    EXPECT_EQ(SavedFormAttribute(third, "xlink:href"), href);
    EXPECT_EQ(SavedFormAttribute(third, "object-type"), "graph2D");
    EXPECT_EQ(pictures().size(), 1);
    EXPECT_TRUE(QFile::exists(QString::fromWCharArray(path.m_Value.GetString())));
    // The working set is a local of this test and ends before TearDown runs, so the graph that was
    // given its address has to go first.
    m_object.Release();
}

// A working set that refuses to take files over.
class SavedFormRefusingSet : public mosaiq::test::TestWorkingSet {
public:
    HRESULT MoveStagingAreaFileToWorkingSet(
        const COrvanFilePath& source, const CAtlString&, CAtlString&) override
    {
        // Keeps the path of the offered file, so the test can check afterwards that the file is
        // gone.
        staged = source;
        return E_FAIL;
    }
    COrvanFilePath staged;
};

TEST_F(GraphSavedFormTest, APictureTheWorkingSetRefusesLeavesNothing)
{
    SavedFormRefusingSet workingSet;
    Make(&workingSet);
    const std::string xml = SavedFormXml(m_object);
    EXPECT_EQ(SavedFormAttribute(xml, "xlink:href"), "(none)");
    // Shows that the picture got as far as the hand-over. Without it, the next check would also
    // pass if no file had ever been made.
    ASSERT_FALSE(workingSet.staged.IsEmptyPath());
    EXPECT_FALSE(workingSet.staged.FileExists());
    CStringProp token(PROPERTYID(37));
    EXPECT_EQ(m_graph->GetProperty(&token), E_NOTIMPL);
    m_object.Release();
}

TEST_F(GraphSavedFormTest, AHugeGraphSavesABoundedPicture)
{
    mosaiq::test::TestWorkingSet workingSet;
    Make(&workingSet);
    // Scaling the width of 1e6 down to 4096 would bring a height of 300 to about 1.2 at the same
    // ratio, so the lower bound of one pixel matters as much as the upper one.
    m_graph->put_RawPosition(0, 0, 1e6f, 300, true);
    SavedFormXml(m_object);
    CStringProp path(PROPERTYID(38));
    ASSERT_EQ(m_graph->GetProperty(&path), S_OK);
    const QImage picture(QString::fromWCharArray(path.m_Value.GetString()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_LE(picture.width(), 4096);
    EXPECT_GE(picture.height(), 1);
    EXPECT_LE(picture.height(), 4096);

    // A graph without width scales by 1.
    m_graph->put_RawPosition(0, 0, 0, 0, true);
    EXPECT_TRUE(m_graph->CreateImageForGraph());
    m_object.Release();
}

} // namespace

namespace {

TEST_F(GraphSavedFormTest, OnlyTextBecomesALabel)
{
    CComPtr<IAnnotation4Base> shape = GraphSquare(100, 100, 10);
    // A refused label must leave no trace: the slots stay empty and the shape does not slip in as
    // an ordinary child, hence the count of 0.
    EXPECT_FALSE(m_graph->SetLabel(shape, SavedFormKind { 0 }));
    EXPECT_FALSE(m_graph->SetLabel(m_object, SavedFormKind { 1 }));
    EXPECT_FALSE(m_graph->GetLabel(SavedFormKind { 0 }));
    EXPECT_FALSE(m_graph->GetLabel(SavedFormKind { 1 }));
    EXPECT_EQ(m_graph->GetCount(), 0u);

    // A page naming the graph itself and a shape as its labels.
    const std::string shapeId = QString::fromStdWString(SavedFormId(shape)).toStdString();
    const std::string page = "<svg><image object-type=\"graph2D\" xml:id=\"annotation.A\" x=\"0\" y=\"0\" "
                             "width=\"300\" height=\"300\" title_guid=\"annotation.A\" xlabel_guid=\""
        + shapeId + "\" child_guids=\"annotation.A," + shapeId + ",\"/>" + SavedFormXml(shape) + "</svg>";
    TiXmlDocument document;
    document.Parse(page.c_str());
    CAnnotationArray objects;
    CXMLAnnotationHelper::LoadSubAnnotationsFromNode(objects, document.RootElement(), nullptr);
    ASSERT_EQ(objects.GetCount(), 2u);
    // Both label ids name objects that do exist on the page, so finding the object is not enough:
    // the fix-up has to turn them down because they are not text.
    CAnnotationManipulator::FixUpParentAssociations(objects);
    CoAnnotation2DGraph* read = dynamic_cast<CoAnnotation2DGraph*>(objects[0].p);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->GetLabel(SavedFormKind { 0 }));
    EXPECT_FALSE(read->GetLabel(SavedFormKind { 1 }));
    ASSERT_EQ(read->GetCount(), 1u) << "the shape is an ordinary child; the graph is not its own";
    EXPECT_EQ(read->GetSubAnnotationByIndex(0).p, objects[1].p);
}

} // namespace

namespace {

TEST(GraphSavedFormConstantsTest, FontsAndNumberLineKeys)
{
    EXPECT_TRUE(fiTitle.m_Face == CAtlString(L"Arial"));
    EXPECT_EQ(fiTitle.m_Size, 16);
    EXPECT_TRUE(fiTitle.m_Bold);
    EXPECT_FALSE(fiTitle.m_Italic);
    EXPECT_EQ(fiTitle.m_Charset, 1);
    EXPECT_EQ(fiLabels.m_Size, 12);
    EXPECT_TRUE(fiLabels.m_Bold);
    // The keys are compared as whole strings, case included, so a change in the spelling of one
    // fails here.
    EXPECT_TRUE(NUMBERLINE_XMIN == icu::UnicodeString(u"XMin"));
    EXPECT_TRUE(NUMBERLINE_XMAX == icu::UnicodeString(u"XMax"));
    EXPECT_TRUE(NUMBERLINE_XSTEP == icu::UnicodeString(u"XStep"));
    EXPECT_TRUE(NUMBERLINE_SHOWNUMBERS == icu::UnicodeString(u"ShowNumbers"));
}

} // namespace
