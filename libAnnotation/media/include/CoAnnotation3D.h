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

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_3D; }
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool thumbnail, float zoom) override;
    // The model turns in 3-D; there is no 2-D turning.
    bool AllowRotate() override { return false; }
    float get_Rotation() override { return 0; }
    HRESULT put_Rotation(float angle, PointF* point) override { return S_OK; }

    // IAnnotation3D.
    boost::shared_ptr<IObject3D> GetObject3D() const override { return m_pObject3D; }
    bool GetPathList(std::vector<CAtlString>& folders, std::vector<CAtlString>& files) override;
    HRESULT Create3DResourceFolderSystem(bool copyFiles) override;
    void Query3DResourceFiles(COrvanFilePathArray& files) override;
    void CacheBeginingMatrix() override;
    void CacheEndMatrix() override;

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

protected:
    // The drawing library's GPU render context; this platform has none.
    virtual IGPURenderContext* GetGPURenderContext() { return nullptr; }
    HRESULT LoadModelFile(const CAtlString& path);
    // The working folder without a trailing "/"; empty without working set.
    CAtlString WorkingFolderPath() const;
    // "collada/<token>/<folder>/<name>", the folder left out when empty.
    CAtlString ModelFileToken(const CAtlString& folder, const CAtlString& file) const;

    boost::shared_ptr<IObject3D> m_pObject3D;
    boost::shared_ptr<GXImage> m_pCachedImage;
    CAtlString m_strImageToken;
    CAtlString m_strModelHref;
    CAtlString m_strObjectToken;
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
