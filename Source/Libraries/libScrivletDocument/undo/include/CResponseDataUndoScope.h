#pragma once

// Keeps what an import does to the lesson's response metadata and gradebook
// in the command open for all users, where its pages go: made before the
// import, it records the data as they were; gone after it, the data as
// they are (see CResponseDataChangedBit). Without an open command nothing
// is recorded, as for any change. A scope inside another of the same
// lesson leaves the recording to the outer one.

#include "LessonDeclarations.h"

#include <boost/shared_ptr.hpp>

class CUndoBit;
class CUndoRedoRecord;

class CResponseDataUndoScope {
public:
    explicit CResponseDataUndoScope(IScrivletDocument* document);
    ~CResponseDataUndoScope();
    CResponseDataUndoScope(const CResponseDataUndoScope&) = delete;
    CResponseDataUndoScope& operator=(const CResponseDataUndoScope&) = delete;

private:
    CScrivletDocument* m_document = nullptr;
    boost::shared_ptr<CUndoRedoRecord> m_record;
    boost::shared_ptr<CUndoBit> m_before;
    size_t m_bits = 0;
};
