// The pages of a lesson: order, holders kept for undo, the guid index,
// saving with progress, default names and the quiz cover-page queries.

#include "pagelistmodel.h"

#include "CGroupModel.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CVoxtalPageAttr.h"
#include "IGroupListModel.h"
#include "IORVANXMLWriter.h"
#include "IScrivPageController.h"
#include "MakeTestLesson.h"
#include "RecordingProgressSink.h"
#include "xmlpage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>
#include <QString>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Reads the list's current order into plain strings, so a test can compare the whole order in one
// check. Each string is a copy and does not depend on the id array, which ends with the call.
std::vector<std::wstring> PageListIds(CPageListModel& list)
{
    CAtlArray<PAGE_ID> ids;
    list.GetPageIDs(ids);
    std::vector<std::wstring> out;
    for (size_t i = 0; i < ids.GetCount(); ++i)
        out.emplace_back(static_cast<const wchar_t*>(ids[i].GetText()));
    return out;
}

// The same conversion for an id array that a query has already filled. Order and duplicates are
// kept, so a wrong sequence fails the comparison as well as a wrong member.
std::vector<std::wstring> PageListText(const CAtlArray<PAGE_ID>& ids)
{
    std::vector<std::wstring> out;
    for (size_t i = 0; i < ids.GetCount(); ++i)
        out.emplace_back(static_cast<const wchar_t*>(ids[i].GetText()));
    return out;
}

// The list gets a raw pointer to the lesson, so the lesson must stay declared first: members are
// built in this order and destroyed in reverse, and the list is gone before its lesson. This list
// is a separate object from the one lesson->GetPageListModel() returns; tests that need the
// lesson's own list fetch that one.
struct PageListModelTest : ::testing::Test {
    boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeTestLesson();
    CPageListModel list { lesson.get() };
};

TEST_F(PageListModelTest, AddPagePlacesTheNewPageByIndex)
{
    struct Case {
        unsigned index;
        unsigned expectedAt;
    };
    // Two pages are listed, a.svg at 0 and b.svg at 1. Both 0xFFFFFFFF and 7 lie past the end and
    // append at 2, while 0 and 1 put the new page before the one standing there.
    for (const Case& c : { Case { 0xFFFFFFFFu, 2 }, Case { 7, 2 }, Case { 0, 0 }, Case { 1, 1 } }) {
        // Each row needs its own list, as the expected places hold only when exactly two pages are
        // there before the call.
        CPageListModel fresh(lesson.get());
        fresh.ReplacePage(PAGE_ID(L"a.svg"));
        fresh.ReplacePage(PAGE_ID(L"b.svg"));
        const PAGE_ID added = fresh.AddPage(c.index);
        ASSERT_FALSE(added.IsEmpty());
        EXPECT_EQ(fresh.GetNumberOfPages(), 3u);
        EXPECT_EQ(fresh.GetPageDisplayIndex(added), c.expectedAt) << c.index;
        ASSERT_TRUE(fresh.GetPageModel(added));
        EXPECT_TRUE(fresh.GetPageController(added));
        EXPECT_EQ(fresh.GetPageModel(added)->GetUniquePageID(), added);
        // One page must be reachable by id, by guid and by position, and all three roads must give
        // the same model object.
        EXPECT_EQ(fresh.GetPageFromGuid(fresh.GetPageModel(added)->GetXmlId()), fresh.GetPageModel(added));
        EXPECT_EQ(fresh.GetPageModel(c.expectedAt), fresh.GetPageModel(added));
        // Three pages fill the indexes 0 to 2, so 3 is the first index without a page and gives a
        // null model instead of an exception.
        EXPECT_FALSE(fresh.GetPageModel(3u));
        EXPECT_TRUE(fresh.VerifyPageIDUniqueness());
    }
}

