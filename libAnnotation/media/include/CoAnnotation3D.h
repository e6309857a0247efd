#pragma once

// The page object that shows a 3-D model (type 39). Loading, rendering,
// turning and labelling the model are the work of the host's 3-D engine,
// attached once per process; this object keeps the page state around it:
// the engine's model object, the model's files in the lesson's working set
// (under "collada/<object token>/..."), a cached snapshot picture that
// stands for the model where nothing renders live, and the labels, which
// live in the engine.

#include "CAnnotationBase.h"
#include "IAnnotation3D.h"

#include <boost/shared_ptr.hpp>

class GXImage;
class TiXmlElement;
class IGPURenderContext;
class IGraphics3DUtil;
class IObject3DPool;

// The host's engine and picture source, shared by every 3-D object; set
// once by the host, which keeps them alive.
void AttachObject3DFactoryToAnnotation3D(IObject3DPool* pool);
void AttachGraphics3DUtilToAnnotation3D(IGraphics3DUtil* util);
// Registers the maker of type 39 with the page-object factory.
void RegisterAnnotation3D();

class CoAnnotation3D : public CAnnotationBase, public IAnnotation3D {
public:
    explicit CoAnnotation3D(ITempFileManager* workingSet);
    ~CoAnnotation3D() override;
    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    static IObject3DPool* GetObject3DPool();
    static IGraphics3DUtil* GetGraphics3DUtil();

