#include "xmlpage.h"

#include "ITempFileManager.h"

CTemplateInfo::CTemplateInfo(ITempFileManager* workingSet)
{
    // not built yet
}

CTemplateInfo::~CTemplateInfo() = default;

HRESULT CTemplateInfo::ReadPageFromSVGFile(const COrvanFilePath& file, bool informationOnly)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CTemplateInfo::ReadPageFromXML(TiXmlElement* element, bool first, bool second)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CTemplateInfo::WritePageToXML(IORVANXMLWriter* writer, XSAVE flavour, long pageNumber)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CTemplateInfo::MoveAnnotationsToProtectedLayer()
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CTemplateInfo::SavePageToGalleryItemFile(
    const COrvanFilePath& file, const COrvanDirectoryPath& workFolder)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CTemplateInfo::SavePageToCompactGalleryItemFile(
    const COrvanFilePath& file, const bool& nested, const COrvanDirectoryPath& workFolder)
{
    // not built yet
    return E_NOTIMPL;
}
