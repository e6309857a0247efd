// The document's forwarders to its host window: without a host each answers
// its fixed default; with one, the host gets the call with its arguments and
// its answer comes back.

#include "MakeTestLesson.h"
#include "RecordingDocumentParent.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One row of the table both forwarder tests walk. The operation name does double duty: it keys the
// answer set on the recording host and is compared with the name the host records, so it must
// match the method's name exactly.
struct Forwarder {
    const char* operation;
    // Calls the forwarder and gives its answer; 0 for those answering
    // nothing.
    std::function<int(CScrivletDocument&)> call;
    // False for a forwarder that returns nothing; the row's lambda then returns 0 itself, and 0 is
    // expected whatever answer the host was given.
    bool answers;
    int withoutHost;
    // What the host should have recorded, as text and in parameter order: true becomes "true", -3
    // becomes "-3", and a list of files becomes one entry per path.
    std::vector<CAtlString> arguments;
};

// Builds the table afresh on each call. The lambdas that need the local name or file capture them
// by value, because they run after this function has returned.
std::vector<Forwarder> Forwarders()
{
    // The markup characters show that the name reaches the host exactly as given, neither escaped
    // nor unescaped.
    const CAtlString name = L"report <b>&amp;.exe";
    const COrvanFilePath file(CAtlString(L"/tmp/dropped lesson.zwk"));
    return {
        { "OpenSVFileLink", [=](CScrivletDocument& d) { return d.OpenSVFileLink(L"http://orvan.example/a"); },
            true, 1, { L"http://orvan.example/a" } },
        { "MessageBoxCantOpenWebLink",
            [=](CScrivletDocument& d) {
                d.MessageBoxCantOpenWebLink(L"mailto:x@orvan.example");
                return 0;
            },
            false, 0, { L"mailto:x@orvan.example" } },
        { "MessageBoxCantOpenFileLink", [](CScrivletDocument& d) { return d.MessageBoxCantOpenFileLink(); },
            true, 6, {} },
        { "MessageBoxCantOpenPageLink", [](CScrivletDocument& d) { return d.MessageBoxCantOpenPageLink(); },
            true, 6, {} },
        { "MessageBoxAttachEXE", [=](CScrivletDocument& d) { return d.MessageBoxAttachEXE(name); }, true, 6,
            { name } },
        { "MessageBoxAttachBadShortcut",
            [](CScrivletDocument& d) {
                d.MessageBoxAttachBadShortcut();
                return 0;
            },
            false, 0, {} },
        { "MessageBoxDuplicateAttachment",
            [=](CScrivletDocument& d) { return d.MessageBoxDuplicateAttachment(name, true); }, true, 6,
            { name, L"true" } },
        { "MessageBoxAttachmentNameTooLong",
            [](CScrivletDocument& d) {
                d.MessageBoxAttachmentNameTooLong();
                return 0;
            },
            false, 0, {} },
        { "MessageBoxAttachmentFailed",
            [](CScrivletDocument& d) {
                d.MessageBoxAttachmentFailed();
                return 0;
            },
            false, 0, {} },
        { "MessageBoxLostData",
            [](CScrivletDocument& d) {
                d.MessageBoxLostData();
                return 0;
            },
            false, 0, {} },
        { "MessageBoxFileInUse",
            [](CScrivletDocument& d) {
                d.MessageBoxFileInUse();
                return 0;
            },
            false, 0, {} },
        { "MessageBoxCantOpenDroppedFile",
            [=](CScrivletDocument& d) {
                d.MessageBoxCantOpenDroppedFile(name, -3);
                return 0;
            },
            false, 0, { name, L"-3" } },
        { "HandleZWKFileDrop", [=](CScrivletDocument& d) { return int(d.HandleZWKFileDrop(file)); }, true,
            int(E_UNEXPECTED), { file.GetFilePathString() } },
        { "HandleZWIFileDrop",
            [=](CScrivletDocument& d) {
                // Two files, so that the expected arguments prove both paths are handed on, in
                // their order.
                CAtlArray<COrvanFilePath> files;
                files.Add(file);
                files.Add(COrvanFilePath(CAtlString(L"/tmp/b.zwi")));
                return int(d.HandleZWIFileDrop(files));
            },
            true, int(E_UNEXPECTED), { file.GetFilePathString(), L"/tmp/b.zwi" } },
    };
}

} // namespace

