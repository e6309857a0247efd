/*
 * Declares the contract for a lesson's view state, which holds no page content and names pages and
 * groups by id. Callers change the state through setters and navigation calls, and six observer
 * interfaces handed over in SetObservers stand for the parties interested in those changes. Two
 * separate lock pairs concern page changes, one for SetCurrentPage and one for page changing as a
 * whole.
 */
#pragma once

// The view state of a lesson: zoom, current page, navigation, guides and
// votes.

#include "LessonDeclarations.h"

class IDocumentUIState {
public:
    virtual ~IDocumentUIState() = default;
    virtual void SetGlobalZoomRatio(int ratio) = 0;
    virtual int GetGlobalZoomRatio() = 0;
    // The argument is the previous page, not the one to view, so a caller must not pass its target
    // here.
    virtual void ViewCurrentPage(PAGE_ID previous) = 0;
    virtual CRect GetVisiblePartOfDocument() = 0;
    virtual void SetVisiblePartOfDocument(CRect part) = 0;
    virtual bool AllowRecognition() = 0;
    virtual bool IsDrawingAntiAliased() = 0;
    virtual void SetCurrentPageForDualPageMode(PAGE_ID page) = 0;
    virtual void SetCurrentPage(PAGE_ID page, bool announce, bool unused) = 0;
    // Pair it with UnlockSetCurrentPage on every path, early returns included. The result is an
    // int, while LockAllPageChanging reports a bool.
    virtual int LockSetCurrentPage() = 0;
    virtual int UnlockSetCurrentPage() = 0;
    virtual void ViewNextPage() = 0;
    virtual void ViewPreviousPage() = 0;
    virtual void ViewFirstPage() = 0;
    virtual void ViewLastPage() = 0;
    virtual PAGE_ID GetCurrentPage() const = 0;
    // Gives two results: the page as the return value and its group through the reference.
    virtual PAGE_ID GetCurrentPage(tagGROUPID& group) const = 0;
    virtual int GetCurrentPageIndex() const = 0;
    // IsFullScreen gives back a single bool, so the 3-D flag cannot be read from it;
    // IFullScreenChangedNotifier receives both flags.
    virtual void SetFullScreen(bool fullScreen, bool scene3D) = 0;
    virtual bool IsFullScreen() = 0;
    virtual void SetNumberOfUsers(int users) = 0;
    virtual int NumberOfUsers() = 0;
    virtual void SetTransparentBackground(bool transparent) = 0;
    virtual bool IsTransparentBackground() = 0;
    virtual void SetShowAlignmentGuides(bool show) = 0;
    virtual bool AreAlignmentGuidesShown() = 0;
    virtual bool ShowCenterVertGuide() = 0;
    virtual bool ShowCenterHorzGuide() = 0;
    virtual void SetShowCenterVertGuide(bool show) = 0;
    virtual void SetShowCenterHorzGuide(bool show) = 0;
    virtual void SetShowGuides(bool show) = 0;
    virtual bool ShowGuides() = 0;
    virtual void SetAlignCenter(bool align) = 0;
    virtual bool AlignCenter() = 0;
    virtual void SetAlignEdges(bool align) = 0;
    virtual bool AlignEdges() = 0;
    virtual void SetSnap(bool snap) = 0;
    virtual bool Snap() = 0;
    virtual void SetGuideColor(uint32_t colour) = 0;
    virtual uint32_t GuideColor() = 0;
    virtual bool ShowStudentPageBorder() = 0;
    virtual int StudentPageWidth() = 0;
    virtual int StudentPageHeight() = 0;
    virtual void SetShowStudentPageBorder(bool show) = 0;
    virtual void SetStudentPageSize(int width, int height) = 0;
    virtual bool ShouldShowDebugSnapHints() = 0;
    virtual void SetAllowRecognition(bool allow) = 0;
    // All six observers go in together as raw pointers. There is no setter for just one, so
    // replacing one means passing the other five again.
    virtual void SetObservers(IZoomChangedNotifier* zoom, IVisiblePartOfDocumentChangedNotifier* visiblePart,
        IFullScreenChangedNotifier* fullScreen, IWhiteboardActivatedObserver* whiteboard,
        INumberOfUsersChangedNotifier* users, ITransparentBackgroundChangedNotifier* transparent, bool flag)
        = 0;
    virtual void SetPerformOnMainThread(IPerformOnMainThread* perform) = 0;
    virtual IPerformOnMainThread* GetPerformOnMainThread() = 0;
    virtual void AddVote(const CAtlStringA& vote, const PAGE_ID& page) = 0;
    virtual void FinishVoting(const CAtlStringA& vote, const PAGE_ID& page) = 0;
    virtual bool IsVoting(const PAGE_ID& page) = 0;
    virtual bool IsVoting() = 0;
    // Votes are read by position, and the same index serves GetCurrentVotePage. With a count of 2
    // the indexes are 0 and 1; the count is signed and the index unsigned, so mind the comparison.
    virtual CComPtr<IFlashPanel> GetCurrentVote(unsigned index) = 0;
    virtual PAGE_ID GetCurrentVotePage(unsigned index) = 0;
    virtual int GetCurrentVoteCount() = 0;
    virtual PAGE_ID GetCurrentVoteTitlePage() = 0;
    virtual void OnWhiteboardActivated(int first, int second) = 0;
    virtual void ToggleShowSnapHints() = 0;
    virtual void SetMetric(bool metric) = 0;
    virtual bool Metric() = 0;
    virtual void SetExpandTransparentTB(bool expand) = 0;
    virtual bool ExpandTransparentTB() = 0;
    virtual boost::shared_ptr<IPerformOnMainThreadTarget> getPerformOnMainThreadTarget() = 0;
    virtual bool LockAllPageChanging() = 0;
    virtual bool UnlockAllPageChanging() = 0;
    virtual void OnSwipeViewNextPage(PointF point) = 0;
    virtual void OnSwipeViewPreviousPage(PointF point) = 0;
    virtual PointF GetSwipeCenterPoint() = 0;
    virtual void ResetSwipeCenterPoint() = 0;
    virtual bool CanViewNextPage(bool addPageAtEnd) = 0;
    virtual bool CanViewPreviousPage() = 0;
    virtual void Set3DSceneMode(bool mode) = 0;
    virtual bool Get3DSceneMode() = 0;
};
