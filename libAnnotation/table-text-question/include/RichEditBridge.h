#pragma once

// Moving rich text into and out of the edit control. The control is a
// hidden, parentless QTextEdit; callers pass it as the window handle
// HWND__*, which here is the QTextEdit itself.
//
// Capture reads positions from the document's layout (QTextBlock and
// QTextLine) the way QTextEdit::cursorRect computes them, instead of moving
// the widget's cursor once per character: the numbers are the same, the
// cursor stays put.

#include "LineJustification.h"

struct HWND__;
class QTextEdit;

inline HWND__* RichEditHandle(QTextEdit* edit)
{
    return reinterpret_cast<HWND__*>(edit);
}
inline QTextEdit* RichEditControl(HWND__* edit)
{
    return reinterpret_cast<QTextEdit*>(edit);
}

// Selects start to end and gives its blocks the alignment alone, the
// character format at start + 1 as block character format at the cursor,
// and a disc list when bullet (a paragraph without bullet leaves any list
// it inherited).
void SetParagraphFormat(HWND__* edit, int start, int end, LINEJUSTIFICATION justification, bool bullet);
// The side the block holding position is laid out on (mirrored in a
// right-to-left block unless absolute) and its list membership; an
// alignment without a name leaves justification as it was. The control's
// cursor stays where it is.
void CalculateParagraphFormat(HWND__* edit, int position, LINEJUSTIFICATION* justification, bool* bullet);

// The Hebrew and Arabic blocks.
bool IsRTLCharacter(wchar_t c);
// Codes 10 to 13.
bool IsLineEndChar(char c);
float TwipsToPixels(int twips);
float PixelsToTwips(int pixels);
