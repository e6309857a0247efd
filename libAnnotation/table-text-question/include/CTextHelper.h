#pragma once

// Creating text objects and rewriting their text without an editor on
// screen. Each call builds a hidden edit control, lays the text out in it at
// a fixed wrap width, captures the result as new rich text and deletes the
// control. Objects are reached through their properties: rich text is
// code 25, the font code 28. GUI thread only.

#include "CAtlString.h"
#include "CComPtr.h"
#include "CRect.h"
#include "RectF.h"
#include "WinTypes.h"

class CFontInfo;
class CTextProperties;
class IAnnotation4Base;
class ITempFileManager;

class CTextHelper {
public:
    // A text object (type 1) from the factory, given the text by SetText;
    // returned whatever SetText answered.
    static CComPtr<IAnnotation4Base> CreateTextAnnotation(CAtlString& text, CFontInfo* font,
        ITempFileManager* workingSet, int maxWidth, int maxHeight, bool wrap);
    // The object's rich text becomes text in font, wrapped when wrap at the
    // text's width plus 8 (at most maxWidth, 800 for 0); PutProperty's
    // result.
    static HRESULT SetText(CComPtr<IAnnotation4Base> object, CAtlString& text, CFontInfo* font, int maxWidth,
        int maxHeight, bool wrap);
    // The object shows "face - size" in the font.
    static HRESULT SetTextToFont(
        CComPtr<IAnnotation4Base> object, CFontInfo* font, int maxWidth, int maxHeight);
    // The same with the object's own font.
    static HRESULT SetTextToFont(CComPtr<IAnnotation4Base> object, int maxWidth, int maxHeight);
    // text (a space when empty) in font after the object's text, wrapped at
    // width x 1.1 below 800, width from 800 up, 800 for 0 or -1. S_OK.
    static HRESULT AppendText(
        CComPtr<IAnnotation4Base> object, CAtlString& text, CFontInfo* font, float width);
    // New rich text (the caller's) with font's valid attributes applied to
    // all of text.
    static CTextProperties* Reformat(CTextProperties* text, CFontInfo* font);
    // New rich text (the caller's) wrapped at width, its width forced.
    static CTextProperties* Rewrap(CTextProperties* text, float width, bool unused);
    // New rich text (the caller's) laid out in a control of rect's geometry
    // and captured at scale.
    static CTextProperties* Rewrap(CTextProperties* text, CRect& rect, float scale);
    // A text object holding the HTML as rich text, wrapped at width (800
    // for 0).
    static CComPtr<IAnnotation4Base> CreateTextAnnotationFromRTF(
        CAtlString& html, int width, ITempFileManager* workingSet);
    // Whether two spans of different source positions cover the same place.
    static bool AreTspansOverlapping(CTextProperties* text);

    // The text box inside an object's rectangle, and back; layout in
    // fractions of the rectangle.
    static RectF BoundingRectToEditRect(RectF bounds, RectF layout);
    static RectF EditRectToBoundingRect(RectF edit, RectF layout);
};
