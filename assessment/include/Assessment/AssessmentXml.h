#pragma once

// The gradebook documents of one lesson's assessment data, the elements of
// the assessment being built and the students' submissions per assessment,
// shared by the data controller and its sub-controllers.

#include "CAtlMap.h"
#include "CAtlString.h"

#include <boost/shared_ptr.hpp>
#include <memory>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {
class XmlCompactDocument;
class XmlDocument;
} // namespace Voxtal

class AssessmentXml {
public:
    using DocumentPtr = boost::shared_ptr<Voxtal::XmlDocument>;
    // Keyed by "submissions." and the assessment identifier.
    using SubmissionsMap = CAtlMap<CAtlString, DocumentPtr>;

    AssessmentXml() = default;
    AssessmentXml(const AssessmentXml&) = delete;
    AssessmentXml& operator=(const AssessmentXml&) = delete;

    DocumentPtr getXmlDocument() const { return m_xmlDocument; }
    void setXmlDocument(DocumentPtr document) { m_xmlDocument = document; }
    // The lesson's gradebook; one read but not yet built as a DOM is built
    // here, on first use.
    DocumentPtr getMultiAssessmentXmlDocument() const;
    void setMultiAssessmentXmlDocument(DocumentPtr document);
    // A gradebook read from its file and kept without a DOM until a caller
    // needs one: loading and saving it whole never builds one.
    void setUnbuiltMultiAssessmentDocument(std::shared_ptr<const Voxtal::XmlCompactDocument> gradebook);
    // The gradebook while it has no DOM; null once it has one.
    std::shared_ptr<const Voxtal::XmlCompactDocument> getUnbuiltMultiAssessmentDocument() const
    {
        return m_unbuiltMultiAssessmentDocument;
    }
    // The gradebook of another lesson whose pages are being imported.
    DocumentPtr getKeepACopyOfThisXmlDocument() const { return m_keepACopyOfThisXmlDocument; }
    void setKeepACopyOfThisXmlDocument(DocumentPtr document) { m_keepACopyOfThisXmlDocument = document; }

    // Elements of the assessment being built; not owned.
    xercesc::DOMElement* getAssessmentElement() const { return m_assessmentElement; }
    void setAssessmentElement(xercesc::DOMElement* element) { m_assessmentElement = element; }
    xercesc::DOMElement* getSubmissionsElement() const { return m_submissionsElement; }
    void setSubmissionsElement(xercesc::DOMElement* element) { m_submissionsElement = element; }
    xercesc::DOMElement* getQuestionsElement() const { return m_questionsElement; }
    void setQuestionsElement(xercesc::DOMElement* element) { m_questionsElement = element; }
    xercesc::DOMElement* getPresentationsElement() const { return m_presentationsElement; }
    void setPresentationsElement(xercesc::DOMElement* element) { m_presentationsElement = element; }

    // The document the recorded elements live in. Holding a share of it
    // keeps them valid after the builder's caller lets its copy go.
    DocumentPtr getElementsDocument() const { return m_elementsDocument; }
    void setElementsDocument(DocumentPtr document) { m_elementsDocument = document; }

    SubmissionsMap& GetSubmissionsMap() { return m_submissionsMap; }

private:
    DocumentPtr m_xmlDocument;
    mutable DocumentPtr m_multiAssessmentXmlDocument;
    mutable std::shared_ptr<const Voxtal::XmlCompactDocument> m_unbuiltMultiAssessmentDocument;
    DocumentPtr m_keepACopyOfThisXmlDocument;
    xercesc::DOMElement* m_assessmentElement = nullptr;
    xercesc::DOMElement* m_submissionsElement = nullptr;
    xercesc::DOMElement* m_questionsElement = nullptr;
    xercesc::DOMElement* m_presentationsElement = nullptr;
    SubmissionsMap m_submissionsMap;
    DocumentPtr m_elementsDocument;
};
