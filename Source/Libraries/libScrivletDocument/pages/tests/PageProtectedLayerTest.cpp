// Flattening the protected layer into one group: the corner piece, one
// column of clones of the repeating piece and the locked groupable objects.

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "IAnnotation4List.h"
#include "MakeTestLesson.h"
#include "PageTestSupport.h"
#include "xmlpage.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Gives access to a group's members. The tests assert that the result is set before using it,
// since flattening may leave no group at all.
CComPtr<IAnnotation4List> PageProtectedLayerList(IAnnotation4Base* group)
{
    return CAnnotationManipulator::MakeList(group);
}

// The rectangle holds x, y, width and height, whereas Tile::Make takes left, top, right and
// bottom. A tile made with 30, 0, 130, 100 reads back as 30, 0, 100, 100.
RectF PageProtectedLayerBounds(IAnnotation4Base* object)
{
    RectF bounds;
    object->get_RawPosition(&bounds);
    return bounds;
}

// Makes an object with the given value in property 5 and reads property 24 back, so that a tile
// which ignored SetCanGroup fails here and not later in the move. All these objects share one
// position, and the tests tell them apart by pointer.
CComPtr<IAnnotation4Base> PageProtectedLayerObject(int64_t lock, bool canGroup)
{
    pagestest::Tile* tile = nullptr;
    CComPtr<IAnnotation4Base> object = pagestest::Tile::Make(1, 2, 3, 4, ANNOTATION_RASTERIMAGE, &tile);
    EXPECT_EQ(S_OK, object->PutProperty(CLongProp(PROPERTYID(5), lock)));
    tile->SetCanGroup(canGroup);
    CBoolProp read(PROPERTYID(24));
    EXPECT_EQ(S_OK, object->GetProperty(&read));
    EXPECT_EQ(canGroup, read.m_Value);
    return object;
}

// Reads the same property that PageProtectedLayerObject sets, so a test can compare the lock
// before and after the move.
int64_t PageProtectedLayerLock(IAnnotation4Base* object)
{
    CLongProp lock(PROPERTYID(5));
    object->GetProperty(&lock);
    return lock.m_Value;
}

class PageProtectedLayerTest : public testing::Test {
protected:
    // Declared before the page, so it is set up first and is still in force when the page and its
    // objects are destroyed.
    pagestest::PictureMakerScope pictures;
    CTemplateInfo page { nullptr };
};

} // namespace

TEST_F(PageProtectedLayerTest, CornerPieceAndAColumnOfClones)
{
    CComPtr<IAnnotation4Base> corner = pagestest::Tile::Make(0, 0, 200, 150, ANNOTATION_COLLECTION);
    pagestest::Tile* piece = nullptr;
    page.m_pNonRepeatingLayer = corner;
    page.m_pRepeatingLayer = pagestest::Tile::Make(30, 0, 130, 100, ANNOTATION_COLLECTION, &piece);
    EXPECT_EQ(S_OK, page.MoveAnnotationsToProtectedLayer());

    // The layer must now hold a new group that wraps the corner piece, not the corner piece
    // itself.
    ASSERT_NE(
        static_cast<IAnnotation4Base*>(corner), static_cast<IAnnotation4Base*>(page.m_pNonRepeatingLayer));
    CComPtr<IAnnotation4List> group = PageProtectedLayerList(page.m_pNonRepeatingLayer);
    ASSERT_TRUE(group);
    // One corner piece and five clones.
    ASSERT_EQ(6u, group->GetCount());
    EXPECT_EQ(static_cast<IAnnotation4Base*>(corner),
        static_cast<IAnnotation4Base*>(group->GetSubAnnotationByIndex(0)));
    // The column starts at the corner's lower edge, 150, and goes down by the piece's height of
    // 100: clone 1 lies at 150, clone 2 at 250 and clone 5 at 550. The left edge stays at the
    // piece's own 30.
    for (unsigned i = 1; i < 6; ++i)
        EXPECT_EQ(RectF(30, 150 + 100 * float(i - 1), 100, 100),
            PageProtectedLayerBounds(group->GetSubAnnotationByIndex(i)))
            << i;
    // The original is not a member of the group. It takes the place after the last clone, 150 + 5
    // * 100 = 650, and remains the repeating layer.
    EXPECT_EQ(RectF(30, 650, 100, 100), piece->Bounds()) << "the piece moves below the clones";
    EXPECT_EQ(static_cast<IAnnotation4Base*>(piece), static_cast<IAnnotation4Base*>(page.m_pRepeatingLayer));
}

