// Which assessment a lesson page belongs to, which page carries a GUID, the
// choice values filled from the lesson's metadata and the metadata removed
// with a page, on a lesson of four real pages.

#include "AnnotationFactory.h"
#include "Assessment/IAssessmentManager.h"
#include "CAnnotationArray.h"
#include "CQuestionUtilities.h"
#include "CScrivletRdf.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "CoAnnotationQuestion.h"
#include "IAnnotation4Base.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "Voxtal/RDFGraph.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Both overloads end in UTF-8, so GUIDs from the metadata and from object properties can be
// compared with plain literals.
std::string IdsText(const Voxtal::StringBuffer& text)
{
    return QString::fromUtf16(static_cast<const char16_t*>(text)).toStdString();
}

std::string IdsText(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

// A choice as read from a file, where its GUID was loaded.
class IdsLoadedChoice : public CoAnnotationQuestion {
public:
    explicit IdsLoadedChoice(const wchar_t* loaded)
        : CoAnnotationQuestion(ANNOTATION_QUESTIONCHOICE, nullptr)
    {
        // The loaded GUID is kept apart from the current one in property 71, so a test can let the
        // two differ, as they do for a pasted copy.
        m_strLoadedId = loaded;
    }
};

// Property 106 holds the choice's value; the tests blank it and then look at what loading puts
// there.
std::string IdsChoiceValue(IAnnotation4Base* object)
{
    CStringAProp value(PROPERTYID(106));
    object->GetProperty(&value);
    return std::string(value.m_Value.GetString());
}

class DocumentQuestionIdsTest : public ::testing::Test {
protected:
    DocumentQuestionIdsTest()
        : document(mosaiq::test::MakeNewTestLesson())
    {
        RegisterTextTableQuestionAnnotations();
        const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
        // Three pages added to the one a new lesson has.
        for (int i = 0; i < 3; ++i)
            document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
        document->GetPageListModel()->GetPageIDs(pages);
        EXPECT_EQ(4u, pages.GetCount());
        const wchar_t* guids[] = { L"page.a", L"page.b", L"page.c", L"page.d" };
        // Also bounded by the four names, because a failed count above does not stop the
        // constructor.
        for (unsigned i = 0; i < pages.GetCount() && i < 4; ++i)
            Page(i)->setNewPageGuid(guids[i]);
    }
    boost::shared_ptr<IScrivPageModel> Page(unsigned index)
    {
        return document->GetPageListModel()->GetPageModel(pages[index]);
    }
    // One kind per page from the front; at most four, the number of pages.
    void SetKinds(std::vector<int> kinds)
    {
        for (unsigned i = 0; i < kinds.size(); ++i)
            Page(i)->GetVoxtalPageAttr()->m_kind = kinds[i];
    }
    // Returns the object it placed, so a caller can create, place and keep it in one expression.
    CComPtr<IAnnotation4Base> Put(unsigned page, CComPtr<IAnnotation4Base> object)
    {
        EXPECT_TRUE(object);
        const ANNOTATION_ID id = Page(page)->AddToMasterList(object, false);
        EXPECT_EQ(S_OK, Page(page)->AddToForeground(id, 0xFFFFFFFFu));
        return object;
    }
    // A choice question with two choices of the GUIDs and values given; its
    // metadata written to the lesson's master graph.
    std::vector<CComPtr<IAnnotation4Base>> ChoicePage(unsigned page, const wchar_t* first,
        const wchar_t* second, const wchar_t* loadedFirst = nullptr, const wchar_t* loadedSecond = nullptr)
    {
        // Loading fills the values on pages of kind 2; the tests set kind 1 to have a page passed
        // over.
        Page(page)->GetVoxtalPageAttr()->m_kind = 2;
        Put(page,
            CQuestionUtilities::CreateQuestionAnnotation(L"1", 60, L"Question", 600, "choice", "upper-alpha",
                "1", "2", "", "", L"", nullptr, nullptr));
        std::vector<CComPtr<IAnnotation4Base>> choices;
        int label = 1;
        for (const wchar_t* guid : { first, second }) {
            // The label doubles as the position: 1 takes the first loaded GUID, 2 the second. Null
            // gives an ordinary choice from the factory.
            const wchar_t* loaded = label == 1 ? loadedFirst : loadedSecond;
            CComPtr<IAnnotation4Base> choice;
            if (loaded)
                choice.Attach(new IdsLoadedChoice(loaded));
            else
                choice = CreateAnnotationObject(ANNOTATION_QUESTIONCHOICE, nullptr);
            choice->PutProperty(CStringProp(PROPERTYID(71), CAtlString(guid)));
            const std::string record = "<choicetext label='" + std::to_string(label) + "'/>";
            choice->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(record.c_str())));
            // Values "x" and "y" are set before the metadata is written, so the graph holds them
            // even after a test blanks the properties.
            choice->PutProperty(CStringAProp(PROPERTYID(106), CAtlStringA(label == 1 ? "x" : "y")));
            choices.push_back(Put(page, choice));
            ++label;
        }
        // Has to come last, since the metadata is written from what the page holds at this moment.
        document->GetRdf()->addPageRdf(
            Page(page), document->GetPageListController()->GetPageController(pages[page]), false, false);
        return choices;
    }
    // Asks for statements about this GUID whose object is a literal; a lesson without a graph
    // counts as having none.
    bool HasStatements(const std::u16string& guid)
    {
        const boost::shared_ptr<Voxtal::RDF::Graph> graph = document->GetAssessmentManager()->GetRdfGraph();
        Voxtal::RDF::Graph::TripleList found;
        const std::u16string subject = u"urn:com.orvanco.scrivlet:" + guid;
        return graph
            && graph->FindTriples(found, subject.c_str(), Voxtal::RDF::Node::Types::Uri, nullptr, nullptr,
                   Voxtal::RDF::Node::Types::Literal, nullptr)
            > 0;
    }
    // Built from the copy the document hands out, so reading it adds no entry, unlike asking for a
    // page's assessment.
    std::map<std::string, std::string> Map()
    {
        std::map<std::string, std::string> out;
        for (const auto& entry : document->GetAssessmentToPageMap())
            out[IdsText(entry.first)] = IdsText(entry.second);
        return out;
    }

    boost::shared_ptr<CScrivletDocument> document;
    CAtlArray<PAGE_ID> pages;
};

