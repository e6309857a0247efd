// A table cell's element in the page: "svg" of class "cell".

#include "CTableCell.h"

#include "CAnnotationManipulator.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CTableData.h"
#include "CXMLAnnotationHelper.h"
#include "IORVANXMLWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// A value of whole hundredths written as the writer writes any number:
// two decimals, never "-0.00".
void TableCellWriteHundredths(IORVANXMLWriter* writer, const char* name, double value)
{
    char text[400];
    const std::to_chars_result r
        = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 2);
    *r.ptr = 0;
    const bool negativeZero = text[0] == '-' && std::strcmp(text + 1, "0.00") == 0;
    writer->WriteTextAttribute(name, negativeZero ? text + 1 : text);
}

} // namespace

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
    // The far edges as their lines hold them, not as x + width in single
    // precision; the extents are the differences of the edges as written,
    // so that a read ends the cell on the line its neighbour starts at.
    double right = double(m_X) + double(m_Width);
    double bottom = double(m_Y) + double(m_Height);
    if (HasAllSeperators()) {
        right = std::max(m_LeftSeperator->m_Position, m_RightSeperator->m_Position);
        bottom = std::max(m_TopSeperator->m_Position, m_BottomSeperator->m_Position);
    }
    const double x = CTableData::SavedPosition(m_X);
    const double y = CTableData::SavedPosition(m_Y);
    TableCellWriteHundredths(writer, "x", x);
    TableCellWriteHundredths(writer, "y", y);
    TableCellWriteHundredths(writer, "width", CTableData::SavedPosition(right) - x);
    TableCellWriteHundredths(writer, "height", CTableData::SavedPosition(bottom) - y);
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
