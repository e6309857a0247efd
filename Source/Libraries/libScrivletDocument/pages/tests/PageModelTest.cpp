// The page model: start values and accessors, the page height, registering
// objects (ids, GUIDs, compound parts, thumbnail advice), the z-order codes
// and the tool boundary, removing, shuffling and merging the z-order,
// substitution and swapping, left ordering and emptying.

#include "CScrivPageModel.h"

#include "AnnotationFactory.h"
#include "BrowserTestObjects.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CPositionProp.h"
#include "CScrivletDocument.h"
#include "CStringProp.h"
#include "IAnnotation4List.h"
#include "MakeTestLesson.h"
#include "RecordingBrowserDelegate.h"
#include "TestBox.h"

#include <QString>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// The same value serves three ends: AddToMasterList returns it for a null object, an object
// without an id reads back as it, and the index lookups return it for "not shown". That is why it
// can be compared with an index as well as with an id.
constexpr ANNOTATION_ID kNoId = 0xFFFFFFFFu;

std::string Text(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString()).toStdString();
}

// Attach takes over the reference the new object starts with, so the returned pointer is the sole
// owner and the object dies with its last holder. The bottom edge is a parameter because the page
// height is computed from it.
CComPtr<IAnnotation4Base> Box(ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE, float bottom = 50)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(type));
    box->put_RawPosition(10, 10, 60, bottom, true);
    return box;
}

// The property starts at -1, and the cut to 32 bits turns -1 into 0xFFFFFFFF. An object that
// leaves the property unset therefore reads as kNoId and needs no check of the result code.
ANNOTATION_ID IdOf(IAnnotation4Base* object)
{
    CLongProp id(PROPERTYID(7), -1);
    object->GetProperty(&id);
    return ANNOTATION_ID(uint64_t(id.m_Value) & 0xFFFFFFFFu);
}

// Gives an object an id before it is registered, as if it had been on a page already.
// AddToMasterList then keeps or replaces that id depending on its second argument.
void SetId(IAnnotation4Base* object, ANNOTATION_ID id)
{
    object->PutProperty(CLongProp(PROPERTYID(7), int64_t(id)));
}

// Reads the GUID that AnnotationForGUID looks objects up by. It is a different property from the
// one FileGuidBox answers, which holds the id from the file.
CAtlString GuidOf(IAnnotation4Base* object)
{
    CStringProp guid(PROPERTYID(71));
    object->GetProperty(&guid);
    return guid.m_Value;
}

// A group from the factory holding the given objects.
CComPtr<IAnnotation4Base> Group(std::initializer_list<IAnnotation4Base*> members)
{
    // The list interface is queried from the group itself, so what is inserted through the list
    // becomes part of the returned group. The members get no ids here; that is left to the
    // registration of the group.
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    CComPtr<IAnnotation4List> list;
    group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p));
    for (IAnnotation4Base* member : members)
        list->InsertAnnotation2(member, -1);
    return group;
}

// A piece of an ordering question on the given side.
class OrderingPiece : public TestBox {
public:
    // The type is fixed to ANNOTATION_ORDERING, and only the side is answered here. Other
    // properties go on to TestBox, so the id and the GUID work as for a plain box.
    explicit OrderingPiece(E_POSITION side)
        : TestBox(ANNOTATION_ORDERING)
        , m_side(side)
    {
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        // The null test must come first, as the id is read through the pointer. The cast is
        // unchecked: whoever asks for property 99 has to pass a CPositionProp.
        if (property && int(property->m_ID) == 99) {
            static_cast<CPositionProp*>(property)->m_Value = m_side;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }

private:
    E_POSITION m_side;
};

// An object read from a file under the given xml:id.
class FileGuidBox : public TestBox {
public:
    // An empty string stands for an object that was read without an xml:id.
    explicit FileGuidBox(const wchar_t* fileGuid)
        : m_fileGuid(fileGuid)
    {
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        // The cast relies on property 118 being asked for with a CStringProp. Null and other
        // properties fall through to TestBox.
        if (property && int(property->m_ID) == 118) {
            static_cast<CStringProp*>(property)->m_Value = m_fileGuid;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }

private:
    CAtlString m_fileGuid;
};

class PageModelTest : public ::testing::Test {
protected:
    // Each test starts on an empty page with this id and name. The name given here is also the one
    // later renames are measured against.
    PageModelTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page3.svg"), CAtlString(L"Fractions")))
    {
    }

    // Registers and places the object on top of the ordinary objects.
    ANNOTATION_ID Place(IAnnotation4Base* object, unsigned position = 0xFFFFFFFFu)
    {
        // With false an id the object already has is kept, so an object that is registered already
        // can be passed here again.
        const ANNOTATION_ID id = model->AddToMasterList(object, false);
        // EXPECT rather than ASSERT, since the fatal form returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(S_OK, model->AddToForeground(id, position));
        return id;
    }
    // Copies the z-order from the bottom to the top, so a position in the vector is the index the
    // model reports. An empty page gives an empty vector.
    std::vector<ANNOTATION_ID> Order()
    {
        CAtlArray<ANNOTATION_ID> ids;
        model->GetAnnotationIDArray(ids);
        return std::vector<ANNOTATION_ID>(ids.GetData(), ids.GetData() + ids.GetCount());
    }
    // The tool boundary, seen where a probe goes with 0xFFFFFFFF; the probe
    // leaves again.
    unsigned Boundary()
    {
        // With three boxes and a ruler the probe lands at index 3, just below the ruler, and that
        // index is the boundary before the probe came. It leaves the z-order but stays in the
        // master list, so count registered objects before calling this.
        CComPtr<IAnnotation4Base> probe = Box();
        const ANNOTATION_ID id = model->AddToMasterList(probe, true);
        model->AddToForeground(id, 0xFFFFFFFFu);
        const unsigned index = model->GetForegroundAnnotationIndex(id);
        model->RemoveFromForeground(id);
        return index;
    }

