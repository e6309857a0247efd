#pragma once

// The RDF statements of one page as text, with the page kind they went
// with, taken when a page's RDF is added or deleted so that undo and redo
// can put them back into the master graph or take them out again.

#include "LessonDeclarations.h"
#include "Voxtal/StringBuffer.h"

class CPageRdfSnapshot {
public:
    CPageRdfSnapshot(CScrivletDocument* document, const PAGE_ID& page);

    bool HasPage() const { return bool(m_model); }
    // Takes the statements, kind and GUID again from the page as it stands.
    void Take();
    // Puts the statements back, re-keyed to the page's current GUID when it
    // changed since they were taken. False, changing nothing, without a page.
    bool Restore();
    // Takes the page's statements out and marks its question as removed.
    // False, changing nothing, without a page.
    bool Remove();

    const Voxtal::StringBuffer& Text() const { return m_text; }
    const Voxtal::StringBuffer& PageGuid() const { return m_pageGuid; }
    int32_t PageKind() const { return m_pageKind; }

private:
    CScrivletDocument* m_document;
    Voxtal::StringBuffer m_text;
    Voxtal::StringBuffer m_pageGuid;
    boost::shared_ptr<IScrivPageModel> m_model;
    boost::shared_ptr<IScrivPageController> m_controller;
    int32_t m_pageKind = 1;
};
