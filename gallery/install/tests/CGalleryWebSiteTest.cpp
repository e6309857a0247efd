/*
 * Checks web site links from stored preferences to cached icon. The WebSiteTest fixture empties
 * the stored links and starts a loopback HTTP server whose address becomes siteUrl. A test then
 * seeds preferences with storeSite and icons with writeFile, runs LoadSites or edits a site, and
 * compares the sites, the icon files and the server's request log. The icon cache folder lies
 * outside the fixture and is not emptied between tests, so a test that depends on an icon's age or
 * absence has to set that up itself before loading.
 */
#include "CGalleryWebSite.h"

#include "CGallery.h"
#include "CGalleryHooks.h"
#include "CGalleryWebSiteCollection.h"
#include "GalleryInstallHooks.h"
#include "HttpTestServer.h"
#include "Preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;

namespace {

QString str(const CAtlString& s)
{
    return QString::fromWCharArray(s.GetString());
}

CAtlString wide(const QString& s)
{
    return CAtlString(s.toStdWString().c_str());
}

// Must name the same WebSites branch that SetUp deletes, or links stored by one test would leak
// into the next.
CAtlString siteKey(const wchar_t* identifier)
{
    CAtlString key = CGallery::PreferencesPath;
    key += L"\\WebSites\\";
    key += identifier;
    return key;
}

// A null title or url leaves that value unwritten, which is how a test stores an incomplete link.
void storeSite(int scope, const wchar_t* identifier, const wchar_t* title, const wchar_t* url)
{
    if (title)
        WritePreferenceString(scope, siteKey(identifier), L"Title", title, CGallery::PreferenceFile);
    if (url)
        WritePreferenceString(scope, siteKey(identifier), L"Url", url, CGallery::PreferenceFile);
}

// Spells out the cache naming by hand, so identifier "fresh" gives fresh_favicon.ico in the cache
// folder. If the class names its icons differently, the tests look at the wrong file.
QString faviconOf(const wchar_t* identifier)
{
    return QDir(str(CGallery::GetCacheFolderPath().GetDirectoryPathString()))
        .filePath(QString::fromWCharArray(identifier) + "_favicon.ico");
}

// Sets the modification time back by ageSeconds, so 25 * 3600 makes the file look 25 hours old.
// The folder is created first because opening a file does not create its parents. A failed ASSERT
// here leaves this helper but does not stop the calling test.
void writeFile(const QString& path, const QByteArray& bytes, qint64 ageSeconds)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.flush(); // a later flush would move the time again
    ASSERT_TRUE(file.setFileTime(
        QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class WebSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both scopes are emptied, since LoadSites reads both and would pick up links left by an
        // earlier test.
        for (int scope : { 0, 1 })
            RecursivePreferenceDelete(
                scope, CGallery::PreferencesPath + L"\\WebSites", CGallery::PreferenceFile);
        ASSERT_TRUE(server.start());
        // The served bytes differ from the "OLD" that tests write to the cache, so the file
        // content tells whether a download replaced it.
        server.setResource("/favicon.ico", HttpResource::content("NEWICON", "image/x-icon"));
        // The path and query are there to be dropped: the icon is expected at /favicon.ico, not
        // below /page.
        siteUrl = wide(server.url("/page?x=1").toString());
    }

    HttpTestServer server;
    CAtlString siteUrl;
};

} // namespace

TEST(WebSiteFavicon, FetchedOverPlainHttpFromTheSiteRoot)
{
    // The scheme becomes http while an explicit port stays, so https on 8443 turns into http on
    // 8443. Path and query go, and text that is no address gives an empty string.
    const struct {
        const wchar_t* url;
        const char* favicon;
    } cases[] = {
        { L"https://host.example:8443/p?q=1", "http://host.example:8443/favicon.ico" },
        { L"http://host.example/a/b", "http://host.example/favicon.ico" },
        { L"not a url", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.url).toStdString());
        EXPECT_EQ(str(CGalleryWebSite::FaviconUrl(c.url)), c.favicon);
    }
}

