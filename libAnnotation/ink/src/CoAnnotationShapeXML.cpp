/*
 * Turns a shape into an XML element and back. Loading reads the common attributes, then fill and
 * display flags, and last the geometry, where the element's name picks the branch and the shape
 * name tells a pie path from a polygon path. Saving picks the element from the shape's kind, so
 * what was loaded as a rect or polygon element is written as a path. Polygons travel as path text,
 * while arcs and pies are rebuilt from an ellipse rectangle and two angles.
 */
#include "CoAnnotationShape.h"

#include "CInkNumberText.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "GXBrushHelper.h"
#include "IORVANXMLWriter.h"
#include "InkStrokeSupport.h"
#include "PathNameFunctions.h"

#include <tinyxml.h>

#include <cctype>
#include <cmath>
#include <cstring>

// These texts are handed to the attribute readers along with the attribute's name. Nothing here
// parses by them.
const CAtlString CoAnnotationShape::XMLDescriptionD
    = L"Shape annotation's d attribute, gives all the points used in the shape annotation.";
const CAtlString CoAnnotationShape::XMLDescriptionFillColor
    = L"Shape annotation fill effect parameter; valid values e.g. #000000(RGB)";
const CAtlString CoAnnotationShape::XMLDescriptionFillStyle
    = L"Shape annotation style parameter, names the fill definition as fill:url(#id).";
const CAtlString CoAnnotationShape::XMLDescriptionFillID
    = L"Shape annotation st_id parameter, the identifier of its fill.";
const CAtlString CoAnnotationShape::XMLDescriptionPicFill
    = L"Shape annotation PicFill parameter, whether the fill is drawn as a hatch.";
const CAtlString CoAnnotationShape::XMLDescriptionConstrain
    = L"Shape annotation constrain parameter, keeps the aspect ratio while the shape is drawn.";
const CAtlString CoAnnotationShape::XMLDescriptionShapeName
    = L"Shape annotation shapename parameter, the kind of figure (circle, polygon, arc, pie ...).";
const CAtlString CoAnnotationShape::XMLDescriptionDivisionLabel
    = L"Shape annotation shapeDivisionLabel parameter, the denominator shown on a divided piece.";
const CAtlString CoAnnotationShape::XMLDescriptionShowInteriorAngle
    = L"Shape annotation showInteriorAngle parameter, whether the interior angles are shown.";
const CAtlString CoAnnotationShape::XMLDescriptionShowVertexPoint
    = L"Shape annotation showVertexPoint parameter, whether the vertex coordinates are shown.";
const CAtlString CoAnnotationShape::XMLDescriptionShowSideLength
    = L"Shape annotation showSideLength parameter, whether the side lengths are shown.";
const CAtlString CoAnnotationShape::XMLDescriptionShowVertex
    = L"Shape annotation showVertex parameter, whether the vertices are shown.";
// With a scaler of 0.25, a side 200 page units long is shown as 50.
const CAtlString CoAnnotationShape::XMLDescriptionSideLengthScaler
    = L"Shape annotation slscaler parameter, displayed length units per page unit.";
const CAtlString CoAnnotationShape::XMLDescriptionRectGeometry
    = L"Shape annotation x, y, width and height parameters of a rect element.";
const CAtlString CoAnnotationShape::XMLDescriptionEllipseGeometry
    = L"Shape annotation cx, cy, rx and ry parameters of an ellipse element.";
const CAtlString CoAnnotationShape::XMLDescriptionArcAngle
    = L"Shape annotation start and sweep angle parameters of an arc or pie, in degrees.";
const CAtlString CoAnnotationShape::XMLDescriptionEllipseRect
    = L"Shape annotation ellipsRect parameters, the ellipse an arc or pie lies on.";
const CAtlString CoAnnotationShape::XMLDescriptionAngleLimit
    = L"Shape annotation angleLimitFrom and angleLimitTo parameters, the range an arc is drawn in.";

