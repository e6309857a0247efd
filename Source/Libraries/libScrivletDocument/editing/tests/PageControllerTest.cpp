// The page controller: putting objects on the page and taking them off with
// their change events, connections between equations and graphs, the page
// readers, the dirty flag and the shared id helpers.

#include "CScrivPageController.h"

#include "AnnotationFactory.h"
#include "Assessment/IAssessmentManager.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CQuestionUtilities.h"
#include "CScrivletNotifier.h"
#include "CScrivletRdf.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "ClearDataSet.h"
#include "EditingTestPage.h"
#include "GraphAnnotations.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IAnnotation4Table.h"
#include "IAnnotationConnection.h"
#include "IScrivPageSelection.h"
#include "RecordingDocumentParent.h"
#include "RecordingGraphFactory.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "TestEndPoint.h"
#include "TestGraphTable.h"
#include "Voxtal/RDFGraph.h"
#include "xmlpage.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

// Connections taken off a page stay joined (disabled) for undo; the test
// lets them go so that they and their ends are freed.
void ControllerTestDisconnect(std::initializer_list<IAnnotation4Base*> connections)
{
    // An object that does not answer to the connection interface leaves the pointer null and is
    // passed over. The reference gained from QueryInterface is released when the smart pointer
    // goes out of scope, once per turn of the loop.
    for (IAnnotation4Base* connection : connections) {
        CComPtr<IAnnotationConnection> face;
        connection->QueryInterface(UUID_IAnnotationConnection, reinterpret_cast<void**>(&face.p));
        if (face)
            face->Disconnect();
    }
}

// Gives a box with left 10, top 20, right 50 and bottom 40. Tests that depend on where an object
// lies, such as those on page growth and redraw order, move it afterwards.
CComPtr<IAnnotation4Base> ControllerTestBox(ANNOTATION_TYPE type)
{
    CComPtr<IAnnotation4Base> box = editingtest::Own(new TestBox(type));
    box->put_RawPosition(10, 20, 50, 40, true);
    return box;
}

// A choice that keeps the choice value it is given.
class ControllerTestChoice : public TestBox {
public:
    explicit ControllerTestChoice(const char* value)
        : TestBox(ANNOTATION_QUESTIONCHOICE)
        , m_value(value)
    {
    }
    // Answers property 106 from m_value and leaves other ids, and a null property, to TestBox. The
    // cast goes by the id alone, so whoever asks for 106 must pass a CStringAProp, as the property
    // search further down does.
    HRESULT GetProperty(CAnnProp* property) override
    {
        if (property && int(property->m_ID) == 106) {
            static_cast<CStringAProp*>(property)->m_Value = m_value;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }
    // The counterpart of GetProperty: a value written by the controller under id 106 ends up in
    // m_value, where a test can read it directly.
    HRESULT PutProperty(const CAnnProp& property) override
    {
        if (int(property.m_ID) == 106) {
            m_value = static_cast<const CStringAProp&>(property).m_Value;
            return S_OK;
        }
        return TestBox::PutProperty(property);
    }
    CAtlStringA m_value;
};

// Turns the notifier's events into lines of text, so that a test checks their order and their
// arguments by comparing strings. Register only makes an object known and names it, while Place
// also shows it and then empties the record. Changes() gives the adding, added and deleted lines
// without the area and region lines, which stay in events.
class PageControllerTest : public ::testing::Test, public editingtest::Page<> {
protected:
    PageControllerTest()
        : Page(L"Editing")
    {
        RegisterInkAnnotations();
        RegisterGraphAnnotations();
        RegisterTextTableQuestionAnnotations();
        CScrivletNotifier* notifier = document->GetNotifier();
        // An id that is already in the foreground would get " shown" behind its name. A plain
        // "adding group" in an expected list thus proves that the event came before the object was
        // put in.
        notifier->AnnotationAdding += [this](PAGE_ID, ANNOTATION_ID id) {
            // Whether the model already shows it tells "before the change".
            events.push_back("adding " + Name(id) + (Shown(id) ? " shown" : ""));
        };
        // The numbers after the name are index, record flag, pointer and last flag: "added group 0
        // 1 7 0" means index 0, recorded, pointer 7, not last. The index is printed as a signed
        // number, so 0xFFFFFFFF would read -1.
        notifier->AnnotationAdded += [this](PAGE_ID, ANNOTATION_ID id, unsigned index, bool record,
                                         const POINTER_ID& pointer, bool last) {
            events.push_back("added " + Name(id) + " " + std::to_string(int(index)) + " "
                + (record ? "1" : "0") + " " + std::to_string(int(pointer.GetValue()))
                + (last ? " 1" : " 0"));
        };
        // Uses the same order of numbers as the added line, so the two kinds can be compared
        // column by column.
        notifier->AnnotationDeleted += [this](PAGE_ID, ANNOTATION_ID id, unsigned index, bool record,
                                           const POINTER_ID& pointer, bool last) {
            events.push_back("deleted " + Name(id) + " " + std::to_string(int(index)) + " "
                + (record ? "1" : "0") + " " + std::to_string(int(pointer.GetValue()))
                + (last ? " 1" : " 0"));
        };
        notifier->PageAreaChanged += [this](PAGE_ID page, tagRECT area) {
            EXPECT_EQ(model->GetUniquePageID(), page);
            events.push_back(editingtest::AreaText(area));
        };
        // The rectangle is passed as a pointer, and only whether it is null is kept; its numbers
        // do not enter the expected lines.
        notifier->PageRegionInvalidated +=
            [this](PAGE_ID, CRect* area) { events.push_back(area ? "region" : "region null"); };
    }