    // The object token of a model's href: the text before the first "/"
    // once every "collada/" is taken out. Empty when there is no such "/"
    // or the text is no plain folder name (".", "..", separators, NUL).
    static CAtlString QueryColladaObjectToken(const CAtlString& href);
    // The copier of type 39: written and read back as any object is, then
    // given a model folder of its own (a copy of the source's) under a new
    // token, so that the two never share files, ids or a place in the page
    // read back. Empty (the caller's plain copy) without model or working
    // set; the shared folder stays where the copy cannot be made.
    static CComPtr<IAnnotation4Base> CopyOnOwnFolder(IAnnotation4Base* source, ITempFileManager* workingSet);

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // The page form: "g" of class "group" with the model, the cached picture
    // and the labels. Nothing is written without a model (E_FAIL).
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    // E_FAIL without an engine pool, or for a model href whose token is no
    // plain folder name.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    // The tokens and the rectangle alone, without engine or working set.
    HRESULT ParseInfoFromXML(TiXmlElement* element) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_3D; }
    using CAnnotationBase::DrawAnnotation;
    // The cached snapshot, or the working set's picture (its thumbnail when
    // asked); E_UNEXPECTED with neither.
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool thumbnail, float zoom) override;
    using CAnnotationBase::DrawAnnotationSelectionStuff;
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float zoom, unsigned long long mask, bool active, Color color) override;
    HITTEST HitTestAnnotationAgainstPoint(
        PointF point, float zoom, unsigned long long mask, CAtlString& target) override;
    HITTEST HitTestBody(PointF point, float zoom, unsigned long long mask) override;
    HITTEST HitTestResizeHandles(PointF point, float zoom, unsigned long long mask) override;
    HRESULT PositionHandle(
        HITTEST handle, float zoom, int x, int y, bool keepAspect, float* angle, PointF* point) override;
    // Moves count as pending for the labels until the next live draw.
    using CAnnotationBase::put_RawPosition;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    bool CanDisguise() const override;
    void SetDisguised(bool disguised) override;
    // The model turns in 3-D; there is no 2-D turning.
    bool AllowRotate() override { return false; }
    float get_Rotation() override { return 0; }
    HRESULT put_Rotation(float angle, PointF* point) override { return S_OK; }

    // IAnnotation3D.
    boost::shared_ptr<IObject3D> GetObject3D() const override { return m_pObject3D; }
    void On2DInput(InputState state, const PointF& point, bool& handled) override;
    void OnMixedRealityInput(const double* position, const double* orientation) override;
    HITTEST OnHitTest3D(const PointF& point, float zoom, IObject3D::HitTestInfo& info) override;
    bool OnRotationHandleBegin(const PointF& point, float zoom, CComPtr<IAnnotation4Base>& leader) override;
    bool OnScaleHandleBegin(const PointF& point, float zoom, CComPtr<IAnnotation4Base>& leader) override;
    bool OnMultiSelectionRotation(CComPtr<IAnnotation4Base>& leader) override;
    void OnAnnotationSelected() override;
    bool GetPathList(std::vector<CAtlString>& folders, std::vector<CAtlString>& files) override;
    HRESULT Create3DResourceFolderSystem(bool copyFiles) override;
    void Query3DResourceFiles(COrvanFilePathArray& files) override;
    void SetAttachedToManipulative(bool attached) override;
    bool IsAttachedToManipulative() override;
    // The live drawing; E_FAIL without a GPU render context.
    HRESULT DrawAnnotation3D(
        const boost::shared_ptr<GXGraphicsContext>& context, RectF rect, float zoom) override;
    bool OnRotateReset() override;
    float get_GestureZAxisRotation() override;
    HRESULT put_GestureZAxisRotation(float degrees) override;
    bool OnGestureZAxisRotationStart() override;
    void OnGestureZAxisRotationEnd() override;
    bool OnGestureScaleEnd() override;
    bool OnGestureScaleStart() override;
    void Update3DObjectPositionAndScale() override;
    void UpdateRectFrom3DObjectBounds() override;
    bool IsRotating() const override { return m_nActiveRotationHandle != 4; }
    void CacheBeginingMatrix() override;
    void CacheEndMatrix() override;
    void OnSceneExplorationBegin() override;
    void OnSceneExplorationEnd() override;
    bool IsInSceneExplorationMode() override;
    // The camera's speeds and axis turns are the engine's own.
    void SetCameraLinearVelocity(float velocity) override { }
    void SetCameraAngularVelocity(float velocity) override { }
    void OnCameraShiftFront(bool pressed) override { MoveCamera(0, pressed); }
    void OnCameraShiftBack(bool pressed) override { MoveCamera(1, pressed); }
    void OnCameraShiftLeft(bool pressed) override { MoveCamera(3, pressed); }
    void OnCameraShiftRight(bool pressed) override { MoveCamera(2, pressed); }
    void OnCameraShiftUp(bool pressed) override { MoveCamera(4, pressed); }
    void OnCameraShiftDown(bool pressed) override { MoveCamera(5, pressed); }
    void OnCameraLookUp(bool pressed) override { MoveCamera(6, pressed); }
    void OnCameraLookDown(bool pressed) override { MoveCamera(7, pressed); }
    void OnCameraLookLeft(bool pressed) override { MoveCamera(9, pressed); }
    void OnCameraLookRight(bool pressed) override { MoveCamera(8, pressed); }
    void OnCameraFreeRotationBegin(int x, int y) override;
    void OnCameraFreeRotationMove(int x, int y) override;
    void OnCameraXAxisRotation(float angle) override { }
    void OnCameraYAxisRotation(float angle) override { }
    void OnPlayPauseAnimation() override;
    void OnResetAnimation() override;
    bool IsAnimatable() override;

    HITTEST HitTestLabels(PointF point, float zoom, unsigned long long mask) override;
    ANNOTATION_TYPE GetSelectedLabelType() const override;
    int GetLabelCount() const override;
    void AddLabel(IAnnotation4Base** content, const PointF& anchor) override;
    void AddLabel(const PointF& anchor) override;
    void AddLabels(CAnnotationArray& objects, const PointF& anchor) override;
    void DeleteSelectedLable() override;
    void DeleteAllLabels() override;
    bool ShowDropFeedback(PointF point) override { return true; }
    void HideDropFeedback() override { }
    std::vector<IObject3DLabel*> GetLabels() override;
    CComPtr<IAnnotation4Base> StartEditingLabel(int& index, PointF point) override;
    IObject3DLabel* GetLabel(int index) const override;
    void UnselectLabels() override;
    void DeleteLabel(int index) override;
    bool IsTextAnnotationLabel(int index) override;
    bool IsTextInShapeAnnotationLabel(int index) override;
    long SetLabelContent(int index, CComPtr<IAnnotation4Base>& content) override;
    int OnHitTestLabel(float x, float y, int& index) override;

    // Captures a fresh snapshot of the model when its bounds changed; E_FAIL
    // without a GPU render context or model.
    virtual HRESULT CacheAndSaveCached3DImage();
    virtual void TriggerDisguiseAnimation() { }
    // Hands a captured snapshot to the working set as a PNG file.
    void HandleCachedImageIntoWorkingFolder();
    // Moves a label's box centre so that a content of its size stays on the
    // page (800 units wide, 20 from the edges; no bottom limit).
    static void AdjustLabelCenter(IAnnotation4Base* content, PointF& centre);

    // Labels in the page form. While the model is pending they are kept as
    // the "labels" element's text and written back as read.
    void SaveLabelToXML(XSAVE flavour, IORVANXMLWriter* writer);
    void LoadLabelFromXML(TiXmlElement* element);
    void ProcessLabelXMLLoading(TiXmlElement* labels);
    void LoadLabelFromProxyXML();
    // The file paths of the pending labels' contents; false when none.
    bool LoadLabelResourceFromProxyXML(CAtlArray<CAtlString>& out);

    HITTEST HitTestRotationHandles(PointF point, float zoom, unsigned long long mask);
    HITTEST OnHitTestDisguise(const PointF& point, float zoom);
    // Handles 0 (left), 1 (bottom), 2 (top), the centre disc's centre and
    // radius, in page units that keep their size on screen; false in scene
    // exploration.
    bool MakeRotationHandles(RectF* rects, PointF& centre, float& radius, float zoom);
    void CancelAllOngoingGesture();
    HRESULT DrawCacheImageByImage(const Context& context, RectF clip, bool thumbnail, float zoom);
    HRESULT DrawCacheImageByFileToken(const Context& context, RectF clip, bool thumbnail, float zoom);
    void UpdateRedrawRectFrom3DObjectBounds();

