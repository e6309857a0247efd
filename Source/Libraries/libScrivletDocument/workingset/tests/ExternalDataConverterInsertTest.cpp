// What the external data converter puts into pages, groups and the page
// sorter of a lesson with real page controllers and undo.

#include "CScrivletAssessmentXml.h"
#include "CScrivletNotifier.h"
#include "CScrivletRdf.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "CZipHelper.h"
#include "GroupHelper.h"
#include "IAnnotation4Base.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivPageSelection.h"
#include "IUndoRedoManager.h"
#include "LessonRdfFixture.h"
#include "QuizLessonFile.h"
#include "RecordingClipboard.h"
#include "RecordingDocumentParent.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "UndoRoundTrip.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/XmlSchema.h"
#include "WorkingSetTestLesson.h"
#include "externaldataconverter.h"
#include "pagelistcontroller.h"
#include "pagelistmodel.h"
#include "xmlpage.h"

#include <QFileInfo>
#include <boost/make_shared.hpp>
#include <string>
#include <vector>

namespace {

using mosaiq::test::RecordingClipboard;

// The host window: the page it is asked to show becomes the view's current
// page.
class InsertTestHost : public mosaiq::test::RecordingDocumentParent {
public:
    // The base class records the request first, then the page is passed on to the lesson's UI
    // state. While the lesson is still being built, document is null, so a request made then is
    // recorded and goes no further.
    void SetCurrentPage(PAGE_ID page) override
    {
        RecordingDocumentParent::SetCurrentPage(page);
        if (document)
            document->GetDocUIState()->SetCurrentPage(page, false, false);
    }
    // Answers from the lesson's UI state, not from a copy kept here, so a page change that did not
    // come through this host is seen too. Without a lesson the answer is an empty PAGE_ID.
    PAGE_ID GetCurrentPage() override
    {
        return document ? document->GetDocUIState()->GetCurrentPage() : PAGE_ID();
    }
    // A plain pointer that owns nothing: the shared_ptr in the test class keeps the lesson alive.
    // Fresh() clears it before building the next lesson and sets it once that lesson exists.
    IScrivletDocument* document = nullptr;
};

// Gives each test a new lesson of one page in one group, the lesson's working set, a temporary
// folder for files to drop, and lists of what the notifier hub reported. The helpers fill a
// converter from a clipboard or from files, and the tests then hand that converter the lesson to
// insert into.
class ExternalDataConverterInsertTest : public testing::Test {
protected:
    // Runs once for the whole suite. Tests that use the made quiz call
    // RegisterTextTableQuestionAnnotations themselves, because that registration is not part of
    // this step.
    static void SetUpTestSuite() { RegisterMediaAnnotations(); }