    // Registers and shows an object; the events of that are dropped.
    ANNOTATION_ID Place(IAnnotation4Base* object, const char* name)
    {
        // The qualified name is needed: a bare Place would find this method again and call itself
        // without end.
        const ANNOTATION_ID id = Page::Place(object, name);
        events.clear();
        return id;
    }
    // The model answers 0xFFFFFFFF for an id that is not in the foreground, even if the master
    // list knows it.
    bool Shown(ANNOTATION_ID id) const { return model->GetForegroundAnnotationIndex(id) != 0xFFFFFFFFu; }
};

using ControllerLines = std::vector<std::string>;

TEST_F(PageControllerTest, StartsDirtyWithoutEventsAndKeepsTheFlagItIsGiven)
{
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(controller->IsDirty());
    controller->ClearDirty();
    EXPECT_FALSE(controller->IsDirty());
    controller->SetDirty(true);
    EXPECT_TRUE(controller->IsDirty());
    controller->SetDirty(false);
    // Registering an object is enough to make the page dirty, although nothing is shown yet and no
    // event is sent. The flag was set to false just before, so the change can come from this call
    // alone.
    controller->AddToMasterList(ControllerTestBox(ANNOTATION_RASTERIMAGE), true);
    EXPECT_TRUE(controller->IsDirty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(model->GetUniquePageID(), controller->GetUniquePageID());
}

TEST_F(PageControllerTest, GroupEventsComeGroupFirstThenMembersDepthFirst)
{
    CComPtr<IAnnotation4Base> first = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    CComPtr<IAnnotation4Base> second = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    ASSERT_TRUE(first && second);
    // The tree is a group of first and inner, with second inside inner. Depth first therefore
    // gives group, first, inner, second, an order that differs from going level by level once a
    // member follows the inner group, so keep the expected lists in step with this nesting.
    CComPtr<IAnnotation4Base> inner = editingtest::Group({ second });
    CComPtr<IAnnotation4Base> group = editingtest::Group({ first, inner });
    const ANNOTATION_ID id = Register(group, "group");
    // Register named only the group, so the members need names here for their event lines to be
    // readable.
    Name(first, "first");
    Name(second, "second");
    Name(inner, "inner");
    // Registering a group registers its members.
    EXPECT_TRUE(model->FindInMasterList(GetAnnotationIDForAnn(first)));
    EXPECT_TRUE(model->FindInMasterList(GetAnnotationIDForAnn(inner)));
    controller->ClearDirty();

    // All four adding events come before the first added event. The record flag is 1 for the group
    // and 0 for its members, which travel with it and are not recorded on their own. Pointer 7
    // here and pointer 3 for the removal show that each event carries the pointer of its own call.
    EXPECT_EQ(S_OK, controller->AddToForeground(id, 0, nullptr, POINTER_ID(7)));
    EXPECT_EQ(
        (ControllerLines { "adding group", "adding first", "adding inner", "adding second",
            "added group 0 1 7 0", "added first 0 0 7 0", "added inner 0 0 7 0", "added second 0 0 7 0" }),
        Changes());
    // The redraw follows the change events: the last two lines are the changed area and then the
    // invalidated region.
    EXPECT_EQ("area", events.at(events.size() - 2).substr(0, 4));
    EXPECT_EQ("region", events.back());
    EXPECT_TRUE(controller->IsDirty());
    EXPECT_TRUE(Shown(id));

    events.clear();
    // Removal sends no event ahead of the change. Its lines run in the same order as for adding,
    // again with the record flag for the group alone, but here the last flag is 1 throughout.
    controller->RemoveFromForeground(id, POINTER_ID(3));
    EXPECT_EQ((ControllerLines { "deleted group 0 1 3 1", "deleted first 0 0 3 1", "deleted inner 0 0 3 1",
                  "deleted second 0 0 3 1" }),
        Changes());
    EXPECT_FALSE(Shown(id));
    // Undo puts it back from the master list.
    EXPECT_TRUE(model->FindInMasterList(id));
}

TEST_F(PageControllerTest, TableCellContentsFollowTheTable)
{
    CComPtr<IAnnotation4Base> table = CreateTableAnnotation(document->GetTempFileManager(), 1, 2);
    ASSERT_TRUE(table);
    CComPtr<IAnnotation4Base> stroke = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    // The stroke goes into the second cell, and it is set before the table is registered, so that
    // registering the table can take its content along.
    CAnnotationManipulator::MakeTable(table)->SetCellContent(1, stroke);
    const ANNOTATION_ID id = Register(table, "table");
    Name(stroke, "stroke");

    // Nothing else was placed on this page, yet the events report index 4 just as it was given.
    // The stroke in the cell repeats its table's index and has the record flag off, like the
    // member of a group.
    EXPECT_EQ(S_OK, controller->AddToForeground(id, 4, nullptr, POINTER_ID(2)));
    EXPECT_EQ(
        (ControllerLines { "adding table", "adding stroke", "added table 4 1 2 0", "added stroke 4 0 2 0" }),
        Changes());

    // The walk lists the owner ahead of what it holds, here the table and then the stroke. The
    // table does not count as ink even though its one filled cell holds a pen stroke.
    CAtlArray<ANNOTATION_ID> ids;
    RecursiveAddAllIds(table, ids);
    ASSERT_EQ(2u, ids.GetCount());
    EXPECT_EQ(id, ids[0]);
    EXPECT_EQ(GetAnnotationIDForAnn(stroke), ids[1]);
    EXPECT_FALSE(controller->IsAllInk(table));
}

TEST_F(PageControllerTest, UnknownIdsChangeNothing)
{
    controller->ClearDirty();
    // One id that was not handed out here and the id that stands for no object. Both are refused
    // with E_FAIL, and the dirty flag stays as it was.
    for (ANNOTATION_ID id : { ANNOTATION_ID(12345), ANNOTATION_ID(0xFFFFFFFFu) })
        EXPECT_EQ(E_FAIL, controller->AddToForeground(id, 0, nullptr, POINTER_ID(1))) << id;
    EXPECT_FALSE(controller->IsDirty());

    const ANNOTATION_ID hidden = Register(ControllerTestBox(ANNOTATION_RASTERIMAGE), "hidden");
    // Unlike a refused add, taking off an object that is not shown still marks the page dirty,
    // whether the id is registered or stands for nothing. No event is sent in either case.
    // ClearDirty runs in each turn so that the second id is judged by itself.
    for (ANNOTATION_ID id : { hidden, ANNOTATION_ID(0xFFFFFFFFu) }) {
        controller->ClearDirty();
        controller->RemoveFromForeground(id, POINTER_ID(1));
        EXPECT_TRUE(controller->IsDirty()) << id;
    }
    EXPECT_TRUE(events.empty());
    controller->RedrawAnnotation(0xFFFFFFFFu);
    EXPECT_TRUE(events.empty());
}

// The page's metadata step needs the controller's own shared pointer: a
// controller no shared pointer owns refuses before the page changes.
TEST_F(PageControllerTest, AControllerNoSharedPointerOwnsRefusesAndChangesNothing)
{
    // Lives on the stack but works on the same model as the fixture's controller, so the model
    // shows whether a refused call changed the page after all.
    CScrivPageController unowned(document.get(), model);
    CComPtr<IAnnotation4Base> stroke = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    const ANNOTATION_ID id = unowned.AddToMasterList(stroke, true);
    unowned.ClearDirty();
    // The refusal has to arrive as a return code. An exception out of the missing shared pointer
    // would fail the outer check.
    EXPECT_NO_THROW(
        EXPECT_EQ(E_UNEXPECTED, unowned.AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID(2))));
    EXPECT_FALSE(Shown(id));

    // Shown through the fixture's controller, which a shared pointer does own, so that there is
    // something to remove. The page becomes kind 2 by this, and it must still be kind 2 after the
    // refused removal.
    const ANNOTATION_ID shown = Place(ControllerTestBox(ANNOTATION_QUESTION), "question");
    EXPECT_NO_THROW(unowned.RemoveFromForeground(shown, POINTER_ID(2)));
    EXPECT_TRUE(Shown(shown));
    EXPECT_EQ(2, model->GetVoxtalPageAttr()->m_kind);
    EXPECT_TRUE(Changes().empty());
    EXPECT_FALSE(unowned.IsDirty());
}

TEST_F(PageControllerTest, NullObjectsToTheNotifiers)
{
    // A null object is reported under id 0xFFFFFFFF, which appears as -1 in the lines. The adding
    // and added notices are sent even so, while the deleted notice for null is dropped, which is
    // why two lines are expected from three calls.
    controller->NotifyAnnotationAdding(nullptr);
    controller->NotifyAnnotationAdded(nullptr, 5, true, POINTER_ID(1));
    controller->NotifyDeleted(nullptr, 5, true, POINTER_ID(1));
    EXPECT_EQ((ControllerLines { "adding -1", "added -1 5 1 1 0" }), events);
}

TEST_F(PageControllerTest, ChoicesGetAValueOnlyWhenTheyHaveNone)
{
    // A value that is already there must survive being put on the page.
    CComPtr<IAnnotation4Base> kept = editingtest::Own(new ControllerTestChoice("mine"));
    Place(kept, "kept");
    EXPECT_STREQ("mine", static_cast<ControllerTestChoice*>(kept.p)->m_value.GetString());

    std::string previous;
    // Two objects are needed to see that the generated values differ. The comparison in the first
    // turn has no earlier value to work with; the second turn compares two real ones.
    for (int i = 0; i < 2; ++i) {
        CComPtr<IAnnotation4Base> fresh = editingtest::Own(new ControllerTestChoice(""));
        Place(fresh, "fresh");
        const std::string value = static_cast<ControllerTestChoice*>(fresh.p)->m_value.GetString();
        // A generated value has 25 characters, drawn from the 32 signs 0 to 9 and A to V.
        ASSERT_EQ(25u, value.size());
        for (char c : value)
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'V')) << value;
        EXPECT_NE(previous, value);
        previous = value;
    }
}

