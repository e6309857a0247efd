// The placeholders of one download across the lesson: found in page order,
// replaced by the content and its clones under their identifiers, and taken
// off their pages when the content goes elsewhere.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivPageSelection.h"
#include "MakeTestLesson.h"
#include "RecordingDownloadHelper.h"
#include "RegisterInkAnnotations.h"
#include "TestBox.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Three pages are filled with placeholders of one download, a placeholder of another and a plain
// object, and the document's download calls are then run over them. Tests compare objects by
// address and by identifier, so they can tell a replaced object from one left in place. The number
// of placeholders per tag is counted in a registry that outlives the lesson, so the lesson's
// destructor brings the counts back to zero. The lesson is a plain struct apart from the test
// fixture, which lets one test build it afresh for every pass of a loop.
CComPtr<IAnnotation4Base> DownloadsTestBox()
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    box->put_RawPosition(10, 10, 60, 60, true);
    return box;
}

const long kDownloadsTag = 19201;
const long kDownloadsOtherTag = 19202;

// A lesson of three pages holding the placeholders.
struct DownloadsTestLesson {
    DownloadsTestLesson()
        : document(mosaiq::test::MakeNewTestLesson())
    {
        // Strokes, the content that replaces the placeholders.
        RegisterInkAnnotations();
        // Both pages are appended to the first group, after the page a new lesson starts with. The
        // list read next therefore gives indexes 0 to 2, which the tests use as page numbers.
        const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
        document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
        document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
        document->GetPageListModel()->GetPageIDs(pages);
        EXPECT_EQ(3u, pages.GetCount());
        // One download on the first and the third page (twice there), another
        // download and a plain object in between.
        for (unsigned page : { 0u, 2u, 2u })
            ids.push_back(Place(page, Placeholder(kDownloadsTag), &placeholders));
        otherId = Place(1, Placeholder(kDownloadsOtherTag), &others);
        plainId = Place(0, DownloadsTestBox(), nullptr);
        // One count for each placeholder of this tag; the one with the other tag is not included.
        // A count left behind by an earlier test would show here.
        EXPECT_EQ(3, CAnnotationManipulator::GetDownloadRefCount(placeholders[0]));
    }
    ~DownloadsTestLesson()
    {
        // The registry of downloads belongs to the whole program.
        for (const auto* list : { &placeholders, &others }) {
            // The three placeholders share one tag, so the loop for the first takes the count to
            // zero and the other two find nothing left to take. The loop runs on the count because
            // tests end with different ones, such as 3 when the download is kept and 0 when it is
            // not.
            for (IAnnotation4Base* placeholder : *list) {
                // A placeholder taken back to a plain object no longer names its download.
                placeholder->PutProperty(
                    CLongProp(PROPERTYID(89), list == &others ? kDownloadsOtherTag : kDownloadsTag));
                while (CAnnotationManipulator::GetDownloadRefCount(placeholder) > 0)
                    CAnnotationManipulator::DecrementDownloadRefCount(placeholder);
                CAnnotationManipulator::ClearDownloadProperties(placeholder);
            }
        }
    }
    CComPtr<IAnnotation4Base> Placeholder(long tag)
    {
        CComPtr<IAnnotation4Base> placeholder = DownloadsTestBox();
        CAnnotationManipulator::InitializeDownloadProperties(placeholder, tag, &helper, true);
        return placeholder;
    }
    // The master list gives out the identifier that the foreground then refers to, so the object
    // has to be added there first. The list argument may be null, for objects that need no
    // download cleanup.
    ANNOTATION_ID Place(unsigned page, IAnnotation4Base* object, std::vector<CComPtr<IAnnotation4Base>>* list)
    {
        const boost::shared_ptr<IScrivPageModel> model
            = document->GetPageListModel()->GetPageModel(pages[page]);
        const ANNOTATION_ID id = model->AddToMasterList(object, false);
        EXPECT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
        if (list)
            list->push_back(object);
        return id;
    }
    boost::shared_ptr<IScrivPageModel> Model(unsigned page)
    {
        return document->GetPageListModel()->GetPageModel(pages[page]);
    }
    boost::shared_ptr<IScrivPageSelection> Selection(unsigned page)
    {
        return document->GetPageListModel()->GetPageController(pages[page])->GetAllUsersPageSelection();
    }

