/*
 * Takes a wider picture of a lesson and uses it to check that an edit can be undone and redone
 * without loss. TakeLessonPicture appends entries to what TakePicture returns, and
 * ExpectLessonRoundTrip compares such pictures around one command and two rounds of undo and redo.
 * GroupedLesson supplies the document: a test builds one, makes an Edit that works through its
 * controllers, and passes it to Check. The edit stays applied after a passing check, so further
 * checks can follow on the same lesson.
 */
#pragma once

// Round trips of lesson-level edits: the shared lesson picture with what
// pages, page lists and themes change beyond the written pages (the display
// order, the lesson theme, each page's kind, GUID, theme, background, shade,
// script and panel variables), and a lesson of two groups of three and two
// pages on which to make them.

#include "CVoxtalPageAttr.h"
#include "GXBrushConfigure.h"
#include "IDocumentUIState.h"
#include "IFlashPanel.h"
#include "IGroupListController.h"
#include "UndoRoundTrip.h"

namespace undoroundtrip {

// The panel variables that lesson edits rewrite.
inline const wchar_t* const kLessonPanelVariables[] = { L"showanonymous" };

// Pages are labelled by their ID and visited in lesson order, so a moved page shows as labels that
// no longer line up.
inline LessonPicture TakeLessonPicture(CScrivletDocument& document)
{
    LessonPicture picture = TakePicture(document);
    const auto list = boost::dynamic_pointer_cast<CPageListModel>(document.GetPageListModel());
    const boost::shared_ptr<IGroupListModel> groups = document.GetGroupListModel();
    picture.Add("lesson theme", Utf8(groups->GetAllGroups()->GetGroupTheme()));

    CAtlArray<PAGE_ID> order;
    list->GetPageIDs(order);
    for (size_t i = 0; i < order.GetCount(); ++i) {
        const std::string label = "page " + Utf8(CAtlString(order[i].GetText()));
        const boost::shared_ptr<IScrivPageModel> page = list->GetPageModel(order[i]);
        if (!page) {
            // Such a page gives one entry in place of the usual four, so a model lost by an undo
            // can't compare equal.
            picture.Add(label, "no model");
            continue;
        }
        // A page may have no attributes; it is then written as kind -1.
        const CVoxtalPageAttr* kind = page->GetVoxtalPageAttr();
        CRect shade;
        // The state is the return value and the rectangle comes back through the argument, so this
        // call has to precede the "look" entry that prints both.
        const unsigned shadeState = page->GetScreenShade(shade);
        const GXBrushConfigure& brush = page->GetBackgroundBrush();
        picture.Add(label + " response",
            "kind " + std::to_string(kind ? kind->m_kind : -1) + " guid " + Utf8(page->GetXmlId()) + " urn "
                + Utf8(page->GetPageUrn()));
        // The brush's SVG text is added to its type so that two brushes of one type still differ.
        // For the patterns only their presence is noted: "R-" means a repeating one and no other.
        picture.Add(label + " look",
            "theme " + Utf8(page->GetThemeID()) + " colour " + std::to_string(page->GetBackgroundColor())
                + " brush " + std::to_string(brush.GetActiveBrushType()) + " "
                + brush.GetSVGString().GetString() + " patterns "
                + (page->GetProtectedRepeatingPattern() ? "R" : "-")
                + (page->GetProtectedNonRepeatingPattern() ? "N" : "-") + " shade "
                + std::to_string(shadeState) + " " + std::to_string(shade.left) + ","
                + std::to_string(shade.top) + "," + std::to_string(shade.right) + ","
                + std::to_string(shade.bottom));
        picture.Add(label + " script", Utf8(page->GetPageScript()));
        std::string panels;
        for (unsigned k = 0; k < page->GetForegroundAnnotationCount(); ++k) {
            CComPtr<IAnnotation4Base> object = page->GetForegroundAnnotationByIndex(k);
            // Declared inside the loop so that it is empty for each query, which writes straight
            // into its raw pointer; the reference gained is released at the end of the pass.
            // Objects that aren't panels are skipped.
            CComPtr<IFlashPanel> panel;
            if (!object
                || FAILED(object->QueryInterface(UUID_IFlashPanel, reinterpret_cast<void**>(&panel.p)))
                || !panel)
                continue;
            for (const wchar_t* name : kLessonPanelVariables)
                panels
                    += Utf8(CAtlString(name)) + "=" + Utf8(panel->GetPanelVariable(CAtlString(name))) + " ";
        }
        // Added even when the page has no panels, because pictures are compared entry by entry and
        // each page with a model should give the same labels.
        picture.Add(label + " panels", panels);
    }
    return picture;
}

// As ExpectRoundTrip, on the lesson picture above.
inline void ExpectLessonRoundTrip(CScrivletDocument& document, const Edit& edit)
{
    auto& manager = *static_cast<CUndoRedoManager*>(document.GetUndoRedoManager());
    const LessonPicture before = TakeLessonPicture(document);
    const unsigned records = manager.GetUndoCount();
    // Here the starting picture is always the one taken before the edit runs, not one taken as its
    // command opens. Anything an edit changes before opening its own command must therefore be
    // undone as well.
    if (edit.opensOwnCommand) {
        edit.run();
    } else {
        const int status = manager.StartCommand(edit.type, edit.pointer, 0, CAtlString());
        ASSERT_EQ(5, status) << "the command did not open";
        edit.run();
        manager.FinishCommand(status, edit.pointer);
    }
    // Neither an edit merged into an earlier record nor one split over two passes: with 4 records
    // before, there must be 5 now.
    ASSERT_EQ(records + 1, manager.GetUndoCount()) << "the edit left no record of its own";
    const LessonPicture after = TakeLessonPicture(document);
    // Without this an edit that does nothing would pass both rounds.
    ASSERT_NE(before, after) << "the edit changed nothing";
    // The second round starts from what a redo left behind, which catches a record that works only
    // once.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(manager.CanUndo());
        manager.Undo();
        EXPECT_TRUE(SamePicture(before, TakeLessonPicture(document))) << "after undo";
        ASSERT_TRUE(manager.CanRedo());
        manager.Redo();
        EXPECT_TRUE(SamePicture(after, TakeLessonPicture(document))) << "after redo";
    }
}

