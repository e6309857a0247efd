// Response bins: one per choice, or one per distinct answer with the rarest
// merged into "other" so that at most eleven remain.

#include "CAtlMap.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CVoxtalUtils.h"
#include "CVoxtalUtilsTextIndex.h"
#include "CVoxtalUtilsXml.h"
#include "UnicodeConversion.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Bins while they are built, by number: how many responses each holds and
// those responses chained in the order taken in, so that merging one bin
// into another joins two chains; no bin costs an allocation of its own.
class CVoxtalUtilsBinStore {
public:
    static constexpr uint32_t none = UINT32_MAX;

    // Responses below that count can be taken.
    explicit CVoxtalUtilsBinStore(size_t responses)
        : m_next(responses, none)
    {
    }

    uint32_t New()
    {
        if (m_bins.size() >= size_t(none))
            throw std::bad_alloc();
        m_bins.push_back(Bin { 0, none, none });
        return uint32_t(m_bins.size() - 1);
    }
    void Take(uint32_t bin, size_t response)
    {
        Bin& b = m_bins[bin];
        b.count += 1;
        if (b.first == none)
            b.first = uint32_t(response);
        else
            m_next[b.last] = uint32_t(response);
        b.last = uint32_t(response);
    }
    // The responses of from appended to those of into.
    void Merge(uint32_t into, uint32_t from)
    {
        Bin& a = m_bins[into];
        Bin& b = m_bins[from];
        a.count += b.count;
        if (b.first != none) {
            if (a.first == none)
                a.first = b.first;
            else
                m_next[a.last] = b.first;
            a.last = b.last;
        }
        b = Bin { 0, none, none };
    }
    int Count(uint32_t bin) const { return m_bins[bin].count; }
    uint32_t First(uint32_t bin) const { return m_bins[bin].first; }
    uint32_t Next(uint32_t response) const { return m_next[response]; }

private:
    struct Bin {
        int count;
        uint32_t first;
        uint32_t last;
    };
    std::vector<Bin> m_bins;
    std::vector<uint32_t> m_next;
};

// The bin map's sizes: the one map of the system whose order is visible.
class CVoxtalUtilsBinMapSizes : public CAtlMap<CAtlString, uint32_t> {
public:
    CVoxtalUtilsBinMapSizes()
        : CAtlMap(17, 0.75f, 0.25f, 2.25f, 10)
    {
    }
    using CAtlMap::PickSize;
};

// The answer keys to bin numbers, in flat arrays chained exactly as
// CAtlMap<CAtlString, ...>(17, 0.75, 0.25, 2.25) chains its nodes: by the
// map's hash up to the first NUL, newest first in a bucket, rehashed at its
// thresholds to its sizes. Walking it gives the map's order, which decides
// ties and the order of the merged responses; the merge then walks a few
// compact arrays instead of nodes and key strings all over the heap.
class CVoxtalUtilsBinKeys {
public:
    static constexpr uint32_t none = UINT32_MAX;

    CVoxtalUtilsBinKeys()
        : m_heads(17, none)
    {
        SetBuckets(17);
    }

    // A key's text as the map compares it: up to its first NUL.
    static std::wstring_view Compared(const CAtlString& key)
    {
        const wchar_t* chars = key.GetString();
        const size_t length = size_t(key.GetLength());
        const wchar_t* nul = std::wmemchr(chars, 0, length);
        return std::wstring_view(chars, nul ? size_t(nul - chars) : length);
    }
    static uint32_t Hash(const CAtlString& key) { return CElementTraits<CAtlString>::Hash(key); }

    // The key with that text and hash, or none.
    uint32_t Find(std::wstring_view text, uint32_t hash) const
    {
        for (uint32_t k = m_heads[hash % m_buckets]; k != none; k = m_keys[k].next) {
            if (m_keys[k].hash == hash && Text(k) == text)
                return k;
        }
        return none;
    }
    uint32_t Find(const CAtlString& key) const { return Find(Compared(key), Hash(key)); }

