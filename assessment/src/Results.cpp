/*
 * Forwards results work for one assessment through two thin layers: Results calls ResultsImpl,
 * which asks the data controller for its results controller and passes the call on. The assessment
 * id is fixed at construction and supplied by ResultsImpl, so callers don't repeat it. The marks
 * themselves live in the XML documents, not in these objects.
 */
#include "Assessment/Results.h"

#include "Assessment/IDataController.h"
#include "Assessment/ResultsDataController.h"
#include "Assessment/ResultsImpl.h"

// Default-constructed, so it points to no Results and tests as false.
const boost::shared_ptr<Results> NULL_RESULTSPTR;

Results::Results(
    const Voxtal::StringBuffer& assessmentGuid, const boost::shared_ptr<IDataController>& dataController)
    : impl(new ResultsImpl(assessmentGuid, dataController))
{
}

Results::~Results() = default;

void Results::importSubmissions(const DocumentPtr& document)
{
    impl->importSubmissions(document);
}
bool Results::calculateTotalPoints(DocumentPtr& document)
{
    return impl->calculateTotalPoints(document);
}
double Results::getTotalPoints()
{
    return impl->getTotalPoints();
}
void Results::calculateAverageMarks()
{
    impl->calculateAverageMarks();
}
void Results::addSubmissionsToAssessmentXml()
{
    impl->addSubmissionsToAssessmentXml();
}
void Results::saveSubmissionXmlMap()
{
    impl->saveSubmissionXmlMap();
}

ResultsImpl::ResultsImpl(
    const Voxtal::StringBuffer& assessmentGuid, const boost::shared_ptr<IDataController>& dataController)
    : assessmentGuid(assessmentGuid)
    , dataController(dataController)
{
}

void ResultsImpl::importSubmissions(const DocumentPtr& document)
{
    dataController->getResultsDataController()->importSubmissions(
        document, static_cast<const char16_t*>(assessmentGuid));
}

// Takes no assessment id: the controller totals each assessment it finds in the given document,
// not just the one this object was built for.
bool ResultsImpl::calculateTotalPoints(DocumentPtr& document)
{
    return dataController->getResultsDataController()->calculateTotalPoints(document);
}

double ResultsImpl::getTotalPoints()
{
    return dataController->getResultsDataController()->getTotalPoints(assessmentGuid);
}

void ResultsImpl::calculateAverageMarks()
{
    dataController->getResultsDataController()->calculateAverageMarks(assessmentGuid);
}

void ResultsImpl::addSubmissionsToAssessmentXml()
{
    dataController->getResultsDataController()->addSubmissionsToAssessmentXml(assessmentGuid);
}

void ResultsImpl::saveSubmissionXmlMap()
{
    dataController->getResultsDataController()->saveSubmissionXmlMap();
}