TEST_F(PageControllerTest, QuestionTextMakesAQuestionPage)
{
    CVoxtalPageAttr* attributes = model->GetVoxtalPageAttr();
    ASSERT_TRUE(attributes);
    // The kind goes from 1 to 2 when the question text is shown and back to 1 when it leaves. The
    // attribute object is fetched once and read again after each step, so the change must happen
    // in place.
    EXPECT_EQ(1, attributes->m_kind);
    const ANNOTATION_ID id = Place(ControllerTestBox(ANNOTATION_QUESTION), "question");
    EXPECT_EQ(2, attributes->m_kind);
    controller->RemoveFromForeground(id, POINTER_ID(0));
    EXPECT_EQ(1, attributes->m_kind);
}

TEST_F(PageControllerTest, AQuestionObjectPutOnThePageWritesItsPageMetadata)
{
    const boost::shared_ptr<CScrivletRdf> rdf = document->GetRdf();
    ASSERT_TRUE(rdf);
    const Voxtal::StringBuffer urn(model->GetPageUrn());
    // The buffer holds UTF-16, which is turned into a std::string so that it compares with plain
    // literals and prints readably on failure.
    auto text = [](const Voxtal::StringBuffer& value) { return QString::fromUtf16(value).toStdString(); };
    EXPECT_EQ("", text(rdf->getQuestionFormat(urn)));
    // The object is made apart from the lesson, with "selection" as its format and "3" among its
    // arguments. Both are then found in the lesson's metadata under the page's URN, so showing the
    // object is what writes them there.
    Place(CQuestionUtilities::CreateQuestionAnnotation(L"1", 60, L"Which?", 600, "selection", "upper-alpha",
              "1 2", "3", "", "", L"", nullptr, nullptr),
        "question");
    EXPECT_EQ("selection", text(rdf->getQuestionFormat(urn)));
    EXPECT_EQ("3", text(rdf->getPointsFromMasterGraph(urn, u"none")));
}

