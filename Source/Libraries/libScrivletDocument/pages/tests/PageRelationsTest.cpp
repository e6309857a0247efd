// Relations between the objects of a page: taking a group apart in the
// z-order with the events of each member's change, connectors joined to
// their ends and a 2-D graph to its labels and children after reading.

#include "CScrivPageModel.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CStringProp.h"
#include "GraphAnnotations.h"
#include "GraphTestObjects.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IAnnotationConnection.h"
#include "MakeTestLesson.h"
#include "RecordingGraphFactory.h"
#include "TestBox.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

// Attach takes over the reference the new object starts with, without adding one, so the returned
// pointer is the sole owner. The box is 40 wide and 20 high: RelationsBox(10, 10) spans x 10 to 50
// and y 10 to 30.
CComPtr<IAnnotation4Base> RelationsBox(float left, float top, ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(type));
    box->put_RawPosition(left, top, left + 40, top + 20, true);
    return box;
}

// Puts the members in with index -1, in the order given, which is the order the tests expect back.
// Callers may pass temporary boxes, whose own pointers go at the end of the calling statement, so
// the list has to keep the members alive from then on.
CComPtr<IAnnotation4Base> RelationsGroup(std::initializer_list<IAnnotation4Base*> members)
{
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    CComPtr<IAnnotation4List> list;
    group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p));
    for (IAnnotation4Base* member : members)
        list->InsertAnnotation2(member, -1);
    // Measured once after the last insert, because the group's bounds depend on the whole member
    // list.
    list->RecalculateBoundingRect(false);
    return group;
}

// Reads property 7 as a signed number and keeps its low 32 bits. If the object leaves the property
// alone, the starting value -1 comes out as 4294967295, which no test takes for a placed object.
ANNOTATION_ID RelationsId(IAnnotation4Base* object)
{
    CLongProp id(PROPERTYID(7), -1);
    object->GetProperty(&id);
    return ANNOTATION_ID(uint64_t(id.m_Value) & 0xFFFFFFFFu);
}

// Property 71 is the GUID the object goes by now, as against property 118, the one it had in its
// file. The tests use this one to refer to an object by its live GUID.
CAtlString RelationsGuid(IAnnotation4Base* object)
{
    CStringProp guid(PROPERTYID(71));
    object->GetProperty(&guid);
    return guid.m_Value;
}

// An end point that was read from a file under another GUID.
class RelationsEndPoint : public TestEndPoint {
public:
    RelationsEndPoint(ANNOTATION_TYPE type, const wchar_t* fileGuid)
        : TestEndPoint(type)
        , m_fileGuid(fileGuid)
    {
    }
    // Only property 118 is answered here; a null pointer and every other property go on to the
    // base class. The cast relies on callers asking for 118 with a CStringProp.
    HRESULT GetProperty(CAnnProp* property) override
    {
        if (property && int(property->m_ID) == 118) {
            static_cast<CStringProp*>(property)->m_Value = m_fileGuid;
            return S_OK;
        }
        return TestEndPoint::GetProperty(property);
    }

private:
    CAtlString m_fileGuid;
};

