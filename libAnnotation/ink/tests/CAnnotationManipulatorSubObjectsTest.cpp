/*
 * Runs the static queries of CAnnotationManipulator on small annotation trees and checks what they
 * say about the kinds an object holds, the leaves below it, the contents of table cells and the
 * strokes that can outline a table. The helpers build the trees from factory-made ink, plain boxes
 * that report a chosen type, groups, and compounds of a non-group type. Each test keeps its
 * objects in smart pointers, passes them to a query, and compares a yes or no, or the listed
 * objects by address and order. The fixture registers the ink annotations before each test body
 * runs.
 */
#include "CAnnotationManipulator.h"

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CFakeAnnotation4List.h"
#include "GraphTestObjects.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Table.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"
#include "TestBox.h"
#include "TestCompound.h"
#include "TestTableFace.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

typedef CAnnotationManipulator Toolbox;

CComPtr<IAnnotation4Base> SubObjectsMake(ANNOTATION_TYPE type)
{
    return CreateAnnotationObject(type, nullptr);
}

CComPtr<IAnnotation4Base> SubObjectsBox(ANNOTATION_TYPE type)
{
    CComPtr<IAnnotation4Base> box;
    // Attach takes over the reference the new object starts with. Assigning the raw pointer
    // instead would add a second one that nobody releases.
    box.Attach(new TestBox(type));
    return box;
}

CComPtr<IAnnotation4Base> SubObjectsGroup(const std::vector<CComPtr<IAnnotation4Base>>& children)
{
    CComPtr<IAnnotation4Base> group = SubObjectsMake(ANNOTATION_COLLECTION);
    // This list has to be a view of the group's own children and not a copy: only the group is
    // returned, so whatever is inserted here must be found through it.
    CComPtr<IAnnotation4List> list = Toolbox::MakeList(group);
    // Index -1 appends, so the children keep the order of the argument. LeavesOfATree depends on
    // that order.
    for (const auto& child : children)
        list->InsertAnnotation2(child, -1);
    return group;
}

// A compound that is no group.
CComPtr<IAnnotation4Base> SubObjectsCompound(const std::vector<CComPtr<IAnnotation4Base>>& children)
{
    // The raw pointer is kept while filling because Add belongs to TestCompound and not to the
    // annotation interface. Ownership passes to the smart pointer only at the Attach below.
    TestCompound* compound = new TestCompound(ANNOTATION_QUESTION);
    for (const auto& child : children)
        compound->Add(child);
    CComPtr<IAnnotation4Base> object;
    object.Attach(compound);
    return object;
}

// A table whose cells hold what the test sets (null for an empty cell).
class SubObjectsTable : public TestBox, public TestTableFace {
public:
    SubObjectsTable()
        : TestBox(ANNOTATION_TABLE)
    {
    }
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        // The table interface is answered here and every other id goes on to TestBox. The cast
        // matters because the result travels as void*: it must hold the address of the
        // IAnnotation4Table base, which need not be the address of the object itself.
        if (object && iid == UUID_IAnnotation4Table) {
            *object = static_cast<IAnnotation4Table*>(this);
            // By COM rules a pointer handed out carries its own reference, which the caller
            // releases.
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    // Both calls go to TestBox, so references taken through the table interface and through the
    // annotation interface share one count, and the object dies when the last of either is
    // released.
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }
    HRESULT QuerySubAnnotations(IAnnotation4List** list) override
    {
        // The caller must bring the list. Without one the call still succeeds but creates nothing.
        if (!list || !*list)
            return S_OK;
        for (const auto& cell : cells) {
            // Empty cells leave no gap in the list: cells of a, null, b, c give three entries.
            if (cell)
                (*list)->InsertAnnotation(cell, -1);
        }
        return S_OK;
    }
    std::vector<CComPtr<IAnnotation4Base>> cells;
};

// A text object that counts the point lists read from it.
class SubObjectsCountingText : public TestBox {
public:
    SubObjectsCountingText()
        : TestBox(ANNOTATION_TEXT)
    {
    }
    // Reports success without adding points, so a caller that does read the text sees an empty
    // shape and the only trace is the counter.
    HRESULT GetAnnotationAsVectorList(bool, CAtlArray<tagPenPointF>&, bool) override
    {
        ++reads;
        return S_OK;
    }
    int reads = 0;
};

// The result holds plain addresses for comparison and no references. They stay valid only while
// the list or the test keeps the objects alive.
std::vector<IAnnotation4Base*> SubObjectsListed(IAnnotation4List* list)
{
    std::vector<IAnnotation4Base*> objects;
    for (unsigned int i = 0; i < list->GetCount(); ++i)
        objects.push_back(list->GetSubAnnotationByIndex(i).p);
    return objects;
}

} // namespace

class CAnnotationManipulatorSubObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterInkAnnotations(); }
};

TEST_F(CAnnotationManipulatorSubObjectsTest, KindsOfWhatObjectsHold)
{
    typedef CComPtr<IAnnotation4Base> P;
    const P pen = SubObjectsMake(ANNOTATION_PEN);
    const P pen2 = SubObjectsMake(ANNOTATION_PEN);
    const P calligraphic = SubObjectsMake(ANNOTATION_CALLIGRAPHIC);
    const P highlighter = SubObjectsMake(ANNOTATION_HILIGHTER);
    const P ruler = SubObjectsMake(ANNOTATION_RULER);
    // Plain boxes stand in for kinds of which these rows need nothing but the type.
    const P graph = SubObjectsBox(ANNOTATION_2DGRAPH);
    const P text = SubObjectsBox(ANNOTATION_TEXT);
    const P video = SubObjectsBox(ANNOTATION_VIDEO);
    const P flash = SubObjectsBox(ANNOTATION_FLASH);
    ASSERT_TRUE(pen && calligraphic && highlighter && ruler);
    // Makes sure the factory gave real calligraphic ink. Were it an ordinary pen, the calligraphic
    // rows would repeat the pen rows.
    ASSERT_EQ(ANNOTATION_CALLIGRAPHIC, calligraphic->GetAnnotationType());

    // A picture joined to another by a real connector.
    auto picture = NewEndPoint(ANNOTATION_RASTERIMAGE);
    auto partner = NewEndPoint(ANNOTATION_RASTERIMAGE);
    auto connector = NewConnector();
    ASSERT_EQ(S_OK, connector->Connect(picture, partner));
    connector->Enable();
    const P connected(static_cast<IAnnotation4Base*>(picture.get()));
    // The rows about connections mean something only if the picture really counts as connected at
    // this point.
    ASSERT_TRUE(Toolbox::IsConnected(connected));

    // One row gives the expected answers of seven queries for one object. The Has queries for math
    // tools and for flash or video also accept the object itself, while the Collection queries
    // accept only what a group holds: a ruler alone is true for mathTool and false for
    // groupMathTool.
    struct Case {
        const char* name;
        P object;
        bool onlyPen;
        bool mathTool; // HasMathToolAnnotation
        bool groupMathTool; // CollectionHasMathToolAnnotations
        bool groupText;
        bool flashOrVideo; // HasFlashOrVideoAnnotation
        bool groupFlashOrVideo;
        bool connection;
    };
    // An empty group counts as only pens, because nothing in it speaks against that, but null does
    // not. Pens, math tools and texts are found through nested groups. A connection is seen only
    // on a direct member: a group holding the connected picture answers true, a group around that
    // group false, and so does the picture alone.
    const Case cases[] = {
        { "pen", pen, true, false, false, false, false, false, false },
        { "calligraphic ink", calligraphic, true, false, false, false, false, false, false },
        { "highlighter", highlighter, false, false, false, false, false, false, false },
        { "pens and calligraphic ink", SubObjectsGroup({ pen, pen2, calligraphic }), true, false, false,
            false, false, false, false },
        { "with a highlighter", SubObjectsGroup({ pen, calligraphic, highlighter }), false, false, false,
            false, false, false, false },
        { "group nesting a group of pens", SubObjectsGroup({ SubObjectsGroup({ pen, pen2 }) }), true, false,
            false, false, false, false, false },
        { "nested group with a highlighter", SubObjectsGroup({ pen, SubObjectsGroup({ highlighter }) }),
            false, false, false, false, false, false, false },
        { "empty group", SubObjectsGroup({}), true, false, false, false, false, false, false },
        { "ruler alone", ruler, false, true, false, false, false, false, false },
        { "group holding a ruler", SubObjectsGroup({ pen, ruler }), false, true, true, false, false, false,
            false },
        { "ruler two groups down", SubObjectsGroup({ SubObjectsGroup({ ruler }) }), false, true, true, false,
            false, false, false },
        { "group holding a 2-D graph", SubObjectsGroup({ graph }), false, true, true, false, false, false,
            false },
        { "group holding a text", SubObjectsGroup({ SubObjectsGroup({ text }) }), false, false, false, true,
            false, false, false },
        { "text alone", text, false, false, false, false, false, false, false },
        { "video alone", video, false, false, false, false, true, false, false },
        { "group holding a flash", SubObjectsGroup({ pen, flash }), false, false, false, false, true, true,
            false },
        // A compound that is no group: its pens count, its members' kinds
        // do not.
        { "pens in a compound", SubObjectsCompound({ pen, calligraphic }), true, false, false, false, false,
            false, false },
        { "ruler, text and video in a compound", SubObjectsCompound({ ruler, text, video, connected }), false,
            false, false, false, false, false, false },
        { "connected picture", connected, false, false, false, false, false, false, false },
        { "group holding it", SubObjectsGroup({ pen, connected }), false, false, false, false, false, false,
            true },
        { "group holding a group holding it", SubObjectsGroup({ SubObjectsGroup({ connected }) }), false,
            false, false, false, false, false, false },
        { "group of unconnected pictures", SubObjectsGroup({ SubObjectsBox(ANNOTATION_RASTERIMAGE) }), false,
            false, false, false, false, false, false },
        { "null", P(), false, false, false, false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.onlyPen, Toolbox::HasOnlyPenAnnotations(c.object));
        EXPECT_EQ(c.mathTool, Toolbox::HasMathToolAnnotation(c.object));
        EXPECT_EQ(c.groupMathTool, Toolbox::CollectionHasMathToolAnnotations(c.object));
        EXPECT_EQ(c.groupText, Toolbox::CollectionHasTextAnnotations(c.object));
        EXPECT_EQ(c.flashOrVideo, Toolbox::HasFlashOrVideoAnnotation(c.object));
        EXPECT_EQ(c.groupFlashOrVideo, Toolbox::CollectionHasFlashOrVideoAnnotations(c.object));
        EXPECT_EQ(c.connection, Toolbox::HasConnection(c.object));
    }
    CAnnotationArray scratch;
    Toolbox::DisconnectAll(connected, scratch);
    // The same picture in a new group now answers false, so the earlier true came from the live
    // connection and not from the picture's type.
    EXPECT_FALSE(Toolbox::HasConnection(SubObjectsGroup({ connected })));
}

