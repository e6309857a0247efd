#pragma once
// Holds the data controller's two holders for the question-response domain
// objects; it has no operations of its own yet.

#include <boost/shared_ptr.hpp>

class AssessmentRdf;
class AssessmentXml;

class QuestionResponseDataController {
public:
    QuestionResponseDataController(
        const boost::shared_ptr<AssessmentXml>& xmlHolder, const boost::shared_ptr<AssessmentRdf>& rdfHolder);
    ~QuestionResponseDataController();
    QuestionResponseDataController(const QuestionResponseDataController&) = delete;
    QuestionResponseDataController& operator=(const QuestionResponseDataController&) = delete;

private:
    boost::shared_ptr<AssessmentXml> m_xml;
    boost::shared_ptr<AssessmentRdf> m_rdf;
};
