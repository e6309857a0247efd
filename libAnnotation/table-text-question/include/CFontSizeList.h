#pragma once

// The standard font sizes (8 to 72 points) and the size each one shows at a
// zoom. At a small zoom several standard sizes look alike; only the first of
// them is kept, so a size menu built from the list never offers the same
// displayed size twice. Sizes read from documents can be added by hand.

#include "CAtlArray.h"

class CFontSizeList {
public:
    explicit CFontSizeList(float scale);
    CFontSizeList(const CFontSizeList&) = delete;
    CFontSizeList& operator=(const CFontSizeList&) = delete;

    int GetCount() const;
    // The index must be below GetCount(); the arrays throw beyond it.
    int GetOriginalFontSize(int index) const;
    int GetScaledFontSize(int index) const;
    // The first index whose displayed (standard) size is size, or -1.
    int FindScaledIndex(int size) const;
    int FindUnscaledIndex(int size) const;
    // The standard size shown as displayedSize, or -1.
    int UnScaleFontSize(int displayedSize) const;
    // Appends a size that is not standard (one read from a document) as its
    // own displayed and standard size; false for 0 or less and for a size
    // already displayed. The list is no longer sorted afterwards.
    bool ManuallyAddFontSize(int size);

private:
    float m_Scale;
    CAtlArray<int> m_ScaledSizes;
    CAtlArray<int> m_StandardSizes;
};

// A point size snapped to the standard sizes: size rounded when that is a
// standard size, else the standard size nearest to size truncated (the
// smaller on a tie), else, when every standard size is 1000 or more away,
// size itself. A size that is not finite comes back unchanged.
float adjustFontHeight(float size);
