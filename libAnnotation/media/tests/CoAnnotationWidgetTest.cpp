#include "CoAnnotationWidget.h"
#include "CoAnnotationUrl.h"

#include "CAnnotationManipulator.h"
#include "CStringProp.h"
#include "CWidgetRedirectHandler.h"
#include "GXTestCanvas.h"
#include "IORVANXMLWriter.h"
#include "RecordingBrowserDelegate.h"
#include "RecordingWidgetRedirectHandler.h"
#include "RegisterMediaAnnotations.h"
#include "TestWorkingSet.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

namespace {

using mosaiq::test::RecordingBrowserDelegate;
using mosaiq::test::RecordingWidgetRedirectHandler;
using mosaiq::test::TestWorkingSet;

// Gives up the pointer's reference through Release instead of delete. It takes the browser base
// class, so one deleter serves both widget and address objects.
struct WidgetTestDeleter {
    void operator()(CoAnnotationBrowser* object) const { object->Release(); }
};
typedef std::unique_ptr<CoAnnotationWidget, WidgetTestDeleter> WidgetTestPtr;

// Text without a root element gives E_FAIL, the same result as a refused load, so a test that
// expects a refusal must pass well-formed XML. The parsed tree lives only until this returns.
HRESULT WidgetTestLoad(IAnnotation4Base* object, const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    return document.RootElement() ? object->LoadFromXML(document.RootElement()) : E_FAIL;
}

std::string WidgetTestSave(IAnnotation4Base* object)
{
    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p);
    object->SaveToXML(XSAVE_DEFAULT, writer, -1);
    // Each xml:id value is blanked, so that xml:id="abc" becomes xml:id="", and a saved text can
    // be compared with a fixed string.
    return QString::fromStdString(writer->get_output().GetString())
        .replace(QRegularExpression(QStringLiteral("xml:id=\"[^\"]*\"")), QStringLiteral("xml:id=\"\""))
        .toStdString();
}

// The host's hook, installed for one test.
class CoAnnotationWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The token "site" stands for an ordinary file here, because the recording hook decides
        // what counts as a widget folder. A failure at this point skips the test body, but
        // TearDown still runs.
        ASSERT_TRUE(workingSet.AddFile(L"site", "folder"));
        CAnnotationManipulator::GetWidgetRedirectHandler()->SetRedirectHandler(&hook);
    }
    void TearDown() override
    {
        // The hook is a member of the fixture, so its address has to leave the handler before the
        // fixture is destroyed.
        CAnnotationManipulator::GetWidgetRedirectHandler()->SetRedirectHandler(nullptr);
    }
    // A null set makes a widget without a working set. Widgets held in a test body are destroyed
    // before the fixture's workingSet, which they were given as a plain pointer.
    WidgetTestPtr Make(ITempFileManager* set) { return WidgetTestPtr(new CoAnnotationWidget(set)); }

    TestWorkingSet workingSet;
    RecordingWidgetRedirectHandler hook;
    const std::string element
        = "<g class=\"html\" x=\"0\" y=\"0\" width=\"200\" height=\"150\" xlink:href=\"site\"/>";
};

} // namespace

TEST_F(CoAnnotationWidgetTest, LoadAsksTheHook)
{
    WidgetTestPtr widget = Make(&workingSet);
    // The hook refuses until told otherwise, so this load fails, yet the question has been
    // recorded. What it is asked about is the resolved path, not the token.
    EXPECT_EQ(WidgetTestLoad(widget.get(), element), E_FAIL);
    ASSERT_EQ(hook.FolderCalls().size(), 1u);
    EXPECT_EQ(hook.FolderCalls()[0], workingSet.GetPathNameForToken(L"site").GetFilePathString());
    hook.SetAccepted(true);
    // The same object loads after its earlier refusal, so a failed load does not spoil it for
    // another try.
    EXPECT_EQ(WidgetTestLoad(widget.get(), element), S_OK);
    EXPECT_EQ(widget->WidgetToken(), CAtlString(L"site"));
    // No reference, or no working set: refused.
    EXPECT_EQ(
        WidgetTestLoad(widget.get(), "<g class=\"html\" x=\"0\" y=\"0\" width=\"9\" height=\"9\"/>"), E_FAIL);
    WidgetTestPtr alone = Make(nullptr);
    EXPECT_EQ(WidgetTestLoad(alone.get(), element), E_FAIL);
    // The token is taken from the element even though the load failed for want of a working set.
    EXPECT_EQ(alone->WidgetToken(), CAtlString(L"site"));
}

