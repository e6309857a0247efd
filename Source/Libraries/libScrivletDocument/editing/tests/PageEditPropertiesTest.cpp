// The page controller's changes to existing objects: properties (in place,
// on groups and through clones), position, rotation, mirroring, snapping,
// page height, connection candidates, replacement of objects and images,
// and the question record.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CBrushConfigureProp.h"
#include "CColorProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "COrvanDirectoryPath.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivPageController.h"
#include "CScrivletNotifier.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "EditingTestModel3D.h"
#include "EditingTestPage.h"
#include "GermanProcessLocale.h"
#include "GraphAnnotations.h"
#include "IAnnotation3D.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IAnnotation4Table.h"
#include "IAnnotationConnection.h"
#include "IScrivPageSelection.h"
#include "IUndoRedoManager.h"
#include "RecordingGraphFactory.h"
#include "RegisterInkAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "TestEndPoint.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>
#include <limits>
#include <locale>
#include <map>
#include <string>
#include <vector>

namespace {

// The tests change objects through a page controller and check two things: the state the objects
// and the page model end up in, and the notifications sent on the way. The fixture turns each
// notifier event it listens to into one line of text, so a test can compare a list of lines and
// thereby the order of the events as well. Objects are normally put on the page with Place, which
// forgets the events and the dirty flag of the set-up, so a comparison starts at the call under
// test. Tests about redraws compare the full event list, the others use Changes(), whose expected
// lines leave the "area" and "content" redraws out. Small subclasses of the controller and of the
// test objects record calls or refuse them where a real object would be too indirect.
const ANNOTATION_ID kEditNoId = 0xFFFFFFFFu;

// Attach takes the pointer over without another AddRef, so the reference the new object starts
// with is the one the CComPtr later releases. The default bounds are X, Y, width and height, so
// the box reaches from (10, 20) to (50, 40), which is how the moved lines of the tests show it.
CComPtr<IAnnotation4Base> EditTestBox(ANNOTATION_TYPE type, RectF bounds = RectF(10, 20, 40, 20))
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(type));
    box->put_RawPosition(bounds);
    return box;
}

std::string EditTestRect(const tagRECT& r)
{
    return editingtest::RectText(r);
}

// Writes a RectF as its four edges, cut toward zero, so that it reads like a tagRECT. RectF(10,
// 20, 40, 20) gives the edges 10, 20, 50, 40, and a left edge of -10.5 becomes -10. The right edge
// is cut after the addition: 10.7 + 5 is 15.7 and becomes 15.
std::string EditTestRect(const RectF& r)
{
    return editingtest::RectText(tagRECT { int(r.X), int(r.Y), int(r.X + r.Width), int(r.Y + r.Height) });
}

// Reads a number property without looking at the HRESULT. The record starts with -7, so -7 comes
// back when the object leaves the record as it was, and tests should not use -7 as a real value.
long EditTestLong(IAnnotation4Base* object, int code)
{
    CLongProp value(PROPERTYID(code), -7);
    object->GetProperty(&value);
    return value.m_Value;
}

// Reads a flag without looking at the HRESULT. False also comes back when the object does not fill
// the record, so a false reading says something only where the flag is known to have been set
// before.
bool EditTestBool(IAnnotation4Base* object, int code)
{
    CBoolProp value(PROPERTYID(code), false);
    object->GetProperty(&value);
    return value.m_Value;
}

class PageEditPropertiesTest : public ::testing::Test, public editingtest::Page<> {
protected:
    // The handlers capture this and append to the fixture's events in the order the notifier calls
    // them. A test that compares events therefore checks the sequence of notifications too, and a
    // handler added here adds lines to the lists that such tests expect.
    PageEditPropertiesTest()
        : Page(L"Editing")
    {
        // The four registrations come before any test body runs, because the tests go on to create
        // ink, graph, picture, text, table and question objects and to clone some of them.
        RegisterInkAnnotations();
        RegisterGraphAnnotations();
        RegisterMediaAnnotations();
        RegisterTextTableQuestionAnnotations();
        CScrivletNotifier* notifier = document->GetNotifier();
        notifier->PageAreaChanged +=
            [this](PAGE_ID, tagRECT area) { events.push_back(editingtest::AreaText(area)); };
        // The region is passed as a pointer that may be null, so it is tested before it is read.
        // The line then says "content null", which the in-place property change expects as its
        // last event.
        notifier->PageRegionInvalidated += [this](PAGE_ID, CRect* area) {
            events.push_back(area ? "content " + editingtest::RectText(*area) : "content null");
        };
        // The line holds the object, the property code and the pointer: "property box 4 3" is
        // property 4 of box, changed by pointer 3. The values are left out, so tests read them
        // from the object itself.
        notifier->PropertyChanged += [this](PAGE_ID, ANNOTATION_ID id, const CAnnProp* before,
                                         const CAnnProp* after, const POINTER_ID& pointer) {
            events.push_back("property " + Name(id) + " " + std::to_string(int(after->m_ID)) + " "
                + std::to_string(int(pointer.GetValue())));
            // Both records have to be about the same property. The check stands in the handler, so
            // it holds for each property change in these tests, including those whose lines a test
            // does not compare.
            EXPECT_EQ(before->m_ID, after->m_ID);
        };
        // Both bounds are written as edges rather than as sizes, and the pointer ends the line.
        notifier->AnnotationMoved +=
            [this](PAGE_ID, ANNOTATION_ID id, RectF before, RectF after, const POINTER_ID& pointer) {
                events.push_back("moved " + Name(id) + " " + EditTestRect(before) + " to "
                    + EditTestRect(after) + " " + std::to_string(int(pointer.GetValue())));
            };
        // Only the presence of a centre is recorded, as the word "centre" at the end of the line.
        // Where the centre lay has to be checked through the bounds of the object.
        notifier->AnnotationRotated += [this](PAGE_ID, ANNOTATION_ID id, float before, float after,
                                           const POINTER_ID& pointer, PointF* centre) {
            events.push_back("rotated " + Name(id) + " " + editingtest::Number(before) + " "
                + editingtest::Number(after) + " " + std::to_string(int(pointer.GetValue()))
                + (centre ? " centre" : ""));
        };
        notifier->Annotation3DRotate += [this](PAGE_ID, ANNOTATION_ID id, const CAtlStringA& before,
                                            const CAtlStringA& after, const POINTER_ID&) {
            events.push_back("turned " + Name(id) + " " + before.GetString() + " " + after.GetString());
        };
        // Of the two points only the second, the new one, is written. The line carries no pointer,
        // so a test that cares for whom the move was made has to ask the undo manager.
        notifier->AnnotationRotationPointMoved += [this](PAGE_ID, ANNOTATION_ID id, PointF, PointF after) {
            events.push_back("pivot " + Name(id) + " " + editingtest::Number(after.X) + " "
                + editingtest::Number(after.Y));
        };
        // An id that stands for no object is written as -1, since 0xFFFFFFFF becomes -1 as an int.
        // "snapped group -1" therefore means that the target has no id on the page.
        notifier->AnnotationSnapped +=
            [this](PAGE_ID, ANNOTATION_ID id, ANNOTATION_ID target, ANNOTATION_ID) {
                events.push_back("snapped " + Name(id) + " " + Name(target));
            };
        // The order is old object, new object, parent, pointer. At the top level there is no
        // parent and the line shows -1, as in "replaced first top -1 3"; inside a group the
        // group's name stands there.
        notifier->AnnotationReplaced += [this](PAGE_ID, ANNOTATION_ID before, ANNOTATION_ID after,
                                            ANNOTATION_ID parent, const POINTER_ID& pointer) {
            events.push_back("replaced " + Name(before) + " " + Name(after) + " " + Name(parent) + " "
                + std::to_string(int(pointer.GetValue())));
        };
        // The line ends with the index and the record flag. The flag tells a plain addition from
        // one made as part of a substitution, which is expected to pass 0. The pointer and the
        // last flag are not written.
        notifier->AnnotationAdded += [this](PAGE_ID, ANNOTATION_ID id, unsigned index, bool record,
                                         const POINTER_ID&, bool) {
            events.push_back("added " + Name(id) + " " + std::to_string(int(index)) + (record ? " 1" : " 0"));
        };
        notifier->AnnotationDeleted +=
            [this](PAGE_ID, ANNOTATION_ID id, unsigned index, bool record, const POINTER_ID&, bool) {
                events.push_back(
                    "deleted " + Name(id) + " " + std::to_string(int(index)) + (record ? " 1" : " 0"));
            };
    }

    // Hides the base class's Place, which is why the call below names Page explicitly: an
    // unqualified call would recurse. Events and the dirty flag are cleared after the placing, so
    // a Place in the middle of a test also discards what was recorded until then.
    ANNOTATION_ID Place(IAnnotation4Base* object, const char* name)
    {
        const ANNOTATION_ID id = Page::Place(object, name);
        events.clear();
        controller->ClearDirty();
        return id;
    }
    // The zoom of the page's redraws.
    float Zoom() const { return controller->GetAllUsersPageSelection()->GetCurrentZoom(); }
};

using EditLines = std::vector<std::string>;

// Sends attribute texts full of markup characters through the controller and reads them back from
// the question into a second record. Whatever is escaped on the way in has to be undone exactly
// once on the way out.
TEST_F(PageEditPropertiesTest, QuestionRecordTakesEveryAttributeEscaped)
{
    CComPtr<IAnnotation4Base> question = CQuestionUtilities::CreateQuestionAnnotation(
        L"1.", 60, L"Which?", 600, "choice", "upper-alpha", "1", "1", "", "", L"", nullptr, nullptr);
    ASSERT_TRUE(question);
    const ANNOTATION_ID id = Place(question, "q");

    // Apostrophe, quotes, ampersand and angle brackets each have a meaning in markup. The last
    // part already looks like a character reference: it has to return as the six characters typed
    // here and not as the letter A, which is what a missing or a doubled unescaping step would
    // show.
    const char* odd = "it's \"R&D\" <caf\xc3\xa9> &#x41;";
    auto attributes = boost::make_shared<CQuestionAttributes>();
    attributes->m_strCorrect = CAtlString(QString::fromUtf8(odd));
    attributes->m_strLabelStyle = "lower-roman";
    attributes->m_strFormat = "multiple";
    // The bytes are UTF-8. The last character takes four bytes and is a surrogate pair in a
    // QString, so it fails where text is handled one 16-bit unit at a time.
    attributes->m_strExplanation
        = CAtlString(QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac & \"x\" \xf0\x9f\x98\x80"));
    attributes->m_strTags = CAtlString(QString::fromUtf8("a'b<c>"));
    attributes->m_strPoints = "2.5";
    attributes->m_strMathGradingOption = CAtlString(QString::fromUtf8("\xc3\xa9quivalent"));
    EXPECT_EQ(S_OK, controller->SetQuestionAttributes(id, attributes));

    // A fresh record is filled from the question, so the comparisons below see what the object
    // stores and not the record that was handed in.
    auto read = boost::make_shared<CQuestionAttributes>();
    CQuestionUtilities::GetQuestionAttributes(question, read);
    EXPECT_EQ(attributes->m_strCorrect, read->m_strCorrect);
    EXPECT_STREQ("lower-roman", read->m_strLabelStyle.GetString());
    EXPECT_STREQ("multiple", read->m_strFormat.GetString());
    EXPECT_EQ(attributes->m_strExplanation, read->m_strExplanation);
    EXPECT_EQ(attributes->m_strTags, read->m_strTags);
    EXPECT_STREQ("2.5", read->m_strPoints.GetString());
    EXPECT_EQ(attributes->m_strMathGradingOption, read->m_strMathGradingOption);
    // Written for the all-users pointer, on the question itself.
    EXPECT_EQ(EditLines({ "property q 76 -1" }), Changes());
    EXPECT_TRUE(controller->IsDirty());
}