TEST_F(PageListModelTest, DeletedPageKeepsItsObjectsUntilRestored)
{
    list.ReplacePage(PAGE_ID(L"a.svg"));
    // The page to delete is appended between a.svg and c.svg, so it stands at 1. Restoring it at 1
    // later shows a real insertion in the middle.
    const PAGE_ID id = list.AddPage(0xFFFFFFFFu);
    list.ReplacePage(PAGE_ID(L"c.svg"));
    boost::shared_ptr<IScrivPageModel> model = list.GetPageModel(id);
    boost::shared_ptr<IScrivPageController> controller = list.GetPageController(id);
    const CAtlString guid = model->GetXmlId();
    // The guid is taken while the page is listed and must not be empty, or the guid lookups after
    // the delete and the restore would prove nothing.
    ASSERT_FALSE(guid.IsEmpty());

    list.DeletePage(id);
    // Deleting takes the page out of the order and the guid index, but a lookup by id still gives
    // the same model and controller. Undo relies on this: the objects must be the old ones, not
    // equal new ones.
    EXPECT_FALSE(list.IsValidPageID(id));
    EXPECT_EQ(list.GetPageDisplayIndex(id), 0xFFFFFFFFu);
    EXPECT_EQ(list.GetPageModel(id), model);
    EXPECT_EQ(list.GetPageController(id), controller);
    EXPECT_FALSE(list.GetPageFromGuid(guid));
    list.DeletePage(id); // not listed: nothing happens
    EXPECT_EQ(list.GetNumberOfPages(), 2u);

    // Restoring needs only the id and a place, as the list still holds the objects. It also enters
    // the guid again, so the guid lookup that gave null above finds the same model.
    list.RestoreExistingPage(id, 1);
    EXPECT_EQ(list.GetPageDisplayIndex(id), 1u);
    EXPECT_EQ(list.GetPageModel(id), model);
    EXPECT_EQ(list.GetPageController(id), controller);
    EXPECT_EQ(list.GetPageFromGuid(guid), model);
}

TEST_F(PageListModelTest, MovedPageLeavesTheGuidIndex)
{
    for (const wchar_t* page : { L"a.svg", L"b.svg", L"c.svg" })
        list.ReplacePage(PAGE_ID(page));
    const CAtlString guid = list.GetPageModel(PAGE_ID(L"c.svg"))->GetXmlId();
    // The guid must lead to the page before the move; only then does the null after it show an
    // effect of the move itself.
    ASSERT_EQ(list.GetPageFromGuid(guid), list.GetPageModel(PAGE_ID(L"c.svg")));
    list.MovePage(PAGE_ID(L"c.svg"), 0);
    EXPECT_EQ(PageListIds(list), (std::vector<std::wstring> { L"c.svg", L"a.svg", L"b.svg" }));
    EXPECT_FALSE(list.GetPageFromGuid(guid));

    // The page goes from the front back to the end, which gives the starting order again. The move
    // of an unlisted page below is checked against that same order.
    list.MovePage(PAGE_ID(L"c.svg"), 99); // past the end: appended
    EXPECT_EQ(PageListIds(list), (std::vector<std::wstring> { L"a.svg", L"b.svg", L"c.svg" }));
    list.MovePage(PAGE_ID(L"nothere.svg"), 0); // not listed: nothing happens
    EXPECT_EQ(PageListIds(list), (std::vector<std::wstring> { L"a.svg", L"b.svg", L"c.svg" }));
}

