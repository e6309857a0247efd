/*
 * Implements a question, or one of its choices, as a compound annotation in which part 0 is the
 * label and part 1 the text. CreateNewChoice or InsertAnnotation adds the parts, LoadFromXML
 * replaces them with those of a group element, and SaveToXML writes them out again. GetProperty
 * and PutProperty serve some codes from the object's own fields and pass the rest to a part or to
 * the base classes. The language direction says on which side the label stands, and
 * SwitchQuestionAnnotationSubPos changes the flag and the positions together.
 */
#include "CoAnnotationQuestion.h"

#include "QuestionRecordCheck.h"

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CStringAProp.h"
#include "CTextHelper.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IORVANXMLWriter.h"
#include "tinyxml.h"

namespace {

// Code 57: whether a child is a picture of type 7.
constexpr int kCoAnnotationQuestionMetafileChild = 57;

} // namespace

CoAnnotationQuestion::CoAnnotationQuestion(ANNOTATION_TYPE type, ITempFileManager* workingSet)
    : CCompoundAnnotation(workingSet)
    , m_nType(type)
{
    m_bCanGroup = false;
    m_fSelectionMargin = 0;
}

CoAnnotationQuestion::~CoAnnotationQuestion()
{
    CCompoundAnnotation::RemoveAll();
}

CComPtr<IAnnotation4Base> CoAnnotationQuestion::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> object;
    // Attach does not call AddRef, so this relies on the new object already counting one reference
    // for the caller.
    object.Attach(new CoAnnotationQuestion(ANNOTATION_QUESTION, workingSet));
    return object;
}

CComPtr<IAnnotation4Base> CoAnnotationQuestion::CreateChoiceInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> object;
    object.Attach(new CoAnnotationQuestion(ANNOTATION_QUESTIONCHOICE, workingSet));
    return object;
}

HRESULT CoAnnotationQuestion::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    // Both ids give the same pointer, so two IUnknown pointers to one question compare equal, as
    // COM requires.
    if (iid == IID_IUnknown || iid == UUID_IAnnotation4Base) {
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

// For the codes answered here, E_INVALIDARG means that the record is of the wrong type, and
// E_NOTIMPL that the part or value asked for is not there.
HRESULT CoAnnotationQuestion::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_INVALIDARG;
    switch (property->m_ID) {
    // These go straight to CAnnotationBase, past whatever CCompoundAnnotation does with them.
    case 5:
    case 6:
    case 7:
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
    case 71:
    case 75:
        return CAnnotationBase::GetProperty(property);
    case 24:
        if (CBoolProp* record = dynamic_cast<CBoolProp*>(property)) {
            record->m_Value = false;
            return S_OK;
        }
        return E_INVALIDARG;
    // Code 25, the rich text, and code 95 are answered by the text part; code 94 below is answered
    // by the label.
    case 25:
    case 95:
        if (m_Annotations.GetCount() < 2 || !m_Annotations[1])
            return E_NOTIMPL;
        return m_Annotations[1]->GetProperty(property);
    case 94:
        if (m_Annotations.GetCount() < 1 || !m_Annotations[0])
            return E_NOTIMPL;
        return m_Annotations[0]->GetProperty(property);
    case 28:
        return GetCombinedProperty(property);
    case kCoAnnotationQuestionMetafileChild:
        // The answer lies in the return code alone: S_FALSE if there is such a child, S_OK if not.
        // Both pass SUCCEEDED, so a caller has to compare the value itself.
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
            if (m_Annotations[i] && m_Annotations[i]->GetAnnotationType() == ANNOTATION_METAFILE)
                return S_FALSE;
        return S_OK;
    case 76:
        if (CStringAProp* record = dynamic_cast<CStringAProp*>(property)) {
            // An empty record is reported as absent, unlike the value of code 106, which is
            // returned even when empty.
            if (m_strRecord.IsEmpty())
                return E_NOTIMPL;
            record->m_Value = m_strRecord;
            return S_OK;
        }
        return E_INVALIDARG;
    case 106:
        if (CStringAProp* record = dynamic_cast<CStringAProp*>(property)) {
            record->m_Value = m_strValue;
            return S_OK;
        }
        return E_INVALIDARG;
    case 108:
        if (CFontInfoProp* record = dynamic_cast<CFontInfoProp*>(property)) {
            if (!m_bHasFont)
                return E_NOTIMPL;
            record->m_Value = m_Font;
            return S_OK;
        }
        return E_INVALIDARG;
    case 122:
    case 150:
        if (CBoolProp* record = dynamic_cast<CBoolProp*>(property)) {
            record->m_Value = property->m_ID == 122 ? m_bLanguageDirection : m_bSupported;
            return S_OK;
        }
        return E_INVALIDARG;
    default:
        return CCompoundAnnotation::GetProperty(property);
    }
}

