#include "documentuistate.h"

#include "IFlashPanel.h"

CDocumentUIState::CDocumentUIState(IScrivletDocument* document, int zoomRatio)
{
    // not built yet
}

CDocumentUIState::~CDocumentUIState() = default;

void CDocumentUIState::SetGlobalZoomRatio(int ratio)
{
    // not built yet
}

int CDocumentUIState::GetGlobalZoomRatio()
{
    // not built yet
    return 0;
}

void CDocumentUIState::ViewCurrentPage(PAGE_ID previous)
{
    // not built yet
}

CRect CDocumentUIState::GetVisiblePartOfDocument()
{
    // not built yet
    return {};
}

void CDocumentUIState::SetVisiblePartOfDocument(CRect part)
{
    // not built yet
}

bool CDocumentUIState::AllowRecognition()
{
    // not built yet
    return false;
}

bool CDocumentUIState::IsDrawingAntiAliased()
{
    // not built yet
    return false;
}

void CDocumentUIState::SetCurrentPageForDualPageMode(PAGE_ID page)
{
    // not built yet
}

void CDocumentUIState::SetCurrentPage(PAGE_ID page, bool announce, bool unused)
{
    // not built yet
}

int CDocumentUIState::LockSetCurrentPage()
{
    // not built yet
    return 0;
}

int CDocumentUIState::UnlockSetCurrentPage()
{
    // not built yet
    return 0;
}

void CDocumentUIState::ViewNextPage()
{
    // not built yet
}

void CDocumentUIState::ViewPreviousPage()
{
    // not built yet
}

void CDocumentUIState::ViewFirstPage()
{
    // not built yet
}

void CDocumentUIState::ViewLastPage()
{
    // not built yet
}

PAGE_ID CDocumentUIState::GetCurrentPage() const
{
    // not built yet
    return {};
}

PAGE_ID CDocumentUIState::GetCurrentPage(tagGROUPID& group) const
{
    // not built yet
    return {};
}

int CDocumentUIState::GetCurrentPageIndex() const
{
    // not built yet
    return -1;
}

void CDocumentUIState::SetFullScreen(bool fullScreen, bool scene3D)
{
    // not built yet
}

bool CDocumentUIState::IsFullScreen()
{
    // not built yet
    return false;
}

void CDocumentUIState::SetNumberOfUsers(int users)
{
    // not built yet
}

int CDocumentUIState::NumberOfUsers()
{
    // not built yet
    return 0;
}

void CDocumentUIState::SetTransparentBackground(bool transparent)
{
    // not built yet
}

bool CDocumentUIState::IsTransparentBackground()
{
    // not built yet
    return false;
}

void CDocumentUIState::SetShowAlignmentGuides(bool show)
{
    // not built yet
}

bool CDocumentUIState::AreAlignmentGuidesShown()
{
    // not built yet
    return false;
}

bool CDocumentUIState::ShowCenterVertGuide()
{
    // not built yet
    return false;
}

bool CDocumentUIState::ShowCenterHorzGuide()
{
    // not built yet
    return false;
}

void CDocumentUIState::SetShowCenterVertGuide(bool show)
{
    // not built yet
}

void CDocumentUIState::SetShowCenterHorzGuide(bool show)
{
    // not built yet
}

void CDocumentUIState::SetShowGuides(bool show)
{
    // not built yet
}

bool CDocumentUIState::ShowGuides()
{
    // not built yet
    return false;
}

void CDocumentUIState::SetAlignCenter(bool align)
{
    // not built yet
}

bool CDocumentUIState::AlignCenter()
{
    // not built yet
    return false;
}

void CDocumentUIState::SetAlignEdges(bool align)
{
    // not built yet
}

bool CDocumentUIState::AlignEdges()
{
    // not built yet
    return false;
}

void CDocumentUIState::SetSnap(bool snap)
{
    // not built yet
}

bool CDocumentUIState::Snap()
{
    // not built yet
    return false;
}

void CDocumentUIState::SetGuideColor(uint32_t colour)
{
    // not built yet
}

uint32_t CDocumentUIState::GuideColor()
{
    // not built yet
    return 0;
}

bool CDocumentUIState::ShowStudentPageBorder()
{
    // not built yet
    return false;
}

