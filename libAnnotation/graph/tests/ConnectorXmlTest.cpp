/*
 * Takes connectors out to XML and back, and checks that the two end GUIDs survive even when the
 * ends are not there. Text is saved through a string writer by one helper, while a second helper
 * parses a page and loads its children, which also joins the connectors to the ends they name.
 * What can be created depends on makers registered by annotation type, and that registration
 * outlasts a single test. The tests that register makers here therefore set them up before reading
 * and clear the connection maker again at the end.
 */
#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "CommaLocale.h"
#include "GraphAnnotations.h"
#include "GraphTestObjects.h"
#include "IORVANXMLWriter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <locale>
#include <stdexcept>
#include <string>
#include <tinyxml.h>

namespace {

// Both calls are checked with EXPECT, so a failing save is reported but the text written so far
// still comes back. A flavour that writes nothing gives an empty string, and it must still answer
// S_OK.
std::string SavedText(IAnnotation4Base* object, XSAVE flavour)
{
    CComPtr<IORVANXMLWriter> writer;
    EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    EXPECT_EQ(S_OK, object->SaveToXML(flavour, writer, 0));
    const CAtlStringA text = writer->get_output();
    return std::string(text.GetString(), size_t(text.GetLength()));
}

// Pictures of the page fragments are end points here.
CComPtr<IAnnotation4Base> MakePictureEndPoint(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes over the reference the new object starts with. Plain assignment would add a
    // second one that nobody releases.
    made.Attach(static_cast<IAnnotation4Base*>(new TestEndPoint(ANNOTATION_RASTERIMAGE)));
    return made;
}

struct PageMakers {
    PageMakers()
    {
        RegisterGraphAnnotations();
        RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &MakePictureEndPoint);
    }
    ~PageMakers()
    {
        // Registering a null maker takes the type out again.
        RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, nullptr);
        RegisterAnnotationMaker(ANNOTATION_CONNECTION, nullptr);
    }
};

// Loads the children of the root element into the array in document order. Text that does not
// parse, or has no root, gives E_FAIL and leaves the array as it was.
HRESULT ReadPage(const char* xml, CAnnotationArray& objects)
{
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    if (!guard.Parse(document, xml, std::strlen(xml)) || !document.RootElement())
        return E_FAIL;
    return CXMLAnnotationHelper::LoadSubAnnotationsFromNode(objects, document.RootElement(), nullptr);
}

// Null when the object is of another class, so callers assert on the result before using it.
CoAnnotationConnection* AsConnector(IAnnotation4Base* object)
{
    return dynamic_cast<CoAnnotationConnection*>(object);
}

TestEndPoint* AsEnd(IAnnotation4Base* object)
{
    return dynamic_cast<TestEndPoint*>(object);
}

// Has no visible or transform attribute. A save adds those, so the saved text is compared by its
// tail and not as a whole.
const char kGolden[] = "<connection xml:id=\"annotation.C\" source=\"annotation.S\" sink=\"annotation.K\"/>";
// What every save of it ends with, after the common attributes.
const char kGoldenEnd[]
    = "xml:id=\"annotation.C\" visible=\"1\" source=\"annotation.S\" sink=\"annotation.K\"/>";

} // namespace