    // Declared first and so destroyed last: the placeholders were given its address, and they and
    // the document are gone before it.
    mosaiq::test::RecordingDownloadHelper helper;
    boost::shared_ptr<CScrivletDocument> document;
    CAtlArray<PAGE_ID> pages;
    std::vector<CComPtr<IAnnotation4Base>> placeholders;
    std::vector<CComPtr<IAnnotation4Base>> others;
    std::vector<ANNOTATION_ID> ids;
    ANNOTATION_ID plainId = 0;
    ANNOTATION_ID otherId = 0;
};

class DocumentDownloadsTest : public ::testing::Test, public DownloadsTestLesson { };

TEST_F(DocumentDownloadsTest, FindingListsEveryPlaceholderWithItsPage)
{
    CAtlArray<CComPtr<IAnnotation4Base>> found;
    CAtlArray<PAGE_ID> where;
    // An entry in each array beforehand shows that results are appended. The three hits sit at 1
    // to 3, hence the shift by one in the checks below, and both arrays must stay the same length.
    found.Add(DownloadsTestBox());
    where.Add(PAGE_ID(L"kept.svg"));
    EXPECT_EQ(3, document->FindDownloadAnnotations(kDownloadsTag, found, where));
    ASSERT_EQ(4u, found.GetCount());
    ASSERT_EQ(4u, where.GetCount());
    EXPECT_EQ(PAGE_ID(L"kept.svg"), where[0]);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(placeholders[i].p, found[i + 1].p) << i;
    EXPECT_EQ(pages[0], where[1]);
    EXPECT_EQ(pages[2], where[2]);
    EXPECT_EQ(pages[2], where[3]);

    // No placeholder carries this tag: the answer is 0 and the four entries stay as they were.
    EXPECT_EQ(0, document->FindDownloadAnnotations(19299, found, where));
    EXPECT_EQ(4u, found.GetCount());
    EXPECT_EQ(4u, where.GetCount());
}

TEST(DocumentDownloadsReplaceTest, PutsContentAndClonesUnderTheSameIdentifiers)
{
    // With keep set, the new objects are download annotations themselves and the count stays at 3.
    // Without it they are ordinary content and the count falls to 0.
    for (bool keep : { false, true }) {
        SCOPED_TRACE(keep);
        // Built anew for each pass, since replacing uses up the placeholders. Its destructor
        // clears the registry before the next constructor expects a count of 3.
        DownloadsTestLesson lessonForCase;
        DownloadsTestLesson* const lesson = &lessonForCase;
        // The third placeholder is selected.
        lesson->Selection(2)->AddSelection(lesson->ids[2], SELECTION_ID(-1));
        // Content the toolbox can clone.
        const CComPtr<IAnnotation4Base> content
            = CreateAnnotationObject(ANNOTATION_PEN, lesson->document->GetTempFileManager().get());
        ASSERT_TRUE(content);
        CAtlArray<ANNOTATION_ID> replaced;
        EXPECT_EQ(3, lesson->document->ReplaceDownloadAnnotations(kDownloadsTag, keep, content, replaced));
        ASSERT_EQ(3u, replaced.GetCount());
        std::vector<IAnnotation4Base*> seen;
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(lesson->ids[i], replaced[i]);
            // Identifier 0 lies on the first page, 1 and 2 on the third, in the order in which the
            // constructor placed them.
            const CComPtr<IAnnotation4Base> now
                = lesson->Model(i == 0 ? 0 : 2)->FindInMasterList(replaced[i]);
            ASSERT_TRUE(now);
            EXPECT_NE(lesson->placeholders[i].p, now.p);
            EXPECT_EQ(keep, CAnnotationManipulator::IsDownloadAnnotation(now));
            // Each place needs an object of its own. The content itself goes to the first one, as
            // checked after the loop, and the other two get clones.
            for (IAnnotation4Base* earlier : seen)
                EXPECT_NE(earlier, now.p);
            seen.push_back(now);
        }
        EXPECT_EQ(content.p, seen[0]);
        // The selection belongs to the identifier, so it survives the exchange of the object
        // beneath it and does not spread to the neighbour on the same page.
        EXPECT_TRUE(lesson->Selection(2)->IsSelected(lesson->ids[2]));
        EXPECT_FALSE(lesson->Selection(2)->IsSelected(lesson->ids[1]));
        EXPECT_EQ(keep ? 3 : 0, CAnnotationManipulator::GetDownloadRefCount(lesson->placeholders[0]));
        // The other download and the plain object are left alone.
        EXPECT_EQ(lesson->others[0].p, lesson->Model(1)->FindInMasterList(lesson->otherId).p);
        EXPECT_TRUE(CAnnotationManipulator::IsDownloadAnnotation(lesson->others[0]));
        EXPECT_TRUE(lesson->Model(0)->FindInMasterList(lesson->plainId));
    }
}

