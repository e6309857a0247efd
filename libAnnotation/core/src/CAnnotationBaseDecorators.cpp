// Decorators (small objects drawn over their owner) and disguise covers.

#include "CAnnotationBase.h"
#include "CDisguiseFactory.h"
#include "CMatrixRestore.h"
#include "CXMLAnnotationHelper.h"
#include "GXGraphicsContext.h"
#include "IDisguise.h"

#include <boost/make_shared.hpp>

// Keeps small annotation objects that are drawn on top of an owning object, and a cover that can
// hide that object. Adding a decorator builds it from XML and files it under a number, which the
// caller passes back to remove it. Drawing places each decorator against the owner's selection
// rectangle according to its flags. The cover is created when disguise is first switched on, can
// later change kind or colour, and takes the owner's bounds at each draw.
HRESULT CAnnotationBase::DrawDecorators(const Context& context, float scale)
{
    if (!context)
        return E_FAIL;
    if (m_Decorators.empty())
        return S_OK;
    CMatrixRestore restore(context);
    // Decorators turn with the object.
    ApplySelectionDrawingMatrix(context);
    RectF r = GetSelectionRect(scale);
    r = RectF(r.X + 2, r.Y + 2, r.Width - 4, r.Height - 4);
    for (const auto& entry : m_Decorators) {
        const boost::shared_ptr<CAnnotationDecorator>& decorator = entry.second;
        if (!decorator || !decorator->m_pAnnotation)
            continue;
        RectF d;
        decorator->m_pAnnotation->get_RawPosition(&d);
        const unsigned int f = decorator->m_nFlags;
        // Stretch wins over right, right over left, and no flag means centred. With r.X 12,
        // r.Width 96 and a decorator 20 wide, 0x4 gives X 88 and no flag gives X 50.
        if (f & 0x8) {
            d.X = r.X;
            d.Width = r.Width;
        } else if (f & 0x4)
            d.X = r.X + r.Width - d.Width;
        else if (f & 0x1)
            d.X = r.X;
        else
            d.X = r.X + (r.Width - d.Width) / 2;
        if (f & 0x80) {
            d.Y = r.Y;
            d.Height = r.Height;
        } else if (f & 0x40)
            d.Y = r.Y;
        else if (f & 0x10)
            d.Y = r.Y + r.Height - d.Height;
        else
            d.Y = r.Y + (r.Height - d.Height) / 2;
        // The computed place is stored in the decorator itself, so a stretched size is what the
        // next draw reads back.
        decorator->m_pAnnotation->put_RawPosition(d);
        decorator->m_pAnnotation->DrawAnnotation(context, nullptr, false, scale);
    }
    return S_OK;
}

unsigned int CAnnotationBase::AddDecorator(const CAtlStringA& xml, unsigned int flags)
{
    // One counter for the whole process: numbers are unique across objects,
    // and a failed attempt uses its number up.
    static int counter = 0;
    const int number = ++counter;
    IAnnotation4Base* made = nullptr;
    const HRESULT hr
        = CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.GetString(), nullptr, &made, false);
    CComPtr<IAnnotation4Base> object;
    // Attach takes over the reference without adding one, and doing so before the check releases
    // the object even when hr reports failure.
    object.Attach(made);
    if (FAILED(hr) || !object)
        return 0xFFFFFFFFu;
    auto decorator = boost::make_shared<CAnnotationDecorator>();
    decorator->m_pAnnotation = object;
    decorator->m_nFlags = flags;
    m_Decorators[number] = decorator;
    return unsigned(number);
}

void CAnnotationBase::RemoveDecorator(int number)
{
    // Numbers start at 1, so AddDecorator's failure value, which becomes -1 as an int, matches no
    // entry and erases nothing.
    m_Decorators.erase(number);
}

void CAnnotationBase::RemoveAllDecorators()
{
    m_Decorators.clear();
}

// The factory offers no cover kinds here, so an object that can be disguised
// keeps only its flag.
void CAnnotationBase::SetDisguised(bool on)
{
    if (!CanDisguise())
        return;
    // An existing cover is kept when disguise goes off, so switching it on again brings back the
    // same kind and colour.
    if (!m_pDisguise && on) {
        CDisguiseFactory* factory = CDisguiseFactory::CreateDisguiseFactory();
        if (IDisguise* disguise = factory->GetRandomDisguise()) {
            disguise->SetColor(factory->GetNextColor());
            m_pDisguise.reset(disguise);
        }
    }
    m_bDisguised = on;
}

void CAnnotationBase::ChangeDisguise(bool newKind, bool newColour)
{
    if (!m_pDisguise)
        return;
    CDisguiseFactory* factory = CDisguiseFactory::CreateDisguiseFactory();
    // The old colour must be read before the reset below destroys the cover that holds it.
    const Color colour = newColour ? factory->GetNextColor() : m_pDisguise->GetColor();
    if (newKind) {
        // If the factory returns null the object is left without a cover, and further calls return
        // early until SetDisguised(true) obtains one.
        m_pDisguise.reset(factory->GetRandomDisguise());
        if (m_pDisguise)
            m_pDisguise->SetColor(colour);
    } else
        m_pDisguise->SetColor(colour);
}

HRESULT CAnnotationBase::DrawDisguise(const Context& context, RectF /*rect*/, bool /*flag*/, float /*scale*/)
{
    if (context && CanDisguise() && m_pDisguise) {
        // Bounds are passed on at each draw because the cover is not told when its owner moves or
        // resizes.
        m_pDisguise->SetBounds(m_rcBounds.X, m_rcBounds.Y, m_rcBounds.Width, m_rcBounds.Height);
        m_pDisguise->Draw(context);
    }
    return S_OK;
}