// Taking the question text off a question page takes away the statements
// of the page and of its choices, which stay shown; putting it back writes
// them again.
TEST_F(PageControllerTest, AQuestionTextTakesItsPagesStatementsAlongAndBack)
{
    // Builds the whole question page in one call: the question text and two choices, which are
    // fetched from the model afterwards.
    ASSERT_EQ(S_OK,
        controller->CreateQuestion(
            CAtlStringA("<question plaintext='Q' format='choice' labelstyle='upper-alpha' "
                        "correct='1'><choice label='1' plaintext='Ja'/><choice label='2' "
                        "plaintext='Nein'/></question>"),
            nullptr, false));
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    ASSERT_TRUE(model->GetQuestionParts(question, choices));
    ASSERT_EQ(2u, choices.GetCount());
    // Tells whether the assessment graph holds at least one statement with a literal value about
    // the URN made from this guid. Without a graph the answer is false too, so the "text taken
    // off" step means something only because the steps before and after it expect true. The graph
    // is fetched on every call and not kept, so each step sees the current one.
    auto described = [&](const CAtlString& guid) {
        const boost::shared_ptr<Voxtal::RDF::Graph> graph = document->GetAssessmentManager()->GetRdfGraph();
        const Voxtal::StringBuffer subject
            = Voxtal::StringBuffer(u"urn:com.orvanco.scrivlet:") + Voxtal::StringBuffer(guid);
        Voxtal::RDF::Graph::TripleList found;
        return graph
            && graph->FindTriples(found, subject, Voxtal::RDF::Node::Types::Uri, nullptr, nullptr,
                   Voxtal::RDF::Node::Types::Literal, nullptr)
            > 0;
    };
    // Page and choices must agree at every step: all described or none. The trace names the step,
    // since the same checks run three times.
    auto expectDescribed = [&](bool expected, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(expected, described(model->getPageGuid()));
        for (size_t i = 0; i < choices.GetCount(); ++i)
            EXPECT_EQ(expected, described(editingtest::Guid(choices[i]))) << i;
    };
    expectDescribed(true, "made");

    const ANNOTATION_ID id = GetAnnotationIDForAnn(question);
    // The index has to be read while the object is still shown; after the removal the model no
    // longer has a place for it.
    const unsigned place = model->GetForegroundAnnotationIndex(id);
    controller->RemoveFromForeground(id, POINTER_ID(0));
    EXPECT_EQ(1, model->GetVoxtalPageAttr()->m_kind);
    expectDescribed(false, "its text taken off");
    EXPECT_EQ(S_OK, controller->AddToForeground(id, place, nullptr, POINTER_ID(0)));
    EXPECT_EQ(2, model->GetVoxtalPageAttr()->m_kind);
    expectDescribed(true, "its text put back");
}

TEST_F(PageControllerTest, RemovingAGraphTakesItsConnectionsFirst)
{
    CComPtr<IAnnotation4Base> graph = editingtest::Own(new TestEndPoint(ANNOTATION_2DGRAPH));
    CComPtr<IAnnotation4Base> left = editingtest::Own(new TestEndPoint(ANNOTATION_EQUATION));
    CComPtr<IAnnotation4Base> right = editingtest::Own(new TestEndPoint(ANNOTATION_EQUATION));
    // The order of these calls fixes the stacking: left 0, graph 1, right 2, then toLeft 3 and
    // toRight 4. The indexes in the expected events depend on it.
    Place(left, "left");
    const ANNOTATION_ID graphId = Place(graph, "graph");
    Place(right, "right");
    CComPtr<IAnnotation4Base> toLeft = CAnnotationManipulator::Connect(left, graph);
    CComPtr<IAnnotation4Base> toRight = CAnnotationManipulator::Connect(right, graph);
    ASSERT_TRUE(toLeft && toRight);
    Place(toLeft, "toLeft");
    Place(toRight, "toRight");
    auto* graphEnd = static_cast<TestEndPoint*>(graph.p);
    // Drops whatever reached the graph while it was being connected, so the count below covers the
    // removal alone.
    graphEnd->m_received.clear();

    // With toLeft gone from 3, toRight slides from 4 down to 3 and is reported there too. The
    // graph lies below both and keeps index 1 until its own turn. Putting back in reverse gives
    // graph at 1, toRight at 3, and toLeft at 3, which pushes toRight up to 4 again.
    controller->RemoveFromForeground(graphId, POINTER_ID(4));
    // The connections go while the graph still stands at 1, each event with
    // the place its object had when it went: undo, newest first, puts the
    // graph back and then each connection where it stood.
    EXPECT_EQ(
        (ControllerLines { "deleted toLeft 3 1 4 1", "deleted toRight 3 1 4 1", "deleted graph 1 1 4 1" }),
        Changes());
    // Each equation's data leaves the graph, and both ends are redrawn.
    EXPECT_EQ(2u, graphEnd->m_received.size());
    // The expected line is computed from the object's own redraw rectangle, so it does not rely on
    // how far that reaches beyond the raw position.
    const CRect leftArea(left->get_RedrawRect(false, 1.0f));
    const std::string leftRedraw = "area " + std::to_string(leftArea.left) + " "
        + std::to_string(leftArea.top) + " " + std::to_string(leftArea.right) + " "
        + std::to_string(leftArea.bottom);
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), leftRedraw));
    EXPECT_FALSE(Shown(GetAnnotationIDForAnn(toLeft)));
    EXPECT_FALSE(Shown(GetAnnotationIDForAnn(toRight)));
    ControllerTestDisconnect({ toLeft, toRight });
}