// The page's content waits for the page controller; the id rules and the
// page's place do not.
TEST_F(PageListModelTest, PageFromDescriptionTakesAPlainFreeName)
{
    const QDir working(
        QString::fromWCharArray(lesson->GetWorkingDirectory().GetDirectoryPathString().GetString()));
    struct Case {
        const wchar_t* name;
        const wchar_t* expected; // null: the document's next unique id
    };
    // Where page3.svg is expected, the numbers 0 to 2 are in use: page0.svg by a file, page1.svg
    // and page2.svg by listed pages. So a plain name that is taken or reserved gives 3, and only
    // fresh.svg is used as it stands. Names that are empty, hold a path separator or are two dots
    // fall to the document's next id instead.
    const std::vector<Case> cases = {
        // page0.svg is a working file, page1.svg and page2.svg are listed.
        { L"page2.svg", L"page3.svg" },
        { L"fresh.svg", L"fresh.svg" },
        // A file of the folder that no page holds, and the lesson's own
        // files whether they are there yet or not.
        { L"page0.svg", L"page3.svg" },
        { L"settings.xml", L"page3.svg" },
        { L"imsmanifest.xml", L"page3.svg" },
        { L"assessment.xml", L"page3.svg" },
        { L"metadata.rdf", L"page3.svg" },
        { L"preview.png", L"page3.svg" },
        // A listed name in other letters, a dangling link and a folder:
        // the page's file would be the other page's, the link's target or
        // nothing that can be written.
        { L"PAGE2.SVG", L"page3.svg" },
        { L"gone.svg", L"page3.svg" },
        { L"folder.svg", L"page3.svg" },
        { L"", nullptr },
        { L"../../x.svg", nullptr },
        { L"a/b.svg", nullptr },
        { L"a\\b.svg", nullptr },
        { L"..", nullptr },
    };
    {
        // Opening for writing creates the file, and the end of this block closes it, so it lies in
        // the folder before the first case runs.
        QFile taken(working.absoluteFilePath(QStringLiteral("page0.svg")));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    // The link's target is not created here. QFileInfo::exists follows links and answers false for
    // such a link, so a plain existence check would take the name for free.
    ASSERT_TRUE(QFile::link(working.absoluteFilePath(QStringLiteral("nowhere")),
        working.absoluteFilePath(QStringLiteral("gone.svg"))));
    ASSERT_TRUE(working.mkdir(QStringLiteral("folder.svg")));
    for (const Case& c : cases) {
        // A list of its own per case, so the document's next unique id
        // meets no listed page.
        CPageListModel fresh(lesson.get());
        if (c.expected) {
            fresh.ReplacePage(PAGE_ID(L"page1.svg"));
            fresh.ReplacePage(PAGE_ID(L"page2.svg"));
        }
        auto page = boost::make_shared<CTemplateInfo>(nullptr);
        page->m_strSourceName = c.name;
        // An id passed in empty asks the list to choose one, and the choice comes back through
        // this reference. An id that is already set is kept, as the end of this test shows.
        PAGE_ID id;
        fresh.AddPageFromTemplateInfo(0xFFFFFFFFu, page, id, false, false);
        if (c.expected)
            EXPECT_EQ(id, PAGE_ID(c.expected)) << c.name;
        else
            EXPECT_EQ(id, lesson->GetNextUniquePageID()) << c.name;
        // Added whatever the content load answered, at the end.
        EXPECT_EQ(fresh.GetPageDisplayIndex(id), fresh.GetNumberOfPages() - 1) << c.name;
        ASSERT_TRUE(fresh.GetPageModel(id));
        EXPECT_EQ(fresh.GetPageFromGuid(fresh.GetPageModel(id)->getPageGuid()), fresh.GetPageModel(id));
    }
    // The refused names must leave nothing behind either: no file outside the working folder and
    // no folder "a" made for "a/b.svg".
    EXPECT_FALSE(QFileInfo::exists(working.absoluteFilePath(QStringLiteral("../../x.svg"))));
    EXPECT_FALSE(QFileInfo::exists(working.absoluteFilePath(QStringLiteral("a"))));

    // An id given by the caller is kept.
    PAGE_ID given(L"mine.svg");
    // With other.svg already listed, index 0 for the given page shows that it was inserted in
    // front; in an empty list it would land at 0 anyway.
    list.ReplacePage(PAGE_ID(L"other.svg"));
    list.AddPageFromTemplateInfo(0, boost::make_shared<CTemplateInfo>(nullptr), given, false, false);
    EXPECT_EQ(given, PAGE_ID(L"mine.svg"));
    EXPECT_EQ(list.GetPageDisplayIndex(given), 0u);
}

// A deleted page keeps its name for undo, written to the folder or not.
TEST_F(PageListModelTest, PageFromDescriptionLeavesADeletedPageItsName)
{
    // This test works on the lesson's own list. The shared pointer from the cast ends with this
    // statement, so the reference is valid only because the lesson goes on holding its list.
    CPageListModel& own = *boost::dynamic_pointer_cast<CPageListModel>(lesson->GetPageListModel());
    const PAGE_ID held = own.AddPage(0xFFFFFFFFu);
    const PAGE_ID kept = own.AddPage(0xFFFFFFFFu);
    const boost::shared_ptr<IScrivPageModel> original = own.GetPageModel(held);
    own.DeletePage(held);
    // No file carries the deleted page's name, so the refusal below can come only from the objects
    // kept for undo, not from a look into the folder.
    ASSERT_FALSE(lesson->GetNameOfPageFile(held).FileExists());

    auto page = boost::make_shared<CTemplateInfo>(nullptr);
    page->m_strSourceName = held.GetText();
    PAGE_ID imported;
    own.AddPageFromTemplateInfo(0xFFFFFFFFu, page, imported, false, false);
    // The description asked for the deleted page's name and must get a third one. Had it been
    // given the held name, its model would have replaced the one that undo needs.
    EXPECT_NE(imported, held);
    EXPECT_NE(imported, kept);
    EXPECT_EQ(own.GetPageModel(held), original);

    // The deleted page comes back at the front, before the page that stayed and the imported one.
    // All three are listed together, which works only if their ids differ.
    own.RestoreExistingPage(held, 0);
    EXPECT_EQ(PageListIds(own),
        (std::vector<std::wstring> { static_cast<const wchar_t*>(held.GetText()),
            static_cast<const wchar_t*>(kept.GetText()), static_cast<const wchar_t*>(imported.GetText()) }));
    EXPECT_EQ(own.GetPageModel(held), original);
    EXPECT_NE(own.GetPageModel(imported), original);
}

// Held names serve many pages from one gathering: a page listed by any road
// while they are held, and one a description just took, are taken for the
// next description; after the hold a file a page's name now leads to is.
TEST_F(PageListModelTest, HeldFileNamesStayCurrent)
{
    CPageListModel& own = *boost::dynamic_pointer_cast<CPageListModel>(lesson->GetPageListModel());
    // Adds a page at the end that asks for the given name, and returns the id the list really gave
    // it, which may be another.
    auto described = [&](const CAtlString& wanted) {
        auto page = boost::make_shared<CTemplateInfo>(nullptr);
        page->m_strSourceName = wanted;
        PAGE_ID id;
        own.AddPageFromTemplateInfo(0xFFFFFFFFu, page, id, false, false);
        return id;
    };
    {
        // Two holds on one list may overlap. Both end with this block, the inner one first, and
        // the check on the folder below needs both of them gone.
        const CPageListModel::FileNamesHold names(&own);
        const CPageListModel::FileNamesHold nested(&own);
        // This page is listed after the hold began, so names gathered once and left unchanged
        // would miss it and give its name away a second time.
        const PAGE_ID plain = own.AddPage(0xFFFFFFFFu);
        EXPECT_NE(described(plain.GetText()), plain);
        const PAGE_ID first = described(L"wanted.svg");
        EXPECT_EQ(first, PAGE_ID(L"wanted.svg"));
        EXPECT_NE(described(L"WANTED.svg"), first);
    }
    // Outside any hold the folder is looked at again.
    QFile stray(QString::fromUtf8(lesson->GetWorkingDirectory().GetDirectoryPathStringA_UTF8().GetString())
        + "/stray.svg");
    // The file appears only after the holds have ended, and no page was listed for it. The name
    // can be refused only if the folder is read anew.
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    EXPECT_NE(described(L"stray.svg"), PAGE_ID(L"stray.svg"));
}

TEST_F(PageListModelTest, FirstFlagGivesTheDescriptionTheNewGuid)
{
    // A document without pages: no page to take a theme from.
    auto page = boost::make_shared<CTemplateInfo>(nullptr);
    page->m_strPageID = L"page.fromfile";
    PAGE_ID id;
    // With the first flag set, the page gets a new guid and the call writes it back into the
    // description. The caller's object is therefore changed, and its former guid leads to no page
    // in this list.
    list.AddPageFromTemplateInfo(0, page, id, true, false);
    boost::shared_ptr<IScrivPageModel> model = list.GetPageModel(id);
    ASSERT_TRUE(model);
    EXPECT_NE(model->getPageGuid(), CAtlString(L"page.fromfile"));
    EXPECT_EQ(page->m_strPageID, model->getPageGuid());
    EXPECT_EQ(list.GetPageFromGuid(page->m_strPageID), model);
    EXPECT_FALSE(list.GetPageFromGuid(CAtlString(L"page.fromfile")));
    EXPECT_TRUE(model->GetThemeID().IsEmpty());

    // Without the flag the description keeps its guid.
    auto kept = boost::make_shared<CTemplateInfo>(nullptr);
    kept->m_strPageID = L"page.kept";
    PAGE_ID other(L"other.svg");
    list.AddPageFromTemplateInfo(0xFFFFFFFFu, kept, other, false, false);
    EXPECT_EQ(kept->m_strPageID, CAtlString(L"page.kept"));
    EXPECT_EQ(PageListIds(list),
        (std::vector<std::wstring> { static_cast<const wchar_t*>(id.GetText()), L"other.svg" }));
}

TEST_F(PageListModelTest, BothGuidsLeadToARenamedPage)
{
    list.ReplacePage(PAGE_ID(L"a.svg"));
    boost::shared_ptr<IScrivPageModel> model = list.GetPageModel(PAGE_ID(L"a.svg"));
    const CAtlString former = model->GetXmlId();
    // The new guid is added to the index and the former one stays, so references made under either
    // still find the page. For an id that is not listed, no entry is made, as the last check
    // shows.
    list.SetNewPageGuid(L"page.renamed", PAGE_ID(L"a.svg"));
    EXPECT_EQ(model->GetXmlId(), CAtlString(L"page.renamed"));
    EXPECT_EQ(list.GetPageFromGuid(CAtlString(L"page.renamed")), model);
    EXPECT_EQ(list.GetPageFromGuid(former), model);
    list.SetNewPageGuid(L"page.other", PAGE_ID(L"nothere.svg"));
    EXPECT_FALSE(list.GetPageFromGuid(CAtlString(L"page.other")));
}

TEST_F(PageListModelTest, IdFromIndexAndEmptyLists)
{
    EXPECT_TRUE(list.VerifyPageIDUniqueness());
    // An empty list has no id to give and throws. Once there are pages, an index past the end
    // gives the last one, so 10 with three pages means c.svg.
    EXPECT_THROW(list.GetIDFromIndex(0), std::exception);
    EXPECT_FALSE(list.GetPageModel(PAGE_ID()));
    EXPECT_FALSE(list.GetPageController(PAGE_ID(L"nothere.svg")));
    EXPECT_FALSE(list.GetPageFromGuid(CAtlString(L"page.none")));
    for (const wchar_t* page : { L"a.svg", L"b.svg", L"c.svg" })
        list.ReplacePage(PAGE_ID(page));
    EXPECT_EQ(list.GetIDFromIndex(10), PAGE_ID(L"c.svg"));
    EXPECT_EQ(list.GetIDFromIndex(1), PAGE_ID(L"b.svg"));
}

TEST_F(PageListModelTest, ReplacePageKeepsTheListedPlace)
{
    list.ReplacePage(PAGE_ID(L"a.svg"));
    list.ReplacePage(PAGE_ID(L"b.svg"));
    // Holding the old model keeps its memory in use, so the new model cannot get the same address
    // and comparing the two pointers is meaningful.
    boost::shared_ptr<IScrivPageModel> before = list.GetPageModel(PAGE_ID(L"a.svg"));
    EXPECT_EQ(list.ReplacePage(PAGE_ID(L"a.svg")), 1);
    EXPECT_EQ(PageListIds(list), (std::vector<std::wstring> { L"a.svg", L"b.svg" }));
    boost::shared_ptr<IScrivPageModel> after = list.GetPageModel(PAGE_ID(L"a.svg"));
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->GetPageName(), CAtlString(L"Corrupt???"));
    EXPECT_EQ(list.GetPageFromGuid(after->GetXmlId()), after);
}

