/*
 * Checks the recent-search list in memory and as it is stored, one numbered preference value for
 * each text. The fixture clears the preferences before each test, and the helpers read and write
 * the raw values without going through the history. A test can therefore plant values before
 * building a history, or look at what its changes left behind. Building a second history shows
 * that the stored form can be read back. The last test checks the hook registration instead.
 */
#include "BuiltLocale.h"
#include "CGallery.h"
#include "CGalleryHooks.h"
#include "CGallerySearchHistory.h"
#include "GalleryBrowseHooks.h"
#include "IGalleryObserver.h"
#include "Preferences.h"

#include <QFile>
#include <QSettings>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The stored key, with no separator after the gallery's key.
CAtlString key()
{
    return CGallery::PreferencesPath + CAtlString(L"Recent Search Items");
}

std::wstring stored(int number)
{
    // The empty default makes a missing value and one stored empty look the same here.
    return std::wstring(GetPreferenceString(1, key(), CAtlString(QString::asprintf("Item%d", number)),
        CAtlString(), nullptr, CGallery::PreferenceFile));
}

// Goes round the history class, so a test can plant lists with gaps or leftovers. Numbers start at
// 1.
void store(int number, const wchar_t* text)
{
    WritePreferenceString(1, key(), CAtlString(QString::asprintf("Item%d", number)), CAtlString(text),
        CGallery::PreferenceFile);
}

std::vector<std::wstring> texts(const CGallerySearchHistory& history)
{
    std::vector<std::wstring> out;
    // The enumerator starts before the first text, so MoveNext must come before GetCurrent.
    for (CGalleryStringEnumerator e = history.GetEnumerator(); e.MoveNext();)
        out.emplace_back(e.GetCurrent());
    return out;
}

// Counts only while it lives: create it after any changes the test wants left out.
class Counter : public IGalleryObserver {
public:
    Counter() { CGallery::RegisterObserver(this); }
    ~Counter() override { CGallery::UnregisterObserver(this); }
    void OnGalleryNotification(eGalleryNotificationType type, CAtlArray<CGalleryObject*>&) override
    {
        changes += type == eGalleryNotificationSearchHistoryChanged;
    }
    int changes = 0;
};

boost::shared_ptr<IGalleryBrowseDisplay> noDisplay(const CAtlString&)
{
    return boost::shared_ptr<IGalleryBrowseDisplay>();
}

class SearchHistory : public ::testing::Test {
protected:
    // Without this a new history would load the texts an earlier test stored.
    void SetUp() override { RecursivePreferenceDelete(1, CAtlString(), CGallery::PreferenceFile); }
};

TEST_F(SearchHistory, ANewTextGoesFirstAndReplacesTheSameTextInAnyCase)
{
    CGallerySearchHistory history;
    Counter counter;
    history.Add(L"maps");
    history.Add(L"café");
    // The list is now café, maps. This add drops maps and puts Maps in front, leaving two texts.
    history.Add(L"Maps");
    EXPECT_EQ(texts(history), std::vector<std::wstring>({ L"Maps", L"café" }));
    // Replacing a text notifies once, not once for the removal and again for the insertion.
    EXPECT_EQ(counter.changes, 3);
    EXPECT_EQ(stored(1), L"Maps");
    EXPECT_EQ(stored(2), L"café");
    EXPECT_EQ(stored(3), L"");

    // Read back from the preferences file by a new history.
    CGallerySearchHistory reloaded;
    EXPECT_EQ(texts(reloaded), texts(history));
}

