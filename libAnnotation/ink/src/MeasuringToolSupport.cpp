/*
 * Reads and writes the rectangle attributes of a tool's element, tells whether a clip misses a
 * tool, builds arc shapes from XML text and fills the arrows on a handle. ReadGeometry runs
 * ReadFloatAttributes and then GeometryEdges, so edges count only once both accept the values.
 * HalfTurnArc prints an element and ArcFromText loads it; TakeDrawingToolLine can then style the
 * arc. No state is kept between calls.
 */
#include "MeasuringToolSupport.h"

#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CInkNumberText.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "CoAnnotationShape.h"
#include "GXGraphicsContext.h"
#include "IORVANXMLWriter.h"
#include "MeasuringToolShapes.h"
#include "TiXmlHelper.h"

#include <tinyxml.h>

#include <cmath>

namespace MeasuringToolSupport {

HRESULT ReadFloatAttributes(TiXmlElement* element, const char* const* names,
    const CAtlString* const* descriptions, float* values, int count, bool sized)
{
    for (int i = 0; i < count; ++i) {
        const HRESULT result
            = CXMLElementReader::GetFloatAttributeFromNode(element, names[i], &values[i], *descriptions[i]);
        if (FAILED(result))
            return result;
        // The checked coordinate goes back into the same slot. With sized, indexes 2 and 3 are
        // taken as width and height, so names must keep that order.
        if (!std::isfinite(values[i]) || !CXMLAnnotationHelper::ClampCoordinate(values[i], values[i])
            || (sized && (i == 2 || i == 3) && !(values[i] >= 0.01f)))
            return E_INVALIDARG;
    }
    return S_OK;
}

bool GeometryEdges(const float* values, float& right, float& bottom)
{
    right = values[0] + values[2];
    bottom = values[1] + values[3];
    // Float addition can swallow a small size: at 16777216 neighbouring values are 2 apart, so a
    // width of 0.5 leaves right equal to the left edge and gives false.
    return right - values[0] > 0 && bottom - values[1] > 0;
}

HRESULT ReadGeometry(TiXmlElement* element, const CAtlString* const* descriptions, float* edges)
{
    static const char* const names[4] = { "pointx", "pointy", "width", "height" };
    float values[4] = { 0, 0, 0, 0 };
    const HRESULT result = ReadFloatAttributes(element, names, descriptions, values, 4, true);
    if (FAILED(result))
        return result;
    edges[0] = values[0];
    edges[1] = values[1];
    // GeometryEdges fills right and bottom even when it refuses them, so edges mean something only
    // after S_OK.
    return GeometryEdges(values, edges[2], edges[3]) ? S_OK : E_INVALIDARG;
}

void WriteGeometry(IORVANXMLWriter* writer, const RectF& bounds)
{
    writer->WriteFloatAttribute("pointx", bounds.X);
    writer->WriteFloatAttribute("pointy", bounds.Y);
    writer->WriteFloatAttribute("width", bounds.Width);
    writer->WriteFloatAttribute("height", bounds.Height);
}

bool OutsideClip(IAnnotation4Base* tool, const RectF& clip, bool force)
{
    using InkStrokeSupport::WholeInt32;
    if (force)
        return false;
    // The far sides are summed before rounding: X 0.4 and Width 0.4 give 1, while rounding each
    // first would give 0.
    const tagRECT area = { WholeInt32(std::round(clip.X)), WholeInt32(std::round(clip.Y)),
        WholeInt32(std::round(double(clip.X) + clip.Width)),
        WholeInt32(std::round(double(clip.Y) + clip.Height)) };
    return tool->HitTestAnnotationAgainstRedrawRect(area) == HITTEST_NONE;
}

CComPtr<IAnnotation4Base> ArcFromText(const CAtlStringA& xml, ITempFileManager* workingSet)
{
    const boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    CComPtr<IAnnotation4Base> arc = CoAnnotationShape::CreateInstance(workingSet);
    // The order matters: the root element is fetched only after the text has parsed, and either
    // failure gives a null pointer.
    if (!arc || FAILED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, xml.GetString()))
        || FAILED(arc->LoadFromXML(document->RootElement())))
        return CComPtr<IAnnotation4Base>();
    return arc;
}

CComPtr<IAnnotation4Base> HalfTurnArc(
    double x, double y, double width, double height, ITempFileManager* workingSet)
{
    // Numbers in the C locale: the text is read back at once.
    CAtlStringA xml;
    // Two decimals survive the trip through text, so a width of 10.456 arrives as 10.46.
    CInkNumberText::Format(xml,
        "<arc fill=\"none\" ellipsRectX=\"%.2f\" ellipsRectY=\"%.2f\" ellipsRectWidth=\"%.2f\" "
        "ellipsRectHeight=\"%.2f\" start-angle=\"%.2f\" sweep-angle=\"%.2f\" shapename=\"4\" "
        "stroke-linecap=\"round\" stroke-linejoin=\"round\" stroke=\"#000000\" stroke-width=\"3\" "
        "transform=\"rotate(0.00,106.50,39.00)\"/>",
        x, y, width, height, 180.0, 180.0);
    return ArcFromText(xml, workingSet);
}

void TakeDrawingToolLine(IAnnotation4Base* arc, IAnnotation4Base* drawingTool, bool semiCircle)
{
    // A value is copied only when the drawing tool answers; otherwise the arc keeps its own. Width
    // and dash follow the same rule.
    CColorProp colour(PROPERTYID(1), 0xFFFFFFFEu);
    if (SUCCEEDED(drawingTool->GetProperty(&colour)))
        arc->PutProperty(colour);
    CLongProp width(PROPERTYID(3), 3);
    if (SUCCEEDED(drawingTool->GetProperty(&width)))
        arc->PutProperty(width);
    CDashStyleProp dash(PROPERTYID(21), GXDashStyleSolid);
    if (SUCCEEDED(drawingTool->GetProperty(&dash)))
        arc->PutProperty(dash);
    arc->GenerateGUID();
    if (semiCircle)
        arc->PutProperty(CLongProp(PROPERTYID(116), 1));
}

void FillTurnArrows(
    const IAnnotation4Base::Context& context, const GXBrush* brush, float tilt, float offset, float turn)
{
    context->RotateTransform(tilt);
    context->TranslateTransform(offset, 0);
    context->FillPolygon(brush, g_ptsArrow, 7, GXFillModeWinding);
    // Stepping back first makes the turn pivot on the handle's origin instead of the first arrow.
    // The context's transform stays changed on return.
    context->TranslateTransform(-offset, 0);
    context->RotateTransform(turn);
    context->TranslateTransform(offset, 0);
    context->FillPolygon(brush, g_ptsArrow, 7, GXFillModeWinding);
}

void FillStretchArrows(const IAnnotation4Base::Context& context, const GXBrush* brush)
{
    context->TranslateTransform(10, 0);
    context->FillPolygon(brush, g_ptsArrow, 7, GXFillModeWinding);
    context->TranslateTransform(-10, 0);
    // After the half turn the same offset points the other way, so the tips lie at 28 and -28.
    context->RotateTransform(180);
    context->TranslateTransform(10, 0);
    context->FillPolygon(brush, g_ptsArrow, 7, GXFillModeWinding);
}

} // namespace MeasuringToolSupport
