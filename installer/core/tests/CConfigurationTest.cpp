/*
 * Tests that a gallery configuration survives being read, written, packed, copied and removed, and
 * that bad input is refused without touching other files. The helpers at the top build small
 * configuration folders from XML strings; other tests start from the example set and change its
 * text before reading. A typical test reads a folder or package into CConfiguration, then checks
 * the model, the return values and the files on disk. The local copy and the preference record
 * outlive the object that made them, so tests that create either one remove it again. That order
 * matters, because later tests use the same store path and the same GUID.
 */
#include "CConfiguration.h"
#include "CApplicationData.h"
#include "CGalleryData.h"
#include "CGalleryExtensionInfo.h"
#include "COrganizationData.h"
#include "CZipHelper.h"
#include "ConfigurationTestSupport.h"
#include "ConfigurationWriter.h"
#include "Defaults.h"
#include "FileList.h"
#include "MetaDataXml.h"
#include "PathNameFunctions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace configtest;

namespace {

// Has to equal the GUID in the example set's own files. It also names the last folder of the local
// copy and is the key of the preference record, so a changed example breaks the path checks and
// the record lookups together.
const char kGuid[] = "7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13";

const char kMetadata[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                         "<lom:lom xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\"><lom:general>"
                         "<lom:identifier><lom:entry>http://set-guid</lom:entry></lom:identifier>"
                         "<lom:title><lom:string language=\"en\">Set</lom:string></lom:title>"
                         "</lom:general></lom:lom>";

// A configuration.xml with the given root attributes and element contents.
std::string configurationXml(const std::string& rootAttributes, const std::string& gallery,
    const std::string& application = "<Title Value=\"T\"/>", const std::string& organization = "")
{
    // The gallery text is placed inside the open Gallery start tag, so the caller must supply the
    // attributes, the closing ">" and then any child elements. For example, GUID="g" Name="..">
    // gives a complete Gallery element with no children. Nothing is escaped, which lets tests pass
    // raw or malformed bytes.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CCSettings" + rootAttributes + ">" + "<Application>"
        + application + "</Application><Organization>" + organization + "</Organization><Gallery " + gallery
        + "</Gallery></CCSettings>";
}

// Ends the start tag itself, so the categories become children of the Gallery element. With no
// argument the gallery has no categories.
std::string plainGallery(const std::string& categories = "")
{
    return "GUID=\"set-guid\" DefaultSource=\"http://orvan.example/src\" Name=\"Set\">" + categories;
}

// Passing an empty metadata string leaves metadata.xml out altogether, which is how a test gets an
// incomplete folder instead of one with an empty file.
std::string folderWith(
    const std::string& name, const std::string& configuration, const std::string& metadata = kMetadata)
{
    const std::string folder = scratch(name);
    write(folder + "/configuration.xml", configuration);
    if (!metadata.empty())
        write(folder + "/metadata.xml", metadata);
    return folder;
}

std::string privateTemp()
{
    return text(COrvanDirectoryPath::GetTempDirectoryPath().GetDirectoryPathString());
}

// Counts entries whose name begins with the prefix, since rfind with position 0 can only match at
// the start. Callers compare with an earlier count instead of zero, so folders that were already
// there do not disturb the result. The temp folder must exist, because this directory_iterator
// throws otherwise.
int unpackFolders()
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(privateTemp()))
        count += entry.path().filename().string().rfind("MosaiqConfiguration", 0) == 0 ? 1 : 0;
    return count;
}

// The store path is built as organization name, gallery name, then GUID. The GUID is a level of
// its own here, unlike in the gallery destination, which ends at the gallery name.
std::string localCopyOfExample()
{
    return text(Defaults::GetConfigurationPath()) + "/Orvan Technologies/Mosaiq Example Gallery/" + kGuid;
}

// Everything a configuration's files say, for comparing two reads.
std::string describe(const CConfiguration& c)
{
    // Joins the fields in a fixed order that the literal in WriterPackageReadsBackAsTheSameModel
    // repeats, so a field added or moved here must be changed there too. Offsets and the flag run
    // together: 5 and -6 with text shown give "5,-6shown". Empty fields still leave their
    // separators, so a value that slips into a neighbouring field shows up as a difference.
    std::string s = "v" + std::to_string(c.m_revision) + "|" + text(c.m_application->m_title) + "|"
        + text(c.m_application->m_pathOverride) + "|" + text(c.m_application->m_descriptionFile) + "|"
        + std::to_string(c.m_application->m_textOffsetX) + ","
        + std::to_string(c.m_application->m_textOffsetY) + (c.m_application->m_showText ? "shown" : "hidden")
        + "|" + text(c.m_application->m_aboutFile) + "|" + text(c.m_application->m_styleSheet) + "|"
        + text(c.m_organization->m_name) + "|" + text(c.m_organization->m_logo) + "|"
        + text(c.m_organization->m_license) + "|" + text(c.m_gallery->m_guid) + "|"
        + text(c.m_gallery->m_defaultSource) + "|" + text(c.m_gallery->m_name) + "|"
        + text(c.m_metadata->m_identifier);
    for (const auto& category : c.m_gallery->m_categories)
        s += "|" + text(category.first) + "=" + text(category.second.m_guid);
    for (const auto& title : c.m_metadata->m_titles)
        s += "|" + text(title.first) + ":" + text(title.second);
    return s;
}

