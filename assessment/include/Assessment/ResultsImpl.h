/*
 * Holds what a Results handle works with, the identifier of one assessment and a share of the data
 * controller, so that its calls can reach the scoring code without naming the assessment again.
 */
#pragma once

#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>

namespace Voxtal {
class XmlDocument;
}

class IDataController;

class ResultsImpl {
public:
    using DocumentPtr = boost::shared_ptr<Voxtal::XmlDocument>;

    ResultsImpl(
        const Voxtal::StringBuffer& assessmentGuid, const boost::shared_ptr<IDataController>& dataController);

    void importSubmissions(const DocumentPtr& document);
    bool calculateTotalPoints(DocumentPtr& document);
    double getTotalPoints();
    void calculateAverageMarks();
    void addSubmissionsToAssessmentXml();
    void saveSubmissionXmlMap();

private:
    Voxtal::StringBuffer assessmentGuid;
    boost::shared_ptr<IDataController> dataController;
};
