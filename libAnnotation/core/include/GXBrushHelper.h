#pragma once

// The process-wide registry of fill styles for the documents being read or
// written: it hands out identifiers, remembers which definitions a page
// save already wrote, and reads "defs" elements back into fill styles.
// Identifiers are shared by every open document, so none is handed out that
// an open document holds; lessons may read and save on threads of their
// own, so the identifiers are handed out under a lock. What one read or save
// keeps (the fill styles read, the definitions written, its working set)
// belongs to the thread doing it.

#include "CAtlString.h"
#include "CAtlStringA.h"
#include "CUsedIdentifiers.h"
#include "Color.h"
#include "WinTypes.h"

#include <map>
#include <set>

class GXBrushConfigure;
class ITempFileManager;
class TiXmlElement;

class GXBrushHelper {
public:
    // Never an identifier read or handed out while a document was open.
    static int GetNextAvailableID(bool temporary);
    // An identifier an object read from a page: 1 to INT_MAX - 1 is taken
    // (raising the counter to it when lower, and never handed out again);
    // any other value gets GetNextAvailableID(false).
    static int TakeIDFromFile(long long id);
    // The identifier a fill is written under: its own when a page file keeps
    // it (1 to INT_MAX - 1), else a new one the fill keeps from then on. A
    // reader would give a fill without one a new identifier, and the page
    // would not save the same again.
    static int IDForSaving(GXBrushConfigure& fill);
    // Identifiers start afresh, unless an open document holds some: it may
    // still save them, and must not see them handed out again.
    static void BeginDocument();
    static void EndDocument();
    // A lesson document opens (BeginDocument, then it holds its identifiers)
    // and closes; between the two no BeginDocument starts identifiers afresh.
    static void OpenDocument();
    static void CloseDocument();
    static void BeginPage();
    static void AttachTempFileManager(ITempFileManager* manager);

    static void BeginSaveSVG();
    static void EndSaveSVG();
    static bool IsBrushSaved(int id);
    static void AddSavedBrush(int id);

    // E_FAIL for null or a class other than "st_brush"; else S_OK whatever
    // became of the definitions inside.
    static HRESULT LoadFromXML(TiXmlElement* defs);
    static HRESULT ParseLinearGradient(TiXmlElement* element);
    static HRESULT ParseHatchBrush(TiXmlElement* element);
    static HRESULT ParseTextureBrush(TiXmlElement* element);

    // The key of a "fill:url(#key)" style; empty when it names none.
    static CAtlString GetSVGFillStyleID(const CAtlString& style);
    // False, out untouched, for an unknown key.
    static bool QueryBrush(const CAtlString& key, GXBrushConfigure& out);

    static CAtlStringA GetSVGLinearGradientStyle(const Color& color);
    static Color GetColorFromSVGLinearGradient(const CAtlStringA& style);
    static Color GetSecondGradientColorFromFirstGradientColor(const Color& color);
    // 0x00BBGGRR in and out.
    static unsigned int GetSecondGradientColorFromFirstGradientColor(const unsigned int& colour);

    static void SetNonSVDraw(bool value) { m_bNonSVDraw = value; }
    static bool GetNonSVDraw() { return m_bNonSVDraw; }

    // Moves a picture fill that lives outside any working set into set.
    static void RelocateBrushImageResource(ITempFileManager* set, GXBrushConfigure& style);

    // The page being read or saved on this thread: its fills by identifier,
    // and the identifiers a save has written.
    static std::map<CAtlString, GXBrushConfigure>& Lut();
    static std::map<int, int>& BrushIDList();
    static thread_local bool m_bSaveSVG;
    static thread_local ITempFileManager* m_pTempFileManager;
    // Shared by every thread, under the identifiers' lock.
    static int m_IDCounter;
    static int m_nTempCounter;

    static bool m_bNonSVDraw;

private:
    // Callers hold the identifiers' lock.
    static int NextAvailableIDLocked(bool temporary);
    static void NoteIDLocked(int id);
    static void StartAfreshUnlessOpenLocked();

    // Identifiers read or handed out in the document, so no counter hands
    // one out twice (also after a counter wraps); kept as runs, so they
    // take little room while one lesson stays open as others come and go.
    static CUsedIdentifiers m_UsedIDs;
    static int m_OpenDocuments;
    // One definition of any kind: its identifier, then what readKind takes
    // from the element; stored when both read.
    static HRESULT ParseDefinition(
        TiXmlElement* element, int brushType, HRESULT (*readKind)(TiXmlElement*, GXBrushConfigure&));
};
