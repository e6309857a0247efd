/*
 * Gathers the annotation ids and command types found on an undo stack, so that questions about
 * them need no walk through the records. Answers reflect the last Refresh, which rebuilds the
 * lists only if Matches finds the stack changed.
 */
#include "CUndoStackSummary.h"

#include <algorithm>
#include <set>

bool CUndoStackSummary::Matches(const RecordStack& stack)
{
    if (!m_taken || stack.GetCount() != m_records.size())
        return false;
    for (size_t i = 0; i < m_records.size(); ++i) {
        // Comparing owners through weak pointers keeps no record alive, and a new record at a
        // freed one's address is not taken for it.
        const boost::weak_ptr<CUndoRedoRecord>& kept = m_records[i].first;
        if (kept.owner_before(stack[i]) || stack[i].owner_before(kept))
            return false;
    }
    // Only when some record changed are the records themselves asked.
    const unsigned any = CUndoRedoRecord::GetAnyRevision();
    if (any == m_anyRevision)
        return true;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (stack[i] && stack[i]->GetRevision() != m_records[i].second)
            return false;
    }
    // The change was in a record outside this stack, so the next call can stop at the short test
    // again.
    m_anyRevision = any;
    return true;
}

void CUndoStackSummary::Refresh(const RecordStack& stack)
{
    if (Matches(stack))
        return;
    m_records.clear();
    m_types.clear();
    m_anyRevision = CUndoRedoRecord::GetAnyRevision();
    std::set<unsigned> ids;
    for (size_t i = 0; i < stack.GetCount(); ++i) {
        const boost::shared_ptr<CUndoRedoRecord>& record = stack[i];
        m_records.emplace_back(record, record ? record->GetRevision() : 0u);
        if (!record)
            continue;
        record->WatchRevision();
        record->GetMetadata(ids);
        if (std::find(m_types.begin(), m_types.end(), record->GetType()) == m_types.end())
            m_types.push_back(record->GetType());
    }
    // The set yields ascending ids without repeats, as the binary search in MayTouch needs: 9, 3,
    // 3 become 3, 9.
    m_ids.assign(ids.begin(), ids.end());
    m_taken = true;
}

bool CUndoStackSummary::MayTouch(ANNOTATION_ID id) const
{
    return std::binary_search(m_ids.begin(), m_ids.end(), unsigned(id));
}

bool CUndoStackSummary::MayTouch(const CAtlArray<ANNOTATION_ID>& ids) const
{
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        if (MayTouch(ids[i]))
            return true;
    }
    return false;
}

bool CUndoStackSummary::HasType(tagUNDOREDOTYPE type) const
{
    return std::find(m_types.begin(), m_types.end(), type) != m_types.end();
}
