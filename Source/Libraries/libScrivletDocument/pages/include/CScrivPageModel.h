#pragma once

// The data of one page.

#include "CPageObjectMap.h"
#include "CPageSnap.h"
#include "CPageZOrder.h"
#include "CVoxtalPageAttr.h"
#include "GXBrushConfigure.h"
#include "IScrivPageModel.h"
#include "IThumbnailRedrawAdvise.h"
#include "LessonDeclarations.h"
#include "tagSTUDENT.h"

#include <utility>

class CQuestionAttributes;
class TiXmlElement;
class IScrivPageSelection;

class CScrivPageModel : public IScrivPageModel, public IThumbnailRedrawAdvise {
public:
    // One bar of an answer histogram.
    struct ResponseStats {
        CAtlString csLabel;
        uint32_t nCount = 0;
    };
    enum SortMethod { SORT_BY_LABEL = 0, SORT_BY_COUNT = 1 };

    CScrivPageModel(CScrivletDocument* document, PAGE_ID id, const CAtlString& name);
    ~CScrivPageModel() override;

    CScrivPageModel(const CScrivPageModel&) = delete;
    CScrivPageModel& operator=(const CScrivPageModel&) = delete;

    // The document is ending; a holder that keeps this past it finds no
    // document instead of a destroyed one.
    void DetachDocument() { m_document = nullptr; }

