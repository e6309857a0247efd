// The operations of the common base whose full behaviour comes with
// decorators and disguises. Until then each gives the interface's plain
// answer: nothing drawn, nothing made.

#include "CAnnotationBase.h"
#include "IDisguise.h"

HRESULT CAnnotationBase::DrawDecorators(const Context& context, float scale)
{
    if (!context)
        return E_FAIL;
    return E_NOTIMPL;
}

// Decorators are made from XML text by the page-object reader, which this
// library does not have yet: no decorator is made.
unsigned int CAnnotationBase::AddDecorator(const CAtlStringA& xml, unsigned int flags)
{
    return 0xFFFFFFFFu;
}

void CAnnotationBase::RemoveDecorator(int number)
{
    m_Decorators.erase(number);
}

void CAnnotationBase::RemoveAllDecorators()
{
    m_Decorators.clear();
}

// No kind of disguise exists in this library, so an object never holds one.
void CAnnotationBase::SetDisguised(bool on)
{
    if (!CanDisguise())
        return;
    m_bDisguised = on;
}

void CAnnotationBase::ChangeDisguise(bool newKind, bool newColour) { }