namespace {

// A geometry number from the page: a value that is not a finite number
// counts as missing. Coordinates are also held within the page range.
HRESULT ShapeReadNumber(
    TiXmlElement* element, const char* name, float& value, bool coordinate, const CAtlString& description)
{
    // The number is read into a local and copied out only after the last check, so a failure
    // leaves the caller's value as it was. The arc's angle limits rely on this.
    float read = 0;
    const HRESULT result = CXMLElementReader::GetFloatAttributeFromNode(element, name, &read, description);
    if (FAILED(result))
        return result;
    if (!std::isfinite(read))
        return E_INVALIDARG;
    if (coordinate && !CXMLAnnotationHelper::ClampCoordinate(read, read))
        return E_INVALIDARG;
    value = read;
    return S_OK;
}

void ShapeReadFlag(TiXmlElement* element, const char* name, bool& flag, const CAtlString& description)
{
    // A missing or unreadable attribute gives false instead of keeping the old flag. Saving
    // depends on that, as it writes the display flags only when they are set.
    bool value = false;
    flag
        = SUCCEEDED(CXMLElementReader::GetBOOLAttributeFromNode(element, name, &value, description)) && value;
}

// Reads the names in order into the values; the first failure is returned.
HRESULT ShapeReadNumbers(TiXmlElement* element, const char* const* names, float* const* values, int count,
    bool coordinates, const CAtlString& description)
{
    // When a later name fails, the earlier values have already been written, so callers read into
    // locals and touch the shape only after success.
    for (int i = 0; i < count; ++i) {
        const HRESULT result = ShapeReadNumber(element, names[i], *values[i], coordinates, description);
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

} // namespace

// Path data

bool CoAnnotationShape::ParsePolyPolygon(const CAtlStringA& text)
{
    // Reads text such as "M10.00 20.00 L30.00 20.00 z" as pairs of tokens split at white space,
    // with the command letter joined to its x. "M10.00" and "20.00" open an outline at (10, 20),
    // and the next pair adds (30, 20). New outlines go after those already held, and the result is
    // true only if at least one of them kept a point.
    const char* p = text.GetString();
    const char* const end = p + text.GetLength();
    // Hands out the next token as a range into the text and moves p past it. Only the end of the
    // text makes it false, and then from and to are not set.
    auto nextToken = [&](const char*& from, const char*& to) {
        while (p < end && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (p >= end)
            return false;
        from = p;
        while (p < end && !std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        to = p;
        return true;
    };
    // Outlines below this index were there before the call; the clean-up and normalising loops
    // leave them alone.
    const size_t before = m_Polygons.GetCount();
    CMyPolygon* current = nullptr;
    for (;;) {
        const char *xFrom, *xTo, *yFrom, *yTo;
        // A single trailing token (the closing "z") is not read.
        if (!nextToken(xFrom, xTo) || !nextToken(yFrom, yTo))
            break;
        if (*xFrom == 'M') {
            // The unique_ptr owns the outline until the array has taken the pointer, so a failing
            // Add does not leak it.
            std::unique_ptr<CMyPolygon> outline(new CMyPolygon);
            m_Polygons.Add(outline.get());
            current = outline.release();
        } else if (!current) {
            // Points before the first "M" have no outline to go to, so reading stops there.
            break;
        }
        // Any leading letter is skipped and the numbers are taken as an absolute position,
        // whichever command it names.
        if (std::isalpha(static_cast<unsigned char>(*xFrom)))
            ++xFrom;
        // The copies end each number at its token; the text itself has no terminator there, only
        // white space.
        const std::string xs(xFrom, xTo);
        const std::string ys(yFrom, yTo);
        const char* xEnd = nullptr;
        const char* yEnd = nullptr;
        const double x = CInkNumberText::ToDouble(xs.c_str(), &xEnd);
        const double y = CInkNumberText::ToDouble(ys.c_str(), &yEnd);
        float fx = 0;
        float fy = 0;
        // Pieces that are no number, or no finite one, are left out.
        if (xEnd == xs.c_str() || yEnd == ys.c_str() || !CXMLAnnotationHelper::ClampCoordinate(x, fx)
            || !CXMLAnnotationHelper::ClampCoordinate(y, fy) || !std::isfinite(x) || !std::isfinite(y))
            continue;
        // A pair is added as a whole or not at all, so a bad y also drops its x and the next point
        // joins the one before.
        current->m_Points.Add(PointF(fx, fy));
    }
    // Outlines whose every point was left out are dropped, in one
    // compaction pass (a path may hold a "M" for every point).
    size_t kept = before;
    // Kept pointers slide down over the dropped ones in their old order: A, empty, B becomes A, B,
    // with kept two above its start.
    for (size_t i = before; i < m_Polygons.GetCount(); ++i) {
        if (m_Polygons[i]->m_Points.IsEmpty())
            delete m_Polygons[i];
        else
            m_Polygons[kept++] = m_Polygons[i];
    }
    // The slots cut off hold pointers that were either moved down or deleted, so the array is just
    // shortened and nothing is deleted again.
    m_Polygons.SetCount(kept);
    for (size_t i = before; i < m_Polygons.GetCount(); ++i) {
        // Duplicates go first, then the remaining points are put in clockwise order.
        m_Polygons[i]->RemoveDuplicates();
        CheckAndSetClockwisePolygonPoints(m_Polygons[i]->m_Points);
    }
    return m_Polygons.GetCount() > before;
}

CAtlStringA CoAnnotationShape::MakePolygonPathData()
{
    // Each outline opens with "M" and goes on with "L", and a single "z" ends the whole text: two
    // points give "M10.00 20.00 L30.00 20.00 z". ParsePolyPolygon counts on this, since it pairs
    // tokens and leaves the odd last one unread. Coordinates are rounded to two decimals and taken
    // before rotation.
    CAtlStringA d;
    for (int o = 0; o < GetOutlineCount(); ++o) {
        for (int v = 0; v < GetOutlinePointCount(o); ++v) {
            const PointF p = GetUnrotatedPolygonPoint(o, v);
            CInkNumberText::AppendFormat(d, "%s%.2f %.2f ", v == 0 ? "M" : "L", double(p.X), double(p.Y));
        }
    }
    d += "z";
    return d;
}

CAtlStringA CoAnnotationShape::MakePiePathData() const
{
    // The pie must exist; SaveToXML checks m_pPie before it calls this.
    return MakePiePathDataOf(*m_pPie);
}

CAtlStringA CoAnnotationShape::MakePiePathDataOf(const CPie& pie)
{
    CAtlStringA d;
    // Goes from the centre to the arc's start, along the ellipse to its end, and closes back to
    // the centre. The radii are half the ellipse rectangle, and the 0 after them is the ellipse's
    // own tilt. A sweep of 90 writes the flags "0,1" and one of 270 writes "1,1".
    CInkNumberText::Format(d, "M%f,%f L%f,%f A%f,%f %d %d,%d %f,%f z", double(pie.m_ptCenter.X),
        double(pie.m_ptCenter.Y), double(pie.m_ptStart.X), double(pie.m_ptStart.Y),
        double(pie.m_EllipseRect.Width / 2), double(pie.m_EllipseRect.Height / 2), 0,
        pie.m_fSweepAngle >= 180 ? 1 : 0, pie.m_fSweepAngle >= 0 ? 1 : 0, double(pie.m_ptEnd.X),
        double(pie.m_ptEnd.Y));
    return d;
}

// Saving

HRESULT CoAnnotationShape::WriteFillAttributes(IORVANXMLWriter* writer)
{
    const uint32_t legacy = GetLegacyFillCOLORREF();
    const int type = m_FillStyle.GetActiveBrushType();
    // A fill that can be told as one colour is written as "fill" with its id. That includes no
    // fill, whose 0xFFFFFFFF is read back as transparent.
    if (legacy != 0xFFFFFFFFu || type == GXBrushConfigure::Solid || type == GXBrushConfigure::Transparent) {
        writer->WriteColorAttribute("fill", legacy);
        CAtlStringA id;
        CInkNumberText::Format(id, "%u", unsigned(GXBrushHelper::IDForSaving(m_FillStyle)));
        writer->WriteTextAttribute("st_id", id.GetString());
    } else {
        // Other brushes are named by alias only; their definition is written by SaveToXML before
        // the shape's element is opened.
        CAtlStringA style("fill:url(#");
        style += MakeUTF8StringWithReplacement(m_FillStyle.GetAlias());
        style += ")";
        writer->WriteTextAttribute("style", style.GetString());
    }
    return S_OK;
}

HRESULT CoAnnotationShape::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // A polygon without corners writes a path of no points, which no read
    // takes back.
    if (m_nKind == KindPolygon) {
        // One outline with a point is enough. The test comes before anything is written, so a
        // refused shape leaves no half element in the output.
        bool corners = false;
        for (int o = 0; o < GetOutlineCount() && !corners; ++o)
            corners = GetOutlinePointCount(o) > 0;
        if (!corners)
            return CXMLAnnotationHelper::IncompleteObject;
    }
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    const int type = m_FillStyle.GetActiveBrushType();
    // These brushes need a definition of their own for the style to point at. It is written before
    // the shape's tags open, and the record of saved ids keeps a brush shared by several shapes
    // from being defined twice.
    if ((type == GXBrushConfigure::Texture || type == GXBrushConfigure::LinearGradient
            || type == GXBrushConfigure::Hatch)
        && !GXBrushHelper::IsBrushSaved(m_FillStyle.m_ID)) {
        m_FillStyle.GenerateSVG(writer);
        GXBrushHelper::AddSavedBrush(m_FillStyle.m_ID);
    }
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    // Saving can change the shape here: the hatch mark replaces m_bPicFill, which decides below
    // whether PicFill is written.
    if (m_bStoreHatchOnSave)
        m_bPicFill = m_bHatchMark;

    // Pie and polygon share this name. The variable is also what endElement gets at the end, so a
    // case that opens another element must set it.
    const char* element = "path";
    switch (m_nKind) {
    case KindEllipse:
        element = "ellipse";
        writer->startElement(element);
        // Bounds of (10, 20, 100, 60) are written as centre (60, 50) and radii 50 and 30; loading
        // turns them back with cx - rx and 2 * rx.
        writer->WriteFloatAttribute("cx", m_rcBounds.X + m_rcBounds.Width / 2);
        writer->WriteFloatAttribute("cy", m_rcBounds.Y + m_rcBounds.Height / 2);
        writer->WriteFloatAttribute("rx", m_rcBounds.Width / 2);
        writer->WriteFloatAttribute("ry", m_rcBounds.Height / 2);
        break;
    case KindArc:
        element = "arc";
        writer->startElement(element);
        if (m_pPie) {
            const CPie& pie = *m_pPie;
            // Loading does not read these four back. The box comes from the CPie rebuilt out of
            // the ellipse rectangle and the angles.
            writer->WriteFloatAttribute("pointx", pie.m_BoundingRect.X);
            writer->WriteFloatAttribute("pointy", pie.m_BoundingRect.Y);
            writer->WriteFloatAttribute("width", pie.m_BoundingRect.Width);
            writer->WriteFloatAttribute("height", pie.m_BoundingRect.Height);
            writer->WriteFloatAttribute("ellipsRectX", pie.m_EllipseRect.X);
            writer->WriteFloatAttribute("ellipsRectY", pie.m_EllipseRect.Y);
            writer->WriteFloatAttribute("ellipsRectWidth", pie.m_EllipseRect.Width);
            writer->WriteFloatAttribute("ellipsRectHeight", pie.m_EllipseRect.Height);
        }
        // An arc's angles are written as whole degrees, under names with a hyphen; a pie writes
        // floats as startAngle and sweepAngle. The reader is given the matching pair of names for
        // each.
        writer->WriteLongAttribute("start-angle", m_nArcStart);
        writer->WriteLongAttribute("sweep-angle", m_nArcSweep);
        writer->WriteFloatAttribute("angleLimitFrom", m_fAngleLimitFrom);
        writer->WriteFloatAttribute("angleLimitTo", m_fAngleLimitTo);
        break;
    case KindPie:
        writer->startElement(element);
        if (m_pPie) {
            const CPie& pie = *m_pPie;
            // The path text is for drawing only: loading a pie uses the ellipse rectangle and the
            // angles that follow.
            writer->WriteTextAttribute("d", MakePiePathData().GetString());
            writer->WriteFloatAttribute("ellipsRectX", pie.m_EllipseRect.X);
            writer->WriteFloatAttribute("ellipsRectY", pie.m_EllipseRect.Y);
            writer->WriteFloatAttribute("ellipsRectWidth", pie.m_EllipseRect.Width);
            writer->WriteFloatAttribute("ellipsRectHeight", pie.m_EllipseRect.Height);
            writer->WriteFloatAttribute("startAngle", pie.m_fStartAngle);
            writer->WriteFloatAttribute("sweepAngle", pie.m_fSweepAngle);
        }
        break;
    default: {
        writer->startElement(element);
        // With the even-odd rule, an outline lying inside another cuts a hole in it, whichever way
        // its points run.
        writer->WriteTextAttribute("fill-rule", "evenodd");
        CAtlStringA scale;
        CInkNumberText::Format(scale, "%lf", double(m_fSideLengthScale));
        writer->WriteTextAttribute("slscaler", scale.GetString());
        writer->WriteTextAttribute("d", MakePolygonPathData().GetString());
        break;
    }
    }
    // The flags are written only when set, as a missing one is read back as false.
    if (m_bConstrain)
        writer->WriteBOOLAttribute("constrain", true);
    if (m_bShowInteriorAngles)
        writer->WriteBOOLAttribute("showInteriorAngle", true);
    if (m_bShowVertexPoints)
        writer->WriteBOOLAttribute("showVertexPoint", true);
    if (m_bShowSideLengths)
        writer->WriteBOOLAttribute("showSideLength", true);
    if (m_bShowVertices)
        writer->WriteBOOLAttribute("showVertex", true);
    // The name decides how a "path" reads back: a pie always says so, a
    // polygon never does.
    long savedName = m_nShapeName;
    // A polygon saved under the pie name would go to the pie branch on loading and fail there for
    // want of the ellipse attributes. Only the written value is changed; m_nShapeName stays.
    if (m_nKind == KindPie)
        savedName = ShapeNamePie;
    else if (m_nKind == KindPolygon && savedName == ShapeNamePie)
        savedName = ShapeNamePolygon;
    writer->WriteLongAttribute("shapename", savedName);
    if (m_bPicFill)
        writer->WriteLongAttribute("PicFill", 1);
    WriteFillAttributes(writer);
    if (!m_strDivisionLabel.IsEmpty())
        writer->WriteTextAttributeW("shapeDivisionLabel", m_strDivisionLabel.GetString());
    // The result is held back until the element and the link tag are closed, so the XML stays
    // balanced even when the common attributes fail.
    const HRESULT result = CAnnotationLinebased::AddAttributes(flavour, writer);
    writer->endElement(element);
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return FAILED(result) ? result : S_OK;
}

// Loading

HRESULT CoAnnotationShape::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    // The common attributes come first because the steps below use what they set: the outline
    // colour, the shape name's branch apart, and the opacity that ends up in the fill.
    CAnnotationLinebased::LoadFromXML(element);
    CAtlStringA name;
    const HRESULT named = CXMLElementReader::GetNodeName(element, name);
    if (FAILED(named))
        return named;

    // Fill.
    unsigned int colour = 0;
    if (SUCCEEDED(CXMLElementReader::GetColorAttributeFromNode(
            element, "fill", &colour, XMLDescriptionFillColor))) {
        // No fill keeps the opacity read with the common attributes: the
        // outline is drawn in it.
        if (colour == 0xFFFFFFFFu) {
            m_FillStyle.m_BrushType = GXBrushConfigure::Transparent;
            m_FillStyle.m_SolidBrush.m_Color = Color(0xFFFFFFFFu);
        } else {
            m_FillStyle.m_BrushType = GXBrushConfigure::Solid;
            // The lowest byte is red and the third is blue, so 0x0000FF reads as pure red. Alpha
            // is set to 255 here, and the shape's opacity is put into the fill separately at the
            // end.
            m_FillStyle.m_SolidBrush.m_Color = Color(
                255, uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t((colour >> 16) & 0xFF));
        }
        int64_t id = 0;
        // A shape without a readable st_id goes on with 0 instead of failing.
        if (FAILED(
                CXMLAnnotationHelper::GetInt64AttributeFromNode(element, "st_id", &id, XMLDescriptionFillID)))
            id = 0;
        m_FillStyle.m_ID = GXBrushHelper::TakeIDFromFile(id);
    } else {
        CAtlString style;
        if (FAILED(CXMLElementReader::GetTextAttributeFromNodeW(
                element, "style", style, XMLDescriptionFillStyle))) {
            // With neither "fill" nor "style" the shape is unfilled, and it still gets a brush id
            // of its own.
            m_FillStyle.m_BrushType = GXBrushConfigure::Transparent;
            m_FillStyle.m_SolidBrush.m_Color = Color(0xFFFFFFFFu);
            m_FillStyle.m_ID = GXBrushHelper::GetNextAvailableID(false);
        } else {
            const CAtlString key = GXBrushHelper::GetSVGFillStyleID(style);
            GXBrushConfigure registered;
            if (!key.IsEmpty() && GXBrushHelper::QueryBrush(key, registered)) {
                // The whole registered brush is copied, including its id and transparency; the
                // latter is replaced by the shape's opacity once the geometry is loaded.
                m_FillStyle = registered;
            } else {
                // A style that names no registered brush falls back to solid white under a new id,
                // so the definition has to be registered before the shape is loaded.
                m_FillStyle.m_BrushType = GXBrushConfigure::Solid;
                m_FillStyle.m_SolidBrush.m_Color = Color(0xFFFFFFFFu);
                m_FillStyle.m_ID = GXBrushHelper::GetNextAvailableID(false);
            }
        }
    }

    ShapeReadFlag(element, "PicFill", m_bPicFill, XMLDescriptionPicFill);
    // This has to follow the fill, because the outline takes its colour from the fill just read.
    if (m_Color == 0xFFFFFFFEu) {
        // No outline colour: an outline-less shape in its fill colour.
        m_Color = GetLegacyFillCOLORREF();
        m_nLineWidth = 0;
    }
    ShapeReadFlag(element, "constrain", m_bConstrain, XMLDescriptionConstrain);
    // A path without a shapename is taken as a polygon. The name must be stored before the
    // geometry is loaded, which tests it to find pies.
    long shapeName = ShapeNamePolygon;
    CXMLElementReader::GetLongAttributeFromNode(element, "shapename", &shapeName, XMLDescriptionShapeName);
    m_nShapeName = shapeName;
    // Emptied first, so that loading into a used shape does not keep its old label.
    m_strDivisionLabel.Empty();
    CXMLElementReader::GetTextAttributeFromNodeW(
        element, "shapeDivisionLabel", m_strDivisionLabel, XMLDescriptionDivisionLabel);
    ShapeReadFlag(element, "showInteriorAngle", m_bShowInteriorAngles, XMLDescriptionShowInteriorAngle);
    ShapeReadFlag(element, "showVertexPoint", m_bShowVertexPoints, XMLDescriptionShowVertexPoint);
    ShapeReadFlag(element, "showSideLength", m_bShowSideLengths, XMLDescriptionShowSideLength);
    ShapeReadFlag(element, "showVertex", m_bShowVertices, XMLDescriptionShowVertex);

    RectF position(0, 0, 0, 0);
    bool done = false;
    const HRESULT geometry = LoadShapeGeometry(element, name, position, done);
    // An arc sets its own position and reports done, so the common steps below are left out for
    // it.
    if (FAILED(geometry) || done)
        return geometry;
    // The setter takes edges, not sizes: a position of (10, 20, 100, 60) is passed as 10, 20, 110,
    // 80.
    put_RawPositionRotateCenterNotAdjusted(
        position.X, position.Y, position.X + position.Width, position.Y + position.Height, true);
    // A brush copied from the registry may carry another transparency, so the shape's own opacity
    // is written over it. The cached brushes are then cleared, as they could still show the old
    // fill.
    m_FillStyle.m_Transparency = uint8_t(m_nOpacity);
    ClearCachedFillBrushes();
    return S_OK;
}

// Picks the branch by the element's name, sets the kind, and gives the bounds back in position for
// the caller to apply. Each branch reads its attributes into locals or a temporary and returns on
// failure before it replaces the outlines or the pie already held.
HRESULT CoAnnotationShape::LoadShapeGeometry(
    TiXmlElement* element, const CAtlStringA& name, RectF& position, bool& done)
{
    auto readScale = [&]() {
        CAtlStringA text;
        if (FAILED(CXMLElementReader::GetTextAttributeFromNode(
                element, "slscaler", text, XMLDescriptionSideLengthScaler))
            || text.IsEmpty())
            return;
        // The upper limit lies just under the largest float, so the conversion cannot overflow.
        // With 1e39 the scale held so far stays.
        const double value = CInkNumberText::ToDouble(text.GetString());
        // A scale that is no finite number above 0 would make every side
        // length unreadable: the one held is kept.
        if (std::isfinite(value) && value > 0 && value <= 3.4e38)
            m_fSideLengthScale = float(value);
    };
    // Serves arcs and pies, which differ only in the names of their angle attributes. Angles are
    // not held to the page range, as they are no coordinates. The pie is made only when all six
    // numbers were read.
    auto readPie = [&](const char* startName, const char* sweepName, std::unique_ptr<CPie>& pie) {
        float x = 0, y = 0, w = 0, h = 0, start = 0, sweep = 0;
        const char* const rectNames[]
            = { "ellipsRectX", "ellipsRectY", "ellipsRectWidth", "ellipsRectHeight" };
        float* const rectValues[] = { &x, &y, &w, &h };
        const char* const angleNames[] = { startName, sweepName };
        float* const angleValues[] = { &start, &sweep };
        HRESULT result = ShapeReadNumbers(element, angleNames, angleValues, 2, false, XMLDescriptionArcAngle);
        if (SUCCEEDED(result))
            result = ShapeReadNumbers(element, rectNames, rectValues, 4, true, XMLDescriptionEllipseRect);
        if (SUCCEEDED(result))
            pie.reset(new CPie(RectF(x, y, w, h), start, sweep));
        return result;
    };

    if (name == "rect") {
        m_nKind = KindPolygon;
        readScale();
        float x = 0, y = 0, width = 0, height = 0;
        const char* const names[] = { "x", "y", "width", "height" };
        float* const values[] = { &x, &y, &width, &height };
        const HRESULT result = ShapeReadNumbers(element, names, values, 4, true, XMLDescriptionRectGeometry);
        if (FAILED(result))
            return result;
        // A side of zero or less becomes 1 unit, so the rectangle keeps an area: x 10 with width 0
        // gives right 11, and position below gets width 1.
        const float right = width > 0 ? x + width : x + 1;
        const float bottom = height > 0 ? y + height : y + 1;
        CAtlArray<PointF> corners;
        // The corners run top left, top right, bottom right, bottom left. That is already
        // clockwise on a page whose y grows downward, so no reordering follows.
        corners.Add(PointF(x, y));
        corners.Add(PointF(right, y));
        corners.Add(PointF(right, bottom));
        corners.Add(PointF(x, bottom));
        ClearOutlines();
        AddOutline(corners);
        RecomputeOutlineBounds();
        position = RectF(x, y, right - x, bottom - y);
    } else if (name == "ellipse") {
        m_nKind = KindEllipse;
        float cx = 0, cy = 0, rx = 0, ry = 0;
        const char* const names[] = { "cx", "cy", "rx", "ry" };
        float* const values[] = { &cx, &cy, &rx, &ry };
        const HRESULT result
            = ShapeReadNumbers(element, names, values, 4, true, XMLDescriptionEllipseGeometry);
        if (FAILED(result))
            return result;
        // No outline is made for an ellipse; its bounds alone describe it, and SaveToXML works the
        // centre and radii out of them.
        position = RectF(cx - rx, cy - ry, 2 * rx, 2 * ry);
    } else if (name == "polygon") {
        m_nKind = KindPolygon;
        readScale();
        CAtlArray<PointF> points;
        const HRESULT result = CXMLAnnotationHelper::GetPointsAttributeFromNode(element, points);
        if (FAILED(result))
            return result;
        // Without a point there is no outline to show.
        if (points.IsEmpty())
            return E_INVALIDARG;
        // The old outlines go only once the new points are known to be usable. Clearing also makes
        // the added outline number 0, which the next lines index.
        ClearOutlines();
        AddOutline(points);
        CheckAndSetClockwisePolygonPoints(m_Polygons[0]->m_Points);
        m_Polygons[0]->RemoveDuplicates();
        RecomputeOutlineBounds();
        position = m_OutlineBounds.GetRectF();
    } else if (name == "arc") {
        m_nKind = KindArc;
        std::unique_ptr<CPie> pie;
        const HRESULT result = readPie("start-angle", "sweep-angle", pie);
        if (FAILED(result))
            return result;
        // The limits are optional: one that is missing or not finite leaves the value already
        // held.
        float limit = 0;
        if (SUCCEEDED(ShapeReadNumber(element, "angleLimitFrom", limit, false, XMLDescriptionAngleLimit)))
            m_fAngleLimitFrom = limit;
        if (SUCCEEDED(ShapeReadNumber(element, "angleLimitTo", limit, false, XMLDescriptionAngleLimit)))
            m_fAngleLimitTo = limit;
        m_pPie = std::move(pie);
        // The whole-number angles are what SaveToXML writes back, while the pie itself keeps the
        // fractions it was read with.
        m_nArcStart = InkStrokeSupport::WholeInt32(double(m_pPie->m_fStartAngle));
        m_nArcSweep = InkStrokeSupport::WholeInt32(double(m_pPie->m_fSweepAngle));
        const RectF& box = m_pPie->m_BoundingRect;
        CAnnotationLinebased::put_RawPosition(box.X, box.Y, box.X + box.Width, box.Y + box.Height, true);
        // Reading the opacity takes it from the fill's alpha, so the arc's
        // own opacity must reach it here too.
        m_FillStyle.m_Transparency = uint8_t(m_nOpacity);
        done = true;
    } else if (name == "path" && m_nShapeName == ShapeNamePie) {
        // This branch has to stand before the plain path one, which would otherwise take the pie
        // for a polygon.
        m_nKind = KindPie;
        std::unique_ptr<CPie> pie;
        const HRESULT result = readPie("startAngle", "sweepAngle", pie);
        if (FAILED(result))
            return result;
        m_pPie = std::move(pie);
        position = m_pPie->m_BoundingRect;
    } else if (name == "path") {
        m_nKind = KindPolygon;
        readScale();
        CAtlStringA d;
        if (FAILED(CXMLElementReader::GetTextAttributeFromNode(element, "d", d, XMLDescriptionD)))
            return E_INVALIDARG;
        // The text is parsed into a temporary shape, so a path without a usable point leaves this
        // shape's outlines as they were.
        CoAnnotationShape parsed(nullptr);
        if (!parsed.ParsePolyPolygon(d))
            return E_INVALIDARG;
        ClearOutlines();
        // Append copies the pointers, so for a moment both shapes hold the same polygons. Emptying
        // the temporary's array leaves this shape as their only owner before the temporary is
        // destroyed.
        m_Polygons.Append(parsed.m_Polygons);
        parsed.m_Polygons.RemoveAll();
        // The bounds follow from the new outlines, so they are worked out again before position is
        // taken from them.
        RecomputeOutlineBounds();
        position = m_OutlineBounds.GetRectF();
    }
    return S_OK;
}