    // IScrivPageModel
    void GetAnnotationIDArray(CAtlArray<ANNOTATION_ID>& ids) override;
    CAtlString GetPageUrn() override;
    CAtlString getPageGuid() override;
    void setNewPageGuid(const wchar_t* guid) override;
    unsigned GetForegroundAnnotationCount() override;
    CComPtr<IAnnotation4Base> GetForegroundAnnotationByIndex(unsigned index) override;
    CComPtr<IAnnotation4Base> GetForegroundAnnotationByPoint(PointF point, float zoom,
        unsigned long long flags, HITTEST* hit, const CAtlArray<ANNOTATION_ID>* skip) override;
    CComPtr<IAnnotation4Base> GetForegroundAnnotationByPoint(PointF point, float zoom,
        unsigned long long flags, HITTEST* hit, ANNOTATION_TYPE type,
        const CAtlArray<ANNOTATION_ID>* skip) override;
    CComPtr<IAnnotation4Base> GetForegroundAnnotationByPosition(
        PointF point, float zoom, ANNOTATION_TYPE type) override;
    unsigned GetForegroundAnnotationIndex(IAnnotation4Base* object) override;
    unsigned GetForegroundAnnotationIndex(ANNOTATION_ID id) override;
    unsigned GetForegroundAnnotationIndex2(ANNOTATION_ID id) override;
    bool IsInForegroundList(ANNOTATION_ID id) override;
    bool HasAnnotationWithLinkOnPage(float zoom) override;
    CRect GetLinkRedrawRect(CComPtr<IAnnotation4Base> object, float zoom) override;
    void GetAllAnnotations(CAtlArray<CComPtr<IAnnotation4Base>>& objects) override;
    void GetResponseAnnotations(CAtlArray<CComPtr<IAnnotation4Base>>& objects) override;
    void MergeForegroundAnnotations(
        const CAtlArray<ANNOTATION_ID>& removed, CAtlArray<ANNOTATION_ID>& wanted) override;
    CComPtr<IAnnotation4Base> FindInMasterList(ANNOTATION_ID id) override;
    CComPtr<IAnnotation4Base> AnnotationForGUID(CAtlString guid) override;
    bool IsPageLinkOnPage(PAGE_ID target) override;
    bool IsAttachmentLinkOnPage(CAtlArray<CAtlString>& names) override;
    bool IsActiveDownloadOnPage() override;
    void ClearDownloadAnnotations(bool flag) override;
    bool IsDownloadCancelConfirmationRequired() override;
    bool CancelDownloadsIfNecessary() override;
    CComPtr<IAnnotation4Base> GetProtectedNonRepeatingPattern() override;
    CComPtr<IAnnotation4Base> GetProtectedRepeatingPattern() override;
    HRESULT MoveAnnotationsToProtectedLayer() override;
    long GetPageHeight() override;
    long GetUsedPageHeight() override;
    unsigned GetThumbnailWidth() override;
    CAtlString GetPageName() override;
    unsigned GetScreenShade(CRect& shade) override;
    unsigned GetBackgroundColor() override;
    HRESULT SaveToImage(const COrvanFilePath& file, int width, int height, bool flag) override;
    int WritePageToXML(IORVANXMLWriter* writer, XSAVE flavour, long pageNumber) override;
    HRESULT SaveToGalleryItemFile(const COrvanFilePath& file) override;
    HRESULT SavePresentationPageToGalleryItemFile(const COrvanFilePath& file) override;
    void GetTemplateInfoFromPage(boost::shared_ptr<CTemplateInfo>* page) override;
    HRESULT SaveProtectedLayerToImage(const COrvanFilePath& file, int width, int height, bool flag) override;
    void DrawPage(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
        IAnnotationPropertyRender* render) override;
    void DrawPageWithoutResultsPanel(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
        IAnnotationPropertyRender* render) override;
    float DrawPageAsQuestionText(const boost::shared_ptr<GXGraphicsContext>& context, float x, float y,
        float width, float dpi) override;
    float DrawPageAsStudyGuideText(const boost::shared_ptr<GXGraphicsContext>& context, float x, float y,
        float width, float dpi, const CAtlString& studentFilter) override;
    float DrawQuestionMetadata(const CAtlString& studentFilter,
        const boost::shared_ptr<GXGraphicsContext>& context, float x, float y, float width, float dpi,
        bool showHistogram) override;
    // The metadata block of question index of a results table handed in; 0
    // and nothing drawn when the table has no such question.
    float DrawQuestionMetadata(const CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        const CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, int index,
        const boost::shared_ptr<GXGraphicsContext>& context, float x, float y, float width, float dpi,
        bool showHistogram);
    // The lines of that block; false when the table has no such question.
    bool MakeQuestionMetadataLines(const CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        const CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, int index, bool showHistogram,
        CAtlArray<CAtlString>& answerLines, CAtlArray<CAtlString>& responseLines, CAtlString& explanation);
    // Lays out and draws the three parts of the block at (x, y); the height
    // used. An empty context measures on a scratch bitmap.
    static float DrawQuestionMetadataInternal(const boost::shared_ptr<GXGraphicsContext>& context, float x,
        float y, float width, float dpi, const CAtlArray<CAtlString>& answerLines,
        const CAtlArray<CAtlString>& responseLines, const CAtlString& explanation);
    // The bars of a histogram text ("bin" elements without a root, as the
    // response utilities write it): each bin's label without line feeds
    // ("TBD" without one) and its number of responses. Nothing for text that
    // does not parse.
    static void ReadHistogramBars(const CAtlString& histogram, CAtlArray<ResponseStats>& bars);
    // The study guide of question index of a results table handed in.
    float DrawPageAsStudyGuideText(const CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        const CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, int index,
        const boost::shared_ptr<GXGraphicsContext>& context, float x, float y, float width, float dpi);
    // The question and its choices laid out 144 units to the inch, scaled to
    // dpi at (x, y); arrows at the choice numbers of correctChoices, rings at
    // those of pickedChoices (numbers separated by spaces). The height used in
    // device units; an empty context measures only.
    float DrawQuestionTextInternal(const boost::shared_ptr<GXGraphicsContext>& context, float x, float y,
        float width, float dpi, const CAtlStringA& correctChoices, const CAtlStringA& pickedChoices);
    void Draw80x60Thumbnail(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
        unsigned frameColour, unsigned backColour, bool selected, CRect inner, unsigned number, bool flag,
        boost::shared_ptr<GXBitmap> bitmap) override;
    void Draw80x60Thumbnail(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
        Color frameColour, Color backColour, bool selected, CRect inner, unsigned number, bool flag,
        boost::shared_ptr<GXBitmap> bitmap) override;
    void DrawThumbnail(
        const boost::shared_ptr<GXGraphicsContext>& context, CRect target, bool first, bool second) override;
    CRect Get80x60ThumbnailRect(CRect target) override;
    void Draw80x60ThumbnailQuestion(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
        Color colour, bool flag, unsigned first, unsigned second,
        boost::shared_ptr<GXBitmap> bitmap) override;
    void SynchronizeMultiSizeThumbnail(int width, int height, bool flag) override;
    void SynchronizeMultiSizeThumbnailWithBackgroundColor(int width, int height, bool flag) override;
    boost::shared_ptr<GXBitmap> GetMultiSizeThumbnail() override;
    void DeleteMultiSizeThumbnail() override;
    void DrawMultiSizeThumbnail(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
        unsigned first, unsigned second) override;
    void SynchronizeThumbnailBitmap() override;
    bool IsEmpty(bool anyObject, bool patterns, bool background) override;
    bool IsInked() override;
    bool GetQuestionParts(CComPtr<IAnnotation4Base>& question, CAnnotationArray& parts) const override;
    bool GetQuestionParts(CComPtr<IAnnotation4Base>& question, CAnnotationArray& parts,
        CAnnotationArray& others) const override;
    void GetQuestionParts(
        CComPtr<IFlashPanel>& panel, CComPtr<IAnnotation4Base>& question, CAnnotationArray& parts) override;
    bool HasQuestion() override;
    bool HasQuestionCoverPage() override;
    bool IsWrongAnswer(const CAtlString& answer) override;
    bool HasResults() override;
    bool HasFlashOrVideo() override;
    CAtlString GetXmlId() override;
    void SetQuestion(boost::shared_ptr<CQuestion>& question) override;
    boost::shared_ptr<CQuestion> GetQuestion() override;
    bool IsSimpleTextQuestion() override;
    HRESULT GetQuestionXML(CAtlStringA& xml) override;
    CAtlString GetQuestionDisplayName() override;
    CAtlString GetCoverPageTitle() override;
    void AddPageToResultsTable(const CAtlString& text, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, unsigned index,
        unsigned count) override;
    // The gradebook's results of the run that holds the page's question, and
    // the question's place in it (-1 when not found).
    void AddPageToResultsTable(const CAtlString& studentFilter,
        CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, int& questionIndex);
    // By label; by count (descending, ties by label) when asked.
    void sortResults(CAtlArray<ResponseStats>& stats, SortMethod method);
    // Of the gradebook's assessments that hold the page's question, the run
    // started last (the later one on equal starts, the last one when none has
    // a start): its id, and the question's place in it (-1 when not found).
    static CAtlString FindLatestAssessment(const boost::shared_ptr<Voxtal::XmlDocument>& gradebook,
        const CAtlString& pageUrn, int& questionIndex);
    // Appends the ids of the objects the gradebook lists under the page's
    // question.
    static void FindQuestionObjectGuids(const boost::shared_ptr<Voxtal::XmlDocument>& gradebook,
        const CAtlString& pageUrn, CAtlArray<CAtlString>& guids);
    // The same over the lesson's own gradebook.
    void GetQuestionAnnotaionGUIDs(CAtlArray<CAtlString>& guids);
    void DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& context) override;
    void DebugSaveSnapToPoints(const boost::shared_ptr<GXGraphicsContext>& context) override;
    PAGE_ID GetUniquePageID() override;
    GXBrushConfigure& GetBackgroundBrush() override;
    void SetBackgroundBrush(const GXBrushConfigure& brush) override;
    void SetPageScript(CAtlString script) override;
    CAtlString GetPageScript() override;
    void EmptyModel() override;
    void BackupModel() override;
    void RestoreModel() override;
    void RestoreDelta() override;
    void AddAnnotationsToBackupList() override;
    boost::shared_ptr<CScrivletTheme> GetPageTheme() override;
    void SetPageTheme(boost::shared_ptr<CScrivletTheme> theme) override;
    bool IsThemeAppliedOnAPage() override;
    bool IsThemeDesignPage() override;
    void SetThemeDesignPageFlag(bool flag) override;
    void RemoveFromForeground(IAnnotation4Base* object) override;
    void SetProtectedNonRepeatingPattern(CComPtr<IAnnotation4Base> pattern) override;
    void SetProtectedRepeatingPattern(CComPtr<IAnnotation4Base> pattern) override;
    void GetAnnotationArray(CAnnotationArray& objects) override;
    void GetOrderingNumberArray(CAtlArray<ANNOTATION_ID>& ids) override;
    // index: a place among the ordinary objects (up to their count), a
    // place among the measuring tools above them, 0xFFFFFFFF (or any index
    // past the end) on top of the ordinary objects, 0xFFFFFFFE on top of the
    // tools, 0xFFFFFFFD at the bottom.
    HRESULT AddToForeground(ANNOTATION_ID id, unsigned index) override;
    // How many ordinary objects lie below the page's measuring tools.
    unsigned GetMeasuringToolBoundary() const;
    // The index AddToForeground takes to put the object back where it
    // stands now, once it is taken off; 0xFFFFFFFF when it is not shown.
    unsigned GetForegroundPlace(ANNOTATION_ID id);
    HRESULT AddToBackupForeground(ANNOTATION_ID id) override;
    ANNOTATION_ID AddToMasterList(CComPtr<IAnnotation4Base> object, bool newId) override;
    ANNOTATION_ID AddToBackupMasterList(CComPtr<IAnnotation4Base> object) override;
    int ReadPageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page) override;
    bool RecalculatePageHeight() override;
    // The page height after objects were shown: it grows, as
    // RecalculatePageHeight does, to fit these objects (ids of the master
    // list) and the corner pattern, never the rest of the page; true when it
    // grew. Objects already on the page were fitted when they came or by
    // the edit that moved them.
    bool GrowPageToFit(const CAtlArray<ANNOTATION_ID>& shown);
    bool HandleRedoDownload() override;
    bool HandleDownloadCancellationConfirmation() override;
    CComPtr<IAnnotation4Base> GetQuestionAnnotation() override;
    bool IsQuestionSupported() override;
    // A page has no title block object: both empty the pointer and fail.
    HRESULT GetQuestionTitleBlock(CComPtr<IAnnotation4Base>& block);
    HRESULT GetQuestionTitleBlock(CComPtr<IFlashPanel>& block);
    bool GetMixedRealityMode() const override;
    void SetMixedRealityMode(bool mode) override;
    bool Has3DObject() override;
    bool IsPageRenamed() override;
    bool IsMixedRealityHotSpot() const override;
    void SetAsMixedRealityHotSpot() override;
    boost::shared_ptr<CMixedRealityHotspot> GetMixedRealityHotspots() const override;
    CAtlString GetThemeID() const override;
    CVoxtalPageAttr* GetVoxtalPageAttr() override;
    void RequestThumbnailRedraw() override;

    void RemoveFromForeground(ANNOTATION_ID id);
    // RemoveFromForeground for an object its caller has already taken out
    // of the all-users selection.
    void RemoveUnselectedFromForeground(ANNOTATION_ID id);
    void ApplyAnnotationIDArray(const CAtlArray<ANNOTATION_ID>& ids);
    HRESULT AddToLeftOrdering(ANNOTATION_ID id, unsigned index);
    void Substitute(ANNOTATION_ID id, CComPtr<IAnnotation4Base> object);
    void SwapAnnotations(CComPtr<IAnnotation4Base>& first, CComPtr<IAnnotation4Base>& second);
    void EmptyMasterList();
    bool IsItemLocked(ANNOTATION_ID id);
    bool IsItemInk(CComPtr<IAnnotation4Base> object);
    HRESULT UngroupForegroundAnnotation(
        ANNOTATION_ID group, CAtlArray<ANNOTATION_ID>& members, const POINTER_ID& pointer);
    void ConnectAnnotations();
    void ReparentAnnotations();
    void SetBackgroundColor(unsigned colour);
    void SetScreenShade(CRect shade, unsigned state);
    void ShadeLayerMouseUp(CRect shade);
    unsigned GetOldShade(CRect& shade);
    void SetPageName(const CAtlString& name);
    void SetPageHeight(int height);
    // Exactly this height (at most the largest page), whatever the objects
    // need: undo puts back the height a change found.
    void RestorePageHeight(long height);
    bool SnapObject(
        ANNOTATION_ID id, PointF point, const char* snapInformation, PointF& snapped, ANNOTATION_ID& target);
    int ReadPageFromXML(TiXmlElement* element);
    int ReadPageFrom_ZWK_or_SVK_File(TiXmlElement* element);
    // Copies the page into an existing description: its fields, and its
    // foreground objects appended bottom first.
    void FillTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page);

    // The first object whose file GUID (the xml:id it was read with) is
    // not empty and equals guid; empty when none does.
    static CComPtr<IAnnotation4Base> GetAnnotationFromListbyGuid(
        const CAtlString& guid, const CAnnotationArray& objects);

