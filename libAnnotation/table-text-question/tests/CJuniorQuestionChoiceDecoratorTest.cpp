// Junior choices: symbol pictures made through the working set, the symbol
// property, loading, drawing and the changes of kind.

#include "CJuniorQuestionChoiceDecorator.h"
#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "COrvanDirectoryPath.h"
#include "CQuestionUtilities.h"
#include "CStringProp.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "GXTestCanvas.h"
#include "IAnnotationResource.h"
#include "RecordingResource.h"
#include "RegisterInkAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestWorkingSet.h"
#include "Voxtal/SuiteFeatures.h"
#include "tinyxml.h"

#include <QDir>
#include <QImage>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <string>

namespace {

// Builds junior choices around a working set and a recording picture source, then checks their
// parts, pictures and saved form. SetUp registers the annotation makers, selects the ResponseKQ1
// mode and installs the source in the global pAnnotationResource_G, which the choices need for
// their pictures. Empty makes a bare decorator and Made fills it through CreateNewChoice, while J
// and Raw give the tests the concrete type and the rectangle. The working set belongs to the
// fixture, so choices held in a test's local pointers go before it.
class CJuniorQuestionChoiceDecoratorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterInkAnnotations();
        RegisterMediaAnnotations();
        RegisterTextTableQuestionAnnotations();
        ASSERT_TRUE(Voxtal::SuiteFeatures::SetMode(Voxtal::SuiteFeatures::ResponseKQ1));
        m_resource = boost::make_shared<::RecordingResource>();
        m_resource->paintImages(24);
        pAnnotationResource_G = m_resource;
    }
    void TearDown() override
    {
        // The provider is global, so leaving it set would carry this test's pictures into the next
        // one; the mode is put back for the same reason.
        pAnnotationResource_G.reset();
        Voxtal::SuiteFeatures::SetMode(Voxtal::SuiteFeatures::Response);
    }
    CComPtr<IAnnotation4Base> Empty()
    {
        CComPtr<IAnnotation4Base> made;
        // Attach takes over the reference the new object starts with; plain assignment would add a
        // second one and the choice would never be destroyed.
        made.Attach(static_cast<IAnnotation4Base*>(
            new CJuniorQuestionChoiceDecorator(ANNOTATION_JUNIORQUESTIONCHOICE, &m_set)));
        return made;
    }
    CComPtr<IAnnotation4Base> Made(const CAtlString& label = L"A", const CAtlStringA& format = "choice")
    {
        CComPtr<IAnnotation4Base> made = Empty();
        // A fatal ASSERT cannot be used in a function that returns a value. The object therefore
        // comes back even after a failed creation, possibly without its parts.
        EXPECT_EQ(S_OK, J(made)->CreateNewChoice(label, nullptr, L"Mars", nullptr, format));
        return made;
    }
    // Gives null for another class and adds no reference, so the result is good only while the
    // caller's pointer holds the object.
    static CJuniorQuestionChoiceDecorator* J(IAnnotation4Base* object)
    {
        return dynamic_cast<CJuniorQuestionChoiceDecorator*>(object);
    }
    static RectF Raw(IAnnotation4Base* object)
    {
        RectF r;
        if (object)
            object->get_RawPosition(&r);
        return r;
    }
    // Subfolders are not searched. Other files may already be there, so callers compare a count
    // taken before with one taken after instead of expecting zero.
    static int PngsInTemp()
    {
        const CAtlString folder = COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString();
        return QDir(QString::fromStdWString(std::wstring(folder.GetString())))
            .entryList(QStringList() << QStringLiteral("*.png"), QDir::Files)
            .size();
    }

    mosaiq::test::TestWorkingSet m_set;
    boost::shared_ptr<::RecordingResource> m_resource;
};