TEST_F(PageProtectedLayerTest, LowPiecesAreNotTiledNorMoved)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Heights that cannot drive a column: half a unit, zero, not a number and infinite. A height
    // of 1 is still tiled, as ClonesStopAtTheLargestPage shows.
    for (float height : { 0.5f, 0.0f, nan, std::numeric_limits<float>::infinity() }) {
        // A fresh page for each height keeps a result of one pass out of the next.
        CTemplateInfo low(nullptr);
        pagestest::Tile* piece = nullptr;
        low.m_pRepeatingLayer = pagestest::Tile::Make(0, 0, 100, 1, ANNOTATION_COLLECTION, &piece);
        // The piece is made with an ordinary height and then stretched, the lower edge being 10 +
        // height, which is itself not a number or infinite in the last two cases.
        piece->put_RawPosition(0, 10, 100, 10 + height, true);
        EXPECT_EQ(S_OK, low.MoveAnnotationsToProtectedLayer());
        EXPECT_FALSE(low.m_pNonRepeatingLayer) << "an empty group is no corner piece";
        // Only the top edge is compared, because a rectangle with a height that is not a number
        // would not even equal itself.
        EXPECT_EQ(10.0f, piece->Bounds().Y) << height;
    }
}

TEST_F(PageProtectedLayerTest, LockedGroupableObjectsMoveUnlocked)
{
    // Only objects that have lock 30 and can be grouped are to move. One object fails each
    // condition, and both stand between movers, so that removing entries while walking the array
    // is tested too.
    CComPtr<IAnnotation4Base> moved1 = PageProtectedLayerObject(30, true);
    CComPtr<IAnnotation4Base> cannotGroup = PageProtectedLayerObject(30, false);
    CComPtr<IAnnotation4Base> otherLock = PageProtectedLayerObject(2, true);
    CComPtr<IAnnotation4Base> moved2 = PageProtectedLayerObject(30, true);
    CComPtr<IAnnotation4Base> moved3 = PageProtectedLayerObject(30, true);
    // The casts give the braced list a single element type. Each raw pointer is then wrapped
    // again, so the page's array holds its own reference.
    for (IAnnotation4Base* object : { static_cast<IAnnotation4Base*>(moved1),
             static_cast<IAnnotation4Base*>(cannotGroup), static_cast<IAnnotation4Base*>(otherLock),
             static_cast<IAnnotation4Base*>(moved2), static_cast<IAnnotation4Base*>(moved3) })
        page.m_arrAnnotations.Add(CComPtr<IAnnotation4Base>(object));
    EXPECT_EQ(S_OK, page.MoveAnnotationsToProtectedLayer());

    // What stays behind keeps its order.
    ASSERT_EQ(2u, page.m_arrAnnotations.GetCount());
    EXPECT_EQ(static_cast<IAnnotation4Base*>(cannotGroup),
        static_cast<IAnnotation4Base*>(page.m_arrAnnotations[0]));
    EXPECT_EQ(
        static_cast<IAnnotation4Base*>(otherLock), static_cast<IAnnotation4Base*>(page.m_arrAnnotations[1]));
    // An object that is not moved keeps its lock.
    EXPECT_EQ(30, PageProtectedLayerLock(cannotGroup));
    CComPtr<IAnnotation4List> group = PageProtectedLayerList(page.m_pNonRepeatingLayer);
    ASSERT_TRUE(group);
    // The movers come in page order, although they were not neighbours on the page.
    ASSERT_EQ(3u, group->GetCount());
    EXPECT_EQ(static_cast<IAnnotation4Base*>(moved1),
        static_cast<IAnnotation4Base*>(group->GetSubAnnotationByIndex(0)));
    EXPECT_EQ(static_cast<IAnnotation4Base*>(moved2),
        static_cast<IAnnotation4Base*>(group->GetSubAnnotationByIndex(1)));
    EXPECT_EQ(static_cast<IAnnotation4Base*>(moved3),
        static_cast<IAnnotation4Base*>(group->GetSubAnnotationByIndex(2)));
    // Moving clears the lock to 0.
    for (IAnnotation4Base* object : { static_cast<IAnnotation4Base*>(moved1),
             static_cast<IAnnotation4Base*>(moved2), static_cast<IAnnotation4Base*>(moved3) })
        EXPECT_EQ(0, PageProtectedLayerLock(object));
}

