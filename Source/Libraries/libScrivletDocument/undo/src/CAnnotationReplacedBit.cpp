#include "CAnnotationReplacedBit.h"

#include "CScrivPageController.h"
#include "IScrivPageController.h"
#include "IScrivPageSelection.h"

CAnnotationReplacedBit::CAnnotationReplacedBit(const boost::shared_ptr<IScrivPageController>& controller,
    ANNOTATION_ID replaced, ANNOTATION_ID replacing, ANNOTATION_ID parent, const POINTER_ID& pointer,
    bool textClone)
    : CUndoBitOnOnePage(controller, replaced, replacing)
    , m_replaced(replaced)
    , m_replacing(replacing)
    , m_parent(parent)
    , m_pointer(pointer)
    , m_textClone(textClone)
{
}

CAnnotationReplacedBit::~CAnnotationReplacedBit() = default;

bool CAnnotationReplacedBit::Undo()
{
    return Replace(m_replacing, m_replaced);
}

bool CAnnotationReplacedBit::Redo()
{
    return Replace(m_replaced, m_replacing);
}

bool CAnnotationReplacedBit::ValidateUndoSequence(int mode, int record, int bit)
{
    return true;
}

bool CAnnotationReplacedBit::Replace(ANNOTATION_ID from, ANNOTATION_ID to)
{
    if (!m_controller)
        return false;
    const boost::shared_ptr<IScrivPageSelection> selection = m_controller->GetPageSelection(from);
    if (!selection)
        return false;
    // Asked first: a selection shows only what is on the page, and the
    // replacement takes `from` off it.
    const bool selected = selection->IsSelected(from);
    // A text clone of a font change holds the text's id and GUID: the two
    // trade them back and forth, as replacing would leave the text under
    // the clone's id. Any other text keeps its own.
    const auto page = boost::dynamic_pointer_cast<CScrivPageController>(m_controller);
    if (m_textClone && page && page->TradeTextWithClone(from, to))
        return true;
    // Connections are not carried over: they belong to the object going.
    m_controller->ReplaceAnnotation(from, to, m_parent, false, m_pointer);
    if (selected) {
        selection->RemoveSelection(from, SELECTION_ID());
        CAtlArray<ANNOTATION_ID> ids;
        selection->GetSelection(ids);
        if (!ids.IsEmpty())
            selection->UnselectAll(true);
        ids.Add(to);
        selection->AddSelection(ids, SELECTION_ID(), false);
    }
    return true;
}
