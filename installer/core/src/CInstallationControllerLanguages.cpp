// The language-pack choice of the installation controller.

#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "CInstallationController.h"
#include "ConfigurationWrapper.h"
#include "Defaults.h"
#include "IORVANXMLWriter.h"
#include "LanguageList.h"
#include "OVLocale.h"

#include <algorithm>

using LanguageXml::Language;

namespace {

// Codes that differ only in case are one language.
bool lessByCode(const Language& a, const Language& b)
{
    return QString::compare(a.Code, b.Code, Qt::CaseInsensitive) < 0;
}

bool sameCode(const Language& a, const Language& b)
{
    return QString::compare(a.Code, b.Code, Qt::CaseInsensitive) == 0;
}

std::vector<Language>::iterator findByCode(std::vector<Language>& list, const Language& language)
{
    return std::find_if(list.begin(), list.end(), [&](const Language& l) { return sameCode(l, language); });
}

bool containsCode(const std::vector<Language>& list, const Language& language)
{
    return std::any_of(list.begin(), list.end(), [&](const Language& l) { return sameCode(l, language); });
}

// The sort comes first because std::unique only folds neighbours. It is stable, so of codes that
// differ in case the earliest entry survives: {EN, de, en} becomes {de, EN}.
void sortUnique(std::vector<Language>& list)
{
    std::stable_sort(list.begin(), list.end(), lessByCode);
    list.erase(std::unique(list.begin(), list.end(), sameCode), list.end());
}

// Both lists must already be sorted by lessByCode, or std::set_difference gives wrong results. The
// result keeps the entries and order of a: {de, EN, fr} without {en} is {de, fr}.
std::vector<Language> difference(const std::vector<Language>& a, const std::vector<Language>& b)
{
    std::vector<Language> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out), lessByCode);
    return out;
}

// A null engine means no calls at all and null entries are skipped, so f can use its item without
// a check.
template <typename F> void forEachLanguageCategory(CGalleryInstallation* engine, F f)
{
    if (!engine)
        return;
    for (size_t i = 0; i < engine->GetCount(); ++i)
        if (CGalleryInstallationItem* item = engine->GetAt(i))
            f(item);
}

} // namespace

// Without a language list this gives a default Language, so callers test IsValid() before they
// keep the result.
Language CInstallationController::LookUpLanguage(const CAtlString& code) const
{
    const auto list = ConfigurationWrapper::GetLanguageList();
    return list ? list->GetLanguage(QString(code), true) : Language();
}

bool CInstallationController::IsLanguageSelected(const Language& language) const
{
    return containsCode(m_AddedLanguages, language);
}

bool CInstallationController::IsLanguageBeingUpdated()
{
    if (!m_pInstallation || (m_AddedLanguages.empty() && m_UpdatedLanguages.empty()))
        return false;
    return GetInstallationState().m_bAllInstalledUpdating;
}

// Categories can offer the same pack, so codes are gathered with repeats and folded by sortUnique
// at the end. Both results are replaced, not extended, and come out empty when there is no engine.
void CInstallationController::ExtractLanguages(
    std::vector<Language>& all, std::vector<Language>& updated) const
{
    std::vector<Language> offered;
    std::vector<Language> changed;
    forEachLanguageCategory(m_pInstallation, [&](CGalleryInstallationItem* item) {
        CAtlArray<CAtlString> codes;
        item->GetLanguageList(codes, false);
        for (size_t i = 0; i < codes.GetCount(); ++i) {
            const Language language = LookUpLanguage(codes[i]);
            if (language.IsValid())
                offered.push_back(language);
        }
        CAtlArray<CAtlString> updatedCodes;
        item->GetUpdatedLanguageList(updatedCodes, true);
        for (size_t i = 0; i < updatedCodes.GetCount(); ++i) {
            const Language language = LookUpLanguage(updatedCodes[i]);
            if (language.IsValid())
                changed.push_back(language);
        }
    });
    sortUnique(offered);
    sortUnique(changed);
    all = offered;
    updated = changed;
}

