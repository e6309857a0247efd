/*
 * Hands out no iterators and no mutator: each getter here answers an empty pointer, so callers
 * must test before use.
 */
#include "ClearDataSet.h"

#include "IDataIterator.h"
#include "IDataMutator.h"
#include "ISegmentIterator.h"

boost::shared_ptr<ISegmentIterator> ClearDataSet::segmentIterator()
{
    return boost::shared_ptr<ISegmentIterator>();
}

boost::shared_ptr<IDataIterator> ClearDataSet::iterator()
{
    return boost::shared_ptr<IDataIterator>();
}

boost::shared_ptr<IDataMutator> ClearDataSet::mutator()
{
    return boost::shared_ptr<IDataMutator>();
}
