/*
 * Keeps the view state of one lesson: current page and group, zoom, full screen, user count,
 * guides, voting and swipes. The next, previous, first and last commands come together in
 * SetCurrentPage, which checks the lock and the page, notifies before and after the change and
 * looks up the group. Full screen, user count and transparent background are coupled, so setting
 * one may set another. SetObservers supplies the listeners for view changes and also starts the
 * first page when none is current.
 */
#include "documentuistate.h"

#include "CAutoUndoCommand.h"
#include "GroupHelper.h"
#include "IFlashPanel.h"
#include "IFullScreenChangedNotifier.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "INumberOfUsersChangedNotifier.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "IScrivletDocument.h"
#include "ITransparentBackgroundChangedNotifier.h"
#include "IVisiblePartOfDocumentChangedNotifier.h"
#include "IVoxtalSVManager.h"
#include "IWhiteboardActivatedObserver.h"
#include "IZoomChangedNotifier.h"
#include "Preferences.h"

#include <cmath>

namespace {
constexpr const wchar_t* kViewStateSettingsKey
    = L"Software\\Orvan Technologies\\Orvan Board Drivers\\Orvan Scrivlet";
constexpr const wchar_t* kViewStateSettingsDomain = L"example.orvan.Registry";
// The response manager's state query that answers 0 while a vote runs.
constexpr int kViewStateVotingStateCode = 5;
// A series of swipes within this distance of its first keeps one centre.
constexpr float kViewStateSwipeRangeX = 50;
constexpr float kViewStateSwipeRangeY = 30;
} // namespace

CDocumentUIState::CDocumentUIState(IScrivletDocument* document, int zoomRatio)
    : m_document(document)
    , m_zoomRatio(zoomRatio)
{
    LoadDrawingAntiAliasedSetting(true);
}

CDocumentUIState::~CDocumentUIState() = default;

PAGE_ID CDocumentUIState::LessonPage(unsigned index) const
{
    return CGroupHelper::GetIDFromIndex(m_document, tagGROUPID(), index);
}

// Compares ids index by index, so the cost grows with the number of pages. It uses m_document
// unchecked; the page setters below test it first.
bool CDocumentUIState::IsLessonPage(const PAGE_ID& page) const
{
    boost::shared_ptr<IPageListModel> pages = m_document->GetPageListModel();
    const unsigned count = pages ? pages->GetNumberOfPages() : 0;
    // Past the end the lesson answers its last page, so count itself is
    // asked too.
    for (unsigned i = 0; i <= count; ++i)
        if (LessonPage(i) == page)
            return true;
    return false;
}

void CDocumentUIState::SetGlobalZoomRatio(int ratio)
{
    m_zoomRatio = ratio;
    // The observer hears of every call, also when the ratio stays the same.
    if (m_zoomObserver)
        m_zoomObserver->OnZoomChanged(ratio);
}

int CDocumentUIState::GetGlobalZoomRatio()
{
    return m_zoomRatio;
}

void CDocumentUIState::ViewCurrentPage(PAGE_ID previous)
{
    // Sends the after-change notice alone; the page itself must already have been switched.
    if (m_document)
        m_document->GetNotifier()->CurrentPageChanged(previous, m_currentPage);
}

CRect CDocumentUIState::GetVisiblePartOfDocument()
{
    return m_visiblePart;
}

void CDocumentUIState::SetVisiblePartOfDocument(CRect part)
{
    m_visiblePart = part;
    if (m_visiblePartObserver)
        m_visiblePartObserver->OnVisiblePartOfDocumentChanged(part);
}

bool CDocumentUIState::AllowRecognition()
{
    return m_allowRecognition;
}

bool CDocumentUIState::IsDrawingAntiAliased()
{
    return m_antiAliased;
}

// Unlike SetCurrentPage, this passes true with the before-change notice, leaves m_currentGroup
// alone and has no way to suppress the after-change notice.
void CDocumentUIState::SetCurrentPageForDualPageMode(PAGE_ID page)
{
    if (m_setCurrentPageLock > 0 || !m_document)
        return;
    if (!IsLessonPage(page) || page == m_currentPage)
        return;
    m_document->GetNotifier()->CurrentPageChanging(m_currentPage, page, true);
    const PAGE_ID previous = m_currentPage;
    m_currentPage = page;
    m_document->GetNotifier()->CurrentPageChanged(previous, m_currentPage);
}

