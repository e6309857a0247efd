/*
 * Holds the one resource manager shared through static members, creates it on first request and
 * loads it for a language, folder and product. Initialize may be called repeatedly; a changed
 * language id replaces the manager, the same id goes on with the existing one.
 */
#include "CResourceManagerFactory.h"

#include "CResourceManagerLinux.h"

CResourceManagerLinux* CResourceManagerFactory::m_pResourceManager = nullptr;
unsigned int CResourceManagerFactory::m_GlobalLanguageID = 0;
CAtlString CResourceManagerFactory::m_csLanguageFilesPath;
CAtlString CResourceManagerFactory::m_csProductName;

IOrvanResourceManager* CResourceManagerFactory::GetResourceManager()
{
    if (m_pResourceManager == nullptr)
        m_pResourceManager = new CResourceManagerLinux;
    return m_pResourceManager;
}

void CResourceManagerFactory::FreeResourceManager()
{
    // Pointers handed out by GetResourceManager become invalid here, also when Initialize switches
    // the language. Clearing the member makes the next request create a new manager.
    delete m_pResourceManager;
    m_pResourceManager = nullptr;
}

bool CResourceManagerFactory::Initialize(
    unsigned int languageId, const COrvanDirectoryPath& folder, const CAtlString& product)
{
    // A new language starts from empty tables.
    if (languageId != m_GlobalLanguageID)
        FreeResourceManager();
    m_GlobalLanguageID = languageId;
    m_csLanguageFilesPath = folder.GetDirectoryPathString();
    m_csProductName = product;
    GetResourceManager();
    return m_pResourceManager->Initialize(
        m_GlobalLanguageID, COrvanDirectoryPath(m_csLanguageFilesPath), m_csProductName);
}
