#include "GalleryTitleCollator.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <memory>
#include <unicode/uiter.h>
#include <unicode/uset.h>
#include <utility>
#include <vector>

namespace {

// A wide text read by ICU as UTF-16, unit by unit, where it lies: the
// collator stops reading at the first difference that decides. Code
// points that UTF-16 cannot carry read as U+FFFD.
struct GalleryTitleIterator {
    UCharIterator base; // first: ICU hands back this pointer
    const wchar_t* text;
    size_t position; // the character holding the current unit
    bool trail; // at the second unit of a supplementary character
    int32_t length; // in units, -1 until known

    static GalleryTitleIterator* of(UCharIterator* iter) { return reinterpret_cast<GalleryTitleIterator*>(iter); }

    static bool supplementary(uint32_t c) { return c >= 0x10000 && c <= 0x10FFFF; }
    static UChar single(uint32_t c) { return (c < 0xD800 || (c >= 0xE000 && c <= 0xFFFF)) ? static_cast<UChar>(c) : 0xFFFD; }
    static UChar lead(uint32_t c) { return static_cast<UChar>(0xD7C0 + (c >> 10)); }
    static UChar trailUnit(uint32_t c) { return static_cast<UChar>(0xDC00 | (c & 0x3FF)); }

    static UChar32 U_CALLCONV current(UCharIterator* iter)
    {
        const GalleryTitleIterator* self = of(iter);
        const uint32_t c = static_cast<uint32_t>(self->text[self->position]);
        if (c == 0)
            return U_SENTINEL;
        if (supplementary(c))
            return self->trail ? trailUnit(c) : lead(c);
        return single(c);
    }
    static UChar32 U_CALLCONV next(UCharIterator* iter)
    {
        GalleryTitleIterator* self = of(iter);
        const uint32_t c = static_cast<uint32_t>(self->text[self->position]);
        if (c == 0)
            return U_SENTINEL;
        ++iter->index;
        if (supplementary(c)) {
            self->trail = !self->trail;
            if (self->trail)
                return lead(c);
            ++self->position;
            return trailUnit(c);
        }
        ++self->position;
        return single(c);
    }
    static UChar32 U_CALLCONV previous(UCharIterator* iter)
    {
        GalleryTitleIterator* self = of(iter);
        if (iter->index == 0)
            return U_SENTINEL;
        --iter->index;
        if (self->trail) {
            self->trail = false;
            return lead(static_cast<uint32_t>(self->text[self->position]));
        }
        const uint32_t c = static_cast<uint32_t>(self->text[--self->position]);
        if (supplementary(c)) {
            self->trail = true;
            return trailUnit(c);
        }
        return single(c);
    }
    static UBool U_CALLCONV hasNext(UCharIterator* iter) { return of(iter)->text[of(iter)->position] != 0; }
    static UBool U_CALLCONV hasPrevious(UCharIterator* iter) { return iter->index > 0; }
    static int32_t unitLength(UCharIterator* iter)
    {
        GalleryTitleIterator* self = of(iter);
        if (self->length < 0) {
            size_t units = 0;
            for (const wchar_t* p = self->text; *p; ++p)
                units += supplementary(static_cast<uint32_t>(*p)) ? 2 : 1;
            self->length = static_cast<int32_t>(std::min<size_t>(units, INT32_MAX));
        }
        return self->length;
    }
    static int32_t U_CALLCONV getIndex(UCharIterator* iter, UCharIteratorOrigin origin)
    {
        switch (origin) {
        case UITER_ZERO:
        case UITER_START:
            return 0;
        case UITER_CURRENT:
            return iter->index;
        case UITER_LIMIT:
        case UITER_LENGTH:
            return unitLength(iter);
        }
        return -1;
    }
    // Stepping is enough: the collator moves back over a few units at most.
    static int32_t U_CALLCONV move(UCharIterator* iter, int32_t delta, UCharIteratorOrigin origin)
    {
        int64_t target = delta;
        if (origin == UITER_CURRENT)
            target += iter->index;
        else if (origin == UITER_LIMIT || origin == UITER_LENGTH)
            target += unitLength(iter);
        while (iter->index > target && previous(iter) != U_SENTINEL) { }
        while (iter->index < target && next(iter) != U_SENTINEL) { }
        return iter->index;
    }
    static uint32_t U_CALLCONV getState(const UCharIterator* iter) { return static_cast<uint32_t>(iter->index); }
    static void U_CALLCONV setState(UCharIterator* iter, uint32_t state, UErrorCode* status)
    {
        if (U_FAILURE(*status))
            return;
        move(iter, static_cast<int32_t>(state), UITER_ZERO);
    }

