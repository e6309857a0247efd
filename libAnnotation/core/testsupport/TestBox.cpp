/*
 * Draws, saves and counts test boxes, with the draw record kept per box and the destruction count
 * shared by the whole program.
 */
#include "TestBox.h"

#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "IORVANXMLWriter.h"

namespace {
// Not reset between tests, so compare the count before and after.
int g_destroyed = 0;
}

TestBox::TestBox(ANNOTATION_TYPE type, ITempFileManager* workingSet)
    : CAnnotationBase(workingSet)
    , m_type(type)
{
}

TestBox::~TestBox()
{
    ++g_destroyed;
}

int TestBox::Destroyed()
{
    return g_destroyed;
}

HRESULT TestBox::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // Checked before startElement, so the legacy form isn't nested in a testbox.
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    writer->startElement("testbox");
    AddAttributes(flavour, writer);
    writer->endElement("testbox");
    return S_OK;
}

HRESULT TestBox::DrawAnnotation(const Context& context, RectF clip, bool flag, float scale)
{
    // Recorded before the context check, so drawing without one still counts.
    m_lastClip = clip;
    ++m_drawCount;
    if (!context)
        return S_OK;
    // Opaque black, with the object's opacity as alpha.
    GXSolidBrush brush(Color(uint8_t(m_nOpacity), 0, 0, 0));
    return context->FillRectangle(&brush, m_rcBounds);
}
