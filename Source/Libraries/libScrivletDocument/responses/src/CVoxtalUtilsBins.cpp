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
#include <functional>
#include <string>
#include <vector>

namespace {

using CVoxtalUtilsBinMap = CAtlMap<CAtlString, boost::shared_ptr<tagRESPONSECOUNT>>;

constexpr size_t CVoxtalUtilsMaximumBins = 11;
const wchar_t* const CVoxtalUtilsOtherKey = L"other";

boost::shared_ptr<tagRESPONSECOUNT> CVoxtalUtilsNewCount(int count)
{
    auto bin = boost::shared_ptr<tagRESPONSECOUNT>(new tagRESPONSECOUNT);
    bin->count = count;
    return bin;
}

// Counts the non-empty answers to the page into the map: a known key gains
// the response, a new key enters with it. New keys enter in order of first
// appearance, which leaves the map as entering them one response at a time
// would; a side table spares a map lookup per response.
void CVoxtalUtilsCountAnswers(const PAGE_ID& page, CAtlArray<RESPONSE>& responses, CVoxtalUtilsBinMap& map)
{
    const size_t count = std::min(responses.GetCount(), size_t(INT_MAX) + 1);
    CVoxtalUtilsTextIndex seen(count);
    std::vector<tagRESPONSECOUNT*> bins(count, nullptr);
    for (size_t j = 0; j < count; ++j) {
        const RESPONSE& response = responses[j];
        if (response.value.IsEmpty() || response.question != page.GetText())
            continue;
        const std::wstring_view key = CVoxtalUtilsTextIndex::View(response.value);
        const size_t entry = seen.Find(key);
        tagRESPONSECOUNT* bin = entry == CVoxtalUtilsTextIndex::npos ? nullptr : bins[entry];
        if (!bin) {
            boost::shared_ptr<tagRESPONSECOUNT> entered;
            if (!map.Lookup(response.value, entered)) {
                entered = CVoxtalUtilsNewCount(0);
                map.SetAt(response.value, entered);
            }
            bins[seen.Add(j, key)] = bin = entered.get();
        }
        bin->count += 1;
        bin->responses.Add(int(j));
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
void CVoxtalUtilsMergeBins(CVoxtalUtilsBinMap& map, const std::function<bool(const CAtlString&)>& kept)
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
                if (candidate(pair->m_key) && (!haveMinimum || pair->m_value->count < minimum)) {
                    minimum = pair->m_value->count;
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
            if (candidate(pair->m_key) && pair->m_value->count == minimum) {
                chosen = here;
                break;
            }
        }
        if (!chosen) {
            haveMinimum = false;
            continue;
        }
        const unsigned int buckets = map.GetHashTableSize();
        const CAtlString key = map.GetKeyAt(chosen);
        const boost::shared_ptr<tagRESPONSECOUNT> taken = map.GetValueAt(chosen);
        boost::shared_ptr<tagRESPONSECOUNT> merged;
        if (map.Lookup(other, merged)) {
            merged->count += taken->count;
            for (size_t i = 0; i < taken->responses.GetCount(); ++i)
                merged->responses.Add(taken->responses[i]);
        } else {
            map.SetAt(other, taken);
        }
        map.RemoveKey(key);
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
    CAtlArray<RESPONSE>& responses, bool selection)
{
    std::vector<boost::shared_ptr<tagRESPONSECOUNT>> bins(keys.size());
    constexpr size_t none = size_t(-1);
    // Each binned response's element length.
    std::vector<size_t> lengths(responses.GetCount(), none);
    for (size_t k = 0; k < keys.size(); ++k) {
        map.Lookup(keys[k], bins[k]);
        for (size_t i = 0; i < bins[k]->responses.GetCount(); ++i)
            lengths[size_t(bins[k]->responses[i])] = 0;
    }
    // Selection answers are shown as letters, made once.
    std::vector<CAtlString> shown(selection ? responses.GetCount() : 0);
    for (size_t j = 0; j < responses.GetCount(); ++j) {
        if (lengths[j] == none)
            continue;
        const RESPONSE& response = responses[j];
        if (selection)
            shown[j] = FormatSelectionLabel(response.value);
        lengths[j] = CVoxtalUtilsResponse.Length(
            CVoxtalUtilsResponseValues(response, selection ? shown[j] : response.value, response.value));
    }
    CVoxtalUtilsPlacedText text(responses.GetCount());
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
        for (size_t i = 0; i < bins[k]->responses.GetCount(); ++i) {
            const size_t j = size_t(bins[k]->responses[i]);
            text.PlaceRecord(j, lengths[j]);
        }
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
    // Its iteration order decides short-answer order and ties.
    CVoxtalUtilsBinMap map(17, 0.75f, 0.25f, 2.25f, 10);
    if (!correctAnswer.IsEmpty())
        map.SetAt(correctAnswer, CVoxtalUtilsNewCount(0));
    CVoxtalUtilsCountAnswers(page, responses, map);
    CVoxtalUtilsMergeBins(
        map, [&](const CAtlString& key) { return !correctAnswer.IsEmpty() && key == correctAnswer; });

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

    return CVoxtalUtilsKeyedBins(keys, map, responses, selection);
}

CAtlString MakeShortAnswerBins(
    PAGE_ID page, CAtlArray<RESPONSE>& responses, const CAtlString& correctAnswer, int)
{
    // Its iteration order decides short-answer order and ties.
    CVoxtalUtilsBinMap map(17, 0.75f, 0.25f, 2.25f, 10);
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
            map.SetAt(key, CVoxtalUtilsNewCount(0));
    }
    const auto isCorrect = [&](const CAtlString& key) {
        return std::find(correctKeys.begin(), correctKeys.end(), key) != correctKeys.end();
    };
    CVoxtalUtilsCountAnswers(page, responses, map);
    CVoxtalUtilsMergeBins(map, isCorrect);

    std::vector<CAtlString> keys;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        const CAtlString& key = map.GetNextKey(pos);
        if (isCorrect(key))
            keys.insert(keys.begin(), key);
        else
            keys.push_back(key);
    }
    return CVoxtalUtilsKeyedBins(keys, map, responses, false);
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
