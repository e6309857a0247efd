/*
 * Sorts a gallery item into category, usage and content kind from a format string of the form
 * type/subtype;name=value. The string is passed in directly or taken from the package's
 * metadata.xml. Parameters are read before the type is judged, because they can replace the type
 * and settle the usage. The type then decides the usage if it is still open, and an item left
 * without a category becomes a picture.
 */
#include "CGalleryFormatInfo.h"

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CGallery.h"
#include "COrvanFilePath.h"
#include "CZipHelper.h"
#include "ORVANSax.h"
#include "ORVANSaxContentHandler.h"

#include <cstdlib>

namespace {

// Stops the parse at the first "lom:format" and keeps its text.
class FormatFinder : public ORVANSaxContentHandler {
public:
    int32_t startElement(const ORVANSaxString&, const ORVANSaxString&, const ORVANSaxString& qualifiedName,
        const ORVANSaxAttributes&, const ORVANSaxString& text, unsigned long, unsigned long) override
    {
        if (qualifiedName != "lom:format")
            return 0;
        m_format = text.value();
        m_found = true;
        return 1;
    }

    CAtlString m_format;
    // Kept apart from the text so that an empty element still replaces the default format.
    bool m_found = false;
};

} // namespace

CGalleryFormatInfo::CGalleryFormatInfo(const wchar_t* format)
{
    Initialize(format);
}

CGalleryFormatInfo::CGalleryFormatInfo(const COrvanFilePath& package)
{
    // Used when the package has no readable metadata.xml or no format element. It ends as an
    // ordinary object in the Pictures category.
    CAtlString format = L"application/octet-stream";
    void* block = nullptr;
    unsigned long size = 0;
    if (CZipHelper::UnzipToMemory(package, CAtlString(L"metadata.xml"), &block, &size) && block) {
        FormatFinder finder;
        ORVANSax::ReadXml(static_cast<const char*>(block), size, &finder);
        if (finder.m_found)
            format = finder.m_format;
        // The finder's text was copied into its own string, so the block can go before the format
        // is used.
        free(block);
    }
    Initialize(format);
}

void CGalleryFormatInfo::Initialize(const wchar_t* format)
{
    CAtlArray<CAtlString> parts;
    // The limit of 1 splits at the first semicolon: image/png;a=1;b=2 gives image/png and a=1;b=2,
    // and the second part is split fully further down.
    CGallery::Split(format, parts, L";", 1);
    if (parts.GetCount() == 0)
        return;

    CAtlArray<CAtlString> media;
    CGallery::Split(parts[0], media, L"/", 1);
    // A string without a slash ends here, so not even the Pictures fallback is applied.
    if (media.GetCount() != 2)
        return;
    CAtlString type = media[0];
    CAtlString subtype = media[1];

    // A lesson activity stays one: only backgrounds and 3-D objects move it.
    auto setCategory = [this](eGalleryFormatInfoCategoryType category) {
        if (m_category != eGalleryFormatInfoCategoryLessonActivities)
            m_category = category;
    };

    if (parts.GetCount() > 1) {
        CAtlArray<CAtlString> parameters;
        CGallery::Split(parts[1], parameters, L";");
        // Parameters act in the order they stand. x-original-type has to precede the page and
        // website parameters if their image tests are to see the original type.
        for (size_t i = 0; i < parameters.GetCount(); ++i) {
            CAtlArray<CAtlString> pair;
            CGallery::Split(parameters[i], pair, L"=", 1);
            if (pair.GetCount() != 2)
                continue;
            const CAtlString& name = pair[0];
            const CAtlString& value = pair[1];
            if (name == L"x-original-type") {
                CAtlArray<CAtlString> original;
                CGallery::Split(value, original, L"/", 1);
                if (original.GetCount() > 0)
                    type = original[0];
                // A value without a slash replaces the type and keeps the old subtype.
                if (original.GetCount() > 1)
                    subtype = original[1];
            } else if (name == L"x-orvanco-scrivlet-link") {
                if (value == L"page")
                    m_linkKind = LinkPage;
                else if (value == L"web")
                    m_linkKind = LinkWeb;
                else if (value == L"shortcut")
                    m_linkKind = LinkShortcut;
            } else if (name == L"x-orvanco-scrivlet-sound") {
                // The value is not looked at; the parameter's presence is enough.
                m_sound = true;
                setCategory(eGalleryFormatInfoCategoryInteractive);
            } else if (name == L"x-orvanco-gallery-lessonactivity") {
                if (value == L"yes")
                    m_category = eGalleryFormatInfoCategoryLessonActivities;
            } else if (name == L"x-orvanco-scrivlet-page") {
                if (type == L"image" && subtype == L"xml+svg") {
                    if (value == L"background") {
                        m_category = eGalleryFormatInfoCategoryBackgrounds;
                        m_usage = UsageBackground;
                        m_contentKind = ContentBackgroundPage;
                    } else if (value == L"template") {
                        m_usage = UsageTemplate;
                        // A lesson activity keeps its category here but still takes the template
                        // usage and content kind.
                        setCategory(eGalleryFormatInfoCategoryScrivletFiles);
                        m_contentKind = ContentTemplatePage;
                    }
                } else if (value == L"theme") {
                    // Reached only for types other than image/xml+svg. Usage stays open, so the
                    // type below decides it.
                    m_category = eGalleryFormatInfoCategoryBackgrounds;
                }
            } else if (name == L"x-orvanco-scrivlet-animation") {
                if (value == L"yes") {
                    setCategory(eGalleryFormatInfoCategoryInteractive);
                    m_contentKind = ContentAnimation;
                }
            } else if (name == L"x-orvanco-gallery-website") {
                if (type == L"image" && value == L"yes")
                    setCategory(eGalleryFormatInfoCategoryWebsites);
            }
        }
    }

    // Skipped when a page parameter has already set a background or template usage. For audio/mp3
    // with the sound parameter, m_sound is already true, so the usage becomes UsageSound; plain
    // audio becomes UsageObject.
    if (m_usage == UsageNone) {
        if (type == L"audio") {
            m_usage = m_sound ? UsageSound : UsageObject;
            setCategory(eGalleryFormatInfoCategoryInteractive);
        } else if (type == L"video" || (type == L"flv-application" && subtype == L"octet-stream")) {
            m_contentKind = ContentAnimation;
            setCategory(eGalleryFormatInfoCategoryInteractive);
            m_usage = UsageObject;
        } else if (type == L"application" && subtype == L"x-shockwave-flash") {
            // Overrides an animation kind that a parameter may have set above.
            m_contentKind = ContentOrdinary;
            setCategory(eGalleryFormatInfoCategoryInteractive);
            m_flash = true;
            m_usage = UsageObject;
        } else if (type == L"application" && subtype == L"x-orvanco-scrivlet") {
            m_contentKind = ContentLessonDocument;
            setCategory(eGalleryFormatInfoCategoryScrivletFiles);
            m_usage = UsageObject;
        } else if (type == L"3DObject") {
            m_usage = UsageObject;
            // Assigned directly, so it replaces even the lesson activity category.
            m_category = eGalleryFormatInfoCategory3DObjects;
            m_3DObject = true;
        } else {
            m_usage = UsageObject;
        }
    }

    if (m_category == eGalleryFormatInfoCategoryNone)
        m_category = eGalleryFormatInfoCategoryPictures;
}
