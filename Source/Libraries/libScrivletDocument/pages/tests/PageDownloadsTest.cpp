// Download placeholders on one page: finding them, handing them to the
// download's helper, the cancellation question and turning them back into
// plain objects.

#include "CScrivPageModel.h"

#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CScrivletDocument.h"
#include "MakeTestLesson.h"
#include "RecordingDownloadHelper.h"
#include "TestBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives a plain raster image object, not yet a download. Attach takes over the new object's first
// reference without adding another, so the returned smart pointer is its sole owner here.
CComPtr<IAnnotation4Base> DownloadsBox()
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    box->put_RawPosition(10, 10, 60, 60, true);
    return box;
}

// Tests build placeholders with Placeholder(), put them on a page with Place() or by hand, and
// read what reached the helper through Operations() and helper.Calls(). Because the reference
// counts outlive a single page, the fixture remembers each placeholder with its tag and unwinds
// the counts at the end.
class PageDownloadsTest : public ::testing::Test {
protected:
    PageDownloadsTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page6.svg"), CAtlString(L"Downloads")))
    {
    }
    // The body runs before the members are destroyed, so helper still exists while the entries
    // that were given its address are taken down.
    ~PageDownloadsTest() override
    {
        // The registry of downloads is shared by the whole program.
        for (size_t i = 0; i < placeholders.size(); ++i) {
            IAnnotation4Base* placeholder = placeholders[i];
            // A test may have cleared the placeholder's properties, and the tag with them. It is
            // written back first, so that the count found below is the one of this download.
            // Without it the loop could end at once and leave the entry behind.
            placeholder->PutProperty(CLongProp(PROPERTYID(89), tags[i]));
            while (CAnnotationManipulator::GetDownloadRefCount(placeholder) > 0)
                CAnnotationManipulator::DecrementDownloadRefCount(placeholder);
            // Done last, because the count is looked up through the placeholder and needs its tag
            // until the loop has reached 0.
            CAnnotationManipulator::ClearDownloadProperties(placeholder);
        }
    }

    // Registers the object first, as the foreground takes the id that the master list hands out.
    // The index 0xFFFFFFFF means "at the end", so objects lie in the order in which they are
    // placed.
    ANNOTATION_ID Place(IAnnotation4Base* object)
    {
        const ANNOTATION_ID id = model->AddToMasterList(object, false);
        EXPECT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
        return id;
    }
    // A placeholder of the download with the given tag; references counts
    // the placeholders that hold it, 0 leaves the tag unregistered.
    CComPtr<IAnnotation4Base> Placeholder(long tag, int references)
    {
        CComPtr<IAnnotation4Base> placeholder = DownloadsBox();
        if (references == 0)
            placeholder->PutProperty(CLongProp(PROPERTYID(89), tag));
        else
            CAnnotationManipulator::InitializeDownloadProperties(placeholder, tag, &helper, true);
        // Initializing already counts as the first reference, so the loop starts at 1: with
        // references = 2 it runs once. The further holders are simulated on the same object, no
        // second placeholder is made.
        for (int i = 1; i < references; ++i)
            CAnnotationManipulator::IncrementDownloadRefCount(placeholder);
        EXPECT_EQ(references, CAnnotationManipulator::GetDownloadRefCount(placeholder));
        // Both lists are filled together and must stay the same length, since the destructor pairs
        // placeholders[i] with tags[i].
        placeholders.push_back(placeholder);
        tags.push_back(tag);
        return placeholder;
    }
    // Reduces the recorded calls to their names in call order, so one comparison checks both the
    // number and the sequence. The object of a call has to be looked up in helper.Calls().
    std::vector<std::string> Operations() const
    {
        std::vector<std::string> names;
        for (const auto& call : helper.Calls())
            names.push_back(call.operation);
        return names;
    }

    // Declared first and therefore destroyed last: the registered downloads hold its address.
    mosaiq::test::RecordingDownloadHelper helper;
    // Stands before model, which is built from the raw pointer of this document and must be
    // destroyed before it.
    boost::shared_ptr<CScrivletDocument> document;
    std::unique_ptr<CScrivPageModel> model;
    std::vector<CComPtr<IAnnotation4Base>> placeholders;
    std::vector<long> tags;
};

TEST_F(PageDownloadsTest, EmptyPageAnswersNoExceptTheConfirmation)
{
    Place(DownloadsBox());
    EXPECT_FALSE(model->IsActiveDownloadOnPage());
    EXPECT_FALSE(model->CancelDownloadsIfNecessary());
    EXPECT_FALSE(model->HandleRedoDownload());
    EXPECT_FALSE(model->IsDownloadCancelConfirmationRequired());
    // With no download to ask about, the confirmation counts as given, so a caller may go on
    // without a special case for ordinary pages.
    EXPECT_TRUE(model->HandleDownloadCancellationConfirmation());
    model->ClearDownloadAnnotations(true);
    // The one ordinary object survives, although clearing was asked to remove placeholders.
    EXPECT_EQ(1u, model->GetForegroundAnnotationCount());
    EXPECT_TRUE(helper.Calls().empty());
}

