/*
 * Keeps a copy of a lesson's response data and can put it back later. The constructor copies the
 * manager's graphs, the RDF object's bindings and id maps, the gradebooks and the submissions map;
 * Restore writes them back in the same order. XML documents are held as printed text through Take
 * and parsed again by Make, so the snapshot shares no live document with the lesson. m_taken joins
 * the two halves: a capture that found no manager, RDF or XML object leaves it unset, and Restore
 * then does nothing.
 */
#include "CResponseDataSnapshot.h"

#include "Assessment/IAssessmentManager.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/XmlSchema.h"

#include <boost/make_shared.hpp>

namespace {

// A null graph stays null, so that Restore can tell a graph that was not there from one that was
// empty.
boost::shared_ptr<Voxtal::RDF::Graph> ResponseDataSnapshotCopy(
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph)
{
    return graph ? boost::make_shared<Voxtal::RDF::Graph>(*graph) : boost::shared_ptr<Voxtal::RDF::Graph>();
}

// The graph's statements become the copy's. The graph object itself stays:
// others hold it.
void ResponseDataSnapshotPut(const boost::shared_ptr<Voxtal::RDF::Graph>& now,
    const boost::shared_ptr<Voxtal::RDF::Graph>& taken,
    void (IAssessmentManager::*set)(boost::shared_ptr<Voxtal::RDF::Graph>), IAssessmentManager& manager)
{
    // If either side is missing, the pointer is set instead: null when nothing was taken,
    // otherwise a fresh copy, so the snapshot's own graph stays out of the lesson's hands and can
    // serve another Restore.
    if (now && taken)
        *now = *taken;
    else
        (manager.*set)(ResponseDataSnapshotCopy(taken));
}

} // namespace

CResponseDataSnapshot::CResponseDataSnapshot(CScrivletDocument* document)
{
    const boost::shared_ptr<IAssessmentManager> manager
        = document ? document->GetAssessmentManager() : nullptr;
    const boost::shared_ptr<CScrivletRdf> rdf = document ? document->GetRdf() : nullptr;
    const boost::shared_ptr<CScrivletAssessmentXml> xml = document ? document->GetXml() : nullptr;
    // Nothing is copied unless all three are there; a half-filled snapshot would overwrite good
    // data on Restore.
    if (!manager || !rdf || !xml)
        return;
    m_taken = true;
    m_master = ResponseDataSnapshotCopy(manager->GetRdfGraph());
    m_temporary = ResponseDataSnapshotCopy(manager->GetTempRdfGraph());
    m_keptCopy = ResponseDataSnapshotCopy(manager->GetKeepACopyRdfGraph());
    m_bindings = rdf->m_bindings;
    m_assessmentGuid = rdf->m_assessmentGuid;
    m_frontMatterUrn = rdf->m_frontMatterUrn;
    m_titlePageUrn = rdf->m_titlePageUrn;
    m_pageResourceIds = rdf->m_pageResourceIds;
    m_annotationResourceIds = rdf->m_annotationResourceIds;
    m_assessmentIds = rdf->m_assessmentIds;
    m_gradebook = Take(manager->GetMultiAssessmentXmlDocument());
    m_keptGradebook = Take(manager->GetKeepACopyOfThisXmlDocument());
    const AssessmentXml::SubmissionsMap& submissions = manager->GetSubmissionsMap();
    // GetNextAssoc moves the cursor on and makes it null after the last entry, which ends the
    // loop.
    for (POSITION at = submissions.GetStartPosition(); at;) {
        CAtlString key;
        boost::shared_ptr<Voxtal::XmlDocument> value;
        submissions.GetNextAssoc(at, key, value);
        m_submissions[key] = Take(value);
    }
}

CResponseDataSnapshot::~CResponseDataSnapshot() = default;

CResponseDataSnapshot::Document CResponseDataSnapshot::Take(
    const boost::shared_ptr<Voxtal::XmlDocument>& document)
{
    Document taken;
    // Kept apart from the text, so that Make can tell a missing document from one with nothing in
    // it.
    taken.present = bool(document);
    if (document)
        taken.printed = Voxtal::XmlSchema::PrintDocUTF8(document, false);
    return taken;
}

boost::shared_ptr<Voxtal::XmlDocument> CResponseDataSnapshot::Make(const Document& document)
{
    // A copy each time: the lesson changes what it is given.
    return document.present ? Voxtal::XmlSchema::NewDoc(document.printed)
                            : boost::shared_ptr<Voxtal::XmlDocument>();
}

void CResponseDataSnapshot::Restore(CScrivletDocument* document) const
{
    const boost::shared_ptr<IAssessmentManager> manager
        = document ? document->GetAssessmentManager() : nullptr;
    const boost::shared_ptr<CScrivletRdf> rdf = document ? document->GetRdf() : nullptr;
    const boost::shared_ptr<CScrivletAssessmentXml> xml = document ? document->GetXml() : nullptr;
    if (!m_taken || !manager || !rdf || !xml)
        return;
    ResponseDataSnapshotPut(manager->GetRdfGraph(), m_master, &IAssessmentManager::SetRdfGraph, *manager);
    ResponseDataSnapshotPut(
        manager->GetTempRdfGraph(), m_temporary, &IAssessmentManager::SetTempRdfGraph, *manager);
    ResponseDataSnapshotPut(
        manager->GetKeepACopyRdfGraph(), m_keptCopy, &IAssessmentManager::SetKeepACopyRdfGraph, *manager);
    rdf->m_bindings = m_bindings;
    rdf->m_assessmentGuid = m_assessmentGuid;
    rdf->m_frontMatterUrn = m_frontMatterUrn;
    rdf->m_titlePageUrn = m_titlePageUrn;
    rdf->m_pageResourceIds = m_pageResourceIds;
    rdf->m_annotationResourceIds = m_annotationResourceIds;
    rdf->m_assessmentIds = m_assessmentIds;
    manager->SetMultiAssessmentXmlDocument(Make(m_gradebook));
    manager->SetKeepACopyOfThisXmlDocument(Make(m_keptGradebook));
    AssessmentXml::SubmissionsMap& submissions = manager->GetSubmissionsMap();
    // Setting the saved entries alone would leave submissions added after the capture in place, so
    // the map is emptied first.
    submissions.RemoveAll();
    for (const auto& entry : m_submissions)
        submissions.SetAt(entry.first, Make(entry.second));
    // The fields and documents above were written directly, so both objects are marked dirty here.
    rdf->setDirty();
    xml->setDirty();
}
