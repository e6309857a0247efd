/*
 * Takes back and repeats the clearing of an assessment's results. The cleared submissions are kept
 * as XML text. Undo parses that text, enters the document in the submissions map and imports its
 * root element into the assessment's element of the gradebook; redo takes the submissions out of
 * both. Map and gradebook have to agree, so each direction changes the two together and then tells
 * the notifier.
 */
#include "CUndoOQVClearResults.h"

#include "CAtlMap.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlSchema.h"

#include <xercesc/dom/DOMElement.hpp>

namespace {

using ClearResultsSubmissionsMap = CAtlMap<CAtlString, boost::shared_ptr<Voxtal::XmlDocument>>;

// The assessment's element of the gradebook; null when there is none.
xercesc::DOMElement* ClearResultsAssessment(CScrivletAssessmentXml& xml, const CAtlString& assessmentId)
{
    const boost::shared_ptr<Voxtal::XmlDocument> gradebook = xml.getMultiAssessmentXmlDoc();
    if (!gradebook)
        return nullptr;
    const Voxtal::StringBuffer id(assessmentId);
    // The id is bound as a value, never pasted into the query.
    return Voxtal::XPathExpression(gradebook, u"/voxtal:gradebook/voxtal:assessment[@xml:id = $assessment]",
        Voxtal::XPathVariables(u"assessment", static_cast<const char16_t*>(id)),
        Voxtal::Namespaces::Defaults);
}

CAtlString ClearResultsElementId(xercesc::DOMElement* element)
{
    return Voxtal::StringBuffer(
        Voxtal::XmlSchema::GetAttribute(element, u"xml:id", Voxtal::Namespaces::Defaults, u""));
}

} // namespace

CUndoOQVClearResults::CUndoOQVClearResults(
    CScrivletDocument* document, const CAtlString& assessmentId, const CAtlString& clearedResults)
    : m_assessmentId(assessmentId)
    , m_clearedResults(clearedResults)
    , m_document(document)
{
}

CUndoOQVClearResults::~CUndoOQVClearResults() = default;

bool CUndoOQVClearResults::Undo()
{
    const boost::shared_ptr<CScrivletAssessmentXml> xml = m_document ? m_document->GetXml() : nullptr;
    ClearResultsSubmissionsMap* submissions = xml ? xml->GetSubmissionsMap() : nullptr;
    xercesc::DOMElement* assessment = xml ? ClearResultsAssessment(*xml, m_assessmentId) : nullptr;
    // Both targets are checked before either is changed, so that a failure cannot leave them
    // apart.
    if (!submissions || !assessment)
        return false;
    const boost::shared_ptr<Voxtal::XmlDocument> parsed
        = Voxtal::XmlSchema::NewDoc(static_cast<const char16_t*>(Voxtal::StringBuffer(m_clearedResults)));
    xercesc::DOMElement* element = parsed ? Voxtal::XmlSchema::DocumentElement(parsed) : nullptr;
    // Text that yields no root element fails here, with map and gradebook still untouched.
    if (!element)
        return false;
    // The key is the root's xml:id, the same one Redo reads from the gradebook's element to find
    // this entry.
    submissions->SetAt(ClearResultsElementId(element), parsed);
    Voxtal::XmlSchema::Import(assessment, element);
    m_document->GetNotifier()->ResponseUndoRedoApplied(UNDOREDO_CLEARRESULTS);
    return true;
}

bool CUndoOQVClearResults::Redo()
{
    const boost::shared_ptr<CScrivletAssessmentXml> xml = m_document ? m_document->GetXml() : nullptr;
    ClearResultsSubmissionsMap* submissions = xml ? xml->GetSubmissionsMap() : nullptr;
    xercesc::DOMElement* assessment = xml ? ClearResultsAssessment(*xml, m_assessmentId) : nullptr;
    xercesc::DOMElement* element = assessment
        ? Voxtal::XmlSchema::FindElement(assessment, u"voxtal:submissions", Voxtal::Namespaces::Defaults)
        : nullptr;
    // A null element also covers a missing assessment or gradebook, as the lookup is skipped
    // without one.
    if (!submissions || !element)
        return false;
    // The map entry goes first, since its key is read from the element that the next step removes.
    submissions->RemoveKey(ClearResultsElementId(element));
    Voxtal::XmlSchema::RemoveChild(element);
    m_document->GetNotifier()->ResponseUndoRedoApplied(UNDOREDO_CLEARRESULTS);
    return true;
}