// Rebuilds the installed, updated, available and known lists from the configuration and the
// engine, and trims the added list to match. The other methods here rely on the sorted,
// duplicate-free lists it leaves.
void CInstallationController::SyncLanguages()
{
    m_InstalledLanguages.clear();
    if (m_pConfiguration) {
        const CAtlArray<CAtlString>& locales = m_pConfiguration->GetLocaleList();
        for (size_t i = 0; i < locales.GetCount(); ++i) {
            const Language language = LookUpLanguage(locales[i]);
            if (language.IsValid())
                m_InstalledLanguages.push_back(language);
        }
    }
    std::vector<Language> all;
    ExtractLanguages(all, m_UpdatedLanguages);
    // All three lists are sorted before the differences below, which need sorted input. With de,
    // en, fr offered and en installed, de and fr stay available, and an added en is dropped.
    sortUnique(all);
    sortUnique(m_InstalledLanguages);
    sortUnique(m_AddedLanguages);
    m_AvailableLanguages = difference(all, m_InstalledLanguages);
    m_AddedLanguages = difference(m_AddedLanguages, m_InstalledLanguages);

    // Cleared first, so that without a language list or a file path nothing counts as known,
    // rather than the entries of an earlier call.
    m_KnownLanguages.clear();
    const auto list = ConfigurationWrapper::GetLanguageList();
    const COrvanFilePath known = GetKnownLanguagesFilePath();
    if (list && !known.IsEmptyPath())
        list->LoadLanguageList(known, m_KnownLanguages);
}

// Has to run after the gallery was read; without an engine it does nothing. SyncLanguages must
// come before the check of the current locale, since it fills both the known list and the
// available list that AddLanguageToUserList searches.
void CInstallationController::SelectDefaults()
{
    if (!m_pInstallation)
        return;
    forEachLanguageCategory(m_pInstallation, [](CGalleryInstallationItem* item) {
        if (item->GetIsInstalled() && item->GetIsUpdateAvailable())
            item->SetAction(eGalleryInstallationActionUpdate);
    });
    SyncLanguages();
    // A language offered in an earlier run is not proposed again.
    const Language current = LookUpLanguage(CAtlString(OVLocale::GetCurrentLocaleDirName(true)));
    if (current.IsValid() && !containsCode(m_KnownLanguages, current))
        AddLanguageToUserList(current);
    // AddLanguageToUserList already does this for a pack it adds; the call here also covers packs
    // that were in the list before, such as those from ForceAddedLanguages.
    if (!m_AddedLanguages.empty())
        SetLanguageAdded();
    if (!m_UpdatedLanguages.empty())
        SetUpdateLanguages();
}

// An empty path stands for "no record": SyncLanguages then loads nothing and SaveKnownLanguages
// returns false.
COrvanFilePath CInstallationController::GetKnownLanguagesFilePath() const
{
    if (!m_pConfiguration)
        return COrvanFilePath();
    COrvanDirectoryPath folder = m_pConfiguration->GetDestination();
    if (folder.IsEmptyPath())
        return COrvanFilePath();
    folder.AddDirectoryToPath(L"Uninstall");
    return folder.CreateFilePath(Defaults::KNOWN_LANGUAGES_FILE);
}

bool CInstallationController::SaveKnownLanguages()
{
    const COrvanFilePath file = GetKnownLanguagesFilePath();
    // Another set's folder keeps that set's languages.
    if (file.IsEmptyPath()
        || (m_pConfiguration
            && !ForeignCategoryList(m_pConfiguration->GetDestination(), m_pConfiguration->GetGuid())
                    .IsEmpty()))
        return false;
    // Written whole or not at all: the old file stays until Commit succeeds.
    IORVANXMLWriter* writer = nullptr;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriter(&writer, file)) || !writer)
        return false;
    // Once a step fails, ok short-circuits every later writer call, so the code falls through to
    // Discard and a single Release.
    bool ok = SUCCEEDED(writer->OutputXMLHeader()) && SUCCEEDED(writer->startElement("KnownLanguages"));
    // Available languages are written along with the installed ones, so a pack that was offered
    // but not chosen counts as known next time. The two lists share no code after SyncLanguages,
    // so none is written twice.
    for (const std::vector<Language>* list : { &m_InstalledLanguages, &m_AvailableLanguages }) {
        for (const Language& language : *list) {
            ok = ok && SUCCEEDED(writer->startElement("language"))
                && SUCCEEDED(writer->WriteTextAttribute("code", language.Code.toUtf8().constData()))
                && SUCCEEDED(writer->endElement("language"));
        }
    }
    ok = ok && SUCCEEDED(writer->endElement("KnownLanguages"));
    ok = ok && SUCCEEDED(writer->Commit());
    if (!ok)
        writer->Discard();
    writer->Release();
    return ok;
}

