// The preview document built on an unpacked lesson folder, from the host's
// record or from the folder's manifest; names in either are data and only
// reach files inside the folder.

#include "CBinderPreviewDocument.h"

#include "CZipHelper.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "MakeTestLesson.h"
#include "RecordingProgressSink.h"
#include "tempfilemanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString PreviewFolderText(const COrvanDirectoryPath& folder)
{
    return QString::fromStdWString(std::wstring(folder.GetDirectoryPathString().GetString()));
}

// A failed ASSERT returns from this helper only, so the test goes on and the missing file shows up
// in its later checks.
void PreviewWrite(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A folder with three readable pages, one that does not parse and a file
// that is no page.
COrvanDirectoryPath PreviewFolder()
{
    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    const QString root = PreviewFolderText(folder);
    for (const char* name : { "page1.svg", "page2.svg", "page3.svg" })
        PreviewWrite(root + "/" + name, "<svg width=\"800\" height=\"600\"/>");
    PreviewWrite(root + "/page4.svg", "<svg <<< not a page");
    PreviewWrite(root + "/notes.svg", "<svg/>");
    return folder;
}

// "Title[page page] Title[page]" in group order, and the page list.
std::string PreviewLayout(CScrivletDocument& document)
{
    std::string layout;
    CAtlArray<tagGROUPID> groups;
    document.GetGroupListModel()->GetGroupIDs(groups);
    // Each group is written as title, bracketed pages and a trailing space, as in "First[page1.svg
    // page2.svg] ". An untitled group starts with the bracket.
    for (size_t g = 0; g < groups.GetCount(); ++g) {
        const boost::shared_ptr<IGroupModel> group = document.GetGroupListModel()->GetGroup(groups[g]);
        layout += std::string(CAtlStringA(group->GetTitle().GetString()).GetString()) + "[";
        CAtlArray<PAGE_ID> pages;
        group->GetPageIDs(pages);
        for (size_t p = 0; p < pages.GetCount(); ++p)
            layout += (p ? " " : "") + std::string(CAtlStringA(pages[p].GetText().GetString()).GetString());
        layout += "] ";
    }
    layout += "pages:";
    // The page list is read separately from the groups, so a page held by one and not the other
    // changes the text.
    CAtlArray<PAGE_ID> pages;
    document.GetPageListModel()->GetPageIDs(pages);
    for (size_t p = 0; p < pages.GetCount(); ++p)
        layout += " " + std::string(CAtlStringA(pages[p].GetText().GetString()).GetString());
    return layout;
}

// Adds a title and a page list at the same index, which is how the two arrays belong together.
void PreviewAddGroup(
    _PREVIEW_GENERATION_INFO& record, const wchar_t* title, std::initializer_list<const wchar_t*> pages)
{
    record.groupTitles.Add(title);
    boost::shared_ptr<CAtlArray<CAtlString>> list(new CAtlArray<CAtlString>);
    for (const wchar_t* page : pages)
        list->Add(page);
    record.groupPages.Add(list);
}

bool PreviewFlag(CScrivletDocument& document)
{
    // m_bPreview is a member of the concrete manager, hence the cast. If the cast fails the answer
    // is false, so EXPECT_FALSE on this helper can't tell that from a cleared flag.
    const auto workingSet = boost::dynamic_pointer_cast<CTempFileManager>(document.GetTempFileManager());
    return workingSet && workingSet->m_bPreview;
}

TEST(BinderPreviewDocumentTest, RecordsGiveTheirGroupsAndReadablePages)
{
    const struct {
        const char* name;
        // Fills a fresh record for the case. Each one adds at least one theme id, since opening
        // with an empty theme list throws.
        std::function<void(_PREVIEW_GENERATION_INFO&)> fill;
        const char* layout;
    } cases[] = {
        { "two groups, three themes",
            [](_PREVIEW_GENERATION_INFO& r) {
                r.pageFiles.Add(L"page1.svg");
                r.pageFiles.Add(L"page2.svg");
                r.pageFiles.Add(L"page3.svg");
                PreviewAddGroup(r, L"First", { L"page1.svg", L"page2.svg" });
                PreviewAddGroup(r, L"", { L"page3.svg" });
                for (int i = 0; i < 3; ++i)
                    r.themeIds.Add(CAtlString());
            },
            "First[page1.svg page2.svg] [page3.svg] pages: page1.svg page2.svg page3.svg" },
        { "no groups, one empty theme",
            [](_PREVIEW_GENERATION_INFO& r) {
                // With no groups in the record a single untitled group takes the pages, in the
                // record's order and not sorted by name.
                r.pageFiles.Add(L"page2.svg");
                r.pageFiles.Add(L"page1.svg");
                r.themeIds.Add(CAtlString());
            },
            "[page2.svg page1.svg] pages: page2.svg page1.svg" },
        { "empty page list, filled from the folder; the unreadable page left out",
            [](_PREVIEW_GENERATION_INFO& r) { r.themeIds.Add(CAtlString()); },
            "[page1.svg page2.svg page3.svg] pages: page1.svg page2.svg page3.svg" },
        { "more titles than page lists",
            [](_PREVIEW_GENERATION_INFO& r) {
                r.pageFiles.Add(L"page1.svg");
                PreviewAddGroup(r, L"A", { L"page1.svg" });
                // Adds the title alone, leaving B without a page list; it becomes an empty group.
                r.groupTitles.Add(L"B");
                for (int i = 0; i < 3; ++i)
                    r.themeIds.Add(CAtlString());
            },
            "A[page1.svg] B[] pages: page1.svg" },
        { "names leaving the folder and names twice",
            [](_PREVIEW_GENERATION_INFO& r) {
                // The first two names point outside the folder and are dropped; the last is
                // another spelling of page1.svg and counts as a repeat.
                for (const wchar_t* name :
                    { L"../page1.svg", L"/etc/page1.svg", L"page1.svg", L"./page1.svg" })
                    r.pageFiles.Add(name);
                r.themeIds.Add(CAtlString());
            },
            "[page1.svg] pages: page1.svg" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, as the document deletes its folder when it goes.
        const COrvanDirectoryPath folder = PreviewFolder();
        _PREVIEW_GENERATION_INFO record;
        c.fill(record);
        // With a record the document is already built when this returns, so the layout can be
        // checked at once.
        auto document = OpenCrashRecoveryBinderPreviewDocument(COrvanFilePath(), folder, nullptr, record);
        ASSERT_TRUE(document);
        if (QString(c.name).startsWith("empty page list")) {
            // The folder lists its pages in no set order.
            std::string layout = PreviewLayout(*document);
            EXPECT_EQ(3u, document->GetPageListModel()->GetNumberOfPages());
            EXPECT_EQ(std::string::npos, layout.find("page4")) << layout;
        } else {
            EXPECT_EQ(c.layout, PreviewLayout(*document));
        }
        EXPECT_FALSE(document->IsDirty());
        // The flag is set here, where the record went into the open call; the manifest test opens
        // without one and expects it clear.
        EXPECT_TRUE(PreviewFlag(*document));
        const QString root = PreviewFolderText(folder);
        // Checked before and after the reset, to show that destroying the document is what removes
        // the folder.
        EXPECT_TRUE(QFileInfo(root).isDir());
        document.reset();
        EXPECT_FALSE(QFileInfo(root).exists());
    }
}

TEST(BinderPreviewDocumentTest, ProgressCountsEntriesAndACancelEndsTheBuild)
{
    for (bool cancel : { false, true }) {
        SCOPED_TRACE(cancel);
        const COrvanDirectoryPath folder = PreviewFolder();
        _PREVIEW_GENERATION_INFO record;
        // The unreadable page is put second, so the skipped entry falls between reported ones:
        // steps 1, 3 and 4.
        for (const wchar_t* name : { L"page1.svg", L"page4.svg", L"page2.svg", L"page3.svg" })
            record.pageFiles.Add(name);
        record.themeIds.Add(CAtlString());
        mosaiq::test::RecordingProgressSink progress;
        // 2 is the number of the call, not of the step: the second call reports step 3, so a
        // cancelled build ends with steps 1 and 3.
        if (cancel)
            progress.SetAnswer(2, E_FAIL);
        // Opened without the record, since the build is started by hand below with a progress
        // sink, which this call is not given.
        auto document = OpenCrashRecoveryBinderPreviewDocument(COrvanFilePath(), folder, nullptr);
        EXPECT_EQ(cancel ? E_FAIL : S_OK, document->ProcessUnzippedFolder(folder, &progress, &record));
        std::vector<int> steps;
        for (const auto& call : progress.Calls())
            steps.push_back(call.step);
        // The unreadable second entry is not reported.
        EXPECT_EQ(cancel ? (std::vector<int> { 1, 3 }) : (std::vector<int> { 1, 3, 4 }), steps);
    }
}

TEST(BinderPreviewDocumentTest, AShortThemeListInARecordThrows)
{
    const COrvanDirectoryPath folder = PreviewFolder();
    // The record's theme list stays empty, which is an error even though an empty page list can be
    // filled from the folder.
    _PREVIEW_GENERATION_INFO record;
    EXPECT_ANY_THROW(OpenCrashRecoveryBinderPreviewDocument(COrvanFilePath(), folder, nullptr, record));
    // The throw hands back no document whose destruction would remove the folder.
    QDir(PreviewFolderText(folder)).removeRecursively();
}

TEST(BinderPreviewDocumentTest, ManifestsGiveGroupsAndPagesOrTheFolderDoes)
{
    const QByteArray head
        = "<?xml version=\"1.0\"?><manifest><organizations><organization id=\"pagegroups\">";
    const struct {
        const char* name;
        QByteArray manifest; // empty for none
        bool pages;
        HRESULT result;
        // Null where the pages come from the folder listing, whose order isn't fixed; only their
        // number is checked then.
        const char* layout;
    } cases[] = {
        { "two groups",
            head
                + "<item identifierref=\"g0\"><title>One</title></item>"
                  "<item "
                  "identifierref=\"g1\"><title></title></item></organization></organizations><resources>"
                  "<resource identifier=\"g0\"><file href=\"page2.svg\"/><file "
                  "href=\"page1.svg\"/></resource>"
                  "<resource identifier=\"g1\"><file href=\"page3.svg\"/></resource>"
                  "<resource identifier=\"pages\"><file href=\"page2.svg\"/><file href=\"page1.svg\"/>"
                  "<file href=\"page3.svg\"/><file href=\"page4.svg\"/></resource></resources></manifest>",
            true, S_OK, "One[page2.svg page1.svg]  [page3.svg] pages: page2.svg page1.svg page3.svg" },
        { "not XML", "<<<", true, S_OK, nullptr },
        { "no manifest, no pages", "", false, S_OK, "[] pages:" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const COrvanDirectoryPath folder = c.pages ? PreviewFolder() : mosaiq::test::MakeTestLessonFolder();
        if (!c.manifest.isEmpty())
            PreviewWrite(PreviewFolderText(folder) + "/imsmanifest.xml", c.manifest);
        auto document = OpenCrashRecoveryBinderPreviewDocument(COrvanFilePath(), folder, nullptr);
        // Text that isn't XML still gives S_OK: the pages are taken from the folder instead.
        EXPECT_EQ(c.result, document->ProcessUnzippedFolder(folder, nullptr, nullptr));
        // In the first case page4.svg is listed but unreadable and drops out. The second space
        // before "[page3.svg]" is the group's title: an empty title in a manifest becomes one
        // space, while an empty title in a record stays empty.
        if (c.layout)
            EXPECT_EQ(c.layout, PreviewLayout(*document));
        else
            EXPECT_EQ(3u, document->GetPageListModel()->GetNumberOfPages());
        EXPECT_FALSE(PreviewFlag(*document));
        EXPECT_FALSE(document->IsDirty());
    }
}

// The page limit of opening holds for previews too, from a manifest (the
// folder's four pages listed) and from a record.
TEST(BinderPreviewDocumentTest, ListsOfMorePagesThanTheLimitAreRefused)
{
    const QByteArray manifest
        = "<?xml version=\"1.0\"?><manifest><resources><resource identifier=\"pages\">"
          "<file href=\"page1.svg\"/><file href=\"page2.svg\"/><file href=\"page3.svg\"/>"
          "<file href=\"page4.svg\"/></resource></resources></manifest>";
    // The limits are static and shared with the other tests, so the old values are kept and put
    // back right after each build.
    const CScrivletDocument::OpenLimits defaults = CScrivletDocument::GetOpenLimits();
    for (const bool fromRecord : { false, true }) {
        for (const unsigned limit : { 3u, 4u }) {
            SCOPED_TRACE(
                std::string(fromRecord ? "record" : "manifest") + ", limit " + std::to_string(limit));
            const COrvanDirectoryPath folder = PreviewFolder();
            PreviewWrite(PreviewFolderText(folder) + "/imsmanifest.xml", manifest);
            _PREVIEW_GENERATION_INFO record;
            for (const wchar_t* name : { L"page1.svg", L"page2.svg", L"page3.svg", L"page4.svg" })
                record.pageFiles.Add(name);
            record.themeIds.Add(CAtlString());
            auto document = OpenCrashRecoveryBinderPreviewDocument(COrvanFilePath(), folder, nullptr);
            CScrivletDocument::OpenLimits limits = defaults;
            limits.maxPages = limit;
            CScrivletDocument::SetOpenLimits(limits);
            const HRESULT result
                = document->ProcessUnzippedFolder(folder, nullptr, fromRecord ? &record : nullptr);
            CScrivletDocument::SetOpenLimits(defaults);
            // The limit applies to the names listed, not to the pages that can be read: with limit
            // 3 the list of four is refused and no page is added, though only three are readable.
            // With limit 4 the same list gives three pages.
            EXPECT_EQ(limit < 4 ? E_INVALIDARG : S_OK, result);
            EXPECT_EQ(limit < 4 ? 0u : 3u, document->GetPageListModel()->GetNumberOfPages());
        }
    }
}

TEST(BinderPreviewDocumentTest, APreviewOnAnOpenLessonsFolderLeavesItAlone)
{
    const auto lesson = mosaiq::test::MakeNewTestLesson();
    const COrvanDirectoryPath folder = lesson->GetWorkingDirectory();
    PreviewWrite(PreviewFolderText(folder) + "/page1.svg", "<svg/>");
    {
        // The inner block destroys the preview before the folder is checked, so a cleanup by the
        // preview would show.
        auto document = OpenCrashRecoveryBinderPreviewDocument(COrvanFilePath(), folder, nullptr);
        // The folder already belongs to the open lesson, so the preview is turned away.
        EXPECT_TRUE(FAILED(document->ProcessUnzippedFolder(folder, nullptr, nullptr)));
    }
    EXPECT_TRUE(QFileInfo(PreviewFolderText(folder) + "/page1.svg").exists());
    // page1.svg lies in the lesson's folder but was not added to the lesson, which keeps its
    // single first page.
    EXPECT_EQ(1u, lesson->GetPageListModel()->GetNumberOfPages());
    // A preview of another folder beside the open lesson.
    {
        const COrvanDirectoryPath other = PreviewFolder();
        _PREVIEW_GENERATION_INFO record;
        record.themeIds.Add(CAtlString());
        auto document = OpenCrashRecoveryBinderPreviewDocument(COrvanFilePath(), other, nullptr, record);
        EXPECT_EQ(3u, document->GetPageListModel()->GetNumberOfPages());
    }
    // The second preview was destroyed on leaving the block; the lesson's folder has to remain.
    EXPECT_TRUE(QFileInfo(PreviewFolderText(folder)).isDir());
}

TEST(BinderPreviewDocumentTest, HostileManifestsReadNothingOutsideTheFolder)
{
    // Each name reaches a FIFO outside the folder: opening one would block.
    const COrvanDirectoryPath parent = mosaiq::test::MakeTestLessonFolder();
    const QString top = PreviewFolderText(parent);
    // The subfolder a must exist for "a/../../x.svg" to resolve on disk.
    ASSERT_TRUE(QDir().mkpath(top + "/lesson/a"));
    ASSERT_EQ(0, ::mkfifo((top + "/x.svg").toUtf8().constData(), 0600));
    // The lesson lies one level down, so "../x.svg" lands in a folder the test owns.
    const COrvanDirectoryPath folder(CAtlString((top + "/lesson").toStdWString().c_str()));
    PreviewWrite(top + "/lesson/page1.svg", "<svg/>");
    QByteArray files;
    // The first three names lead to x.svg: by its full path, by one step up, and by going down
    // into a and up twice. The other two end in ".." and name no file.
    for (const QByteArray& href : { QByteArray("/") + top.toUtf8() + "/x.svg", QByteArray("../x.svg"),
             QByteArray("a/../../x.svg"), QByteArray("pages/.."), QByteArray("a/..") })
        files += "<file href=\"" + href + "\"/>";
    // 10000 repeats of one good page have to end as a single page.
    for (int i = 0; i < 10000; ++i)
        files += "<file href=\"page1.svg\"/>";
    PreviewWrite(top + "/lesson/imsmanifest.xml",
        "<manifest><resources><resource identifier=\"pages\">" + files
            + "</resource></resources></manifest>");
    {
        auto document = OpenCrashRecoveryBinderPreviewDocument(COrvanFilePath(), folder, nullptr);
        EXPECT_EQ(S_OK, document->ProcessUnzippedFolder(folder, nullptr, nullptr));
        EXPECT_EQ("[page1.svg] pages: page1.svg", PreviewLayout(*document));
    }
    // The document removes the lesson folder but not the FIFO beside it, so the test clears the
    // rest itself.
    EXPECT_FALSE(QFileInfo(top + "/lesson").exists());
    EXPECT_TRUE(QFileInfo(top + "/x.svg").exists());
    QDir(top).removeRecursively();
}

} // namespace

TEST(BinderPreviewDocumentTest, ASavedLessonPreviewsWithItsGroupsAndPages)
{
    const boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeNewTestLesson();
    const tagGROUPID first = lesson->GetGroupListModel()->GetGroupFromIndex(0);
    // A new lesson starts with one page, so the first group ends with three and the second with
    // one: the 4 checked below.
    for (int i = 0; i < 2; ++i)
        ASSERT_FALSE(lesson->GetPageListController()->AddPageWithGroup(first, 0xFFFFFFFFu, false).IsEmpty());
    const tagGROUPID second = lesson->GetGroupListController()->AddGroup(CAtlString(L"Second"), 0xFFFFFFFFu);
    ASSERT_FALSE(lesson->GetPageListController()->AddPageWithGroup(second, 0xFFFFFFFFu, false).IsEmpty());
    // The archive is saved apart from the folder it is unpacked into, so the preview finds only
    // the archive's content there.
    const COrvanDirectoryPath scratch = mosaiq::test::MakeTestLessonFolder();
    const QString saved = PreviewFolderText(scratch) + "/saved.scrivlet";
    const COrvanFilePath file(CAtlString(saved.toUtf8().constData()));
    ASSERT_EQ(S_OK, lesson->SaveToScrivletFile(file, nullptr, false, false, false));

    const COrvanDirectoryPath folder = mosaiq::test::MakeTestLessonFolder();
    ASSERT_TRUE(CZipHelper::UnzipToFolder(file, folder, CZipHelper::UnpackLimits { 1u << 30, 20000 }));
    auto preview = OpenCrashRecoveryBinderPreviewDocument(COrvanFilePath(), folder, nullptr);
    EXPECT_EQ(S_OK, preview->ProcessUnzippedFolder(folder, nullptr, nullptr));
    // Compares titles, group order and page names, all of which must survive saving, unpacking and
    // reading back.
    EXPECT_EQ(PreviewLayout(*lesson), PreviewLayout(*preview));
    EXPECT_EQ(4u, preview->GetPageListModel()->GetNumberOfPages());
    EXPECT_FALSE(preview->IsDirty());
}