TEST_F(CAnnotationManipulatorSubObjectsTest, LeavesOfATree)
{
    typedef CComPtr<IAnnotation4Base> P;
    const P pen = SubObjectsMake(ANNOTATION_PEN);
    const P pen2 = SubObjectsMake(ANNOTATION_PEN);
    const P text = SubObjectsBox(ANNOTATION_TEXT);
    // The empty group in the middle must add nothing, neither itself nor a gap, and the text one
    // level down must come after both pens.
    const P group = SubObjectsGroup({ pen, SubObjectsGroup({}), pen2, SubObjectsGroup({ text }) });

    CComPtr<IAnnotation4List> list;
    list.Attach(new CFakeAnnotation4List);
    Toolbox::QueryAllSubAnnotations(group, list, false);
    EXPECT_EQ(std::vector<IAnnotation4Base*>({ pen.p, pen2.p, text.p }), SubObjectsListed(list));
    // skipSelf leaves out a leaf, not the leaves of a compound.
    list->RemoveAll();
    Toolbox::QueryAllSubAnnotations(group, list, true);
    EXPECT_EQ(3u, list->GetCount());
    // The list is emptied between the calls so that each count shows the work of one call.
    list->RemoveAll();
    Toolbox::QueryAllSubAnnotations(pen, list, true);
    EXPECT_EQ(0u, list->GetCount());
    Toolbox::QueryAllSubAnnotations(pen, list, false);
    // Runs on the list as the call before left it. Null must neither add to it nor clear it, so
    // the one pen remains.
    Toolbox::QueryAllSubAnnotations(nullptr, list, false);
    EXPECT_EQ(std::vector<IAnnotation4Base*>({ pen.p }), SubObjectsListed(list));

    // Without a list nothing happens.
    CComPtr<IAnnotation4List> none;
    Toolbox::QueryAllSubAnnotations(group, none, false);
    // The query fills a list but does not make one, unlike GetSubAnnotationInTable, which puts a
    // new list into its argument.
    EXPECT_EQ(nullptr, none.p);
}