// The first two calls differ in what is wrong: an id that no object has, and a null record for an
// object that exists. Both give E_INVALIDARG. The third call is well formed but meets an object
// without a question record, so only a negative result is asked for and not a particular code.
TEST_F(PageEditPropertiesTest, QuestionRecordOfMissingObjectsOrWithoutAttributesChangesNothing)
{
    CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN);
    const ANNOTATION_ID id = Place(box, "box");
    auto attributes = boost::make_shared<CQuestionAttributes>();
    attributes->m_strFormat = "choice";
    EXPECT_EQ(E_INVALIDARG, controller->SetQuestionAttributes(id + 100, attributes));
    EXPECT_EQ(E_INVALIDARG, controller->SetQuestionAttributes(id, nullptr));
    // An object without a question record keeps having none.
    EXPECT_GT(0, controller->SetQuestionAttributes(id, attributes));
    EXPECT_TRUE(events.empty());
}

// Makes a real text object, as opposed to a box that merely carries the text type. The difference
// matters, since only a real text can be cloned. The callers pass the working set of the document
// whose page the text is meant for.
CComPtr<IAnnotation4Base> EditTestText(ITempFileManager* workingSet, const wchar_t* words)
{
    CAtlString text(words);
    CFontInfo font(CAtlString(L"Arial"), 1, 20, false, false, false, 0);
    CComPtr<IAnnotation4Base> object
        = CTextHelper::CreateTextAnnotation(text, &font, workingSet, 400, 0, false);
    // A failed creation skips the positioning and returns a null pointer, which a test can catch
    // with ASSERT_TRUE. The four numbers are edges and not a size: left 100, top 100, right 300,
    // bottom 140.
    if (object)
        object->put_RawPosition(100, 100, 300, 140, true);
    return object;
}

// The font differs from the one EditTestText uses in its third and fourth arguments (40 for 20,
// true for false). Giving it to such a text is thus a real change and not a repeated value.
CFontInfoProp EditTestFont()
{
    return CFontInfoProp(CFontInfo(CAtlString(L"Arial"), 1, 40, true, false, false, 0));
}

// Property 4 on a box needs no clone, so the controller changes the object itself. The test fixes
// the complete event list of such a change, redraws included.
TEST_F(PageEditPropertiesTest, InPlaceChangeFiresItsEventsInOrder)
{
    CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN);
    const ANNOTATION_ID id = Place(box, "box");
    // The redraw rectangle is taken before the change. The expected list uses it both before and
    // after the property line, which is right because this property does not alter the extent of
    // the box.
    const std::string rect = EditTestRect(box->get_RedrawRect(false, 1.0f));
    // The 5 is there to be overwritten. The controller has to set the out parameter to the
    // no-object id when no clone was made; without the starting value an untouched variable could
    // not be told from a reset one.
    ANNOTATION_ID newId = 5;
    EXPECT_EQ(
        S_OK, controller->PutAnnotationProperty(id, CLongProp(PROPERTYID(4), 128), &newId, POINTER_ID(3)));
    EXPECT_EQ(kEditNoId, newId);
    EXPECT_EQ(128, EditTestLong(box, 4));
    // The redraws come in a fixed frame around the change: the 800 by 6000 area, the object's own
    // area, and the large area again; then the property line with code 4 and pointer 3; then the
    // object's area once more and a content event without a rectangle.
    EXPECT_EQ(EditLines({ "area 0 0 800 6000", "area " + rect, "area 0 0 800 6000", "property box 4 3",
                  "area " + rect, "content null" }),
        events);
    EXPECT_TRUE(controller->IsDirty());

    // The same value again: nothing to tell, yet the page counts as changed.
    events.clear();
    controller->ClearDirty();
    // A null pointer for the new id is accepted, so callers that do not care about clones can
    // leave it out.
    EXPECT_EQ(
        S_OK, controller->PutAnnotationProperty(id, CLongProp(PROPERTYID(4), 128), nullptr, POINTER_ID(3)));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(controller->IsDirty());
}

// Gathers the calls with ids that no object has and with null arguments. Each has its own expected
// result, but they share one rule, checked once at the end: no event is fired and the one real
// object on the page stays where it is.
TEST_F(PageEditPropertiesTest, UnknownIdsAndNullRecords)
{
    CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN);
    const ANNOTATION_ID id = Place(box, "box");
    ANNOTATION_ID newId = 5;
    // A list may contain null records. With an unknown id the call fails because of the id, while
    // with a known id the null entry is skipped and the call succeeds without doing anything.
    CAtlArray<CAnnProp*> none;
    none.Add(nullptr);
    EXPECT_EQ(E_INVALIDARG, controller->PutAnnotationProperties(id + 50, none, &newId, POINTER_ID(0)));
    EXPECT_EQ(kEditNoId, newId);
    EXPECT_EQ(S_OK, controller->PutAnnotationProperties(id, none, &newId, POINTER_ID(0)));
    EXPECT_EQ(kEditNoId, newId);
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(id + 50);
    // Mirroring takes a list and skips ids it cannot find, so it returns S_OK here. The calls for
    // a single object below return E_INVALIDARG for the same id.
    EXPECT_EQ(S_OK, controller->MirrorAnnotations(ids, PROPERTYID(50), POINTER_ID(0)));
    CComPtr<IAnnotation4Base> missing;
    EXPECT_EQ(E_INVALIDARG, controller->PutPosition(id + 50, RectF(0, 0, 1, 1), POINTER_ID(0)));
    EXPECT_EQ(E_INVALIDARG, controller->PutRotation(id + 50, 10, POINTER_ID(0), nullptr));
    EXPECT_EQ(E_INVALIDARG, controller->DeltaRotation(id + 50, 10, POINTER_ID(0)));
    EXPECT_EQ(E_INVALIDARG, controller->OffsetAnnotation(id + 50, 1, 1, 1, POINTER_ID(0)));
    EXPECT_EQ(E_INVALIDARG, controller->Put3DRotation(id + 50, "1,0,0,0,1,0,0,0,1"));
    EXPECT_EQ(E_INVALIDARG, controller->ReplaceAnnotation(id + 50, id, kEditNoId, true, POINTER_ID(0)));
    EXPECT_EQ(E_INVALIDARG, controller->SubstituteAnnotation(id + 50, EditTestBox(ANNOTATION_PEN)));
    EXPECT_EQ(E_INVALIDARG, controller->SubstituteAnnotation(id, nullptr));
    EXPECT_EQ(kEditNoId, controller->ReplaceImageFile(id + 50, COrvanFilePath(CAtlString(L"/none.png"))));
    ANNOTATION_ID newText = 5;
    newId = 5;
    // This call answers a missing container with E_UNEXPECTED, not with the E_INVALIDARG of its
    // neighbours, and still resets the id of the new group.
    EXPECT_EQ(E_UNEXPECTED,
        controller->ReplaceTextAnnotationInsideGroup(id + 50, id, CTextPropertiesPtr(), &newId, &newText));
    EXPECT_EQ(kEditNoId, newId);
    EXPECT_EQ(E_INVALIDARG, controller->Replace3DObjectLabel(id + 50, kEditNoId, 0, false));
    CAnnotationArray labels;
    EXPECT_EQ(E_POINTER, controller->DropLabelOn3DObject(nullptr, labels, PointF()));
    // This and the next call return nothing to check. What counts is that an unknown id and a null
    // object are passed over without an event, which the check of events below covers.
    controller->MoveRotationPoint(id + 50, PointF(1, 1), POINTER_ID(0));
    controller->AddPageHeightByObjectHeightChange(missing);
    EXPECT_FALSE(controller->PageHasConnectionCandidateFor(missing));
    EXPECT_TRUE(events.empty());
    RectF bounds;
    box->get_RawPosition(&bounds);
    EXPECT_EQ(EditTestRect(RectF(10, 20, 40, 20)), EditTestRect(bounds));
}

// A font change on a text is made on a clone, and the clone must take over the identity of the
// text so that ids held elsewhere go on leading to the object on the page. The old object moves to
// a new id. The mirroring record travels in the same list, to show that a list is applied to the
// clone as a whole.
TEST_F(PageEditPropertiesTest, FontWithMirroringOnTextGoesToAClonePuttingItInTheOldPlace)
{
    // One box lies below the text and one above it. Index 1 of 3 then proves that the clone took
    // the old place; with the text on top, a clone simply added at the end would pass as well.
    CComPtr<IAnnotation4Base> below = EditTestBox(ANNOTATION_PEN);
    Place(below, "below");
    CComPtr<IAnnotation4Base> text = EditTestText(document->GetTempFileManager().get(), L"Hello");
    ASSERT_TRUE(text);
    const ANNOTATION_ID id = Place(text, "text");
    Place(EditTestBox(ANNOTATION_PEN), "above");
    const CAtlString guid = editingtest::Guid(text);
    // Set on the object directly and not through the controller, so it causes no event. The value
    // 200 is found again on the clone although it is in none of the records passed below.
    text->PutProperty(CLongProp(PROPERTYID(4), 200));

    CFontInfoProp font = EditTestFont();
    CBoolProp mirrored(PROPERTYID(50), true);
    CAtlArray<CAnnProp*> records;
    records.Add(&font);
    records.Add(&mirrored);
    ANNOTATION_ID newId = 5;
    EXPECT_EQ(S_OK, controller->PutAnnotationProperties(id, records, &newId, POINTER_ID(2)));

    // The clone carries the old id and GUID, at the old place.
    EXPECT_EQ(id, newId);
    // The id is looked up again, because it now leads to another object than the variable text
    // does. Comparing the raw pointers shows that a clone was really made and that the old text
    // was not changed in place.
    CComPtr<IAnnotation4Base> clone = model->FindInMasterList(id);
    ASSERT_TRUE(clone);
    EXPECT_NE(text.p, clone.p);
    EXPECT_EQ(guid, editingtest::Guid(clone));
    EXPECT_EQ(1u, model->GetForegroundAnnotationIndex(id));
    EXPECT_EQ(3u, model->GetForegroundAnnotationCount());
    // Both records reached the clone, the mirroring included, and what the
    // old object carried of its own stays.
    EXPECT_TRUE(EditTestBool(clone, 50));
    EXPECT_EQ(200, EditTestLong(clone, 4));
    CFontInfoProp read;
    EXPECT_LE(0, clone->GetProperty(&read));
    EXPECT_TRUE(read.IsEqual(font));
    // The old text is off the page under a fresh id, and kept for undo.
    const ANNOTATION_ID fresh = GetAnnotationIDForAnn(text);
    // Ids were exchanged: the clone has the old id, so the replaced text must have received
    // another one. It stays in the master list under that id but is no longer in the foreground
    // list.
    EXPECT_NE(id, fresh);
    EXPECT_EQ(text.p, model->FindInMasterList(fresh).p);
    EXPECT_FALSE(model->IsInForegroundList(fresh));
    // The names follow ids and not objects. The clone therefore appears as "text", while the old
    // object, whose fresh id was never named, appears as a number. -1 says there is no parent and
    // 2 is the pointer.
    EXPECT_EQ(EditLines({ "replaced " + std::to_string(int(fresh)) + " text -1 2" }), Changes());
}

