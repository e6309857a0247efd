#include "CAutoExportData.h"

CAutoExportData::CAutoExportData()
{
    // not built yet
}

CAutoExportData::~CAutoExportData() = default;

bool CAutoExportData::SetAutoExportType(AEXP_TYPE type)
{
    // not built yet
    return false;
}

bool CAutoExportData::SetAutoExportTime(int minutes)
{
    // not built yet
    return false;
}

void CAutoExportData::SetAutoExportPath(COrvanFilePath path)
{
    // not built yet
}

HRESULT CAutoExportData::SaveToXML(IORVANXMLWriter* writer)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CAutoExportData::LoadFromXML(TiXmlElement* element)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CAutoExportData::SaveToFile(COrvanFilePath file)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CAutoExportData::LoadFromFile(COrvanFilePath file)
{
    // not built yet
    return E_NOTIMPL;
}

CAtlString CAutoExportData::GetWritableAutoExportPath()
{
    // not built yet
    return {};
}

AEXP_TYPE CAutoExportData::GetAutoExportType() const
{
    // not built yet
    return AEXP_NONE;
}

int CAutoExportData::GetAutoExportTime() const
{
    // not built yet
    return 0;
}

long CAutoExportData::GetAutoExportImageWidth() const
{
    // not built yet
    return 0;
}

void CAutoExportData::SetAutoExportImageWidth(long width)
{
    // not built yet
}
