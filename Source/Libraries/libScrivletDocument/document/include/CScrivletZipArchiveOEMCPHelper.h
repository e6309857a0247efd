#pragma once

// While it lives, zip entry names of one lesson container are decoded with
// the code page its manifest's file names suggest.

#include "LessonDeclarations.h"

class CScrivletZipArchiveOEMCPHelper {
public:
    explicit CScrivletZipArchiveOEMCPHelper(const COrvanFilePath& archive);
    ~CScrivletZipArchiveOEMCPHelper();

    CScrivletZipArchiveOEMCPHelper(const CScrivletZipArchiveOEMCPHelper&) = delete;
    CScrivletZipArchiveOEMCPHelper& operator=(const CScrivletZipArchiveOEMCPHelper&) = delete;
};