// A list of two records goes to a group that contains a text and another group. Property 5 is a
// matter for the outer group itself, property 1 for the members, and the text cannot take the
// colour in place, so both ways of changing an object meet inside one call.
TEST_F(PageEditPropertiesTest, ListOnNestedGroupsGivesGroupCodesToTheOutermostOnly)
{
    CComPtr<IAnnotation4Base> stroke = EditTestBox(ANNOTATION_PEN);
    CComPtr<IAnnotation4Base> text = EditTestText(document->GetTempFileManager().get(), L"Inside");
    ASSERT_TRUE(text);
    CComPtr<IAnnotation4Base> inner = editingtest::Group({ stroke });
    // The order of the members matters for the expected events: the text is member 0 and the inner
    // group member 1, so the replacement of the text is reported before the change of the stroke.
    CComPtr<IAnnotation4Base> outer = editingtest::Group({ text, inner });
    const ANNOTATION_ID outerId = Place(outer, "outer");
    Name(inner, "inner");
    Name(stroke, "stroke");
    Name(text, "text");
    const ANNOTATION_ID textId = GetAnnotationIDForAnn(text);
    // The locks of the inner group and the stroke are kept from before the call, whatever they
    // are, so that the later comparison shows them unchanged.
    const long innerLock = EditTestLong(inner, 5);
    const long strokeLock = EditTestLong(stroke, 5);

    CLongProp lock(PROPERTYID(5), 30);
    CColorProp colour(PROPERTYID(1), 0x00FF00);
    CAtlArray<CAnnProp*> records;
    records.Add(&lock);
    records.Add(&colour);
    // The bounds have to be read before the call. The group is measured again once the clone is
    // inside it, and the moved line names both the old and the new rectangle.
    RectF outerBefore;
    outer->get_RawPosition(&outerBefore);
    EXPECT_EQ(S_OK, controller->PutAnnotationProperties(outerId, records, nullptr, POINTER_ID(1)));
    RectF outerAfter;
    outer->get_RawPosition(&outerAfter);

    EXPECT_EQ(30, EditTestLong(outer, 5));
    EXPECT_EQ(strokeLock, EditTestLong(stroke, 5));
    EXPECT_EQ(innerLock, EditTestLong(inner, 5));
    CColorProp read(PROPERTYID(1));
    stroke->GetProperty(&read);
    EXPECT_EQ(0x00FF00u, read.m_Value);
    // The text was replaced inside the outer group, in its place, by a clone
    // that took both records.
    CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(outer);
    ASSERT_EQ(2u, list->GetCount());
    CComPtr<IAnnotation4Base> clone = list->GetSubAnnotationByIndex(0);
    // Within the group the same exchange takes place as on the page: another object stands at
    // index 0, but it answers to the old text's id.
    EXPECT_NE(text.p, clone.p);
    EXPECT_EQ(textId, GetAnnotationIDForAnn(clone));
    EXPECT_EQ(30, EditTestLong(clone, 5));
    clone->GetProperty(&read);
    EXPECT_EQ(0x00FF00u, read.m_Value);
    EXPECT_EQ(inner.p, list->GetSubAnnotationByIndex(1).p);
    // The nested group itself is told nothing; the outer one, measured
    // again around the clone, is reported moved, so that undo gives it its
    // bounds back.
    const std::string old = std::to_string(int(GetAnnotationIDForAnn(text)));
    // The group's own property comes first, then the members in their order, and the moved line
    // last, because the new bounds are known only after the members have changed. There is no line
    // for the inner group.
    EXPECT_EQ(EditLines({ "property outer 5 1", "replaced " + old + " text outer 1", "property stroke 1 1",
                  "moved outer " + EditTestRect(outerBefore) + " to " + EditTestRect(outerAfter) + " 1" }),
        Changes());
    // The group's redraws frame everything else.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ("area " + EditTestRect(outer->get_RedrawRect(true, 1.0f)), events.back());
}

// When the clone cannot be made, the change is refused as a whole: E_FAIL, no new id, the same
// object on the page and no change reported. The font must not end up on the original instead.
TEST_F(PageEditPropertiesTest, ACloneThatCannotBeMadeLeavesThePageAlone)
{
    // The tests' box does not read back from its XML, so it has no clone.
    CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_TEXT);
    const ANNOTATION_ID id = Place(box, "box");
    CFontInfoProp font = EditTestFont();
    ANNOTATION_ID newId = 5;
    EXPECT_EQ(E_FAIL, controller->PutAnnotationProperty(id, font, &newId, POINTER_ID(0)));
    EXPECT_EQ(kEditNoId, newId);
    EXPECT_EQ(std::vector<ANNOTATION_ID>({ id }), Foreground());
    EXPECT_TRUE(Changes().empty());
}

// Checks the decision itself, apart from the controller. It depends on the property code and on
// the type of the object: code 1 asks for a clone on a text and on a table but not on a pen box,
// and no object at all gives false.
TEST_F(PageEditPropertiesTest, CloningDependsOnTheCodeAndTheKindOfObject)
{
    CComPtr<IAnnotation4Base> text = EditTestBox(ANNOTATION_TEXT);
    CComPtr<IAnnotation4Base> table = EditTestBox(ANNOTATION_TABLE);
    CComPtr<IAnnotation4Base> shape = EditTestBox(ANNOTATION_PEN);
    // Codes 1, 25 and 28 stand beside 2 and 29, so a test for a range instead of single codes
    // would be noticed. 0x10000001 has the same low bits as 1 and must not be taken for it.
    const struct {
        IAnnotation4Base* object;
        unsigned code;
        bool clones;
    } cases[] = {
        { text, 1, true },
        { text, 25, true },
        { text, 28, true },
        { table, 1, true },
        { table, 28, true },
        { text, 2, false },
        { text, 29, false },
        { text, 0x10000001u, false },
        { shape, 1, false },
        { shape, 28, false },
        { nullptr, 1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.clones, PropertyChangeRequiresCloning(c.object, c.code));
    }
    CColorProp colour(PROPERTYID(1));
    CLongProp opacity(PROPERTYID(4));
    // For a list, one record that needs a clone is enough. The list starts with a null record and
    // property 4, which gives false, and becomes true for the text when the colour is added. The
    // same list stays false for the pen box, as the type still counts.
    CAtlArray<CAnnProp*> records;
    records.Add(nullptr);
    records.Add(&opacity);
    EXPECT_FALSE(PropertyChangeRequiresCloning(text, records));
    records.Add(&colour);
    EXPECT_TRUE(PropertyChangeRequiresCloning(text, records));
    EXPECT_FALSE(PropertyChangeRequiresCloning(shape, records));
}

// A brush with the id -1 is passed twice. While the document is in theme design mode the id stays
// -1; otherwise the controller gives the brush one.
TEST_F(PageEditPropertiesTest, ABrushWithoutIdGetsOneOutsideThemeDesign)
{
    CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN);
    const ANNOTATION_ID id = Place(box, "box");
    for (bool design : { true, false }) {
        SCOPED_TRACE(design);
        document->SetThemeDesignMode(design);
        CBrushConfigureProp brush;
        brush.m_Value.SetDefault();
        brush.m_Value.m_ID = -1;
        brush.m_Value.m_BrushType = design ? 0 : 3;
        CAtlArray<CAnnProp*> records;
        records.Add(&brush);
        // The list holds a pointer to the local brush, and the checks below read that same brush.
        // The new id is thus expected in the caller's own record, so callers must not pass a
        // record they need unchanged.
        EXPECT_EQ(S_OK, controller->PutAnnotationProperties(id, records, nullptr, POINTER_ID(0)));
        if (design)
            EXPECT_EQ(-1, brush.m_Value.m_ID);
        else
            EXPECT_NE(-1, brush.m_Value.m_ID);
    }
    document->SetThemeDesignMode(false);
}

// Mirroring sets no common value: each object's flag is read and reversed on its own. From one
// call the first box gets true and the second, already mirrored, gets false. An object that cannot
// report the flag is given it as set.
TEST_F(PageEditPropertiesTest, MirroringFlipsWhatCanBeReadAndSetsWhatCannot)
{
    CComPtr<IAnnotation4Base> plain = EditTestBox(ANNOTATION_PEN);
    CComPtr<IAnnotation4Base> mirrored = EditTestBox(ANNOTATION_PEN);
    mirrored->PutProperty(CBoolProp(PROPERTYID(51), true));
    // A group does not read a mirror flag of its own.
    CComPtr<IAnnotation4Base> group = editingtest::Group({ EditTestBox(ANNOTATION_PEN) });
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(Place(plain, "plain"));
    ids.Add(Place(mirrored, "mirrored"));
    ids.Add(Place(group, "group"));
    EXPECT_EQ(S_OK, controller->MirrorAnnotations(ids, PROPERTYID(51), POINTER_ID(6)));
    EXPECT_TRUE(EditTestBool(plain, 51));
    EXPECT_FALSE(EditTestBool(mirrored, 51));
    // One line per object, in the order of the ids. The group is told as well, although it has no
    // flag to read.
    EXPECT_EQ(
        EditLines({ "property plain 51 6", "property mirrored 51 6", "property group 51 6" }), Changes());
    EXPECT_TRUE(controller->IsDirty());
}

// An angle close to a right angle is pulled onto it, yet the event reports the angle that was
// asked for. Whoever repeats the change from the event thus passes 88 again and arrives at the
// same 90.
TEST_F(PageEditPropertiesTest, RotationsReportTheAskedAngle)
{
    const struct {
        ANNOTATION_TYPE type;
        float start;
        float angle;
        float ends;
        const char* reported;
    } cases[] = {
        { ANNOTATION_PEN, 0, 88, 90, "rotated box 0 88 4" },
        { ANNOTATION_PEN, 0, 45, 45, "rotated box 0 45 4" },
        { ANNOTATION_PEN, 30, 30, 30, "rotated box 30 30 4" },
        { ANNOTATION_STRAIGHTLINE, 0, 30, 30, "rotated box -30 30 4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        names.clear();
        CComPtr<IAnnotation4Base> box = EditTestBox(c.type, RectF(100, 100, 50, 20));
        box->put_Rotation(c.start, nullptr);
        const ANNOTATION_ID id = Place(box, "box");
        // The rectangle must be copied before the turn, since the object gives only its current
        // one afterwards. It is taken at the zoom the page redraws with; another zoom would not
        // match the rectangles in the events.
        const CRect before(box->get_RedrawRect(true, Zoom()));
        EXPECT_EQ(S_OK, controller->PutRotation(id, c.angle, POINTER_ID(4), nullptr));
        EXPECT_FLOAT_EQ(c.ends, box->get_Rotation());
        const CRect after(box->get_RedrawRect(true, Zoom()));
        // The content event covers the redraw rectangles before and after together, so nothing of
        // the old picture is left. The area events before it name the same two rectangles singly,
        // the new one first.
        CRect both;
        both.UnionRect(&before, &after);
        EXPECT_EQ(EditLines({ c.reported, "area " + EditTestRect(after), "area " + EditTestRect(before),
                      "content " + EditTestRect(both) }),
            events);
        EXPECT_TRUE(controller->IsDirty());
    }
}

// The box from (100, 100) to (120, 120) has its centre at (110, 110). Half a turn about (100, 100)
// carries that centre to (90, 90), so the unrotated bounds must start at (80, 80). The second call
// adds 45 to the 180 already there and gives no centre, so its line lacks that word.
TEST_F(PageEditPropertiesTest, RotationAboutAGivenCentreAndByADelta)
{
    CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN, RectF(100, 100, 20, 20));
    const ANNOTATION_ID id = Place(box, "box");
    PointF centre(100, 100);
    EXPECT_EQ(S_OK, controller->PutRotation(id, 180, POINTER_ID(1), &centre));
    RectF bounds;
    box->get_RawPosition(&bounds);
    EXPECT_NEAR(80, bounds.X, 0.01);
    EXPECT_NEAR(80, bounds.Y, 0.01);
    EXPECT_EQ("rotated box 0 180 1 centre", Changes().at(0));
    events.clear();
    EXPECT_EQ(S_OK, controller->DeltaRotation(id, 45, POINTER_ID(1)));
    EXPECT_FLOAT_EQ(225, box->get_Rotation());
    EXPECT_EQ(EditLines({ "rotated box 180 225 1" }), Changes());
}

