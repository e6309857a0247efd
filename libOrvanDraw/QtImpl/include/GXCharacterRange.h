#pragma once

// A range of characters (first and length) a string format can be asked to
// measure. A default range holds no record.

struct GXCharacterRangeData {
    int first = 0;
    int length = 0;
};

class GXCharacterRange {
public:
    GXCharacterRange();
    GXCharacterRange(int first, int length);
    // Copies hold records of their own.
    GXCharacterRange(const GXCharacterRange& other);
    GXCharacterRange& operator=(const GXCharacterRange& other);
    ~GXCharacterRange();

    // Null for a range without a record.
    GXCharacterRangeData* GetRawCR() const;

private:
    GXCharacterRangeData* m_range = nullptr;
};
