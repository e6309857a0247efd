#pragma once

// Lookups the 2-D graph uses to tie the data sets in its engine to the
// objects connected to it. A data set's connection GUID names its source
// object; an empty one belongs to no object yet, " " marks the merge data
// set that collects the points of disconnected sources.

#include "CAnnotationArray.h"
#include "CAtlString.h"
#include "CComPtr.h"
#include "IMathDataSet.h"

#include <boost/shared_ptr.hpp>
#include <vector>

class IAnnotation4Base;
class IAnnotationConnection;

typedef std::vector<boost::shared_ptr<IMathDataSet>> MathDataSetList;

bool isTableDataSet(const boost::shared_ptr<IMathDataSet>& dataSet);
// A table data set whose GUID is " ".
bool isMergeTableDataSet(const boost::shared_ptr<IMathDataSet>& dataSet);
// The first data set with exactly this GUID; empty when none has it.
boost::shared_ptr<IMathDataSet> GetDataSetFromListbyGuid(const CAtlString& guid, const MathDataSetList& list);
// The first object whose loaded id, or else whose id, is not empty and
// equals guid; empty when none does.
CComPtr<IAnnotation4Base> GetConnectionAnnotationFromListbyGuid(
    const CAtlString& guid, const CAnnotationArray& objects);
// The last end of the connection that is no 2-D graph; empty when both are
// graphs or there is none.
CComPtr<IAnnotation4Base> findNonGraphEndPoint(IAnnotationConnection* connection);
