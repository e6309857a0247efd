/*
 * Checks how a gallery item's format string, or the package that carries it, becomes usage,
 * content, link and category numbers and three flags. A table feeds strings straight to the
 * constructor; the fixture instead zips a one-file folder into a package and passes its path, so
 * the string has to come from the metadata inside. Both routes end in expectInfo, which compares
 * the seven members with an Expected row. The kinds are written as plain integers, so renumbering
 * them in the class makes these tests fail.
 */
#include "CGalleryFormatInfo.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CZipHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

using F = CGalleryFormatInfo;

// Rows are filled by position: { 3, 0, 0, 3, false, true, false } means usage 3, category 3 and
// sound set. A field inserted in the middle would shift the meaning of the values after it.
struct Expected {
    int32_t usage;
    int32_t content;
    int32_t link;
    int32_t category;
    bool flash;
    bool sound;
    bool object3D;
};

void expectInfo(const F& info, const Expected& e, const std::string& what)
{
    // The failing line is the same for each case, so the trace names the row. The checks go on
    // after a mismatch, which shows whether one member is wrong or several.
    SCOPED_TRACE(what);
    EXPECT_EQ(info.m_usage, e.usage);
    EXPECT_EQ(info.m_contentKind, e.content);
    EXPECT_EQ(info.m_linkKind, e.link);
    EXPECT_EQ(info.m_category, e.category);
    EXPECT_EQ(info.m_flash, e.flash);
    EXPECT_EQ(info.m_sound, e.sound);
    EXPECT_EQ(info.m_3DObject, e.object3D);
}

// The table's rows without this prefix expect zeros throughout, even when an x-original-type known
// from other rows follows.
const std::wstring kItem = L"application/x-orvanco-galleryitem";

// Parameters build on each other. audio/mp3 alone gives usage 1 and category 3; adding the sound
// parameter raises usage to 3 and sets the sound flag. A web link has category 2, which the
// website parameter turns into 6. The lesson activity parameter moves video/mp4 to category 5 but
// leaves 3DObject at 9.
TEST(GalleryFormatInfo, ClassifiesFormats)
{
    struct Case {
        std::wstring format;
        Expected expected;
    } const cases[] = {
        { kItem + L";x-original-type=image/png", { 1, 0, 0, 2, false, false, false } },
        { kItem + L";x-original-type=image/xml+svg;x-orvanco-scrivlet-page=template",
            { 4, 2, 0, 4, false, false, false } },
        // A lesson activity keeps its category against the template rule...
        { kItem
                + L";x-original-type=image/"
                  L"xml+svg;x-orvanco-gallery-lessonactivity=yes;x-orvanco-scrivlet-page=template",
            { 4, 2, 0, 5, false, false, false } },
        // ...but not against the background rule.
        { kItem
                + L";x-original-type=image/"
                  L"xml+svg;x-orvanco-gallery-lessonactivity=yes;x-orvanco-scrivlet-page=background",
            { 2, 1, 0, 8, false, false, false } },
        { kItem + L";x-orvanco-scrivlet-page=theme", { 1, 0, 0, 8, false, false, false } },
        { kItem + L";x-original-type=audio/mp3;x-orvanco-scrivlet-sound=yes",
            { 3, 0, 0, 3, false, true, false } },
        { kItem + L";x-original-type=audio/mp3", { 1, 0, 0, 3, false, false, false } },
        { kItem + L";x-original-type=application/x-shockwave-flash", { 1, 0, 0, 3, true, false, false } },
        { kItem + L";x-original-type=flv-application/octet-stream", { 1, 3, 0, 3, false, false, false } },
        { kItem + L";x-original-type=video/mp4;x-orvanco-gallery-lessonactivity=yes",
            { 1, 3, 0, 5, false, false, false } },
        { kItem + L";x-original-type=application/x-orvanco-scrivlet", { 1, 4, 0, 4, false, false, false } },
        { kItem + L";x-orvanco-scrivlet-animation=yes", { 1, 3, 0, 3, false, false, false } },
        { kItem + L";x-original-type=image/xml+svg;x-orvanco-scrivlet-link=web",
            { 1, 0, 2, 2, false, false, false } },
        { kItem + L";x-original-type=image/xml+svg;x-orvanco-scrivlet-link=web;x-orvanco-gallery-website=yes",
            { 1, 0, 2, 6, false, false, false } },
        { kItem + L";x-orvanco-scrivlet-link=page", { 1, 0, 1, 2, false, false, false } },
        { kItem + L";x-orvanco-scrivlet-link=shortcut", { 1, 0, 3, 2, false, false, false } },
        { kItem + L";x-orvanco-scrivlet-link=other", { 1, 0, 0, 2, false, false, false } },
        { kItem + L";x-original-type=3DObject", { 1, 0, 0, 9, false, false, true } },
        { kItem + L";x-original-type=3DObject;x-orvanco-gallery-lessonactivity=yes",
            { 1, 0, 0, 9, false, false, true } },
        { kItem + L";x-orvanco-scrivlet-ink=yes", { 1, 0, 0, 2, false, false, false } },
        { kItem + L";novalue;x-original-type=audio/wav", { 1, 0, 0, 3, false, false, false } },
        // Comparisons are exact: another case is an unknown type.
        { kItem + L";x-original-type=Audio/mp3", { 1, 0, 0, 2, false, false, false } },
        { L"", { 0, 0, 0, 0, false, false, false } },
        { L"application", { 0, 0, 0, 0, false, false, false } },
        { L"application;x-original-type=audio/mp3", { 0, 0, 0, 0, false, false, false } },
    };
    // The trace text is narrowed character by character, which works because the formats in the
    // table are ASCII.
    for (const Case& c : cases)
        expectInfo(F(c.format.c_str()), c.expected, std::string(c.format.begin(), c.format.end()));

    // The cast selects the constructor taking a wide string. Null is expected to give the same
    // zeros as the empty string.
    expectInfo(F(static_cast<const wchar_t*>(nullptr)), { 0, 0, 0, 0, false, false, false }, "null");
}