HRESULT CoAnnotationQuestion::PutProperty(const CAnnProp& property)
{
    switch (property.m_ID) {
    case 76:
        if (const CStringAProp* record = dynamic_cast<const CStringAProp*>(&property)) {
            // A record must be a single XML element, because SaveToXML writes it without another
            // check. An empty one is accepted and clears the field.
            if (!record->m_Value.IsEmpty() && !QuestionRecordIsOneElement(record->m_Value))
                return E_INVALIDARG;
            m_strRecord = record->m_Value;
            return S_OK;
        }
        return E_INVALIDARG;
    case 106:
        if (const CStringAProp* record = dynamic_cast<const CStringAProp*>(&property)) {
            m_strValue = record->m_Value;
            return S_OK;
        }
        return E_INVALIDARG;
    case 107:
        if (const CLongProp* record = dynamic_cast<const CLongProp*>(&property)) {
            m_nLabelWidth = long(record->m_Value);
            return S_OK;
        }
        return E_INVALIDARG;
    case 108:
        if (const CFontInfoProp* record = dynamic_cast<const CFontInfoProp*>(&property)) {
            m_Font = record->m_Value;
            m_bHasFont = true;
            return S_OK;
        }
        return E_INVALIDARG;
    case 122:
        if (const CBoolProp* record = dynamic_cast<const CBoolProp*>(&property)) {
            // The parts move only when the direction really changes. The flag is not set here
            // because the switch stores it, even when there are no parts to move.
            if (record->m_Value != m_bLanguageDirection)
                SwitchQuestionAnnotationSubPos(record->m_Value);
            return S_OK;
        }
        return E_INVALIDARG;
    case 150:
        if (const CBoolProp* record = dynamic_cast<const CBoolProp*>(&property)) {
            m_bSupported = record->m_Value;
            return S_OK;
        }
        return E_INVALIDARG;
    default:
        // Opacity reaches the text part, not the label: the compound's rule.
        return CCompoundAnnotation::PutProperty(property);
    }
}

unsigned int CoAnnotationQuestion::GetCount()
{
    return unsigned(m_Annotations.GetCount());
}

CComPtr<IAnnotation4Base> CoAnnotationQuestion::GetSubAnnotationByIndex(unsigned int index)
{
    // An index past the end gives a null pointer.
    return index < m_Annotations.GetCount() ? m_Annotations[index] : CComPtr<IAnnotation4Base>();
}

int CoAnnotationQuestion::GetIndexForAnnotation(IAnnotation4Base* annotation)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
        if (m_Annotations[i].p == annotation)
            return int(i);
    // An annotation that is not a part also gives 0, the index of the label, so the result does
    // not prove that it belongs to the question.
    return 0;
}

// Puts the annotation in place of the part at that index or, when that place is still free,
// appends it. The label must therefore be inserted before the text.
HRESULT CoAnnotationQuestion::InsertAnnotation(IAnnotation4Base* annotation, int index)
{
    if (!annotation || (index != 0 && index != 1))
        return E_INVALIDARG;
    // The text part sits beside the label: without one there is no place.
    if (index == 1 && m_Annotations.GetCount() < 1)
        return E_INVALIDARG;
    // When an existing text part is replaced, the new one takes its top from the label; its left,
    // right and bottom stay as they were.
    if (index == 1 && m_Annotations.GetCount() >= 2 && m_Annotations[0]) {
        RectF own;
        annotation->get_RawPosition(&own);
        const RectF label = m_Annotations[0]->get_RedrawRectF(true);
        annotation->put_RawPosition(own.X, label.Y, own.GetRight(), own.GetBottom(), true);
    }
    // The new part is told the question's direction so that the two agree from the start.
    annotation->PutProperty(CBoolProp(PROPERTYID(122), m_bLanguageDirection));
    m_bJustRead = false;
    if (size_t(index) < m_Annotations.GetCount())
        m_Annotations[size_t(index)] = annotation;
    else
        m_Annotations.Add(CComPtr<IAnnotation4Base>(annotation));
    RecalculateBoundingRect(true);
    return S_OK;
}