TEST(ConnectorXmlTest, SavesOneConnectionElementWithTheEndsCurrentGuids)
{
    auto source = NewEndPoint(ANNOTATION_EQUATION);
    auto sink = NewEndPoint();
    auto connector = NewConnector();
    // String property 71 is the one that comes out as xml:id, and as the source or sink of a
    // connector joined to the object.
    source->PutProperty(CStringProp(PROPERTYID(71), CAtlString(L"annotation.S")));
    sink->PutProperty(CStringProp(PROPERTYID(71), CAtlString(L"annotation.K")));
    connector->PutProperty(CStringProp(PROPERTYID(71), CAtlString(L"annotation.C")));
    // The box centres are (80, 50) and (320, 150). Their midpoint is (200, 100), the point
    // expected in the rotate() of the saved text.
    source->SetBox(60, 30, 40, 40);
    sink->SetBox(300, 130, 40, 40);
    connector->Connect(source, sink);
    connector->Enable();
    const std::string golden = SavedText(connector, XSAVE_DEFAULT);
    EXPECT_EQ("<connection RotationPoint=\"(0.000000,0.000000)\" transform=\"rotate(0.00,200.00,100.00)\" "
              "xml:id=\"annotation.C\" visible=\"1\" source=\"annotation.S\" sink=\"annotation.K\"/>",
        golden);
    {
        // The same text under a decimal-comma locale, C and C++ alike.
        CommaLocale comma;
        // Copy of the current global locale, put back below so that the change does not reach
        // other tests.
        const std::locale before = std::locale();
        try {
            // The constructor throws where this locale is not installed. That is swallowed, and
            // the comparison then runs with the C++ locale unchanged.
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::runtime_error&) {
        }
        if (comma.available()) {
            // A number formatted through the locale would come out as 0,000000 and break the
            // match.
            EXPECT_EQ(golden, SavedText(connector, XSAVE_DEFAULT));
        }
        std::locale::global(before);
    }
    EXPECT_EQ(golden, SavedText(connector, XSAVE_GALLERYITEM));

    // SavedText also expects S_OK, so these flavours succeed while writing nothing at all.
    for (XSAVE flavour : { XSAVE_LEGACY1, XSAVE_LEGACY2, XSAVE_WEBEXPORT })
        EXPECT_EQ("", SavedText(connector, flavour)) << flavour;
    EXPECT_EQ(E_INVALIDARG, connector->SaveToXML(XSAVE_DEFAULT, nullptr, 0));

    // A renamed end is written by its new name.
    sink->PutProperty(CStringProp(PROPERTYID(71), CAtlString(L"annotation.K2")));
    // The connector was joined before the rename, so the GUID has to be read from the end at save
    // time and not be a copy taken by Connect.
    EXPECT_NE(std::string::npos, SavedText(connector, XSAVE_DEFAULT).find("sink=\"annotation.K2\""));
    connector->Disconnect();
}

TEST(ConnectorXmlTest, ReadsItsGuidsAndWritesThemWhileItsEndsAreGone)
{
    RegisterGraphAnnotations();
    IAnnotation4Base* read = nullptr;
    // Only the one element is read, without a page, so there is nothing to join. The connector has
    // to keep both GUIDs as text. The object comes back with a reference that the Attach below
    // takes over.
    ASSERT_EQ(S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(kGolden, nullptr, &read, false));
    CComPtr<IAnnotation4Base> connector;
    connector.Attach(read);
    EXPECT_EQ(ANNOTATION_CONNECTION, connector->GetAnnotationType());
    EXPECT_EQ(CAtlString(L"annotation.C"), ObjectGuid(connector));
    CAtlString source, sink;
    ASSERT_TRUE(CAnnotationManipulator::GetConnectionGuids(connector, source, sink));
    EXPECT_EQ(CAtlString(L"annotation.S"), source);
    EXPECT_EQ(CAtlString(L"annotation.K"), sink);
    const std::string again = SavedText(connector, XSAVE_DEFAULT);
    // Tests for a suffix: the tail is 77 characters long, so in a text of 180 it must be found at
    // 103. A missing tail gives npos and fails.
    EXPECT_EQ(again.size() - std::strlen(kGoldenEnd), again.find(kGoldenEnd)) << again;

    // Markup and non-ASCII text in a GUID travel as text.
    IAnnotation4Base* odd = nullptr;
    ASSERT_EQ(S_OK,
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(
            "<connection source=\"&lt;b&gt;&amp;&quot;\xC3\xA9\"/>", nullptr, &odd, false));
    CComPtr<IAnnotation4Base> oddOne;
    oddOne.Attach(odd);
    CAnnotationManipulator::GetConnectionGuids(oddOne, source, sink);
    EXPECT_EQ(CAtlString(L"<b>&\"\u00E9"), source);
    // The variable still held annotation.K from the first connector, so this also shows that a
    // missing attribute overwrites the old value with an empty one.
    EXPECT_TRUE(sink.IsEmpty());
    EXPECT_NE(
        std::string::npos, SavedText(oddOne, XSAVE_DEFAULT).find("source=\"&lt;b&gt;&amp;&quot;\xC3\xA9\""));
    EXPECT_EQ(E_INVALIDARG, AsConnector(oddOne)->LoadFromXML(nullptr));
    RegisterAnnotationMaker(ANNOTATION_CONNECTION, nullptr);
}

