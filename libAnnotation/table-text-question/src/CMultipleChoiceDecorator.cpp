/*
 * Lays out, draws, saves and loads one answer row made of a label, a body and a button. The parts
 * sit in m_Annotations in that fixed order, and m_pLabel, m_pWrapped and m_pButton refer to the
 * same objects, so a change must reach both places. The button is normally one of two prepared
 * looks, round or square, and selecting the choice swaps one for the other at the same spot.
 * Placement runs from SetupInitialPosition through put_RawPosition to LayoutPass, which scales the
 * parts against m_rcBounds and then renews it. m_bLanguageDirection mirrors the row: when true,
 * the button stands at the left.
 */
#include "CMultipleChoiceDecorator.h"

#include "AnnotationFactory.h"
#include "CAnnotationDrawingHelper.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CCorrectnessProp.h"
#include "CFontInfo.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CMatrixRestore.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CXMLAnnotationHelper.h"
#include "ChoiceElementAttributes.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "IORVANXMLWriter.h"
#include "QuestionRecordCheck.h"
#include "Voxtal/SuiteFeatures.h"
#include "tinyxml.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kMultipleChoiceId = 7;
constexpr int kMultipleChoiceRichText = 25;
constexpr int kMultipleChoiceFont = 28;
constexpr int kMultipleChoiceHasType7 = 57;
constexpr int kMultipleChoiceSelected = 93;
constexpr int kMultipleChoiceLabelText = 94;
constexpr int kMultipleChoiceBodyText = 95;
constexpr int kMultipleChoiceBodyType = 96;
constexpr int kMultipleChoiceFeedback = 103;
constexpr int kMultipleChoiceIgnored = 105;
constexpr int kMultipleChoiceValue = 106;
constexpr int kMultipleChoiceLabelWidth = 107;
constexpr int kMultipleChoiceLabelFont = 108;
// Putting either of these two properties carries out a conversion between the square and the round
// kind; the value in the record is not read.
constexpr int kMultipleChoiceToSelection = 119;
constexpr int kMultipleChoiceToChoice = 120;
constexpr int kMultipleChoiceDirection = 122;
constexpr float kMultipleChoiceButtonGap = 5;
// Upper limit for the layout loop in put_RawPosition, so that parts which do not settle at the
// requested width cannot keep it running.
constexpr int kMultipleChoicePasses = 12;

// A grey disc with a white one of the same radius on top, shifted by 2.52 up and to the left so
// that the grey shows as a shadow. The coordinates give shape and size; layout later moves the
// button into the row.
const char kMultipleChoiceRoundOff[]
    = "<g class=\"group\" zwk_transform=\"rotate(0.00,192.75,99.75)\">"
      "<ellipse cx=\"194.01\" cy=\"101.01\" rx=\"9.49\" ry=\"9.49\" fill=\"#808080\" stroke=\"#808080\" "
      "stroke-width=\"1\" metadatatoken=\"annotationmetadata/metadata.xml\" "
      "transform=\"rotate(0.00,194.01,101.01)\"/>"
      "<ellipse cx=\"191.49\" cy=\"98.49\" rx=\"9.49\" ry=\"9.49\" fill=\"#ffffff\" stroke=\"#000000\" "
      "stroke-width=\"1\" metadatatoken=\"annotationmetadata/metadata.xml\" "
      "transform=\"rotate(0.00,191.49,98.49)\"/>"
      "</g>";

// The blue dot comes last so that it lies on the white disc. Its radius of 5.69 is about six
// tenths of the disc's 9.49.
const char kMultipleChoiceRoundOn[]
    = "<g class=\"group\" zwk_transform=\"rotate(0.00,168.75,293.75)\">"
      "<g class=\"group\" zwk_transform=\"rotate(0.00,168.75,293.75)\">"
      "<ellipse cx=\"170.01\" cy=\"295.01\" rx=\"9.49\" ry=\"9.49\" fill=\"#808080\" stroke=\"#808080\" "
      "stroke-width=\"1\" metadatatoken=\"annotationmetadata/metadata.xml\" "
      "transform=\"rotate(0.00,170.01,295.01)\"/>"
      "<ellipse cx=\"167.49\" cy=\"292.49\" rx=\"9.49\" ry=\"9.49\" fill=\"#ffffff\" stroke=\"#000000\" "
      "stroke-width=\"1\" metadatatoken=\"annotationmetadata/metadata.xml\" "
      "transform=\"rotate(0.00,167.49,292.49)\"/>"
      "</g>"
      "<ellipse cx=\"167.49\" cy=\"292.49\" rx=\"5.69\" ry=\"5.69\" fill=\"#3e9eff\" stroke=\"#3e9eff\" "
      "stroke-width=\"1\" metadatatoken=\"annotationmetadata/metadata.xml\" "
      "transform=\"rotate(0.00,167.49,292.49)\"/>"
      "</g>";

const char kMultipleChoiceSquareOff[]
    = "<g class=\"group\" zwk_transform=\"rotate(0.00,183.14,224.86)\">"
      "<path fill-rule=\"evenodd\" d=\"M176.60 218.89 L194.27 218.89 L194.27 235.73 L176.60 235.73 z\" "
      "fill=\"#808080\" stroke=\"#808080\" stroke-width=\"3\" transform=\"rotate(0.00,185.43,227.31)\"/>"
      "<path fill-rule=\"evenodd\" d=\"M172.00 214.00 L193.45 214.00 L193.45 234.55 L172.00 234.55 z\" "
      "fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"1\" transform=\"rotate(0.00,182.73,224.28)\"/>"
      "</g>";

// The tick is two lines that share the point (93.96, 207.53), drawn after the box so that it lies
// on top.
const char kMultipleChoiceSquareOn[]
    = "<g class=\"group\" zwk_transform=\"rotate(0.00,96.13,201.86)\">"
      "<g class=\"group\" zwk_transform=\"rotate(0.00,96.13,201.86)\">"
      "<path fill-rule=\"evenodd\" d=\"M89.60 195.89 L107.27 195.89 L107.27 212.73 L89.60 212.73 z\" "
      "fill=\"#808080\" stroke=\"#808080\" stroke-width=\"3\" "
      "metadatatoken=\"annotationmetadata/metadata.xml\" "
      "transform=\"rotate(0.00,98.43,204.31)\"/>"
      "<path fill-rule=\"evenodd\" d=\"M85.00 191.00 L106.45 191.00 L106.45 211.55 L85.00 211.55 z\" "
      "fill=\"#ffffff\" stroke=\"#000000\" stroke-width=\"1\" "
      "metadatatoken=\"annotationmetadata/metadata.xml\" "
      "transform=\"rotate(0.00,95.72,201.28)\"/>"
      "</g>"
      "<g class=\"group\" zwk_transform=\"rotate(0.00,95.24,200.76)\">"
      "<line x1=\"88.00\" y1=\"201.61\" x2=\"93.96\" y2=\"207.53\" stroke-linecap=\"round\" "
      "stroke=\"#3e9eff\" "
      "stroke-width=\"3\" metadatatoken=\"annotationmetadata/metadata.xml\" "
      "transform=\"rotate(0.00,90.98,204.57)\"/>"
      "<line x1=\"93.96\" y1=\"207.53\" x2=\"102.47\" y2=\"194.00\" stroke-linecap=\"round\" "
      "stroke=\"#3e9eff\" "
      "stroke-width=\"3\" metadatatoken=\"annotationmetadata/metadata.xml\" "
      "transform=\"rotate(0.00,98.21,200.76)\"/>"
      "</g>"
      "</g>";

