#pragma once

// The start of reading an "image" element, the same for the raster image
// and the download placeholder: the fixed-ratio flag, the common
// attributes and the position (the document scanner reads the last two
// the same way).

#include "CAnnotationBase.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"

namespace ImageElementPlacement {

// The common attributes, then the position: S_OK when both were read;
// otherwise what stopped it (a failure of the common attributes, or
// anything but S_OK for the position). Also how the document scanner's
// element starts.
inline HRESULT ReadBaseAndPosition(CAnnotationBase& object, TiXmlElement* element)
{
    HRESULT hr = object.CAnnotationBase::LoadFromXML(element);
    if (FAILED(hr))
        return hr;
    float values[4] = {};
    hr = CXMLAnnotationHelper::GetPositionFromNode(element, values);
    if (hr != S_OK)
        return hr;
    object.put_RawPosition(values[0], values[1], values[0] + values[2], values[1] + values[3], true);
    return S_OK;
}

// fixedRatio is the object's own flag, set only when "fixedratio" is
// there; then as ReadBaseAndPosition.
inline HRESULT Read(CAnnotationBase& image, TiXmlElement* element, bool& fixedRatio)
{
    if (!element)
        return E_INVALIDARG;
    long fixed = 0;
    if (CXMLElementReader::GetLongAttributeFromNode(element, "fixedratio", &fixed, CAtlString()) == S_OK)
        fixedRatio = fixed != 0;
    return ReadBaseAndPosition(image, element);
}

} // namespace ImageElementPlacement
