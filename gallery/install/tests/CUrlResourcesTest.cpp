/*
 * Checks how the XML list of online addresses is read and applied. The reader tests hand byte
 * buffers straight to _GetUrlResourcesXmlHelper, while the fixture tests let CUrlResources fetch
 * from a loopback server and then look at its getters and the server's request log. The address
 * comes from the constructor unless the override preference names another, and the two differ in
 * how often they are fetched and in what a failure leaves behind. A successful load also reaches
 * past the object, to the checksum hook, the COVAGIntegration settings and the remembered
 * marketplace preference, so the fixture resets the preferences and the hook around each test.
 */
#include "CUrlResources.h"

#include "CGallery.h"
#include "COVAGIntegration.h"
#include "HttpTestServer.h"
#include "Preferences.h"
#include "PrivateDirectory.h"
#include "UrlResourcesXmlHelper.h"

#include <QDir>
#include <QString>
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

// A complete list with details the load test relies on: an empty corporate address, a title with
// an escaped ampersand, a method attribute, a numeric timeout and a checksum in capitals.
const QByteArray Resources
    = "<?xml version=\"1.0\"?>\n"
      "<urlresources version=\"0.1\">\n"
      " <teamextensions>\n"
      "  <corporate></corporate>\n"
      "  <education>https://edu.example/e.htm</education>\n"
      "  <corporate-title>Corp &amp; Co</corporate-title>\n"
      " </teamextensions>\n"
      " <onlinemarketplace>http://market.example/m</onlinemarketplace>\n"
      " <fsoovag><lup method=\"POST\">http://ovag.example/lup</lup>"
      "<timeouts><reqnettimeout>1234</reqnettimeout></timeouts></fsoovag>\n"
      " <flashnumerichandwriting><checksum>ABCDEF0123</checksum></flashnumerichandwriting>\n"
      "</urlresources>\n";

class UrlResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language ends up in search addresses as lang=en, so it is pinned here.
        CGallery::SetCurrentLanguage(L"en", false);
        // Both preferences steer loadUrls: the override replaces the address to fetch, and the
        // remembered marketplace stands in after a failure. A value left in either scope would
        // change the next test.
        for (int scope : { 0, 1 }) {
            DeletePreference(
                scope, CGallery::PreferencesPath, L"OnlineMarketplaceUrlOverride", CGallery::PreferenceFile);
            DeletePreference(
                scope, CGallery::PreferencesPath, L"OnlineMarketplace", CGallery::PreferenceFile);
        }
        ASSERT_TRUE(server.start());
    }
    // The hook is static and one test installs a lambda that refers to its own local set. Left in
    // place, a later load would write to a variable that is gone.
    void TearDown() override { CUrlResources::SetFlashNumericHandwritingChecksumsHook({}); }

    HttpTestServer server;
};

} // namespace