// Serves for the label, and also for the body when CreateNewChoice is given no body font.
const CFontInfo kMultipleChoiceLabelFontInfo(CAtlString(L"Arial"), 1, 24, false, false, false, 0);

// The result code is not passed on, so callers have to reckon with a null look when the text
// cannot be turned into an annotation.
CComPtr<IAnnotation4Base> MultipleChoiceLook(const char* xml)
{
    CComPtr<IAnnotation4Base> look;
    CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml, nullptr, &look, false);
    return look;
}

// A missing part yields a default rectangle, which lets the layout sums run without a test at each
// use.
RectF MultipleChoiceRect(IAnnotation4Base* object)
{
    RectF r;
    if (object)
        object->get_RawPosition(&r);
    return r;
}

// The comparisons are strict, so rectangles that merely touch do not meet: one ending at 100 and
// one starting at 100 give false.
bool MultipleChoiceMeets(const tagRECT& a, const tagRECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Returns from the enclosing function on failure, so it fits functions that return HRESULT. The
// expression is evaluated once. S_FALSE counts as success and passes through, and the do-while
// makes the macro a single statement that is valid under an unbraced if.
#define MULTIPLECHOICE_TRY(expr)                                                                             \
    do {                                                                                                     \
        const HRESULT multipleChoiceResult = (expr);                                                         \
        if (FAILED(multipleChoiceResult))                                                                    \
            return multipleChoiceResult;                                                                     \
    } while (0)

} // namespace

// Distance between the button and the outer edge of the row, used when no feedback mark takes that
// place.
const float CMultipleChoiceDecorator::COMPOUNDANNOTATIONOFFSET = 4.0f;
// At zero the body adjoins the label, or the button when there is no label.
const float CMultipleChoiceDecorator::SPACEBEFOREANNOTATION = 0.0f;

// The type argument is ignored. The object starts without parts, and SaveToXML refuses it until
// CreateNewChoice or LoadFromXML has filled it.
CMultipleChoiceDecorator::CMultipleChoiceDecorator(ANNOTATION_TYPE, ITempFileManager* workingSet)
    : CQuestionChoiceDecorator(workingSet)
{
    m_nType = ANNOTATION_MULTIPLECHOICE;
}

CMultipleChoiceDecorator::CMultipleChoiceDecorator(CComPtr<IAnnotation4Base> object, const CAtlString& label,
    const CAtlStringA& format, ITempFileManager* workingSet)
    : CQuestionChoiceDecorator(workingSet)
{
    m_nType = ANNOTATION_MULTIPLECHOICE;
    m_pWrapped = object;
    // Besides making the looks this sets m_nType, which becomes the selection kind for
    // "selection". An unknown format makes no looks, and the button is then null.
    MakeLooksForFormat(format);
    m_pButton = m_pUnselectedLook;
    if (!label.IsEmpty()) {
        CAtlString text = label;
        // The helper receives a pointer, so it is given a copy and the shared constant stays out
        // of its reach.
        CFontInfo font = kMultipleChoiceLabelFontInfo;
        m_pLabel = CTextHelper::CreateTextAnnotation(text, &font, nullptr, 800, 400, true);
    }
    // Without parts the choice could not be drawn, saved or selected.
    m_Annotations.Add(m_pLabel);
    // Parts are added even when null, because the index constants depend on the body being the
    // second entry and the button the third.
    m_Annotations.Add(m_pWrapped);
    m_Annotations.Add(m_pButton);
    m_nFeedbackPlacement = 1;
    CCompoundAnnotation::RecalculateBoundingRect(true);
    SetupInitialPosition();
}

CMultipleChoiceDecorator::~CMultipleChoiceDecorator()
{
    m_pLabel.Release();
    m_pSelectedLook.Release();
    m_pUnselectedLook.Release();
    m_pButton.Release();
}

CComPtr<IAnnotation4Base> CMultipleChoiceDecorator::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes over the pointer without an AddRef, which fits an object that begins life with
    // one reference.
    made.Attach(
        static_cast<IAnnotation4Base*>(new CMultipleChoiceDecorator(ANNOTATION_MULTIPLECHOICE, workingSet)));
    return made;
}

HRESULT CMultipleChoiceDecorator::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    // With several base classes each cast yields the matching subobject, so a plain copy of this
    // would be wrong. IUnknown and IAnnotation4Base share one cast, which gives COM clients a
    // single identity pointer.
    if (iid == UUID_IAnnotationQuestionChoice) {
        *object = static_cast<IAnnotationQuestionChoice*>(this);
    } else if (iid == IID_IUnknown || iid == UUID_IAnnotation4Base) {
        *object = static_cast<IAnnotation4Base*>(this);
    } else if (iid == UUID_IAnnotation4List) {
        *object = static_cast<IAnnotation4List*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// Parts

IAnnotation4Base* CMultipleChoiceDecorator::Part(int index) const
{
    // Null stands both for an index out of range and for an empty slot. The pointer is borrowed:
    // no reference is added for the caller.
    if (index < 0 || size_t(index) >= m_Annotations.GetCount())
        return nullptr;
    return m_Annotations[size_t(index)];
}

// Overwrites an existing slot and does not extend the array. The named members are not touched, so
// callers set m_pLabel, m_pWrapped or m_pButton themselves.
bool CMultipleChoiceDecorator::ReplacePart(int index, IAnnotation4Base* object)
{
    if (index < 0 || size_t(index) >= m_Annotations.GetCount())
        return false;
    m_Annotations[size_t(index)] = object;
    m_bJustRead = false;
    return true;
}

CComPtr<IAnnotation4Base> CMultipleChoiceDecorator::GetSubAnnotationByIndex(unsigned int index)
{
    // A huge unsigned index turns negative in the conversion and is rejected by Part; 0xFFFFFFFF
    // becomes -1.
    return CComPtr<IAnnotation4Base>(Part(int(index)));
}

int CMultipleChoiceDecorator::GetIndexForAnnotation(IAnnotation4Base* object)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
        if (object && m_Annotations[i] == object)
            return int(i);
    // Zero is also the index of the first slot, so this answer alone does not prove that the
    // object is a part.
    return 0;
}

