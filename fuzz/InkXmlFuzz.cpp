// Ink data from outside: path command texts, one per line, read with
// FromString; the commands that read become a path, which is simplified and
// whose points are recognised as a shape, sorted and wrapped in a hull.
//
// The bytes are also read as one page-object element with the ink objects
// registered (pen, highlighter, calligraphic ink, fancy pen with its inks). An ink stroke that reads
// has finite points, point space and widths; it is drawn into a 64 x 64
// picture (the transform put back), hit-tested, and written and read back
// with the same number of points; a pen or highlighter copied directly is
// that read-back copy in every written byte (but its line-end marker
// numbers, new at every save) and every held point. It is then erased with a circle, a
// quadrilateral and a region, and restored: the erased stroke keeps finite
// points and none inside the circle, restoring gives it back whole. Work
// stays within each stroke's budget: calligraphic pieces (also stretched
// far) and the points a fancy pen's regeneration places; widths as drawn
// stay finite. A
// straight line keeps finite ends that come back to two decimals; a curved
// line keeps a finite ellipse and one of its eight arc directions, and
// reads back as a curved line.
//
// The bytes are also the handwriting language list and the compatibility
// list of an engine installation in a folder of the run: every lookup
// answers without throwing, within the listed languages or 1033.

#include "AnnotationFactory.h"
#include "CAnnotationInkbased.h"
#include "CGraphicsPathCommand.h"
#include "CHWRCompatible.h"
#include "CHWRManager.h"
#include "CRect.h"
#include "CShapeRecognizer.h"
#include "CStringProp.h"
#include "CWhittlePointFilter.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationCalligraphic.h"
#include "CoAnnotationCurveline.h"
#include "CoAnnotationFancyPen.h"
#include "CoAnnotationStraightLine.h"
#include "FuzzSupport.h"
#include "GXGraphicsContext.h"
#include "GXGraphicsPath.h"
#include "GXRegion.h"
#include "RegisterInkAnnotations.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <boost/shared_ptr.hpp>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace {

const size_t kMaxCommands = 20000;

bool IsShapeCode(int code)
{
    return (code >= CShapeRecognizer::SHAPE_NONE && code <= CShapeRecognizer::SHAPE_TRIANGLE)
        || (code >= CShapeRecognizer::SHAPE_ARC_CONVEX && code <= CShapeRecognizer::SHAPE_ARC_LEFT);
}

// The text form keeps two decimals of a finite coordinate.
bool SameAfterText(float before, float after)
{
    if (std::isnan(before))
        return std::isnan(after);
    if (std::isinf(before))
        return after == before;
    return std::fabs(double(after) - double(before)) <= 0.0051 + std::fabs(double(before)) * 1e-6;
}

void ReadCommand(const CAtlStringA& line, CAtlArray<CGraphicsPathCommand>& path)
{
    CGraphicsPathCommand command;
    const HRESULT hr = command.FromString(line);
    if (FAILED(hr)) {
        FUZZ_CHECK(hr == E_INVALIDARG || hr == E_UNEXPECTED);
        FUZZ_CHECK(command.GetCommand() == 'Z');
        return;
    }
    FUZZ_CHECK(hr == S_OK);
    path.Add(command);

    // Written and read again it stays the same command.
    CAtlStringA text;
    FUZZ_CHECK(command.ToString(text) == S_OK);
    CGraphicsPathCommand again;
    FUZZ_CHECK(again.FromString(text) == S_OK);
    FUZZ_CHECK(again.GetCommand() == command.GetCommand());
    PointF a;
    PointF b;
    if (SUCCEEDED(command.GetPoint(a))) {
        FUZZ_CHECK(again.GetPoint(b) == S_OK);
        FUZZ_CHECK(SameAfterText(a.X, b.X) && SameAfterText(a.Y, b.Y));
    }
}

bool IsFinite(const RectF& r)
{
    return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height);
}

