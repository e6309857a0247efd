#include "CScrivletZipArchiveOEMCPHelper.h"

CScrivletZipArchiveOEMCPHelper::CScrivletZipArchiveOEMCPHelper(const COrvanFilePath& archive)
{
    // not built yet
}

CScrivletZipArchiveOEMCPHelper::~CScrivletZipArchiveOEMCPHelper() = default;
