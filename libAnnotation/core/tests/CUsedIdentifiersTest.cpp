// The set of used identifiers kept as runs: membership as a plain set would
// answer it, in as few runs as the values allow.

#include "CUsedIdentifiers.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

// Each case feeds the same values, in the listed order, to the run-based set and to std::set,
// which serves as the reference for membership.
TEST(CUsedIdentifiersTest, AnswersAsASetInFewRuns)
{
    const struct {
        const char* name;
        std::vector<int> inserted;
        // Runs are maximal stretches of neighbouring values: 2, 3, 5, 6 makes two, and inserting 4
        // joins them into one.
        size_t runs;
    } cases[] = {
        { "nothing", {}, 0 },
        { "counted up", { 2, 3, 4, 5, 6 }, 1 },
        { "counted down", { 9, 8, 7, 6 }, 1 },
        { "the same twice", { 4, 4, 5, 5, 4 }, 1 },
        { "apart", { 2, 10, 20 }, 3 },
        { "a gap closed", { 2, 3, 5, 6, 4 }, 1 },
        { "joined on the left only", { 10, 11, 13, 12, 20 }, 2 },
        { "inside a run", { 1, 2, 3, 4, 5, 3 }, 1 },
        { "the ends of the range", { INT_MAX, INT_MAX - 1, INT_MIN, INT_MIN + 1, 0 }, 3 },
        { "negative and positive", { -2, -1, 0, 1 }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CUsedIdentifiers used;
        std::set<int> plain;
        for (int id : c.inserted) {
            used.Insert(id);
            plain.insert(id);
        }
        EXPECT_EQ(c.runs, used.RunCount());
        // The probes cover both ends of the int range, where looking at a neighbour could
        // overflow, and the values around zero.
        std::vector<int> probes
            = { INT_MIN, INT_MIN + 1, INT_MIN + 2, -3, -2, -1, 0, 1, INT_MAX - 2, INT_MAX - 1, INT_MAX };
        // Covers the small inserted values together with the gaps between and beside them.
        for (int i = 0; i <= 25; ++i)
            probes.push_back(i);
        for (int probe : probes)
            EXPECT_EQ(plain.count(probe) != 0, used.Contains(probe)) << probe;
    }
    CUsedIdentifiers cleared;
    cleared.Insert(7);
    // Clearing drops the runs as well as the membership.
    cleared.Clear();
    EXPECT_FALSE(cleared.Contains(7));
    EXPECT_EQ(0u, cleared.RunCount());
}