CAnnotationInkbased* AsInk(IAnnotation4Base* object)
{
    switch (object->GetAnnotationType()) {
    case ANNOTATION_PEN:
    case ANNOTATION_HILIGHTER:
    case ANNOTATION_CALLIGRAPHIC:
    case ANNOTATION_FANCYPEN:
        return dynamic_cast<CAnnotationInkbased*>(object);
    default:
        return nullptr;
    }
}

void CheckInk(CAnnotationInkbased* ink)
{
    FUZZ_CHECK(IsFinite(ink->GetPointSpace()));
    for (int i = 0; i < ink->GetNumberOfPoints(); ++i) {
        const PointF p = ink->GetPoint(i, false, true);
        FUZZ_CHECK(std::isfinite(p.X) && std::isfinite(p.Y));
    }
    const float factor = ink->GetThicknessFactor();
    FUZZ_CHECK(std::isfinite(factor) && factor > 0);
    // The width as drawn stays within its range, whatever a page says.
    const float width = ink->GetAdjustedPenWidth();
    FUZZ_CHECK(std::isfinite(width) && width <= CAnnotationInkbased::MaxDrawnWidth);
    FUZZ_CHECK(std::isfinite(ink->GetMinRatio()));
    RectF selection(0, 0, 64, 64);
    ink->AdjustSelectionRectToBoundingRect(selection, 1);
    // Without points there is no point space to divide by.
    if (ink->GetNumberOfPoints() == 0)
        FUZZ_CHECK(IsFinite(selection));
}

void DrawInto64(IAnnotation4Base* object, bool preview)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    boost::shared_ptr<QPainter> painter(new QPainter(&image));
    const boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
    object->DrawAnnotation(context, RectF(0, 0, 64, 64), preview, 1);
    FUZZ_CHECK(painter->worldTransform().isIdentity());
}

// A page coordinate as a whole number within the eraser's range.
LONG WholeCoordinate(float v)
{
    if (!(v > -1e7f))
        return -10000000;
    return v < 1e7f ? LONG(v) : 10000000;
}

void CheckPointsFinite(CAnnotationInkbased* ink)
{
    for (int i = 0; i < ink->GetNumberOfPoints(); ++i) {
        const PointF p = ink->GetPoint(i, false, true);
        FUZZ_CHECK(std::isfinite(p.X) && std::isfinite(p.Y));
    }
}

// Erased three ways across the middle of the stroke, then restored.
void EraseAndRestore(IAnnotation4Base* object, CAnnotationInkbased* ink)
{
    const int before = ink->GetNumberOfPoints();
    RectF r;
    object->get_RawPosition(&r);
    const float cx = r.X + r.Width / 2;
    const float cy = r.Y + r.Height / 2;
    CRect changed;
    const tagPOINT centre { WholeCoordinate(cx), WholeCoordinate(cy) };
    FUZZ_CHECK(object->EraseCircle(centre, 7, &changed) == S_OK);
    CheckPointsFinite(ink);
    // No point of a run is left inside the circle on the page, within a
    // pixel and the float steps of point space magnified onto the page.
    const RectF space = ink->GetPointSpace();
    const double magnified = std::max(double(r.Width) / std::max(double(space.Width), 1e-3),
        double(r.Height) / std::max(double(space.Height), 1e-3));
    const double step = (std::fabs(space.X) + std::fabs(space.Y) + space.Width + space.Height) * 1.2e-7;
    const int count = ink->GetNumberOfPoints();
    for (int i = 0; i < count; ++i) {
        // The end a cut leaves alone is neither drawn nor made a piece.
        if (i == count - 1 && i > 0 && !ink->IsConnected(i - 1))
            continue;
        const PointF p = ink->GetPoint(i, true);
        const double away = std::hypot(double(p.X) - centre.x, double(p.Y) - centre.y);
        const double slack = 1 + 4 * magnified * step + 1e-5 * (std::fabs(p.X) + std::fabs(p.Y));
        FUZZ_CHECK(!(away < 7 - slack));
    }
    const PointF corners[4]
        = { { cx - 20, cy - 3 }, { cx + 20, cy - 3 }, { cx + 20, cy + 3 }, { cx - 20, cy + 3 } };
    FUZZ_CHECK(object->ErasePolygon(corners, &changed) == S_OK);
    CheckPointsFinite(ink);
    GXRegion region(RectF(r.X, r.Y, r.Width / 4, r.Height / 4));
    FUZZ_CHECK(object->EraseRegion(region, &changed) == S_OK);
    CheckPointsFinite(ink);
    DrawInto64(object, false);

    bool restored = false;
    CAnnotationArray pieces;
    const HRESULT hr = object->RestoreFromErasing(&restored, pieces);
    FUZZ_CHECK(hr == S_OK || hr == E_FAIL);
    FUZZ_CHECK(restored == (hr == S_OK));
    FUZZ_CHECK(ink->GetNumberOfPoints() == before);
    FUZZ_CHECK(!ink->IsStartErased() && !ink->IsEndErased());
    for (size_t i = 0; i < pieces.GetCount(); ++i)
        FUZZ_CHECK(pieces[i] && pieces[i]->GetAnnotationType() == object->GetAnnotationType());
}

