/*
 * Checks how a filter chain links, edits, feeds and frees its filters. The editing tests build a
 * chain of named filters, change it, and read its order back from both ends, so a link set on one
 * side only is caught. Another test drives a chain as a stroke does, start, moves, end, and takes
 * the points from the output buffer, which is the last filter's own. Neighbours hold each other by
 * shared pointers, so the lifetime tests count live filters to show that a chain undoes those
 * links when it goes.
 */
#include "CPointFilterChain.h"
#include "CCollinearFilter.h"
#include "CMovingExpAverageFilter.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

typedef boost::shared_ptr<IPointFilter> FilterPtr;

// A filter with a name, counting the live ones, so a test can see both the
// order of a chain and that a dropped chain frees its filters.
class Named : public IPointFilter {
public:
    explicit Named(std::string name)
        : m_name(std::move(name))
    {
        ++s_live;
    }
    ~Named() override { --s_live; }
    const std::string& Name() const { return m_name; }
    // Shared by the whole test program, so a test compares it with the count it read at its own
    // start, not with zero.
    static int s_live;

private:
    std::string m_name;
};
int Named::s_live = 0;

FilterPtr Make(const char* name)
{
    return boost::make_shared<Named>(name);
}

std::string NameOf(const FilterPtr& f)
{
    // The cast is unchecked, so Forward and Backward may only be given chains made up of Named
    // filters.
    return static_cast<Named&>(*f).Name();
}

// The chain's order along the next links from its first filter, and along
// the previous links from its last, reversed; they must agree.
std::string Forward(const CPointFilterChain& chain)
{
    std::string order;
    FilterPtr previous;
    // The first filter must have a null previous link, and each later one must point back at the
    // filter just visited. A chain closed into a ring would never end this loop.
    for (FilterPtr f = chain.GetStartFilter(); f; f = f->GetNextFilter()) {
        EXPECT_EQ(previous, f->GetPreviousFilter()) << "at " << NameOf(f);
        order += NameOf(f);
        previous = f;
    }
    // On an empty chain the loop does not run, so this asks for a null last filter.
    EXPECT_EQ(previous, chain.GetEndFilter());
    return order;
}

std::string Backward(const CPointFilterChain& chain)
{
    std::string order;
    for (FilterPtr f = chain.GetEndFilter(); f; f = f->GetPreviousFilter())
        order.insert(0, NameOf(f));
    return order;
}

// A macro rather than a function, so that a failure is reported at the line of the test that used
// it. The do-while makes the two checks one statement.
#define EXPECT_ORDER(expected, chain)                                                                        \
    do {                                                                                                     \
        EXPECT_EQ(expected, Forward(chain));                                                                 \
        EXPECT_EQ(expected, Backward(chain));                                                                \
    } while (0)

// A fresh chain a, b, c plus a spare filter x that is not in it. The members keep their own
// pointers, so a filter taken out of the chain stays alive for the test to look at. Member
// initializers run before the constructor body, so the filters exist when they are appended.
struct ChainOfThree {
    ChainOfThree()
    {
        chain.AppendFilter(a);
        chain.AppendFilter(b);
        chain.AppendFilter(c);
    }
    FilterPtr a = Make("a");
    FilterPtr b = Make("b");
    FilterPtr c = Make("c");
    FilterPtr x = Make("x");
    CPointFilterChain chain;
};

TEST(CPointFilterChainTest, AppendLinksInOrder)
{
    ChainOfThree t;
    EXPECT_ORDER("abc", t.chain);
    EXPECT_EQ(t.a, t.chain.GetStartFilter());
    EXPECT_EQ(t.c, t.chain.GetEndFilter());
}

