#pragma once

// The view state of a lesson.

#include "IDocumentUIState.h"
#include "IPerformOnMainThreadTarget.h"
#include "LessonDeclarations.h"

#include <boost/enable_shared_from_this.hpp>

class CDocumentUIState : public IDocumentUIState,
                         public IPerformOnMainThreadTarget,
                         public boost::enable_shared_from_this<CDocumentUIState> {
public:
    CDocumentUIState(IScrivletDocument* document, int zoomRatio);
    ~CDocumentUIState() override;

    CDocumentUIState(const CDocumentUIState&) = delete;
    CDocumentUIState& operator=(const CDocumentUIState&) = delete;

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
    int LockSetCurrentPage() override;
    int UnlockSetCurrentPage() override;
    void ViewNextPage() override;
    void ViewPreviousPage() override;
    void ViewFirstPage() override;
    void ViewLastPage() override;
    PAGE_ID GetCurrentPage() const override;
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
    void SetStudentPageSize(int width, int height) override;
    bool ShouldShowDebugSnapHints() override;
    void SetAllowRecognition(bool allow) override;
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

    bool IsSetCurrentPageLocked();
    void LoadDrawingAntiAliasedSetting(bool defaultValue);
    void SetCurrentVoteTitlePage(PAGE_ID page);
};
