// Text objects made for dropped links, addresses, files and sounds; declared
// with the toolbox in the core, defined here with the text helper.

#include "CAnnotationManipulator.h"

#include "CFontInfo.h"
#include "COrvanFilePath.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "IAnnotation4Base.h"
#include "ITempFileManager.h"
#include "PathNameFunctions.h"

#include <cstdint>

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

HRESULT CAnnotationManipulator::CreateTextAnnotationForURL(const CAtlString& address,
    const boost::shared_ptr<ITempFileManager>& workingSet, IAnnotation4Base** result)
{
    CComPtr<IAnnotation4Base> object = LinkTextsCreate(address, workingSet.get());
    if (object)
        object->PutProperty(CStringProp(PROPERTYID(9), address));
    return LinkTextsHandOver(object, result);
}

HRESULT CAnnotationManipulator::CreateTextAnnotationForLink(const CAtlString& link, const CAtlString& text,
    ITempFileManager* workingSet, IAnnotation4Base** result, int)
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
    // The link keeps the bytes of a name that is not UTF-8 (percent-encoded);
    // the text shows U+FFFD for each of them.
    const CAtlString path = file.GetFilePathString();
    const CAtlString link = path.Left(7) == L"file://" ? path : MakeFileLinkFromPath(path);
    CAtlString shown = file.GetFileName();
    for (int i = 0; i < shown.GetLength(); ++i) {
        const uint32_t code = uint32_t(shown[i]);
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            shown.SetAt(i, wchar_t(0xFFFD));
    }
    return CreateTextAnnotationForLink(link, shown, workingSet, result, 20);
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
