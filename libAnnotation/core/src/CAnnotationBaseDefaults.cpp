// The operations of the common base whose full behaviour comes with the
// object's XML form, hit testing and handle dragging, selection drawing,
// decorators and disguises. Until then each gives the interface's plain
// answer: nothing hit, nothing drawn, nothing moved.

#include "CAnnotationBase.h"
#include "IDisguise.h"

namespace {

// Where a button would be when there is none.
const PointF kNoButton(-9999.9f, -9999.9f);

} // namespace

// Neither this nor the other hit tests here look at their arguments. Those that take a target
// string leave it as it was, so a caller should read it only after a result other than
// HITTEST_NONE.
HITTEST CAnnotationBase::HitTestAnnotationAgainstPoint(
    PointF point, float scale, unsigned long long mask, CAtlString& target)
{
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestAnnotationAgainstBoundingRect(const tagRECT& rect)
{
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestAnnotationAgainstRedrawRect(const tagRECT& rect)
{
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestResizeHandles(PointF point, float scale, unsigned long long mask)
{
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestShortcutButton(
    unsigned long long mask, PointF point, float scale, CAtlString& target)
{
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestSoundButton(
    unsigned long long mask, PointF point, float scale, CAtlString& target)
{
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestDisguiseButton(unsigned long long mask, PointF point, float scale)
{
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestContextButton(PointF point, float scale)
{
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestMoveButton(PointF point, float scale)
{
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestLearningObjectButton(
    unsigned long long mask, PointF point, float scale, CAtlString& target)
{
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestInformationButton(unsigned long long mask, PointF point, float scale)
{
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestConnectionHandle(PointF point, float scale, unsigned long long mask)
{
    return HITTEST_NONE;
}

// Returns a point far off to the upper left instead of (0, 0), which could be a real position on
// the page.
PointF CAnnotationBase::GetContextButtonLocation(float scale)
{
    return kNoButton;
}

// The default rectangle is at the origin with zero width and height, so absence shows in the size,
// not in the position. The sound and disguise icon locations answer the same way.
RectF CAnnotationBase::GetLinkLocation(float scale)
{
    return RectF();
}

RectF CAnnotationBase::GetSoundLocation(float scale)
{
    return RectF();
}

RectF CAnnotationBase::GetDisguiseIconLocation(float scale)
{
    return RectF();
}

// The out rectangle is not written, so it keeps whatever the caller put there; initialise it
// before the call.
void CAnnotationBase::MakeConnectionHandleRect(float scale, RectF& out, bool connected) { }

// E_NOTIMPL is a failure code, so a FAILED check catches it. The distance and corner outputs are
// not written and must not be read afterwards.
HRESULT CAnnotationBase::PositionHandle(
    HITTEST handle, float scale, int x, int y, bool proportional, float* distance, PointF* corner)
{
    return E_NOTIMPL;
}

// Leaves out as it came in, so a caller that passes the handle's current position gets that same
// position back.
void CAnnotationBase::moveResizeHandleByDistance(PointF& out, PointF delta, float scale) { }

// As with the unconditional variant, out is unchanged, whatever delta and target are.
void CAnnotationBase::moveResizeHandleByDistanceWhenNeeded(
    PointF& out, PointF delta, PointF target, float scale)
{
}

// The old and new group rectangles are ignored and the object keeps its bounds, so a caller
// resizing a group must not count this member as resized.
HRESULT CAnnotationBase::ResizeAnnotationAsPartOfGroup(float oldLeft, float oldTop, float oldRight,
    float oldBottom, float newLeft, float newTop, float newRight, float newBottom, float groupAngle)
{
    return E_NOTIMPL;
}

// Reports failure without touching the context, so no drawing state needs restoring after the
// call. Both overloads and the link, sound, icon, tag and information drawing below behave alike,
// even for a null context.
HRESULT CAnnotationBase::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool active)
{
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool active, Color color)
{
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::DrawAnnotationLinkAnimation(const Context& context, float scale, unsigned int start)
{
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::DrawAnnotationQuestionChoiceSelectedAnimation(
    const Context& context, float scale, unsigned int start)
{
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::DrawAnnotationHighlight(const Context& context, float scale)
{
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::DrawLink(const Context& context, float scale)
{
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::DrawSound(const Context& context, float scale)
{
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::DrawDisguiseIcon(const Context& context, float scale)
{
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::DrawObjectTag(const Context& context, float scale)
{
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::DrawInformation(const Context& context, float scale)
{
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::DrawDecorators(const Context& context, float scale)
{
    // A missing context is told apart from missing support: null gives E_FAIL, a usable context
    // E_NOTIMPL. Both count as failures under FAILED.
    if (!context)
        return E_FAIL;
    return E_NOTIMPL;
}

// Decorators are made from XML text by the page-object reader, which this
// library does not have yet: no decorator is made.
unsigned int CAnnotationBase::AddDecorator(const CAtlStringA& xml, unsigned int flags)
{
    // The value is the unsigned form of -1 and stands for failure, so callers must compare against
    // it before keeping the result as a decorator number.
    return 0xFFFFFFFFu;
}

void CAnnotationBase::RemoveDecorator(int number)
{
    // Erasing by key does nothing when the number is absent, so removing the same decorator twice
    // is harmless.
    m_Decorators.erase(number);
}

void CAnnotationBase::RemoveAllDecorators()
{
    m_Decorators.clear();
}

// No kind of disguise exists in this library, so an object never holds one.
void CAnnotationBase::SetDisguised(bool on)
{
    // An object that cannot be disguised ignores both on and off, so its flag keeps its earlier
    // value.
    if (!CanDisguise())
        return;
    m_bDisguised = on;
}

// Has no effect for either argument, because SetDisguised records just a flag and creates no cover
// whose kind or colour could change.
void CAnnotationBase::ChangeDisguise(bool newKind, bool newColour) { }