// A stand-in for an unreadable page counts until it is changed, and never
// again after; a page made anew under its identifier is no stand-in.
TEST_F(PageListModelTest, UnreadPlaceholderLastsUntilThePageChanges)
{
    const PAGE_ID page(L"a.svg");
    EXPECT_FALSE(list.IsUnreadPlaceholder(page));
    list.ReplacePage(page);
    EXPECT_TRUE(list.IsUnreadPlaceholder(page));
    EXPECT_FALSE(list.IsUnreadPlaceholder(PAGE_ID(L"b.svg")));
    const boost::shared_ptr<IScrivPageController> controller = list.GetPageController(page);
    ASSERT_TRUE(controller);
    controller->SetDirty(true);
    EXPECT_FALSE(list.IsUnreadPlaceholder(page));
    controller->ClearDirty();
    EXPECT_FALSE(list.IsUnreadPlaceholder(page));

    list.ReplacePage(page);
    ASSERT_TRUE(list.IsUnreadPlaceholder(page));
    // The call takes the id by reference and may write to it, so it needs a copy that is not
    // const.
    PAGE_ID same = page;
    list.DeletePage(page);
    list.AddPageFromTemplateInfo(0, boost::make_shared<CTemplateInfo>(nullptr), same, false, false);
    ASSERT_TRUE(list.GetPageController(page));
    list.GetPageController(page)->ClearDirty();
    EXPECT_FALSE(list.IsUnreadPlaceholder(page));
}

