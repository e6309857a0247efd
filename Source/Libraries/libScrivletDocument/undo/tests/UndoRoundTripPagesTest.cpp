// Edits of pages, page groups, attachments and themes, each made through
// the real controllers inside a command, undone and redone twice: the
// lesson after undo is the lesson before the command, after redo the lesson
// the command left.

#include "BlankWorkingSet.h"
#include "CBoolProp.h"
#include "CFileManipulator.h"
#include "CGalleryTheme.h"
#include "CGalleryThemeHelper.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "GermanProcessLocale.h"
#include "IAttachmentsController.h"
#include "IAttachmentsModel.h"
#include "IScrivletThemeController.h"
#include "MoveMultiplePageRecord.h"
#include "PageDeleteRecord.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "UndoRoundTripLesson.h"
#include "UndoTestObjects.h"
#include "xmlpage.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>

namespace {

using undoroundtrip::Edit;
using LessonRoundTrip = undoroundtrip::GroupedLesson;

// Passed to AddPage and AddToForeground when the caller has no position to name: all 32 bits set,
// a value no real index here comes near.
constexpr unsigned kPagesNoIndex = 0xFFFFFFFFu;

// Every call makes a separate 40 by 40 box, so a row that needs one in its preparation and another
// in its edit never shares an object between them. It serves both as a repeating background and as
// a plain object put on a page.
CComPtr<IAnnotation4Base> PagesPattern()
{
    CComPtr<IAnnotation4Base> box;
    // Attach adds no reference of its own, so the pointer takes over the one the new object starts
    // with. Plain assignment would add a second reference that nothing here releases.
    box.Attach(static_cast<IAnnotation4Base*>(new TestBox));
    box->put_RawPosition(0, 0, 40, 40, true);
    return box;
}

// Appends one move to the batch that MoveMultiplePages takes. The page comes first and both groups
// are spelled out, because the batch may move pages in opposite directions. The target index is
// signed, and one row passes -1 in place of a position.
void PagesMoveRecord(CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records, const PAGE_ID& page,
    const tagGROUPID& from, const tagGROUPID& to, int32_t target)
{
    auto record = boost::make_shared<MoveMultiplePageRecord>();
    record->page = page;
    record->sourceGroup = from;
    record->targetGroup = to;
    record->targetIndex = target;
    records.Add(record);
}

// Appends one deletion to the batch for DeleteMultiplePages. Here the group comes before the page,
// the reverse of PagesMoveRecord.
void PagesDeleteRecord(
    CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records, const tagGROUPID& group, const PAGE_ID& page)
{
    auto record = boost::make_shared<PageDeleteRecord>();
    record->group = group;
    record->page = page;
    records.Add(record);
}

// A theme gallery item whose look is a solid fill and a text style, written
// from a page of a lesson of its own; removed with the object.
class PagesThemeItem {
public:
    // Builds a page in a throwaway lesson, gives it a solid background and one styled text object,
    // and has the gallery helper write that page out as a theme file. Only the file's path
    // outlives the constructor; the lesson it came from is released at the end.
    PagesThemeItem()
    {
        RegisterTextTableQuestionAnnotations();
        // A document apart from the one under test, so building the theme can leave neither a page
        // nor an undo record in the lesson being compared.
        const boost::shared_ptr<CScrivletDocument> scratch = mosaiq::test::MakeTestLesson();
        // The pointer made by the cast ends with this statement, so the reference is good only
        // while the scratch lesson keeps its page list alive.
        CPageListModel& list = *boost::dynamic_pointer_cast<CPageListModel>(scratch->GetPageListModel());
        const PAGE_ID id = list.AddPage(kPagesNoIndex);
        const boost::shared_ptr<IScrivPageModel> page = list.GetPageModel(id);
        page->SetBackgroundBrush(undotest::SolidFill(0xFFC04020u));
        CFontInfo font;
        font.m_Face = L"Courier New";
        font.m_Size = 36;
        font.m_Color = 0x0000FFu;
        font.ResetValidFields(true);
        CAtlString text(L"Style");
        CComPtr<IAnnotation4Base> style
            = CTextHelper::CreateTextAnnotation(text, &font, nullptr, 800, 400, true);
        // A fatal assertion cannot be used in a constructor, since it returns from the function.
        // The failure is therefore only noted here, and the check below keeps the null pointer
        // from being used.
        EXPECT_TRUE(style);
        if (style) {
            style->PutProperty(CBoolProp(PROPERTYID(90), true));
            // Two steps in a fixed order: the master list takes the object and returns the
            // identifier by which the foreground then shows it.
            page->AddToForeground(page->AddToMasterList(style, true), kPagesNoIndex);
        }
        CGalleryTheme theme;
        // A raw pointer that owns nothing. It holds because the scratch lesson is declared before
        // the theme and so is destroyed after it.
        theme.m_document = scratch.get();
        theme.m_pageId = id;
        theme.m_themeName = L"warm";
        path = CGalleryThemeHelper::CreateNewGalleryThemeObject(theme);
        EXPECT_FALSE(path.IsEmptyPath());
    }
    // Runs at the end of the scope whether or not an assertion failed in between, so a failing row
    // does not leave its theme file in the gallery.
    ~PagesThemeItem() { CFileManipulator::DeleteFile(path); }
    // A copy would hold the same path, and the first of the two to go would delete the file under
    // the other.
    PagesThemeItem(const PagesThemeItem&) = delete;
    PagesThemeItem& operator=(const PagesThemeItem&) = delete;

