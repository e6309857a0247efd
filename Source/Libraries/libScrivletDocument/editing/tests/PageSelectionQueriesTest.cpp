// What a selection answers about what it holds, for selections of real page
// objects: the kinds, locks, grouping, z-order room, text-bearing objects
// and question parts.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CScrivPageController.h"
#include "CScrivPageSelection.h"
#include "CStringProp.h"
#include "CoAnnotationShape.h"
#include "EditingTestModel3D.h"
#include "EditingTestPage.h"
#include "GraphAnnotations.h"
#include "IAnnotation3D.h"
#include "RegisterInkAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "TestEndPoint.h"
#include "TestGraphTable.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Puts boxes, real shapes, tables, groups and 3-D models on a test page, selects them with one pen
// and checks what the selection answers. The fixture's Select places the objects, adds them to one
// set of this pen and hands back the pen's selection. QueriesByName gives the yes-or-no questions
// names, so an empty selection can be asked all of them and the case table just those a case is
// about. The remaining tests build their own selections for indexes, lists and flags. Objects
// joined by a connection must be parted with Disconnect before a case ends.
const POINTER_ID kQueriesPen(1);

// A 3-D model that may play an animation.
class QueriesTestModel : public editingtest::Model3D {
public:
    explicit QueriesTestModel(bool animatable)
        : m_animatable(animatable)
    {
    }
    // Returns the constructor's value, so a case decides whether the selection meets a model that
    // can play or a still one.
    bool IsAnimatable() override { return m_animatable; }

private:
    bool m_animatable;
};

using Objects = std::vector<CComPtr<IAnnotation4Base>>;

// The members are public because the functions in the case table reach them through a reference to
// this class. A test body belongs to a class derived from it, and C++ refuses such a class
// protected members when they are named through a reference to the base.
class PageSelectionQueriesTest : public ::testing::Test,
                                 public editingtest::Tools,
                                 public editingtest::Page<> {
public:
    PageSelectionQueriesTest()
        : Page(L"Asking")
    {
        // The base classes have built the page by the time this body runs. The registrations come
        // before a case asks CreateAnnotationObject for a pen, a table or a shape, because that
        // function makes objects from their type alone.
        RegisterInkAnnotations();
        RegisterGraphAnnotations();
        RegisterTextTableQuestionAnnotations();
        RegisterMediaAnnotations();
        // Every case has a free object at the bottom of its page.
        Place(Box(ANNOTATION_PEN), "floor");
    }

    // Makes an object that reports the given type and carries the given lock flags. The flags are
    // written even when they are 0, so an unlocked box has an explicit value. All boxes share one
    // position, so the cases differ by type, flags and stacking order and never by place.
    static CComPtr<IAnnotation4Base> Box(ANNOTATION_TYPE type, long lockFlags = 0)
    {
        CComPtr<IAnnotation4Base> box = editingtest::Own(new TestBox(type));
        box->put_RawPosition(10, 10, 60, 40, true);
        box->PutProperty(CLongProp(PROPERTYID(5), lockFlags));
        return box;
    }
    // Makes a real shape object, because the polygon queries ask for the shape's kind, which is
    // set on the concrete class and not through a property.
    static CComPtr<IAnnotation4Base> Shape(long kind)
    {
        CComPtr<IAnnotation4Base> shape = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
        auto* own = dynamic_cast<CoAnnotationShape*>(shape.p);
        // A function that returns a value cannot use ASSERT_TRUE, so the failed cast is reported
        // here and the check below keeps the null pointer from being used.
        EXPECT_TRUE(own);
        if (own)
            own->SetShapeName(kind);
        return shape;
    }
    // Writes the flags on the object it is given and returns that same object, so the call can
    // wrap another one inside a case. On a group the flags land on the group itself, while its
    // members keep their own.
    static CComPtr<IAnnotation4Base> Locked(CComPtr<IAnnotation4Base> object, long flags)
    {
        object->PutProperty(CLongProp(PROPERTYID(5), flags));
        return object;
    }

    // Places the objects on top of the page, in order, and selects them as
    // one set of the pen.
    boost::shared_ptr<IScrivPageSelection> Select(const Objects& objects)
    {
        CAtlArray<ANNOTATION_ID> ids;
        // The name carries the position in the list: the third object is "o2". Tests that compare
        // names rely on this numbering.
        for (size_t i = 0; i < objects.size(); ++i)
            ids.Add(Place(objects[i], "o" + std::to_string(i)));
        // The set's id comes from the begin call and has to be passed to both the add and the end
        // call. The pen's selection is fetched after the set is closed, so the queries see a
        // finished selection. With an empty list the same steps run and the selection simply holds
        // nothing.
        const SELECTION_ID set = controller->MarqueeSelectBegin();
        controller->AddSelection(ids, kQueriesPen, set, false);
        controller->MarqueeSelectEnd(set);
        return controller->GetPageSelection(kQueriesPen);
    }
    // Joined end points hold each other: they are parted when a case ends.
    void Disconnect()
    {
        // The array takes what the call reports about the connections and is dropped after each
        // round, since the cases need nothing but the parting itself.
        for (IAnnotation4Base* endPoint : endPoints) {
            CAnnotationArray connectors;
            CAnnotationManipulator::DisconnectAll(endPoint, connectors);
        }
        // The references are released after the parting, and the next case starts with an empty
        // list.
        endPoints.clear();
    }

    // A case that joins objects stores one end here. One end is enough, because parting it from
    // its connections also frees the object on the other side.
    std::vector<CComPtr<IAnnotation4Base>> endPoints;
};