TEST(CConfigurationTest, NewerVersionsAreRefused)
{
    const struct {
        const char* attribute;
        bool loads;
    } cases[] = {
        { "", true },
        { " Version=\"\"", true },
        { " Version=\"1.0\"", true },
        { " Version=\"0.9.9.9\"", true },
        { " Version=\"1.0.0.0\"", true },
        { " Version=\"1.0.0.1\"", false },
        { " Version=\"2\"", false },
        { " Version=\"1.\xff.0.0\"", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        const std::string folder = folderWith("version", configurationXml(c.attribute, plainGallery()));
        CConfiguration configuration;
        // The return value, m_loaded and an empty error text must agree in each case, so a caller
        // may rely on whichever of them it has at hand.
        EXPECT_EQ(configuration.ReadFromDir(dir(folder)), c.loads);
        EXPECT_EQ(configuration.m_loaded, c.loads);
        EXPECT_EQ(configuration.ErrorText().IsEmpty(), c.loads);
    }
}

TEST(CConfigurationTest, CategoriesNeedBothAttributesAndAreWrittenSorted)
{
    // Eight elements leave three entries. The two with an empty attribute and the two lacking one
    // are dropped without failing the read, and the second "b" replaces the first.
    const std::string folder = folderWith("categories",
        configurationXml("",
            plainGallery("<Category ShortID=\"b\" GUID=\"first\"/>"
                         "<Category ShortID=\"a\" GUID=\"g-a\"/>"
                         "<Category ShortID=\"b\" GUID=\"second\"/>"
                         "<Category ShortID=\"\" GUID=\"g-empty\"/>"
                         "<Category ShortID=\"c\" GUID=\"\"/>"
                         "<Category GUID=\"g-none\"/>"
                         "<Category ShortID=\"d\"/>"
                         "<Category ShortID=\"Z\" GUID=\"g-z\"/>")));
    CConfiguration configuration;
    ASSERT_TRUE(configuration.ReadFromDir(dir(folder)));
    std::string read;
    for (const auto& category : configuration.m_gallery->m_categories)
        read += text(category.first) + "=" + text(category.second.m_guid) + " ";
    // The order is by character code, not alphabetical without regard to case: "Z" is 0x5A and "a"
    // is 0x61, so "Z" comes first.
    EXPECT_EQ(read, "Z=g-z a=g-a b=second ");

    const std::string out = scratch("categories-out");
    ASSERT_TRUE(configuration.WriteConfigurationXml(file(out + "/configuration.xml")));
    // The qualification is needed because the local string named read hides the helper function of
    // that name.
    const std::string written = configtest::read(out + "/configuration.xml");
    EXPECT_LT(written.find("ShortID=\"Z\""), written.find("ShortID=\"a\""));
    EXPECT_LT(written.find("ShortID=\"a\""), written.find("ShortID=\"b\""));
}

TEST(CConfigurationTest, SplashScreenFlagAndOffsets)
{
    // Only the exact lower-case "true" turns the text on; "True", "TRUE" and "1" leave it off.
    // Offsets tolerate surrounding blanks, so " 7 " gives 7, but trailing letters, an empty value,
    // a missing attribute or a number too large for int give 0 and the configuration still loads.
    const struct {
        const char* attributes;
        bool shown;
        int x;
        int y;
    } cases[] = {
        { "ShowText=\"true\" TextOffset_X=\"12\" TextOffset_Y=\"-3\"", true, 12, -3 },
        { "ShowText=\"True\" TextOffset_X=\"x\" TextOffset_Y=\"\"", false, 0, 0 },
        { "ShowText=\"TRUE\" TextOffset_X=\" 7 \" TextOffset_Y=\"99999999999\"", false, 7, 0 },
        { "ShowText=\"1\" TextOffset_X=\"12abc\"", false, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string folder = folderWith("splash",
            configurationXml("", plainGallery(),
                std::string("<Title Value=\"T\"/><SplashScreen Text=\"\" ") + c.attributes + "/>"));
        CConfiguration configuration;
        ASSERT_TRUE(configuration.ReadFromDir(dir(folder)));
        EXPECT_EQ(configuration.m_application->m_showText, c.shown);
        EXPECT_EQ(configuration.m_application->m_textOffsetX, c.x);
        EXPECT_EQ(configuration.m_application->m_textOffsetY, c.y);
    }
}

TEST(CConfigurationTest, MetadataTitles)
{
    const std::string folder = scratch("titles");
    // Five strings give three titles. The second "de" replaces the first, the string without a
    // language is skipped, and the empty "fr" element is kept as an entry with an empty title.
    write(folder + "/metadata.xml",
        "<lom:lom><lom:general><lom:identifier><lom:entry>http://id</lom:entry></lom:identifier><lom:title>"
        "<lom:string language=\"en\">English</lom:string><lom:string language=\"de\">Erst</lom:string>"
        "<lom:string language=\"de\">Deutsch</lom:string><lom:string>nobody</lom:string>"
        "<lom:string language=\"fr\"/></lom:title></lom:general></lom:lom>");
    MetaDataXml metadata;
    ASSERT_TRUE(metadata.Read(file(folder + "/metadata.xml")));
    EXPECT_EQ(text(metadata.m_identifier), "http://id");
    EXPECT_EQ(metadata.m_titles.size(), 3u);

    // An unknown language such as "it" falls back to the English title. "fr" does not fall back,
    // because an entry exists even though its text is empty.
    const struct {
        const wchar_t* language;
        const char* title;
    } cases[] = { { L"de", "Deutsch" }, { L"fr", "" }, { L"it", "English" }, { L"EN", "English" } };
    for (const auto& c : cases)
        EXPECT_EQ(text(metadata.GetTitle(c.language)), c.title) << text(c.language);

    // The fallback goes to English and no further: with only a German title present, asking for
    // French gives an empty string instead of the German one.
    MetaDataXml onlyGerman;
    onlyGerman.m_titles[L"de"] = L"Deutsch";
    EXPECT_EQ(text(onlyGerman.GetTitle(L"fr")), "");

    // "lom:title" is required, its strings are not; a missing entry fails.
    for (const char* body :
        { "<lom:lom><lom:general><lom:identifier><lom:entry>x</lom:entry></lom:identifier>"
          "</lom:general></lom:lom>",
            "<lom:lom><lom:general><lom:title/></lom:general></lom:lom>", "<lom:lom", "" }) {
        write(folder + "/bad.xml", body);
        MetaDataXml bad;
        EXPECT_FALSE(bad.Read(file(folder + "/bad.xml"))) << body;
    }
    // The root element is named "x", so this also shows that the reader does not insist on
    // "lom:lom" at the top, only on the elements it needs below it.
    write(folder + "/empty-title.xml",
        "<x><lom:general><lom:identifier><lom:entry>i</lom:entry></lom:identifier><lom:title/></"
        "lom:general></x>");
    EXPECT_TRUE(MetaDataXml().Read(file(folder + "/empty-title.xml")));
}

// Configuration files are read in the encoding they declare: a Latin-1
// title reads whole, and so do UTF-8 bytes under the Latin-1 name.
TEST(CConfigurationTest, FilesReadInTheirDeclaredEncoding)
{
    const std::string folder = scratch("encodings");
    // The first value is é as one Latin-1 byte, the second the same letter as two UTF-8 bytes. A
    // strict Latin-1 decoding would turn the second into two characters, so the declared name
    // alone cannot decide how the bytes are read. Both must end up as the same title.
    for (const char* e : { "\xE9", "\xC3\xA9" }) {
        write(folder + "/metadata.xml",
            std::string(
                "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><lom:lom><lom:general><lom:identifier>"
                "<lom:entry>http://id</lom:entry></lom:identifier><lom:title><lom:string language=\"fr\">G")
                + e + "ographie</lom:string></lom:title></lom:general></lom:lom>");
        MetaDataXml metadata;
        ASSERT_TRUE(metadata.Read(file(folder + "/metadata.xml")));
        EXPECT_EQ(text(metadata.GetTitle(L"fr")), "G\xC3\xA9ographie");
    }
}

TEST(CConfigurationTest, TheExampleSetLoadsAndCallsBackOnce)
{
    CConfiguration configuration;
    int calls = 0;
    // The lambda refers to locals of this test, so the configuration must not be read after they
    // go out of scope. The callback receives the configuration itself, not a copy.
    configuration.SetLoadedCallback([&](const CConfiguration* loaded) {
        EXPECT_EQ(loaded, &configuration);
        ++calls;
    });
    ASSERT_TRUE(configuration.ReadFromDir(dir(exampleConfig()))) << text(configuration.ErrorText());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(configuration.m_loaded);
    EXPECT_EQ(text(configuration.m_gallery->m_guid), kGuid);
    EXPECT_EQ(text(configuration.m_metadata->m_identifier), std::string("http://") + kGuid);
    EXPECT_EQ(configuration.m_gallery->m_categories.size(), 2u);
    EXPECT_EQ(text(configuration.m_metadata->GetTitle(L"de")), "Mosaiq-Beispielgalerie");
    EXPECT_EQ(text(configuration.m_localCopyFolder.GetDirectoryPathString()), localCopyOfExample());
    // The destination is only worked out here from the organization and gallery names; it does not
    // depend on a local copy having been made.
    EXPECT_EQ(text(configuration.GetDefaultDestination().GetDirectoryPathString()),
        text(Defaults::GetGalleryPath()) + "/Orvan Technologies/Mosaiq Example Gallery");
    EXPECT_TRUE(configuration.m_files->Verify());
}

TEST(CConfigurationTest, AMissingPartLeavesWhatWasReadButNotLoaded)
{
    // The revision and gallery name are readable after the failed read because configuration.xml
    // was parsed before the absent metadata was noticed. Callers must therefore test m_loaded, not
    // whether the fields are filled.
    const std::string noMetadata
        = folderWith("no-metadata", configurationXml(" Revision=\"4\"", plainGallery()), "");
    CConfiguration configuration;
    bool called = false;
    configuration.SetLoadedCallback([&](const CConfiguration*) { called = true; });
    EXPECT_FALSE(configuration.ReadFromDir(dir(noMetadata)));
    EXPECT_FALSE(configuration.m_loaded);
    EXPECT_FALSE(called);
    EXPECT_EQ(text(configuration.m_gallery->m_name), "Set");
    EXPECT_EQ(configuration.m_revision, 4);
    EXPECT_EQ(text(configuration.ErrorText()), "\"metadata.xml\" is missing");

    // Gallery stands before Application here and both are still read, so element order does not
    // matter. A missing Organization makes the configuration incomplete, which is a different
    // outcome from refused: IsRefused stays false.
    const std::string noOrganization = folderWith("no-organization",
        "<CCSettings><Gallery " + plainGallery()
            + "</Gallery><Application><Title Value=\"T\"/></Application>"
              "</CCSettings>");
    CConfiguration partial;
    EXPECT_FALSE(partial.ReadFromDir(dir(noOrganization)));
    EXPECT_FALSE(partial.IsRefused());
    EXPECT_EQ(text(partial.m_gallery->m_name), "Set");
    EXPECT_EQ(text(partial.m_application->m_title), "T");

    CConfiguration missing;
    EXPECT_FALSE(missing.ReadFromDir(dir(scratch("empty-folder") + "/nothing")));
}

TEST(CConfigurationTest, WriteThenReadGivesTheSameModel)
{
    const std::string source = scratch("round-source");
    fs::copy(exampleConfig(), source, fs::copy_options::recursive);
    write(source + "/texts/splash.txt", "splash");
    write(source + "/style.css", "css");
    std::string configuration = read(source + "/configuration.xml");
    // Fills fields that would otherwise be compared as empty on both sides. The 21 is the length
    // of the searched text and must change with it. The example has to contain exactly this text:
    // if find returned npos, replace would throw out_of_range.
    configuration.replace(configuration.find("<SplashScreen Text=\"\""), 21,
        "<StyleSheet Value=\"style.css\"/><PathOverride Value=\"Sets/Example\"/>"
        "<SplashScreen ShowText=\"true\" Text=\"texts/splash.txt\"");
    configuration.replace(configuration.find("<CCSettings Version=\"1.0.0.0\""), 29,
        "<CCSettings Version=\"1.0\" Revision=\"3\"");
    write(source + "/configuration.xml", configuration);

    CConfiguration first;
    ASSERT_TRUE(first.ReadFromDir(dir(source))) << text(first.ErrorText());
    const std::string target = scratch("round-target");
    ASSERT_TRUE(first.WriteToDir(dir(target)));
    CConfiguration second;
    ASSERT_TRUE(second.ReadFromDir(dir(target))) << text(second.ErrorText());
    // Comparing the models does not prove that the files came along, so the nested splash text and
    // the file list of the target are checked separately.
    EXPECT_EQ(describe(second), describe(first));
    EXPECT_EQ(read(target + "/texts/splash.txt"), "splash");
    EXPECT_TRUE(second.m_files->Verify());
    EXPECT_EQ(read(target + "/configuration.xml").find("<CCSettings Version=\"1.0.0.0\" Revision=\"3\">")
            != std::string::npos,
        true);
}

TEST(CConfigurationTest, WriterPackageReadsBackAsTheSameModel)
{
    const std::string inputs = scratch("writer-inputs");
    write(inputs + "/logo.png", "png");
    write(inputs + "/about.txt", "about");
    write(inputs + "/short.txt", "short");

    // The setters take source files from anywhere. The package stores them under their bare names,
    // so a logo from the inputs folder comes back as "logo.png".
    ConfigurationWriter writer;
    writer.SetGuid(L"http://set-1234");
    writer.SetGalleryName(L"Für Schulen");
    writer.SetApplicationTitle(L"Title");
    writer.SetDefaultSource(L"http://orvan.example/src");
    writer.SetOrganizationName(L"Orvan");
    writer.SetRevision(7);
    writer.SetLogo(file(inputs + "/logo.png"), true, 5, -6);
    writer.SetAboutText(file(inputs + "/about.txt"));
    writer.SetShortDescription(file(inputs + "/short.txt"));
    // Given as b, a and expected back as a, b, since the categories are ordered by their short ID
    // and not by the order of the call.
    writer.SetCategories({ { L"b", L"g-b" }, { L"a", L"g-a" } });
    ASSERT_TRUE(writer.Verify());

    const std::string out = scratch("writer-out");
    ASSERT_TRUE(writer.CreateConfiguration(dir(out)));
    // Only the package is left behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out))
        names.push_back(entry.path().filename().string());
    // The package takes its file name from the gallery name, which is also why a name unfit for a
    // path must fail Verify. The umlaut checks that the name reaches the file system as UTF-8.
    ASSERT_EQ(names, std::vector<std::string> { "Für Schulen.gallerycollection" });

    CConfiguration read;
    ASSERT_TRUE(read.ReadFromFile(file(out + "/Für Schulen.gallerycollection"))) << text(read.ErrorText());
    EXPECT_EQ(text(read.m_sourceFolder), out);
    EXPECT_EQ(describe(read),
        "v7|Title||short.txt|5,-6shown|about.txt||Orvan|logo.png||set-1234|http://orvan.example/src|Für "
        "Schulen"
        "|http://set-1234|a=g-a|b=g-b|en:Für Schulen");
    EXPECT_EQ(configtest::read(text(read.GetAbsolutePath(L"logo.png").GetFilePathString())), "png");
    EXPECT_TRUE(read.m_files->Verify());
}

TEST(CConfigurationTest, WriterNeedsAUriGuidAndAName)
{
    ConfigurationWriter writer;
    writer.SetGalleryName(L"Set");
    for (const wchar_t* guid : { L"set-1234", L"HTTP://set", L"http:/", L"https://set" }) {
        writer.SetGuid(guid);
        EXPECT_TRUE(writer.GetConfiguration().m_gallery->m_guid.IsEmpty()) << text(guid);
    }
    EXPECT_FALSE(writer.Verify());
    EXPECT_FALSE(writer.CreateConfiguration(dir(scratch("writer-refused"))));
    // A package the reader would refuse is not written either.
    writer.SetGuid(L"http://a/b");
    EXPECT_FALSE(writer.Verify());
    writer.SetGuid(L"http://ok");
    EXPECT_TRUE(writer.Verify());
    writer.SetGalleryName(L"..");
    EXPECT_FALSE(writer.Verify());
}

// Names and paths of a configuration drive copies and deletions made as
// root: any of these refuses it whole, and nothing outside changes.
TEST(CConfigurationTest, HostileConfigurationsNeverLoad)
{
    const struct {
        const char* name;
        std::string gallery;
        std::string application;
        std::string organization;
    } cases[] = {
        { "additional ../../x", plainGallery(), "<AdditionalFiles><File Path=\"../../x\"/></AdditionalFiles>",
            "" },
        { "additional /etc/passwd", plainGallery(),
            "<AdditionalFiles><File Path=\"/etc/passwd\"/></AdditionalFiles>", "" },
        { "additional folder ..\\..", plainGallery(),
            "<AdditionalFiles><Directory Path=\"..\\..\"/></AdditionalFiles>", "" },
        { "logo ../x", plainGallery(), "", "<Logo Value=\"../x\"/>" },
        { "licence /x", plainGallery(), "", "<License Value=\"/x\"/>" },
        { "splash text", plainGallery(), "<SplashScreen Text=\"a/../../x\"/>", "" },
        { "about", plainGallery(), "<About Value=\"\\etc\\passwd\"/>", "" },
        { "style sheet", plainGallery(), "<StyleSheet Value=\"..\"/>", "" },
        { "path override", plainGallery(), "<PathOverride Value=\"../../../elsewhere\"/>", "" },
        { "gallery name ..", "GUID=\"g\" Name=\"..\">", "", "" },
        { "gallery name .:.", "GUID=\"g\" Name=\".:.\">", "", "" },
        { "guid a/b", "GUID=\"a/b\" Name=\"Set\">", "", "" },
        { "guid a\\b", "GUID=\"a\\b\" Name=\"Set\">", "", "" },
        { "guid .", "GUID=\".\" Name=\"Set\">", "", "" },
        { "organization ..", plainGallery(), "", "<Name Value=\"..\"/>" },
        { "organization a/b", plainGallery(), "", "<Name Value=\"a/b\"/>" },
    };
    const std::string base = scratch("hostile");
    // Two marker files lie where the relative paths lead. From base/cases/config, "../../x"
    // reaches base/x, while "../x" and "a/../../x" both reach base/cases/x. A copy or deletion
    // that followed one of them would show in the snapshots.
    write(base + "/x", "outside");
    write(base + "/cases/x", "outside");
    const std::string system = mosaiq::test::systemRootDir().toStdString();
    const auto outsideBefore = snapshot(base);
    const auto systemBefore = snapshot(system);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = base + "/cases/config";
        // The Title is included in each case so that a missing one cannot be the cause of the
        // failure; what is left to refuse is the value under test.
        write(folder + "/configuration.xml",
            configurationXml("", c.gallery, "<Title Value=\"T\"/>" + c.application, c.organization));
        write(folder + "/metadata.xml", kMetadata);
        // Taken after the case's own files are written, so it covers the configuration folder too:
        // the failed calls must not alter even that.
        const auto before = snapshot(base);

        CConfiguration configuration;
        EXPECT_FALSE(configuration.ReadFromDir(dir(folder)));
        EXPECT_TRUE(configuration.IsRefused());
        EXPECT_FALSE(configuration.ErrorText().IsEmpty());
        // A caller that ignores the failed read must still do no harm, so copying, removing and
        // writing each fail on a refused configuration.
        EXPECT_FALSE(configuration.MakeLocalCopy());
        EXPECT_FALSE(configuration.RemoveLocalCopy());
        EXPECT_FALSE(configuration.WriteToDir(dir(base + "/cases")));
        EXPECT_EQ(snapshot(base), before);
        // Puts the folder back to the state of outsideBefore, which was taken before it existed.
        // Without this the final comparison would fail.
        fs::remove_all(folder);
    }
    EXPECT_EQ(snapshot(base), outsideBefore);
    EXPECT_EQ(snapshot(system), systemBefore);
}

TEST(CConfigurationTest, LocalCopyOfAFolderKeepsTheOriginals)
{
    const std::string source = scratch("local-source");
    fs::copy(exampleConfig(), source, fs::copy_options::recursive);
    const auto before = snapshot(source);

    CConfiguration configuration;
    ASSERT_TRUE(configuration.ReadFromDir(dir(source)));
    ASSERT_TRUE(configuration.MakeLocalCopy()) << text(configuration.ErrorText());
    EXPECT_TRUE(configuration.m_isLocalCopy);
    EXPECT_EQ(snapshot(source), before);
    // The configuration folder still names the source after the copy, whereas GetAbsolutePath
    // resolves into the copy. Code that needs the installed files must go through GetAbsolutePath.
    EXPECT_EQ(text(configuration.m_configurationFolder.GetDirectoryPathString()), source);
    EXPECT_EQ(text(configuration.GetAbsolutePath(L"about.txt").GetFilePathString()),
        localCopyOfExample() + "/about.txt");
    EXPECT_EQ(read(localCopyOfExample() + "/license.txt"), read(source + "/license.txt"));
    // The store must lie under the test's system root; the next line checks that a folder below
    // the real /opt was not created instead.
    EXPECT_EQ(localCopyOfExample().rfind(mosaiq::test::systemRootDir().toStdString() + "/opt/", 0), 0u);
    EXPECT_FALSE(fs::exists("/opt/Orvan Technologies/Scrivlet Galleries/Configurations"));

    // Read from its own local copy: nothing to copy.
    CConfiguration local;
    ASSERT_TRUE(local.ReadFromDir(dir(localCopyOfExample())));
    const auto copy = snapshot(localCopyOfExample());
    EXPECT_TRUE(local.MakeLocalCopy());
    EXPECT_TRUE(local.m_isLocalCopy);
    EXPECT_EQ(snapshot(localCopyOfExample()), copy);

    // This object never made the copy but was read from it, and that is enough to be allowed to
    // remove it. The source folder stays as it was.
    EXPECT_TRUE(local.RemoveLocalCopy());
    EXPECT_FALSE(fs::exists(localCopyOfExample() + "/configuration.xml"));
    EXPECT_EQ(snapshot(source), before);
}

// A link inside the store that leads elsewhere gets no folders and no copies.
TEST(CConfigurationTest, ALinkInTheStoreDoesNotMoveTheLocalCopy)
{
    const std::string elsewhere = scratch("elsewhere");
    const std::string store = text(Defaults::GetConfigurationPath());
    // Clears what earlier tests may have left, since an existing organization folder would prevent
    // the link from being created at that name.
    fs::remove_all(store);
    fs::create_directories(store);
    fs::create_directory_symlink(elsewhere, store + "/Orvan Technologies");

    CConfiguration configuration;
    ASSERT_TRUE(configuration.ReadFromDir(dir(exampleConfig())));
    EXPECT_FALSE(configuration.MakeLocalCopy());
    EXPECT_FALSE(configuration.m_isLocalCopy);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // Removes the link and not its target. If it stayed, later tests that use the same
    // organization name could not make their local copy.
    fs::remove(store + "/Orvan Technologies");
}

// Folder names on disk need not be UTF-8.
TEST(CConfigurationTest, AFolderWhoseNameIsNotUtf8)
{
    const std::string source = scratch("not-utf8") + "/set-\xff\xfe";
    fs::copy(exampleConfig(), source, fs::copy_options::recursive);
    write(source + "/extra-\xe9/a.txt", "a");
    std::string configuration = read(source + "/configuration.xml");
    configuration.replace(configuration.find("<About"), 6,
        "<AdditionalFiles><Directory Path=\"extra-\xc3\xa9\"/></AdditionalFiles><About");
    write(source + "/configuration.xml", configuration);

    CConfiguration c;
    // The path is converted from raw file system bytes, because the folder name ends in FF FE,
    // which no UTF-8 text can contain. The next check demands that the same bytes come back out.
    ASSERT_TRUE(c.ReadFromDir(COrvanDirectoryPath(MakePathFromFileSystemString(source.c_str()))));
    EXPECT_EQ(std::string(c.m_files->GetRoot().GetDirectoryPathStringA_UTF8().GetString()), source);
    // The named folder "extra-é" is not the one on disk ("extra-" and byte E9).
    EXPECT_FALSE(c.m_files->Verify());
    // A listed folder that cannot be found does not stop the read, but Verify reports it and the
    // local copy fails instead of being made without it.
    EXPECT_FALSE(c.MakeLocalCopy());

    // With the folder renamed to the UTF-8 form the list matches. The file inside it is named by
    // the single byte FF and is never listed itself, so it is copied only as part of its folder.
    fs::rename(source + "/extra-\xe9", source + "/extra-\xc3\xa9");
    write(source + "/extra-\xc3\xa9/\xff.txt", "ff");
    CConfiguration d;
    ASSERT_TRUE(d.ReadFromDir(COrvanDirectoryPath(MakePathFromFileSystemString(source.c_str()))));
    ASSERT_TRUE(d.MakeLocalCopy()) << text(d.ErrorText());
    EXPECT_EQ(read(localCopyOfExample() + "/extra-\xc3\xa9/\xff.txt"), "ff");
    EXPECT_TRUE(d.RemoveLocalCopy());
    EXPECT_FALSE(fs::exists(localCopyOfExample() + "/extra-\xc3\xa9"));
    EXPECT_EQ(read(source + "/extra-\xc3\xa9/\xff.txt"), "ff");
}

TEST(CConfigurationTest, PackedConfigurationsUnpackPrivatelyAndLeaveNothing)
{
    const std::string out = scratch("packed");
    const std::string package = out + "/Example.gallerycollection";
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(dir(exampleConfig()), file(package)));
    const int before = unpackFolders();

    {
        CConfiguration configuration;
        ASSERT_TRUE(configuration.ReadFromFile(file(package))) << text(configuration.ErrorText());
        const std::string unpacked = text(configuration.m_configurationFolder.GetDirectoryPathString());
        EXPECT_EQ(unpacked.rfind(privateTemp() + "/MosaiqConfiguration-", 0), 0u) << unpacked;
        // The word struct is required, as stat is also the name of the function called below.
        struct stat status { };
        ASSERT_EQ(::stat(unpacked.c_str(), &status), 0);
        // The mask keeps only the permission bits; 0700 means that other users can neither list
        // nor enter the unpacked folder.
        EXPECT_EQ(status.st_mode & 0777, 0700u);

        ASSERT_TRUE(configuration.MakeLocalCopy()) << text(configuration.ErrorText());
        // The unpack folder goes as soon as the local copy exists, while the configuration is
        // still alive. Paths taken from m_configurationFolder before the copy are therefore no
        // longer usable.
        EXPECT_FALSE(fs::exists(unpacked));
        EXPECT_EQ(unpackFolders(), before);
        EXPECT_TRUE(fs::exists(localCopyOfExample() + "/about.txt"));
        EXPECT_TRUE(configuration.RemoveLocalCopy());
    }
    {
        // Released with the configuration when no copy is made.
        CConfiguration configuration;
        ASSERT_TRUE(configuration.ReadFromFile(file(package)));
        EXPECT_EQ(unpackFolders(), before + 1);
    }
    EXPECT_EQ(unpackFolders(), before);
}

