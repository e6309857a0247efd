#pragma once

// Keeps the one resource manager of the process and replaces it when the
// language changes, so a new language starts from empty tables while further
// products of the same language add to them. Not locked: fill it on the
// thread that owns the Qt application at start-up, read it afterwards.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "IOrvanResourceManager.h"

class CResourceManagerLinux;

class CResourceManagerFactory {
public:
    // The manager, made with empty tables when there is none yet.
    static IOrvanResourceManager* GetResourceManager();
    static void FreeResourceManager();
    // Switches to the language and loads the product's ".strings" file from
    // the language's subfolder of folder; true when that subfolder exists.
    static bool Initialize(
        unsigned int languageId, const COrvanDirectoryPath& folder, const CAtlString& product);

    static CResourceManagerLinux* m_pResourceManager;
    static unsigned int m_GlobalLanguageID;
    static CAtlString m_csLanguageFilesPath;
    static CAtlString m_csProductName;
};