// A move reports one content rectangle around the old and the new bounds. Unlike a rotation, which
// joins the redraw rectangles, it joins the plain bounds and cuts the edges to whole numbers.
TEST_F(PageEditPropertiesTest, PositionReportsTheUnionOfBothBounds)
{
    const struct {
        RectF from;
        RectF to;
        const char* content;
    } cases[] = {
        { RectF(10.7f, 20.2f, 5, 5), RectF(30, 40, 5, 5), "content 10 20 35 45" },
        { RectF(30, 40, 5, 5), RectF(-10.5f, 20.9f, 5, 5), "content -10 20 35 45" },
        // Bounds from a file may be far off the page; they saturate.
        { RectF(0, 0, 5, 5), RectF(1e30f, 0, 1e30f, 5), "content 0 0 2147483647 5" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN, c.from);
        const ANNOTATION_ID id = Place(box, "box");
        const CRect before(box->get_RedrawRect(true, Zoom()));
        EXPECT_EQ(S_OK, controller->PutPosition(id, c.to, POINTER_ID(2)));
        RectF now;
        box->get_RawPosition(&now);
        EXPECT_EQ(EditTestRect(c.to), EditTestRect(now));
        // An ASSERT, because the lines below index the list up to 3. The order is the move, the
        // area of the new place, the area of the old place, and the content.
        ASSERT_EQ(4u, events.size());
        EXPECT_EQ("moved box " + EditTestRect(c.from) + " to " + EditTestRect(c.to) + " 2", events[0]);
        EXPECT_EQ("area " + EditTestRect(box->get_RedrawRect(true, Zoom())), events[1]);
        EXPECT_EQ("area " + EditTestRect(before), events[2]);
        EXPECT_EQ(c.content, events[3]);
    }
}

// The distance is applied to the stored coordinates as it is given: with 5 and -10 the edges 10 20
// 40 60 become 15 10 45 50 although the zoom is 2. The zoom shows in the redraw rectangles, which
// are asked for at the same value here.
TEST_F(PageEditPropertiesTest, OffsetMovesByTheDistanceAtTheGivenZoom)
{
    CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN, RectF(10, 20, 30, 40));
    const ANNOTATION_ID id = Place(box, "box");
    const std::string before = EditTestRect(box->get_RedrawRect(true, 2));
    EXPECT_EQ(S_OK, controller->OffsetAnnotation(id, 5, -10, 2, POINTER_ID(7)));
    // The old area comes before the move and the new one after it, unlike PutPosition, which sends
    // both after the move. No content event follows.
    EXPECT_EQ(EditLines({ "area " + before, "moved box 10 20 40 60 to 15 10 45 50 7",
                  "area " + EditTestRect(box->get_RedrawRect(true, 2)) }),
        events);
}

// A controller that records the page heights it is asked for.
class EditHeightController : public CScrivPageController {
public:
    using CScrivPageController::CScrivPageController;
    // The call is recorded and not passed on to the base class. The page keeps its height, so the
    // cases of a table do not influence one another.
    long SetPageHeight(int height) override
    {
        asked.push_back(height);
        return S_OK;
    }
    std::vector<int> asked;
};

// The page is 1000 high. A bottom of 990 asks for nothing, while 991 asks for 991 + 30 = 1021, so
// the page is extended once less than 10 units are left below the object.
TEST_F(PageEditPropertiesTest, PageGrowsOnlyForBottomsNearItsEndThatArePageCoordinates)
{
    // A second controller on the fixture's own document and model. It sees the same page height as
    // the fixture's controller but keeps its requests to itself.
    auto heights = boost::make_shared<EditHeightController>(document.get(), model);
    model->SetPageHeight(1000);
    ASSERT_EQ(1000, model->GetPageHeight());
    const struct {
        float bottom;
        std::vector<int> asked;
    } cases[] = {
        { 990, {} },
        { 991, { 1021 } },
        { 1990.75f, { 2020 } },
        { 1e30f, {} },
        { -1e30f, {} },
        { std::numeric_limits<float>::infinity(), {} },
        { std::numeric_limits<float>::quiet_NaN(), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bottom);
        heights->asked.clear();
        CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN);
        box->put_RawPosition(10, 10, 50, c.bottom, true);
        heights->AddPageHeightByObjectHeightChange(box);
        EXPECT_EQ(c.asked, heights->asked);
    }
}

// Two properties work together here: 8 on a target holds the name it answers to, and 23 on a moved
// object holds the name it looks for. Where the names agree, the object moves by the distance to
// the centre of the target.
TEST_F(PageEditPropertiesTest, SnappingMovesByTheTargetAndSkipsWhatHasNoSnapInformation)
{
    // A target at (20, 30) answering to "dock".
    CComPtr<IAnnotation4Base> target = EditTestBox(ANNOTATION_PEN, RectF(10, 20, 20, 20));
    target->PutProperty(CStringProp(PROPERTYID(8), CAtlString(L"dock")));
    Place(target, "target");
    CComPtr<IAnnotation4Base> cafe = EditTestBox(ANNOTATION_PEN, RectF(210, 220, 20, 20));
    cafe->PutProperty(CStringProp(PROPERTYID(8), CAtlString(L"caf\x00e9")));
    Place(cafe, "cafe");
    model->DebugSaveSnapToPoints(nullptr);

    // A group none of whose members knows where it belongs snaps by (0, 0).
    CComPtr<IAnnotation4Base> group
        = editingtest::Group({ EditTestBox(ANNOTATION_PEN, RectF(5, 5, 10, 10)) });
    group->PutProperty(CStringProp(PROPERTYID(23), CAtlString(L"dock")));
    CComPtr<IAnnotation4Base> other = EditTestBox(ANNOTATION_PEN, RectF(5, 5, 10, 10));
    // The name is set but no target answers to it, so this box has to stay at (5, 5) and appears
    // in no snapped line.
    other->PutProperty(CStringProp(PROPERTYID(23), CAtlString(L"elsewhere")));
    // A name beyond ASCII finds its target too: centre (215, 215) to (220, 230).
    CComPtr<IAnnotation4Base> accented = EditTestBox(ANNOTATION_PEN, RectF(210, 210, 10, 10));
    accented->PutProperty(CStringProp(PROPERTYID(23), CAtlString(L"caf\x00e9")));
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(Place(group, "group"));
    ids.Add(Place(other, "other"));
    ids.Add(Place(accented, "accented"));
    // The last id belongs to no object. The call must pass over it and still succeed for the
    // others.
    ids.Add(kEditNoId);
    controller->ClearDirty();
    // The group's position is read and not assumed, since a group works out its own bounds. The
    // checks then need only the difference.
    RectF start;
    group->get_RawPosition(&start);

    EXPECT_EQ(S_OK, controller->PositionObjectsAtEndOfMove(PointF(400, 400), ids));
    RectF bounds;
    group->get_RawPosition(&bounds);
    // The group counts as being at (0, 0), so it moves by the full centre of the target, 20 and
    // 30, wherever it lay before. The point (400, 400) passed to the call has no part in the
    // result.
    EXPECT_FLOAT_EQ(start.X + 20, bounds.X);
    EXPECT_FLOAT_EQ(start.Y + 30, bounds.Y);
    other->get_RawPosition(&bounds);
    EXPECT_EQ(EditTestRect(RectF(5, 5, 10, 10)), EditTestRect(bounds));
    accented->get_RawPosition(&bounds);
    // The own centre (215, 215) has to reach (220, 230), which is a step of 5 and 15. The box
    // therefore goes from (210, 210) to (215, 225) and keeps its size.
    EXPECT_EQ(EditTestRect(RectF(215, 225, 10, 10)), EditTestRect(bounds));
    // The snapped target is not an object of the page.
    EXPECT_EQ(EditLines({ "snapped group -1", "snapped accented -1" }), Changes());
    EXPECT_TRUE(controller->IsDirty());
}

// Follows one page through its stages. An object has a candidate only if another object on the
// page could be connected to it and is not connected yet, so the answer for the graph goes from no
// to yes and back to no.
TEST_F(PageEditPropertiesTest, ConnectionCandidates)
{
    CComPtr<IAnnotation4Base> graph;
    graph.Attach(new TestEndPoint(ANNOTATION_2DGRAPH));
    CComPtr<IAnnotation4Base> equation;
    equation.Attach(new TestEndPoint(ANNOTATION_EQUATION));
    CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN);
    Place(box, "box");
    // A pen box is no end point, neither as the object asked about nor later as a partner for the
    // graph.
    EXPECT_FALSE(controller->PageHasConnectionCandidateFor(box));
    Place(graph, "graph");
    // Alone on the page: the graph does not connect to itself.
    EXPECT_FALSE(controller->PageHasConnectionCandidateFor(graph));
    Place(equation, "equation");
    EXPECT_TRUE(controller->PageHasConnectionCandidateFor(graph));
    EXPECT_TRUE(controller->PageHasConnectionCandidateFor(equation));
    CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(equation, graph);
    ASSERT_TRUE(connection);
    Place(connection, "link");
    // Already joined to the only object it could join.
    EXPECT_FALSE(controller->PageHasConnectionCandidateFor(graph));
    CComPtr<IAnnotationConnection> face;
    // QueryInterface stores an already counted pointer straight into face.p, and the CComPtr
    // releases it at the end. The smart pointer has to be empty at this moment, or the reference
    // it held would be lost.
    connection->QueryInterface(UUID_IAnnotationConnection, reinterpret_cast<void**>(&face.p));
    face->Disconnect();
}

// Counts the objects the model knows, on the page or not. Comparing the count before and after a
// call shows whether a refused change left a clone or a half-built group behind, which the
// foreground list alone would not reveal.
size_t EditTestMasterCount(const boost::shared_ptr<CScrivPageModel>& model)
{
    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    model->GetAllAnnotations(objects);
    return objects.GetCount();
}