TEST(DocumentHostTest, EveryForwarderAnswersItsDefaultWithoutHost)
{
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    // Catches a row dropped from the table, which the loop below would not notice. A new forwarder
    // needs both its row and a higher count here.
    EXPECT_EQ(Forwarders().size(), 14u);
    for (const Forwarder& forwarder : Forwarders()) {
        SCOPED_TRACE(forwarder.operation);
        EXPECT_EQ(forwarder.call(*document), forwarder.withoutHost);
    }
    // These three are not in the table. Without a host the page is empty, and the two calls after
    // it only have to return.
    EXPECT_TRUE(document->GetCurrentPage().IsEmpty());
    document->SetCurrentPage(PAGE_ID(L"page1.svg"));
    document->OnPageSizeChanged();
}

TEST(DocumentHostTest, EveryForwarderHandsItsArgumentsToTheHost)
{
    mosaiq::test::RecordingDocumentParent host;
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson(&host);
    // Raised before each use, so the rows get 41 to 54. None of these equals a default such as 0,
    // 1 or 6, so a forwarder that ignored the host's answer would fail.
    int answer = 40;
    for (const Forwarder& forwarder : Forwarders()) {
        SCOPED_TRACE(forwarder.operation);
        // The recorder is shared by all rows; without clearing, the count of one call below would
        // hold for the first row at most.
        host.ClearCalls();
        host.SetAnswer(forwarder.operation, ++answer);
        const int result = forwarder.call(*document);
        ASSERT_EQ(host.Calls().size(), 1u);
        EXPECT_EQ(host.Calls()[0].operation, forwarder.operation);
        EXPECT_EQ(host.Calls()[0].arguments, forwarder.arguments);
        EXPECT_EQ(result, forwarder.answers ? answer : 0);
    }
}

TEST(DocumentHostTest, CurrentPageIsTheHostsAndPageSizeGoesToIt)
{
    mosaiq::test::RecordingDocumentParent host;
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson(&host);
    host.SetCurrentPageAnswer(PAGE_ID(L"page7.svg"));
    EXPECT_EQ(document->GetCurrentPage(), PAGE_ID(L"page7.svg"));
    document->SetCurrentPage(PAGE_ID(L"page2.svg"));
    document->OnPageSizeChanged();
    // Nothing was cleared beforehand, so the count also shows that building the lesson with this
    // host records no call. The query for the current page counts as the first of the three.
    ASSERT_EQ(host.Calls().size(), 3u);
    EXPECT_EQ(host.Calls()[0].operation, "GetCurrentPage");
    EXPECT_EQ(host.Calls()[1].operation, "SetCurrentPage");
    EXPECT_EQ(host.Calls()[1].arguments, std::vector<CAtlString> { L"page2.svg" });
    EXPECT_EQ(host.Calls()[2].operation, "OnPageSizeChanged");
}

TEST(DocumentHostTest, SetDocumentParentReplacesAndDropsTheHost)
{
    // Both hosts are declared before the document, so they are destroyed after it and the pointers
    // it was given stay valid for its lifetime.
    mosaiq::test::RecordingDocumentParent first;
    mosaiq::test::RecordingDocumentParent second;
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson(&first);
    document->SetDocumentParent(&second);
    // 7 differs from the default of 6, so the two checks can tell the second host's answer from
    // having no host.
    second.SetAnswer("MessageBoxAttachEXE", 7);
    EXPECT_EQ(document->MessageBoxAttachEXE(L"a.exe"), 7);
    EXPECT_TRUE(first.Calls().empty());

    document->SetDocumentParent(nullptr);
    EXPECT_EQ(document->MessageBoxAttachEXE(L"a.exe"), 6);
    EXPECT_TRUE(document->GetCurrentPage().IsEmpty());
    // Still the one call from before the host was dropped: neither the later message nor the page
    // query reached it.
    EXPECT_EQ(second.Calls().size(), 1u);
}
