#pragma once

// The description of one page: what its SVG form holds, exchanged between
// page models, page imports and page files.

#include "LessonDeclarations.h"

class CTemplateInfo {
public:
    explicit CTemplateInfo(ITempFileManager* workingSet);
    ~CTemplateInfo();

    CTemplateInfo(const CTemplateInfo&) = delete;
    CTemplateInfo& operator=(const CTemplateInfo&) = delete;

    HRESULT ReadPageFromSVGFile(const COrvanFilePath& file, bool informationOnly);
    HRESULT ReadPageFromXML(TiXmlElement* element, bool first, bool second);
    HRESULT WritePageToXML(IORVANXMLWriter* writer, XSAVE flavour, long pageNumber);
    HRESULT MoveAnnotationsToProtectedLayer();
    HRESULT SavePageToGalleryItemFile(const COrvanFilePath& file, const COrvanDirectoryPath& workFolder);
    HRESULT SavePageToCompactGalleryItemFile(
        const COrvanFilePath& file, const bool& nested, const COrvanDirectoryPath& workFolder);
};
