#pragma once

// What the records of a stack touch, taken once and kept while the stack
// holds the same records unchanged, so that pruning for an object none of
// them names need not ask every record again. A summary may name more than
// the records still do (a bit removed since): it only ever says that a full
// look is needed, never that one is not when it is.

#include "CUndoRedoRecord.h"

#include <boost/weak_ptr.hpp>
#include <utility>
#include <vector>

class CUndoStackSummary {
public:
    using RecordStack = CAtlArray<boost::shared_ptr<CUndoRedoRecord>>;

    // Brings the summary up to the stack's records.
    void Refresh(const RecordStack& stack);
    // Whether any record may touch one of the objects.
    bool MayTouch(const CAtlArray<ANNOTATION_ID>& ids) const;
    bool MayTouch(ANNOTATION_ID id) const;
    bool HasType(tagUNDOREDOTYPE type) const;

private:
    bool Matches(const RecordStack& stack);

    // Each record with its revision when the summary was taken. Held
    // weakly, so that a record made where a gone one lay is not taken for
    // it, and without keeping records alive that the stack dropped.
    std::vector<std::pair<boost::weak_ptr<CUndoRedoRecord>, unsigned>> m_records;
    // Sorted, without duplicates.
    std::vector<unsigned> m_ids;
    std::vector<tagUNDOREDOTYPE> m_types;
    // CUndoRedoRecord::GetAnyRevision() when the records were last seen
    // unchanged.
    unsigned m_anyRevision = 0;
    bool m_taken = false;
};
