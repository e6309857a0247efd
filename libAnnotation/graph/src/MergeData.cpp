/*
 * Merges table data sets into one target, one source per call of the function object. A call
 * appends the source points whose x and y the target does not hold yet, then raises the target's
 * precision to the highest seen. The precisions are kept between calls, so they only grow.
 */
#include "MergeData.h"

#include "IDataIterator.h"
#include "IDataMutator.h"

#include <algorithm>
#include <utility>
#include <vector>

MergeData::MergeData(boost::shared_ptr<IMathDataSet> target, int xPrecision, int yPrecision)
    : m_target(std::move(target))
    , m_xPrecision(xPrecision)
    , m_yPrecision(yPrecision)
{
}

void MergeData::AppendMissingPoints(
    const boost::shared_ptr<IMathDataSet>& target, const boost::shared_ptr<IMathDataSet>& source)
{
    const boost::shared_ptr<IDataMutator> mutator = target->mutator();
    if (!mutator)
        return;
    // What the target holds, kept up to date as points are appended.
    std::vector<std::pair<double, double>> held;
    if (const boost::shared_ptr<IDataIterator> it = target->iterator()) {
        while (it->hasNext()) {
            const IDataIterator::Point p = it->value(0);
            held.emplace_back(p.x, p.y);
        }
    }
    const boost::shared_ptr<IDataIterator> it = source->iterator();
    if (!it)
        return;
    const double unused = 0;
    while (it->hasNext()) {
        const IDataIterator::Point p = it->value(unused);
        // Equality is exact, and only x and y count. A target with (1, 2) and a source with (1,
        // 2), (3, 4), (3, 4) gains a single (3, 4), since held is updated below. A NaN coordinate
        // equals nothing, so such a point is appended each time.
        const bool present = std::any_of(held.begin(), held.end(),
            [&p](const std::pair<double, double>& h) { return h.first == p.x && h.second == p.y; });
        if (present)
            continue;
        IMathDataSet::DataPoint point;
        point.x = p.x;
        point.y = p.y;
        point.third = p.third;
        // With -1 the point has no row number, and TableDataSet::sortData leaves it that way.
        point.tableRow = -1;
        point.isNew = false;
        mutator->append(point);
        held.emplace_back(p.x, p.y);
    }
}

void MergeData::operator()(const boost::shared_ptr<IMathDataSet>& source)
{
    // Checking the mutator here keeps the precision from being raised on a target that cannot take
    // the points.
    if (!m_target || !source || m_target == source || m_target->getType() != IMathDataSet::TABLE
        || source->getType() != IMathDataSet::TABLE || !m_target->mutator())
        return;
    AppendMissingPoints(m_target, source);
    m_xPrecision = std::max(m_xPrecision, source->getPrecision(IMathDataSet::X));
    m_yPrecision = std::max(m_yPrecision, source->getPrecision(IMathDataSet::Y));
    m_target->setPrecision(m_xPrecision, m_yPrecision);
}
