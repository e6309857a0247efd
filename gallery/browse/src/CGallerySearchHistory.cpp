#include "CGallerySearchHistory.h"

#include "CGallery.h"
#include "CGalleryStringCollection.h"
#include "Preferences.h"
#include "SettingsFileWriter.h"

#include <QSettings>
#include <memory>

namespace {

// User scope.
constexpr int Scope = 1;

CAtlString keyPath()
{
    // No separator: the stored key has always been "...GalleryRecent Search Items".
    CAtlString path = CGallery::PreferencesPath;
    path += CGallerySearchHistory::PREFERENCES_KEY_NAME;
    return path;
}

// The store's comparison orders texts that differ only in case; the history
// treats them as one, so both sides are lowered first.
bool sameText(const wchar_t* a, const wchar_t* b)
{
    CAtlString lowerA(a);
    CAtlString lowerB(b);
    return CGallery::CompareStrings(lowerA.MakeLower(), lowerB.MakeLower()) == 0;
}

CAtlString valueName(int number)
{
    return CAtlString(QString::asprintf("Item%01d", number));
}

} // namespace

const wchar_t* const CGallerySearchHistory::PREFERENCES_KEY_NAME = L"Recent Search Items";
const wchar_t* const CGallerySearchHistory::PREFERENCES_VALUE_NAME_FORMAT = L"Item%01d";

CGallerySearchHistory::CGallerySearchHistory()
{
    CGalleryStringCollection::CreateInstance(&m_texts);
    if (!m_texts)
        return;
    const CAtlString key = keyPath();
    for (int number = 1; number <= MAX_SEARCH_HISTORY; ++number) {
        const CAtlString text = GetPreferenceString(
            Scope, key, valueName(number), CAtlString(), nullptr, CGallery::PreferenceFile);
        // A gap ends the list, as the writer leaves one after the last text.
        if (text.IsEmpty())
            break;
        wchar_t* copy = nullptr;
        if (FAILED(CGallery::AllocateString(text.GetString(), &copy)))
            break;
        if (FAILED(m_texts->Add(copy, true))) {
            CGallery::FreeString(&copy);
            break;
        }
    }
}

CGallerySearchHistory::~CGallerySearchHistory()
{
    CGalleryStringCollection::DeleteInstance(&m_texts);
}

CGalleryStringEnumerator CGallerySearchHistory::GetEnumerator() const
{
    return m_texts ? m_texts->GetEnumerator() : CGalleryStringEnumerator();
}

unsigned long CGallerySearchHistory::GetCount() const
{
    return m_texts ? m_texts->GetCount() : 0;
}

void CGallerySearchHistory::Add(const wchar_t* text)
{
    if (!m_texts)
        return;
    wchar_t* copy = nullptr;
    if (FAILED(CGallery::AllocateString(text, &copy)))
        return;
    for (unsigned long i = m_texts->GetCount(); i-- > 0;) {
        if (sameText(m_texts->GetAt(i), copy))
            m_texts->RemoveAt(i);
    }
    while (m_texts->GetCount() >= unsigned(MAX_SEARCH_HISTORY))
        m_texts->RemoveAt(m_texts->GetCount() - 1);
    if (FAILED(m_texts->InsertAt(0, copy, true)))
        CGallery::FreeString(&copy);
    save();
    CGallery::NotifyObservers(
        eGalleryNotificationSearchHistoryChanged, static_cast<CGalleryObject*>(nullptr));
}

void CGallerySearchHistory::RemoveAll()
{
    if (m_texts)
        m_texts->Clear();
    CAtlArray<CAtlString> empty;
    write(empty, MAX_SEARCH_HISTORY + 1);
}

void CGallerySearchHistory::save() const
{
    CAtlArray<CAtlString> texts;
    for (unsigned long i = 0; i < m_texts->GetCount() && i < unsigned(MAX_SEARCH_HISTORY); ++i)
        texts.Add(CAtlString(m_texts->GetAt(i)));
    // An empty value after the last text, so a reader always finds an end.
    write(texts, int(texts.GetCount()) + 1);
}

void CGallerySearchHistory::write(const CAtlArray<CAtlString>& texts, int values)
{
    // Item1 .. Item<values> in one save of the store (where the preference
    // functions write them one save each); texts beyond the list are
    // written empty. Failures are ignored: the list in memory stays right,
    // and a save that fails (a full disc) keeps the store as it was.
    std::unique_ptr<QSettings> settings(CreateQSettingsObject(Scope));
    if (!settings)
        return;
    const QString file = settings->fileName();
    settings.reset();
    const QString key = ConvertSeparators(keyPath());
    SettingsFileWriter::Change(file, [&](QSettings& store) {
        for (int number = 1; number <= values; ++number) {
            const CAtlString text = size_t(number) <= texts.GetCount() ? texts[number - 1] : CAtlString();
            store.setValue(key + QLatin1Char('/') + QString(valueName(number)), QString(text));
        }
    });
}