HRESULT CMultipleChoiceDecorator::InsertAnnotation(IAnnotation4Base* object, int part)
{
    if (part < LABEL_INDEX || part > BUTTON_INDEX)
        return E_INVALIDARG;
    // An empty slot may be filled, but a slot beyond the end of the array is an error. A null
    // object is accepted and empties the slot.
    if (!Part(part) && size_t(part) >= m_Annotations.GetCount())
        return E_FAIL;
    // Has to be read before ReplacePart overwrites the slot, as it decides below between fitting
    // and growing.
    const bool hadBody = Part(BODY_INDEX) != nullptr;
    ReplacePart(part, object);
    if (part == LABEL_INDEX) {
        m_pLabel = object;
        CCompoundAnnotation::RecalculateBoundingRect(true);
    } else if (part == BODY_INDEX) {
        m_pWrapped = object;
        if (hadBody) {
            // A replacement body is fitted into the row's present rectangle, while a first body
            // just widens the bounds. The copy is needed because the layout rewrites m_rcBounds as
            // it goes.
            const RectF r = m_rcBounds;
            put_RawPosition(r.X, r.Y, r.X + r.Width, r.Y + r.Height, true);
        } else {
            CCompoundAnnotation::RecalculateBoundingRect(true);
        }
    } else {
        m_pButton = object;
        CCompoundAnnotation::RecalculateBoundingRect(true);
    }
    // A part that joins later takes on the row's direction here, so its own text runs the same
    // way.
    if (object)
        object->PutProperty(CBoolProp(PROPERTYID(kMultipleChoiceDirection), m_bLanguageDirection));
    return S_OK;
}

CComPtr<IAnnotation4Base> CMultipleChoiceDecorator::GetSubAnnotationByPoint(
    PointF point, float scale, unsigned long long mask, HITTEST* hit, ANNOTATION_TYPE type)
{
    return CCompoundAnnotation::GetSubAnnotationByPoint(point, scale, mask, hit, type);
}

int CMultipleChoiceDecorator::ATSelectAnnotationIfHit(PointF point)
{
    return CCompoundAnnotation::ATSelectAnnotationIfHit(point);
}

// Looks and kinds

const char* CMultipleChoiceDecorator::RoundLookXml(bool selected)
{
    return selected ? kMultipleChoiceRoundOn : kMultipleChoiceRoundOff;
}

const char* CMultipleChoiceDecorator::SquareLookXml(bool selected)
{
    return selected ? kMultipleChoiceSquareOn : kMultipleChoiceSquareOff;
}

// Does nothing while either look exists, which also holds for createSquareButtons. To change the
// kind, ReleaseLooks has to come first, or the old looks would stay.
void CMultipleChoiceDecorator::createRoundButtons()
{
    if (m_pSelectedLook || m_pUnselectedLook)
        return;
    m_pUnselectedLook = MultipleChoiceLook(kMultipleChoiceRoundOff);
    m_pSelectedLook = MultipleChoiceLook(kMultipleChoiceRoundOn);
}

void CMultipleChoiceDecorator::createSquareButtons()
{
    if (m_pSelectedLook || m_pUnselectedLook)
        return;
    m_pUnselectedLook = MultipleChoiceLook(kMultipleChoiceSquareOff);
    m_pSelectedLook = MultipleChoiceLook(kMultipleChoiceSquareOn);
}

// The button on show survives this, because m_pButton and the array hold references of their own
// until they are replaced.
void CMultipleChoiceDecorator::ReleaseLooks()
{
    m_pSelectedLook.Release();
    m_pUnselectedLook.Release();
}

// Case does not matter: "YesOrNo" gives round buttons, "Selection" gives square ones and the
// selection type. Any other format answers false and makes no looks, though the type is still
// reset to multiple choice.
bool CMultipleChoiceDecorator::MakeLooksForFormat(const CAtlStringA& format)
{
    m_nType = ANNOTATION_MULTIPLECHOICE;
    if (format.CompareNoCase("choice") == 0 || format.CompareNoCase("yesorno") == 0
        || format.CompareNoCase("trueorfalse") == 0) {
        createRoundButtons();
        return true;
    }
    if (format.CompareNoCase("selection") == 0) {
        createSquareButtons();
        m_nType = ANNOTATION_MULTIPLESELECTION;
        return true;
    }
    return false;
}

HRESULT CMultipleChoiceDecorator::SetAsMultipleChoiceChoice()
{
    // The button slot must exist before anything is released, so that a refused conversion leaves
    // the choice as it was.
    if (m_Annotations.GetCount() <= size_t(BUTTON_INDEX))
        return E_FAIL;
    ReleaseLooks();
    createRoundButtons();
    m_pButton = m_pUnselectedLook;
    m_nType = ANNOTATION_MULTIPLECHOICE;
    // The member alone would not be enough: drawing and the bounds work from the array.
    ReplacePart(BUTTON_INDEX, m_pButton);
    return SetupInitialPosition();
}

HRESULT CMultipleChoiceDecorator::SetAsMultipleSelectionChoice()
{
    if (m_Annotations.GetCount() <= size_t(BUTTON_INDEX))
        return E_FAIL;
    ReleaseLooks();
    createSquareButtons();
    m_pButton = m_pUnselectedLook;
    m_nType = ANNOTATION_MULTIPLESELECTION;
    ReplacePart(BUTTON_INDEX, m_pButton);
    return SetupInitialPosition();
}

HRESULT CMultipleChoiceDecorator::ApplySelected(bool selected)
{
    if (m_Annotations.GetCount() <= size_t(BUTTON_INDEX))
        return E_FAIL;
    m_bSelected = selected;
    // Read before the swap, because the two looks are separate objects with coordinates of their
    // own. The new look is then put exactly where the old button was.
    const RectF old = MultipleChoiceRect(m_pButton);
    m_pButton = selected ? m_pSelectedLook : m_pUnselectedLook;
    ReplacePart(BUTTON_INDEX, m_pButton);
    if (m_pButton)
        m_pButton->put_RawPosition(old);
    return S_OK;
}

// Creation