TEST(UrlResourcesReader, ElementsCountOnlyAtTheirPlace)
{
    struct Case {
        const char* name;
        QByteArray xml;
        HRESULT result;
        const wchar_t* corporate;
        const wchar_t* marketplace;
    };
    // A wrong or absent version on the urlresources root fails the read. An element in the wrong
    // place is passed over with S_OK instead: corporate counts inside teamextensions,
    // onlinemarketplace directly below the root. In "closed scope" teamextensions has already
    // ended, so the corporate inside x no longer belongs to it. Of two marketplace entries the
    // later one stands, and javascript: or file: addresses leave the value empty.
    const Case cases[] = {
        { "wrong version",
            "<urlresources version=\"0.2\"><onlinemarketplace>http://a/</onlinemarketplace></urlresources>",
            E_INVALIDARG, L"", L"" },
        { "no version", "<urlresources><onlinemarketplace>http://a/</onlinemarketplace></urlresources>",
            E_INVALIDARG, L"", L"" },
        { "wrong depth", "<urlresources version=\"0.1\"><corporate>http://c/</corporate></urlresources>",
            S_OK, L"", L"" },
        { "wrong parent",
            "<urlresources "
            "version=\"0.1\"><fsoovag><corporate>http://c/</corporate></fsoovag></urlresources>",
            S_OK, L"", L"" },
        { "other root", "<other><onlinemarketplace>http://a/</onlinemarketplace></other>", S_OK, L"", L"" },
        { "later wins",
            "<urlresources version=\"0.1\"><onlinemarketplace>http://a/</onlinemarketplace>"
            "<onlinemarketplace>https://b/</onlinemarketplace></urlresources>",
            S_OK, L"", L"https://b/" },
        { "not a web address",
            "<urlresources version=\"0.1\"><onlinemarketplace>javascript:alert(1)</onlinemarketplace>"
            "<teamextensions><corporate>file:///etc/passwd</corporate></teamextensions></urlresources>",
            S_OK, L"", L"" },
        { "closed scope",
            "<urlresources "
            "version=\"0.1\"><teamextensions></teamextensions><x><corporate>http://c/</corporate></x>"
            "</urlresources>",
            S_OK, L"", L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new helper for each case, so that no address carries over from the one before.
        _GetUrlResourcesXmlHelper helper;
        EXPECT_EQ(helper.Read(c.xml.constData(), c.xml.size()), c.result);
        EXPECT_EQ(str(helper.corporate), QString::fromWCharArray(c.corporate));
        EXPECT_EQ(str(helper.marketplace), QString::fromWCharArray(c.marketplace));
    }
}

TEST(UrlResourcesReader, ChecksumsAreLowerCasedAndAddedToTheDefaults)
{
    _GetUrlResourcesXmlHelper helper;
    // Taken before Read, which adds to the same set.
    const size_t defaults = helper.checksums.size();
    EXPECT_EQ(defaults, 3u);
    // The two spellings fold into one lower-case entry, so the set grows from 3 to 4. The checksum
    // below teamextensions is in the wrong place and adds nothing.
    const QByteArray xml
        = "<urlresources version=\"0.1\"><flashnumerichandwriting><checksum>ABCdef</checksum>"
          "<checksum>abcdef</checksum></flashnumerichandwriting>"
          "<teamextensions><checksum>ignored</checksum></teamextensions></urlresources>";
    EXPECT_EQ(helper.Read(xml.constData(), xml.size()), S_OK);
    EXPECT_EQ(helper.checksums.size(), defaults + 1);
    EXPECT_EQ(helper.checksums.count(CAtlString(L"abcdef")), 1u);
    for (const CAtlString& c : helper.checksums) {
        // MakeLower changes its string in place, so it works on a copy and leaves the set's
        // element alone.
        CAtlString lower = c;
        EXPECT_EQ(str(lower.MakeLower()), str(c));
    }
}

TEST_F(UrlResourcesTest, LoadsOnceFromTheDefaultAddress)
{
    server.setResource("/onlinemarketplace.xml", HttpResource::content(Resources, "text/xml"));
    CUrlResources resources(wide(server.url("/onlinemarketplace.xml").toString()));
    std::set<CAtlString> handed;
    CUrlResources::SetFlashNumericHandwritingChecksumsHook(
        [&](const std::set<CAtlString>& s) { handed = s; });

    EXPECT_EQ(resources.loadUrls(false), S_OK);
    // The second call succeeds from what is already loaded, which the single request below
    // confirms.
    EXPECT_EQ(resources.loadUrls(false), S_OK);
    EXPECT_EQ(server.requests("/onlinemarketplace.xml").size(), 1);

    EXPECT_EQ(str(resources.getOnlineMarketplaceUrl()), "http://market.example/m");
    // An empty corporate address keeps the built-in one.
    EXPECT_EQ(str(resources.getTeamExtensionsUrlCorporate()),
        "http://orvan.example/NOSSL/products/onlineresources/scrivlet/corporate/index.htm");
    EXPECT_EQ(str(resources.getTeamExtensionsUrlEducation()), "https://edu.example/e.htm");
    // Starts with other text, so the comparison shows that the call replaced it and that the
    // escaped ampersand was decoded.
    CAtlString title(L"unchanged");
    EXPECT_TRUE(resources.getOnlineResourcesTitle(title));
    EXPECT_EQ(str(title), "Corp & Co");
    // The three built-in checksums plus the one from the list, which arrives in lower case.
    EXPECT_EQ(handed.size(), 4u);
    EXPECT_EQ(handed.count(CAtlString(L"abcdef0123")), 1u);
    // Addresses and timeouts from the fsoovag element are handed to COVAGIntegration, and the text
    // "1234" arrives there as a number.
    EXPECT_EQ(str(COVAGIntegration::GetUrls().lup), "http://ovag.example/lup");
    EXPECT_EQ(str(COVAGIntegration::GetUrls().lupMethod), "POST");
    EXPECT_EQ(COVAGIntegration::GetTimeOuts().requestTimeout, 1234);
    // The address that worked is remembered for the next time without network.
    EXPECT_EQ(str(GetPreferenceString(0, CGallery::PreferencesPath, L"OnlineMarketplace", CAtlString(),
                  nullptr, CGallery::PreferenceFile)),
        "http://market.example/m");
}

TEST_F(UrlResourcesTest, FailedDefaultFallsBackToTheRememberedMarketplace)
{
    // Scope 0 is also where a successful load stores the marketplace address.
    WritePreferenceString(0, CGallery::PreferencesPath, L"OnlineMarketplace", L"http://remembered.example/",
        CGallery::PreferenceFile);
    server.setResource("/big.xml", HttpResource::generated(CUrlResources::MaxFileSize + 1));
    // The body is 256 MiB and is sent without a length, so the client cannot refuse it up front
    // and has to count while reading. Less than 64 MiB sent, a quarter of the body, proves that it
    // stopped early.
    HttpResource endless = HttpResource::generated(qint64(256) << 20);
    endless.fault = HttpResource::Fault::NoContentLength;
    server.setResource("/endless.xml", endless);
    const QDir temporary(QString::fromStdString(PrivateTemporaryDirectory()));
    // Hidden entries are listed too, so a leftover dot file would show up in the comparison at the
    // end of each pass.
    const QStringList before = temporary.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const char* path : { "/missing.xml", "/big.xml", "/endless.xml" }) {
        SCOPED_TRACE(path);
        CUrlResources resources(wide(server.url(path).toString()));
        // Failure codes are negative HRESULT values, so the check does not depend on which one
        // comes back.
        EXPECT_LT(resources.loadUrls(false), 0);
        // Cut off at the cap, long before a body that never ends would.
        EXPECT_LT(server.bodyBytesSent(path), qint64(64) << 20);
        EXPECT_EQ(str(resources.getOnlineMarketplaceUrl()), "http://remembered.example/");
        // The marketplace alone was remembered; the education address falls back to the built-in
        // one.
        EXPECT_EQ(str(resources.getTeamExtensionsUrlEducation()),
            "http://orvan.example/NOSSL/products/onlineresources/scrivlet/education/index.htm");
        // Not loaded: the next call tries again.
        resources.loadUrls(false);
        // One request from the checked load and one from the retry.
        EXPECT_EQ(server.requests(path).size(), 2);
        server.clearLog();
        // Neither the fetched file nor the transport's part or state files stay.
        EXPECT_EQ(temporary.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
}

TEST_F(UrlResourcesTest, UnreachableOverrideBlanksTheAddresses)
{
    // The default list is there and complete, so the zero requests below show that a failed
    // override does not fall back to it.
    server.setResource("/onlinemarketplace.xml", HttpResource::content(Resources, "text/xml"));
    WritePreferenceString(1, CGallery::PreferencesPath, L"OnlineMarketplaceUrlOverride",
        wide(server.url("/gone.xml").toString()), CGallery::PreferenceFile);
    CUrlResources resources(wide(server.url("/onlinemarketplace.xml").toString()));
    EXPECT_LT(resources.loadUrls(false), 0);
    EXPECT_EQ(server.requests("/onlinemarketplace.xml").size(), 0);
    EXPECT_EQ(server.requests("/gone.xml").size(), 1);
    // Unlike a failed default, a failed override leaves neither built-in nor remembered addresses
    // in use; even the search address goes blank.
    for (const CAtlString& url :
        { resources.getOnlineMarketplaceUrl(), resources.getTeamExtensionsUrlCorporate(),
            resources.getTeamExtensionsUrlEducation(), resources.getOVAGSearchUrl(L"x") })
        EXPECT_EQ(str(url), "about:blank");
}

TEST_F(UrlResourcesTest, OverrideIsFetchedAtEveryLoad)
{
    server.setResource("/o.xml", HttpResource::content(Resources, "text/xml"));
    // Stored in scope 0 here and in scope 1 in the test above, so the override is seen to work
    // from both.
    WritePreferenceString(0, CGallery::PreferencesPath, L"OnlineMarketplaceUrlOverride",
        wide(server.url("/o.xml").toString()), CGallery::PreferenceFile);
    // The default address points at a port where no list is served, so success has to come from
    // the override.
    CUrlResources resources(L"http://127.0.0.1:1/never.xml");
    EXPECT_EQ(resources.loadUrls(false), S_OK);
    EXPECT_EQ(resources.loadUrls(false), S_OK);
    // Two loads make two requests; the load-once rule of the default address does not hold for an
    // override.
    EXPECT_EQ(server.requests("/o.xml").size(), 2);
    EXPECT_EQ(str(resources.getOnlineMarketplaceUrl()), "http://market.example/m");
}

TEST_F(UrlResourcesTest, SearchAddressEncodesTheText)
{
    // Nothing is loaded here, so the search address is the built-in one.
    CUrlResources resources;
    // The space becomes %20 and the ampersand %26; a bare ampersand would end the q value after "a
    // b".
    EXPECT_EQ(
        str(resources.getOVAGSearchUrl(L"a b&c")), "http://orvan.example/search.html?q=a%20b%26c&lang=en");
    // Without text there is nothing to search for, and empty and null are treated alike.
    EXPECT_EQ(str(resources.getOVAGSearchUrl(L"")), "about:blank");
    EXPECT_EQ(str(resources.getOVAGSearchUrl(nullptr)), "about:blank");
}
