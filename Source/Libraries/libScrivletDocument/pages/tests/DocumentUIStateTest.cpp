// The view state of a lesson: the current page with its locks and events,
// navigation across groups, full screen with the 3-D scene and the number
// of users, guides and snap, votes, swipes and the anti-aliasing
// preference.

#include "documentuistate.h"

#include "IDocumentUIState.h"
#include "IScrivPageModel.h"
#include "PageListTestLesson.h"
#include "Preferences.h"
#include "RecordingSVManager.h"
#include "RecordingViewObservers.h"
#include "TestBox.h"

#include <boost/make_shared.hpp>
#include <boost/smart_ptr/bad_weak_ptr.hpp>
#include <gtest/gtest.h>

namespace {

using pagelisttest::ListLesson;
using pagelisttest::Text;
using Lines = std::vector<std::string>;

// A lesson with groups of 3 and 2 pages whose view state shows the given
// page (no event left in the log).
struct ViewLesson : ListLesson {
    // The default sizes give five pages: P(0) to P(2) in the first group, P(3) and P(4) in the
    // second. Index 2 is therefore the last page before the group border and index 4 the last page
    // of the lesson, and the navigation cases rely on both.
    explicit ViewLesson(std::initializer_list<int> sizes = { 3, 2 }) { Build(sizes); }
    IDocumentUIState& View() { return *document->GetDocUIState(); }
    void Show(size_t page)
    {
        // at() throws on an index beyond the built pages instead of reading past the end. The log
        // has to be cleared afterwards because SetCurrentPage records a CurrentPageChanging line
        // even when its second argument is false.
        View().SetCurrentPage(pages.at(page), false, false);
        log.Clear();
    }
    void AddObject(size_t page)
    {
        boost::shared_ptr<IScrivPageModel> model = PageList().GetPageModel(pages.at(page));
        CComPtr<IAnnotation4Base> box;
        // Attach takes the pointer over without an AddRef, so the reference the new object starts
        // with is the one the CComPtr releases at the end of the method.
        box.Attach(static_cast<IAnnotation4Base*>(new TestBox));
        box->put_RawPosition(10, 10, 50, 50, true);
        // The object goes into the master list first, because the value that call returns is what
        // AddToForeground needs. Once this is done the page counts as having content, which
        // decides whether ViewNextPage may append a page after it.
        model->AddToForeground(model->AddToMasterList(box, false), 0xFFFFFFFFu);
    }
};

TEST(DocumentUIStateTest, SetCurrentPageIgnoresTheSamePageAndPagesNotInTheLesson)
{
    ViewLesson lesson;
    lesson.Show(1);
    const PAGE_ID loose = lesson.AddLoosePage();
    // The four ids stand for the page already shown, an empty id, a name that matches no page, and
    // a page that exists outside the lesson. Each is passed with the announcement switched on, so
    // the empty log below means that the call was refused and not merely kept quiet.
    for (const PAGE_ID& page : { lesson.pages[1], PAGE_ID(), PAGE_ID(L"page99.svg"), loose }) {
        lesson.View().SetCurrentPage(page, true, false);
        EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(1)) << Text(page);
    }
    EXPECT_TRUE(lesson.log.lines.empty());

    lesson.View().SetCurrentPage(lesson.pages[4], true, false);
    // Changing is recorded before Changed, and both name the old page and then the new one. The
    // closing 0 of the first line becomes 1 when the page is set through the dual-page call.
    EXPECT_EQ(lesson.log.lines,
        (Lines { "CurrentPageChanging " + lesson.P(1) + " " + lesson.P(4) + " 0",
            "CurrentPageChanged " + lesson.P(1) + " " + lesson.P(4) }));
    tagGROUPID group;
    // This overload also fills in the group of the current page. Page 4 is the second page of
    // group 1, yet GetCurrentPageIndex answers 4 and not 1, because it counts through the whole
    // lesson.
    EXPECT_EQ(Text(lesson.View().GetCurrentPage(group)), lesson.P(4));
    EXPECT_EQ(Text(group), lesson.G(1));
    EXPECT_EQ(lesson.View().GetCurrentPageIndex(), 4);

