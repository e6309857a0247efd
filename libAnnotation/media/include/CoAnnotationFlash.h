#pragma once

// The page object that shows a Flash movie (type 8) or a Flash video (type
// 11). The movie runs in a container behind IFlashInterface (the plug-in
// player, or the placeholder container when none is installed); the object
// owns it, keeps the movie's file, the content's saved state and resource
// files, and passes commands, selection and window events on.

#include "CAnnotationBase.h"
#include "CFlashResource.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CSize.h"
#include "IAnnotation4ActiveContent.h"
#include "IDropTargetAnnotation.h"
#include "IFileBasedAnnotation.h"
#include "IFlashAnnotation.h"

#include <boost/shared_ptr.hpp>

class CPointFilterChain;
class IFlashInterface;
class IRedrawAdvise;

class CoAnnotationFlash : public CAnnotationBase,
                          public virtual IAnnotation4ActiveContent,
                          public virtual IFileBasedAnnotation,
                          public virtual IFlashAnnotation,
                          public virtual IDropTargetAnnotation {
public:
    CoAnnotationFlash(ITempFileManager* workingSet, ANNOTATION_TYPE type);
    ~CoAnnotationFlash() override;

    // Makers of the page-object factory for the codes 8 and 11.
    static CComPtr<IAnnotation4Base> CreateFlashInstance(ITempFileManager* workingSet);
    static CComPtr<IAnnotation4Base> CreateVideoInstance(ITempFileManager* workingSet);
    // The copier of code 8: written and read back as any object is, then
    // given a copy of the movie's folder, so that the content of one never
    // cleans the other's resources. Empty (the caller's plain copy) for
    // other codes or without working set; the movie's folder stays shared
    // where the working set makes no copy.
    static CComPtr<IAnnotation4Base> CopyOnOwnFolder(IAnnotation4Base* source, ITempFileManager* workingSet);

    // A drop parked until the content is ready (the system's E_PENDING).
    static constexpr HRESULT kDropPending = static_cast<HRESULT>(0x8000000Au);

    // The player message is shown once per process.
    static bool m_bShowFlashUpgradeMsg;

    // IUnknown / IAnnotation4Base.
    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    ANNOTATION_TYPE GetAnnotationType() override { return m_type; }
    void GoingOutOfScope() override { RegisterAppRequest(nullptr); }
    // "flash" or "video" with the state, resources, help and about; a PNG
    // "image" for the older format and the web export.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    HRESULT LoadFromXML(TiXmlElement* element) override;
    using CAnnotationBase::DrawAnnotation;
    // The container's picture; the size clamped to 2400 (at least 1), the
    // player resized when the zoom changes.
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool galleryThumbnail, float zoom) override;
    // Collects the area the player redrew (null: the whole object).
    HRESULT AdviseInvalidateRect(const tagRECT* rect, bool erase) override;
    using CAnnotationBase::DrawAnnotationSelectionStuff;
    // Dashed frame, resize handle, move bar with the title, context button.
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float zoom, unsigned long long mask, bool selectedLook, Color color) override;
    void DrawAnnotationWithShiftedBorder(
        const Context& context, float zoom, unsigned long long mask, bool selectedLook);
    void DrawMoveRect(const Context& context, float zoom, bool selectedLook);
    void DrawFlashTitle(const Context& context, float zoom, RectF bar);
    // The move bar above the object, and the one below it for a bar that
    // would leave the page.
    RectF CalculateMoveRect(float zoom);
    RectF CalculateAltMoveRect(float zoom);
    bool IsTitlebarOutOfPageScope(RectF bar);
    tagRECT get_RedrawRect(bool extendAbove, float zoom) override;
    using CAnnotationBase::put_RawPosition;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT put_RawPosition(RectF rect) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    // The rotation handle is ignored: the object does not turn by handle.
    HRESULT PositionHandle(HITTEST handle, float zoom, int x, int y, bool proportional, float* distance,
        PointF* corner) override;
    void AdjustBoundingRectToSelectionRect(RectF& rect, float zoom) override;
    void AdjustSelectionRectToBoundingRect(RectF& rect, float zoom) override;
    HITTEST HitTestBody(PointF point, float zoom, unsigned long long mask) override;
    HITTEST HitTestResizeHandles(PointF point, float zoom, unsigned long long mask) override;
    HITTEST HitTestContextButton(PointF point, float zoom) override;
    bool IsPixelTransparent(PointF point);
    bool IsClickThrough(PointF point);
    const RectF& GetInvalidRect() const { return m_rcInvalid; }
    float GetZoomRatio() const { return m_fZoomRatio; }

    // Own operations.
    // Makes the container; E_FAIL (after at most one message per process)
    // when no usable player is installed, unless the working set is quiet.
    virtual HRESULT CreateFlashPlugin();
    // Object pixel space: zoomed, relative to the top left, unturned.
    PointF ConvertDocPointToFlashCoordinate(PointF point, float zoom) override;
    // Movie space: the movie's stage coordinates, unturned.
    PointF ConvertDocPointToFlashLocalCoordinate(tagPOINT point, float zoom);
    PointF ConvertFlashPointToDocPoint(
        float x, float y, float zoom, bool toDocument, bool useMovieScale) override;
    // The point with the object's rotation undone about its centre.
    PointF UntransformPointInDocCoords(PointF point);
    // The content reports its drop state; parked drops are handed back and,
    // unless the content is starting ("init") or takes none ("none"),
    // delivered. True when files were parked, false when a delivery failed.
    bool isFlashAreaWaitingForDrop(CAtlString& state, CAtlArray<COrvanFilePath>& files) override;
    // Each file's drop data to the content in order; the first failure
    // sends a leave and ends the delivery with its code.
    HRESULT DropFilesOnTarget(const CAtlArray<COrvanFilePath>& files);
    // The "dnddata" of one gallery item for the current drop state, its
    // files made in the resource folder.
    HRESULT createAnnInfoForFlash(COrvanFilePath item, CAtlString& data, CAtlString& type);
    static CAtlString GetFlashTypeFromSVKDragType(SVK_DRAG_TYPE type);

    // Window messages to the player.
    HRESULT OnMouseMove(unsigned int flags, PointF point, float zoom) override;
    HRESULT OnLButtonDown(unsigned int flags, PointF point, float zoom) override;
    HRESULT OnLButtonUp(unsigned int flags, PointF point, float zoom) override;
    // The document point itself, unconverted.
    HRESULT OnRButtonDown(unsigned int flags, PointF point, float zoom);
    HRESULT OnRButtonUp(unsigned int flags, PointF point, float zoom);
    bool OnKeyDown(unsigned int key, unsigned int data, unsigned int, unsigned int) override;
    bool OnKeyUp(unsigned int key, unsigned int data) override;
    bool OnChar(tagPOINT point, unsigned int character) override;
    // The movie (or the video's player movie) named by "xlink:href".
    virtual HRESULT LoadFileDataXML(TiXmlElement* element);
    // The state (text and CDATA joined, read as it stands) and resources of
    // a "persistence" element; nothing for null.
    void LoadPersistenceValue(TiXmlElement* persistence);
    HRESULT SaveToXMLFlash(XSAVE flavour, IORVANXMLWriter* writer);
    HRESULT SaveToXMLVideo(XSAVE flavour, IORVANXMLWriter* writer);
    // The player's current picture as a Base64 PNG in "image"; nothing and
    // S_OK without a picture, nothing and E_FAIL when it cannot be read back.
    HRESULT SaveToXMLAsStaticImage(XSAVE flavour, IORVANXMLWriter* writer);
    // "persistence", "Help" and "About".
    HRESULT WriteORVANFlashStuff(IORVANXMLWriter* writer);
    // The legacy link as "xlink:href" of the element being written.
    HRESULT SaveToZWKFormat(IORVANXMLWriter* writer);

    // Descriptions handed to the attribute readers.
    static const CAtlString XMLDescriptionX;
    static const CAtlString XMLDescriptionY;
    static const CAtlString XMLDescriptionWidth;
    static const CAtlString XMLDescriptionHeight;
    static const CAtlString XMLDescriptionHREFdata;
    static const CAtlString XMLDescriptionHelpLoc;
    static const CAtlString XMLDescriptionAboutLoc;

    // IAnnotation4ActiveContent.
    void RegisterAppRequest(IRedrawAdvise* advise) override { m_pRedrawAdvise = advise; }
    bool CanInteractiveEdit() const override { return true; }

    void OnActivate(bool activate, PointF point, float zoom) override;
    // The player's picture, else the host's generic one.
    boost::shared_ptr<GXBitmap> GetThumbnail() override;
    HRESULT CreateCopyOfTempFile(COrvanFilePath* file) override { return E_NOTIMPL; }
    // The movie's file as the working set names it.
    COrvanFilePath GetTempFilePath() override;
    void IssueFlashCommand(eFlashCmd command) override;
    void HookUpControls(IAppWindowInformation* window) override;
    void UnhookControls() override;
    void PauseFlashControls() override;
    void UpdateFlashBitmap() override;
    void DoSaveData() override;
    bool HaveSavedData() override { return !m_strSavedState.IsEmpty(); }
    bool IsDirty() override { return m_bDirty; }
    void SetDirtyToFalse() override { m_bDirty = false; }
    void SetPersistenceRegisteredToTrue() override { }
    // The player's picture (a video's first one is the generic picture).
    HRESULT DrawGalleryThumbnail(const boost::shared_ptr<GXGraphicsContext>& context) override;
    // Keeps the state, then brings the resource folder in line with the list.
    bool StorePersistanceData(const CAtlString& state, const CAtlString& resources) override;
    bool GetRestoreData(CAtlString& state, CAtlString& resources) override;
    bool IsTransparent() override { return m_bTransparent; }
    CAtlString GetResourceXML() override;
    // Deletes the files of the resource folder the list does not name and
    // empties the object's drop folder.
    void CleanupResourceFolder(CAtlString resources) override;
    // E_PENDING, sending nothing, without the host's drop family.
    HRESULT OnDragEnter(SVK_DRAG_TYPE type, const tagPOINT& point, float zoom) override;
    HRESULT OnDragOver(const tagPOINT& point, float zoom) override;
    HRESULT OnDragLeave() override;
    // Delivered at once when the content takes drops, else parked in the
    // drop folder (E_PENDING).
    HRESULT OnDragDrop(SVK_DRAG_TYPE type, const CAtlArray<COrvanFilePath>& files, const tagPOINT& point,
        float zoom) override;
    bool IsDragAndDropAware() override { return m_bDropAware; }
    bool SupportsDnDType(SVK_DRAG_TYPE type) override { return m_bDropAware; }
    // The movie's folder.
    void getTempDir(COrvanDirectoryPath* folder) override;
    // A PNG of the area at the movie's scale; sides above 4,096 pixels are
    // scaled to fit, keeping the aspect.
    HRESULT GetFlashScreenCapture(RectF area, COrvanFilePath& file, float zoom) override;

    // Marks the object changed whatever the id; never registered here.
    virtual void OnFlashMessageHandler(int flashId, CAtlString message);

    // Pen events in movie space; with smooth ink the moves are filtered.
    void OnPenDown(tagPOINT point, const CAtlString& red, const CAtlString& green, const CAtlString& blue,
        const CAtlString& thickness, long tid, long pid, long bid, float zoom) override;
    void OnPenUp(tagPOINT point, long tid, long pid, long bid, float zoom) override;
    void OnPenMove(tagPOINT point, long tid, long pid, long bid, float zoom) override;
    void OnPenSelect(const CAtlString& red, const CAtlString& green, const CAtlString& blue,
        const CAtlString& thickness, const CAtlString& opacity, long tid, long pid, long bid) override;
    void OnFlashEraser(long pid, long bid) override;
    void OnFlashNoTool(long pid, long bid) override;
    int GetEnhancedFlashID() override { return m_nFlashID; }
    bool IsEventConsumed() override { return m_bEventConsumed; }
    void OnSendDesktopBounds(int flashId, RectF desktop, RectF movie) override;
    void OnEnter() override;
    void OnLeave() override;
    void OnSelected() override;
    void OnUnselected() override;
    void ResetEventConsumedToFalse() override { m_bEventConsumed = false; }
    void OnWndTransparency(int flashId, bool transparent, bool clickThrough) override;
    bool AcceptsPenInput() override { return m_bPenInput; }

    // The object's listeners on the component families (each family only
    // when registered), then the container's.
    virtual void addAnnotationFlashListeners();
    virtual void removeAnnotationFlashListeners();

    // Family handlers: each acts for the object's own Flash id only.
    void DnDSubscribedListener(int flashId, CAtlString type);
    // An empty type keeps the object drop-aware.
    void DnDUnsubscribedListener(int flashId, CAtlString type);
    void OnAnnotateOverFlash(int flashId, bool consumed);
    void OnSmoothInk(int flashId, bool smooth);
    void OnPenSubscribe(const int& flashId, const CAtlString& eventName);
    void OnPenUnsubscribe(const int& flashId, const CAtlString& eventName);
    void OnWndSetTitle(int flashId, CAtlString title);
    void OnGetZoomRatio(int flashId);
    // Keeps the centre and gives the player the asked pixel size, held on
    // the 800-wide page.
    void OnWndSetSize(int flashId, int width, int height);
    // The redraw happens for every id.
    void SetShowBorder(int flashId, bool show);
    void SetTitleBar(int flashId, bool show);

    // The registration ids, -1 where nothing is registered.
    const int* GetListenerIds() const { return m_listenerIds; }
    bool SmoothesInk() const { return m_bSmoothInk; }
    const CAtlString& GetTitle() const { return m_strTitle; }
    bool ShowsBorder() const { return m_bShowBorder; }
    bool ShowsTitleBar() const { return m_bShowTitleBar; }
    float GetTitleBarHeight() const { return m_fTitleBarHeight; }
    bool IsClickThrough() const { return m_bClickThrough; }

    void DisplayUpgradeFlashMsg(int code) override;
    boost::shared_ptr<GXBitmap> GetGenericFlashBMP() override;
    void HideBitmap() override;
    void DisplayBitmap(float zoom, bool show) override;
    // Tells the content through the localisation family.
    void OnLanguageChanged(const CAtlString& language) override;
    void OnVisibleDocumentChanged(CRect visible) override;

    IFlashInterface* GetFlashContainer() const { return m_pFlashInterface; }
    bool IsHookedUp() const { return m_bHookedUp; }
    bool IsQuietPlayerCheck() const { return m_bQuietPlayerCheck; }
    const COrvanDirectoryPath& GetDropFolder() const { return m_dropFolder; }
    const CFlashResource& GetResources() const { return m_resources; }
    const CAtlString& GetDropState() const { return m_strDropState; }
    bool IsDropPending() const { return m_bDropPending; }
    const CAtlArray<COrvanFilePath>& GetPendingDropFiles() const { return m_pendingDropFiles; }
    const boost::shared_ptr<CPointFilterChain>& GetPointFilterChain() const { return m_pFilterChain; }