// The stroke's pieces stay within its budget (one a segment beyond it), at
// its size and stretched far; each piece is two lines a side, plus the
// round ends and joins.
void CheckCalligraphicOutline(IAnnotation4Base* object)
{
    CoAnnotationCalligraphic* callig = dynamic_cast<CoAnnotationCalligraphic*>(object);
    if (!callig)
        return;
    const size_t segments = size_t(std::max(1, callig->GetNumberOfPoints()));
    const auto check = [&] {
        callig->GenerateOptimizedPath(1);
        FUZZ_CHECK(
            callig->GetPieceCount() <= size_t(CoAnnotationCalligraphic::MaxPiecesPerStroke) + segments);
        size_t elements = 0;
        for (const auto& path : callig->GetPaths())
            elements += size_t(path->GetRawPath()->elementCount());
        FUZZ_CHECK(elements <= 4 * callig->GetPieceCount() + 40 * segments);
    };
    check();
    RectF r;
    object->get_RawPosition(&r);
    object->put_RawPosition(r.X, r.Y, r.X + 1e6f, r.Y + 1e6f, false);
    check();
    DrawInto64(object, false);
    object->put_RawPosition(r.X, r.Y, r.X + r.Width, r.Y + r.Height, false);
}

// Resampling a fancy pen places a bounded number of points, and the web
// export writes whatever its inks hold.
void CheckFancyPen(IAnnotation4Base* object)
{
    CoAnnotationFancyPen* fancy = dynamic_cast<CoAnnotationFancyPen*>(object);
    if (!fancy)
        return;
    // However far apart, one regeneration places its budget and one point
    // for each it had.
    const long before = fancy->GetNumberOfPoints();
    fancy->RegenerateControlPoints(1);
    FUZZ_CHECK(fancy->GetNumberOfPoints() <= CoAnnotationFancyPen::MaxPointsPerStroke + before + 1);
    CheckPointsFinite(fancy);
    CAtlStringA web;
    CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, web, XSAVE_WEBEXPORT);
    CStringProp first(PROPERTYID(85));
    object->GetProperty(&first);
    DrawInto64(object, false);
}

bool IsArcDirection(float start, float sweep)
{
    return (start == 0 || start == 90 || start == 180 || start == 270) && (sweep == 180 || sweep == -180);
}

CComPtr<IAnnotation4Base> ReadBack(IAnnotation4Base* object)
{
    CAtlStringA saved;
    FUZZ_CHECK(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, saved, XSAVE_DEFAULT) == S_OK);
    IAnnotation4Base* again = nullptr;
    FUZZ_CHECK(
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.GetString(), nullptr, &again, false) == S_OK);
    CComPtr<IAnnotation4Base> reread;
    reread.Attach(again);
    FUZZ_CHECK(reread && reread->GetAnnotationType() == object->GetAnnotationType());
    return reread;
}