TEST_F(PageControllerTest, RemovingAnEquationConnectionClearsTheGraph)
{
    CComPtr<IAnnotation4Base> graph = editingtest::Own(new TestEndPoint(ANNOTATION_2DGRAPH));
    CComPtr<IAnnotation4Base> equation = editingtest::Own(new TestEndPoint(ANNOTATION_EQUATION));
    Place(graph, "graph");
    Place(equation, "equation");
    CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(equation, graph);
    ASSERT_TRUE(connection);
    const ANNOTATION_ID id = Place(connection, "connection");
    auto* graphEnd = static_cast<TestEndPoint*>(graph.p);
    graphEnd->m_received.clear();

    // The stacking is graph 0, equation 1, connection 2. Removing the connection sends the graph a
    // single data set of type CLEAR that carries the equation's guid, so the graph can tell whose
    // data has to go. The two ends themselves stay on the page.
    controller->RemoveFromForeground(id, POINTER_ID(0));
    ASSERT_EQ(1u, graphEnd->m_received.size());
    const boost::shared_ptr<IMathDataSet> cleared = graphEnd->m_received[0];
    ASSERT_TRUE(cleared);
    EXPECT_EQ(IMathDataSet::CLEAR, cleared->getType());
    EXPECT_EQ(editingtest::Guid(equation), cleared->GetConnectionGuid());
    EXPECT_FALSE(graphEnd->m_receivedFlags[0]);
    EXPECT_EQ((ControllerLines { "deleted connection 2 1 0 1" }), Changes());
    EXPECT_FALSE(CAnnotationManipulator::IsConnected(graph));

    // Undo puts it back: enabled again, and the equation feeds the graph.
    auto* equationEnd = static_cast<TestEndPoint*>(equation.p);
    // Gives the equation something to send when the connection comes back. The check below
    // compares pointers, so the graph must receive this very object and not merely an equal one.
    equationEnd->m_data = boost::make_shared<ClearDataSet>();
    graphEnd->m_received.clear();
    events.clear();
    // Showing the connection again at its old index is all it takes to enable it; Connect is not
    // called a second time.
    EXPECT_EQ(S_OK, controller->AddToForeground(id, 2, nullptr, POINTER_ID(0)));
    EXPECT_TRUE(CAnnotationManipulator::IsConnected(graph));
    ASSERT_FALSE(graphEnd->m_received.empty());
    EXPECT_EQ(equationEnd->m_data, graphEnd->m_received.back());
    EXPECT_EQ((ControllerLines { "adding connection", "added connection 2 1 0 0" }), Changes());
    CAnnotationArray scratch;
    // Ends the joining on the equation's side so the objects can be freed; the array only takes
    // what the call hands back.
    CAnnotationManipulator::DisconnectAll(equation, scratch);
}

// A group that holds an equation joined to a graph takes the connection
// along as the lone equation would, by either way of deleting it and at any
// depth; putting the group and then the connection back joins them again.
TEST_F(PageControllerTest, AGroupTakesTheConnectionsOfItsMembersAlong)
{
    // Two switches give four cases: the equation directly in the group or one group deeper, and
    // removal through the controller or through a selection.
    struct Case {
        const char* name;
        bool nested;
        bool bySelection;
    };
    for (const Case& c : { Case { "removed", false, false }, Case { "removed, nested", true, false },
             Case { "deleted", false, true }, Case { "deleted, nested", true, true } }) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case brings the indexes back to graph 0, group 1, connection 2,
        // which the expected lines below count on.
        NewPage();
        CComPtr<IAnnotation4Base> graph = editingtest::Own(new TestEndPoint(ANNOTATION_2DGRAPH));
        CComPtr<IAnnotation4Base> equation = editingtest::Own(new TestEndPoint(ANNOTATION_EQUATION));
        CComPtr<IAnnotation4Base> shape = ControllerTestBox(ANNOTATION_SHAPE);
        CComPtr<IAnnotation4Base> group = c.nested
            ? editingtest::Group({ editingtest::Group({ equation }), shape })
            : editingtest::Group({ equation, shape });
        Place(graph, "graph");
        const ANNOTATION_ID groupId = Place(group, "group");
        // The connection joins the equation itself, although the page shows it only as a member of
        // the group. Removing the group therefore has to look inside it to find the connection.
        CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(equation, graph);
        ASSERT_TRUE(connection);
        const ANNOTATION_ID connectionId = Place(connection, "connection");
        auto* graphEnd = static_cast<TestEndPoint*>(graph.p);
        graphEnd->m_received.clear();

        // Both ways use pointer 2, so the same event lines hold for either. Selecting may leave
        // events of its own, which are dropped before the deletion.
        if (c.bySelection) {
            const boost::shared_ptr<IScrivPageSelection> pen = controller->GetPageSelection(POINTER_ID(2));
            pen->AddSelection(groupId, SELECTION_ID());
            events.clear();
            EXPECT_EQ(S_OK, pen->DoDelete());
        } else {
            controller->RemoveFromForeground(groupId, POINTER_ID(2));
        }
        EXPECT_FALSE(Shown(groupId));
        EXPECT_FALSE(Shown(connectionId));
        EXPECT_FALSE(CAnnotationManipulator::IsConnected(graph));
        // One CLEAR for the equation and no more: neither the shape beside it nor the depth of
        // nesting may cause a second.
        ASSERT_EQ(1u, graphEnd->m_received.size());
        ASSERT_TRUE(graphEnd->m_received[0]);
        EXPECT_EQ(IMathDataSet::CLEAR, graphEnd->m_received[0]->getType());
        EXPECT_EQ(editingtest::Guid(equation), graphEnd->m_received[0]->GetConnectionGuid());
        // As for a lone equation: the connection goes first, from its own
        // place, then the group from its own.
        const ControllerLines changes = Changes();
        // Guards the two accesses that follow. Only the first two lines are compared, because
        // lines for the group's members may come after them and differ between the nested and the
        // flat case.
        ASSERT_LE(2u, changes.size());
        EXPECT_EQ("deleted connection 2 1 2 1", changes[0]);
        EXPECT_EQ("deleted group 1 1 2 1", changes[1]);

        // Back as undo puts them: the group, then the connection.
        EXPECT_EQ(S_OK, controller->AddToForeground(groupId, 1, nullptr, POINTER_ID(2)));
        // Index 2 is right again only once the group is back at 1, and the equation has to be on
        // the page before its connection is enabled.
        EXPECT_EQ(S_OK, controller->AddToForeground(connectionId, 2, nullptr, POINTER_ID(2)));
        EXPECT_TRUE(Shown(connectionId));
        EXPECT_TRUE(CAnnotationManipulator::IsConnected(graph));
        EXPECT_TRUE(CAnnotationManipulator::IsConnected(equation));
        ControllerTestDisconnect({ connection });
    }
}