    // The document must be declared before the model: members are built in this order, and the
    // model is given document.get(). They are destroyed in reverse, so the document outlives the
    // model that was built on it.
    boost::shared_ptr<CScrivletDocument> document;
    std::unique_ptr<CScrivPageModel> model;
};

// Pins what a page has before anything is placed on it. Other tests build on these values, above
// all the height of 600 and the name.
TEST_F(PageModelTest, NewModelStartValues)
{
    EXPECT_EQ(0u, model->GetForegroundAnnotationCount());
    EXPECT_EQ(600, model->GetPageHeight());
    EXPECT_EQ(80u, model->GetThumbnailWidth());
    EXPECT_EQ("Fractions", Text(model->GetPageName()));
    EXPECT_FALSE(model->IsPageRenamed());
    EXPECT_TRUE(model->GetUniquePageID() == PAGE_ID(L"page3.svg"));
    EXPECT_FALSE(model->IsThemeDesignPage());
    ASSERT_NE(nullptr, model->GetVoxtalPageAttr());
    EXPECT_EQ(1, model->GetVoxtalPageAttr()->m_kind);
    EXPECT_EQ(GXBrushConfigure::Solid, model->GetBackgroundBrush().GetActiveBrushType());

    const std::string guid = Text(model->getPageGuid());
    // rfind with position 0 can match at the very start only, so a result of 0 means "begins
    // with". The five characters of the prefix leave 25 for the generated part.
    EXPECT_EQ(0u, guid.rfind("page.", 0)) << guid;
    EXPECT_EQ(30u, guid.size()) << guid;
    EXPECT_EQ(guid, Text(model->GetXmlId()));
    EXPECT_EQ("urn:com.orvanco.scrivlet:" + guid, Text(model->GetPageUrn()));

    CAtlArray<CComPtr<IAnnotation4Base>> all;
    model->GetAllAnnotations(all);
    EXPECT_EQ(0u, all.GetCount());
    EXPECT_FALSE(model->FindInMasterList(0));
}

// The page counts as renamed while its name differs from the one it was built with, not because
// the setter was called. A flag set on each change would fail the last step.
TEST_F(PageModelTest, RenamingBackIsNoRename)
{
    model->SetPageName(CAtlString(L"Decimals"));
    EXPECT_TRUE(model->IsPageRenamed());
    // The comparison is exact.
    model->SetPageName(CAtlString(L"fractions"));
    EXPECT_TRUE(model->IsPageRenamed());
    model->SetPageName(CAtlString(L"Fractions"));
    EXPECT_FALSE(model->IsPageRenamed());
}

TEST_F(PageModelTest, NewPageGuid)
{
    const CAtlString first = model->getPageGuid();
    // Null asks for a newly generated GUID of the usual form. A string, as below, is taken as it
    // is, even at 10 characters instead of 30.
    model->setNewPageGuid(nullptr);
    const std::string fresh = Text(model->getPageGuid());
    EXPECT_NE(Text(first), fresh);
    EXPECT_EQ(0u, fresh.rfind("page.", 0));
    EXPECT_EQ(30u, fresh.size());
    model->setNewPageGuid(L"page.given");
    EXPECT_EQ("page.given", Text(model->getPageGuid()));
    EXPECT_EQ("page.given", Text(model->GetXmlId()));
}

TEST_F(PageModelTest, PageHeightKeepsTheContentHeight)
{
    // Content down to 770 needs 800 with the margin.
    Place(Box(ANNOTATION_RASTERIMAGE, 770));
    // The result is the request held between the content height of 800 and the largest page of
    // 6000. So 700 and -5 both give 800, 6001 gives 6000, and 1200 passes unchanged.
    struct Case {
        int requested;
        long expected;
    } cases[] = {
        { 100, 800 },
        { 6000, 6000 },
        { 6001, 6000 },
        { 700, 800 },
        { 1200, 1200 },
        { -5, 800 },
    };
    // The rows run on one model, so the request for 700 also shows that a page grown to 6000
    // shrinks again, but no further than its content.
    for (const Case& c : cases) {
        model->SetPageHeight(c.requested);
        EXPECT_EQ(c.expected, model->GetPageHeight()) << c.requested;
    }
}

// What undo puts back: exactly the height given, even above content it
// leaves below the page; no height a page cannot have.
TEST_F(PageModelTest, RestoredPageHeightIsTheHeightGiven)
{
    Place(Box(ANNOTATION_RASTERIMAGE, 770));
    // True reports that the height changed, here from 600 to 800. Placing the box had not adjusted
    // it yet.
    EXPECT_TRUE(model->RecalculatePageHeight());
    EXPECT_EQ(800, model->GetPageHeight());
    // Zero, a negative height and one above 6000 are ignored, and the 800 stays. Unlike
    // SetPageHeight, nothing is moved to the nearest valid value.
    for (long height : { 0L, -1L, 6001L })
        model->RestorePageHeight(height);
    EXPECT_EQ(800, model->GetPageHeight());
    // 600 is accepted although the box reaches down to 770, where SetPageHeight would have
    // answered 800.
    model->RestorePageHeight(600);
    EXPECT_EQ(600, model->GetPageHeight());
}

// A bottom edge of 5990 would fit, but its margin carries it past 6000. For 1e30 and infinity the
// limit has to be applied before the value becomes an integer, because converting a float that is
// out of range is undefined in C++.
TEST_F(PageModelTest, PageHeightStopsAtTheLargestPage)
{
    // Edges no integer holds count as the largest page.
    for (float bottom : { 5990.0f, 7000.0f, 1e30f, std::numeric_limits<float>::infinity() }) {
        // A fresh page for each edge: an earlier box would otherwise still hold the height at
        // 6000, and the first recalculation would report no change.
        CScrivPageModel page(document.get(), PAGE_ID(L"page9.svg"), CAtlString(L"Tall"));
        const ANNOTATION_ID id = page.AddToMasterList(Box(ANNOTATION_RASTERIMAGE, bottom), false);
        page.AddToForeground(id, 0xFFFFFFFFu);
        EXPECT_TRUE(page.RecalculatePageHeight()) << bottom;
        EXPECT_EQ(6000, page.GetPageHeight()) << bottom;
        // The second call finds the height already at the limit and reports no change, so a caller
        // can tell whether there is anything to update.
        EXPECT_FALSE(page.RecalculatePageHeight()) << bottom;
    }
}

// Three cases decide the id: an object without one gets a new id, an object with one keeps it when
// the second argument is false, and true forces a new id even if the old one is free, as 4243 is
// here.
TEST_F(PageModelTest, RegisteringChoosesTheId)
{
    CComPtr<IAnnotation4Base> fresh = Box();
    const ANNOTATION_ID first = model->AddToMasterList(fresh, false);
    EXPECT_NE(kNoId, first);
    EXPECT_EQ(first, IdOf(fresh));
    EXPECT_EQ(fresh, model->FindInMasterList(first));
    EXPECT_EQ(fresh, model->AnnotationForGUID(GuidOf(fresh)));

    CComPtr<IAnnotation4Base> known = Box();
    SetId(known, 4242);
    EXPECT_EQ(4242u, model->AddToMasterList(known, false));
    EXPECT_EQ(known, model->FindInMasterList(4242));

    CComPtr<IAnnotation4Base> renumbered = Box();
    SetId(renumbered, 4243);
    const ANNOTATION_ID given = model->AddToMasterList(renumbered, true);
    EXPECT_NE(4243u, given);
    EXPECT_NE(first, given);
    // The new id is written back into the object, so the object and the master list agree on it.
    EXPECT_EQ(given, IdOf(renumbered));
    EXPECT_FALSE(model->FindInMasterList(4243));

    // Nothing is registered for a null object.
    EXPECT_EQ(kNoId, model->AddToMasterList(CComPtr<IAnnotation4Base>(), false));
    CAtlArray<CComPtr<IAnnotation4Base>> all;
    model->GetAllAnnotations(all);
    // fresh, known and renumbered make three; the null object added no entry.
    EXPECT_EQ(3u, all.GetCount());
}

TEST_F(PageModelTest, GroupPartsWithoutIdsAreRegistered)
{
    // Members that were on the page before they were grouped keep their ids.
    CComPtr<IAnnotation4Base> a = Box();
    CComPtr<IAnnotation4Base> b = Box();
    const ANNOTATION_ID idA = model->AddToMasterList(a, false);
    const ANNOTATION_ID idB = model->AddToMasterList(b, false);
    CComPtr<IAnnotation4Base> grouped = Group({ a, b });
    // Both members have ids already, so registering the group adds just the group: two boxes and
    // one group make the three entries counted below.
    model->AddToMasterList(grouped, false);
    EXPECT_EQ(idA, IdOf(a));
    EXPECT_EQ(idB, IdOf(b));
    CAtlArray<CComPtr<IAnnotation4Base>> all;
    model->GetAllAnnotations(all);
    EXPECT_EQ(3u, all.GetCount());

    // A new group brings its members with it, each under a new id.
    CScrivPageModel page(document.get(), PAGE_ID(L"page4.svg"), CAtlString(L"New"));
    CComPtr<IAnnotation4Base> c = Box();
    CComPtr<IAnnotation4Base> d = Box();
    CComPtr<IAnnotation4Base> fresh = Group({ c, d });
    // The ids of c and d are assigned during this call, so they can be read only after it.
    const ANNOTATION_ID group = page.AddToMasterList(fresh, false);
    ASSERT_NE(kNoId, IdOf(c));
    ASSERT_NE(kNoId, IdOf(d));
    EXPECT_NE(IdOf(c), IdOf(d));
    EXPECT_EQ(c, page.FindInMasterList(IdOf(c)));
    EXPECT_EQ(d, page.AnnotationForGUID(GuidOf(d)));
    // The group is top level: a part's entry is found through it.
    page.AddToForeground(group, 0xFFFFFFFFu);
    // GetForegroundAnnotationIndex2 climbs from the part to the group that holds it, which stands
    // at index 0. GetForegroundAnnotationIndex looks for the id in the z-order itself, where a
    // part has no entry.
    EXPECT_EQ(0u, page.GetForegroundAnnotationIndex2(IdOf(d)));
    EXPECT_EQ(0xFFFFFFFFu, page.GetForegroundAnnotationIndex(IdOf(d)));
    EXPECT_EQ(0xFFFFFFFFu, page.GetForegroundAnnotationIndex2(9999));
}

TEST_F(PageModelTest, BrowserContentChangeInvalidatesTheThumbnail)
{
    std::vector<PAGE_ID> invalidated;
    document->GetNotifier()->PageThumbnailInvalidated += [&](PAGE_ID page) { invalidated.push_back(page); };
    auto* browser = new mosaiq::test::TestBrowser;
    CComPtr<IAnnotation4Base> object;
    // The object pointer takes over the starting reference. It keeps the browser alive after
    // EmptyModel has let go of it, so the raw pointer is still valid for the last calls of the
    // test.
    object.Attach(static_cast<IAnnotation4Base*>(browser));
    auto view = boost::make_shared<mosaiq::test::RecordingBrowserDelegate>();
    ASSERT_TRUE(browser->SetBrowserDelegate(view));
    // Registering is enough for the page to follow the browser's content; the object is never
    // placed in the z-order here.
    model->AddToMasterList(object, false);

    view->completed(false);
    ASSERT_EQ(1u, invalidated.size());
    EXPECT_TRUE(invalidated[0] == PAGE_ID(L"page3.svg"));

    // An emptied page is no longer advised.
    model->EmptyModel();
    view->completed(false);
    // The count stays at 1: the second completion still reaches the browser, but no longer the
    // page.
    EXPECT_EQ(1u, invalidated.size());
    browser->SetBrowserDelegate({});
    browser->GoingOutOfScope();
}

// Three objects and rulers above them: the tool boundary is 3. An index up
// to the boundary or past the end is a place among the ordinary objects
// (an object put back there after an undo, or stepped forward from the top,
// stays below the tools); only one between them is a place among the tools.
TEST_F(PageModelTest, ForegroundPositionCodes)
{
    // The boundary column is the value after the object was added. It grows from 3 to 4 when the
    // object joins the ordinary ones and stays 3 when it joins the tools. In the last row five
    // objects are shown, so 4 lies strictly between boundary and count, and the object lands
    // between the two rulers.
    struct Case {
        const char* name;
        int rulers;
        unsigned position;
        unsigned index;
        unsigned boundary;
    } cases[] = {
        { "top of the ordinary objects", 1, 0xFFFFFFFFu, 3, 4 },
        { "above the tools", 1, 0xFFFFFFFEu, 4, 3 },
        { "bottom", 1, 0xFFFFFFFDu, 0, 4 },
        { "index below the boundary", 1, 1, 1, 4 },
        { "index at the boundary", 1, 3, 3, 4 },
        { "count above the boundary", 1, 4, 3, 4 },
        { "count equal to the boundary", 0, 3, 3, 4 },
        { "beyond the count", 1, 9, 3, 4 },
        { "among the tools", 2, 4, 4, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs an untouched page, since adding the object changes both the count and the
        // boundary the next position would be judged by.
        model.reset(new CScrivPageModel(document.get(), PAGE_ID(L"page3.svg"), CAtlString(L"Tools")));
        for (int i = 0; i < 3; ++i)
            Place(Box());
        for (int i = 0; i < c.rulers; ++i)
            Place(Box(ANNOTATION_RULER), 0xFFFFFFFEu);
        CComPtr<IAnnotation4Base> added = Box();
        const ANNOTATION_ID id = model->AddToMasterList(added, false);
        EXPECT_EQ(S_OK, model->AddToForeground(id, c.position));
        EXPECT_EQ(c.index, model->GetForegroundAnnotationIndex(id));
        EXPECT_EQ(added, model->GetForegroundAnnotationByIndex(c.index));
        // The second row adds a plain box and the boundary still stays at 3: the position code
        // puts an object among the tools, not its type.
        EXPECT_EQ(c.boundary, Boundary());
    }
}

// Taken off and added again at its place, each object stands where it
// stood; a tool at the bottom of two or more stays a tool, on top of them.
TEST_F(PageModelTest, AnObjectGoesBackToItsPlace)
{
    for (size_t at = 0; at < 6; ++at) {
        SCOPED_TRACE(at);
        model.reset(new CScrivPageModel(document.get(), PAGE_ID(L"page3.svg"), CAtlString(L"Places")));
        for (int i = 0; i < 3; ++i)
            Place(Box());
        for (int i = 0; i < 3; ++i)
            Place(Box(ANNOTATION_RULER), 0xFFFFFFFEu);
        std::vector<ANNOTATION_ID> expected = Order();
        const ANNOTATION_ID id = expected[at];
        // The place has to be read while the object is still shown; afterwards it is 0xFFFFFFFF,
        // which AddToForeground would take as the top of the ordinary objects. It is not always
        // the bare index either: for the topmost tool, index 5 would equal the count left after
        // removal and mean an ordinary place.
        const unsigned place = model->GetForegroundPlace(id);
        model->RemoveFromForeground(id);
        EXPECT_EQ(0xFFFFFFFFu, model->GetForegroundPlace(id));
        EXPECT_EQ(S_OK, model->AddToForeground(id, place));
        // The lowest tool stood at index 3, which is the boundary, and a position equal to the
        // boundary means an ordinary object. To remain a tool it goes on top, so objects 0 to 5
        // end as 0, 1, 2, 4, 5, 3.
        if (at == 3) {
            expected.erase(expected.begin() + 3);
            expected.push_back(id);
        }
        EXPECT_EQ(expected, Order());
        EXPECT_EQ(3u, model->GetMeasuringToolBoundary());
    }
}

TEST_F(PageModelTest, ForegroundRefusesUnknownIds)
{
    Place(Box());
    // The reserved value is refused as a bad argument, while an ordinary number that is not
    // registered just fails. Neither leaves an entry behind.
    EXPECT_EQ(E_INVALIDARG, model->AddToForeground(kNoId, 0xFFFFFFFFu));
    EXPECT_EQ(E_FAIL, model->AddToForeground(777, 0xFFFFFFFFu));
    EXPECT_EQ(1u, model->GetForegroundAnnotationCount());
    // With one object shown, index 1 is the first past the end. The "not found" index may be
    // passed on as well and yields null.
    EXPECT_FALSE(model->GetForegroundAnnotationByIndex(1));
    EXPECT_FALSE(model->GetForegroundAnnotationByIndex(0xFFFFFFFFu));
    EXPECT_EQ(0xFFFFFFFFu, model->GetForegroundAnnotationIndex(static_cast<IAnnotation4Base*>(nullptr)));
}

TEST_F(PageModelTest, ClonerLosesFlagAndLock)
{
    CComPtr<IAnnotation4Base> cloner = Box();
    cloner->PutProperty(CBoolProp(PROPERTYID(6), true));
    cloner->PutProperty(CLongProp(PROPERTYID(5), 3));
    const ANNOTATION_ID id = model->AddToMasterList(cloner, false);
    // Registering alone leaves the lock in place; it is gone after the object has been placed.
    EXPECT_TRUE(model->IsItemLocked(id));
    Place(cloner);
    // The flag starts as true, so a read that wrote nothing would fail the check instead of
    // passing by accident.
    CBoolProp flag(PROPERTYID(6), true);
    cloner->GetProperty(&flag);
    EXPECT_FALSE(flag.m_Value);
    EXPECT_FALSE(model->IsItemLocked(id));

    // A locked object that is no cloner stays locked.
    CComPtr<IAnnotation4Base> locked = Box();
    locked->PutProperty(CLongProp(PROPERTYID(5), 1));
    EXPECT_TRUE(model->IsItemLocked(Place(locked)));
    EXPECT_FALSE(model->IsItemLocked(555));
}

TEST_F(PageModelTest, RemovingFromTheForeground)
{
    CComPtr<IAnnotation4Base> a = Box();
    const ANNOTATION_ID idA = Place(a);
    const ANNOTATION_ID idB = Place(Box());
    const ANNOTATION_ID ruler = Place(Box(ANNOTATION_RULER), 0xFFFFFFFEu);
    ASSERT_EQ(2u, Boundary());

    const std::vector<ANNOTATION_ID> before = Order();
    // An unknown id and a null pointer change neither the order nor the boundary. The cast on the
    // next line selects the overload that takes an object.
    model->RemoveFromForeground(ANNOTATION_ID(9999));
    model->RemoveFromForeground(static_cast<IAnnotation4Base*>(nullptr));
    EXPECT_EQ(before, Order());
    EXPECT_EQ(2u, Boundary());

    model->RemoveFromForeground(a.p);
    EXPECT_EQ((std::vector<ANNOTATION_ID> { idB, ruler }), Order());
    // Removing an object below the boundary moves the boundary down by one. Removing the ruler
    // further on leaves it at 1, because the ruler stood above it.
    EXPECT_EQ(1u, Boundary());
    // It stays registered.
    EXPECT_EQ(a, model->FindInMasterList(idA));
    model->RemoveFromForeground(ruler);
    EXPECT_EQ(1u, Boundary());
}

TEST_F(PageModelTest, AnIdListedTwiceIsKept)
{
    const ANNOTATION_ID id = Place(Box());
    // Adding a shown id again is no error and does not move it: a second entry is made. The object
    // array then holds the object twice, and one removal takes away one entry.
    EXPECT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
    EXPECT_EQ((std::vector<ANNOTATION_ID> { id, id }), Order());
    CAnnotationArray objects;
    model->GetAnnotationArray(objects);
    EXPECT_EQ(2u, objects.GetCount());
    model->RemoveFromForeground(id);
    EXPECT_EQ((std::vector<ANNOTATION_ID> { id }), Order());
}

TEST_F(PageModelTest, ApplyingAnOrderSetsTheBoundary)
{
    const ANNOTATION_ID a = Place(Box());
    const ANNOTATION_ID b = Place(Box());
    const ANNOTATION_ID c = Place(Box());
    const ANNOTATION_ID ruler = Place(Box(ANNOTATION_RULER), 0xFFFFFFFEu);
    ASSERT_EQ(3u, Boundary());

    CAtlArray<ANNOTATION_ID> longer;
    for (ANNOTATION_ID id : { c, b, a, a, ruler })
        longer.Add(id);
    model->ApplyAnnotationIDArray(longer);
    EXPECT_EQ((std::vector<ANNOTATION_ID> { c, b, a, a, ruler }), Order());
    // The boundary is worked out anew from the list given. The double entry counts twice, so c, b,
    // a, a make four below the ruler.
    EXPECT_EQ(4u, Boundary());

    CAtlArray<ANNOTATION_ID> shorter;
    shorter.Add(b);
    shorter.Add(c);
    // The list replaces the whole order: a and the ruler are no longer shown, and without a tool
    // the boundary is the length of the list, 2.
    model->ApplyAnnotationIDArray(shorter);
    EXPECT_EQ((std::vector<ANNOTATION_ID> { b, c }), Order());
    EXPECT_EQ(2u, Boundary());
}

TEST_F(PageModelTest, MergeKeepsObjectsTheCallerDidNotKnow)
{
    for (ANNOTATION_ID id : { 1u, 3u, 4u }) {
        CComPtr<IAnnotation4Base> box = Box();
        // Fixed ids keep the lists below readable; Place leaves them as they are.
        SetId(box, id);
        Place(box);
    }
    ASSERT_EQ((std::vector<ANNOTATION_ID> { 1, 3, 4 }), Order());
    CAtlArray<ANNOTATION_ID> removed;
    removed.Add(2);
    CAtlArray<ANNOTATION_ID> wanted;
    for (ANNOTATION_ID id : { 3u, 1u, 2u })
        wanted.Add(id);
    // The second list is both the wish and the result. From 3, 1, 2 the removed 2 is dropped; 4 is
    // shown but named in neither list, so it is added, giving 3, 1, 4.
    model->MergeForegroundAnnotations(removed, wanted);
    EXPECT_EQ((std::vector<ANNOTATION_ID> { 3, 1, 4 }),
        std::vector<ANNOTATION_ID>(wanted.GetData(), wanted.GetData() + wanted.GetCount()));

    // Objects on their way out stay out; an unknown one past the end of a
    // short wish is appended.
    CAtlArray<ANNOTATION_ID> leaving;
    leaving.Add(1);
    leaving.Add(3);
    CAtlArray<ANNOTATION_ID> empty;
    // Here 1 and 3 are leaving and the wish names nothing. Object 4 stood at index 2, past the end
    // of the empty wish, so it becomes the sole entry.
    model->MergeForegroundAnnotations(leaving, empty);
    EXPECT_EQ((std::vector<ANNOTATION_ID> { 4 }),
        std::vector<ANNOTATION_ID>(empty.GetData(), empty.GetData() + empty.GetCount()));
}

TEST_F(PageModelTest, SubstituteKeepsThePlace)
{
    Place(Box());
    CComPtr<IAnnotation4Base> old = Box();
    const ANNOTATION_ID id = Place(old);
    Place(Box());
    const CAtlString oldGuid = GuidOf(old);
    CComPtr<IAnnotation4Base> replacement = Box();
    // The replacement takes over the id, and with it the place in the z-order, but keeps its own
    // GUID. The old GUID must stop resolving, or a lookup would still reach the object that was
    // taken out.
    model->Substitute(id, replacement);
    EXPECT_EQ(1u, model->GetForegroundAnnotationIndex(id));
    EXPECT_EQ(replacement, model->GetForegroundAnnotationByIndex(1));
    EXPECT_EQ(id, IdOf(replacement));
    EXPECT_FALSE(model->AnnotationForGUID(oldGuid));
    EXPECT_EQ(replacement, model->AnnotationForGUID(GuidOf(replacement)));
    // A null object changes nothing.
    model->Substitute(id, CComPtr<IAnnotation4Base>());
    EXPECT_EQ(replacement, model->FindInMasterList(id));
}

TEST_F(PageModelTest, SwappedObjectsExchangeIdentities)
{
    CComPtr<IAnnotation4Base> a = Box();
    CComPtr<IAnnotation4Base> b = Box();
    const ANNOTATION_ID idA = Place(a);
    const ANNOTATION_ID idB = model->AddToMasterList(b, false);
    // Both GUIDs are read before the swap, because afterwards each one leads to the other object.
    const CAtlString guidA = GuidOf(a);
    const CAtlString guidB = GuidOf(b);
    model->SwapAnnotations(a, b);
    EXPECT_EQ(b, model->FindInMasterList(idA));
    EXPECT_EQ(a, model->FindInMasterList(idB));
    EXPECT_EQ(b, model->AnnotationForGUID(guidA));
    EXPECT_EQ(a, model->AnnotationForGUID(guidB));
    EXPECT_EQ(idA, IdOf(b));
    // The z-order lists ids, so b now stands where a stood without being placed, and a is
    // registered under the id that was not shown.
    EXPECT_EQ(b, model->GetForegroundAnnotationByIndex(0));
}

TEST_F(PageModelTest, LeftOrderingRecordsLeftPiecesOnly)
{
    auto piece = [](E_POSITION side) {
        CComPtr<IAnnotation4Base> made;
        made.Attach(new OrderingPiece(side));
        return made;
    };
    const ANNOTATION_ID first = model->AddToMasterList(piece(POSITION_LEFT), false);
    const ANNOTATION_ID second = model->AddToMasterList(piece(POSITION_LEFT), false);
    const ANNOTATION_ID right = model->AddToMasterList(piece(POSITION_RIGHT), false);
    const ANNOTATION_ID box = model->AddToMasterList(Box(), false);

    // Position 5 in an empty numbering is accepted and means the end. The second piece then goes
    // in front at 0, which gives second, first.
    EXPECT_EQ(S_OK, model->AddToLeftOrdering(first, 5));
    EXPECT_EQ(S_OK, model->AddToLeftOrdering(second, 0));
    // A right piece is accepted but not recorded, unlike an object that is no ordering piece or an
    // unknown id, which both fail.
    EXPECT_EQ(S_OK, model->AddToLeftOrdering(right, 0));
    EXPECT_EQ(E_FAIL, model->AddToLeftOrdering(box, 0));
    EXPECT_EQ(E_FAIL, model->AddToLeftOrdering(8888, 0));
    // A piece whose side cannot be read reports why.
    CComPtr<IAnnotation4Base> sideless = Box(ANNOTATION_ORDERING);
    // A plain TestBox of the ordering type does not answer for its side. Any failure code will do
    // here, since the one from the property read is passed on.
    EXPECT_TRUE(FAILED(model->AddToLeftOrdering(model->AddToMasterList(sideless, false), 0)));

    CAtlArray<ANNOTATION_ID> ids;
    // An entry already in the array shows that the numbering is appended to what the caller passes
    // in and does not replace it.
    ids.Add(77);
    model->GetOrderingNumberArray(ids);
    EXPECT_EQ((std::vector<ANNOTATION_ID> { 77, second, first }),
        std::vector<ANNOTATION_ID>(ids.GetData(), ids.GetData() + ids.GetCount()));

    // Emptying the page keeps the numbering.
    model->EmptyModel();
    CAtlArray<ANNOTATION_ID> after;
    model->GetOrderingNumberArray(after);
    EXPECT_EQ(2u, after.GetCount());
}

TEST_F(PageModelTest, EmptyModelDropsEveryObject)
{
    // The counter runs on across tests, so only the difference from here on says anything.
    const int before = TestBox::Destroyed();
    CComPtr<IAnnotation4Base> kept = Box();
    const CAtlString guid = GuidOf(kept);
    const ANNOTATION_ID id = Place(kept);
    // Drops the test's own reference. Otherwise this box would survive EmptyModel and two objects
    // would be counted as destroyed instead of three.
    kept.Release();
    Place(Box());
    model->AddToMasterList(Box(), false);
    model->EmptyModel();
    EXPECT_EQ(3, TestBox::Destroyed() - before);
    EXPECT_EQ(0u, model->GetForegroundAnnotationCount());
    EXPECT_FALSE(model->FindInMasterList(id));
    EXPECT_FALSE(model->AnnotationForGUID(guid));
    EXPECT_EQ(0u, Boundary());
}

// The objects response statements may name are kept apart as the master
// list changes, whichever way an object comes, goes or is replaced.
TEST_F(PageModelTest, ResponseObjectsAreKeptApartAsTheObjectsChange)
{
    // Gathers the ids in a set, so the comparisons do not depend on the order in which the model
    // returns the objects.
    auto listed = [&] {
        CAtlArray<CComPtr<IAnnotation4Base>> objects;
        model->GetResponseAnnotations(objects);
        std::set<ANNOTATION_ID> ids;
        for (size_t i = 0; i < objects.GetCount(); ++i)
            ids.insert(IdOf(objects[i]));
        return ids;
    };
    // The row numbers matter: later steps pick ids[0], [1] and [2] as listed kinds and ids[9] and
    // [10] as the picture and the pen. Add new rows at the end.
    const struct {
        ANNOTATION_TYPE type;
        bool listed;
    } kinds[] = {
        { ANNOTATION_QUESTION, true },
        { ANNOTATION_QUESTIONCHOICE, true },
        { ANNOTATION_MULTIPLECHOICE, true },
        { ANNOTATION_MULTIPLESELECTION, true },
        { ANNOTATION_MATCHING, true },
        { ANNOTATION_ORDERING, true },
        { ANNOTATION_SHORTANSWERNUMERIC, true },
        { ANNOTATION_SHORTANSWER, true },
        { ANNOTATION_JUNIORQUESTIONCHOICE, true },
        { ANNOTATION_RASTERIMAGE, false },
        { ANNOTATION_PEN, false },
        { ANNOTATION_TABLE, false },
        { ANNOTATION_RULER, false },
    };
    std::set<ANNOTATION_ID> expected;
    std::vector<ANNOTATION_ID> ids;
    bool shown = false;
    for (const auto& kind : kinds) {
        // Shown or only registered: both count.
        shown = !shown;
        const ANNOTATION_ID id
            = shown ? Place(Box(kind.type)) : model->AddToMasterList(Box(kind.type), false);
        ids.push_back(id);
        if (kind.listed)
            expected.insert(id);
    }
    EXPECT_EQ(expected, listed());

    // What stands under an id now decides.
    const ANNOTATION_ID choice = ids[1];
    const ANNOTATION_ID picture = ids[9];
    // The ids stay and the kinds behind them trade places: the choice becomes a picture and leaves
    // the set, the picture becomes a choice and joins it.
    model->Substitute(choice, Box());
    model->Substitute(picture, Box(ANNOTATION_QUESTIONCHOICE));
    expected.erase(choice);
    expected.insert(picture);
    EXPECT_EQ(expected, listed());
    CComPtr<IAnnotation4Base> first = model->FindInMasterList(ids[0]);
    CComPtr<IAnnotation4Base> second = model->FindInMasterList(ids[10]);
    // The question moves to the id of the pen and the pen to that of the question, so ids[10]
    // replaces ids[0] in the set.
    model->SwapAnnotations(first, second);
    expected.erase(ids[0]);
    expected.insert(ids[10]);
    EXPECT_EQ(expected, listed());

    // A restored backup brings its own back; an emptied page has none.
    model->BackupModel();
    // Puts a picture under an id that was listed when the backup was taken. Restoring has to undo
    // this for the expected set to hold unchanged.
    model->Substitute(ids[2], Box());
    model->RestoreModel();
    EXPECT_EQ(expected, listed());
    model->EmptyModel();
    EXPECT_TRUE(listed().empty());
}

// Whether and where an object is shown is answered from the z-order as it
// stands after every way of changing it.
TEST_F(PageModelTest, ShownObjectsAreFoundAfterEveryChangeOfTheOrder)
{
    std::vector<ANNOTATION_ID> known;
    // Compares the model's lookups with a plain search through Order(), which finds the lowest
    // index of an id listed twice. The order itself is not checked here, only that the lookups
    // agree with it.
    auto expectLookupsMatchTheOrder = [&](const char* step) {
        SCOPED_TRACE(step);
        const std::vector<ANNOTATION_ID> order = Order();
        for (ANNOTATION_ID id : known) {
            const auto first = std::find(order.begin(), order.end(), id);
            const bool listed = first != order.end();
            EXPECT_EQ(listed, model->IsInForegroundList(id)) << id;
            EXPECT_EQ(
                listed ? unsigned(first - order.begin()) : kNoId, model->GetForegroundAnnotationIndex(id))
                << id;
        }
    };
    // By number of placing, the codes build the order 2, 3, 0, 1, 5, 4: object 2 goes to the
    // bottom, 3 to index 1, 4 above the tools, and 5 below it on top of the ordinary objects.
    for (unsigned position : { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFDu, 1u, 0xFFFFFFFEu, 0xFFFFFFFFu })
        known.push_back(Place(Box(), position));
    // The seventh object is registered but not shown, so the lookups also have to answer for an id
    // that is not in the order.
    known.push_back(model->AddToMasterList(Box(), false));
    expectLookupsMatchTheOrder("placed");
    // Twice in the order: found at its first place, and still after one goes.
    model->AddToForeground(known[0], 0xFFFFFFFEu);
    expectLookupsMatchTheOrder("listed twice");
    model->RemoveFromForeground(known[0]);
    expectLookupsMatchTheOrder("once removed");
    for (size_t i : { size_t(3), size_t(5), size_t(0) })
        model->RemoveFromForeground(known[i]);
    expectLookupsMatchTheOrder("removed from the bottom, the middle and the top");

    model->BackupModel();
    CAtlArray<ANNOTATION_ID> applied;
    // The new order shows an object that was hidden so far, lists it twice and drops others, so
    // answers kept from the earlier order would be wrong for most ids.
    for (ANNOTATION_ID id : { known[6], known[1], known[6] })
        applied.Add(id);
    model->ApplyAnnotationIDArray(applied);
    expectLookupsMatchTheOrder("a new order");
    model->RestoreModel();
    expectLookupsMatchTheOrder("the backup restored");
    model->EmptyModel();
    expectLookupsMatchTheOrder("emptied");
}

TEST_F(PageModelTest, FileGuidLookup)
{
    CAnnotationArray objects;
    // A null entry at the front must be skipped, not asked for its GUID. It also shifts the boxes,
    // so the first one stands at index 1.
    objects.Add(CComPtr<IAnnotation4Base>());
    for (const wchar_t* fileGuid : { L"", L"annotation.a", L"annotation.b", L"annotation.a" }) {
        CComPtr<IAnnotation4Base> made;
        made.Attach(new FileGuidBox(fileGuid));
        objects.Add(made);
    }
    // The id occurs at indexes 2 and 4, and the first match wins. The comparison is exact, so the
    // spelling with a capital A further down finds nothing.
    EXPECT_EQ(objects[2], CScrivPageModel::GetAnnotationFromListbyGuid(CAtlString(L"annotation.a"), objects));
    EXPECT_EQ(objects[3], CScrivPageModel::GetAnnotationFromListbyGuid(CAtlString(L"annotation.b"), objects));
    EXPECT_FALSE(CScrivPageModel::GetAnnotationFromListbyGuid(CAtlString(L"annotation.A"), objects));
    // An object read without an xml:id matches nothing, not even an empty GUID.
    EXPECT_FALSE(CScrivPageModel::GetAnnotationFromListbyGuid(CAtlString(), objects));
}

} // namespace
