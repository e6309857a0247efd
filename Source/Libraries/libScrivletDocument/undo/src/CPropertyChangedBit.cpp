#include "CPropertyChangedBit.h"

#include "CScrivPageController.h"
#include "IScrivPageController.h"
#include "IScrivPageSelection.h"

CPropertyChangedBit::CPropertyChangedBit(const boost::shared_ptr<IScrivPageController>& controller,
    ANNOTATION_ID id, const CAnnProp* oldProperty, const CAnnProp* newProperty, const POINTER_ID& pointer)
    : CUndoBitOnOnePage(controller, id)
    , m_oldProperty(oldProperty ? oldProperty->Clone() : nullptr)
    , m_newProperty(newProperty ? newProperty->Clone() : nullptr)
    , m_id(id)
    , m_pointer(pointer)
{
}

CPropertyChangedBit::~CPropertyChangedBit() = default;

bool CPropertyChangedBit::Undo()
{
    const bool put = Put(m_oldProperty.get());
    m_undone |= put;
    return put;
}

bool CPropertyChangedBit::Redo()
{
    if (!m_controller || !m_newProperty)
        return false;
    // The value the object has now is what the next undo puts back: a
    // change of it made since the undo stays undoable.
    if (m_undone && m_oldProperty) {
        std::unique_ptr<CAnnProp> now(m_oldProperty->Clone());
        const boost::shared_ptr<IScrivPageSelection> everyone = m_controller->GetAllUsersPageSelection();
        if (everyone && everyone->GetAnnotationProperty(m_id, now.get()) == S_OK)
            m_oldProperty = std::move(now);
    }
    return Put(m_newProperty.get());
}

bool CPropertyChangedBit::Put(const CAnnProp* property)
{
    if (!m_controller || !property)
        return false;
    // On the object alone: its members, clones and bounds have changes of
    // their own in the record.
    const auto page = boost::dynamic_pointer_cast<CScrivPageController>(m_controller);
    if (!page || page->PutOwnProperty(m_id, *property, m_pointer) != S_OK)
        m_controller->PutAnnotationProperty(m_id, *property, nullptr, m_pointer);
    return true;
}
