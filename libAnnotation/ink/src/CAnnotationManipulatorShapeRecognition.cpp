// Shape recognition of pen strokes: the recogniser's verdict becomes a clean
// object, written as a small element that the object reads itself.

#include "CAnnotationManipulator.h"

#include "AnnotationFactory.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CInkNumberText.h"
#include "CLongProp.h"
#include "CShapeRecognizer.h"
#include "CWhittlePointFilter.h"
#include "IAnnotation4Base.h"
#include "PenPointF.h"
#include "TiXmlHelper.h"

#include <cmath>
#include <tinyxml.h>

namespace {

// "x,y" pairs separated by one space.
void ShapeRecognitionAppendPoint(CAtlStringA& text, float x, float y)
{
    // The text so far decides on the separator: the first pair gets no leading space, so two calls
    // give "1.00,2.00 3.00,4.00".
    CInkNumberText::AppendFormat(text, text.IsEmpty() ? "%.2f,%.2f" : " %.2f,%.2f", double(x), double(y));
}

CAtlStringA ShapeRecognitionPolygon(const CAtlStringA& points)
{
    CAtlStringA xml;
    xml.Format(
        "<polygon fill=\"none\" points=\"%s\" stroke=\"#000000\" stroke-width=\"3\"/>", points.GetString());
    return xml;
}

// One half of the ellipse (ex, ey, ew, eh) whose bounding box is the raw
// rectangle.
CAtlStringA ShapeRecognitionArc(
    const RectF& raw, float ex, float ey, float ew, float eh, float start, float sweep)
{
    CAtlStringA xml;
    CInkNumberText::Format(xml,
        "<arc fill=\"none\" ellipsRectX=\"%.2f\" ellipsRectY=\"%.2f\" ellipsRectWidth=\"%.2f\" "
        "ellipsRectHeight=\"%.2f\" pointx=\"%.2f\" pointy=\"%.2f\" width=\"%.2f\" height=\"%.2f\" "
        "start-angle=\"%.2f\" sweep-angle=\"%.2f\" shapename=\"4\" stroke-linecap=\"round\" "
        "stroke-linejoin=\"round\" stroke=\"#000000\" stroke-width=\"3\" "
        "transform=\"rotate(0.00,106.50,39.00)\"/>",
        double(ex), double(ey), double(ew), double(eh), double(raw.X), double(raw.Y), double(raw.Width),
        double(raw.Height), double(start), double(sweep));
    return xml;
}

// Below the guard every step halves the width, so the depth is bounded too.
// Far from 0 the floats are coarse: a midpoint that rounds onto an end would
// split the same pair for ever.
PointF ShapeRecognitionFindMiddle(CAtlArray<PointF>& points, PointF a, PointF b)
{
    const PointF m((a.X + b.X) / 2, (a.Y + b.Y) / 2);
    // Only the horizontal distance counts, so a vertical pair returns its midpoint at once and
    // adds nothing.
    if (std::fabs(a.X - b.X) < 75 || m.X == a.X || m.X == b.X)
        return m;
    // Each call returns its own midpoint, and its caller adds it after the points from deeper
    // down. From X 0 to 200 the array receives 25, 75, 50, 125, 175, 150, and 100 is returned. The
    // points are therefore not in left-to-right order.
    points.Add(ShapeRecognitionFindMiddle(points, a, m));
    points.Add(ShapeRecognitionFindMiddle(points, m, b));
    return m;
}

} // namespace

// The middle of the whole pair is returned and not added to the array, so a caller that wants it
// there must add it. Refused input still gets a computed middle, but no points are added.
PointF CAnnotationManipulator::findMiddle(CAtlArray<PointF>& points, PointF a, PointF b)
{
    // The limit is tested as a negated "not above", so a width that is not a number is refused as
    // well.
    const float width = std::fabs(a.X - b.X);
    // A point that is not finite never comes within 75 of the other; a vast
    // width would fill memory.
    if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y)
        || !(width <= MaxFindMiddleWidth))
        return PointF((a.X + b.X) / 2, (a.Y + b.Y) / 2);
    return ShapeRecognitionFindMiddle(points, a, b);
}

