// Backup and restore of a page model: whole and delta restores, the events
// a delta restore fires, the backup's own z-order, Flash objects that stay
// one running player, a restore without a backup, and every object
// released exactly once.

#include "CScrivPageModel.h"

#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CScrivletDocument.h"
#include "CStringProp.h"
#include "FlashObjectTestObjects.h"
#include "IAnnotation4List.h"
#include "MakeTestLesson.h"
#include "TestBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What AddToBackupMasterList returns for an empty pointer, and an id that AddToBackupForeground
// refuses with E_INVALIDARG.
constexpr ANNOTATION_ID kNoId = 0xFFFFFFFFu;

CComPtr<IAnnotation4Base> Box(ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
{
    CComPtr<IAnnotation4Base> box;
    // Attach takes over the reference that new created without adding one, so the returned pointer
    // is the sole owner. EveryObjectIsReleasedOnce relies on that.
    box.Attach(new TestBox(type));
    // Given as left, top, right, bottom, while the RectF read back holds x, y, width, height: 10,
    // 10, 60, 50 comes back as 10, 10, 50, 40.
    box->put_RawPosition(10, 10, 60, 50, true);
    return box;
}

CAtlString GuidOf(IAnnotation4Base* object)
{
    // Property 71 carries the GUID. The tests write the same property to make a second instance
    // pass for the first.
    CStringProp guid(PROPERTYID(71));
    object->GetProperty(&guid);
    return guid.m_Value;
}

// The arguments of one AnnotationAdded event, in the order the listener receives them. The pointer
// id arrives by reference and is stored by value, so it can be read after the event.
struct Added {
    PAGE_ID page;
    ANNOTATION_ID id;
    unsigned int index;
    bool flag;
    POINTER_ID pointer;
    bool last;
};

class PageModelBackupTest : public ::testing::Test {
protected:
    PageModelBackupTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page2.svg"), CAtlString(L"Backup")))
    {
        // Subscribed before a test adds its own listener, and before any object is placed, so
        // added covers the whole test.
        document->GetNotifier()->AnnotationAdded += [this](PAGE_ID page, ANNOTATION_ID id, unsigned int index,
                                                        bool flag, const POINTER_ID& pointer, bool last) {
            added.push_back(Added { page, id, index, flag, pointer, last });
        };
    }

    // Does both steps an object needs to show on the page: the master list gives it an id, the
    // foreground gives that id a place in the z-order. With the default position it lands on top
    // of the ordinary objects but below a ruler placed with 0xFFFFFFFE. The check is an EXPECT
    // because gtest's ASSERT macros need a function returning void.
    ANNOTATION_ID Place(IAnnotation4Base* object, unsigned position = 0xFFFFFFFFu)
    {
        const ANNOTATION_ID id = model->AddToMasterList(object, false);
        EXPECT_EQ(S_OK, model->AddToForeground(id, position));
        return id;
    }
    std::vector<ANNOTATION_ID> Order()
    {
        CAtlArray<ANNOTATION_ID> ids;
        model->GetAnnotationIDArray(ids);
        // Bottom object first; an empty page gives an empty vector.
        return std::vector<ANNOTATION_ID>(ids.GetData(), ids.GetData() + ids.GetCount());
    }

    // Declared before model, which is built with a raw pointer to it, so the model is destroyed
    // first.
    boost::shared_ptr<CScrivletDocument> document;
    std::unique_ptr<CScrivPageModel> model;
    std::vector<Added> added;
};

TEST_F(PageModelBackupTest, RestoreWithoutBackupKeepsThePage)
{
    CComPtr<IAnnotation4Base> a = Box();
    const ANNOTATION_ID idA = Place(a);
    const ANNOTATION_ID idB = Place(Box());
    model->RestoreModel();
    EXPECT_EQ((std::vector<ANNOTATION_ID> { idA, idB }), Order());
    EXPECT_EQ(a, model->FindInMasterList(idA));
    // The lookup by GUID is checked apart from the lookup by id, as a restore has to keep both in
    // step.
    EXPECT_EQ(a, model->AnnotationForGUID(GuidOf(a)));
    model->RestoreDelta();
    EXPECT_EQ((std::vector<ANNOTATION_ID> { idA, idB }), Order());
    // Also shows that Place() fires no AnnotationAdded, so the counts in the later tests come from
    // the restore alone.
    EXPECT_TRUE(added.empty());
}

TEST_F(PageModelBackupTest, RestoreOfAnEmptyBackupEmptiesThePage)
{
    // A backup of a page without objects is still a backup: restoring it clears the page, unlike
    // the case above where none was taken.
    model->BackupModel();
    CComPtr<IAnnotation4Base> a = Box();
    const ANNOTATION_ID idA = Place(a);
    model->RestoreModel();
    EXPECT_EQ(0u, model->GetForegroundAnnotationCount());
    EXPECT_FALSE(model->FindInMasterList(idA));
    // The test's own pointer keeps the object alive, so its GUID can still be read after the page
    // let go of it.
    EXPECT_FALSE(model->AnnotationForGUID(GuidOf(a)));
}

TEST_F(PageModelBackupTest, RestoreBringsBackTheBackedUpLists)
{
    CComPtr<IAnnotation4Base> a = Box();
    const ANNOTATION_ID idA = Place(a);
    const ANNOTATION_ID ruler = Place(Box(ANNOTATION_RULER), 0xFFFFFFFEu);
    model->BackupModel();
    // Two changes after the backup, one object too many and one missing from the foreground; the
    // restore has to undo both.
    Place(Box());
    model->RemoveFromForeground(idA);
    model->RestoreModel();
    EXPECT_EQ((std::vector<ANNOTATION_ID> { idA, ruler }), Order());
    EXPECT_EQ(a, model->AnnotationForGUID(GuidOf(a)));
    // The backed-up tool boundary: a new object goes below the ruler.
    const ANNOTATION_ID later = Place(Box());
    // If the restore brought back the ids but not the boundary between objects and tools, the new
    // box could end up above the ruler.
    EXPECT_EQ((std::vector<ANNOTATION_ID> { idA, later, ruler }), Order());
}

TEST_F(PageModelBackupTest, DeltaPutsAnEditedPlainObjectBackSilently)
{
    CComPtr<IAnnotation4Base> original = Box();
    const ANNOTATION_ID id = Place(original);
    model->BackupModel();
    // The live twin after an edit: another instance under the same GUID.
    CComPtr<IAnnotation4Base> edited = Box();
    // A new box has a GUID of its own, so the twin needs the original's to count as the same
    // object.
    edited->PutProperty(CStringProp(PROPERTYID(71), GuidOf(original)));
    model->Substitute(id, edited);
    // Stops here if the substitution did not take effect; otherwise the original would be found
    // below without the restore having done anything.
    ASSERT_EQ(edited, model->FindInMasterList(id));
    model->RestoreDelta();
    EXPECT_EQ(original, model->FindInMasterList(id));
    EXPECT_EQ((std::vector<ANNOTATION_ID> { id }), Order());
    // The instance was swapped under the same id, so listeners hear nothing.
    EXPECT_TRUE(added.empty());
}

TEST_F(PageModelBackupTest, DeltaMovesACompoundObjectBackWithOneEvent)
{
    // An equation counts as compound: the live instance stays and only its
    // place comes back.
    CComPtr<IAnnotation4Base> backedUp = Box(ANNOTATION_EQUATION);
    const ANNOTATION_ID id = Place(backedUp);
    model->BackupModel();
    CComPtr<IAnnotation4Base> twin = Box(ANNOTATION_EQUATION);
    twin->PutProperty(CStringProp(PROPERTYID(71), GuidOf(backedUp)));
    // Moves the twin away from the backed-up place, so that finding it at 10, 10 with size 50 by
    // 40 can only come from the restore.
    twin->put_RawPosition(300, 200, 350, 240, true);
    model->Substitute(id, twin);
    model->RestoreDelta();
    // The opposite of the plain object above: the backed-up instance does not return, it only
    // supplies the position.
    EXPECT_EQ(twin, model->FindInMasterList(id));
    RectF position;
    twin->get_RawPosition(&position);
    EXPECT_EQ(RectF(10, 10, 50, 40), position);
    // An ASSERT, as the next lines read added[0] and must not run on an empty vector.
    ASSERT_EQ(1u, added.size());
    EXPECT_EQ(id, added[0].id);
    EXPECT_TRUE(added[0].last);
}

TEST_F(PageModelBackupTest, DeltaRegistersAMissingObjectOnTop)
{
    CComPtr<IAnnotation4Base> a = Box();
    const ANNOTATION_ID idA = Place(a);
    model->BackupModel();
    // Clears the live page but not the backup, which is how the delta restore can still find the
    // object.
    model->EmptyModel();
    const ANNOTATION_ID since = Place(Box());
    const ANNOTATION_ID ruler = Place(Box(ANNOTATION_RULER), 0xFFFFFFFEu);
    model->RestoreDelta();
    // On top means above the ordinary objects and below the tools: the page held since and ruler,
    // and the restored object goes between them.
    EXPECT_EQ((std::vector<ANNOTATION_ID> { since, idA, ruler }), Order());
    EXPECT_EQ(a, model->AnnotationForGUID(GuidOf(a)));
    ASSERT_EQ(1u, added.size());
    EXPECT_TRUE(added[0].page == PAGE_ID(L"page2.svg"));
    EXPECT_EQ(idA, added[0].id);
    // The index in the event is 0 although the object stands second in Order(), so a listener
    // cannot take it for the place in the whole page.
    EXPECT_EQ(0u, added[0].index);
    EXPECT_FALSE(added[0].flag);
    EXPECT_EQ(0xFFFFFFFFu, added[0].pointer.GetValue());
    EXPECT_TRUE(added[0].last);
}

TEST_F(PageModelBackupTest, GroupBackAgainTakesItsPartsOutOfTheOrder)
{
    CComPtr<IAnnotation4Base> first = Box();
    CComPtr<IAnnotation4Base> second = Box();
    // The parts are registered but not placed: they belong to the page through the group and have
    // no entry of their own in the z-order.
    const ANNOTATION_ID idFirst = model->AddToMasterList(first, false);
    const ANNOTATION_ID idSecond = model->AddToMasterList(second, false);
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    CComPtr<IAnnotation4List> list;
    // QueryInterface hands out a reference of its own, written straight into the smart pointer,
    // which releases it later.
    ASSERT_EQ(S_OK, group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p)));
    list->InsertAnnotation2(first, -1);
    list->InsertAnnotation2(second, -1);
    const ANNOTATION_ID idGroup = Place(group);
    model->BackupModel();
    // Ungrouped since: the parts are top level and the group is gone.
    model->EmptyModel();
    Place(first);
    Place(second);
    const ANNOTATION_ID other = Place(Box());
    model->RestoreDelta();
    // Leaving the parts in would list them beside the group that contains them. The unrelated box
    // stays, and the group goes above it.
    EXPECT_EQ((std::vector<ANNOTATION_ID> { other, idGroup }), Order());
    // Out of the order does not mean out of the page: both parts are still found under their first
    // ids.
    EXPECT_EQ(first, model->FindInMasterList(idFirst));
    EXPECT_EQ(second, model->FindInMasterList(idSecond));
    // One event for the group, none for its parts.
    ASSERT_EQ(1u, added.size());
    EXPECT_EQ(idGroup, added[0].id);
}

