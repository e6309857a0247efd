/*
 * Exercises the 2D graph annotation against a recording engine, which does the coordinate
 * arithmetic and counts the calls it gets. The fixture registers the makers and the graph factory
 * before it creates the graph, because without a factory no graph is built. Tests then insert
 * shapes and labels in pixels, zoom, scroll, resize or reflect, and compare positions in graph
 * units or counts of engine calls. Shapes and labels are both children, but only shapes hold back
 * panning and zooming. The graph, its engine and the factory are replaced for each fixture test.
 */
#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotation2DGraph.h"
#include "CoAnnotation2DGraphPrivate.h"
#include "CoAnnotationShape.h"
#include "GraphAnnotations.h"
#include "GraphTestObjects.h"
#include "IRebuildAdvise.h"
#include "RecordingGraphEngine.h"
#include "RecordingGraphFactory.h"
#include "RecordingResource.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"

#include <cmath>
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <vector>

namespace {

typedef CoAnnotation2DGraphPrivate Graph2DPrivate;
// Built from a plain number: 0 is the title, 1 the x label and 2 the y label.
typedef IAnnotation4Graph2D::LabelType_t Graph2DKind;

// A text-typed object whose can-group flag is off.
class Graph2DUngroupable : public TestBox {
public:
    Graph2DUngroupable()
        : TestBox(ANNOTATION_TEXT)
    {
        // The type is one the graph accepts, so a refusal can come only from this flag.
        m_bCanGroup = false;
    }
};

class Graph2DObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        RegisterGraphAnnotations();
        // Has to come before the graph is created, since the graph gets its engine from this
        // factory.
        CAnnotationManipulator::RegisterGraphFactory(
            boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
        m_object = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
        ASSERT_TRUE(m_object);
        m_graph = dynamic_cast<CoAnnotation2DGraph*>(m_object.p);
        ASSERT_NE(m_graph, nullptr);
        // The static_cast holds because the factory registered above makes engines of this class.
        // The pointer is borrowed and is good only while the graph lives.
        m_engine = static_cast<mosaiq::test::RecordingGraphEngine*>(m_graph->GetGraphObject().get());
    }
    void TearDown() override
    {
        // Lets the graph go before its factory. A test may have released it already, in which case
        // this does nothing.
        m_object.Release();
        CAnnotationManipulator::ReleaseGraphFactory();
    }

    static CComPtr<IAnnotation4Base> Text(const wchar_t* words)
    {
        CAtlString text(words);
        // Size 20 differs from the label font's 12, so a test can tell whether a text kept its own
        // font.
        CFontInfo font(CAtlString(L"Arial"), 1, 20, false, false, false, 0);
        return CTextHelper::CreateTextAnnotation(text, &font, nullptr, 250, 50, true);
    }
    RectF Raw(IAnnotation4Base* object)
    {
        RectF r;
        object->get_RawPosition(&r);
        return r;
    }
    // Graph coordinates of the corner at the smallest pixel x and y. A shape that moves in pixels
    // but stays put on the graph gives the same answer.
    PointF GraphCorner(IAnnotation4Base* object)
    {
        const RectF r = Raw(object);
        return m_graph->convertPixelToGraphCoordinate(PointF(r.X, r.Y));
    }

    // The only owning pointer of the three; the other two point into what it keeps alive.
    CComPtr<IAnnotation4Base> m_object;
    CoAnnotation2DGraph* m_graph = nullptr;
    mosaiq::test::RecordingGraphEngine* m_engine = nullptr;
};