void DrawAndProbe(IAnnotation4Base* object)
{
    DrawInto64(object, false);
    DrawInto64(object, true);
    CAtlString target;
    object->HitTestAnnotationAgainstPoint(PointF(32, 32), 1, HITTEST_BODY | HITTEST_VERTEX | 0x1F0, target);
    object->get_RedrawRect(true, 1);
}

void CheckStraightLine(CoAnnotationStraightLine* line)
{
    const PointF ends[] = { line->GetPoint(true, false), line->GetPoint(false, false) };
    for (const PointF& p : ends)
        FUZZ_CHECK(std::isfinite(p.X) && std::isfinite(p.Y));
    FUZZ_CHECK(IsFinite(line->get_RedrawRectF(false)));
    DrawAndProbe(line);
    CComPtr<IAnnotation4Base> reread = ReadBack(line);
    CoAnnotationStraightLine* again = static_cast<CoAnnotationStraightLine*>(reread.p);
    const PointF back[] = { again->GetPoint(true, false), again->GetPoint(false, false) };
    for (int i = 0; i < 2; ++i)
        FUZZ_CHECK(SameAfterText(ends[i].X, back[i].X) && SameAfterText(ends[i].Y, back[i].Y));
}

void CheckCurveline(CoAnnotationCurveline* curve)
{
    FUZZ_CHECK(IsFinite(curve->GetEllipseRect()));
    FUZZ_CHECK(IsArcDirection(curve->GetStartAngle(), curve->GetSweepAngle()));
    DrawAndProbe(curve);
    curve->ToggleVertexDisplay();
    DrawInto64(curve, false);
    if (curve->HitTestAnnotationAgainstVertex(PointF(32, 32)) == HITTEST_VERTEX)
        curve->MoveVertex(PointF(40, 20), false);
    FUZZ_CHECK(IsArcDirection(curve->GetStartAngle(), curve->GetSweepAngle()));
    CComPtr<IAnnotation4Base> reread = ReadBack(curve);
    CoAnnotationCurveline* again = static_cast<CoAnnotationCurveline*>(reread.p);
    FUZZ_CHECK(IsFinite(again->GetEllipseRect()));
    FUZZ_CHECK(IsArcDirection(again->GetStartAngle(), again->GetSweepAngle()));
}

// The written element with the numbers of its line-end markers left out.
std::string WrittenWithoutMarkerNumbers(IAnnotation4Base* object)
{
    CAtlStringA saved;
    FUZZ_CHECK(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, saved, XSAVE_DEFAULT) == S_OK);
    std::string text(saved.GetString(), size_t(saved.GetLength()));
    for (size_t at = text.find("url(#"); at != std::string::npos; at = text.find("url(#", at + 1)) {
        size_t digits = at + 5;
        while (digits < text.size() && std::isalpha(static_cast<unsigned char>(text[digits])))
            ++digits;
        size_t end = digits;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        text.erase(digits, end - digits);
    }
    return text;
}

void CheckDirectCopy(IAnnotation4Base* object, IAnnotation4Base* reread)
{
    const ANNOTATION_TYPE type = object->GetAnnotationType();
    if (type != ANNOTATION_PEN && type != ANNOTATION_HILIGHTER)
        return;
    CComPtr<IAnnotation4Base> direct = CopyAnnotationObject(object, nullptr);
    FUZZ_CHECK(direct && direct->GetAnnotationType() == reread->GetAnnotationType());
    FUZZ_CHECK(WrittenWithoutMarkerNumbers(direct) == WrittenWithoutMarkerNumbers(reread));
    CAnnotationInkbased* a = AsInk(direct);
    CAnnotationInkbased* b = AsInk(reread);
    FUZZ_CHECK(a && b && a->GetNumberOfPoints() == b->GetNumberOfPoints());
    for (int i = 0; i < a->GetNumberOfPoints(); ++i) {
        const PointF p = a->GetPoint(i, false, true);
        const PointF q = b->GetPoint(i, false, true);
        FUZZ_CHECK(std::memcmp(&p.X, &q.X, sizeof p.X) == 0 && std::memcmp(&p.Y, &q.Y, sizeof p.Y) == 0);
    }
    const RectF sa = a->GetPointSpace();
    const RectF sb = b->GetPointSpace();
    FUZZ_CHECK(sa.X == sb.X && sa.Y == sb.Y && sa.Width == sb.Width && sa.Height == sb.Height);
}

