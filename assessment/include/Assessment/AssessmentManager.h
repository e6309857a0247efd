/*
 * Gives a program one entry point to the assessment data of a lesson: it loads metadata and
 * gradebooks, hands out assessments, and writes the data back as text or files. Its only member is
 * the pointer to the controller, so what is set through the manager also affects the assessments
 * already handed out. The graphs, documents and element pointers it exposes are working state of
 * that controller, not copies private to a caller.
 */
#pragma once

#include "Assessment/IAssessmentManager.h"

class IDataController;

// Forwards to one data controller, which the assessments it hands out share.
class AssessmentManager : public IAssessmentManager {
public:
    AssessmentManager();
    ~AssessmentManager() override;
    // A copy would hold the same controller and so be a second manager over the same data, not an
    // independent one.
    AssessmentManager(const AssessmentManager&) = delete;
    AssessmentManager& operator=(const AssessmentManager&) = delete;

    bool initialize(const Voxtal::StringBuffer& rdfPath) override;
    bool initializePreviouslyRunAssessmentData(const Voxtal::StringBuffer& gradebookPath) override;
    bool initializePreviouslyRunAssessmentDataFromString(const Voxtal::StringBuffer& gradebook) override;
    void addRdfData(const Voxtal::ByteBuffer& bytes) override;
    bool isQuestionPage(const Voxtal::StringBuffer& pageGuid, const bool& fromKeepACopy) override;
    bool isTitlePage(const Voxtal::StringBuffer& pageGuid, const bool& fromKeepACopy) override;
    // The graphs held by AssessmentRdf are null until set, so check the result of this and the
    // other four graph getters before use.
    boost::shared_ptr<Voxtal::RDF::Graph> GetRdfGraph() override;
    void SetRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph) override;
    boost::shared_ptr<Voxtal::RDF::Graph> GetTempRdfGraph() override;
    void SetTempRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph) override;
    boost::shared_ptr<Voxtal::RDF::Graph> GetClipboardRdfGraph() override;
    void SetClipboardRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph) override;
    boost::shared_ptr<Voxtal::RDF::Graph> GetKeepACopyRdfGraph() override;
    void SetKeepACopyRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph) override;
    boost::shared_ptr<Voxtal::RDF::Graph> GetSerializeGraph() override;
    void SetSerializeGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph) override;
    boost::shared_ptr<Voxtal::XmlDocument> GetXmlDocument() override;
    void SetXmlDocument(boost::shared_ptr<Voxtal::XmlDocument> document) override;
    boost::shared_ptr<Voxtal::XmlDocument> GetMultiAssessmentXmlDocument() override;
    void SetMultiAssessmentXmlDocument(boost::shared_ptr<Voxtal::XmlDocument> document) override;
    boost::shared_ptr<Voxtal::XmlDocument> GetKeepACopyOfThisXmlDocument() override;
    void SetKeepACopyOfThisXmlDocument(boost::shared_ptr<Voxtal::XmlDocument> document) override;
    // The element getters return raw pointers into a Xerces document that owns the nodes. They are
    // valid only while that document lives, and setting another document does not by itself make
    // them point into the new one.
    xercesc::DOMElement* GetAssessmentElement() override;
    void SetAssessmentElement(xercesc::DOMElement* element) override;
    xercesc::DOMElement* GetSubmissionsElement() override;
    void SetSubmissionsElement(xercesc::DOMElement* element) override;
    xercesc::DOMElement* GetQuestionsElement() override;
    void SetQuestionsElement(xercesc::DOMElement* element) override;
    xercesc::DOMElement* GetPresentationsElement() override;
    void SetPresentationsElement(xercesc::DOMElement* element) override;
    // Returns a reference, so edits act on the map itself. Building a new gradebook structure
    // resets the entry of its assessment there.
    AssessmentXml::SubmissionsMap& GetSubmissionsMap() override;
    boost::shared_ptr<IAssessment> getAssessment(const Voxtal::StringBuffer& assessmentGuid) override;
    Voxtal::StringBuffer getAssessmentRole(const Voxtal::StringBuffer& pageGuid) override;
    Voxtal::StringList fromChoiceValueToAnnotationList(
        const char16_t* const& choiceValue, const bool& flag) override;
    boost::shared_ptr<IAssessment> addAssessment(
        const Voxtal::StringBuffer& assessmentGuid, const Voxtal::StringBuffer& titlePageGuid) override;
    bool isEmpty() override;
    void initializeSerializeGraph() override;
    // AssessmentRdf only drops its own share on a reset; a graph fetched earlier through
    // GetSerializeGraph lives on with whoever holds it.
    void resetSerializeGraph() override;
    // The two flags have the same type and stand side by side here and in serializeGraphToFile, so
    // a swapped pair compiles without a warning.
    Voxtal::StringBuffer serializeGraphToString(const bool& temporary, const bool& serialization) override;
    bool serializeGraphToFile(
        const Voxtal::StringBuffer& path, const bool& temporary, const bool& serialization) override;
    // Both lists are non-const references, so callers must pass named lists and not rely on them
    // staying unchanged.
    void replaceAssessment(Voxtal::StringList& oldIds, Voxtal::StringList& newIds) override;
    bool serializeXmlToFile(const Voxtal::StringBuffer& path) override;
    void keepACopyOfThisAssessment(const boost::shared_ptr<Voxtal::XmlDocument>& gradebook) override;
    // Needs a kept copy to work on and gives null without one. The maps run in different
    // directions: in the page and object maps the key is the importing identifier and the value
    // the one in the kept copy, while the assessment map goes from the kept identifier to the new
    // one. For a kept "a" that becomes "b", the page map holds b to a and the assessment map a to
    // b.
    boost::shared_ptr<Voxtal::XmlDocument> replaceGuidsInKeepACopyOfThisAssessment(
        const std::map<Voxtal::StringBuffer, Voxtal::StringBuffer>& pageMap,
        const std::map<Voxtal::StringBuffer, Voxtal::StringBuffer>& objectMap,
        const std::map<Voxtal::StringBuffer, Voxtal::StringBuffer>& assessmentMap) override;

private:
    // The pointer is const, so the controller chosen at construction stays for the manager's
    // lifetime; loading other data changes its contents, never the object that the assessments
    // share.
    const boost::shared_ptr<IDataController> dataController;
};

// Cannot be instantiated; its static function is the way to a manager for code that knows only the
// interface.
class AssessmentManagerFactory {
public:
    AssessmentManagerFactory() = delete;
    static boost::shared_ptr<IAssessmentManager> createAssessmentManager();
};