TEST_F(Graph2DObjectTest, NewGraphIsUnturnedThreeHundredSquare)
{
    EXPECT_EQ(m_graph->GetAnnotationType(), ANNOTATION_2DGRAPH);
    // The box is read after asking for a turn of 45 degrees and must still be the plain square at
    // the origin.
    m_graph->put_Rotation(45, nullptr);
    const RectF r = Raw(m_graph);
    EXPECT_EQ(r.X, 0);
    EXPECT_EQ(r.Y, 0);
    EXPECT_EQ(r.Width, 300);
    EXPECT_EQ(r.Height, 300);
    EXPECT_EQ(m_graph->GetMinimumSize().Width, 300);
    for (int id : { 153, 154 }) {
        // Starts as true, so the false below must have been written by the graph.
        CBoolProp flag(PROPERTYID(id), true);
        m_graph->GetProperty(&flag);
        EXPECT_FALSE(flag.m_Value) << id;
    }
    const IGraphEngine::Rect bounds = m_engine->GetGraphRect();
    EXPECT_EQ(bounds.max.x, 300);
}

TEST_F(Graph2DObjectTest, AnswersItsFacesAndRefusesOthers)
{
    const _GUID faces[] = { UUID_IAnnotation4Graph2D, UUID_IAnnotationConnectionEndPoint,
        UUID_IAnnotation4Parent, UUID_IAnnotation4Rebuildable, UUID_IAnnotation4ActiveContent };
    for (const _GUID& iid : faces) {
        void* face = nullptr;
        ASSERT_EQ(m_graph->QueryInterface(iid, &face), S_OK);
        ASSERT_NE(face, nullptr);
        // Every successful QueryInterface adds a reference, which is given back here. Otherwise
        // the graph would outlive the test.
        m_graph->Release();
    }
    // A non-null start value that is never dereferenced; it shows that a refusal clears the
    // pointer.
    void* face = reinterpret_cast<void*>(1);
    const _GUID unknown = { 0x12345678, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 1 } };
    EXPECT_EQ(m_graph->QueryInterface(unknown, &face), E_NOINTERFACE);
    EXPECT_EQ(face, nullptr);
}

TEST_F(Graph2DObjectTest, InsertFollowsTypeAndGroupRules)
{
    CComPtr<IAnnotation4Base> first = GraphSquare(100, 100, 10);
    CComPtr<IAnnotation4Base> second = GraphSquare(120, 100, 10);
    // Made with one reference, which the pointers take over.
    CComPtr<IAnnotation4Base> pen;
    pen.Attach(new TestBox(ANNOTATION_TYPE(2)));
    CComPtr<IAnnotation4Base> locked;
    locked.Attach(new Graph2DUngroupable);
    // The rows run in order on one graph, and count is the number of children after the row. A
    // wrong type answers S_FALSE, while null and an ungroupable object answer E_INVALIDARG; none
    // of these three changes the count.
    struct Case {
        IAnnotation4Base* object;
        int index;
        HRESULT expected;
        unsigned count;
    } const cases[] = {
        { nullptr, -1, E_INVALIDARG, 0 },
        { pen, -1, S_FALSE, 0 },
        { locked, -1, E_INVALIDARG, 0 },
        { second, -1, S_OK, 1 },
        { first, 0, S_OK, 2 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_graph->InsertAnnotation(c.object, c.index), c.expected) << c.count;
        EXPECT_EQ(m_graph->GetCount(), c.count);
    }
    // The index is offset by three: child 0 answers 3 and child 1 answers 4.
    // GetSubAnnotationByIndex counts from 0, so the two numbers cannot be swapped for each other.
    EXPECT_EQ(m_graph->GetIndexForAnnotation(first), 3);
    EXPECT_EQ(m_graph->GetIndexForAnnotation(second), 4);
    EXPECT_EQ(m_graph->GetIndexForAnnotation(pen), -1);
    EXPECT_EQ(m_graph->GetSubAnnotationByIndex(0).p, first.p);
    // With two children, index 2 is just past the end and gives an empty pointer.
    EXPECT_FALSE(m_graph->GetSubAnnotationByIndex(2));
    // Past the count appends.
    CComPtr<IAnnotation4Base> third = GraphSquare(140, 100, 10);
    EXPECT_EQ(m_graph->InsertAnnotation(third, 9), S_OK);
    // Asked for place 9 with two children present, it lands at place 2, which answers 2 + 3 = 5.
    EXPECT_EQ(m_graph->GetIndexForAnnotation(third), 5);
    EXPECT_FALSE(m_graph->HasAnnotation(ANNOTATION_ID(0xFFFFFFFF)));
    // A shape on the graph switches panning off, unlike a label.
    EXPECT_EQ(m_graph->Private()->State(Graph2DPrivate::PanButton), Graph2DPrivate::Disabled);
    EXPECT_EQ(m_graph->RemoveAnnotation(nullptr), S_FALSE);
    EXPECT_EQ(m_graph->RemoveAnnotation(pen), S_FALSE);
    EXPECT_EQ(m_graph->RemoveAnnotation(second), S_OK);
    EXPECT_EQ(m_graph->GetCount(), 2u);
}

