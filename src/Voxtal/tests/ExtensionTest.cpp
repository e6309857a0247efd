/*
 * Checks how extensions are stored as preferences, listed, deleted and turned into command lines.
 * The fixture gives the storage tests empty system and user stores: entries go in through
 * SetPreferences or direct Preferences writes, and come back through GetExtensions, GetPreferences
 * or direct reads. Because QSettings paths and the application's names belong to the whole
 * process, the fixture sets the names before a test and restores the paths after it. The argument
 * tests use no store and exercise splitting and placeholder filling on plain values.
 */
#include "Voxtal/Extension.h"

#include "Voxtal/PreferenceStore.h"
#include "Voxtal/Preferences.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace Preferences = Voxtal::Preferences;
using Voxtal::Extension;
using Voxtal::Header;
using Voxtal::StringBuffer;

namespace {

// toUTF8String appends to the string it is given and returns a reference to it, so the result is
// copied out before the local goes away.
std::string Utf8(const icu::UnicodeString& text)
{
    std::string out;
    return text.toUTF8String(out);
}

// Joins the parts with backslashes, as in Path\type\{GONE}. This lets a test reach an extension's
// values directly, without going through Extension.
StringBuffer KeyOf(const char16_t* type, const char16_t* name)
{
    return StringBuffer(Preferences::Path) + StringBuffer(u"\\") + StringBuffer(type) + StringBuffer(u"\\")
        + StringBuffer(name);
}

class ExtensionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clear opens its stores under these same two names, so a change to either one has to be
        // made there as well.
        QCoreApplication::setOrganizationName(QStringLiteral("Orvan Technologies"));
        QCoreApplication::setApplicationName(QStringLiteral("VoxtalExtensions"));
        Clear();
    }

    void TearDown() override
    {
        // One test points both scopes at a folder that cannot be created. The normal paths must be
        // back before Clear runs, since a QSettings takes its path when it is constructed;
        // otherwise Clear would open the unusable location and leave the real stores as they were.
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, mosaiq::test::systemConfigDir());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, mosaiq::test::configDir());
        Clear();
    }

    static void Clear()
    {
        // QSettings::clear removes entries only from the store that was opened, not from its
        // fallbacks, so each scope is opened and emptied by itself.
        for (QSettings::Scope scope : { QSettings::SystemScope, QSettings::UserScope }) {
            QSettings settings(QSettings::NativeFormat, scope, QStringLiteral("Orvan Technologies"),
                QStringLiteral("VoxtalExtensions"));
            settings.clear();
            settings.sync();
        }
    }

    // Counts what GetExtensions lists for a type. The status is ignored because a type with
    // nothing stored simply leaves the new collection at 0.
    static int Names(const char16_t* type)
    {
        Extension::Collection found;
        Extension::GetExtensions(type, found);
        return *found.Count;
    }

    // Builds the extension in memory only; nothing reaches a store until the caller uses
    // SetPreferences.
    static Extension Declared(const char16_t* type, const char16_t* name, const char16_t* metadata,
        const char16_t* appPath, bool enabled)
    {
        Extension extension;
        extension.Type = StringBuffer(type);
        extension.Name = StringBuffer(name);
        extension.MetadataXml = StringBuffer(metadata);
        extension.AppPath = StringBuffer(appPath);
        extension.Args = StringBuffer(u"--id %GUID%");
        extension.Enabled = enabled;
        return extension;
    }
};