    // Without the announcement only the change ahead is told.
    lesson.log.Clear();
    lesson.View().SetCurrentPage(lesson.pages[0], false, false);
    EXPECT_EQ(lesson.log.lines, Lines { "CurrentPageChanging " + lesson.P(4) + " " + lesson.P(0) + " 0" });

    // Dual-page mode always announces and says so ahead.
    lesson.log.Clear();
    lesson.View().SetCurrentPageForDualPageMode(lesson.pages[2]);
    EXPECT_EQ(lesson.log.lines,
        (Lines { "CurrentPageChanging " + lesson.P(0) + " " + lesson.P(2) + " 1",
            "CurrentPageChanged " + lesson.P(0) + " " + lesson.P(2) }));
}

TEST(DocumentUIStateTest, LocksAreCounters)
{
    ViewLesson lesson;
    lesson.Show(0);
    // Lock and unlock both return the count after the call: 1, 2, then 1 again. One unlock after
    // two locks therefore still leaves the page locked, and the three navigation calls that follow
    // are refused without any event.
    EXPECT_EQ(lesson.View().LockSetCurrentPage(), 1);
    EXPECT_EQ(lesson.View().LockSetCurrentPage(), 2);
    EXPECT_EQ(lesson.View().UnlockSetCurrentPage(), 1);
    lesson.View().SetCurrentPage(lesson.pages[1], true, false);
    lesson.View().ViewNextPage();
    lesson.View().ViewLastPage();
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(0));
    EXPECT_TRUE(lesson.log.lines.empty());
    EXPECT_EQ(lesson.View().UnlockSetCurrentPage(), 0);

    // This second lock reports a change of state and not a count. Taking it answers true for the
    // first call and false for the nested one; releasing it answers false while one lock remains
    // and true for the call that frees it.
    EXPECT_TRUE(lesson.View().LockAllPageChanging());
    EXPECT_FALSE(lesson.View().LockAllPageChanging());
    EXPECT_FALSE(lesson.View().CanViewNextPage(false));
    lesson.View().ViewNextPage();
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(0));
    // The first and last page are reached all the same.
    lesson.View().ViewLastPage();
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(4));
    // The previous page is refused as the next one was, so page 4 stays although page 3 exists.
    // After both releases the same call reaches page 3.
    lesson.View().ViewPreviousPage();
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(4));
    EXPECT_FALSE(lesson.View().UnlockAllPageChanging());
    EXPECT_TRUE(lesson.View().UnlockAllPageChanging());
    lesson.View().ViewPreviousPage();
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(3));
}

TEST(DocumentUIStateTest, NavigationCrossesGroupsAndAppendsAfterTheLastPage)
{
    ViewLesson lesson;
    // No current page: the first page comes next.
    EXPECT_FALSE(lesson.View().CanViewPreviousPage());
    // With no current page the step forward lands on page 0, not on page 1. From there a step back
    // is refused and leaves page 0 in place.
    lesson.View().ViewNextPage();
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(0));
    EXPECT_FALSE(lesson.View().CanViewPreviousPage());
    lesson.View().ViewPreviousPage();
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(0));

    // The page after a group's last page is the next group's first.
    lesson.Show(2);
    lesson.View().ViewNextPage();
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(3));
    lesson.View().ViewPreviousPage();
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(2));

    // An empty last page gets no successor.
    lesson.Show(4);
    // Page 4 was built without objects. The query answers no and the call keeps the lesson at five
    // pages, so repeated steps forward at the end do not pile up blank pages.
    EXPECT_FALSE(lesson.View().CanViewNextPage(true));
    lesson.View().ViewNextPage();
    EXPECT_EQ(lesson.DisplayOrder().size(), 5u);
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(4));

    // A last page with content: one page is appended and shown.
    lesson.AddObject(4);
    lesson.View().ViewNextPage();
    // The order is read after the step because the appended page has an id that the lesson's own
    // pages list does not hold. It is the sixth entry, at index 5, and it joins the group of the
    // page it follows.
    const Lines order = lesson.LessonOrder();
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), order[5]);
    EXPECT_EQ(lesson.GroupPages(lesson.groups[1]).back(), order[5]);
}