HRESULT CMultipleChoiceDecorator::CreateNewChoice(const CAtlString& label, const CFontInfo* labelFont,
    const CAtlString& body, const CFontInfo* bodyFont, const CAtlStringA& format)
{
    CFontInfo lf = labelFont ? *labelFont : kMultipleChoiceLabelFontInfo;
    CFontInfo bf = bodyFont ? *bodyFont : kMultipleChoiceLabelFontInfo;
    CAtlString labelText = label;
    CComPtr<IAnnotation4Base> labelObject
        = CTextHelper::CreateTextAnnotation(labelText, &lf, nullptr, 800, 1000, true);
    // Rounded up so that the label's last fraction of a unit still fits: 41.2 gives 42. A label
    // that could not be made counts as zero wide.
    const int lw = labelObject ? int(std::ceil(labelObject->get_RedrawRectF(true).Width)) : 0;
    // Empty text becomes a single space, so the helper has something to build a body from.
    CAtlString bodyText = body.IsEmpty() ? CAtlString(L" ") : body;
    CComPtr<IAnnotation4Base> bodyObject
        = CTextHelper::CreateTextAnnotation(bodyText, &bf, nullptr, 800, 1000, true);
    // Without a body the creation stops before a member has changed. A missing label is tolerated
    // and leaves an empty slot.
    if (!bodyObject)
        return E_FAIL;
    bodyObject->GenerateGUID();
    m_pWrapped = bodyObject;
    m_bSelected = false;
    ReleaseLooks();
    MakeLooksForFormat(format);
    m_pButton = m_pUnselectedLook;
    m_nFeedbackPlacement = 1;
    m_pLabel = labelObject;
    float l = 0, t = 0, r = 0, b = 0;
    // Moves the body right by the label's width, which makes room for the label in front of it.
    if (SUCCEEDED(bodyObject->get_RawPosition(&l, &t, &r, &b)))
        bodyObject->put_RawPosition(l + lw, t, r + lw, b, true);
    // The parts are appended, so the array must be empty on entry. Otherwise the index constants
    // would still point at the earlier parts.
    m_Annotations.Add(m_pLabel);
    m_Annotations.Add(m_pWrapped);
    // Third in order, to match BUTTON_INDEX.
    m_Annotations.Add(m_pButton);
    m_nLabelWidth = lw;
    CCompoundAnnotation::RecalculateBoundingRect(true);
    SetupInitialPosition();
    return S_OK;
}

HRESULT CMultipleChoiceDecorator::CreateNewChoice(CComPtr<IAnnotation4Base> inner)
{
    // A choice made around an object has its parts already.
    if (!m_Annotations.IsEmpty())
        return S_OK;
    CAtlString text(L"bla");
    CFontInfo font = kMultipleChoiceLabelFontInfo;
    // The pieces of the row are added in the same order as elsewhere: label, inner object, button.
    m_Annotations.Add(CTextHelper::CreateTextAnnotation(text, &font, nullptr, 800, 400, true));
    m_Annotations.Add(inner);
    // The button part stays empty until a look is put there.
    m_Annotations.Add(CComPtr<IAnnotation4Base>());
    return S_OK;
}

// Properties

HRESULT CMultipleChoiceDecorator::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    switch (int(property->m_ID)) {
    // These properties are answered by CAnnotationBase directly, passing over the classes in
    // between.
    case 5:
    case 6:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    case 15:
    case 27:
    case 37:
    case 50:
    case 51:
    case 75:
    case kMultipleChoiceId:
        return CAnnotationBase::GetProperty(property);
    case 24:
        // The property number does not guarantee the type of the record, so the cast checks it. A
        // record of another type gives E_INVALIDARG instead of a write into the wrong object.
        if (CBoolProp* record = dynamic_cast<CBoolProp*>(property)) {
            record->m_Value = false;
            return S_OK;
        }
        return E_INVALIDARG;
    case kMultipleChoiceRichText:
    case kMultipleChoiceBodyText: {
        IAnnotation4Base* body = Part(BODY_INDEX);
        return body ? body->GetProperty(property) : E_FAIL;
    }
    case kMultipleChoiceFont:
        return GetCombinedProperty(property);
    case kMultipleChoiceHasType7:
        // The answer is the return value itself and the record is not filled. Both 1 and 0 are
        // success codes, so a caller has to compare the number; SUCCEEDED would hold for either.
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
            if (m_Annotations[i] && m_Annotations[i]->GetAnnotationType() == ANNOTATION_TYPE(7))
                return 1;
        return 0;
    case 60:
        return CCompoundAnnotation::GetProperty(property);
    case kMultipleChoiceSelected:
        if (CBoolProp* record = dynamic_cast<CBoolProp*>(property)) {
            record->m_Value = m_bSelected;
            return S_OK;
        }
        return E_INVALIDARG;
    case kMultipleChoiceLabelText: {
        IAnnotation4Base* label = Part(LABEL_INDEX);
        return label ? label->GetProperty(property) : E_FAIL;
    }
    case kMultipleChoiceBodyType:
        if (CLongProp* record = dynamic_cast<CLongProp*>(property)) {
            // The type is taken from m_pWrapped, so a choice without a body fails here instead of
            // reporting a made-up type.
            if (!m_pWrapped)
                return E_FAIL;
            record->m_Value = long(m_pWrapped->GetAnnotationType());
            return S_OK;
        }
        return E_INVALIDARG;
    case kMultipleChoiceValue:
        if (CStringAProp* record = dynamic_cast<CStringAProp*>(property)) {
            record->m_Value = m_strChoiceValue;
            return S_OK;
        }
        return E_INVALIDARG;
    case kMultipleChoiceLabelFont:
        // No operation sets the label font; without one there is nothing to answer.
        if (CFontInfoProp* record = dynamic_cast<CFontInfoProp*>(property)) {
            if (!m_pLabelFont)
                return E_NOTIMPL;
            record->m_Value = *m_pLabelFont;
            return S_OK;
        }
        return E_INVALIDARG;
    default:
        return CQuestionChoiceDecorator::GetProperty(property);
    }
}

