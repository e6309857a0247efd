// The ordered page list the page list model and the groups keep: places
// found by hash and text, counts of pages listed more than once, and every
// edit leaving each page findable where a plain walk finds it.

#include "CPageSequence.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

PAGE_ID SequencePage(const wchar_t* text)
{
    return PAGE_ID(text);
}

// Reads the sequence by index alone, so it shows order and repeated pages but says nothing about
// the lookup; ExpectFoundAsWalked covers that.
std::vector<std::wstring> SequenceTexts(const CPageSequence& sequence)
{
    std::vector<std::wstring> out;
    for (size_t i = 0; i < sequence.GetCount(); ++i)
        out.emplace_back(sequence[i].GetText().GetString());
    return out;
}

// Every listed page is found at its first place, or its last for a page
// listed once (the same place then), and counted as often as listed.
void ExpectFoundAsWalked(const CPageSequence& sequence)
{
    // The expected values come only from indexing and comparing pages, independent of Find and
    // Listed, so a lookup left out of step by an edit shows up here.
    for (size_t i = 0; i < sequence.GetCount(); ++i) {
        size_t first = 0;
        unsigned listed = 0;
        // Walking down from the end makes the last match stored the lowest one. In a, b, a, c with
        // i = 2, the matches are places 2 and then 0, so first ends as 0 and listed as 2. The walk
        // meets place i itself, so listed is at least 1.
        for (size_t j = sequence.GetCount(); j > 0; --j) {
            if (sequence[j - 1] == sequence[i]) {
                first = j - 1;
                ++listed;
            }
        }
        EXPECT_EQ(sequence.Find(sequence[i]), first) << i;
        EXPECT_EQ(sequence.Listed(sequence[i]), listed) << i;
    }
}

TEST(PageSequenceTest, PagesOfOneHashAreToldApartByText)
{
    // "AB" and "B!" hash alike (65 * 33 + 66 == 66 * 33 + 33).
    CPageSequence sequence;
    sequence.Insert(0, SequencePage(L"AB"));
    // Both sums come to 2211, so a lookup going by the hash alone would give one place for both
    // pages.
    sequence.Insert(1, SequencePage(L"B!"));
    EXPECT_EQ(sequence.Find(SequencePage(L"AB")), 0u);
    EXPECT_EQ(sequence.Find(SequencePage(L"B!")), 1u);
    // Case counts: "ab" must not match the listed "AB".
    EXPECT_EQ(sequence.Find(SequencePage(L"ab")), CPageSequence::npos);
    EXPECT_FALSE(sequence.Contains(SequencePage(L"C")));
    EXPECT_EQ(sequence.Find(PAGE_ID()), CPageSequence::npos);
}

TEST(PageSequenceTest, APageListedTwiceIsFoundAtItsFirstPlaceUntilBothGo)
{
    CPageSequence sequence;
    // Giving npos as the place appends, so the list reads a, b, a, c.
    for (const wchar_t* text : { L"a", L"b", L"a", L"c" })
        sequence.Insert(CPageSequence::npos, SequencePage(text));
    EXPECT_EQ(sequence.Listed(SequencePage(L"a")), 2u);
    EXPECT_EQ(sequence.Find(SequencePage(L"a")), 0u);
    // This leaves b, a, c: the second "a" has moved down to place 1 and must now be the one found.
    // Taking out place 1 then removes the last "a".
    sequence.RemoveAt(0);
    EXPECT_EQ(sequence.Find(SequencePage(L"a")), 1u);
    sequence.RemoveAt(1);
    EXPECT_FALSE(sequence.Contains(SequencePage(L"a")));
    EXPECT_EQ(SequenceTexts(sequence), (std::vector<std::wstring> { L"b", L"c" }));
}

