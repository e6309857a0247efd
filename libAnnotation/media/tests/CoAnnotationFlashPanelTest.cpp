/*
 * Drives a flash panel from both of its sides and compares the traffic between them. Messages the
 * panel sends out pass through the message library to a listener that keeps those carrying the
 * panel's id, while the tests play the content by posting messages back under the same id. Host
 * calls go straight to the panel, and a recording callback notes what the panel reports to its
 * host. The container is swapped for a recording one, so no player takes part. Listeners have to
 * be registered before the first message and removed before the fixture goes away.
 */
#include "CoAnnotationFlashPanel.h"
#include "FlashObjectTestObjects.h"

#include "AnnotationFactory.h"
#include "CGenPtr.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "IFlashPanelCallback.h"
#include "IMessageLibComponent.h"
#include "IORVANXMLWriter.h"
#include "Preferences.h"
#include "RecordingResource.h"
#include "RegisterFlashAnnotations.h"
#include "TestWorkingSet.h"
#include "libEnhancedFlash.h"

#include <QImage>
#include <QPixmap>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using mosaiq::test::TestWorkingSet;

// Stands in for the host that owns the panel. Commands and ids are pushed together, so the same
// index in both vectors belongs to one call. A variable change is flattened to name, old value and
// new value with bars between them: setting a to 1 for the first time reads "a||1".
class FlashPanelRecordingCallback : public IFlashPanelCallback {
public:
    void OnFlashPanelCommand(int32_t id, const CAtlString& command) override
    {
        commands.emplace_back(command.GetString());
        ids.push_back(id);
    }
    void OnFlashPanelVariableChanged(
        int32_t, const CAtlString& name, const CAtlString& oldValue, const CAtlString& newValue) override
    {
        changes.push_back(
            std::wstring(name.GetString()) + L"|" + oldValue.GetString() + L"|" + newValue.GetString());
    }
    std::vector<std::wstring> commands;
    std::vector<int32_t> ids;
    std::vector<std::wstring> changes;
};

class TestFlashPanel : public CoAnnotationFlashPanel {
public:
    explicit TestFlashPanel(ITempFileManager* workingSet)
        : CoAnnotationFlashPanel(workingSet)
    {
    }
    // The object owns the container from now on.
    RecordingFlashContainer* UseRecordingContainer()
    {
        // The returned pointer is a plain view for the test. It goes stale as soon as this method
        // runs again, because the container held before is deleted here.
        auto* container = new RecordingFlashContainer(static_cast<IFlashAnnotation*>(this));
        delete m_pFlashInterface;
        m_pFlashInterface = container;
        return container;
    }
    void SetBounds(RectF bounds) { m_rcBounds = bounds; }
    CSize MovieSize() const { return m_movieSize; }
    COrvanFilePath Movie() const { return m_moviePath; }
};