TEST_F(CJuniorQuestionChoiceDecoratorFixture, NameHintIsAPlainFileNameOrTheSymbol)
{
    struct Case {
        const wchar_t* label;
        const wchar_t* hint;
    };
    // Labels that can stand as a file name are kept, such as L"Oui"; a slash, a backslash, the
    // parent folder name and an empty label give way to the symbol.
    const Case cases[] = { { L"A", L"A" }, { L"Oui", L"Oui" }, { L"a/b", L"star" }, { L"..", L"star" },
        { L"", L"star" }, { L"a\\b", L"star" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(CAtlStringA(c.label).GetString());
        EXPECT_EQ(CAtlString(c.hint), CJuniorQuestionChoiceDecorator::PictureNameHint(c.label, L"star"));
    }
    // End to end: the working set gets a name inside its own folder.
    CComPtr<IAnnotation4Base> made = Made(L"a/b");
    ASSERT_TRUE(J(made)->GetCurrentButton());
    for (const CAtlString& token : m_set.ImportedTokens())
        EXPECT_EQ(-1, token.Find(L'/'));
}

TEST_F(CJuniorQuestionChoiceDecoratorFixture, ChoiceHasAPictureButtonAndLeavesNoTemporaryFile)
{
    const int before = PngsInTemp();
    CComPtr<IAnnotation4Base> made = Made(L"A", "selection");
    CJuniorQuestionChoiceDecorator* j = J(made);
    EXPECT_EQ(ANNOTATION_JUNIORQUESTIONCHOICE, made->GetAnnotationType());
    ASSERT_EQ(3u, j->GetCount());
    ASSERT_TRUE(j->GetCurrentButton());
    EXPECT_EQ(ANNOTATION_RASTERIMAGE, j->GetCurrentButton()->GetAnnotationType());
    EXPECT_EQ(j->GetCurrentButton(), j->GetSubAnnotationByIndex(2));
    EXPECT_FALSE(j->GetSelectedLook());
    // The label part shows no text although L"A" was passed in; that value is still readable
    // through property 94 below.
    EXPECT_EQ(CAtlString(L""), j->GetLabel()->getPlainText().Trim());
    ASSERT_FALSE(m_resource->imageNames().empty());
    EXPECT_EQ(CAtlString(L"circle"), m_resource->imageNames().back());
    CStringProp label(PROPERTYID(94));
    ASSERT_EQ(S_OK, made->GetProperty(&label));
    EXPECT_EQ(CAtlString(L"A"), label.m_Value);
    // Body right of the picture.
    EXPECT_GE(Raw(j->GetWrappedAnnotation()).X,
        Raw(j->GetCurrentButton()).X + Raw(j->GetCurrentButton()).Width - 0.5);
    // Each new symbol replaces the picture, so one file left behind per change would raise the
    // count by three.
    for (const wchar_t* symbol : { L"B", L"C", L"D" })
        ASSERT_EQ(S_OK, made->PutProperty(CStringProp(PROPERTYID(151), symbol)));
    EXPECT_EQ(before, PngsInTemp());
}

TEST_F(CJuniorQuestionChoiceDecoratorFixture, NoPictureNoChoice)
{
    pAnnotationResource_G.reset();
    CComPtr<IAnnotation4Base> made = Empty();
    // Creation fails as a whole when there is no picture: the decorator keeps neither label nor
    // body, and the utility function below returns a null pointer.
    EXPECT_EQ(E_FAIL, J(made)->CreateNewChoice(L"A", nullptr, L"Mars", nullptr, "choice"));
    EXPECT_EQ(0u, J(made)->GetCount());
    EXPECT_FALSE(CQuestionUtilities::CreateQuestionChoiceAnnotation(
        1, L"A", L"Mars", "choice", nullptr, &m_set, true));
    pAnnotationResource_G = m_resource;
    CComPtr<IAnnotation4Base> junior = CQuestionUtilities::CreateQuestionChoiceAnnotation(
        1, L"A", L"Mars", "choice", nullptr, &m_set, true);
    ASSERT_TRUE(J(junior));
    // A new symbol without a provider keeps the old picture.
    CComPtr<IAnnotation4Base> picture = J(junior)->GetCurrentButton();
    pAnnotationResource_G.reset();
    // Unlike at creation, a missing picture is no error here: the call returns S_OK and the old
    // object stays in place.
    EXPECT_EQ(S_OK, junior->PutProperty(CStringProp(PROPERTYID(151), L"B")));
    EXPECT_EQ(picture, J(junior)->GetCurrentButton());
}

TEST_F(CJuniorQuestionChoiceDecoratorFixture, SymbolChanges)
{
    CComPtr<IAnnotation4Base> made = Made(L"A");
    CJuniorQuestionChoiceDecorator* j = J(made);
    // Holding a reference keeps the first picture alive, so its address cannot be reused and the
    // pointer comparisons below tell old from new.
    CComPtr<IAnnotation4Base> first = j->GetCurrentButton();
    const size_t asked = m_resource->imageNames().size();
    ASSERT_EQ(S_OK, made->PutProperty(CStringProp(PROPERTYID(151), L"A")));
    EXPECT_EQ(asked, m_resource->imageNames().size());
    EXPECT_EQ(first, j->GetCurrentButton());
    // Read before the change, because the new picture must take over the old one's size to within
    // half a unit.
    const RectF old = Raw(first);
    ASSERT_EQ(S_OK, made->PutProperty(CStringProp(PROPERTYID(151), L"B")));
    EXPECT_EQ(CAtlString(L"triangle"), m_resource->imageNames().back());
    EXPECT_NE(first, j->GetCurrentButton());
    EXPECT_EQ(j->GetCurrentButton(), j->GetSubAnnotationByIndex(2));
    EXPECT_NEAR(old.Width, Raw(j->GetCurrentButton()).Width, 0.5);
    EXPECT_NEAR(old.Height, Raw(j->GetCurrentButton()).Height, 0.5);

    // Selected keeps the picture.
    CComPtr<IAnnotation4Base> picture = j->GetCurrentButton();
    ASSERT_EQ(S_OK, made->PutProperty(CBoolProp(PROPERTYID(93), true)));
    EXPECT_EQ(picture, j->GetCurrentButton());
    EXPECT_TRUE(j->IsSelected());

    // Right to left moves label and body, never the picture.
    const RectF placed = Raw(picture);
    ASSERT_EQ(S_OK, made->PutProperty(CBoolProp(PROPERTYID(122), false)));
    EXPECT_NEAR(placed.X, Raw(j->GetCurrentButton()).X, 0.01);
}

TEST_F(CJuniorQuestionChoiceDecoratorFixture, ChangesOfKindReplaceThePicture)
{
    struct Case {
        int code;
        ANNOTATION_TYPE type;
    };
    for (const Case& c :
        { Case { 119, ANNOTATION_MULTIPLESELECTION }, Case { 120, ANNOTATION_MULTIPLECHOICE } }) {
        SCOPED_TRACE(c.code);
        CComPtr<IAnnotation4Base> made = Made(L"A");
        ASSERT_EQ(S_OK, made->PutProperty(CBoolProp(PROPERTYID(c.code), true)));
        EXPECT_EQ(c.type, made->GetAnnotationType());
        EXPECT_EQ(J(made)->GetUnselectedLook(), J(made)->GetCurrentButton());
        // The equality above would also hold for two null pointers, so the picture's presence is
        // checked separately.
        EXPECT_TRUE(J(made)->GetCurrentButton());
    }
}

TEST_F(CJuniorQuestionChoiceDecoratorFixture, DrawnWithoutTheDecision)
{
    ASSERT_TRUE(Voxtal::SuiteFeatures::SetMode(Voxtal::SuiteFeatures::Response));
    CComPtr<IAnnotation4Base> made = Made(L"A");
    // Brings the corner to (10, 10) wherever layout put it, so that the choice starts inside the
    // canvas: from X = 35 the offset is -25, and 35 - 25 = 10.
    made->OffsetBoundingRect(-Raw(made).X + 10, -Raw(made).Y + 10);
    mosaiq::test::GXTestCanvas canvas(400, 120);
    EXPECT_EQ(S_OK, made->DrawAnnotation(canvas.gc, RectF(0, 0, 400, 120), false, 1));
    const QImage image = canvas.finish();
    const QRgb colour = QRgb(::RecordingResource::ImageColour(L"circle"));
    int painted = 0;
    // Alpha is forced to full on both sides, so only red, green and blue are compared.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += (image.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u);
    EXPECT_GT(painted, 100);
}

TEST_F(CJuniorQuestionChoiceDecoratorFixture, SavedAndLoaded)
{
    CComPtr<IAnnotation4Base> made = Made(L"A");
    CAtlStringA xml;
    // The inline flavour: the test working set knows no "images/" tokens.
    ASSERT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(made, xml, XSAVE_LEGACY1));
    EXPECT_NE(-1, xml.Find("class=\"juniorquestionchoice\"")) << xml.GetString();
    CComPtr<IAnnotation4Base> back;
    // Passing &back.p lets the call write the raw pointer directly, so back must still be empty;
    // afterwards it owns the reference.
    ASSERT_EQ(
        S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.GetString(), &m_set, &back.p, false))
        << xml.GetString();
    ASSERT_TRUE(J(back));
    EXPECT_EQ(3u, J(back)->GetCount());
    EXPECT_EQ(ANNOTATION_JUNIORQUESTIONCHOICE, back->GetAnnotationType());
    CStringProp label(PROPERTYID(94));
    ASSERT_EQ(S_OK, back->GetProperty(&label));
    // Loading does not bring the label back: L"A" went in, yet property 94 is empty.
    EXPECT_TRUE(label.m_Value.IsEmpty());

    // Two parts are refused.
    TiXmlDocument document;
    {
        CTiXmlParseGuard guard(false);
        ASSERT_TRUE(guard.Parse(document, xml));
    }
    TiXmlElement* root = document.RootElement();
    TiXmlElement* last = nullptr;
    // Finds the last direct child. The removal below deletes that node, so the pointer must not be
    // used after it.
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
        last = e;
    root->RemoveChild(last);
    CComPtr<IAnnotation4Base> two = Empty();
    EXPECT_EQ(E_INVALIDARG, two->LoadFromXML(root));
}

} // namespace