TEST(CPointFilterChainTest, EditingTable)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; what they edit
        // comes in through the argument.
        void (*edit)(ChainOfThree&);
        const char* expected;
    };
    const Case cases[] = {
        { "before the first", [](ChainOfThree& t) { t.chain.InsertFilterBefore(t.a, t.x); }, "xabc" },
        { "before the middle", [](ChainOfThree& t) { t.chain.InsertFilterBefore(t.b, t.x); }, "axbc" },
        { "after the middle", [](ChainOfThree& t) { t.chain.InsertFilterAfter(t.b, t.x); }, "abxc" },
        { "after the last", [](ChainOfThree& t) { t.chain.InsertFilterAfter(t.c, t.x); }, "abcx" },
        { "remove the first", [](ChainOfThree& t) { t.chain.RemoveFilter(t.a); }, "bc" },
        { "remove the middle", [](ChainOfThree& t) { t.chain.RemoveFilter(t.b); }, "ac" },
        { "remove the last", [](ChainOfThree& t) { t.chain.RemoveFilter(t.c); }, "ab" },
        { "remove all",
            [](ChainOfThree& t) {
                // Goes through three situations in turn: b has two neighbours, a is then first
                // with c after it, and c is at last the only filter. The order runs abc, ac, c,
                // empty.
                t.chain.RemoveFilter(t.b);
                t.chain.RemoveFilter(t.a);
                t.chain.RemoveFilter(t.c);
            },
            "" },
        { "anchor not in the chain",
            [](ChainOfThree& t) {
                // x was never appended, so there is no place for y beside it and nothing to
                // remove.
                t.chain.InsertFilterBefore(t.x, Make("y"));
                t.chain.InsertFilterAfter(t.x, Make("y"));
                t.chain.RemoveFilter(t.x);
            },
            "abc" },
        { "null filters",
            [](ChainOfThree& t) {
                // Null is tried in each role: the filter to append, the filter to insert, the
                // anchor, and the filter to remove.
                t.chain.AppendFilter(FilterPtr());
                t.chain.InsertFilterBefore(t.b, FilterPtr());
                t.chain.InsertFilterAfter(FilterPtr(), t.x);
                t.chain.RemoveFilter(FilterPtr());
            },
            "abc" },
        // It would close the chain into a ring that every point went round.
        { "a filter already in the chain",
            [](ChainOfThree& t) {
                // Each call would tie an end of the chain back to a member: a after c, b after c,
                // then c before a.
                t.chain.AppendFilter(t.a);
                t.chain.InsertFilterAfter(t.c, t.b);
                t.chain.InsertFilterBefore(t.a, t.c);
            },
            "abc" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so no edit carries over to the next one.
        ChainOfThree t;
        c.edit(t);
        EXPECT_ORDER(c.expected, t.chain);
    }
}

TEST(CPointFilterChainTest, ARemovedFilterLeavesWithEmptyLinks)
{
    ChainOfThree t;
    t.chain.RemoveFilter(t.b);
    EXPECT_FALSE(t.b->GetNextFilter());
    EXPECT_FALSE(t.b->GetPreviousFilter());

    // So it can start another chain without dragging c along.
    CPointFilterChain other;
    other.AppendFilter(t.b);
    other.AppendFilter(t.x);
    EXPECT_ORDER("bx", other);
    // The first chain is read again after b has gained a new neighbour, to show that the two
    // chains share no links.
    EXPECT_ORDER("ac", t.chain);
}

TEST(CPointFilterChainTest, RemovingTheOnlyFilterGivesTheEmptyBuffer)
{
    CPointFilterChain chain;
    // Compared by address: an empty chain hands out this one static buffer, so a caller gets a
    // valid reference even without a filter.
    EXPECT_EQ(&CPointFilterChain::m_pEmptyBuffer, &chain.GetOutputBuffer());
    const FilterPtr only = Make("a");
    chain.AppendFilter(only);
    // Puts a point in the filter's own buffer, so the check for an empty buffer after the removal
    // would fail if the chain still returned this one.
    only->GetOutputBuffer().push_back(PointF(1, 1));
    EXPECT_EQ(&only->GetOutputBuffer(), &chain.GetOutputBuffer());

    chain.RemoveFilter(only);
    EXPECT_FALSE(chain.GetStartFilter());
    EXPECT_FALSE(chain.GetEndFilter());
    EXPECT_EQ(&CPointFilterChain::m_pEmptyBuffer, &chain.GetOutputBuffer());
    EXPECT_TRUE(chain.GetOutputBuffer().empty());
    // An empty chain takes pen events and does nothing.
    chain.StartFilter(1, 1);
    chain.MoveFilter(2, 2);
    chain.EndFilter(3, 3);
    chain.ClearOutputBuffer();
    // The buffer is static, so a point left in it by one empty chain would show up in the others.
    EXPECT_TRUE(CPointFilterChain::m_pEmptyBuffer.empty());
}

