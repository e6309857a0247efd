// A page model read from and written to its description: identity, height,
// title, z-order of 3-D objects, the tool boundary, objects already on the
// page, question pages (answer box, choice values) and the SVG round trip.

#include "CScrivPageModel.h"

#include "CQuestionUtilities.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CStringAProp.h"
#include "CTiXmlParseGuard.h"
#include "CoAnnotationFlashPanel.h"
#include "FreshProcess.h"
#include "GermanProcessLocale.h"
#include "IORVANXMLWriter.h"
#include "LessonRdfFixture.h"
#include "MakeTestLesson.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "xmlpage.h"

#include <QString>
#include <QTemporaryDir>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

// Gives UTF-8 text, which gtest can compare and print, whatever the width of wchar_t on the
// platform.
std::string PageDescriptionText(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString()).toStdString();
}

// The default extent lies well inside a page of 600, so the box has no influence on heights unless
// a test passes its own values.
CComPtr<IAnnotation4Base> PageDescriptionBox(ANNOTATION_TYPE type, float top = 10, float bottom = 50)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(type));
    box->put_RawPosition(10, top, 60, bottom, true);
    return box;
}

class PageDescriptionTest : public ::testing::Test {
protected:
    PageDescriptionTest()
        : document(mosaiq::test::MakeTestLesson())
    {
    }

    // Each call makes an independent model with the same id and name on the shared document, so a
    // second read cannot lean on state left in the first model.
    std::unique_ptr<CScrivPageModel> NewModel()
    {
        return std::make_unique<CScrivPageModel>(document.get(), PAGE_ID(L"page7.svg"), CAtlString(L"Seven"));
    }
    // Each object is wrapped in its own CComPtr, so the description holds a reference. Callers may
    // therefore pass temporary boxes: these live until the end of the full expression, when the
    // description already keeps them.
    boost::shared_ptr<CTemplateInfo> Description(std::initializer_list<IAnnotation4Base*> objects = {})
    {
        auto page = boost::make_shared<CTemplateInfo>(document->GetTempFileManager().get());
        for (IAnnotation4Base* object : objects)
            page->m_arrAnnotations.Add(CComPtr<IAnnotation4Base>(object));
        return page;
    }
    // Lists the page's objects from bottom to top. The pointers carry no reference, so they are
    // good only while the model or the test still holds the objects.
    static std::vector<IAnnotation4Base*> Objects(CScrivPageModel& model)
    {
        CAnnotationArray objects;
        model.GetAnnotationArray(objects);
        std::vector<IAnnotation4Base*> out;
        for (size_t i = 0; i < objects.GetCount(); ++i)
            out.push_back(objects[i]);
        return out;
    }
    // Where a probe placed on top of the ordinary objects lands.
    static unsigned Boundary(CScrivPageModel& model)
    {
        CComPtr<IAnnotation4Base> probe = PageDescriptionBox(ANNOTATION_RASTERIMAGE);
        const ANNOTATION_ID id = model.AddToMasterList(probe, true);
        model.AddToForeground(id, 0xFFFFFFFFu);
        const unsigned index = model.GetForegroundAnnotationIndex(id);
        // Taken out again so that the probe does not count in later checks of the same model.
        model.RemoveFromForeground(id);
        return index;
    }
    // A member function, so that the body can use the fixture's helpers while the test itself only
    // starts it in a fresh process.
    void QuestionPages();

    boost::shared_ptr<CScrivletDocument> document;
};

} // namespace

TEST_F(PageDescriptionTest, EmptyXmlIdGetsANewGuidWrittenBack)
{
    auto model = NewModel();
    const auto page = Description();
    ASSERT_EQ(0, model->ReadPageFromTemplateInfo(page));
    const std::string guid = PageDescriptionText(model->getPageGuid());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The five characters of "page." and 25 more make up the 30 checked next.
    EXPECT_EQ(0u, guid.rfind("page.", 0)) << guid;
    EXPECT_EQ(30u, guid.size()) << guid;
    // The new id must also reach the description. Without that, the second read below would find
    // an empty id again and make a different one.
    EXPECT_EQ(guid, PageDescriptionText(page->m_strPageID));

    auto again = NewModel();
    ASSERT_EQ(0, again->ReadPageFromTemplateInfo(page));
    EXPECT_EQ(guid, PageDescriptionText(again->getPageGuid()));
}

