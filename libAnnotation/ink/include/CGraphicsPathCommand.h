#pragma once

// One step of a simple vector path: move to ("M") or line to ("L") a point,
// or close the figure ("Z"). Its text form is the letter, then x and y with
// two decimals, each followed by a blank: "M12.50 30.00 ", "Z ". Numbers
// are written and read with a decimal point whatever the process locale.

#include "CAtlStringA.h"
#include "PointF.h"
#include "WinTypes.h"

class CGraphicsPathCommand {
public:
    // "Z" at (0, 0).
    CGraphicsPathCommand() = default;
    CGraphicsPathCommand(char command, const PointF& point);

    char GetCommand() const { return m_command; }
    // 'M', 'L' or 'Z'; anything else is E_INVALIDARG and changes nothing.
    HRESULT SetCommand(char command);

    // Only a move or a line has a point: "Z" gives E_NOTIMPL and leaves the
    // point (or the output) alone.
    HRESULT GetPoint(PointF& point) const;
    HRESULT SetPoint(PointF point);

    // Same letter and, for a move or a line, both coordinates within 1e-4.
    bool Equals(const CGraphicsPathCommand& other) const;

    // Replaces the text with the command's text form.
    HRESULT ToString(CAtlStringA& text) const;
    // Reads the text form; blanks may lead and may follow the letter. On
    // failure the command is "Z": E_INVALIDARG for a blank text or one
    // without both numbers, E_UNEXPECTED for a letter other than M, L or Z.
    HRESULT FromString(const CAtlStringA& text);

private:
    char m_command = 'Z';
    PointF m_point;
};

// The index of the first character at or after position that is not a
// blank; -1 when position is negative, past the end, or only blanks follow.
int FindNonSpace(const CAtlStringA& text, int position);