// Does nothing while locked, for an empty id, for a page outside the lesson or for the page
// already current, so callers can pass on whatever a lookup gave them. With announce false the
// before-change notice is still sent and the after-change notice is left out.
void CDocumentUIState::SetCurrentPage(PAGE_ID page, bool announce, bool unused)
{
    (void)unused;
    if (m_setCurrentPageLock > 0 || !m_document || page.IsEmpty())
        return;
    if (!IsLessonPage(page) || page == m_currentPage)
        return;
    m_document->GetNotifier()->CurrentPageChanging(m_currentPage, page, false);
    const PAGE_ID previous = m_currentPage;
    m_currentPage = page;
    boost::shared_ptr<IGroupListModel> groups = m_document->GetGroupListModel();
    // Comes before the after-change notice, so that its listeners find the group looked up for the
    // new page.
    if (groups)
        groups->PageBelongtoGroup(m_currentPage, m_currentGroup);
    if (announce)
        ViewCurrentPage(previous);
}

// Locks nest, and each needs its own unlock. After two locks the first unlock returns 1 and the
// page stays fixed; the second returns 0 and frees it.
int CDocumentUIState::LockSetCurrentPage()
{
    return ++m_setCurrentPageLock;
}

int CDocumentUIState::UnlockSetCurrentPage()
{
    return --m_setCurrentPageLock;
}

void CDocumentUIState::ViewNextPage()
{
    // This check may append a page, so it has to come before the lookup. On the last of three
    // pages, index 2, it adds one at position 3, and LessonPage(3) then finds it.
    if (!CanViewNextPage(true))
        return;
    // No current page (-1) makes the first page current.
    const int index = GetCurrentPageIndex();
    SetCurrentPage(LessonPage(static_cast<unsigned>(index + 1)), true, false);
}

void CDocumentUIState::ViewPreviousPage()
{
    const int index = GetCurrentPageIndex();
    if (CanViewPreviousPage() && index > 0)
        SetCurrentPage(LessonPage(static_cast<unsigned>(index - 1)), true, false);
}

void CDocumentUIState::ViewFirstPage()
{
    SetCurrentPage(LessonPage(0), true, false);
}

void CDocumentUIState::ViewLastPage()
{
    boost::shared_ptr<IPageListModel> pages = m_document ? m_document->GetPageListModel() : nullptr;
    const unsigned count = pages ? pages->GetNumberOfPages() : 0;
    // The count is unsigned, so count - 1 would wrap around in an empty lesson.
    if (count > 0)
        SetCurrentPage(LessonPage(count - 1), true, false);
}

PAGE_ID CDocumentUIState::GetCurrentPage() const
{
    return m_currentPage;
}

PAGE_ID CDocumentUIState::GetCurrentPage(tagGROUPID& group) const
{
    // The group is looked up afresh, as the page may have changed groups since it became current.
    // Without a group list the last known group is given.
    boost::shared_ptr<IGroupListModel> groups = m_document ? m_document->GetGroupListModel() : nullptr;
    if (groups)
        groups->PageBelongtoGroup(m_currentPage, m_currentGroup);
    group = m_currentGroup;
    return m_currentPage;
}

int CDocumentUIState::GetCurrentPageIndex() const
{
    return CGroupHelper::GetPageDisplayIndex(m_document, tagGROUPID(), m_currentPage);
}

void CDocumentUIState::TellFullScreen(bool fullScreen, bool scene3D)
{
    if (m_fullScreenObserver)
        m_fullScreenObserver->OnFullScreenChanged(fullScreen, scene3D);
}

// Ends full screen, or falls back to the ordinary one if a 3-D scene was opened over it; the
// number of users is then kept. Callers clear m_fullScreen beforehand.
void CDocumentUIState::LeaveFullScreen()
{
    if (m_returnToFullScreen) {
        m_fullScreen = true;
        m_returnToFullScreen = false;
        TellFullScreen(true, false);
        return;
    }
    // SetNumberOfUsers leaves full screen only while m_fullScreen is set. It is already false
    // here, which keeps the two methods from calling each other without end.
    if (m_users != 1)
        SetNumberOfUsers(1);
    m_returnToFullScreen = false;
    TellFullScreen(false, false);
}