// The described height is brought into the range 600 to 6000, both ends included: 9000 becomes
// 6000, and -5 becomes 600.
TEST_F(PageDescriptionTest, HeightIsKeptWithinThePage)
{
    const struct {
        long described;
        long read;
    } cases[] = { { 400, 600 }, { 600, 600 }, { 2400, 2400 }, { 6000, 6000 }, { 9000, 6000 }, { -5, 600 } };
    for (const auto& c : cases) {
        auto model = NewModel();
        const auto page = Description();
        page->m_nPageHeight = c.described;
        ASSERT_EQ(0, model->ReadPageFromTemplateInfo(page));
        EXPECT_EQ(c.read, model->GetPageHeight()) << c.described;
    }
}

TEST_F(PageDescriptionTest, FieldsGoBothWays)
{
    auto model = NewModel();
    const auto page = Description();
    page->m_strTitle = CAtlString(L"Read title");
    page->m_strScript = CAtlString(L"go();");
    page->m_crBackgroundColor = 0x123456;
    // The mask 5 names two edges, so the rectangle is not snapped and has to come back exactly as
    // given.
    page->m_nShadeType = 5;
    page->m_rcScreenShade = CRect(1, 2, 300, 400);
    page->m_bMixedRealityMode = true;
    page->m_strPageID = CAtlString(L"page.KEPT");
    ASSERT_EQ(0, model->ReadPageFromTemplateInfo(page));
    // Taking the title from a description does not count as renaming. Only the SetPageName call
    // further down sets the flag.
    EXPECT_FALSE(model->IsPageRenamed());
    EXPECT_EQ("Read title", PageDescriptionText(model->GetPageName()));
    EXPECT_EQ("page.KEPT", PageDescriptionText(model->getPageGuid()));

    model->SetPageName(CAtlString(L"Renamed"));
    EXPECT_TRUE(model->IsPageRenamed());
    // Starts empty: GetTemplateInfoFromPage creates the description itself, whereas
    // FillTemplateInfo fills one that the caller brings.
    boost::shared_ptr<CTemplateInfo> filled;
    model->GetTemplateInfoFromPage(&filled);
    ASSERT_TRUE(filled);
    EXPECT_EQ("Renamed", PageDescriptionText(filled->m_strTitle));
    EXPECT_EQ("go();", PageDescriptionText(filled->m_strScript));
    // The colour comes back in the byte order of the description, without the alpha that
    // GetBackgroundColor adds.
    EXPECT_EQ(0x123456u, filled->m_crBackgroundColor);
    EXPECT_EQ(5, filled->m_nShadeType);
    EXPECT_TRUE(filled->m_rcScreenShade == CRect(1, 2, 300, 400));
    EXPECT_TRUE(filled->m_bMixedRealityMode);
    EXPECT_EQ("page.KEPT", PageDescriptionText(filled->m_strPageID));
}

TEST_F(PageDescriptionTest, ThreeDObjectsStayTogether)
{
    auto model = NewModel();
    CComPtr<IAnnotation4Base> text = PageDescriptionBox(ANNOTATION_RASTERIMAGE);
    CComPtr<IAnnotation4Base> a = PageDescriptionBox(ANNOTATION_3D);
    CComPtr<IAnnotation4Base> shape = PageDescriptionBox(ANNOTATION_RASTERIMAGE);
    CComPtr<IAnnotation4Base> b = PageDescriptionBox(ANNOTATION_3D);
    ASSERT_EQ(0, model->ReadPageFromTemplateInfo(Description({ text, a, shape, b })));
    // The second 3-D object moves down to sit directly above the first, and the shape between them
    // ends up on top. The order is otherwise kept.
    const std::vector<IAnnotation4Base*> expected { text, a, b, shape };
    EXPECT_EQ(expected, Objects(*model));

    // The filled description shares the objects in the same order.
    const auto filled = Description();
    model->FillTemplateInfo(filled);
    ASSERT_EQ(4u, filled->m_arrAnnotations.GetCount());
    EXPECT_EQ(b.p, filled->m_arrAnnotations[2].p);
}

// Only tools in an unbroken run at the top lie above the boundary. A ruler below a picture is
// counted with the ordinary objects, which gives 2, and a page with nothing but tools gives 0.
TEST_F(PageDescriptionTest, ToolBoundary)
{
    const struct {
        std::vector<ANNOTATION_TYPE> types;
        unsigned boundary;
    } cases[] = {
        { { ANNOTATION_RASTERIMAGE, ANNOTATION_RULER, ANNOTATION_COMPASS }, 1 },
        { { ANNOTATION_RULER, ANNOTATION_RASTERIMAGE }, 2 },
        { { ANNOTATION_PROTRACTOR, ANNOTATION_RULER }, 0 },
        { {}, 0 },
    };
    for (const auto& c : cases) {
        auto model = NewModel();
        const auto page = Description();
        for (ANNOTATION_TYPE type : c.types)
            page->m_arrAnnotations.Add(PageDescriptionBox(type));
        ASSERT_EQ(0, model->ReadPageFromTemplateInfo(page));
        EXPECT_EQ(c.boundary, Boundary(*model)) << c.types.size();
    }
}

