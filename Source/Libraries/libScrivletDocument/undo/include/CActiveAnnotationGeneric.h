#pragma once

// An interactive object recorded an undoable step of its own; the object
// replays it from the payload it gave, as often as asked.

#include "CUndoBit.h"

#include <boost/any.hpp>

class CActiveAnnotationGeneric : public CUndoBit {
public:
    CActiveAnnotationGeneric(CScrivletDocument* document, ANNOTATION_ID id, boost::any payload);
    ~CActiveAnnotationGeneric() override;

    // False when the document no longer finds the object or the object
    // takes no steps of its own.
    bool Undo() override;
    bool Redo() override;

protected:
    CScrivletDocument* m_document;
    ANNOTATION_ID m_id;
    boost::any m_payload;

private:
    bool Replay(bool undo);
};
