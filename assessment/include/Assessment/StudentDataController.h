#pragma once
// Adds a student's submission to an assessment of the lesson's gradebook and
// the student's responses to it.

#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END
class AssessmentRdf;
class AssessmentXml;

class StudentDataController {
public:
    StudentDataController(
        const boost::shared_ptr<AssessmentXml>& xmlHolder, const boost::shared_ptr<AssessmentRdf>& rdfHolder);
    ~StudentDataController();
    StudentDataController(const StudentDataController&) = delete;
    StudentDataController& operator=(const StudentDataController&) = delete;

    // The new submission, or null when the assessment or its submissions
    // element is missing. Valid while the lesson's gradebook is.
    xercesc::DOMElement* addStudentSubmission(const Voxtal::StringBuffer& assessmentId,
        const Voxtal::StringBuffer& studentId, const Voxtal::StringBuffer& number,
        const Voxtal::StringBuffer& familyName, const Voxtal::StringBuffer& givenName, const bool& absent);
    // Marks that read as the number 0 are "incorrect"; nothing happens for a
    // null submission.
    void addOldResponseToSubmission(xercesc::DOMElement* const& submission,
        const Voxtal::StringBuffer& questionId, const Voxtal::StringBuffer& computerMarks,
        const Voxtal::StringBuffer& responseText, const bool& skipped);

private:
    boost::shared_ptr<AssessmentXml> m_xml;
    boost::shared_ptr<AssessmentRdf> m_rdf;
};
