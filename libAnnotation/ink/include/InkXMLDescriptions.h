/*
 * The texts are only declared here and defined once elsewhere; extern is needed because a
 * namespace-scope const would otherwise be private to each source file. Their construction order
 * across source files is not fixed, so another file's static initialiser must not rely on them.
 */
#pragma once

// Descriptions of the stroke attributes, handed to the attribute readers
// (which accept them for their logs).

#include "CAtlString.h"

extern const CAtlString XMLDescriptionStrokeWidth;
extern const CAtlString XMLDescriptionStroke;
extern const CAtlString XMLDescriptionFadeTime;
extern const CAtlString XMLDescriptionFixedRatio;
extern const CAtlString XMLDescriptionStrokeDashArray;
extern const CAtlString XMLDescriptionMarkerStart;
extern const CAtlString XMLDescriptionMarkerEnd;
extern const CAtlString XMLDescriptionMagicPen;
extern const CAtlString XMLDescriptionShapeRecognition;
extern const CAtlString XMLDescriptionFadeEnable;
extern const CAtlString XMLDescriptionOriginalWidth;
extern const CAtlString XMLDescriptionPenWidthMultiplier;
extern const CAtlString XMLDescriptionPtStartX;
extern const CAtlString XMLDescriptionPtStartY;
extern const CAtlString XMLDescriptionPtEndX;
extern const CAtlString XMLDescriptionPtEndY;
extern const CAtlString XMLDescriptionD;
