#pragma once

// Test objects for the 3-D object: a probe that shows the object's state and
// can be given a GPU render context, and a box that answers a file token
// (37), a path (38) and a kind (7), as label contents with files do.

#include "CLongProp.h"
#include "CStringProp.h"
#include "CoAnnotation3D.h"
#include "IGPURenderContext.h"
#include "TestBox.h"

namespace mosaiq::test {

class Annotation3DProbe : public CoAnnotation3D {
public:
    explicit Annotation3DProbe(ITempFileManager* workingSet)
        : CoAnnotation3D(workingSet)
    {
    }
    const CAtlString& ModelHref() const { return m_strModelHref; }
    const CAtlString& ImageToken() const { return m_strImageToken; }
    bool ModelPending() const { return m_bModelPending; }
    bool CachedImageNew() const { return m_bCachedImageNew; }
    bool BoundsDirty() const { return m_bBoundsDirty; }
    void SetBoundsDirty(bool dirty) { m_bBoundsDirty = dirty; }
    void SetId(const CAtlString& id) { m_strId = id; }
    // A model href and its token as a page would give them.
    void SetModel(const CAtlString& href)
    {
        m_strModelHref = href;
        m_strObjectToken = QueryColladaObjectToken(href);
    }
    void SetImageToken(const CAtlString& token) { m_strImageToken = token; }
    void SetCachedImage(const boost::shared_ptr<GXImage>& image) { m_pCachedImage = image; }
    const CAtlStringA& PendingLabels() const { return m_strPendingLabelsXML; }
    void SetPendingLabels(const CAtlStringA& text) { m_strPendingLabelsXML = text; }
    bool CentreDiscShown() const { return m_bCentreDiscShown; }
    int HitRotationHandle() const { return m_nHitRotationHandle; }
    int ActiveRotationHandle() const { return m_nActiveRotationHandle; }
    bool Scaling() const { return m_bScaling; }
    bool ScaleGesture() const { return m_bScaleGesture; }
    bool ZRotationGesture() const { return m_bZRotationGesture; }
    bool CompactHandles() const { return m_bCompactHandles; }
    PointF PendingMove() const { return PointF(m_fPendingMoveX, m_fPendingMoveY); }

    IGPURenderContext* renderContext = nullptr;

protected:
    IGPURenderContext* GetGPURenderContext() override { return renderContext; }
};

class Annotation3DFileBox : public TestBox {
public:
    Annotation3DFileBox(const CAtlString& fileToken, long kind)
        : TestBox(ANNOTATION_RASTERIMAGE)
        , m_token(fileToken)
        , m_kind(kind)
    {
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        const int id = int(property->m_ID);
        if ((id == 37 || id == 38) && !m_token.IsEmpty()) {
            static_cast<CStringProp*>(property)->m_Value = id == 37 ? m_token : L"/files/" + m_token;
            return S_OK;
        }
        if (id == 7) {
            static_cast<CLongProp*>(property)->m_Value = m_kind;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }

private:
    CAtlString m_token;
    long m_kind;
};

} // namespace mosaiq::test