TEST_F(PageDownloadsTest, ALoneDownloadIsAskedAboutOnce)
{
    for (bool yes : { true, false }) {
        // Each round has its own page, so placeholders of the first round cannot be found in the
        // second.
        CScrivPageModel page(document.get(), PAGE_ID(L"page9.svg"), CAtlString(L"Asked"));
        // Tags differ between the rounds because the registry is unwound only in the fixture's
        // destructor. A tag used again would start with the count left by the round before.
        CComPtr<IAnnotation4Base> first = Placeholder(yes ? 7101 : 7102, 1);
        CComPtr<IAnnotation4Base> second = Placeholder(yes ? 7103 : 7104, 1);
        for (IAnnotation4Base* object : { first.p, second.p }) {
            const ANNOTATION_ID id = page.AddToMasterList(object, false);
            page.AddToForeground(id, 0xFFFFFFFFu);
        }
        EXPECT_TRUE(page.IsActiveDownloadOnPage());
        EXPECT_TRUE(page.IsDownloadCancelConfirmationRequired());
        // Drops whatever the setup and the two queries recorded, so that index 0 is the first call
        // made by the confirmation itself.
        helper.ClearCalls();
        helper.SetPageCancellationAnswer(yes);
        EXPECT_EQ(yes, page.HandleDownloadCancellationConfirmation()) << yes;
        // On a yes every placeholder of the page goes, not only the one asked about.
        const std::vector<std::string> expected = yes
            ? std::vector<std::string> { "ConfirmCancellationForPage", "PerformDelete", "PerformDelete" }
            : std::vector<std::string> { "ConfirmCancellationForPage" };
        EXPECT_EQ(expected, Operations()) << yes;
        // Stops the test before index 0 is read from an empty list.
        ASSERT_FALSE(helper.Calls().empty());
        EXPECT_EQ(first.p, helper.Calls()[0].object);
        if (yes) {
            EXPECT_EQ(first.p, helper.Calls()[1].object);
            EXPECT_EQ(second.p, helper.Calls()[2].object);
        }
    }
}

TEST_F(PageDownloadsTest, SharedAndUnregisteredDownloads)
{
    struct Case {
        long tag;
        int references;
        bool required;
    } cases[] = {
        { 7201, 2, false },
        { 7202, 0, true },
        { 7203, 1, true },
    };
    for (const Case& c : cases) {
        CScrivPageModel page(document.get(), PAGE_ID(L"page9.svg"), CAtlString(L"Shared"));
        const ANNOTATION_ID id = page.AddToMasterList(Placeholder(c.tag, c.references), false);
        page.AddToForeground(id, 0xFFFFFFFFu);
        EXPECT_TRUE(page.IsActiveDownloadOnPage()) << c.tag;
        EXPECT_EQ(c.required, page.IsDownloadCancelConfirmationRequired()) << c.tag;
        // A count of 1 does lead to the question, whose outcome depends on the helper's answer.
        // ALoneDownloadIsAskedAboutOnce covers that.
        if (c.references == 1)
            continue;
        helper.ClearCalls();
        // Shown elsewhere too, or no longer registered: nobody is asked.
        EXPECT_TRUE(page.HandleDownloadCancellationConfirmation()) << c.tag;
        EXPECT_TRUE(helper.Calls().empty()) << c.tag;
    }
}

TEST_F(PageDownloadsTest, EveryPlaceholderIsHandedOver)
{
    // An ordinary object at the front shows that the search goes on past objects that are no
    // placeholders.
    Place(DownloadsBox());
    CComPtr<IAnnotation4Base> first = Placeholder(7301, 1);
    CComPtr<IAnnotation4Base> unregistered = Placeholder(7302, 0);
    Place(first);
    Place(unregistered);
    EXPECT_TRUE(model->CancelDownloadsIfNecessary());
    // One call for two placeholders: only the registered one has a helper to be handed to.
    EXPECT_EQ(std::vector<std::string> { "PerformDelete" }, Operations());
    helper.ClearCalls();
    // The cancellation above left the placeholder on the page, so the redo still finds it.
    EXPECT_TRUE(model->HandleRedoDownload());
    EXPECT_EQ(std::vector<std::string> { "HandleRedo" }, Operations());
    EXPECT_EQ(first.p, helper.Calls()[0].object);
}

TEST_F(PageDownloadsTest, ClearedPlaceholdersBecomePlainObjects)
{
    for (bool remove : { true, false }) {
        CScrivPageModel page(document.get(), PAGE_ID(L"page9.svg"), CAtlString(L"Cleared"));
        // Ordinary objects lie before, between and after the two placeholders, so an index that
        // slips while entries are being removed would show.
        std::vector<CComPtr<IAnnotation4Base>> objects
            = { DownloadsBox(), Placeholder(remove ? 7401 : 7403, 1), DownloadsBox(),
                  Placeholder(remove ? 7402 : 7404, 1), DownloadsBox() };
        std::vector<ANNOTATION_ID> ids;
        for (IAnnotation4Base* object : objects) {
            ids.push_back(page.AddToMasterList(object, false));
            page.AddToForeground(ids.back(), 0xFFFFFFFFu);
        }
        page.ClearDownloadAnnotations(remove);
        // Removing takes the two placeholders out of the foreground, 5 - 2 = 3. Otherwise all five
        // stay and the two merely stop being downloads.
        EXPECT_EQ(remove ? 3u : 5u, page.GetForegroundAnnotationCount()) << remove;
        for (unsigned i = 0; i < page.GetForegroundAnnotationCount(); ++i)
            EXPECT_FALSE(
                CAnnotationManipulator::IsDownloadAnnotation(page.GetForegroundAnnotationByIndex(i)));
        // The objects stay registered.
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_TRUE(page.FindInMasterList(ids[i]) == objects[i]) << i;
        // 0xFFFFFFFF is the answer for an id that is not in the foreground. When the placeholder
        // is kept it still has its old index 1, so the order is unchanged.
        EXPECT_EQ(remove ? 0xFFFFFFFFu : 1u, page.GetForegroundAnnotationIndex(ids[1]));
        EXPECT_FALSE(page.IsActiveDownloadOnPage());
    }
}

} // namespace