// The user's store also holds personal galleries' records: a history saved
// on a full disc (a file-size limit, SIGXFSZ ignored) leaves it as it was.
TEST_F(SearchHistory, ASaveOnAFullDiscKeepsTheStore)
{
    for (int i = 0; i < 50; ++i)
        store(i + 1, std::wstring(40, L'a' + i % 26).c_str());
    const QString file = std::unique_ptr<QSettings>(CreateQSettingsObject(1))->fileName();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    in.close();
    // The size limit and the ignored signal apply to a whole process, so a child takes them on and
    // the test run keeps its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Half the present size, so a complete rewrite of the file cannot fit.
        const rlimit limit { rlim_t(before.size() / 2), RLIM_INFINITY };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CGallerySearchHistory history;
        history.Add(L"a search long enough to need more room than there is");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal would fail here, before the file is compared.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_TRUE(in.readAll() == before);
}

TEST_F(SearchHistory, TheSameTextInAnotherCaseIsOneTextInAGermanLocale)
{
    BuiltLocale german(LC_ALL, "de_DE");
    if (!german.available())
        GTEST_SKIP() << "no German locale";
    CGallerySearchHistory history;
    // The two spellings differ only in a letter outside ASCII, so folding just A to Z would keep
    // both.
    history.Add(L"\u00C4pfel");
    history.Add(L"Birnen");
    history.Add(L"\u00E4pfel");
    EXPECT_EQ(texts(history), std::vector<std::wstring>({ L"\u00E4pfel", L"Birnen" }));
}

TEST_F(SearchHistory, KeepsTheNewestFortyAndWritesItem41Empty)
{
    CGallerySearchHistory history;
    // Planted after the history was built, so it is not part of the list and must be overwritten
    // by the saves.
    store(41, L"left over");
    for (int i = 1; i <= 41; ++i)
        history.Add((L"text " + std::to_wstring(i)).c_str());
    // Newest first: of 41 texts only "text 1" is dropped, so the list runs from 41 down to 2.
    const std::vector<std::wstring> kept = texts(history);
    ASSERT_EQ(kept.size(), 40u);
    EXPECT_EQ(kept.front(), L"text 41");
    EXPECT_EQ(kept.back(), L"text 2");
    EXPECT_EQ(stored(1), L"text 41");
    EXPECT_EQ(stored(40), L"text 2");
    EXPECT_EQ(stored(41), L"");
    EXPECT_EQ(CGallerySearchHistory().GetCount(), 40u);
}

TEST_F(SearchHistory, AStoredListEndsAtItsFirstGap)
{
    store(1, L"first");
    store(2, L"second");
    store(4, L"after the gap");
    CGallerySearchHistory history;
    EXPECT_EQ(texts(history), std::vector<std::wstring>({ L"first", L"second" }));
}

TEST_F(SearchHistory, RemoveAllEmptiesEveryValueWithoutNotifying)
{
    CGallerySearchHistory history;
    history.Add(L"one");
    history.Add(L"two");
    // Registered after the two adds, so only RemoveAll could raise the count.
    Counter counter;
    history.RemoveAll();
    EXPECT_EQ(history.GetCount(), 0u);
    EXPECT_EQ(counter.changes, 0);
    for (int i = 1; i <= 41; ++i)
        EXPECT_EQ(stored(i), L"");
    EXPECT_EQ(CGallerySearchHistory().GetCount(), 0u);
}

TEST_F(SearchHistory, TheFacadeGetsTheRealClassesThroughOneRegistration)
{
    // The hooks are shared by the whole process, so they are cleared here and again at the end.
    CGalleryHooks::Clear();
    CGalleryHooks::Browse earlier;
    earlier.browseDisplay = &noDisplay;
    CGalleryHooks::SetBrowse(earlier);
    RegisterGalleryBrowseHooks();
    const CGalleryHooks::Browse hooks = CGalleryHooks::GetBrowse();
    EXPECT_TRUE(hooks.browseDisplay) << "other hooks are kept";
    // Stops the test if a hook is missing, because the next line calls one.
    ASSERT_TRUE(hooks.searchHistory && hooks.searchResults && hooks.browseThread);
    EXPECT_TRUE(boost::dynamic_pointer_cast<CGallerySearchHistory>(hooks.searchHistory()));
    CGalleryHooks::Clear();
}

} // namespace
