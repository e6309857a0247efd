#pragma once

// Calligraphic ink (type 40): pen ink written with a nib slanted at 60
// degrees, wide where the pen moves along the nib and thin across it. A
// finished stroke is thinned and smoothed; it is drawn as filled outline
// paths of Catmull-Rom pieces with round ends and round joins at sharp
// turns, built once and kept until the object's size or the view scale
// changes. Saved as a "polyline" of class "calligraphicink".

#include "CAnnotationInkbased.h"
#include "IAnnotation4Calligraphic.h"

#include <memory>
#include <vector>

class GXGraphicsPath;

class CoAnnotationCalligraphic : public CAnnotationInkbased, public IAnnotation4Calligraphic {
public:
    // One piece of the outline while paths are built.
    struct InkSegment {
        PointF start;
        PointF end;
        float width = 0;
        // Continues into the next segment.
        bool connected = false;
        float dx = 0;
        float dy = 0;
        float length = 0;
    };

    // A segment is cut into pieces of about this length...
    static constexpr float PieceLength = 6.0f;
    // ...but into no more than this many: a page can hold points far apart.
    static constexpr int MaxPiecesPerSegment = 1024;
    // A whole stroke's pieces beyond one per segment: past this the pieces
    // get longer, so that drawing costs memory and time linear in the
    // points however far apart they are. The points stay as they are.
    static constexpr int MaxPiecesPerStroke = 16384;

    explicit CoAnnotationCalligraphic(ITempFileManager* workingSet);
    ~CoAnnotationCalligraphic() override;

    // A new calligraphic ink holding one reference for the caller.
    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    // Also UUID_IAnnotation4Calligraphic.
    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Start and end cap and dash (19 to 21) are E_NOTIMPL. Any put makes the
    // paths be built again.
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    // The erasers of the ink base; the area of the stroke before and after
    // is added to the calligraphic redraw area.
    HRESULT EraseCircle(tagPOINT centre, int radius, CRect* changed) override;
    HRESULT EraseRegion(GXRegion& region, CRect* changed) override;
    HRESULT ErasePolygon(const PointF* corners, CRect* changed) override;
    using CAnnotationInkbased::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF rect, bool simple, float scale) override;
    HRESULT OnCreateMouseMove(
        const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* invalid) override;
    // Adds the last point, then thins and smooths the stroke.
    HRESULT OnCreateButtonUp(const Context& context, float x, float y, float scale) override;
    HRESULT RestoreFromErasing(bool* restored, CAnnotationArray& pieces) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_CALLIGRAPHIC; }
    // The bounds of the built paths, moved with the object, plus the
    // selection margin.
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;

    // The newest segment at its nib width.
    void IntermediateDraw(const Context& context, float scale) override;
    // A calligraphic ink with this one's colour, opacity, width and drawn
    // width.
    CComPtr<IAnnotation4Base> CreateMatchingSegment(
        CAtlArray<PointF>& points, bool first, bool last) override;

    void ResetCalligRedrawRect() override;
    RectF QueryCalligRedrawRect() override;

    // The nib width of a segment from..to for a requested width w; with
    // limit it changes by at most 0.15 of the segment's length from the
    // previous one.
    void AdjustPenSize(float& width, const PointF& from, const PointF& to, bool limit);
    // The adjusted pen width, at least 0.5.
    float GetAdjustedCalligraphicPenWidth() const;
    // C(n, k) in 32-bit integers.
    static int CalcCoefficient(int n, int k);
    void CalcPascals();
    // Bernstein smoothing in overlapping windows of 4 (width 1) or 5 points.
    void SmoothPoints(CAtlArray<tagPenPointF>& points);
    // The Catmull-Rom curve from four[1] to four[2] as pieces.
    void GenerateSegment(const PointF* four, std::vector<InkSegment>& segments, float startWidth,
        float endWidth, bool connected, int maxPieces = MaxPiecesPerSegment);
    // The pieces the segment from..to is cut into, before a stroke's budget.
    static int PiecesWanted(PointF from, PointF to);
    // Builds the outline paths unless they match the size and scale.
    void GenerateOptimizedPath(float scale);
    void RenderFancy(const Context& context, float scale);
    void RenderThumbnail(const Context& context);
    // The points' box on the page grown by half the widest nib; empty
    // without points.
    using CAnnotationInkbased::get_RedrawRectF;
    RectF get_RedrawRectF();
    // Joins a and b, where not empty, into acc.
    static void CombineRedrawRects(RectF a, RectF b, RectF* acc);

    const std::vector<std::unique_ptr<GXGraphicsPath>>& GetPaths() const { return m_Paths; }
    RectF GetPathBounds() const { return m_rcPathBounds; }
    bool IsPathValid() const { return m_bPathValid; }
    // How often the paths were built, for those who check the cache.
    int GetPathBuildCount() const { return m_nPathBuilds; }
    // The pieces the paths were last built from.
    size_t GetPieceCount() const { return m_nPieces; }
    float GetLastNibWidth() const { return m_fLastNibWidth; }

private:
    float m_fLastNibWidth = 1.0f;
    float m_fLastWidthIn = 1.0f;
    std::vector<std::vector<int>> m_Binomials;
    RectF m_rcCalligRedraw { 0, 0, 0, 0 };
    bool m_bPathValid = false;
    RectF m_rcPathSource { 0, 0, 0, 0 };
    RectF m_rcPathBounds { 0, 0, 0, 0 };
    float m_fPathScale = 1.0f;
    std::vector<std::unique_ptr<GXGraphicsPath>> m_Paths;
    int m_nPathBuilds = 0;
    size_t m_nPieces = 0;
};
