// A table cell's element in the page: "svg" of class "cell".

#include "CTableCell.h"

#include "CAnnotationManipulator.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CXMLAnnotationHelper.h"
#include "IORVANXMLWriter.h"

HRESULT CTableCell::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer)
{
    if (!writer)
        return S_OK;
    HRESULT result = S_OK;
    writer->startElement("svg");
    writer->WriteTextAttribute("class", "cell");
    writer->WriteBOOLAttribute("st_cellshow", m_Show);
    if (flavour != XSAVE_WEBEXPORT) {
        SaveGemeotryToXML(writer);
        writer->startElement("st_cellset");
        m_CellProperty.SavePropertyToXML(writer);
        writer->endElement("st_cellset");
        if (m_Content)
            result = m_Content->SaveToXML(flavour, writer, 0);
    } else {
        result = SaveCellToHtml(writer);
    }
    writer->endElement("svg");
    return FAILED(result) ? result : S_OK;
}

void CTableCell::SaveGemeotryToXML(IORVANXMLWriter* writer)
{
    if (!writer)
        return;
    SetBoundingBoxBySeperator();
    writer->WriteFloatAttribute("x", m_X);
    writer->WriteFloatAttribute("y", m_Y);
    writer->WriteFloatAttribute("width", m_Width);
    writer->WriteFloatAttribute("height", m_Height);
}

HRESULT CTableCell::LoadContentFromXML(TiXmlElement* element, ITempFileManager* workingSet)
{
    if (!element)
        return S_OK;
    CComPtr<IAnnotation4Base> object;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLNode(element, workingSet, &object, false, false))
        || !object)
        return S_OK;
    m_Content = object;
    AdjustContentPosition();
    if (CAnnotationManipulator::IsTextAnnotation(m_Content.p)) {
        CFontInfoProp font;
        if (SUCCEEDED(m_Content->GetProperty(&font)))
            m_CellProperty.SetFont(font.m_Value);
    }
    m_Content->PutProperty(CLongProp(PROPERTYID(4), m_CellProperty.GetTransparency()));
    return S_OK;
}
