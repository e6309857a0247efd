/*
 * Ties an assessment's identifier and the shared data controller together at construction, so that
 * the calls for importing submissions, totals and averages need no identifier, and leaves the
 * state to a ResultsImpl.
 */
#pragma once

// The results of one assessment, reached through the results sub-controller.

#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>

namespace Voxtal {
class XmlDocument;
}

class IDataController;
class ResultsImpl;

class Results {
public:
    using DocumentPtr = boost::shared_ptr<Voxtal::XmlDocument>;

    Results(
        const Voxtal::StringBuffer& assessmentGuid, const boost::shared_ptr<IDataController>& dataController);
    ~Results();

    void importSubmissions(const DocumentPtr& document);
    bool calculateTotalPoints(DocumentPtr& document);
    double getTotalPoints();
    void calculateAverageMarks();
    void addSubmissionsToAssessmentXml();
    void saveSubmissionXmlMap();

private:
    // Copies of a Results share this one ResultsImpl.
    boost::shared_ptr<ResultsImpl> impl;
};

extern const boost::shared_ptr<Results> NULL_RESULTSPTR;