// A lesson of two groups, three pages and two, built through the models so
// that nothing is recorded; the host shows the first page. A recording tool
// manager and session manager are in place.
class GroupedLesson {
public:
    // Links the document and the session manager, then fills the groups: pages[0] to pages[2] go
    // to groups[0], pages[3] and pages[4] to groups[1]. The host's calls are cleared last, so a
    // test sees only those its own edits cause.
    GroupedLesson()
    {
        document->SetSVVoxtalManager(&voting);
        voting.SetDocument(document);
        const boost::shared_ptr<IGroupListModel> groupList = document->GetGroupListModel();
        for (int size : { 3, 2 }) {
            const tagGROUPID group = groupList->AddGroup(0xFFFFFFFFu);
            groups.push_back(group);
            for (int i = 0; i < size; ++i) {
                const PAGE_ID page = PageList().AddPage(0xFFFFFFFFu);
                groupList->GetGroup(group)->AddPage(page, 0xFFFFFFFFu);
                pages.push_back(page);
            }
        }
        groupList->RefreshAllGroups();
        host.SetCurrentPageAnswer(pages[0]);
        document->GetDocUIState()->SetCurrentPage(pages[0], false, false);
        host.ClearCalls();
    }
    // Runs before any member is destroyed, so both links are cut while the document and the
    // session manager still exist.
    ~GroupedLesson()
    {
        voting.SetDocument(nullptr);
        document->SetSVVoxtalManager(nullptr);
    }
    // The document was given the addresses of this object's host and voting members, which a copy
    // would not share.
    GroupedLesson(const GroupedLesson&) = delete;
    GroupedLesson& operator=(const GroupedLesson&) = delete;

    CPageListModel& PageList()
    {
        return *boost::dynamic_pointer_cast<CPageListModel>(document->GetPageListModel());
    }
    IPageListController& Pages() { return *document->GetPageListController(); }
    IGroupListController& Groups() { return *document->GetGroupListController(); }
    CUndoRedoManager& Manager() { return *static_cast<CUndoRedoManager*>(document->GetUndoRedoManager()); }
    boost::shared_ptr<IScrivPageController> Controller(size_t page)
    {
        // The index counts through both groups, so 3 is the first page of the second; at() throws
        // for 5 and above.
        return Pages().GetPageController(pages.at(page));
    }
    boost::shared_ptr<IScrivPageModel> Model(size_t page) { return PageList().GetPageModel(pages.at(page)); }
    void Check(const Edit& edit) { ExpectLessonRoundTrip(*document, edit); }

    // Listed before the document: in place before it, gone after it.
    boost::shared_ptr<mosaiq::test::RecordingToolManager> tools
        = boost::make_shared<mosaiq::test::RecordingToolManager>();
    mosaiq::test::ScopedToolManager scopedTools { tools };
    mosaiq::test::RecordingDocumentParent host;
    mosaiq::test::RecordingSVManager voting;
    boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson(&host);
    std::vector<tagGROUPID> groups;
    std::vector<PAGE_ID> pages;
};

} // namespace undoroundtrip
