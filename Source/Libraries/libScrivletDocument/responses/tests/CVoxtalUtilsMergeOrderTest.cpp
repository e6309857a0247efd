// The histograms of many distinct answers against a plain reading of the
// merge rule on the map itself: while more than eleven keys remain, the
// key with the fewest responses (the first in map order on ties, never the
// correct ones nor "other") is merged into "other". The map's order decides
// ties and the order of the merged responses, so every answer list of the
// table (ties, "other" among the answers, answers cut at a NUL, markup,
// non-ASCII, empty answers, answers to other pages, lists long enough to
// grow and shrink the map) must give the same text byte for byte.

#include "CVoxtalUtils.h"

#include "CAtlMap.h"
#include "CComPtr.h"
#include "CQuestionAttributes.h"
#include "IORVANXMLWriter.h"
#include "XmlEscape.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const PAGE_ID MergeOrderPage(L"p.svg");

std::string MergeOrderUtf8(const CAtlString& text)
{
    const CAtlStringA utf8(text.GetString());
    return std::string(utf8.GetString(), size_t(utf8.GetLength()));
}

using MergeOrderMap = CAtlMap<CAtlString, std::vector<size_t>>;

bool MergeOrderIsKept(const std::vector<CAtlString>& kept, const CAtlString& key)
{
    return std::find(kept.begin(), kept.end(), key) != kept.end();
}

// The histogram read straight off the rule.
CAtlString MergeOrderReference(const CQuestionAttributes& question, CAtlArray<RESPONSE>& responses)
{
    const bool shortAnswer = question.m_strFormat == "short-answer";
    const bool selection = question.m_strFormat == "selection";
    std::vector<CAtlString> kept;
    if (shortAnswer && !question.m_strCorrect.IsEmpty()) {
        CAtlString rest = question.m_strCorrect;
        int newline;
        while ((newline = rest.Find(L'\n')) > 0) {
            kept.push_back(rest.Left(newline));
            rest = rest.Mid(newline + 1);
        }
        kept.push_back(rest);
    } else if (!question.m_strCorrect.IsEmpty()) {
        kept.push_back(question.m_strCorrect);
    }
    MergeOrderMap map(17, 0.75f, 0.25f, 2.25f, 10);
    for (const CAtlString& key : kept)
        map.SetAt(key, {});
    for (size_t j = 0; j < responses.GetCount(); ++j) {
        if (responses[j].question == MergeOrderPage.GetText() && !responses[j].value.IsEmpty())
            map[responses[j].value].push_back(j);
    }
    const CAtlString other(L"other");
    while (map.GetCount() > 11) {
        POSITION chosen = nullptr;
        size_t fewest = 0;
        for (POSITION pos = map.GetStartPosition(); pos;) {
            const POSITION here = pos;
            const MergeOrderMap::CPair* pair = map.GetNext(pos);
            if (pair->m_key != other && !MergeOrderIsKept(kept, pair->m_key)
                && (!chosen || pair->m_value.size() < fewest)) {
                chosen = here;
                fewest = pair->m_value.size();
            }
        }
        if (!chosen)
            break;
        const std::vector<size_t> taken = map.GetValueAt(chosen);
        if (MergeOrderMap::CPair* merged = map.Lookup(other))
            merged->m_value.insert(merged->m_value.end(), taken.begin(), taken.end());
        else
            map.SetAt(other, taken);
        map.RemoveAtPos(chosen);
    }

    std::vector<CAtlString> keys;
    if (shortAnswer) {
        for (POSITION pos = map.GetStartPosition(); pos;) {
            const CAtlString& key = map.GetNextKey(pos);
            if (MergeOrderIsKept(kept, key))
                keys.insert(keys.begin(), key);
            else
                keys.push_back(key);
        }
    } else {
        if (!question.m_strCorrect.IsEmpty())
            keys.push_back(question.m_strCorrect);
        for (POSITION pos = map.GetStartPosition(); pos;) {
            const CAtlString& key = map.GetNextKey(pos);
            if (question.m_strCorrect.IsEmpty() || key != question.m_strCorrect)
                keys.push_back(key);
        }
        const auto compare = selection ? compareNonNumericBinName : compareNumericBinName;
        std::sort(keys.begin(), keys.end(),
            [&](const CAtlString& a, const CAtlString& b) { return compare(&a, &b) < 0; });
    }

    CAtlString text;
    for (const CAtlString& key : keys) {
        const CAtlString label
            = key == other ? g_csOtherString : (selection ? FormatSelectionLabel(key) : key);
        CComPtr<IORVANXMLWriter> writer;
        EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
        for (const size_t j : map.Lookup(key)->m_value) {
            const RESPONSE& r = responses[j];
            writer->startElement("response");
            writer->WriteTextAttributeW("id", r.id.GetString());
            writer->WriteTextAttributeW("number", r.number.GetString());
            writer->WriteTextAttributeW("plaintext", r.plaintext.GetString());
            writer->WriteTextAttributeW(
                "fullanswer", (selection ? FormatSelectionLabel(r.value) : r.value).GetString());
            writer->WriteTextAttributeW("rawanswer", r.value.GetString());
            writer->endElement("response");
        }
        text += L"<bin label='" + XmlEscape(label) + L"' rawlabel='" + XmlEscape(key) + L"'>"
            + CAtlString(writer->get_output().GetString()) + L"</bin>";
    }
    return text;
}