TEST_F(DocumentDownloadsTest, ReplacingWithNothingChangesNothing)
{
    CAtlArray<ANNOTATION_ID> replaced;
    // With null content the placeholders must not be taken off first: the page still holds the
    // same object, and the count is still 3.
    EXPECT_EQ(
        0, document->ReplaceDownloadAnnotations(kDownloadsTag, false, CComPtr<IAnnotation4Base>(), replaced));
    EXPECT_EQ(0u, replaced.GetCount());
    EXPECT_EQ(placeholders[1].p, Model(2)->FindInMasterList(ids[1]).p);
    EXPECT_EQ(3, CAnnotationManipulator::GetDownloadRefCount(placeholders[0]));
}

TEST_F(DocumentDownloadsTest, CleaningUpTakesTheTagsPlaceholdersOffTheirPages)
{
    std::vector<PAGE_ID> redrawn;
    document->GetNotifier()->PageThumbnailInvalidated += [&](PAGE_ID page) { redrawn.push_back(page); };
    Selection(0)->AddSelection(ids[0], SELECTION_ID(-1));
    document->CleanUpDownloadAnnotations(kDownloadsTag);
    // One event for each placeholder and not for each page, in page order, so the third page
    // appears twice.
    EXPECT_EQ((std::vector<PAGE_ID> { pages[0], pages[2], pages[2] }), redrawn);
    EXPECT_FALSE(Selection(0)->IsSelected(ids[0]));
    // The objects are still held by the test after leaving their pages, so it can be seen that
    // they have lost their download mark as well.
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_FALSE(CAnnotationManipulator::IsDownloadAnnotation(placeholders[i])) << i;
    // The first page goes from two objects to the plain one, the third from two to none, and the
    // second keeps the placeholder of the other tag.
    EXPECT_EQ(1u, Model(0)->GetForegroundAnnotationCount());
    EXPECT_EQ(0u, Model(2)->GetForegroundAnnotationCount());
    EXPECT_EQ(1u, Model(1)->GetForegroundAnnotationCount());
    EXPECT_TRUE(CAnnotationManipulator::IsDownloadAnnotation(others[0]));
}

TEST_F(DocumentDownloadsTest, ClearingLeavesNoActiveDownload)
{
    EXPECT_TRUE(document->IsActiveDownloadInDocument());
    // Takes no tag, so both downloads have to go, unlike the cleanup by tag above. The loop looks
    // at what is left on all three pages, and the plain object must still be found.
    document->ClearDownloadAnnotations(true);
    EXPECT_FALSE(document->IsActiveDownloadInDocument());
    for (unsigned page = 0; page < 3; ++page) {
        const boost::shared_ptr<IScrivPageModel> model = Model(page);
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i)
            EXPECT_FALSE(
                CAnnotationManipulator::IsDownloadAnnotation(model->GetForegroundAnnotationByIndex(i)));
    }
    EXPECT_TRUE(Model(0)->FindInMasterList(plainId));
}

} // namespace
