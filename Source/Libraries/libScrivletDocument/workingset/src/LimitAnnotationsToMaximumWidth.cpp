/*
 * Shrinks annotations that are too wide by rewriting their raw positions, keeping their
 * proportions. Single objects are each limited on their own, while a group is scaled by one common
 * factor taken from its widest member. Null entries and objects whose position cannot be read are
 * left alone in both modes.
 */
#include "LimitAnnotationsToMaximumWidth.h"

#include "CAnnotationArray.h"
#include "IAnnotation4Base.h"

#include <algorithm>

void LimitAnnotationsToMaximumWidth(CAnnotationArray& objects, float maxWidth, bool asGroup)
{
    if (!asGroup) {
        for (size_t i = 0; i < objects.GetCount(); ++i) {
            IAnnotation4Base* object = objects[i];
            float left = 0, top = 0, right = 0, bottom = 0;
            if (!object || FAILED(object->get_RawPosition(&left, &top, &right, &bottom)))
                continue;
            const float width = right - left;
            // The top left corner stays fixed and the height follows the width: 1000 by 500 with a
            // maxWidth of 400 becomes 400 by 200.
            if (width > maxWidth && width > 0)
                object->put_RawPosition(
                    left, top, left + maxWidth, top + (bottom - top) * maxWidth / width, true);
        }
        return;
    }

    constexpr float groupWidth = 800.0f;
    float largest = 0;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        float left = 0, top = 0, right = 0, bottom = 0;
        if (objects[i] && SUCCEEDED(objects[i]->get_RawPosition(&left, &top, &right, &bottom)))
            largest = std::max(largest, right - left);
    }
    if (largest <= groupWidth)
        return;
    // Here largest is above 800, so the factor is below 1 and the division is defined. Positions
    // are scaled along with sizes to keep the layout: with a widest member of 1600 the factor is
    // 0.5, and an object at left 200 moves to 100.
    const float factor = groupWidth / largest;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        float left = 0, top = 0, right = 0, bottom = 0;
        if (!object || FAILED(object->get_RawPosition(&left, &top, &right, &bottom)))
            continue;
        const float width = right - left;
        const float height = bottom - top;
        object->put_RawPosition(left * factor, top * factor, left * factor + width * factor,
            top * factor + height * factor, true);
    }
}