protected:
    // Marks the object changed while marking is on.
    void MarkDirty();
    // The folder the content's resource files live in; empty without a
    // movie or when the movie path names no folder.
    COrvanDirectoryPath ResourceFolder() const;

    IAppWindowInformation* m_pWindowInformation = nullptr;
    IFlashInterface* m_pFlashInterface = nullptr;
    float m_fZoomRatio = 1.0f;
    RectF m_rcInvalid { 0, 0, 0, 0 };
    ANNOTATION_TYPE m_type;
    float m_fTitleBarHeight = 5.0f;
    IRedrawAdvise* m_pRedrawAdvise = nullptr;
    CAtlString m_strLegacyLink;
    CAtlString m_strSavedState;
    COrvanFilePath m_moviePath;
    CAtlString m_strFileToken;
    CAtlString m_strResourceFolderName = L"resources";
    CSize m_movieSize = CSize(64, 64);
    CAtlStringA m_strHelpLocation;
    CAtlStringA m_strAboutLocation;
    bool m_bEventConsumed = false;
    boost::shared_ptr<CPointFilterChain> m_pFilterChain;
    bool m_bDirty = false;
    bool m_bDirtyMarkingOn = true;
    bool m_bTransparent = false;
    bool m_bClickThrough = true;
    bool m_bShowBorder = true;
    bool m_bSmoothInk = false;
    CAtlString m_strTitle;
    bool m_bShowTitleBar = true;
    bool m_bPenInput = false;
    bool m_bSelectedSent = false;
    bool m_bHookedUp = false;
    int m_nFlashID;
    int m_listenerIds[12];
    float m_fTitleBarOffset = 0.0f;
    bool m_bDropAware = false;
    CAtlString m_strDropState;
    bool m_bDropPending = false;
    bool m_bDropStateKnown = false;
    CAtlArray<COrvanFilePath> m_pendingDropFiles;
    CFlashResource m_resources;
    // One folder per object, so one object's cleaning never takes the
    // files another has parked.
    COrvanDirectoryPath m_dropFolder;
    bool m_bFirstVideoThumbnail = true;
    bool m_bQuietPlayerCheck = false;
};

// Marks the start file of a legacy Flash package: "startingfile.txt" in
// folder holding startFile (low byte of each character, no line end). The
// first argument is not read.
HRESULT CreateZWGFile(
    const COrvanFilePath& file, const COrvanDirectoryPath& folder, const CAtlString& startFile);
