#pragma once

// A lesson's response metadata and gradebook as they stand: the graphs, the
// keeper's assessment id and id maps, the gradebook with its submissions
// and the kept copies of an import, taken so that they can be put back
// whole. Undo of an import uses it: the merges an import makes are
// changes of the whole graph and gradebook, not of one page.

#include "CAtlMap.h"
#include "LessonDeclarations.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/RDF.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/XPathVariables.h"

#include <boost/shared_ptr.hpp>
#include <map>

class CResponseDataSnapshot {
public:
    // Takes the document's response data; an empty snapshot without it.
    explicit CResponseDataSnapshot(CScrivletDocument* document);
    ~CResponseDataSnapshot();
    CResponseDataSnapshot(const CResponseDataSnapshot&) = delete;
    CResponseDataSnapshot& operator=(const CResponseDataSnapshot&) = delete;

    // Puts it back into the document it was taken from; both keepers read
    // dirty afterwards, so that the working folder is written again.
    void Restore(CScrivletDocument* document) const;

private:
    // A document printed, or none for no document.
    struct Document {
        bool present = false;
        Voxtal::ByteBuffer printed;
    };

    static Document Take(const boost::shared_ptr<Voxtal::XmlDocument>& document);
    static boost::shared_ptr<Voxtal::XmlDocument> Make(const Document& document);

    bool m_taken = false;
    // Copies of the graphs; null for a graph the lesson did not have.
    boost::shared_ptr<Voxtal::RDF::Graph> m_master;
    boost::shared_ptr<Voxtal::RDF::Graph> m_temporary;
    boost::shared_ptr<Voxtal::RDF::Graph> m_keptCopy;
    Voxtal::XPathVariables m_bindings;
    Voxtal::StringBuffer m_assessmentGuid;
    Voxtal::StringBuffer m_frontMatterUrn;
    Voxtal::StringBuffer m_titlePageUrn;
    std::map<Voxtal::StringBuffer, Voxtal::StringBuffer> m_pageResourceIds;
    std::map<Voxtal::StringBuffer, Voxtal::StringBuffer> m_annotationResourceIds;
    std::map<Voxtal::StringBuffer, Voxtal::StringBuffer> m_assessmentIds;
    Document m_gradebook;
    Document m_keptGradebook;
    std::map<CAtlString, Document> m_submissions;
};