// A text replaced by a text takes its place too (only a font change's clone
// stands there already), and each keeps its own id and GUID.
TEST_F(PageEditPropertiesTest, ATextReplacingATextTakesItsPlace)
{
    // The old text lies between two boxes, so the expected list of ids shows whether the new one
    // took its place or went to the top.
    const ANNOTATION_ID belowId = Place(EditTestBox(ANNOTATION_PEN), "below");
    ITempFileManager* workingSet = document->GetTempFileManager().get();
    CComPtr<IAnnotation4Base> oldText = EditTestText(workingSet, L"Alt");
    CComPtr<IAnnotation4Base> newText = EditTestText(workingSet, L"Neu");
    const ANNOTATION_ID oldTextId = Place(oldText, "old");
    const ANNOTATION_ID aboveId = Place(EditTestBox(ANNOTATION_PEN), "above");
    // The new text is known to the model but is not on the page yet. It appears in the foreground
    // only through the replacement.
    const ANNOTATION_ID newTextId = Register(newText, "new");
    CStringProp oldGuid(PROPERTYID(71));
    oldText->GetProperty(&oldGuid);
    EXPECT_EQ(S_OK, controller->ReplaceAnnotation(oldTextId, newTextId, kEditNoId, true, POINTER_ID(3)));
    EXPECT_EQ(std::vector<ANNOTATION_ID>({ belowId, newTextId, aboveId }), Foreground());
    // This is where an ordinary replacement differs from the clone of a font change: no ids are
    // exchanged, so the replaced text is still found under the id it had.
    EXPECT_EQ(oldTextId, GetAnnotationIDForAnn(oldText));
    CStringProp guid(PROPERTYID(71));
    oldText->GetProperty(&guid);
    EXPECT_STREQ(oldGuid.m_Value.GetString(), guid.m_Value.GetString());
    // The same call the other way round. The text taken off the page is still known under its id
    // and can be put back in the place of its successor, as an undo would need.
    EXPECT_EQ(S_OK, controller->ReplaceAnnotation(newTextId, oldTextId, kEditNoId, true, POINTER_ID(3)));
    EXPECT_EQ(std::vector<ANNOTATION_ID>({ belowId, oldTextId, aboveId }), Foreground());
}

// Goes through the three places an old object can have: on the page, off the page, and inside a
// group. Only the first and the last give the new object a place.
TEST_F(PageEditPropertiesTest, ReplacementKeepsThePlaceOfTheOldObject)
{
    // At the top level: the new object takes the old one's z-index.
    CComPtr<IAnnotation4Base> first = EditTestBox(ANNOTATION_PEN);
    CComPtr<IAnnotation4Base> second = EditTestBox(ANNOTATION_PEN);
    const ANNOTATION_ID firstId = Place(first, "first");
    const ANNOTATION_ID secondId = Place(second, "second");
    // AddToMasterList gives the object an id without showing it. Place is not used, so the name
    // has to be entered by hand for the event lines.
    const ANNOTATION_ID topId = controller->AddToMasterList(EditTestBox(ANNOTATION_PEN), true);
    names[topId] = "top";
    EXPECT_EQ(S_OK, controller->ReplaceAnnotation(firstId, topId, kEditNoId, true, POINTER_ID(3)));
    EXPECT_EQ(std::vector<ANNOTATION_ID>({ topId, secondId }), Foreground());
    EXPECT_EQ(EditLines({ "replaced first top -1 3" }), Changes());
    // The replaced box is off the page but still known to the model. The next step relies on this:
    // it passes the same id again, this time for an object that is not shown.
    EXPECT_TRUE(model->FindInMasterList(firstId));

    // An old object off the page: only its redraw, nothing placed.
    events.clear();
    const ANNOTATION_ID loneId = controller->AddToMasterList(EditTestBox(ANNOTATION_PEN), true);
    // The call succeeds but does not add the new object anywhere. Only the rectangle of the old
    // object is redrawn, and no replaced line is sent.
    EXPECT_EQ(S_OK, controller->ReplaceAnnotation(firstId, loneId, kEditNoId, true, POINTER_ID(3)));
    EXPECT_EQ(std::vector<ANNOTATION_ID>({ topId, secondId }), Foreground());
    EXPECT_EQ(EditLines({ "area " + EditTestRect(first->get_RedrawRect(false, 1.0f)),
                  "content " + EditTestRect(first->get_RedrawRect(false, 1.0f)) }),
        events);

    // Inside a group: the same index in the group's list.
    CComPtr<IAnnotation4Base> a = EditTestBox(ANNOTATION_PEN);
    CComPtr<IAnnotation4Base> b = EditTestBox(ANNOTATION_PEN);
    CComPtr<IAnnotation4Base> c = EditTestBox(ANNOTATION_PEN);
    CComPtr<IAnnotation4Base> group = editingtest::Group({ a, b, c });
    const ANNOTATION_ID groupId = Place(group, "group");
    Name(b, "b");
    CComPtr<IAnnotation4Base> inserted = EditTestBox(ANNOTATION_PEN);
    const ANNOTATION_ID insertedId = controller->AddToMasterList(inserted, true);
    names[insertedId] = "inserted";
    // With a group as parent the exchange happens in the group's list and not in the foreground
    // list. The event then names the group where a top-level replacement has -1.
    EXPECT_EQ(S_OK,
        controller->ReplaceAnnotation(GetAnnotationIDForAnn(b), insertedId, groupId, false, POINTER_ID(1)));
    CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(group);
    ASSERT_EQ(3u, list->GetCount());
    EXPECT_EQ(a.p, list->GetSubAnnotationByIndex(0).p);
    EXPECT_EQ(inserted.p, list->GetSubAnnotationByIndex(1).p);
    EXPECT_EQ(c.p, list->GetSubAnnotationByIndex(2).p);
    EXPECT_EQ(EditLines({ "replaced b inserted group 1" }), Changes());
}

// A connection belongs to its two end objects, so it cannot simply be given a new end. The old
// link leaves the page, and a new one between the new object and the graph is made, registered and
// shown.
TEST_F(PageEditPropertiesTest, ReplacementMovesConnectionsToTheNewObject)
{
    CComPtr<IAnnotation4Base> graph;
    graph.Attach(new TestEndPoint(ANNOTATION_2DGRAPH));
    CComPtr<IAnnotation4Base> before;
    before.Attach(new TestEndPoint(ANNOTATION_EQUATION));
    CComPtr<IAnnotation4Base> after;
    after.Attach(new TestEndPoint(ANNOTATION_EQUATION));
    Place(graph, "graph");
    const ANNOTATION_ID beforeId = Place(before, "before");
    CComPtr<IAnnotation4Base> link = CAnnotationManipulator::Connect(before, graph);
    ASSERT_TRUE(link);
    const ANNOTATION_ID linkId = Place(link, "link");
    // The new equation has no connection and is not on the page yet. All it gets comes from the
    // replacement.
    const ANNOTATION_ID afterId = controller->AddToMasterList(after, true);
    names[afterId] = "after";

    EXPECT_EQ(S_OK, controller->ReplaceAnnotation(beforeId, afterId, kEditNoId, true, POINTER_ID(2)));
    EXPECT_FALSE(model->IsInForegroundList(linkId));
    EXPECT_TRUE(model->IsInForegroundList(afterId));
    EXPECT_TRUE(CAnnotationManipulator::IsConnectedTo(after, graph));
    CAnnotationArray joined;
    CAnnotationManipulator::GetConnections(after, joined);
    // Exactly one connection is expected, which also guards the access to joined[0] below. Two
    // would mean that the old link had been carried over in addition to the new one.
    ASSERT_EQ(1u, joined.GetCount());
    const ANNOTATION_ID joinedId = GetAnnotationIDForAnn(joined[0]);
    EXPECT_NE(kEditNoId, joinedId);
    EXPECT_TRUE(model->IsInForegroundList(joinedId));
    // Both links are taken apart, the one off the page and the one that followed it. The interface
    // is checked for null first, since QueryInterface can fail and an EXPECT higher up does not
    // end the test.
    for (IAnnotation4Base* connection : { link.p, joined[0].p }) {
        CComPtr<IAnnotationConnection> face;
        connection->QueryInterface(UUID_IAnnotationConnection, reinterpret_cast<void**>(&face.p));
        if (face)
            face->Disconnect();
    }
}

// Substitution puts another object under an existing id, whereas ReplaceAnnotation brings in an
// object that has its own. It is reported as a deletion and an addition at the same index, both
// with the record flag 0, and not as a replacement.
TEST_F(PageEditPropertiesTest, SubstitutionKeepsTheIdAndAsksForNoRecord)
{
    const ANNOTATION_ID id = Place(EditTestBox(ANNOTATION_PEN), "box");
    CComPtr<IAnnotation4Base> replacement = EditTestBox(ANNOTATION_PEN, RectF(50, 50, 10, 10));
    EXPECT_EQ(S_OK, controller->SubstituteAnnotation(id, replacement));
    EXPECT_EQ(replacement.p, model->FindInMasterList(id).p);
    EXPECT_EQ(id, GetAnnotationIDForAnn(replacement));
    EXPECT_EQ(std::vector<ANNOTATION_ID>({ id }), Foreground());
    EXPECT_EQ(EditLines({ "deleted box 0 0", "added box 0 0" }), Changes());
}

