#include "CMyRectFillElement.h"

#include "IORVANXMLWriter.h"

CMyRectFillElement::CMyRectFillElement(const CAtlStringA& fill, int x, int y, int width, int height)
    : m_strFill(fill)
    , m_nX(x)
    , m_nY(y)
    , m_nWidth(width)
    , m_nHeight(height)
{
}

static void CMyRectFillElementSize(IORVANXMLWriter* writer, const char* name, int value)
{
    if (value == -1)
        writer->WriteTextAttribute(name, "100%");
    else
        writer->WriteLongAttribute(name, value);
}

HRESULT CMyRectFillElement::Write(IORVANXMLWriter* writer) const
{
    if (!writer)
        return E_INVALIDARG;
    writer->startElement("rect");
    writer->WriteTextAttribute("fill", m_strFill.GetString());
    writer->WriteTextAttribute("stroke", "none");
    writer->WriteLongAttribute("x", m_nX);
    writer->WriteLongAttribute("y", m_nY);
    CMyRectFillElementSize(writer, "width", m_nWidth);
    CMyRectFillElementSize(writer, "height", m_nHeight);
    return writer->endElement("rect");
}
