/*
 * Defines the texts that describe XML attributes to the code that reads them, such as the straight
 * line's LoadFromXML. They are objects built during static initialisation, so initialisers of
 * globals in other source files must not rely on them. A const at namespace scope is private to
 * its file unless declared extern beforehand, so the include above matters to everyone who links
 * to these names.
 */
#include "InkXMLDescriptions.h"

const CAtlString XMLDescriptionStrokeWidth(
    L"Annotation's stroke-width parameter, specifies the line thickness of an annotation.");
const CAtlString XMLDescriptionStroke(L"Annotation's stroke parameter, specifies the color used.");
const CAtlString XMLDescriptionFadeTime(
    L"Annotation's fade time parameter, specifies the fadeout time for pen.");
const CAtlString XMLDescriptionFixedRatio(
    L"Annotation's fixedratio parameter, decides whether aspect ratio should be preserved or not.");
const CAtlString XMLDescriptionStrokeDashArray(
    L"Annotation's stroke-dasharray parameter, specifies the line style used in an annotation.");
// The compiler joins adjacent literals without adding anything, so the blank before the closing
// quote of the first piece is needed.
const CAtlString XMLDescriptionMarkerStart(
    L"Annotation's marker-start parameter, specifies the line start in an annotation. Provides enum values "
    L"like eGXLineCapNoAnchor.");
const CAtlString XMLDescriptionMarkerEnd(L"Annotation's marker-end parameter, specifies the line end in an "
                                         L"annotation. Provides enum values like eGXLineCapNoAnchor.");
const CAtlString XMLDescriptionMagicPen(
    L"Annotation's magicpen attribute, gives true/fase value on presence of magic pen.");
const CAtlString XMLDescriptionShapeRecognition(
    L"Annotation's shaperecognition attribute, gives true/fase value on presence of shape recognition pen.");
const CAtlString XMLDescriptionFadeEnable(
    L"Annotation's fade enable parameter, specifies whether the fade property is enable for the pen tool.");
const CAtlString XMLDescriptionOriginalWidth(
    L"OrigWidth attribute of InkBased annotation, specifies the original width of an Ink annotation.");
const CAtlString XMLDescriptionPenWidthMultiplier(
    L"thicknessMultiplier attribute of InkBased annotation, specifies the thickness multiplier value to the "
    L"original width of an Ink annotation.");
// This text and the next three go with x1, y1, x2 and y2 in the straight line's load. They merely
// describe: the check for a finite number is made in StraightLineReadCoordinate.
const CAtlString XMLDescriptionPtStartX(
    L"Annotation's x1 attribute, specifies the x coordinate of line start; valid value float.");
const CAtlString XMLDescriptionPtStartY(
    L"Annotation's y1 attribute, specifies the y coordinate of line start; valid value float.");
const CAtlString XMLDescriptionPtEndX(
    L"Annotation's x2 attribute, specifies the x coordinate of line end; valid value float.");
const CAtlString XMLDescriptionPtEndY(
    L"Annotation's y2 attribute, specifies the y coordinate of line end; valid value float.");
const CAtlString XMLDescriptionD(
    L"Curve annotation's d attribute, gives all the points used in the Curve annotation.");