protected:
    // The drawing library's GPU render context; this platform has none.
    virtual IGPURenderContext* GetGPURenderContext() { return nullptr; }
    bool IsEngineReady() const;
    void MoveCamera(int direction, bool pressed);
    // One child of the page element; withEngine makes the model.
    HRESULT ReadInfoChild(TiXmlElement* child, bool withEngine);
    HRESULT DrawCacheImage(const Context& context, const boost::shared_ptr<GXImage>& image);
    HRESULT LoadModelFile(const CAtlString& path);
    // Moves this object onto a copy of its model's folder under a new
    // token, its model made from the file there; false, as it was, when
    // the folder cannot be copied.
    bool TakeOwnModelFolder();
    // The working folder without a trailing "/"; empty without working set.
    CAtlString WorkingFolderPath() const;
    // "collada/<token>/<folder>/<name>", the folder left out when empty.
    CAtlString ModelFileToken(const CAtlString& folder, const CAtlString& file) const;

    boost::shared_ptr<IObject3D> m_pObject3D;
    boost::shared_ptr<GXImage> m_pCachedImage;
    CAtlString m_strImageToken;
    CAtlString m_strModelHref;
    CAtlString m_strObjectToken;
    // The model file the engine was given: its folder bounds what the model
    // may bring along, and it alone is the model among the files listed.
    COrvanFilePath m_ModelFile;
    bool m_bModelPending = true;
    CAtlStringA m_strPendingLabelsXML;
    bool m_bRectSaved = false;
    RectF m_rcSaved { 0, 0, 0, 0 };
    RectF m_rcBoundsReference { 0, 0, 0, 0 };
    float m_fAnchorFractionX = 0;
    float m_fAnchorFractionY = 0;
    float m_fModelScaleX = 1.0f;
    float m_fModelScaleY = 1.0f;
    bool m_bScaleGesture = false;
    bool m_bZRotationGesture = false;
    bool m_bCachedImageNew = false;
    bool m_bSelectionShown = true;
    bool m_bBoundsDirty = true;
    bool m_bFirstDraw = true;
    bool m_bCentreDiscShown = false;
    bool m_bScaling = false;
    bool m_bCompactHandles = false;
    float m_fLastZoom = 0;
    float m_fPendingMoveX = 0;
    float m_fPendingMoveY = 0;
    InputState m_eLastInputState = InputNone;
    int m_nHitRotationHandle = 4;
    int m_nActiveRotationHandle = 4;
    float m_BeginTransformation[9] = {};
    float m_EndTransformation[9] = {};
};
