#pragma once

// The ICU collator that orders titles under the locale of LC_COLLATE,
// without case: opened once per locale and thread, with a table of first
// weights that answers where it must give the collator's own answer.

#include <cstdint>
#include <memory>
#include <string>
#include <unicode/ucol.h>
#include <unicode/uset.h>

class GalleryTitleCollator {
public:
    // The calling thread's collator for its current LC_COLLATE locale, or
    // null when ICU can open none.
    static const GalleryTitleCollator* ForCurrentLocale();

    // Negative, 0 (equal without case) or positive: the weight table where
    // it decides, else the collator.
    int Compare(const wchar_t* a, const wchar_t* b) const;
    // The collator alone.
    int CompareWithCollator(const wchar_t* a, const wchar_t* b) const;
    // Whether the weight table is used at all in this locale.
    bool HasTable() const { return m_table; }
    const std::string& LocaleName() const { return m_name; }

    explicit GalleryTitleCollator(const std::string& localeName);
    ~GalleryTitleCollator();
    GalleryTitleCollator(const GalleryTitleCollator&) = delete;
    GalleryTitleCollator& operator=(const GalleryTitleCollator&) = delete;
    bool IsOpen() const { return m_collator != nullptr; }
    // The table alone: decided is false where it cannot give the
    // collator's answer.
    int CompareByTable(const wchar_t* a, const wchar_t* b, bool& decided) const;

private:
    // What the table knows of one character of the Basic Multilingual Plane.
    struct Weight {
        uint32_t primary = 0; // first non-zero primary weight, as sort keys order it
        uint16_t secondary = 0; // of its only collation element (Simple)
        uint16_t flags = 0;
    };
    enum WeightFlag : uint16_t {
        Usable = 1, // primary is the first weight, whatever stands before it
        Simple = 2, // exactly one collation element
        Starts = 4, // may start a contraction
        SafeNext = 8, // neither continues a contraction nor is a combining mark
    };

    void BuildTable();
    // Built on first use: one page of 256 characters.
    void BuildPage(uint32_t page) const;
    const Weight& WeightOf(uint32_t c) const
    {
        static const Weight none;
        if (c >= 0x10000)
            return none;
        const std::unique_ptr<Weight[]>& page = m_pages[c >> 8];
        if (!page)
            BuildPage(c >> 8);
        return page[c & 0xFF];
    }

    std::string m_name;
    UCollator* m_collator = nullptr;
    bool m_table = false;
    bool m_reordered = false;
    // First characters of contractions, the characters that go on with
    // one, and the characters of prefix rules; frozen.
    USet* m_starts = nullptr;
    USet* m_continues = nullptr;
    USet* m_prefixed = nullptr;
    // Filled page by page as texts need them: one collator serves one thread.
    mutable std::unique_ptr<Weight[]> m_pages[256];
};
