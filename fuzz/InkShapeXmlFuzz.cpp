// Shapes from outside: the bytes are read as path data (outlines of "M"
// and "L" points) and as one page-object element with the ink objects
// registered. Outlines that read hold finite points within twice the page
// range (a coordinate plus an extent);
// a shape that reads is drawn into a 64 x 64 picture (the transform put
// back), measured, hit-tested, and written and read back as the same kind.
// A set square that reads has a finite rectangle with both sizes above 0;
// it is drawn, hit-tested, pressed and dragged, and read back the same.
// A ruler that reads has a finite rectangle with both sizes above 0 and a
// whole logical width within its range; it is drawn (its ticks bounded),
// hit-tested in each grip layout, pressed, dragged, guided and read back
// the same. A compass that reads has a finite rectangle and a radius of
// 280 x sin of its whole opening; it is drawn, hit-tested, opened, turned,
// guided and read back the same.

#include "CXMLAnnotationHelper.h"
#include "CoAnnotationCompass.h"
#include "CoAnnotationGeodreieck.h"
#include "CoAnnotationRuler.h"
#include "CoAnnotationShape.h"
#include "FuzzSupport.h"
#include "GXBrushHelper.h"
#include "GXGraphicsContext.h"
#include "RegisterInkAnnotations.h"

#include <QImage>
#include <QPainter>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <string>

namespace {

bool FiniteRect(const RectF& r)
{
    return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height);
}

void CheckOutlines(CoAnnotationShape& shape)
{
    for (int o = 0; o < shape.GetOutlineCount(); ++o) {
        FUZZ_CHECK(shape.GetOutlinePointCount(o) > 0);
        for (int v = 0; v < shape.GetOutlinePointCount(o); ++v) {
            const PointF p = shape.GetPoint(o, v, false, true);
            FUZZ_CHECK(std::isfinite(p.X) && std::isfinite(p.Y));
            // A coordinate plus an extent, each within the page range.
            FUZZ_CHECK(std::fabs(p.X) <= 2 * CXMLAnnotationHelper::MaxCoordinate);
            FUZZ_CHECK(std::fabs(p.Y) <= 2 * CXMLAnnotationHelper::MaxCoordinate);
        }
    }
}

void DrawInto64(IAnnotation4Base* object)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    boost::shared_ptr<QPainter> painter(new QPainter(&image));
    const boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
    object->DrawAnnotation(context, RectF(0, 0, 64, 64), false, 1);
    object->DrawAnnotation(context, RectF(0, 0, 64, 64), true, 1);
    FUZZ_CHECK(painter->worldTransform().isIdentity());
}

void CheckSetSquare(const CComPtr<IAnnotation4Base>& object)
{
    RectF r;
    object->get_RawPosition(&r);
    FUZZ_CHECK(FiniteRect(r) && r.Width > 0 && r.Height > 0);
    CoAnnotationGeodreieck* tool
        = static_cast<CoAnnotationGeodreieck*>(static_cast<CAnnotationBase*>(object.p));
    DrawInto64(object);
    CAtlString target;
    object->HitTestAnnotationAgainstPoint(PointF(32, 32), 1, HITTEST_BODY, target);
    object->HitTestContrainableArea(PointF(32, 32), 1, HITTEST_CONSTRAINABLE);
    CURSORACTION cursor = CURSORACTION_NONE;
    tagINTERACTION_TYPE interaction = INTERACTION_NONE;
    const PointF centre = object->GetCenterPoint();
    tool->OnLButtonDown(
        IAnnotation4Base::Context(), PointF(centre.X, centre.Y - r.Height / 2), 0, 1, cursor, interaction);
    tool->OnMouseMove(0, PointF(centre.X + 7, centre.Y - r.Height / 3), 1);
    tool->OnLButtonUp(0, PointF(), 1);
    PointF guided(centre.X, centre.Y - 1);
    tool->StartConstrainPoint(guided);
    tool->ConstrainPointEnd(guided);
    CAtlStringA saved;
    FUZZ_CHECK(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, saved, XSAVE_DEFAULT) == S_OK);
    IAnnotation4Base* again = nullptr;
    FUZZ_CHECK(
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.GetString(), nullptr, &again, false) == S_OK);
    CComPtr<IAnnotation4Base> reread;
    reread.Attach(again);
    FUZZ_CHECK(reread && reread->GetAnnotationType() == ANNOTATION_GEODREIECK);
}

