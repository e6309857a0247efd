#include "CPropertyChangedBit.h"

#include "IScrivPageController.h"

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
    return Put(m_oldProperty.get());
}

bool CPropertyChangedBit::Redo()
{
    return Put(m_newProperty.get());
}

bool CPropertyChangedBit::Put(const CAnnProp* property)
{
    if (!m_controller || !property)
        return false;
    m_controller->PutAnnotationProperty(m_id, *property, nullptr, m_pointer);
    return true;
}