HRESULT CMultipleChoiceDecorator::PutProperty(const CAnnProp& property)
{
    switch (int(property.m_ID)) {
    case kMultipleChoiceId:
        return CAnnotationBase::PutProperty(property);
    case kMultipleChoiceSelected:
        if (const CBoolProp* record = dynamic_cast<const CBoolProp*>(&property))
            return ApplySelected(record->m_Value);
        return E_INVALIDARG;
    case kMultipleChoiceFeedback:
        // The placement is stored first, so it is up to date while the base class handles the same
        // property.
        if (const CCorrectnessProp* record = dynamic_cast<const CCorrectnessProp*>(&property))
            m_nFeedbackPlacement = int(record->m_nValue2);
        return CQuestionChoiceDecorator::PutProperty(property);
    // Accepted without effect: the caller gets S_OK, but nothing is stored.
    case kMultipleChoiceIgnored:
    case kMultipleChoiceLabelFont:
        return S_OK;
    case kMultipleChoiceValue:
        if (const CStringAProp* record = dynamic_cast<const CStringAProp*>(&property)) {
            m_strChoiceValue = record->m_Value;
            return S_OK;
        }
        return E_INVALIDARG;
    case kMultipleChoiceLabelWidth:
        // Acts on mirrored rows, where the label stands left of the button and a new label width
        // moves its left edge. The base class receives the property in either direction.
        if (!m_bLanguageDirection && m_pLabel) {
            if (const CLongProp* record = dynamic_cast<const CLongProp*>(&property)) {
                const RectF box = m_rcBounds;
                const RectF label = MultipleChoiceRect(m_pLabel);
                const float bw = MultipleChoiceRect(m_pButton).Width;
                // For a row from 0 to 400, a button 20 wide and a label width of 60, the label
                // starts at 400 - 20 - 60 + 5 = 325.
                const float left = box.X + box.Width - bw - float(record->m_Value) + kMultipleChoiceButtonGap;
                m_pLabel->OffsetBoundingRect(left - label.X, 0);
            }
        }
        return CQuestionChoiceDecorator::PutProperty(property);
    case kMultipleChoiceToSelection:
        if (m_Annotations.GetCount() <= size_t(BUTTON_INDEX))
            return E_FAIL;
        // The conversion lays the row out again, which can move button and label. In a mirrored
        // row their places are therefore noted first and put back afterwards.
        if (!m_bLanguageDirection) {
            // Holding a reference here keeps the old button alive after the conversion has taken
            // it out of the row.
            CComPtr<IAnnotation4Base> button;
            RectF buttonRect, labelRect;
            SaveButtonLabelPosition(button, buttonRect, labelRect);
            MULTIPLECHOICE_TRY(SetAsMultipleSelectionChoice());
            RestoreButtonLabelPosition(button, buttonRect, labelRect);
            return S_OK;
        }
        MULTIPLECHOICE_TRY(SetAsMultipleSelectionChoice());
        return S_OK;
    case kMultipleChoiceToChoice:
        MULTIPLECHOICE_TRY(SetAsMultipleChoiceChoice());
        return S_OK;
    default:
        return CQuestionChoiceDecorator::PutProperty(property);
    }
}

// Saved form

HRESULT CMultipleChoiceDecorator::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    // A choice without its parts reads back as another object.
    if (m_Annotations.IsEmpty())
        return CXMLAnnotationHelper::IncompleteObject;
    return SaveChoiceToXML("questionchoice", flavour, writer, index);
}

HRESULT CMultipleChoiceDecorator::SaveChoiceToXML(
    const char* elementClass, XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    writer->startElement("g");
    writer->WriteTextAttribute("class", elementClass);
    // Parts may have moved since the last layout, so the bounds are renewed before anything about
    // the row is written.
    CCompoundAnnotation::RecalculateBoundingRect(true);
    writer->WriteTextAttribute("zwk_transform", FormatTransform().GetString());
    CAtlStringA width;
    // A variadic call does not convert its arguments to suit the format, so the cast makes the
    // value match %i.
    width.Format("%i", int(m_nLabelWidth));
    writer->WriteTextAttribute("labelwidth", width.GetString());
    writer->WriteBOOLAttribute("language_direction", m_bLanguageDirection);
    // Attributes have to be written before the parts, because an XML start tag is closed once a
    // child element begins.
    AddAttributes(flavour, writer);
    WriteQuestionRecord(writer, m_strVoteMetadata);
    // The result is kept until the end, so the element is closed even when a part fails to save
    // and later output does not land inside it.
    const HRESULT parts = SaveSubAnnotationsToXML(flavour, writer);
    writer->endElement("g");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return FAILED(parts) ? parts : S_OK;
}

HRESULT CMultipleChoiceDecorator::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    ReadChoiceElementAttributes(element, m_nLabelWidth, m_bLanguageDirection, m_strVoteMetadata);
    // Needed for a reload: the create functions do nothing while a look remains, so looks of the
    // former kind would survive.
    ReleaseLooks();
    m_pButton.Release();
    TiXmlElement* group = element->FirstChildElement("g");
    // A nested group stands for a saved button. Its direct children tell the kind: an ellipse
    // means round, a path means square. The looks made here are for later selection; the button on
    // show is the one loaded from the element.
    if (group) {
        if (group->FirstChildElement("ellipse")) {
            createRoundButtons();
            m_nType = ANNOTATION_MULTIPLECHOICE;
        } else if (group->FirstChildElement("path")) {
            createSquareButtons();
            m_nType = ANNOTATION_MULTIPLESELECTION;
        }
    } else {
        // No button was saved, so a round one is made now and appended once the other parts are
        // loaded.
        createRoundButtons();
        m_pButton = m_pUnselectedLook;
    }
    const HRESULT loaded = CCompoundAnnotation::LoadFromXML(element);
    if (FAILED(loaded))
        return loaded;
    CAnnotationManipulator::FixGroupRotations(this, m_Annotations, get_Rotation());
    // Has to follow the loading, so that the button comes after label and body. Added earlier, it
    // would take the label's slot.
    if (!group)
        m_Annotations.Add(m_pButton);
    // Two parts cannot fill the three slots, and the indexes below would mistake one part for
    // another.
    if (m_Annotations.GetCount() == 2)
        return E_INVALIDARG;
    // Ties the named members to the loaded objects again; until here they may still refer to
    // earlier parts.
    m_pLabel = Part(LABEL_INDEX);
    m_pWrapped = Part(BODY_INDEX);
    m_pButton = Part(BUTTON_INDEX);
    if (!m_bLanguageDirection && m_pButton) {
        // The new looks still have the coordinates of their templates, so in a mirrored row they
        // are moved onto the loaded button.
        const RectF r = MultipleChoiceRect(m_pButton);
        if (m_pSelectedLook)
            m_pSelectedLook->put_RawPosition(r);
        if (m_pUnselectedLook)
            m_pUnselectedLook->put_RawPosition(r);
    }
    const RectF label = MultipleChoiceRect(m_pLabel);
    const RectF button = MultipleChoiceRect(m_pButton);
    // The row is laid out again if its button was just added, or if the label lies too close to
    // it. A button at X 10 with width 20 needs a label starting at 35 or beyond; other rows keep
    // their saved places.
    if (!group || (m_bLanguageDirection && label.X < button.X + button.Width + kMultipleChoiceButtonGap))
        SetupInitialPosForPreKQ1Questions();
    return CCompoundAnnotation::RecalculateBoundingRect(true);
}

// Drawing