TEST(WebSiteIdentifier, OnlyPlainNamesAreStored)
{
    // The identifier becomes part of a preference key and of a file name, so dot names and both
    // kinds of slash are refused along with the empty name.
    for (const wchar_t* bad : { L"", L".", L"..", L"../x", L"a/b", L"a\\b" })
        EXPECT_FALSE(CGalleryWebSite::IsSafeIdentifier(bad));
    EXPECT_TRUE(CGalleryWebSite::IsSafeIdentifier(L"site 1"));
    // A NUL inside would cut the name short once it becomes a file name.
    for (const QString& cut : { QString::fromUtf8("a\0b", 3), QString::fromUtf8("....\0\0\\,x", 9) })
        EXPECT_FALSE(CGalleryWebSite::IsSafeIdentifier(CAtlString(cut)));

    CGalleryWebSite* site = nullptr;
    ASSERT_EQ(CGalleryWebSite::CreateInstance(&site), S_OK);
    // A pointer that already holds an instance is refused, and the first instance stays usable for
    // the calls below.
    EXPECT_EQ(CGalleryWebSite::CreateInstance(&site), E_POINTER);
    // Scope -1 fails even with a good identifier; the next two calls have a good scope and a bad
    // identifier.
    EXPECT_FALSE(site->LoadSettings(-1, L"a"));
    EXPECT_FALSE(site->LoadSettings(1, L""));
    EXPECT_FALSE(site->LoadSettings(1, L"../escape"));
    CGalleryWebSite::DeleteInstance(&site);
    EXPECT_EQ(site, nullptr);
}

TEST_F(WebSiteTest, LoadsBothScopesAndSkipsIncompleteLinks)
{
    // The same identifier in both scopes gives two separate sites; the user's entry does not hide
    // the system's.
    storeSite(0, L"same", L"System", siteUrl);
    storeSite(1, L"same", L"User", siteUrl);
    storeSite(1, L"notitle", nullptr, siteUrl);
    storeSite(1, L"nourl", L"No address", nullptr);
    // A metadata file that is not LOM: the stored title stands.
    const QString bad = QDir::temp().filePath("bad-lom.xml");
    writeFile(bad, "<notlom><<", 0);
    storeSite(1, L"badmeta", L"Stored title", siteUrl);
    WritePreferenceString(1, siteKey(L"badmeta"), L"MetadataXml", wide(bad), CGallery::PreferenceFile);

    CGalleryWebSiteCollection sites;
    sites.LoadSites();
    QStringList loaded;
    // The last two values go in through one arg call, so a percent sign in an identifier or title
    // is not taken for a place marker.
    for (CGalleryWebSite* site : sites)
        loaded << QString("%1:%2:%3")
                      .arg(site->GetScope())
                      .arg(QString::fromWCharArray(site->GetIdentifier()),
                          QString::fromWCharArray(site->GetTitle()));
    // Sorted because the order in which the sites are loaded is not under test.
    loaded.sort();
    EXPECT_EQ(loaded, QStringList({ "0:same:System", "1:badmeta:Stored title", "1:same:User" }));
}

TEST_F(WebSiteTest, StaleFaviconsAreFetchedAtLoad)
{
    storeSite(1, L"fresh", L"Fresh", siteUrl);
    storeSite(1, L"stale", L"Stale", siteUrl);
    storeSite(1, L"none", L"None", siteUrl);
    // The two ages lie on either side of one day: 23 hours is still fresh, 25 hours is stale.
    writeFile(faviconOf(L"fresh"), "OLD", 23 * 3600);
    writeFile(faviconOf(L"stale"), "OLD", 25 * 3600);
    // SetUp does not clear the cache folder, so an icon from an earlier run has to go.
    QFile::remove(faviconOf(L"none"));

    CGalleryWebSiteCollection sites;
    sites.LoadSites();
    // One request for "stale" and one for "none"; "fresh" causes none.
    EXPECT_EQ(server.requests("/favicon.ico").size(), 2);
    EXPECT_EQ(readFile(faviconOf(L"fresh")), "OLD");
    EXPECT_EQ(readFile(faviconOf(L"stale")), "NEWICON");
    EXPECT_EQ(readFile(faviconOf(L"none")), "NEWICON");
    for (CGalleryWebSite* site : sites)
        EXPECT_TRUE(site->HasFavicon());
}