void ReadAsObject(const uint8_t* data, size_t size)
{
    static const bool registered = (RegisterInkAnnotations(), true);
    (void)registered;
    mosaiq::fuzz::EnsureGuiApplication();
    const std::string text(reinterpret_cast<const char*>(data), size);
    IAnnotation4Base* raw = nullptr;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.c_str(), nullptr, &raw, false)) || !raw)
        return;
    CComPtr<IAnnotation4Base> object;
    object.Attach(raw);
    if (object->GetAnnotationType() == ANNOTATION_STRAIGHTLINE) {
        CheckStraightLine(static_cast<CoAnnotationStraightLine*>(object.p));
        return;
    }
    if (object->GetAnnotationType() == ANNOTATION_CURVELINE) {
        CheckCurveline(static_cast<CoAnnotationCurveline*>(object.p));
        return;
    }
    CAnnotationInkbased* ink = AsInk(object);
    if (!ink)
        return;
    CheckInk(ink);
    DrawInto64(object, false);
    DrawInto64(object, true);
    CAtlString target;
    object->HitTestAnnotationAgainstPoint(PointF(32, 32), 1, HITTEST_BODY, target);
    object->get_RedrawRect(true, 1);
    CheckCalligraphicOutline(object);

    CAtlStringA saved;
    FUZZ_CHECK(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, saved, XSAVE_DEFAULT) == S_OK);
    IAnnotation4Base* again = nullptr;
    FUZZ_CHECK(
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.GetString(), nullptr, &again, false) == S_OK);
    CComPtr<IAnnotation4Base> reread;
    reread.Attach(again);
    CAnnotationInkbased* inkAgain = AsInk(reread);
    FUZZ_CHECK(inkAgain);
    FUZZ_CHECK(inkAgain->GetNumberOfPoints() == ink->GetNumberOfPoints());
    CheckInk(inkAgain);
    CheckDirectCopy(object, reread);
    CheckFancyPen(object);
    EraseAndRestore(object, ink);
}

