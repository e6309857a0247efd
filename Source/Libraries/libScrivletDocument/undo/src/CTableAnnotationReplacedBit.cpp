/*
 * Swaps the content of one table cell: undo puts the previous object there, redo the new one. The
 * base is told of the new content and the table as touched objects, but not of the previous
 * content. Without a controller both answer false.
 */
#include "CTableAnnotationReplacedBit.h"

#include "IScrivPageController.h"

CTableAnnotationReplacedBit::CTableAnnotationReplacedBit(
    const boost::shared_ptr<IScrivPageController>& controller, int cell, bool inPlace, ANNOTATION_ID previous,
    ANNOTATION_ID content, ANNOTATION_ID table)
    : CUndoBitOnOnePage(controller, content, table)
    , m_previous(previous)
    , m_content(content)
    , m_cell(cell)
    , m_inPlace(inPlace)
    , m_table(table)
{
}

CTableAnnotationReplacedBit::~CTableAnnotationReplacedBit() = default;

bool CTableAnnotationReplacedBit::Undo()
{
    if (!m_controller)
        return false;
    m_controller->ReplaceTableContent(m_table, m_previous, m_cell, true, POINTER_ID());
    return true;
}

bool CTableAnnotationReplacedBit::Redo()
{
    if (!m_controller)
        return false;
    m_controller->ReplaceTableContent(m_table, m_content, m_cell, true, POINTER_ID());
    return true;
}
