// Response bins: one per choice, or one per distinct answer with the rarest
// merged into "other" so that at most eleven remain.

#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CVoxtalUtils.h"
#include "CVoxtalUtilsTextIndex.h"
#include "CVoxtalUtilsXml.h"
#include "UnicodeConversion.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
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

// Keys to bin numbers; its iteration order decides short-answer order and
// ties, and does not depend on what it maps to.
using CVoxtalUtilsBinMap = CAtlMap<CAtlString, uint32_t>;

constexpr size_t CVoxtalUtilsMaximumBins = 11;
const wchar_t* const CVoxtalUtilsOtherKey = L"other";

// The responses that can take part: an index past INT_MAX has no number.
size_t CVoxtalUtilsBinnedCount(const CAtlArray<RESPONSE>& responses)
{
    return std::min(responses.GetCount(), size_t(INT_MAX) + 1);
}

// Counts the non-empty answers to the page into the map: a known key gains
// the response, a new key enters with it. New keys enter in order of first
// appearance, which leaves the map as entering them one response at a time
// would; a side table spares a map lookup per response.
void CVoxtalUtilsCountAnswers(
    const PAGE_ID& page, CAtlArray<RESPONSE>& responses, CVoxtalUtilsBinMap& map, CVoxtalUtilsBinStore& store)
{
    const size_t count = CVoxtalUtilsBinnedCount(responses);
    CVoxtalUtilsTextIndex seen;
    std::vector<uint32_t> bins;
    for (size_t j = 0; j < count; ++j) {
        const RESPONSE& response = responses[j];
        if (response.value.IsEmpty() || response.question != page.GetText())
            continue;
        const std::wstring_view key = CVoxtalUtilsTextIndex::View(response.value);
        const size_t entry = seen.Find(key);
        uint32_t bin;
        if (entry != CVoxtalUtilsTextIndex::npos) {
            bin = bins[entry];
        } else {
            if (!map.Lookup(response.value, bin)) {
                bin = store.New();
                map.SetAt(response.value, bin);
            }
            seen.Add(j, key);
            bins.push_back(bin);
        }
        store.Take(bin, j);
    }
}

// Equal as CAtlString compares (up to the first NUL); most keys differ in
// their first character, which spares the call.
bool CVoxtalUtilsSameKey(const CAtlString& a, const CAtlString& b)
{
    return a.GetString()[0] == b.GetString()[0] && a == b;
}