// The new picture takes over the bounds, the place in the order, and further properties of the
// object it replaces. File names with markup characters and fractional bounds under a locale with
// a decimal comma are the cases where building this through text can go wrong.
TEST_F(PageEditPropertiesTest, ImageReplacementReadsAnyPathAndAnyLocale)
{
    // The object has to live as long as the test, since the locale must be in force while the
    // controller works and not just while the files are written.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Pages read pictures only from the program's private temporary folder.
    QTemporaryDir scratch(
        static_cast<QString>(COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString())
        + "/pictures-XXXXXX");
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.path();
    // The picture is just 4 by 3 pixels, so bounds of 100 by 50 cannot come from the picture
    // itself. They have to be those of the old object.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const struct {
        const char* name;
        RectF bounds;
    } cases[] = {
        { "plain.png", RectF(10, 20, 100, 50) },
        // Fractions written with a decimal comma would be read short.
        { "fractions.png", RectF(10.25f, 20.75f, 100.5f, 50.25f) },
        { "say \"cheese\".png", RectF(10.25f, 20.5f, 100.5f, 50.25f) },
        { "R&D.png", RectF(10, 20, 100, 50) },
        { "a<b>.png", RectF(-5.75f, 0.5f, 1.25f, 2.5f) },
        { "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80.png", RectF(10, 20, 100, 50) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + "/" + QString::fromUtf8(c.name);
        ASSERT_TRUE(picture.save(path, "PNG"));
        names.clear();
        CComPtr<IAnnotation4Base> below = EditTestBox(ANNOTATION_PEN);
        Place(below, "below");
        CComPtr<IAnnotation4Base> old = EditTestBox(ANNOTATION_PEN, c.bounds);
        old->PutProperty(CStringProp(PROPERTYID(9), CAtlString(L"https://orvan.example/lesson")));
        old->PutProperty(CLongProp(PROPERTYID(4), 100));
        old->PutProperty(CBoolProp(PROPERTYID(50), true));
        old->PutProperty(CStringProp(PROPERTYID(12), CAtlString(L"ding.wav")));
        old->put_Rotation(30, nullptr);
        const ANNOTATION_ID oldId = Place(old, "old");
        Place(EditTestBox(ANNOTATION_PEN), "above");
        // Asked anew in each round. The objects of earlier rounds stay on the page, so the index
        // grows and a fixed number would hold only for the first file.
        const unsigned index = model->GetForegroundAnnotationIndex(oldId);

        const ANNOTATION_ID newId = controller->ReplaceImageFile(oldId, COrvanFilePath(CAtlString(path)));
        CComPtr<IAnnotation4Base> image = model->FindInMasterList(newId);
        // Reports the failure and goes on with the next name. An ASSERT would end the test at the
        // first file that cannot be read and hide how the others fare.
        if (!image) {
            ADD_FAILURE() << "no picture";
            continue;
        }
        EXPECT_EQ(ANNOTATION_RASTERIMAGE, image->GetAnnotationType());
        RectF bounds;
        image->get_RawPosition(&bounds);
        // The tolerance leaves room for bounds rounded to two decimals, an error of at most 0.005.
        // It is far too small for a lost fraction: 10.25 read as 10 would be off by 0.25.
        EXPECT_NEAR(c.bounds.X, bounds.X, 0.006);
        EXPECT_NEAR(c.bounds.Y, bounds.Y, 0.006);
        EXPECT_NEAR(c.bounds.Width, bounds.Width, 0.006);
        EXPECT_NEAR(c.bounds.Height, bounds.Height, 0.006);
        // The picture has an id of its own, unlike the clone of a text, and stands at the index
        // the old object had.
        EXPECT_EQ(index, model->GetForegroundAnnotationIndex(newId));
        EXPECT_FALSE(model->IsInForegroundList(oldId));
        CStringProp link(PROPERTYID(9));
        image->GetProperty(&link);
        EXPECT_EQ(CAtlString(L"https://orvan.example/lesson"), link.m_Value);
        EXPECT_EQ(100, EditTestLong(image, 4));
        EXPECT_TRUE(EditTestBool(image, 50));
        EXPECT_FLOAT_EQ(30, image->get_Rotation());
        // Without a tool manager the all-users pointer acts.
        EXPECT_EQ(EditLines({ "replaced old " + std::to_string(int(newId)) + " -1 -1" }), Changes());
    }
}

// A file that does not exist must be noticed before anything is changed. The count of the master
// list shows that no empty picture object was registered on the way.
TEST_F(PageEditPropertiesTest, ImageReplacementWithoutAPictureChangesNothing)
{
    const ANNOTATION_ID id = Place(EditTestBox(ANNOTATION_PEN), "box");
    const size_t count = EditTestMasterCount(model);
    EXPECT_EQ(kEditNoId, controller->ReplaceImageFile(id, COrvanFilePath(CAtlString(L"/nowhere/none.png"))));
    EXPECT_EQ(std::vector<ANNOTATION_ID>({ id }), Foreground());
    EXPECT_EQ(count, EditTestMasterCount(model));
    EXPECT_TRUE(Changes().empty());
}

// A text's formatting; the record reads a copy that its reader deletes.
class EditTestFormatting {
public:
    // The record is filled with a copy of the text properties, which this object then owns. The
    // text it was read from can be changed or released without touching the copy.
    explicit EditTestFormatting(IAnnotation4Base* text) { text->GetProperty(&m_record); }
    ~EditTestFormatting() { delete m_record.m_pTextProperties; }
    // Two copies would hold the same pointer, and both destructors would delete it.
    EditTestFormatting(const EditTestFormatting&) = delete;
    EditTestFormatting& operator=(const EditTestFormatting&) = delete;
    // Lets a temporary be written directly as the argument of a controller call. The temporary
    // lives until the end of that full expression, so the properties outlast the call but must not
    // be kept by anything beyond it.
    operator const CTextPropertiesPtr&() const { return m_record; }

private:
    CTextPropertiesPtr m_record;
};

// The text sits two levels deep. Groups are not altered here: each group on the way from the text
// up to the outer one is made anew around the clone, while the other members are put into the new
// groups as they are.
TEST_F(PageEditPropertiesTest, TextInsideAGroupIsReformattedInARebuiltGroup)
{
    ITempFileManager* workingSet = document->GetTempFileManager().get();
    CComPtr<IAnnotation4Base> source = EditTestText(workingSet, L"Reformatted");
    CComPtr<IAnnotation4Base> text = EditTestText(workingSet, L"Plain");
    CComPtr<IAnnotation4Base> stroke = EditTestBox(ANNOTATION_PEN);
    CComPtr<IAnnotation4Base> inner = editingtest::Group({ text });
    CComPtr<IAnnotation4Base> outer = editingtest::Group({ stroke, inner });
    // The link is set on the old outer group only. Finding it on the rebuilt group shows that the
    // group's own properties are carried over along with its members.
    outer->PutProperty(CStringProp(PROPERTYID(9), CAtlString(L"https://orvan.example/")));
    Place(EditTestBox(ANNOTATION_PEN), "below");
    const ANNOTATION_ID outerId = Place(outer, "outer");
    Place(EditTestBox(ANNOTATION_PEN), "above");
    const ANNOTATION_ID textId = GetAnnotationIDForAnn(text);
    const size_t count = EditTestMasterCount(model);

    ANNOTATION_ID newGroup = 5;
    ANNOTATION_ID newText = 5;
    EXPECT_EQ(S_OK,
        controller->ReplaceTextAnnotationInsideGroup(
            outerId, textId, EditTestFormatting(source), &newGroup, &newText));
    CComPtr<IAnnotation4Base> rebuilt = model->FindInMasterList(newGroup);
    CComPtr<IAnnotation4Base> clone = model->FindInMasterList(newText);
    ASSERT_TRUE(rebuilt && clone);
    EXPECT_EQ(1u, model->GetForegroundAnnotationIndex(newGroup));
    EXPECT_FALSE(model->IsInForegroundList(outerId));
    // The text properties include the words: the clone shows those of the source. The old text
    // still reads "Plain", so it was not touched and remains usable for undo.
    EXPECT_STREQ(source->getPlainText().GetString(), clone->getPlainText().GetString());
    EXPECT_STREQ(L"Plain", text->getPlainText().GetString());
    CStringProp link(PROPERTYID(9));
    rebuilt->GetProperty(&link);
    EXPECT_EQ(CAtlString(L"https://orvan.example/"), link.m_Value);
    // The stroke is shared; the nested group is rebuilt around the clone.
    CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(rebuilt);
    ASSERT_EQ(2u, list->GetCount());
    EXPECT_EQ(stroke.p, list->GetSubAnnotationByIndex(0).p);
    // The nested group is reached through the rebuilt one. It must be another object than inner,
    // because the old inner group still holds the old text.
    CComPtr<IAnnotation4List> nested = CAnnotationManipulator::MakeList(list->GetSubAnnotationByIndex(1));
    ASSERT_TRUE(nested);
    EXPECT_NE(inner.p, list->GetSubAnnotationByIndex(1).p);
    EXPECT_EQ(clone.p, nested->GetSubAnnotationByIndex(0).p);
    // Clone, nested group and outer group are new in the master list.
    EXPECT_EQ(count + 3, EditTestMasterCount(model));

    // A text in no group of it: the same members in a new group.
    events.clear();
    // The id has to be saved, as the next call writes the new one into newGroup while the old one
    // is still needed for the comparison.
    const ANNOTATION_ID rebuiltId = newGroup;
    newText = 77;
    EXPECT_EQ(S_OK,
        controller->ReplaceTextAnnotationInsideGroup(
            rebuiltId, textId, EditTestFormatting(source), &newGroup, &newText));
    // The 77 is still there: when the text is not found the call returns S_OK and leaves newText
    // alone, although it gives a new group. Callers cannot tell from the result alone whether a
    // text was replaced.
    EXPECT_EQ(77u, newText);
    EXPECT_NE(rebuiltId, newGroup);
    EXPECT_EQ(1u, model->GetForegroundAnnotationIndex(newGroup));
    CComPtr<IAnnotation4List> again = CAnnotationManipulator::MakeList(model->FindInMasterList(newGroup));
    ASSERT_EQ(2u, again->GetCount());
    EXPECT_EQ(stroke.p, again->GetSubAnnotationByIndex(0).p);
    // Without a clone inside it there is no reason to rebuild the nested group, so the very same
    // object is used again, in contrast to the first call.
    EXPECT_EQ(list->GetSubAnnotationByIndex(1).p, again->GetSubAnnotationByIndex(1).p);
}

// The rebuild needs the clone first. If there is none, the call returns E_FAIL at whatever depth
// the text lies, resets both ids and leaves nothing new on the page or in the master list.
TEST_F(PageEditPropertiesTest, AClonelessTextEndsTheRebuildWithThePageUnchanged)
{
    // Tests' boxes have no clone: the text directly in the group, one in a
    // nested group, and a question standing in for decorated text.
    CComPtr<IAnnotation4Base> direct = EditTestBox(ANNOTATION_TEXT);
    CComPtr<IAnnotation4Base> deep = EditTestBox(ANNOTATION_TEXT);
    CComPtr<IAnnotation4Base> question = EditTestBox(ANNOTATION_QUESTION);
    CComPtr<IAnnotation4Base> first = editingtest::Group({ EditTestBox(ANNOTATION_PEN), direct });
    CComPtr<IAnnotation4Base> second = editingtest::Group(
        { EditTestBox(ANNOTATION_PEN), editingtest::Group({ EditTestBox(ANNOTATION_PEN), deep }) });
    const ANNOTATION_ID firstId = Place(first, "first");
    const ANNOTATION_ID secondId = Place(second, "second");
    const ANNOTATION_ID questionId = Place(question, "question");
    // The list and the count are taken after the last object was placed and serve for all three
    // cases, so something left behind by one case would also show in the following ones.
    const std::vector<ANNOTATION_ID> shown = Foreground();
    const size_t count = EditTestMasterCount(model);
    CComPtr<IAnnotation4Base> source = EditTestText(document->GetTempFileManager().get(), L"Any");
    const struct {
        ANNOTATION_ID container;
        ANNOTATION_ID text;
    } cases[] = {
        { firstId, GetAnnotationIDForAnn(direct) },
        { secondId, GetAnnotationIDForAnn(deep) },
        { questionId, kEditNoId },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Name(c.container));
        ANNOTATION_ID newGroup = 5;
        ANNOTATION_ID newText = 5;
        EXPECT_EQ(E_FAIL,
            controller->ReplaceTextAnnotationInsideGroup(
                c.container, c.text, EditTestFormatting(source), &newGroup, &newText));
        EXPECT_EQ(kEditNoId, newGroup);
        EXPECT_EQ(kEditNoId, newText);
        EXPECT_EQ(shown, Foreground());
        EXPECT_EQ(count, EditTestMasterCount(model));
        EXPECT_TRUE(Changes().empty());
    }
}