TEST_F(PageProtectedLayerTest, ClonesStopAtTheLargestPage)
{
    // At a height of 1, a page of two billion would need as many clones, so the count has to be
    // capped.
    page.m_nPageHeight = 2000000000;
    page.m_pRepeatingLayer = pagestest::Tile::Make(0, 0, 800, 1, ANNOTATION_COLLECTION);
    EXPECT_EQ(S_OK, page.MoveAnnotationsToProtectedLayer());
    CComPtr<IAnnotation4List> group = PageProtectedLayerList(page.m_pNonRepeatingLayer);
    ASSERT_TRUE(group);
    // There is no corner piece here, so the clones start at index 0 and y 0, and clone 5999, the
    // last one, lies at y 5999.
    EXPECT_EQ(6000u, group->GetCount());
    EXPECT_EQ(RectF(0, 5999, 800, 1), PageProtectedLayerBounds(group->GetSubAnnotationByIndex(5999)));
}

TEST_F(PageProtectedLayerTest, APageMovesItsLockedPictureIntoTheLayer)
{
    const auto document = mosaiq::test::MakeTestLesson();
    CScrivPageModel model(document.get(), PAGE_ID(L"page9.svg"), CAtlString(L"Layer"));
    CComPtr<IAnnotation4Base> locked = PageProtectedLayerObject(30, true);
    CComPtr<IAnnotation4Base> free = PageProtectedLayerObject(0, true);
    // The object is first registered to get its id, and the foreground then refers to it by that
    // id.
    model.AddToForeground(model.AddToMasterList(locked, true), 0xFFFFFFFFu);
    const ANNOTATION_ID freeId = model.AddToMasterList(free, true);
    model.AddToForeground(freeId, 0xFFFFFFFFu);

    // The same move started from the page model, which has to take the locked object out of its
    // foreground as well as put it into the group.
    EXPECT_EQ(S_OK, model.MoveAnnotationsToProtectedLayer());
    EXPECT_EQ(1u, model.GetForegroundAnnotationCount());
    EXPECT_EQ(static_cast<IAnnotation4Base*>(free),
        static_cast<IAnnotation4Base*>(model.GetForegroundAnnotationByIndex(0)));
    // The page had no protected layer before, so the group holds nothing but the moved picture.
    CComPtr<IAnnotation4List> group = PageProtectedLayerList(model.GetProtectedNonRepeatingPattern());
    ASSERT_TRUE(group);
    ASSERT_EQ(1u, group->GetCount());
    EXPECT_EQ(static_cast<IAnnotation4Base*>(locked),
        static_cast<IAnnotation4Base*>(group->GetSubAnnotationByIndex(0)));
    EXPECT_EQ(0, PageProtectedLayerLock(locked));
}