// While more than eleven keys remain, the candidate with the smallest count
// (the first in map order on ties) goes into "other". Candidate counts never
// change, so the smallest count only grows and a pass can go on from where
// the last one stopped unless the map was rehashed: long answer lists stay
// far from quadratic.
void CVoxtalUtilsMergeBins(
    CVoxtalUtilsBinMap& map, CVoxtalUtilsBinStore& store, const std::function<bool(const CAtlString&)>& kept)
{
    const CAtlString other(CVoxtalUtilsOtherKey);
    const auto candidate
        = [&](const CAtlString& key) { return !CVoxtalUtilsSameKey(key, other) && !kept(key); };
    bool haveMinimum = false;
    int minimum = 0;
    POSITION resume = nullptr;
    while (map.GetCount() > CVoxtalUtilsMaximumBins) {
        if (!haveMinimum) {
            for (POSITION pos = map.GetStartPosition(); pos;) {
                const auto* pair = map.GetNext(pos);
                const int count = store.Count(pair->m_value);
                if ((!haveMinimum || count < minimum) && candidate(pair->m_key)) {
                    minimum = count;
                    haveMinimum = true;
                }
            }
            if (!haveMinimum)
                return;
            resume = map.GetStartPosition();
        }
        POSITION pos = resume;
        POSITION chosen = nullptr;
        while (pos) {
            POSITION here = pos;
            const auto* pair = map.GetNext(pos);
            if (store.Count(pair->m_value) == minimum && candidate(pair->m_key)) {
                chosen = here;
                break;
            }
        }
        if (!chosen) {
            haveMinimum = false;
            continue;
        }
        const unsigned int buckets = map.GetHashTableSize();
        const uint32_t taken = map.GetValueAt(chosen);
        uint32_t merged;
        if (map.Lookup(other, merged))
            store.Merge(merged, taken);
        else
            map.SetAt(other, taken);
        // Adding "other" only relinks the nodes: the chosen one is still
        // there to remove.
        map.RemoveAtPos(chosen);
        // The next node in order is still valid unless a rehash relinked
        // the buckets; then the pass starts over.
        resume = map.GetHashTableSize() == buckets ? pos : map.GetStartPosition();
    }
}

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
// responses' elements. The elements are measured and written in the order
// of the responses and then placed bin by bin: a merged bin lists its
// responses in no order, which made the writing jump over the list.
CAtlString CVoxtalUtilsKeyedBins(const std::vector<CAtlString>& keys, CVoxtalUtilsBinMap& map,
    const CVoxtalUtilsBinStore& store, CAtlArray<RESPONSE>& responses, bool selection)
{
    constexpr uint32_t end = CVoxtalUtilsBinStore::none;
    std::vector<uint32_t> bins(keys.size());
    constexpr size_t none = size_t(-1);
    // Each binned response's element length.
    std::vector<size_t> lengths(CVoxtalUtilsBinnedCount(responses), none);
    for (size_t k = 0; k < keys.size(); ++k) {
        map.Lookup(keys[k], bins[k]);
        for (uint32_t j = store.First(bins[k]); j != end; j = store.Next(j))
            lengths[j] = 0;
    }
    // Selection answers are shown as letters, made once.
    std::vector<CAtlString> shown(selection ? lengths.size() : 0);
    for (size_t j = 0; j < lengths.size(); ++j) {
        if (lengths[j] == none)
            continue;
        const RESPONSE& response = responses[j];
        if (selection)
            shown[j] = FormatSelectionLabel(response.value);
        lengths[j] = CVoxtalUtilsResponse.Length(
            CVoxtalUtilsResponseValues(response, selection ? shown[j] : response.value, response.value));
    }
    CVoxtalUtilsPlacedText text(lengths.size());
    const size_t open = text.KeepLiteral(L"<bin label='");
    const size_t middle = text.KeepLiteral(L"' rawlabel='");
    const size_t inner = text.KeepLiteral(L"'>");
    const size_t close = text.KeepLiteral(L"</bin>");
    for (size_t k = 0; k < keys.size(); ++k) {
        // The label and key escaped whole, NUL and all.
        const size_t label
            = text.KeepEscaped(CVoxtalUtilsTextIndex::View(CVoxtalUtilsBinLabel(keys[k], selection)));
        const size_t key = text.KeepEscaped(CVoxtalUtilsTextIndex::View(keys[k]));
        text.PlacePiece(open);
        text.PlacePiece(label);
        text.PlacePiece(middle);
        text.PlacePiece(key);
        text.PlacePiece(inner);
        for (uint32_t j = store.First(bins[k]); j != end; j = store.Next(j))
            text.PlaceRecord(j, lengths[j]);
        text.PlacePiece(close);
    }
    return text.Take([&](size_t j, wchar_t* out) {
        const RESPONSE& response = responses[j];
        return CVoxtalUtilsResponse.Write(
            out, CVoxtalUtilsResponseValues(response, selection ? shown[j] : response.value, response.value));
    });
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
            if (response.question == page.GetText() && response.value.IsEmpty())
                text.PlaceRecord(
                    j, CVoxtalUtilsResponse.Length(CVoxtalUtilsResponseValues(response, none, none)));
        }
        text.PlacePiece(text.KeepLiteral(L"</bin>"));
        return text.Take([&](size_t j, wchar_t* out) {
            return CVoxtalUtilsResponse.Write(out, CVoxtalUtilsResponseValues(responses[j], none, none));
        });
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
    CVoxtalUtilsBinMap map(17, 0.75f, 0.25f, 2.25f, 10);
    CVoxtalUtilsBinStore store(CVoxtalUtilsBinnedCount(responses));
    if (!correctAnswer.IsEmpty())
        map.SetAt(correctAnswer, store.New());
    CVoxtalUtilsCountAnswers(page, responses, map, store);
    CVoxtalUtilsMergeBins(map, store, [&](const CAtlString& key) {
        return !correctAnswer.IsEmpty() && CVoxtalUtilsSameKey(key, correctAnswer);
    });

    std::vector<CAtlString> keys;
    if (!correctAnswer.IsEmpty())
        keys.push_back(correctAnswer);
    for (POSITION pos = map.GetStartPosition(); pos;) {
        const CAtlString& key = map.GetNextKey(pos);
        if (correctAnswer.IsEmpty() || key != correctAnswer)
            keys.push_back(key);
    }
    const auto compare = selection ? compareNonNumericBinName : compareNumericBinName;
    std::sort(keys.begin(), keys.end(),
        [&](const CAtlString& a, const CAtlString& b) { return compare(&a, &b) < 0; });

    return CVoxtalUtilsKeyedBins(keys, map, store, responses, selection);
}

CAtlString MakeShortAnswerBins(
    PAGE_ID page, CAtlArray<RESPONSE>& responses, const CAtlString& correctAnswer, int)
{
    CVoxtalUtilsBinMap map(17, 0.75f, 0.25f, 2.25f, 10);
    CVoxtalUtilsBinStore store(CVoxtalUtilsBinnedCount(responses));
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
        for (const CAtlString& key : correctKeys)
            map.SetAt(key, store.New());
    }
    const auto isCorrect = [&](const CAtlString& key) {
        return std::find(correctKeys.begin(), correctKeys.end(), key) != correctKeys.end();
    };
    CVoxtalUtilsCountAnswers(page, responses, map, store);
    CVoxtalUtilsMergeBins(map, store, isCorrect);

    std::vector<CAtlString> keys;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        const CAtlString& key = map.GetNextKey(pos);
        if (isCorrect(key))
            keys.insert(keys.begin(), key);
        else
            keys.push_back(key);
    }
    return CVoxtalUtilsKeyedBins(keys, map, store, responses, false);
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