void CheckRuler(const CComPtr<IAnnotation4Base>& object)
{
    RectF r;
    object->get_RawPosition(&r);
    FUZZ_CHECK(FiniteRect(r) && r.Width > 0 && r.Height > 0);
    CoAnnotationRuler* ruler = static_cast<CoAnnotationRuler*>(static_cast<CAnnotationBase*>(object.p));
    const float length = ruler->GetLogicalWidth();
    FUZZ_CHECK(length >= CoAnnotationRuler::MinLogicalWidth && length <= CoAnnotationRuler::MaxLogicalWidth);
    FUZZ_CHECK(length == std::floor(length));
    DrawInto64(object);
    const PointF centre = object->GetCenterPoint();
    const PointF middle(r.X + r.Width / 2, r.Y + r.Height / 2);
    for (unsigned int key : { 0x01000035u, 0x01000031u, 0x01000034u, 0x01000032u }) {
        ruler->OnKeyUp(key, 0);
        object->HitTestBody(middle, 1, 0x200);
        object->HitTestContrainableArea(middle, 1, HITTEST_CONSTRAINABLE);
        object->GesturesWanted(middle, 1);
    }
    CAtlString target;
    object->HitTestAnnotationAgainstPoint(PointF(32, 32), 1, HITTEST_BODY, target);
    CURSORACTION cursor = CURSORACTION_NONE;
    tagINTERACTION_TYPE interaction = INTERACTION_NONE;
    // The stretch grip, then the middle.
    for (const PointF& at : { PointF(r.X + r.Width - 0.01f, r.Y + r.Height / 2), middle,
             PointF(r.X + r.Width / 2, r.Y + r.Height / 16) }) {
        ruler->OnLButtonDown(IAnnotation4Base::Context(), at, 0, 1, cursor, interaction);
        ruler->OnMouseMove(0, PointF(centre.X + 7, centre.Y + r.Height / 3), 1);
        DrawInto64(object);
        ruler->OnLButtonUp(0, PointF(), 1);
        FUZZ_CHECK(ruler->GetLogicalWidth() <= CoAnnotationRuler::MaxLogicalWidth);
    }
    PointF guided(middle.X, r.Y + 1);
    ruler->StartConstrainPoint(guided);
    ruler->ConstrainPoint(guided);
    ruler->ConstrainPointEnd(guided);
    float distance = 0;
    object->PositionHandle(HITTEST_RESIZE, 1, int(std::fmin(std::fmax(middle.X, -1e6f), 1e6f)),
        int(std::fmin(std::fmax(middle.Y, -1e6f), 1e6f)), false, &distance, nullptr);
    CAtlStringA saved;
    FUZZ_CHECK(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, saved, XSAVE_DEFAULT) == S_OK);
    IAnnotation4Base* again = nullptr;
    FUZZ_CHECK(
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.GetString(), nullptr, &again, false) == S_OK);
    CComPtr<IAnnotation4Base> reread;
    reread.Attach(again);
    FUZZ_CHECK(reread && reread->GetAnnotationType() == ANNOTATION_RULER);
}

void CheckCompass(const CComPtr<IAnnotation4Base>& object)
{
    RectF r;
    object->get_RawPosition(&r);
    FUZZ_CHECK(FiniteRect(r));
    CoAnnotationCompass* compass = static_cast<CoAnnotationCompass*>(static_cast<CAnnotationBase*>(object.p));
    const float expected = float(280.0 * std::sin(compass->GetSeparationAngle() * 3.14159265358979 / 180.0));
    FUZZ_CHECK(compass->GetRadius() == expected);
    DrawInto64(object);
    const PointF n = object->GetCenterPoint();
    const PointF h = compass->GetHinge();
    object->HitTestBody(PointF(h.X, h.Y - 90), 1, 0x200);
    object->HitTestContrainableArea(PointF(h.X + 5, h.Y + 40), 1, HITTEST_CONSTRAINABLE);
    CURSORACTION cursor = CURSORACTION_NONE;
    tagINTERACTION_TYPE interaction = INTERACTION_NONE;
    // The rotation handle, the pen leg, the head.
    for (const PointF& at : { PointF(h.X, h.Y - 90), PointF(h.X + 10, h.Y + 40), PointF(h.X, h.Y - 20) }) {
        PointF page = at;
        compass->MirrorPointIfNeeded(page);
        compass->TransformAroundPoint(page, n);
        compass->OnLButtonDown(IAnnotation4Base::Context(), page, 0, 1, cursor, interaction);
        compass->OnMouseMove(0, PointF(n.X + 50, n.Y - 30), 1);
        DrawInto64(object);
        compass->OnLButtonUp(0, PointF(), 1);
    }
    PointF tip = compass->GetPencilTipOnPage();
    CComPtr<IAnnotation4Base> arc = compass->CreateAnnotation(tip, nullptr, interaction, cursor);
    FUZZ_CHECK(arc);
    compass->ConstrainPoint(tip);
    compass->ConstrainPointEnd(tip);
    CAtlStringA saved;
    FUZZ_CHECK(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, saved, XSAVE_DEFAULT) == S_OK);
    IAnnotation4Base* again = nullptr;
    FUZZ_CHECK(
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.GetString(), nullptr, &again, false) == S_OK);
    CComPtr<IAnnotation4Base> reread;
    reread.Attach(again);
    FUZZ_CHECK(reread && reread->GetAnnotationType() == ANNOTATION_COMPASS);
}

void ReadPathData(const std::string& text)
{
    CoAnnotationShape shape(nullptr);
    const bool read = shape.ParsePolyPolygon(CAtlStringA(text.c_str()));
    FUZZ_CHECK(read == (shape.GetOutlineCount() > 0));
    CheckOutlines(shape);
}