private:
    typedef CAtlMap<unsigned, CComPtr<IAnnotation4Base>> ObjectMap;
    typedef CAtlMap<CAtlString, ANNOTATION_ID> GuidMap;

    boost::shared_ptr<IScrivPageSelection> AllUsersSelection();
    // The height rule of RecalculatePageHeight and GrowPageToFit: lowest is
    // the lowest bottom of the content measured (at least the height).
    bool GrowPageTo(long lowest);
    void DetachTheme();
    // The first download placeholder of the z-order at or after from, with
    // its index; an empty pointer when there is none.
    std::pair<size_t, CComPtr<IAnnotation4Base>> NextPlaceholder(size_t from);
    CComPtr<IAnnotation4Base> ResolveReference(const CAtlString& guid, const CAnnotationArray& objects);
    // The page drawn fitted into maxWidth x maxHeight and saved; E_FAIL
    // unless a complete file was written.
    HRESULT SavePageImage(const COrvanFilePath& file, int maxWidth, int maxHeight, bool flag,
        bool transparent, CAnnotationArray& objects);
    // The multi-size thumbnail drawn at the size asked for.
    void DrawMultiSizeThumbnailBitmap(int width, int height, bool keepAspect, bool withShade);
    // Where the multi-size thumbnail goes, centred in the cell.
    CRect GetMultiSizeThumbnailRect(CRect target);
    // The protected layer and the objects; the context is already scaled.
    void DrawAnnotationsOnThumbnail(const boost::shared_ptr<GXGraphicsContext>& context, bool withShade);
    void DrawQuestionStatusIcon(const boost::shared_ptr<GXGraphicsContext>& context, CRect r,
        const boost::shared_ptr<GXBitmap>& icon);
    // A page number in the top band or a question number in the bottom one.
    void DrawThumbnailNumber(const boost::shared_ptr<GXGraphicsContext>& context, CRect r,
        const CAtlString& text, bool bottomBand);
    // A new description bound to the document's working set.
    boost::shared_ptr<CTemplateInfo> NewTemplateInfo();
    // A question read without its short-answer box gets a new one below it.
    void AddMissingAnswerBox(
        const CAnnotationArray& objects, const CQuestionAttributes& question, float answerTop);
    void BackupTakeOverPlayer(ANNOTATION_ID id, IAnnotation4Base* live, IAnnotation4Base* previous);

    // The 80 x 60 thumbnail, drawn of what the page holds when it is first
    // shown after a synchronisation.
    void DrawThumbnailBitmapIfStale();

    boost::shared_ptr<GXBitmap> m_thumbnailBitmap;
    unsigned m_thumbnailWidth = 80;
    bool m_thumbnailStale = true;
    boost::shared_ptr<GXBitmap> m_multiSizeThumbnail;
    int m_multiSizeThumbnailWidth = 0;
    int m_multiSizeThumbnailHeight = 0;
    CPageZOrder m_foregroundList;
    // Entries below it are ordinary objects; the measuring tools lie above.
    unsigned m_toolBoundary = 0;
    CAtlArray<ANNOTATION_ID> m_leftOrderingList;
    // The only owning references of the page's objects.
    CPageObjectMap m_masterList;
    GuidMap m_guidMap;
    ObjectMap m_backupMasterList;
    GuidMap m_backupGuidMap;
    CAtlArray<ANNOTATION_ID> m_backupForegroundList;
    unsigned m_backupToolBoundary = 0;
    // Set once a backup exists, even of an empty page: restoring nothing
    // would otherwise empty the page.
    bool m_backupTaken = false;
    // Counts changes of the backup's GUID map, so that a walk over it sees
    // what listeners changed.
    unsigned m_backupGuidChanges = 0;
    CAtlString m_pageGuid;
    boost::shared_ptr<CQuestion> m_question;
    CVoxtalPageAttr m_voxtalPageAttr;
    PAGE_ID m_pageId;
    CScrivletDocument* m_document;
    CRect m_screenShade;
    CRect m_lastShade;
    CRect m_oldShade;
    unsigned m_shadeEdges = 0;
    CPageSnap m_pageSnap;
    long m_pageHeight = 600;
    CAtlString m_pageName;
    CAtlString m_loadedPageName;
    unsigned m_backgroundFill = 0xFFFFFF;
    CComPtr<IAnnotation4Base> m_nonRepeatingPattern;
    CComPtr<IAnnotation4Base> m_repeatingPattern;
    CAtlString m_pageScript;
    boost::shared_ptr<CScrivletTheme> m_pageTheme;
    bool m_themeDesignPage = false;
    bool m_mixedRealityMode = false;
    GXBrushConfigure m_backgroundBrush;
    boost::shared_ptr<CMixedRealityHotspot> m_mixedRealityHotspots;
};