    explicit GalleryTitleIterator(const wchar_t* wide)
        : base()
        , text(wide)
        , position(0)
        , trail(false)
        , length(-1)
    {
        base.length = -1;
        base.limit = -1;
        base.getIndex = getIndex;
        base.move = move;
        base.hasNext = hasNext;
        base.hasPrevious = hasPrevious;
        base.current = current;
        base.next = next;
        base.previous = previous;
        base.getState = getState;
        base.setState = setState;
    }
};

// glibc's name of a locale ("de_DE.UTF-8@euro") as ICU's ("de_DE").
std::string galleryTitleIcuLocale(const std::string& name)
{
    return name.substr(0, name.find_first_of(".@"));
}

// Dense ranks, from 1, of the characters by their sort keys.
void galleryTitleRanks(std::vector<std::pair<std::string, int>>& keys, unsigned short* ranks)
{
    std::sort(keys.begin(), keys.end());
    unsigned short rank = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i == 0 || keys[i].first != keys[i - 1].first)
            ++rank;
        ranks[keys[i].second] = rank;
    }
}

std::string galleryTitleSortKey(const UCollator* collator, UChar c)
{
    uint8_t key[64];
    const int32_t n = ucol_getSortKey(collator, &c, 1, key, sizeof key);
    if (n <= 0 || n > static_cast<int32_t>(sizeof key))
        return std::string();
    return std::string(reinterpret_cast<const char*>(key), static_cast<size_t>(n));
}

} // namespace

GalleryTitleCollator::GalleryTitleCollator(const std::string& localeName)
    : m_name(localeName)
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(galleryTitleIcuLocale(localeName).c_str(), &status);
    if (U_FAILURE(status)) {
        ucol_close(m_collator);
        m_collator = nullptr;
        return;
    }
    // Case is a tertiary difference: secondary strength leaves it out.
    ucol_setStrength(m_collator, UCOL_SECONDARY);
    BuildAsciiTable();
}

GalleryTitleCollator::~GalleryTitleCollator()
{
    if (m_collator)
        ucol_close(m_collator);
}

void GalleryTitleCollator::BuildAsciiTable()
{
    UErrorCode status = U_ZERO_ERROR;
    // Shifted punctuation, numeric order and a case level all make the
    // weight of one character depend on more than its own table entry.
    if (ucol_getAttribute(m_collator, UCOL_ALTERNATE_HANDLING, &status) != UCOL_NON_IGNORABLE
        || ucol_getAttribute(m_collator, UCOL_NUMERIC_COLLATION, &status) != UCOL_OFF
        || ucol_getAttribute(m_collator, UCOL_CASE_LEVEL, &status) != UCOL_OFF || U_FAILURE(status))
        return;

    // A contraction that starts with an ASCII character gives it other
    // weights before what follows (m_starts); one of two ASCII characters,
    // other weights to a run of ASCII text. A prefix rule gives the character it
    // ends with other weights after what comes before.
    USet* contractions = uset_openEmpty();
    USet* withPrefixes = uset_openEmpty();
    USet* expansions = uset_openEmpty();
    ucol_getContractionsAndExpansions(m_collator, contractions, expansions, false, &status);
    ucol_getContractionsAndExpansions(m_collator, withPrefixes, nullptr, true, &status);
    bool excluded[128] = {};
    bool asciiRun = U_FAILURE(status);
    for (USet* set : { contractions, withPrefixes }) {
        const int32_t items = uset_getItemCount(set);
        for (int32_t i = 0; i < items && !asciiRun; ++i) {
            UChar32 start = 0;
            UChar32 end = 0;
            UChar text[64];
            UErrorCode itemStatus = U_ZERO_ERROR;
            const int32_t length = uset_getItem(set, i, &start, &end, text, 64, &itemStatus);
            if (U_FAILURE(itemStatus)) {
                asciiRun = true;
                break;
            }
            if (length < 2)
                continue;
            if (set == contractions) {
                asciiRun = text[0] < 0x80 && text[1] < 0x80;
                if (text[0] < 0x80)
                    m_starts[text[0]] = true;
            } else if (!uset_containsString(contractions, text, length) && text[length - 1] < 0x80) {
                excluded[text[length - 1]] = true;
            }
        }
    }
    uset_close(contractions);
    uset_close(withPrefixes);
    if (asciiRun) {
        uset_close(expansions);
        return;
    }

    UCollator* primary = ucol_open(galleryTitleIcuLocale(m_name).c_str(), &status);
    if (U_FAILURE(status)) {
        ucol_close(primary);
        uset_close(expansions);
        return;
    }
    ucol_setStrength(primary, UCOL_PRIMARY);
    std::vector<std::pair<std::string, int>> primaryKeys;
    std::vector<std::pair<std::string, int>> secondaryKeys;
    for (int c = 1; c < 0x80; ++c) {
        if (excluded[c] || uset_contains(expansions, c))
            continue;
        const std::string primaryKey = galleryTitleSortKey(primary, static_cast<UChar>(c));
        // An empty primary weight: the character is ignorable.
        if (primaryKey.empty() || primaryKey[0] == 0)
            continue;
        const std::string secondaryKey = galleryTitleSortKey(m_collator, static_cast<UChar>(c));
        if (secondaryKey.empty())
            continue;
        primaryKeys.emplace_back(primaryKey, c);
        secondaryKeys.emplace_back(secondaryKey, c);
    }
    ucol_close(primary);
    uset_close(expansions);
    galleryTitleRanks(primaryKeys, m_primary);
    galleryTitleRanks(secondaryKeys, m_secondary);
    m_asciiTable = !primaryKeys.empty();
}