// Moving the pivot opens an undo command of its own. The command runs under the all-users pointer
// even though the caller passes pointer 5.
TEST_F(PageEditPropertiesTest, RotationPointMovesInACommandOfTheAllUsersPointer)
{
    CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN);
    const ANNOTATION_ID id = Place(box, "box");
    IUndoRedoManager* undo = document->GetUndoRedoManager();
    CScrivletNotifier* notifier = document->GetNotifier();
    notifier->CommandStarted +=
        [this](tagUNDOREDOTYPE type) { events.push_back("started " + std::to_string(int(type))); };
    notifier->CommandFinishing += [this] { events.push_back("finishing"); };
    int everyone = 0;
    int pen = 0;
    // The state is sampled inside the event, since the command exists only during the call and is
    // closed by the time the call returns. The handler refers to locals of the test and must not
    // be called after the test has ended.
    notifier->AnnotationRotationPointMoved += [&](PAGE_ID, ANNOTATION_ID, PointF, PointF) {
        everyone = undo->GetStatusCommand(POINTER_ID(0xFFFFFFFFu));
        pen = undo->GetStatusCommand(POINTER_ID(5));
    };
    const std::string redraw = EditTestRect(box->get_RedrawRect(false, 1.0f));

    controller->MoveRotationPoint(id, PointF(12.5f, 7), POINTER_ID(5));
    // This 5 is a command status and has nothing to do with pointer 5. For that pointer the status
    // is -1, so no command ran under it, and after the call the all-users pointer is back at -1
    // too.
    EXPECT_EQ(5, everyone);
    EXPECT_EQ(-1, pen);
    EXPECT_EQ(-1, undo->GetStatusCommand(POINTER_ID(0xFFFFFFFFu)));
    const PointF pivot = box->GetAnnotationRotationPoint();
    EXPECT_FLOAT_EQ(12.5f, pivot.X);
    EXPECT_FLOAT_EQ(7, pivot.Y);
    // The object is redrawn twice with the same rectangle, once before the command starts and once
    // within it. Moving the pivot of an unrotated box does not change its extent, so one rectangle
    // is enough for the comparison.
    EXPECT_EQ(EditLines({ "area " + redraw, "content " + redraw, "started 31", "pivot box 12.5 7",
                  "area " + redraw, "content " + redraw, "finishing" }),
        events);
    EXPECT_TRUE(controller->IsDirty());
}

TEST_F(PageEditPropertiesTest, ThreeDimensionalTurnsPassTheirTextThrough)
{
    // A 3-D model's orientation as the tests' box keeps it.
    class Turnable : public TestBox {
    public:
        Turnable()
            : TestBox(ANNOTATION_3D)
        {
        }
        // The orientation is read under code 166 but written under 167. The cast relies on the
        // code alone, so a caller using 166 has to pass a CStringAProp. With m_readable off the
        // value is still filled in and only the result says E_FAIL, so the controller has to go by
        // the result.
        HRESULT GetProperty(CAnnProp* property) override
        {
            if (property && int(property->m_ID) == 166) {
                static_cast<CStringAProp*>(property)->m_Value = m_turn;
                return m_readable ? S_OK : E_FAIL;
            }
            return TestBox::GetProperty(property);
        }
        HRESULT PutProperty(const CAnnProp& property) override
        {
            if (int(property.m_ID) == 167) {
                m_turn = static_cast<const CStringAProp&>(property).m_Value;
                return S_OK;
            }
            return TestBox::PutProperty(property);
        }
        // The nine numbers are the rows of an identity matrix, which is the unturned state. The
        // test box never parses them; it keeps the text as it came.
        CAtlStringA m_turn = "1,0,0,0,1,0,0,0,1";
        bool m_readable = true;
    };
    // The raw pointer is kept beside the owning one to reach m_turn and m_readable. It stays valid
    // as long as owner holds the object.
    auto* model3D = new Turnable;
    CComPtr<IAnnotation4Base> owner;
    owner.Attach(model3D);
    const ANNOTATION_ID id = Place(owner, "model");
    const ANNOTATION_ID flat = Place(EditTestBox(ANNOTATION_PEN), "flat");
    const CAtlStringA turn = "0,1,0,-1,0,0,0,0,1";
    EXPECT_EQ(S_OK, controller->Put3DRotation(id, turn));
    EXPECT_EQ(turn, model3D->m_turn);
    EXPECT_EQ(
        EditLines({ "turned model 1,0,0,0,1,0,0,0,1 " + std::string(turn.GetString()), "area 0 0 800 6000" }),
        events);
    events.clear();
    // A plain box knows no orientation, so the call is refused before anything is written or
    // redrawn.
    EXPECT_EQ(E_INVALIDARG, controller->Put3DRotation(flat, turn));
    // The old orientation goes into the event and has to be read first. If that fails, the call
    // returns E_FAIL and the model keeps its last turn; writing first would leave a change that
    // nobody was told about.
    model3D->m_readable = false;
    EXPECT_EQ(E_FAIL, controller->Put3DRotation(id, "1,0,0,0,1,0,0,0,1"));
    EXPECT_EQ(turn, model3D->m_turn);
    EXPECT_TRUE(events.empty());
}

// A 3-D model that keeps its labels as ids, as the tests need them.
class EditLabelled : public editingtest::Model3D {
public:
    void DeleteLabel(int index) override { deleted.push_back(index); }
    // Returns the id that was at the index before, or -1 if there was none. The count is asked
    // first because operator[] would create an entry for an index not used yet. With grows set,
    // the model becomes 700 high, so its bottom lies at 20 + 700 = 720.
    long SetLabelContent(int index, CComPtr<IAnnotation4Base>& content) override
    {
        const long previous = labels.count(index) ? long(labels[index]) : -1;
        labels[index] = GetAnnotationIDForAnn(content);
        // A text label needs room below the model.
        if (grows)
            put_RawPosition(RectF(10, 20, 40, 700));
        return previous;
    }
    // Only the number of objects is noted, which is enough to show that the controller passes the
    // array on.
    void AddLabels(CAnnotationArray& objects, const PointF&) override { dropped += int(objects.GetCount()); }
    std::map<int, ANNOTATION_ID> labels;
    std::vector<int> deleted;
    bool grows = false;
    int dropped = 0;
};

// The page heights the label changes ask for.
class EditLabelController : public CScrivPageController {
public:
    using CScrivPageController::CScrivPageController;
    // Records the height without changing the page, so the model stays at the height the test has
    // set and a request can be read from the list.
    long SetPageHeight(int height) override
    {
        asked.push_back(height);
        return S_OK;
    }
    std::vector<int> asked;
};

// Goes through what can happen to a label: it is already there, it is exchanged for one of no
// consequence, it makes the model grow, or it is removed. The number of events and the requested
// page heights tell these apart.
TEST_F(PageEditPropertiesTest, ThreeDimensionalLabels)
{
    auto labelling = boost::make_shared<EditLabelController>(document.get(), model);
    // The fixture's controller is exchanged before anything is placed, so Place works through the
    // recording one too. The event handlers hang on the document's notifier and go on working.
    controller = labelling;
    model->SetPageHeight(600);
    auto* labelled = new EditLabelled;
    CComPtr<IAnnotation4Base> owner;
    owner.Attach(labelled);
    owner->put_RawPosition(RectF(10, 20, 40, 20));
    const ANNOTATION_ID id = Place(owner, "model");
    CComPtr<IAnnotation4Base> shape = EditTestBox(ANNOTATION_PEN);
    const ANNOTATION_ID shapeId = controller->AddToMasterList(shape, true);
    const ANNOTATION_ID textId = controller->AddToMasterList(EditTestBox(ANNOTATION_TEXT), true);
    // Taken while the model still has its first size. It serves for the shape label; once the
    // model has grown, the rectangle has to be asked for again.
    const std::string redraw = "area " + EditTestRect(owner->get_RedrawRect(false, 1.0f));

    // The label already there: nothing to redraw.
    labelled->labels[2] = shapeId;
    EXPECT_EQ(S_OK, controller->Replace3DObjectLabel(id, shapeId, 2, true));
    EXPECT_TRUE(events.empty());

    // A shape for a shape of the same size: only the redraw.
    labelled->labels[3] = controller->AddToMasterList(EditTestBox(ANNOTATION_PEN), true);
    EXPECT_EQ(S_OK, controller->Replace3DObjectLabel(id, shapeId, 3, false));
    // The first five characters are "area ", so substr(5) leaves the bare rectangle for the
    // content line.
    EXPECT_EQ(EditLines({ redraw, "content " + redraw.substr(5) }), events);
    EXPECT_TRUE(labelling->asked.empty());

    // A text label that makes the model taller: the page may have to grow.
    events.clear();
    labelled->grows = true;
    EXPECT_EQ(S_OK, controller->Replace3DObjectLabel(id, textId, 4, false));
    EXPECT_EQ(textId, labelled->labels[4]);
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ("area " + EditTestRect(owner->get_RedrawRect(true, 1.0f)), events[0]);
    // The page is 600 high and the model now ends at 720, so 720 + 30 = 750 is asked for, by the
    // same rule as for other objects that grow.
    EXPECT_EQ(std::vector<int>({ 750 }), labelling->asked);

    // No label id: the label at the index goes, whatever the index.
    events.clear();
    EXPECT_EQ(S_OK, controller->Replace3DObjectLabel(id, kEditNoId, 17, false));
    // Index 17 was never filled. The controller hands it to the model as it is and leaves it to
    // the model to judge the index.
    EXPECT_EQ(std::vector<int>({ 17 }), labelled->deleted);
    EXPECT_EQ(2u, events.size());

    CAnnotationArray dropped;
    dropped.Add(shape);
    EXPECT_EQ(S_OK, controller->DropLabelOn3DObject(labelled, dropped, PointF(1, 1)));
    EXPECT_EQ(1, labelled->dropped);
    // An id that stands for nothing is different from the no-object id: the latter asks for the
    // removal of a label, while the former is a mistake and is refused.
    EXPECT_EQ(E_INVALIDARG, controller->Replace3DObjectLabel(id, id + 100, 0, false));
}

// A question contains its text as a part of itself. The call therefore clones the whole question,
// returns the clone as the new group, and gives the id of the body inside it as the new text.
TEST_F(PageEditPropertiesTest, DecoratedTextIsReformattedInAClone)
{
    ITempFileManager* workingSet = document->GetTempFileManager().get();
    CComPtr<IAnnotation4Base> question = CQuestionUtilities::CreateQuestionAnnotation(
        L"1.", 60, L"Which?", 600, "choice", "upper-alpha", "1", "1", "", "", L"", nullptr, workingSet);
    ASSERT_TRUE(question);
    const ANNOTATION_ID id = Place(question, "question");
    CComPtr<IAnnotation4Base> source = EditTestText(workingSet, L"Reformatted");
    ANNOTATION_ID newGroup = 5;
    ANNOTATION_ID newText = 5;
    // 12345 is not the id of a text in this test. For a question the controller finds the text by
    // its place in the question, so the argument does not have to be right.
    EXPECT_EQ(S_OK,
        controller->ReplaceTextAnnotationInsideGroup(
            id, 12345, EditTestFormatting(source), &newGroup, &newText));
    CComPtr<IAnnotation4Base> clone = model->FindInMasterList(newGroup);
    ASSERT_TRUE(clone);
    EXPECT_EQ(std::vector<ANNOTATION_ID>({ newGroup }), Foreground());
    CComPtr<IAnnotation4List> parts = CAnnotationManipulator::MakeList(clone);
    ASSERT_TRUE(parts && parts->GetCount() > 1);
    // The body is the second part. The assertion above makes sure that there is more than one part
    // before index 1 is used.
    CComPtr<IAnnotation4Base> body = parts->GetSubAnnotationByIndex(1);
    EXPECT_EQ(newText, GetAnnotationIDForAnn(body));
    EXPECT_STREQ(source->getPlainText().GetString(), body->getPlainText().GetString());
    EXPECT_EQ(EditLines({ "replaced question " + std::to_string(int(newGroup)) + " -1 -1" }), Changes());

    // Student-edited decorated text is left alone; other objects refused.
    for (const auto& c : { std::make_pair(ANNOTATION_TYPE(26), long(S_OK)),
             std::make_pair(ANNOTATION_PEN, long(E_UNEXPECTED)) }) {
        // Place clears the events of the round before, so the check for no changes covers just
        // this call. newGroup still holds an id from earlier, which is why its reset to the
        // no-object id is visible.
        const ANNOTATION_ID other = Place(EditTestBox(c.first), "other");
        EXPECT_EQ(c.second,
            controller->ReplaceTextAnnotationInsideGroup(
                other, kEditNoId, EditTestFormatting(source), &newGroup, &newText));
        EXPECT_EQ(kEditNoId, newGroup);
        EXPECT_TRUE(Changes().empty());
    }
}

