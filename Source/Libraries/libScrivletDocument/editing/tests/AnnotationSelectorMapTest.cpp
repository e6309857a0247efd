// The flat table of who selected each object: it must answer as a node map
// does through any mix of puts, changes and removals, the id that marks a
// free slot included, across growth, clearing and ids that share slots.
#include "CAnnotationSelectorMap.h"

#include <gtest/gtest.h>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

struct SelectorMapStep {
    bool put; // or take out
    ANNOTATION_ID id;
    uint32_t selector;
};

struct SelectorMapCase {
    const char* name;
    std::vector<SelectorMapStep> steps;
};

// Every id of first + step * i put in, then taken out from the front or the back.
std::vector<SelectorMapStep> SelectorMapRun(
    ANNOTATION_ID first, ANNOTATION_ID step, size_t count, bool fromFront)
{
    std::vector<SelectorMapStep> steps;
    for (size_t i = 0; i < count; ++i)
        steps.push_back({ true, ANNOTATION_ID(first + step * i), uint32_t(i % 3) });
    for (size_t i = 0; i < count; ++i) {
        const size_t at = fromFront ? i : count - 1 - i;
        steps.push_back({ false, ANNOTATION_ID(first + step * at), 0 });
    }
    return steps;
}

std::vector<SelectorMapStep> SelectorMapRandom(size_t count, ANNOTATION_ID limit)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<ANNOTATION_ID> pick(0, limit);
    std::vector<SelectorMapStep> steps;
    for (size_t i = 0; i < count; ++i)
        steps.push_back({ random() % 3 != 0, pick(random), uint32_t(random() % 4) });
    return steps;
}

void SelectorMapCheck(const std::unordered_map<ANNOTATION_ID, POINTER_ID>& reference,
    const CAnnotationSelectorMap& map, const std::vector<ANNOTATION_ID>& asked)
{
    ASSERT_EQ(reference.size(), map.size());
    ASSERT_EQ(reference.empty(), map.empty());
    for (ANNOTATION_ID id : asked) {
        auto found = reference.find(id);
        const POINTER_ID* held = map.find(id);
        ASSERT_EQ(found != reference.end(), held != nullptr) << id;
        ASSERT_EQ(found != reference.end(), map.contains(id)) << id;
        if (held) {
            ASSERT_EQ(found->second, *held) << id;
        }
    }
}

} // namespace

TEST(AnnotationSelectorMapTest, AnswersAsANodeMapDoes)
{
    std::vector<SelectorMapCase> cases = {
        { "empty", {} },
        { "the free mark and zero",
            { { true, 0xFFFFFFFFu, 1 }, { true, 0, 2 }, { true, 0xFFFFFFFFu, 3 }, { false, 0, 0 },
                { false, 0xFFFFFFFFu, 0 }, { false, 0xFFFFFFFFu, 0 }, { true, 0xFFFFFFFFu, 4 } } },
        { "a selector changed and taken out twice",
            { { true, 5, 1 }, { true, 5, 2 }, { false, 5, 0 }, { false, 5, 0 }, { true, 5, 3 } } },
        { "one after another, out from the front", SelectorMapRun(1, 1, 10000, true) },
        { "one after another, out from the back", SelectorMapRun(1, 1, 10000, false) },
        // Strides of powers of two land many ids in one slot or one line.
        { "eight apart", SelectorMapRun(3, 8, 3000, true) },
        { "far apart by a power of two", SelectorMapRun(0, 1u << 20, 3000, true) },
        { "from the top down", SelectorMapRun(0xFFFFFFFEu, 0xFFFFFFFFu, 600, true) },
        { "random puts and removals", SelectorMapRandom(30000, 4000) },
    };
    for (const SelectorMapCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unordered_map<ANNOTATION_ID, POINTER_ID> reference;
        CAnnotationSelectorMap grown;
        CAnnotationSelectorMap reserved;
        reserved.reserve(c.steps.size());
        std::vector<ANNOTATION_ID> asked = { 0xFFFFFFFFu, 0 };
        for (const SelectorMapStep& step : c.steps) {
            asked.push_back(step.id);
            asked.push_back(step.id + 1);
            asked.push_back(step.id - 1);
            if (step.put) {
                reference[step.id] = POINTER_ID(step.selector);
                grown.set(step.id, POINTER_ID(step.selector));
                reserved.set(step.id, POINTER_ID(step.selector));
            } else {
                const bool was = reference.erase(step.id) != 0;
                ASSERT_EQ(was, grown.erase(step.id)) << step.id;
                ASSERT_EQ(was, reserved.erase(step.id)) << step.id;
            }
            // Half-way through a large case, every id is asked.
            if (&step == &c.steps[c.steps.size() / 2]) {
                SelectorMapCheck(reference, grown, asked);
                SelectorMapCheck(reference, reserved, asked);
            }
        }
        SelectorMapCheck(reference, grown, asked);
        SelectorMapCheck(reference, reserved, asked);
        // Cleared, it holds nothing and takes ids again.
        grown.clear();
        reference.clear();
        SelectorMapCheck(reference, grown, asked);
        for (size_t i = 0; i < c.steps.size() && i < 50; ++i) {
            reference[c.steps[i].id] = POINTER_ID(7);
            grown.set(c.steps[i].id, POINTER_ID(7));
        }
        SelectorMapCheck(reference, grown, asked);
    }
}
