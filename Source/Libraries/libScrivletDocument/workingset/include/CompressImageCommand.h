#pragma once

// The picture-resolution decisions on insert, edit and save.

#include "LessonDeclarations.h"

namespace OrvanCompressImage {

class CCompressImageCommand {
public:
    explicit CCompressImageCommand(const ICommandUiDelegate* commandUi);
    ~CCompressImageCommand();

    CCompressImageCommand(const CCompressImageCommand&) = delete;
    CCompressImageCommand& operator=(const CCompressImageCommand&) = delete;

    static bool IsCompressibleImageType(const COrvanFilePath& file);
    static bool ImageIsCompressible(const COrvanFilePath& file);
    static void DeleteTempImageFolder();
    bool IsOptimizationRequired(const CAtlArray<CComPtr<IAnnotation4Base>>& objects);
    void CompressAllImages(CAtlArray<COrvanFilePath>& files, CAtlArray<CComPtr<IAnnotation4Base>>& objects);
};

} // namespace OrvanCompressImage