TEST(DocumentUIStateTest, SetObserversShowsTheFirstPageOfALessonWithoutOne)
{
    // The observers are declared before the lesson and so are destroyed after it. The view state
    // keeps the pointers it is given and calls them later, so they have to outlive it.
    mosaiq::test::RecordingViewObservers observers;
    ViewLesson lesson;
    lesson.View().SetObservers(&observers, &observers, &observers, &observers, &observers, &observers, false);
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(0));
    // The two spaces after each event name enclose an empty old page id, since nothing was shown
    // before. Setting the observers is what chose the first page and announced it.
    EXPECT_EQ(lesson.log.lines,
        (Lines { "CurrentPageChanging  " + lesson.P(0) + " 0", "CurrentPageChanged  " + lesson.P(0) }));

    // A current page stays.
    lesson.Show(3);
    lesson.View().SetObservers(&observers, &observers, &observers, &observers, &observers, &observers, false);
    EXPECT_EQ(Text(lesson.View().GetCurrentPage()), lesson.P(3));
    EXPECT_TRUE(lesson.log.lines.empty());

    lesson.View().SetGlobalZoomRatio(150);
    lesson.View().SetVisiblePartOfDocument(CRect(1, 2, 3, 4));
    lesson.View().OnWhiteboardActivated(5, 6);
    // Calls() holds just these three lines although SetObservers ran twice, so registering does
    // not replay the zoom or the visible part to the observers.
    EXPECT_EQ(observers.Calls(),
        (Lines {
            "OnZoomChanged 150", "OnVisiblePartOfDocumentChanged 1 2 3 4", "OnWhiteboardActivated 5 6" }));
    EXPECT_EQ(lesson.View().GetGlobalZoomRatio(), 150);

    // This lesson is never built and so has no first page to show. The current page stays empty.
    ListLesson empty;
    empty.document->GetDocUIState()->SetObservers(
        &observers, &observers, &observers, &observers, &observers, &observers, false);
    EXPECT_TRUE(empty.document->GetDocUIState()->GetCurrentPage().IsEmpty());
}

TEST(DocumentUIStateTest, FullScreenWithUsersAndTheThreeDimensionalScene)
{
    // The meaning of first depends on the kind: a user count for Users, and zero or non-zero as
    // off or on for the other two. The second value is read just for FullScreen, where it marks a
    // 3-D scene.
    struct Step {
        enum Kind { Users, FullScreen, Transparent } kind;
        int first;
        bool second;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Lines told;
        bool fullScreen;
        bool scene;
        int users;
    };
    // The told lists fix both content and order. In the scene case four steps give three lines:
    // full screen on, scene on, a plain exit that is ignored, then the end of the scene, which
    // tells "1 0" because full screen was on before it. Changing to two users tells the count and
    // then turns full screen on; returning to one tells the count and then turns it off.
    const Case cases[] = {
        { "two users on, one off", { { Step::Users, 2, false }, { Step::Users, 1, false } },
            { "OnNumberOfUsersChanged 2", "OnFullScreenChanged 1 0", "OnNumberOfUsersChanged 1",
                "OnFullScreenChanged 0 0" },
            false, false, 1 },
        { "off while off", { { Step::FullScreen, 0, false } }, {}, false, false, 1 },
        { "a 3-D scene over full screen returns to it",
            { { Step::FullScreen, 1, false }, { Step::FullScreen, 1, true }, { Step::FullScreen, 0, false },
                { Step::FullScreen, 0, true } },
            { "OnFullScreenChanged 1 0", "OnFullScreenChanged 1 1", "OnFullScreenChanged 1 0" }, true, false,
            1 },
        { "a plain exit does not end a 3-D scene",
            { { Step::FullScreen, 1, true }, { Step::FullScreen, 0, false } }, { "OnFullScreenChanged 1 1" },
            true, true, 1 },
        { "leaving with two users tells the users first",
            { { Step::Users, 2, false }, { Step::FullScreen, 0, true } },
            { "OnNumberOfUsersChanged 2", "OnFullScreenChanged 1 0", "OnNumberOfUsersChanged 1",
                "OnFullScreenChanged 0 0" },
            false, false, 1 },
        { "transparent background off with two users",
            { { Step::Transparent, 1, false }, { Step::Users, 2, false }, { Step::Transparent, 0, false },
                { Step::Transparent, 0, false } },
            { "OnTransparentBackgroundChanged 1", "OnNumberOfUsersChanged 2", "OnFullScreenChanged 1 0",
                "OnNumberOfUsersChanged 1", "OnFullScreenChanged 0 0", "OnTransparentBackgroundChanged 0" },
            false, false, 1 },
    };
    for (const Case& c : cases) {
        mosaiq::test::RecordingViewObservers observers;
        ViewLesson lesson;
        // Every case starts from a new lesson and new observers, so neither recorded calls nor a
        // full screen left on by one case can reach the next.
        lesson.View().SetObservers(
            &observers, &observers, &observers, &observers, &observers, &observers, false);
        for (const Step& step : c.steps) {
            if (step.kind == Step::Users)
                lesson.View().SetNumberOfUsers(step.first);
            else if (step.kind == Step::FullScreen)
                lesson.View().SetFullScreen(step.first != 0, step.second);
            else
                lesson.View().SetTransparentBackground(step.first != 0);
        }
        EXPECT_EQ(observers.Calls(), c.told) << c.what;
        EXPECT_EQ(lesson.View().IsFullScreen(), c.fullScreen) << c.what;
        // The scene flag is read through the concrete class, hence the cast. IsFullScreen alone
        // cannot tell the cases apart, since it is true both in a scene and in plain full screen.
        EXPECT_EQ(
            boost::dynamic_pointer_cast<CDocumentUIState>(lesson.document->GetDocUIState())->Get3DSceneMode(),
            c.scene)
            << c.what;
        EXPECT_EQ(lesson.View().NumberOfUsers(), c.users) << c.what;
    }
}