TEST_F(ExtensionTest, ListsUsableExtensionsOfAType)
{
    const char16_t* type = Extension::ReportsMenuExtensionType;
    // Three entries that differ in one respect each: {AAA} is complete, {EMPTYMETA} has empty
    // metadata and {OFF} is disabled. Only the empty metadata keeps an entry off the list; a
    // disabled one is still listed.
    ASSERT_EQ(Declared(type, u"{AAA}", u"<m/>", u"/usr/bin/a", true).SetPreferences(), 0);
    ASSERT_EQ(Declared(type, u"{EMPTYMETA}", u"", u"/usr/bin/b", true).SetPreferences(), 0);
    ASSERT_EQ(Declared(type, u"{OFF}", u"<off/>", u"/usr/bin/c", false).SetPreferences(), 0);
    // No AppPath at all, and a plain value directly under the type key.
    const StringBuffer noApp = KeyOf(type, u"{NOAPP}");
    // The first argument picks the scope, and false means the system store. Writing value by value
    // is what makes it possible to leave AppPath out.
    ASSERT_TRUE(Preferences::WriteStringValue(false, Preferences::File, noApp, u"MetadataXml", u"<n/>"));
    ASSERT_TRUE(Preferences::WriteStringValue(false, Preferences::File, noApp, u"Args", u"-x"));
    ASSERT_TRUE(Preferences::WriteIntegerValue(false, Preferences::File, noApp, u"Enabled", 1));
    const StringBuffer typeKey = StringBuffer(Preferences::Path) + StringBuffer(u"\\") + StringBuffer(type);
    ASSERT_TRUE(Preferences::WriteStringValue(false, Preferences::File, typeKey, u"Stray", u"1"));

    Extension missing;
    // A result of 1 reports the missing AppPath, yet the values that were found, and the type and
    // name, are still filled in. Callers must therefore look at the status and not at whether
    // fields are set.
    EXPECT_EQ(missing.GetPreferences(type, u"{NOAPP}"), 1);
    EXPECT_EQ(missing.MetadataXml, u"<n/>");
    EXPECT_EQ(missing.Args, u"-x");
    EXPECT_TRUE(missing.Enabled);
    EXPECT_EQ(missing.Type, type);
    EXPECT_EQ(missing.Name, u"{NOAPP}");

    // The collection is added to, not emptied first.
    Extension::Collection found;
    found.Add(Declared(u"Other", u"{PRE}", u"", u"", false));
    EXPECT_EQ(Extension::GetExtensions(type, found), 0);
    // {PRE} was there before, and {AAA} and {OFF} are added, which makes 3.
    ASSERT_EQ(*found.Count, 3);
    EXPECT_EQ(found[0].Name, u"{PRE}");
    EXPECT_EQ(found.IndexOf(u"{aaa}"), found.IndexOf(u"{AAA}"));
    // Lookup by name ignores case. The position is searched for, not assumed, so the test relies
    // on no listing order beyond {PRE} staying first; the checks for at least 1 also stop a -1
    // from being used as an index.
    const int on = found.IndexOf(u"{aaa}");
    const int off = found.IndexOf(u"{off}");
    ASSERT_GE(on, 1);
    ASSERT_GE(off, 1);
    EXPECT_TRUE(found[on].Enabled);
    EXPECT_EQ(found[on].AppPath, u"/usr/bin/a");
    EXPECT_EQ(found[on].Args, u"--id %GUID%");
    EXPECT_FALSE(found[off].Enabled);
    EXPECT_EQ(found.IndexOf(u"{EMPTYMETA}"), -1);
    EXPECT_EQ(found.IndexOf(u"{NOAPP}"), -1);
    EXPECT_EQ(found.IndexOf(u"Stray"), -1);
    EXPECT_EQ(found.IndexOf(nullptr), -1);

    // A type with nothing stored and a null type both give 1 and add nothing.
    Extension::Collection none;
    EXPECT_EQ(Extension::GetExtensions(Extension::ExportDataMenuExtensionType, none), 1);
    EXPECT_EQ(Extension::GetExtensions(nullptr, none), 1);
    EXPECT_EQ(*none.Count, 0);
}