TEST_F(PageControllerTest, RemovingAGraphTableConnectionLeavesTheGraphAlone)
{
    CComPtr<IAnnotation4Base> graph = editingtest::Own(new TestEndPoint(ANNOTATION_2DGRAPH));
    CComPtr<IAnnotation4Base> table
        = editingtest::Own(new mosaiq::test::TestGraphTable(document->GetTempFileManager().get(), 2, 2));
    Place(graph, "graph");
    const ANNOTATION_ID tableId = Place(table, "table");
    CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(table, graph);
    ASSERT_TRUE(connection);
    Place(connection, "connection");
    auto* graphEnd = static_cast<TestEndPoint*>(graph.p);
    graphEnd->m_received.clear();

    // Only an equation's data is cleared from the graph.
    controller->RemoveFromForeground(tableId, POINTER_ID(6));
    EXPECT_EQ((ControllerLines { "deleted connection 2 1 6 1", "deleted table 1 1 6 1" }), Changes());
    EXPECT_TRUE(graphEnd->m_received.empty());
    EXPECT_FALSE(CAnnotationManipulator::IsConnected(graph));
    ControllerTestDisconnect({ connection });
}

TEST_F(PageControllerTest, TwoLessonsKeepTheirEventsApart)
{
    boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeTestLesson();
    // The second lesson gets its own model and controller, with handlers on its own notifier, so
    // an event that reached the wrong lesson would show up in events.
    auto otherModel
        = boost::make_shared<CScrivPageModel>(other.get(), PAGE_ID(L"page1.svg"), CAtlString(L"Other"));
    auto otherController = boost::make_shared<CScrivPageController>(other.get(), otherModel);
    std::vector<ANNOTATION_ID> otherAdded;
    other->GetNotifier()->AnnotationAdded +=
        [&](PAGE_ID, ANNOTATION_ID id, unsigned, bool, const POINTER_ID&, bool) { otherAdded.push_back(id); };
    controller->ClearDirty();

    CComPtr<IAnnotation4Base> box = ControllerTestBox(ANNOTATION_RASTERIMAGE);
    const ANNOTATION_ID id = otherController->AddToMasterList(box, true);
    EXPECT_EQ(S_OK, otherController->AddToForeground(id, 0, nullptr, POINTER_ID(1)));
    EXPECT_EQ(std::vector<ANNOTATION_ID> { id }, otherAdded);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(controller->IsDirty());
    // Compares the object as well as the id, because both lessons may have handed out the same
    // number for different objects.
    EXPECT_FALSE(model->FindInMasterList(id) && model->FindInMasterList(id).p == box.p);
    otherController->RemoveFromForeground(id, POINTER_ID(1));
    EXPECT_TRUE(events.empty());
}

TEST(PageControllerHostTest, APageThatGrowsTellsTheHost)
{
    // The host is declared before the lesson that is given its address, so it outlives the lesson
    // when the test ends.
    mosaiq::test::RecordingDocumentParent host;
    boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeTestLesson(&host);
    auto page = boost::make_shared<CScrivPageModel>(lesson.get(), PAGE_ID(L"page1.svg"), CAtlString(L"Tall"));
    auto editing = boost::make_shared<CScrivPageController>(lesson.get(), page);
    // Counts over all calls recorded so far. The record is not emptied between the cases, so the
    // expected figures are running totals.
    auto sizeChanges = [&host] {
        return std::count_if(host.Calls().begin(), host.Calls().end(),
            [](const mosaiq::test::RecordingDocumentParent::Call& call) {
                return call.operation == "OnPageSizeChanged";
            });
    };
    // Calls made while the lesson and the page were being set up must not enter the count.
    host.ClearCalls();

    struct Case {
        float bottom;
        long told;
    };
    // Within the first 600 nothing changes; below it the page grows once.
    for (const Case& c : { Case { 500, 0 }, Case { 900, 1 } }) {
        CComPtr<IAnnotation4Base> box = ControllerTestBox(ANNOTATION_RASTERIMAGE);
        // The box is 50 high and ends at the given bottom. With the margin of 30, a bottom of 500
        // needs 530 and fits within 600, while 900 needs 930 and makes the page grow.
        box->put_RawPosition(10, c.bottom - 50, 60, c.bottom, true);
        const ANNOTATION_ID id = editing->AddToMasterList(box, true);
        EXPECT_EQ(S_OK, editing->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID(0)));
        EXPECT_EQ(c.told, sizeChanges()) << c.bottom;
    }
}

// An object added grows the page to 30 below itself; one above the bottom,
// or the lowest one leaving, leaves the height as it is. A graph is measured
// with the points it brings along.
TEST_F(PageControllerTest, ThePageGrowsToFitWhatIsAddedAndNeverShrinks)
{
    auto box = [](float bottom) {
        CComPtr<IAnnotation4Base> made = ControllerTestBox(ANNOTATION_RASTERIMAGE);
        made->put_RawPosition(10, bottom - 50, 60, bottom, true);
        return made;
    };
    // The bottom edge at 900 plus 30 gives the height of 930. The box ending at 700 would need
    // just 730, so it changes nothing.
    const ANNOTATION_ID low = Place(box(900), "low");
    EXPECT_EQ(930, model->GetPageHeight());
    Place(box(700), "higher");
    EXPECT_EQ(930, model->GetPageHeight());
    controller->RemoveFromForeground(low, POINTER_ID(0));
    EXPECT_EQ(930, model->GetPageHeight());
    // Putting the lowest box back asks for 930 once more. Since the page did not shrink when the
    // box left, the height must not move now either.
    EXPECT_EQ(S_OK, controller->AddToForeground(low, 0, nullptr, POINTER_ID(0)));
    EXPECT_EQ(930, model->GetPageHeight());

    // The factory is registered just for the creation of the graph and released straight after it,
    // so that it does not stay behind for other tests.
    CAnnotationManipulator::RegisterGraphFactory(
        boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
    CComPtr<IAnnotation4Base> graph = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
    CAnnotationManipulator::ReleaseGraphFactory();
    ASSERT_TRUE(graph);
    graph->put_RawPosition(10, 10, 110, 110, true);
    CComPtr<IAnnotation4Parent> points = CAnnotationManipulator::MakeParent(graph);
    ASSERT_TRUE(points);
    // A point: a square at the graph's side, far below it.
    CComPtr<IAnnotation4Base> point = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
    // The square reaches down to 1200, while the graph was placed from 10 to 110.
    CAtlArray<PointF> corners;
    for (const PointF& corner :
        { PointF(100, 1190), PointF(110, 1190), PointF(110, 1200), PointF(100, 1200) })
        corners.Add(corner);
    point->InitializeAnnotationFromVectorList(corners);
    ASSERT_EQ(S_OK, points->InsertAnnotation(point, -1));
    float left = 0, top = 0, right = 0, bottom = 0;
    graph->get_RawPosition(&left, &top, &right, &bottom);
    // Makes sure that the graph's own rectangle ends above 1200. The height of 1230 checked below,
    // which is 1200 plus 30, can then come only from the point inside the graph.
    ASSERT_LT(bottom, 1200.0f);
    Place(graph, "graph");
    EXPECT_EQ(1230, model->GetPageHeight());
    // A graph and its points hold each other.
    points->RemoveAll();
}

TEST_F(PageControllerTest, RedrawsEveryObjectOfThePageInZOrder)
{
    CComPtr<IAnnotation4Base> low = ControllerTestBox(ANNOTATION_RASTERIMAGE);
    CComPtr<IAnnotation4Base> high = ControllerTestBox(ANNOTATION_RASTERIMAGE);
    // Placed elsewhere than the first box so that the two area lines differ and a swapped order
    // would be noticed.
    high->put_RawPosition(100, 200, 150, 260, true);
    Place(low, "low");
    Place(high, "high");
    // Registered but not shown, so it must not add any line to the redraw events.
    Register(ControllerTestBox(ANNOTATION_TEXT), "hidden");
    auto area = [](IAnnotation4Base* object) {
        const CRect r(object->get_RedrawRect(false, 1.0f));
        return "area " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right)
            + " " + std::to_string(r.bottom);
    };
    // Each shown object yields its area and then a region before the next object follows, from the
    // bottom up.
    controller->redrawAnnotations();
    EXPECT_EQ((ControllerLines { area(low), "region", area(high), "region" }), events);
}