TEST(DocumentUIStateTest, GuidesAndSnapNeedASingleUser)
{
    ViewLesson lesson;
    IDocumentUIState& view = lesson.View();
    EXPECT_EQ(view.GuideColor(), 0u);
    view.SetShowGuides(true);
    view.SetShowCenterVertGuide(true);
    view.SetShowCenterHorzGuide(true);
    view.SetSnap(true);
    EXPECT_TRUE(view.ShowGuides() && view.ShowCenterVertGuide() && view.ShowCenterHorzGuide() && view.Snap());
    // All four settings were on a moment ago. A second user makes every one of them read as off
    // without any setter being called for them.
    view.SetNumberOfUsers(2);
    EXPECT_FALSE(view.ShowGuides());
    EXPECT_FALSE(view.ShowCenterVertGuide());
    EXPECT_FALSE(view.ShowCenterHorzGuide());
    EXPECT_FALSE(view.Snap());
    view.SetNumberOfUsers(1);
    view.SetShowGuides(false);
    // Being back at one user does not by itself bring snapping back: with the guides switched off
    // it reads false, although SetSnap(true) was called earlier.
    EXPECT_FALSE(view.Snap());
}

TEST(DocumentUIStateTest, SwipesNearOnePlaceKeepOneCentre)
{
    ViewLesson lesson;
    lesson.Show(1);
    IDocumentUIState& view = lesson.View();
    struct Swipe {
        float x, y;
        float centreX, centreY;
    };
    // The first swipe sets the centre. The second lies 40 and 25 away from it, which is near
    // enough to keep (100, 100). The third is 51 away in x, so it becomes the new centre itself.
    const Swipe swipes[] = { { 100, 100, 100, 100 }, { 140, 125, 100, 100 }, { 151, 100, 151, 100 } };
    for (const Swipe& s : swipes) {
        view.OnSwipeViewNextPage(PointF(s.x, s.y));
        const PointF centre = view.GetSwipeCenterPoint();
        EXPECT_EQ(centre, PointF(s.centreX, s.centreY)) << s.x << "," << s.y;
    }
    // Two swipes forward moved two pages.
    view.OnSwipeViewPreviousPage(PointF(160, 110));
    // A backward swipe shares the centre with the forward ones: (160, 110) is 9 and 10 away from
    // (151, 100), so that centre stays.
    EXPECT_EQ(view.GetSwipeCenterPoint(), PointF(151, 100));
    // The reset makes the getter answer (0, 0), but the place is still remembered. The next swipe
    // at (180, 110) is compared with (151, 100), is 29 and 10 away, and so brings the old centre
    // back instead of starting a new one.
    view.ResetSwipeCenterPoint();
    EXPECT_EQ(view.GetSwipeCenterPoint(), PointF(0, 0));
    // The kept centre did not move.
    view.OnSwipeViewNextPage(PointF(180, 110));
    EXPECT_EQ(view.GetSwipeCenterPoint(), PointF(151, 100));
}

