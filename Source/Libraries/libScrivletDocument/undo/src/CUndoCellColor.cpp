/*
 * Sets the fill colour of one table cell to the old value on undo and the new one on redo, naming
 * the table as the touched object; without a controller both answer false.
 */
#include "CUndoCellColor.h"

#include "IScrivPageController.h"

CUndoCellColor::CUndoCellColor(const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID table,
    int cell, unsigned oldColour, unsigned newColour)
    : CUndoBitOnOnePage(controller, table)
    , m_oldColour(oldColour)
    , m_newColour(newColour)
    , m_table(table)
    , m_cell(cell)
{
}

CUndoCellColor::~CUndoCellColor() = default;

bool CUndoCellColor::Undo()
{
    if (!m_controller)
        return false;
    m_controller->SetCellFillColor(m_table, m_cell, m_oldColour);
    return true;
}

bool CUndoCellColor::Redo()
{
    if (!m_controller)
        return false;
    m_controller->SetCellFillColor(m_table, m_cell, m_newColour);
    return true;
}
