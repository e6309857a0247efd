#pragma once

// Layout options for text: a QTextOption (alignment, wrap mode, direction,
// tab stops) as QPainter uses it, plus what it cannot hold: the trimming, the
// format flags and the measurable character ranges.
//
// Alignments add up: setting one does not remove the flags set before.
// Only the exact flag values 0x0001 (right to left), 0x1000 (no wrap) and
// 0x2000 (wrap at words or anywhere) change the text option; combinations
// are only stored.

#include "GXEnums.h"
#include "WinTypes.h"

#include <memory>
#include <vector>

class GXCharacterRange;
class QTextOption;

class GXStringFormat {
public:
    // No alignment flags at all; the kind is not used.
    explicit GXStringFormat(eGXSFType type = GXSFTypeDefault);
    // Qt's default alignment, then the flags.
    explicit GXStringFormat(eGXStringFormatFlags flags);
    GXStringFormat(const GXStringFormat&) = delete;
    GXStringFormat& operator=(const GXStringFormat&) = delete;
    virtual ~GXStringFormat();

    virtual HRESULT SetLineAlignment(eGXStringAlignment alignment);
    // Near for the top flag, else centre, else far for the bottom flag;
    // near without any vertical flag, as a new format starts.
    virtual eGXStringAlignment GetLineAlignment() const;
    // Near and far swap sides under right-to-left text.
    virtual HRESULT SetAlignment(eGXStringAlignment alignment);
    virtual eGXStringAlignment GetAlignment() const;
    // The tab positions become firstTabOffset followed by the count values.
    // E_INVALIDARG for null stops or a negative count.
    virtual HRESULT SetTabStops(float firstTabOffset, int count, const float* tabStops);
    // The first position, the number of further ones, and each further one
    // written through tabStops[i] when that pointer is given. Without tab
    // stops: 0 and a count of 0. E_INVALIDARG for a null offset or count.
    virtual HRESULT GetTabStops(float* firstTabOffset, int* count, float** tabStops) const;
    virtual eGXStringFormatFlags GetFormatFlags() const;
    virtual HRESULT SetFormatFlags(eGXStringFormatFlags flags);
    // Chooses the wrap mode: none for 0, anywhere for 1 and 3, at words for
    // 2, 4 and 5; larger values are only stored.
    virtual HRESULT SetTrimming(eGXStringTrimming trimming);
    virtual eGXStringTrimming GetTrimming() const;
    // Keeps copies of the ranges. E_INVALIDARG (the stored ranges kept) for
    // a negative count or null ranges with a positive count.
    virtual HRESULT SetMeasurableCharacterRanges(int count, const GXCharacterRange* ranges);
    virtual int GetMeasurableCharacterRangeCount() const;

    QTextOption* GetRawSF() const;

private:
    std::unique_ptr<QTextOption> m_option;
    eGXStringTrimming m_trimming = GXStringTrimmingNone;
    eGXStringFormatFlags m_flags = eGXStringFormatFlags(0);
    std::vector<GXCharacterRange> m_ranges;
};