// What a page's shape goes through when edited: body and vertex hits, a
// vertex drag, the inner outline, the overlays and their label rectangles,
// and division by its own label (parts stay few and keep distinct ids).
void EditAndMeasure(CoAnnotationShape& shape)
{
    shape.HitTestBody(PointF(32, 32), 1, HITTEST_BODY | HITTEST_INTERIOR);
    shape.HitTestRegion(PointF(32, 32), 1, HITTEST_BODY);
    shape.ATSelectAnnotationIfHit(PointF(10, 10));
    FitsInside(&shape, RectF(20, 20, 10, 10));
    if (shape.GetOutlineCount() > 0) {
        CAtlArray<PointF> inner;
        shape.CalculateInnerPolygon(0, inner);
        FUZZ_CHECK(inner.GetCount() <= size_t(shape.GetOutlinePointCount(0)));
        const PointF first = shape.GetPoint(0, 0, true, false);
        if (shape.IsVertexDisplayEnabled() && shape.HitTestAnnotationAgainstVertex(first) == HITTEST_VERTEX) {
            shape.MoveVertex(PointF(first.X + 13, first.Y + 7), false);
            CheckOutlines(shape);
        }
    }
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        boost::shared_ptr<QPainter> painter(new QPainter(&image));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        shape.DrawAnnotationRegionStuff(gc, 1, 0, false, false);
        shape.ShowShapeDivisionLabel(gc);
    }
    for (const SideLengthHighLight& label : shape.GetSideLengthLabels())
        FUZZ_CHECK(!label.m_Text.IsEmpty());
    CAtlArray<CComPtr<IAnnotation4Base>> parts;
    shape.DivideShape(3, parts);
    FUZZ_CHECK(parts.GetCount() <= 3);
    for (size_t i = 0; i < parts.GetCount(); ++i)
        FUZZ_CHECK(static_cast<CoAnnotationShape*>(parts[i].p)->GetId() != shape.GetId());
}

void ReadAsShape(const std::string& text)
{
    static const bool registered = (RegisterInkAnnotations(), true);
    (void)registered;
    mosaiq::fuzz::EnsureGuiApplication();
    GXBrushHelper::BeginDocument();
    IAnnotation4Base* raw = nullptr;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.c_str(), nullptr, &raw, false)) || !raw)
        return;
    CComPtr<IAnnotation4Base> object;
    object.Attach(raw);
    if (object->GetAnnotationType() == ANNOTATION_GEODREIECK) {
        CheckSetSquare(object);
        return;
    }
    if (object->GetAnnotationType() == ANNOTATION_COMPASS) {
        CheckCompass(object);
        return;
    }
    if (object->GetAnnotationType() == ANNOTATION_RULER) {
        CheckRuler(object);
        return;
    }
    if (object->GetAnnotationType() != ANNOTATION_SHAPE)
        return;
    CoAnnotationShape* shape = static_cast<CoAnnotationShape*>(object.p);
    const int kind = shape->GetKind();
    FUZZ_CHECK(kind >= CoAnnotationShape::KindEllipse && kind <= CoAnnotationShape::KindPie);
    FUZZ_CHECK((kind == CoAnnotationShape::KindArc || kind == CoAnnotationShape::KindPie)
        == (shape->GetPie() != nullptr));
    CheckOutlines(*shape);
    RectF position;
    object->get_RawPosition(&position);
    FUZZ_CHECK(FiniteRect(position));
    if (const CPie* pie = shape->GetPie())
        FUZZ_CHECK(FiniteRect(pie->m_BoundingRect));

    DrawInto64(object);
    object->get_RedrawRectF(false);
    object->get_RedrawRect(true, 1);
    CAtlString target;
    object->HitTestAnnotationAgainstPoint(PointF(32, 32), 1, HITTEST_BODY, target);
    CAtlArray<tagPenPointF> points;
    FUZZ_CHECK(object->GetAnnotationAsVectorList(true, points, false) == S_OK);
    shape->UpdateCachedFillBrushes();
    EditAndMeasure(*shape);

    CAtlStringA saved;
    FUZZ_CHECK(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, saved, XSAVE_DEFAULT) == S_OK);
    // A shape made by its page reads back; a polygon needs an outline.
    if (kind == CoAnnotationShape::KindPolygon && shape->GetOutlineCount() == 0)
        return;
    IAnnotation4Base* again = nullptr;
    FUZZ_CHECK(
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.GetString(), nullptr, &again, false) == S_OK);
    CComPtr<IAnnotation4Base> reread;
    reread.Attach(again);
    FUZZ_CHECK(reread && reread->GetAnnotationType() == ANNOTATION_SHAPE);
    CoAnnotationShape* back = static_cast<CoAnnotationShape*>(reread.p);
    FUZZ_CHECK(back->GetKind() == kind);
    if (kind == CoAnnotationShape::KindPolygon)
        FUZZ_CHECK(back->GetOutlineCount() == shape->GetOutlineCount());
    CheckOutlines(*back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadPathData(text.c_str());
    ReadAsShape(text);
    return 0;
}
