#pragma once

// One object was replaced by another; the one that comes back takes the
// other's place at the end of its selection.

#include "CUndoBitOnOnePage.h"

class CAnnotationReplacedBit : public CUndoBitOnOnePage {
public:
    // parent is -1 for an object at the top level. textClone: the replacing
    // text is the clone a font change made of the replaced one, holding its
    // id and GUID; the two trade them back and forth.
    CAnnotationReplacedBit(const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID replaced,
        ANNOTATION_ID replacing, ANNOTATION_ID parent, const POINTER_ID& pointer, bool textClone = false);
    ~CAnnotationReplacedBit() override;

    // False, with nothing replaced, when the page gives no selection.
    bool Undo() override;
    bool Redo() override;
    bool ValidateUndoSequence(int mode, int record, int bit) override;

protected:
    ANNOTATION_ID m_replaced;
    ANNOTATION_ID m_replacing;
    ANNOTATION_ID m_parent;
    POINTER_ID m_pointer;

private:
    bool Replace(ANNOTATION_ID from, ANNOTATION_ID to);

    bool m_textClone;
};