// Appends a label and a text, so the question should still be empty: only then do they land at 0
// and 1, where the other methods look for them.
HRESULT CoAnnotationQuestion::CreateNewChoice(const CAtlString& label, const CFontInfo* labelFont,
    int labelWidth, const CAtlString& text, const CFontInfo* textFont, int textWidth, const CAtlStringA&)
{
    CAtlString labelText = label;
    CAtlString bodyText = text.IsEmpty() ? CAtlString(L" ") : text;
    // CreateTextAnnotation takes its text and font as non-const, so it is given copies. A missing
    // font is passed on as null, and that part is then created without its text.
    CFontInfo labelCopy = labelFont ? *labelFont : CFontInfo();
    CFontInfo textCopy = textFont ? *textFont : CFontInfo();
    CComPtr<IAnnotation4Base> labelPart = CTextHelper::CreateTextAnnotation(
        labelText, labelFont ? &labelCopy : nullptr, nullptr, labelWidth, 1000, true);
    CComPtr<IAnnotation4Base> textPart = CTextHelper::CreateTextAnnotation(
        bodyText, textFont ? &textCopy : nullptr, nullptr, textWidth, 1000, true);
    // Checked before anything is added, so a failure leaves the question as it was.
    if (!labelPart || !textPart)
        return E_FAIL;
    RectF r;
    textPart->get_RawPosition(&r);
    // The text is moved right by the label's width: with a label width of 40, a text from 0 to 200
    // ends up from 40 to 240.
    textPart->put_RawPosition(r.X + labelWidth, r.Y, r.GetRight() + labelWidth, r.GetBottom(), true);
    m_bJustRead = false;
    m_Annotations.Add(labelPart);
    m_Annotations.Add(textPart);
    m_nLabelWidth = labelWidth;
    RecalculateBoundingRect(true);
    return S_OK;
}

HRESULT CoAnnotationQuestion::SwitchQuestionAnnotationSubPos(bool leftToRight)
{
    if (m_Annotations.GetCount() < 2 || !m_Annotations[0] || !m_Annotations[1]) {
        // With a part missing there is nothing to move, but the direction is kept for parts
        // inserted later.
        m_bLanguageDirection = leftToRight;
        return S_FALSE;
    }
    RectF whole, label, text;
    // All three rectangles are read before anything moves, so that both offsets are worked out
    // from the same starting state.
    get_RawPosition(&whole);
    m_Annotations[0]->get_RawPosition(&label);
    m_Annotations[1]->get_RawPosition(&text);
    // Each part goes to its side with a margin of 4. In a question from 0 to 300 with the label at
    // 4 to 44 and the text at 60 to 296, switching to right-to-left moves the label by 252 to 256
    // to 296 and the text by -56 to 4 to 240. Switching back restores both.
    if (leftToRight) {
        m_Annotations[0]->OffsetBoundingRect(whole.X + 4 - label.X, 0);
        m_Annotations[1]->OffsetBoundingRect(whole.GetRight() - 4 - text.GetRight(), 0);
    } else {
        m_Annotations[0]->OffsetBoundingRect(whole.GetRight() - 4 - label.GetRight(), 0);
        m_Annotations[1]->OffsetBoundingRect(whole.X + 4 - text.X, 0);
    }
    const CBoolProp direction(PROPERTYID(122), leftToRight);
    m_Annotations[0]->PutProperty(direction);
    m_Annotations[1]->PutProperty(direction);
    m_bLanguageDirection = leftToRight;
    m_bJustRead = false;
    return S_OK;
}