TEST_F(DocumentQuestionIdsTest, AssessmentOfAPageComesFromTheTitlePageBeforeIt)
{
    // An ordinary page first in its group, a title page, two question pages
    // behind it.
    SetKinds({ 2, 0, 2, 2 });
    document->updateMapAssessmentId(u"page.a", u"quiz.one");
    document->updateMapAssessmentId(u"page.b", u"quiz.two");
    document->updateMapAssessmentId(u"page.c", u"quiz.own");
    struct Case {
        unsigned page;
        int title; // index of the title page found, -1 for none
        const char* assessment;
    };
    const Case cases[] = {
        { 0, -1, "quiz.one" }, // first in its group: its own entry
        { 1, 1, "quiz.two" }, // the title page itself
        { 2, 1, "quiz.two" }, // behind the title page, its own entry unused
        { 3, 1, "quiz.two" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // An empty identifier stands for no title page in front.
        EXPECT_EQ(c.title < 0 ? PAGE_ID() : pages[c.title], document->isTitleFoundInFront(pages[c.page]));
        EXPECT_EQ(c.assessment, IdsText(document->getAssessmentGuid(pages[c.page])));
    }
    // Still the three entries set above: page 3 was answered through the title page's entry, so
    // none was added for its own GUID.
    EXPECT_EQ(3u, Map().size());
}

// With no title page in the lesson each page is answered from its own entry, and this test walks
// through what happens when that entry, or the whole map, is missing.
TEST_F(DocumentQuestionIdsTest, AssessmentMapEdges)
{
    SetKinds({ 2, 2, 2, 2 });
    const std::string lessonAssessment = IdsText(document->GetRdf()->getAssessmentGuid());
    // Must not be empty, or the lesson's own assessment could not be told from the empty answer
    // for a missing key.
    ASSERT_FALSE(lessonAssessment.empty());

    // Empty map: the lesson's own assessment, and the map stays empty.
    EXPECT_EQ(lessonAssessment, IdsText(document->getAssessmentGuid(pages[2])));
    EXPECT_TRUE(Map().empty());

    // A page outside the lesson: nothing, and no key left behind.
    EXPECT_EQ("", IdsText(document->getAssessmentGuid(PAGE_ID(L"page99.svg"))));
    EXPECT_TRUE(document->isTitleFoundInFront(PAGE_ID(L"page99.svg")).IsEmpty());
    document->updateMapAssessmentId(u"page.a", u"quiz.one");
    // Asked a second time because the map is no longer empty, which leads the look-up another way.
    EXPECT_EQ("", IdsText(document->getAssessmentGuid(PAGE_ID(L"page99.svg"))));
    EXPECT_EQ((std::map<std::string, std::string> { { "page.a", "quiz.one" } }), Map());

    // A missing key is added with nothing for it.
    EXPECT_EQ("", IdsText(document->getAssessmentGuid(pages[2])));
    EXPECT_EQ((std::map<std::string, std::string> { { "page.a", "quiz.one" }, { "page.c", "" } }), Map());

    // Replacing, and the copy handed out is the caller's own.
    document->updateMapAssessmentId(u"page.c", u"quiz.three");
    std::map<Voxtal::StringBuffer, Voxtal::StringBuffer> copy = document->GetAssessmentToPageMap();
    copy.clear();
    EXPECT_EQ("quiz.three", IdsText(document->getAssessmentGuid(pages[2])));

    // The lesson's own assessment answers only while the map is wholly empty. Page 2 got empty
    // text when just its key was missing, and gets the lesson's again now.
    document->clearMapAssessmentId();
    EXPECT_TRUE(Map().empty());
    EXPECT_EQ(lessonAssessment, IdsText(document->getAssessmentGuid(pages[2])));
}

// Both look-ups want an exact match: another letter case, a trailing blank or an empty GUID finds
// no page, giving an empty identifier and a null model.
TEST_F(DocumentQuestionIdsTest, PageOfAGuid)
{
    struct Case {
        const char16_t* guid;
        int page; // -1: none
    };
    const Case cases[] = {
        { u"page.c", 2 },
        { u"page.a", 0 },
        { u"PAGE.C", -1 }, // letter case counts
        { u"page.c ", -1 },
        { u"", -1 },
        { u"page.z", -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.guid).toStdString());
        EXPECT_EQ(c.page < 0 ? PAGE_ID() : pages[c.page], document->getPageID(c.guid));
        EXPECT_EQ(c.page < 0 ? boost::shared_ptr<IScrivPageModel>() : Page(c.page),
            document->getPageModelPtr(c.guid));
    }
}