// Children point back at their graph without holding it: a graph with a
// label or a shape on it goes with its last holder, and what a holder keeps
// of its children no longer names it.
TEST_F(Graph2DObjectTest, AGraphAndItsChildrenDoNotKeepEachOtherAlive)
{
    CComPtr<IAnnotation4Base> label = Text(L"x");
    m_graph->SetLabel(label, Graph2DKind { 1 });
    CComPtr<IAnnotation4Base> shape = GraphSquare(100, 100, 10);
    ASSERT_EQ(m_graph->InsertAnnotation(shape, -1), S_OK);
    ASSERT_TRUE(label->HasAnnotationParent());
    ASSERT_TRUE(shape->HasAnnotationParent());
    // Both plain pointers would dangle once the last reference goes, so they are cleared first.
    m_graph = nullptr;
    m_engine = nullptr;
    m_object.Release();
    EXPECT_FALSE(label->HasAnnotationParent());
    EXPECT_FALSE(shape->HasAnnotationParent());
}

TEST_F(Graph2DObjectTest, SetLabelKeepsOneCopyAsTheLabel)
{
    CComPtr<IAnnotation4Base> text = Text(L"Speed");
    ASSERT_TRUE(text);
    // SetLabel hands back the label it replaced, which is empty the first time.
    EXPECT_FALSE(m_graph->SetLabel(text, Graph2DKind { 1 }));
    // The same text again, and once more after it is already a child.
    EXPECT_EQ(m_graph->SetLabel(text, Graph2DKind { 1 }).p, text.p);
    EXPECT_EQ(m_graph->GetLabel(Graph2DKind { 1 }).p, text.p);
    // A label counts as a child, and setting the same text twice does not add it again.
    EXPECT_EQ(m_graph->GetCount(), 1u);
    EXPECT_EQ(m_graph->GetLabelType(text), 1);

    CComPtr<IAnnotation4Base> child = Text(L"Time");
    ASSERT_EQ(m_graph->InsertAnnotation(child, -1), S_OK);
    // This text is already a child, so making it a label must reuse that entry. The loop below
    // counts how often it appears.
    EXPECT_FALSE(m_graph->SetLabel(child, Graph2DKind { 2 }));
    EXPECT_EQ(m_graph->GetLabel(Graph2DKind { 2 }).p, child.p);
    int copies = 0;
    for (unsigned i = 0; i < m_graph->GetCount(); ++i)
        copies += m_graph->GetSubAnnotationByIndex(i).p == child.p;
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(m_graph->GetCount(), 2u);
    // Labels do not stop panning.
    EXPECT_TRUE(m_graph->UpdateAllowPan());

    // A second text replaces the first, which leaves the children.
    CComPtr<IAnnotation4Base> other = Text(L"Distance");
    EXPECT_EQ(m_graph->SetLabel(other, Graph2DKind { 1 }).p, text.p);
    EXPECT_EQ(m_graph->GetIndexForAnnotation(text), -1);

    // RemoveAnnotation of a label clears it and answers S_FALSE.
    EXPECT_EQ(m_graph->RemoveAnnotation(other), S_FALSE);
    // S_FALSE is also the answer for an object that is not a child, so the return value alone does
    // not tell whether a label was cleared.
    EXPECT_FALSE(m_graph->GetLabel(Graph2DKind { 1 }));
    EXPECT_EQ(m_graph->GetIndexForAnnotation(other), -1);
}

