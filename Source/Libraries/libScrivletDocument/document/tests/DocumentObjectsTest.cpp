// Operations on page objects across the whole lesson, on a lesson of three
// real pages: finding by identifier and GUID, announcing a GUID change,
// moving every page's objects into its protected layer and cutting every
// connection.

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "GraphAnnotations.h"
#include "IDocumentUIState.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "TestBox.h"
#include "TestEndPoint.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A box that has no GUID to give.
class ObjectsNoGuidBox : public TestBox {
public:
    HRESULT GetProperty(CAnnProp* property) override
    {
        // Fails for property 71 alone, the one ObjectsBox keeps the GUID in; other requests, a
        // null one included, go on to TestBox.
        if (property && int(property->m_ID) == 71)
            return E_FAIL;
        return TestBox::GetProperty(property);
    }
};

// Attach takes the new box without adding a reference, so the returned pointer is what keeps it
// alive. With no argument property 71 is left unset.
CComPtr<IAnnotation4Base> ObjectsBox(const wchar_t* guid = nullptr)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    box->put_RawPosition(10, 10, 60, 60, true);
    if (guid)
        box->PutProperty(CStringProp(PROPERTYID(71), CAtlString(guid)));
    return box;
}

// Narrows through the ANSI code page. The expected file and page names pass through here just as
// the announced ones do, so both sides are converted alike.
std::string ObjectsText(const CAtlString& text)
{
    return std::string(CAtlStringA(text.GetString()).GetString());
}

class DocumentObjectsTest : public ::testing::Test {
protected:
    DocumentObjectsTest()
        : document(mosaiq::test::MakeNewTestLesson())
    {
        // Real connectors.
        RegisterGraphAnnotations();
        // A new lesson has one page; the two added to its first group make the three that the
        // tests index as 0 to 2.
        const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
        document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
        document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
        document->GetPageListModel()->GetPageIDs(pages);
        // A constructor cannot use gtest's ASSERT macros, so a wrong count is recorded here but
        // the test body still runs.
        EXPECT_EQ(3u, pages.GetCount());
    }
    // The index counts into the identifiers read once by the constructor, so it must stay below 3.
    boost::shared_ptr<IScrivPageModel> Page(unsigned index)
    {
        return document->GetPageListModel()->GetPageModel(pages[index]);
    }
    // The master list hands out the identifier that the foreground then refers to, hence the
    // order. With foreground false the object is in the master list only and not in the page's
    // foreground.
    ANNOTATION_ID Place(unsigned page, IAnnotation4Base* object, bool foreground = true)
    {
        const ANNOTATION_ID id = Page(page)->AddToMasterList(object, false);
        if (foreground) {
            EXPECT_EQ(S_OK, Page(page)->AddToForeground(id, 0xFFFFFFFFu));
        }
        return id;
    }

    boost::shared_ptr<CScrivletDocument> document;
    CAtlArray<PAGE_ID> pages;
};

// One object sits only in the master list of page 1, the other in the foreground of page 2, so a
// search of foregrounds alone, or of the first page alone, would miss one.
TEST_F(DocumentObjectsTest, FindsByIdentifierInEveryObjectOfEveryPage)
{
    CComPtr<IAnnotation4Base> hidden = ObjectsBox();
    CComPtr<IAnnotation4Base> shown = ObjectsBox();
    const ANNOTATION_ID hiddenId = Place(1, hidden, false);
    const ANNOTATION_ID shownId = Place(2, shown);
    EXPECT_EQ(hidden.p, document->FindAnnotation(hiddenId).p);
    EXPECT_EQ(shown.p, document->FindAnnotation(shownId).p);
    EXPECT_FALSE(document->FindAnnotation(shownId + 1000));
}

// The object on page 2 is added before the one on page 0, so the match must follow page order and
// not the order of adding.
TEST_F(DocumentObjectsTest, AGuidOnTwoPagesFindsTheEarlierPage)
{
    CComPtr<IAnnotation4Base> later = ObjectsBox(L"{twice}");
    CComPtr<IAnnotation4Base> earlier = ObjectsBox(L"{twice}");
    Place(2, later);
    Place(0, earlier);
    // Master list only: a look-up by GUID must reach objects outside the foreground too.
    Place(1, ObjectsBox(L"{once}"), false);
    EXPECT_EQ(earlier.p, document->AnnotationForGUID(L"{twice}").p);
    EXPECT_TRUE(document->AnnotationForGUID(L"{once}"));
    EXPECT_FALSE(document->AnnotationForGUID(L"{none}"));
}