TEST_F(CAnnotationManipulatorSubObjectsTest, CellContentsOfATable)
{
    typedef CComPtr<IAnnotation4Base> P;
    const P a = SubObjectsBox(ANNOTATION_TEXT);
    const P b = SubObjectsMake(ANNOTATION_PEN);
    const P c = SubObjectsBox(ANNOTATION_RASTERIMAGE);
    // Kept as the concrete type so that the cells can be set after the smart pointer has taken
    // ownership. It is valid only as long as table holds the object.
    SubObjectsTable* cells = new SubObjectsTable;
    P table;
    table.Attach(static_cast<IAnnotation4Base*>(cells));
    cells->cells = { a, P(), b, c };

    CComPtr<IAnnotation4List> held;
    held.Attach(new CFakeAnnotation4List);
    // A list that already has an entry tells replacing from appending: appending would give b, a,
    // b, c instead of a, b, c.
    held->InsertAnnotation(b, -1);
    IAnnotation4List* old = held.p;
    // This extra reference keeps the old list alive through the call. Without it the new list
    // could be allocated at the same address, which would spoil the comparison below, and the
    // later Release would touch a deleted object.
    old->AddRef();
    Toolbox::GetSubAnnotationInTable(table, held);
    ASSERT_TRUE(held);
    EXPECT_NE(old, held.p);
    EXPECT_EQ(std::vector<IAnnotation4Base*>({ a.p, b.p, c.p }), SubObjectsListed(held));
    // The old list was let go (ours is its last reference); the new one
    // holds one reference, the pointer's.
    EXPECT_EQ(0u, old->Release());
    // AddRef returns the new count, so 2 means the smart pointer held exactly one. The Release
    // that follows takes the probe back.
    EXPECT_EQ(2u, held->AddRef());
    held->Release();

    // Anything else leaves the pointer as it was.
    IAnnotation4List* before = held.p;
    Toolbox::GetSubAnnotationInTable(a, held);
    Toolbox::GetSubAnnotationInTable(SubObjectsGroup({ a }), held);
    Toolbox::GetSubAnnotationInTable(nullptr, held);
    EXPECT_EQ(before, held.p);
    CComPtr<IAnnotation4List> empty;
    // For an object that is no table a null pointer stays null; no empty list is made.
    Toolbox::GetSubAnnotationInTable(b, empty);
    EXPECT_EQ(nullptr, empty.p);
}

TEST_F(CAnnotationManipulatorSubObjectsTest, StrokesThatCanOutlineATable)
{
    typedef CComPtr<IAnnotation4Base> P;
    // Falls 2 units over a width of 100, close enough to level to pass. The slanted line falls 80
    // over the same width and does not.
    const P line = inktest::ReadObject("<line x1=\"0\" y1=\"10\" x2=\"100\" y2=\"12\" stroke-width=\"3\"/>");
    const P slanted
        = inktest::ReadObject("<line x1=\"0\" y1=\"0\" x2=\"100\" y2=\"80\" stroke-width=\"3\"/>");
    // Goes round a 100-unit square in steps of 25 and ends at 0,1, one unit short of its start, so
    // a small gap must not matter.
    const P squarePen = inktest::ReadObject(
        "<polyline points=\"0,0 25,0 50,0 75,0 100,0 100,25 100,50 100,75 100,100 75,100 50,100 25,100 0,100 "
        "0,75 0,50 0,25 0,1\"/>");
    const P levelPen = inktest::ReadObject("<polyline points=\"0,50 40,50 80,51 120,50\"/>");
    // Also ends one unit from its start, but runs round a centre at 50,50 at a distance of about
    // 50. It has no straight sides, and being closed is not enough.
    const P loopPen = inktest::ReadObject(
        "<polyline points=\"100,50 85,85 50,100 15,85 0,50 15,15 50,0 85,15 100,49\"/>");
    // As level as the pen stroke above, so only its being a highlighter can rule it out.
    const P highlighter = inktest::ReadObject("<polyline points=\"0,50 120,50\" hilighter=\"1\"/>");
    ASSERT_TRUE(line && slanted && squarePen && levelPen && loopPen && highlighter);
    ASSERT_EQ(ANNOTATION_STRAIGHTLINE, line->GetAnnotationType());
    ASSERT_EQ(ANNOTATION_PEN, squarePen->GetAnnotationType());
    CComPtr<SubObjectsCountingText> text;
    text.Attach(new SubObjectsCountingText);

    struct Case {
        const char* name;
        P object;
        bool outline;
    };
    // In a group one fitting pen stroke is enough, even beside a loop. A straight line passes
    // alone but does not count as a member of a group.
    const Case cases[] = {
        { "straight line", line, true },
        { "slanted straight line", slanted, false },
        { "square pen stroke", squarePen, true },
        { "level pen stroke", levelPen, true },
        { "loop", loopPen, false },
        { "highlighter", highlighter, false },
        { "group of a loop and a level stroke", SubObjectsGroup({ loopPen, levelPen }), true },
        { "group of a loop", SubObjectsGroup({ loopPen }), false },
        { "group with a straight line", SubObjectsGroup({ line }), false },
        { "empty group", SubObjectsGroup({}), false },
        { "text", P(text.p), false },
        { "null", P(), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.outline, Toolbox::CanRecognizedAsTableOutLine(c.object)) << c.name;
    // The text must be turned down before its points are asked for; a wasted read would show here
    // even though the answer is right.
    EXPECT_EQ(0, text->reads);
}