// Returns false, with nothing changed in the list, when the language is not available, no content
// will remain, or an observer declines. The question about too many languages starts at three:
// with two installed and none added it is not asked, with two installed and one added it is.
bool CInstallationController::AddLanguageToUserList(const Language& language)
{
    const auto offered = findByCode(m_AvailableLanguages, language);
    if (offered == m_AvailableLanguages.end())
        return false;
    const InstallationState& state = GetInstallationState();
    if (!state.m_bWillHaveContent)
        return false;
    if (state.m_bUpdateNotSelected && !AskObservers(EventCategoriesWillBeUpdated))
        return false;
    // Counted before the new pack goes in.
    if (m_InstalledLanguages.size() + m_AddedLanguages.size() > 2 && !AskObservers(EventTooManyLanguages))
        return false;
    // Taken from the available list, not from the argument, so the entry carries the code as the
    // language list spells it.
    const Language entry = *offered;
    // Inserting at the lower bound keeps the list sorted, which findByCode does not need but this
    // search itself and difference do: es goes between de and fr.
    m_AddedLanguages.insert(
        std::lower_bound(m_AddedLanguages.begin(), m_AddedLanguages.end(), entry, lessByCode), entry);
    SetLanguageAdded();
    return true;
}

// Returns false when the language was not added. The forced category updates are only taken back
// once the last pack is gone, which SetLanguagesRemoved checks itself.
bool CInstallationController::RemoveLanguageFromUserList(const Language& language)
{
    const auto added = findByCode(m_AddedLanguages, language);
    if (added == m_AddedLanguages.end())
        return false;
    m_AddedLanguages.erase(added);
    SetLanguagesRemoved();
    return true;
}

// Replaces the whole choice without asking the observers. SyncLanguages then drops repeats and
// languages that are already installed.
bool CInstallationController::SetAddedLanguages(const std::vector<Language>& languages)
{
    if (languages.empty()) {
        m_AddedLanguages.clear();
        SetLanguagesRemoved();
        return true;
    }
    m_AddedLanguages = languages;
    std::stable_sort(m_AddedLanguages.begin(), m_AddedLanguages.end(), lessByCode);
    SyncLanguages();
    SetLanguageAdded();
    return true;
}

// The flag is set only after both checks, so a refusal leaves the earlier choice as it was.
bool CInstallationController::SetUpdateLanguages()
{
    const InstallationState& state = GetInstallationState();
    if (!state.m_bInstalledRemain)
        return false;
    if (state.m_bUpdateNotSelected && !AskObservers(EventCategoriesWillBeUpdated))
        return false;
    m_bUpdateLanguages = true;
    SetLanguageAdded();
    return true;
}

// The result is false while added packs still need the forced updates, although the flag is
// cleared in any case.
bool CInstallationController::SetDontUpdateLanguages()
{
    m_bUpdateLanguages = false;
    return SetLanguagesRemoved();
}

// The flag and the list must both be cleared before the last call, because SetLanguagesRemoved
// gives up while either still asks for updates.
void CInstallationController::RemoveAllLanguagesFromUserList()
{
    SetDontUpdateLanguages();
    m_AddedLanguages.clear();
    SetLanguagesRemoved();
}