using Query = std::function<bool(IScrivPageSelection&)>;

// Gives each query a name that a case can list and a failure message can print. Queries with
// arguments have the arguments in the name, so the same method can appear several times, as
// IsPolygonShapeSelected does with -1, 0, 1 and 2.
const std::map<std::string, Query>& QueriesByName()
{
    using S = IScrivPageSelection;
    // Built on the first call and shared by later ones. The functions capture nothing, so they
    // stay usable with the selection of whichever page is current.
    static const std::map<std::string, Query> queries = {
        { "HasRasterImageAnnotations", [](S& s) { return s.HasRasterImageAnnotations(); } },
        { "HasLearningObjectAnns", [](S& s) { return s.HasLearningObjectAnns(); } },
        { "HasDownloadAnns", [](S& s) { return s.HasDownloadAnns(); } },
        { "HasConnectionEndPoint", [](S& s) { return s.HasConnectionEndPoint(); } },
        { "HasConnection", [](S& s) { return s.HasConnection(); } },
        { "HasMathToolAnnotation", [](S& s) { return s.HasMathToolAnnotation(); } },
        { "HasFlashOrVideoAnnotations", [](S& s) { return s.HasFlashOrVideoAnnotations(); } },
        { "HasFlashAnnotationsOrPanel", [](S& s) { return s.HasFlashAnnotationsOrPanel(); } },
        { "HasVideoAnnotations", [](S& s) { return s.HasVideoAnnotations(); } },
        { "Has3DAnnotation", [](S& s) { return s.Has3DAnnotation(); } },
        { "HasTableAnnotation", [](S& s) { return s.HasTableAnnotation(); } },
        { "HasGroupedItems", [](S& s) { return s.HasGroupedItems(); } },
        { "HasQuestionPartAnns", [](S& s) { return s.HasQuestionPartAnns(); } },
        { "IsShapeDivisionAllowed", [](S& s) { return s.IsShapeDivisionAllowed(); } },
        { "IsVertexDisplayAllowed", [](S& s) { return s.IsVertexDisplayAllowed(); } },
        { "CanDisguiseSelection", [](S& s) { return s.CanDisguiseSelection(); } },
        { "IsDisguisedSelection", [](S& s) { return s.IsDisguisedSelection(); } },
        { "HasSoundAndObjectLaunchAnns", [](S& s) { return s.HasSoundAndObjectLaunchAnns(); } },
        { "HasLinkAndObjectLaunchAnns", [](S& s) { return s.HasLinkAndObjectLaunchAnns(); } },
        { "HasThemeTextAnnotation", [](S& s) { return s.HasThemeTextAnnotation(); } },
        { "IsOnlyFlashAnns", [](S& s) { return s.IsOnlyFlashAnns(); } },
        { "IsOnlyVideoAnns", [](S& s) { return s.IsOnlyVideoAnns(); } },
        { "IsOnly3DAnns", [](S& s) { return s.IsOnly3DAnns(); } },
        { "IsNo3DAnn", [](S& s) { return s.IsNo3DAnn(); } },
        { "IsOnlyNoPropertyAnns", [](S& s) { return s.IsOnlyNoPropertyAnns(); } },
        { "CanRecognize", [](S& s) { return s.CanRecognize(); } },
        { "IsOnlyAnimatable3DAnn", [](S& s) { return s.IsOnlyAnimatable3DAnn(); } },
        { "IsAnimatedGif(0)", [](S& s) { return s.IsAnimatedGif(0); } },
        { "IsPolygonShapeSelected(-1)", [](S& s) { return s.IsPolygonShapeSelected(-1); } },
        { "IsPolygonShapeSelected(0)", [](S& s) { return s.IsPolygonShapeSelected(0); } },
        { "IsPolygonShapeSelected(1)", [](S& s) { return s.IsPolygonShapeSelected(1); } },
        { "IsPolygonShapeSelected(2)", [](S& s) { return s.IsPolygonShapeSelected(2); } },
        { "IsLockedSelection(2)", [](S& s) { return s.IsLockedSelection(2, false); } },
        { "IsLockedSelection(2,exact)", [](S& s) { return s.IsLockedSelection(2, true); } },
        { "IsLockedSelection(30,exact)", [](S& s) { return s.IsLockedSelection(30, true); } },
        { "IsClonerSelection", [](S& s) { return s.IsClonerSelection(); } },
        { "CanMoveForward", [](S& s) { return s.CanMoveForward(); } },
        { "CanMoveBackward", [](S& s) { return s.CanMoveBackward(); } },
        { "CanMoveToFront", [](S& s) { return s.CanMoveToFront(); } },
        { "CanMoveToBack", [](S& s) { return s.CanMoveToBack(); } },
        { "CanUngroup", [](S& s) { return s.CanUngroup(); } },
        { "CanGroup", [](S& s) { return s.CanGroup(); } },
        { "HasTextAnnotations", [](S& s) { return s.HasTextAnnotations(); } },
        { "HasUnsupportedQuestionPartAnns", [](S& s) { return s.HasUnsupportedQuestionPartAnns(); } },
        { "CanDeleteQuestionParts", [](S& s) { return s.CanDeleteQuestionParts(); } },
        { "CanDuplicateQuestionParts", [](S& s) { return s.CanDuplicateQuestionParts(); } },
        { "IsSafeToCopy", [](S& s) { return s.IsSafeToCopy(); } },
    };
    return queries;
}

