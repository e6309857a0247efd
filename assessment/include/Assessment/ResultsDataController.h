#pragma once
// What students scored: the points of each assessment's questions, each
// student's marks from the responses, the class's average and score, and
// the submissions documents kept per assessment until they are written back
// into the lesson's gradebook.

#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>

namespace Voxtal {
class XmlDocument;
}
class AssessmentRdf;
class AssessmentXml;

class ResultsDataController {
public:
    using DocumentPtr = boost::shared_ptr<Voxtal::XmlDocument>;

    ResultsDataController(
        const boost::shared_ptr<AssessmentXml>& xmlHolder, const boost::shared_ptr<AssessmentRdf>& rdfHolder);
    ~ResultsDataController();
    ResultsDataController(const ResultsDataController&) = delete;
    ResultsDataController& operator=(const ResultsDataController&) = delete;

    // Sets "points" on every assessment of the document from its supported
    // questions; a text that is not a number makes the total NaN.
    bool calculateTotalPoints(DocumentPtr& document);
    // 0 when the lesson's gradebook has no such assessment.
    double getTotalPoints(const Voxtal::StringBuffer& assessmentId);
    // "averagemarks" = marks / submissions, "score" = marks / points.
    void calculateAverageMarks(const Voxtal::StringBuffer& assessmentId);
    // Each submission's "marks" from its responses' computer marks.
    void addSubmissionsToAssessmentXml(const Voxtal::StringBuffer& assessmentId);
    // The map keeps the caller's document itself, replacing an earlier one.
    void importSubmissions(const DocumentPtr& document, const char16_t* assessmentId);
    // Replaces the submissions of each assessment that has a map entry by a
    // copy of the entry's document. An entry that holds no submissions
    // element leaves its assessment as it is.
    void saveSubmissionXmlMap();

private:
    boost::shared_ptr<AssessmentXml> m_xml;
    boost::shared_ptr<AssessmentRdf> m_rdf;
};