TEST_F(PageListModelTest, SaveToXmlOfAnUnknownIdWritesNothingButReportsEveryStep)
{
    for (const wchar_t* page : { L"a.svg", L"b.svg", L"c.svg" })
        list.ReplacePage(PAGE_ID(page));
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    mosaiq::test::RecordingProgressSink progress;
    // The id matches none of the three pages, so nothing is written and the result is still 0.
    // Progress counts the pages passed, not those written: three calls with the steps 0, 1 and 2.
    EXPECT_EQ(list.SaveToXML(writer, PAGE_ID(L"nothere.svg"), XSAVE_DEFAULT, &progress), 0);
    EXPECT_EQ(writer->get_output().GetLength(), 0);
    ASSERT_EQ(progress.Calls().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(progress.Calls()[size_t(i)].operation, "OnStepProgress");
        EXPECT_EQ(progress.Calls()[size_t(i)].step, i);
    }
    // One page by its id writes that page alone.
    EXPECT_EQ(list.SaveToXML(writer, PAGE_ID(L"b.svg"), XSAVE_DEFAULT, nullptr), 0);
    EXPECT_GT(writer->get_output().GetLength(), 0);
}

TEST_F(PageListModelTest, DefaultPageNameIsMonthDayAndShortTime)
{
    const CAtlString name = list.GenerateDefaultPageName();
    const QString text = QString::fromWCharArray(name.GetString(), name.GetLength());
    // Only the form can be checked, as the value changes with the clock. "Jan 5-3:07 PM" fits; a
    // day or hour with a leading zero, or an hour above 12, does not.
    static const QRegularExpression form(
        QStringLiteral("^[A-Z][a-z]{2} [1-9][0-9]?-(1[0-2]|[1-9]):[0-5][0-9] (AM|PM)$"));
    EXPECT_TRUE(form.match(text).hasMatch()) << text.toStdString();
}

