/*
 * Fronts the assessment library: each call goes on to one data controller, which the constructor
 * gets from DataControllerFactory and which holds the graphs and documents. Some calls go to it
 * directly. Others go through a sub-controller that is fetched anew for the call, because loading
 * RDF from a path replaces the sub-controllers. Assessment objects come from AssessmentFactory,
 * which is given the same controller, so they work on the data loaded here. Load a gradebook or
 * RDF first, then ask about pages or assessments, then serialize.
 */
#include "Assessment/AssessmentManager.h"

#include "Assessment/Assessment.h"
#include "Assessment/AssessmentDataController.h"
#include "Assessment/DataControllerFactory.h"
#include "Assessment/IDataController.h"
#include "Assessment/QuestionDataController.h"
#include "Assessment/TitlePageDataController.h"
#include "Voxtal/ByteBuffer.h"

// Each call makes a new manager with a data controller of its own, so two managers share no graphs
// or documents unless a caller sets the same ones in both.
boost::shared_ptr<IAssessmentManager> AssessmentManagerFactory::createAssessmentManager()
{
    return boost::shared_ptr<IAssessmentManager>(new AssessmentManager);
}

AssessmentManager::AssessmentManager()
    : dataController(DataControllerFactory::createDataController())
{
}

AssessmentManager::~AssessmentManager() = default;

// Passes no gradebook path, so the controller loads the RDF alone and leaves any gradebook as it
// was. The result is then true and says nothing about the graph.
bool AssessmentManager::initialize(const Voxtal::StringBuffer& rdfPath)
{
    return dataController->initialize(Voxtal::StringBuffer(), rdfPath);
}

// The counterpart of initialize: with no RDF path the graphs and sub-controllers stay, and the
// result tells whether the gradebook file was read.
bool AssessmentManager::initializePreviouslyRunAssessmentData(const Voxtal::StringBuffer& gradebookPath)
{
    return dataController->initialize(gradebookPath, Voxtal::StringBuffer());
}

// Takes the gradebook as text instead of a path. Empty text removes the current gradebook.
bool AssessmentManager::initializePreviouslyRunAssessmentDataFromString(const Voxtal::StringBuffer& gradebook)
{
    return dataController->initializePreviouslyRunAssessmentDataFromString(gradebook);
}

// Works before initialize too, as the controller makes a graph when there is none. A later
// initialize with a path sets another graph in its place, so add data after it.
void AssessmentManager::addRdfData(const Voxtal::ByteBuffer& bytes)
{
    dataController->addRdfData(bytes);
}

bool AssessmentManager::isQuestionPage(const Voxtal::StringBuffer& pageGuid, const bool& fromKeepACopy)
{
    return dataController->getQuestionDataController()->isQuestionPage(pageGuid, fromKeepACopy);
}

bool AssessmentManager::isTitlePage(const Voxtal::StringBuffer& pageGuid, const bool& fromKeepACopy)
{
    return dataController->getTitlePageDataController()->isTitlePage(pageGuid, fromKeepACopy);
}

// Hands out the shared graph, not a copy, so edits through the pointer change what is serialized
// later.
boost::shared_ptr<Voxtal::RDF::Graph> AssessmentManager::GetRdfGraph()
{
    return dataController->getRdfGraph();
}

// Replaces only the main graph. Unlike initialize, it leaves the temporary and clipboard graphs
// and the sub-controllers in place.
void AssessmentManager::SetRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph)
{
    dataController->setRdfGraph(graph);
}

boost::shared_ptr<Voxtal::RDF::Graph> AssessmentManager::GetTempRdfGraph()
{
    return dataController->getTempRdfGraph();
}

void AssessmentManager::SetTempRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph)
{
    dataController->setTempRdfGraph(graph);
}

boost::shared_ptr<Voxtal::RDF::Graph> AssessmentManager::GetClipboardRdfGraph()
{
    return dataController->getClipboardRdfGraph();
}

void AssessmentManager::SetClipboardRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph)
{
    dataController->setClipboardRdfGraph(graph);
}

// Initialize does not renew this graph, though it does renew the temporary and clipboard ones.
boost::shared_ptr<Voxtal::RDF::Graph> AssessmentManager::GetKeepACopyRdfGraph()
{
    return dataController->getKeepACopyRdfGraph();
}

void AssessmentManager::SetKeepACopyRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph)
{
    dataController->setKeepACopyRdfGraph(graph);
}

boost::shared_ptr<Voxtal::RDF::Graph> AssessmentManager::GetSerializeGraph()
{
    return dataController->getSerializeGraph();
}

void AssessmentManager::SetSerializeGraph(boost::shared_ptr<Voxtal::RDF::Graph> graph)
{
    dataController->setSerializeGraph(graph);
}

boost::shared_ptr<Voxtal::XmlDocument> AssessmentManager::GetXmlDocument()
{
    return dataController->getXmlDocument();
}

void AssessmentManager::SetXmlDocument(boost::shared_ptr<Voxtal::XmlDocument> document)
{
    dataController->setXmlDocument(document);
}

// After a gradebook file was read, the first call may have to build the DOM, and a later save then
// prints from that DOM. Avoid calling it just to save.
boost::shared_ptr<Voxtal::XmlDocument> AssessmentManager::GetMultiAssessmentXmlDocument()
{
    return dataController->getMultiAssessmentXmlDocument();
}