// Two documents are open at once, each with its own notifier, model and controller. A change in
// one must not be heard in the other, which would happen if notifier or undo state were shared.
TEST_F(PageEditPropertiesTest, TwoLessonsKeepTheirChangesApart)
{
    boost::shared_ptr<CScrivletDocument> second = mosaiq::test::MakeTestLesson();
    boost::shared_ptr<CScrivPageModel> secondModel(
        new CScrivPageModel(second.get(), PAGE_ID(L"page1.svg"), CAtlString(L"Editing")));
    auto secondController = boost::make_shared<CScrivPageController>(second.get(), secondModel);
    std::vector<std::string> heard;
    second->GetNotifier()->AnnotationMoved +=
        [&](PAGE_ID, ANNOTATION_ID, RectF, RectF, const POINTER_ID&) { heard.push_back("moved"); };
    second->GetNotifier()->PropertyChanged += [&](PAGE_ID, ANNOTATION_ID, const CAnnProp*, const CAnnProp*,
                                                  const POINTER_ID&) { heard.push_back("property"); };
    const ANNOTATION_ID id = Place(EditTestBox(ANNOTATION_PEN), "box");
    const ANNOTATION_ID otherId = secondController->AddToMasterList(EditTestBox(ANNOTATION_PEN), true);
    // An ASSERT, since the last step moves this object and a failure to place it would make the
    // result there meaningless.
    ASSERT_EQ(S_OK, secondController->AddToForeground(otherId, 0xFFFFFFFFu, nullptr, POINTER_ID(0)));

    EXPECT_EQ(S_OK, controller->PutPosition(id, RectF(1, 2, 3, 4), POINTER_ID(0)));
    EXPECT_EQ(
        S_OK, controller->PutAnnotationProperty(id, CLongProp(PROPERTYID(4), 9), nullptr, POINTER_ID(0)));
    EXPECT_TRUE(heard.empty());
    // The new bounds RectF(1, 2, 3, 4) appear as the edges 1 2 4 6. The events of the first page
    // are all there, so the silence of the second notifier is not due to nothing having happened.
    EXPECT_EQ(EditLines({ "moved box 10 20 50 40 to 1 2 4 6 0", "property box 4 0" }), Changes());
    EXPECT_EQ(S_OK, secondController->PutPosition(otherId, RectF(1, 2, 3, 4), POINTER_ID(0)));
    EXPECT_EQ(std::vector<std::string>({ "moved" }), heard);
}

// A graph holds some texts as labels with a fixed role and others as plain children. A clone must
// enter the role of a label it replaces, whereas for another text there is only the list of
// children, where it is added at the end.
TEST_F(PageEditPropertiesTest, TextInsideAGraphGoesToAnEqualLabelOrToTheEnd)
{
    CAnnotationManipulator::RegisterGraphFactory(
        boost::shared_ptr<IAnnotationGraphFactory>(new mosaiq::test::RecordingGraphFactory));
    CComPtr<IAnnotation4Base> graph = CreateAnnotationObject(ANNOTATION_2DGRAPH, nullptr);
    // The factory is needed only while the graph is created. It is released before the ASSERT
    // below, because a failing ASSERT leaves the test at once and the factory would stay
    // registered for the tests that follow.
    CAnnotationManipulator::ReleaseGraphFactory();
    ASSERT_TRUE(graph);
    ITempFileManager* workingSet = document->GetTempFileManager().get();
    CComPtr<IAnnotation4Base> title = EditTestText(workingSet, L"Title");
    CComPtr<IAnnotation4Base> note = EditTestText(workingSet, L"Note");
    CComPtr<IAnnotation4Graph2D> face;
    graph->QueryInterface(UUID_IAnnotation4Graph2D, reinterpret_cast<void**>(&face.p));
    ASSERT_TRUE(face);
    face->SetLabel(title, IAnnotation4Graph2D::LabelType_t { 0 });
    CComPtr<IAnnotation4Parent> parent = CAnnotationManipulator::MakeParent(graph);
    ASSERT_EQ(S_OK, parent->InsertAnnotation(note, -1));
    Place(graph, "graph");
    const ANNOTATION_ID titleId = GetAnnotationIDForAnn(title);
    const ANNOTATION_ID noteId = GetAnnotationIDForAnn(note);
    // Counted and not assumed, as a graph may have children of its own besides the two texts.
    const unsigned children = parent->GetCount();

    // A font change on a label: the clone becomes that same label.
    EXPECT_EQ(S_OK, controller->PutAnnotationProperty(titleId, EditTestFont(), nullptr, POINTER_ID(0)));
    // Asking for the same label role gives another object with the old id, so the clone did not
    // merely join the children but took the title's role.
    CComPtr<IAnnotation4Base> newTitle = face->GetLabel(IAnnotation4Graph2D::LabelType_t { 0 });
    ASSERT_TRUE(newTitle);
    EXPECT_NE(title.p, newTitle.p);
    EXPECT_EQ(titleId, GetAnnotationIDForAnn(newTitle));
    // On another text: the old one leaves the graph, the clone comes last.
    EXPECT_EQ(S_OK, controller->PutAnnotationProperty(noteId, EditTestFont(), nullptr, POINTER_ID(0)));
    ASSERT_EQ(children, parent->GetCount());
    CComPtr<IAnnotation4Base> newNote = parent->GetSubAnnotationByIndex(children - 1);
    EXPECT_NE(note.p, newNote.p);
    EXPECT_EQ(noteId, GetAnnotationIDForAnn(newNote));
    // Counts how often each child occurs. If the map has as many entries as the graph has
    // children, no object is listed twice, and neither of the two old texts may be among them. The
    // equal number of children alone would not show this.
    std::map<IAnnotation4Base*, int> copies;
    for (unsigned i = 0; i < parent->GetCount(); ++i)
        ++copies[parent->GetSubAnnotationByIndex(i).p];
    EXPECT_EQ(children, copies.size());
    EXPECT_EQ(0u, copies.count(title.p) + copies.count(note.p));
    // Each clone stands where its text stood on the page.
    EXPECT_TRUE(model->IsInForegroundList(titleId));
    EXPECT_TRUE(model->IsInForegroundList(noteId));
    EXPECT_FALSE(model->IsInForegroundList(GetAnnotationIDForAnn(title)));
    EXPECT_FALSE(model->IsInForegroundList(GetAnnotationIDForAnn(note)));
    // Children hold their graph: the test lets them go so that both are freed.
    while (parent->GetCount() > 0)
        parent->RemoveAnnotation(parent->GetSubAnnotationByIndex(0));
}

// In a table, the clone has to be accepted by a cell. The text here stands on the page and in no
// cell, so the table refuses the clone, and the exchange of id and GUID that goes with a clone
// must leave no trace.
TEST_F(PageEditPropertiesTest, ATableThatRefusesTheCloneKeepsItsText)
{
    ITempFileManager* workingSet = document->GetTempFileManager().get();
    CComPtr<IAnnotation4Base> tableObject = CreateTableAnnotation(document->GetTempFileManager(), 1, 1);
    CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(tableObject);
    ASSERT_TRUE(table);
    // The text is in no cell of that table.
    CComPtr<IAnnotation4Base> text = EditTestText(workingSet, L"Cell");
    const ANNOTATION_ID id = Place(text, "text");
    const CAtlString guid = editingtest::Guid(text);
    ANNOTATION_ID newId = 5;
    // Called directly with the table and not through PutAnnotationProperty, which would look for
    // the text's real surroundings. Any negative result counts as a refusal.
    EXPECT_GT(0, controller->PutAnnotationPropertyInTable(table, id, EditTestFont(), &newId, POINTER_ID(0)));
    EXPECT_EQ(kEditNoId, newId);
    // Checked from both sides: the id leads to the old text, and the old text answers with that id
    // and its old GUID. If only one side were put back, later changes would reach the wrong
    // object.
    EXPECT_EQ(text.p, model->FindInMasterList(id).p);
    EXPECT_EQ(id, GetAnnotationIDForAnn(text));
    EXPECT_EQ(guid, editingtest::Guid(text));
    EXPECT_EQ(std::vector<ANNOTATION_ID>({ id }), Foreground());
}

// Reformatting a text inside a group puts the group's other members into
// the rebuilt group: an equation among them stays joined to its graph.
TEST_F(PageEditPropertiesTest, ARebuiltGroupKeepsItsMembersConnections)
{
    ITempFileManager* workingSet = document->GetTempFileManager().get();
    CComPtr<IAnnotation4Base> source = EditTestText(workingSet, L"Reformatted");
    CComPtr<IAnnotation4Base> text = EditTestText(workingSet, L"Plain");
    CComPtr<IAnnotation4Base> graph = editingtest::Own(new TestEndPoint(ANNOTATION_2DGRAPH));
    CComPtr<IAnnotation4Base> equation = editingtest::Own(new TestEndPoint(ANNOTATION_EQUATION));
    Place(graph, "graph");
    const ANNOTATION_ID groupId = Place(editingtest::Group({ equation, text }), "group");
    // The equation is connected while it is already a member of the group, and the graph stands
    // outside. The connection thus crosses the border of the group that is about to be rebuilt.
    CComPtr<IAnnotation4Base> connection = CAnnotationManipulator::Connect(equation, graph);
    ASSERT_TRUE(connection);
    const ANNOTATION_ID connectionId = Place(connection, "connection");

    ANNOTATION_ID newGroup = 0;
    ANNOTATION_ID newText = 0;
    ASSERT_EQ(S_OK,
        controller->ReplaceTextAnnotationInsideGroup(
            groupId, GetAnnotationIDForAnn(text), EditTestFormatting(source), &newGroup, &newText));
    EXPECT_TRUE(model->IsInForegroundList(newGroup));
    // The same connection, with its old id, is still on the page. This differs from
    // ReplaceAnnotation on an end object, which makes a new link: here the equation itself moves
    // into the new group, so its connection can stay.
    EXPECT_TRUE(model->IsInForegroundList(connectionId));
    EXPECT_TRUE(CAnnotationManipulator::IsConnected(graph));
    EXPECT_TRUE(CAnnotationManipulator::IsConnected(equation));
    CAnnotationArray scratch;
    CAnnotationManipulator::DisconnectAll(equation, scratch);
}

} // namespace