TEST_F(DocumentQuestionIdsTest, ChoiceValuesFromTheMasterGraph)
{
    const std::vector<CComPtr<IAnnotation4Base>> choices
        = ChoicePage(1, L"choice.x", L"choice.y", L"choice.x", L"choice.y");
    // Blanked, so that "x" and "y" can only come back from the graph.
    for (auto& choice : choices)
        choice->PutProperty(CStringAProp(PROPERTYID(106), CAtlStringA("")));
    document->loadChoiceValues();
    EXPECT_EQ("x", IdsChoiceValue(choices[0]));
    EXPECT_EQ("y", IdsChoiceValue(choices[1]));

    // An ordinary page is left alone.
    for (auto& choice : choices)
        choice->PutProperty(CStringAProp(PROPERTYID(106), CAtlStringA("")));
    // Kind 1 must be passed over by the call for the whole lesson and by the one for a single page
    // alike.
    Page(1)->GetVoxtalPageAttr()->m_kind = 1;
    document->loadChoiceValues();
    document->loadChoiceValues(Page(1).get(), false, false);
    EXPECT_EQ("", IdsChoiceValue(choices[0]));

    Page(1)->GetVoxtalPageAttr()->m_kind = 2;
    // This test never makes a kept copy, so with either value of the first flag "x" can only have
    // come from the master graph.
    for (bool fromKeepACopy : { false, true }) {
        choices[0]->PutProperty(CStringAProp(PROPERTYID(106), CAtlStringA("")));
        // The flag sends a kept-copy look-up to the master graph.
        document->loadChoiceValues(Page(1).get(), fromKeepACopy, true);
        EXPECT_EQ("x", IdsChoiceValue(choices[0]));
    }
}