TEST_F(Graph2DObjectTest, NewLabelsGetTheLabelFontColourAndTurn)
{
    CComPtr<IAnnotation4Base> xLabel = Text(L"x axis");
    CComPtr<IAnnotation4Base> yLabel = Text(L"y axis");
    // Neither kind has an old label here, so the size 20 given by Text is replaced by the label
    // font.
    m_graph->SetLabel(xLabel, Graph2DKind { 1 });
    m_graph->SetLabel(yLabel, Graph2DKind { 2 });
    CFontInfoProp font;
    ASSERT_EQ(xLabel->GetProperty(&font), S_OK);
    EXPECT_TRUE(font.m_Value.m_Face == CAtlString(L"Arial"));
    EXPECT_EQ(font.m_Value.m_Size, 12);
    EXPECT_TRUE(font.m_Value.m_Bold);
    CColorProp colour(PROPERTYID(1));
    ASSERT_TRUE(SUCCEEDED(xLabel->GetProperty(&colour)));
    // The text keeps the colour's RGB part.
    EXPECT_EQ(colour.m_Value & 0xFFFFFFu, 0x949494u);
    EXPECT_EQ(xLabel->get_Rotation(), 0);
    // Only the y label is turned.
    EXPECT_EQ(yLabel->get_Rotation(), -90);
    const RectF band = m_graph->GetRegionRect(CoAnnotation2DGraph::REGION_XLABEL);
    const RectF r = Raw(xLabel);
    // Centres are compared, not corners, because the text box and its band differ in size. Half a
    // pixel is allowed.
    EXPECT_NEAR(r.X + r.Width / 2, band.X + band.Width / 2, 0.5);
    EXPECT_NEAR(r.Y + r.Height / 2, band.Y + band.Height / 2, 0.5);
}

TEST_F(Graph2DObjectTest, ABlankOldLabelGivesTheNewOneTheLabelFont)
{
    // A single space is blank: the new label gets Arial 12. A label with
    // words keeps the new text's own font.
    for (const wchar_t* old : { L" ", L"Old words" }) {
        CComPtr<IAnnotation4Base> first = Text(old);
        m_graph->SetLabel(first, Graph2DKind { 0 });
        CComPtr<IAnnotation4Base> second = Text(L"New title");
        // The font is chosen by what the label being replaced says, not by the new text.
        m_graph->SetLabel(second, Graph2DKind { 0 });
        CFontInfoProp font;
        ASSERT_EQ(second->GetProperty(&font), S_OK);
        // An old label of one space gives 12, and Old words gives 20.
        EXPECT_EQ(font.m_Value.m_Size, CAtlString(old) == CAtlString(L" ") ? 12 : 20);
        // An empty pointer removes the title, so the next pass starts with no label of this kind.
        m_graph->SetLabel(CComPtr<IAnnotation4Base>(), Graph2DKind { 0 });
    }
}

TEST_F(Graph2DObjectTest, TextFieldsAndTextProperties)
{
    m_graph->SetLabel(Text(L"Title"), Graph2DKind { 0 });
    m_graph->SetLabel(Text(L"Across"), Graph2DKind { 1 });
    // Codes 133, 134 and 135 stand for the title, x label and y label. Any other code, such as 7,
    // is answered with the title.
    struct Case {
        int code;
        const wchar_t* text;
    } const cases[] = { { 134, L"Across" }, { 135, L"" }, { 133, L"Title" }, { 7, L"Title" } };
    for (const Case& c : cases) {
        CStringProp prop(PROPERTYID(c.code));
        // Shows that an unset label, code 135 here, empties the property and does not leave the
        // old text in it.
        prop.m_Value = L"stale";
        m_graph->GetTextProperty(&prop);
        EXPECT_TRUE(prop.m_Value == CAtlString(c.text)) << c.code;
    }
    CAtlString text(L"stale");
    m_graph->GetTextField(Graph2DKind { 2 }, text);
    EXPECT_TRUE(text.IsEmpty());
    m_graph->GetTextField(Graph2DKind { 1 }, text);
    EXPECT_TRUE(text == CAtlString(L"Across"));
    // Null must be accepted; the test passes if the call returns.
    m_graph->GetTextProperty(nullptr);
}