// Two groups on the lesson, pages of this list with set kinds.
struct PageListCoverTest : PageListModelTest {
    void SetUp() override
    {
        boost::shared_ptr<IGroupListModel> groups = lesson->GetGroupListModel();
        // The ids are gathered before the first delete, so the loop walks a fixed array while the
        // groups go away. Afterwards the lesson has just the two groups added below.
        CAtlArray<tagGROUPID> existing;
        groups->GetGroupIDs(existing);
        for (size_t i = 0; i < existing.GetCount(); ++i)
            groups->DeleteGroup(existing[i]);
        // First group: cover, question, question, cover; second: question,
        // ordinary, question, cover, question.
        AddGroup(groups, { { L"c1.svg", 0 }, { L"q1.svg", 2 }, { L"q2.svg", 2 }, { L"c2.svg", 0 } });
        AddGroup(groups,
            { { L"q3.svg", 2 }, { L"o1.svg", 1 }, { L"q4.svg", 2 }, { L"c3.svg", 0 }, { L"q5.svg", 2 } });
        groups->RefreshAllGroups();
    }
    // Makes one group at the end and fills it in the given order. Each page must be listed before
    // its kind is set, because the model that carries the kind is looked up by id. Kind 0 is a
    // cover, 1 an ordinary page and 2 a question.
    void AddGroup(const boost::shared_ptr<IGroupListModel>& groups,
        std::initializer_list<std::pair<const wchar_t*, int>> pages)
    {
        const tagGROUPID id = groups->AddGroup(0xFFFFFFFFu);
        for (const auto& page : pages) {
            list.ReplacePage(PAGE_ID(page.first));
            list.GetPageModel(PAGE_ID(page.first))->GetVoxtalPageAttr()->m_kind = page.second;
            groups->GetGroup(id)->AddPage(PAGE_ID(page.first), 0xFFFFFFFFu);
        }
    }
};

