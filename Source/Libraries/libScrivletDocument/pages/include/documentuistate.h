/*
 * Keeps how one lesson is being viewed: the current page and its group, zoom, visible part, full
 * screen, user count, guides and snapping, and votes. Most of it is reached through setter and
 * getter pairs over private fields. Page changes depend on the lesson's document and on two
 * separate lock fields, one for setting the current page and one for all page changing. Six host
 * observers, handed over in one call, cover zoom, visible part, full screen, whiteboard, users and
 * transparency. The document, the observers and the main-thread helper are plain pointers owned
 * elsewhere, so DetachDocument has to run before the document is destroyed.
 */
#pragma once

// The view state of a lesson.

#include "IDocumentUIState.h"
#include "IPerformOnMainThreadTarget.h"
#include "LessonDeclarations.h"

#include <boost/enable_shared_from_this.hpp>

// Instances have to be owned by a boost::shared_ptr before shared_from_this is used; inside the
// constructor no owner exists yet, so it cannot be called there.
class CDocumentUIState : public IDocumentUIState,
                         public IPerformOnMainThreadTarget,
                         public boost::enable_shared_from_this<CDocumentUIState> {
public:
    // m_document and m_zoomRatio have no default initializer below, so the constructor has to set
    // both.
    CDocumentUIState(IScrivletDocument* document, int zoomRatio);
    ~CDocumentUIState() override;

    // A copy would carry its own document pointer, and DetachDocument on one object would leave
    // the other pointing at the ended document.
    CDocumentUIState(const CDocumentUIState&) = delete;
    CDocumentUIState& operator=(const CDocumentUIState&) = delete;

    // The document is ending; a holder that keeps this past it finds no
    // document instead of a destroyed one.
    void DetachDocument() { m_document = nullptr; }

    // IDocumentUIState
    void SetGlobalZoomRatio(int ratio) override;
    int GetGlobalZoomRatio() override;
    void ViewCurrentPage(PAGE_ID previous) override;
    CRect GetVisiblePartOfDocument() override;
    void SetVisiblePartOfDocument(CRect part) override;
    bool AllowRecognition() override;
    bool IsDrawingAntiAliased() override;
    void SetCurrentPageForDualPageMode(PAGE_ID page) override;
    void SetCurrentPage(PAGE_ID page, bool announce, bool unused) override;
    // This lock and LockAllPageChanging use different fields, so release each with its own unlock
    // call.
    int LockSetCurrentPage() override;
    int UnlockSetCurrentPage() override;
    void ViewNextPage() override;
    void ViewPreviousPage() override;
    void ViewFirstPage() override;
    void ViewLastPage() override;
    PAGE_ID GetCurrentPage() const override;
    // Also hands back the page's group through the reference. Although const, it writes
    // m_currentGroup, so calls from several threads need the same synchronisation as a write.
    PAGE_ID GetCurrentPage(tagGROUPID& group) const override;
    int GetCurrentPageIndex() const override;
    void SetFullScreen(bool fullScreen, bool scene3D) override;
    bool IsFullScreen() override;
    void SetNumberOfUsers(int users) override;
    int NumberOfUsers() override;
    void SetTransparentBackground(bool transparent) override;
    bool IsTransparentBackground() override;
    void SetShowAlignmentGuides(bool show) override;
    bool AreAlignmentGuidesShown() override;
    bool ShowCenterVertGuide() override;
    bool ShowCenterHorzGuide() override;
    void SetShowCenterVertGuide(bool show) override;
    void SetShowCenterHorzGuide(bool show) override;
    void SetShowGuides(bool show) override;
    bool ShowGuides() override;
    void SetAlignCenter(bool align) override;
    bool AlignCenter() override;
    void SetAlignEdges(bool align) override;
    bool AlignEdges() override;
    void SetSnap(bool snap) override;
    bool Snap() override;
    void SetGuideColor(uint32_t colour) override;
    uint32_t GuideColor() override;
    bool ShowStudentPageBorder() override;
    int StudentPageWidth() override;
    int StudentPageHeight() override;
    void SetShowStudentPageBorder(bool show) override;
    // Width comes first here, while the fields are declared height first. Both are int, so swapped
    // arguments still compile; the starting size is 1024 wide and 600 high.
    void SetStudentPageSize(int width, int height) override;
    bool ShouldShowDebugSnapHints() override;
    void SetAllowRecognition(bool allow) override;
    // Only the plain pointers are kept, so the host must keep each observer alive while it is
    // registered.
    void SetObservers(IZoomChangedNotifier* zoom, IVisiblePartOfDocumentChangedNotifier* visiblePart,
        IFullScreenChangedNotifier* fullScreen, IWhiteboardActivatedObserver* whiteboard,
        INumberOfUsersChangedNotifier* users, ITransparentBackgroundChangedNotifier* transparent,
        bool flag) override;
    void SetPerformOnMainThread(IPerformOnMainThread* perform) override;
    IPerformOnMainThread* GetPerformOnMainThread() override;
    void AddVote(const CAtlStringA& vote, const PAGE_ID& page) override;
    void FinishVoting(const CAtlStringA& vote, const PAGE_ID& page) override;
    bool IsVoting(const PAGE_ID& page) override;
    bool IsVoting() override;
    CComPtr<IFlashPanel> GetCurrentVote(unsigned index) override;
    PAGE_ID GetCurrentVotePage(unsigned index) override;
    int GetCurrentVoteCount() override;
    PAGE_ID GetCurrentVoteTitlePage() override;
    void OnWhiteboardActivated(int first, int second) override;
    void ToggleShowSnapHints() override;
    void SetMetric(bool metric) override;
    bool Metric() override;
    void SetExpandTransparentTB(bool expand) override;
    bool ExpandTransparentTB() override;
    boost::shared_ptr<IPerformOnMainThreadTarget> getPerformOnMainThreadTarget() override;
    bool LockAllPageChanging() override;
    bool UnlockAllPageChanging() override;
    void OnSwipeViewNextPage(PointF point) override;
    void OnSwipeViewPreviousPage(PointF point) override;
    PointF GetSwipeCenterPoint() override;
    void ResetSwipeCenterPoint() override;
    bool CanViewNextPage(bool addPageAtEnd) override;
    bool CanViewPreviousPage() override;
    void Set3DSceneMode(bool mode) override;
    bool Get3DSceneMode() override;

    // This and the next two methods do not override anything, so callers need the concrete class
    // rather than IDocumentUIState.
    bool IsSetCurrentPageLocked();
    void LoadDrawingAntiAliasedSetting(bool defaultValue);
    void SetCurrentVoteTitlePage(PAGE_ID page);

private:
    // Full screen went off: back to the ordinary full screen a 3-D scene
    // interrupted, or out of full screen with one user.
    void LeaveFullScreen();
    void TellFullScreen(bool fullScreen, bool scene3D);
    // The index is unsigned: stepping back from page 0 gives 4294967295, not -1, so test for the
    // first page before subtracting.
    PAGE_ID LessonPage(unsigned index) const;
    // Whether the page is one of the lesson's.
    bool IsLessonPage(const PAGE_ID& page) const;

    // Null once DetachDocument has run, so code added to this class must test it before use.
    IScrivletDocument* m_document; // not owned
    bool m_antiAliased = true;
    bool m_allowRecognition = false;
    bool m_fullScreen = false;
    // Starts at one user, the same count that leaving full screen goes back to.
    int m_users = 1;
    bool m_transparent = false;
    CRect m_visiblePart;
    PAGE_ID m_currentPage;
    int m_setCurrentPageLock = 0;
    bool m_debugSnapHints = false;
    int m_zoomRatio;
    // Refreshed by the const GetCurrentPage that reports it.
    mutable tagGROUPID m_currentGroup;
    bool m_showAlignmentGuides = false;
    bool m_showCenterVertGuide = false;
    bool m_showCenterHorzGuide = false;
    bool m_showGuides = false;
    bool m_alignCenter = false;
    bool m_alignEdges = false;
    bool m_snap = false;
    uint32_t m_guideColour = 0;
    bool m_metric = true;
    bool m_expandTransparentToolbar = false;
    int m_allPageChangingLock = 0;
    bool m_showStudentPageBorder = false;
    int m_studentPageHeight = 600;
    int m_studentPageWidth = 1024;
    IPerformOnMainThread* m_performOnMainThread = nullptr; // not owned
    bool m_scene3D = false;
    // Lets a 3-D scene end in the full screen it interrupted: with ordinary full screen on, then a
    // scene, switching off returns to ordinary full screen instead of leaving it.
    bool m_returnToFullScreen = false;
    // The host's observers, not owned.
    IZoomChangedNotifier* m_zoomObserver = nullptr;
    IVisiblePartOfDocumentChangedNotifier* m_visiblePartObserver = nullptr;
    IFullScreenChangedNotifier* m_fullScreenObserver = nullptr;
    IWhiteboardActivatedObserver* m_whiteboardObserver = nullptr;
    INumberOfUsersChangedNotifier* m_usersObserver = nullptr;
    ITransparentBackgroundChangedNotifier* m_transparentObserver = nullptr;
    CAtlStringA m_vote;
    PointF m_swipePoint { 0, 0 };
    PointF m_swipeCentre { -1, -1 };
};
