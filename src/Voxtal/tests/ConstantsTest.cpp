/*
 * Compares the library's constant tables and strings with literal values: namespace bindings,
 * calendar names, header names and service preferences. A static object also takes three of these
 * values before main runs, and the first test checks what it got, so both content and
 * initialization order are covered.
 */
#include "Voxtal/Extension.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/Header.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/Preferences.h"

#include <gtest/gtest.h>
#include <string>

using Voxtal::XPathVariables;
namespace Namespaces = Voxtal::Namespaces;
namespace Service = Voxtal::Preferences::SoftwareService;

namespace {

// Read while this program's own statics are built, before main: the
// tables must be ready whatever order the linker chose.
struct EarlyReader {
    EarlyReader()
        : defaults(Namespaces::Defaults)
        , empty(Voxtal::EmptyString)
        , contentType(Voxtal::Header::ContentType)
    {
    }
    XPathVariables defaults;
    Voxtal::StringBuffer empty;
    Voxtal::StringBuffer contentType;
};
const EarlyReader early;

} // namespace

TEST(ConstantsTest, DefaultBindingsInOrder)
{
    const XPathVariables& defaults = Namespaces::Defaults;
    // Fatal on a mismatch, because the loop below reads positions 0 to 10.
    ASSERT_EQ(*defaults.Count, 11);
    EXPECT_TRUE(defaults(0).Key.isEmpty());
    EXPECT_TRUE(defaults(0).Value.isEmpty());
    const char16_t* prefixes[]
        = { u"", u"voxtal", u"panoptra", u"xml", u"xlink", u"rdf", u"dc", u"vCard", u"sparql", u"xs", u"fn" };
    // Parentheses index by position, while square brackets look up by prefix; GetKey goes the
    // other way, from URI to prefix.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(defaults(i).Key, prefixes[i]) << i;

    EXPECT_EQ(std::u16string(defaults[u"rdf"]), u"http://www.w3.org/1999/02/22-rdf-syntax-ns#");
    EXPECT_EQ(std::u16string(defaults[u"xs"]), u"http://www.w3.org/2001/XMLSchema");
    EXPECT_EQ(std::u16string(defaults[u"voxtal"]), u"http://orvan.example/2008/voxtal/");
    EXPECT_EQ(std::u16string(defaults[u"panoptra"]), u"http://orvan.example/2008/panoptra/");
    EXPECT_EQ(std::u16string(defaults.GetKey(Namespaces::Uri::DC)), u"dc");

    // If these fail while the checks above pass, the fault is in initialization order and not in
    // the table.
    EXPECT_EQ(*early.defaults.Count, 11);
    EXPECT_EQ(early.contentType, u"Content-Type");
    EXPECT_TRUE(early.empty.isEmpty());
}

TEST(ConstantsTest, CalendarNames)
{
    // Both tables count from 0 and the week starts on Sunday, as tm_wday and tm_mon do.
    EXPECT_EQ(std::u16string(Voxtal::DAYS_OF_THE_WEEK[0]), u"Sun");
    EXPECT_EQ(std::u16string(Voxtal::DAYS_OF_THE_WEEK[6]), u"Sat");
    EXPECT_EQ(std::u16string(Voxtal::MONTHS_OF_THE_YEAR[0]), u"Jan");
    EXPECT_EQ(std::u16string(Voxtal::MONTHS_OF_THE_YEAR[11]), u"Dec");
}

TEST(ConstantsTest, StringsAndHeaderNames)
{
    EXPECT_TRUE(Voxtal::EmptyString.isEmpty());
    EXPECT_EQ(Voxtal::Whitespace, u" \t\n\r\v\f\u00A0");
    EXPECT_EQ(Voxtal::Header::ContentId, u"Content-ID");
    EXPECT_EQ(Voxtal::Header::WWWAuthenticate, u"WWW-Authenticate");
    EXPECT_EQ(Voxtal::Header::XOrvancoVoxtalEndpoint, u"X-Orvanco-Voxtal-Endpoint");
    // The space cannot occur in an HTTP field name, so no valid header can equal this marker.
    EXPECT_EQ(Voxtal::Header::InvalidHeader, u"##invalid header##");
}

TEST(ConstantsTest, ServiceDefaultsAndKeys)
{
    EXPECT_EQ(std::u16string(Service::DefaultUri), u"http://localhost:23456");
    EXPECT_EQ(Service::DefaultHttpPort, 23456);
    EXPECT_EQ(Service::DefaultHttpsPort, 23457);
    EXPECT_EQ(Service::DefaultFileHttpPort, 23458);
    // The ports exist as numbers and as strings, and the two forms must change together.
    EXPECT_EQ(std::u16string(Service::DefaultSecureBasePort), u"23457");
    EXPECT_EQ(std::u16string(Service::DefaultBaseFilePort), u"23458");
    // Unlike DefaultBaseFilePort, this is the name of a setting and not a port number.
    EXPECT_EQ(std::u16string(Service::BaseFilePort), u"FilePort");
    // The full path must stay equal to Path, one backslash and Key.
    EXPECT_EQ(std::u16string(Voxtal::Preferences::SoftwareServicePath),
        std::u16string(Voxtal::Preferences::Path) + u"\\" + Service::Key);
    EXPECT_EQ(std::wstring(Voxtal::Preferences::ScrivletInstall::File), L"example.orvan.Registry");
    EXPECT_EQ(std::u16string(Voxtal::Extension::ImportClasslistMenuExtensionType), u"ImportStudentsMenu");
}
