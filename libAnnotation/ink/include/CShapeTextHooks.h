#pragma once

// What editing a shape's side-length label needs of the text library: making
// a text object through its text helper, and reading a text object's plain
// text. That library fills the table when it registers its types (it uses
// the ink classes, so this library cannot link it). Without them the
// side-length property does nothing.

#include "CAtlString.h"
#include "IAnnotation4Base.h"

class CFontInfo;
class ITempFileManager;

class CShapeTextHooks {
public:
    typedef CComPtr<IAnnotation4Base> (*MakeTextFunction)(CAtlString& text, CFontInfo* font,
        ITempFileManager* workingSet, int maxWidth, int maxHeight, bool wrap);
    typedef CAtlString (*PlainTextFunction)(IAnnotation4Base* text);

    // Null functions empty the table.
    static void Register(MakeTextFunction makeText, PlainTextFunction plainText);
    static MakeTextFunction GetMakeText();
    static PlainTextFunction GetPlainText();
};
