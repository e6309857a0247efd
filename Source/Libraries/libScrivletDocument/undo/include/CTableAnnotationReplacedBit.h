#pragma once

// The content of a table cell was replaced by another object.

#include "CUndoBitOnOnePage.h"

class CTableAnnotationReplacedBit : public CUndoBitOnOnePage {
public:
    CTableAnnotationReplacedBit(const boost::shared_ptr<IScrivPageController>& controller, int cell,
        bool inPlace, ANNOTATION_ID previous, ANNOTATION_ID content, ANNOTATION_ID table);
    ~CTableAnnotationReplacedBit() override;

    // Both replay in place: that is what the table's event carries.
    bool Undo() override;
    bool Redo() override;

protected:
    ANNOTATION_ID m_previous;
    ANNOTATION_ID m_content;
    int32_t m_cell;
    bool m_inPlace;
    ANNOTATION_ID m_table;
};
