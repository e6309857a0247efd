#pragma once

// The start of reading an "image" element, the same for the raster image
// and the download placeholder: the fixed-ratio flag, the common
// attributes and the position.

#include "CAnnotationBase.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"

namespace ImageElementPlacement {

// fixedRatio is the object's own flag, set only when "fixedratio" is
// there. S_OK when all was read; otherwise what stopped it (a failure of
// the common attributes, or anything but S_OK for the position).
inline HRESULT Read(CAnnotationBase& image, TiXmlElement* element, bool& fixedRatio)
{
    if (!element)
        return E_INVALIDARG;
    long fixed = 0;
    if (CXMLElementReader::GetLongAttributeFromNode(element, "fixedratio", &fixed, CAtlString()) == S_OK)
        fixedRatio = fixed != 0;
    HRESULT hr = image.CAnnotationBase::LoadFromXML(element);
    if (FAILED(hr))
        return hr;
    float values[4] = {};
    hr = CXMLAnnotationHelper::GetPositionFromNode(element, values);
    if (hr != S_OK)
        return hr;
    image.put_RawPosition(values[0], values[1], values[0] + values[2], values[1] + values[3], true);
    return S_OK;
}

} // namespace ImageElementPlacement
