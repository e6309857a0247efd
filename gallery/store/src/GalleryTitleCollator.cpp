#include "GalleryTitleCollator.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <memory>
#include <unicode/uchar.h>
#include <unicode/ucoleitr.h>
#include <unicode/uiter.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>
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

    static GalleryTitleIterator* of(UCharIterator* iter)
    {
        return reinterpret_cast<GalleryTitleIterator*>(iter);
    }

    static bool supplementary(uint32_t c) { return c >= 0x10000 && c <= 0x10FFFF; }
    static UChar single(uint32_t c)
    {
        return (c < 0xD800 || (c >= 0xE000 && c <= 0xFFFF)) ? static_cast<UChar>(c) : 0xFFFD;
    }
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
    static uint32_t U_CALLCONV getState(const UCharIterator* iter)
    {
        return static_cast<uint32_t>(iter->index);
    }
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

// Every code point of each string in set; with the first ones apart.
void galleryTitleAddStrings(const USet* set, USet* first, USet* rest, bool& failed)
{
    const int32_t items = uset_getItemCount(set);
    for (int32_t i = 0; i < items && !failed; ++i) {
        UChar32 start = 0;
        UChar32 end = 0;
        UChar text[64];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, i, &start, &end, text, 64, &status);
        if (U_FAILURE(status)) {
            failed = true;
            break;
        }
        if (length < 2)
            continue;
        for (int32_t at = 0; at < length;) {
            UChar32 c = 0;
            const bool isFirst = at == 0;
            U16_NEXT(text, at, length, c);
            uset_add(isFirst && first ? first : rest, c);
        }
    }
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
    BuildTable();
}

GalleryTitleCollator::~GalleryTitleCollator()
{
    uset_close(m_starts);
    uset_close(m_continues);
    uset_close(m_prefixed);
    if (m_collator)
        ucol_close(m_collator);
}

void GalleryTitleCollator::BuildTable()
{
    UErrorCode status = U_ZERO_ERROR;
    // Shifted punctuation, numeric order and a case level all make the
    // weight of one character depend on more than its own table entry.
    if (ucol_getAttribute(m_collator, UCOL_ALTERNATE_HANDLING, &status) != UCOL_NON_IGNORABLE
        || ucol_getAttribute(m_collator, UCOL_NUMERIC_COLLATION, &status) != UCOL_OFF
        || ucol_getAttribute(m_collator, UCOL_CASE_LEVEL, &status) != UCOL_OFF || U_FAILURE(status))
        return;
    m_reordered = ucol_getReorderCodes(m_collator, nullptr, 0, &status) != 0;
    status = U_ZERO_ERROR;

    // A contraction gives its first character other weights when the rest
    // follows; a prefix rule gives the character it ends with other weights
    // after the rest.
    USet* contractions = uset_openEmpty();
    USet* withPrefixes = uset_openEmpty();
    ucol_getContractionsAndExpansions(m_collator, contractions, nullptr, false, &status);
    ucol_getContractionsAndExpansions(m_collator, withPrefixes, nullptr, true, &status);
    bool failed = U_FAILURE(status);
    m_starts = uset_openEmpty();
    m_continues = uset_openEmpty();
    m_prefixed = uset_openEmpty();
    galleryTitleAddStrings(contractions, m_starts, m_continues, failed);
    // What is left are prefix rules: all of their characters, as a
    // difference anywhere in the prefix changes the weights after it.
    uset_removeAll(withPrefixes, contractions);
    galleryTitleAddStrings(withPrefixes, nullptr, m_prefixed, failed);
    uset_close(contractions);
    uset_close(withPrefixes);
    uset_freeze(m_starts);
    uset_freeze(m_continues);
    uset_freeze(m_prefixed);
    m_table = !failed;
}

