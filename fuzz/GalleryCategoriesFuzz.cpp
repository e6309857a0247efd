// A source's "gallery_categories.xml" from outside, read into an engine as
// if some of its identifiers were installed. Whatever the bytes, the read
// ends, the language lists and the sort work on what was read, and every
// file or pack name either is refused or names a path inside the source.

#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "COrvanDirectoryPath.h"
#include "FuzzSupport.h"

#include <string>

namespace {

void checkName(const CAtlString& source, const wchar_t* name)
{
    CAtlArray<CAtlString> spare;
    COrvanFilePath local;
    bool fetched = true;
    const HRESULT hr = CGalleryInstallation::Download(source.GetString(), name, source.GetString(), local,
        fetched, static_cast<CGalleryInstallationMetaObserver*>(nullptr), nullptr, 0, spare);
    FUZZ_CHECK(!fetched);
    if (SUCCEEDED(hr))
        FUZZ_CHECK(COrvanDirectoryPath(source).ContainsRealPath(local));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = mosaiq::fuzz::WriteFile("gallery_categories.xml", data, size);
    const std::string folder = mosaiq::fuzz::FreshDir("source");
    const CAtlString source(std::wstring(folder.begin(), folder.end()).c_str());
    CGalleryInstallation* engine = nullptr;
    FUZZ_CHECK(CGalleryInstallation::CreateInstance(&engine) == S_OK);
    engine->ReadCategoriesFile(COrvanFilePath(CAtlString(std::wstring(path.begin(), path.end()).c_str())),
        [](const CAtlString& id, CGalleryInstallationItem::Installed& out) {
            if (id.IsEmpty() || id[0] != L'i')
                return false;
            out.version = id.Mid(1);
            out.stringVersions.SetAt(L"fr", id.Mid(1));
            return true;
        });

    CAtlArray<CAtlString> target;
    target.Add(L"fr");
    CGalleryInstallationItem::SetTargetLanguageList(target);
    CAtlArray<CGalleryInstallationItem*> list;
    for (size_t i = 0; i < engine->GetCount(); ++i) {
        CGalleryInstallationItem* category = engine->GetAt(i);
        FUZZ_CHECK(category != nullptr);
        list.Add(category);
        CAtlArray<CAtlString> languages;
        category->GetLanguageList(languages, true);
        category->GetLanguageList(languages, false);
        category->GetUpdatedLanguageList(languages, true);
        CAtlArray<const wchar_t*> names;
        category->GetLanguagePacks(names, true);
        category->GetFileNames(names, false);
        for (size_t n = 0; n < names.GetCount(); ++n)
            checkName(source, names[n]);
        CGalleryInstallation::GetSizeString(category->GetDownloadSize());
    }
    CGalleryInstallationItem::Sort(list);
    CGalleryInstallation::DeleteInstance(&engine);
    return 0;
}
