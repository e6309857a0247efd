#pragma once

// The process-wide handwriting language data: the engine installation's
// folder (a preference), its language and compatibility lists, the board
// languages the host wants offered, and the paths of the engine and of
// each language's resources. The host calls InitInstance once before the
// first GetInstance; the data is read once and kept for the process.

#include "CAtlArray.h"
#include "CAtlString.h"

class CHWRCompatible;

class CHWRManager {
public:
    CHWRManager(const CAtlString& path, const CAtlArray<unsigned int>& boardLanguages);
    ~CHWRManager();
    CHWRManager(const CHWRManager&) = delete;
    CHWRManager& operator=(const CHWRManager&) = delete;

    static void InitInstance(const CAtlString& path, const CAtlArray<unsigned int>& boardLanguages);
    // The folder from the "MyScriptPath" preference.
    static void InitInstance(const CAtlArray<unsigned int>& boardLanguages);
    static bool IsInited();
    static CHWRManager* GetInstance();

    // The "MyScriptPath" preference of the system-wide store, or the
    // default folder; true when the preference is set. It may begin with
    // "${origin}" (the executable's folder), expanded by its users.
    static bool GetInstallPath(CAtlString& path);
    // The user's "HandwritingID" under keyPath (else fallback), answered
    // by GetDefaultRecoLanguage.
    unsigned int GetRecoLanguage(unsigned int fallback, const CAtlString& keyPath) const;
    // The language itself when installed, else an installed one of the same
    // primary language, else 1033.
    unsigned int GetDefaultRecoLanguage(unsigned int language) const;

    bool GetEngine(CAtlString& path) const;
    // libMyScriptEngine.so for kind 0, libMyScriptHWR.so otherwise.
    bool GetEngine(int kind, CAtlString& path) const;
    bool GetResourcePath(const CAtlString& folder, CAtlString& path) const;
    bool GetResourceName(const CAtlString& folder, const CAtlString& name, CAtlString& path) const;
    // Kinds 0 (alphabet), 2 (linguistic), 3 (subset) and 4 (linguistic
    // free); false for other kinds, unlisted languages and empty names.
    bool GetResourceName(unsigned int language, int kind, CAtlString& path) const;
    bool GetCharSetPath(CAtlString& path) const;
    // The language's own character set, else the shared one.
    bool GetCharSetName(unsigned int language, CAtlString& path) const;
    bool GetPackage(CAtlString& path, const CAtlString& name) const;
    // Not supported: false.
    bool CreateResourceDir(const CAtlString& folder) const;
    // The languages offered (shownOnly) or installed, sorted; their count.
    int GetRecoLanguageList(CAtlArray<unsigned int>* languages, bool shownOnly) const;

    // By primary language (id & 0x3FF), then by the low 16 bits.
    static void SortArray(CAtlArray<unsigned int>& languages);
    // Appends the 17 languages boards offer; true.
    static bool GetBoardInstallLanguage(CAtlArray<unsigned int>& languages, bool unused);
    static bool GetBoardInstallLanguage(
        CAtlArray<unsigned int>& languages, CAtlString unused1, CAtlString unused2);

    const CHWRCompatible& GetCompatible() const { return *m_pCompatible; }

    static CHWRManager* m_instance;
    static CAtlString m_defaultInstallPath;
    static CAtlArray<unsigned int> m_defaultBoardLangArray;

private:
    // The installation folder as given.
    const CAtlString& InstallPath() const;

    CHWRCompatible* m_pCompatible;
};