TEST_F(PageDescriptionTest, ObjectsAlreadyOnThePageStayBelow)
{
    auto model = NewModel();
    CComPtr<IAnnotation4Base> earlier = PageDescriptionBox(ANNOTATION_RASTERIMAGE);
    // The inner call runs first and yields the id. The object is on the page before the
    // description is read, so the read has to add to the page instead of replacing it.
    model->AddToForeground(model->AddToMasterList(earlier, true), 0xFFFFFFFFu);
    CComPtr<IAnnotation4Base> shape = PageDescriptionBox(ANNOTATION_RASTERIMAGE);
    CComPtr<IAnnotation4Base> ruler = PageDescriptionBox(ANNOTATION_RULER);
    ASSERT_EQ(0, model->ReadPageFromTemplateInfo(Description({ shape, ruler })));
    const std::vector<IAnnotation4Base*> expected { earlier, shape, ruler };
    EXPECT_EQ(expected, Objects(*model));
    // The ruler read stays above every ordinary object.
    EXPECT_EQ(2u, Boundary(*model));
}

// Positions that are not finite neither fail the read nor drop the object. The height stays at 600
// although one box ends at 1e30, because reading does not fit the page to its objects.
TEST_F(PageDescriptionTest, NonFinitePositionsRead)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto model = NewModel();
    CComPtr<IAnnotation4Base> odd = PageDescriptionBox(ANNOTATION_RASTERIMAGE, nan, inf);
    CComPtr<IAnnotation4Base> far = PageDescriptionBox(ANNOTATION_RASTERIMAGE, -inf, 1e30f);
    ASSERT_EQ(0, model->ReadPageFromTemplateInfo(Description({ odd, far })));
    EXPECT_EQ(2u, Objects(*model).size());
    EXPECT_EQ(600, model->GetPageHeight());
}

TEST_F(PageDescriptionTest, SvgRoundTrip)
{
    // An ASSERT that fails in here leaves only the lambda, so the run in the second locale still
    // takes place. The name passed in tells the two runs apart in the output.
    const auto roundTrip = [&](const char* how) {
        auto model = NewModel();
        const auto page = Description();
        // A title outside the BMP and right to left.
        page->m_strTitle = CAtlString(L"Round \U0001F600 \u05E9\u05DC\u05D5\u05DD");
        page->m_nPageHeight = 1800;
        // The mask 15 is not a single edge, so the rectangle must survive unchanged although its
        // top at 120 is away from the border.
        page->m_nShadeType = 15;
        page->m_rcScreenShade = CRect(0, 120, 800, 1500);
        ASSERT_EQ(0, model->ReadPageFromTemplateInfo(page));

        CComPtr<IORVANXMLWriter> writer;
        ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
        ASSERT_EQ(0, model->WritePageToXML(writer, XSAVE(0), 1));
        const CAtlStringA text = writer->get_output();
        // Built with the explicit length, so the parser gets the writer's whole output and not
        // just the part up to a first null character.
        const std::string xml(text.GetString(), size_t(text.GetLength()));

        TiXmlDocument parsed;
        CTiXmlParseGuard guard(false);
        ASSERT_TRUE(guard.Parse(parsed, xml.c_str(), xml.size())) << xml;
        // A separate model, so that the values checked can only come from the XML and not from
        // what the first model still holds.
        auto again = NewModel();
        ASSERT_EQ(0, again->ReadPageFromXML(parsed.RootElement()));
        EXPECT_EQ(PageDescriptionText(page->m_strTitle), PageDescriptionText(again->GetPageName())) << how;
        EXPECT_EQ(1800, again->GetPageHeight()) << how;
        CRect shade;
        EXPECT_EQ(15u, again->GetScreenShade(shade)) << how;
        EXPECT_TRUE(shade == CRect(0, 120, 800, 1500)) << how;
        EXPECT_EQ(PageDescriptionText(model->getPageGuid()), PageDescriptionText(again->getPageGuid()))
            << how;
        // The other reader has to accept the same root element, here on a model that has already
        // been filled once.
        EXPECT_EQ(0, again->ReadPageFrom_ZWK_or_SVK_File(parsed.RootElement())) << how;
    };
    roundTrip("C locale");
    // Numbers written or parsed with the process locale would get a decimal comma here and break
    // the round trip. Where the system lacks the locale, only the first run counts.
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (german.available())
        roundTrip("decimal-comma locale");
}