struct MergeOrderCase {
    const char* name;
    std::vector<CAtlString> values;
};

std::vector<MergeOrderCase> MergeOrderCases()
{
    std::vector<MergeOrderCase> cases;
    cases.push_back({ "NoVotes", {} });
    cases.push_back({ "OneVote", { L"3" } });
    cases.push_back({ "OnlyEmptyAnswers", { L"", L"", L"" } });
    // Twenty answers, some given twice or three times: ties at every count.
    MergeOrderCase ties { "Ties", {} };
    for (int i = 0; i < 20; ++i) {
        CAtlString value;
        value.Format(L"%d", i);
        for (int n = 0; n <= i % 3; ++n)
            ties.values.push_back(value);
    }
    cases.push_back(ties);
    MergeOrderCase special { "OtherEmptyAndCut", {} };
    for (int i = 0; i < 40; ++i) {
        CAtlString value;
        value.Format(L"%d", i % 17);
        special.values.push_back(value);
        special.values.push_back(i % 5 ? CAtlString(L"other") : CAtlString());
        // The same key up to the NUL, two texts after it.
        special.values.push_back(CAtlString(i % 2 ? L"7\0a" : L"7\0b", 3));
        special.values.push_back(i % 3 ? L"x" : L"y");
    }
    cases.push_back(special);
    MergeOrderCase escapes { "MarkupAndNonAscii", {} };
    const CAtlString texts[] = { L"<a href=\"x\">&amp;'b'</a>", L"tab\tline\ncr\r\x01 end",
        L"\u00e9l\u00e8ve \u5b66\u751f \U0001F600", L"\xfffe|\xd800|\xd83d\xde00", L"1 2 3", L"10" };
    for (int i = 0; i < 60; ++i) {
        CAtlString value;
        value.Format(L"%d", i % 13);
        escapes.values.push_back(texts[i % 6] + value);
    }
    cases.push_back(escapes);
    // Elements longer than the blocks the text is kept in.
    MergeOrderCase longAnswers { "LongAnswers", {} };
    for (int i = 0; i < 14; ++i) {
        CAtlString value;
        value.Format(L"%d ", i);
        for (int n = 0; n < (i % 3 ? 300 : 9000); ++n)
            value += L"a<\u00e9";
        longAnswers.values.push_back(value);
    }
    cases.push_back(longAnswers);
    // Thousands of keys with varied counts: the map grows, then shrinks
    // while it merges.
    MergeOrderCase longList { "ThousandsOfAnswers", {} };
    for (int i = 0; i < 3000; ++i) {
        CAtlString value;
        value.Format(L"%d", (i * i) % 1777);
        longList.values.push_back(i % 11 ? value : CAtlString(L"other"));
    }
    cases.push_back(longList);
    return cases;
}

class CVoxtalUtilsMergeOrderTest : public ::testing::TestWithParam<MergeOrderCase> {
protected:
    void SetUp() override
    {
        const std::vector<CAtlString>& values = GetParam().values;
        for (size_t i = 0; i < values.size(); ++i) {
            CAtlString id;
            id.Format(L"s%zu", i);
            // Every ninth answers another page; it is never binned.
            responses.Add(RESPONSE {
                id, L"n" + id, L"Student <" + id + L">", i % 9 == 8 ? L"q.svg" : L"p.svg", values[i] });
        }
    }
    CAtlArray<RESPONSE> responses;
};

TEST_P(CVoxtalUtilsMergeOrderTest, HistogramFollowsTheMapOrder)
{
    const struct {
        const char* format;
        CAtlString correct;
    } questions[] = {
        { "numeric", L"" },
        { "numeric", L"3" },
        { "decimal", L"other" },
        { "selection", L"1 2" },
        { "short-answer", L"" },
        { "short-answer", L"x\ny\nx" },
        { "short-answer", L"other\n7" },
    };
    for (const auto& q : questions) {
        CQuestionAttributes question;
        question.m_strFormat = q.format;
        question.m_strCorrect = q.correct;
        EXPECT_EQ(MergeOrderUtf8(MergeOrderReference(question, responses)),
            MergeOrderUtf8(CVoxtalUtils::MakeResponseHistogram(MergeOrderPage, 0, question, responses)))
            << q.format << " correct \"" << MergeOrderUtf8(q.correct) << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CVoxtalUtilsMergeOrderTest, ::testing::ValuesIn(MergeOrderCases()),
    [](const ::testing::TestParamInfo<MergeOrderCase>& info) { return std::string(info.param.name); });

} // namespace