// Takes every listed language, whether or not the gallery offers it or has it installed, and
// leaves the category actions alone. Without a language list the choice becomes empty.
void CInstallationController::ForceAllLanguages()
{
    const auto list = ConfigurationWrapper::GetLanguageList();
    m_AddedLanguages = list ? list->GetAllLanguages() : std::vector<Language>();
}

// Needs no gallery, so GallerySetFactory can call it before one is read. Unknown codes are dropped
// and the first of several equal ones is kept. The order is the caller's, so the list may be
// unsorted until SyncLanguages runs.
void CInstallationController::ForceAddedLanguages(const std::vector<CAtlString>& codes)
{
    m_AddedLanguages.clear();
    for (const CAtlString& code : codes) {
        const Language language = LookUpLanguage(code);
        if (language.IsValid() && !containsCode(m_AddedLanguages, language))
            m_AddedLanguages.push_back(language);
    }
}

// Packs reach an installed category through an update, so each one is set to update even when it
// has no newer version. Categories marked for uninstall keep that action.
void CInstallationController::SetLanguageAdded()
{
    forEachLanguageCategory(m_pInstallation, [](CGalleryInstallationItem* item) {
        if (item->GetIsInstalled() && item->GetAction() != eGalleryInstallationActionUninstall)
            item->SetAction(eGalleryInstallationActionUpdate);
    });
}

// Acts only when neither updated nor added packs need the updates any more; otherwise it returns
// false and changes nothing. A category with an update of its own stays selected.
bool CInstallationController::SetLanguagesRemoved()
{
    if (!m_pInstallation || m_bUpdateLanguages || !m_AddedLanguages.empty())
        return false;
    // Only the updates forced for the packs are taken back.
    forEachLanguageCategory(m_pInstallation, [](CGalleryInstallationItem* item) {
        if (item->GetIsInstalled() && item->GetAction() == eGalleryInstallationActionUpdate
            && !item->GetIsUpdateAvailable())
            item->SetAction(eGalleryInstallationActionNone);
    });
    return true;
}

uint64_t CInstallationController::GetLanguagePackDownloadSize() const
{
    if (!m_pInstallation)
        return 0;
    // Installed languages count as well as added ones, since a category being installed or updated
    // needs its packs for both.
    CAtlArray<CAtlString> target;
    for (const Language& language : m_InstalledLanguages)
        target.Add(CAtlString(language.Code));
    for (const Language& language : m_AddedLanguages)
        target.Add(CAtlString(language.Code));
    // Only a local source folder can supply sizes from disk; an empty source or a URL cannot.
    const bool folder = !m_strSource.IsEmpty() && !CGalleryInstallation::IsBaseUrl(m_strSource);
    uint64_t total = 0;
    for (size_t i = 0; i < m_pInstallation->GetCount(); ++i) {
        const CGalleryInstallationItem* category = m_pInstallation->GetAt(i);
        const eGalleryInstallationAction action
            = category ? category->GetAction() : eGalleryInstallationActionNone;
        // A category that is left alone or uninstalled fetches no packs.
        if (action == eGalleryInstallationActionNone || action == eGalleryInstallationActionUninstall)
            continue;
        CAtlArray<CAtlString> files;
        CAtlArray<uint64_t> sizes;
        // The two arrays run in parallel: sizes[p] belongs to files[p].
        category->GetLanguagePackFiles(target, files, sizes);
        for (size_t p = 0; p < files.GetCount(); ++p) {
            // The listed size wins and the file on disk is asked only when it is 0. Listed sizes
            // of 1000 and 0, with a 500-byte file for the second, add 1500.
            uint64_t size = sizes[p];
            if (size == 0 && folder && CGalleryInstallation::IsSafeRelativeName(files[p])) {
                const COrvanFilePath file = COrvanDirectoryPath(m_strSource).CreateFilePath(files[p]);
                const uint32_t onDisk = file.FileExists() ? file.GetFileSize() : 0;
                // This value is counted as 0, or one such file would add about 4 GB to the total.
                size = onDisk == 0xFFFFFFFFu ? 0 : onDisk;
            }
            total += size;
        }
    }
    return total;
}