TEST_F(PageDescriptionTest, FailedReadLeavesTheModel)
{
    auto model = NewModel();
    // Taken before the failing call for comparison. A negative result reports the failure, and the
    // id and the name from NewModel must both still be there.
    const CAtlString guid = model->getPageGuid();
    EXPECT_LT(model->ReadPageFromXML(nullptr), 0);
    EXPECT_EQ(PageDescriptionText(guid), PageDescriptionText(model->getPageGuid()));
    EXPECT_EQ("Seven", PageDescriptionText(model->GetPageName()));
}

TEST_F(PageDescriptionTest, QuestionPagesGetTheirAnswerBoxAndNewChoiceValues)
{
    // The question kinds registered here would outlive this test.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS(QuestionPages());
}

void PageDescriptionTest::QuestionPages()
{
    // Registration comes first, because the helpers below create question objects and the page
    // reader creates answer boxes for them.
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    // Only the format varies between the questions, so differences between the pages read come
    // from it alone.
    const auto question = [](const char* format) {
        CComPtr<IAnnotation4Base> made = CQuestionUtilities::CreateQuestionAnnotation(
            L"1.", 60, L"How many?", 500, format, "upper-alpha", "", "1", "", "", L"", nullptr, nullptr);
        EXPECT_TRUE(made);
        return made;
    };
    const auto typeCount = [](CScrivPageModel& model, ANNOTATION_TYPE type) {
        int count = 0;
        for (IAnnotation4Base* object : Objects(model))
            count += object->GetAnnotationType() == type;
        return count;
    };

    {
        CComPtr<IAnnotation4Base> text = question("numeric");
        ASSERT_TRUE(text);
        auto model = NewModel();
        ASSERT_EQ(0, model->ReadPageFromTemplateInfo(Description({ text })));
        EXPECT_EQ(2, model->GetVoxtalPageAttr()->m_kind);
        ASSERT_EQ(1, typeCount(*model, ANNOTATION_SHORTANSWERNUMERIC));
        // The answer box is added last and so lies on top, above the question it belongs to.
        IAnnotation4Base* box = Objects(*model).back();
        float left = 0, top = 0, right = 0, bottom = 0, qLeft = 0, qTop = 0, qRight = 0, qBottom = 0;
        box->get_RawPosition(&left, &top, &right, &bottom);
        text->get_RawPosition(&qLeft, &qTop, &qRight, &qBottom);
        EXPECT_FLOAT_EQ(30, left);
        // The box is placed from the question's own bottom edge: 37 below it and 37 high. A
        // question ending at 100 would get a box from 137 to 174.
        EXPECT_FLOAT_EQ(qBottom + 37, top);
        EXPECT_FLOAT_EQ(37, bottom - top);

        // Read again from the page's own description: no second box.
        boost::shared_ptr<CTemplateInfo> filled;
        model->GetTemplateInfoFromPage(&filled);
        auto again = NewModel();
        ASSERT_EQ(0, again->ReadPageFromTemplateInfo(filled));
        EXPECT_EQ(1, typeCount(*again, ANNOTATION_SHORTANSWERNUMERIC));
    }
    {
        // Other formats get no box; short answers get a text box.
        const struct {
            const char* format;
            int numeric;
            int text;
        } cases[] = { { "choice", 0, 0 }, { "short-answer", 0, 1 }, { "fraction", 1, 0 } };
        // Each format gets a new model and a new question, so no box from an earlier round is
        // counted. The fraction format gets the numeric box, just as "numeric" does.
        for (const auto& c : cases) {
            auto model = NewModel();
            ASSERT_EQ(0, model->ReadPageFromTemplateInfo(Description({ question(c.format) })));
            EXPECT_EQ(c.numeric, typeCount(*model, ANNOTATION_SHORTANSWERNUMERIC)) << c.format;
            EXPECT_EQ(c.text, typeCount(*model, ANNOTATION_SHORTANSWER)) << c.format;
        }
    }
    {
        CComPtr<IAnnotation4Base> choice = CQuestionUtilities::CreateQuestionChoiceAnnotation(
            1, L"A", L"Yes", "choice", nullptr, nullptr, false);
        ASSERT_TRUE(choice);
        // Reads the property from the object again on each call, so it shows what the latest page
        // read has stored there.
        const auto value = [&]() {
            CStringAProp read(PROPERTYID(106));
            choice->GetProperty(&read);
            return std::string(read.m_Value.GetString(), size_t(read.m_Value.GetLength()));
        };
        auto first = NewModel();
        ASSERT_EQ(0, first->ReadPageFromTemplateInfo(Description({ question("choice"), choice })));
        // Must be copied before the second read: both descriptions hold the same choice object,
        // and reading gives it a new value in place of this one.
        const std::string once = value();
        auto second = NewModel();
        ASSERT_EQ(0, second->ReadPageFromTemplateInfo(Description({ question("choice"), choice })));
        EXPECT_FALSE(once.empty());
        EXPECT_NE(once, value());
    }
}

