// Page names from an unpacked lesson are data: only names of files inside
// the folder pass, whatever the text or the links on disk make of them.

#include "UnpackedPagePath.h"
#include "MakeTestLesson.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QString UnpackedPathText(const COrvanDirectoryPath& folder)
{
    return QString::fromStdWString(std::wstring(folder.GetDirectoryPathString().GetString()));
}

TEST(UnpackedPagePathTest, OnlyPlainNamesInsideTheFolderPass)
{
    // This folder is where the links made below lead, so a name that follows one of them ends up
    // out of the lesson folder.
    const COrvanDirectoryPath outside = mosaiq::test::MakeTestLessonFolder();
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    const QString root = UnpackedPathText(folder);
    const QString away = UnpackedPathText(outside);
    ASSERT_TRUE(QDir().mkpath(root + "/pages"));
    QFile(away + "/x.svg").open(QIODevice::WriteOnly);
    // Stops the test if the link cannot be made: without it, linked.svg would be just a name with
    // no file yet, like missing-yet.svg, which is expected to pass.
    ASSERT_EQ(
        0, ::symlink((away + "/x.svg").toUtf8().constData(), (root + "/linked.svg").toUtf8().constData()));
    ASSERT_EQ(0, ::symlink(away.toUtf8().constData(), (root + "/elsewhere").toUtf8().constData()));

    // A ".." is refused even where it stays inside: pages/../page1.svg comes back to page1.svg,
    // which passes by itself. A leading "./" passes, but a name ending in "/." does not.
    const struct {
        const wchar_t* name;
        bool passes;
    } cases[] = {
        { L"page1.svg", true },
        { L"pages/page2.svg", true },
        { L"./page3.svg", true },
        { L"missing-yet.svg", true },
        { L"", false },
        { L"/abs/x.svg", false },
        { L"\\abs\\x.svg", false },
        { L"../x.svg", false },
        { L"a/../../x.svg", false },
        { L"pages/../page1.svg", false },
        { L"pages\\..\\..\\x.svg", false },
        { L"pages/..", false },
        { L"pages/.", false },
        { L"pages/", false },
        { L"..", false },
        { L"linked.svg", false },
        { L"elsewhere/x.svg", false },
    };
    for (const auto& c : cases) {
        // Set afresh for each name, so a refusal that still wrote to the output would show.
        COrvanFilePath file(CAtlString(L"/untouched"));
        EXPECT_EQ(c.passes, UnpackedPagePath(folder, CAtlString(c.name), file))
            << QString::fromWCharArray(c.name).toStdString();
        if (c.passes)
            EXPECT_TRUE(folder.ContainsRealPath(file)) << QString::fromWCharArray(c.name).toStdString();
        else
            EXPECT_EQ(CAtlString(L"/untouched"), file.GetFilePathString());
    }
    COrvanFilePath file;
    // The same name passes above with a real folder, so the refusal here comes from the empty
    // folder path.
    EXPECT_FALSE(UnpackedPagePath(COrvanDirectoryPath(), CAtlString(L"page1.svg"), file));
}

} // namespace
