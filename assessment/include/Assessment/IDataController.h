/*
 * Separates the users of a lesson's assessment data from the class that stores it. Page handles
 * and the manager hold this interface, ask it for the sub-controller that suits the task and call
 * that, or take a graph or document directly. Because the pointers handed out are shared, an
 * object stays alive for a caller even after a setter has put another in its place, but that
 * caller then works on the replaced one.
 */
#pragma once

// How the assessment manager and the domain objects reach one lesson's
// assessment data: its loading and saving, its sub-controllers, and the
// graphs, documents, elements and submissions of its two holders. The slot
// order is fixed.

#include "Assessment/AssessmentXml.h"

#include "Voxtal/RDF.h"

#include <boost/shared_ptr.hpp>

namespace Voxtal {
class ByteBuffer;
class StringBuffer;
} // namespace Voxtal

// Forward declarations are enough to return a shared_ptr; code that calls into a sub-controller
// must include that class's own header.
class AssessmentDataController;
class QuestionDataController;
class ResultsDataController;
class StudentDataController;
class TitlePageDataController;
class QuestionResponseDataController;

class IDataController {
public:
    using GraphPtr = boost::shared_ptr<Voxtal::RDF::Graph>;
    using DocumentPtr = boost::shared_ptr<Voxtal::XmlDocument>;

    virtual ~IDataController() = default;

    // Both paths have the same type, so a swap compiles: the gradebook comes first and the RDF
    // file second.
    virtual bool initialize(const Voxtal::StringBuffer& gradebookPath, const Voxtal::StringBuffer& rdfPath)
        = 0;
    virtual bool initializePreviouslyRunAssessmentDataFromString(const Voxtal::StringBuffer& gradebook) = 0;
    virtual void addRdfData(const Voxtal::ByteBuffer& rdfXml) = 0;

    virtual boost::shared_ptr<AssessmentDataController> getAssessmentDataController() = 0;
    virtual boost::shared_ptr<QuestionDataController> getQuestionDataController() = 0;
    virtual boost::shared_ptr<ResultsDataController> getResultsDataController() = 0;
    virtual boost::shared_ptr<StudentDataController> getStudentDataController() = 0;
    virtual boost::shared_ptr<TitlePageDataController> getTitlePageDataController() = 0;
    virtual boost::shared_ptr<QuestionResponseDataController> getQuestionResponseDataController() = 0;

    virtual GraphPtr getClipboardRdfGraph() = 0;
    virtual GraphPtr getKeepACopyRdfGraph() = 0;
    virtual GraphPtr getRdfGraph() = 0;
    virtual GraphPtr getTempRdfGraph() = 0;
    virtual GraphPtr getSerializeGraph() = 0;
    virtual void setClipboardRdfGraph(GraphPtr graph) = 0;
    virtual void setKeepACopyRdfGraph(GraphPtr graph) = 0;
    virtual void setRdfGraph(GraphPtr graph) = 0;
    virtual void setTempRdfGraph(GraphPtr graph) = 0;
    virtual void setSerializeGraph(GraphPtr graph) = 0;
    virtual void initializeSerializeGraph() = 0;
    virtual void resetSerializeGraph() = 0;
    virtual Voxtal::StringBuffer serializeGraphToString(const bool& temporary, const bool& serialization) = 0;
    virtual bool serializeGraphToFile(
        const Voxtal::StringBuffer& path, const bool& temporary, const bool& serialization)
        = 0;

    virtual DocumentPtr getXmlDocument() = 0;
    // Not always a cheap getter: AssessmentXml builds the DOM on the first request if the
    // gradebook has only been read. Avoid asking for it merely to save the gradebook whole.
    virtual DocumentPtr getMultiAssessmentXmlDocument() = 0;
    // Elements belong to their Xerces document, so callers must not delete them, and must hold a
    // share of that document for as long as they use the pointer.
    virtual xercesc::DOMElement* getAssessmentElement() = 0;
    virtual DocumentPtr getKeepACopyOfThisXmlDocument() = 0;
    virtual xercesc::DOMElement* getPresentationsElement() = 0;
    virtual xercesc::DOMElement* getQuestionsElement() = 0;
    virtual xercesc::DOMElement* getSubmissionsElement() = 0;
    virtual AssessmentXml::SubmissionsMap& getSubmissionsMap() = 0;
    virtual void setXmlDocument(DocumentPtr document) = 0;
    virtual void setAssessmentElement(xercesc::DOMElement* element) = 0;
    virtual void setKeepACopyOfThisXmlDocument(DocumentPtr document) = 0;
    virtual void setMultiAssessmentXmlDocument(DocumentPtr document) = 0;
    virtual void setPresentationsElement(xercesc::DOMElement* element) = 0;
    virtual void setQuestionsElement(xercesc::DOMElement* element) = 0;
    virtual void setSubmissionsElement(xercesc::DOMElement* element) = 0;
    virtual bool serializeXmlToFile(const Voxtal::StringBuffer& path) = 0;
    virtual void keepACopyOfThisAssessment(const DocumentPtr& gradebook) = 0;
};