    ExternalDataConverterInsertTest()
    {
        // The lesson has to exist before its hub can be listened to. The two handlers added below
        // belong to this first lesson's hub: after another Fresh(), inserted and areas get nothing
        // more unless the test subscribes again, as ObjectsOnAPage does.
        Fresh();
        // The random part of the name keeps test runs that share the temp folder from writing into
        // each other's files.
        sources = QDir::temp().filePath("drops-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QDir().mkpath(sources);
        CScrivletNotifier* hub = document->GetNotifier();
        hub->AnnotationInserted += [this](PAGE_ID page, ANNOTATION_ID id) {
            inserted.push_back({ page, id });
        };
        // Each area is kept as one line of text, "page left top right bottom", so a test can pick
        // lines with a plain text filter and compare them as strings.
        hub->PageAreaChanged += [this](PAGE_ID page, tagRECT area) {
            areas.push_back(QString("%1 %2 %3 %4 %5")
                                .arg(QString(page.GetText()))
                                .arg(area.left)
                                .arg(area.top)
                                .arg(area.right)
                                .arg(area.bottom));
        };
    }
    ~ExternalDataConverterInsertTest() override
    {
        // The working set listens to its lesson's hub: it goes first.
        set.reset();
        document.reset();
        host.document = nullptr;
        QDir(sources).removeRecursively();
    }

    // Replaces the lesson in the middle of a test, usually once per table row. The working set is
    // released before its lesson, as in the destructor, and the host is cut off so that requests
    // made during the build do not reach the old lesson. The lists commands, inserted and areas
    // keep their contents, so a test that compares them has to clear them itself.
    void Fresh()
    {
        set.reset();
        host.document = nullptr;
        document = mosaiq::test::MakeNewTestLesson(&host);
        host.document = document.get();
        set = document->GetTempFileManager();
        CScrivletNotifier* hub = document->GetNotifier();
        // Connected after the lesson is made, so commands run while building it are not listed.
        // One complete command of type 1 reads "start 1", "finish"; a nested command that
        // announced itself would show up as further entries between the two.
        hub->CommandStarted +=
            [this](tagUNDOREDOTYPE type) { commands << QString("start %1").arg(int(type)); };
        hub->CommandFinishing += [this]() { commands << "finish"; };
    }
    // With the default group the index counts through the pages of the whole lesson; with a group
    // given it counts within that group. The same holds for Count().
    PAGE_ID Page(unsigned index, const tagGROUPID& group = tagGROUPID())
    {
        return CGroupHelper::GetIDFromIndex(document.get(), group, index);
    }
    int Count(const tagGROUPID& group = tagGROUPID())
    {
        return CGroupHelper::GetNumberOfPages(document.get(), group);
    }
    // Looks the page up by its present position on each call. After an insertion the same index
    // can mean another page, so a test that follows one page has to keep its model or its id.
    boost::shared_ptr<IScrivPageModel> Model(unsigned index)
    {
        return document->GetPageListModel()->GetPageModel(Page(index));
    }
    // Adds each page at index Count(), which is the end of the lesson. The loop relies on AddPage
    // raising the count; a lesson that already has enough pages is left alone.
    void PagesUpTo(int count)
    {
        while (Count() < count)
            document->GetPageListController()->AddPage(unsigned(Count()));
    }
    // Gives one "title:pages" entry per group in lesson order, such as "A:2" for a group A of two
    // pages, so titles, sizes and order are checked in a single comparison.
    QStringList GroupTitles()
    {
        QStringList titles;
        const boost::shared_ptr<IGroupListModel> groups = document->GetGroupListModel();
        for (unsigned g = 0; g < groups->GetGroupCount(); ++g)
            titles << QString(groups->GetGroup(groups->GetGroupFromIndex(g))->GetTitle())
                    + QString(":%1").arg(groups->GetGroup(groups->GetGroupFromIndex(g))->GetNumberOfPages());
        return titles;
    }
    // Attach takes over the new object's first reference without adding another, so the returned
    // pointer is its sole owner. The box starts at 0,0, which makes its right edge equal to its
    // width.
    CComPtr<IAnnotation4Base> Box(ANNOTATION_TYPE type, float width, float height)
    {
        CComPtr<IAnnotation4Base> box;
        box.Attach(new TestBox(type, set.get()));
        box->put_RawPosition(0, 0, width, height, true);
        return box;
    }
    // Describes one page to be imported, holding the given object, or no object when the argument
    // is null.
    boost::shared_ptr<CTemplateInfo> Description(IAnnotation4Base* object = nullptr)
    {
        boost::shared_ptr<CTemplateInfo> page(new CTemplateInfo(set.get()));
        if (object)
            page->m_arrAnnotations.Add(CComPtr<IAnnotation4Base>(object));
        return page;
    }
    // The clipboard is a local that is gone when this returns, so the tests rely on the converter
    // having taken what it needs during the initialization.
    void FromClipboard(CExternalDataConverter& converter, const RecordingClipboard::Objects& objects)
    {
        RecordingClipboard clipboard;
        clipboard.hostB = objects;
        converter.InitializeToTempFileManager(set, &clipboard, nullptr, nullptr, noPictures);
    }
    // Files written into the sources folder: pictures, and "x" for others.
    void FromFiles(
        CExternalDataConverter& converter, const QStringList& names, int width = 40, int height = 30)
    {
        QStringList paths;
        for (const QString& name : names) {
            paths << sources + "/" + name;
            // The test for ".png" is case-sensitive, and width and height apply to each picture of
            // the call. The bytes of other files do not matter to the tests that use them; their
            // names do.
            WorkingSetTestLesson::WriteBytes(paths.back(),
                name.endsWith(".png") ? WorkingSetTestLesson::PngBytes(qRgb(3, 4, 5), width, height) : "x");
        }
        FromPaths(converter, paths);
    }
    void FromPaths(CExternalDataConverter& converter, const QStringList& paths)
    {
        CAtlArray<COrvanFilePath> files;
        for (const QString& path : paths)
            files.Add(WorkingSetTestLesson::PathOf(path));
        converter.InitializeToTempFileManager(set, files, nullptr, nullptr, noPictures);
    }
    // Works from the corner positions, so it gives the width after any scaling that the insertion
    // did.
    static float Width(IAnnotation4Base* object)
    {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        object->get_RawPosition(&x1, &y1, &x2, &y2);
        return x2 - x1;
    }

    // Declared before document, which was given its address: members are destroyed in reverse
    // order, so the host outlives the lesson that calls it.
    InsertTestHost host;
    boost::shared_ptr<CScrivletDocument> document;
    boost::shared_ptr<ITempFileManager> set;
    QStringList commands;
    QString sources;
    // Page and object of each insertion in the order reported, so entry i can be compared with the
    // i-th identifier that the converter returns.
    std::vector<std::pair<PAGE_ID, ANNOTATION_ID>> inserted;
    QStringList areas;
    // Stays empty; it fills the last parameter of the converter's initialization in the tests that
    // bring no pictures that way.
    CAtlArray<CComPtr<IAnnotation4Base>> noPictures;
};

TEST_F(ExternalDataConverterInsertTest, ObjectsOnAPage)
{
    // One row of the table. lessonVariant picks the overload that also returns the placed objects
    // in an array; the other overload takes a group identifier in that position. widths lists the
    // expected widths of the two boxes in the order they were on the clipboard.
    struct Case {
        const char* label;
        bool lessonVariant;
        bool useZoom;
        int zoom;
        float selectionZoom;
        std::vector<float> widths;
    };
    // The boxes are 400 and 200 wide. At zoom 200 they shrink by 100/200 to 200 and 100; with
    // useZoom off they keep 400 and 200 although the zoom is set. With -2 the selection's zoom of
    // 4 is used instead, giving 400/4 = 100 and 200/4 = 50.
    const Case cases[] = {
        { "zoom 200 halves what lies left of 800", false, true, 200, 1, { 200, 100 } },
        { "zoom not asked for", false, false, 200, 1, { 400, 200 } },
        { "lesson variant at zoom 200", true, true, 200, 1, { 200, 100 } },
        { "special zoom takes the selection's", true, true, -2, 4, { 100, 50 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fresh();
        inserted.clear();
        CScrivletNotifier* hub = document->GetNotifier();
        // Fresh() made a new hub, and the constructor's handler listens to an earlier one. Exactly
        // one handler per hub is needed here, because a second would double the entries and break
        // the size comparison below.
        hub->AnnotationInserted += [this](PAGE_ID page, ANNOTATION_ID id) {
            inserted.push_back({ page, id });
        };
        document->GetDocUIState()->SetGlobalZoomRatio(c.zoom);
        const boost::shared_ptr<IScrivPageController> controller
            = document->GetPageListController()->GetPageController(Page(0));
        // The selection is needed to set its zoom, so the test stops here if the page has no
        // controller or no selection. The zoom is set in each row, but only the last row gives a
        // value other than 1.
        ASSERT_TRUE(controller && controller->GetAllUsersPageSelection());
        controller->GetAllUsersPageSelection()->SetCurrentZoom(c.selectionZoom);
        CExternalDataConverter converter(false, 0, 0);
        FromClipboard(
            converter, { Box(ANNOTATION_RASTERIMAGE, 400, 100), Box(ANNOTATION_RASTERIMAGE, 200, 50) });
        CAtlArray<ANNOTATION_ID> ids;
        CAnnotationArray placed;
        const HRESULT answer = c.lessonVariant
            ? converter.AddExternalDataToPage(
                PointF(10, 10), document, 0, false, false, ids, placed, false, false, true, c.useZoom)
            : converter.AddExternalDataToPage(
                PointF(10, 10), document, 0, false, false, ids, CAtlString(), false, false, true, c.useZoom);
        EXPECT_EQ(S_OK, answer);
        const boost::shared_ptr<IScrivPageModel> model = Model(0);
        ASSERT_EQ(c.widths.size(), model->GetForegroundAnnotationCount());
        ASSERT_EQ(c.widths.size(), ids.GetCount());
        ASSERT_EQ(c.widths.size(), inserted.size());
        // The page's foreground, the returned identifiers and the reported insertions have to
        // agree index by index, not just in number: all three follow the order of the clipboard.
        for (size_t i = 0; i < c.widths.size(); ++i) {
            EXPECT_FLOAT_EQ(c.widths[i], Width(model->GetForegroundAnnotationByIndex(unsigned(i))));
            EXPECT_EQ(model->GetUniquePageID(), inserted[i].first);
            EXPECT_EQ(ids[i], inserted[i].second);
        }
        // The group variant is not given this array, so it has to stay empty there; the lesson
        // variant lists each object it placed.
        EXPECT_EQ(c.lessonVariant ? c.widths.size() : 0u, placed.GetCount());
        EXPECT_EQ(1, Count()) << "no page is added";
    }
}

TEST_F(ExternalDataConverterInsertTest, QuestionPageTakesNoQuestion)
{
    for (const bool lessonVariant : { false, true }) {
        SCOPED_TRACE(lessonVariant ? "lesson variant" : "group variant");
        Fresh();
        // Kind 2 marks a question page, and such a page does not take another question from the
        // converter. The attribute is set directly on the model, so the page itself holds no
        // object yet.
        Model(0)->GetVoxtalPageAttr()->m_kind = 2;
        const CComPtr<IAnnotation4Base> question = Box(ANNOTATION_QUESTION, 100, 40);
        const CComPtr<IAnnotation4Base> text = Box(ANNOTATION_TEXT, 100, 40);
        // The text's identifier is read before the conversion, because the converter is expected
        // to replace it and the old value could not be had afterwards.
        CStringProp identifier(PROPERTYID(71));
        text->GetProperty(&identifier);
        const CAtlString textBefore = identifier.m_Value;
        CExternalDataConverter converter(false, 0, 0);
        FromClipboard(converter, { question, text });
        CAtlArray<ANNOTATION_ID> ids;
        CAnnotationArray placed;
        const HRESULT answer = lessonVariant ? converter.AddExternalDataToPage(PointF(0, 0), document, 0,
                                   false, false, ids, placed, false, false, true, false)
                                             : converter.AddExternalDataToPage(PointF(0, 0), document, 0,
                                                 false, false, ids, CAtlString(), false, false, true, false);
        // The two overloads report the skipped question differently: the group variant answers
        // with the converter's own E_HANDLE, the lesson variant with S_OK. In both the text beside
        // the question is still placed, so the error does not mean that nothing was inserted.
        EXPECT_EQ(lessonVariant ? S_OK : CExternalDataConverter::E_HANDLE, answer);
        ASSERT_EQ(1u, Model(0)->GetForegroundAnnotationCount());
        EXPECT_EQ(ANNOTATION_TEXT, Model(0)->GetForegroundAnnotationByIndex(0)->GetAnnotationType());
        EXPECT_EQ(1u, ids.GetCount());
        if (lessonVariant) {
            // The two lists do not run in step. The question was first on the clipboard, so the
            // text stands at before[1]; the question was not placed, so the text's new identifier
            // is at after[0].
            CAtlArray<CAtlString> before, after;
            converter.GetAnnIDBeforeConvert(before);
            converter.GetAnnIDAfterConver(after);
            EXPECT_EQ(2u, before.GetCount()) << "the skipped question's identifier is recorded too";
            ASSERT_EQ(1u, after.GetCount());
            EXPECT_EQ(QString(textBefore), QString(before[1]));
            EXPECT_NE(QString(textBefore), QString(after[0])) << "new identifiers were asked for";
        }
    }
}

TEST_F(ExternalDataConverterInsertTest, LessonDroppedWithAPicture)
{
    // A lesson of two pages without groups, beside a picture.
    const QString content = sources + "/content";
    // The lesson is built by hand from a manifest naming two pages and the two page files, then
    // zipped. No group is described anywhere, so the import has to place the pages without that
    // help.
    QDir().mkpath(content);
    WorkingSetTestLesson::WriteBytes(content + "/imsmanifest.xml",
        "<?xml version=\"1.0\"?><manifest identifier=\"m\"><resources><resource identifier=\"pages\">"
        "<file href=\"page0.svg\"/><file href=\"page1.svg\"/></resource></resources></manifest>");
    for (const char* name : { "/page0.svg", "/page1.svg" })
        WorkingSetTestLesson::WriteBytes(content + name, "<svg width=\"800\" height=\"600\"></svg>");
    const QString lessonFile = sources + "/other.scrivlet";
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(
        COrvanDirectoryPath(CAtlString(content)), WorkingSetTestLesson::PathOf(lessonFile)));
    // A second lesson open beside the target sees nothing of the drop.
    const boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeNewTestLesson();
    CExternalDataConverter converter(false, 0, 0);
    FromPaths(converter,
        { lessonFile,
            WorkingSetTestLesson::WriteBytes(
                sources + "/pic.png", WorkingSetTestLesson::PngBytes(qRgb(1, 2, 3))) });
    CAtlArray<ANNOTATION_ID> ids;
    EXPECT_EQ(S_OK,
        converter.AddExternalDataToPage(
            PointF(0, 0), document, 0, false, false, ids, CAtlString(), false, false, true, false));
    // The lesson's own page plus the two imported ones make three. The returned identifiers stay
    // empty as soon as pages are added, even though a picture was placed as well, so callers
    // cannot take an empty list to mean that no object arrived.
    EXPECT_EQ(3, Count());
    EXPECT_TRUE(ids.IsEmpty()) << "pages were added";
    ASSERT_EQ(1u, inserted.size()) << "the picture was placed";
    // The test does not fix which page gets the picture. If the reported page is the first one,
    // that page must hold one object, otherwise none.
    EXPECT_EQ(Page(0) == inserted[0].first ? 1u : 0u, Model(0)->GetForegroundAnnotationCount());
    // Summed over the three pages, so that the picture is found exactly once wherever it went and
    // the imported pages bring no objects of their own.
    unsigned objects = 0;
    for (unsigned i = 0; i < 3; ++i)
        objects += Model(i)->GetForegroundAnnotationCount();
    EXPECT_EQ(1u, objects);
    EXPECT_EQ(1, CGroupHelper::GetNumberOfPages(other.get(), tagGROUPID()));
    EXPECT_EQ(0u,
        other->GetPageListModel()
            ->GetPageModel(CGroupHelper::GetIDFromIndex(other.get(), tagGROUPID(), 0))
            ->GetForegroundAnnotationCount());
}

// A lesson open beside this one is saved and pasted here after this lesson
// deleted its page "page1.svg": the pasted pages take other names, and undo
// of the delete brings the page back beside them, whether its file was
// written before the delete or not.
TEST_F(ExternalDataConverterInsertTest, LessonPastedBesideADeletedPage)
{
    for (const bool written : { false, true }) {
        SCOPED_TRACE(written ? "written" : "never written");
        Fresh();
        const boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeNewTestLesson();
        // Gives the other lesson a second page. The paste then brings two pages, which have to be
        // given names that do not collide with the deleted page's.
        other->GetPageListController()->AddPage(1);
        ASSERT_EQ(2, CGroupHelper::GetNumberOfPages(other.get(), tagGROUPID()));
        const QString lessonFile = sources + "/other.scrivlet";
        ASSERT_EQ(S_OK,
            other->SaveToScrivletFile(
                WorkingSetTestLesson::PathOf(lessonFile), nullptr, false, false, false));

        // The page goes into the group through the models, so nothing but
        // the test writes it.
        const PAGE_ID held(L"page1.svg");
        const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
        // The concrete list class is needed here, since the test adds the page below the
        // controller level and checks the name it gets. The steps go together: the list creates
        // the page, the group takes it in at index 1, and the refresh brings the groups up to
        // date.
        auto& list = *boost::dynamic_pointer_cast<CPageListModel>(document->GetPageListModel());
        ASSERT_EQ(held, list.AddPage(1));
        document->GetGroupListModel()->GetGroup(group)->AddPage(held, 1);
        document->GetGroupListModel()->RefreshAllGroups();
        // Neither page is empty: the paste replaces no page.
        for (const PAGE_ID& page : { Page(0), held }) {
            const boost::shared_ptr<IScrivPageModel> model = list.GetPageModel(page);
            model->AddToForeground(
                model->AddToMasterList(Box(ANNOTATION_RASTERIMAGE, 20, 20), false), 0xFFFFFFFF);
        }
        // The model is held across delete, paste and restore. Comparing pointers later shows that
        // the very same page came back, not a new one under the old name.
        const boost::shared_ptr<IScrivPageModel> original = list.GetPageModel(held);
        if (written)
            document->WriteOutPage(held, false);
        // Makes sure the two runs really differ: in one the page file is on disk before the
        // delete, in the other the name has left no trace there.
        ASSERT_EQ(written, document->GetNameOfPageFile(held).FileExists());
        document->GetPageListController()->DeletePage(held);
        ASSERT_EQ(1, Count());

        CExternalDataConverter converter(false, 0, 0);
        FromPaths(converter, { lessonFile });
        CAtlArray<ANNOTATION_ID> ids;
        EXPECT_EQ(S_OK,
            converter.AddExternalDataToPage(
                PointF(0, 0), document, 1, false, false, ids, CAtlString(), false, false, true, false));
        // One page was left after the delete, and the two pages of the other lesson came in at
        // index 1.
        ASSERT_EQ(3, Count());
        QStringList pasted;
        for (unsigned i = 0; i < 3; ++i)
            pasted << QString(Page(i).GetText());
        EXPECT_FALSE(pasted.contains("page1.svg")) << pasted.join(' ').toStdString();
        // Although deleted, the page can still be reached in the list under its name. A pasted
        // page that took the name would be found here in its place.
        EXPECT_EQ(list.GetPageModel(held), original);

        // This restores the page directly at index 1, as undoing the delete would. The expected
        // order is therefore the three names from before with "page1.svg" put in at index 1, four
        // in all.
        document->GetRawPageListController()->RestoreExistingPage(group, held, 1);
        QStringList after;
        for (unsigned i = 0; i < unsigned(Count()); ++i)
            after << QString(Page(i).GetText());
        pasted.insert(1, "page1.svg");
        EXPECT_EQ(pasted, after);
        EXPECT_EQ(list.GetPageModel(held), original);
        EXPECT_EQ(1u, original->GetForegroundAnnotationCount());
    }
}

TEST_F(ExternalDataConverterInsertTest, LessonKeptAsACopyComesUnderANewAssessment)
{
    const QString oldId = QString::fromUtf16(LessonRdfFixture::OldAssessmentId());
    const QString lessonFile = QuizLessonFile(sources);
    ASSERT_FALSE(lessonFile.isEmpty());
    ASSERT_TRUE(QuizLessonOwnAssessment(*document, sources));
    // Both objects are fetched before the drop and read after it, so the import has to change
    // these very objects. If it put new ones into the document instead, the checks below would
    // still see the old state.
    const boost::shared_ptr<CScrivletRdf> rdf = document->GetRdf();
    const boost::shared_ptr<CScrivletAssessmentXml> gradebook = document->GetXml();

    CExternalDataConverter converter(false, 0, 0);
    FromPaths(converter, { lessonFile });
    EXPECT_EQ(S_OK,
        converter.AddExternalDataToSidePageSorter(tagUNDOREDOTYPE(1), PointF(0, 0), document,
            document->GetGroupListModel()->GetGroupFromIndex(0), 1, true, false));
    // One page of its own plus two from the quiz lesson. Dropped at index 1, the quiz pages stand
    // at 1 and 2, which is why the question is looked for on Model(2) below.
    ASSERT_EQ(3, Count());

    // Maps the identifier an assessment had in its file to the one it got here. Exactly one entry
    // is expected: the dropped assessment was renamed, and the target's "assessment.OWN" is not
    // touched.
    const CScrivletRdf::ResourceIdMap& renamed = rdf->getAssessmentIdMap();
    ASSERT_EQ(1u, renamed.size());
    EXPECT_EQ(oldId.toStdString(), LessonRdfFixture::Utf8(renamed.begin()->first));
    const QString newId = QString::fromStdString(LessonRdfFixture::Utf8(renamed.begin()->second));
    // The new identifier must keep the usual prefix and must collide neither with the one in the
    // file nor with the target's own. Otherwise two assessments would share one identifier.
    EXPECT_TRUE(newId.startsWith("assessment.") && newId != oldId && newId != "assessment.OWN")
        << newId.toStdString();

    const QString graph = QString::fromStdString(LessonRdfFixture::Utf8(rdf->serializeMasterRdfToString()));
    const Voxtal::ByteBuffer printed
        = Voxtal::XmlSchema::PrintDocUTF8(gradebook->getMultiAssessmentXmlDoc(), false);
    const QString book
        = printed ? QString::fromUtf8(static_cast<const char*>(printed), *printed.Length) : QString();
    // Metadata and gradebook refer to the assessment by the same identifier, so the rename has to
    // reach both. The old identifier left in either one would point to an assessment that is not
    // there.
    for (const QString& text : { graph, book }) {
        EXPECT_TRUE(text.contains(newId)) << text.toStdString();
        EXPECT_TRUE(text.contains("assessment.OWN")) << "the target's own assessment stays";
        EXPECT_FALSE(text.contains(oldId)) << text.toStdString();
    }
    // The question comes with the page it was dropped as, not its old page;
    // the kept metadata made that page a question page.
    const QString questionUrn = QString(Model(2)->GetPageUrn());
    EXPECT_EQ(2, Model(2)->GetVoxtalPageAttr()->m_kind);
    EXPECT_TRUE(book.contains("voxtal:resourceid=\"" + questionUrn + "\"")) << book.toStdString();
    EXPECT_FALSE(book.contains("page.choice")) << book.toStdString();
}

// A quiz lesson dropped into a lesson with an assessment of its own is one
// command for all it did: undo gives back the pages, the response metadata
// and the gradebook as they were, redo all of them as the drop left them.
TEST_F(ExternalDataConverterInsertTest, ALessonDropIsUndoneAndRedoneWithItsResponseData)
{
    const QString lessonFile = QuizLessonFile(sources);
    ASSERT_FALSE(lessonFile.isEmpty());
    for (const bool keepCopy : { false, true }) {
        SCOPED_TRACE(keepCopy ? "kept as a copy" : "merged");
        Fresh();
        ASSERT_TRUE(QuizLessonOwnAssessment(*document, sources));
        IUndoRedoManager* undo = document->GetUndoRedoManager();
        // Clears what the setup recorded, so that the count of 1 below stands for the drop alone.
        undo->EmptyUndoRedoHistory(0);
        // Taken after the assessment was set up and before the drop: this is the state that undo
        // has to reach again, response data included.
        const undoroundtrip::LessonPicture before = undoroundtrip::TakePicture(*document);
        {
            // The inner block destroys the converter before the first undo, so undo and redo have
            // to manage with what the undo records hold.
            CExternalDataConverter converter(false, 0, 0);
            FromPaths(converter, { lessonFile });
            ASSERT_EQ(S_OK,
                converter.AddExternalDataToSidePageSorter(UNDOREDO_DROP, PointF(0, 0), document,
                    document->GetGroupListModel()->GetGroupFromIndex(0), 1, keepCopy, false));
        }
        ASSERT_EQ(3, Count());
        const undoroundtrip::LessonPicture after = undoroundtrip::TakePicture(*document);
        // Without this check a drop that changed nothing would pass the comparisons below, since
        // both pictures would be the same.
        ASSERT_NE(before, after);
        ASSERT_EQ(1u, undo->GetUndoCount()) << "one command";
        // The second round starts from a state that redo produced, not from the drop itself, so it
        // shows that a redone command can be undone again.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            undo->Undo();
            EXPECT_TRUE(undoroundtrip::SamePicture(before, undoroundtrip::TakePicture(*document)))
                << "after undo";
            undo->Redo();
            EXPECT_TRUE(undoroundtrip::SamePicture(after, undoroundtrip::TakePicture(*document)))
                << "after redo";
        }
        // Undone, a save writes no word of the dropped assessment.
        undo->Undo();
        const QString saved = sources + "/undone.scrivlet";
        ASSERT_EQ(S_OK,
            document->SaveToScrivletFile(WorkingSetTestLesson::PathOf(saved), nullptr, false, false, false));
        const QString unpacked = sources + "/undone";
        // Both passes of the loop unpack to the same folder, so files of the first pass must not
        // remain to be read in the second.
        QDir(unpacked).removeRecursively();
        ASSERT_TRUE(CZipHelper::UnzipToFolder(WorkingSetTestLesson::PathOf(saved),
            COrvanDirectoryPath(CAtlString(unpacked)), CZipHelper::UnpackLimits { 1u << 30, 1000 }));
        for (const char* name : { "/metadata.rdf", "/assessment.xml" }) {
            // A part that cannot be opened is read as empty bytes, which contain neither of the
            // words.
            QFile file(unpacked + name);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            EXPECT_FALSE(bytes.contains("Fractions")) << name;
            EXPECT_FALSE(bytes.contains("page.choice")) << name;
        }
    }
}

// A quiz kept as a copy and dropped into a page group is one command for
// its pages and its gradebook assessment; dropped where no page can go (past
// the end of an empty group), it adds neither and leaves nothing to undo.
TEST_F(ExternalDataConverterInsertTest, AQuizDroppedIntoAGroupIsUndoneWithItsAssessment)
{
    // groupView picks the converter method, and at is the drop position inside an empty group: 0
    // is its start, while 2 lies past its end. pagesAdded of 0 marks the rows in which the drop
    // has to leave the lesson untouched.
    struct Case {
        const char* name;
        bool groupView;
        bool keepCopy;
        int at;
        int pagesAdded;
    };
    const Case cases[] = {
        { "page sorter, the group's start", false, true, 0, 2 },
        { "page sorter, past the group's end", false, true, 2, 0 },
        { "page sorter, merged, past the group's end", false, false, 2, 0 },
        { "group view, the group's start", true, true, 0, 2 },
        { "group view, past the group's end", true, true, 2, 0 },
    };
    RegisterTextTableQuestionAnnotations();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ASSERT_TRUE(QuizLessonOwnAssessment(*document, sources));
        IUndoRedoManager* undo = document->GetUndoRedoManager();
        // Used twice in each row, for the quiz that is already there and for the one under test,
        // with a new converter each time. The group view method takes no point, otherwise the
        // arguments are the same.
        const auto drop = [&](const tagGROUPID& group, int at) {
            CExternalDataConverter converter(false, 0, 0);
            // Made anew each time: a quiz's objects come once into a lesson.
            const QString quiz = QuizLessonMadeFile(sources);
            EXPECT_FALSE(quiz.isEmpty());
            FromPaths(converter, { quiz });
            return c.groupView
                ? converter.AddExternalDataToGroupView(UNDOREDO_DROP, document, group, at, c.keepCopy, false)
                : converter.AddExternalDataToSidePageSorter(
                    UNDOREDO_DROP, PointF(0, 0), document, group, at, c.keepCopy, false);
        };
        // One quiz in already, then an empty group after the first.
        ASSERT_EQ(S_OK, drop(document->GetGroupListModel()->GetGroupFromIndex(0), 1));
        // The new group goes in at index 1 and has no pages. It is the target of the second drop,
        // so position 2 cannot be reached in it.
        const tagGROUPID group = document->GetGroupListController()->AddGroup(CAtlString(L"Neu"), 1);
        ASSERT_EQ(0, Count(group));
        const int pages = Count();
        // The history is not emptied here, since the first quiz and the new group may have left
        // records. The checks compare with this number: unchanged when nothing was dropped, one
        // more when the drop succeeded.
        const size_t records = undo->GetUndoCount();
        const undoroundtrip::LessonPicture before = undoroundtrip::TakePicture(*document);
        // The answer is S_OK in each row, also where no page could go in. The result code alone
        // does not tell whether pages arrived; the page count does.
        EXPECT_EQ(S_OK, drop(group, c.at));
        EXPECT_EQ(pages + c.pagesAdded, Count());
        const undoroundtrip::LessonPicture after = undoroundtrip::TakePicture(*document);
        if (c.pagesAdded == 0) {
            EXPECT_TRUE(undoroundtrip::SamePicture(before, after)) << "nothing dropped, nothing changed";
            EXPECT_EQ(records, undo->GetUndoCount());
            continue;
        }
        ASSERT_EQ(records + 1, undo->GetUndoCount()) << "one command";
        undo->Undo();
        EXPECT_TRUE(undoroundtrip::SamePicture(before, undoroundtrip::TakePicture(*document))) << "undone";
        undo->Redo();
        EXPECT_TRUE(undoroundtrip::SamePicture(after, undoroundtrip::TakePicture(*document))) << "redone";
    }
}

// A theme design page takes one page only: a quiz of two dropped onto it
// brings none of its pages, and none of its response data either.
TEST_F(ExternalDataConverterInsertTest, AQuizRefusedByAThemeDesignPageLeavesTheLessonAsItWas)
{
    RegisterTextTableQuestionAnnotations();
    for (const bool keepCopy : { false, true }) {
        SCOPED_TRACE(keepCopy ? "kept as a copy" : "merged");
        Fresh();
        PagesUpTo(2);
        ASSERT_TRUE(QuizLessonOwnAssessment(*document, sources));
        // The flagged page is the second one, at index 1, and the drop below goes to that same
        // index. The flag is set before the picture is taken, so it is part of the state that has
        // to remain.
        Model(1)->SetThemeDesignPageFlag(true);
        IUndoRedoManager* undo = document->GetUndoRedoManager();
        const size_t records = undo->GetUndoCount();
        const undoroundtrip::LessonPicture before = undoroundtrip::TakePicture(*document);
        const QString quiz = QuizLessonMadeFile(sources);
        ASSERT_FALSE(quiz.isEmpty());
        CExternalDataConverter converter(false, 0, 0);
        FromPaths(converter, { quiz });
        // The refusal is not reported as an error. It shows in the page count of 2, the unchanged
        // picture and the unchanged number of undo records.
        EXPECT_EQ(S_OK,
            converter.AddExternalDataToSidePageSorter(UNDOREDO_DROP, PointF(0, 0), document,
                document->GetGroupListModel()->GetGroupFromIndex(0), 1, keepCopy, false));
        EXPECT_EQ(2, Count());
        EXPECT_TRUE(undoroundtrip::SamePicture(before, undoroundtrip::TakePicture(*document)));
        EXPECT_EQ(records, undo->GetUndoCount());
    }
}

// What a quiz kept as a copy set aside goes with it: a lesson copied in
// after it, in the page sorter or onto a page, brings no second assessment
// of the quiz's.
TEST_F(ExternalDataConverterInsertTest, ALessonCopiedAfterAQuizBringsNoAssessmentOfTheQuizs)
{
    RegisterTextTableQuestionAnnotations();
    // A lesson with no quiz in it, saved once and used in both passes. Any additional assessment
    // found after copying it in can therefore only stem from the earlier quiz.
    const QString plain = sources + "/plain.scrivlet";
    ASSERT_EQ(S_OK,
        mosaiq::test::MakeNewTestLesson()->SaveToScrivletFile(
            WorkingSetTestLesson::PathOf(plain), nullptr, false, false, false));
    // Counts opening tags in the printed gradebook. The space after the name keeps longer element
    // names that begin the same way out of the count; a failed print counts as 0.
    const auto assessments = [this] {
        const Voxtal::ByteBuffer printed
            = Voxtal::XmlSchema::PrintDocUTF8(document->GetXml()->getMultiAssessmentXmlDoc(), false);
        return printed ? QString::fromUtf8(static_cast<const char*>(printed), *printed.Length)
                             .count("<voxtal:assessment ")
                       : 0;
    };
    for (const bool onAPage : { false, true }) {
        SCOPED_TRACE(onAPage ? "the quiz pasted onto a page" : "the quiz dropped in the page sorter");
        Fresh();
        PagesUpTo(2);
        ASSERT_TRUE(QuizLessonOwnAssessment(*document, sources));
        const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
        {
            CExternalDataConverter converter(false, 0, 0);
            const QString quiz = QuizLessonMadeFile(sources);
            ASSERT_FALSE(quiz.isEmpty());
            FromPaths(converter, { quiz });
            CAtlArray<ANNOTATION_ID> ids;
            ASSERT_EQ(S_OK,
                onAPage ? converter.AddExternalDataToPage(
                    PointF(0, 0), document, 0, false, false, ids, CAtlString(), true, false, true, false)
                        : converter.AddExternalDataToSidePageSorter(
                            UNDOREDO_DROP, PointF(0, 0), document, group, 1, true, false));
        }
        // Counted after the quiz has arrived, so its own assessment is included and only what the
        // second drop adds could change the number.
        const int before = assessments();
        const int pages = Count();
        {
            // A second converter for the second drop, the first one being destroyed by now. What
            // the quiz set aside could therefore only return through the lesson or its working
            // set.
            CExternalDataConverter converter(false, 0, 0);
            FromPaths(converter, { plain });
            ASSERT_EQ(S_OK,
                converter.AddExternalDataToSidePageSorter(
                    UNDOREDO_DROP, PointF(0, 0), document, group, 1, true, false));
        }
        // Shows that the plain lesson really came in. Without it the unchanged number of
        // assessments would prove nothing.
        EXPECT_GT(Count(), pages);
        EXPECT_EQ(before, assessments());
    }
}

// What a page object added beside an imported quiz changes of the response
// metadata: nothing of the quiz's cover page (its statements are its
// settings, not its objects), and nothing of the lesson's own question page
// (the configuration a copy kept is for the copy's questions only).
TEST_F(ExternalDataConverterInsertTest, ObjectsAddedToImportedQuizPagesKeepTheirMetadata)
{
    RegisterTextTableQuestionAnnotations();
    for (const bool keepCopy : { false, true }) {
        SCOPED_TRACE(keepCopy ? "kept as a copy" : "merged");
        Fresh();
        // A question page of the lesson's own, then the quiz after it.
        PagesUpTo(2);
        ASSERT_EQ(S_OK,
            document->GetPageListController()->GetPageController(Page(1))->CreateQuestion(
                CAtlStringA(
                    "<question plaintext='Own?' format='choice' labelstyle='upper-alpha' correct='1'>"
                    "<choice label='1' plaintext='Yes'/><choice label='2' plaintext='No'/></question>"),
                nullptr, false));
        const QString lessonFile = QuizLessonMadeFile(sources);
        ASSERT_FALSE(lessonFile.isEmpty());
        CExternalDataConverter converter(false, 0, 0);
        FromPaths(converter, { lessonFile });
        // Dropped at index 2, behind the lesson's own pages. The order is then the plain page 0,
        // the own question page 1, the quiz's cover 2 and its question page 3, four in all.
        ASSERT_EQ(S_OK,
            converter.AddExternalDataToSidePageSorter(UNDOREDO_DROP, PointF(0, 0), document,
                document->GetGroupListModel()->GetGroupFromIndex(0), 2, keepCopy, false));
        ASSERT_EQ(4, Count());
        // Takes the picture of the whole lesson and returns its "metadata" entry as text, or an
        // empty string if there is none. It is called again for each comparison because the
        // picture is a snapshot.
        const auto statements = [this] {
            for (const auto& entry : undoroundtrip::TakePicture(*document).entries) {
                if (entry.first == "metadata")
                    return entry.second;
            }
            return std::string();
        };
        // The lesson's own question page and the quiz's cover.
        for (unsigned page : { 1u, 2u }) {
            SCOPED_TRACE(page);
            const std::string before = statements();
            const boost::shared_ptr<IScrivPageController> controller
                = document->GetPageListController()->GetPageController(Page(page));
            // Adding an object takes two steps: the master list stores it and gives its
            // identifier, then the foreground shows it by that identifier. Neither step may change
            // the metadata of these pages.
            const ANNOTATION_ID box = controller->AddToMasterList(Box(ANNOTATION_RASTERIMAGE, 20, 20), true);
            ASSERT_EQ(S_OK, controller->AddToForeground(box, 0xFFFFFFFF, nullptr, POINTER_ID(0)));
            EXPECT_EQ(before, statements());
        }
        // Also guards the comparisons above, which two empty texts would satisfy: the metadata has
        // to exist and still contain the cover's type title.
        EXPECT_NE(std::string::npos, statements().find("\"Quiz\"")) << "the cover's type title stays";
    }
}

TEST_F(ExternalDataConverterInsertTest, NothingInsertedOnBadInput)
{
    {
        // A position with no page: a group that does not exist, a lesson
        // without pages.
        const boost::shared_ptr<CScrivletDocument> empty = mosaiq::test::MakeTestLesson();
        ASSERT_EQ(0, CGroupHelper::GetNumberOfPages(empty.get(), tagGROUPID()));
        for (const bool lessonVariant : { false, true }) {
            CExternalDataConverter converter(false, 0, 0);
            FromClipboard(converter, { Box(ANNOTATION_RASTERIMAGE, 10, 10) });
            CAtlArray<ANNOTATION_ID> ids;
            CAnnotationArray placed;
            // The two overloads fail for different reasons here: the lesson variant finds no page
            // 0 in the empty lesson, the group variant finds no group "group404" in a lesson that
            // does have a page. Both answer E_INVALIDARG and leave the output arrays empty.
            EXPECT_EQ(E_INVALIDARG,
                lessonVariant ? converter.AddExternalDataToPage(
                    PointF(0, 0), empty, 0, false, false, ids, placed, false, false, true, false)
                              : converter.AddExternalDataToPage(PointF(0, 0), document, 0, false, false, ids,
                                  CAtlString(L"group404"), false, false, true, false));
            EXPECT_TRUE(ids.IsEmpty() && placed.IsEmpty());
        }
        CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
        pages.Add(Description());
        CExternalDataConverter converter(false, 0, 0);
        EXPECT_FALSE(converter.AddPagesAndGroupsToDocument(
            empty, tagGROUPID(L"group404"), 1, pages, false, false, true))
            << "no page at the position of a group that is not there";
    }
    {
        // A model that cannot be made: no object gets through.
        CExternalDataConverter converter(false, 0, 0);
        // The converter first takes a valid picture from the clipboard and is then initialized
        // again with the broken model file. The expected E_FAIL with no identifiers shows that the
        // good picture is not placed on its own either.
        FromClipboard(converter, { Box(ANNOTATION_RASTERIMAGE, 10, 10) });
        CAtlArray<COrvanFilePath> model;
        model.Add(WorkingSetTestLesson::PathOf(
            WorkingSetTestLesson::WriteBytes(sources + "/broken.dae", "not a model")));
        converter.InitializeToTempFileManager(set, model, nullptr, nullptr, noPictures);
        CAtlArray<ANNOTATION_ID> ids;
        EXPECT_EQ(E_FAIL,
            converter.AddExternalDataToPage(
                PointF(0, 0), document, 0, false, false, ids, CAtlString(), false, false, true, false));
        EXPECT_TRUE(ids.IsEmpty());
    }
    EXPECT_EQ(0u, Model(0)->GetForegroundAnnotationCount());
    EXPECT_TRUE(inserted.empty());
}

TEST_F(ExternalDataConverterInsertTest, BackgroundItemAndThemeDesignPage)
{
    PagesUpTo(5);
    const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
    struct Case {
        const char* label;
        int index;
        bool answer;
    };
    // The lesson has pages 0 to 4. Index 2 is one of them; index 5 is just past the end, where an
    // ordinary page could be added but a background has no page to go onto.
    for (const Case& c : { Case { "onto page 2", 2, true }, Case { "after the last page", 5, false } }) {
        SCOPED_TRACE(c.label);
        CExternalDataConverter converter(false, 0, 0);
        CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
        pages.Add(Description());
        pages[0]->m_bBackgroundItem = true;
        pages[0]->m_pRepeatingLayer = Box(ANNOTATION_RASTERIMAGE, 80, 80);
        pages[0]->m_pNonRepeatingLayer = Box(ANNOTATION_RASTERIMAGE, 800, 600);
        EXPECT_EQ(c.answer,
            converter.AddPagesAndGroupsToDocument(document, group, c.index, pages, false, false, true));
        EXPECT_EQ(5, Count());
        for (unsigned i = 0; i < 5; ++i) {
            // The layers may appear on the page at the position and nowhere else; each other page
            // must answer null. In the failing row this holds for all five pages. The comparison
            // is of pointers, so the page must hold the very objects described.
            const bool layered = c.answer && int(i) == c.index;
            EXPECT_EQ(layered ? pages[0]->m_pRepeatingLayer.p : nullptr,
                Model(i)->GetProtectedRepeatingPattern().p);
            EXPECT_EQ(layered ? pages[0]->m_pNonRepeatingLayer.p : nullptr,
                Model(i)->GetProtectedNonRepeatingPattern().p);
        }
        if (c.answer) {
            // Takes the layers off again, because the next row expects null on each page, this one
            // included.
            Model(2)->SetProtectedRepeatingPattern(nullptr);
            Model(2)->SetProtectedNonRepeatingPattern(nullptr);
        }
    }

    Model(1)->SetThemeDesignPageFlag(true);
    // The refused pair comes first on purpose of the count: it must leave the page with no object,
    // so that the single description afterwards brings it to exactly one.
    for (const int descriptions : { 2, 1 }) {
        SCOPED_TRACE(descriptions);
        CExternalDataConverter converter(false, 0, 0);
        CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
        for (int i = 0; i < descriptions; ++i)
            pages.Add(Description(Box(ANNOTATION_RASTERIMAGE, 30, 30)));
        areas.clear();
        EXPECT_EQ(descriptions == 1,
            converter.AddPagesAndGroupsToDocument(document, group, 1, pages, false, false, true));
        EXPECT_EQ(5, Count());
        EXPECT_EQ(descriptions == 1 ? 1u : 0u, Model(1)->GetForegroundAnnotationCount());
        // Accepting the page reports a change of the area 0 0 800 6000 for it. The filter leaves
        // out reports of smaller areas, and the comparison then demands exactly one such report.
        // After a refusal no area may be reported at all.
        if (descriptions == 1)
            EXPECT_EQ(QStringList({ QString(Page(1).GetText()) + " 0 0 800 6000" }), areas.filter(" 6000"));
        else
            EXPECT_TRUE(areas.isEmpty());
    }
}

TEST_F(ExternalDataConverterInsertTest, GroupsOfAnotherLesson)
{
    const auto lists = [](const std::vector<QStringList>& names,
                           CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& result) {
        for (const QStringList& group : names) {
            auto list = boost::make_shared<CAtlArray<CAtlString>>();
            for (const QString& name : group)
                list->Add(CAtlString(name));
            result.Add(list);
        }
    };
    // writtenPage says whether the lesson's first page gets an object before the import.
    // descriptions is the number of pages really read, which can be smaller than the number of
    // names in pageLists.
    struct Case {
        const char* label;
        bool writtenPage;
        QStringList titles;
        std::vector<QStringList> pageLists;
        int descriptions;
        QStringList groups; // title:pages afterwards
    };
    // An empty single page gives way, so its group is gone afterwards; a written one stays as
    // "Group1:1". In the third row title C has no page list and makes no group. In the last, A
    // names three pages but only two were read: A gets both and B, left with none, does not
    // appear.
    const std::vector<Case> cases = {
        { "into a lesson of one empty page", false, { "A", "B" },
            { { "page1.svg", "page2.svg" }, { "page3.svg" } }, 3, { "A:2", "B:1" } },
        { "after a written page", true, { "A", "B" }, { { "page1.svg", "page2.svg" }, { "page3.svg" } }, 3,
            { "Group1:1", "A:2", "B:1" } },
        { "more titles than page lists", true, { "A", "B", "C" }, { { "page1.svg" }, { "page2.svg" } }, 2,
            { "Group1:1", "A:1", "B:1" } },
        { "a group naming more pages than were read", true, { "A", "B" },
            { { "page1.svg", "page2.svg", "page3.svg" }, { "page4.svg" } }, 2, { "Group1:1", "A:2" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fresh();
        if (c.writtenPage) {
            const boost::shared_ptr<IScrivPageController> controller
                = document->GetPageListController()->GetPageController(Page(0));
            controller->AddToForeground(
                controller->AddToMasterList(Box(ANNOTATION_RASTERIMAGE, 20, 20), true), 0xFFFFFFFF, nullptr,
                POINTER_ID(0));
        }
        CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
        for (int i = 0; i < c.descriptions; ++i)
            pages.Add(Description(Box(ANNOTATION_RASTERIMAGE, 10.0f + float(i), 10)));
        CAtlArray<CAtlString> titles;
        for (const QString& title : c.titles)
            titles.Add(CAtlString(title));
        CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> pageLists;
        lists(c.pageLists, pageLists);
        EXPECT_NO_THROW(loadPagesAndGroupsFromScrivletDocument(document, pages, titles, pageLists, false));
        EXPECT_EQ(c.groups, GroupTitles());
        // The last page of the first imported group is current.
        const tagGROUPID first = document->GetGroupListModel()->GetGroupFromIndex(c.writtenPage ? 1 : 0);
        const int firstCount = Count(first);
        EXPECT_EQ(Page(unsigned(firstCount - 1), first), document->GetDocUIState()->GetCurrentPage());
        if (!c.writtenPage) {
            // Description i holds a box 10 + i wide, so the width of 11 on the second page shows
            // that the pages kept their order.
            EXPECT_FLOAT_EQ(11,
                Width(
                    document->GetPageListModel()->GetPageModel(Page(1))->GetForegroundAnnotationByIndex(0)));
        }
    }
}

TEST_F(ExternalDataConverterInsertTest, DescriptionsAtTheEndAndObjectsAsPages)
{
    CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
    // The widths 11 and 12 serve as labels: they tell the two imported pages apart and show their
    // order.
    pages.Add(Description(Box(ANNOTATION_RASTERIMAGE, 11, 10)));
    pages.Add(Description(Box(ANNOTATION_RASTERIMAGE, 12, 10)));
    const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
    const boost::shared_ptr<IScrivPageController> controller
        = document->GetPageListController()->GetPageController(Page(0));
    // Puts an object on the existing page, so that it stays and the imported pages are added
    // behind it. That gives three pages in all.
    controller->AddToForeground(controller->AddToMasterList(Box(ANNOTATION_RASTERIMAGE, 20, 20), true),
        0xFFFFFFFF, nullptr, POINTER_ID(0));
    // The index 0xFFFFFFFF, which is -1 as an int, asks for the end of the group and not for a
    // position in it. The first of the added pages becomes current.
    loadPagesFromOldScrivletDocument(document, pages, int(0xFFFFFFFF), group, false, false);
    ASSERT_EQ(3, Count());
    EXPECT_FLOAT_EQ(11, Width(Model(1)->GetForegroundAnnotationByIndex(0)));
    EXPECT_FLOAT_EQ(12, Width(Model(2)->GetForegroundAnnotationByIndex(0)));
    EXPECT_EQ(Page(1), document->GetDocUIState()->GetCurrentPage());

    CAnnotationArray objects;
    // The first object is wider than the page width of 800 and is halved to 800 by 200, the height
    // following the width. The second, 300 by 450, fits and keeps its size. Each page takes its
    // object's height, 200 and 450.
    objects.Add(Box(ANNOTATION_RASTERIMAGE, 1600, 400));
    objects.Add(Box(ANNOTATION_RASTERIMAGE, 300, 450));
    // The text in this property becomes the page title. The first object has none set, so its page
    // is called "Untitled".
    CStringProp comment(PROPERTYID(8), CAtlString(L"Map"));
    objects[1]->PutProperty(comment);
    CAtlArray<boost::shared_ptr<CTemplateInfo>> made;
    EXPECT_TRUE(ConvertAnnotationsToTemplates(set, objects, made));
    ASSERT_EQ(2u, made.GetCount());
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    objects[0]->get_RawPosition(&x1, &y1, &x2, &y2);
    EXPECT_EQ(std::vector<float>({ 0, 0, 800, 200 }), std::vector<float>({ x1, y1, x2, y2 }));
    EXPECT_EQ(200, made[0]->m_nPageHeight);
    EXPECT_EQ(QString("Untitled"), QString(made[0]->m_strTitle));
    EXPECT_EQ(450, made[1]->m_nPageHeight);
    EXPECT_EQ(QString("Map"), QString(made[1]->m_strTitle));
    ASSERT_EQ(1u, made[0]->m_arrAnnotations.GetCount());
    // The page description refers to the same object that was passed in, not to a copy. The
    // resizing is therefore visible to the caller through its own array.
    EXPECT_EQ(objects[0].p, made[0]->m_arrAnnotations[0].p);
}

TEST_F(ExternalDataConverterInsertTest, PageSorterDrop)
{
    const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
    {
        // One picture goes onto the page at the position.
        CExternalDataConverter converter(false, 0, 0);
        FromFiles(converter, { "one.png" });
        EXPECT_EQ(S_OK,
            converter.AddExternalDataToSidePageSorter(
                tagUNDOREDOTYPE(1), PointF(0, 0), document, group, 0, false, false));
        EXPECT_EQ(1, Count());
        EXPECT_EQ(1u, Model(0)->GetForegroundAnnotationCount());
    }
    EXPECT_EQ(QStringList({ "start 1", "finish" }), commands) << "one command, the page's own inside it";
    // The list goes on growing from drop to drop, so it is emptied to let the next comparison see
    // the second drop alone.
    commands.clear();
    {
        // Two become pages of their own, in one command.
        CExternalDataConverter converter(false, 0, 0);
        // Both pictures are 1000 by 500, whatever their names say, so both have to be scaled down
        // to fit the page width of 800.
        FromFiles(converter, { "wide.png", "small.png" }, 1000, 500);
        EXPECT_EQ(S_OK,
            converter.AddExternalDataToSidePageSorter(
                tagUNDOREDOTYPE(1), PointF(0, 0), document, group, 0, false, false));
    }
    // The page from the first drop plus one page for each picture. Dropped at index 0, the new
    // pages stand at 0 and 1, and the earlier page moves to index 2.
    ASSERT_EQ(3, Count());
    EXPECT_EQ(QStringList({ "start 1", "finish" }), commands);
    for (unsigned i = 0; i < 2; ++i) {
        ASSERT_EQ(1u, Model(i)->GetForegroundAnnotationCount());
        EXPECT_LE(Width(Model(i)->GetForegroundAnnotationByIndex(0)), 800);
    }
    EXPECT_EQ(1u, Model(2)->GetForegroundAnnotationCount()) << "the earlier page follows";
}

TEST_F(ExternalDataConverterInsertTest, GalleryCollectionsLeaveTheStagedFiles)
{
    CExternalDataConverter converter(false, 0, 0);
    // The two collections are neighbours, so removing the first moves the second into its place,
    // where a loop that simply steps on would miss it. The capital letters in the second name
    // check that the file ending is matched regardless of case.
    FromFiles(converter, { "a.gallery", "b.GALLERY", "c.png" });
    const QString staging = QString(set->GetStagingAreaPath().GetDirectoryPathString());
    ASSERT_EQ(3u, converter.GetStagedFiles().GetCount());
    converter.AddGalleryFilesToGallery();
    ASSERT_EQ(1u, converter.GetStagedFiles().GetCount()) << "the second of two in a row is looked at too";
    EXPECT_EQ(QString("c.png"), QString(converter.GetStagedFiles()[0].GetFileName()));
    // The collections must be gone from the staging folder as well, not just from the converter's
    // list.
    EXPECT_FALSE(QFileInfo::exists(staging + "/a.gallery"));
    EXPECT_FALSE(QFileInfo::exists(staging + "/b.GALLERY"));
}

} // namespace
