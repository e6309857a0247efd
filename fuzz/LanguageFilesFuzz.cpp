// The language files: the master list ("languages.xml") as the language
// list, the language tools and the locale module read it, and the user's
// known-languages file, all from the same bytes.

#include "CLanguageTools.h"
#include "COrvanFilePath.h"
#include "FuzzSupport.h"
#include "LanguageList.h"
#include "SystemLocale.h"

#include <filesystem>

namespace {

struct Setup {
    Setup()
    {
        base = mosaiq::fuzz::FreshDir("lang");
        folder = base + "/Languages";
        std::filesystem::create_directories(folder);
        CLanguageTools::OverrideLanguagesXMLPath(CAtlString(folder.c_str()));
        OVLocale::OverrideLanguagesXMLPath(CAtlString(folder.c_str()));
        // The default reporter is a modal box.
        OVLocale::SetParseErrorReporter([](const QString&, const QString&) {});
    }
    std::string base;
    std::string folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Setup setup;
    const std::string path = mosaiq::fuzz::WriteFile("lang/Languages/languages.xml", data, size);
    const COrvanFilePath file(CAtlString(path.c_str()));

    LanguageXml::LanguageList list;
    if (list.Read(file)) {
        for (const LanguageXml::Language& language : list.GetAllLanguages())
            FUZZ_CHECK(LanguageXml::Language::IsSafeCode(language.Code));
    }
    list.GetLanguage(QStringLiteral("de_DE"), true);
    std::vector<LanguageXml::Language> known;
    list.LoadLanguageList(file, known);

    CLanguageTools::GetLangId(CAtlString(L"de_DE"));
    CLanguageTools::GetLangId(CAtlString(L"ca"));
    CLanguageTools::GetLocaleName(0x0407);
    CLanguageTools::GetLocaleID4ICU(0x0407);
    CLanguageTools::GetLangDescription(0x0407, true);
    CLanguageTools::GetLangCode(CAtlString(L"fr_FR"));
    CAtlArray<LANG_INFO> languages;
    CLanguageTools::GetInstalledLanguages(CAtlString(setup.base.c_str()).GetString(), &languages);
    FUZZ_CHECK(languages.GetCount() >= 1);

    GetMasterLanguagesXMLFile();
    GetAttributeFromLanguagesXML(CAtlString(L"de_DE"), "Code", "ID");
    GetAttributeFromLanguagesXML(0x0407u, "Code");
    return 0;
}
