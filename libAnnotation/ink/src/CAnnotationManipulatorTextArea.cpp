// The text area inside a closed shape, found by hit tests on a private copy.

#include "CAnnotationManipulator.h"

#include "CBrushConfigureProp.h"
#include "CColorProp.h"
#include "CoAnnotationShape.h"
#include "IAnnotation4Base.h"

namespace {

const int TextAreaRounds = 45;
const float TextAreaMinFraction = 0.3f;

} // namespace

RectF CAnnotationManipulator::FindBestTextEditRect(IAnnotation4Base* object)
{
    const RectF whole(0, 0, 1, 1);
    CComPtr<IAnnotation4Base> copy = CloneAnnotation(object, nullptr);
    if (!copy)
        return whole;
    copy->put_RawPosition(0, 0, 100, 100, true);
    // The inside of an unfilled shape answers the interior; a filled one
    // answers its body. 0xFFFFFFFF leaves only a shape without a fill
    // style unfilled, so the copy's fill style is cleared as well.
    copy->PutProperty(CColorProp(PROPERTYID(2), 0xFFFFFFFFu));
    copy->PutProperty(CBrushConfigureProp(GXBrushConfigure()));

    float x = 49, y = 49, w = 2, h = 2;
    if (!FitsInside(copy, RectF(x, y, w, h)))
        return whole;
    bool left = true, right = true, top = true, bottom = true;
    for (int round = 0; round < TextAreaRounds; ++round) {
        if (left) {
            if (FitsInside(copy, RectF(x - 1, y, w, h))) {
                x -= 1;
                w += 1;
            } else {
                left = false;
            }
        }
        if (right) {
            if (FitsInside(copy, RectF(x, y, w + 1, h)))
                w += 1;
            else
                right = false;
        }
        if (top) {
            if (FitsInside(copy, RectF(x, y - 1, w, h))) {
                y -= 1;
                h += 1;
            } else {
                top = false;
            }
        }
        if (bottom) {
            if (FitsInside(copy, RectF(x, y, w, h + 1)))
                h += 1;
            else
                bottom = false;
        }
    }
    if (w / 100 < TextAreaMinFraction || h / 100 < TextAreaMinFraction)
        return whole;
    return RectF(x / 100, y / 100, w / 100, h / 100);
}
