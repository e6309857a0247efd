#pragma once

// Stages, converts and inserts outside files, clipboard data and gallery
// items into a lesson.

#include "LessonDeclarations.h"

class CExternalDataConverter {
public:
    CExternalDataConverter(bool flag, unsigned soundMask, unsigned videoMask);
    ~CExternalDataConverter();

    CExternalDataConverter(const CExternalDataConverter&) = delete;
    CExternalDataConverter& operator=(const CExternalDataConverter&) = delete;

    HRESULT InitializeToTempFileManager(const boost::shared_ptr<ITempFileManager>& workingSet,
        CAtlArray<COrvanFilePath>& files, IFileConverter* converter, ICommandUiDelegate* commandUi,
        CAtlArray<CComPtr<IAnnotation4Base>>& pictureObjects);
    HRESULT AddExternalDataToPage(PointF point, const boost::shared_ptr<IScrivletDocument>& document,
        int pageIndex, bool first, bool second, CAtlArray<ANNOTATION_ID>& ids, CAtlString group, bool third,
        bool fourth, bool fifth, bool sixth);
};
