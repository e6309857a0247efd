// Pen strokes from outside handed to recognition: the bytes are a stroke
// kind (pen, highlighter, calligraphic ink, straight line or group) and
// points of 9 bytes each (x and y as floats, then the connected flag).
// Shape recognition makes nothing for a group, no points or a point that
// is not finite; what it makes has a finite rectangle, the stroke's colour
// and its rotation point at its centre, and a text area within it. Midpoint
// subdivision of the first and last point stays bounded. Handwriting
// recognition refuses points that are not finite and otherwise hands every
// point over once, in strokes cut at cleared flags and at the end.

#include "AnnotationFactory.h"
#include "CAnnotationBase.h"
#include "CAnnotationManipulator.h"
#include "CColorProp.h"
#include "FuzzSupport.h"
#include "IAnnotation4Base.h"
#include "IORVANInkRecognizer.h"
#include "PenPointF.h"
#include "RegisterInkAnnotations.h"

#include <cmath>
#include <cstring>

namespace {

class ShapeRecognitionFuzzEngine : public IORVANInkRecognizer {
public:
    int OpenSession(bool, bool) override { return 0; }
    int AddStroke(const CAtlArray<PointF>& points) override
    {
        FUZZ_CHECK(!points.IsEmpty());
        total += points.GetCount();
        ++strokes;
        return 0;
    }
    int GetAnswers(CAtlArray<CAtlString>& answers) override
    {
        answers.Add(CAtlString(L"abc"));
        return 0;
    }
    int CloseSession() override { return 0; }
    bool IsInkRecognitionEnabled() override { return true; }
    bool IsInkRecognitionSupported() override { return true; }
    size_t total = 0;
    size_t strokes = 0;
};

// Ink holding exactly the input's points and flags.
class ShapeRecognitionFuzzInk : public CAnnotationBase {
public:
    ShapeRecognitionFuzzInk()
        : CAnnotationBase(nullptr)
    {
    }
    HRESULT SaveToXML(XSAVE, IORVANXMLWriter*, long) override { return E_NOTIMPL; }
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context&, RectF, bool, float) override { return S_OK; }
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_PEN; }
    HRESULT GetAnnotationAsVectorList(bool, CAtlArray<tagPenPointF>& out, bool) override
    {
        for (size_t i = 0; i < points.GetCount(); ++i)
            out.Add(points[i]);
        return S_OK;
    }
    CAtlArray<tagPenPointF> points;
};

bool ShapeRecognitionFuzzFinite(const CAtlArray<tagPenPointF>& points)
{
    for (size_t i = 0; i < points.GetCount(); ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (mosaiq::fuzz::EnsureGuiApplication(), RegisterInkAnnotations(), true);
    (void)registered;
    if (size < 1)
        return 0;
    static const ANNOTATION_TYPE kinds[] = { ANNOTATION_PEN, ANNOTATION_HILIGHTER, ANNOTATION_CALLIGRAPHIC,
        ANNOTATION_STRAIGHTLINE, ANNOTATION_COLLECTION };
    const ANNOTATION_TYPE kind = kinds[data[0] % 5];
    CAtlArray<tagPenPointF> points;
    for (size_t at = 1; at + 9 <= size; at += 9) {
        tagPenPointF p;
        std::memcpy(&p.x, data + at, 4);
        std::memcpy(&p.y, data + at + 4, 4);
        p.connected = data[at + 8] & 1;
        points.Add(p);
    }
    const bool finite = ShapeRecognitionFuzzFinite(points);

    CComPtr<IAnnotation4Base> stroke = CreateAnnotationObject(kind, nullptr);
    FUZZ_CHECK(stroke);
    stroke->PutProperty(CColorProp(PROPERTYID(1), 0x00123456u));
    boost::shared_ptr<ITempFileManager> workingSet;
    const size_t count = points.GetCount();
    CComPtr<IAnnotation4Base> shape = CAnnotationManipulator::DoRecognizeShape(stroke, points, workingSet);
    FUZZ_CHECK(points.GetCount() == count);
    if (kind == ANNOTATION_COLLECTION || !finite || count == 0)
        FUZZ_CHECK(!shape);
    if (shape) {
        float l = 0, t = 0, r = 0, b = 0;
        shape->get_RawPosition(&l, &t, &r, &b);
        FUZZ_CHECK(std::isfinite(l) && std::isfinite(t) && std::isfinite(r) && std::isfinite(b));
        CColorProp colour(PROPERTYID(1), 0);
        CColorProp strokeColour(PROPERTYID(1), 0xFFFFFFFEu);
        shape->GetProperty(&colour);
        stroke->GetProperty(&strokeColour);
        FUZZ_CHECK(colour.m_Value == strokeColour.m_Value);
        const PointF centre = shape->GetAnnotationRotationPoint();
        FUZZ_CHECK(centre.X == (l + r) / 2 && centre.Y == (t + b) / 2);
        const RectF area = CAnnotationManipulator::FindBestTextEditRect(shape);
        FUZZ_CHECK(
            area.X >= 0 && area.Y >= 0 && area.X + area.Width <= 1.0001f && area.Y + area.Height <= 1.0001f);
    }
    CAnnotationManipulator::CanBeTableOutLine(points);

    if (count >= 1) {
        CAtlArray<PointF> middles;
        const tagPenPointF& a = points[0];
        const tagPenPointF& z = points[count - 1];
        CAnnotationManipulator::findMiddle(middles, PointF(a.x, a.y), PointF(z.x, z.y));
        FUZZ_CHECK(middles.GetCount() <= 4u * 65536u);
    }

    // Handwriting over ink that holds these points.
    ShapeRecognitionFuzzInk* ink = new ShapeRecognitionFuzzInk;
    CComPtr<IAnnotation4Base> held;
    held.Attach(ink);
    size_t cuts = 0;
    for (size_t i = 0; i < count; ++i) {
        ink->points.Add(points[i]);
        if (!points[i].connected || i + 1 == count)
            ++cuts;
    }
    ShapeRecognitionFuzzEngine engine;
    CAtlArray<CAtlString> answers;
    const HRESULT hr = CAnnotationManipulator::DoTextRecognitionOnAnnotation(held, &engine, answers);
    if (finite) {
        FUZZ_CHECK(hr == S_OK);
        FUZZ_CHECK(engine.total == count && engine.strokes == cuts);
    } else {
        FUZZ_CHECK(hr == E_INVALIDARG && engine.total == 0);
    }
    FUZZ_CHECK(CAnnotationManipulator::IsLargeAnnotationForTextRecognition(held) == (count > 700));
    return 0;
}