TEST_F(DocumentObjectsTest, AGuidChangeTellsFilePageAndBothGuids)
{
    std::vector<std::string> events;
    // The events are compared straight after the calls, so the handler has to run before each
    // notification returns.
    document->GetNotifier()->AnnotationGuidChanged +=
        [&](CAtlString file, CAtlString page, CAtlString before, CAtlString after) {
            events.push_back(ObjectsText(file) + "|" + ObjectsText(page) + "|" + ObjectsText(before) + "|"
                + ObjectsText(after));
        };
    document->SetNewFileName(COrvanFilePath(CAtlString(L"/tmp/Lesson one.scrivlet")));
    // Read back from the document, so the expectation holds whatever spelling the path class gives
    // the name.
    const std::string file = ObjectsText(document->GetFileName().GetFilePathString());
    // The notification is given no page; the one it reports is the current page, set here to the
    // second.
    document->GetDocUIState()->SetCurrentPage(pages[1], true, false);
    const std::string page = ObjectsText(pages[1].GetText());

    CComPtr<IAnnotation4Base> before = ObjectsBox(L"{before}");
    CComPtr<IAnnotation4Base> after = ObjectsBox(L"{after}");
    CComPtr<IAnnotation4Base> silent;
    silent.Attach(new ObjectsNoGuidBox);
    CComPtr<IAnnotation4Base> none;
    document->NotifyAnnotationGuidChange(before, after);
    document->NotifyAnnotationGuidChange(silent, after);
    document->NotifyAnnotationGuidChange(none, after);
    document->NotifyAnnotationGuidChange(before, none);
    // Four calls give two events: a GUID that cannot be read is announced as empty text, while a
    // null object on either side announces nothing.
    EXPECT_EQ((std::vector<std::string> {
                  file + "|" + page + "|{before}|{after}", file + "|" + page + "||{after}" }),
        events);
}

TEST_F(DocumentObjectsTest, EveryPageMovesItsLockedObjectsIntoItsProtectedLayer)
{
    for (unsigned p = 0; p < 3; ++p) {
        CComPtr<IAnnotation4Base> locked = ObjectsBox();
        // Properties 5 and 24 are put on one box of each page; the second box, without them, has
        // to stay where it is.
        locked->PutProperty(CLongProp(PROPERTYID(5), 30));
        locked->PutProperty(CBoolProp(PROPERTYID(24), true));
        Place(p, locked);
        Place(p, ObjectsBox());
    }
    EXPECT_EQ(S_OK, document->MoveAnnotationsToProtectedLayer());
    for (unsigned p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(Page(p)->GetProtectedNonRepeatingPattern());
        // Two objects were placed and one moved away: 2 - 1 = 1 left in the foreground.
        EXPECT_EQ(1u, Page(p)->GetForegroundAnnotationCount());
    }
}

TEST_F(DocumentObjectsTest, DisconnectingLeavesNoConnectorConnected)
{
    std::vector<CComPtr<IAnnotation4Base>> ends;
    std::vector<CComPtr<IAnnotation4Base>> connectors;
    // Page 1 gets no connector, so the cutting must carry on past a page without any.
    for (unsigned p : { 0u, 2u }) {
        CComPtr<IAnnotation4Base> first;
        first.Attach(static_cast<IAnnotation4Base*>(new TestEndPoint(ANNOTATION_EQUATION)));
        CComPtr<IAnnotation4Base> second;
        second.Attach(static_cast<IAnnotation4Base*>(new TestEndPoint(ANNOTATION_2DGRAPH)));
        // Connections name their ends by GUID.
        first->PutProperty(
            CStringProp(PROPERTYID(71), p ? CAtlString(L"{equation2}") : CAtlString(L"{equation0}")));
        second->PutProperty(
            CStringProp(PROPERTYID(71), p ? CAtlString(L"{graph2}") : CAtlString(L"{graph0}")));
        Place(p, first);
        Place(p, second);
        CComPtr<IAnnotation4Base> connector = CAnnotationManipulator::Connect(first, second);
        ASSERT_TRUE(connector);
        Place(p, connector);
        // Enabled only once both ends and the connector itself are on the page.
        CAnnotationManipulator::EnableConnection(connector);
        ends.push_back(first);
        ends.push_back(second);
        connectors.push_back(connector);
    }
    // Without this check the later one would also pass for ends that had never been joined.
    for (const auto& end : ends)
        ASSERT_TRUE(CAnnotationManipulator::IsConnected(end));
    document->DisconnectAnnotations();
    for (const auto& end : ends)
        EXPECT_FALSE(CAnnotationManipulator::IsConnected(end));
    // The other side of the link: the connector must no longer list an end point, besides the ends
    // no longer reporting a connection.
    for (const auto& connector : connectors) {
        CAnnotationArray joined;
        CAnnotationManipulator::GetEndPoints(connector, joined, false);
        EXPECT_EQ(0u, joined.GetCount());
    }
    // Cutting connections must not cost the lesson a page.
    EXPECT_EQ(3u, document->GetPageListModel()->GetNumberOfPages());
}

} // namespace