// The panel type is matched without regard to case. A title block gives kind 0 and a question
// panel kind 1. The states "results" and "livefeedback" both turn results on, while an empty state
// leaves them off.
TEST_F(PageDescriptionTest, TitleBlockPanelsMakeATitlePageAndStayOff)
{
    const struct {
        const char* type;
        const char* state;
        const wchar_t* quizName;
        int kind;
        bool results;
    } cases[] = {
        { "VoteTitleBlock", "results", nullptr, 0, true },
        { "votetitleblock", "", L"Fractions quiz", 0, false },
        { "votequestion", "livefeedback", nullptr, 1, true },
    };
    for (const auto& c : cases) {
        // The derived pointer is kept beside the CComPtr for the calls that the interface does not
        // offer. The CComPtr owns the object, so the plain pointer must not be deleted.
        auto* made = new CoAnnotationFlashPanel(nullptr);
        CComPtr<IAnnotation4Base> panel;
        panel.Attach(static_cast<IAnnotation4Base*>(made));
        TiXmlElement vote("g");
        vote.SetAttribute("paneltype", c.type);
        vote.SetAttribute("panelstate", c.state);
        // The attributes have to be set before this call, which takes the panel's type and state
        // from the element.
        made->LoadVoteXML(&vote);
        if (c.quizName)
            made->SetPanelVariable(CAtlString(L"QuizName"), CAtlString(c.quizName));
        CComPtr<IAnnotation4Base> box = PageDescriptionBox(ANNOTATION_RASTERIMAGE);

        auto model = NewModel();
        ASSERT_EQ(0, model->ReadPageFromTemplateInfo(Description({ panel, box })));
        const CVoxtalPageAttr* attributes = model->GetVoxtalPageAttr();
        EXPECT_EQ(c.kind, attributes->m_kind) << c.type;
        EXPECT_EQ(c.results, attributes->m_results) << c.type;
        if (c.kind == 0) {
            // Guards the two reads through m_titlePage below. Only pages of kind 0 are checked for
            // one.
            ASSERT_TRUE(attributes->m_titlePage) << c.type;
            EXPECT_EQ(1, attributes->m_titlePage->number);
            // The translation of "Untitled" when the quiz has no name.
            EXPECT_EQ(c.quizName ? PageDescriptionText(CAtlString(c.quizName)) : std::string("Untitled"),
                PageDescriptionText(attributes->m_titlePage->title));
        }
        // The panel is not a page object; the box stays below the boundary.
        EXPECT_EQ(std::vector<IAnnotation4Base*> { box }, Objects(*model)) << c.type;
        EXPECT_EQ(1u, Boundary(*model)) << c.type;
    }
}

TEST_F(PageDescriptionTest, TitlePageNamedInTheLessonRdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("metadata.rdf");
    ASSERT_TRUE(LessonRdfFixture::WriteFile(path, LessonRdfFixture::MetadataRdf()));
    // The graph has to be loaded before any page is read, because the kind is decided during the
    // read. It is loaded from a path, hence the temporary folder.
    document->GetRdf()->loadGraphFromFile(CAtlString(path.toStdWString().c_str()));
    const struct {
        const wchar_t* guid;
        // Both pages hold the same kind of content and no panel, so only the id looked up in the
        // graph can make the first one a title page.
        int kind;
    } cases[] = { { L"page.title", 0 }, { L"page.other", 1 } };
    for (const auto& c : cases) {
        auto model = NewModel();
        const auto page = Description({ PageDescriptionBox(ANNOTATION_RASTERIMAGE) });
        // Set before the read, since an empty id would be replaced by a new one that the graph
        // does not know.
        page->m_strPageID = c.guid;
        ASSERT_EQ(0, model->ReadPageFromTemplateInfo(page));
        EXPECT_EQ(c.kind, model->GetVoxtalPageAttr()->m_kind) << PageDescriptionText(CAtlString(c.guid));
        // Being a title page by its id costs the page nothing: its ordinary box is still there.
        EXPECT_EQ(1u, Objects(*model).size());
    }
}