// The first choice is now "choice.x" but was loaded as "choice.old", and the kept copy knows only
// the old name, so the value is found only by looking under the loaded GUID.
TEST_F(DocumentQuestionIdsTest, ChoiceValuesFromTheKeptCopyUseTheSourceGuids)
{
    const std::vector<CComPtr<IAnnotation4Base>> choices
        = ChoicePage(1, L"choice.x", L"choice.y", L"choice.old", L"choice.y");
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("ids-kept.rdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
               " xmlns:voxtal=\"http://orvan.example/2008/voxtal/\">"
               "<rdf:Description rdf:about=\"urn:com.orvanco.scrivlet:choice.old\">"
               "<voxtal:choicevalue>from the source</voxtal:choicevalue></rdf:Description></rdf:RDF>");
    // Closed first, so the whole text is on disk when it is read back.
    file.close();
    document->GetRdf()->keepACopyOfThisRdf(CAtlString(path.toStdWString().c_str()), false);
    // The file may go at once: loading works from the copy in memory.
    QFile::remove(path);

    document->loadChoiceValues(Page(1).get(), true, false);
    EXPECT_EQ("from the source", IdsChoiceValue(choices[0]));
    // Nothing in the kept copy under that GUID: the value stays.
    EXPECT_EQ("y", IdsChoiceValue(choices[1]));
}

TEST_F(DocumentQuestionIdsTest, DeletingAPageKeepsTheMetadataOfObjectsItShares)
{
    // Page 2 is a copy of page 1 whose first choice kept its GUID.
    ChoicePage(1, L"choice.shared", L"choice.own");
    ChoicePage(2, L"choice.shared", L"choice.copy");
    ASSERT_TRUE(HasStatements(u"choice.shared"));
    ASSERT_TRUE(HasStatements(u"choice.own"));

    CAnnotationArray unique;
    // Leaves out objects whose GUID also occurs on another page; "choice.shared" is on pages 1 and
    // 2.
    document->GetUniqueQuestionAnnotationsForPage(unique, Page(1));
    std::vector<std::string> guids;
    for (size_t i = 0; i < unique.GetCount(); ++i) {
        CStringProp guid(PROPERTYID(71));
        unique[i]->GetProperty(&guid);
        guids.push_back(IdsText(guid.m_Value));
    }
    EXPECT_EQ(std::find(guids.begin(), guids.end(), "choice.shared"), guids.end());
    EXPECT_NE(std::find(guids.begin(), guids.end(), "choice.own"), guids.end());

    // The page's own statements go along with those of its unshared choice, while the shared
    // choice and everything about page 2 stay.
    document->DeletePageRdf(Page(1));
    EXPECT_FALSE(HasStatements(u"page.b"));
    EXPECT_FALSE(HasStatements(u"choice.own"));
    EXPECT_TRUE(HasStatements(u"choice.shared"));
    EXPECT_TRUE(HasStatements(u"page.c"));
    EXPECT_TRUE(HasStatements(u"choice.copy"));

    // No page at all: nothing happens.
    document->DeletePageRdf(boost::shared_ptr<IScrivPageModel>());
    EXPECT_TRUE(HasStatements(u"choice.shared"));
}

} // namespace

namespace {

// Both lessons are alive together, so a map shared between documents would show the first lesson's
// entry in the second.
TEST(DocumentQuestionIdsTwoLessonsTest, EachLessonKeepsItsOwnAssessmentMap)
{
    const boost::shared_ptr<CScrivletDocument> first = mosaiq::test::MakeNewTestLesson();
    const boost::shared_ptr<CScrivletDocument> second = mosaiq::test::MakeNewTestLesson();
    first->updateMapAssessmentId(u"page.x", u"quiz.first");
    EXPECT_EQ(1u, first->GetAssessmentToPageMap().size());
    EXPECT_TRUE(second->GetAssessmentToPageMap().empty());
    // The second lesson still answers its own assessment.
    CAtlArray<PAGE_ID> pages;
    second->GetPageListModel()->GetPageIDs(pages);
    ASSERT_EQ(1u, pages.GetCount());
    // The second map is empty, so its page falls back to the lesson's own assessment.
    EXPECT_EQ(IdsText(second->GetRdf()->getAssessmentGuid()), IdsText(second->getAssessmentGuid(pages[0])));
    // As the two assessments differ, the line above cannot have been met by the first lesson's.
    EXPECT_NE(IdsText(first->GetRdf()->getAssessmentGuid()), IdsText(second->GetRdf()->getAssessmentGuid()));
}

} // namespace