TEST_F(CoAnnotationWidgetTest, GoldenTextHasAnEmptyIndexFileName)
{
    hook.SetAccepted(true);
    WidgetTestPtr widget = Make(&workingSet);
    ASSERT_EQ(WidgetTestLoad(widget.get(), element), S_OK);
    const std::string xml = WidgetTestSave(widget.get());
    // The preview's name is made at run time, so it is read from the object after the save and
    // spliced into the expected text.
    const std::string token = MakeUTF8StringFromUnicodeString(widget->PreviewToken()).GetString();
    // The rotation centre follows from the box: 200 / 2 = 100 and 150 / 2 = 75.
    EXPECT_EQ(xml,
        "<g class=\"html\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"site\" "
        "IndexFileName=\"\" "
        "RotationPoint=\"(320.000000,240.000000)\" transform=\"rotate(0.00,100.00,75.00)\" xml:id=\"\" "
        "visible=\"1\" x=\"0.00\" y=\"0.00\" width=\"200.00\" height=\"150.00\"><image "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"0.00\" y=\"0.00\" width=\"200.00\" "
        "height=\"150.00\" "
        "xlink:href=\"images/"
            + token + "\"/></g>");
}

TEST_F(CoAnnotationWidgetTest, FirstDrawOpensTheHooksAddress)
{
    hook.SetAccepted(true);
    WidgetTestPtr widget = Make(&workingSet);
    ASSERT_EQ(WidgetTestLoad(widget.get(), element), S_OK);
    boost::shared_ptr<RecordingBrowserDelegate> view(new RecordingBrowserDelegate);
    ASSERT_TRUE(widget->SetBrowserDelegate(view));
    mosaiq::test::GXTestCanvas canvas(220, 170);
    // No address: the first draw fails and draws nothing; the next draws.
    EXPECT_EQ(widget->DrawAnnotation(canvas.gc, RectF(0, 0, 220, 170), true, 1.0f), E_FAIL);
    ASSERT_EQ(hook.UrlCalls().size(), 1u);
    EXPECT_EQ(hook.UrlCalls()[0].widget, static_cast<IAnnotation4Base*>(widget.get()));
    EXPECT_EQ(hook.UrlCalls()[0].file, workingSet.GetPathNameForToken(L"site").GetFilePathString());
    EXPECT_EQ(widget->DrawAnnotation(canvas.gc, RectF(0, 0, 220, 170), true, 1.0f), S_OK);
    // The count stays at one after two draws: an empty answer is remembered and the hook is not
    // asked again.
    EXPECT_EQ(hook.UrlCalls().size(), 1u);
    EXPECT_TRUE(view->Addresses().empty());

    // A new widget is needed because the first has already had its one answer from the hook.
    WidgetTestPtr second = Make(&workingSet);
    ASSERT_EQ(WidgetTestLoad(second.get(), element), S_OK);
    boost::shared_ptr<RecordingBrowserDelegate> secondView(new RecordingBrowserDelegate);
    ASSERT_TRUE(second->SetBrowserDelegate(secondView));
    hook.SetUrl(L"https://orvan.example/w\u00e9/index.html");
    EXPECT_EQ(second->DrawAnnotation(canvas.gc, RectF(0, 0, 220, 170), true, 1.0f), S_OK);
    EXPECT_EQ(second->DrawAnnotation(canvas.gc, RectF(0, 0, 220, 170), true, 1.0f), S_OK);
    ASSERT_EQ(secondView->Addresses().size(), 1u);
    // The address arrives as UTF-8: the single character U+00E9 becomes the bytes C3 A9. One entry
    // after two draws shows that the second draw does not open the page again.
    EXPECT_EQ(secondView->Addresses()[0], "https://orvan.example/w\xc3\xa9/index.html");
}

TEST_F(CoAnnotationWidgetTest, WithoutWorkingSet)
{
    hook.SetUrl(L"https://orvan.example/");
    WidgetTestPtr widget = Make(nullptr);
    CStringProp path(static_cast<PROPERTYID>(170));
    // A value is put in beforehand, so that an empty result proves the property was written and
    // not merely left alone.
    path.m_Value = L"old";
    EXPECT_EQ(widget->GetProperty(&path), S_OK);
    EXPECT_TRUE(path.m_Value.IsEmpty());
    mosaiq::test::GXTestCanvas canvas(50, 50);
    EXPECT_EQ(widget->DrawAnnotation(canvas.gc, RectF(0, 0, 50, 50), true, 1.0f), E_FAIL);
    // The hook has an address ready, so the empty list shows that the draw failed before asking
    // for it.
    EXPECT_TRUE(hook.UrlCalls().empty());
}