TEST_F(Graph2DObjectTest, AShapeReflectedOutOfTheViewIsZoomedInto)
{
    // The view moved right by 8 units: graph x from -2 to 18.
    m_graph->Scroll(-8 * 13, 0.0001f);
    const IGraphEngine::Rect before = m_engine->GetVisibleRange();
    ASSERT_NEAR(before.min.x, -2, 1e-3);
    const IGraphEngine::Point p = m_engine->GraphToPixel({ 10, 1, 1 });
    CComPtr<IAnnotation4Base> shape = GraphSquare(float(p.x), float(p.y), 10);
    ASSERT_EQ(m_graph->InsertAnnotation(shape, -1), S_OK);
    // Mirrored to x = -10: outside, so the view is widened to hold it.
    m_graph->ReflectShapeAlongAxis(IAnnotation4Graph2D::MIRROR_X, shape);
    EXPECT_EQ(m_engine->Calls("SetVisibleRect"), 1);
    // The shape keeps its reflected graph place, now in view.
    const float left = GraphCorner(shape).X;
    // The square is 10 pixels wide, or 10/13 of a unit, and spans 10 to 10.77. Mirrored it spans
    // -10.77 to -10, so its left edge is at -10.77.
    EXPECT_NEAR(left, -10 - 10.0 / 13, 0.01);
    const IGraphEngine::Rect after = m_engine->GetVisibleRange();
    // The new view must reach the shape and still show the old right edge at 18, so shifting it
    // would not be enough.
    EXPECT_LE(after.min.x, left + 1e-3);
    EXPECT_GE(after.max.x, 18 - 1e-3);
}

TEST_F(Graph2DObjectTest, ChildIdsAndContainment)
{
    CComPtr<IAnnotation4Base> inside = GraphSquare(30, 10, 20);
    // Runs from 280 to 300 and so crosses the right edge of the plot.
    CComPtr<IAnnotation4Base> across = GraphSquare(280, 100, 20);
    m_graph->InsertAnnotation(inside, -1);
    m_graph->InsertAnnotation(across, -1);
    // Edges of the plot count as inside.
    EXPECT_TRUE(m_graph->EnclosesAnnotation(inside));
    EXPECT_FALSE(m_graph->EnclosesAnnotation(across));
    // Long property 7 is the number HasAnnotation looks for.
    inside->PutProperty(CLongProp(PROPERTYID(7), 77));
    EXPECT_TRUE(m_graph->HasAnnotation(77));
    EXPECT_FALSE(m_graph->HasAnnotation(78));
    // Children without a page number answer -1, which matches nothing.
    EXPECT_FALSE(m_graph->HasAnnotation(ANNOTATION_ID(0xFFFFFFFF)));
    CAtlArray<CAtlString> ids;
    m_graph->GetChildGUIDList(ids);
    ASSERT_EQ(ids.GetCount(), 2u);
    m_graph->RemoveAll();
    EXPECT_EQ(m_graph->GetCount(), 0u);
    // The array still holds two entries from the call above, so an empty result shows that the
    // list is replaced and not appended to.
    m_graph->GetChildGUIDList(ids);
    EXPECT_EQ(ids.GetCount(), 0u);
}

TEST_F(Graph2DObjectTest, LabelKindsOutsideTheThreeStoreNothing)
{
    CComPtr<IAnnotation4Base> text = Text(L"Nothing");
    EXPECT_FALSE(m_graph->SetLabel(text, Graph2DKind { 5 }));
    EXPECT_FALSE(m_graph->GetLabel(Graph2DKind { 5 }));
    EXPECT_TRUE(m_graph->GetLabelGuid(Graph2DKind { 5 }).IsEmpty());
    EXPECT_EQ(m_graph->GetCount(), 0u);
    // No label is set, so all three are empty too. An empty pointer must not be taken for a match
    // with one of them.
    EXPECT_EQ(m_graph->GetLabelType(CComPtr<IAnnotation4Base>()), -1);
}