// The verdict selects a small XML element, the factory makes an object of the matching type, and
// that object loads the element itself. Colour, width and dash style then come from the stroke. An
// empty pointer means that no clean shape could be made.
CComPtr<IAnnotation4Base> CAnnotationManipulator::DoRecognizeShape(IAnnotation4Base* stroke,
    CAtlArray<tagPenPointF>& points, boost::shared_ptr<ITempFileManager>& workingSet)
{
    // A line is drawn from the first to the last point: none, nothing.
    if (!stroke || points.IsEmpty())
        return CComPtr<IAnnotation4Base>();
    CShapeRecognizer recognizer(points);
    // Only the polygon case uses this rectangle, as the page size for the point filter.
    const tagRECT redraw = stroke->get_RedrawRect(false, 1.0f);
    const int code = recognizer.Recognize();
    const ANNOTATION_TYPE strokeType = stroke->GetAnnotationType();
    // Collections get no replacement, whatever the verdict was.
    if (strokeType == ANNOTATION_COLLECTION)
        return CComPtr<IAnnotation4Base>();

    const RectF raw = recognizer.GetRawSize();
    const float x = raw.X;
    const float y = raw.Y;
    const float w = raw.Width;
    const float h = raw.Height;
    const float r = x + w;
    const float b = y + h;
    const tagPenPointF& first = points[0];
    const tagPenPointF& last = points[points.GetCount() - 1];

    // Only the line case changes this type; the other verdicts all become shapes.
    ANNOTATION_TYPE type = ANNOTATION_SHAPE;
    CAtlStringA xml;
    switch (code) {
    case CShapeRecognizer::SHAPE_CIRCLE:
        // The ellipse fills the raw rectangle: x 10, y 20, width 100 and height 60 give the centre
        // (60,50) and the radii 50 and 30.
        CInkNumberText::Format(xml,
            "<ellipse cx=\"%.2f\" cy=\"%.2f\" rx=\"%.2f\" ry=\"%.2f\" fill=\"none\" stroke=\"#000000\" "
            "stroke-width=\"3\"/>",
            double(x + w / 2), double(y + h / 2), double(w / 2), double(h / 2));
        break;
    case CShapeRecognizer::SHAPE_SQUARE: {
        CAtlStringA list;
        // Goes round the rectangle from its (x, b) corner and repeats that corner at the end to
        // close the outline.
        ShapeRecognitionAppendPoint(list, x, b);
        ShapeRecognitionAppendPoint(list, r, b);
        ShapeRecognitionAppendPoint(list, r, y);
        ShapeRecognitionAppendPoint(list, x, y);
        ShapeRecognitionAppendPoint(list, x, b);
        xml = ShapeRecognitionPolygon(list);
        break;
    }
    case CShapeRecognizer::SHAPE_LINE:
        // A highlighter stroke stays a highlighter and is written as a polyline of two points;
        // other strokes become a straight line. Both run from the first to the last point and
        // ignore those between.
        if (strokeType == ANNOTATION_HILIGHTER) {
            type = ANNOTATION_HILIGHTER;
            CAtlStringA list;
            ShapeRecognitionAppendPoint(list, first.x, first.y);
            ShapeRecognitionAppendPoint(list, last.x, last.y);
            xml.Format("<polyline fill=\"none\" points=\"%s\" stroke-linecap=\"round\" stroke=\"#000000\" "
                       "stroke-width=\"3\"/>",
                list.GetString());
        } else {
            type = ANNOTATION_STRAIGHTLINE;
            CInkNumberText::Format(xml,
                "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke-linecap=\"round\" "
                "stroke=\"#000000\" stroke-width=\"3\"/>",
                double(first.x), double(first.y), double(last.x), double(last.y));
        }
        break;
    case CShapeRecognizer::SHAPE_POLYGON: {
        CWhittlePointFilter filter;
        CAtlArray<PointF> vertices;
        const SizeF page(float(redraw.right - redraw.left), float(redraw.bottom - redraw.top));
        // The filter reduces the stroke to its vertices. Without any vertex there is nothing to
        // draw, so no shape is made.
        if (FAILED(filter.FilterPenPoints(points, vertices, page, -0.4f, 0.5f)) || vertices.IsEmpty())
            return CComPtr<IAnnotation4Base>();
        CAtlStringA list;
        for (size_t i = 0; i < vertices.GetCount(); ++i)
            ShapeRecognitionAppendPoint(list, vertices[i].X, vertices[i].Y);
        xml = ShapeRecognitionPolygon(list);
        break;
    }
    case CShapeRecognizer::SHAPE_TRIANGLE: {
        // The loop below reads exactly three corners, so any other count is refused first.
        if (recognizer.m_Corners.GetCount() != 3)
            return CComPtr<IAnnotation4Base>();
        CAtlStringA list;
        for (size_t i = 0; i < 3; ++i) {
            const PointF& c = recognizer.m_Corners[i];
            // Corners are fractions of the raw rectangle: (0.5, 0) in a rectangle at (10,20) of
            // 100 by 60 lands on (60,20).
            ShapeRecognitionAppendPoint(list, x + w * c.X, y + h * c.Y);
        }
        xml = ShapeRecognitionPolygon(list);
        break;
    }
    case CShapeRecognizer::SHAPE_ARC_CONVEX:
        // The stroke covers only half of its ellipse, so the ellipse is made twice as high. A raw
        // rectangle at (10,20) of 100 by 30 gives an ellipse of 100 by 60 at the same corner, with
        // the raw rectangle as its upper half.
        xml = ShapeRecognitionArc(raw, x, y, w, 2 * h, 180, 180);
        break;
    case CShapeRecognizer::SHAPE_ARC_CONCAVE:
        // Here the raw rectangle is the lower half, so the ellipse starts one raw height further
        // up: at y -10 in the same example.
        xml = ShapeRecognitionArc(raw, x, y - h, w, 2 * h, 0, 180);
        break;
    case CShapeRecognizer::SHAPE_ARC_RIGHT:
        // The raw rectangle is the right half, so the ellipse starts one raw width further left.
        xml = ShapeRecognitionArc(raw, x - w, y, 2 * w, h, 270, 180);
        break;
    case CShapeRecognizer::SHAPE_ARC_LEFT:
        // The raw rectangle is the left half, so the ellipse keeps its corner and only doubles its
        // width.
        xml = ShapeRecognitionArc(raw, x, y, 2 * w, h, 90, 180);
        break;
    default:
        return CComPtr<IAnnotation4Base>();
    }

    CComPtr<IAnnotation4Base> shape = CreateAnnotationObject(type, workingSet.get());
    if (!shape)
        return CComPtr<IAnnotation4Base>();
    const boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    // The order matters: the first element is looked up only once parsing has succeeded. On
    // failure the smart pointer releases the new shape.
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, xml.GetString()))
        || !document->FirstChildElement() || FAILED(shape->LoadFromXML(document->FirstChildElement())))
        return CComPtr<IAnnotation4Base>();

    // The elements above carry a fixed black stroke of width 3. The stroke's own values are put
    // after LoadFromXML, because loading later would overwrite them again.
    CColorProp colour(PROPERTYID(1), 0xFFFFFFFEu);
    CLongProp width(PROPERTYID(3), 0);
    CDashStyleProp dash(PROPERTYID(21), eGXDashStyle(5));
    stroke->GetProperty(&colour);
    shape->PutProperty(colour);
    stroke->GetProperty(&width);
    shape->PutProperty(width);
    stroke->GetProperty(&dash);
    shape->PutProperty(dash);

    // The position is read back from the loaded shape so that the rotation point is its own
    // centre: edges 10 and 110, 20 and 80 give (60,50).
    float left = 0, top = 0, right = 0, bottom = 0;
    shape->get_RawPosition(&left, &top, &right, &bottom);
    shape->PutAnnotationRotationPoint(PointF((left + right) / 2, (top + bottom) / 2));
    return shape;
}
