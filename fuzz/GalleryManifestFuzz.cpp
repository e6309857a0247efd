// The manifest of an unpacked ".galleryitem" package ("imsmanifest.xml"):
// pages, attachments, page groups and themes. A manifest that is not read
// leaves every output as it was.

#include "CGalleryItemFileHelper.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = mosaiq::fuzz::WriteFile("imsmanifest.xml", data, size);
    CAtlArray<CAtlString> pages, attachments, descriptions, titles, themes;
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groups;
    CAtlMap<CAtlString, CAtlString> pageThemes;
    CAtlString fileSource(L"unchanged");
    const bool read = CGalleryItemFileHelper::ParseManifestXml(COrvanFilePath(CAtlString(path.c_str())),
        pages, attachments, descriptions, titles, groups, themes, pageThemes, fileSource);
    if (!read) {
        FUZZ_CHECK(pages.IsEmpty() && attachments.IsEmpty() && descriptions.IsEmpty() && titles.IsEmpty());
        FUZZ_CHECK(themes.IsEmpty() && groups.IsEmpty() && pageThemes.IsEmpty());
        FUZZ_CHECK(fileSource == L"unchanged");
    } else {
        FUZZ_CHECK(attachments.GetCount() == descriptions.GetCount());
        for (size_t i = 0; i < groups.GetCount(); ++i)
            FUZZ_CHECK(groups[i] != nullptr);
    }
    return 0;
}