void AssessmentManager::SetMultiAssessmentXmlDocument(boost::shared_ptr<Voxtal::XmlDocument> document)
{
    dataController->setMultiAssessmentXmlDocument(document);
}

boost::shared_ptr<Voxtal::XmlDocument> AssessmentManager::GetKeepACopyOfThisXmlDocument()
{
    return dataController->getKeepACopyOfThisXmlDocument();
}

void AssessmentManager::SetKeepACopyOfThisXmlDocument(boost::shared_ptr<Voxtal::XmlDocument> document)
{
    dataController->setKeepACopyOfThisXmlDocument(document);
}

// The raw pointer belongs to its Xerces document, so it must not be deleted by the caller or used
// after that document is gone.
xercesc::DOMElement* AssessmentManager::GetAssessmentElement()
{
    return dataController->getAssessmentElement();
}

void AssessmentManager::SetAssessmentElement(xercesc::DOMElement* element)
{
    dataController->setAssessmentElement(element);
}

xercesc::DOMElement* AssessmentManager::GetSubmissionsElement()
{
    return dataController->getSubmissionsElement();
}

void AssessmentManager::SetSubmissionsElement(xercesc::DOMElement* element)
{
    dataController->setSubmissionsElement(element);
}

xercesc::DOMElement* AssessmentManager::GetQuestionsElement()
{
    return dataController->getQuestionsElement();
}

void AssessmentManager::SetQuestionsElement(xercesc::DOMElement* element)
{
    dataController->setQuestionsElement(element);
}

xercesc::DOMElement* AssessmentManager::GetPresentationsElement()
{
    return dataController->getPresentationsElement();
}

void AssessmentManager::SetPresentationsElement(xercesc::DOMElement* element)
{
    dataController->setPresentationsElement(element);
}

// A reference into the controller's own data: changes made by the caller stay, until loading
// another gradebook clears the map.
AssessmentXml::SubmissionsMap& AssessmentManager::GetSubmissionsMap()
{
    return dataController->getSubmissionsMap();
}

boost::shared_ptr<IAssessment> AssessmentManager::getAssessment(const Voxtal::StringBuffer& assessmentGuid)
{
    return AssessmentFactory::createAssessment(dataController, assessmentGuid);
}

Voxtal::StringBuffer AssessmentManager::getAssessmentRole(const Voxtal::StringBuffer& pageGuid)
{
    return dataController->getAssessmentDataController()->getAssessmentRole(pageGuid);
}

Voxtal::StringList AssessmentManager::fromChoiceValueToAnnotationList(
    const char16_t* const& choiceValue, const bool& flag)
{
    return dataController->getQuestionDataController()->fromChoiceValueToAnnotationList(choiceValue, flag);
}

boost::shared_ptr<IAssessment> AssessmentManager::addAssessment(
    const Voxtal::StringBuffer& assessmentGuid, const Voxtal::StringBuffer& titlePageGuid)
{
    // The title page controller has to accept the pair first. If it refuses, the caller gets the
    // null pointer and no assessment object is made.
    if (!dataController->getTitlePageDataController()->addAssessment(assessmentGuid, titlePageGuid))
        return NULL_IASSESSMENTPTR;
    return AssessmentFactory::createAssessment(dataController, assessmentGuid);
}

bool AssessmentManager::isEmpty()
{
    return dataController->getAssessmentDataController()->isEmpty();
}

// Starts a round of partial output with an empty graph; resetSerializeGraph ends it.
void AssessmentManager::initializeSerializeGraph()
{
    dataController->initializeSerializeGraph();
}

void AssessmentManager::resetSerializeGraph()
{
    dataController->resetSerializeGraph();
}

// Temporary wins over serialization: (true, true) gives the temporary graph, (false, true) the
// serialize graph, (false, false) the main one. A missing graph gives the empty string.
Voxtal::StringBuffer AssessmentManager::serializeGraphToString(
    const bool& temporary, const bool& serialization)
{
    return dataController->serializeGraphToString(temporary, serialization);
}

bool AssessmentManager::serializeGraphToFile(
    const Voxtal::StringBuffer& path, const bool& temporary, const bool& serialization)
{
    return dataController->serializeGraphToFile(path, temporary, serialization);
}

void AssessmentManager::replaceAssessment(Voxtal::StringList& oldIds, Voxtal::StringList& newIds)
{
    dataController->getTitlePageDataController()->replaceAssessment(oldIds, newIds);
}

bool AssessmentManager::serializeXmlToFile(const Voxtal::StringBuffer& path)
{
    return dataController->serializeXmlToFile(path);
}

// Each call starts a new copy document, which takes the place of the one kept before.
void AssessmentManager::keepACopyOfThisAssessment(const boost::shared_ptr<Voxtal::XmlDocument>& gradebook)
{
    dataController->keepACopyOfThisAssessment(gradebook);
}

boost::shared_ptr<Voxtal::XmlDocument> AssessmentManager::replaceGuidsInKeepACopyOfThisAssessment(
    const std::map<Voxtal::StringBuffer, Voxtal::StringBuffer>& pageMap,
    const std::map<Voxtal::StringBuffer, Voxtal::StringBuffer>& objectMap,
    const std::map<Voxtal::StringBuffer, Voxtal::StringBuffer>& assessmentMap)
{
    return dataController->getAssessmentDataController()->replaceGuidsInKeepACopyOfThisAssessment(
        pageMap, objectMap, assessmentMap);
}
