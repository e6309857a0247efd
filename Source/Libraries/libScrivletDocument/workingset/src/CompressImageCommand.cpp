#include "CompressImageCommand.h"

#include "IAnnotation4Base.h"

OrvanCompressImage::CCompressImageCommand::CCompressImageCommand(const ICommandUiDelegate* commandUi)
{
    // not built yet
}

OrvanCompressImage::CCompressImageCommand::~CCompressImageCommand() = default;

bool OrvanCompressImage::CCompressImageCommand::IsCompressibleImageType(const COrvanFilePath& file)
{
    // not built yet
    return false;
}

bool OrvanCompressImage::CCompressImageCommand::ImageIsCompressible(const COrvanFilePath& file)
{
    // not built yet
    return false;
}

void OrvanCompressImage::CCompressImageCommand::DeleteTempImageFolder()
{
    // not built yet
}

bool OrvanCompressImage::CCompressImageCommand::IsOptimizationRequired(
    const CAtlArray<CComPtr<IAnnotation4Base>>& objects)
{
    // not built yet
    return false;
}

void OrvanCompressImage::CCompressImageCommand::CompressAllImages(
    CAtlArray<COrvanFilePath>& files, CAtlArray<CComPtr<IAnnotation4Base>>& objects)
{
    // not built yet
}