// Walks through the whole table of queries, so a query added there is also asked of an empty
// selection. If it should answer true for no objects, its name has to be added to the list below,
// otherwise false is expected.
TEST_F(PageSelectionQueriesTest, AnEmptySelectionAnswersEveryQuery)
{
    // The all-queries hold for no object, the any-queries find none.
    const std::set<std::string> trueOnes
        = { "IsOnlyFlashAnns", "IsOnlyVideoAnns", "IsOnly3DAnns", "IsNo3DAnn", "IsOnlyNoPropertyAnns",
              "CanRecognize", "CanDeleteQuestionParts", "CanDuplicateQuestionParts", "IsSafeToCopy" };
    const boost::shared_ptr<IScrivPageSelection> selection = Select({});
    // A set's count for a name is 1 or 0, so the comparison yields the expected answer:
    // "CanRecognize" is listed and gives true, "CanGroup" is not and gives false.
    for (const auto& query : QueriesByName())
        EXPECT_EQ(trueOnes.count(query.first) == 1, query.second(*selection)) << query.first;

    CAtlArray<ANNOTATION_ID> texts;
    // The array starts with an id that is not selected. It has to be gone afterwards, which shows
    // that the call empties the array before filling it.
    texts.Add(7);
    selection->GetSelectedTextAnnotations(texts);
    EXPECT_TRUE(texts.IsEmpty());
    // This array starts empty on purpose: GetSelectedAnnotationTypes adds to what it is given, so
    // an earlier entry would survive.
    CAtlArray<ANNOTATION_TYPE> types;
    selection->GetSelectedAnnotationTypes(types);
    EXPECT_TRUE(types.IsEmpty());
    EXPECT_FALSE(selection->GetFirstSelectedTextAnnotations());
}

