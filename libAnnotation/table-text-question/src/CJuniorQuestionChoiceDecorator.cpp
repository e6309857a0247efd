/*
 * Builds, edits, loads and saves a question choice of three parts: a label text, a body text and a
 * picture found through the label. CreateNewChoice makes the parts and LoadFromXML reads them
 * back; both set m_pLabel, m_pWrapped and m_pButton to the entries of m_Annotations, which are
 * told apart by position. A new label given to PutProperty swaps the picture in place, and list
 * and pointer have to change together.
 */
#include "CJuniorQuestionChoiceDecorator.h"

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CFileManipulator.h"
#include "CFontInfo.h"
#include "CMatrixRestore.h"
#include "COrvanFilePath.h"
#include "CQuestionUtilities.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CXMLAnnotationHelper.h"
#include "ChoiceElementAttributes.h"
#include "GXImage.h"
#include "IAnnotationResource.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"
#include "OrvanDrawImageHelper.h"
#include "PathNameFunctions.h"
#include "tinyxml.h"

#include <cmath>

namespace {

// Property numbers handled here: 93 and 151 when set, 94 when read. The others go to
// CMultipleChoiceDecorator.
constexpr int kJuniorChoiceSelected = 93;
constexpr int kJuniorChoiceLabelText = 94;
constexpr int kJuniorChoiceSymbol = 151;

const CFontInfo kJuniorChoiceDefaultFont(CAtlString(L"Arial"), 1, 24, false, false, false, 0);

} // namespace

CJuniorQuestionChoiceDecorator::CJuniorQuestionChoiceDecorator(
    ANNOTATION_TYPE type, ITempFileManager* workingSet)
    : CMultipleChoiceDecorator(type, workingSet)
{
    m_nType = type;
}

// Uses the working set alone; the parts come later, from CreateNewChoice or LoadFromXML.
CJuniorQuestionChoiceDecorator::CJuniorQuestionChoiceDecorator(
    CComPtr<IAnnotation4Base>, const CAtlString&, const CAtlStringA&, ITempFileManager* workingSet)
    : CJuniorQuestionChoiceDecorator(ANNOTATION_JUNIORQUESTIONCHOICE, workingSet)
{
}

CComPtr<IAnnotation4Base> CJuniorQuestionChoiceDecorator::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<IAnnotation4Base*>(
        new CJuniorQuestionChoiceDecorator(ANNOTATION_JUNIORQUESTIONCHOICE, workingSet)));
    return made;
}

CAtlString CJuniorQuestionChoiceDecorator::PictureNameHint(const CAtlString& label, const CAtlString& symbol)
{
    // Labels come from translations: only a plain name may name a file.
    return IsPlainFileName(label) ? label : symbol;
}

// Turns the label into a symbol name, fetches that image, saves it as a temporary PNG, copies the
// file into the working set and lets the working set make an object from the copy. A failing step
// gives an empty pointer, which both callers test.
CComPtr<IAnnotation4Base> CJuniorQuestionChoiceDecorator::MakeSymbolPicture(const CAtlString& label)
{
    CComPtr<IAnnotation4Base> none;
    if (!pAnnotationResource_G || !m_pTempFileManager)
        return none;
    const CAtlString symbol = CQuestionUtilities::GetJrSymbolFromLabel(label);
    boost::shared_ptr<GXImage> image = pAnnotationResource_G->GetImage(symbol);
    if (!image)
        return none;
    const COrvanFilePath file = COrvanFilePath::CreateTempFileName(CAtlString(L".png"), CAtlString());
    if (file.IsEmptyPath())
        return none;
    if (FAILED(OrvanDrawImageHelper::OrvanDrawImageSave(image, file.GetFilePathString(), nullptr))) {
        CFileManipulator::DeleteFile(file);
        return none;
    }
    CAtlString token;
    const HRESULT copied
        = m_pTempFileManager->CopyFileToWorkingSet(file, PictureNameHint(label, symbol), token);
    // The working set holds its own copy now.
    CFileManipulator::DeleteFile(file);
    // Tested only after the delete, so the temporary file is removed on failure too.
    if (FAILED(copied))
        return none;
    const COrvanFilePath inSet = m_pTempFileManager->GetPathNameForToken(token);
    if (inSet.IsEmptyPath())
        return none;
    CAtlArray<COrvanFilePath> files;
    files.Add(inSet);
    CAnnotationArray objects;
    m_pTempFileManager->CreateAnnotationsOnFiles(files, objects);
    // The first object made is the picture; others are dropped with the array.
    for (size_t i = 0; i < objects.GetCount(); ++i)
        if (objects[i])
            return objects[i];
    return none;
}