// The pair (true, true) enters a 3-D scene, (false, true) ends it and (false, false) is a plain
// exit. For example, (true, false) followed by (true, true) sets m_returnToFullScreen; (false,
// true) then lands back in the ordinary full screen, and a final (false, false) leaves that too.
void CDocumentUIState::SetFullScreen(bool fullScreen, bool scene3D)
{
    if (fullScreen == m_fullScreen && !scene3D)
        return;
    if (!fullScreen && !scene3D) {
        // A plain exit does not end a 3-D scene's full screen.
        if (m_scene3D)
            return;
        m_fullScreen = false;
        LeaveFullScreen();
        return;
    }
    const bool scene = fullScreen && scene3D;
    bool keepReturn = false;
    if (!m_fullScreen) {
        m_scene3D = scene;
        m_fullScreen = fullScreen;
    } else if (scene) {
        // A 3-D scene over the ordinary full screen comes back to it.
        m_scene3D = true;
        m_returnToFullScreen = true;
        keepReturn = true;
    } else {
        // With full screen on, only (false, true) gets this far, so m_fullScreen becomes false and
        // LeaveFullScreen decides whether to restore it.
        m_scene3D = false;
        m_fullScreen = fullScreen;
    }
    if (m_fullScreen) {
        if (!keepReturn)
            m_returnToFullScreen = false;
        TellFullScreen(true, scene);
    } else {
        LeaveFullScreen();
    }
}

bool CDocumentUIState::IsFullScreen()
{
    return m_fullScreen;
}

// Two users ask for full screen and one user asks to leave it; other counts do not touch it. The
// count is stored first because leaving full screen tests m_users and would otherwise call back
// here.
void CDocumentUIState::SetNumberOfUsers(int users)
{
    m_users = users;
    if (m_usersObserver)
        m_usersObserver->OnNumberOfUsersChanged(users);
    if (users == 2 && !m_fullScreen)
        SetFullScreen(true, false);
    if (users == 1 && m_fullScreen)
        SetFullScreen(false, false);
}

int CDocumentUIState::NumberOfUsers()
{
    return m_users;
}

void CDocumentUIState::SetTransparentBackground(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    // Going opaque returns to a single user, which can also end full screen. The transparency
    // observer is told after that.
    if (!transparent && m_users != 1)
        SetNumberOfUsers(1);
    if (m_transparentObserver)
        m_transparentObserver->OnTransparentBackgroundChanged(transparent);
}

bool CDocumentUIState::IsTransparentBackground()
{
    return m_transparent;
}

void CDocumentUIState::SetShowAlignmentGuides(bool show)
{
    m_showAlignmentGuides = show;
}

bool CDocumentUIState::AreAlignmentGuidesShown()
{
    return m_showAlignmentGuides;
}

// With several users the guide is reported as hidden while the stored setting is kept, so it shows
// again once a single user is left. ShowCenterHorzGuide and ShowGuides work the same way.
bool CDocumentUIState::ShowCenterVertGuide()
{
    return m_users > 1 ? false : m_showCenterVertGuide;
}

bool CDocumentUIState::ShowCenterHorzGuide()
{
    return m_users > 1 ? false : m_showCenterHorzGuide;
}

void CDocumentUIState::SetShowCenterVertGuide(bool show)
{
    m_showCenterVertGuide = show;
}

void CDocumentUIState::SetShowCenterHorzGuide(bool show)
{
    m_showCenterHorzGuide = show;
}

void CDocumentUIState::SetShowGuides(bool show)
{
    m_showGuides = show;
}

bool CDocumentUIState::ShowGuides()
{
    return m_users > 1 ? false : m_showGuides;
}

void CDocumentUIState::SetAlignCenter(bool align)
{
    m_alignCenter = align;
}

bool CDocumentUIState::AlignCenter()
{
    return m_alignCenter;
}

void CDocumentUIState::SetAlignEdges(bool align)
{
    m_alignEdges = align;
}

bool CDocumentUIState::AlignEdges()
{
    return m_alignEdges;
}

void CDocumentUIState::SetSnap(bool snap)
{
    m_snap = snap;
}

bool CDocumentUIState::Snap()
{
    // Snapping needs the guides, and so a single user.
    return m_snap && ShowGuides();
}

void CDocumentUIState::SetGuideColor(uint32_t colour)
{
    m_guideColour = colour;
}

uint32_t CDocumentUIState::GuideColor()
{
    return m_guideColour;
}

bool CDocumentUIState::ShowStudentPageBorder()
{
    return m_showStudentPageBorder;
}

int CDocumentUIState::StudentPageWidth()
{
    return m_studentPageWidth;
}

int CDocumentUIState::StudentPageHeight()
{
    return m_studentPageHeight;
}

void CDocumentUIState::SetShowStudentPageBorder(bool show)
{
    m_showStudentPageBorder = show;
}

void CDocumentUIState::SetStudentPageSize(int width, int height)
{
    m_studentPageWidth = width;
    m_studentPageHeight = height;
}

bool CDocumentUIState::ShouldShowDebugSnapHints()
{
    return m_debugSnapHints;
}

void CDocumentUIState::SetAllowRecognition(bool allow)
{
    m_allowRecognition = allow;
}