// One selection and the answers expected of it. The objects come from a function and not from a
// stored list, because they have to be made after the case's page exists, and some cases use the
// fixture's document or place further objects.
struct SelectionQueryCase {
    const char* name;
    std::function<Objects(PageSelectionQueriesTest&)> objects;
    // Keys are names from QueriesByName. A name that is not in that table makes the lookup throw,
    // so a misspelt key fails the test and is not passed over.
    std::map<std::string, bool> answers;
};

TEST_F(PageSelectionQueriesTest, SelectionsAnswerByWhatTheyHold)
{
    using T = PageSelectionQueriesTest;
    // A case lists the answers it is about and leaves the others unchecked. Neighbouring cases
    // often differ in one detail, such as lock flag 16 against 8 on a group, so that the changed
    // answer can be traced to that detail. For the fully locked box, 30 includes the bit 2 but
    // does not equal it, so the loose question with 2 holds and the exact one fails.
    const std::vector<SelectionQueryCase> cases = {
        { "a Flash panel is no Flash object", [](T&) { return Objects { T::Box(ANNOTATION_FLASHPANEL) }; },
            { { "HasFlashAnnotationsOrPanel", false }, { "IsOnlyFlashAnns", false },
                { "HasFlashOrVideoAnnotations", false }, { "IsOnlyNoPropertyAnns", false } } },
        { "Flash and video",
            [](T&) {
                return Objects { T::Box(ANNOTATION_FLASH), T::Box(ANNOTATION_VIDEO) };
            },
            { { "HasFlashAnnotationsOrPanel", true }, { "HasVideoAnnotations", true },
                { "HasFlashOrVideoAnnotations", true }, { "IsOnlyFlashAnns", false },
                { "IsOnlyVideoAnns", false }, { "IsOnlyNoPropertyAnns", true }, { "CanRecognize", false } } },
        { "a group locked against grouping",
            [](T&) { return Objects { T::Locked(editingtest::Group({ T::Box(ANNOTATION_PEN) }), 16) }; },
            { { "HasGroupedItems", false }, { "CanUngroup", false } } },
        { "a group locked otherwise",
            [](T&) { return Objects { T::Locked(editingtest::Group({ T::Box(ANNOTATION_PEN) }), 8) }; },
            { { "HasGroupedItems", true }, { "CanUngroup", true } } },
        { "fully locked", [](T&) { return Objects { T::Box(ANNOTATION_PEN, 30) }; },
            { { "IsLockedSelection(2)", true }, { "IsLockedSelection(2,exact)", false },
                { "IsLockedSelection(30,exact)", true }, { "CanRecognize", false } } },
        { "unlocked pen strokes",
            [](T&) { return Objects { CreateAnnotationObject(ANNOTATION_PEN, nullptr) }; },
            { { "IsLockedSelection(2)", false }, { "CanRecognize", true }, { "IsNo3DAnn", true } } },
        { "a table without text",
            [](T&) { return Objects { CreateAnnotationObject(ANNOTATION_TABLE, nullptr) }; },
            { { "HasTextAnnotations", false }, { "HasTableAnnotation", true } } },
        { "a graph table",
            [](T& t) {
                // The graph table needs the document's temporary file manager, so this case uses
                // the fixture it is given. Unlike the plain table of the previous case, it counts
                // as an object with text although nothing was typed into it.
                return Objects { editingtest::Own(
                    new mosaiq::test::TestGraphTable(t.document->GetTempFileManager().get(), 2, 2)) };
            },
            { { "HasTextAnnotations", true }, { "HasTableAnnotation", true } } },
        { "two groupable objects",
            [](T&) {
                return Objects { T::Box(ANNOTATION_PEN), T::Box(ANNOTATION_PEN) };
            },
            { { "CanGroup", true } } },
        { "one of two locked against grouping",
            [](T&) {
                // One locked member is enough to refuse grouping: the second box is the same as
                // those of the previous case, which can be grouped.
                return Objects { T::Box(ANNOTATION_PEN, 16), T::Box(ANNOTATION_PEN) };
            },
            { { "CanGroup", false } } },
        { "an equation connected to a graph left out",
            [](T& t) {
                // Graph and connection are put on the page here, but only the equation and a pen
                // box are returned and selected. The pair would be groupable but for the partner
                // outside the selection. The equation counts as a connection end point, while the
                // connection object is not selected and so HasConnection is false.
                CComPtr<IAnnotation4Base> graph = editingtest::Own(new TestEndPoint(ANNOTATION_2DGRAPH));
                CComPtr<IAnnotation4Base> equation = editingtest::Own(new TestEndPoint(ANNOTATION_EQUATION));
                t.Place(graph, "graph");
                CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(equation, graph);
                EXPECT_TRUE(connection);
                t.Place(connection, "connection");
                // The equation and the graph stay joined after the queries, so the loop's call to
                // Disconnect needs this end.
                t.endPoints.push_back(equation);
                return Objects { equation, T::Box(ANNOTATION_PEN) };
            },
            { { "CanGroup", false }, { "HasConnectionEndPoint", true }, { "HasConnection", false },
                { "HasMathToolAnnotation", false } } },
        { "polygon kinds 1 and 9",
            [](T&) {
                // The argument -1 asks for a polygon of whatever kind. It is kind 9 that makes it
                // true, because the next case selects kind 1 alone and gets false. A specific
                // number asks for just that kind, so 1 is found here while 0 and 2 are not.
                return Objects { T::Shape(1), T::Shape(9) };
            },
            { { "IsPolygonShapeSelected(-1)", true }, { "IsPolygonShapeSelected(0)", false },
                { "IsPolygonShapeSelected(1)", true }, { "IsPolygonShapeSelected(2)", false } } },
        { "no polygon", [](T&) { return Objects { T::Shape(1) }; },
            { { "IsPolygonShapeSelected(-1)", false } } },
        { "two animatable 3-D objects",
            [](T&) {
                // Both models can play, yet IsOnlyAnimatable3DAnn is false. The query wants a
                // single object, as the next case shows with one model.
                return Objects { editingtest::Own(new QueriesTestModel(true)),
                    editingtest::Own(new QueriesTestModel(true)) };
            },
            { { "IsOnlyAnimatable3DAnn", false }, { "Has3DAnnotation", true }, { "IsOnly3DAnns", true },
                { "IsNo3DAnn", false } } },
        { "one animatable 3-D object",
            [](T&) { return Objects { editingtest::Own(new QueriesTestModel(true)) }; },
            { { "IsOnlyAnimatable3DAnn", true } } },
        { "a still 3-D object", [](T&) { return Objects { editingtest::Own(new QueriesTestModel(false)) }; },
            { { "IsOnlyAnimatable3DAnn", false } } },
        { "objects at the top have no room upwards",
            [](T&) {
                // The page holds the floor at the bottom and these two above it. Nothing
                // unselected lies over them, so they cannot rise, but the floor leaves them room
                // to sink.
                return Objects { T::Box(ANNOTATION_PEN), T::Box(ANNOTATION_PEN) };
            },
            { { "CanMoveForward", false }, { "CanMoveToFront", false }, { "CanMoveBackward", true },
                { "CanMoveToBack", true } } },
        { "links launched by the whole object",
            [](T&) {
                CComPtr<IAnnotation4Base> linked = T::Box(ANNOTATION_PEN);
                linked->PutProperty(CStringProp(PROPERTYID(9), CAtlString(L"https://orvan.example/")));
                // The value 1 in this property makes the whole object launch the link. The next
                // case has the same link with 0, and there HasLinkAndObjectLaunchAnns turns false.
                linked->PutProperty(CLongProp(PROPERTYID(11), 1));
                return Objects { linked };
            },
            { { "HasLinkAndObjectLaunchAnns", true }, { "HasSoundAndObjectLaunchAnns", false } } },
        { "a link launched by its corner only",
            [](T&) {
                CComPtr<IAnnotation4Base> linked = T::Box(ANNOTATION_PEN);
                linked->PutProperty(CStringProp(PROPERTYID(9), CAtlString(L"https://orvan.example/")));
                linked->PutProperty(CLongProp(PROPERTYID(11), 0));
                return Objects { linked };
            },
            { { "HasLinkAndObjectLaunchAnns", false } } },
        { "question parts", [](T&) { return Objects { T::Box(ANNOTATION_SHORTANSWER) }; },
            { { "HasQuestionPartAnns", true }, { "CanDuplicateQuestionParts", false },
                { "CanDeleteQuestionParts", true }, { "CanRecognize", false } } },
        { "a choice may be duplicated", [](T&) { return Objects { T::Box(ANNOTATION_MULTIPLECHOICE) }; },
            { { "HasQuestionPartAnns", true }, { "CanDuplicateQuestionParts", true } } },
    };
    for (const SelectionQueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        NewPage();
        // NewPage leaves the floor of the constructor behind, and without a floor the z-order case
        // would have no room downwards.
        Place(Box(ANNOTATION_PEN), "floor");
        // The case's function runs here, after the new page is in place, so objects that it places
        // itself go below the ones Select adds.
        const boost::shared_ptr<IScrivPageSelection> selection = Select(c.objects(*this));
        for (const auto& answer : c.answers)
            EXPECT_EQ(answer.second, QueriesByName().at(answer.first)(*selection)) << answer.first;
        Disconnect();
    }
}

