/*
 * Puts the whole of a lesson's assessment data behind one interface: loading, five RDF graphs, the
 * gradebook documents, the elements under construction and the assessments themselves. A lesson is
 * loaded first, then assessments are looked up or added by identifier, and further work goes
 * through the returned assessment object. Graphs and documents are exchanged as shared pointers,
 * so an edit made through one copy is seen by everyone holding that object, while a Set call is
 * what exchanges the object itself.
 */
#pragma once

// The facade a lesson document keeps for its assessment data. The slot
// order is fixed.

#include "Assessment/AssessmentXml.h"
#include "Voxtal/RDF.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/StringList.h"

#include <boost/shared_ptr.hpp>
#include <map>

namespace Voxtal {
class ByteBuffer;
}

class IAssessment;

class IAssessmentManager {
public:
    virtual ~IAssessmentManager() = default;

    // The graph and the gradebook load separately here, the gradebook from a path or from text,
    // whereas IDataController::initialize takes both paths in one call.
    virtual bool initialize(const Voxtal::StringBuffer& rdfPath) = 0;
    virtual bool initializePreviouslyRunAssessmentData(const Voxtal::StringBuffer& gradebookPath) = 0;
    virtual bool initializePreviouslyRunAssessmentDataFromString(const Voxtal::StringBuffer& gradebook) = 0;
    virtual void addRdfData(const Voxtal::ByteBuffer& bytes) = 0;
    virtual bool isQuestionPage(const Voxtal::StringBuffer& pageGuid, const bool& fromKeepACopy) = 0;
    virtual bool isTitlePage(const Voxtal::StringBuffer& pageGuid, const bool& fromKeepACopy) = 0;
    virtual boost::shared_ptr<Voxtal::RDF::Graph> GetRdfGraph() = 0;
    virtual void SetRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph) = 0;
    virtual boost::shared_ptr<Voxtal::RDF::Graph> GetTempRdfGraph() = 0;
    virtual void SetTempRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph) = 0;
    virtual boost::shared_ptr<Voxtal::RDF::Graph> GetClipboardRdfGraph() = 0;
    virtual void SetClipboardRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph) = 0;
    virtual boost::shared_ptr<Voxtal::RDF::Graph> GetKeepACopyRdfGraph() = 0;
    virtual void SetKeepACopyRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph) = 0;
    virtual boost::shared_ptr<Voxtal::RDF::Graph> GetSerializeGraph() = 0;
    virtual void SetSerializeGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph) = 0;
    virtual boost::shared_ptr<Voxtal::XmlDocument> GetXmlDocument() = 0;
    virtual void SetXmlDocument(boost::shared_ptr<Voxtal::XmlDocument> document) = 0;
    virtual boost::shared_ptr<Voxtal::XmlDocument> GetMultiAssessmentXmlDocument() = 0;
    virtual void SetMultiAssessmentXmlDocument(boost::shared_ptr<Voxtal::XmlDocument> document) = 0;
    virtual boost::shared_ptr<Voxtal::XmlDocument> GetKeepACopyOfThisXmlDocument() = 0;
    virtual void SetKeepACopyOfThisXmlDocument(boost::shared_ptr<Voxtal::XmlDocument> document) = 0;
    // The element accessors carry bare pointers without ownership, so an element must not be used
    // after the last share of its document is gone.
    virtual xercesc::DOMElement* GetAssessmentElement() = 0;
    virtual void SetAssessmentElement(xercesc::DOMElement* element) = 0;
    virtual xercesc::DOMElement* GetSubmissionsElement() = 0;
    virtual void SetSubmissionsElement(xercesc::DOMElement* element) = 0;
    virtual xercesc::DOMElement* GetQuestionsElement() = 0;
    virtual void SetQuestionsElement(xercesc::DOMElement* element) = 0;
    virtual xercesc::DOMElement* GetPresentationsElement() = 0;
    virtual void SetPresentationsElement(xercesc::DOMElement* element) = 0;
    // The key carries a prefix: an assessment identified as "a1" is found under "submissions.a1",
    // and a lookup by "a1" alone misses it.
    virtual AssessmentXml::SubmissionsMap& GetSubmissionsMap() = 0;
    virtual boost::shared_ptr<IAssessment> getAssessment(const Voxtal::StringBuffer& assessmentGuid) = 0;
    virtual Voxtal::StringBuffer getAssessmentRole(const Voxtal::StringBuffer& pageGuid) = 0;
    virtual Voxtal::StringList fromChoiceValueToAnnotationList(
        const char16_t* const& choiceValue, const bool& flag)
        = 0;
    virtual boost::shared_ptr<IAssessment> addAssessment(
        const Voxtal::StringBuffer& assessmentGuid, const Voxtal::StringBuffer& titlePageGuid)
        = 0;
    virtual bool isEmpty() = 0;
    virtual void initializeSerializeGraph() = 0;
    virtual void resetSerializeGraph() = 0;
    virtual Voxtal::StringBuffer serializeGraphToString(const bool& temporary, const bool& serialization) = 0;
    virtual bool serializeGraphToFile(
        const Voxtal::StringBuffer& path, const bool& temporary, const bool& serialization)
        = 0;
    // Both lists are non-const references and can come back changed; copy them beforehand if the
    // original identifiers are still needed.
    virtual void replaceAssessment(Voxtal::StringList& oldIds, Voxtal::StringList& newIds) = 0;
    virtual bool serializeXmlToFile(const Voxtal::StringBuffer& path) = 0;
    virtual void keepACopyOfThisAssessment(const boost::shared_ptr<Voxtal::XmlDocument>& gradebook) = 0;
    // The three maps have the same type, so the compiler accepts them in the wrong order: pages,
    // then objects, then assessments. Being const, they cannot be read with operator[], which
    // would insert missing keys; use find or at.
    virtual boost::shared_ptr<Voxtal::XmlDocument> replaceGuidsInKeepACopyOfThisAssessment(
        const std::map<Voxtal::StringBuffer, Voxtal::StringBuffer>& pageMap,
        const std::map<Voxtal::StringBuffer, Voxtal::StringBuffer>& objectMap,
        const std::map<Voxtal::StringBuffer, Voxtal::StringBuffer>& assessmentMap)
        = 0;
};
