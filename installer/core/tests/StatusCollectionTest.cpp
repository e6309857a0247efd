/*
 * Checks how installation reports pass along a chain of observers, and how an engine's categories
 * and chosen actions are summed up into flags and sizes. The chain tests send reports by hand and
 * compare the collector's log with what a recording observer behind it received. The state tests
 * write a small categories file, read it into the fixture's engine, set actions and then call
 * Refresh. Reading comes before the actions, since these are looked up by category id.
 */
#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "InstallationState.h"
#include "StatusCollector.h"
#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <vector>

namespace {

class CountingObserver : public IGalleryInstallationObserver {
public:
    void InstallationProgress(
        eGalleryInstallationProgress kind, CGalleryInstallationItem*, const wchar_t*, int, int) override
    {
        kinds.push_back(kind);
    }
    std::vector<eGalleryInstallationProgress> kinds;
};

// An engine read from a categories file: category "iN" is installed
// (file "mN" at version 1), "nN" is not; "u" in the name marks a category
// whose source version 2 is an update.
class StateTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK); }
    void TearDown() override { CGalleryInstallation::DeleteInstance(&engine); }

    void read(const std::vector<std::pair<std::string, uint64_t>>& categories)
    {
        std::string xml = "<g><categories>";
        for (const auto& c : categories) {
            // Only the file's version changes; the category stays at 1. For "iu" the source offers
            // file "miu" at 2 while the callback below reports 1 as installed; "i1" has 1 on both
            // sides and so no update.
            const bool update = c.first.find('u') != std::string::npos;
            xml += "<c id='" + c.first + "' version='1' size='" + std::to_string(c.second)
                + "'><title/><files><f id='m" + c.first + "' version='" + (update ? "2" : "1")
                + "'>f</f></files></c>";
        }
        xml += "</categories></g>";
        const QString path = mosaiq::test::tempDir() + "/state.xml";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml.c_str());
        file.close();
        ASSERT_EQ(engine->ReadCategoriesFile(COrvanFilePath(CAtlString(path.toStdWString().c_str())),
                      [](const CAtlString& id, CGalleryInstallationItem::Installed& out) {
                          // The callback goes by file ids, so the category's first letter is at
                          // index 1: "mi1" counts as installed, "mn1" does not. The length test
                          // keeps the index inside the string.
                          if (id.GetLength() < 2 || id[1] != L'i')
                              return false;
                          out.version = L"1";
                          return true;
                      }),
            S_OK);
    }
    void act(const wchar_t* id, eGalleryInstallationAction action)
    {
        // The id must be one of those last read, as the item found is used directly.
        engine->GetByIdentifier(id)->SetAction(action);
    }

    CGalleryInstallation* engine = nullptr;
};

} // namespace

TEST(StatusCollectorTest, CollectsEveryFailureAndForwardsEveryReport)
{
    StatusCollector collector;
    CountingObserver next;
    EXPECT_EQ(collector.Attach(&next), &collector);
    collector.InstallationProgress(eGalleryInstallationProgressDownloading, nullptr, L"a", 0, 0);
    collector.InstallationProgress(eGalleryInstallationProgressFailed, nullptr, L"a", 0, 0);
    collector.InstallationProgress(eGalleryInstallationProgressFailed, nullptr, L"a", 0, 0);
    collector.InstallationProgress(eGalleryInstallationProgressFailed, nullptr, nullptr, 0, 0);
    // Four reports went in and the Downloading one is not logged. The same name twice gives two
    // entries, and a null name is kept as an empty one.
    ASSERT_EQ(collector.GetLog().size(), 3u);
    EXPECT_EQ(collector.GetLog()[0], CAtlString(L"a"));
    EXPECT_EQ(collector.GetLog()[1], CAtlString(L"a"));
    EXPECT_TRUE(collector.GetLog()[2].IsEmpty());
    EXPECT_EQ(next.kinds.size(), 4u);
    collector.Clear();
    EXPECT_TRUE(collector.GetLog().empty());

    // Without a next observer the link swallows reports; failures still count.
    StatusCollector alone;
    alone.InstallationProgress(eGalleryInstallationProgressFailed, nullptr, L"b", 0, 0);
    EXPECT_EQ(alone.GetLog().size(), 1u);
    IGalleryInstallationObserverChain link;
    link.InstallationProgress(eGalleryInstallationProgressFailed, nullptr, L"b", 0, 0);
    CountingObserver other;
    // Attach returns the collector itself, so the second call replaces next with other instead of
    // adding a link behind next. That is why next stays at 4 reports and other gets the one sent
    // now.
    collector.Attach(&next)->Attach(&other);
    collector.InstallationProgress(eGalleryInstallationProgressComplete, nullptr, L"", 100, 100);
    EXPECT_EQ(next.kinds.size(), 4u);
    EXPECT_EQ(other.kinds.size(), 1u);
}

