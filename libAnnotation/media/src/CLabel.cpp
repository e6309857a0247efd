/*
 * Wraps one annotation as the content of a label and passes loading, saving and property calls on
 * to it. The content comes from the constructor, from SetContent, or from LoadFromXML, which
 * creates it when there is none yet. An empty label is valid: its calls then do nothing or report
 * a neutral result.
 */
#include "CLabel.h"

#include "CAnnotationManipulator.h"
#include "CXMLAnnotationHelper.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "IAnnotation4Base.h"

CLabel::CLabel(IAnnotation4Base** content)
{
    // Assigning the raw pointer adds a reference, so the caller still has to release its own.
    if (content && *content)
        m_pContent = *content;
}

CLabel::~CLabel()
{
    m_pContent.Release();
}

void CLabel::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer)
{
    if (m_pContent)
        m_pContent->SaveToXML(flavour, writer, 0);
}

HRESULT CLabel::LoadFromXML(TiXmlElement* element, ITempFileManager* workingSet)
{
    // Existing content is reloaded in place, so its object and type stay; the factory below runs
    // only for an empty label.
    if (m_pContent)
        return m_pContent->LoadFromXML(element);
    IAnnotation4Base* made = nullptr;
    const HRESULT result
        = CXMLAnnotationHelper::CreateAnnotationFromXMLNode(element, workingSet, &made, false, false);
    // The factory's reference becomes the label's.
    if (made) {
        // Attach takes over the reference without adding one; a plain assignment would leave one
        // too many and leak the object. On failure the object is released and the label stays
        // empty.
        if (SUCCEEDED(result))
            m_pContent.Attach(made);
        else
            made->Release();
    }
    return result;
}

HRESULT CLabel::PutProperty(const CAnnProp& property)
{
    // An empty label also reports S_OK, so success does not prove that the property reached
    // anything.
    return m_pContent ? m_pContent->PutProperty(property) : S_OK;
}

HRESULT CLabel::GetProperty(CAnnProp* property)
{
    // For an empty label the result is S_OK while the caller's property is left untouched, so set
    // it to a default first.
    return m_pContent ? m_pContent->GetProperty(property) : S_OK;
}

bool CLabel::IsTextContent() const
{
    return m_pContent && CAnnotationManipulator::IsTextAnnotation(m_pContent.p);
}

bool CLabel::IsTextInShapeContent() const
{
    return m_pContent && CAnnotationManipulator::IsTextInShapeAnnotation(m_pContent.p);
}

ANNOTATION_TYPE CLabel::GetContentType() const
{
    // The value -1 means that there is no content.
    return m_pContent ? m_pContent->GetAnnotationType() : ANNOTATION_TYPE(-1);
}

void CLabel::SetContent(CComPtr<IAnnotation4Base>& content)
{
    // A null pointer is ignored, so this call can replace the content but not clear it.
    if (content)
        m_pContent = content;
}

unsigned char* CLabel::GetRenderingResult(float, int&, int&, unsigned int&, unsigned int&)
{
    return nullptr;
}

unsigned char* CLabel::GetCloseButtonImage(int& width, int& height, unsigned int& a, unsigned int& b)
{
    // When null is returned, the four output arguments keep their old values.
    if (!m_pCloseButtonBits
        && !CreateHDCBMP(16, 16, m_pCloseButtonDevice, m_hCloseButtonHandle1, m_hCloseButtonHandle2,
            &m_pCloseButtonBits, m_nCloseButtonA, m_nCloseButtonB))
        return nullptr;
    if (!m_pCloseButtonBits || !m_pCloseButtonDevice)
        return nullptr;
    {
        GXGraphicsContext context(m_pCloseButtonDevice);
        GXSolidBrush disc(Color(0xFF000000u));
        context.FillEllipse(&disc, 0.0f, 0.0f, 15.0f, 15.0f);
        GXPen cross(Color(0xFFFFFFFFu), 1.0f, false);
        context.DrawLine(&cross, 3.0f, 3.0f, 12.0f, 12.0f);
        context.DrawLine(&cross, 3.0f, 12.0f, 12.0f, 3.0f);
    }
    width = 16;
    height = 16;
    a = m_nCloseButtonA;
    b = m_nCloseButtonB;
    return m_pCloseButtonBits;
}

bool CLabel::CreateHDCBMP(
    int, int, QPaintDevice*&, void*&, void*&, unsigned char**, unsigned int&, unsigned int&)
{
    return false;
}