tagRECT CMultipleChoiceDecorator::get_RedrawRect(bool extendAbove, float scale)
{
    return CAnnotationBase::get_RedrawRect(extendAbove, scale);
}

RectF CMultipleChoiceDecorator::get_RedrawRectF()
{
    return CAnnotationBase::get_RedrawRectF(true);
}

HRESULT CMultipleChoiceDecorator::DrawAnnotation(const Context& context, RectF clip, bool flag, float scale)
{
    // Puts the context's matrix back on every way out, since the next call changes it for the
    // interior of the row.
    std::unique_ptr<CMatrixRestore> restore;
    if (context)
        restore.reset(new CMatrixRestore(context));
    // Takes the clip by address and may change it, so the area compared with the parts is computed
    // afterwards.
    ApplyInteriorDrawingMatrix(context, &clip);
    const tagRECT area { LONG(clip.X), LONG(clip.Y), LONG(clip.X + clip.Width), LONG(clip.Y + clip.Height) };
    // Governs the button alone; label, body and feedback mark are drawn whatever the feature says.
    const bool drawButton
        = bool(Voxtal::SuiteFeatures::SupportsFeature(Voxtal::SuiteFeatures::DrawQuestionDecorations, false));
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> part = m_Annotations[i];
        if (!part || (int(i) == BUTTON_INDEX && !drawButton))
            continue;
        // Parts outside the clip are skipped. The result of a drawn part is not looked at, so one
        // failing part does not stop the others.
        if (MultipleChoiceMeets(part->get_RedrawRect(false, scale), area))
            part->DrawAnnotation(context, clip, flag, scale);
    }
    if (!m_pFeedback)
        return S_OK;
    const HRESULT drawn = m_pFeedback->DrawAnnotation(context, clip, flag, scale);
    // Failures are passed on, while positive success codes are reduced to S_OK.
    return drawn <= 0 ? drawn : S_OK;
}

HRESULT CMultipleChoiceDecorator::DrawAnnotationHighlight(const Context& context, float)
{
    if (!context)
        return E_FAIL;
    const GXSolidBrush brush(Color(0xFFA8D3FFu));
    context->FillRectangle(&brush, get_RedrawRectF());
    return S_OK;
}

HRESULT CMultipleChoiceDecorator::DrawAnnotationQuestionChoiceSelectedAnimation(
    const Context& context, float scale, unsigned int start)
{
    return CAnnotationDrawingHelper::DrawAnimation(context, Color(0xFFFF8C00u), scale, start, m_rcBounds);
}

HRESULT CMultipleChoiceDecorator::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool active, Color)
{
    CAnnotationDrawingHelper::DrawAnnotationSelectionStuff(m_rcBounds, CAnnotationBase::get_Rotation(),
        context, scale, HITTEST(mask), active, true, true, false, false, nullptr, nullptr);
    return S_OK;
}

HRESULT CMultipleChoiceDecorator::PositionHandle(
    HITTEST handle, float scale, int x, int y, bool proportional, float* distance)
{
    return CCompoundAnnotation::PositionHandle(handle, scale, x, y, proportional, distance, nullptr);
}

// Geometry

HRESULT CMultipleChoiceDecorator::get_RawPosition(RectF* rect)
{
    return CAnnotationBase::get_RawPosition(rect);
}

HRESULT CMultipleChoiceDecorator::get_RawPosition(float* left, float* top, float* right, float* bottom)
{
    // All four outputs are required. The values come from the cached bounds, so they are as fresh
    // as the last layout or recalculation.
    if (!left || !top || !right || !bottom)
        return E_POINTER;
    *left = m_rcBounds.X;
    *top = m_rcBounds.Y;
    *right = m_rcBounds.X + m_rcBounds.Width;
    *bottom = m_rcBounds.Y + m_rcBounds.Height;
    return S_OK;
}

HRESULT CMultipleChoiceDecorator::put_RawPosition(RectF r)
{
    return put_RawPosition(r.X, r.Y, r.X + r.Width, r.Y + r.Height, true);
}

HRESULT CMultipleChoiceDecorator::OffsetBoundingRect(float dx, float dy)
{
    // The mark is kept outside m_Annotations, so the base class does not move it. It goes first,
    // and if it fails the parts stay where they are.
    if (m_pFeedback)
        MULTIPLECHOICE_TRY(m_pFeedback->OffsetBoundingRect(dx, dy));
    return CCompoundAnnotation::OffsetBoundingRect(dx, dy);
}

float CMultipleChoiceDecorator::get_Rotation()
{
    return CAnnotationBase::get_Rotation();
}

HRESULT CMultipleChoiceDecorator::put_Rotation(float angle, PointF* point)
{
    return CAnnotationBase::put_Rotation(angle, point);
}

void CMultipleChoiceDecorator::GenerateGUID()
{
    CAnnotationBase::GenerateGUID();
    // The body has an id of its own, which is renewed along with that of the row.
    if (m_pWrapped)
        m_pWrapped->GenerateGUID();
}

// Row layout