// Checks the two index methods behind the move queries. The indexes count within the selection and
// not on the page: "low" is third from the top of the page but first in the selection.
TEST_F(PageSelectionQueriesTest, RoomToMoveIsCountedInForegroundOrder)
{
    CComPtr<IAnnotation4Base> low = Box(ANNOTATION_PEN);
    CComPtr<IAnnotation4Base> high = Box(ANNOTATION_PEN);
    Place(low, "low");
    Place(Box(ANNOTATION_PEN), "between");
    Place(high, "high");
    const ANNOTATION_ID lowId = GetAnnotationIDForAnn(low);
    controller->AddSelection(lowId, kQueriesPen, SELECTION_ID(), false);
    // The first object was added with a default set id, so the set it ended up in has to be looked
    // up. Passing that id on puts the later objects into the same set.
    const SELECTION_ID set = controller->FindSelectionSetID(lowId);
    controller->AddSelection(GetAnnotationIDForAnn(high), kQueriesPen, set, false);
    const boost::shared_ptr<IScrivPageSelection> selection = controller->GetPageSelection(kQueriesPen);
    // The index methods are called on the concrete class. The pointer owns nothing and stays valid
    // as long as the shared pointer above it lives.
    auto* own = dynamic_cast<CScrivPageSelection*>(selection.get());
    ASSERT_TRUE(own);
    // floor low between high: "low" is the first that can move up, and
    // also the first that can move down.
    EXPECT_EQ(0, own->IndexOfFirstSelectionNotTopMost());
    EXPECT_EQ(0, own->IndexOfFirstSelectionNotBottomMost());
    EXPECT_TRUE(selection->CanMoveForward());
    EXPECT_TRUE(selection->CanMoveBackward());
    // With the floor the bottom two places are held: "high" is the first
    // that can sink, "low" still the first that can rise.
    controller->AddSelection(
        GetAnnotationIDForAnn(model->GetForegroundAnnotationByIndex(0)), kQueriesPen, set, false);
    // The floor was added last but takes index 0, so the selection is ordered by the foreground:
    // floor 0, "low" 1, "high" 2. The same object gives the new answers, because it is live and
    // not a copy taken when it was fetched.
    EXPECT_EQ(1, own->IndexOfFirstSelectionNotTopMost());
    EXPECT_EQ(2, own->IndexOfFirstSelectionNotBottomMost());
}