const GalleryTitleCollator* GalleryTitleCollator::ForCurrentLocale()
{
    // A few locales per thread: a program that switches back and forth
    // opens each collator once.
    static constexpr size_t kKept = 4;
    thread_local std::unique_ptr<GalleryTitleCollator> kept[kKept];
    thread_local size_t next = 0;
    const char* const name = nl_langinfo(_NL_LOCALE_NAME(LC_COLLATE));
    if (!name)
        return nullptr;
    for (const std::unique_ptr<GalleryTitleCollator>& collator : kept) {
        if (collator && std::strcmp(collator->m_name.c_str(), name) == 0)
            return collator->IsOpen() ? collator.get() : nullptr;
    }
    std::unique_ptr<GalleryTitleCollator>& slot = kept[next];
    next = (next + 1) % kKept;
    slot.reset(new GalleryTitleCollator(name));
    return slot->IsOpen() ? slot.get() : nullptr;
}

int GalleryTitleCollator::CompareByTable(const wchar_t* a, const wchar_t* b, bool& decided) const
{
    decided = false;
    if (!m_asciiTable)
        return 0;
    // The primary level of the whole texts decides before any other, so
    // the first character whose primary weight differs gives the order. No
    // ASCII character takes part in a contraction here, so each one has its
    // own weights whatever stands around it.
    bool secondaryDiffers = false;
    for (size_t i = 0;; ++i) {
        const uint32_t ca = static_cast<uint32_t>(a[i]);
        const uint32_t cb = static_cast<uint32_t>(b[i]);
        if (ca == cb) {
            if (ca == 0) {
                decided = !secondaryDiffers;
                return 0;
            }
            if (ca >= 0x80)
                return 0;
            continue;
        }
        if (ca >= 0x80 || cb >= 0x80)
            return 0;
        // A character that starts a contraction has its own weights only
        // where ASCII follows: every contraction goes on with other text.
        if ((m_starts[ca] && static_cast<uint32_t>(a[i + 1]) >= 0x80)
            || (m_starts[cb] && static_cast<uint32_t>(b[i + 1]) >= 0x80))
            return 0;
        const unsigned short pa = ca ? m_primary[ca] : 0;
        const unsigned short pb = cb ? m_primary[cb] : 0;
        // An ignorable character, or the end against one.
        if ((ca && !pa) || (cb && !pb))
            return 0;
        if (pa != pb) {
            decided = true;
            return pa < pb ? -1 : 1;
        }
        secondaryDiffers = secondaryDiffers || m_secondary[ca] != m_secondary[cb];
    }
}

int GalleryTitleCollator::CompareWithCollator(const wchar_t* a, const wchar_t* b) const
{
    GalleryTitleIterator a16(a);
    GalleryTitleIterator b16(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = ucol_strcollIter(m_collator, &a16.base, &b16.base, &status);
    if (U_FAILURE(status))
        return wcscmp(a, b);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

int GalleryTitleCollator::Compare(const wchar_t* a, const wchar_t* b) const
{
    bool decided = false;
    const int byTable = CompareByTable(a, b, decided);
    return decided ? byTable : CompareWithCollator(a, b);
}