TEST(CPointFilterChainTest, EventsEnterTheFirstFilterAndLeaveTheLast)
{
    CPointFilterChain chain;
    const FilterPtr smoothing = boost::make_shared<CMovingExpAverageFilter>();
    const FilterPtr collinear = boost::make_shared<CCollinearFilter>();
    chain.AppendFilter(smoothing);
    chain.AppendFilter(collinear);

    // As an ink stroke drives it: clear after the start and after each take.
    std::vector<PointF> stroke;
    chain.StartFilter(0, 0);
    stroke.insert(stroke.end(), chain.GetOutputBuffer().begin(), chain.GetOutputBuffer().end());
    chain.ClearOutputBuffer();
    for (int i = 1; i <= 20; ++i) {
        // The path runs along x up to (10, 0), then climbs at 45 degrees: i = 11 gives (11, 1) and
        // i = 20 gives (20, 10). The end at (21, 11) continues that line, so there is a single
        // bend.
        chain.MoveFilter(float(i), i <= 10 ? 0.0f : float(i - 10));
        stroke.insert(stroke.end(), chain.GetOutputBuffer().begin(), chain.GetOutputBuffer().end());
        chain.ClearOutputBuffer();
    }
    chain.EndFilter(21, 11);
    stroke.insert(stroke.end(), chain.GetOutputBuffer().begin(), chain.GetOutputBuffer().end());
    chain.ClearOutputBuffer();

    // Must stop the test on failure, since front and back are undefined on an empty vector.
    ASSERT_GE(stroke.size(), 3u);
    EXPECT_EQ(PointF(0, 0), stroke.front());
    // The stroke ends exactly on the last pen position.
    EXPECT_EQ(PointF(21, 11), stroke.back());
    // Far fewer points than the smoothing alone makes (three per move).
    EXPECT_LT(stroke.size(), 20u);
    // Only the last filter collects; the smoothing filter hands its points on to the collinear
    // one.
    EXPECT_TRUE(smoothing->GetOutputBuffer().empty());
}

TEST(CPointFilterChainTest, ADroppedChainFreesItsFilters)
{
    const int before = Named::s_live;
    // The two filters of each round point at each other, so their counts would never reach zero if
    // the chain just dropped its own pointers. The short stroke shows that use does not change
    // this.
    for (int i = 0; i < 1000; ++i) {
        CPointFilterChain chain;
        chain.AppendFilter(Make("a"));
        chain.AppendFilter(Make("b"));
        chain.StartFilter(0, 0);
        chain.EndFilter(1, 1);
    }
    EXPECT_EQ(before, Named::s_live);
}

TEST(CPointFilterChainTest, AFilterHeldElsewhereOutlivesTheChainWithEmptyLinks)
{
    const int before = Named::s_live;
    const FilterPtr kept = Make("k");
    boost::weak_ptr<IPointFilter> other;
    {
        CPointFilterChain chain;
        chain.AppendFilter(Make("a"));
        chain.AppendFilter(kept);
        chain.AppendFilter(Make("c"));
        // Watches a, the neighbour before the kept filter. If the kept filter still linked back to
        // a, a would outlive the chain.
        other = chain.GetStartFilter();
    }
    EXPECT_TRUE(other.expired());
    EXPECT_FALSE(kept->GetNextFilter());
    EXPECT_FALSE(kept->GetPreviousFilter());
    // The count was read before k was made, so one more means that k alone is left and c went too.
    EXPECT_EQ(before + 1, Named::s_live);
}

} // namespace
