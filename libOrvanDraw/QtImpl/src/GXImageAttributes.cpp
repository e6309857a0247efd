/*
 * Reports failure from each setter without storing anything: E_FAIL as a rule, E_INVALIDARG when
 * the colour matrix is null.
 */
#include "GXImageAttributes.h"

GXImageAttributes::GXImageAttributes() = default;

GXImageAttributes::~GXImageAttributes() = default;

HRESULT GXImageAttributes::SetColorKey(const Color&, const Color&, eGXColorAdjustType)
{
    return E_FAIL;
}

HRESULT GXImageAttributes::SetColorMatrix(const GXColorMatrix* matrix)
{
    return matrix ? E_FAIL : E_INVALIDARG;
}

HRESULT GXImageAttributes::SetWrapMode(const eGXWrapMode&)
{
    return E_FAIL;
}
