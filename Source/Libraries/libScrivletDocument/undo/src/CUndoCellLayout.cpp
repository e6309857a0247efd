/*
 * Gives a table back the layout object held from before or after a change. Both directions use
 * RestoreTableLayout and differ only in the object passed; without a controller they answer false.
 */
#include "CUndoCellLayout.h"

#include "IScrivPageController.h"

CUndoCellLayout::CUndoCellLayout(const boost::shared_ptr<IScrivPageController>& controller,
    ANNOTATION_ID table, IUnknown* before, IUnknown* after)
    : CUndoBitOnOnePage(controller, table)
    , m_before(before)
    , m_after(after)
    , m_table(table)
{
}

CUndoCellLayout::~CUndoCellLayout() = default;

bool CUndoCellLayout::Undo()
{
    if (!m_controller)
        return false;
    m_controller->RestoreTableLayout(m_table, m_before.p);
    return true;
}

bool CUndoCellLayout::Redo()
{
    if (!m_controller)
        return false;
    m_controller->RestoreTableLayout(m_table, m_after.p);
    return true;
}
