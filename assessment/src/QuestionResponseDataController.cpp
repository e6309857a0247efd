/*
 * Stores the shared XML and RDF holders handed to the constructor; the destructor adds no work of
 * its own.
 */
#include "Assessment/QuestionResponseDataController.h"

#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentXml.h"

QuestionResponseDataController::QuestionResponseDataController(
    const boost::shared_ptr<AssessmentXml>& xmlHolder, const boost::shared_ptr<AssessmentRdf>& rdfHolder)
    : m_xml(xmlHolder)
    , m_rdf(rdfHolder)
{
}

QuestionResponseDataController::~QuestionResponseDataController() = default;
