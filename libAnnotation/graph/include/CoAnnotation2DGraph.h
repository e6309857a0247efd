#pragma once

// The 2-D graph page object (type 31): a coordinate plane plotted by the
// host's graph engine, with a title and two axis labels (text children) and
// further text, shape and straight-line children that keep their place in
// graph units when the view zooms, scrolls or the graph is resized.

#include "CAnnProp.h"
#include "CAnnotationConnectionEndPoint.h"
#include "CAtlArray.h"
#include "CCompoundAnnotation.h"
#include "CFontInfo.h"
#include "GraphDataSets.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotation4Parent.h"
#include "IAnnotation4Rebuildable.h"
#include "IGraphEngine.h"

#include <boost/shared_ptr.hpp>
#include <vector>

class CGraphProperties;
class CStringProp;
class CoAnnotation2DGraphPrivate;
class GXImage;
class IGraphRenderer;
class IRebuildAdvise;

// The fonts of a new title (Arial 16, bold) and axis label (Arial 12, bold).
extern const CFontInfo fiTitle;
extern const CFontInfo fiLabels;

class CoAnnotation2DGraph : public CCompoundAnnotation,
                            public virtual IAnnotation4Parent,
                            public virtual IAnnotation4ActiveContent,
                            public virtual IAnnotation4Graph2D,
                            public CAnnotationConnectionEndPoint,
                            public IAnnotation4Rebuildable {
public:
    // Each child's outline in graph units, in child order (labels skipped).
    typedef std::vector<boost::shared_ptr<CAtlArray<PointF>>> SavedPositions;

    // The label regions' hit codes.
    static constexpr HITTEST REGION_TITLE = 0x20000000;
    static constexpr HITTEST REGION_XLABEL = 0x08000000;
    static constexpr HITTEST REGION_YLABEL = 0x10000000;
    static constexpr float CONNECTION_BOX_INFLATION = 12;

    static const CFontInfo& TitleFont();
    static const CFontInfo& LabelFont();

    explicit CoAnnotation2DGraph(ITempFileManager* workingSet);
    ~CoAnnotation2DGraph() override;

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CCompoundAnnotation::AddRef(); }
    ULONG Release() override { return CCompoundAnnotation::Release(); }

    // Page object. The saved form is an "image" element pointing to a
    // picture of the graph in the working set, with what rebuilds the live
    // graph as attributes; children and labels are saved by the page and
    // named here by their ids only.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    // E_INVALIDARG for no element; E_FAIL when "x", "y", "width" or
    // "height" is missing, empty or no finite number. The labels are
    // dropped first in every case.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // The graph and its children drawn into a picture at most
    // CAnnotationManipulator::MaxImageSide a side.
    boost::shared_ptr<GXImage> CreateImageForGraph();
    SizeF GetMinimumSize() const override { return SizeF(300, 300); }
    using CCompoundAnnotation::put_RawPosition;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    HRESULT put_Rotation(float angle, PointF* centre) override { return S_OK; }
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_2DGRAPH; }
    void GoingOutOfScope() override;
    bool CanBeDroppedIntoTable() const override { return false; }

    // Graph face.
    boost::shared_ptr<IGraphEngine> GetGraphObject() const override;
    CComPtr<IAnnotation4Base> SetLabel(CComPtr<IAnnotation4Base> label, const LabelType_t& kind) override;
    CComPtr<IAnnotation4Base> GetLabel(const LabelType_t& kind) override;
    CAtlString GetLabelGuid(const LabelType_t& kind) override;
    int GetLabelType(CComPtr<IAnnotation4Base> object) override;
    void RegisterAppRequest(IRedrawAdvise* sink) override;

    // Children.
    unsigned int GetCount() override;
    CComPtr<IAnnotation4Base> GetSubAnnotationByIndex(unsigned int index) override;
    // The position plus 3; -1 when not a child.
    int GetIndexForAnnotation(IAnnotation4Base* object) override;
    HRESULT RemoveAnnotation(IAnnotation4Base* object) override;
    // Takes text, shapes and straight lines that may be grouped; an index
    // of -1 or past the count appends.
    HRESULT InsertAnnotation(IAnnotation4Base* object, int index) override;
    void InsertAnnotations(IAnnotation4List* list) override;
    HRESULT InsertAnnotation2(IAnnotation4Base* object, int index) override;
    // The label pointers stay.
    void RemoveAll() override;
    HRESULT FindSubAnnWithSnapInfo(CComPtr<IAnnotation4Base>& found) override { return S_FALSE; }
    HRESULT RecalculateBoundingRect(bool moveAnimationOrigin) override { return S_OK; }
    bool HasAnnotation(ANNOTATION_ID id) override;
    // The title, x and y label first, whatever type is asked for.
    CComPtr<IAnnotation4Base> GetSubAnnotationByPoint(
        PointF point, float scale, unsigned long long mask, HITTEST* hit, ANNOTATION_TYPE type) override;
    // A straight line, else a shape of parent under the point.
    bool HitSubAnnotation(CComPtr<IAnnotation4Parent>& parent, PointF point, float scale,
        unsigned long long mask, HITTEST* hit);
    bool CanActAsParentForAnnotationType(ANNOTATION_TYPE type) override;
    bool EnclosesAnnotation(IAnnotation4Base* object) override;
    void GetSnapPointsForPoint(const PointF& point, CAtlArray<PointF>& points, bool flag) override;
    bool SupportsSnapTo() const override { return true; }
    void highlightSnapLine(bool on) override;
    void setHighlightSnapPoint(const PointF& point) override;

    // View.
    void Zoom(float steps) override;
    void Scroll(float dx, float dy) override;
    void ZoomOrScrollComplete() override;

    // End point.
    boost::shared_ptr<IMathDataSet> GetData(IAnnotation4Base* requester, bool flag) override;
    bool GetData(IAnnotation4Base* requester, const IMathDataSet::Range& xRange,
        const IMathDataSet::Range& yRange) override;
    void SetData(const boost::shared_ptr<IMathDataSet>& data, bool flag) override;
    void GetPosition(CFloatBox& box) override;
    float GetDrawerHeight() override;
    void GetChildGUIDList(CAtlArray<CAtlString>& ids) override;
    void RegisterRebuildAdvise(IRebuildAdvise* sink) override { m_rebuildSink = sink; }
    void ReflectShapeAlongAxis(ReflectAxis axis, const CComPtr<IAnnotation4Base>& shape) override;
    int NumberOfTableDataSets() override;
    void AssessOrphanDataSets() override;
    PointF convertPixelToGraphCoordinate(const PointF& point) override;
    void GetAllSubAnnotations(CAnnotationArray& children) override;

    // Data from connected objects. A data set in the engine belongs to the
    // object whose id is its connection GUID (see GraphDataSets.h).
    // Adopts an untied data set (or, for a table source, the merge data
    // set); nothing at all for a connector between two graphs.
    void Connect(IAnnotationConnection* connection) override;
    // The source's table data set becomes or joins the merge data set.
    void Disconnect(IAnnotationConnection* connection) override;
    // Each data set, labelled, to the connected object it belongs to.
    void SendData(bool flag) override;
    void SetDataGuid(const CAtlString& oldGuid, const CAtlString& newGuid) override;
    int NumberOfDataSets(const MathDataSetList& list, IMathDataSet::Type type);
    // Data sets of the type tied to no object at an enabled connection's
    // other end; true when any was appended.
    bool GetOrphanedDataSets(const MathDataSetList& list, MathDataSetList& orphans, IMathDataSet::Type type);
    bool HasOrphanDataSet(const MathDataSetList& list);
    // The last enabled connection to a table data source and its data set.
    CComPtr<IAnnotation4Base> getFirstTableDataConnectionAndDataSet(boost::shared_ptr<IMathDataSet>& dataSet);
    // The axis labels and source's id into dataSet (made when empty); with
    // rebuild a sorted copy of its points goes to the engine instead.
    void UpdateDataSet(boost::shared_ptr<IMathDataSet>& dataSet, IAnnotation4Base* source, bool rebuild);

    // Properties.
    void TitleChanged(CStringProp* property);
    // The y label for code 135, else the x label.
    void LabelChanged(const PROPERTYID& id, CStringProp* property);
    // Whether an axis value of the record differs from the engine's by
    // 0.0001 or more.
    bool DidAxesPropertyChange(CGraphProperties*& properties);

    // Labels.
    void ShowLabels(bool show);
    void InitializeLocation(const CComPtr<IAnnotation4Base>& object, const LabelType_t& kind);
    void SetTextAnnotationFont(const CComPtr<IAnnotation4Base>& oldLabel,
        const CComPtr<IAnnotation4Base>& newLabel, const CAtlString& face, float size);
    void GetTextField(const LabelType_t& kind, CAtlString& text);
    // The x label's text for code 134, the y label's for 135, else the
    // title's.
    void GetTextProperty(CStringProp* property);
    // Asks the rebuild sink (nothing without one) for a label showing text,
    // or for none when text is empty.
    void SetTextField(const LabelType_t& kind, const CAtlString& text);
    void updateGraphLabels();
    void RequestRedraw();
    // The label regions by hit code; empty for other codes.
    RectF GetRegionRect(HITTEST region);

    // View transforms.
    void ConvertPixelPointsToRealPoints(const CAtlArray<tagPenPointF>& pixels, CAtlArray<PointF>& graph);
    void ConvertRealPointsToPixelPoints(const CAtlArray<PointF>& graph, CAtlArray<PointF>& pixels);
    void SaveOrigAnnotationPositions(SavedPositions& saved);
    void RestoreAnnotationPositions(const SavedPositions& saved, float steps);
    IGraphEngine::Rect GetZoomBounds(const IGraphEngine::Rect& range);
    void ZoomToEnsureAllAnnotationsAreVisible(const CComPtr<IAnnotation4Base>& shape);
    // True while no child other than the labels exists.
    bool UpdateAllowPan();
    bool AnnotationIsContainedInsideOfGraph(const CAtlArray<PointF>& pixels);

    // Drawing: the drawer (screen only) under the plot the renderer draws,
    // and the drawer's toggle.
    using CCompoundAnnotation::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) override;
    HRESULT DrawAnnotationRegionStuff(
        const Context& context, float scale, unsigned long long mask, bool flag, bool thin) override;
    // The region's outline, 1 wide when thin, else 4.
    void DrawARegion(const Context& context, float scale, HITTEST region, bool flag, bool thin);
    // Without the rotation handle: a graph never turns.
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active) override;
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active, Color color) override;
    HRESULT DrawAnnotationConnectionStuff(const Context& context, float scale, unsigned long long mask,
        bool target, bool handle, bool flag) override;
    // United with the children's.
    tagRECT get_RedrawRect(bool extendAbove, float scale) override;
    // The selection rectangle takes the drawer in.
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;
    void AdjustSelectionRectToBoundingRect(RectF& rect, float scale) override;
    void AdjustResizeRectToConnectionRect(RectF& rect, float scale) override;

    // Hit tests: 0x200 marks the drawer, its toggle and the plot's
    // children as interactive content.
    HITTEST HitTestInteractiveContent(PointF point, float scale, unsigned long long mask);
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestRegion(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestAnnotationAgainstPoint(
        PointF point, float scale, unsigned long long mask, CAtlString& target) override;

    // Input. SetCursor answers true when there is no resource provider.
    bool SetCursor(tagPOINT point, float scale) override;
    using IAnnotation4ActiveContent::OnLButtonDown;
    HRESULT OnLButtonDown(unsigned int flags, PointF point, float scale) override;
    HRESULT OnLButtonUp(unsigned int flags, PointF point, float scale) override;
    HRESULT OnMouseMove(unsigned int flags, PointF point, float scale) override;

    // Tests and the drawer.
    const boost::shared_ptr<CoAnnotation2DGraphPrivate>& Private() const { return m_private; }

private:
    HRESULT PutGraphProperties(const CGraphProperties& properties);
    void FillGraphProperties(CGraphProperties& properties);
    // The picture into the working set; the old one goes only once the new
    // one is in. False (old token kept) when no picture could be made.
    bool SavePicture();
    // Hands a data set to the engine, keeping the view while updates are
    // expected.
    void GiveEngine(const boost::shared_ptr<IMathDataSet>& dataSet);
    CComPtr<IAnnotation4Base>* LabelSlot(int kind);
    bool IsLabel(IAnnotation4Base* object) const;
    // Takes object out of the child list without the label rules.
    bool DetachChild(IAnnotation4Base* object);
    // Clears the way back from every child before the graph lets them go.
    void ReleaseChildren();
    void UpdatePanButton();
    IGraphEngine::Rect PixelBounds() const;
    bool ExpandOn();
    CComPtr<IAnnotation4Base> SelfBase();

    boost::shared_ptr<CoAnnotation2DGraphPrivate> m_private;
    boost::shared_ptr<IGraphRenderer> m_renderer;
    IRebuildAdvise* m_rebuildSink = nullptr;
    CComPtr<IAnnotation4Base> m_title;
    CComPtr<IAnnotation4Base> m_xLabel;
    CComPtr<IAnnotation4Base> m_yLabel;
    CAtlString m_titleGuid;
    CAtlString m_xLabelGuid;
    CAtlString m_yLabelGuid;
    CAtlArray<CAtlString> m_childIds;
};
