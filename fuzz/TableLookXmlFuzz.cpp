// The look of a table from a page file: the bytes' root element read as the
// table-wide record (outline, cell fill, font), written back and read again;
// the outline and the fill's kind, colour and id must survive, the id must
// be one the brush registry can hand out. The same element is read as a
// cell record and copied into the per-cell property record.

#include "CBasicTableProperty.h"
#include "CComPtr.h"
#include "CTableBasicProperties.h"
#include "CTiXmlParseGuard.h"
#include "FuzzSupport.h"
#include "GXBrushHelper.h"
#include "IORVANXMLWriter.h"

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <tinyxml.h>

namespace {

std::string TableLookSave(const CBasicTableProperty& table)
{
    CComPtr<IORVANXMLWriter> writer;
    FUZZ_CHECK(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer) == S_OK);
    writer->startElement("st_tableset");
    table.SavePropertyToXML(writer);
    writer->endElement("st_tableset");
    writer->startElement("defs");
    GXBrushHelper::BeginSaveSVG();
    table.SaveBrushToXML(writer);
    table.SaveBrushToXML(writer);
    GXBrushHelper::EndSaveSVG();
    writer->endElement("defs");
    const CAtlStringA output = writer->get_output();
    return std::string(output.GetString(), size_t(output.GetLength()));
}

void TableLookCheckBrush(const CBasicTableProperty& table)
{
    const GXBrushConfigure* brush = nullptr;
    table.QueryBrushProperty(&brush);
    FUZZ_CHECK(brush);
    FUZZ_CHECK(brush->m_ID >= 1 && brush->m_ID < INT_MAX);
    FUZZ_CHECK(GXBrushHelper::m_IDCounter >= 1 && GXBrushHelper::m_IDCounter < INT_MAX);
    const CFontInfo font = table.GetCellProperty().GetFont();
    FUZZ_CHECK(!std::isnan(font.m_Size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mosaiq::fuzz::EnsureGuiApplication();
    TiXmlDocument document;
    {
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, reinterpret_cast<const char*>(data), size) || !document.RootElement())
            return 0;
    }
    GXBrushHelper::BeginDocument();
    TiXmlElement* root = document.RootElement();

    CBasicTableProperty table;
    table.LoadFromXML(root);
    TableLookCheckBrush(table);
    const std::string first = TableLookSave(table);

    TiXmlDocument again;
    {
        CTiXmlParseGuard guard(false);
        FUZZ_CHECK(guard.Parse(again, first.c_str(), first.size()) && again.RootElement());
    }
    CBasicTableProperty back;
    back.LoadFromXML(again.RootElement());
    TableLookCheckBrush(back);
    // A dash pattern of thickness 0 reads back as dots ("0,0").
    const CBasicLineProperty before = table.GetOutLineProperty();
    CBasicLineProperty after = back.GetOutLineProperty();
    if (before.GetLineThickness() == 0)
        after.SetDashStyle(before.GetDashStyle());
    FUZZ_CHECK(after == before);
    const GXBrushConfigure a = table.GetCellProperty().GetBkBrush();
    const GXBrushConfigure b = back.GetCellProperty().GetBkBrush();
    if (a.m_BrushType == GXBrushConfigure::Solid) {
        FUZZ_CHECK(b.m_BrushType == GXBrushConfigure::Solid);
        FUZZ_CHECK(a.m_ID == b.m_ID);
        FUZZ_CHECK(a.Pseudo_GetColor() == b.Pseudo_GetColor());
    }

    CTableBasicProperties record;
    record.m_CellProperties.push_back(new CBasicCellProperty);
    record.m_CellProperties.back()->LoadFromXML(root);
    record.m_CommonProperty.LoadFromXML(root);
    std::unique_ptr<CAnnProp> copy(record.Clone());
    CTableBasicProperties target;
    target.CopyFrom(*copy);
    FUZZ_CHECK(target.m_CellProperties.size() == 1);
    GXBrushHelper::EndDocument();
    return 0;
}
