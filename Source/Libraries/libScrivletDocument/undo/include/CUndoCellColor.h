/*
 * Names the cell by its table's id and a cell number, keeping no pointer to the table, with one
 * colour for each direction.
 */
#pragma once

// A table cell got a new fill colour.

#include "CUndoBitOnOnePage.h"

class CUndoCellColor : public CUndoBitOnOnePage {
public:
    CUndoCellColor(const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID table, int cell,
        unsigned oldColour, unsigned newColour);
    ~CUndoCellColor() override;

    bool Undo() override;
    bool Redo() override;

protected:
    unsigned m_oldColour;
    unsigned m_newColour;
    ANNOTATION_ID m_table;
    int m_cell;
};
