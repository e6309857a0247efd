// Protractors from outside: the bytes are read as one page-object element
// with the ink and text objects registered. A protractor that reads has a
// finite rectangle with both sizes above 0; it is drawn (on screen and in
// print), hit-tested, pressed in each zone and dragged in two grip layouts,
// switched between its shapes, its rays dragged with angles taken from the
// input, asked for a drawing tool's arc and for its ejected angle, and
// written and read back the same.

#include "CXMLAnnotationHelper.h"
#include "CoAnnotationProtractor.h"
#include "CoAnnotationShape.h"
#include "FuzzSupport.h"
#include "GXBrushHelper.h"
#include "GXGraphicsContext.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <QImage>
#include <QPainter>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <string>

namespace {

class ProtractorFuzzPrintContext : public GXGraphicsContext {
public:
    explicit ProtractorFuzzPrintContext(const boost::shared_ptr<QPainter>& painter)
        : GXGraphicsContext(painter)
    {
    }
    bool IsPrint() const override { return true; }
};

void ProtractorDraw(IAnnotation4Base* object, bool print)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    boost::shared_ptr<QPainter> painter(new QPainter(&image));
    boost::shared_ptr<GXGraphicsContext> context;
    if (print)
        context.reset(new ProtractorFuzzPrintContext(painter));
    else
        context.reset(new GXGraphicsContext(painter));
    object->DrawAnnotation(context, RectF(0, 0, 64, 64), false, 1);
    object->DrawAnnotation(context, RectF(0, 0, 64, 64), true, 1);
    FUZZ_CHECK(painter->worldTransform().isIdentity());
}

// The page point of protractor units (u, v).
PointF ProtractorPage(CoAnnotationProtractor* tool, float u, float v)
{
    RectF r;
    tool->get_RawPosition(&r);
    const float k = tool->IsSemiCircle() ? 216.0f : 400.0f;
    PointF p(r.X + (u + 200) * r.Width / 400, r.Y + (200 - v) * r.Height / k);
    tool->TransformAroundPoint(p, tool->GetCenterPoint());
    return p;
}

void ProtractorDrag(CoAnnotationProtractor* tool, float u, float v, float du, float dv)
{
    CURSORACTION cursor = CURSORACTION_NONE;
    tagINTERACTION_TYPE interaction = INTERACTION_NONE;
    tool->OnLButtonDown(IAnnotation4Base::Context(), ProtractorPage(tool, u, v), 0, 1, cursor, interaction);
    tool->OnMouseMove(0, ProtractorPage(tool, u + du, v + dv), 1);
    tool->SetCursor(tagPOINT { 10, 10 }, 1);
    ProtractorDraw(tool, false);
    tool->OnLButtonUp(0, ProtractorPage(tool, u + du, v + dv), 1);
    RectF r;
    tool->get_RawPosition(&r);
    FUZZ_CHECK(std::isfinite(r.Width) && std::isfinite(r.Height));
}

void CheckProtractor(const CComPtr<IAnnotation4Base>& object, const std::string& text)
{
    RectF r;
    object->get_RawPosition(&r);
    FUZZ_CHECK(std::isfinite(r.X) && std::isfinite(r.Y) && r.Width > 0 && r.Height > 0);
    CoAnnotationProtractor* tool
        = static_cast<CoAnnotationProtractor*>(static_cast<CAnnotationBase*>(object.p));
    ProtractorDraw(object, false);
    ProtractorDraw(object, true);
    CAtlString target;
    object->HitTestAnnotationAgainstPoint(PointF(32, 32), 1, HITTEST_BODY, target);
    object->HitTestContrainableArea(PointF(32, 32), 1, HITTEST_CONSTRAINABLE);
    object->GesturesWanted(PointF(32, 32), 1);
    RectF room = r;
    object->AdjustBoundingRectToSelectionRect(room, 1);

    // Ray angles from the input, whatever they are.
    const size_t hash = std::hash<std::string>()(text);
    tool->SetRays(int(hash % 721) - 360, int((hash >> 12) % 721) - 360);
    tool->SetRaysShown(true);
    ProtractorDraw(object, false);
    CComPtr<IAnnotation4Base> group = object->GetInjectionAnnotation(IAnnotation4Base::Context());
    if (group)
        ProtractorDraw(group, false);

    for (const unsigned key : { 0x01000035u, 0x01000031u }) {
        tool->OnKeyUp(key, 0);
        ProtractorDrag(tool, 10, 50, 0.5f, 0.5f); // a click: the rays
        ProtractorDrag(tool, 0, 180, -30, -20); // outer ring
        ProtractorDrag(tool, 0, 140, 0, -40); // inner ring
        ProtractorDrag(tool, -100, 2, 1, 0); // shape button
        ProtractorDrag(tool, 150, -8, 7, 3); // base strip
        tool->SetRaysShown(true);
        const float a = float(tool->GetRayA()) / 57.29578f;
        ProtractorDrag(tool, 208 * std::cos(a), -208 * std::sin(a), -40, 60); // ray A
        ProtractorDrag(tool, 220, -17, 0, 0); // eject arrow
    }
    CComPtr<IAnnotation4Base> pen = CoAnnotationShape::CreateInstance(nullptr);
    PointF rim = ProtractorPage(tool, 0, 205);
    tagINTERACTION_TYPE interaction;
    CURSORACTION cursor;
    CComPtr<IAnnotation4Base> arc = tool->CreateAnnotation(rim, pen, interaction, cursor);
    if (arc)
        ProtractorDraw(arc, false);

    const bool semi = tool->IsSemiCircle();
    CAtlStringA saved;
    FUZZ_CHECK(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, saved, XSAVE_DEFAULT) == S_OK);
    IAnnotation4Base* again = nullptr;
    FUZZ_CHECK(
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.GetString(), nullptr, &again, false) == S_OK);
    CComPtr<IAnnotation4Base> reread;
    reread.Attach(again);
    FUZZ_CHECK(reread && reread->GetAnnotationType() == ANNOTATION_PROTRACTOR);
    FUZZ_CHECK(static_cast<CoAnnotationProtractor*>(static_cast<CAnnotationBase*>(reread.p))->IsSemiCircle()
        == semi);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterInkAnnotations(), RegisterTextTableQuestionAnnotations(), true);
    (void)registered;
    mosaiq::fuzz::EnsureGuiApplication();
    GXBrushHelper::BeginDocument();
    const std::string text(reinterpret_cast<const char*>(data), size);
    IAnnotation4Base* raw = nullptr;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.c_str(), nullptr, &raw, false)) || !raw)
        return 0;
    CComPtr<IAnnotation4Base> object;
    object.Attach(raw);
    if (object->GetAnnotationType() == ANNOTATION_PROTRACTOR)
        CheckProtractor(object, text);
    return 0;
}