TEST(ConnectorXmlTest, APageReadBackReconnectsEachConnectorOnce)
{
    PageMakers makers;
    // Only C can be joined. D repeats its pair, E has no source, F has neither end, G names a
    // source that is not on the page, and H names a connector as its sink.
    const char page[]
        = "<svg>"
          "<image xml:id=\"annotation.A\"/>"
          "<image xml:id=\"annotation.B\"/>"
          "<connection xml:id=\"annotation.C\" source=\"annotation.A\" sink=\"annotation.B\"/>"
          "<connection xml:id=\"annotation.D\" source=\"annotation.A\" sink=\"annotation.B\"/>"
          "<connection xml:id=\"annotation.E\" sink=\"annotation.B\"/>"
          "<connection xml:id=\"annotation.F\"/>"
          "<connection xml:id=\"annotation.G\" source=\"annotation.gone\" sink=\"annotation.B\"/>"
          // A connector is no end of another.
          "<connection xml:id=\"annotation.H\" source=\"annotation.A\" sink=\"annotation.F\"/>"
          "</svg>";
    CAnnotationArray objects;
    ASSERT_EQ(S_OK, ReadPage(page, objects));
    // Two images and six connectors: those that cannot be joined are kept and not dropped.
    ASSERT_EQ(8u, objects.GetCount());
    TestEndPoint* a = AsEnd(objects[0]);
    TestEndPoint* b = AsEnd(objects[1]);
    ASSERT_TRUE(a && b);
    CoAnnotationConnection* joined = AsConnector(objects[2]);
    ASSERT_TRUE(joined);
    EXPECT_TRUE(joined->IsEnabled());
    // Given one end, GetEndPoint answers the opposite one.
    EXPECT_EQ(static_cast<IAnnotation4Base*>(b), joined->GetEndPoint(static_cast<IAnnotation4Base*>(a)).p);
    EXPECT_TRUE(CAnnotationManipulator::IsConnectedTo(a, b));
    // The rest load and stay unconnected.
    for (size_t i = 3; i < 8; ++i) {
        // Indexes 3 to 7 are D to H.
        CoAnnotationConnection* loose = AsConnector(objects[i]);
        ASSERT_TRUE(loose) << i;
        EXPECT_FALSE(loose->IsEnabled()) << i;
        CAnnotationArray ends;
        loose->GetEndPoints(ends, true);
        EXPECT_EQ(0u, ends.GetCount()) << i;
    }
    // D names the same pair as C and is still not listed on either end.
    EXPECT_EQ(1u, a->ListedConnections());
    EXPECT_EQ(1u, b->ListedConnections());

    // Fixing up again changes nothing.
    CAnnotationManipulator::FixUpConnections(objects);
    EXPECT_EQ(1u, a->ListedConnections());
    EXPECT_EQ(1u, b->ListedConnections());

    // The page written again names the same ends.
    EXPECT_NE(std::string::npos,
        SavedText(joined, XSAVE_DEFAULT).find("source=\"annotation.A\" sink=\"annotation.B\""));
    // Index 4 is E. An end it never had is written as an empty attribute and not left out.
    EXPECT_NE(
        std::string::npos, SavedText(objects[4], XSAVE_DEFAULT).find("source=\"\" sink=\"annotation.B\""));

    CAnnotationArray scratch;
    // The call needs an array to work with; its contents are not looked at here.
    CAnnotationManipulator::DisconnectAll(a, scratch);
}

TEST(ConnectorXmlTest, WithoutTheLibraryNoConnectorIsMade)
{
    // Clears the maker first, because an earlier test may have left it registered.
    RegisterAnnotationMaker(ANNOTATION_CONNECTION, nullptr);
    IAnnotation4Base* read = nullptr;
    EXPECT_NE(S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(kGolden, nullptr, &read, false));
    EXPECT_EQ(nullptr, read);
    EXPECT_EQ(nullptr, CreateAnnotationObject(ANNOTATION_CONNECTION, nullptr).p);
    RegisterGraphAnnotations();
    // Registering a second time must be harmless.
    RegisterGraphAnnotations();
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(ANNOTATION_CONNECTION, nullptr);
    ASSERT_NE(nullptr, made.p);
    EXPECT_NE(nullptr, CoAnnotationConnection::MakeConnection(made));
    EXPECT_EQ(nullptr, CoAnnotationConnection::MakeConnection(nullptr));
    EXPECT_EQ(ObjectGuid(made), CoAnnotationConnection::MakeConnection(made)->GetConnectionGuid());
    // A connector is no end point.
    void* face = &face;
    // The pointer starts out non-null, so finding null afterwards proves that a refused request
    // clears it.
    EXPECT_EQ(E_NOINTERFACE, made->QueryInterface(UUID_IAnnotationConnectionEndPoint, &face));
    EXPECT_EQ(nullptr, face);
    RegisterAnnotationMaker(ANNOTATION_CONNECTION, nullptr);
}