TEST_F(PageModelBackupTest, BackupForeground)
{
    CComPtr<IAnnotation4Base> cloner = Box();
    // Property 7 holds the object's id. The backup takes the id from the object instead of drawing
    // a new one, hence the 40 returned below.
    cloner->PutProperty(CLongProp(PROPERTYID(7), 40));
    cloner->PutProperty(CBoolProp(PROPERTYID(6), true));
    cloner->PutProperty(CLongProp(PROPERTYID(5), 2));
    EXPECT_EQ(40u, model->AddToBackupMasterList(cloner));
    EXPECT_EQ(kNoId, model->AddToBackupMasterList(CComPtr<IAnnotation4Base>()));
    EXPECT_EQ(E_INVALIDARG, model->AddToBackupForeground(kNoId));
    // No object was registered in the backup under 41, so there is nothing to place.
    EXPECT_EQ(E_FAIL, model->AddToBackupForeground(41));
    EXPECT_EQ(S_OK, model->AddToBackupForeground(40));
    // An id can stand in the backup's order once; a second attempt fails and leaves the first
    // entry.
    EXPECT_EQ(E_FAIL, model->AddToBackupForeground(40));
    // Starts as true, the opposite of the expected value, so a GetProperty that wrote nothing
    // would fail the test. The lock below starts at 1 for the same reason.
    CBoolProp flag(PROPERTYID(6), true);
    cloner->GetProperty(&flag);
    EXPECT_FALSE(flag.m_Value);
    CLongProp lock(PROPERTYID(5), 1);
    cloner->GetProperty(&lock);
    EXPECT_EQ(0, lock.m_Value);
    // A backup built by hand is restored like a taken one.
    model->RestoreModel();
    EXPECT_EQ((std::vector<ANNOTATION_ID> { 40 }), Order());
}

