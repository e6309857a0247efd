/*
 * Gives access to one page's content and to the drawing, export and question services built on it.
 * An object is first registered in the master list, which yields its id, and that id then places
 * it in the foreground list that sets the z-order. Theme content sits apart from these objects, in
 * two protected patterns and the background brush, which theme undo saves and puts back. A backup
 * with its own master and foreground lists stands beside the live content.
 */
#pragma once

// The data of one page: its objects in z-order, background, protected
// layer, thumbnail, question and results.

#include "LessonDeclarations.h"

class IScrivPageModel {
public:
    virtual ~IScrivPageModel() = default;
    virtual void GetAnnotationIDArray(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual CAtlString GetPageUrn() = 0;
    virtual CAtlString getPageGuid() = 0;
    virtual void setNewPageGuid(const wchar_t* guid) = 0;
    virtual unsigned GetForegroundAnnotationCount() = 0;
    virtual CComPtr<IAnnotation4Base> GetForegroundAnnotationByIndex(unsigned index) = 0;
    // Gives two results: the object is returned and the details of the hit go through the pointer.
    // The next overload narrows the search to one annotation type.
    virtual CComPtr<IAnnotation4Base> GetForegroundAnnotationByPoint(PointF point, float zoom,
        unsigned long long flags, HITTEST* hit, const CAtlArray<ANNOTATION_ID>* skip)
        = 0;
    virtual CComPtr<IAnnotation4Base> GetForegroundAnnotationByPoint(PointF point, float zoom,
        unsigned long long flags, HITTEST* hit, ANNOTATION_TYPE type, const CAtlArray<ANNOTATION_ID>* skip)
        = 0;
    virtual CComPtr<IAnnotation4Base> GetForegroundAnnotationByPosition(
        PointF point, float zoom, ANNOTATION_TYPE type)
        = 0;
    virtual unsigned GetForegroundAnnotationIndex(IAnnotation4Base* object) = 0;
    virtual unsigned GetForegroundAnnotationIndex(ANNOTATION_ID id) = 0;
    virtual unsigned GetForegroundAnnotationIndex2(ANNOTATION_ID id) = 0;
    virtual bool IsInForegroundList(ANNOTATION_ID id) = 0;
    virtual bool HasAnnotationWithLinkOnPage(float zoom) = 0;
    virtual CRect GetLinkRedrawRect(CComPtr<IAnnotation4Base> object, float zoom) = 0;
    virtual void GetAllAnnotations(CAtlArray<CComPtr<IAnnotation4Base>>& objects) = 0;
    // The wanted list is not const and may come back changed, so copy it first if the original
    // order is still needed; the removed list is only read.
    virtual void MergeForegroundAnnotations(
        const CAtlArray<ANNOTATION_ID>& removed, CAtlArray<ANNOTATION_ID>& wanted)
        = 0;
    virtual CComPtr<IAnnotation4Base> FindInMasterList(ANNOTATION_ID id) = 0;
    virtual CComPtr<IAnnotation4Base> AnnotationForGUID(CAtlString guid) = 0;
    virtual bool IsPageLinkOnPage(PAGE_ID target) = 0;
    virtual bool IsAttachmentLinkOnPage(CAtlArray<CAtlString>& names) = 0;
    virtual bool IsActiveDownloadOnPage() = 0;
    virtual void ClearDownloadAnnotations(bool flag) = 0;
    virtual bool IsDownloadCancelConfirmationRequired() = 0;
    virtual bool CancelDownloadsIfNecessary() = 0;
    // CUndoRedoThemeInfoForPage keeps this pattern, the repeating one and the background as the
    // page's state before a theme change. A further kind of theme content on a page would need a
    // field there too, or undo would not bring it back.
    virtual CComPtr<IAnnotation4Base> GetProtectedNonRepeatingPattern() = 0;
    virtual CComPtr<IAnnotation4Base> GetProtectedRepeatingPattern() = 0;
    virtual HRESULT MoveAnnotationsToProtectedLayer() = 0;
    virtual long GetPageHeight() = 0;
    virtual long GetUsedPageHeight() = 0;
    virtual unsigned GetThumbnailWidth() = 0;
    virtual CAtlString GetPageName() = 0;
    virtual unsigned GetScreenShade(CRect& shade) = 0;
    virtual unsigned GetBackgroundColor() = 0;
    virtual HRESULT SaveToImage(const COrvanFilePath& file, int width, int height, bool flag) = 0;
    virtual int WritePageToXML(IORVANXMLWriter* writer, XSAVE flavour, long pageNumber) = 0;
    virtual HRESULT SaveToGalleryItemFile(const COrvanFilePath& file) = 0;
    virtual HRESULT SavePresentationPageToGalleryItemFile(const COrvanFilePath& file) = 0;
    virtual void GetTemplateInfoFromPage(boost::shared_ptr<CTemplateInfo>* page) = 0;
    virtual HRESULT SaveProtectedLayerToImage(const COrvanFilePath& file, int width, int height, bool flag)
        = 0;
    // The renderer is called after each object, so what it draws for one object can be covered by
    // objects drawn later.
    virtual void DrawPage(
        const boost::shared_ptr<GXGraphicsContext>& context, CRect target, IAnnotationPropertyRender* render)
        = 0;
    virtual void DrawPageWithoutResultsPanel(
        const boost::shared_ptr<GXGraphicsContext>& context, CRect target, IAnnotationPropertyRender* render)
        = 0;
    // The question text and its choices at (x, y) of a target of dpi device
    // units per inch; the height used, in device units. An empty context
    // measures only.
    virtual float DrawPageAsQuestionText(
        const boost::shared_ptr<GXGraphicsContext>& context, float x, float y, float width, float dpi)
        = 0;
    // The same with arrows at the correct choices and, for one student, rings
    // round the labels of the choices picked.
    virtual float DrawPageAsStudyGuideText(const boost::shared_ptr<GXGraphicsContext>& context, float x,
        float y, float width, float dpi, const CAtlString& studentFilter)
        = 0;
    // The correct answer, the class's or one student's answers and the
    // explanation below the question; the height used, 0 without results.
    virtual float DrawQuestionMetadata(const CAtlString& studentFilter,
        const boost::shared_ptr<GXGraphicsContext>& context, float x, float y, float width, float dpi,
        bool showHistogram)
        = 0;
    virtual void Draw80x60Thumbnail(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
        unsigned frameColour, unsigned backColour, bool selected, CRect inner, unsigned number, bool flag,
        boost::shared_ptr<GXBitmap> bitmap)
        = 0;
    // Differs from the overload above only in the type of the two colours. Pass both in the same
    // type, so that the choice of overload is clear.
    virtual void Draw80x60Thumbnail(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
        Color frameColour, Color backColour, bool selected, CRect inner, unsigned number, bool flag,
        boost::shared_ptr<GXBitmap> bitmap)
        = 0;
    virtual void DrawThumbnail(
        const boost::shared_ptr<GXGraphicsContext>& context, CRect target, bool first, bool second)
        = 0;
    virtual CRect Get80x60ThumbnailRect(CRect target) = 0;
    virtual void Draw80x60ThumbnailQuestion(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
        Color colour, bool flag, unsigned first, unsigned second, boost::shared_ptr<GXBitmap> bitmap)
        = 0;
    // Synchronize for a size before fetching or drawing the multi-size thumbnail, as the drawing
    // call takes no size for the bitmap, only a target.
    virtual void SynchronizeMultiSizeThumbnail(int width, int height, bool flag) = 0;
    virtual void SynchronizeMultiSizeThumbnailWithBackgroundColor(int width, int height, bool flag) = 0;
    // The shared pointer keeps the bitmap alive for its holder even after
    // DeleteMultiSizeThumbnail, so a kept copy may show an outdated page.
    virtual boost::shared_ptr<GXBitmap> GetMultiSizeThumbnail() = 0;
    virtual void DeleteMultiSizeThumbnail() = 0;
    virtual void DrawMultiSizeThumbnail(
        const boost::shared_ptr<GXGraphicsContext>& context, CRect target, unsigned first, unsigned second)
        = 0;
    virtual void SynchronizeThumbnailBitmap() = 0;
    // The answer depends on the three flags, so the same page can be empty for one caller and not
    // for another. Use the same flags wherever two answers are compared.
    virtual bool IsEmpty(bool anyObject, bool patterns, bool background) = 0;
    virtual bool IsInked() = 0;
    virtual bool GetQuestionParts(CComPtr<IAnnotation4Base>& question, CAnnotationArray& parts) const = 0;
    virtual bool GetQuestionParts(
        CComPtr<IAnnotation4Base>& question, CAnnotationArray& parts, CAnnotationArray& others) const = 0;
    // Returns nothing, unlike the two const overloads, so test the panel and question pointers
    // afterwards to learn what was found.
    virtual void GetQuestionParts(
        CComPtr<IFlashPanel>& panel, CComPtr<IAnnotation4Base>& question, CAnnotationArray& parts)
        = 0;
    virtual bool HasQuestion() = 0;
    virtual bool HasQuestionCoverPage() = 0;
    virtual bool IsWrongAnswer(const CAtlString& answer) = 0;
    virtual bool HasResults() = 0;
    virtual bool HasFlashOrVideo() = 0;
    virtual CAtlString GetXmlId() = 0;
    // Takes a non-const reference, so standard C++ needs a named variable here and not a
    // temporary.
    virtual void SetQuestion(boost::shared_ptr<CQuestion>& question) = 0;
    virtual boost::shared_ptr<CQuestion> GetQuestion() = 0;
    virtual bool IsSimpleTextQuestion() = 0;
    // The text comes back through the parameter; check the HRESULT before reading it.
    virtual HRESULT GetQuestionXML(CAtlStringA& xml) = 0;
    virtual CAtlString GetQuestionDisplayName() = 0;
    virtual CAtlString GetCoverPageTitle() = 0;
    // Serves one page, while IPageListModel::MakeResultsTable takes the same two arrays for a list
    // of pages. The arrays may therefore already hold entries from earlier pages.
    virtual void AddPageToResultsTable(const CAtlString& text,
        CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, unsigned index, unsigned count)
        = 0;
    virtual void DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& context) = 0;
    virtual void DebugSaveSnapToPoints(const boost::shared_ptr<GXGraphicsContext>& context) = 0;
    virtual PAGE_ID GetUniquePageID() = 0;
    // Returns a reference, so a write through it changes the brush without a call to
    // SetBackgroundBrush. Copy the value to remember the old background, as the by-value member of
    // CUndoRedoThemeInfoForPage does, and do not keep the reference longer than the model.
    virtual GXBrushConfigure& GetBackgroundBrush() = 0;
    virtual void SetBackgroundBrush(const GXBrushConfigure& brush) = 0;
    virtual void SetPageScript(CAtlString script) = 0;
    virtual CAtlString GetPageScript() = 0;
    virtual void EmptyModel() = 0;
    // Take the backup before the change that RestoreModel is meant to reverse; a restore without
    // one has no earlier state to go back to.
    virtual void BackupModel() = 0;
    virtual void RestoreModel() = 0;
    virtual void RestoreDelta() = 0;
    virtual void AddAnnotationsToBackupList() = 0;
    virtual boost::shared_ptr<CScrivletTheme> GetPageTheme() = 0;
    // The theme is shared, not copied: the theme controller keeps it in its records too, and other
    // pages may show the same object. A change made to the theme object is seen by each of its
    // holders.
    virtual void SetPageTheme(boost::shared_ptr<CScrivletTheme> theme) = 0;
    virtual bool IsThemeAppliedOnAPage() = 0;
    virtual bool IsThemeDesignPage() = 0;
    virtual void SetThemeDesignPageFlag(bool flag) = 0;
    virtual void RemoveFromForeground(IAnnotation4Base* object) = 0;
    // Putting a page back after a theme change takes this setter, the repeating one and
    // SetBackgroundBrush together, besides the theme itself and the text fonts. Leaving one out
    // would mix two themes on the page.
    virtual void SetProtectedNonRepeatingPattern(CComPtr<IAnnotation4Base> pattern) = 0;
    virtual void SetProtectedRepeatingPattern(CComPtr<IAnnotation4Base> pattern) = 0;
    virtual void GetAnnotationArray(CAnnotationArray& objects) = 0;
    virtual void GetOrderingNumberArray(CAtlArray<ANNOTATION_ID>& ids) = 0;
    virtual HRESULT AddToForeground(ANNOTATION_ID id, unsigned index) = 0;
    virtual HRESULT AddToBackupForeground(ANNOTATION_ID id) = 0;
    // Registers the object and returns its id, which AddToForeground needs; call this one first.
    // Registration alone gives the object no place in the z-order.
    virtual ANNOTATION_ID AddToMasterList(CComPtr<IAnnotation4Base> object, bool newId) = 0;
    virtual ANNOTATION_ID AddToBackupMasterList(CComPtr<IAnnotation4Base> object) = 0;
    virtual int ReadPageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page) = 0;
    virtual bool RecalculatePageHeight() = 0;
    virtual bool HandleRedoDownload() = 0;
    virtual bool HandleDownloadCancellationConfirmation() = 0;
    virtual CComPtr<IAnnotation4Base> GetQuestionAnnotation() = 0;
    virtual bool IsQuestionSupported() = 0;
    virtual bool GetMixedRealityMode() const = 0;
    virtual void SetMixedRealityMode(bool mode) = 0;
    virtual bool Has3DObject() = 0;
    virtual bool IsPageRenamed() = 0;
    virtual bool IsMixedRealityHotSpot() const = 0;
    // Takes no flag, and the interface has no call that clears the mark, whereas
    // SetMixedRealityMode can be switched both ways.
    virtual void SetAsMixedRealityHotSpot() = 0;
    virtual boost::shared_ptr<CMixedRealityHotspot> GetMixedRealityHotspots() const = 0;
    virtual CAtlString GetThemeID() const = 0;
    // The model holds the attributes by value, so the pointer must not be deleted or kept beyond
    // the model. Writes through it change the page directly: a new record starts with kind 1, an
    // ordinary page, and a quiz cover page has kind 0.
    virtual CVoxtalPageAttr* GetVoxtalPageAttr() = 0;
    virtual void RequestThumbnailRedraw() = 0;
    // The registered objects response statements may name (question texts
    // and what students answer with, CPageObjectMap::CarriesResponses): of
    // GetAllAnnotations, the only ones removing the page's statements reads.
    virtual void GetResponseAnnotations(CAtlArray<CComPtr<IAnnotation4Base>>& objects) = 0;
};
