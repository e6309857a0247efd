#pragma once

// The eraser erased or cut objects: the ids on the page before and after,
// with what rebuilds the objects of each side.

#include "CUndoBitOnOnePage.h"
#include "tagErasedAnnotationInfo.h"

class CAnnotationsErasedBit : public CUndoBitOnOnePage {
public:
    // Objects erased without a trace leave every user's selection now.
    // orderBefore, when given, is the page's whole order before the
    // erasing, which undo puts back.
    CAnnotationsErasedBit(const boost::shared_ptr<IScrivPageController>& controller,
        const CAtlArray<ANNOTATION_ID>& idsBefore, const CAtlArray<ANNOTATION_ID>& idsAfter,
        const CAtlArray<tagErasedAnnotationInfo>& recordsBefore,
        const CAtlArray<tagErasedAnnotationInfo>& recordsAfter,
        const CAtlArray<ANNOTATION_ID>* orderBefore = nullptr);
    ~CAnnotationsErasedBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    CAtlArray<ANNOTATION_ID> m_idsBefore;
    CAtlArray<ANNOTATION_ID> m_idsAfter;
    CAtlArray<tagErasedAnnotationInfo> m_recordsBefore;
    CAtlArray<tagErasedAnnotationInfo> m_recordsAfter;

private:
    // The page's whole order as the erasing left it, taken when the bit is
    // undone: the ids alone do not say where the pieces of a cut object
    // stood among the others. Empty until the first undo. The order before
    // it likewise, given with the erasing and taken again at every redo.
    CAtlArray<ANNOTATION_ID> m_orderAfter;
    CAtlArray<ANNOTATION_ID> m_orderBefore;

    bool Replay(const CAtlArray<ANNOTATION_ID>& from, const CAtlArray<ANNOTATION_ID>& target,
        const CAtlArray<tagErasedAnnotationInfo>& records);
};