TEST_F(PageModelBackupTest, NewObjectsJoinTheBackup)
{
    const ANNOTATION_ID before = Place(Box());
    model->BackupModel();
    CComPtr<IAnnotation4Base> later = Box();
    const ANNOTATION_ID idLater = Place(later);
    model->AddAnnotationsToBackupList();
    // The second call must find nothing new; a duplicate would show as a third id in the order
    // below.
    model->AddAnnotationsToBackupList();
    // Empties the page so that what comes back can only stem from the backup.
    model->EmptyModel();
    model->RestoreModel();
    EXPECT_EQ((std::vector<ANNOTATION_ID> { before, idLater }), Order());
    EXPECT_EQ(later, model->AnnotationForGUID(GuidOf(later)));
}

// A Flash object rebuilt as a new instance under the same GUID: the backup
// keeps the instance that was running, moved to where the new one is.
TEST_F(PageModelBackupTest, FlashObjectStaysOneRunningPlayer)
{
    // The raw pointer is kept to reach the test-only container; ownership passes to the smart
    // pointer through Attach.
    auto* runningObject = new TestFlashObject(nullptr);
    CComPtr<IAnnotation4Base> running;
    running.Attach(static_cast<IAnnotation4Base*>(runningObject));
    RecordingFlashContainer* runningContainer = runningObject->UseRecordingContainer();
    running->put_RawPosition(0, 0, 200, 100, true);
    const ANNOTATION_ID id = Place(running);
    model->BackupModel();

    auto* rebuilt = new TestFlashObject(nullptr);
    CComPtr<IAnnotation4Base> rebuiltObject;
    rebuiltObject.Attach(static_cast<IAnnotation4Base*>(rebuilt));
    RecordingFlashContainer* container = rebuilt->UseRecordingContainer();
    rebuiltObject->PutProperty(CStringProp(PROPERTYID(71), GuidOf(running)));
    // The same size as before, 200 by 100, at another place, so the position checked later tells
    // which instance supplied it.
    rebuiltObject->put_RawPosition(300, 200, 500, 300, true);
    model->Substitute(id, rebuiltObject);

    model->BackupModel();
    // The new instance is unhooked as the backup is taken, so it does not run beside the one
    // already playing.
    EXPECT_EQ(1, container->Count("Unhook"));
    // Not selected: the page keeps the new instance until it is restored.
    EXPECT_EQ(rebuiltObject, model->FindInMasterList(id));
    model->RestoreModel();
    EXPECT_EQ(running, model->FindInMasterList(id));
    RectF position;
    running->get_RawPosition(&position);
    // The old instance at the new one's place: 300, 200 to 500, 300 reads back as a width of 200
    // and a height of 100.
    EXPECT_EQ(RectF(300, 200, 200, 100), position);
    // Starts at -1, which is not the expected id, so an unwritten property cannot pass.
    CLongProp runningId(PROPERTYID(7), -1);
    running->GetProperty(&runningId);
    EXPECT_EQ(int64_t(id), runningId.m_Value);

    // The same instance live and backed up is unhooked and backed up again.
    const int unhooked = runningContainer->Count("Unhook");
    model->BackupModel();
    // Compared with the count taken just before, as earlier steps may have unhooked this container
    // too.
    EXPECT_EQ(unhooked + 1, runningContainer->Count("Unhook"));
    model->EmptyModel();
    model->RestoreModel();
    EXPECT_EQ(running, model->FindInMasterList(id));
}

