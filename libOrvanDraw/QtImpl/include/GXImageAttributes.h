#pragma once

// How an image is to be recoloured when drawn. Accepted by the drawing
// context for the interface's sake: nothing can be set, and nothing is
// applied.

#include "Color.h"
#include "GXEnums.h"
#include "WinTypes.h"

class GXColorMatrix;

class GXImageAttributes {
public:
    GXImageAttributes();
    virtual ~GXImageAttributes();

    // Colour keys are not supported: E_FAIL.
    virtual HRESULT SetColorKey(const Color& low, const Color& high, eGXColorAdjustType type);
    // E_INVALIDARG for a null matrix; colour matrices are not supported: E_FAIL.
    virtual HRESULT SetColorMatrix(const GXColorMatrix* matrix);
    // E_FAIL.
    virtual HRESULT SetWrapMode(const eGXWrapMode& mode);
};