    // A key not yet held; key outlives the table.
    uint32_t Add(const CAtlString& key, uint32_t bin, bool candidate)
    {
        const std::wstring_view text = Compared(key);
        if (m_keys.size() >= size_t(none) || text.size() >= size_t(none) - m_chars.size())
            throw std::bad_alloc();
        const uint32_t hash = Hash(key);
        const uint32_t k = uint32_t(m_keys.size());
        const uint32_t bucket = hash % m_buckets;
        m_keys.push_back(Entry { hash, m_heads[bucket], bin, candidate });
        m_texts.push_back(Source { &key, uint32_t(m_chars.size()), uint32_t(text.size()) });
        m_chars.insert(m_chars.end(), text.begin(), text.end());
        m_heads[bucket] = k;
        ++m_count;
        if (m_count > m_high)
            Rehash(m_sizes.PickSize(m_count));
        return k;
    }
    // Out of the map; its number stays, no longer a candidate.
    void Remove(uint32_t k)
    {
        uint32_t* link = &m_heads[m_keys[k].hash % m_buckets];
        while (*link != k)
            link = &m_keys[*link].next;
        *link = m_keys[k].next;
        m_keys[k].candidate = false;
        --m_count;
        if (m_count < m_low)
            Rehash(m_sizes.PickSize(m_count));
    }

    // The map's order: bucket by bucket, each newest first.
    uint32_t First() const { return m_count == 0 ? none : FirstFrom(0); }
    uint32_t Next(uint32_t k) const
    {
        return m_keys[k].next != none ? m_keys[k].next : FirstFrom(m_keys[k].hash % m_buckets + 1);
    }

    size_t Count() const { return m_count; }
    unsigned int Buckets() const { return m_buckets; }
    // Every number handed out, removed ones too.
    size_t Numbers() const { return m_keys.size(); }
    const CAtlString& Key(uint32_t k) const { return *m_texts[k].key; }
    uint32_t Bin(uint32_t k) const { return m_keys[k].bin; }
    void SetBin(uint32_t k, uint32_t bin) { m_keys[k].bin = bin; }
    bool Candidate(uint32_t k) const { return m_keys[k].candidate; }

private:
    struct Entry {
        uint32_t hash;
        uint32_t next;
        uint32_t bin;
        bool candidate;
    };
    struct Source {
        const CAtlString* key;
        uint32_t start;
        uint32_t length;
    };

    std::wstring_view Text(uint32_t k) const
    {
        return std::wstring_view(m_chars.data() + m_texts[k].start, m_texts[k].length);
    }
    uint32_t FirstFrom(unsigned int bucket) const
    {
        for (; bucket < m_buckets; ++bucket) {
            if (m_heads[bucket] != none)
                return m_heads[bucket];
        }
        return none;
    }
    // The map's thresholds for that many buckets.
    void SetBuckets(unsigned int buckets)
    {
        m_buckets = buckets;
        m_high = size_t(2.25f * float(buckets));
        m_low = size_t(0.25f * float(buckets));
        if (m_low < 17)
            m_low = 0;
    }
    // As the map relinks: old buckets in order, each chain from its head,
    // every key pushed onto its new bucket's head.
    void Rehash(unsigned int buckets)
    {
        if (buckets == m_buckets)
            return;
        std::vector<uint32_t> heads(buckets, none);
        for (const uint32_t head : m_heads) {
            for (uint32_t k = head; k != none;) {
                Entry& key = m_keys[k];
                const uint32_t next = key.next;
                const uint32_t bucket = key.hash % buckets;
                key.next = heads[bucket];
                heads[bucket] = k;
                k = next;
            }
        }
        m_heads.swap(heads);
        SetBuckets(buckets);
    }

    CVoxtalUtilsBinMapSizes m_sizes;
    std::vector<uint32_t> m_heads;
    std::vector<Entry> m_keys;
    std::vector<Source> m_texts;
    std::vector<wchar_t> m_chars;
    size_t m_count = 0;
    size_t m_high = 0;
    size_t m_low = 0;
    unsigned int m_buckets = 0;
};

constexpr size_t CVoxtalUtilsMaximumBins = 11;
const wchar_t* const CVoxtalUtilsOtherKey = L"other";

// The responses that can take part: an index past INT_MAX has no number.
size_t CVoxtalUtilsBinnedCount(const CAtlArray<RESPONSE>& responses)
{
    return std::min(responses.GetCount(), size_t(INT_MAX) + 1);
}