// Replaces all six observers; a null one switches its notice off. The pointers are not owned, so
// each must stay valid until another call replaces it.
void CDocumentUIState::SetObservers(IZoomChangedNotifier* zoom,
    IVisiblePartOfDocumentChangedNotifier* visiblePart, IFullScreenChangedNotifier* fullScreen,
    IWhiteboardActivatedObserver* whiteboard, INumberOfUsersChangedNotifier* users,
    ITransparentBackgroundChangedNotifier* transparent, bool flag)
{
    m_zoomObserver = zoom;
    m_visiblePartObserver = visiblePart;
    m_fullScreenObserver = fullScreen;
    m_whiteboardObserver = whiteboard;
    m_usersObserver = users;
    m_transparentObserver = transparent;
    // A lesson without a current page shows its first page once the host
    // listens.
    PAGE_ID page = m_currentPage;
    if (page.IsEmpty() && m_document) {
        boost::shared_ptr<IGroupListModel> groups = m_document->GetGroupListModel();
        boost::shared_ptr<IGroupModel> all = groups ? groups->GetAllGroups() : nullptr;
        if (all)
            page = all->GetIDFromIndex(0);
    }
    // If a page is already current this returns early, so a later call just swaps the observers.
    SetCurrentPage(page, true, flag);
}

void CDocumentUIState::SetPerformOnMainThread(IPerformOnMainThread* perform)
{
    m_performOnMainThread = perform;
}

IPerformOnMainThread* CDocumentUIState::GetPerformOnMainThread()
{
    return m_performOnMainThread;
}

void CDocumentUIState::AddVote(const CAtlStringA& vote, const PAGE_ID& page)
{
    // A non-empty m_vote is what IsVoting for a page and GetCurrentVoteCount depend on.
    m_vote = vote;
    if (m_document)
        m_document->GetNotifier()->AddCurrentVote(m_document->GetSVVoxtalManager(), vote, page);
}

void CDocumentUIState::FinishVoting(const CAtlStringA& vote, const PAGE_ID& page)
{
    if (m_document)
        m_document->GetNotifier()->FinishVoting(m_document->GetSVVoxtalManager(), vote, page);
    // Cleared after the notice, so code that the notice runs can still ask about the vote.
    m_vote.Empty();
}

bool CDocumentUIState::IsVoting(const PAGE_ID& page)
{
    IVoxtalSVManager* manager = m_document ? m_document->GetSVVoxtalManager() : nullptr;
    if (m_vote.IsEmpty() || !manager)
        return false;
    return manager->IsVotingOnPage(page, m_vote);
}

// Relies on the manager's state alone and, unlike the version for a page, does not need m_vote.
bool CDocumentUIState::IsVoting()
{
    IVoxtalSVManager* manager = m_document ? m_document->GetSVVoxtalManager() : nullptr;
    return manager && manager->GetVotingState(kViewStateVotingStateCode) == 0;
}

CComPtr<IFlashPanel> CDocumentUIState::GetCurrentVote(unsigned index)
{
    (void)index;
    return {};
}

PAGE_ID CDocumentUIState::GetCurrentVotePage(unsigned index)
{
    (void)index;
    return {};
}

int CDocumentUIState::GetCurrentVoteCount()
{
    IVoxtalSVManager* manager = m_document ? m_document->GetSVVoxtalManager() : nullptr;
    if (m_vote.IsEmpty() || !manager)
        return 0;
    // One vote at most is counted, the one held in m_vote.
    return manager->GetVotingState(kViewStateVotingStateCode) == 0 ? 1 : 0;
}

PAGE_ID CDocumentUIState::GetCurrentVoteTitlePage()
{
    return {};
}

void CDocumentUIState::OnWhiteboardActivated(int first, int second)
{
    if (m_whiteboardObserver)
        m_whiteboardObserver->OnWhiteboardActivated(first, second);
}

void CDocumentUIState::ToggleShowSnapHints()
{
    m_debugSnapHints = !m_debugSnapHints;
}

void CDocumentUIState::SetMetric(bool metric)
{
    m_metric = metric;
}

bool CDocumentUIState::Metric()
{
    return m_metric;
}

void CDocumentUIState::SetExpandTransparentTB(bool expand)
{
    m_expandTransparentToolbar = expand;
}

bool CDocumentUIState::ExpandTransparentTB()
{
    return m_expandTransparentToolbar;
}

boost::shared_ptr<IPerformOnMainThreadTarget> CDocumentUIState::getPerformOnMainThreadTarget()
{
    // Works only once a shared_ptr owns this object, so it must not be called during construction.
    return shared_from_this();
}