class GalleryFormatInfoPackage : public ::testing::Test {
protected:
    // A package whose entries are the given files; name "" gives none.
    COrvanFilePath package(const QString& name, const QString& entry, const std::string& content)
    {
        // The source folder lies beside the package, not around it, so the zip cannot take itself
        // in. Its name contains the package's, which keeps the entries of several packages in one
        // test apart.
        const QString folder = m_dir.path() + "/src-" + name;
        QDir().mkpath(folder);
        QFile file(folder + "/" + entry);
        // EXPECT is used because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), qint64(content.size()));
        // QFile buffers what is written; zipping before the close could pack an empty or shortened
        // entry.
        file.close();
        const COrvanFilePath path(CAtlString(m_dir.path() + "/" + name));
        EXPECT_TRUE(CZipHelper::ZipFolderToFile(COrvanDirectoryPath(CAtlString(folder)), path));
        return path;
    }

    // gtest makes a new fixture object for each test, so packages of different tests never meet,
    // and the folder is removed with the object.
    QTemporaryDir m_dir;
};

// The fragment goes in unescaped, so callers pass ready markup such as a format element.
std::string metadata(const std::string& technical)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<lom:lom xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\">\n"
           "  <lom:general><lom:title><lom:string "
           "language=\"en\">Item</lom:string></lom:title></lom:general>\n"
           "  <lom:technical>"
        + technical + "</lom:technical>\n</lom:lom>\n";
}

// The two formats lead to different results: the first gives usage 3 with the sound flag, the
// second would give category 9 with the 3D flag. The expected row therefore tells which one was
// read.
TEST_F(GalleryFormatInfoPackage, ReadsTheFirstFormatOfTheMetadata)
{
    const COrvanFilePath path = package("sound.galleryitem", "metadata.xml",
        metadata("<lom:format>application/x-orvanco-galleryitem;x-original-type=audio/mp3;"
                 "x-orvanco-scrivlet-sound=yes</lom:format>"
                 "<lom:format>application/x-orvanco-galleryitem;x-original-type=3DObject</lom:format>"));
    expectInfo(F(path), { 3, 0, 0, 3, false, true, false }, "sound package");
}

TEST_F(GalleryFormatInfoPackage, FallsBackToOctetStream)
{
    // Usage 1 and category 2, not the zeros an empty format string gives: a package whose format
    // cannot be found still counts as an item.
    const Expected octet { 1, 0, 0, 2, false, false, false };
    expectInfo(F(package("nometa.galleryitem", "other.xml", metadata("<lom:format>video/mp4</lom:format>"))),
        octet, "no metadata entry");
    expectInfo(F(package("noformat.galleryitem", "metadata.xml", metadata("<lom:size>12</lom:size>"))), octet,
        "no format");
    expectInfo(F(package("broken.galleryitem", "metadata.xml", "<lom:lom><lom:form")), octet, "broken xml");
    expectInfo(F(COrvanFilePath(CAtlString(m_dir.path() + "/missing.galleryitem"))), octet, "no package");
}

} // namespace