HRESULT CMultipleChoiceDecorator::LayoutPass(float L, float T, float R, float B, bool flag, float& sxOut)
{
    // One pass scales the parts from the present bounds to the wanted size, then places button,
    // label and body in that order, since each position builds on the one before. The caller must
    // make sure that there is a button; label and body may be missing.
    const float W = R - L, H = B - T;
    const RectF own = m_rcBounds;
    // A row without measurable width gets the factor 0, which avoids a division by zero. Factors
    // within one hundredth of 1 are taken as 1, so 402 over 400 does not rescale the parts.
    float sx = own.Width >= 0.001f ? W / own.Width : 0;
    if (std::fabs(sx - 1) < 0.01f)
        sx = 1;
    float sy = own.Height >= 0.001f ? H / own.Height : 0;
    if (std::fabs(sy - 1) < 0.01f)
        sy = 1;
    sxOut = sx;
    IAnnotation4Base* label = m_pLabel;
    IAnnotation4Base* body = m_pWrapped;
    IAnnotation4Base* button = m_pButton;
    RectF lr;
    if (label)
        MULTIPLECHOICE_TRY(label->get_RawPosition(&lr));
    const float lw = label ? lr.Width : 0, lh = label ? lr.Height : 0;
    // The button is scaled only when there is no label or the label has no height. Beside a real
    // label it keeps its size.
    const float bs = (!label || lh == 0) ? sx : 1;
    RectF br;
    MULTIPLECHOICE_TRY(button->get_RawPosition(&br));
    // A row too narrow for the button and its gap is refused: a button 20 wide needs 25, so a
    // width of 22 changes no part. S_FALSE tells put_RawPosition to stop without reporting an
    // error.
    if (bs * br.Width + kMultipleChoiceButtonGap > W) {
        CCompoundAnnotation::RecalculateBoundingRect(true);
        sxOut = 1; // refused: nothing more to do
        return S_FALSE;
    }
    RectF bodyRect;
    if (body)
        MULTIPLECHOICE_TRY(body->get_RawPosition(&bodyRect));
    float bx;
    // A feedback mark takes the outer place, and the button stands next to it. With a mark at X 0
    // and 30 wide, the button starts at 35. In a mirrored row, a mark at 300 and a button 20 wide
    // give 275.
    if (m_pFeedback) {
        RectF g;
        m_pFeedback->get_RawPosition(&g);
        bx = m_bLanguageDirection ? g.X + g.Width + kMultipleChoiceButtonGap
                                  : g.X - kMultipleChoiceButtonGap - bs * br.Width;
    } else {
        bx = m_bLanguageDirection ? L + COMPOUNDANNOTATIONOFFSET
                                  : R - COMPOUNDANNOTATIONOFFSET - bs * br.Width;
    }
    // A quarter of the spare height goes above the button: 60 high with a button of 20 puts it 10
    // below the top. This is provisional, as label or body may move it again.
    float top = T + 0.25f * (H - bs * br.Height);
    MULTIPLECHOICE_TRY(button->put_RawPosition(bx, top, bx + bs * br.Width, top + bs * br.Height, flag));
    RectF br1;
    // A part may not take exactly the rectangle it was asked to, so its real size is read back
    // before the next sums use it.
    MULTIPLECHOICE_TRY(button->get_RawPosition(&br1));
    float labelHeight = 0;
    RectF lr2;
    if (label) {
        const float nw = sx * lw, nh = sy * lh;
        // At scale 1 a button at 4 with width 20 puts the label at 29. Mirrored, a button at 376
        // and a label 60 wide give 311.
        const float lx = m_bLanguageDirection ? bx + br1.Width + kMultipleChoiceButtonGap * sx
                                              : bx - kMultipleChoiceButtonGap * sx - sx * lw;
        // Centred in the row, or aligned with the top if it is as tall as the row or taller.
        const float ly = nh < H ? T + 0.5f * (H - nh) : T;
        MULTIPLECHOICE_TRY(label->put_RawPosition(lx, ly, lx + nw, ly + nh, flag));
        if (lh > 0) {
            RectF again;
            MULTIPLECHOICE_TRY(label->get_RawPosition(&again));
            // Lines the button up with the label instead of the row: a label at Y 100 and 40 high
            // puts a button of 20 at 105.
            const float by = again.Y + 0.25f * (again.Height - br1.Height);
            MULTIPLECHOICE_TRY(button->put_RawPosition(bx, by, bx + br1.Width, by + br1.Height, flag));
        }
        MULTIPLECHOICE_TRY(label->get_RawPosition(&lr2));
        labelHeight = lr2.Height;
    }
    RectF br2;
    MULTIPLECHOICE_TRY(button->get_RawPosition(&br2));
    if (body) {
        RectF b0;
        MULTIPLECHOICE_TRY(body->get_RawPosition(&b0));
        const float gap = SPACEBEFOREANNOTATION * sx;
        float left;
        // The body follows the label. A label without height counts as absent, and the body then
        // follows the button.
        if (m_bLanguageDirection)
            left = labelHeight != 0 ? lr2.X + lr2.Width + gap : br2.X + br2.Width + gap;
        else
            left = labelHeight != 0 ? lr2.X - gap - sx * b0.Width : bx - gap - sx * b0.Width;
        // Centred like the label; a body at least as tall as the row starts at the top.
        const float bt = sy * b0.Height >= H ? T : T + 0.5f * (H - sy * b0.Height);
        MULTIPLECHOICE_TRY(body->put_RawPosition(left, bt, left + sx * b0.Width, bt + sy * b0.Height, flag));
        if (labelHeight == 0) {
            RectF b1;
            MULTIPLECHOICE_TRY(body->get_RawPosition(&b1));
            float by;
            // With no label the button is aligned to the body. For a button of 20, a body of 100
            // has it centred, 40 below the body's top. A body of 8 has it start 6 above. A body of
            // 30, in the middle range, has it 2.5 below.
            if (b1.Height > 2 * br2.Height)
                by = b1.Y + 0.5f * (b1.Height - br2.Height);
            else if (br2.Height > 2 * b1.Height)
                by = b1.Y - 0.5f * (br2.Height - b1.Height);
            else
                by = b1.Y + 0.25f * (b1.Height - br2.Height);
            by = std::max(by, 1.0f);
            MULTIPLECHOICE_TRY(button->put_RawPosition(bx, by, bx + br2.Width, by + br2.Height, flag));
        }
    }
    CCompoundAnnotation::RecalculateBoundingRect(true);
    // Aligning the button can push the row's top away from the wanted one. Parts are then moved by
    // the difference: bounds starting at 94 for a wanted 100 move them down by 6. Differences up
    // to 0.1 are left alone.
    const float dy = m_rcBounds.Y - T;
    if (std::fabs(dy) > 0.1f) {
        for (IAnnotation4Base* part : { button, label, body }) {
            if (!part)
                continue;
            RectF r;
            MULTIPLECHOICE_TRY(part->get_RawPosition(&r));
            MULTIPLECHOICE_TRY(
                part->put_RawPosition(r.X, r.Y - dy, r.X + r.Width, r.Y - dy + r.Height, flag));
        }
        CCompoundAnnotation::RecalculateBoundingRect(true);
    }
    return S_OK;
}

HRESULT CMultipleChoiceDecorator::put_RawPosition(float L, float T, float R, float B, bool flag)
{
    // Without a button there is no row to lay out.
    if (!m_pButton)
        return CCompoundAnnotation::RecalculateBoundingRect(true);
    const float W = R - L;
    // Parts may not end up at the width asked for, so the pass is repeated from the bounds they
    // really gave. If 400 was wanted and 380 came out, the next pass scales by about 1.053.
    for (int pass = 0; pass < kMultipleChoicePasses; ++pass) {
        float sx = 1;
        const HRESULT done = LayoutPass(L, T, R, B, flag, sx);
        if (FAILED(done))
            return done;
        // A refused row ends the loop and is reported as success, so callers cannot tell it from a
        // finished layout.
        if (done == S_FALSE)
            return S_OK;
        // Stops when the width is within 1 of the target, or when the last pass did not scale,
        // since a repeat would then bring no gain. A negative left edge also ends it after one
        // pass.
        if (std::fabs(m_rcBounds.Width - W) <= 1 || L < 0 || std::fabs(sx - 1) < 0.01f)
            break;
    }
    return S_OK;
}