TEST_F(PageListCoverTest, CoverPageNeverComesFromTheGroupBefore)
{
    struct Case {
        const wchar_t* question;
        const wchar_t* cover;
    };
    // The search goes back from the question and stops at the start of its group. For q2.svg it
    // passes q1.svg and finds c1.svg. For q3.svg it finds nothing, although c2.svg stands right
    // before it in the list, in the other group. A cover answers with itself, and an unlisted page
    // gives an empty id.
    for (const Case& c :
        { Case { L"q2.svg", L"c1.svg" }, Case { L"c2.svg", L"c2.svg" }, Case { L"q3.svg", L"" },
            Case { L"q4.svg", L"" }, Case { L"q5.svg", L"c3.svg" }, Case { L"nothere.svg", L"" } })
        EXPECT_EQ(list.GetCoverPageForQuestion(PAGE_ID(c.question)), PAGE_ID(c.cover)) << c.question;
}

TEST_F(PageListCoverTest, QuestionsOfACoverPage)
{
    struct Case {
        const wchar_t* cover;
        bool flag;
        std::vector<std::wstring> expected;
    };
    // Questions are gathered after the cover up to the next cover. From c2.svg the list runs q3,
    // o1, q4, c3: the ordinary page is passed over without ending the run, and c3.svg ends it.
    // With the flag set, c2.svg has nothing, being the last page of its group.
    const std::vector<Case> cases = {
        { L"c1.svg", false, { L"q1.svg", L"q2.svg" } },
        { L"c2.svg", false, { L"q3.svg", L"q4.svg" } }, // runs on into the next group
        { L"c2.svg", true, {} }, // stops at its group's end
        { L"c3.svg", true, { L"q5.svg" } },
    };
    for (const Case& c : cases) {
        CAtlArray<PAGE_ID> pages;
        // The array starts with an entry of its own, which must survive in front: the call appends
        // to what the caller passes and does not clear it.
        pages.Add(PAGE_ID(L"kept.svg"));
        list.GetQuestionsForCoverPage(PAGE_ID(c.cover), pages, c.flag);
        std::vector<std::wstring> expected { L"kept.svg" };
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(PageListText(pages), expected) << c.cover << c.flag;
    }
}

TEST_F(PageListCoverTest, QuestionsWithoutCoverAndCoverPages)
{
    CAtlArray<PAGE_ID> loose;
    // These two have no cover before them in their own group. The same pages are given to c2.svg
    // when its questions are read without the flag, so the two queries may both name a page.
    list.GetQuestionsWithNoCoverPage(loose);
    EXPECT_EQ(PageListText(loose), (std::vector<std::wstring> { L"q3.svg", L"q4.svg" }));
    CAtlArray<PAGE_ID> covers;
    list.FindQuizCoverPages(covers);
    EXPECT_EQ(PageListText(covers), (std::vector<std::wstring> { L"c1.svg", L"c2.svg", L"c3.svg" }));
}