// Equal as CAtlString compares (up to the first NUL); most keys differ in
// their first character, which spares the call.
bool CVoxtalUtilsSameKey(const CAtlString& a, const CAtlString& b)
{
    return a.GetString()[0] == b.GetString()[0] && a == b;
}

// A key the merge may take: neither "other" nor a kept one.
using CVoxtalUtilsKeptKey = std::function<bool(const CAtlString&)>;

// Counts the non-empty answers to the page: a known key gains the response,
// a new key enters with it, in order of first appearance as entering them
// one response at a time into the map would.
void CVoxtalUtilsCountAnswers(const PAGE_ID& page, CAtlArray<RESPONSE>& responses, CVoxtalUtilsBinKeys& keys,
    CVoxtalUtilsBinStore& store, const CAtlString& other, const CVoxtalUtilsKeptKey& kept)
{
    const size_t count = CVoxtalUtilsBinnedCount(responses);
    const wchar_t* const question = page.GetText();
    for (size_t j = 0; j < count; ++j) {
        const RESPONSE& response = responses[j];
        if (response.value.IsEmpty() || response.question != question)
            continue;
        uint32_t k = keys.Find(response.value);
        if (k == CVoxtalUtilsBinKeys::none)
            k = keys.Add(response.value, store.New(),
                !CVoxtalUtilsSameKey(response.value, other) && !kept(response.value));
        store.Take(keys.Bin(k), j);
    }
}

// While more than eleven keys remain, the candidate with the smallest count
// (the first in map order on ties) goes into "other". Candidate counts never
// change, so the smallest count only grows and a pass can go on from where
// the last one stopped unless the map was rehashed: long answer lists stay
// far from quadratic. The smallest count is found in the keys' own order,
// which finds the same count.
void CVoxtalUtilsMergeBins(CVoxtalUtilsBinKeys& keys, CVoxtalUtilsBinStore& store, const CAtlString& other)
{
    constexpr uint32_t none = CVoxtalUtilsBinKeys::none;
    uint32_t otherKey = keys.Find(other);
    bool haveMinimum = false;
    int minimum = 0;
    uint32_t resume = none;
    while (keys.Count() > CVoxtalUtilsMaximumBins) {
        if (!haveMinimum) {
            for (uint32_t k = 0; k < keys.Numbers(); ++k) {
                if (!keys.Candidate(k))
                    continue;
                const int count = store.Count(keys.Bin(k));
                if (!haveMinimum || count < minimum) {
                    minimum = count;
                    haveMinimum = true;
                }
            }
            if (!haveMinimum)
                return;
            resume = keys.First();
        }
        uint32_t k = resume;
        uint32_t chosen = none;
        while (k != none) {
            const uint32_t here = k;
            k = keys.Next(k);
            if (keys.Candidate(here) && store.Count(keys.Bin(here)) == minimum) {
                chosen = here;
                break;
            }
        }
        if (chosen == none) {
            haveMinimum = false;
            continue;
        }
        const unsigned int buckets = keys.Buckets();
        const uint32_t taken = keys.Bin(chosen);
        if (otherKey != none)
            store.Merge(keys.Bin(otherKey), taken);
        else
            otherKey = keys.Add(other, taken, false);
        // Adding "other" only relinks: the chosen key is still there to
        // remove, and the next one in order is still valid unless a rehash
        // relinked the buckets; then the pass starts over.
        keys.Remove(chosen);
        resume = keys.Buckets() == buckets ? k : keys.First();
    }
}

// A key with its bin, as the bins are written.
struct CVoxtalUtilsKeyedBin {
    const CAtlString* key;
    uint32_t bin;
};

CAtlString CVoxtalUtilsBinLabel(const CAtlString& key, bool selection)
{
    if (key == CVoxtalUtilsOtherKey)
        return g_csOtherString;
    return selection ? FormatSelectionLabel(key) : key;
}

void CVoxtalUtilsWriteResponse(CVoxtalUtilsElementWriter& writer, const RESPONSE& response,
    const CAtlString& fullAnswer, const CAtlString& rawAnswer)
{
    writer.Start("response");
    writer.Attribute("id", response.id);
    writer.Attribute("number", response.number);
    writer.Attribute("plaintext", response.plaintext);
    writer.Attribute("fullanswer", fullAnswer);
    writer.Attribute("rawanswer", rawAnswer);
    writer.End("response");
}

