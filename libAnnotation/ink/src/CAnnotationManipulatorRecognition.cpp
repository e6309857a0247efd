// Handwriting and table recognition on page objects: the glue between an
// object's strokes and the recognisers.

#include "CAnnotationManipulator.h"

#include "CShapeRecognizer.h"
#include "CTableRecognizer.h"
#include "IAnnotation4Base.h"
#include "IORVANInkRecognizer.h"
#include "PenPointF.h"

#include <cmath>

namespace {

// Characters a recogniser reads into a lone stroke of a grid.
const char* const RecognitionOutlineCharacters = "1!_-+=TtHhIiLl|FE";

// A single listed character anywhere is enough, so "Hello" counts as an outline because of its H.
bool RecognitionLooksLikeOutline(const CAtlString& text)
{
    for (const char* c = RecognitionOutlineCharacters; *c; ++c) {
        if (text.Find(wchar_t(*c)) >= 0)
            return true;
    }
    return false;
}

} // namespace

// Runs one recogniser session: open, check all points, add the strokes one by one, fetch the
// answers, close. The points must all be checked before the first stroke is added.
HRESULT CAnnotationManipulator::DoTextRecognitionOnAnnotation(
    IAnnotation4Base* object, IORVANInkRecognizer* recognizer, CAtlArray<CAtlString>& answers)
{
    if (!object || !recognizer)
        return E_INVALIDARG;
    HRESULT hr = recognizer->OpenSession(false, false);
    if (FAILED(hr))
        return hr;
    CAtlArray<tagPenPointF> points;
    hr = object->GetAnnotationAsVectorList(false, points, true);
    if (FAILED(hr))
        return hr;
    const size_t count = points.GetCount();
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) {
            // The engine would be handed garbage; nothing was added yet.
            recognizer->CloseSession();
            return E_INVALIDARG;
        }
    }
    CAtlArray<PointF> stroke;
    for (size_t i = 0; i < count; ++i) {
        stroke.Add(PointF(points[i].x, points[i].y));
        // A point that is not connected ends its stroke, and the last point ends whatever is still
        // open. Five points with a break at index 2 give the strokes 0 to 2 and 3 to 4.
        if (!points[i].connected || i + 1 == count) {
            hr = recognizer->AddStroke(stroke);
            if (FAILED(hr))
                return hr;
            // Emptied so that the next stroke does not begin with the points of this one.
            stroke.RemoveAll();
        }
    }
    hr = recognizer->GetAnswers(answers);
    if (FAILED(hr))
        return hr;
    hr = recognizer->CloseSession();
    // Positive success codes such as S_FALSE are folded into S_OK; failures pass through.
    return hr > 0 ? S_OK : hr;
}

// A failed read counts as not large, and so does a count exactly at the limit.
bool CAnnotationManipulator::IsLargeAnnotationForTextRecognition(IAnnotation4Base* object)
{
    if (!object)
        return false;
    CAtlArray<tagPenPointF> points;
    return SUCCEEDED(object->GetAnnotationAsVectorList(false, points, true))
        && points.GetCount() > MaxTextRecognitionPoints;
}

// Two tests must pass: the recognised text must not look like a grid stroke, and the drawn shape
// must not be a square. One outline-like answer rejects the object, even when other answers read
// as ordinary text.
bool CAnnotationManipulator::CanBeTextNotLikeOutLine(
    IAnnotation4Base* object, IORVANInkRecognizer* recognizer)
{
    CAtlArray<CAtlString> answers;
    if (FAILED(DoTextRecognitionOnAnnotation(object, recognizer, answers)))
        return false;
    // The engine answers one empty text when it has nothing: no candidate.
    bool anyText = false;
    for (size_t i = 0; i < answers.GetCount(); ++i) {
        if (answers[i].IsEmpty())
            continue;
        if (RecognitionLooksLikeOutline(answers[i]))
            return false;
        anyText = true;
    }
    if (!anyText)
        return false;
    CAtlArray<tagPenPointF> points;
    object->GetAnnotationAsVectorList(false, points, false);
    // One point or none has no shape to test, so the verdict on the text stands.
    if (points.GetCount() <= 1)
        return true;
    CShapeRecognizer shapes(points);
    // CanBeTableOutLine accepts a square as an outline, so it is turned down as text here.
    return shapes.Recognize() != CShapeRecognizer::SHAPE_SQUARE;
}

CTableRecognizer* CAnnotationManipulator::CreateTableRecognizer(ITempFileManager* workingSet)
{
    // The caller owns the returned object and has to delete it.
    return new CTableRecognizer(workingSet);
}