// The same answer to property 118 on top of TestBox, for objects that serve as a graph's labels
// and children and not as connector ends.
class RelationsFileBox : public TestBox {
public:
    explicit RelationsFileBox(const wchar_t* fileGuid, ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
        : TestBox(type)
        , m_fileGuid(fileGuid)
    {
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        if (property && int(property->m_ID) == 118) {
            static_cast<CStringProp*>(property)->m_Value = m_fileGuid;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }

private:
    CAtlString m_fileGuid;
};

// Takes over the initial reference of a freshly made object, so it must be called once per object
// and the raw pointer not released elsewhere. The cast picks the interface that the page model
// works with.
template <class T> CComPtr<IAnnotation4Base> RelationsOwn(T* object)
{
    CComPtr<IAnnotation4Base> owned;
    owned.Attach(static_cast<IAnnotation4Base*>(object));
    return owned;
}

// What the event hub was told, in order.
struct RelationsEvent {
    std::string kind;
    ANNOTATION_ID id;
    // Both rectangles are set for "moved" events only and stay at their defaults for the other
    // kinds.
    RectF before;
    RectF after;
    // Set for "property" events only: the number of the changed property and its new value.
    int property = 0;
    bool value = false;
    // The two angles in the order the rotation event passes them; used by "rotated" events only.
    float first = 0;
    float second = 0;
    // Copied out of the pointer that the event carries; (-1, -1) stands for an event that came
    // without a centre.
    PointF centre;
};

// Each test places objects through Place, calls the model and then compares Order() and the
// recorded events. The notifier belongs to the document, so events caused while a test is still
// setting up its page would be recorded as well.
class PageRelationsTest : public ::testing::Test {
protected:
    PageRelationsTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page5.svg"), CAtlString(L"Relations")))
    {
        // Both registrations come before a test body runs, because the tests create graphs and
        // connectors by type through CreateAnnotationObject.
        RegisterGraphAnnotations();
        CAnnotationManipulator::RegisterGraphFactory(
            boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
        CScrivletNotifier* notifier = document->GetNotifier();
        notifier->AnnotationMoved +=
            [this](PAGE_ID, ANNOTATION_ID id, RectF before, RectF after, const POINTER_ID&) {
                RelationsEvent event;
                event.kind = "moved";
                event.id = id;
                event.before = before;
                event.after = after;
                events.push_back(event);
            };
        notifier->PropertyChanged +=
            [this](PAGE_ID, ANNOTATION_ID id, const CAnnProp* old, const CAnnProp* now, const POINTER_ID&) {
                RelationsEvent event;
                event.kind = "property";
                event.id = id;
                event.property = int(now->m_ID);
                // Old and new value are both read as booleans, so a test that changes a property
                // of another type cannot use this handler as it stands. The only property expected
                // here is 50, going from false to true.
                event.value = static_cast<const CBoolProp*>(now)->m_Value;
                EXPECT_FALSE(static_cast<const CBoolProp*>(old)->m_Value);
                events.push_back(event);
            };
        notifier->AnnotationRotated +=
            [this](PAGE_ID, ANNOTATION_ID id, float first, float second, const POINTER_ID&, PointF* centre) {
                RelationsEvent event;
                event.kind = "rotated";
                event.id = id;
                event.first = first;
                event.second = second;
                event.centre = centre ? *centre : PointF(-1, -1);
                events.push_back(event);
            };
    }
    ~PageRelationsTest() override
    {
        // The model goes first, while the graph factory and the document it points to still exist.
        // The factory and the connection maker are registered outside the fixture and would
        // otherwise carry over into the next test.
        model.reset();
        CAnnotationManipulator::ReleaseGraphFactory();
        RegisterAnnotationMaker(ANNOTATION_CONNECTION, nullptr);
    }

    // The master list hands out the id and the foreground takes that id, so the two calls cannot
    // change places. Objects placed one after another appear in Order() in the same sequence.
    ANNOTATION_ID Place(IAnnotation4Base* object)
    {
        const ANNOTATION_ID id = model->AddToMasterList(object, false);
        EXPECT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
        return id;
    }
    // The z-order as a plain vector, first placed object first, so that a whole order can be
    // compared and printed in one expectation.
    std::vector<ANNOTATION_ID> Order()
    {
        CAtlArray<ANNOTATION_ID> ids;
        model->GetAnnotationIDArray(ids);
        return std::vector<ANNOTATION_ID>(ids.GetData(), ids.GetData() + ids.GetCount());
    }
    // A connector as read from a page file.
    static CComPtr<IAnnotation4Base> Connector(const char* source, const char* sink)
    {
        CComPtr<IAnnotation4Base> connector = CreateAnnotationObject(ANNOTATION_CONNECTION, nullptr);
        EXPECT_TRUE(connector);
        TiXmlElement element("connection");
        element.SetAttribute("source", source);
        element.SetAttribute("sink", sink);
        // Reading only gives the connector the GUIDs of its ends. It is joined to objects later,
        // when ConnectAnnotations runs on the page.
        EXPECT_EQ(S_OK, connector->LoadFromXML(&element));
        return connector;
    }
    static bool Enabled(IAnnotation4Base* connector)
    {
        CComPtr<IAnnotationConnection> face;
        connector->QueryInterface(UUID_IAnnotationConnection, reinterpret_cast<void**>(&face.p));
        // An object without the connection interface counts as not enabled, the same as a
        // connector that is switched off.
        return face && face->IsEnabled();
    }

    // Declared ahead of the model, which gets a bare pointer to it: members are built in this
    // order and destroyed in reverse, so the document outlives the model.
    boost::shared_ptr<CScrivletDocument> document;
    std::unique_ptr<CScrivPageModel> model;
    std::vector<RelationsEvent> events;
};

// Three members replace their group between the objects below and above it: below0, below1, group,
// above becomes below0, below1, a, b, c, above.
TEST_F(PageRelationsTest, MembersTakeTheGroupsPlace)
{
    const ANNOTATION_ID below0 = Place(RelationsBox(0, 0));
    const ANNOTATION_ID below1 = Place(RelationsBox(0, 100));
    CComPtr<IAnnotation4Base> a = RelationsBox(10, 10);
    CComPtr<IAnnotation4Base> b = RelationsBox(60, 10);
    CComPtr<IAnnotation4Base> c = RelationsBox(110, 10);
    CComPtr<IAnnotation4Base> group = RelationsGroup({ a, b, c });
    const ANNOTATION_ID groupId = Place(group);
    const ANNOTATION_ID above = Place(RelationsBox(0, 200));

    CAtlArray<ANNOTATION_ID> members;
    // An entry already in the array shows that the member ids are appended: 99 stays at index 0
    // and the three members follow at 1 to 3.
    members.Add(ANNOTATION_ID(99));
    ASSERT_EQ(S_OK, model->UngroupForegroundAnnotation(groupId, members, POINTER_ID(3)));
    // Read after the call, since only the group was placed on the page and not its members.
    const std::vector<ANNOTATION_ID> ids = { RelationsId(a), RelationsId(b), RelationsId(c) };
    ASSERT_EQ(4u, members.GetCount());
    EXPECT_EQ(99u, members[0]);
    EXPECT_EQ(ids, std::vector<ANNOTATION_ID>(members.GetData() + 1, members.GetData() + 4));
    EXPECT_EQ((std::vector<ANNOTATION_ID> { below0, below1, ids[0], ids[1], ids[2], above }), Order());
    // The group leaves the z-order but stays in the master list and keeps its three members.
    EXPECT_TRUE(model->FindInMasterList(groupId) == group);
    EXPECT_EQ(3u, CAnnotationManipulator::MakeList(group)->GetCount());
    // Neither turned nor mirrored: nothing to tell.
    EXPECT_TRUE(events.empty());
}

// A refused call must leave the output array empty, the z-order as it was and the event list
// untouched.
TEST_F(PageRelationsTest, UngroupRefusals)
{
    CComPtr<IAnnotation4Base> group = RelationsGroup({ RelationsBox(10, 10) });
    const ANNOTATION_ID groupId = Place(group);
    const ANNOTATION_ID boxId = Place(RelationsBox(0, 0));
    const ANNOTATION_ID grouped = Place(RelationsBox(0, 0, ANNOTATION_COLLECTION));
    // The group is now out of the z-order, and ungrouping it is an invalid argument. That differs
    // from 4242, an id that was not handed out here, which gives S_FALSE.
    model->RemoveFromForeground(groupId);
    const std::vector<ANNOTATION_ID> before = Order();
    struct Case {
        ANNOTATION_ID id;
        HRESULT result;
    } cases[] = {
        { groupId, E_INVALIDARG },
        { boxId, E_INVALIDARG },
        // Claims the group type but has no member list.
        { grouped, E_INVALIDARG },
        { ANNOTATION_ID(4242), S_FALSE },
    };
    for (const Case& c : cases) {
        CAtlArray<ANNOTATION_ID> members;
        EXPECT_EQ(c.result, model->UngroupForegroundAnnotation(c.id, members, POINTER_ID(3))) << c.id;
        EXPECT_EQ(0u, members.GetCount());
        EXPECT_EQ(before, Order());
    }
    EXPECT_TRUE(events.empty());
}

// The group spans x 10 to 150, so its middle is at 80 and a, at 10 to 50, must land elsewhere when
// mirrored. The member b changes nothing and is silent, which leaves exactly two events, both for
// a.
TEST_F(PageRelationsTest, MirroredGroupTellsMoveThenFlip)
{
    CComPtr<IAnnotation4Base> a = RelationsBox(10, 10);
    CComPtr<IAnnotation4Base> b = RelationsBox(110, 50);
    // Already mirrored: the group's mirroring changes nothing of it.
    b->PutProperty(CBoolProp(PROPERTYID(50), true));
    CComPtr<IAnnotation4Base> group = RelationsGroup({ a, b });
    ASSERT_EQ(S_OK, group->PutProperty(CBoolProp(PROPERTYID(50), true)));
    const ANNOTATION_ID groupId = Place(group);
    RectF aBefore;
    // Taken after the group was mirrored and placed, so the difference measured below comes from
    // the ungrouping alone.
    a->get_RawPosition(&aBefore);

    CAtlArray<ANNOTATION_ID> members;
    ASSERT_EQ(S_OK, model->UngroupForegroundAnnotation(groupId, members, POINTER_ID(3)));
    ASSERT_EQ(2u, events.size());
    RectF aAfter;
    a->get_RawPosition(&aAfter);
    EXPECT_EQ("moved", events[0].kind);
    EXPECT_EQ(RelationsId(a), events[0].id);
    EXPECT_TRUE(events[0].before == aBefore);
    // Mirroring runs from left to right: x changes and y stays as it was.
    EXPECT_EQ(aAfter.X, events[0].after.X);
    EXPECT_EQ(aBefore.Y, events[0].after.Y);
    EXPECT_NE(aBefore.X, aAfter.X);
    EXPECT_EQ("property", events[1].kind);
    EXPECT_EQ(RelationsId(a), events[1].id);
    EXPECT_EQ(50, events[1].property);
    EXPECT_TRUE(events[1].value);
}

// The bounds before turning are x 10 to 140 and y 10 to 120, with their middle at (75, 65). The
// members have theirs at (30, 20) and (120, 110), so an event naming a member's own centre would
// not match the group's.
TEST_F(PageRelationsTest, RotatedGroupTellsEachTurnAboutItsCentre)
{
    CComPtr<IAnnotation4Base> box = RelationsBox(10, 10);
    CComPtr<IAnnotation4Base> line = RelationsBox(100, 100, ANNOTATION_STRAIGHTLINE);
    CComPtr<IAnnotation4Base> group = RelationsGroup({ box, line });
    ASSERT_EQ(S_OK, group->put_Rotation(30, nullptr));
    // Read before the ungrouping and used as the expected centre of both events.
    const PointF centre = CAnnotationManipulator::GetAnnotationCenter(group);
    const ANNOTATION_ID groupId = Place(group);

    CAtlArray<ANNOTATION_ID> members;
    ASSERT_EQ(S_OK, model->UngroupForegroundAnnotation(groupId, members, POINTER_ID(3)));
    ASSERT_EQ(2u, events.size());
    const ANNOTATION_ID ids[] = { RelationsId(box), RelationsId(line) };
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ("rotated", events[i].kind) << i;
        EXPECT_EQ(ids[i], events[i].id) << i;
        // Both members end up with the group's angle of 30; only the first angle depends on the
        // member's type.
        EXPECT_EQ(30, events[i].second) << i;
        EXPECT_EQ(centre.X, events[i].centre.X) << i;
        EXPECT_EQ(centre.Y, events[i].centre.Y) << i;
    }
    EXPECT_EQ(0, events[0].first);
    // A straight line: the negated new angle first.
    EXPECT_EQ(-30, events[1].first);
}

// Three connectors miss at least one end and drop out of the z-order. The fourth finds its two
// ends by different GUIDs and stays.
TEST_F(PageRelationsTest, LooseConnectorsLeaveTheZOrder)
{
    CComPtr<IAnnotation4Base> table
        = RelationsOwn(new RelationsEndPoint(ANNOTATION_GRAPHTABLE, L"table.old"));
    CComPtr<IAnnotation4Base> graph = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
    ASSERT_TRUE(graph);
    const ANNOTATION_ID tableId = Place(table);
    CComPtr<IAnnotation4Base> lost1 = Connector("table.old", "nowhere.1");
    CComPtr<IAnnotation4Base> lost2 = Connector("table.old", "nowhere.2");
    CComPtr<IAnnotation4Base> empty = Connector("", "");
    const ANNOTATION_ID lost1Id = Place(lost1);
    const ANNOTATION_ID lost2Id = Place(lost2);
    const ANNOTATION_ID emptyId = Place(empty);
    const ANNOTATION_ID graphId = Place(graph);
    // The source only by the GUID it was read with, the sink by its live one.
    CComPtr<IAnnotation4Base> joined = Connector("table.old", CAtlStringA(RelationsGuid(graph)).GetString());
    // Made and placed last, because its sink attribute needs the graph's live GUID.
    const ANNOTATION_ID joinedId = Place(joined);

    // Runs once all possible ends are on the page, since the connectors look them up by GUID.
    model->ConnectAnnotations();
    EXPECT_EQ((std::vector<ANNOTATION_ID> { tableId, graphId, joinedId }), Order());
    // Loose connectors only leave the z-order; the master list still finds them.
    for (ANNOTATION_ID id : { lost1Id, lost2Id, emptyId })
        EXPECT_TRUE(model->FindInMasterList(id)) << id;
    EXPECT_TRUE(Enabled(joined));
    EXPECT_FALSE(Enabled(lost1));
    EXPECT_TRUE(CAnnotationManipulator::IsConnectedTo(table, graph));
    CAnnotationArray scratch;
    // The join between table and graph is cut before the pointers go out of scope. The array is
    // only there to satisfy the call, and its contents are not looked at.
    CAnnotationManipulator::DisconnectAll(graph, scratch);
}

// The graph reads nothing but GUIDs from its XML; ReparentAnnotations then turns them into labels
// and children.
TEST_F(PageRelationsTest, GraphFindsItsLabelsAndChildren)
{
    CComPtr<IAnnotation4Base> title = RelationsOwn(new RelationsFileBox(L"title.old", ANNOTATION_TEXT));
    CComPtr<IAnnotation4Base> inside = RelationsOwn(new RelationsFileBox(L"inside.old", ANNOTATION_SHAPE));
    CComPtr<IAnnotation4Base> live = RelationsBox(20, 20, ANNOTATION_TEXT);
    CComPtr<IAnnotation4Base> graph = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
    ASSERT_TRUE(graph);
    const std::string liveGuid = CAtlStringA(RelationsGuid(live)).GetString();
    // Splits at the commas into inside.old, missing.1, the live GUID, inside.old again and an
    // empty piece after the last comma. Only two different objects come of it.
    const std::string children = "inside.old,missing.1," + liveGuid + ",inside.old,";
    TiXmlElement element("g");
    element.SetAttribute("x", "0");
    element.SetAttribute("y", "0");
    element.SetAttribute("width", "300");
    element.SetAttribute("height", "300");
    element.SetAttribute("child_guids", children.c_str());
    element.SetAttribute("title_guid", "title.old");
    element.SetAttribute("xlabel_guid", "missing.2");
    ASSERT_EQ(S_OK, graph->LoadFromXML(&element));

    Place(title);
    Place(inside);
    Place(live);
    const ANNOTATION_ID graphId = Place(graph);
    // Called after everything is placed, so that the GUIDs can be matched with objects of the
    // page.
    model->ReparentAnnotations();

    CComPtr<IAnnotation4Graph2D> face;
    graph->QueryInterface(UUID_IAnnotation4Graph2D, reinterpret_cast<void**>(&face.p));
    ASSERT_TRUE(face);
    IAnnotation4Graph2D::LabelType_t kind;
    // Value 0 asks for the title and 1 for the x label, whose GUID matches no object and so leaves
    // that label empty.
    kind.value = 0;
    EXPECT_TRUE(face->GetLabel(kind) == title);
    kind.value = 1;
    EXPECT_FALSE(face->GetLabel(kind));

    CComPtr<IAnnotation4Parent> list;
    graph->QueryInterface(UUID_IAnnotation4Parent, reinterpret_cast<void**>(&list.p));
    ASSERT_TRUE(list);
    // The label is a child of the graph too; the missing GUID adds nothing
    // and the repeated one nothing twice.
    ASSERT_EQ(3u, list->GetCount());
    // The title comes ahead of the listed children although child_guids does not name it.
    EXPECT_TRUE(list->GetSubAnnotationByIndex(0) == title);
    EXPECT_TRUE(list->GetSubAnnotationByIndex(1) == inside);
    EXPECT_TRUE(list->GetSubAnnotationByIndex(2) == live);
    // The children stay where they are in the z-order.
    EXPECT_EQ(4u, model->GetForegroundAnnotationCount());
    // Index 3 of four objects: the graph was placed last and still comes last.
    EXPECT_EQ(3u, model->GetForegroundAnnotationIndex(graphId));

    // Read again: nothing is added twice.
    model->ReparentAnnotations();
    EXPECT_EQ(3u, list->GetCount());
    // Children hold their parent: the ties are cut for the objects to go.
    kind.value = 0;
    face->SetLabel({}, kind);
    list->RemoveAll();
}

} // namespace