void ReadAsHandwritingLists(const uint8_t* data, size_t size)
{
    // One folder for the run, the languages counting as installed; the
    // lists are replaced for each input.
    static const std::string folder = [] {
        const std::string made = mosaiq::fuzz::FreshDir("hwr");
        QDir().mkpath(QString::fromStdString(made + "/resources"));
        return made;
    }();
    mosaiq::fuzz::WriteFile("hwr/hwrlanguages.xml", data, size);
    mosaiq::fuzz::WriteFile("hwr/hwrcompatibility.xml", data, size);
    CAtlArray<unsigned int> board;
    board.Add(1033);
    board.Add(2055);
    const CAtlString path(folder.c_str());
    CHWRManager manager(path, board);
    const CHWRCompatible& lists = manager.GetCompatible();
    const CHWRLanguages::LanguageMap& listed = lists.m_languages.m_mapLanguages;
    CAtlArray<unsigned int> shown;
    const int count = manager.GetRecoLanguageList(&shown, true);
    FUZZ_CHECK(count >= 0 && size_t(count) == shown.GetCount() && shown.GetCount() <= listed.GetCount());
    for (size_t i = 1; i < shown.GetCount(); ++i)
        FUZZ_CHECK((shown[i - 1] & 0x3FF) <= (shown[i] & 0x3FF));
    for (unsigned int language : { 1033u, 1031u, 2052u, 4105u, 0u, 0xFFFFFFFFu }) {
        const unsigned int chosen = manager.GetDefaultRecoLanguage(language);
        FUZZ_CHECK(chosen == 1033 || listed.Lookup(chosen));
        unsigned int found = 0;
        if (lists.Find(language, found))
            FUZZ_CHECK(listed.Lookup(found));
        else
            FUZZ_CHECK(found == 1033);
        CAtlString file;
        for (int kind = 0; kind < 6; ++kind)
            manager.GetResourceName(language, kind, file);
        manager.GetCharSetName(language, file);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadAsObject(data, size);
    ReadAsHandwritingLists(data, size);
    const char* text = reinterpret_cast<const char*>(data);
    CAtlArray<CGraphicsPathCommand> path;
    size_t start = 0;
    while (start <= size && path.GetCount() < kMaxCommands) {
        const void* newline = std::memchr(text + start, '\n', size - start);
        const size_t end = newline ? size_t(static_cast<const char*>(newline) - text) : size;
        ReadCommand(CAtlStringA(text + start, int(end - start)), path);
        start = end + 1;
    }

    // The path simplified with a few settings, and refused out of range.
    const float settings[][3] = { { 0, 0, -0.4f }, { 100, 100, -0.975f }, { 1, 1, 1 } };
    for (const auto& s : settings) {
        CWhittlePointFilter filter;
        CAtlArray<CGraphicsPathCommand> simple;
        const HRESULT hr = filter.FilterPath(path, simple, SizeF(s[0], s[1]), s[2], 0.5f);
        if (path.IsEmpty() || path[0].GetCommand() == 'M')
            FUZZ_CHECK(hr == S_OK);
        else
            FUZZ_CHECK(hr == E_INVALIDARG);
        FUZZ_CHECK(simple.GetCount() <= path.GetCount());
    }
    {
        CWhittlePointFilter filter;
        CAtlArray<CGraphicsPathCommand> refused;
        FUZZ_CHECK(filter.FilterPath(path, refused, SizeF(), 2, 0.5f) == E_INVALIDARG);
        FUZZ_CHECK(refused.IsEmpty());
    }

    // The points of the path as one pen stroke.
    CAtlArray<tagPenPointF> stroke;
    CAtlArray<PointF> points;
    for (size_t i = 0; i < path.GetCount(); ++i) {
        PointF p;
        if (FAILED(path[i].GetPoint(p)))
            continue;
        tagPenPointF pen;
        pen.x = p.X;
        pen.y = p.Y;
        pen.connected = 1;
        stroke.Add(pen);
        points.Add(p);
    }
    {
        CWhittlePointFilter filter;
        CAtlArray<PointF> simple;
        FUZZ_CHECK(filter.FilterPoints(points, simple, SizeF(), -0.4f, 0.5f) == S_OK);
        FUZZ_CHECK(simple.GetCount() <= points.GetCount());
        FUZZ_CHECK(points.IsEmpty() == simple.IsEmpty());
    }

    CShapeRecognizer recognizer(stroke);
    const int shape = recognizer.Recognize();
    FUZZ_CHECK(IsShapeCode(shape));
    if (shape == CShapeRecognizer::SHAPE_TRIANGLE)
        FUZZ_CHECK(recognizer.m_Corners.GetCount() == 3);
    const CAtlArray<PointF>& unit = recognizer.ReturnShape();
    FUZZ_CHECK(unit.GetCount() <= stroke.GetCount());
    for (size_t i = 0; i < unit.GetCount(); ++i)
        FUZZ_CHECK(unit[i].X >= 0 && unit[i].X <= 1 && unit[i].Y >= 0 && unit[i].Y <= 1);
    recognizer.Sort();
    FUZZ_CHECK(recognizer.GetSorted().GetCount() == unit.GetCount());
    FUZZ_CHECK(recognizer.ValidateSort());
    const size_t hull = recognizer.ConvexHull();
    FUZZ_CHECK(hull <= unit.GetCount() + 2);
    if (!unit.IsEmpty())
        FUZZ_CHECK(hull >= 2 && recognizer.GetHull()[0] == recognizer.GetHull()[hull - 1]);
    return 0;
}
