// The flat id set the page edits list removed and added objects with: it
// must answer as a node set does for every id, the one that marks a free
// slot included, across growth and colliding ids.
#include "CAnnotationIdSet.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct IdSetCase {
    const char* name;
    std::vector<ANNOTATION_ID> ids;
};

std::vector<ANNOTATION_ID> IdSetRun(ANNOTATION_ID first, ANNOTATION_ID step, size_t count)
{
    std::vector<ANNOTATION_ID> ids;
    for (size_t i = 0; i < count; ++i)
        ids.push_back(ANNOTATION_ID(first + step * i));
    return ids;
}

std::vector<ANNOTATION_ID> IdSetRandom(size_t count, ANNOTATION_ID limit)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<ANNOTATION_ID> pick(0, limit);
    std::vector<ANNOTATION_ID> ids;
    for (size_t i = 0; i < count; ++i)
        ids.push_back(pick(random));
    return ids;
}

} // namespace

TEST(AnnotationIdSetTest, AnswersAsANodeSetDoes)
{
    std::vector<IdSetCase> cases = {
        { "empty", {} },
        { "the free mark and zero", { 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0, 1 } },
        { "repeats", { 5, 5, 5, 6, 5, 6 } },
        { "one after another past many doublings", IdSetRun(1, 1, 10000) },
        // Multiples of a large power of two land on few slots.
        { "colliding", IdSetRun(0, 1u << 20, 3000) },
        { "from the top down", IdSetRun(0xFFFFFFFEu, 0xFFFFFFFFu, 500) },
        { "random repeats", IdSetRandom(20000, 5000) },
    };
    for (const IdSetCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unordered_set<ANNOTATION_ID> reference;
        CAnnotationIdSet grown;
        for (ANNOTATION_ID id : c.ids)
            EXPECT_EQ(reference.insert(id).second, grown.insert(id)) << id;
        const CAnnotationIdSet built(c.ids.data(), c.ids.data() + c.ids.size());
        CAnnotationIdSet reserved(c.ids.size());
        for (ANNOTATION_ID id : c.ids)
            reserved.insert(id);
        EXPECT_EQ(reference.size(), grown.size());
        EXPECT_EQ(reference.size(), built.size());
        EXPECT_EQ(reference.size(), reserved.size());
        EXPECT_EQ(reference.empty(), built.empty());
        // Every id held, and their neighbours and the free mark asked too.
        std::vector<ANNOTATION_ID> asked = c.ids;
        for (ANNOTATION_ID id : c.ids) {
            asked.push_back(id + 1);
            asked.push_back(id - 1);
        }
        asked.push_back(0xFFFFFFFFu);
        asked.push_back(0);
        for (ANNOTATION_ID id : asked) {
            const bool held = reference.count(id) != 0;
            ASSERT_EQ(held, grown.contains(id)) << id;
            ASSERT_EQ(held, built.contains(id)) << id;
            ASSERT_EQ(held, reserved.contains(id)) << id;
        }
    }
}