TEST_F(Graph2DObjectTest, ResizingKeepsChildrenInGraphUnits)
{
    CComPtr<IAnnotation4Base> shape = GraphSquare(120, 100, 20);
    ASSERT_EQ(m_graph->InsertAnnotation(shape, -1), S_OK);
    CComPtr<IAnnotation4Base> title = Text(L"Title");
    m_graph->SetLabel(title, Graph2DKind { 0 });
    const PointF before = GraphCorner(shape);
    const float widthBefore = Raw(shape).Width;
    // Growing from 300 by 300 to 500 by 400 changes the pixels per unit. The shape keeps its graph
    // corner and becomes wider in pixels.
    m_graph->put_RawPosition(0, 0, 500, 400, true);
    const PointF after = GraphCorner(shape);
    EXPECT_NEAR(after.X, before.X, 1e-3);
    EXPECT_NEAR(after.Y, before.Y, 1e-3);
    EXPECT_GT(Raw(shape).Width, widthBefore);
    // The title is centred in its band again.
    const RectF band = m_graph->GetRegionRect(CoAnnotation2DGraph::REGION_TITLE);
    const RectF t = Raw(title);
    EXPECT_NEAR(t.X + t.Width / 2, band.X + band.Width / 2, 0.5);
}

// Records each request in two parallel lists. The smart pointers keep the labels alive after the
// call returns.
class Graph2DRebuilds : public IRebuildAdvise {
public:
    void RebuildLabel(
        CComPtr<IAnnotation4Base>, CComPtr<IAnnotation4Base> label, const Graph2DKind& kind) override
    {
        labels.push_back(label);
        kinds.push_back(kind.value);
    }
    std::vector<CComPtr<IAnnotation4Base>> labels;
    std::vector<int> kinds;
};

TEST_F(Graph2DObjectTest, TextFieldsGoThroughTheRebuildSink)
{
    // No sink is registered yet, so this must do nothing; the list checked below holds just the
    // two later calls.
    m_graph->SetTextField(Graph2DKind { 1 }, CAtlString());
    Graph2DRebuilds sink;
    m_graph->RegisterRebuildAdvise(&sink);
    m_graph->SetTextField(Graph2DKind { 1 }, CAtlString());
    m_graph->SetTextField(Graph2DKind { 0 }, CAtlString(L"Height"));
    ASSERT_EQ(sink.kinds, (std::vector<int> { 1, 0 }));
    // An empty text reaches the sink as an empty pointer and not as a text object with no words.
    EXPECT_FALSE(sink.labels[0]);
    ASSERT_TRUE(sink.labels[1]);
    EXPECT_TRUE(sink.labels[1]->getPlainText() == CAtlString(L"Height"));
    // The graph only passes the text on. Nothing becomes a child unless the sink sets the label
    // itself.
    EXPECT_EQ(m_graph->GetCount(), 0u);
}

TEST_F(Graph2DObjectTest, ZoomStepsClampAndUndoWhenAChildWouldLeave)
{
    m_graph->Zoom(0);
    EXPECT_EQ(m_engine->Calls("SetZoomScale"), 0);
    // Steps stop at 50, so 60 is cut to 50 and the plus button is switched off.
    m_graph->Zoom(60);
    EXPECT_EQ(m_graph->Private()->Zoom()->Step(), 50);
    EXPECT_EQ(m_graph->Private()->State(Graph2DPrivate::PlusButton), Graph2DPrivate::Disabled);
    m_graph->Zoom(1);
    EXPECT_EQ(m_graph->Private()->Zoom()->Step(), 50);
    m_graph->Zoom(-50);
    EXPECT_EQ(m_graph->Private()->Zoom()->Step(), 0);

    // A shape near the plot's corner: zooming in by 3 would push it out.
    CComPtr<IAnnotation4Base> shape = GraphSquare(35, 15, 20);
    ASSERT_EQ(m_graph->InsertAnnotation(shape, -1), S_OK);
    const RectF before = Raw(shape);
    m_graph->Zoom(3);
    // The whole zoom is taken back, not cut to a smaller step that would fit. The plus button goes
    // off even though the step is 0.
    EXPECT_EQ(m_graph->Private()->Zoom()->Step(), 0);
    EXPECT_EQ(m_graph->Private()->State(Graph2DPrivate::PlusButton), Graph2DPrivate::Disabled);
    EXPECT_EQ(Raw(shape).X, before.X);
    EXPECT_EQ(Raw(shape).Y, before.Y);
}

