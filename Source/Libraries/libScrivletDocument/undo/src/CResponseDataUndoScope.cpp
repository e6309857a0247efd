#include "CResponseDataUndoScope.h"

#include "CResponseDataChangedBit.h"
#include "CResponseDataSnapshot.h"
#include "CScrivletDocument.h"
#include "CUndoRedoManager.h"
#include "CUndoRedoRecord.h"

#include <boost/make_shared.hpp>
#include <vector>

namespace {

// The lessons whose import this thread is recording.
thread_local std::vector<CScrivletDocument*> t_responseDataUndoScopes;

CUndoRedoManager* ResponseDataUndoScopeManager(CScrivletDocument* document)
{
    return document ? dynamic_cast<CUndoRedoManager*>(document->GetUndoRedoManager()) : nullptr;
}

} // namespace

CResponseDataUndoScope::CResponseDataUndoScope(IScrivletDocument* document)
{
    auto* lesson = dynamic_cast<CScrivletDocument*>(document);
    CUndoRedoManager* manager = ResponseDataUndoScopeManager(lesson);
    if (!manager)
        return;
    for (CScrivletDocument* outer : t_responseDataUndoScopes) {
        if (outer == lesson)
            return;
    }
    m_record = manager->GetUndoRedoRecord(POINTER_ID(-1));
    if (!m_record)
        return;
    m_document = lesson;
    t_responseDataUndoScopes.push_back(lesson);
    m_before = boost::make_shared<CResponseDataChangedBit>(m_document, CResponseDataChangedBit::Side::Before,
        boost::make_shared<const CResponseDataSnapshot>(m_document));
    m_record->AddUndoBit(m_before);
    m_bits = m_record->GetUndoBitCount();
}

CResponseDataUndoScope::~CResponseDataUndoScope()
{
    if (!m_document)
        return;
    for (auto at = t_responseDataUndoScopes.begin(); at != t_responseDataUndoScopes.end(); ++at) {
        if (*at == m_document) {
            t_responseDataUndoScopes.erase(at);
            break;
        }
    }
    CUndoRedoManager* manager = ResponseDataUndoScopeManager(m_document);
    // The command must still be the one the import ran in.
    if (!manager || manager->GetUndoRedoRecord(POINTER_ID(-1)) != m_record)
        return;
    // An import that changed nothing else leaves no record behind of its
    // own making.
    if (m_record->GetUndoBitCount() == m_bits) {
        m_record->RemoveUndoBit(m_before);
        return;
    }
    try {
        m_record->AddUndoBit(
            boost::make_shared<CResponseDataChangedBit>(m_document, CResponseDataChangedBit::Side::After,
                boost::make_shared<const CResponseDataSnapshot>(m_document)));
    } catch (...) {
        // No memory for the state it left: undo still puts the data back,
        // redo leaves them as they were before.
    }
}
