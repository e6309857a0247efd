/*
 * Gathers one lesson's RDF and XML data behind the data-controller interface, holding each part
 * through a shared pointer. Data enters by a load from files or from a string, is then worked on
 * through the sub-controllers or directly through the graph and document accessors, and leaves by
 * separate saves for the graph and the gradebook. The sub-controllers belong to the same lesson,
 * so a change made through one concerns the data the others see.
 */
#pragma once

// The owner of one lesson's assessment data: the two holders, the six
// sub-controllers over them, and the loading and saving of "metadata.rdf"
// and "assessment.xml".

#include "Assessment/IDataController.h"

class AssessmentRdf;

class DataController : public IDataController {
public:
    DataController();
    ~DataController() override;
    // A copy would share the same holders and sub-controllers, leaving two controllers editing one
    // lesson's data, so copying is ruled out.
    DataController(const DataController&) = delete;
    DataController& operator=(const DataController&) = delete;

    bool initialize(const Voxtal::StringBuffer& gradebookPath, const Voxtal::StringBuffer& rdfPath) override;
    bool initializePreviouslyRunAssessmentDataFromString(const Voxtal::StringBuffer& gradebook) override;
    void addRdfData(const Voxtal::ByteBuffer& rdfXml) override;

    boost::shared_ptr<AssessmentDataController> getAssessmentDataController() override;
    boost::shared_ptr<QuestionDataController> getQuestionDataController() override;
    boost::shared_ptr<ResultsDataController> getResultsDataController() override;
    boost::shared_ptr<StudentDataController> getStudentDataController() override;
    boost::shared_ptr<TitlePageDataController> getTitlePageDataController() override;
    boost::shared_ptr<QuestionResponseDataController> getQuestionResponseDataController() override;

    GraphPtr getClipboardRdfGraph() override;
    GraphPtr getKeepACopyRdfGraph() override;
    GraphPtr getRdfGraph() override;
    GraphPtr getTempRdfGraph() override;
    GraphPtr getSerializeGraph() override;
    void setClipboardRdfGraph(GraphPtr graph) override;
    void setKeepACopyRdfGraph(GraphPtr graph) override;
    void setRdfGraph(GraphPtr graph) override;
    void setTempRdfGraph(GraphPtr graph) override;
    void setSerializeGraph(GraphPtr graph) override;
    void initializeSerializeGraph() override;
    void resetSerializeGraph() override;
    Voxtal::StringBuffer serializeGraphToString(const bool& temporary, const bool& serialization) override;
    bool serializeGraphToFile(
        const Voxtal::StringBuffer& path, const bool& temporary, const bool& serialization) override;

    DocumentPtr getXmlDocument() override;
    DocumentPtr getMultiAssessmentXmlDocument() override;
    xercesc::DOMElement* getAssessmentElement() override;
    DocumentPtr getKeepACopyOfThisXmlDocument() override;
    xercesc::DOMElement* getPresentationsElement() override;
    xercesc::DOMElement* getQuestionsElement() override;
    xercesc::DOMElement* getSubmissionsElement() override;
    // Returned by reference because CAtlMap cannot be copied; changes the caller makes go straight
    // into the stored map.
    AssessmentXml::SubmissionsMap& getSubmissionsMap() override;
    void setXmlDocument(DocumentPtr document) override;
    void setAssessmentElement(xercesc::DOMElement* element) override;
    void setKeepACopyOfThisXmlDocument(DocumentPtr document) override;
    void setMultiAssessmentXmlDocument(DocumentPtr document) override;
    void setPresentationsElement(xercesc::DOMElement* element) override;
    void setQuestionsElement(xercesc::DOMElement* element) override;
    void setSubmissionsElement(xercesc::DOMElement* element) override;
    bool serializeXmlToFile(const Voxtal::StringBuffer& path) override;
    void keepACopyOfThisAssessment(const DocumentPtr& gradebook) override;

    // Replaces the file only once the whole graph is written.
    bool serializeRdfGraphToFile(const Voxtal::StringBuffer& path, const GraphPtr& graph);

private:
    void makeSubControllers();
    // Takes the same pair of flags as the two serializeGraph calls. Const protects only the
    // controller's own pointers: the graph returned can still be modified.
    GraphPtr chooseGraph(bool temporary, bool serialization) const;

    // AssessmentRdf may stay incomplete here, because boost::shared_ptr captures its deleter when
    // the pointer is created; the source that creates it needs the full type.
    boost::shared_ptr<AssessmentRdf> m_rdf;
    boost::shared_ptr<AssessmentXml> m_xml;
    // Members are destroyed in reverse order, so the sub-controllers declared from here on are
    // released before the two holders above. Keep the holders first.
    boost::shared_ptr<AssessmentDataController> m_assessment;
    boost::shared_ptr<QuestionDataController> m_question;
    boost::shared_ptr<ResultsDataController> m_results;
    boost::shared_ptr<StudentDataController> m_student;
    boost::shared_ptr<QuestionResponseDataController> m_questionResponse;
    boost::shared_ptr<TitlePageDataController> m_titlePage;
};