TEST_F(StateTest, NullAndEmptyEngines)
{
    InstallationState state;
    // Without an engine the state stays unrefreshed and does not claim to be empty; an engine
    // without categories, read below, gives both flags.
    state.Refresh(nullptr);
    EXPECT_FALSE(state.m_bRefreshed);
    EXPECT_FALSE(state.m_bWillBeEmpty);
    read({});
    state.Refresh(engine);
    EXPECT_TRUE(state.m_bRefreshed);
    EXPECT_TRUE(state.m_bWillBeEmpty);
    EXPECT_FALSE(state.m_bWillHaveContent || state.m_bInstalledRemain || state.m_bActionSelected
        || state.m_bUpdateNotSelected || state.m_bAllInstalledUpdating);
    EXPECT_EQ(state.m_nInstallSize + state.m_nUninstallSize, 0u);
}

TEST_F(StateTest, Refresh)
{
    struct Flags {
        bool content, remain, selected, empty, updateNotSelected, allUpdating;
        uint64_t install, uninstall;
    };
    // Not every action counts towards the sizes. In the last row n1 adds its 7, the alternate
    // install of n2 adds none of its 8, and uninstalling n3, which is not installed, adds nothing.
    // The first row's 5000000000 + 10 does not fit in 32 bits.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, uint64_t>> categories;
        std::vector<std::pair<std::wstring, eGalleryInstallationAction>> actions;
        Flags flags;
    } cases[] = {
        { "all installed, all uninstalled", { { "i1", 10 }, { "i2", 5000000000ull } },
            { { L"i1", eGalleryInstallationActionUninstall },
                { L"i2", eGalleryInstallationActionUninstall } },
            { false, false, true, true, false, false, 0, 5000000010ull } },
        { "one update chosen", { { "iu", 3 } }, { { L"iu", eGalleryInstallationActionUpdate } },
            { true, true, true, false, false, true, 0, 0 } },
        { "one update chosen, another installed stays", { { "iu", 3 }, { "i2", 4 } },
            { { L"iu", eGalleryInstallationActionUpdate } },
            { true, true, true, false, false, false, 0, 0 } },
        { "an update nobody chose", { { "iu", 3 } }, {}, { true, true, false, false, true, false, 0, 0 } },
        { "none chosen, nothing installed", { { "n1", 3 } }, {},
            { false, false, false, true, false, false, 0, 0 } },
        { "installs and odd actions", { { "n1", 7 }, { "n2", 8 }, { "n3", 9 } },
            { { L"n1", eGalleryInstallationActionInstall },
                { L"n2", eGalleryInstallationActionInstallAlternate },
                { L"n3", eGalleryInstallationActionUninstall } },
            { true, false, true, false, false, true, 7, 0 } },
    };
    for (const Case& c : cases) {
        // Each case gets a new engine, so categories and actions of the one before cannot carry
        // over; TearDown deletes the last one.
        CGalleryInstallation::DeleteInstance(&engine);
        ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
        read(c.categories);
        for (const auto& a : c.actions)
            act(a.first.c_str(), a.second);
        InstallationState state;
        state.Refresh(engine);
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(state.m_bRefreshed);
        EXPECT_EQ(state.m_bWillHaveContent, c.flags.content);
        EXPECT_EQ(state.m_bInstalledRemain, c.flags.remain);
        EXPECT_EQ(state.m_bActionSelected, c.flags.selected);
        EXPECT_EQ(state.m_bWillBeEmpty, c.flags.empty);
        EXPECT_EQ(state.m_bUpdateNotSelected, c.flags.updateNotSelected);
        // Expected false when another installed category stays as it is, yet true in the last row,
        // where nothing is installed but actions are chosen.
        EXPECT_EQ(state.m_bAllInstalledUpdating, c.flags.allUpdating);
        EXPECT_EQ(state.m_nInstallSize, c.flags.install);
        EXPECT_EQ(state.m_nUninstallSize, c.flags.uninstall);
        state.Reset();
        EXPECT_FALSE(state.m_bRefreshed || state.m_bWillHaveContent || state.m_bActionSelected);
    }
}
