// Text objects made for dropped links, addresses, files and sounds; declared
// with the toolbox in the core, defined here with the text helper.

#include "CAnnotationManipulator.h"

#include "CFontInfo.h"
#include "COrvanFilePath.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "IAnnotation4Base.h"
#include "ITempFileManager.h"

namespace {

CComPtr<IAnnotation4Base> LinkTextsCreate(const CAtlString& shown, ITempFileManager* workingSet)
{
    CFontInfo font(L"Times New Roman", 0, 20, false, false, false, 0);
    CAtlString text = shown;
    return CTextHelper::CreateTextAnnotation(text, &font, workingSet, 800, 400, true);
}

// A text whose drawing starts left of the page is moved right onto it.
void LinkTextsMoveIntoView(IAnnotation4Base* object)
{
    const tagRECT redraw = object->get_RedrawRect(true, 1.0f);
    if (redraw.left >= 0)
        return;
    float left = 0, top = 0, right = 0, bottom = 0;
    object->get_RawPosition(&left, &top, &right, &bottom);
    object->put_RawPosition(left - float(redraw.left), top, right - float(redraw.left), bottom, true);
}

HRESULT LinkTextsHandOver(CComPtr<IAnnotation4Base>& object, IAnnotation4Base** result)
{
    if (result)
        *result = object.Detach();
    return S_OK;
}

} // namespace

HRESULT CAnnotationManipulator::CreateTextAnnotationForURL(
    const CAtlString& address, const boost::shared_ptr<ITempFileManager>& workingSet, IAnnotation4Base** result)
{
    CComPtr<IAnnotation4Base> object = LinkTextsCreate(address, workingSet.get());
    if (object)
        object->PutProperty(CStringProp(PROPERTYID(9), address));
    return LinkTextsHandOver(object, result);
}

HRESULT CAnnotationManipulator::CreateTextAnnotationForLink(
    const CAtlString& link, const CAtlString& text, ITempFileManager* workingSet, IAnnotation4Base** result, int)
{
    CComPtr<IAnnotation4Base> object = LinkTextsCreate(text, workingSet);
    if (object) {
        object->PutProperty(CStringProp(PROPERTYID(9), link));
        LinkTextsMoveIntoView(object);
    }
    return LinkTextsHandOver(object, result);
}

HRESULT CAnnotationManipulator::CreateTextAnnotationForFile(
    const COrvanFilePath& file, ITempFileManager* workingSet, IAnnotation4Base** result)
{
    const CAtlString path = file.GetFilePathString();
    const CAtlString link = path.Left(7) == L"file://" ? path : CAtlString(L"file://") + path;
    return CreateTextAnnotationForLink(link, file.GetFileName(), workingSet, result, 20);
}

HRESULT CAnnotationManipulator::CreateAnnotationForSound(
    const CAtlString& sound, const CAtlString& text, ITempFileManager* workingSet, IAnnotation4Base** result)
{
    CComPtr<IAnnotation4Base> object = LinkTextsCreate(text, workingSet);
    if (object) {
        object->PutProperty(CStringProp(PROPERTYID(12), sound));
        LinkTextsMoveIntoView(object);
    }
    return LinkTextsHandOver(object, result);
}
