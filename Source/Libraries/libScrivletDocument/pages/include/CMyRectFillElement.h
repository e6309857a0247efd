#pragma once

// A rectangle filled with a pattern, written after the protected layer's
// definitions.

#include "CAtlStringA.h"
#include "WinTypes.h"

class IORVANXMLWriter;

class CMyRectFillElement {
public:
    CMyRectFillElement(const CAtlStringA& fill, int x, int y, int width, int height);

    // One "rect"; a width or height of -1 is written as "100%".
    HRESULT Write(IORVANXMLWriter* writer) const;

    CAtlStringA m_strFill;
    int m_nX;
    int m_nY;
    int m_nWidth;
    int m_nHeight;
};