TEST(CConfigurationTest, BadPackagesAreRefusedWithoutLeftovers)
{
    const std::string out = scratch("bad-packages");
    // This is a sound archive whose only fault is the upper-case letters in its extension, so the
    // extension is compared with regard to case.
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(dir(exampleConfig()), file(out + "/Example.GalleryCollection")));
    write(out + "/broken.gallerycollection", "not an archive");
    write(out + "/empty.gallerycollection", "");
    const int before = unpackFolders();

    for (const char* name : { "Example.GalleryCollection", "broken.gallerycollection",
             "empty.gallerycollection", "missing.gallerycollection" }) {
        CConfiguration configuration;
        EXPECT_FALSE(configuration.ReadFromFile(file(out + "/" + name))) << name;
        EXPECT_FALSE(configuration.ErrorText().IsEmpty());
        EXPECT_EQ(unpackFolders(), before) << name;
    }
}

TEST(CConfigurationTest, GalleryPreferencesRecordTheInstalledSet)
{
    CConfiguration configuration;
    ASSERT_TRUE(configuration.ReadFromDir(dir(exampleConfig())));
    // Neither read nor initialised: nothing is written.
    EXPECT_FALSE(configuration.SaveGalleryPreferences(true, true));
    CGalleryExtensionInfo none;
    // The result of GetPreferences reads the other way round from most calls here: it tests as
    // true when no record is found and as false once one has been read.
    EXPECT_TRUE(none.GetPreferences(CGalleryExtensionInfo::TeamContentExtensionType, CAtlString(kGuid)));

    // The order counts: the local copy supplies the metadata path and the argument, and the
    // installed path is set before the record is filled in from it. Saving comes last.
    ASSERT_TRUE(configuration.MakeLocalCopy());
    configuration.m_installedPath = L"/usr/bin/mosaiq";
    CAtlArray<CAtlString> locales;
    locales.Add(L"de");
    configuration.SetLocaleList(locales);
    ASSERT_TRUE(configuration.InitializeDefaultGalleryPreferences());
    ASSERT_TRUE(configuration.SaveGalleryPreferences(true, true));

    CGalleryExtensionInfo record;
    ASSERT_FALSE(record.GetPreferences(CGalleryExtensionInfo::TeamContentExtensionType, CAtlString(kGuid)));
    const std::string destination
        = text(Defaults::GetGalleryPath()) + "/Orvan Technologies/Mosaiq Example Gallery";
    EXPECT_EQ(text(record.m_manifestPath), destination + "/imsmanifest.xml");
    EXPECT_EQ(text(record.m_metadataPath), localCopyOfExample() + "/metadata.xml");
    EXPECT_EQ(text(record.m_appPath), "/usr/bin/mosaiq");
    // The path is quoted because the organization and gallery names contain spaces and would
    // otherwise split into several arguments.
    EXPECT_EQ(text(record.m_arguments), "-configuration \"" + localCopyOfExample() + "\" -forceuser");
    ASSERT_EQ(record.m_locales.GetCount(), 1u);

    CConfiguration installed;
    // Only the GUID is given; the record leads to the local copy, and the configuration is read
    // from there. The destination comes back as the folder that holds the manifest.
    ASSERT_TRUE(installed.ReadFromPreferences(CAtlString(kGuid))) << text(installed.ErrorText());
    EXPECT_TRUE(installed.m_isLocalCopy);
    EXPECT_TRUE(installed.m_remote);
    EXPECT_TRUE(installed.m_forceUser);
    EXPECT_EQ(text(installed.m_destination.GetDirectoryPathString()), destination);
    EXPECT_EQ(text(installed.m_gallery->m_name), "Mosaiq Example Gallery");

    CConfiguration again;
    ASSERT_TRUE(again.ReadFromDir(dir(exampleConfig())));
    EXPECT_TRUE(again.ReadGalleryPreferences());
    EXPECT_TRUE(again.m_remote);

    // Removing through the record, then forgetting the record.
    CConfiguration remover;
    ASSERT_TRUE(remover.ReadFromDir(dir(exampleConfig())));
    // This object was read from the example folder and made no copy, so the record's name is what
    // leads it to the one to delete. The removal has to come before the record is cleared.
    remover.m_teamContent.m_name = kGuid;
    EXPECT_TRUE(remover.RemoveLocalCopy());
    EXPECT_FALSE(fs::exists(localCopyOfExample() + "/metadata.xml"));
    EXPECT_TRUE(again.ClearGalleryPreferences());
    EXPECT_FALSE(CConfiguration().ReadFromPreferences(CAtlString(kGuid)));
}