// The selection mixes objects with and without text. "o0" is a pen box and "o5" a group of ink,
// and both are left out. The group "o4" is listed as a whole because it has a text inside.
TEST_F(PageSelectionQueriesTest, TextBearingObjectsAreListedInOrder)
{
    CComPtr<IAnnotation4Base> table = CreateAnnotationObject(ANNOTATION_TABLE, nullptr);
    CComPtr<IAnnotation4Base> choice = Box(ANNOTATION_MULTIPLECHOICE);
    CComPtr<IAnnotation4Base> text = Box(ANNOTATION_TEXT);
    CComPtr<IAnnotation4Base> group = editingtest::Group({ Box(ANNOTATION_TEXT) });
    CComPtr<IAnnotation4Base> inkGroup = editingtest::Group({ Box(ANNOTATION_PEN) });
    const boost::shared_ptr<IScrivPageSelection> selection
        = Select({ Box(ANNOTATION_PEN), table, choice, text, group, inkGroup });

    CAtlArray<ANNOTATION_ID> ids;
    // An id that belongs to no selected object, which the call has to clear away.
    ids.Add(99);
    selection->GetSelectedTextAnnotations(ids);
    EXPECT_EQ("o1 o2 o3 o4", Names(ids));
    // This query is narrower than the list above: it passes over the table and the choice, which
    // come earlier, and returns the text object itself.
    EXPECT_EQ(text.p, selection->GetFirstSelectedTextAnnotations().p);
    EXPECT_TRUE(selection->HasTextAnnotations());

    // Types are appended to what the array held.
    CAtlArray<ANNOTATION_TYPE> types;
    types.Add(ANNOTATION_TYPE(42));
    selection->GetSelectedAnnotationTypes(types);
    std::vector<int> codes(types.GetData(), types.GetData() + types.GetCount());
    // After the 42 come the types in selection order: pen 2, table 15, choice 21, text 1 and twice
    // 5 for the groups. A group adds its own type once and nothing for its members.
    EXPECT_EQ(std::vector<int>({ 42, 2, 15, 21, 1, 5, 5 }), codes);
}

