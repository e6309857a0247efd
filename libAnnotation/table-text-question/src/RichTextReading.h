#pragma once

// Numbers of the page file's text attributes. A value that is not finite
// ("nan", "inf", or a number beyond the float range) counts as absent: it
// would poison every measure and drawing transform computed from it.

#include "CAtlString.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"

#include <cmath>

// As CXMLElementReader::GetFloatAttributeFromNode, but a value that is not
// finite is refused as a missing one (E_INVALIDARG), value untouched.
inline HRESULT ReadFiniteFloatAttribute(
    TiXmlElement* element, const char* name, float* value, const CAtlString& description)
{
    float read = 0;
    const HRESULT hr = CXMLElementReader::GetFloatAttributeFromNode(element, name, &read, description);
    if (FAILED(hr))
        return hr;
    if (!std::isfinite(read))
        return E_INVALIDARG;
    *value = read;
    return S_OK;
}

// The same for a coordinate or extent: held within the page-object range
// (CXMLAnnotationHelper::ClampCoordinate), as every object's geometry is.
inline HRESULT ReadCoordinateAttribute(
    TiXmlElement* element, const char* name, float* value, const CAtlString& description)
{
    float read = 0;
    const HRESULT hr = ReadFiniteFloatAttribute(element, name, &read, description);
    if (SUCCEEDED(hr))
        CXMLAnnotationHelper::ClampCoordinate(double(read), *value);
    return hr;
}

// Points from the pixels (96 per inch) the page file writes. Worked in
// double: a large finite size must not overflow on the way.
inline float PointsFromPixels(float pixels)
{
    return static_cast<float>(double(pixels) * 72.0 / 96.0);
}
