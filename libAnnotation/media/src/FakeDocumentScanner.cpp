/*
 * Keeps the one scanner the whole program uses, with a built-in fake in place of null.
 */
#include "FakeDocumentScanner.h"

namespace {

FakeDocumentScanner s_fakeDocumentScanner;
IDocumentScanner* s_pDocumentScanner = nullptr;

} // namespace

FakeDocumentScanner* const g_pGlobalFakeDocumentScanner = &s_fakeDocumentScanner;
bool DOCCAM_ERROR_MSG_OCCURED_G = false;

IDocumentScanner* GetGlobalDocumentScanner()
{
    if (!s_pDocumentScanner)
        s_pDocumentScanner = g_pGlobalFakeDocumentScanner;
    return s_pDocumentScanner;
}

void SetGlobalDocumentScanner(IDocumentScanner* scanner)
{
    // The pointer is not owned: replace a scanner here before destroying it.
    s_pDocumentScanner = scanner ? scanner : g_pGlobalFakeDocumentScanner;
}
