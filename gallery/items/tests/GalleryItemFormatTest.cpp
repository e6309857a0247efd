/*
 * Checks the format text that CGalleryItemFileHelper builds for an object and the item type it
 * reads back from such a text. One table drives both: the text made for a row's object is
 * compared, then handed on to the type lookup, so the two functions are held to the same wording.
 * Most objects are property boxes that carry just a type and the few properties a row needs; the
 * pen and the text are real objects.
 */
#include "CGalleryItemFileHelper.h"
#include "CoAnnotationPen.h"
#include "CoAnnotationText.h"
#include "GalleryItemsTestSupport.h"
#include "RegisterInkAnnotations.h"

#include <functional>

using galleryitemstest::Hold;
using galleryitemstest::PropertyBox;
using galleryitemstest::Utf8;

namespace {

// Start of every expected text, so a row spells out only what follows.
const std::string kFormatBase = "application/x-orvanco-galleryitem;x-original-type=";

// The properties are set while the box is still at hand as its own type; afterwards it is seen
// only as an annotation. Without a function the box keeps just its type.
CComPtr<IAnnotation4Base> FormatBox(ANNOTATION_TYPE type, std::function<void(PropertyBox&)> set = nullptr)
{
    PropertyBox* box = new PropertyBox(type);
    if (set)
        set(*box);
    return Hold(box);
}

// Property 59 selects the picture format and property 12 names a sound. A null sound leaves
// property 12 unset, which differs from an empty text.
CComPtr<IAnnotation4Base> FormatPicture(int64_t stored, const wchar_t* sound = nullptr)
{
    return FormatBox(ANNOTATION_RASTERIMAGE, [=](PropertyBox& box) {
        box.numbers[59] = stored;
        if (sound)
            box.texts[12] = CAtlString(sound);
    });
}

// Property 9 holds the link, whose wording alone decides between page, shortcut and web.
CComPtr<IAnnotation4Base> FormatLinked(const wchar_t* link)
{
    return FormatBox(ANNOTATION_SHAPE, [=](PropertyBox& box) { box.texts[9] = CAtlString(link); });
}

TEST(GalleryItemFormat, FormatStringsOfObjects)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> pen;
    pen.Attach(new CoAnnotationPen(nullptr));
    // The pen is given points so that it is a drawn stroke and not an empty object.
    CAtlArray<PointF> points;
    points.Add(PointF(0, 0));
    points.Add(PointF(40, 30));
    pen->InitializeAnnotationFromVectorList(points);

    const struct {
        const char* what;
        CComPtr<IAnnotation4Base> object;
        // Compared in full, so the order of the marks counts too.
        std::string format;
        eGalleryItemType type;
    } cases[] = {
        { "drawn object", FormatBox(ANNOTATION_SHAPE), kFormatBase + "image/xml+svg", eGalleryItemTypeImage },
        { "JPEG", FormatPicture(1), kFormatBase + "image/jpeg", eGalleryItemTypeImage },
        { "PNG", FormatPicture(2), kFormatBase + "image/png", eGalleryItemTypeImage },
        { "GIF", FormatPicture(3), kFormatBase + "image/gif", eGalleryItemTypeImage },
        { "animated GIF", FormatPicture(4), kFormatBase + "image/gif;x-orvanco-scrivlet-animation=yes",
            eGalleryItemTypeImage },
        { "TIFF", FormatPicture(5), kFormatBase + "image/tiff", eGalleryItemTypeImage },
        { "unknown picture format", FormatPicture(0), kFormatBase + "image/xml+svg", eGalleryItemTypeImage },
        { "picture with sound", FormatPicture(2, L"sound.mp3"),
            kFormatBase + "audio/mp3;x-orvanco-scrivlet-sound=yes", eGalleryItemTypeSound },
        { "animated GIF with sound", FormatPicture(4, L"s.mp3"),
            kFormatBase + "audio/mp3;x-orvanco-scrivlet-animation=yes;x-orvanco-scrivlet-sound=yes",
            eGalleryItemTypeSound },
        { "Flash", FormatBox(ANNOTATION_FLASH), kFormatBase + "application/x-shockwave-flash",
            eGalleryItemTypeFlash },
        { "Flash with sound",
            FormatBox(ANNOTATION_FLASH, [](PropertyBox& b) { b.texts[12] = CAtlString(L"s"); }),
            kFormatBase + "audio/mp3;x-orvanco-scrivlet-sound=yes", eGalleryItemTypeSound },
        { "Flash video", FormatBox(ANNOTATION_VIDEO), kFormatBase + "flv-application/octet-stream",
            eGalleryItemTypeFlashVideo },
        { "page link", FormatLinked(L"page://3"), kFormatBase + "image/xml+svg;x-orvanco-scrivlet-link=page",
            eGalleryItemTypeImage },
        { "page command", FormatLinked(L"nextPage();"),
            kFormatBase + "image/xml+svg;x-orvanco-scrivlet-link=page", eGalleryItemTypeImage },
        { "command without call", FormatLinked(L"nextPage"),
            kFormatBase + "image/xml+svg;x-orvanco-scrivlet-link=web", eGalleryItemTypeImage },
        { "file link", FormatLinked(L"file://attachments/a.pdf"),
            kFormatBase + "image/xml+svg;x-orvanco-scrivlet-link=shortcut", eGalleryItemTypeImage },
        { "file link after blanks", FormatLinked(L" file://a.pdf"),
            kFormatBase + "image/xml+svg;x-orvanco-scrivlet-link=web", eGalleryItemTypeImage },
        { "3-D model", FormatBox(ANNOTATION_3D), kFormatBase + "model/xml+collada;x-original-type=3DObject",
            eGalleryItemType3DObject },
        { "math object", FormatBox(ANNOTATION_EQUATION), kFormatBase + "image/xml+svg;x-original-type=math",
            eGalleryItemTypeImage },
        { "text", CoAnnotationText::CreateInstance(nullptr),
            kFormatBase + "image/xml+svg;x-orvanco-scrivlet-text=yes", eGalleryItemTypeText },
        { "table", FormatBox(ANNOTATION_TABLE), kFormatBase + "image/xml+svg;x-orvanco-scrivlet-table=yes",
            eGalleryItemTypeImage },
        { "graph table", FormatBox(ANNOTATION_GRAPHTABLE),
            kFormatBase + "image/xml+svg;x-orvanco-scrivlet-table=yes", eGalleryItemTypeImage },
        { "pen strokes", pen, kFormatBase + "image/xml+svg;x-orvanco-scrivlet-ink=yes", eGalleryItemTypeInk },
    };
    for (const auto& c : cases) {
        const CAtlString format = CGalleryItemFileHelper::GetAnnotationFormat(c.object);
        EXPECT_EQ(Utf8(format), c.format) << c.what;
        // Uses the text just made and not the expected one, so a wrong format can show up in both
        // checks.
        EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(format.GetString()), c.type) << c.what;
    }
}

} // namespace