// Three things have to meet: the page is a theme design page, the object is a text, and its
// property 90 is set. The first case has all three, and each of the others drops one.
TEST_F(PageSelectionQueriesTest, ThemeTextCountsOnlyOnAThemeDesignPage)
{
    const struct {
        bool designPage;
        ANNOTATION_TYPE type;
        bool themeText;
        bool answer;
    } cases[] = {
        { true, ANNOTATION_TEXT, true, true },
        { false, ANNOTATION_TEXT, true, false },
        { true, ANNOTATION_TEXT, false, false },
        { true, ANNOTATION_PEN, true, false },
    };
    for (const auto& c : cases) {
        NewPage();
        model->SetThemeDesignPageFlag(c.designPage);
        CComPtr<IAnnotation4Base> object = Box(c.type);
        object->PutProperty(CBoolProp(PROPERTYID(90), c.themeText));
        // The pen box in the selection never qualifies, so a true answer shows that one matching
        // object among others is enough.
        EXPECT_EQ(c.answer, Select({ Box(ANNOTATION_PEN), object })->HasThemeTextAnnotation())
            << c.designPage << " " << int(c.type) << " " << c.themeText;
    }
}

// The picture has the raster type but no animated file behind it, so index 0 answers false. Index
// 1 lies past the single object and also answers false, so a caller need not check the count
// first.
TEST_F(PageSelectionQueriesTest, AnimatedPicturesAreAskedByVisibleIndex)
{
    CComPtr<IAnnotation4Base> still = Box(ANNOTATION_RASTERIMAGE);
    const boost::shared_ptr<IScrivPageSelection> selection = Select({ still });
    EXPECT_FALSE(selection->IsAnimatedGif(0));
    // No object at that index.
    EXPECT_FALSE(selection->IsAnimatedGif(1));
    EXPECT_TRUE(selection->HasRasterImageAnnotations());
}

// The answer is true when the selected objects agree on true. With true and false there is no
// common value, and the answer is false just as for two plain objects.
TEST_F(PageSelectionQueriesTest, ClonersAreAskedThroughTheCommonValue)
{
    const boost::shared_ptr<IScrivPageSelection> selection
        = Select({ Box(ANNOTATION_PEN), Box(ANNOTATION_PEN) });
    // The page clears the flag of what it shows, so it is set afterwards.
    const struct {
        bool first;
        bool second;
        bool answer;
    } cases[] = { { true, true, true }, { true, false, false }, { false, false, false } };
    for (const auto& c : cases) {
        // GetAt hands out the selected object itself, so the property written here is what the
        // next query reads. Both flags are written in every round and nothing carries over from
        // the round before.
        selection->GetAt(0)->PutProperty(CBoolProp(PROPERTYID(6), c.first));
        selection->GetAt(1)->PutProperty(CBoolProp(PROPERTYID(6), c.second));
        EXPECT_EQ(c.answer, selection->IsClonerSelection()) << c.first << c.second;
    }
}

} // namespace
