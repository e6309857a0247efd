// The toolbox operations that look into ink objects; declared with the
// toolbox in the core, defined here above it.

#include "CAnnotationManipulator.h"

#include "CShapeRecognizer.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "PenPointF.h"

#include <algorithm>
#include <cmath>

// Descends through nested collections, and the first child of another type settles the answer. An
// empty list gives true, since nothing in it contradicts; a null object gives false.
bool CAnnotationManipulator::HasOnlyPenAnnotations(IAnnotation4Base* object)
{
    if (!object)
        return false;
    if (CComPtr<IAnnotation4List> list = MakeList(object)) {
        const unsigned int count = list->GetCount();
        for (unsigned int i = 0; i < count; ++i) {
            CComPtr<IAnnotation4Base> child = list->GetSubAnnotationByIndex(i);
            if (!child)
                return false;
            const ANNOTATION_TYPE type = child->GetAnnotationType();
            // A collection is judged by its contents, any other child by its own type.
            if (type == ANNOTATION_COLLECTION ? !HasOnlyPenAnnotations(child)
                                              : type != ANNOTATION_PEN && type != ANNOTATION_CALLIGRAPHIC)
                return false;
        }
        return true;
    }
    const ANNOTATION_TYPE type = object->GetAnnotationType();
    return type == ANNOTATION_PEN || type == ANNOTATION_CALLIGRAPHIC;
}

// A square passes at once, while a line must also be nearly horizontal or vertical.
bool CAnnotationManipulator::CanBeTableOutLine(const CAtlArray<tagPenPointF>& points)
{
    if (points.GetCount() < 2)
        return false;
    CShapeRecognizer recognizer(points);
    const int shape = recognizer.Recognize();
    if (shape == CShapeRecognizer::SHAPE_SQUARE)
        return true;
    if (shape != CShapeRecognizer::SHAPE_LINE)
        return false;
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (size_t i = 1; i < points.GetCount(); ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    // The extents come from all the points, not just the two ends. With w 100 and h 40 the ratio
    // is 2.5 and passes; with h 60 it is about 1.67 and fails.
    const float w = maxX - minX;
    const float h = maxY - minY;
    // Exactly one extent of zero is a perfectly straight horizontal or vertical line. Settling it
    // here also keeps zero out of the divisions below.
    if ((w == 0) != (h == 0))
        return true;
    // After the test above, a zero width means a zero height too: all points coincide.
    if (w == 0)
        return false;
    // Within about 27 degrees of the horizontal or the vertical.
    return std::fabs(w / h) >= 2 || std::fabs(h / w) >= 2;
}

bool CAnnotationManipulator::CanRecognizedAsTableOutLine(IAnnotation4Base* object)
{
    if (!object)
        return false;
    if (!HasOnlyPenAnnotations(object) && object->GetAnnotationType() != ANNOTATION_STRAIGHTLINE)
        return false;
    // For a list one suitable child is enough, although the check above demands that all of its
    // members are pen strokes.
    if (CComPtr<IAnnotation4List> list = MakeList(object)) {
        const unsigned int count = list->GetCount();
        for (unsigned int i = 0; i < count; ++i) {
            CComPtr<IAnnotation4Base> child = list->GetSubAnnotationByIndex(i);
            if (child && CanRecognizedAsTableOutLine(child))
                return true;
        }
        return false;
    }
    CAtlArray<tagPenPointF> points;
    object->GetAnnotationAsVectorList(false, points, false);
    return CanBeTableOutLine(points);
}