TEST_F(ExtensionTest, DeleteRemovesTheKeyFromBothScopes)
{
    const char16_t* type = Extension::ImportQuestionsMenuExtensionType;
    const Extension kept = Declared(type, u"{KEEP}", u"<k/>", u"/k", true);
    const Extension gone = Declared(type, u"{GONE}", u"<g/>", u"/g", true);
    ASSERT_EQ(kept.SetPreferences(), 0);
    ASSERT_EQ(gone.SetPreferences(), 0);
    // The same extension declared in the user's store as well.
    ASSERT_TRUE(
        Preferences::WriteStringValue(true, Preferences::File, KeyOf(type, u"{GONE}"), u"AppPath", u"/g"));
    // Still 2, not 3: the copy in the user's store does not add another entry for {GONE}.
    ASSERT_EQ(Names(type), 2);

    EXPECT_EQ(gone.DeletePreferences(), 0);
    EXPECT_EQ(Names(type), 1);
    // The default text "absent" comes back only if the value is gone, so this shows that neither
    // scope kept AppPath.
    for (bool userScope : { false, true })
        EXPECT_EQ(Preferences::ReadStringValue(
                      userScope, Preferences::File, KeyOf(type, u"{GONE}"), u"AppPath", u"absent"),
            u"absent");
    Extension::Collection left;
    Extension::GetExtensions(type, left);
    EXPECT_EQ(left[0].Name, u"{KEEP}");
}

TEST_F(ExtensionTest, DeleteRefusesKeysWiderThanOneExtension)
{
    const char16_t* type = Extension::ReportsMenuExtensionType;
    ASSERT_EQ(Declared(type, u"{ONE}", u"<o/>", u"/o", true).SetPreferences(), 0);
    // An empty name would address the type's own key, with every extension below it, and a name
    // holding a slash or backslash could lead to another level. Each must be refused with 1.
    const char16_t* names[] = { u"", u"..\\", u"{ONE}/x", u"\\" };
    for (const char16_t* name : names) {
        Extension wide = Declared(type, name, u"", u"", false);
        EXPECT_EQ(wide.DeletePreferences(), 1) << Utf8(StringBuffer(name));
        // Now the other half of the key is bad: a valid name under an empty type is refused too.
        wide.Type = StringBuffer();
        wide.Name = StringBuffer(u"{ONE}");
        EXPECT_EQ(wide.DeletePreferences(), 1);
    }
    // {ONE} must survive all the refused calls, since a status of 1 alone would not prove that
    // nothing was removed.
    EXPECT_EQ(Names(type), 1);
}

