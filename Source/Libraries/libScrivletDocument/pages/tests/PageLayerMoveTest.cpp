// Moving a page's objects into its protected layer through the page
// description: the page's lists are emptied and read back, and kept when the
// read fails.

#include "CScrivPageModel.h"

#include "CScrivletDocument.h"
#include "CStringProp.h"
#include "MakeTestLesson.h"
#include "TestBox.h"
#include "xmlpage.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The boxes differ just in their top edge; the tests tell them apart by pointer and id.
CComPtr<IAnnotation4Base> LayerMoveBox(float top)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    box->put_RawPosition(10, top, 60, top + 20, true);
    return box;
}

// The description and its reading stand in for the page files: the
// description holds the page's objects, the read registers a stranger first
// and answers what the test says.
class LayerMovePage : public CScrivPageModel {
public:
    using CScrivPageModel::CScrivPageModel;
    void GetTemplateInfoFromPage(boost::shared_ptr<CTemplateInfo>* page) override
    {
        // Leaving the caller's pointer untouched is how this page says that it has no description.
        if (!describe)
            return;
        *page = boost::make_shared<CTemplateInfo>(nullptr);
        GetAnnotationArray((*page)->m_arrAnnotations);
    }
    int ReadPageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page) override
    {
        ++reads;
        // Taken on entry, before the stranger is added, so it tells whether the move had emptied
        // the foreground and both patterns by the time of the read.
        seenEmpty = GetForegroundAnnotationCount() == 0 && !GetProtectedNonRepeatingPattern()
            && !GetProtectedRepeatingPattern();
        // The stranger is registered even when the read then answers with a failure, so a rollback
        // has to remove it as well as bring the old objects back.
        const ANNOTATION_ID id = AddToMasterList(LayerMoveBox(500), true);
        AddToForeground(id, 0xFFFFFFFFu);
        return readResult;
    }

    // The tests set the first two fields to steer the page and read the other two to see what the
    // move did.
    bool describe = true;
    int readResult = E_FAIL;
    int reads = 0;
    bool seenEmpty = false;
};

// Starts each test with three foreground objects and both protected patterns, so that a move has
// every kind of content to lose.
class PageLayerMoveTest : public ::testing::Test {
protected:
    PageLayerMoveTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new LayerMovePage(document.get(), PAGE_ID(L"page8.svg"), CAtlString(L"Layer")))
    {
        // The fixture holds its own references, so the checks can compare object identity after
        // the model has let go of them.
        first = LayerMoveBox(10);
        second = LayerMoveBox(50);
        tool = LayerMoveBox(90);
        corner = LayerMoveBox(0);
        tiles = LayerMoveBox(0);
        firstId = model->AddToMasterList(first, true);
        secondId = model->AddToMasterList(second, true);
        toolId = model->AddToMasterList(tool, true);
        model->AddToForeground(firstId, 0xFFFFFFFFu);
        model->AddToForeground(secondId, 0xFFFFFFFFu);
        // Above the tool boundary.
        model->AddToForeground(toolId, 0xFFFFFFFEu);
        model->SetProtectedNonRepeatingPattern(corner);
        model->SetProtectedRepeatingPattern(tiles);
    }
    std::vector<ANNOTATION_ID> Order()
    {
        CAtlArray<ANNOTATION_ID> ids;
        model->GetAnnotationIDArray(ids);
        return std::vector<ANNOTATION_ID>(ids.GetData(), ids.GetData() + ids.GetCount());
    }
    // Checks the order, both lookups and the patterns. The count of 3 shows that the stranger from
    // the failed read is gone.
    void ExpectFormerPage()
    {
        EXPECT_EQ((std::vector<ANNOTATION_ID> { firstId, secondId, toolId }), Order());
        EXPECT_TRUE(model->FindInMasterList(firstId) == first);
        EXPECT_TRUE(model->FindInMasterList(secondId) == second);
        EXPECT_TRUE(model->FindInMasterList(toolId) == tool);
        CAtlArray<CComPtr<IAnnotation4Base>> all;
        model->GetAllAnnotations(all);
        EXPECT_EQ(3u, all.GetCount());
        EXPECT_TRUE(model->AnnotationForGUID(GuidOf(second)) == second);
        EXPECT_TRUE(model->GetProtectedNonRepeatingPattern() == corner);
        EXPECT_TRUE(model->GetProtectedRepeatingPattern() == tiles);
    }
    // Fetches the text of property 71, the key by which AnnotationForGUID finds an object.
    static CAtlString GuidOf(IAnnotation4Base* object)
    {
        CStringProp guid(PROPERTYID(71));
        object->GetProperty(&guid);
        return guid.m_Value;
    }

    // The model keeps to this order too: it is made from the document and has to be destroyed
    // before it.
    boost::shared_ptr<CScrivletDocument> document;
    std::unique_ptr<LayerMovePage> model;
    CComPtr<IAnnotation4Base> first, second, tool, corner, tiles;
    ANNOTATION_ID firstId = 0, secondId = 0, toolId = 0;
};

TEST_F(PageLayerMoveTest, FailedReadBackKeepsThePage)
{
    // The second round starts from the page the first one restored, so a rollback that leaves
    // traces shows up there. The failure code must come back unchanged.
    for (int failure : { int(E_FAIL), int(E_OUTOFMEMORY) }) {
        model->readResult = failure;
        EXPECT_EQ(failure, model->MoveAnnotationsToProtectedLayer());
        EXPECT_TRUE(model->seenEmpty);
        ExpectFormerPage();
    }
    EXPECT_EQ(2, model->reads);
    // A new object still goes below the tool.
    const ANNOTATION_ID probe = model->AddToMasterList(LayerMoveBox(200), true);
    // The index asks for the top, yet the object lands at 2, after first and second and below the
    // tool. This shows that the tool boundary was restored along with the list.
    model->AddToForeground(probe, 0xFFFFFFFFu);
    EXPECT_EQ(2u, model->GetForegroundAnnotationIndex(probe));
    model->RemoveFromForeground(probe);
}

TEST_F(PageLayerMoveTest, WithoutADescriptionNothingChanges)
{
    model->describe = false;
    EXPECT_EQ(E_FAIL, model->MoveAnnotationsToProtectedLayer());
    // The move stops before it empties anything: without a description the read is not even tried.
    EXPECT_EQ(0, model->reads);
    ExpectFormerPage();
}

TEST_F(PageLayerMoveTest, ReadBackReplacesTheLists)
{
    // A positive read result counts as success just like 0, and both are reported as S_OK. In the
    // second round the stranger of the first is cleared too, so the count is 1 again.
    for (int result : { 0, 2 }) {
        model->readResult = result;
        EXPECT_EQ(S_OK, model->MoveAnnotationsToProtectedLayer()) << result;
        // Only what the read registered is on the page.
        EXPECT_EQ(1u, model->GetForegroundAnnotationCount());
        EXPECT_FALSE(model->FindInMasterList(firstId));
        EXPECT_FALSE(model->GetProtectedNonRepeatingPattern());
    }
}

} // namespace