TEST_F(Graph2DObjectTest, ScrollsOnlyOnBothAxesWhilePanIsAllowed)
{
    // The pan counts are running totals: the first two rows add nothing and the third adds one.
    struct Case {
        float dx, dy;
        int pans;
    } const cases[] = { { 5, 0, 0 }, { 0, 5, 0 }, { 5, 5, 1 } };
    for (const Case& c : cases) {
        m_graph->Scroll(c.dx, c.dy);
        EXPECT_EQ(m_engine->Calls("Pan"), c.pans) << c.dx << " " << c.dy;
    }
    // With a shape on the graph the next scroll is ignored, and the total stays at 1.
    m_graph->InsertAnnotation(GraphSquare(100, 100, 10), -1);
    m_graph->Scroll(5, 5);
    EXPECT_EQ(m_engine->Calls("Pan"), 1);
}

TEST_F(Graph2DObjectTest, ZoomBoundsAreSquareAboutTheCentre)
{
    // The rectangle is 10 wide and 2 high with its centre at (5, 5). The longer side is used for
    // both, so each axis runs from 0 to 10.
    const IGraphEngine::Rect r = m_graph->GetZoomBounds(IGraphEngine::Rect::FromCorners(0, 4, 10, 6));
    EXPECT_EQ(r.min.x, 0);
    EXPECT_EQ(r.max.x, 10);
    EXPECT_EQ(r.min.y, 0);
    EXPECT_EQ(r.max.y, 10);
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.height, 10);
}

TEST_F(Graph2DObjectTest, ReflectionsMapGraphPoints)
{
    struct Case {
        IAnnotation4Graph2D::ReflectAxis axis;
        float x, y;
    } const cases[] = {
        { IAnnotation4Graph2D::SWAP_XY, 3, 1 },
        { IAnnotation4Graph2D::REFLECT_MINUS_XY, -3, -1 },
        { IAnnotation4Graph2D::MIRROR_X, -1, 3 },
        { IAnnotation4Graph2D::MIRROR_Y, 1, -3 },
    };
    for (const Case& c : cases) {
        // A one-unit square whose lower-left corner is graph (1, 3) minus
        // nothing: its outline points are what is reflected.
        const IGraphEngine::Point p = m_engine->GraphToPixel({ 1, 3, 1 });
        // Kept tiny because a reflection can turn another corner into the top left one; at this
        // size the shift is far below the tolerance of 0.01. Each case makes a new shape and
        // reflects it without inserting it.
        CComPtr<IAnnotation4Base> shape = GraphSquare(float(p.x), float(p.y), 0.001f);
        m_graph->ReflectShapeAlongAxis(c.axis, shape);
        const PointF g = GraphCorner(shape);
        EXPECT_NEAR(g.X, c.x, 0.01) << int(c.axis);
        EXPECT_NEAR(g.Y, c.y, 0.01) << int(c.axis);
    }
}