// A listener of the restore's events adds to the backup: the walk goes on
// over what was added.
TEST_F(PageModelBackupTest, ListenerAddingToTheBackupDuringADeltaRestore)
{
    const ANNOTATION_ID idA = Place(Box());
    const ANNOTATION_ID idB = Place(Box());
    model->BackupModel();
    model->EmptyModel();
    CComPtr<IAnnotation4Base> late = Box();
    // An id set in advance, so the listener and the expected order can name the object before it
    // is registered.
    late->PutProperty(CLongProp(PROPERTYID(7), 900));
    bool once = false;
    document->GetNotifier()->AnnotationAdded +=
        [&](PAGE_ID, ANNOTATION_ID, unsigned int, bool, const POINTER_ID&, bool) {
            // The restore fires again for the second object and for the late one; without this
            // flag the listener would add 900 again, which AddToBackupForeground answers with
            // E_FAIL.
            if (once)
                return;
            once = true;
            EXPECT_EQ(900u, model->AddToBackupMasterList(late));
            EXPECT_EQ(S_OK, model->AddToBackupForeground(900));
        };
    model->RestoreDelta();
    EXPECT_EQ((std::vector<ANNOTATION_ID> { idA, idB, 900 }), Order());
    EXPECT_EQ(late, model->AnnotationForGUID(GuidOf(late)));
    // One event each for idA, idB and 900, so the object added during the walk is announced like
    // the others.
    EXPECT_EQ(3u, added.size());
}

