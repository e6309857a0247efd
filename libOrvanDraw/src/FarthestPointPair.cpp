#include "FarthestPointPair.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

float FarthestPairFloatDistance(PointF a, PointF b)
{
    const float dx = a.X - b.X;
    const float dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}

double FarthestPairDistance(PointF a, PointF b)
{
    const double dx = double(a.X) - double(b.X);
    const double dy = double(a.Y) - double(b.Y);
    return dx * dx + dy * dy;
}

bool FarthestPairByAllPairs(const PointF* points, size_t count, size_t& first, size_t& second)
{
    float best = 0;
    bool found = false;
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = i + 1; j < count; ++j) {
            const float distance = FarthestPairFloatDistance(points[i], points[j]);
            if (distance > best) {
                best = distance;
                first = i;
                second = j;
                found = true;
            }
        }
    }
    return found;
}

// Float rounding moves a squared distance by less than 5e-7 of it either
// way, so every pair that can tie with the largest float result lies within
// this share of the true largest distance.
constexpr double kFarthestPairSlack = 1e-6;
// Beyond these the float sums overflow or lose their relative precision.
constexpr float kFarthestPairMaxCoordinate = 1e18f;
constexpr double kFarthestPairMinDistance = 1e-20;

// A k-d tree over the distinct points, for all pairs at least a given
// distance apart: a box wholly nearer than that to a point is skipped.
class FarthestPairTree {
public:
    explicit FarthestPairTree(const std::vector<PointF>& points)
        : m_points(points)
        , m_order(points.size())
    {
        for (size_t i = 0; i < m_order.size(); ++i)
            m_order[i] = uint32_t(i);
        m_nodes.reserve(points.size() / 2 + 16);
        m_nodes.push_back(Node());
        Build(0, 0, m_order.size());
    }

    // Calls found(b) for every point b > a whose squared distance from a,
    // in double, is at least threshold(); the threshold may rise meanwhile.
    template <class Threshold, class Found> void Visit(uint32_t a, Threshold threshold, Found found) const
    {
        const PointF p = m_points[a];
        std::vector<uint32_t>& stack = m_stack;
        stack.clear();
        stack.push_back(0);
        while (!stack.empty()) {
            const Node& node = m_nodes[stack.back()];
            stack.pop_back();
            const double dx
                = std::max(std::fabs(double(p.X) - node.minX), std::fabs(double(p.X) - node.maxX));
            const double dy
                = std::max(std::fabs(double(p.Y) - node.minY), std::fabs(double(p.Y) - node.maxY));
            if (dx * dx + dy * dy < threshold())
                continue;
            if (node.left == 0) {
                for (size_t k = node.begin; k < node.end; ++k) {
                    const uint32_t b = m_order[k];
                    if (b > a && FarthestPairDistance(p, m_points[b]) >= threshold())
                        found(b);
                }
                continue;
            }
            stack.push_back(node.left);
            stack.push_back(node.left + 1);
        }
    }

private:
    struct Node {
        double minX, minY, maxX, maxY;
        size_t begin, end;
        uint32_t left; // 0 for a leaf; the right child follows the left one
    };

    void Build(uint32_t slot, size_t begin, size_t end)
    {
        Node node { m_points[m_order[begin]].X, m_points[m_order[begin]].Y, m_points[m_order[begin]].X,
            m_points[m_order[begin]].Y, begin, end, 0 };
        for (size_t k = begin; k < end; ++k) {
            const PointF& q = m_points[m_order[k]];
            node.minX = std::min(node.minX, double(q.X));
            node.maxX = std::max(node.maxX, double(q.X));
            node.minY = std::min(node.minY, double(q.Y));
            node.maxY = std::max(node.maxY, double(q.Y));
        }
        if (end - begin <= 8) {
            m_nodes[slot] = node;
            return;
        }
        const bool alongX = node.maxX - node.minX >= node.maxY - node.minY;
        const size_t middle = begin + (end - begin) / 2;
        std::nth_element(m_order.begin() + begin, m_order.begin() + middle, m_order.begin() + end,
            [this, alongX](uint32_t l, uint32_t r) {
                return alongX ? m_points[l].X < m_points[r].X : m_points[l].Y < m_points[r].Y;
            });
        node.left = uint32_t(m_nodes.size());
        m_nodes[slot] = node;
        m_nodes.push_back(Node());
        m_nodes.push_back(Node());
        Build(node.left, begin, middle);
        Build(node.left + 1, middle, end);
    }

    const std::vector<PointF>& m_points;
    std::vector<uint32_t> m_order;
    std::vector<Node> m_nodes;
    mutable std::vector<uint32_t> m_stack;
};

} // namespace