using CVoxtalUtilsResponseElement = CVoxtalUtilsFlatElement<5>;
constexpr CVoxtalUtilsResponseElement CVoxtalUtilsResponse(
    L"response", { L"id", L"number", L"plaintext", L"fullanswer", L"rawanswer" });

CVoxtalUtilsResponseElement::Values CVoxtalUtilsResponseValues(
    const RESPONSE& response, const CAtlString& fullAnswer, const CAtlString& rawAnswer)
{
    return CVoxtalUtilsResponseElement::Of(
        { &response.id, &response.number, &response.plaintext, &fullAnswer, &rawAnswer });
}

// The keys' bins "<bin label='..' rawlabel='..'>" in order, each with its
// responses' elements. Each element is measured in the responses' order,
// its place laid out in the bins' order, and it is then written straight
// into the text of the exact length in the responses' order again, its
// lines asked for a few responses ahead: no copy of the elements is kept
// and the responses are read front to back. A merged bin lists its
// responses in no order.
CAtlString CVoxtalUtilsKeyedBins(const std::vector<CVoxtalUtilsKeyedBin>& keys,
    const CVoxtalUtilsBinStore& store, CAtlArray<RESPONSE>& responses, bool selection)
{
    constexpr uint32_t end = CVoxtalUtilsBinStore::none;
    const size_t count = CVoxtalUtilsBinnedCount(responses);
    // Where each binned response's element starts in the text, else kCVoxtalUtilsNoPlace.
    std::vector<uint32_t> at(count, kCVoxtalUtilsNoPlace);
    for (const CVoxtalUtilsKeyedBin& key : keys) {
        for (uint32_t j = store.First(key.bin); j != end; j = store.Next(j))
            at[j] = 0;
    }
    // Selection answers are shown as letters.
    std::vector<CAtlString> shown(selection ? count : 0);
    const auto values = [&](size_t j) {
        const RESPONSE& response = responses[j];
        return CVoxtalUtilsResponseValues(response, selection ? shown[j] : response.value, response.value);
    };
    std::vector<uint32_t> lengths(count, 0);
    for (size_t j = 0; j < count; ++j) {
        if (at[j] == kCVoxtalUtilsNoPlace)
            continue;
        if (selection)
            shown[j] = FormatSelectionLabel(responses[j].value);
        const size_t length = CVoxtalUtilsResponse.Length(values(j));
        if (length > size_t(INT_MAX))
            throw std::bad_alloc();
        lengths[j] = uint32_t(length);
    }
    // The whole stays a CAtlString.
    size_t total = 0;
    const auto take = [&](size_t length) {
        if (length > size_t(INT_MAX) - total)
            throw std::bad_alloc();
        const uint32_t place = uint32_t(total);
        total += length;
        return place;
    };
    constexpr std::wstring_view open(L"<bin label='"), middle(L"' rawlabel='"), inner(L"'>"),
        close(L"</bin>");
    struct Head {
        // The label and key escaped whole, NUL and all.
        CAtlString label;
        std::wstring_view key;
        uint32_t at;
        uint32_t closeAt;
    };
    std::vector<Head> heads;
    heads.reserve(keys.size());
    // Records of a bin listed under more than one key, after the first.
    std::vector<std::pair<uint32_t, uint32_t>> repeats;
    for (const CVoxtalUtilsKeyedBin& keyed : keys) {
        Head head { CVoxtalUtilsBinLabel(*keyed.key, selection), CVoxtalUtilsTextIndex::View(*keyed.key), 0,
            0 };
        head.at = take(open.size() + CVoxtalUtilsEscapedLength(CVoxtalUtilsTextIndex::View(head.label))
            + middle.size() + CVoxtalUtilsEscapedLength(head.key) + inner.size());
        for (uint32_t j = store.First(keyed.bin); j != end; j = store.Next(j)) {
            // Records follow a head, so 0 is a record not yet placed.
            const uint32_t place = take(lengths[j]);
            if (at[j] == 0)
                at[j] = place;
            else
                repeats.emplace_back(j, place);
        }
        head.closeAt = take(close.size());
        heads.push_back(std::move(head));
    }
    CAtlString whole;
    if (total == 0)
        return whole;
    wchar_t* const text = whole.GetBufferSetLength(int(total));
    for (const Head& head : heads) {
        wchar_t* out = std::copy(open.begin(), open.end(), text + head.at);
        out = CVoxtalUtilsWriteEscaped(out, CVoxtalUtilsTextIndex::View(head.label));
        out = std::copy(middle.begin(), middle.end(), out);
        out = CVoxtalUtilsWriteEscaped(out, head.key);
        std::copy(inner.begin(), inner.end(), out);
        std::copy(close.begin(), close.end(), text + head.closeAt);
    }
    const auto write = [&](size_t j, uint32_t place) {
        wchar_t* const written = CVoxtalUtilsResponse.Write(text + place, values(j));
        assert(written == text + place + lengths[j]);
        (void)written;
    };
    CVoxtalUtilsWriteAtPlaces(text, at, lengths, repeats, write);
    whole.ReleaseBuffer(int(total));
    return whole;
}

} // namespace