TEST_F(Graph2DObjectTest, ViewChangesAreToldToTheHost)
{
    const boost::shared_ptr<RecordingResource> resource(new RecordingResource);
    // The host is reached through this global, while the local pointer keeps the recorder alive so
    // its counts can be read after the reset.
    pAnnotationResource_G = resource;
    m_graph->Scroll(5, 5);
    EXPECT_EQ(resource->count("OnGraphViewChanged"), 0);
    // The scroll itself reports nothing; the host hears of it when the move is declared complete.
    m_graph->ZoomOrScrollComplete();
    EXPECT_EQ(resource->count("OnGraphViewChanged"), 1);
    // No equation is connected: no data is asked for.
    EXPECT_EQ(m_graph->Private()->PendingViewUpdates(), 0);

    // A zoom kept tells nothing by itself; one undone because a child
    // would leave the plot tells the host at once.
    m_graph->Zoom(1);
    EXPECT_EQ(resource->count("OnGraphViewChanged"), 1);
    m_graph->Zoom(-1);
    ASSERT_EQ(m_graph->InsertAnnotation(GraphSquare(35, 15, 20), -1), S_OK);
    // The shape is close to the plot corner, so this zoom is undone, and that raises the count
    // from 1 to 2.
    m_graph->Zoom(3);
    EXPECT_EQ(resource->count("OnGraphViewChanged"), 2);
    pAnnotationResource_G.reset();

    // Without a provider nothing is told and nothing fails.
    m_graph->ZoomOrScrollComplete();
    EXPECT_EQ(resource->count("OnGraphViewChanged"), 2);
}

TEST_F(Graph2DObjectTest, GraphElementMakesAGraphWhileAFactoryIsRegistered)
{
    const char* const xml = "<image object-type=\"graph2D\" x=\"10\" y=\"20\" width=\"300\" height=\"300\"/>";
    IAnnotation4Base* made = nullptr;
    ASSERT_EQ(CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml, nullptr, &made, false), S_OK);
    CComPtr<IAnnotation4Base> graph;
    graph.Attach(made);
    EXPECT_EQ(graph->GetAnnotationType(), ANNOTATION_2DGRAPH);
    CComPtr<IAnnotation4Graph2D> face;
    // The reference added by QueryInterface lands in the smart pointer, which releases it.
    EXPECT_EQ(graph->QueryInterface(UUID_IAnnotation4Graph2D, reinterpret_cast<void**>(&face.p)), S_OK);

    // Without one the element stays the saved picture: never a graph.
    CAnnotationManipulator::ReleaseGraphFactory();
    made = nullptr;
    // The read may fail or give some other object; either is accepted as long as it is no graph.
    const HRESULT read = CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml, nullptr, &made, false);
    CComPtr<IAnnotation4Base> other;
    other.Attach(made);
    if (SUCCEEDED(read) && other) {
        EXPECT_NE(other->GetAnnotationType(), ANNOTATION_2DGRAPH);
    }
    ANNOTATION_TYPE type = ANNOTATION_TYPE(0);
    TiXmlDocument document;
    document.Parse(xml);
    // The type comes from the element together with the factory state: the same object-type
    // attribute now reads as a raster image.
    ASSERT_EQ(CXMLAnnotationHelper::GetAnnotationTypeFromNode(document.RootElement(), &type), S_OK);
    EXPECT_EQ(type, ANNOTATION_RASTERIMAGE);
}

// Does not use the fixture, which would register a working factory.
TEST(Graph2DNoFactoryTest, NoGraphIsBuilt)
{
    RegisterGraphAnnotations();
    CAnnotationManipulator::ReleaseGraphFactory();
    EXPECT_FALSE(CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr));

    // Nor with a factory that makes no engine.
    class NoEngines : public IAnnotationGraphFactory {
    public:
        // An empty engine pointer must stop the creation, so that no graph without an engine is
        // handed out.
        boost::shared_ptr<IGraphEngine> CreateGraphEngine() override { return {}; }
        boost::shared_ptr<IGraphRenderer> CreateGraphRenderer() override { return {}; }
    };
    CAnnotationManipulator::RegisterGraphFactory(boost::shared_ptr<IAnnotationGraphFactory>(new NoEngines));
    EXPECT_FALSE(CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr));
    // Takes the factory out again so that later tests do not find one that makes no engines.
    CAnnotationManipulator::ReleaseGraphFactory();
}

} // namespace
