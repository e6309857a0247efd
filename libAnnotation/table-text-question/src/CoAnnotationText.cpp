/*
 * Keeps a rich text model inside a bounding box, either as free text or as the label of a shape.
 * The layout fields give the text's part of the box as fractions, and the drawing scale is not
 * stored but worked out from box width, layout width and the model's control width, so a change to
 * one of these changes the scale. PutProperty swaps the model or resizes the box; drawing, hit
 * testing and the scale property then read the result through GetScaling. Dragging out a new
 * object runs from button down through moves to button up, and m_bCreating holds back the text
 * until the last.
 */
#include "CoAnnotationText.h"

#include "CBoolProp.h"
#include "CColorProp.h"
#include "CFloatProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CMatrixRestore.h"
#include "CParagraph.h"
#include "CRect.h"
#include "CSpanLines.h"
#include "CStringProp.h"
#include "CTSpan.h"
#include "CTextHelper.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "CTextShape.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "HiddenRichEdit.h"
#include "IRedrawAdvise.h"

#include <algorithm>
#include <cmath>

namespace {

// With this bit in the mask, a point in the box that hits neither text nor shape is a miss and
// does not go on to the base class test.
constexpr unsigned long long kTextHitBoxOnlyMask = 1ULL << 38;

// Gives null when the record's real class is not Record, so an id paired with the wrong class can
// be refused instead of misread.
template <class Record> const Record* TextRecordAs(const CAnnProp& property)
{
    return dynamic_cast<const Record*>(&property);
}

template <class Record> Record* TextRecordAs(CAnnProp* property)
{
    return dynamic_cast<Record*>(property);
}

// Whether every span of the text, moved left by shift, lies inside 0 to
// width: then the text can keep that width.
bool CoAnnotationTextFitsWidth(const CTextProperties& text, float shift, float width)
{
    for (size_t p = 0; p < text.m_Paragraphs.GetCount(); ++p) {
        const CParagraph& paragraph = *text.m_Paragraphs[p];
        for (size_t l = 0; l < paragraph.m_Lines.GetCount(); ++l) {
            const CSpanLines& line = *paragraph.m_Lines[l];
            for (size_t k = 0; k < line.m_Spans.GetCount(); ++k) {
                const CTSpan& span = *line.m_Spans[k];
                const float x = span.m_X - shift;
                // Written as negated comparisons so that a NaN position or width also counts as
                // not fitting. With shift -80 and width 200, a span at 30 that is 85 wide lands at
                // 110 and ends at 195, which fits.
                if (!(x > 0) || !(x + span.m_Width <= width))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

// Active content

CoAnnotationText::ActiveContent::ActiveContent(CoAnnotationText* owner)
    : m_pOwner(owner)
{
}

CoAnnotationText::ActiveContent::~ActiveContent()
{
    // Never set in this system; owned when it is.
    operator delete(m_pAuxiliary);
}

// Identity and reference count are the owner's, so a client holding only this interface still
// keeps the whole annotation alive.
HRESULT CoAnnotationText::ActiveContent::QueryInterface(const _GUID& iid, void** object)
{
    return m_pOwner->QueryInterface(iid, object);
}

ULONG CoAnnotationText::ActiveContent::AddRef()
{
    return m_pOwner->AddRef();
}

// The owner's destructor deletes this object, so nothing here may be used after the last reference
// is released.
ULONG CoAnnotationText::ActiveContent::Release()
{
    return m_pOwner->Release();
}

void CoAnnotationText::ActiveContent::RegisterAppRequest(IRedrawAdvise* advise)
{
    m_pAdvise = advise;
}

bool CoAnnotationText::ActiveContent::OnLButtonDown(const boost::shared_ptr<GXGraphicsContext>& context,
    PointF point, unsigned int flags, float scale, CURSORACTION& cursorAction,
    tagINTERACTION_TYPE& interaction, boost::any value)
{
    (void)context;
    (void)cursorAction;
    (void)interaction;
    // The overload that takes the flags first does the work, and its nonzero result becomes true.
    // The cursor action and interaction keep the values the caller passed in.
    return OnLButtonDown(flags, point, scale, boost::any(value)) != 0;
}

// The object

CoAnnotationText::CoAnnotationText(ITempFileManager* workingSet)
    : CAnnotationBase(workingSet)
    , m_pActiveContent(new ActiveContent(this))
    , m_pTextProperties(new CTextProperties)
{
    // True while there is no shape: property 26 sets it again from the shape, and loading a
    // grouped text clears it.
    m_bFlag15 = true;
}

CoAnnotationText::~CoAnnotationText()
{
    // The model and the active content are owned outright and deleted here; the shape is counted,
    // so only this object's reference to it is dropped.
    delete m_pTextProperties;
    m_pShape.Release();
    delete m_pActiveContent;
}

CComPtr<IAnnotation4Base> CoAnnotationText::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> object;
    // Attach takes over the reference the new object starts with. A plain assignment would add a
    // second one and the object would never be freed.
    object.Attach(new CoAnnotationText(workingSet));
    return object;
}

HRESULT CoAnnotationText::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    // IUnknown gets the same pointer as IAnnotation4Base, because COM compares objects by their
    // IUnknown pointer.
    if (iid == IID_IUnknown || iid == UUID_IAnnotation4Base) {
        *object = static_cast<IAnnotation4Base*>(this);
    } else if (iid == UUID_IAnnotation4ActiveContent) {
        *object = static_cast<IAnnotation4ActiveContent*>(m_pActiveContent);
    } else if (iid == UUID_ITextAnnotation) {
        *object = static_cast<ITextAnnotation*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Counting on the object itself is also right for the active content, whose own AddRef and
    // Release lead back here.
    AddRef();
    return S_OK;
}

ULONG CoAnnotationText::AddRef()
{
    return CAnnotationBase::AddRef();
}

ULONG CoAnnotationText::Release()
{
    return CAnnotationBase::Release();
}

// Takes ownership of text and deletes the old model, so pointers into the old one are dead
// afterwards. Null is accepted and leaves the object without text, which is why other methods test
// the pointer.
void CoAnnotationText::ReplaceModel(CTextProperties* text)
{
    // Passing in the current model must not delete it.
    if (text == m_pTextProperties)
        return;
    delete m_pTextProperties;
    m_pTextProperties = text;
}

// Scaling and box

float CoAnnotationText::GetScaling() const
{
    // The scale is the text's share of the box width over the width the model was laid out at:
    // layout width 0.5, box width 400 and control width 100 give 2. A model without a width counts
    // as scale 1.
    const float cw = m_pTextProperties ? m_pTextProperties->GetControlWidth() : 0;
    if (std::fabs(cw) < 0.0001f)
        return 1;
    const float s = m_fLayoutWidth * m_rcBounds.Width / cw;
    // Callers divide by the scale, so a result near zero is raised to 0.1.
    if (std::fabs(s) < 0.0001f)
        return 0.1f;
    return s;
}

// Picks the box width at which GetScaling gives 1: control width 100 at layout width 0.5 needs a
// box of 200. The height is left for the caller to refit.
void CoAnnotationText::ResetScaling()
{
    if (m_pTextProperties && std::fabs(m_fLayoutWidth) >= 0.0001f)
        m_rcBounds.Width = m_pTextProperties->GetControlWidth() / m_fLayoutWidth;
}

void CoAnnotationText::CalculateAppropriateBoundingRect()
{
    // A layout of no extent would give an infinite box.
    if (!m_pTextProperties || std::fabs(m_fLayoutWidth) < 0.0001f || std::fabs(m_fLayoutHeight) < 0.0001f)
        return;
    // Dividing by the fractions turns the text's size into the size of the box around it, at scale
    // 1: a text 30 high at layout height 0.6 needs a box 50 high. The position stays.
    m_rcBounds.Width = m_pTextProperties->GetControlWidth() / m_fLayoutWidth;
    m_rcBounds.Height = m_pTextProperties->GetControlHeight() / m_fLayoutHeight;
}

void CoAnnotationText::CalculateAppropriateScaledBoundingRect(const CFontInfo& font)
{
    // The scale must be read before the model is replaced, since it depends on the old control
    // width. The box is then sized so that the new layout is drawn at that same scale.
    const float s = GetScaling();
    CFontInfo applied = font;
    ReplaceModel(CTextHelper::Reformat(m_pTextProperties, &applied));
    // With a shape the box stays as it is, so a new control width shows up as a changed scale
    // instead.
    if (!m_pShape && m_pTextProperties && std::fabs(m_fLayoutWidth) >= 0.0001f
        && std::fabs(m_fLayoutHeight) >= 0.0001f) {
        m_rcBounds.Width = m_pTextProperties->GetControlWidth() / m_fLayoutWidth * s;
        m_rcBounds.Height = m_pTextProperties->GetControlHeight() / m_fLayoutHeight * s;
    }
}

bool CoAnnotationText::ApplyFormatingToTextAnnotation(const CAnnProp& property)
{
    CFontInfo font;
    if (property.m_ID == 1) {
        const CColorProp* colour = TextRecordAs<CColorProp>(property);
        if (!colour || !m_pTextProperties)
            return false;
        // Starting from the cached font keeps its other values; the mask bit marks the colour as
        // one to apply.
        font = m_pTextProperties->m_CachedFont;
        font.m_Mask |= FIM_COLOR;
        font.m_Color = colour->m_Value;
    } else if (property.m_ID == 28) {
        const CFontInfoProp* record = TextRecordAs<CFontInfoProp>(property);
        if (!record)
            return false;
        font = record->m_Value;
        // A new size is applied at scale 1; otherwise size 10 in a text stretched to scale 2 would
        // show as 20. This has to come before the reformatting below, which reads the scale in
        // order to keep it.
        if (font.m_Mask & FIM_SIZE)
            ResetScaling();
    } else {
        return false;
    }
    CalculateAppropriateScaledBoundingRect(font);
    return true;
}

// Gives a free text the height that matches its width: width 200 with a layout of 100 by 30 gives
// 60. With a shape, during creation or without a control width the rectangle is left alone.
void CoAnnotationText::AdjustBoundingRectHeight(RectF& rect)
{
    if (m_pShape || !m_pTextProperties || m_bCreating)
        return;
    const float cw = m_pTextProperties->GetControlWidth();
    if (std::fabs(cw) < 0.0001f)
        return;
    rect.Height = rect.Width * m_pTextProperties->GetControlHeight() / cw;
}

// For a free text y2 counts only during creation, because afterwards the height follows from the
// width and the layout. A label takes the given height and has its text wrapped to the new width.
HRESULT CoAnnotationText::put_RawPosition(float x1, float y1, float x2, float y2, bool remember)
{
    CAnnotationBase::put_RawPosition(x1, y1, x2, y2, remember);
    if (!m_pShape) {
        m_rcBounds.Width = x2 - x1;
        if (m_bCreating) {
            m_rcBounds.Height = y2 - y1;
        } else if (!m_pTextProperties || std::fabs(m_pTextProperties->GetControlWidth()) < 0.0001f) {
            m_rcBounds.Height = 0;
        } else {
            AdjustBoundingRectHeight(m_rcBounds);
        }
        return S_OK;
    }
    if (m_pTextProperties) {
        m_pTextProperties->m_ForceWidth = true;
        m_rcBounds.Width = x2 - x1;
        // Rewrapping to the text's share of the box, such as 0.5 * 400 = 200, moves the line
        // breaks instead of stretching the letters. A box within one unit of the control width
        // keeps its model.
        if (std::fabs(m_rcBounds.Width - m_pTextProperties->GetControlWidth()) > 1)
            ReplaceModel(CTextHelper::Rewrap(m_pTextProperties, m_fLayoutWidth * m_rcBounds.Width, false));
    }
    m_rcBounds.Height = y2 - y1;
    m_pShape->put_RawPosition(x1, y1, x2, y2, remember);
    // The angle is read back from the shape after it has moved, so that text and shape keep the
    // same one.
    put_Rotation(m_pShape->get_Rotation(), nullptr);
    return S_OK;
}

HRESULT CoAnnotationText::put_Rotation(float angle, PointF* centre)
{
    if (m_pShape)
        m_pShape->put_Rotation(angle, nullptr);
    // The caller's centre goes only to the base class; the shape above is given the angle without
    // one.
    return CAnnotationBase::put_Rotation(angle, centre);
}

tagRECT CoAnnotationText::get_RedrawRect(bool extendAbove, float scale)
{
    tagRECT rect = CAnnotationBase::get_RedrawRect(extendAbove, scale);
    // The shape may draw beyond the text's own rectangle, so the result is the union of both.
    if (m_pShape) {
        const tagRECT shape = m_pShape->get_RedrawRect(extendAbove, scale);
        rect.left = std::min(rect.left, shape.left);
        rect.top = std::min(rect.top, shape.top);
        rect.right = std::max(rect.right, shape.right);
        rect.bottom = std::max(rect.bottom, shape.bottom);
    }
    return rect;
}

void CoAnnotationText::GoingOutOfScope()
{
    m_pActiveContent->GoingOutOfScope();
}

// The margin is 16, or the shape's property 3 where that is larger: 20 gives 20, 5 gives 16. A
// failed read keeps 16.
float CoAnnotationText::SelectionMargin()
{
    float margin = 16;
    if (m_pShape) {
        CLongProp width(PROPERTYID(3));
        if (SUCCEEDED(m_pShape->GetProperty(&width)) && width.m_Value > 16)
            margin = float(width.m_Value);
    }
    return margin;
}

// With margin 16, a box at X 50 and 100 wide becomes X 34 and 132 wide.
// AdjustSelectionRectToBoundingRect undoes this exactly as long as the shape's property 3 does not
// change in between.
void CoAnnotationText::AdjustBoundingRectToSelectionRect(RectF& rect, float scale)
{
    (void)scale;
    const float m = SelectionMargin();
    rect.X -= m;
    rect.Y -= m;
    rect.Width += 2 * m;
    rect.Height += 2 * m;
}

// Expects a rectangle at least two margins wide and high, as its counterpart produces.
void CoAnnotationText::AdjustSelectionRectToBoundingRect(RectF& rect, float scale)
{
    (void)scale;
    const float m = SelectionMargin();
    rect.X += m;
    rect.Y += m;
    rect.Width -= 2 * m;
    rect.Height -= 2 * m;
}

bool CoAnnotationText::NeedsLegacySave(XSAVE flavour) const
{
    if (flavour == XSAVE_LEGACY1 || flavour == XSAVE_LEGACY2)
        return true;
    return CAnnotationBase::NeedsLegacySave(flavour);
}

// Properties

void CoAnnotationText::PutFlip(int code, bool value)
{
    // Needs a shape; PutProperty checks for one before calling.
    CBoolProp current { PROPERTYID(code) };
    m_pShape->GetProperty(&current);
    if (current.m_Value != value) {
        m_pShape->PutProperty(CBoolProp(PROPERTYID(code), value));
        // The text's own flag is toggled, not set to value, so text and shape turn over together
        // even if they differed before: shape false and text true become shape true and text
        // false.
        bool& own = code == 50 ? m_bFlippedHorizontally : m_bFlippedVertically;
        CAnnotationBase::PutProperty(CBoolProp(PROPERTYID(code), !own));
    }
}

HRESULT CoAnnotationText::PutProperty(const CAnnProp& property)
{
    switch (int(property.m_ID)) {
    case 1:
        // Checked before anything is written, so a wrong record cannot change the shape and then
        // fail on the text.
        if (!TextRecordAs<CColorProp>(property))
            return E_INVALIDARG;
        if (m_pShape)
            m_pShape->PutProperty(property);
        ApplyFormatingToTextAnnotation(property);
        return S_OK;
    case 2:
    case 3:
    case 21:
    case 81:
    case 82:
        // These ids belong to the shape alone, so a free text answers E_NOTIMPL.
        return m_pShape ? m_pShape->PutProperty(property) : E_NOTIMPL;
    case 4:
        if (m_pShape)
            m_pShape->PutProperty(property);
        return CAnnotationBase::PutProperty(property);
    case 25: {
        const CTextPropertiesPtr* record = TextRecordAs<CTextPropertiesPtr>(property);
        // A record without rich text would leave the object without one.
        if (!record || !record->m_pTextProperties)
            return E_INVALIDARG;
        // The record keeps its own model. ReplaceModel takes ownership, so it has to be given a
        // copy.
        ReplaceModel(record->m_pTextProperties->Clone());
        // When the model asks to keep the object size, the box stays and the scale follows from
        // the new control width.
        if (m_pTextProperties->m_KeepObjectSize || std::fabs(m_fLayoutWidth) < 0.0001f
            || std::fabs(m_fLayoutHeight) < 0.0001f)
            return S_OK;
        m_rcBounds.Width = m_pTextProperties->GetControlWidth() / m_fLayoutWidth;
        const float height = m_pTextProperties->GetControlHeight() / m_fLayoutHeight;
        // A shape grows to hold its text but does not shrink to it: at box height 100, a text
        // needing 60 leaves 100 and one needing 140 gives 140.
        m_rcBounds.Height = m_pShape ? std::max(m_rcBounds.Height, height) : height;
        return S_OK;
    }
    case 26: {
        const CTextShape* record = TextRecordAs<CTextShape>(property);
        if (!record)
            return E_INVALIDARG;
        // A record with a null shape turns a label back into a free text.
        m_pShape = record->m_pShape;
        m_fLayoutX = record->m_TextRect.X;
        m_fLayoutY = record->m_TextRect.Y;
        m_fLayoutWidth = record->m_TextRect.Width;
        m_fLayoutHeight = record->m_TextRect.Height;
        // Has to follow the new fractions, since it divides by them. It also brings the scale back
        // to 1.
        CalculateAppropriateBoundingRect();
        m_bFlag15 = !m_pShape;
        return S_OK;
    }
    case 27:
    case 33:
        // Accepted without effect: the plain text under id 27 is derived from the model and can
        // only be read.
        return S_OK;
    case 28:
        if (!TextRecordAs<CFontInfoProp>(property))
            return E_INVALIDARG;
        ApplyFormatingToTextAnnotation(property);
        return S_OK;
    case 31: {
        const CFloatProp* record = TextRecordAs<CFloatProp>(property);
        if (!record)
            return E_INVALIDARG;
        if (m_pTextProperties && std::fabs(m_fLayoutWidth) >= 0.0001f
            && std::fabs(m_fLayoutHeight) >= 0.0001f) {
            // The scale is set by sizing the box: control width 100 at layout width 1 and scale
            // 1.5 gives a width of 150. As with a new model, a shape's height can only grow here.
            const float s = record->m_Value;
            m_rcBounds.Width = m_pTextProperties->GetControlWidth() / m_fLayoutWidth * s;
            const float height = m_pTextProperties->GetControlHeight() / m_fLayoutHeight * s;
            if (!m_pShape || height > m_rcBounds.Height)
                m_rcBounds.Height = height;
        }
        return S_OK;
    }
    case 50:
    case 51: {
        const CBoolProp* record = TextRecordAs<CBoolProp>(property);
        if (!m_pShape || !record)
            return CAnnotationBase::PutProperty(property);
        PutFlip(int(property.m_ID), record->m_Value);
        return S_OK;
    }
    case 122: {
        const CBoolProp* record = TextRecordAs<CBoolProp>(property);
        if (!record)
            return E_INVALIDARG;
        if (record->m_Value != m_bLanguageDirection) {
            m_bLanguageDirection = record->m_Value;
            if (m_pTextProperties) {
                // The alignment is set on the old model first because Reformat builds the new
                // layout from it. The font passed along is the text's own.
                m_pTextProperties->SetAlignment(m_bLanguageDirection);
                CFontInfoProp font;
                GetProperty(&font);
                const float width = m_pTextProperties->GetControlWidth();
                CTextProperties* laidOut = CTextHelper::Reformat(m_pTextProperties, &font.m_Value);
                // The new layout is trimmed to its text plus a font size,
                // while a label was made at its text's width: in a box that
                // stays it would be drawn smaller. Where the text fits, it
                // keeps the width it had, right-aligned lines hanging from
                // that width's right edge.
                if (laidOut && !m_pTextProperties->m_Vertical && width > 0 && width <= HiddenRichEditMaxExtent
                    && laidOut->GetControlWidth() != width) {
                    const float shift = laidOut->IsRightJustified() ? laidOut->GetControlWidth() - width : 0;
                    if (CoAnnotationTextFitsWidth(*laidOut, shift, width)) {
                        for (size_t i = 0; shift != 0 && i < laidOut->m_Paragraphs.GetCount(); ++i)
                            laidOut->m_Paragraphs[i]->ShiftLeft(shift);
                        laidOut->m_ControlWidth = width;
                    }
                }
                // The old model is deleted only here, after its direction and width have been used
                // above.
                ReplaceModel(laidOut);
            }
        }
        return S_OK;
    }
    default:
        return CAnnotationBase::PutProperty(property);
    }
}

HRESULT CoAnnotationText::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    switch (int(property->m_ID)) {
    case 1: {
        // A label reports its shape's colour, though PutProperty writes the colour to both.
        if (m_pShape)
            return m_pShape->GetProperty(property);
        CColorProp* record = TextRecordAs<CColorProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Value = m_pTextProperties ? m_pTextProperties->m_CachedFont.m_Color : 0;
        return S_OK;
    }
    case 2:
    case 3:
    case 21:
    case 81:
    case 82:
        return m_pShape ? m_pShape->GetProperty(property) : E_NOTIMPL;
    case 25: {
        CTextPropertiesPtr* record = TextRecordAs<CTextPropertiesPtr>(property);
        if (!record)
            return E_INVALIDARG;
        // The record gets a copy, so changes made to it do not reach this object until it is put
        // back.
        record->m_pTextProperties = m_pTextProperties ? m_pTextProperties->Clone() : nullptr;
        return S_OK;
    }
    case 26: {
        CTextShape* record = TextRecordAs<CTextShape>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_pShape = m_pShape;
        record->m_TextRect = GetLayoutRect();
        return S_OK;
    }
    case 27:
    case 94:
    case 95:
        return getPlainTextProperty(property);
    case 28: {
        CFontInfoProp* record = TextRecordAs<CFontInfoProp>(property);
        if (!record)
            return E_INVALIDARG;
        // Without a model the record keeps what it held and the call still succeeds.
        if (m_pTextProperties)
            record->m_Value = m_pTextProperties->m_CachedFont;
        return S_OK;
    }
    case 31: {
        CFloatProp* record = TextRecordAs<CFloatProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Value = GetScaling();
        return S_OK;
    }
    case 33:
        return S_OK;
    case 50:
    case 51:
        return m_pShape ? m_pShape->GetProperty(property) : CAnnotationBase::GetProperty(property);
    case 122: {
        CBoolProp* record = TextRecordAs<CBoolProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Value = m_bLanguageDirection;
        return S_OK;
    }
    default:
        return CAnnotationBase::GetProperty(property);
    }
}

HRESULT CoAnnotationText::getPlainTextProperty(CAnnProp* property)
{
    CStringProp* record = TextRecordAs<CStringProp>(property);
    if (!record)
        return E_INVALIDARG;
    record->m_Value = getPlainText();
    return S_OK;
}

CAtlString CoAnnotationText::getPlainText() const
{
    return m_pTextProperties ? m_pTextProperties->GetPlainText() : CAtlString();
}

// Creation by dragging

HRESULT CoAnnotationText::OnCreateButtonDown(
    const Context& context, float x, float y, unsigned int flags, float scale)
{
    // Must be set before put_RawPosition, which takes the height from the given corners only while
    // this is true.
    m_bCreating = true;
    m_fDragStartX = x;
    m_fDragStartY = y;
    m_fLastX = x + 1;
    m_fLastY = y + 1;
    put_RawPosition(x, y, x + 1, y + 1, true);
    if (m_pShape)
        m_pShape->OnCreateButtonDown(context, x, y, flags, scale);
    return S_OK;
}

HRESULT CoAnnotationText::OnCreateMouseMove(
    const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* invalid)
{
    return OnInternalCreateMouseMove(context, x, y, flags, scale, invalid, true);
}

HRESULT CoAnnotationText::OnInternalCreateMouseMove(const Context& context, float x, float y,
    unsigned int flags, float scale, tagRECT* invalid, bool forwardToShape)
{
    // A move to the same point is dropped, so the layout and the shape are not updated again for
    // it.
    if (x == m_fLastX && y == m_fLastY)
        return S_OK;
    // Covers the start, the previous point and the new one, so that the old frame is repainted as
    // well: start 100, last 150 and now 120 give 100 to 150.
    if (invalid) {
        invalid->left = LONG(std::min({ m_fDragStartX, m_fLastX, x }));
        invalid->top = LONG(std::min({ m_fDragStartY, m_fLastY, y }));
        invalid->right = LONG(std::max({ m_fDragStartX, m_fLastX, x }));
        invalid->bottom = LONG(std::max({ m_fDragStartY, m_fLastY, y }));
    }
    m_fLastX = x;
    m_fLastY = y;
    float left = std::min(x, m_fDragStartX);
    const float right = std::max(x, m_fDragStartX);
    float top = std::min(y, m_fDragStartY);
    const float bottom = std::max(y, m_fDragStartY);
    // Below 16 units the right and bottom edges hold and the others give way: 100 to 105 becomes
    // 89 to 105.
    if (right - left < 16)
        left = right - 16;
    if (bottom - top < 16)
        top = bottom - 16;
    // The model gets its width before the box is placed, because put_RawPosition reads the control
    // width.
    if (m_pTextProperties)
        m_pTextProperties->SetControlWidthForNewEditObject(right - left);
    put_RawPosition(left, top, right, bottom, true);
    if (forwardToShape && m_pShape)
        m_pShape->OnCreateMouseMove(context, x, y, flags, scale, invalid);
    return S_OK;
}

HRESULT CoAnnotationText::OnCreateButtonUp(const Context& context, float x, float y, float scale)
{
    // Cleared first, so that the final placement takes a free text's height from its layout and
    // not from the drag.
    m_bCreating = false;
    // A click or short drag gets a default width: from 300, release at 305 gives 700, while
    // release at 280, more than 10 to the left, gives 240. The 800 limit stops a start at 500 at
    // 800 instead of 900.
    if (std::fabs(m_fDragStartX - x) < 60)
        x = x < m_fDragStartX - 10 ? m_fDragStartX - 60 : std::min(m_fDragStartX + 400, 800.0f);
    if (std::fabs(m_fDragStartY - y) < 60)
        y = y < m_fDragStartY - 10 ? m_fDragStartY - 60 : m_fDragStartY + 60;
    if (m_pShape)
        m_pShape->OnCreateButtonUp(context, x, y, scale);
    // The shape has just had its own button up with the same adjusted point, so the closing move
    // is not forwarded to it.
    return OnInternalCreateMouseMove(context, x, y, 0, scale, nullptr, false);
}

// Drawing and hit testing

void CoAnnotationText::SetUpGraphics(const Context& context, RectF* clip)
{
    // The context is moved to the text's corner and then scaled, and the clip gets the inverse:
    // subtract first, then divide. With the corner at 120 and scale 2, a clip at 220 becomes 50.
    // The caller has to restore the matrix.
    ApplyInteriorDrawingMatrix(context, clip);
    context->SetSmoothingMode(eGXSmoothingMode(4));
    context->SetTextRenderingHint(eGXTextRenderingHint(4));
    const float ox = m_rcBounds.X + m_fLayoutX * m_rcBounds.Width;
    const float oy = m_rcBounds.Y + m_fLayoutY * m_rcBounds.Height;
    const float s = GetScaling();
    context->TranslateTransform(ox, oy);
    context->ScaleTransform(s, s);
    if (clip) {
        clip->X -= ox;
        clip->Y -= oy;
        if (s != 0) {
            clip->X /= s;
            clip->Y /= s;
            clip->Width /= s;
            clip->Height /= s;
        }
    }
}

HRESULT CoAnnotationText::DrawAnnotation(const Context& context, RectF clip, bool drawFlag, float scale)
{
    if (!context)
        return E_POINTER;
    // Only ordinary drawing skips an object outside the clip; with drawFlag set it is drawn
    // regardless.
    if (!drawFlag) {
        tagRECT area;
        area.left = LONG(clip.X);
        area.top = LONG(clip.Y);
        area.right = LONG(clip.X) + LONG(clip.Width);
        area.bottom = LONG(clip.Y) + LONG(clip.Height);
        if (HitTestAnnotationAgainstRedrawRect(area) == HITTEST_NONE)
            return S_OK;
    }
    if (m_pShape) {
        // Property writes change the box without telling the shape, so it is given the current box
        // before each drawing. It is drawn first and lies under the text.
        m_pShape->put_RawPosition(
            m_rcBounds.X, m_rcBounds.Y, m_rcBounds.GetRight(), m_rcBounds.GetBottom(), true);
        m_pShape->DrawAnnotation(context, clip, drawFlag, scale);
        if (m_bCreating)
            return S_OK;
    } else if (m_bCreating) {
        const GXPen pen(Color(0xFF000000), 1, false);
        context->DrawRectangle(&pen, m_rcBounds);
        return S_OK;
    }
    // This flag holds back only the text, and only in ordinary drawing; a shape has already been
    // drawn by now.
    if (!drawFlag && m_bFlag152)
        return S_OK;
    if (!m_pTextProperties)
        return S_OK;
    // Has to be in place before SetUpGraphics changes the matrix, so that the caller gets its
    // context back unchanged.
    CMatrixRestore restore(context);
    const float s = GetScaling();
    SetUpGraphics(context, &clip);
    float width = m_pTextProperties->GetControlWidth();
    float height = m_pTextProperties->GetControlHeight() + 10;
    if (m_pShape) {
        width = m_rcBounds.Width * m_fLayoutWidth;
        height = m_rcBounds.Height * m_fLayoutHeight;
    }
    // The 45 is divided by the scale because the context multiplies by it again: at scale 1.5 it
    // passes 30, which comes out as 45.
    m_pTextProperties->Render(context, clip, width, height, m_nOpacity, drawFlag ? 45 / s : 0);
    return S_OK;
}

HITTEST CoAnnotationText::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    if (!m_bVisible)
        return HITTEST_NONE;
    // Left and top edges belong to the box, right and bottom do not: in a box from 0 to 100, 0 is
    // inside and 100 is outside.
    const bool inside = point.X >= m_rcBounds.X && point.Y >= m_rcBounds.Y && point.X < m_rcBounds.GetRight()
        && point.Y < m_rcBounds.GetBottom();
    if (inside && m_pTextProperties) {
        // Measured from the text's corner but still in box units; IsHit gets the scale to do the
        // rest.
        const PointF local(point.X - (m_rcBounds.X + m_rcBounds.Width * m_fLayoutX),
            point.Y - (m_rcBounds.Y + m_rcBounds.Height * m_fLayoutY));
        if (m_pTextProperties->IsHit(local, GetScaling()))
            return HITTEST_BODY;
        if (m_pShape) {
            CAtlString target;
            // Only a body hit on the shape counts here, and the target string it may fill is
            // dropped.
            if (m_pShape->HitTestAnnotationAgainstPoint(point, scale, mask, target) == HITTEST_BODY)
                return HITTEST_BODY;
        }
        if (mask & kTextHitBoxOnlyMask)
            return HITTEST_NONE;
    }
    return CAnnotationBase::HitTestBody(point, scale, mask);
}