TEST(CConfigurationTest, DefaultPreferencesNeedALocalCopy)
{
    CConfiguration configuration;
    configuration.m_gallery->m_guid = L"g";
    configuration.m_gallery->m_name = L"Set";
    configuration.m_installedPath = L"/usr/bin/mosaiq";
    // The call fails for want of a local copy, yet it fills in what it can: name, type, manifest
    // path and program path. Only the arguments stay empty, as they would have to name the copy.
    // Callers must go by the return value, not by filled fields.
    EXPECT_FALSE(configuration.InitializeDefaultGalleryPreferences());
    EXPECT_EQ(text(configuration.m_teamContent.m_name), "g");
    EXPECT_EQ(text(configuration.m_teamContent.m_type), "TeamContent");
    // With no organization name that path level is left out, giving "/Set/imsmanifest.xml" below
    // the gallery path and no empty folder name.
    EXPECT_EQ(text(configuration.m_teamContent.m_manifestPath),
        text(Defaults::GetGalleryPath()) + "/Set/imsmanifest.xml");
    EXPECT_EQ(text(configuration.m_teamContent.m_appPath), "/usr/bin/mosaiq");
    EXPECT_TRUE(configuration.m_teamContent.m_arguments.IsEmpty());
}

// A record is outside input too: its GUID must be one key, and its local
// copy must lie in the configuration store before anything is deleted.
TEST(CConfigurationTest, RecordsThatPointElsewhereDeleteNothing)
{
    // The GUID is part of the key under which the record is kept, so a separator or ".." is
    // refused before it can lead to a different record.
    EXPECT_FALSE(CConfiguration().ReadFromPreferences(L"a/b"));
    EXPECT_FALSE(CConfiguration().ReadFromPreferences(L".."));

    const std::string user = scratch("user-folder");
    fs::copy(exampleConfig(), user, fs::copy_options::recursive);
    const auto before = snapshot(user);
    CGalleryExtensionInfo record;
    record.m_type = CGalleryExtensionInfo::TeamContentExtensionType;
    record.m_name = L"elsewhere";
    record.m_manifestPath = L"/somewhere/imsmanifest.xml";
    // The metadata path decides which folder counts as the local copy. Here it points at a
    // complete, readable configuration outside the store, so reading works and only the deletion
    // is refused.
    record.m_metadataPath = wide(user + "/metadata.xml");
    ASSERT_EQ(record.SetPreferences(), S_OK);

    CConfiguration configuration;
    ASSERT_TRUE(configuration.ReadFromPreferences(L"elsewhere"));
    EXPECT_FALSE(configuration.RemoveLocalCopy());
    EXPECT_EQ(snapshot(user), before);
    // The record is kept outside the scratch folder, so it must be deleted here or it would still
    // be found after this test.
    record.DeletePreferences();
}

} // namespace
