#pragma once

// The connector page object (type 35): it joins a source and a sink that
// are connection end points, draws two translucent wedges meeting halfway
// between their facing sides with a disconnect button where they meet, and
// carries data sets from one end to the other while it is enabled.
//
// It has no place of its own: its rectangle follows the boxes its ends
// report, and moving, resizing or turning it changes nothing. The ends and
// the connector hold references to each other until Disconnect.

#include "CAnnotationBase.h"
#include "CFloatBox.h"
#include "IAnnotationConnection.h"

class IAnnotationConnectionEndPoint;

class CoAnnotationConnection : public CAnnotationBase, public IAnnotationConnection {
public:
    // Sizes in page units.
    static constexpr float CONNECTION_HANDLE_WIDTH = 28;
    static constexpr float CONNECTION_HANDLE_LINE_WIDTH = 4;
    static constexpr float CONNECTION_BOX_FUDGE = -1;
    static constexpr float CONNECTION_LINE_WIDTH = 16;
    static constexpr float CONNECTION_BOX_INFLATION = 12;
    static constexpr float CONNECTION_BOX_BOUNDING_INFLATION = 57;
    // The wedges and the pointer square, ARGB.
    static constexpr uint32_t ConnectionColour = 0x4D0080FF;
    // The hit code of the disconnect button.
    static constexpr HITTEST HITTEST_DISCONNECT = 0x20000;

    explicit CoAnnotationConnection(ITempFileManager* workingSet);
    // Disconnects first.
    ~CoAnnotationConnection() override;

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Page object.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    // Writes nothing for the older formats and the web export.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    HITTEST HitTestAnnotationAgainstPoint(
        PointF point, float scale, unsigned long long mask, CAtlString& target) override;
    HITTEST HitTestAnnotationAgainstBoundingRect(const tagRECT& rect) override { return HITTEST_NONE; }
    using CAnnotationBase::DrawAnnotation;
    // Draws only while the pointer draws it out of its source.
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) override;
    HRESULT OnCreateButtonDown(
        const Context& context, float x, float y, unsigned int flags, float scale) override;
    HRESULT OnCreateMouseMove(
        const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* redraw) override;
    HRESULT OnCreateButtonUp(const Context& context, float x, float y, float scale) override;
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active) override
    {
        return S_OK;
    }
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active, Color color) override
    {
        return S_OK;
    }
    // The wedges and the disconnect button.
    HRESULT DrawAnnotationConnectionStuff(const Context& context, float scale, unsigned long long mask,
        bool target, bool handle, bool flag) override;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override
    {
        return S_OK;
    }
    HRESULT put_RawPosition(RectF rect) override { return S_OK; }
    HRESULT OffsetBoundingRect(float dx, float dy) override { return S_OK; }
    HRESULT put_Rotation(float angle, PointF* point) override { return S_OK; }
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_CONNECTION; }
    // Grows rect by half a tick on every side.
    void AdjustResizeRectToConnectionRect(RectF& rect, float scale) override;

    // Connection.
    HRESULT Connect(IAnnotation4Base* source, IAnnotation4Base* sink) override;
    HRESULT Connect(IAnnotation4Base* source, const CAtlString& sourceGuid, IAnnotation4Base* sink,
        const CAtlString& sinkGuid) override;
    void Enable() override;
    bool IsEnabled() override { return m_bEnabled; }
    void Disable(bool notifyEndPoints) override;
    // Drops both ends and the stored GUIDs; enabled stays as it was.
    void Disconnect() override;
    CComPtr<IAnnotation4Base> GetEndPoint(IAnnotation4Base* object) override;
    CComPtr<IAnnotation4Base> GetEndPoint(IAnnotationConnectionEndPoint* endPoint) override;
    void GetEndPoints(CAnnotationArray& endPoints, bool includeDisabled) override;
    void GetGuids(CAtlString& sourceGuid, CAtlString& sinkGuid) override;
    CAtlString GetConnectionGuid() override { return GetId(); }
    // From the source's end point: the source box; from the sink's or
    // null: the sink box. Then the attachment points and the rectangle.
    void UpdatePosition(IAnnotationConnectionEndPoint* endPoint, const CFloatBox& box) override;
    boost::shared_ptr<IMathDataSet> GetData(IAnnotation4Base* requester, bool flag) override;
    bool GetData(IAnnotation4Base* requester, const IMathDataSet::Range& xRange,
        const IMathDataSet::Range& yRange) override;
    void SetData(IAnnotationConnectionEndPoint* from, const boost::shared_ptr<IMathDataSet>& data) override;

    // The object's connector face, borrowed (no reference held); null when
    // it has none.
    static IAnnotationConnection* MakeConnection(IAnnotation4Base* object);

    // Where the connector attaches, for drawing and hit testing.
    PointF GetLineStart() const { return m_ptLineStart; }
    PointF GetLineEnd() const { return m_ptLineEnd; }
    PointF GetLineMidpoint() const { return m_ptLineMid; }
    void GetSourceTick(PointF& first, PointF& second) const;
    void GetSinkTick(PointF& first, PointF& second) const;
    // 24 by 24 about the line's midpoint.
    RectF GetDisconnectRect() const;
    bool IsCreating() const { return m_bCreating; }

private:
    // The ends' faces, borrowed; null for an absent end.
    IAnnotationConnectionEndPoint* SourceEnd() const;
    IAnnotationConnectionEndPoint* SinkEnd() const;
    // Without holding itself: the destructor's form.
    void DropEnds();
    void CalculateAttachmentPoints();
    // The box of the pointer at (x, y) while creating.
    CFloatBox PointerBox(float x, float y);

    CComPtr<IAnnotation4Base> m_pSource;
    CComPtr<IAnnotation4Base> m_pSink;
    bool m_bEnabled = false;
    CAtlString m_strSourceGuid;
    CAtlString m_strSinkGuid;
    CFloatBox m_SourceBox;
    CFloatBox m_SinkBox;
    PointF m_SourceTick[2];
    PointF m_SinkTick[2];
    PointF m_ptLineMid;
    PointF m_ptLineStart;
    PointF m_ptLineEnd;
    bool m_bCreating = false;
    PointF m_ptLastPointer;
};