TEST(PageSequenceTest, EveryEditKeepsEachPageFoundWhereAWalkFindsIt)
{
    // The edit runs on the sequence as the steps before it left it, and after is the whole list
    // expected then.
    struct Step {
        const char* name;
        std::function<void(CPageSequence&)> edit;
        std::vector<std::wstring> after;
    };
    // The steps build on each other, so adding, dropping or moving one changes what the later ones
    // must expect. The second number given to Move is the place the page has afterwards: Move(0,
    // 4) takes "B!" from the front to place 4, with "e" still behind it. Move(2, 6) names a place
    // one past the last of six pages and is refused.
    const std::vector<Step> steps = {
        { "insert past the end appends", [](CPageSequence& s) { s.Insert(99, SequencePage(L"e")); },
            { L"a", L"b", L"c", L"d", L"e" } },
        { "insert at the front", [](CPageSequence& s) { s.Insert(0, SequencePage(L"B!")); },
            { L"B!", L"a", L"b", L"c", L"d", L"e" } },
        { "move towards the end", [](CPageSequence& s) { s.Move(0, 4); },
            { L"a", L"b", L"c", L"d", L"B!", L"e" } },
        { "move towards the front", [](CPageSequence& s) { s.Move(5, 1); },
            { L"a", L"e", L"b", L"c", L"d", L"B!" } },
        { "move out of range changes nothing", [](CPageSequence& s) { s.Move(2, 6); },
            { L"a", L"e", L"b", L"c", L"d", L"B!" } },
        { "replace a run by a longer one",
            [](CPageSequence& s) {
                // Takes out "e" and "b" and puts three pages in, so "c", "d" and "B!" shift from
                // places 3 to 5 to places 4 to 6. It also lists "a" a second time and brings "AB"
                // in beside "B!", which has the same hash.
                s.Replace(1, 2, { SequencePage(L"AB"), SequencePage(L"a"), SequencePage(L"f") });
            },
            { L"a", L"AB", L"a", L"f", L"c", L"d", L"B!" } },
        { "replace beyond the end changes nothing",
            [](CPageSequence& s) { s.Replace(6, 2, { SequencePage(L"x") }); },
            { L"a", L"AB", L"a", L"f", L"c", L"d", L"B!" } },
        { "remove beyond the end changes nothing", [](CPageSequence& s) { s.RemoveAt(5, 3); },
            { L"a", L"AB", L"a", L"f", L"c", L"d", L"B!" } },
        { "reorder, one page given in place of another",
            [](CPageSequence& s) {
                // Seven pages for seven, as Reorder needs the same length. "g" stands where "AB"
                // was listed, so "AB" must be gone from the lookup afterwards.
                s.Reorder({ SequencePage(L"B!"), SequencePage(L"d"), SequencePage(L"c"), SequencePage(L"f"),
                    SequencePage(L"a"), SequencePage(L"g"), SequencePage(L"a") });
            },
            { L"B!", L"d", L"c", L"f", L"a", L"g", L"a" } },
        { "reorder of another length changes nothing",
            [](CPageSequence& s) { s.Reorder({ SequencePage(L"a") }); },
            { L"B!", L"d", L"c", L"f", L"a", L"g", L"a" } },
        { "append",
            [](CPageSequence& s) {
                // The first two pages are cut from a copy, which leaves the sequence itself whole
                // until Append. "B!" and "d" are then listed twice.
                CAtlArray<PAGE_ID> own;
                own.Copy(s.Pages());
                own.SetCount(2);
                s.Append(own);
            },
            { L"B!", L"d", L"c", L"f", L"a", L"g", L"a", L"B!", L"d" } },
    };
    CPageSequence sequence;
    for (const wchar_t* text : { L"a", L"b", L"c", L"d" })
        sequence.Insert(CPageSequence::npos, SequencePage(text));
    for (const Step& step : steps) {
        // Names the step in each failure, also in those reported from inside ExpectFoundAsWalked.
        SCOPED_TRACE(step.name);
        step.edit(sequence);
        EXPECT_EQ(SequenceTexts(sequence), step.after);
        ExpectFoundAsWalked(sequence);
    }
    // ExpectFoundAsWalked asks only for pages still listed, so pages that have left need their own
    // check: "b" went with Replace, "AB" with Reorder.
    EXPECT_FALSE(sequence.Contains(SequencePage(L"b")));
    EXPECT_FALSE(sequence.Contains(SequencePage(L"AB")));
    // "a" is still listed twice here, so Clear has to drop a page with a count above one.
    sequence.Clear();
    EXPECT_TRUE(sequence.IsEmpty());
    EXPECT_FALSE(sequence.Contains(SequencePage(L"a")));
}

} // namespace