int compareNumericBinName(const void* first, const void* second)
{
    const long long a = _wtoi(static_cast<const CAtlString*>(first)->GetString());
    const long long b = _wtoi(static_cast<const CAtlString*>(second)->GetString());
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compareNonNumericBinName(const void* first, const void* second)
{
    return static_cast<const CAtlString*>(first)->Compare(*static_cast<const CAtlString*>(second));
}

CAtlString MakeBin(
    PAGE_ID page, const CQuestionAttributes& attributes, int choiceIndex, CAtlArray<RESPONSE>& responses)
{
    if (choiceIndex == -1) {
        CVoxtalUtilsPlacedText text(responses.GetCount());
        text.PlacePiece(text.KeepLiteral(L"<bin label=\"\" rawlabel=\"\">"));
        const CAtlString none;
        for (size_t j = 0; j < responses.GetCount(); ++j) {
            const RESPONSE& response = responses[j];
            if (response.question != page.GetText() || !response.value.IsEmpty())
                continue;
            const auto values = CVoxtalUtilsResponseValues(response, none, none);
            text.Keep(j, CVoxtalUtilsResponse.Length(values),
                [&](wchar_t* out) { return CVoxtalUtilsResponse.Write(out, values); });
            text.PlaceRecord(j);
        }
        text.PlacePiece(text.KeepLiteral(L"</bin>"));
        return text.Take();
    }
    CVoxtalUtilsText text;
    CVoxtalUtilsElementWriter writer(text);
    // Past INT_MAX there is no choice number: an invalid label, no answers.
    const bool numbered = choiceIndex < INT_MAX;
    const int n = numbered ? choiceIndex + 1 : 0;
    const CAtlString label
        = CQuestionUtilities::MapLabelToDisplay(n, attributes.m_strLabelStyle, ANNOTATION_QUESTIONCHOICE);
    CAtlString raw;
    if (numbered)
        raw.Format(L"%i", n);
    else
        raw.Format(L"%lld", static_cast<long long>(choiceIndex) + 1);
    text += L"<bin label=\"";
    text += XmlEscape(label);
    text += L"\" rawlabel=\"";
    text += raw;
    text += L"\">";
    for (size_t j = 0; numbered && j < responses.GetCount(); ++j) {
        const RESPONSE& response = responses[j];
        if (response.question == page.GetText()
            && CQuestionUtilities::IsChoiceCorrect(n, CAtlStringA(response.value.GetString())))
            CVoxtalUtilsWriteResponse(writer, response, label, raw);
    }
    text += L"</bin>";
    return text.Take();
}

CAtlString MakeNumericBins(
    PAGE_ID page, CAtlArray<RESPONSE>& responses, const CAtlString& correctAnswer, bool selection)
{
    const CAtlString other(CVoxtalUtilsOtherKey);
    const auto kept = [&](const CAtlString& key) {
        return !correctAnswer.IsEmpty() && CVoxtalUtilsSameKey(key, correctAnswer);
    };
    CVoxtalUtilsBinKeys map;
    CVoxtalUtilsBinStore store(CVoxtalUtilsBinnedCount(responses));
    if (!correctAnswer.IsEmpty())
        map.Add(correctAnswer, store.New(), false);
    CVoxtalUtilsCountAnswers(page, responses, map, store, other, kept);
    CVoxtalUtilsMergeBins(map, store, other);

    std::vector<CVoxtalUtilsKeyedBin> keys;
    if (!correctAnswer.IsEmpty())
        keys.push_back(CVoxtalUtilsKeyedBin { &correctAnswer, map.Bin(map.Find(correctAnswer)) });
    for (uint32_t k = map.First(); k != CVoxtalUtilsBinKeys::none; k = map.Next(k)) {
        if (correctAnswer.IsEmpty() || map.Key(k) != correctAnswer)
            keys.push_back(CVoxtalUtilsKeyedBin { &map.Key(k), map.Bin(k) });
    }
    const auto compare = selection ? compareNonNumericBinName : compareNumericBinName;
    std::sort(keys.begin(), keys.end(), [&](const CVoxtalUtilsKeyedBin& a, const CVoxtalUtilsKeyedBin& b) {
        return compare(a.key, b.key) < 0;
    });

    return CVoxtalUtilsKeyedBins(keys, store, responses, selection);
}

CAtlString MakeShortAnswerBins(
    PAGE_ID page, CAtlArray<RESPONSE>& responses, const CAtlString& correctAnswer, int)
{
    std::vector<CAtlString> correctKeys;
    if (!correctAnswer.IsEmpty()) {
        CAtlString remaining = correctAnswer;
        for (;;) {
            const int newline = remaining.Find(L'\n');
            if (newline > 0) {
                correctKeys.push_back(remaining.Left(newline));
                remaining = remaining.Mid(newline + 1);
                continue;
            }
            correctKeys.push_back(remaining);
            break;
        }
    }
    const auto isCorrect = [&](const CAtlString& key) {
        return std::find(correctKeys.begin(), correctKeys.end(), key) != correctKeys.end();
    };
    const CAtlString other(CVoxtalUtilsOtherKey);
    CVoxtalUtilsBinKeys map;
    CVoxtalUtilsBinStore store(CVoxtalUtilsBinnedCount(responses));
    // A key given twice takes the later bin, as the map's SetAt does.
    for (const CAtlString& key : correctKeys) {
        const uint32_t bin = store.New();
        const uint32_t k = map.Find(key);
        if (k == CVoxtalUtilsBinKeys::none)
            map.Add(key, bin, false);
        else
            map.SetBin(k, bin);
    }
    CVoxtalUtilsCountAnswers(page, responses, map, store, other, isCorrect);
    CVoxtalUtilsMergeBins(map, store, other);

    std::vector<CVoxtalUtilsKeyedBin> keys;
    for (uint32_t k = map.First(); k != CVoxtalUtilsBinKeys::none; k = map.Next(k)) {
        const CVoxtalUtilsKeyedBin keyed { &map.Key(k), map.Bin(k) };
        if (isCorrect(map.Key(k)))
            keys.insert(keys.begin(), keyed);
        else
            keys.push_back(keyed);
    }
    return CVoxtalUtilsKeyedBins(keys, store, responses, false);
}

CAtlString CVoxtalUtils::MakeResponseHistogram(
    PAGE_ID page, unsigned choiceCount, const CQuestionAttributes& question, CAtlArray<RESPONSE>& responses)
{
    const CAtlStringA& format = question.m_strFormat;
    if (format.Compare("numeric") == 0 || format.Compare("fraction") == 0 || format.Compare("decimal") == 0)
        return MakeNumericBins(page, responses, question.m_strCorrect, false);
    if (format.Compare("selection") == 0)
        return MakeNumericBins(page, responses, question.m_strCorrect, true);
    if (format.Compare("short-answer") == 0)
        return MakeShortAnswerBins(page, responses, question.m_strCorrect, 0);
    CVoxtalUtilsText text;
    for (unsigned i = 0; i < choiceCount && i < unsigned(INT_MAX); ++i)
        text += MakeBin(page, question, int(i), responses);
    return text.Take();
}