HRESULT CoAnnotationQuestion::put_RawPosition(
    float left, float top, float right, float bottom, bool moveOrigin)
{
    const HRESULT placed = CCompoundAnnotation::put_RawPosition(left, top, right, bottom, moveOrigin);
    if (FAILED(placed) || m_Annotations.IsEmpty())
        return placed;
    // The bounds are worked out anew after the move, so the final rectangle can differ from the
    // one asked for.
    return RecalculateBoundingRect(moveOrigin);
}

HRESULT CoAnnotationQuestion::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // A read takes a question of its label and text (and a third part) only.
    if (m_Annotations.GetCount() != 2 && m_Annotations.GetCount() != 3)
        return CXMLAnnotationHelper::IncompleteObject;
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    // The link tag encloses the group, so it is opened before it and closed after it.
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("g");
    writer->WriteTextAttribute("class", m_nType == ANNOTATION_QUESTION ? "question" : "questionchoice");
    CAtlStringA number;
    number.Format("%ld", m_nLabelWidth);
    writer->WriteTextAttribute("labelwidth", number);
    writer->WriteBOOLAttribute("language_direction", m_bLanguageDirection);
    // Attributes have to be finished before the record and the parts, which add content inside the
    // element.
    AddAttributes(flavour, writer);
    // Checked as one element when it was put.
    WriteQuestionRecord(writer, m_strRecord);
    // The result is looked at only after the group and the link are closed, so the XML stays
    // balanced when a part fails.
    const HRESULT children = SaveSubAnnotationsToXML(flavour, writer);
    writer->endElement("g");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    // Of the failures of the parts, only nesting that is too deep is passed on to the caller.
    return children == CXMLAnnotationHelper::NestedTooDeep ? children : S_OK;
}

HRESULT CoAnnotationQuestion::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAtlStringA kind;
    const HRESULT found = CXMLElementReader::GetTextAttributeFromNode(
        element, "class", kind, CAtlString(L"The kind of question group: 'questionchoice' or 'question'."));
    if (FAILED(found))
        return found;
    // The class read replaces the type given at construction; case does not matter, and any other
    // name is refused before the fields below are touched.
    if (kind.CompareNoCase("questionchoice") == 0)
        m_nType = ANNOTATION_QUESTIONCHOICE;
    else if (kind.CompareNoCase("question") == 0)
        m_nType = ANNOTATION_QUESTION;
    else
        return E_INVALIDARG;
    // A missing label width keeps the present one, whereas a missing direction becomes
    // left-to-right whatever was held before.
    long width = m_nLabelWidth;
    if (SUCCEEDED(CXMLElementReader::GetLongAttributeFromNode(
            element, "labelwidth", &width, CAtlString(L"Sets the offset of the bounding rectangle."))))
        m_nLabelWidth = width;
    bool direction = true;
    if (FAILED(CXMLElementReader::GetBOOLAttributeFromNode(element, "language_direction", &direction,
            CAtlString(L"Left (true) or right (false) alignment."))))
        direction = true;
    m_bLanguageDirection = direction;
    // Only the first element inside is kept. An empty "votemetadata" clears the record, while a
    // missing one leaves it alone.
    if (TiXmlElement* meta = CXMLElementReader::GetNamedChildNode(element, "votemetadata")) {
        CAtlStringA record;
        if (TiXmlElement* first = meta->FirstChildElement())
            CXMLElementReader::GetNodeXML(first, record);
        m_strRecord = record;
    }
    // The parts read replace those held.
    CCompoundAnnotation::RemoveAll();
    CCompoundAnnotation::LoadFromXML(element);
    // The number of parts now held decides whether the read succeeded; it is the same rule
    // SaveToXML applies before writing.
    const size_t count = m_Annotations.GetCount();
    if (count != 2 && count != 3)
        return E_INVALIDARG;
    // The parts were written turned with the question; they are held as
    // they stand unturned, or each save would turn them once more.
    CAnnotationManipulator::FixGroupRotations(this, m_Annotations, get_Rotation());
    return S_OK;
}
