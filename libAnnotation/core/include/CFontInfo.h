#pragma once

// A font description: face, size, style, colour and script position, with a
// mask of the attributes that are valid, that is uniform over the text it
// stands for.

#include "CAtlString.h"

#include <cstdint>

class QTextCharFormat;

constexpr uint32_t FIM_BOLD = 0x00000001;
constexpr uint32_t FIM_ITALIC = 0x00000002;
constexpr uint32_t FIM_UNDERLINE = 0x00000004;
constexpr uint32_t FIM_STRIKEOUT = 0x00000008;
constexpr uint32_t FIM_SUBSCRIPT = 0x00010000;
constexpr uint32_t FIM_SUPERSCRIPT = 0x00020000;
constexpr uint32_t FIM_CHARSET = 0x08000000;
constexpr uint32_t FIM_FACE = 0x20000000;
constexpr uint32_t FIM_COLOR = 0x40000000;
constexpr uint32_t FIM_SIZE = 0x80000000;
constexpr uint32_t FIM_ALL = 0xE803000F;

class CFontInfo {
public:
    // Nothing valid.
    CFontInfo() = default;
    // Every attribute valid.
    CFontInfo(const CAtlString& face, unsigned char charset, float size, bool bold, bool italic,
        bool underline, unsigned int color);
    CFontInfo(const CFontInfo& other) = default;
    CFontInfo& operator=(const CFontInfo& other) = default;

    void CopyFrom(const CFontInfo& other) { *this = other; }
    void ResetValidFields(bool valid);
    // Clears the bit of every attribute whose value differs from other's;
    // values and other's mask are left alone.
    void Combine(const CFontInfo& other);
    // Same look: sizes within 0.01, face, style, colour and script position;
    // mask, charset and script sizes are not compared.
    bool IsEqual(const CFontInfo* other) const;
    // "face - size", the size truncated.
    CAtlString GetFontString() const;
    // The colour, or 0xFFFFFFFE when it is not uniform.
    unsigned int GetFontColor() const;

    // The edit control's character format of this font (the mask is not
    // consulted); a colour of 0xFFFFFFFF gives a transparent foreground.
    QTextCharFormat MakeCF2() const;
    // Takes every attribute but the charset and script sizes from format
    // and marks them valid; other mask bits stay.
    void FromCF2(const QTextCharFormat* format);

    uint32_t m_Mask = 0;
    float m_CaptureScriptSize = 0;
    float m_ScriptSize = 0;
    float m_ScriptShift = 0;
    float m_Size = 0;
    CAtlString m_Face;
    uint32_t m_Color = 0;
    bool m_Bold = false;
    bool m_Italic = false;
    bool m_Underline = false;
    bool m_Strikeout = false;
    uint8_t m_Charset = 0;
    bool m_Subscript = false;
    bool m_Superscript = false;
};

// Every field exactly, the mask included.
bool operator==(const CFontInfo& a, const CFontInfo& b);
bool operator!=(const CFontInfo& a, const CFontInfo& b);