int CDocumentUIState::StudentPageWidth()
{
    // not built yet
    return 0;
}

int CDocumentUIState::StudentPageHeight()
{
    // not built yet
    return 0;
}

void CDocumentUIState::SetShowStudentPageBorder(bool show)
{
    // not built yet
}

void CDocumentUIState::SetStudentPageSize(int width, int height)
{
    // not built yet
}

bool CDocumentUIState::ShouldShowDebugSnapHints()
{
    // not built yet
    return false;
}

void CDocumentUIState::SetAllowRecognition(bool allow)
{
    // not built yet
}

void CDocumentUIState::SetObservers(IZoomChangedNotifier* zoom,
    IVisiblePartOfDocumentChangedNotifier* visiblePart, IFullScreenChangedNotifier* fullScreen,
    IWhiteboardActivatedObserver* whiteboard, INumberOfUsersChangedNotifier* users,
    ITransparentBackgroundChangedNotifier* transparent, bool flag)
{
    // not built yet
}

void CDocumentUIState::SetPerformOnMainThread(IPerformOnMainThread* perform)
{
    // not built yet
}

IPerformOnMainThread* CDocumentUIState::GetPerformOnMainThread()
{
    // not built yet
    return nullptr;
}

void CDocumentUIState::AddVote(const CAtlStringA& vote, const PAGE_ID& page)
{
    // not built yet
}

void CDocumentUIState::FinishVoting(const CAtlStringA& vote, const PAGE_ID& page)
{
    // not built yet
}

bool CDocumentUIState::IsVoting(const PAGE_ID& page)
{
    // not built yet
    return false;
}

bool CDocumentUIState::IsVoting()
{
    // not built yet
    return false;
}

CComPtr<IFlashPanel> CDocumentUIState::GetCurrentVote(unsigned index)
{
    // not built yet
    return {};
}

PAGE_ID CDocumentUIState::GetCurrentVotePage(unsigned index)
{
    // not built yet
    return {};
}

int CDocumentUIState::GetCurrentVoteCount()
{
    // not built yet
    return 0;
}

PAGE_ID CDocumentUIState::GetCurrentVoteTitlePage()
{
    // not built yet
    return {};
}

void CDocumentUIState::OnWhiteboardActivated(int first, int second)
{
    // not built yet
}

void CDocumentUIState::ToggleShowSnapHints()
{
    // not built yet
}

void CDocumentUIState::SetMetric(bool metric)
{
    // not built yet
}

bool CDocumentUIState::Metric()
{
    // not built yet
    return false;
}

void CDocumentUIState::SetExpandTransparentTB(bool expand)
{
    // not built yet
}

bool CDocumentUIState::ExpandTransparentTB()
{
    // not built yet
    return false;
}

boost::shared_ptr<IPerformOnMainThreadTarget> CDocumentUIState::getPerformOnMainThreadTarget()
{
    // not built yet
    return {};
}

bool CDocumentUIState::LockAllPageChanging()
{
    // not built yet
    return false;
}

bool CDocumentUIState::UnlockAllPageChanging()
{
    // not built yet
    return false;
}

void CDocumentUIState::OnSwipeViewNextPage(PointF point)
{
    // not built yet
}

void CDocumentUIState::OnSwipeViewPreviousPage(PointF point)
{
    // not built yet
}

PointF CDocumentUIState::GetSwipeCenterPoint()
{
    // not built yet
    return {};
}

void CDocumentUIState::ResetSwipeCenterPoint()
{
    // not built yet
}

bool CDocumentUIState::CanViewNextPage(bool addPageAtEnd)
{
    // not built yet
    return false;
}

bool CDocumentUIState::CanViewPreviousPage()
{
    // not built yet
    return false;
}

void CDocumentUIState::Set3DSceneMode(bool mode)
{
    // not built yet
}

bool CDocumentUIState::Get3DSceneMode()
{
    // not built yet
    return false;
}

bool CDocumentUIState::IsSetCurrentPageLocked()
{
    // not built yet
    return false;
}

void CDocumentUIState::LoadDrawingAntiAliasedSetting(bool defaultValue)
{
    // not built yet
}

void CDocumentUIState::SetCurrentVoteTitlePage(PAGE_ID page)
{
    // not built yet
}
