// ".galleryitem" packages from outside, given as bytes: classified by their
// metadata, their manifest and metadata parsed as documents, and the format
// string of the metadata classified and searched.

#include "CGalleryItemFileHelper.h"
#include "FuzzSupport.h"

#include <tinyxml.h>

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = mosaiq::fuzz::WriteFile("item.galleryitem", data, size);
    const COrvanFilePath package(CAtlString(path.c_str()));

    const eGalleryItemType type = CGalleryItemFileHelper::GetGalleryItemType(package);
    (void)type;
    for (const wchar_t* entry : { L"imsmanifest.xml", L"metadata.xml" }) {
        boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
        const HRESULT result
            = CGalleryItemFileHelper::GetDocumentForInternalXMLFile(package, entry, document);
        FUZZ_CHECK(result == S_OK || result == E_FAIL || result == E_INVALIDARG);
    }

    // The bytes as a format string.
    const CAtlString format(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    CGalleryItemFileHelper::GetGalleryItemType(format.GetString());
    CGalleryItemFileHelper::HasSoundInAnnotation(format);
    CGalleryItemFileHelper::HasLinkInAnnotation(format);
    return 0;
}