// The content's side of the real message family: what the panel sends,
// and the way the content talks back.
class CoAnnotationFlashPanelFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnhancedFlash::Initialize(); }
    void SetUp() override
    {
        // The order matters: the recording container is in place before listeners are added, so
        // whatever the panel does with its container from here on is recorded.
        panel = std::make_unique<TestFlashPanel>(&workingSet);
        container = panel->UseRecordingContainer();
        panel->SetBounds(RectF(10, 10, 200, 100));
        IMessageLibComponent* lib = Lib();
        ASSERT_NE(nullptr, lib);
        const int id = panel->GetEnhancedFlashID();
        // The library hands over messages for other flash ids too, so the listener compares the id
        // and keeps those of this panel.
        ear = lib->addonSendHostMessageListener([this, id](int flashId, CAtlString message) {
            if (flashId == id)
                heard.emplace_back(message.GetString());
        });
        panel->addAnnotationFlashListeners();
        // Every test starts with the default graph style.
        DeletePreference(
            1, L"Software\\Orvan Technologies\\Scrivlet Software", L"VoxtalGraphStyle", L"orvan.example");
    }
    void TearDown() override
    {
        // The listener captured this fixture, so it has to be gone before the fixture is
        // destroyed.
        if (IMessageLibComponent* lib = Lib())
            lib->removeonSendHostMessageListener(ear);
        // InterfacesAndGenericPicture has already removed the listeners when it gets here, so a
        // second removal has to be harmless.
        panel->removeAnnotationFlashListeners();
    }
    static IMessageLibComponent* Lib()
    {
        return CGenPtr<IMessageLibComponent>(UUID_IMessageLibComponent).get();
    }
    void FromContent(const CAtlString& message)
    {
        // Posts under the panel's own id, which is how the panel tells its content's messages from
        // those of other objects.
        Lib()->onSendFlashMessage(panel->GetEnhancedFlashID(), message);
    }
    std::string Save(TestFlashPanel& object, XSAVE flavour = XSAVE_DEFAULT)
    {
        CComPtr<IORVANXMLWriter> writer;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot be used in a function that returns a string.
        EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
        EXPECT_EQ(S_OK, object.SaveToXML(flavour, writer, 0));
        return std::string(writer->get_output().GetString());
    }
    static CAtlString Graph() { return CAtlString(L"<graphstyle>pie</graphstyle>"); }

    boost::shared_ptr<RecordingResource> provider = boost::make_shared<RecordingResource>();
    FlashObjectTestScope scope { provider };
    // Declared before the panel, which was given its address; members are destroyed in reverse
    // order, so the panel goes first.
    TestWorkingSet workingSet;
    std::unique_ptr<TestFlashPanel> panel;
    // Not owned: the panel deletes it.
    RecordingFlashContainer* container = nullptr;
    std::vector<std::wstring> heard;
    int ear = -1;
};

// The host side drops a set that changes nothing. The first "1" sends a message, the second "1"
// does not, and "2" brings the count to two. Finding the variables tag at position 0 shows that
// nothing precedes it in the message.
TEST_F(CoAnnotationFlashPanelFixture, SameVariableTwiceSendsOneMessage)
{
    panel->SetPanelVariable(L"a", L"1");
    panel->SetPanelVariable(L"a", L"1");
    ASSERT_EQ(1u, heard.size());
    EXPECT_NE(std::wstring::npos, heard[0].find(L"<variable name=\"a\" value=\"1\""));
    EXPECT_EQ(0u, heard[0].find(L"<variables>"));
    panel->SetPanelVariable(L"a", L"2");
    EXPECT_EQ(2u, heard.size());
    EXPECT_EQ(CAtlString(L"2"), panel->GetPanelVariable(L"a"));
}

// A read must not insert its name the way a map's index operator would, or looking up a variable
// would add it to later messages and saves.
TEST_F(CoAnnotationFlashPanelFixture, UnknownNameReadsEmptyAndIsNotAdded)
{
    EXPECT_TRUE(panel->GetPanelVariable(L"nobody").IsEmpty());
    EXPECT_EQ(0u, panel->GetVariableCount());
}

TEST_F(CoAnnotationFlashPanelFixture, InitialFeedInItsOrder)
{
    ASSERT_EQ(S_OK, panel->PutProperty(CStringProp(PROPERTYID(77), L"<data/>")));
    panel->SetPanelVariable(L"q", L"3");
    // Setting the data and the variable has sent messages of its own; they are dropped so that the
    // comparison below sees just what registering the callback sends.
    heard.clear();
    FlashPanelRecordingCallback callback;
    panel->RegisterFlashPanelCallback(&callback);
    // Registering a callback is what triggers the feed, and the order is part of the contract. The
    // panel data goes inside its wrapper as markup, not as escaped text. The graph style is the
    // default, because SetUp deleted the stored preference.
    const std::vector<std::wstring> expected { L"<variables><variable name=\"q\" value=\"3\"/></variables>",
        L"<panelstate>start</panelstate>", L"<paneldata><data/></paneldata>",
        L"<translations><d/></translations>", Graph().GetString() };
    EXPECT_EQ(expected, heard);
    // Forgetting the callback sends nothing.
    heard.clear();
    // The callback is a local that dies before the panel does, so the panel has to let go of it
    // here.
    panel->GoingOutOfScope();
    EXPECT_TRUE(heard.empty());
}

