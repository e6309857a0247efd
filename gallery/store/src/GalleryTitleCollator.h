#pragma once

// The ICU collator that orders titles under the locale of LC_COLLATE,
// without case: opened once per locale and thread, with a table that
// answers for ASCII text where it must give the collator's own answer.

#include <string>
#include <unicode/ucol.h>

class GalleryTitleCollator {
public:
    // The calling thread's collator for its current LC_COLLATE locale, or
    // null when ICU can open none.
    static const GalleryTitleCollator* ForCurrentLocale();

    // Negative, 0 (equal without case) or positive: the ASCII table where
    // it decides, else the collator.
    int Compare(const wchar_t* a, const wchar_t* b) const;
    // The collator alone.
    int CompareWithCollator(const wchar_t* a, const wchar_t* b) const;
    // Whether the ASCII table is used at all in this locale.
    bool HasAsciiTable() const { return m_asciiTable; }
    const std::string& LocaleName() const { return m_name; }

    explicit GalleryTitleCollator(const std::string& localeName);
    ~GalleryTitleCollator();
    GalleryTitleCollator(const GalleryTitleCollator&) = delete;
    GalleryTitleCollator& operator=(const GalleryTitleCollator&) = delete;
    bool IsOpen() const { return m_collator != nullptr; }

private:
    void BuildAsciiTable();
    // Decided is false where the table cannot give the collator's answer.
    int CompareByTable(const wchar_t* a, const wchar_t* b, bool& decided) const;

    std::string m_name;
    UCollator* m_collator = nullptr;
    bool m_asciiTable = false;
    // Per ASCII character: the rank of its primary weight and of its
    // primary and secondary weights together; 0 where the character is
    // ignorable, expands or ends a prefix rule.
    unsigned short m_primary[128] = {};
    unsigned short m_secondary[128] = {};
    // Starts a contraction (whose next character is never ASCII).
    bool m_starts[128] = {};
};