bool FindFarthestPointPair(const PointF* points, size_t count, size_t& first, size_t& second)
{
    if (count < 2)
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (!(std::fabs(points[i].X) <= kFarthestPairMaxCoordinate)
            || !(std::fabs(points[i].Y) <= kFarthestPairMaxCoordinate))
            return FarthestPairByAllPairs(points, count, first, second);
    }
    if (count > UINT32_MAX / 2)
        return FarthestPairByAllPairs(points, count, first, second);

    // Equal points give equal distances: the search runs over distinct
    // values, and the indices are found again at the end.
    std::vector<uint32_t> byValue(count);
    for (size_t i = 0; i < count; ++i)
        byValue[i] = uint32_t(i);
    std::sort(byValue.begin(), byValue.end(), [points](uint32_t l, uint32_t r) {
        return points[l].X < points[r].X || (points[l].X == points[r].X && points[l].Y < points[r].Y);
    });
    std::vector<PointF> distinct;
    distinct.reserve(count);
    std::vector<uint32_t> valueOf(count);
    for (size_t k = 0; k < count; ++k) {
        const PointF& p = points[byValue[k]];
        if (distinct.empty() || !(distinct.back().X == p.X && distinct.back().Y == p.Y))
            distinct.push_back(p);
        valueOf[byValue[k]] = uint32_t(distinct.size() - 1);
    }
    if (distinct.size() < 2)
        return false;

    // A first estimate of the largest distance from two sweeps, which
    // the tree then raises to the largest.
    auto farthestFrom = [&distinct](uint32_t a) {
        uint32_t best = a;
        double bestDistance = -1;
        for (uint32_t b = 0; b < distinct.size(); ++b) {
            const double d = FarthestPairDistance(distinct[a], distinct[b]);
            if (d > bestDistance) {
                bestDistance = d;
                best = b;
            }
        }
        return best;
    };
    const uint32_t sweep = farthestFrom(0);
    double largest = FarthestPairDistance(distinct[sweep], distinct[farthestFrom(sweep)]);
    if (largest < kFarthestPairMinDistance)
        return FarthestPairByAllPairs(points, count, first, second);

    struct Candidate {
        uint32_t a, b;
        double distance;
    };
    std::vector<Candidate> candidates;
    const FarthestPairTree tree(distinct);
    auto threshold = [&largest] { return largest * (1 - kFarthestPairSlack); };
    for (uint32_t a = 0; a < distinct.size(); ++a) {
        tree.Visit(a, threshold, [&](uint32_t b) {
            const double d = FarthestPairDistance(distinct[a], distinct[b]);
            largest = std::max(largest, d);
            candidates.push_back(Candidate { a, b, d });
        });
    }

    // The largest float result among the pairs that can reach it, and the
    // values that give it together.
    float best = 0;
    std::vector<std::pair<uint32_t, uint32_t>> partners;
    for (const Candidate& c : candidates) {
        if (c.distance < threshold())
            continue;
        const float d = FarthestPairFloatDistance(distinct[c.a], distinct[c.b]);
        if (d > best) {
            best = d;
            partners.clear();
        }
        if (d == best) {
            partners.emplace_back(c.a, c.b);
            partners.emplace_back(c.b, c.a);
        }
    }
    if (!(best > 0))
        return false;
    std::sort(partners.begin(), partners.end());

    // The first index with a partner value at a later index, then the
    // first such later index.
    std::vector<size_t> lastIndex(distinct.size(), 0);
    std::vector<char> hasPartner(distinct.size(), 0);
    for (size_t i = 0; i < count; ++i)
        lastIndex[valueOf[i]] = i;
    for (const auto& pair : partners)
        hasPartner[pair.first] = 1;
    auto partnersOf = [&partners](uint32_t v) {
        return std::equal_range(partners.begin(), partners.end(), std::make_pair(v, uint32_t(0)),
            [](const std::pair<uint32_t, uint32_t>& l, const std::pair<uint32_t, uint32_t>& r) {
                return l.first < r.first;
            });
    };
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = valueOf[i];
        if (!hasPartner[v])
            continue;
        const auto range = partnersOf(v);
        bool later = false;
        for (auto it = range.first; it != range.second && !later; ++it)
            later = lastIndex[it->second] > i;
        if (!later)
            continue;
        for (size_t j = i + 1; j < count; ++j) {
            const uint32_t w = valueOf[j];
            for (auto it = range.first; it != range.second; ++it) {
                if (it->second == w) {
                    first = i;
                    second = j;
                    return true;
                }
            }
        }
    }
    return false; // not reached: the pair giving best has a first index
}