TEST_F(CoAnnotationWidgetTest, Properties)
{
    hook.SetAccepted(true);
    WidgetTestPtr widget = Make(&workingSet);
    ASSERT_EQ(WidgetTestLoad(widget.get(), element), S_OK);
    CStringProp token(static_cast<PROPERTYID>(169));
    EXPECT_EQ(widget->GetProperty(&token), S_OK);
    EXPECT_EQ(token.m_Value, CAtlString(L"site"));
    CStringProp path(static_cast<PROPERTYID>(170));
    EXPECT_EQ(widget->GetProperty(&path), S_OK);
    EXPECT_EQ(path.m_Value, workingSet.GetPathNameForToken(L"site").GetFilePathString());
    EXPECT_EQ(widget->GetAnnotationType(), ANNOTATION_HTML);
    EXPECT_FALSE(widget->CanBeDroppedIntoTable());
}

TEST_F(CoAnnotationWidgetTest, DrawnWithoutFrame)
{
    hook.SetAccepted(true);
    hook.SetUrl(L"https://orvan.example/");
    WidgetTestPtr widget = Make(&workingSet);
    ASSERT_EQ(WidgetTestLoad(widget.get(), element), S_OK);
    std::unique_ptr<CoAnnotationUrl, WidgetTestDeleter> url(new CoAnnotationUrl(&workingSet));
    // The address object gets the same 200 by 150 box as the widget, so one sample point suits
    // both.
    url->put_RawPosition(0, 0, 200, 150, true);
    const struct {
        CoAnnotationBrowser* object;
        bool frame;
    } cases[] = { { widget.get(), false }, { url.get(), true } };
    for (const auto& c : cases) {
        // A fresh canvas for each case keeps the first object's pixels out of the second one's
        // sample.
        mosaiq::test::GXTestCanvas canvas(220, 170);
        EXPECT_EQ(c.object->DrawAnnotation(canvas.gc, RectF(0, 0, 220, 170), true, 1.0f), S_OK);
        // The frame's fill lies between the object's edge and the page.
        const QRgb between = mosaiq::test::pixelAt(canvas.finish(), 12, 40);
        // The frame's fill is opaque light grey, FF alpha and F0 in each channel. The address
        // object must show it at this point and the widget must not.
        EXPECT_EQ(between == 0xFFF0F0F0u, c.frame) << std::hex << between;
    }
}

TEST_F(CoAnnotationWidgetTest, MadeFromAFolderAndListedAsDependency)
{
    RegisterMediaAnnotations();
    hook.SetAccepted(true);
    ASSERT_TRUE(workingSet.AddFile(L"folder", ""));
    const QString folder
        = QFile::decodeName(workingSet.GetPathNameForToken(L"folder").GetFilePathStringA_UTF8().GetString());
    // AddFile makes a plain file, which is swapped for a directory of the same name. The token
    // keeps its path and now leads to a real folder with a page in it.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile page(folder + QStringLiteral("/page.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<meta name=\"orvan-sv-viewport\" content=\"width:400;height:300\">");
    page.close();

    IAnnotation4Base* made = nullptr;
    ASSERT_EQ(CAnnotationManipulator::CreateAnnotationForHtmlFile(L"folder", &workingSet, &made), S_OK);
    ASSERT_TRUE(made);
    CComPtr<IAnnotation4Base> object;
    // Attach takes over the reference from the out parameter without adding one, so it is released
    // exactly once.
    object.Attach(made);
    EXPECT_EQ(object->GetAnnotationType(), ANNOTATION_HTML);
    ASSERT_EQ(hook.FolderCalls().size(), 1u);
    EXPECT_EQ(static_cast<CoAnnotationWidget*>(object.p)->WidgetToken(), CAtlString(L"folder"));

    COrvanFilePathArray images, sounds, flash, video, attachments, models, widgets, metadata;
    EXPECT_EQ(CAnnotationManipulator::GetDependenciesForAnnotation(object, workingSet.Folder(), images,
                  sounds, flash, video, attachments, models, widgets, metadata),
        S_OK);
    ASSERT_EQ(widgets.GetCount(), 1u);
    EXPECT_EQ(widgets[0].GetFilePathString(), workingSet.GetPathNameForToken(L"folder").GetFilePathString());
    // The widget's folder is its one dependency here; its preview picture is not reported among
    // the images.
    EXPECT_EQ(images.GetCount(), 0u);
}