TEST_F(CoAnnotationFlashPanelFixture, ContentCommands)
{
    FlashPanelRecordingCallback callback;
    panel->RegisterFlashPanelCallback(&callback);
    heard.clear();
    FromContent(L"<votecommand command=\"showresults\"/>");
    FromContent(L"<votecommand/>");
    // Not XML: dropped.
    FromContent(L"<votecommand command=\"x\"");
    FromContent(L"plain text");
    // Another panel's message.
    Lib()->onSendFlashMessage(panel->GetEnhancedFlashID() + 1000, L"<votecommand command=\"other\"/>");
    // Five messages went in and two come out. A votecommand without a command attribute still
    // counts and arrives as an empty command; broken XML, plain text and a message under another
    // id leave no trace.
    const std::vector<std::wstring> expected { L"showresults", L"" };
    EXPECT_EQ(expected, callback.commands);
    EXPECT_EQ(-1, callback.ids[0]);
    EXPECT_TRUE(heard.empty());

    EXPECT_FALSE(panel->IsReady());
    // This command is the content's sign that it is running: it flips the panel to ready and makes
    // the panel answer with the initial feed. No panel data was set here, so the feed is one
    // message shorter than in InitialFeedInItsOrder.
    FromContent(L"<votecommand command=\"getinitialstate\"/>");
    EXPECT_TRUE(panel->IsReady());
    // Without data: variables, state, translations and graph style.
    EXPECT_EQ(4u, heard.size());
    panel->RegisterFlashPanelCallback(nullptr);
}

// The style is cut out of the command text and stored as a preference. The opening up to the first
// quote is 15 characters and the closing quote and bracket are 2, so 17 is the shortest complete
// form; the last two rows have 16 and 15 and leave "bar" from the row before. The rows therefore
// depend on their order.
TEST_F(CoAnnotationFlashPanelFixture, GraphStyleIsStoredNotSent)
{
    struct Case {
        const wchar_t* command;
        const wchar_t* stored;
    };
    const Case cases[] = {
        { L"setgraphstyle(\"pie\")", L"pie" },
        { L"setgraphstyle(\"bar\")", L"bar" },
        // Shorter than 17 characters: nothing.
        { L"setgraphstyle(\"\"", L"bar" },
        { L"setgraphstyle(\"", L"bar" },
    };
    for (const Case& c : cases) {
        CAtlString command(c.command);
        // The command travels in an attribute delimited by double quotes, so its own quotes have
        // to be written as entities.
        command.Replace(L"\"", L"&quot;");
        FromContent(CAtlString(L"<votecommand command=\"") + command + L"\"/>");
        DWORD status = PREFERENCE_ABSENT;
        // The fallback "none" differs from the expected values, so a preference that was not
        // stored cannot pass as one.
        EXPECT_EQ(CAtlString(c.stored),
            GetPreferenceString(1, L"Software\\Orvan Technologies\\Scrivlet Software", L"VoxtalGraphStyle",
                L"none", &status, L"orvan.example"))
            << c.command;
    }
    EXPECT_TRUE(heard.empty());
}