HRESULT CMultipleChoiceDecorator::SetupInitialPosition()
{
    if (!m_pButton || !m_pWrapped)
        return CCompoundAnnotation::RecalculateBoundingRect(true);
    float l = 0, t = 0, r = 0, b = 0;
    MULTIPLECHOICE_TRY(m_pWrapped->get_RawPosition(&l, &t, &r, &b));
    const RectF br = MultipleChoiceRect(m_pButton);
    // Leaves room in front of the body, which stays the reference point: with the body at 200, a
    // label of 60 and a button of 20 the row starts at 200 - 60 - 20 - 5 = 115. Without a label it
    // starts at 180.
    const float left = m_pLabel ? l - MultipleChoiceRect(m_pLabel).Width - br.Width - kMultipleChoiceButtonGap
                                : l - br.Width;
    // Setting the bounds to the very rectangle requested below makes both scale factors 1 in the
    // first pass, so the parts are arranged without being resized.
    m_rcBounds = RectF(left, t, r - left, b - t);
    // Only the button's size matters here, because LayoutPass gives it its place.
    MULTIPLECHOICE_TRY(m_pButton->put_RawPosition(0, 0, br.Width, br.Height, true));
    return put_RawPosition(left, t, r, b, true);
}

HRESULT CMultipleChoiceDecorator::SetupInitialPosForPreKQ1Questions()
{
    if (!m_pButton || !m_pWrapped)
        return CCompoundAnnotation::RecalculateBoundingRect(true);
    float l = 0, t = 0, r = 0, b = 0;
    MULTIPLECHOICE_TRY(m_pWrapped->get_RawPosition(&l, &t, &r, &b));
    const float bw = MultipleChoiceRect(m_pButton).Width;
    const RectF lr = MultipleChoiceRect(m_pLabel);
    CAtlString plain = m_pWrapped->getPlainText();
    // A body of nothing but white space counts as empty in the choice below.
    plain.Trim();
    float left;
    // With text the row is measured from the body: a body at 200, a button of 20 and a label of 60
    // give 125, or 185 without a label. With no text the label's left edge is the reference, and
    // without a label the row starts at 0.
    if (plain.GetLength() > 0)
        left = m_pLabel ? l - bw - lr.Width + kMultipleChoiceButtonGap : l - bw + kMultipleChoiceButtonGap;
    else
        left = m_pLabel ? lr.X - bw - kMultipleChoiceButtonGap : 0;
    // Passing the present width keeps the horizontal scale at 1, so the row is moved and not
    // stretched.
    return put_RawPosition(left, t, left + m_rcBounds.Width, b, true);
}

void CMultipleChoiceDecorator::SwitchQuestionChoiceAnnotationSubPos(bool leftToRight)
{
    // Rows that run left to right need no change, so the rest deals with the mirrored order: body,
    // label, button.
    if (leftToRight || !m_pButton)
        return;
    const RectF box = m_rcBounds;
    const RectF br = MultipleChoiceRect(m_pButton);
    // Brings the button flush with the right edge: in a row from 0 to 400, a button 20 wide at X 4
    // moves by 376 to 380.
    const float dx = box.X + box.Width - br.Width - br.X;
    // The looks are moved first. If m_pButton is one of them it has moved along, and shifting it
    // again would double the distance, so the test below picks out a separate button object.
    if (m_pSelectedLook)
        m_pSelectedLook->OffsetBoundingRect(dx, 0);
    if (m_pUnselectedLook)
        m_pUnselectedLook->OffsetBoundingRect(dx, 0);
    // A picture button (junior choices, no looks) stays where it is.
    if (m_pSelectedLook && m_pUnselectedLook && m_pButton != m_pSelectedLook
        && m_pButton != m_pUnselectedLook)
        m_pButton->OffsetBoundingRect(dx, 0);
    if (m_pLabel) {
        const RectF lr = MultipleChoiceRect(m_pLabel);
        // Puts the label one gap to the left of the button: a width of 60 in the same row gives
        // 400 - 60 - 20 - 5 = 315.
        m_pLabel->OffsetBoundingRect(
            box.X + box.Width - lr.Width - br.Width - kMultipleChoiceButtonGap - lr.X, 0);
        m_pLabel->PutProperty(CBoolProp(PROPERTYID(kMultipleChoiceDirection), false));
    }
    if (m_pWrapped) {
        const RectF body = MultipleChoiceRect(m_pWrapped);
        // The body goes to the left edge of the row, the far end from the button.
        m_pWrapped->OffsetBoundingRect(box.X - body.X, 0);
        m_pWrapped->PutProperty(CBoolProp(PROPERTYID(kMultipleChoiceDirection), false));
    }
}

void CMultipleChoiceDecorator::SaveButtonLabelPosition(
    CComPtr<IAnnotation4Base>& button, RectF& buttonRect, RectF& labelRect)
{
    // If no button is on show, one of the looks stands in for it. A rectangle whose part is
    // missing is left as the caller passed it.
    button = m_pButton ? m_pButton : (m_pSelectedLook ? m_pSelectedLook : m_pUnselectedLook);
    if (button)
        button->get_RawPosition(&buttonRect);
    if (m_pLabel)
        m_pLabel->get_RawPosition(&labelRect);
}

void CMultipleChoiceDecorator::RestoreButtonLabelPosition(
    CComPtr<IAnnotation4Base> const& button, RectF& buttonRect, RectF& labelRect)
{
    float dx = 0;
    if (button) {
        const RectF now = MultipleChoiceRect(button);
        // Keeps the right edge in place if the button's width has changed: saved at 100 with width
        // 24 and now 21 wide, it goes to 103 and still ends at 124.
        dx = buttonRect.Width - now.Width;
        buttonRect = RectF(buttonRect.X + dx, buttonRect.Y, now.Width, now.Height);
        if (m_pSelectedLook)
            m_pSelectedLook->put_RawPosition(buttonRect);
        if (m_pUnselectedLook)
            m_pUnselectedLook->put_RawPosition(buttonRect);
    }
    // The label gets its saved rectangle back, moved by the same distance as the button so that
    // the gap between them stays.
    if (m_pLabel)
        m_pLabel->put_RawPosition(RectF(labelRect.X + dx, labelRect.Y, labelRect.Width, labelRect.Height));
    // The body's place was not saved, so it is shifted from where it stands now.
    if (m_pWrapped)
        m_pWrapped->OffsetBoundingRect(dx, 0);
    // Comes last, since the moves above go to the parts directly and leave m_rcBounds out of date.
    CCompoundAnnotation::RecalculateBoundingRect(true);
}

#undef MULTIPLECHOICE_TRY