TEST_F(WebSiteTest, OversizedOrMissingFaviconKeepsTheOldOne)
{
    storeSite(1, L"keep", L"Keep", siteUrl);
    // At 30 hours the icon is stale, so the load does try to replace it.
    writeFile(faviconOf(L"keep"), "OLD", 30 * 3600);
    // One byte over the limit is enough for the download to be dropped and the old file kept.
    server.setResource("/favicon.ico", HttpResource::generated(CGalleryWebSite::MaxFaviconSize + 1));
    CGalleryWebSiteCollection sites;
    sites.LoadSites();
    EXPECT_EQ(readFile(faviconOf(L"keep")), "OLD");
    server.setResource("/favicon.ico", HttpResource::error(404));
    (*sites.begin())->DownloadFavicon();
    EXPECT_EQ(readFile(faviconOf(L"keep")), "OLD");
    EXPECT_TRUE((*sites.begin())->HasFavicon());
}

TEST_F(WebSiteTest, AddChangeAndEraseKeepPreferencesAndFavicon)
{
    CGalleryWebSiteCollection sites;
    CGalleryWebSite* site = nullptr;
    ASSERT_EQ(CGalleryWebSite::CreateInstance(&site), S_OK);
    // Scope and identifier are set before title and address because they decide the preference key
    // and the icon's file name.
    site->SetScope(1);
    site->SetIdentifier(L"added");
    site->SetTitleAndUrl(L"Added", siteUrl);
    // From here on the test does not delete the site itself, unlike the foreign one below, which
    // never joins the collection.
    sites.push_back(site);
    EXPECT_TRUE(site->HasFavicon());
    EXPECT_EQ(str(GetPreferenceString(
                  1, siteKey(L"added"), L"Title", CAtlString(), nullptr, CGallery::PreferenceFile)),
        "Added");

    // Same address: only the title is saved, no new icon.
    server.clearLog();
    site->SetTitleAndUrl(L"Renamed", siteUrl);
    EXPECT_EQ(server.requests().size(), 0);
    EXPECT_EQ(str(GetPreferenceString(
                  1, siteKey(L"added"), L"Title", CAtlString(), nullptr, CGallery::PreferenceFile)),
        "Renamed");

    // A foreign pointer changes nothing.
    CGalleryWebSite* foreign = nullptr;
    ASSERT_EQ(CGalleryWebSite::CreateInstance(&foreign), S_OK);
    // Both ways of erasing, by pointer and by object, are tried with a site that was never added;
    // the count must stay at 1.
    sites.erase(foreign);
    EXPECT_FALSE(sites.Erase(foreign->AsObject()));
    EXPECT_EQ(sites.end() - sites.begin(), 1);
    CGalleryWebSite::DeleteInstance(&foreign);

    // The shortcut menu reads the scope through the hook.
    RegisterGalleryInstallHooks();
    EXPECT_EQ(CGalleryHooks::GetOnline().webSiteScope(site->AsObject()), 1);

    EXPECT_TRUE(sites.Erase(site->AsObject()));
    EXPECT_EQ(sites.begin(), sites.end());
    EXPECT_FALSE(QFileInfo::exists(faviconOf(L"added")));
    // Starts as the opposite of the expected result, so the check proves that the call really set
    // it.
    DWORD status = PREFERENCE_PRESENT;
    GetPreferenceString(1, siteKey(L"added"), L"Url", CAtlString(), &status, CGallery::PreferenceFile);
    EXPECT_EQ(status, PREFERENCE_ABSENT);
}
