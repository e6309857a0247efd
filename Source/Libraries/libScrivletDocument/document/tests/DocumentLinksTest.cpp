// Activating a link: web and file links go to the host with its messages,
// page links and page commands move the view, and a name that climbs out
// of the lesson's attachments, or only starts like its folder, never
// reaches the host.

#include "IDocumentUIState.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "MakeTestLesson.h"
#include "RecordingDocumentParent.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Narrows the text for comparison; the links used here are plain ASCII, so nothing is lost.
std::string LinksText(const CAtlString& text)
{
    return std::string(CAtlStringA(text.GetString()).GetString());
}

// Activates each link in a lesson of three pages and checks four things: the answer, the retry
// flag, what the host was asked, and which page is shown afterwards.
TEST(DocumentLinksTest, EachKindAnswersAndReachesTheHostAsItShould)
{
    struct Case {
        const char* name;
        const wchar_t* link;
        // Needed because page identifiers are read from the lesson once it is built and so are not
        // spelled out in the table.
        int linkedPage; // index of the page whose identifier ends the link; -1 for none
        bool host;
        // What the host answers, by operation name; set before the link is activated.
        std::map<std::string, int> answers;
        int startPage;
        // In these rows true goes with a failure that was reported and is not to be retried. An
        // opened link, a move and a refused link all answer false.
        bool result;
        bool tryAgain;
        std::vector<std::string> calls; // the host's link operations, with their argument
        int endPage;
    };
    // An answer of 1 from OpenSVFileLink leads to a message, while 0 and 2 do not. For file and
    // page links, 6 from the message asks for another try. Rows without a host follow from the
    // defaults 1 and 6: a web link ends as reported, a file link as a retry. Refused links get an
    // answer of 1 prepared, so one that slipped through would show up as a recorded call. The
    // attachments folder matches in any case and with either slash, and "a/../b.txt" stays inside
    // it.
    const Case cases[] = {
        { "web, opened", L"http://orvan.example/a", -1, true, { { "OpenSVFileLink", 0 } }, 1, false, false,
            { "OpenSVFileLink http://orvan.example/a" }, 1 },
        { "web, failed", L"https://orvan.example/a", -1, true, { { "OpenSVFileLink", 1 } }, 1, true, false,
            { "OpenSVFileLink https://orvan.example/a", "MessageBoxCantOpenWebLink https://orvan.example/a" },
            1 },
        { "mail, failed", L"mailto:t@orvan.example", -1, true, { { "OpenSVFileLink", 1 } }, 1, true, false,
            { "OpenSVFileLink mailto:t@orvan.example", "MessageBoxCantOpenWebLink mailto:t@orvan.example" },
            1 },
        { "news, other answer", L"news:orvan.example", -1, true, { { "OpenSVFileLink", 2 } }, 1, false, false,
            { "OpenSVFileLink news:orvan.example" }, 1 },
        { "web, no host", L"http://orvan.example/a", -1, false, {}, 1, true, false, {}, 1 },
        { "file, backslashes", L"file:///home/t/a\\b.txt", -1, true, { { "OpenSVFileLink", 0 } }, 1, false,
            false, { "OpenSVFileLink /home/t/a/b.txt" }, 1 },
        { "file, retry", L"file:///home/t/a.txt", -1, true,
            { { "OpenSVFileLink", 1 }, { "MessageBoxCantOpenFileLink", 6 } }, 1, false, true,
            { "OpenSVFileLink /home/t/a.txt", "MessageBoxCantOpenFileLink" }, 1 },
        { "file, told", L"file:///home/t/a.txt", -1, true,
            { { "OpenSVFileLink", 1 }, { "MessageBoxCantOpenFileLink", 2 } }, 1, true, false,
            { "OpenSVFileLink /home/t/a.txt", "MessageBoxCantOpenFileLink" }, 1 },
        { "file, no host", L"file:///home/t/a.txt", -1, false, {}, 1, false, true, {}, 1 },
        { "attachment, any case, unchanged", L"file://AttachMents\\x//y.txt", -1, true,
            { { "OpenSVFileLink", 0 } }, 1, false, false, { "OpenSVFileLink AttachMents\\x//y.txt" }, 1 },
        { "attachment inside", L"file://attachments/a/../b.txt", -1, true, { { "OpenSVFileLink", 0 } }, 1,
            false, false, { "OpenSVFileLink attachments/a/../b.txt" }, 1 },
        { "attachment climbing out", L"file://attachments/../../x", -1, true, { { "OpenSVFileLink", 1 } }, 1,
            false, false, {}, 1 },
        { "attachment folder's parent", L"file://ATTACHMENTS\\..", -1, true, { { "OpenSVFileLink", 1 } }, 1,
            false, false, {}, 1 },
        { "beside the attachments folder", L"file://attachments_private/secret.txt", -1, true,
            { { "OpenSVFileLink", 1 } }, 1, false, false, {}, 1 },
        { "attachment folder's name run on", L"file://Attachments../x", -1, true, { { "OpenSVFileLink", 1 } },
            1, false, false, {}, 1 },
        { "page, known", L"page://", 2, true, {}, 0, false, false, {}, 2 },
        { "page, unknown, retry", L"page://page99.svg", -1, true, { { "MessageBoxCantOpenPageLink", 6 } }, 1,
            false, true, { "MessageBoxCantOpenPageLink" }, 1 },
        { "page, unknown, told", L"page://page99.svg", -1, true, { { "MessageBoxCantOpenPageLink", 1 } }, 1,
            true, false, { "MessageBoxCantOpenPageLink" }, 1 },
        { "page, unknown, no host", L"page://page99.svg", -1, false, {}, 1, false, true, {}, 1 },
        { "first page from the last", L"firstPage();", -1, true, {}, 2, false, false, {}, 0 },
        { "first page on the first", L"firstPage();", -1, true, {}, 0, false, false, {}, 0 },
        { "last page from the first", L"lastPage();", -1, true, {}, 0, false, false, {}, 2 },
        { "last page on the last", L"lastPage();", -1, true, {}, 2, false, false, {}, 2 },
        { "previous page on the last", L"previousPage();", -1, true, {}, 2, false, false, {}, 1 },
        { "previous page on the first", L"previousPage();", -1, true, {}, 0, false, false, {}, 0 },
        { "next page on the first", L"nextPage();", -1, true, {}, 0, false, false, {}, 1 },
        { "next page on the last", L"nextPage();", -1, true, {}, 2, false, false, {}, 2 },
        { "unclassified", L"javascript:nextPage();", -1, true, { { "OpenSVFileLink", 1 } }, 1, false, false,
            {}, 1 },
        { "empty", L"", -1, true, { { "OpenSVFileLink", 1 } }, 1, false, false, {}, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created even for rows without a host; it is then not passed on and its list must stay
        // empty.
        mosaiq::test::RecordingDocumentParent parent;
        for (const auto& answer : c.answers)
            parent.SetAnswer(answer.first, answer.second);
        const auto document = mosaiq::test::MakeNewTestLesson(c.host ? &parent : nullptr);
        const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
        // Together with the page a new lesson starts with, these two make three, so index 1 has a
        // neighbour on both sides.
        document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
        document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
        CAtlArray<PAGE_ID> pages;
        document->GetPageListModel()->GetPageIDs(pages);
        // The rows index this array with 0 to 2, so a different count must end the test before
        // that.
        ASSERT_EQ(3u, pages.GetCount());
        document->GetDocUIState()->SetCurrentPage(pages[c.startPage], true, false);
        // Building the lesson and choosing the start page may have reached the host; only calls
        // made by the link should count.
        parent.ClearCalls();

        CAtlString link(c.link);
        if (c.linkedPage >= 0)
            link += pages[c.linkedPage].GetText();
        // Starts as the opposite of what is expected, so the check fails if ActivateLink leaves
        // the flag unwritten.
        bool tryAgain = !c.tryAgain;
        EXPECT_EQ(c.result, document->ActivateLink(link, tryAgain));
        EXPECT_EQ(c.tryAgain, tryAgain);
        std::vector<std::string> calls;
        for (const auto& call : parent.Calls()) {
            // Keeps the operations whose names start with either prefix and skips others, such as
            // page changes, which the end page covers.
            if (call.operation.rfind("OpenSVFileLink", 0) != 0 && call.operation.rfind("MessageBox", 0) != 0)
                continue;
            // Gives "OpenSVFileLink /home/t/a.txt", or the bare name when there are no arguments,
            // as the table writes it.
            std::string text = call.operation;
            for (const CAtlString& argument : call.arguments)
                text += " " + LinksText(argument);
            calls.push_back(text);
        }
        EXPECT_EQ(c.calls, calls);
        EXPECT_EQ(pages[c.endPage], document->GetDocUIState()->GetCurrentPage());
        // Following a link must only move the view, without adding or removing a page.
        EXPECT_EQ(3u, document->GetPageListModel()->GetNumberOfPages());
    }
}

} // namespace