// A style holding markup is stored by one panel and sent by another. After decoding, the stored
// text is "a</graphstyle><x/>"; the second panel has to escape it again, or the text would close
// the element early and add a sibling x.
TEST_F(CoAnnotationFlashPanelFixture, HostileGraphStyleReachesTheNextPanelAsOneElement)
{
    FromContent(L"<votecommand command=\"setgraphstyle(&quot;a&lt;/graphstyle&gt;&lt;x/&gt;&quot;)\"/>");
    TestFlashPanel next(&workingSet);
    next.UseRecordingContainer();
    const int id = next.GetEnhancedFlashID();
    std::vector<std::wstring> nextHeard;
    const int nextEar = Lib()->addonSendHostMessageListener([&](int flashId, CAtlString message) {
        if (flashId == id)
            nextHeard.emplace_back(message.GetString());
    });
    next.SendGraphStyleToFlashPanel();
    // The lambda holds references to locals of this test, so it is removed before they go out of
    // scope.
    Lib()->removeonSendHostMessageListener(nextEar);
    ASSERT_EQ(1u, nextHeard.size());
    const CAtlStringA utf8 = MakeUTF8StringFromUnicodeString(CAtlString(nextHeard[0].c_str()));
    TiXmlDocument document;
    document.Parse(utf8.GetString(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error()) << utf8.GetString();
    ASSERT_NE(nullptr, document.RootElement());
    EXPECT_EQ(std::string("graphstyle"), document.RootElement()->ValueStr());
    // A text node is no element, so null here means that the markup in the style stayed text.
    EXPECT_EQ(nullptr, document.RootElement()->FirstChildElement());
    EXPECT_EQ(std::string("a</graphstyle><x/>"), document.RootElement()->GetText());
    EXPECT_EQ(nullptr, document.RootElement()->NextSiblingElement());
}

// The state is plain text, so the message escapes it while the property gives back the characters
// as they were put.
TEST_F(CoAnnotationFlashPanelFixture, StateIsSentAsText)
{
    ASSERT_EQ(S_OK, panel->PutProperty(CStringProp(PROPERTYID(78), L"a<b>&")));
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(L"<panelstate>a&lt;b&gt;&amp;</panelstate>", heard[0]);
    CStringProp state(PROPERTYID(78));
    ASSERT_EQ(S_OK, panel->GetProperty(&state));
    EXPECT_EQ(CAtlString(L"a<b>&"), state.m_Value);
}

// Panel data is sent as markup inside a wrapper element, so it has to be well formed with a single
// root. Two roots, bare text, an unclosed tag or a stray closing tag are refused; a comment before
// the root is accepted, and so is the empty string.
TEST_F(CoAnnotationFlashPanelFixture, PanelDataMustBeOneElement)
{
    struct Case {
        const wchar_t* data;
        HRESULT expected;
    };
    const Case cases[] = { { L"<data/>", S_OK }, { L"<r><q n=\"1\"/></r>", S_OK }, { L"", S_OK },
        { L"a<b", E_INVALIDARG }, { L"<a/><b/>", E_INVALIDARG }, { L"text", E_INVALIDARG },
        { L"<a>", E_INVALIDARG }, { L"</paneldata><x/>", E_INVALIDARG },
        { L"<a/></paneldata><p>", E_INVALIDARG }, { L"<!-- c --><a/>", S_OK } };
    for (const Case& c : cases) {
        // Puts a known value back before the case runs, so a refused value can be told from one
        // that cleared the data.
        ASSERT_EQ(S_OK, panel->PutProperty(CStringProp(PROPERTYID(77), L"<keep/>")));
        heard.clear();
        EXPECT_EQ(c.expected, panel->PutProperty(CStringProp(PROPERTYID(77), c.data))) << c.data;
        EXPECT_EQ(CAtlString(c.expected == S_OK ? c.data : L"<keep/>"), panel->GetPanelData()) << c.data;
        // One message for accepted data that is not empty. Accepted empty data clears the value
        // without sending, and refused data sends nothing.
        EXPECT_EQ(c.expected == S_OK && *c.data ? 1u : 0u, heard.size()) << c.data;
    }
}

TEST_F(CoAnnotationFlashPanelFixture, VariablesFromTheContent)
{
    FlashPanelRecordingCallback callback;
    panel->RegisterFlashPanelCallback(&callback);
    FromContent(
        L"<variables><variable name=\"a\" value=\"1\"/><variable name=\"\" value=\"x\"/>"
        L"<variable value=\"y\"/><variable name=\"a\" value=\"1\"/><variable name=\"b\"/></variables>");
    // Five entries give three reports. The entries with an empty or absent name are skipped, a
    // repeated value is still reported with old and new alike, and a missing value reads as empty.
    const std::vector<std::wstring> expected { L"a||1", L"a|1|1", L"b||" };
    EXPECT_EQ(expected, callback.changes);
    EXPECT_EQ(2u, panel->GetVariableCount());
    panel->RegisterFlashPanelCallback(nullptr);

    // Ten thousand entries are all kept.
    CAtlString many(L"<variables>");
    for (int i = 0; i < 10000; ++i) {
        CAtlString entry;
        entry.Format(L"<variable name=\"v%d\" value=\"%d\"/>", i, i);
        many += entry;
    }
    many += L"</variables>";
    FromContent(many);
    // The 10000 new names join a and b from the first message, which makes 10002.
    EXPECT_EQ(10002u, panel->GetVariableCount());
    EXPECT_EQ(CAtlString(L"9999"), panel->GetPanelVariable(L"v9999"));
}

TEST_F(CoAnnotationFlashPanelFixture, UnicodeValueSurvivesAMessageAndASave)
{
    const CAtlString name(L"Zo\u00eb \u674e");
    FromContent(L"<variables><variable name=\"student\" value=\"" + name + L"\"/></variables>");
    EXPECT_EQ(name, panel->GetPanelVariable(L"student"));
    const std::string saved = Save(*panel);
    // The saved text is UTF-8: U+00EB becomes the bytes C3 AB, and U+674E becomes E6 9D 8E.
    EXPECT_NE(std::string::npos, saved.find("Zo\xc3\xab \xe6\x9d\x8e"));
    TiXmlDocument document;
    document.Parse(saved.c_str(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error());
    TestFlashPanel loaded(&workingSet);
    loaded.LoadVoteXML(document.RootElement());
    EXPECT_EQ(name, loaded.GetPanelVariable(L"student"));
}

TEST_F(CoAnnotationFlashPanelFixture, SavedForm)
{
    // No variables: no "variables" element.
    std::string saved = Save(*panel);
    EXPECT_EQ(std::string::npos, saved.find("<variables"));
    EXPECT_NE(std::string::npos, saved.find("panelstate=\"start\""));
    // Position 0 means that the saved text starts with the element itself, with no XML declaration
    // in front.
    EXPECT_EQ(0u, saved.find("<flashpanel"));

    panel->SetPanelVariable(L"a", L"1");
    ASSERT_EQ(S_OK, panel->PutProperty(CStringProp(PROPERTYID(77), L"<r q=\"&amp;\"/>")));
    saved = Save(*panel);
    TiXmlDocument document;
    document.Parse(saved.c_str(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error()) << saved;
    TiXmlElement* root = document.RootElement();
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, root->FirstChildElement("paneldata"));
    ASSERT_NE(nullptr, root->FirstChildElement("paneldata")->FirstChildElement("r"));
    // Parsing undoes one level of escaping, so a plain "&" shows that saving did not escape the
    // data a second time.
    EXPECT_EQ(std::string("&"), root->FirstChildElement("paneldata")->FirstChildElement("r")->Attribute("q"));
    ASSERT_NE(nullptr, root->FirstChildElement("variables"));

    // The web export writes the still picture instead.
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    container->snapshot = boost::make_shared<GXBitmap>(picture);
    saved = Save(*panel, XSAVE_WEBEXPORT);
    EXPECT_EQ(0u, saved.find("<image"));
    EXPECT_EQ(std::string::npos, saved.find("flashpanel"));
}

TEST_F(CoAnnotationFlashPanelFixture, LoadsAStoredPanel)
{
    const char* page = "<flashpanel x=\"5\" y=\"6\" width=\"300\" height=\"200\" paneltype=\"poll\" "
                       "panelstate=\"livefeedback\"><paneldata><r><q/></r></paneldata>"
                       "<variables><variable name=\"k\" value=\"v\"/></variables></flashpanel>";
    TiXmlDocument document;
    document.Parse(page, nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(document.Error());
    TestFlashPanel loaded(&workingSet);
    EXPECT_EQ(S_OK, loaded.LoadFromXML(document.RootElement()));
    // The stored state "livefeedback" is mapped to "results" while loading; the panel type is
    // taken over as it stands and also names the movie.
    EXPECT_EQ(CAtlString(L"results"), loaded.GetPanelState());
    EXPECT_EQ(CAtlString(L"poll"), loaded.GetPanelType());
    EXPECT_EQ(CAtlString(L"v"), loaded.GetPanelVariable(L"k"));
    CAtlString data = loaded.GetPanelData();
    // Whitespace after the data may be left by printing the parsed element again, so it is trimmed
    // before comparing.
    EXPECT_EQ(std::wstring(L"<r><q/></r>"), std::wstring(data.TrimRight().GetString()));
    // The movie is the working set's panel movie.
    EXPECT_EQ(std::wstring(L"poll"), std::wstring(loaded.Movie().GetBaseFileName().GetString()));
    // A header without a size keeps 64.
    EXPECT_EQ(CSize(64, 64), loaded.MovieSize());
    EXPECT_FALSE(loaded.AllowResize());
    EXPECT_EQ(ANNOTATION_TYPE(12), loaded.GetAnnotationType());
}

// Before the content reports in, a plain draw leaves the container alone. After getinitialstate
// the same call reaches the container once.
TEST_F(CoAnnotationFlashPanelFixture, DrawsOnlyWhenReadyOrForced)
{
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    auto gc = boost::make_shared<GXGraphicsContext>(&image);
    panel->DrawAnnotation(gc, RectF(0, 0, 300, 200), false, 1.0f);
    EXPECT_TRUE(container->drawn.empty());
    panel->DrawAnnotation(gc, RectF(0, 0, 300, 200), true, 1.0f);
    EXPECT_TRUE(container->drawn.empty()); // forced draws go through the gallery thumbnail
    FromContent(L"<votecommand command=\"getinitialstate\"/>");
    panel->DrawAnnotation(gc, RectF(0, 0, 300, 200), false, 1.0f);
    EXPECT_EQ(1u, container->drawn.size());
}

TEST_F(CoAnnotationFlashPanelFixture, InterfacesAndGenericPicture)
{
    IFlashPanel* face = nullptr;
    ASSERT_EQ(S_OK, panel->QueryInterface(UUID_IFlashPanel, reinterpret_cast<void**>(&face)));
    EXPECT_EQ(static_cast<IFlashPanel*>(panel.get()), face);
    // A successful QueryInterface adds a reference, which is given back at once.
    face->Release();
    IFlashAnnotation* flash = nullptr;
    ASSERT_EQ(S_OK, panel->QueryInterface(UUID_IFlashAnnotation, reinterpret_cast<void**>(&flash)));
    flash->Release();
    // Starts as a non-null value, so the null afterwards proves that the failed query cleared it.
    void* none = reinterpret_cast<void*>(1);
    const _GUID other = { 0x01234567, 0x89AB, 0xCDEF, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    EXPECT_EQ(E_NOINTERFACE, panel->QueryInterface(other, &none));
    EXPECT_EQ(nullptr, none);

    QPixmap blue(2, 2);
    blue.fill(Qt::blue);
    const auto generic = boost::make_shared<GXBitmap>(blue);
    provider->setFlashPictures(generic, {});
    EXPECT_EQ(generic, panel->GetGenericFlashBMP());
    EXPECT_NE(-1, panel->GetListenerIndex());
    panel->removeAnnotationFlashListeners();
    EXPECT_EQ(-1, panel->GetListenerIndex());
}

TEST_F(CoAnnotationFlashPanelFixture, FactoryAndPageReaderMakePanels)
{
    // Registered first, so that the factory knows how to make the type asked for below.
    RegisterFlashAnnotations();
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(ANNOTATION_FLASHPANEL, &workingSet);
    ASSERT_TRUE(made);
    EXPECT_EQ(ANNOTATION_FLASHPANEL, made->GetAnnotationType());
    IFlashPanel* face = nullptr;
    ASSERT_EQ(S_OK, made->QueryInterface(UUID_IFlashPanel, reinterpret_cast<void**>(&face)));
    face->Release();

    IAnnotation4Base* read = nullptr;
    ASSERT_EQ(S_OK,
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(
            "<flashpanel x=\"1\" y=\"2\" width=\"30\" height=\"40\" paneltype=\"poll\" panelstate=\"s\"/>",
            &workingSet, &read, false));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(ANNOTATION_FLASHPANEL, read->GetAnnotationType());
    // The reader returns a raw pointer with a reference that belongs to the caller, so the test
    // ends the object's use and then releases it.
    read->GoingOutOfScope();
    read->Release();
}

} // namespace