// True just for the call that takes the count from 0 to 1, as unlocking is true for the one that
// returns it to 0. This lock stops next and previous through the CanView checks; SetCurrentPage
// obeys a separate one.
bool CDocumentUIState::LockAllPageChanging()
{
    return ++m_allPageChangingLock == 1;
}

bool CDocumentUIState::UnlockAllPageChanging()
{
    return --m_allPageChangingLock == 0;
}

void CDocumentUIState::OnSwipeViewNextPage(PointF point)
{
    // Stored before the page changes, so that listeners can already ask for the swipe centre.
    m_swipePoint = point;
    ViewNextPage();
}

void CDocumentUIState::OnSwipeViewPreviousPage(PointF point)
{
    m_swipePoint = point;
    ViewPreviousPage();
}

// Gives neighbouring swipes a common centre. A point at about (0, 0) counts as no swipe, and a
// centre of (-1, -1) as not yet set. With the centre at (100, 100), a swipe at (140, 120) is
// within 50 and 30 and yields (100, 100); one at (160, 100) is too far off and becomes the new
// centre.
PointF CDocumentUIState::GetSwipeCenterPoint()
{
    const PointF point = m_swipePoint;
    if (std::fabs(point.X) < 0.0001f && std::fabs(point.Y) < 0.0001f)
        return point;
    if (m_swipeCentre.X == -1 && m_swipeCentre.Y == -1) {
        m_swipeCentre = point;
        return point;
    }
    if (std::fabs(m_swipeCentre.X - point.X) <= kViewStateSwipeRangeX
        && std::fabs(m_swipeCentre.Y - point.Y) <= kViewStateSwipeRangeY)
        return m_swipeCentre;
    m_swipeCentre = point;
    return point;
}

void CDocumentUIState::ResetSwipeCenterPoint()
{
    // The centre is kept, so a later swipe close to it still gets the old one.
    m_swipePoint = PointF(0, 0);
}

// Not a pure query: with addPageAtEnd it creates a page after a last page that has content.
// Without the flag, true on such a page means that one may be added.
bool CDocumentUIState::CanViewNextPage(bool addPageAtEnd)
{
    if (m_allPageChangingLock > 0 || !m_document)
        return false;
    const int next = GetCurrentPageIndex() + 1;
    const int count = CGroupHelper::GetNumberOfPages(m_document, tagGROUPID());
    // Of three pages the last has index 2, so next is 3 and equals the count. Without a current
    // page next is 0, which matches the count only in an empty lesson.
    if (next != count)
        return true;
    // The current page is the last one: an empty last page gets no
    // successor.
    if (count == 0)
        return false;
    boost::shared_ptr<IPageListModel> pages = m_document->GetPageListModel();
    boost::shared_ptr<IScrivPageModel> last = pages ? pages->GetPageModel(m_currentPage) : nullptr;
    if (!last || last->IsEmpty(true, true, true))
        return false;
    if (addPageAtEnd) {
        boost::shared_ptr<IPageListController> controller = m_document->GetPageListController();
        if (controller) {
            // Has to stay in scope while AddPage runs, so that the undo command covers the new
            // page.
            CAutoUndoCommand command(m_document, UNDOREDO_ADDPAGE, POINTER_ID(), 0);
            controller->AddPage(static_cast<unsigned>(next));
        }
    }
    return true;
}

bool CDocumentUIState::CanViewPreviousPage()
{
    if (m_allPageChangingLock > 0)
        return false;
    // The first page has index 0 and no current page gives -1; neither has a page before it.
    return GetCurrentPageIndex() > 0;
}

void CDocumentUIState::Set3DSceneMode(bool mode)
{
    // Changes the mark without telling the observer. While it is set, SetFullScreen ignores a
    // plain exit.
    m_scene3D = mode;
}

bool CDocumentUIState::Get3DSceneMode()
{
    return m_scene3D;
}

bool CDocumentUIState::IsSetCurrentPageLocked()
{
    return m_setCurrentPageLock > 0;
}

// Each call reads the stored preference again; a value other than 0 turns smoothing on, and
// defaultValue stands in when nothing is stored.
void CDocumentUIState::LoadDrawingAntiAliasedSetting(bool defaultValue)
{
    m_antiAliased = GetPreferenceInt(1, kViewStateSettingsKey, L"DrawAntiAlias", defaultValue ? 1 : 0,
                        nullptr, kViewStateSettingsDomain)
        != 0;
}

void CDocumentUIState::SetCurrentVoteTitlePage(PAGE_ID page)
{
    (void)page;
}