void GalleryTitleCollator::BuildPage(uint32_t page) const
{
    std::unique_ptr<Weight[]> weights(new Weight[256]);
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    UCollationElements* elements = nullptr;
    if (U_SUCCESS(status))
        elements = ucol_openElements(m_collator, nullptr, 0, &status);
    for (uint32_t low = 0; low < 256 && U_SUCCESS(status) && m_table; ++low) {
        const UChar32 c = static_cast<UChar32>(page << 8 | low);
        if (c == 0 || U_IS_SURROGATE(c) || c >= 0xFFFE)
            continue;
        Weight& weight = weights[low];
        // A precomposed character collates as its decomposition: the first
        // character of that counts for contractions and prefix rules too.
        UChar decomposed[32];
        UErrorCode charStatus = U_ZERO_ERROR;
        const int32_t length = unorm2_getDecomposition(nfd, c, decomposed, 32, &charStatus);
        UChar32 first = c;
        if (U_SUCCESS(charStatus) && length > 0) {
            int32_t at = 0;
            U16_NEXT(decomposed, at, length, first);
        }
        const bool mark = u_getIntPropertyValue(c, UCHAR_LEAD_CANONICAL_COMBINING_CLASS) != 0;
        const bool continues = uset_contains(m_continues, c) || uset_contains(m_continues, first);
        const bool prefixed = uset_contains(m_prefixed, c) || uset_contains(m_prefixed, first);
        if (uset_contains(m_starts, c) || uset_contains(m_starts, first))
            weight.flags |= Starts;
        if (!mark && !continues)
            weight.flags |= SafeNext;
        if (mark || prefixed)
            continue;

        // Its collation elements alone, in the old 32-bit form: a primary
        // of more than two bytes or a secondary of two goes on in a
        // continuation element.
        const UChar text[2] = { static_cast<UChar>(c), 0 };
        ucol_setText(elements, text, 1, &charStatus);
        const int32_t head = ucol_next(elements, &charStatus);
        if (U_FAILURE(charStatus) || head == UCOL_NULLORDER)
            continue; // ignorable
        uint32_t primary = static_cast<uint32_t>(head) & 0xFFFF0000u;
        uint16_t secondary = static_cast<uint16_t>(static_cast<uint32_t>(head) & 0xFF00u);
        int32_t next = ucol_next(elements, &charStatus);
        if (next != UCOL_NULLORDER && (next & 0xC0) == 0xC0) {
            primary |= static_cast<uint32_t>(next) >> 16;
            secondary |= static_cast<uint16_t>((static_cast<uint32_t>(next) >> 8) & 0xFF);
            next = ucol_next(elements, &charStatus);
        }
        if (U_FAILURE(charStatus) || primary == 0)
            continue;
        // The sort key holds the primary as comparisons order it, after
        // any reordering of scripts: that is the one kept. Its bytes must
        // be the element's (but for the lead byte where scripts are
        // reordered), or this reading of either is not to be trusted.
        uint8_t key[64];
        const int32_t keyLength = ucol_getSortKey(m_collator, text, 1, key, sizeof key);
        int bytes = 4;
        while (bytes > 0 && ((primary >> (32 - 8 * bytes)) & 0xFF) == 0)
            --bytes;
        if (keyLength <= bytes || keyLength > static_cast<int32_t>(sizeof key))
            continue;
        uint32_t ordered = 0;
        bool matches = true;
        for (int i = 0; i < bytes; ++i) {
            ordered |= static_cast<uint32_t>(key[i]) << (24 - 8 * i);
            if ((i > 0 || !m_reordered) && key[i] != ((primary >> (24 - 8 * i)) & 0xFF))
                matches = false;
        }
        if (!matches || key[0] < 3)
            continue;
        weight.primary = ordered;
        weight.secondary = secondary;
        weight.flags |= Usable;
        if (next == UCOL_NULLORDER)
            weight.flags |= Simple;
    }
    ucol_closeElements(elements);
    if (U_FAILURE(status)) {
        // Nothing known: every character of the page goes to the collator.
        for (uint32_t low = 0; low < 256; ++low)
            weights[low] = Weight();
    }
    m_pages[page] = std::move(weights);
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
    if (!m_table)
        return 0;
    // Equal texts up to a point have equal collation elements up to there,
    // as long as nothing after it reaches back: a contraction that goes on
    // or a combining mark that joins one. Then the primary level, which
    // decides before any other, starts to differ at the first characters'
    // first primaries, if those differ.
    bool secondaryDiffers = false;
    for (size_t i = 0;; ++i) {
        const uint32_t ca = static_cast<uint32_t>(a[i]);
        const uint32_t cb = static_cast<uint32_t>(b[i]);
        if (ca == cb) {
            if (ca == 0) {
                decided = !secondaryDiffers;
                return 0;
            }
            // Its weights are those of the other text: a prefix rule that
            // could reach back to a difference would have made the
            // differing characters unusable.
            continue;
        }
        const Weight& wa = WeightOf(ca);
        const Weight& wb = WeightOf(cb);
        // The end of a text has no weights and goes before any.
        if ((ca && !(wa.flags & Usable)) || (cb && !(wb.flags & Usable)))
            return 0;
        // A contraction that started before, or one that goes on after.
        if ((ca && !(wa.flags & SafeNext)) || (cb && !(wb.flags & SafeNext)))
            return 0;
        if ((wa.flags & Starts) && a[i + 1] && !(WeightOf(static_cast<uint32_t>(a[i + 1])).flags & SafeNext))
            return 0;
        if ((wb.flags & Starts) && b[i + 1] && !(WeightOf(static_cast<uint32_t>(b[i + 1])).flags & SafeNext))
            return 0;
        const uint32_t pa = ca ? wa.primary : 0;
        const uint32_t pb = cb ? wb.primary : 0;
        if (pa != pb) {
            decided = true;
            return pa < pb ? -1 : 1;
        }
        // Equal first primaries: only single elements tell the rest.
        if (!(wa.flags & wb.flags & Simple))
            return 0;
        secondaryDiffers = secondaryDiffers || wa.secondary != wb.secondary;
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