HRESULT CJuniorQuestionChoiceDecorator::CreateNewChoice(const CAtlString& label, const CFontInfo* labelFont,
    const CAtlString& body, const CFontInfo* bodyFont, const CAtlStringA&)
{
    // Made first, and the body is checked before the parts are added, so a failure leaves
    // m_Annotations as it was.
    CComPtr<IAnnotation4Base> picture = MakeSymbolPicture(label);
    if (!picture)
        return E_FAIL;
    m_nType = ANNOTATION_JUNIORQUESTIONCHOICE;
    m_strSymbolLabel = label;
    CFontInfo lf = labelFont ? *labelFont : kJuniorChoiceDefaultFont;
    CFontInfo bf = bodyFont ? *bodyFont : kJuniorChoiceDefaultFont;
    // The label object is made without text: the picture stands for the label, and its wording is
    // kept in m_strSymbolLabel.
    CAtlString empty;
    CComPtr<IAnnotation4Base> labelObject
        = CTextHelper::CreateTextAnnotation(empty, &lf, nullptr, 800, 1000, true);
    CAtlString bodyText = body.IsEmpty() ? CAtlString(L" ") : body;
    CComPtr<IAnnotation4Base> bodyObject
        = CTextHelper::CreateTextAnnotation(bodyText, &bf, nullptr, 800, 1000, true);
    if (!bodyObject)
        return E_FAIL;
    const float width = picture->get_RedrawRectF(true).Width;
    float l = 0, t = 0, r = 0, b = 0;
    if (SUCCEEDED(bodyObject->get_RawPosition(&l, &t, &r, &b))) {
        // Both sides move by the same amount, so the body keeps its width: with a picture 40 wide,
        // by 40 plus SPACEBEFOREANNOTATION.
        const float shift = width + SPACEBEFOREANNOTATION;
        bodyObject->put_RawPosition(l + shift, t, r + shift, b, true);
    }
    // The order must match LABEL_INDEX, BODY_INDEX and BUTTON_INDEX, by which LoadFromXML and
    // PutProperty find the parts.
    m_Annotations.Add(labelObject);
    m_Annotations.Add(bodyObject);
    m_Annotations.Add(picture);
    m_pLabel = labelObject;
    m_pWrapped = bodyObject;
    m_pButton = picture;
    // Rounded up, so a width of 40.2 is kept as 41 and not cut short.
    m_nLabelWidth = int64_t(std::ceil(width));
    CCompoundAnnotation::RecalculateBoundingRect(true);
    return S_OK;
}

HRESULT CJuniorQuestionChoiceDecorator::PutProperty(const CAnnProp& property)
{
    switch (int(property.m_ID)) {
    case kJuniorChoiceSymbol: {
        const CStringProp* record = dynamic_cast<const CStringProp*>(&property);
        if (!record)
            return E_INVALIDARG;
        // An unchanged label stops here and makes no new picture file.
        if (record->m_Value == m_strSymbolLabel)
            return S_OK;
        m_strSymbolLabel = record->m_Value;
        CComPtr<IAnnotation4Base> picture = MakeSymbolPicture(m_strSymbolLabel);
        IAnnotation4Base* old = Part(BUTTON_INDEX);
        // Without a new picture, or a place for it, the old one stays.
        if (!picture || !old)
            return S_OK;
        // The new picture takes the old one's rectangle, read before ReplacePart puts it in the
        // old one's place.
        float l = 0, t = 0, r = 0, b = 0;
        old->get_RawPosition(&l, &t, &r, &b);
        picture->put_RawPosition(l, t, r, b, true);
        ReplacePart(BUTTON_INDEX, picture);
        m_pButton = picture;
        // Lays the choice out again in the bounds it already had.
        return put_RawPosition(m_rcBounds);
    }
    case kJuniorChoiceSelected:
        // There are no looks: the flag is kept, the picture stays.
        if (const CBoolProp* record = dynamic_cast<const CBoolProp*>(&property)) {
            m_bSelected = record->m_Value;
            return S_OK;
        }
        return E_INVALIDARG;
    default:
        return CMultipleChoiceDecorator::PutProperty(property);
    }
}

HRESULT CJuniorQuestionChoiceDecorator::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    // Answers with the wording set through 151, not with the text of the label object, which
    // CreateNewChoice makes empty.
    if (int(property->m_ID) == kJuniorChoiceLabelText) {
        if (CStringProp* record = dynamic_cast<CStringProp*>(property)) {
            record->m_Value = m_strSymbolLabel;
            return S_OK;
        }
        return E_INVALIDARG;
    }
    return CMultipleChoiceDecorator::GetProperty(property);
}

HRESULT CJuniorQuestionChoiceDecorator::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    ReadChoiceElementAttributes(element, m_nLabelWidth, m_bLanguageDirection, m_strVoteMetadata);
    const HRESULT loaded = CCompoundAnnotation::LoadFromXML(element);
    if (FAILED(loaded))
        return loaded;
    CAnnotationManipulator::FixGroupRotations(this, m_Annotations, get_Rotation());
    // Parts are told apart by position alone, so any other count cannot be assigned and the load
    // fails.
    if (m_Annotations.GetCount() != 3)
        return E_INVALIDARG;
    m_pLabel = Part(LABEL_INDEX);
    m_pWrapped = Part(BODY_INDEX);
    m_pButton = Part(BUTTON_INDEX);
    return CCompoundAnnotation::RecalculateBoundingRect(true);
}

HRESULT CJuniorQuestionChoiceDecorator::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    // A read takes a junior choice of its label, body and symbol only.
    if (m_Annotations.GetCount() != 3)
        return CXMLAnnotationHelper::IncompleteObject;
    return SaveChoiceToXML("juniorquestionchoice", flavour, writer, index);
}

HRESULT CJuniorQuestionChoiceDecorator::DrawAnnotation(
    const Context& context, RectF clip, bool flag, float scale)
{
    // Draws the parts as a plain compound, passing over CMultipleChoiceDecorator.
    return CCompoundAnnotation::DrawAnnotation(context, clip, flag, scale);
}
