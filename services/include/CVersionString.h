#pragma once

#include "CAtlString.h"

// A product version as the update descriptions write it: dotted
// (10.5.123.45) or one of three runs of bare digits. Keeps the text it was
// given as well as the four parts, so versions that could not be read still
// compare (they sort before every readable one).
class CVersionString {
public:
    CVersionString() = default;
    CVersionString(const CAtlString& text);
    CVersionString(const CVersionString&) = default;
    CVersionString& operator=(const CVersionString&) = default;
    virtual ~CVersionString() = default;

    virtual bool operator<(const CVersionString& other) const;
    virtual bool operator==(const CVersionString& other) const;
    virtual bool operator>(const CVersionString& other) const;
    // The normalised text when valid, else the text as assigned.
    virtual operator CAtlString() const;
    virtual CVersionString& operator=(const CAtlString& text);
    virtual CVersionString& operator=(const CAtlStringA& text);

    bool IsValid() const { return m_valid; }
    int Part(int index) const { return m_parts[index]; }
    const CAtlString& AssignedText() const { return m_assigned; }
    const CAtlString& NormalizedText() const { return m_normalized; }

protected:
    void Reset(const CAtlString& text);
    bool Parse(const CAtlString& text);
    bool ParseDottedFormat(const CAtlString& text);
    bool ParseNewFormat(const CAtlString& text);
    bool ParseQuasiNewFormat(const CAtlString& text);
    bool ParseOldFormat(const CAtlString& text);
    // Reads one piece into part; false only for an empty piece.
    static bool ReadInt(const CAtlString& piece, int& part);
    void Combine();

private:
    bool ReadPieces(const CAtlString& text, const int (&widths)[4], const int (&order)[4], int maxFirst);

    int m_parts[4] = { 0, 0, 0, 0 };
    CAtlString m_normalized;
    CAtlString m_assigned;
    bool m_valid = false;
};