    // The file this object owns. It is set once, as the constructor's last act, and read by
    // PagesApplyTheme.
    COrvanFilePath path;
};

// The theme file exists only during this call, as the item deletes it on return. The undo and redo
// that follow therefore have to work from what the lesson and its records hold; they cannot read
// the gallery file again. The theme controller opens the command itself, so rows that use this as
// their edit set opensOwnCommand.
void PagesApplyTheme(LessonRoundTrip& lesson, eThemeScope scope)
{
    const PagesThemeItem item;
    lesson.document->GetThemeController()->UseThemeFromGalleryFile(item.path, scope);
}

// A choice question of three choices made on page 1, outside any command.
void PagesMakeQuestion(LessonRoundTrip& lesson)
{
    RegisterTextTableQuestionAnnotations();
    const CAtlStringA description("<question plaintext='How many?' format='choice' labelstyle='upper-alpha' "
                                  "correct='1'><choice label='1' plaintext='One'/><choice label='2' "
                                  "plaintext='Two'/><choice label='3' plaintext='Three'/></question>");
    ASSERT_EQ(S_OK, lesson.Controller(1)->CreateQuestion(description, nullptr, false));
    // A successful return code alone would not show that the page's own attributes changed along
    // with its objects.
    ASSERT_EQ(2, lesson.Model(1)->GetVoxtalPageAttr()->m_kind);
}

// Makes the choices at the positions the question's answer, as the
// response software does.
void PagesAnswer(LessonRoundTrip& lesson, std::initializer_list<size_t> positions)
{
    const boost::shared_ptr<IScrivPageModel> page = lesson.Model(1);
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    // Fills both arguments from the page: the question object and the array of its choices. The
    // question stays null on a page without one, which the next check catches.
    page->GetQuestionParts(question, choices);
    ASSERT_TRUE(question);
    const boost::shared_ptr<CQuestionAttributes> attributes = boost::make_shared<CQuestionAttributes>();
    CQuestionUtilities::GetQuestionAttributes(question, attributes);
    Voxtal::StringList answer;
    for (size_t at : positions) {
        // All positions are checked before the update below, so one that is out of range ends the
        // function with the stored answer untouched.
        ASSERT_LT(at, choices.GetCount());
        // The property object is made with the number it is to fetch, and GetProperty fills in its
        // value. The answer thus names a choice by this string, not by its label or position: the
        // positions 1 and 2 give a list of two strings, taken from the second and third choice.
        CStringProp guid(PROPERTYID(71));
        choices[at]->GetProperty(&guid);
        answer.Add(Voxtal::StringBuffer(guid.m_Value));
    }
    const Voxtal::StringBuffer subject(page->GetXmlId());
    // The metadata is keyed by the page's XML id, while the page, its controller and the
    // question's attributes are passed along so that the same call can reach the page as well.
    lesson.document->GetRdf()->updateAnswerChoiceValue(
        subject, page, lesson.Controller(1), attributes, GetAnnotationIDForAnn(question), answer, false);
}

// A working set whose pages come from another lesson's copy, with their
// response metadata.
class PagesClonedWorkingSet : public mosaiq::test::BlankWorkingSet {
public:
    bool hadRdf() override { return true; }
    bool fromClone() override { return true; }
};

// The metadata of a copied lesson, kept as the copy's pages are added.
void PagesKeepCopiedMetadata(LessonRoundTrip& lesson)
{
    // A fresh UUID in the name keeps test processes running side by side from writing or removing
    // each other's file.
    const QString path = QDir::temp().filePath(QStringLiteral("copied-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".rdf"));
    ASSERT_TRUE(LessonRdfFixture::WriteFile(path, LessonRdfFixture::MetadataRdf()));
    lesson.document->GetRdf()->keepACopyOfThisRdf(CAtlString(path.toStdWString().c_str()), false);
    // The file is gone before the edit runs, so the page added later has to draw on what the call
    // above took in.
    QFile::remove(path);
}

// A page of the copy, named by its GUID there, added at the end of the
// first group; its statements gather in the temporary graph and join the
// lesson's, as when the host inserts a copied page.
void PagesAddCopiedPage(LessonRoundTrip& lesson, const wchar_t* guid)
{
    // The description below stores only a plain pointer to this object. Being static, it stays
    // valid even if something keeps the description after this function returns.
    static PagesClonedWorkingSet cloned;
    const boost::shared_ptr<CScrivletRdf> rdf = lesson.document->GetRdf();
    // Clears what an earlier insertion may have gathered, so that only this page's statements are
    // there to be joined to the lesson's. It must come before the page is added, and the replacing
    // call must come after.
    rdf->resetTempGraph();
    const auto description = boost::make_shared<CTemplateInfo>(lesson.document->GetTempFileManager().get());
    // Replaces the lesson's own file manager, given to the constructor, with the one that reports
    // a cloned source with metadata. The row "page added from a description" leaves the lesson's
    // manager in place and so covers the ordinary case.
    description->m_pTempFileManager = &cloned;
    description->m_strPageID = guid;
    // The first group starts with three pages, at 0, 1 and 2, so index 3 puts the new page behind
    // them.
    lesson.Pages().AddPageFromTemplateInfo(lesson.groups[0], 3, description, false, true, false);
    rdf->replaceAssessmentIdInTempGraph(true);
}

// One edit tested on its own. The preparation may be empty; the edit is required. Both take the
// lesson as an argument and capture nothing, so the same row can run again on another lesson.
struct PagesRow {
    const char* name;
    // The kind of command handed to Check together with the edit.
    tagUNDOREDOTYPE type;
    // Run before the command: nothing of it is recorded.
    std::function<void(LessonRoundTrip&)> prepare;
    std::function<void(LessonRoundTrip&)> edit;
    // The edit opens its command itself, as the theme controller does.
    bool opensOwnCommand = false;
};

// Built on first use and then shared by both tests that run the rows. The lambdas create their
// brushes, boxes, fonts and themes when they are called, so each run makes its values afresh, and
// the second test makes them under its own locale. Indexes follow the fixture: pages 0 to 2 are in
// the first group, pages 3 and 4 in the second.
const std::vector<PagesRow>& PagesRows()
{
    static const std::vector<PagesRow> rows = {
        { "background colour", UNDOREDO_BACKGROUNDCOLOR, nullptr,
            [](LessonRoundTrip& l) { l.Controller(1)->SetBackgroundColor(0x00336699u); } },
        { "background brush", UNDOREDO_BACKGROUNDCOLOR, nullptr,
            [](LessonRoundTrip& l) {
                l.Controller(1)->SetBackgroundBrush(undotest::GradientFill(0xFF2040C0u, 0xFFC02040u));
            } },
        { "background brush over a solid one", UNDOREDO_BACKGROUNDCOLOR,
            [](LessonRoundTrip& l) { l.Controller(1)->SetBackgroundBrush(undotest::SolidFill(0xFFC04020u)); },
            [](LessonRoundTrip& l) {
                // With a brush already set by the preparation, undo has to bring back that earlier
                // brush; returning to a page without one would fail the comparison.
                l.Controller(1)->SetBackgroundBrush(undotest::SolidFill(0xFF20C040u));
            } },
        { "background pattern", UNDOREDO_BACKGROUNDCOLOR, nullptr,
            [](LessonRoundTrip& l) { l.Controller(1)->SetProtectedRepeatingPattern(PagesPattern()); } },
        { "background pattern taken away", UNDOREDO_BACKGROUNDCOLOR,
            [](LessonRoundTrip& l) { l.Controller(1)->SetProtectedRepeatingPattern(PagesPattern()); },
            [](LessonRoundTrip& l) {
                // A null pointer takes the pattern away. Undo then has to restore the object that
                // the preparation set.
                l.Controller(1)->SetProtectedRepeatingPattern(CComPtr<IAnnotation4Base>());
            } },
        { "screen shade", UNDOREDO_SCREENSHADE, nullptr,
            [](LessonRoundTrip& l) { l.Controller(2)->SetScreenShade(CRect(0, 0, 800, 300), 1, false); } },
        // A drag's end tells the page where the shade stood before the next one.
        { "screen shade moved", UNDOREDO_SCREENSHADEMOVE,
            [](LessonRoundTrip& l) { l.Controller(2)->SetScreenShade(CRect(0, 0, 800, 300), 1, true); },
            [](LessonRoundTrip& l) { l.Controller(2)->SetScreenShade(CRect(0, 100, 800, 500), 1, true); } },
        { "page name", UNDOREDO_RENAMEPAGE, nullptr,
            [](LessonRoundTrip& l) { l.Controller(3)->SetPageName(CAtlString(L"Fractions")); } },
        { "page name outside the BMP and right to left", UNDOREDO_RENAMEPAGE, nullptr,
            [](LessonRoundTrip& l) {
                // The cap, U+1F393, does not fit in 16 bits. Where wchar_t has 16 it is stored as
                // the pair D83C DF93, so code that cuts or copies by single units could split it.
                l.Controller(3)->SetPageName(CAtlString(L"Br\u00fcche \U0001F393 \u05E9\u05DC\u05D5\u05DD"));
            } },
        { "page script", UNDOREDO_PAGERECORDINGCHANGED, nullptr,
            [](LessonRoundTrip& l) {
                l.Controller(0)->SetPageScript(CAtlString(L"<recording steps='2'/>"));
            } },
        { "page added to a group", UNDOREDO_ADDPAGE, nullptr,
            [](LessonRoundTrip& l) { l.Pages().AddPageWithGroup(l.groups[1], 1, false); } },
        { "page added after the current page", UNDOREDO_ADDPAGE, nullptr,
            [](LessonRoundTrip& l) { l.Pages().AddPage(1); } },
        { "page added from a description", UNDOREDO_ADDTEMPLATE, nullptr,
            [](LessonRoundTrip& l) {
                // This overload takes a place in the whole lesson, where the one in
                // PagesAddCopiedPage takes a group and a place within it.
                l.Pages().AddPageFromTemplateInfo(2,
                    boost::make_shared<CTemplateInfo>(l.document->GetTempFileManager().get()), false, false,
                    false);
            } },
        { "page with an object deleted", UNDOREDO_DELETEPAGE,
            [](LessonRoundTrip& l) {
                // A name and an object make the page differ from a blank one, so undo cannot pass
                // by merely inserting a new page at the old place.
                l.Controller(1)->SetPageName(CAtlString(L"Doomed"));
                const boost::shared_ptr<IScrivPageModel> page = l.Model(1);
                page->AddToForeground(page->AddToMasterList(PagesPattern(), false), kPagesNoIndex);
            },
            [](LessonRoundTrip& l) { l.Pages().DeletePage(l.pages[1]); } },
        { "current page deleted", UNDOREDO_DELETEPAGE, nullptr,
            [](LessonRoundTrip& l) { l.Pages().DeletePage(l.pages[0]); } },
        { "only page of a group deleted", UNDOREDO_DELETEPAGE,
            [](LessonRoundTrip& l) { l.Pages().DeletePage(l.pages[4]); },
            [](LessonRoundTrip& l) { l.Pages().DeletePage(l.pages[3]); } },
        { "page moved to another group", UNDOREDO_DRAGANDDROP, nullptr,
            [](LessonRoundTrip& l) { l.Pages().MovePage(l.pages[0], l.groups[0], l.groups[1], 1); } },
        { "only page of a group moved into another", UNDOREDO_DRAGANDDROP,
            [](LessonRoundTrip& l) { l.Pages().DeletePage(l.pages[4]); },
            [](LessonRoundTrip& l) { l.Pages().MovePage(l.pages[3], 1, false); } },
        { "page moved in the lesson", UNDOREDO_DRAGANDDROP, nullptr,
            [](LessonRoundTrip& l) { l.Pages().MovePage(l.pages[4], 0, false); } },
        { "several pages moved", UNDOREDO_DRAGANDDROP, nullptr,
            [](LessonRoundTrip& l) {
                // One batch with moves in both directions. The first group goes from three pages
                // to two and back to three, the second from two to three and back to two, so
                // neither is emptied and both change their contents.
                CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>> records;
                PagesMoveRecord(records, l.pages[0], l.groups[0], l.groups[1], -1);
                PagesMoveRecord(records, l.pages[4], l.groups[1], l.groups[0], 0);
                l.Pages().MoveMultiplePages(records);
            } },
        { "several pages moved emptying a group", UNDOREDO_DRAGANDDROP, nullptr,
            [](LessonRoundTrip& l) {
                // Takes both pages out of the second group in one batch, to places 0 and 1 of the
                // first, leaving the source with none. Undo has to give both pages back to a group
                // that had become empty.
                CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>> records;
                PagesMoveRecord(records, l.pages[3], l.groups[1], l.groups[0], 0);
                PagesMoveRecord(records, l.pages[4], l.groups[1], l.groups[0], 1);
                l.Pages().MoveMultiplePages(records);
            } },
        { "several pages deleted", UNDOREDO_DELETEPAGE, nullptr,
            [](LessonRoundTrip& l) {
                // One page from each group, so the single record has to remember two different
                // homes. Two pages stay in the first group and one in the second; neither is
                // emptied.
                CAtlArray<boost::shared_ptr<PageDeleteRecord>> records;
                PagesDeleteRecord(records, l.groups[0], l.pages[1]);
                PagesDeleteRecord(records, l.groups[1], l.pages[3]);
                l.Pages().DeleteMultiplePages(records);
            } },
        { "page group added", UNDOREDO_ADDPAGEGROUP, nullptr,
            [](LessonRoundTrip& l) { l.Groups().AddGroup(CAtlString(L"Extra"), 1); } },
        { "page group deleted with its pages", UNDOREDO_DELETEPAGEGROUP, nullptr,
            [](LessonRoundTrip& l) { l.Groups().DeleteGroup(l.groups[0]); } },
        { "page groups reordered", UNDOREDO_REORDERPAGEGROUP, nullptr,
            [](LessonRoundTrip& l) { l.Groups().MoveGroup(l.groups[1], 0); } },
        { "page group renamed", UNDOREDO_RENAMEGROUP, nullptr,
            [](LessonRoundTrip& l) { l.Groups().SetGroupTitle(CAtlString(L"Algebra"), l.groups[1]); } },
        { "page group renamed outside the BMP and right to left", UNDOREDO_RENAMEGROUP, nullptr,
            [](LessonRoundTrip& l) {
                l.Groups().SetGroupTitle(
                    CAtlString(L"\U0001F4D0 \u0627\u0644\u062C\u0628\u0631"), l.groups[1]);
            } },
        { "attachment added", UNDOREDO_ADDATTACHMENT, nullptr,
            [](LessonRoundTrip& l) {
                l.document->GetAttachmentsController()->AddURL(
                    CAtlString(L"Site"), CAtlString(L"https://orvan.example/lesson"));
            } },
        { "attachment deleted", UNDOREDO_DELETEATTACHMENT,
            [](LessonRoundTrip& l) {
                l.document->GetAttachmentsController()->AddURL(
                    CAtlString(L"Site"), CAtlString(L"https://orvan.example/lesson"));
            },
            [](LessonRoundTrip& l) {
                // The preparation does not hand the attachment's identifier on, so the edit looks
                // it up. Exactly one must be there, which also shows that the preparation worked.
                CAtlArray<tagATTACHMENT_ID> ids;
                l.document->GetAttachmentsModel()->GetAttachmentIDs(ids);
                ASSERT_EQ(1u, ids.GetCount());
                l.document->GetAttachmentsController()->DeleteAttachment(ids[0]);
            } },
        { "theme applied to a group", UNDOREDO_THEMEAPPLIED, nullptr,
            [](LessonRoundTrip& l) { PagesApplyTheme(l, eThemeScopeGroup); }, true },
        { "theme applied to the lesson", UNDOREDO_THEMEAPPLIED, nullptr,
            [](LessonRoundTrip& l) { PagesApplyTheme(l, eThemeScopeLesson); }, true },
        { "group theme deleted", UNDOREDO_THEMEDELETE,
            [](LessonRoundTrip& l) { PagesApplyTheme(l, eThemeScopeGroup); },
            [](LessonRoundTrip& l) { l.document->GetThemeController()->RemoveTheme(l.pages[1], false); },
            true },
        { "question made on a page", UNDOREDO_INSERTQUESTION, nullptr,
            [](LessonRoundTrip& l) { PagesMakeQuestion(l); } },
        { "choice added to a question", UNDOREDO_INSERTCHOICE,
            [](LessonRoundTrip& l) { PagesMakeQuestion(l); },
            [](LessonRoundTrip& l) {
                CFontInfo font(CAtlString(L"Arial"), 1, 20, false, false, false, 0);
                // All bits set is the result this row treats as failure. The new choice is the
                // fourth, after the three that PagesMakeQuestion made.
                EXPECT_NE(0xFFFFFFFFu, l.Controller(1)->AddQuestionChoice(&font, CAtlString(L"Four"), false));
            } },
        { "answer of a question changed", UNDOREDO_EDITANSWER,
            [](LessonRoundTrip& l) { PagesMakeQuestion(l); },
            [](LessonRoundTrip& l) { PagesAnswer(l, { 2 }); } },
        { "answer of a question changed again", UNDOREDO_EDITANSWER,
            [](LessonRoundTrip& l) {
                PagesMakeQuestion(l);
                // An answer is already in place before the command, so undo has to return to the
                // first choice and not to an unanswered question.
                PagesAnswer(l, { 0 });
            },
            [](LessonRoundTrip& l) {
                // Goes from one chosen position to two, so the number of stored values changes as
                // well as the values themselves.
                PagesAnswer(l, { 1, 2 });
            } },
        { "answer of a question on a moved page changed", UNDOREDO_EDITANSWER,
            [](LessonRoundTrip& l) {
                PagesMakeQuestion(l);
                l.Pages().MovePage(l.pages[1], 4, false);
            },
            [](LessonRoundTrip& l) { PagesAnswer(l, { 1 }); } },
        { "copied question page added with its kind", UNDOREDO_ADDTEMPLATE,
            [](LessonRoundTrip& l) { PagesKeepCopiedMetadata(l); },
            [](LessonRoundTrip& l) { PagesAddCopiedPage(l, L"page.choice"); } },
        { "copied title page added with its statements", UNDOREDO_ADDTEMPLATE,
            [](LessonRoundTrip& l) { PagesKeepCopiedMetadata(l); },
            [](LessonRoundTrip& l) { PagesAddCopiedPage(l, L"page.title"); } },
        { "question page deleted with its metadata", UNDOREDO_DELETEPAGE,
            [](LessonRoundTrip& l) { PagesMakeQuestion(l); },
            [](LessonRoundTrip& l) { l.Pages().DeletePage(l.pages[1]); } },
        { "question page moved", UNDOREDO_DRAGANDDROP, [](LessonRoundTrip& l) { PagesMakeQuestion(l); },
            [](LessonRoundTrip& l) { l.Pages().MovePage(l.pages[1], l.groups[0], l.groups[1], 0); } },
    };
    return rows;
}

// Runs every row on a lesson of its own, so no row sees the edits or undo records of another and
// the indexes in the table mean the same thing each time.
void PagesRunRows()
{
    for (const PagesRow& row : PagesRows()) {
        SCOPED_TRACE(row.name);
        LessonRoundTrip lesson;
        // An empty std::function tests as false; calling one would throw std::bad_function_call.
        if (row.prepare)
            row.prepare(lesson);
        // The lambda refers to the row and the lesson by reference, which holds because both
        // outlive the call to Check. The last flag tells Check whether the edit opens its own
        // command.
        lesson.Check(Edit { row.type, POINTER_ID(), [&] { row.edit(lesson); }, row.opensOwnCommand });
    }
}

TEST(UndoRoundTripPagesTest, EachEditComesBackOnUndoAndGoesAgainOnRedo)
{
    PagesRunRows();
}

// Numbers written into pages and metadata must not follow the locale.
TEST(UndoRoundTripPagesTest, EachEditComesBackUnderADecimalCommaLocale)
{
    // A named object, so that the locale stays in force until the test ends. Under it a stream
    // using the global locale would write 0.5 as 0,5, and a reader expecting a point would get a
    // different number.
    const GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    // Without the locale the rows would only repeat the first test, so the test is reported as
    // skipped and not as passed.
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    PagesRunRows();
}

// Every page the page list holds is in exactly one listed group.
::testing::AssertionResult PagesEachInOneGroup(LessonRoundTrip& lesson)
{
    CAtlArray<PAGE_ID> listed;
    lesson.PageList().GetPageIDs(listed);
    const boost::shared_ptr<IGroupListModel> groupList = lesson.document->GetGroupListModel();
    CAtlArray<tagGROUPID> groups;
    groupList->GetGroupIDs(groups);
    for (size_t i = 0; i < listed.GetCount(); ++i) {
        // A display index of zero or more means the group holds the page; a negative one means it
        // does not.
        int holders = 0;
        for (size_t g = 0; g < groups.GetCount(); ++g)
            holders += groupList->GetGroup(groups[g])->GetDisplayIndex(listed[i]) >= 0 ? 1 : 0;
        if (holders != 1)
            return ::testing::AssertionFailure()
                << undoroundtrip::Utf8(CAtlString(listed[i].GetText())) << " is in " << holders << " groups";
    }
    return ::testing::AssertionSuccess();
}

// Unlike a PagesRow, a step has no flag for opening its own command: PagesRunSequence always opens
// one around it.
struct PagesStep {
    tagUNDOREDOTYPE type;
    std::function<void(LessonRoundTrip&)> edit;
};

// The steps run in order on one lesson, each building on what the earlier ones left. The
// preparation may be empty and runs before the counting of records starts.
struct PagesSequence {
    const char* name;
    std::function<void(LessonRoundTrip&)> prepare;
    std::vector<PagesStep> steps;
};

// Groups added by a step join the lesson's list, so later steps name them.
void PagesAddGroup(LessonRoundTrip& l, unsigned index)
{
    l.groups.push_back(l.Groups().AddGroup(CAtlString(L"Added"), index));
}

// Covers edits whose undo depends on a group that an earlier step made or emptied. In the last two
// sequences the first group is deleted, which leaves the other at place 0; adding the new group at
// 1 puts it behind that one, adding it at 0 puts it in front. Deleting groups[1] then removes the
// last group that came with pages.
const std::vector<PagesSequence>& PagesSequences()
{
    static const std::vector<PagesSequence> sequences = {
        { "page moved into a new group", nullptr,
            { { UNDOREDO_ADDPAGEGROUP, [](LessonRoundTrip& l) { PagesAddGroup(l, 2); } },
                { UNDOREDO_DRAGANDDROP,
                    [](LessonRoundTrip& l) {
                        // The new group is empty, so 0 is the only place the page can take.
                        // Undoing both steps has to return the page to its old group before the
                        // new group goes.
                        l.Pages().MovePage(l.pages[0], l.groups[0], l.groups[2], 0);
                    } } } },
        { "several pages moved into a new group", nullptr,
            { { UNDOREDO_ADDPAGEGROUP, [](LessonRoundTrip& l) { PagesAddGroup(l, 1); } },
                { UNDOREDO_DRAGANDDROP,
                    [](LessonRoundTrip& l) {
                        // The new group sits between the two old ones, yet is named groups[2].
                        // Both moves fill it in order, and the third page stays behind in the
                        // first group.
                        CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>> records;
                        PagesMoveRecord(records, l.pages[0], l.groups[0], l.groups[2], 0);
                        PagesMoveRecord(records, l.pages[1], l.groups[0], l.groups[2], 1);
                        l.Pages().MoveMultiplePages(records);
                    } } } },
        { "page moved into a new group and out again", nullptr,
            { { UNDOREDO_ADDPAGEGROUP, [](LessonRoundTrip& l) { PagesAddGroup(l, 2); } },
                { UNDOREDO_DRAGANDDROP,
                    [](LessonRoundTrip& l) { l.Pages().MovePage(l.pages[0], l.groups[0], l.groups[2], 0); } },
                { UNDOREDO_DRAGANDDROP,
                    [](LessonRoundTrip& l) {
                        // Leaves the added group in place but empty again, so undoing this step
                        // has to put a page into a group that holds none.
                        l.Pages().MovePage(l.pages[0], l.groups[2], l.groups[1], 0);
                    } } } },
        { "question page moved through a new group", [](LessonRoundTrip& l) { PagesMakeQuestion(l); },
            { { UNDOREDO_ADDPAGEGROUP, [](LessonRoundTrip& l) { PagesAddGroup(l, 2); } },
                { UNDOREDO_DRAGANDDROP,
                    [](LessonRoundTrip& l) { l.Pages().MovePage(l.pages[1], l.groups[0], l.groups[2], 0); } },
                { UNDOREDO_DRAGANDDROP,
                    [](LessonRoundTrip& l) { l.Pages().MovePage(l.pages[1], 3, false); } } } },
        { "last page of a group moved out", nullptr,
            { { UNDOREDO_DELETEPAGE, [](LessonRoundTrip& l) { l.Pages().DeletePage(l.pages[4]); } },
                { UNDOREDO_DRAGANDDROP,
                    [](LessonRoundTrip& l) {
                        // With page 4 deleted by the step before, page 3 is the only one left in
                        // the second group, and this move empties it.
                        l.Pages().MovePage(l.pages[3], l.groups[1], l.groups[0], 1);
                    } } } },
        { "both groups with pages deleted, an empty one after them", nullptr,
            { { UNDOREDO_DELETEPAGEGROUP, [](LessonRoundTrip& l) { l.Groups().DeleteGroup(l.groups[0]); } },
                { UNDOREDO_ADDPAGEGROUP, [](LessonRoundTrip& l) { PagesAddGroup(l, 1); } },
                { UNDOREDO_DELETEPAGEGROUP,
                    [](LessonRoundTrip& l) { l.Groups().DeleteGroup(l.groups[1]); } } } },
        { "both groups with pages deleted, an empty one before them", nullptr,
            { { UNDOREDO_DELETEPAGEGROUP, [](LessonRoundTrip& l) { l.Groups().DeleteGroup(l.groups[0]); } },
                { UNDOREDO_ADDPAGEGROUP, [](LessonRoundTrip& l) { PagesAddGroup(l, 0); } },
                { UNDOREDO_DELETEPAGEGROUP,
                    [](LessonRoundTrip& l) { l.Groups().DeleteGroup(l.groups[1]); } } } },
    };
    return sequences;
}

// Each step one command; then everything undone, then redone, one record
// at a time, the lesson compared with what it was after each step. A page
// added at the end must be recorded like any other.
void PagesRunSequence(const PagesSequence& sequence)
{
    LessonRoundTrip lesson;
    if (sequence.prepare)
        sequence.prepare(lesson);
    CUndoRedoManager& manager = lesson.Manager();
    // The preparation may have left records of its own, so the count is taken here and the steps
    // are measured from it.
    const unsigned base = manager.GetUndoCount();
    std::vector<undoroundtrip::LessonPicture> states { undoroundtrip::TakeLessonPicture(*lesson.document) };
    for (const PagesStep& step : sequence.steps) {
        // The status returned has to be handed back to FinishCommand. Any value other than 5 stops
        // the sequence before the edit is made.
        const int status = manager.StartCommand(step.type, POINTER_ID(), 0, CAtlString());
        ASSERT_EQ(5, status);
        step.edit(lesson);
        manager.FinishCommand(status, POINTER_ID());
        // The list already holds the starting picture, so its size equals the number of steps done
        // so far: 1 after the first step, which requires base + 1 records. A step that left no
        // record, or more than one, stops here, since the walks below assume one record per step.
        ASSERT_EQ(base + states.size(), manager.GetUndoCount())
            << "step " << states.size() << " left no record";
        EXPECT_TRUE(PagesEachInOneGroup(lesson)) << "after step " << states.size();
        states.push_back(undoroundtrip::TakeLessonPicture(*lesson.document));
    }
    // With two steps there are three pictures: undoing step 2 must give picture 1, undoing step 1
    // must give picture 0. The loop stops at 1, so records from the preparation are never undone.
    for (size_t i = states.size() - 1; i > 0; --i) {
        manager.Undo();
        EXPECT_TRUE(
            undoroundtrip::SamePicture(states[i - 1], undoroundtrip::TakeLessonPicture(*lesson.document)))
            << "after undoing step " << i;
        EXPECT_TRUE(PagesEachInOneGroup(lesson)) << "after undoing step " << i;
    }
    for (size_t i = 1; i < states.size(); ++i) {
        manager.Redo();
        EXPECT_TRUE(undoroundtrip::SamePicture(states[i], undoroundtrip::TakeLessonPicture(*lesson.document)))
            << "after redoing step " << i;
        EXPECT_TRUE(PagesEachInOneGroup(lesson)) << "after redoing step " << i;
    }
    // Runs on the lesson just undone and redone, so a leftover in the lists or in the manager that
    // the pictures do not show can still come out when a new command is recorded.
    lesson.Check(Edit { UNDOREDO_ADDPAGE, POINTER_ID(), [&] { lesson.Pages().AddPage(1); } });
    EXPECT_TRUE(PagesEachInOneGroup(lesson)) << "after a page added";
}

TEST(UndoRoundTripPagesTest, SequencesOfPageAndGroupEditsComeBackStepByStep)
{
    for (const PagesSequence& sequence : PagesSequences()) {
        // Puts the sequence's name on each failure reported from within the call, where the step
        // number alone would not tell which sequence failed.
        SCOPED_TRACE(sequence.name);
        PagesRunSequence(sequence);
    }
}

TEST(UndoRoundTripPagesTest, AnotherOpenLessonStaysAsItWas)
{
    // Stays open through the whole test, so an edit or undo that reached its target through
    // something shared between documents could hit this lesson.
    LessonRoundTrip other;
    PagesMakeQuestion(other);
    const undoroundtrip::LessonPicture untouched = undoroundtrip::TakeLessonPicture(*other.document);
    // The picture shows the lesson's contents; the count also reveals a record that went to the
    // wrong manager without changing the contents.
    const unsigned records = other.Manager().GetUndoCount();

    LessonRoundTrip lesson;
    // Both lessons get the same question on the same page, so an edit that finds its page or
    // question in the wrong document would have something to change there.
    PagesMakeQuestion(lesson);
    // The order matters: the answer needs the question page, which the next check deletes. The
    // last check removes the second group, whose pages the first two leave alone.
    lesson.Check(Edit { UNDOREDO_EDITANSWER, POINTER_ID(), [&] { PagesAnswer(lesson, { 1 }); } });
    lesson.Check(
        Edit { UNDOREDO_DELETEPAGE, POINTER_ID(), [&] { lesson.Pages().DeletePage(lesson.pages[1]); } });
    lesson.Check(Edit {
        UNDOREDO_DELETEPAGEGROUP, POINTER_ID(), [&] { lesson.Groups().DeleteGroup(lesson.groups[1]); } });
    EXPECT_TRUE(undoroundtrip::SamePicture(untouched, undoroundtrip::TakeLessonPicture(*other.document)));
    EXPECT_EQ(records, other.Manager().GetUndoCount());
}

} // namespace
