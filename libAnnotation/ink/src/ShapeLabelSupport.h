#pragma once

// Text labels of the shape's measurement overlays: "Arial" 10, centred,
// top at the point, anti-aliased.

#include "Color.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXStringFormat.h"
#include "IAnnotation4Base.h"

#include <memory>

namespace ShapeLabelSupport {

inline std::unique_ptr<GXFont> MakeLabelFont(float size = 10)
{
    return std::unique_ptr<GXFont>(new GXFont(CAtlString(L"Arial"), size, GXFontStyleRegular, GXUnitWorld));
}

inline std::unique_ptr<GXStringFormat> MakeLabelFormat()
{
    std::unique_ptr<GXStringFormat> format(new GXStringFormat());
    format->SetAlignment(GXStringAlignmentCenter);
    // The text's top at the point.
    format->SetLineAlignment(GXStringAlignmentNear);
    format->SetTrimming(GXStringTrimmingNone);
    return format;
}

} // namespace ShapeLabelSupport