TEST_F(PageControllerTest, ReadersRedrawTheWholePage)
{
    const std::string wholePage = "area 0 0 800 6000";
    TiXmlDocument xml;
    xml.Parse("<svg width='800' height='600' />");
    controller->ClearDirty();
    // Reading the page from XML announces one change covering the whole page and leaves the dirty
    // flag clear, as nothing differs from what was read. The second reader behaves the same.
    EXPECT_EQ(S_OK, controller->ReadPageFromXML(xml.RootElement()));
    EXPECT_EQ((ControllerLines { wholePage }), events);
    EXPECT_FALSE(controller->IsDirty());
    events.clear();
    EXPECT_EQ(S_OK, controller->ReadPageFrom_ZWK_or_SVK_File(xml.RootElement()));
    EXPECT_EQ((ControllerLines { wholePage }), events);
    EXPECT_FALSE(controller->IsDirty());

    events.clear();
    // Loading a template counts as a change to the page: it sets the dirty flag, and the whole
    // page is announced twice.
    EXPECT_EQ(S_OK,
        controller->LoadPageFromTemplateInfo(
            boost::make_shared<CTemplateInfo>(document->GetTempFileManager().get())));
    EXPECT_EQ((ControllerLines { wholePage, wholePage }), events);
    EXPECT_TRUE(controller->IsDirty());

    events.clear();
    controller->ClearDirty();
    // All three refuse null with E_INVALIDARG and send no events. The flag still tells them apart:
    // the two readers leave it clear, whereas the template loader has set it by the time it
    // returns.
    EXPECT_EQ(E_INVALIDARG, controller->ReadPageFromXML(nullptr));
    EXPECT_EQ(E_INVALIDARG, controller->ReadPageFrom_ZWK_or_SVK_File(nullptr));
    EXPECT_FALSE(controller->IsDirty());
    EXPECT_EQ(E_INVALIDARG, controller->LoadPageFromTemplateInfo(nullptr));
    EXPECT_TRUE(controller->IsDirty());
    EXPECT_TRUE(events.empty());
}

