/*
 * Builds the format string that describes an annotation: a fixed item type, then parameters parted
 * by semicolons. The annotation type picks a source type, a picture's stored kind refines it, and
 * a sound replaces it. Flags for animation, sound, link, ink, text and table follow in a fixed
 * order. The annotation's properties are only read, and a text property that fails or is empty
 * just leaves its parameters out.
 */
#include "AnnotationTypes.h"
#include "CAnnotationManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "IAnnotation4Base.h"

namespace {

// A text property that reads and is not empty.
bool GalleryItemFormatText(IAnnotation4Base* annotation, int code, CAtlString& text)
{
    CStringProp property { PROPERTYID(code) };
    if (FAILED(annotation->GetProperty(&property)) || property.m_Value.IsEmpty())
        return false;
    text = property.m_Value;
    return true;
}

const wchar_t* GalleryItemFormatLinkKind(const CAtlString& link)
{
    if (link.Left(7) == L"file://")
        return L"shortcut";
    if (link.Left(7) == L"page://")
        return L"page";
    if (link == L"firstPage();" || link == L"lastPage();" || link == L"nextPage();"
        || link == L"previousPage();")
        return L"page";
    return L"web";
}

} // namespace

CAtlString CGalleryItemFileHelper::GetAnnotationFormat(IAnnotation4Base* annotation)
{
    CAtlString result(L"application/x-orvanco-galleryitem");
    CAtlString source(L"image/xml+svg");
    bool animated = false;

    const ANNOTATION_TYPE type = annotation->GetAnnotationType();
    switch (type) {
    case ANNOTATION_RASTERIMAGE: {
        CLongProp stored { PROPERTYID(59) };
        // A picture whose property can't be read, or holds a value outside 1 to 5, keeps the SVG
        // source. 3 and 4 both mean GIF; 4 alone sets the animation flag.
        if (SUCCEEDED(annotation->GetProperty(&stored))) {
            switch (stored.m_Value) {
            case 1:
                source = L"image/jpeg";
                break;
            case 2:
                source = L"image/png";
                break;
            case 3:
                source = L"image/gif";
                break;
            case 4:
                source = L"image/gif";
                animated = true;
                break;
            case 5:
                source = L"image/tiff";
                break;
            default:
                break;
            }
        }
        break;
    }
    case ANNOTATION_FLASH:
        source = L"application/x-shockwave-flash";
        break;
    case ANNOTATION_VIDEO:
        source = L"flv-application/octet-stream";
        break;
    case ANNOTATION_3D:
        source = L"model/xml+collada";
        break;
    default:
        break;
    }

    CAtlString text;
    // Overrides what the switch chose: a PNG picture with sound gives x-original-type=audio/mp3.
    const bool sound = GalleryItemFormatText(annotation, 12, text);
    if (sound)
        source = L"audio/mp3";
    CAtlString link;
    const bool linked = GalleryItemFormatText(annotation, 9, link);

    result += L";x-original-type=";
    result += source;
    if (animated)
        result += L";x-orvanco-scrivlet-animation=yes";
    if (sound)
        result += L";x-orvanco-scrivlet-sound=yes";
    if (linked) {
        result += L";x-orvanco-scrivlet-link=";
        result += GalleryItemFormatLinkKind(link);
    }
    if (CAnnotationManipulator::HasOnlyPenAnnotations(annotation))
        result += L";x-orvanco-scrivlet-ink=yes";
    if (type == ANNOTATION_TEXT)
        result += L";x-orvanco-scrivlet-text=yes";
    if (type == ANNOTATION_TABLE || type == ANNOTATION_GRAPHTABLE)
        result += L";x-orvanco-scrivlet-table=yes";
    // Here x-original-type appears a second time: a silent equation gives
    // x-original-type=image/xml+svg, then x-original-type=math.
    if (type == ANNOTATION_EQUATION)
        result += L";x-original-type=math";
    if (type == ANNOTATION_3D)
        result += L";x-original-type=3DObject";
    return result;
}