// Kinds 1, 0, 2, 2, 0, 2 in one group, read through the lesson's pages.
TEST_F(PageListCoverTest, GroupQuestionSetOfAPage)
{
    // This group is built on its own and is not added to the lesson, so the groups made in SetUp
    // play no part in the answers.
    CGroupModel group(tagGROUPID(L"groupq"));
    const std::vector<std::pair<const wchar_t*, int>> pages = { { L"g1.svg", 1 }, { L"g2.svg", 0 },
        { L"g3.svg", 2 }, { L"g4.svg", 2 }, { L"g5.svg", 0 }, { L"g6.svg", 2 } };
    for (const auto& page : pages) {
        list.ReplacePage(PAGE_ID(page.first));
        list.GetPageModel(PAGE_ID(page.first))->GetVoxtalPageAttr()->m_kind = page.second;
        group.AddPage(PAGE_ID(page.first), 0xFFFFFFFFu);
    }
    // The group reads kinds through the lesson's own list.
    auto* lessonList = dynamic_cast<CPageListModel*>(lesson->GetPageListModel().get());
    ASSERT_TRUE(lessonList);
    // The kinds set above belong to the fixture's list. The lesson's own list has separate models,
    // so the pages and their kinds must be set there again for the group to see them.
    for (const auto& page : pages) {
        lessonList->ReplacePage(PAGE_ID(page.first));
        lessonList->GetPageModel(PAGE_ID(page.first))->GetVoxtalPageAttr()->m_kind = page.second;
    }
    PAGE_ID cover;
    // From g4.svg the search goes back over the question g3.svg to the cover g2.svg. The cover
    // argument may be null when only the answer is wanted.
    EXPECT_TRUE(group.IsGroupQuestion(lesson.get(), PAGE_ID(L"g4.svg"), &cover));
    EXPECT_EQ(cover, PAGE_ID(L"g2.svg"));
    EXPECT_TRUE(group.IsGroupQuestion(lesson.get(), PAGE_ID(L"g4.svg"), nullptr));
    CAtlArray<PAGE_ID> set;
    // The set begins with the cover and goes on with its questions in group order. The next cover,
    // g5.svg, ends it, so g6.svg is not part of it.
    EXPECT_TRUE(group.IsGroupQuestion(lesson.get(), PAGE_ID(L"g4.svg"), set));
    EXPECT_EQ(PageListText(set), (std::vector<std::wstring> { L"g2.svg", L"g3.svg", L"g4.svg" }));
    // A marked value shows that a false answer leaves the caller's id alone. The ordinary page
    // g1.svg is first in the group, with no cover before it.
    cover = PAGE_ID(L"untouched");
    EXPECT_FALSE(group.IsGroupQuestion(lesson.get(), PAGE_ID(L"g1.svg"), &cover));
    EXPECT_EQ(cover, PAGE_ID(L"untouched"));
    CAtlArray<PAGE_ID> none;
    EXPECT_FALSE(group.IsGroupQuestion(lesson.get(), PAGE_ID(L"g1.svg"), none));
    EXPECT_EQ(none.GetCount(), 0u);
    // A page not in the group finds the group's last cover page.
    EXPECT_TRUE(group.IsGroupQuestion(lesson.get(), PAGE_ID(L"nothere.svg"), &cover));
    EXPECT_EQ(cover, PAGE_ID(L"g5.svg"));
    // A group without pages has nothing to search, so the answer is false even for an id that has
    // a cover in the other group.
    CGroupModel empty(tagGROUPID(L"groupe"));
    EXPECT_FALSE(empty.IsGroupQuestion(lesson.get(), PAGE_ID(L"g4.svg"), &cover));
}

} // namespace