TEST_F(PageControllerTest, IsAllInkByType)
{
    auto pen = [] { return CreateAnnotationObject(ANNOTATION_PEN, nullptr); };
    struct Case {
        const char* name;
        CComPtr<IAnnotation4Base> object;
        bool ink;
    };
    // A group is ink when nothing inside it is something else, at any depth, so an empty group
    // passes while one text among pens fails. An object that merely has the collection type but
    // offers no list of members does not count, and neither does null.
    const Case cases[] = {
        { "null", nullptr, false },
        { "empty group", editingtest::Group({}), true },
        { "pen", pen(), true },
        { "highlighter", ControllerTestBox(ANNOTATION_HILIGHTER), true },
        { "fancy pen", ControllerTestBox(ANNOTATION_FANCYPEN), true },
        { "calligraphic", ControllerTestBox(ANNOTATION_CALLIGRAPHIC), true },
        { "text", ControllerTestBox(ANNOTATION_TEXT), false },
        { "pen and text", editingtest::Group({ pen(), ControllerTestBox(ANNOTATION_TEXT) }), false },
        { "nested ink", editingtest::Group({ pen(), editingtest::Group({ pen(), pen() }) }), true },
        { "group type without a list", ControllerTestBox(ANNOTATION_COLLECTION), false },
        { "code above 40", ControllerTestBox(ANNOTATION_TYPE(41)), false },
        { "code 44", ControllerTestBox(ANNOTATION_TYPE(44)), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ink, controller->IsAllInk(c.object)) << c.name;
}

TEST_F(PageControllerTest, FindsObjectsByPropertyAndCountsWhatTheArrayHeld)
{
    CComPtr<IAnnotation4Base> a = editingtest::Own(new ControllerTestChoice("x"));
    CComPtr<IAnnotation4Base> b = editingtest::Own(new ControllerTestChoice("y"));
    const ANNOTATION_ID aId = Register(a, "a");
    Register(b, "b");
    // Without the property, and hidden: still searched.
    Register(ControllerTestBox(ANNOTATION_RASTERIMAGE), "box");

    struct Case {
        const char* wanted;
        std::vector<ANNOTATION_ID> before;
        bool found;
        std::vector<ANNOTATION_ID> after;
    };
    // The result says whether the array holds anything at the end, not whether this search found
    // something. Looking for "z" with 99 already in the array gives true and leaves 99 alone.
    // Matches are appended, so earlier entries stay in front.
    const Case cases[] = {
        { "x", {}, true, { aId } },
        { "z", {}, false, {} },
        { "z", { 99 }, true, { 99 } },
        { "x", { 99 }, true, { 99, aId } },
    };
    for (const Case& c : cases) {
        CAtlArray<ANNOTATION_ID> ids;
        for (ANNOTATION_ID id : c.before)
            ids.Add(id);
        EXPECT_EQ(
            c.found, controller->FindAnnotationsWithProperty(CStringAProp(PROPERTYID(106), c.wanted), ids))
            << c.wanted;
        std::vector<ANNOTATION_ID> after(ids.GetData(), ids.GetData() + ids.GetCount());
        EXPECT_EQ(c.after, after) << c.wanted;
    }
}

TEST_F(PageControllerTest, RemovedIdsIncludeSubObjects)
{
    CComPtr<IAnnotation4Base> first = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    CComPtr<IAnnotation4Base> second = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    CComPtr<IAnnotation4Base> group = editingtest::Group({ first, second });
    const ANNOTATION_ID groupId = Register(group, "group");
    const ANNOTATION_ID firstId = GetAnnotationIDForAnn(first);
    const ANNOTATION_ID secondId = GetAnnotationIDForAnn(second);

    struct Case {
        std::vector<ANNOTATION_ID> before;
        std::vector<ANNOTATION_ID> after;
        std::vector<ANNOTATION_ID> removed;
    };
    // An id counts as still present if it is in the second list or inside a group that is. With
    // the group before and just second after, the group and first are listed. Removing group,
    // first and second down to second gives the group, first, and first again, because repeats are
    // not merged. 4242, which the model does not know, is left out.
    const Case cases[] = {
        { { groupId }, { firstId, secondId }, { groupId } },
        { { groupId }, {}, { groupId, firstId, secondId } },
        { { groupId }, { secondId }, { groupId, firstId } },
        { { firstId, firstId }, {}, { firstId, firstId } },
        { { 4242, firstId }, { groupId }, {} },
        { { firstId, secondId }, { groupId }, {} },
        { { groupId, firstId }, { firstId, firstId, 4242 }, { groupId, secondId } },
        { {}, { groupId, groupId }, {} },
        { { secondId, groupId, firstId }, { secondId }, { groupId, firstId, firstId } },
    };
    const boost::shared_ptr<IScrivPageModel> page = model;
    auto values = [](const CAtlArray<ANNOTATION_ID>& ids) {
        return std::vector<ANNOTATION_ID>(ids.GetData(), ids.GetData() + ids.GetCount());
    };
    for (const Case& c : cases) {
        CAtlArray<ANNOTATION_ID> before, after, removed, added, bothRemoved, bothAdded;
        for (ANNOTATION_ID id : c.before)
            before.Add(id);
        for (ANNOTATION_ID id : c.after)
            after.Add(id);
        ListRemovedIDs(page, before, after, removed);
        EXPECT_EQ(c.removed, values(removed));
        // Both ways in one walk: the same lists, in the same order, as the
        // two single listings.
        ListRemovedIDs(page, after, before, added);
        ListShuffledIDs(page, before, after, bothRemoved, bothAdded);
        EXPECT_EQ(values(removed), values(bothRemoved));
        EXPECT_EQ(values(added), values(bothAdded));
    }

    CAtlArray<ANNOTATION_ID> ids;
    // A null object adds one entry, 0xFFFFFFFF, instead of leaving the array empty. Callers that
    // count ids must allow for it.
    RecursiveAddAllIds(nullptr, ids);
    ASSERT_EQ(1u, ids.GetCount());
    EXPECT_EQ(0xFFFFFFFFu, ids[0]);
    EXPECT_EQ(groupId, GetAnnotationIDForAnn(group));
    // The casts choose between the two overloads, since a bare nullptr would fit both.
    EXPECT_EQ(0xFFFFFFFFu, GetAnnotationIDForAnn(static_cast<IUnknown*>(nullptr)));
    EXPECT_EQ(0xFFFFFFFFu, GetAnnotationIDForAnn(static_cast<IAnnotation4Base*>(nullptr)));

    CAtlArray<tagErasedAnnotationInfo> records;
    first->put_RawPosition(1, 2, 30, 40, true);
    // Lists the members of the group and not the group itself, in their order. The position is
    // compared with what the object reports after being moved, so no assumption is made about how
    // it stores the numbers.
    controller->GetAnnotationInfo(records, CAnnotationManipulator::MakeList(group));
    ASSERT_EQ(2u, records.GetCount());
    EXPECT_EQ(firstId, records[0].id);
    EXPECT_EQ(secondId, records[1].id);
    RectF position;
    first->get_RawPosition(&position);
    EXPECT_EQ(position.X, records[0].position.X);
    EXPECT_EQ(position.Width, records[0].position.Width);
}

TEST_F(PageControllerTest, PartialCollectionCopiesTheFirstMembers)
{
    CComPtr<IAnnotation4Base> a = ControllerTestBox(ANNOTATION_TEXT);
    CComPtr<IAnnotation4Base> b = ControllerTestBox(ANNOTATION_TEXT);
    CComPtr<IAnnotation4Base> c = ControllerTestBox(ANNOTATION_TEXT);
    CComPtr<IAnnotation4List> source = CAnnotationManipulator::MakeList(editingtest::Group({ a, b, c }));
    CComPtr<IAnnotation4List> target = CreateCollectionObject(nullptr);
    // Takes the first two of three members in order. The pointers are compared, so the target
    // holds the same objects as the source and not clones of them.
    EXPECT_TRUE(CreatePartialCollection(target, source, 2));
    ASSERT_EQ(2u, target->GetCount());
    EXPECT_EQ(a.p, target->GetSubAnnotationByIndex(0).p);
    EXPECT_EQ(b.p, target->GetSubAnnotationByIndex(1).p);
}

} // namespace