TEST_F(ExtensionTest, SetReportsAStoreThatCannotBeSaved)
{
    // A folder below a regular file cannot be made, not even by root.
    const QString blocker = mosaiq::test::rootDir() + QStringLiteral("/blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, blocker + QStringLiteral("/xdg"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker + QStringLiteral("/config"));

    const Extension extension = Declared(Extension::ReportsMenuExtensionType, u"{X}", u"<x/>", u"/x", true);
    // Status 2 stands for a failed save, as distinct from 0 for success.
    EXPECT_EQ(extension.SetPreferences(), 2);
}

TEST_F(ExtensionTest, CollectionIndexing)
{
    Extension::Collection items;
    EXPECT_EQ(*items.Count, 0);
    for (const char16_t* name : { u"a", u"b", u"c" }) {
        Extension extension;
        extension.Name = StringBuffer(name);
        items.Add(extension);
    }
    // Indexing outside 0 to Count - 1 throws, in the const form as well, while RemoveAt with the
    // same bad positions quietly does nothing.
    EXPECT_THROW(items[-1], std::out_of_range);
    EXPECT_THROW(items[3], std::out_of_range);
    const Extension::Collection& constant = items;
    EXPECT_THROW(constant[3], std::out_of_range);

    items.RemoveAt(-1);
    items.RemoveAt(3);
    EXPECT_EQ(*items.Count, 3);
    items.RemoveAt(0);
    ASSERT_EQ(*items.Count, 2);
    EXPECT_EQ(items[0].Name, u"b");
    // Removing "a" moved the others down, so "c" is now at 1, and it is found despite the capital.
    EXPECT_EQ(items.IndexOf(u"C"), 1);

    // A copy counts its own items.
    Extension::Collection copy(items);
    copy.RemoveAt(0);
    EXPECT_EQ(*copy.Count, 1);
    EXPECT_EQ(*items.Count, 2);
    items = copy;
    EXPECT_EQ(*items.Count, 1);
    // This compares the pointers, not the numbers. After assignment each collection must still
    // point at its own counter; a pointer copied along with the items would follow the other
    // collection and dangle once that was destroyed.
    EXPECT_NE(items.Count, copy.Count);
}

TEST(ExtensionArguments, SplitsCommandLines)
{
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> arguments;
    };
    // Blanks, tabs and newlines separate arguments, and quotes may start mid-word, so pre"mid
    // dle"post is one argument. An empty pair of quotes still yields an empty argument, whereas
    // blank or null text yields none. A doubled backslash becomes one, a backslash before a quote
    // keeps that quote, one before another character stays, and one at the very end is dropped.
    const Case cases[] = {
        { u"a b", { u"a", u"b" } },
        { u"  a \t\n b  ", { u"a", u"b" } },
        { u"\"a b\"", { u"a b" } },
        { u"''", { u"" } },
        { u"\"\" x", { u"", u"x" } },
        { u"\"say \\\"hi\\\"\"", { u"say \"hi\"" } },
        { u"a\\nb", { u"a\\nb" } },
        { u"a\\\\b", { u"a\\b" } },
        { u"'it\\'s'", { u"it's" } },
        { u"\"a'b\"c'", { u"abc" } }, // an apostrophe replaces the open quotation mark
        { u"a\\ b", { u"a\\ b" } },
        { u"x\\", { u"x" } },
        { u"pre\"mid dle\"post", { u"premid dlepost" } },
        { u"", {} },
        { u"   ", {} },
        { nullptr, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(StringBuffer(c.text)));
        // The list starts with one entry to show that SplitArguments appends, which is why the
        // sizes below differ by one.
        std::vector<StringBuffer> arguments { StringBuffer(u"kept") };
        Extension::SplitArguments(c.text, arguments);
        ASSERT_EQ(arguments.size(), c.arguments.size() + 1);
        EXPECT_EQ(arguments[0], u"kept");
        for (size_t i = 0; i < c.arguments.size(); ++i)
            EXPECT_EQ(arguments[i + 1], c.arguments[i].c_str()) << i;
    }
}

TEST(ExtensionArguments, FillsPlaceholders)
{
    Extension extension;
    extension.Name = StringBuffer(u"{ID}");
    extension.MetadataXml = StringBuffer(u"<m>%USER%</m>");
    extension.Args = StringBuffer(u"--id %GUID% --meta \"%METADATAXML%\" --user %USER% --again %GUID%");
    Header::Collection headers;
    headers.AddAnother(Header(u"%USER%", u"ann"));
    // A header with an empty name is skipped, so its value must not show up in the result.
    headers.AddAnother(Header(u"", u"never"));
    // Later steps also see text that earlier ones put in.
    EXPECT_EQ(
        extension.ReplaceArguments(headers), u"--id {ID} --meta \"<m>ann</m>\" --user ann --again {ID}");

    Header::Collection bare;
    // Names are matched as plain text, percent signs included only if the name has them. USER
    // matches inside %USER% and leaves the signs around it, giving %bob%. The same extension is
    // filled again here, which works because ReplaceArguments leaves Args and MetadataXml
    // unchanged.
    bare.AddAnother(Header(u"USER", u"bob"));
    EXPECT_EQ(
        extension.ReplaceArguments(bare), u"--id {ID} --meta \"<m>%bob%</m>\" --user %bob% --again {ID}");

    // Case matters, and a value holding its own placeholder is not refilled.
    Header::Collection self;
    self.AddAnother(Header(u"%user%", u"x"));
    self.AddAnother(Header(u"%USER%", u"%USER%%USER%"));
    EXPECT_EQ(extension.ReplaceArguments(self),
        u"--id {ID} --meta \"<m>%USER%%USER%</m>\" --user %USER%%USER% --again {ID}");
    EXPECT_EQ(Extension().ReplaceArguments(Header::Collection()), u"");
}

} // namespace
