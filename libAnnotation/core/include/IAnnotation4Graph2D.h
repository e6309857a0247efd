#pragma once

// The face of the 2-D graph object. The page-object core only asks whether
// an object answers it (a graph's children keep their angle, so they show
// no rotation handle); its operations are declared with the code that
// calls them.

#include "IUnknown.h"

// {E718C054-4514-46B6-ACB0-D6DF8D822D73}
inline constexpr _GUID UUID_IAnnotation4Graph2D
    = { 0xE718C054, 0x4514, 0x46B6, { 0xAC, 0xB0, 0xD6, 0xDF, 0x8D, 0x82, 0x2D, 0x73 } };
