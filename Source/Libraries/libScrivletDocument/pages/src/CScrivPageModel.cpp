#include "CScrivPageModel.h"

#include "GXBitmap.h"
#include "IAnnotation4Base.h"
#include "IFlashPanel.h"

CScrivPageModel::CScrivPageModel(CScrivletDocument* document, PAGE_ID id, const CAtlString& name)
{
    // not built yet
}

CScrivPageModel::~CScrivPageModel() = default;

void CScrivPageModel::GetAnnotationIDArray(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
}

CAtlString CScrivPageModel::GetPageUrn()
{
    // not built yet
    return {};
}

CAtlString CScrivPageModel::getPageGuid()
{
    // not built yet
    return {};
}

void CScrivPageModel::setNewPageGuid(const wchar_t* guid)
{
    // not built yet
}

unsigned CScrivPageModel::GetForegroundAnnotationCount()
{
    // not built yet
    return 0;
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetForegroundAnnotationByIndex(unsigned index)
{
    // not built yet
    return {};
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetForegroundAnnotationByPoint(
    PointF point, float zoom, unsigned long long flags, HITTEST* hit, const CAtlArray<ANNOTATION_ID>* skip)
{
    // not built yet
    return {};
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetForegroundAnnotationByPoint(PointF point, float zoom,
    unsigned long long flags, HITTEST* hit, ANNOTATION_TYPE type, const CAtlArray<ANNOTATION_ID>* skip)
{
    // not built yet
    return {};
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetForegroundAnnotationByPosition(
    PointF point, float zoom, ANNOTATION_TYPE type)
{
    // not built yet
    return {};
}

unsigned CScrivPageModel::GetForegroundAnnotationIndex(IAnnotation4Base* object)
{
    // not built yet
    return 0xFFFFFFFFu;
}

unsigned CScrivPageModel::GetForegroundAnnotationIndex(ANNOTATION_ID id)
{
    // not built yet
    return 0xFFFFFFFFu;
}

unsigned CScrivPageModel::GetForegroundAnnotationIndex2(ANNOTATION_ID id)
{
    // not built yet
    return 0xFFFFFFFFu;
}

bool CScrivPageModel::IsInForegroundList(ANNOTATION_ID id)
{
    // not built yet
    return false;
}

bool CScrivPageModel::HasAnnotationWithLinkOnPage(float zoom)
{
    // not built yet
    return false;
}

CRect CScrivPageModel::GetLinkRedrawRect(CComPtr<IAnnotation4Base> object, float zoom)
{
    // not built yet
    return {};
}

void CScrivPageModel::GetAllAnnotations(CAtlArray<CComPtr<IAnnotation4Base>>& objects)
{
    // not built yet
}

HRESULT CScrivPageModel::MergeForegroundAnnotations(
    const CAtlArray<ANNOTATION_ID>& ids, CAtlArray<ANNOTATION_ID>& merged)
{
    // not built yet
    return E_NOTIMPL;
}

CComPtr<IAnnotation4Base> CScrivPageModel::FindInMasterList(ANNOTATION_ID id)
{
    // not built yet
    return {};
}

CComPtr<IAnnotation4Base> CScrivPageModel::AnnotationForGUID(CAtlString guid)
{
    // not built yet
    return {};
}

bool CScrivPageModel::IsPageLinkOnPage(PAGE_ID target)
{
    // not built yet
    return false;
}

bool CScrivPageModel::IsAttachmentLinkOnPage(CAtlArray<CAtlString>& names)
{
    // not built yet
    return false;
}

bool CScrivPageModel::IsActiveDownloadOnPage()
{
    // not built yet
    return false;
}

void CScrivPageModel::ClearDownloadAnnotations(bool flag)
{
    // not built yet
}

bool CScrivPageModel::IsDownloadCancelConfirmationRequired()
{
    // not built yet
    return false;
}

void CScrivPageModel::CancelDownloadsIfNecessary()
{
    // not built yet
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetProtectedNonRepeatingPattern()
{
    // not built yet
    return {};
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetProtectedRepeatingPattern()
{
    // not built yet
    return {};
}

HRESULT CScrivPageModel::MoveAnnotationsToProtectedLayer()
{
    // not built yet
    return E_NOTIMPL;
}

long CScrivPageModel::GetPageHeight()
{
    // not built yet
    return 0;
}

long CScrivPageModel::GetUsedPageHeight()
{
    // not built yet
    return 0;
}

unsigned CScrivPageModel::GetThumbnailWidth()
{
    // not built yet
    return 0;
}

CAtlString CScrivPageModel::GetPageName()
{
    // not built yet
    return {};
}

unsigned CScrivPageModel::GetScreenShade(CRect& shade)
{
    // not built yet
    return 0;
}

unsigned CScrivPageModel::GetBackgroundColor()
{
    // not built yet
    return 0;
}

HRESULT CScrivPageModel::SaveToImage(const COrvanFilePath& file, int width, int height, bool flag)
{
    // not built yet
    return E_NOTIMPL;
}

int CScrivPageModel::WritePageToXML(IORVANXMLWriter* writer, XSAVE flavour, long pageNumber)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CScrivPageModel::SaveToGalleryItemFile(const COrvanFilePath& file)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CScrivPageModel::SavePresentationPageToGalleryItemFile(const COrvanFilePath& file)
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivPageModel::GetTemplateInfoFromPage(boost::shared_ptr<CTemplateInfo>* page)
{
    // not built yet
}

HRESULT CScrivPageModel::SaveProtectedLayerToImage(
    const COrvanFilePath& file, int width, int height, bool flag)
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivPageModel::DrawPage(
    const boost::shared_ptr<GXGraphicsContext>& context, CRect target, IAnnotationPropertyRender* render)
{
    // not built yet
}

void CScrivPageModel::DrawPageWithoutResultsPanel(
    const boost::shared_ptr<GXGraphicsContext>& context, CRect target, IAnnotationPropertyRender* render)
{
    // not built yet
}

void CScrivPageModel::DrawPageAsQuestionText(
    const boost::shared_ptr<GXGraphicsContext>& context, float x, float y, float width, float height)
{
    // not built yet
}

void CScrivPageModel::DrawPageAsStudyGuideText(const boost::shared_ptr<GXGraphicsContext>& context, float x,
    float y, float width, float height, const CAtlString& text)
{
    // not built yet
}

void CScrivPageModel::DrawQuestionMetadata(const CAtlString& text,
    const boost::shared_ptr<GXGraphicsContext>& context, float x, float y, float width, float height,
    bool flag)
{
    // not built yet
}

void CScrivPageModel::Draw80x60Thumbnail(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
    unsigned frameColour, unsigned backColour, bool selected, CRect inner, unsigned number, bool flag,
    boost::shared_ptr<GXBitmap> bitmap)
{
    // not built yet
}

void CScrivPageModel::Draw80x60Thumbnail(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
    Color frameColour, Color backColour, bool selected, CRect inner, unsigned number, bool flag,
    boost::shared_ptr<GXBitmap> bitmap)
{
    // not built yet
}

void CScrivPageModel::DrawThumbnail(
    const boost::shared_ptr<GXGraphicsContext>& context, CRect target, bool first, bool second)
{
    // not built yet
}

CRect CScrivPageModel::Get80x60ThumbnailRect(CRect target)
{
    // not built yet
    return {};
}

void CScrivPageModel::Draw80x60ThumbnailQuestion(const boost::shared_ptr<GXGraphicsContext>& context,
    CRect target, Color colour, bool flag, unsigned first, unsigned second,
    boost::shared_ptr<GXBitmap> bitmap)
{
    // not built yet
}

void CScrivPageModel::SynchronizeMultiSizeThumbnail(int width, int height, bool flag)
{
    // not built yet
}

void CScrivPageModel::SynchronizeMultiSizeThumbnailWithBackgroundColor(int width, int height, bool flag)
{
    // not built yet
}

boost::shared_ptr<GXBitmap> CScrivPageModel::GetMultiSizeThumbnail()
{
    // not built yet
    return {};
}

void CScrivPageModel::DeleteMultiSizeThumbnail()
{
    // not built yet
}

void CScrivPageModel::DrawMultiSizeThumbnail(
    const boost::shared_ptr<GXGraphicsContext>& context, CRect target, unsigned first, unsigned second)
{
    // not built yet
}

void CScrivPageModel::SynchronizeThumbnailBitmap()
{
    // not built yet
}

bool CScrivPageModel::IsEmpty(bool anyObject, bool patterns, bool background)
{
    // not built yet
    return false;
}

bool CScrivPageModel::IsInked()
{
    // not built yet
    return false;
}

void CScrivPageModel::GetQuestionParts(CComPtr<IAnnotation4Base>& question, CAnnotationArray& parts) const
{
    // not built yet
}

void CScrivPageModel::GetQuestionParts(
    CComPtr<IAnnotation4Base>& question, CAnnotationArray& parts, CAnnotationArray& others) const
{
    // not built yet
}

void CScrivPageModel::GetQuestionParts(
    CComPtr<IFlashPanel>& panel, CComPtr<IAnnotation4Base>& question, CAnnotationArray& parts)
{
    // not built yet
}

bool CScrivPageModel::HasQuestion()
{
    // not built yet
    return false;
}

bool CScrivPageModel::HasQuestionCoverPage()
{
    // not built yet
    return false;
}

bool CScrivPageModel::IsWrongAnswer(const CAtlString& answer)
{
    // not built yet
    return false;
}

bool CScrivPageModel::HasResults()
{
    // not built yet
    return false;
}

bool CScrivPageModel::HasFlashOrVideo()
{
    // not built yet
    return false;
}

CAtlString CScrivPageModel::GetXmlId()
{
    // not built yet
    return {};
}

void CScrivPageModel::SetQuestion(boost::shared_ptr<CQuestion>& question)
{
    // not built yet
}

boost::shared_ptr<CQuestion> CScrivPageModel::GetQuestion()
{
    // not built yet
    return {};
}

bool CScrivPageModel::IsSimpleTextQuestion()
{
    // not built yet
    return false;
}

HRESULT CScrivPageModel::GetQuestionXML(CAtlStringA& xml)
{
    // not built yet
    return E_NOTIMPL;
}

CAtlString CScrivPageModel::GetQuestionDisplayName()
{
    // not built yet
    return {};
}

CAtlString CScrivPageModel::GetCoverPageTitle()
{
    // not built yet
    return {};
}

void CScrivPageModel::AddPageToResultsTable(const CAtlString& text,
    CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, unsigned index, unsigned count)
{
    // not built yet
}

void CScrivPageModel::DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& context)
{
    // not built yet
}

void CScrivPageModel::DebugSaveSnapToPoints(const boost::shared_ptr<GXGraphicsContext>& context)
{
    // not built yet
}

PAGE_ID CScrivPageModel::GetUniquePageID()
{
    // not built yet
    return {};
}

GXBrushConfigure& CScrivPageModel::GetBackgroundBrush()
{
    // not built yet
    return m_backgroundBrush;
}

void CScrivPageModel::SetBackgroundBrush(const GXBrushConfigure& brush)
{
    // not built yet
}

void CScrivPageModel::SetPageScript(CAtlString script)
{
    // not built yet
}

CAtlString CScrivPageModel::GetPageScript()
{
    // not built yet
    return {};
}

void CScrivPageModel::EmptyModel()
{
    // not built yet
}

void CScrivPageModel::BackupModel()
{
    // not built yet
}

void CScrivPageModel::RestoreModel()
{
    // not built yet
}

void CScrivPageModel::RestoreDelta()
{
    // not built yet
}

void CScrivPageModel::AddAnnotationsToBackupList()
{
    // not built yet
}

boost::shared_ptr<CScrivletTheme> CScrivPageModel::GetPageTheme()
{
    // not built yet
    return {};
}

void CScrivPageModel::SetPageTheme(boost::shared_ptr<CScrivletTheme> theme)
{
    // not built yet
}

bool CScrivPageModel::IsThemeAppliedOnAPage()
{
    // not built yet
    return false;
}

bool CScrivPageModel::IsThemeDesignPage()
{
    // not built yet
    return false;
}

void CScrivPageModel::SetThemeDesignPageFlag(bool flag)
{
    // not built yet
}

void CScrivPageModel::RemoveFromForeground(IAnnotation4Base* object)
{
    // not built yet
}

void CScrivPageModel::SetProtectedNonRepeatingPattern(CComPtr<IAnnotation4Base> pattern)
{
    // not built yet
}

void CScrivPageModel::SetProtectedRepeatingPattern(CComPtr<IAnnotation4Base> pattern)
{
    // not built yet
}

void CScrivPageModel::GetAnnotationArray(CAnnotationArray& objects)
{
    // not built yet
}

void CScrivPageModel::GetOrderingNumberArray(CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
}

HRESULT CScrivPageModel::AddToForeground(ANNOTATION_ID id, unsigned index)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CScrivPageModel::AddToBackupForeground(ANNOTATION_ID id)
{
    // not built yet
    return E_NOTIMPL;
}

ANNOTATION_ID CScrivPageModel::AddToMasterList(CComPtr<IAnnotation4Base> object, bool newId)
{
    // not built yet
    return 0xFFFFFFFFu;
}

ANNOTATION_ID CScrivPageModel::AddToBackupMasterList(CComPtr<IAnnotation4Base> object)
{
    // not built yet
    return 0xFFFFFFFFu;
}

int CScrivPageModel::ReadPageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page)
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivPageModel::RecalculatePageHeight()
{
    // not built yet
    return false;
}

bool CScrivPageModel::HandleRedoDownload()
{
    // not built yet
    return false;
}

bool CScrivPageModel::HandleDownloadCancellationConfirmation()
{
    // not built yet
    return false;
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetQuestionAnnotation()
{
    // not built yet
    return {};
}

bool CScrivPageModel::IsQuestionSupported()
{
    // not built yet
    return false;
}

bool CScrivPageModel::GetMixedRealityMode() const
{
    // not built yet
    return false;
}

void CScrivPageModel::SetMixedRealityMode(bool mode)
{
    // not built yet
}

bool CScrivPageModel::Has3DObject()
{
    // not built yet
    return false;
}

bool CScrivPageModel::IsPageRenamed()
{
    // not built yet
    return false;
}

bool CScrivPageModel::IsMixedRealityHotSpot() const
{
    // not built yet
    return false;
}

void CScrivPageModel::SetAsMixedRealityHotSpot()
{
    // not built yet
}

boost::shared_ptr<CMixedRealityHotspot> CScrivPageModel::GetMixedRealityHotspots() const
{
    // not built yet
    return {};
}

CAtlString CScrivPageModel::GetThemeID() const
{
    // not built yet
    return {};
}

CVoxtalPageAttr* CScrivPageModel::GetVoxtalPageAttr()
{
    // not built yet
    return nullptr;
}

void CScrivPageModel::RequestThumbnailRedraw()
{
    // not built yet
}

void CScrivPageModel::RemoveFromForeground(ANNOTATION_ID id)
{
    // not built yet
}

void CScrivPageModel::ApplyAnnotationIDArray(const CAtlArray<ANNOTATION_ID>& ids)
{
    // not built yet
}

void CScrivPageModel::AddToLeftOrdering(ANNOTATION_ID id, unsigned index)
{
    // not built yet
}

void CScrivPageModel::Substitute(ANNOTATION_ID id, CComPtr<IAnnotation4Base> object)
{
    // not built yet
}

void CScrivPageModel::SwapAnnotations(CComPtr<IAnnotation4Base>& first, CComPtr<IAnnotation4Base>& second)
{
    // not built yet
}

void CScrivPageModel::EmptyMasterList()
{
    // not built yet
}

bool CScrivPageModel::IsItemLocked(ANNOTATION_ID id)
{
    // not built yet
    return false;
}

HRESULT CScrivPageModel::UngroupForegroundAnnotation(
    ANNOTATION_ID group, CAtlArray<ANNOTATION_ID>& members, const POINTER_ID& pointer)
{
    // not built yet
    return E_NOTIMPL;
}

void CScrivPageModel::ConnectAnnotations()
{
    // not built yet
}

void CScrivPageModel::ReparentAnnotations()
{
    // not built yet
}

void CScrivPageModel::SetBackgroundColor(unsigned colour)
{
    // not built yet
}

void CScrivPageModel::SetScreenShade(CRect shade, unsigned state)
{
    // not built yet
}

void CScrivPageModel::ShadeLayerMouseUp(CRect shade)
{
    // not built yet
}

unsigned CScrivPageModel::GetOldShade(CRect& shade)
{
    // not built yet
    return 0;
}

void CScrivPageModel::SetPageName(const CAtlString& name)
{
    // not built yet
}

void CScrivPageModel::SetPageHeight(int height)
{
    // not built yet
}

bool CScrivPageModel::SnapObject(
    ANNOTATION_ID id, PointF point, const char* snapInformation, PointF& snapped, ANNOTATION_ID& target)
{
    // not built yet
    return false;
}

int CScrivPageModel::ReadPageFromXML(TiXmlElement* element)
{
    // not built yet
    return E_NOTIMPL;
}

int CScrivPageModel::ReadPageFrom_ZWK_or_SVK_File(TiXmlElement* element)
{
    // not built yet
    return E_NOTIMPL;
}
