// The attribute forms page objects share, read from every element of a
// document parsed from the bytes: dash pattern, line-cap marker, point list,
// bounding box and transform. A reader that fails leaves its outputs as they
// were; a transform's angle is always finite.

#include "CXMLAnnotationHelper.h"
#include "FuzzSupport.h"
#include "XmlWalk.h"

#include <cmath>
#include <string>
#include <tinyxml.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (document.Error())
        return 0;
    const CAtlString description(L"fuzz");
    ForEachElement(&document, [&](TiXmlElement* element) {
        for (const char* name : { "stroke-dasharray", "marker-start", "marker-end", "transform" }) {
            eGXDashStyle style = static_cast<eGXDashStyle>(-7);
            if (FAILED(CXMLAnnotationHelper::GetDashStyleAttributeFromElement(element, name, &style, description)))
                FUZZ_CHECK(style == static_cast<eGXDashStyle>(-7));
            eGXLineCap cap = static_cast<eGXLineCap>(-7);
            if (FAILED(CXMLAnnotationHelper::GetLineCapFromNode(element, name, &cap, description)))
                FUZZ_CHECK(cap == static_cast<eGXLineCap>(-7));
            float rotation = 1;
            bool flipH = true, flipV = true;
            CXMLAnnotationHelper::GetTransformAttributeFromNode(element, name, &rotation, &flipH, &flipV);
            FUZZ_CHECK(std::isfinite(rotation));
        }

        CAtlArray<PointF> points;
        points.Add(PointF(-7, -7));
        if (FAILED(CXMLAnnotationHelper::GetPointsAttributeFromNode(element, points)))
            FUZZ_CHECK(points.GetCount() == 1 && points[0].X == -7);

        float left = -7, top = -7, right = -7, bottom = -7;
        if (!CXMLAnnotationHelper::LoadBoundingBoxFromXML(element, left, top, right, bottom))
            FUZZ_CHECK(left == -7 && top == -7 && right == -7 && bottom == -7);
    });
    return 0;
}