// The host's texts of the question metadata block (translations). Each is a
// template, never a format: the first "%s" takes the value, nothing else is
// read. Replaced together by CScrivPageModel__SetQuestionMetadataStrings.
extern CAtlString g_csCorrectAnswerString; // "Correct answer: %s"
extern CAtlString g_csYourAnswerString; // "Your answer: %s"
extern CAtlString g_csCorrectString; // "Correct!"
extern CAtlString g_csAnonymousAnswersString; // "Names not remembered"
extern CAtlString g_csSkippedString; // "You skipped this question"
extern CAtlString g_csTheStudentsAnswerString; // "The student's answer:"
// The label of a histogram bar that has none.
extern const CAtlString XMLDescriptionLabel; // "TBD"

void CScrivPageModel__SetQuestionMetadataStrings(const CAtlString& correctAnswer,
    const CAtlString& yourAnswer, const CAtlString& correct, const CAtlString& anonymousAnswers,
    const CAtlString& skipped, const CAtlString& theStudentsAnswer);

// Whether every label of the correct answer names a choice label (labels
// separated by spaces, compared case-sensitively); numeric and fraction
// questions accept any answer.
bool DoAnswersExist(const boost::shared_ptr<CQuestionAttributes const>& attributes, const CAtlString& labels);
// Appends the trimmed pieces of the text between spaces, empty ones too.
void ExtractLabels(const CAtlString& text, CAtlArray<CAtlString>& labels);
// Appends the tokens of the text; an empty text gives one empty token.
void tokenizeAtlString(CAtlString text, CAtlString delimiters, CAtlArray<CAtlString>& tokens);

// Merges the responses of a result panel's results text into the table; an
// empty filter takes every student, otherwise one id (letter case ignored).
void AddQuestion(const CAtlString& studentFilter, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    const CAtlString& resultsText, unsigned questionIndex, unsigned questionCount);
// Merges one "response" element; a response without id or number gets a
// made-up id.
void AddResult(const CAtlString& studentFilter, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    TiXmlElement* response, unsigned questionIndex, unsigned questionCount);