TEST(DocumentUIStateTest, VotesAskTheSessionManager)
{
    ViewLesson lesson;
    mosaiq::test::RecordingSVManager manager;
    IDocumentUIState& view = lesson.View();
    // Without a manager every query answers no.
    view.AddVote(CAtlStringA("vote1"), lesson.pages[0]);
    EXPECT_FALSE(view.IsVoting(lesson.pages[0]));
    EXPECT_FALSE(view.IsVoting());
    EXPECT_EQ(view.GetCurrentVoteCount(), 0);

    lesson.document->SetSVVoxtalManager(&manager);
    manager.SetAnswer("IsVotingOnPage", 1);
    EXPECT_TRUE(view.IsVoting(lesson.pages[0]));
    EXPECT_TRUE(view.IsVoting()); // the state query answers 0
    EXPECT_EQ(view.GetCurrentVoteCount(), 1);
    // The page query still answers 1 here, so it is the state 3 that turns the overall answer to
    // no and the count to 0. The overload without a page depends on both queries.
    manager.SetAnswer("GetVotingState", 3);
    EXPECT_FALSE(view.IsVoting());
    EXPECT_EQ(view.GetCurrentVoteCount(), 0);

    lesson.log.Clear();
    view.FinishVoting(CAtlStringA("vote1"), lesson.pages[0]);
    EXPECT_EQ(lesson.log.lines, Lines { "FinishVoting manager vote1 " + lesson.P(0) });
    // The page reads as not voting once the vote is finished, although the answer set for
    // IsVotingOnPage was left at 1.
    EXPECT_FALSE(view.IsVoting(lesson.pages[0]));
    EXPECT_EQ(view.GetCurrentVoteCount(), 0);
    // The manager is declared after the lesson and is destroyed before it. Taking it out of the
    // document first keeps the document from holding a pointer to an object that is gone.
    lesson.document->SetSVVoxtalManager(nullptr);
}

TEST(DocumentUIStateTest, AntiAliasingIsReadFromThePreferencesOnce)
{
    const CAtlString key(L"Software\\Orvan Technologies\\Orvan Board Drivers\\Orvan Scrivlet");
    const CAtlString domain(L"example.orvan.Registry");
    ListLesson lesson;
    struct Case {
        int stored; // -1: absent
        bool expected;
    };
    // An absent value counts as on, 0 as off, and a non-zero value such as 7 as on. The absent
    // case deletes the preference first, so that a value left in the store cannot decide it.
    for (const Case& c : { Case { -1, true }, Case { 0, false }, Case { 7, true } }) {
        if (c.stored < 0)
            DeletePreference(1, key, L"DrawAntiAlias", domain);
        else
            ASSERT_EQ(WritePreferenceInt(1, key, L"DrawAntiAlias", c.stored, domain), 0);
        // A new view state is built after the preference has been written, so each case sees its
        // own stored value and not one read by an earlier object.
        auto view = boost::make_shared<CDocumentUIState>(lesson.document.get(), 100);
        EXPECT_EQ(view->IsDrawingAntiAliased(), c.expected) << c.stored;
        // The target has to be the view state itself, seen through its other interface, and not a
        // helper object. Handing it out as a shared pointer works here because make_shared owns
        // the object.
        EXPECT_EQ(
            view->getPerformOnMainThreadTarget().get(), static_cast<IPerformOnMainThreadTarget*>(view.get()));
    }
    DeletePreference(1, key, L"DrawAntiAlias", domain);

    // Not owned by a shared pointer: no target to hand out.
    CDocumentUIState bare(lesson.document.get(), 100);
    EXPECT_THROW(bare.getPerformOnMainThreadTarget(), boost::bad_weak_ptr);
}

} // namespace