// A listener that takes a new backup in the middle of a delta restore ends
// the walk over the old one without harm.
TEST_F(PageModelBackupTest, ListenerTakingABackupDuringADeltaRestore)
{
    const ANNOTATION_ID idA = Place(Box());
    Place(Box());
    model->BackupModel();
    model->EmptyModel();
    // Runs at the first event, when only idA is back on the page, so the new backup holds idA
    // alone.
    document->GetNotifier()->AnnotationAdded +=
        [&](PAGE_ID, ANNOTATION_ID, unsigned int, bool, const POINTER_ID&, bool) { model->BackupModel(); };
    model->RestoreDelta();
    // The second box was in the replaced backup only, so the walk does not reach it and one event
    // is all that fires.
    EXPECT_EQ((std::vector<ANNOTATION_ID> { idA }), Order());
    EXPECT_EQ(1u, added.size());
    // Restores from the backup the listener took, which shows that it was left complete and
    // usable.
    model->RestoreModel();
    EXPECT_EQ((std::vector<ANNOTATION_ID> { idA }), Order());
}

// Pages of two lessons open at once take ids from their own lesson and
// tell only their own lesson that a thumbnail is out of date.
TEST_F(PageModelBackupTest, TwoLessonsShareNothing)
{
    boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeTestLesson();
    // Same page name and title as the fixture's page, so only the lesson can tell the two apart.
    CScrivPageModel otherPage(other.get(), PAGE_ID(L"page2.svg"), CAtlString(L"Backup"));
    int here = 0;
    int there = 0;
    document->GetNotifier()->PageThumbnailInvalidated += [&](PAGE_ID) { ++here; };
    other->GetNotifier()->PageThumbnailInvalidated += [&](PAGE_ID) { ++there; };
    otherPage.RequestThumbnailRedraw();
    EXPECT_EQ(0, here);
    EXPECT_EQ(1, there);

    // Registering on the other lesson's page leaves this lesson's counter.
    const uint32_t next = document->GetNextUniqueObjectID();
    const ANNOTATION_ID first = otherPage.AddToMasterList(Box(), false);
    const ANNOTATION_ID second = otherPage.AddToMasterList(Box(), false);
    const ANNOTATION_ID mine = model->AddToMasterList(Box(), false);
    EXPECT_EQ(second, first + 1);
    // If next is 5, mine must be 6. With a counter shared by both lessons the two registrations in
    // between would take 6 and 7, and mine would be 8.
    EXPECT_EQ(next + 1, mine);
    EXPECT_NE(model->getPageGuid(), otherPage.getPageGuid());
    model->EmptyModel();
    // Emptying one page leaves the other lesson's page of the same name untouched.
    EXPECT_TRUE(otherPage.FindInMasterList(first));
    EXPECT_FALSE(model->FindInMasterList(mine));
}

TEST_F(PageModelBackupTest, EveryObjectIsReleasedOnce)
{
    // The counter runs on across tests, so only the difference from this starting value counts.
    const int before = TestBox::Destroyed();
    {
        CScrivPageModel page(document.get(), PAGE_ID(L"page5.svg"), CAtlString(L"Counted"));
        CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
        CComPtr<IAnnotation4List> list;
        ASSERT_EQ(S_OK, group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p)));
        list->InsertAnnotation2(Box(), -1);
        list->InsertAnnotation2(Box(), -1);
        page.AddToForeground(page.AddToMasterList(group, false), 0xFFFFFFFFu);
        // Drops the test's own references early, so from here on the group and its two boxes live
        // only as long as the page or its backup holds them.
        group.Release();
        list.Release();
        for (int i = 0; i < 3; ++i)
            page.AddToForeground(page.AddToMasterList(Box(), false), 0xFFFFFFFFu);
        page.BackupModel();
        page.EmptyModel();
        // The sixth box: two in the group, three placed in the loop, and this one, added after the
        // backup so that the delta restore meets a page that is not empty.
        page.AddToForeground(page.AddToMasterList(Box(), false), 0xFFFFFFFFu);
        page.RestoreDelta();
        page.AddAnnotationsToBackupList();
        page.BackupModel();
        page.RestoreModel();
        page.EmptyModel();
        page.RestoreModel();
        // Each box is still held by the page or its backup after the whole sequence; a release too
        // many would show here as a box destroyed early.
        EXPECT_EQ(0, TestBox::Destroyed() - before);
    }
    // The page's destructor has to let go of both the live lists and the backup. Fewer than six
    // would mean a reference was left behind; the group is not a TestBox and is not counted.
    EXPECT_EQ(6, TestBox::Destroyed() - before);
}

} // namespace
