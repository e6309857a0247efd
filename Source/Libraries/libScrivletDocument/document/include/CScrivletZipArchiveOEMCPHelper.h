#pragma once

// While it lives, zip entry names of one lesson container are decoded with
// the code page its manifest's file names suggest.
//
// The lookup it installs is process-wide: build and destroy helpers only
// while holding fileAccess_mutex, and end them in the reverse order of
// their construction.

#include "LessonDeclarations.h"

#include <memory>

class CScrivletZipArchiveOEMCPIndex;

class CScrivletZipArchiveOEMCPHelper {
public:
    explicit CScrivletZipArchiveOEMCPHelper(const COrvanFilePath& archive);
    ~CScrivletZipArchiveOEMCPHelper();

    CScrivletZipArchiveOEMCPHelper(const CScrivletZipArchiveOEMCPHelper&) = delete;
    CScrivletZipArchiveOEMCPHelper& operator=(const CScrivletZipArchiveOEMCPHelper&) = delete;

    // The code page the kit is told for a stored name that is not UTF-8.
    static void LookupProc(void* context, const char* bytes, int count, int* codePage);
    // Sets the application default and takes the platform's as the system
    // default; both are tried before the rest of the kit's table.
    static void SetApplicationDefaultOEMCP(int codePage);

    // The manifest's file names, normalised, in manifest order.
    int GetExpectedNameCount() const;

    static int _sysdefaultoemcp;
    static int _appdefaultoemcp;

private:
    void (*m_lookup)(void*, const char*, int, int*);
    void* m_context;
    std::unique_ptr<CScrivletZipArchiveOEMCPIndex> m_index;
};
