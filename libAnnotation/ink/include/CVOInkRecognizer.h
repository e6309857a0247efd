#pragma once

// The handwriting recogniser over the MyScript engine, a library loaded at
// run time from the engine folder of the handwriting language data
// (CHWRManager). The library is loaded once per process and stays loaded
// while any recogniser that initialised lives; the last one to shut down
// closes it. Every engine failure prints one line on standard error and
// answers E_FAIL.

#include "IORVANInkRecognizer.h"
#include "MyScriptEngineApi.h"

#include <cstdio>

class CVOInkRecognizer : public IORVANInkRecognizer {
public:
    CVOInkRecognizer();
    ~CVOInkRecognizer() override;
    CVOInkRecognizer(const CVOInkRecognizer&) = delete;
    CVOInkRecognizer& operator=(const CVOInkRecognizer&) = delete;

    int Init(int language);
    int Shutdown();

    int OpenSession(bool, bool) override;
    int AddStroke(const CAtlArray<PointF>& points) override;
    int GetAnswers(CAtlArray<CAtlString>& answers) override;
    int CloseSession() override;
    bool IsInkRecognitionEnabled() override { return m_bEnabled; }
    bool IsInkRecognitionSupported() override { return m_bEnabled; }

    // Not supported: S_FALSE.
    int SetRecognizerContextByLanguage(int);
    int GetInstalledRecognizers(CAtlArray<CAtlString>&);

    // 0 when ok; otherwise the engine's error (or that there is no engine)
    // on standard error and E_FAIL.
    int Verify(bool ok);
    // A leading "${origin}" stands for the executable's folder.
    _voReference* LoadEngineObject(const char* path);
    int StoreEngineObject(_voReference* object, const char* path);

    static size_t readFuncFILE(void* buffer, size_t length, void* file);
    static size_t writeFuncFILE(const void* data, size_t length, void* file);
    // A new[] byte string in the process's code page; null when empty.
    static char* ConvertWideStringToAnsiString(const wchar_t* text);

    _voReference* m_hRecognizer;
    _voReference* m_hResAlphabet;
    _voReference* m_hResLinguistic;
    _voReference* m_hResSubset;
    _voReference* m_hResLinguisticFree;
    _voReference* m_hCharset;
    _voReference* m_hInput;
    _voReference* m_hResult;
    _voReference* m_hCandidates;
    _voReference* m_hEngine;
    bool m_bEnabled;

private:
    int LoadResource(unsigned int language, int kind, _voReference*& resource);
    int Release(_voReference*& object);

    // This recogniser holds the library open.
    bool m_bHoldsLibrary;
};

// A recogniser for the language (0: the interface language); null when it
// cannot start.
CVOInkRecognizer* CreateMultiLanguageInkRecognizer(bool unused, unsigned int language);
CVOInkRecognizer* CreateMultiLanguageInkRecognizer(bool unused);

// The engine library, process-wide. Load answers true once the library and
// all twenty entry points are there; a library already open is kept. The
// directory must be absolute once "${origin}" is expanded; null looks the
// bare name up on the system's library path.
bool loadMyScriptEngine(const char* directory);
void unloadMyScriptEngine();
bool isMyScriptEngineLoaded();
const char* strMyScriptError(unsigned int code);
