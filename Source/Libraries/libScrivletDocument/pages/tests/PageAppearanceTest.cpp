// The page's appearance apart from its objects: background, screen shade,
// protected patterns, theme and mixed reality; and the heights the content
// needs.

#include "CScrivPageModel.h"

#include "CScrivletDocument.h"
#include "CScrivletTheme.h"
#include "CScrivletThemeController.h"
#include "MakeTestLesson.h"
#include "MixedRealityHotspot.h"
#include "TestBox.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Attach takes over the pointer without adding a reference, so the box is released with the last
// CComPtr that holds it. Left and right are fixed at 10 and 60, because these tests vary only the
// vertical extent.
CComPtr<IAnnotation4Base> AppearanceBox(float top, float bottom)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    box->put_RawPosition(10, top, 60, bottom, true);
    return box;
}

// Does what the real controller does on Update: forgets the page's theme.
class CountingThemeController : public CScrivletThemeController {
public:
    using CScrivletThemeController::CScrivletThemeController;
    // The page is recorded before the theme is cleared, and also when no model is set, so the list
    // counts every request. Clearing the theme through the model is what turns
    // IsThemeAppliedOnAPage false after a change by hand.
    long Update(PAGE_ID page) override
    {
        updates.push_back(page);
        if (model)
            model->SetPageTheme({});
        return S_OK;
    }
    std::vector<PAGE_ID> updates;
    // Not owned. It stays null until a page model exists, and it must be reset before that model
    // is destroyed.
    CScrivPageModel* model = nullptr;
};

class ThemeCountingDocument : public CScrivletDocument {
public:
    explicit ThemeCountingDocument(const COrvanDirectoryPath& folder)
        : CScrivletDocument(folder, COrvanDirectoryPath(), CAtlString(L"Untitled"), nullptr, COrvanFilePath(),
            COrvanFilePath(), 100)
        , themes(boost::make_shared<CountingThemeController>(this))
    {
    }
    // The model reaches the counting controller through this override, so a test sees each update
    // request without a real theme change.
    boost::shared_ptr<IScrivletThemeController> GetThemeController() override { return themes; }
    // Kept under the derived type so that tests can read updates and set model without a cast.
    boost::shared_ptr<CountingThemeController> themes;
};

class PageAppearanceTest : public ::testing::Test {
protected:
    // The initialisers rely on the member order: document is declared before model, whose
    // constructor takes document.get(). On destruction the order is reversed, so the model goes
    // while its document still exists.
    PageAppearanceTest()
        : document(boost::make_shared<ThemeCountingDocument>(mosaiq::test::MakeTestLessonFolder()))
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page2.svg"), CAtlString(L"Shapes")))
    {
        EXPECT_EQ(S_OK, document->Initialize());
        document->themes->model = model.get();
    }
    // This body runs before the members are destroyed, so the controller no longer points at the
    // model when the model goes.
    ~PageAppearanceTest() override { document->themes->model = nullptr; }

    // Sets the theme directly on the model. This adds nothing to the controller's updates, so a
    // test that counts them sees only the changes that follow.
    void Theme()
    {
        model->SetPageTheme(boost::make_shared<CScrivletTheme>(CAtlString(L"theme1"), document.get()));
    }
    // The master list must come first, because it hands out the id that the foreground takes. The
    // index 0xFFFFFFFF asks for the top of the z-order instead of a given place.
    ANNOTATION_ID Place(IAnnotation4Base* object)
    {
        const ANNOTATION_ID id = model->AddToMasterList(object, false);
        EXPECT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
        return id;
    }

    boost::shared_ptr<ThemeCountingDocument> document;
    std::unique_ptr<CScrivPageModel> model;
};

TEST_F(PageAppearanceTest, BackgroundColourIsTurnedToArgb)
{
    // The setter takes red in the lowest byte, the getter returns alpha first and blue last. So
    // 0x000000FF becomes 0xFFFF0000, and 0x00332211 becomes 0xFF112233 with full alpha added.
    model->SetBackgroundColor(0x000000FFu);
    EXPECT_EQ(GXBrushConfigure::Solid, model->GetBackgroundBrush().GetActiveBrushType());
    EXPECT_EQ(0xFFFF0000u, model->GetBackgroundColor());
    model->SetBackgroundColor(0x00332211u);
    EXPECT_EQ(0xFF112233u, model->GetBackgroundColor());

    GXBrushConfigure clear;
    clear.m_BrushType = GXBrushConfigure::Transparent;
    model->SetBackgroundBrush(clear);
    EXPECT_EQ(GXBrushConfigure::Transparent, model->GetBackgroundBrush().GetActiveBrushType());
    // With a transparent brush the colour reads as white with zero alpha, not as the last solid
    // colour 0xFF112233.
    EXPECT_EQ(0xFFFFFFu, model->GetBackgroundColor());
}

TEST_F(PageAppearanceTest, HandChangesDetachTheTheme)
{
    CComPtr<IAnnotation4Base> pattern = AppearanceBox(0, 100);
    // One call for each setter that counts as a change by hand. They run in turn on the same
    // model, so each starts from the state the one before left.
    const std::vector<std::function<void()>> changes = {
        [&] { model->SetBackgroundColor(0x00FF0000u); },
        [&] { model->SetBackgroundBrush(GXBrushConfigure()); },
        [&] { model->SetProtectedNonRepeatingPattern(pattern); },
        [&] { model->SetProtectedRepeatingPattern(pattern); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Without a theme the controller is not asked.
        document->themes->updates.clear();
        // The page has no theme at this point: the first round starts without one, and in later
        // rounds the update of the round before has cleared it.
        changes[i]();
        EXPECT_TRUE(document->themes->updates.empty()) << i;

        Theme();
        EXPECT_TRUE(model->IsThemeAppliedOnAPage());
        changes[i]();
        // An assertion, not an expectation, because the next line reads updates[0].
        ASSERT_EQ(1u, document->themes->updates.size()) << i;
        EXPECT_TRUE(document->themes->updates[0] == PAGE_ID(L"page2.svg")) << i;
        EXPECT_FALSE(model->IsThemeAppliedOnAPage()) << i;
    }
}

TEST_F(PageAppearanceTest, EachPageAsksItsOwnLesson)
{
    boost::shared_ptr<ThemeCountingDocument> other
        = boost::make_shared<ThemeCountingDocument>(mosaiq::test::MakeTestLessonFolder());
    ASSERT_EQ(S_OK, other->Initialize());
    // It has the same page id as the fixture's page, so only the document pointer can lead the
    // request to the right controller.
    CScrivPageModel page(other.get(), PAGE_ID(L"page2.svg"), CAtlString(L"Shapes"));
    other->themes->model = &page;
    // The fixture's page gets a theme too. Otherwise a request sent to the wrong lesson would
    // change nothing there and the last checks would prove little.
    Theme();
    page.SetPageTheme(boost::make_shared<CScrivletTheme>(CAtlString(L"theme1"), other.get()));
    page.SetBackgroundColor(0x00FF0000u);
    EXPECT_EQ(1u, other->themes->updates.size());
    EXPECT_TRUE(document->themes->updates.empty());
    EXPECT_TRUE(model->IsThemeAppliedOnAPage());
    EXPECT_FALSE(page.IsThemeAppliedOnAPage());
}

TEST_F(PageAppearanceTest, ThemeAccessors)
{
    EXPECT_FALSE(model->GetPageTheme());
    EXPECT_TRUE(model->GetThemeID().IsEmpty());
    Theme();
    ASSERT_TRUE(model->GetPageTheme());
    EXPECT_TRUE(model->IsThemeAppliedOnAPage());
    model->SetPageTheme({});
    EXPECT_FALSE(model->IsThemeAppliedOnAPage());
}

// The masks 1, 2, 4 and 8 stand for the bottom, top, right and left edge. An edge less than 15
// from the page border snaps to it: a top of 10 becomes 0, a top of 15 stays. Once the snapped
// shade covers the whole page, the mask turns to 15, all four edges.
TEST_F(PageAppearanceTest, ShadeEdgesSnapToTheBorder)
{
    // The bottom cases count from this height: 586 is 14 away from 600 and snaps, 585 is 15 away
    // and does not.
    ASSERT_EQ(600, model->GetPageHeight());
    struct Case {
        CRect rect;
        unsigned edges;
        CRect expected;
        unsigned expectedEdges;
    } cases[] = {
        { CRect(0, 10, 800, 600), 2, CRect(0, 0, 800, 600), 15 },
        { CRect(0, 15, 800, 600), 2, CRect(0, 15, 800, 600), 2 },
        { CRect(0, 0, 786, 600), 4, CRect(0, 0, 800, 600), 15 },
        { CRect(0, 0, 785, 600), 4, CRect(0, 0, 785, 600), 4 },
        { CRect(0, 0, 800, 586), 1, CRect(0, 0, 800, 600), 15 },
        { CRect(0, 0, 800, 585), 1, CRect(0, 0, 800, 585), 1 },
        { CRect(14, 0, 800, 600), 8, CRect(0, 0, 800, 600), 15 },
        { CRect(15, 0, 800, 600), 8, CRect(15, 0, 800, 600), 8 },
        // Other masks are kept as given, even near the border.
        { CRect(3, 4, 790, 590), 0, CRect(3, 4, 790, 590), 0 },
        { CRect(3, 4, 790, 590), 6, CRect(3, 4, 790, 590), 6 },
    };
    for (const Case& c : cases) {
        model->SetScreenShade(c.rect, c.edges);
        CRect shade;
        // The call returns the mask and fills the rectangle, so it must run before shade is
        // compared below.
        EXPECT_EQ(c.expectedEdges, model->GetScreenShade(shade))
            << c.rect.left << "," << c.rect.top << " " << c.edges;
        EXPECT_TRUE(shade == c.expected)
            << c.rect.left << "," << c.rect.top << " " << c.edges << ": " << shade.left << "," << shade.top
            << "," << shade.right << "," << shade.bottom;
    }
}

TEST_F(PageAppearanceTest, ShadeBottomFollowsThePageHeight)
{
    // The box ends at 970 and the page adds 30 below it, which gives 1000. A shade bottom of 990
    // is then 10 from the border and snaps to the new height, not to 600.
    Place(AppearanceBox(0, 970));
    ASSERT_TRUE(model->RecalculatePageHeight());
    ASSERT_EQ(1000, model->GetPageHeight());
    model->SetScreenShade(CRect(0, 0, 800, 990), 1);
    CRect shade;
    EXPECT_EQ(15u, model->GetScreenShade(shade));
    EXPECT_EQ(1000, shade.bottom);
}

// The second release makes the rectangle of the first one the old shade. The mask returned with it
// is still the 2 given to SetScreenShade.
TEST_F(PageAppearanceTest, OldShadeIsTheOneBeforeTheLastMouseUp)
{
    model->SetScreenShade(CRect(0, 100, 800, 600), 2);
    model->ShadeLayerMouseUp(CRect(1, 2, 3, 4));
    model->ShadeLayerMouseUp(CRect(5, 6, 7, 8));
    CRect old;
    EXPECT_EQ(2u, model->GetOldShade(old));
    EXPECT_TRUE(old == CRect(1, 2, 3, 4));
    // The shade itself is not touched.
    CRect shade;
    model->GetScreenShade(shade);
    EXPECT_TRUE(shade == CRect(0, 100, 800, 600));
}

TEST_F(PageAppearanceTest, PatternsAndThePageHeight)
{
    EXPECT_FALSE(model->GetProtectedNonRepeatingPattern());
    EXPECT_FALSE(model->GetProtectedRepeatingPattern());
    // A repeating pattern fills any height: it does not grow the page.
    CComPtr<IAnnotation4Base> tiles = AppearanceBox(0, 900);
    model->SetProtectedRepeatingPattern(tiles);
    EXPECT_TRUE(model->GetProtectedRepeatingPattern() == tiles);
    EXPECT_EQ(600, model->GetPageHeight());
    model->SetProtectedNonRepeatingPattern({});
    EXPECT_EQ(600, model->GetPageHeight());

    // It has the same extent as the tiles, so the different page height comes only from the
    // pattern's role.
    CComPtr<IAnnotation4Base> corner = AppearanceBox(0, 900);
    model->SetProtectedNonRepeatingPattern(corner);
    EXPECT_TRUE(model->GetProtectedNonRepeatingPattern() == corner);
    // The setter itself grows the page to 900 plus 30, without a call to RecalculatePageHeight.
    EXPECT_EQ(930, model->GetPageHeight());
}

TEST_F(PageAppearanceTest, MixedReality)
{
    EXPECT_FALSE(model->IsMixedRealityHotSpot());
    EXPECT_FALSE(model->GetMixedRealityHotspots());
    model->SetAsMixedRealityHotSpot();
    ASSERT_TRUE(model->GetMixedRealityHotspots());
    EXPECT_TRUE(model->IsMixedRealityHotSpot());
    // The list stays the same one.
    boost::shared_ptr<CMixedRealityHotspot> list = model->GetMixedRealityHotspots();
    // The page counts as a hotspot only while its list is enabled, so having a list is not enough.
    // Setting the hotspot again enables the existing list instead of making a new one.
    list->SetEnable(false);
    EXPECT_FALSE(model->IsMixedRealityHotSpot());
    model->SetAsMixedRealityHotSpot();
    EXPECT_EQ(list, model->GetMixedRealityHotspots());
    EXPECT_TRUE(model->IsMixedRealityHotSpot());

    // The mode is a flag of its own: it is still false after the hotspot has been set twice.
    EXPECT_FALSE(model->GetMixedRealityMode());
    model->SetMixedRealityMode(true);
    EXPECT_TRUE(model->GetMixedRealityMode());
}

// Content that passes the page's 600 gets 30 added, up to a limit of 6000: 950 gives 980, while
// 5990 would give 6020 and is cut to 6000. Content that ends at 400 leaves the height at 600.
TEST_F(PageAppearanceTest, UsedHeightOfTheContent)
{
    struct Case {
        float bottom;
        long used;
        long recalculated;
    } cases[] = {
        { 950, 980, 980 },
        { 5990, 6000, 6000 },
        { 7000, 6000, 6000 },
        { 1e30f, 6000, 6000 },
        { std::numeric_limits<float>::infinity(), 6000, 6000 },
        { 400, 600, 600 },
        // NaN is no position.
        { std::nanf(""), 600, 600 },
    };
    for (const Case& c : cases) {
        // A new page for each case, because a page grown by one case would not shrink back to 600
        // for the next.
        CScrivPageModel page(document.get(), PAGE_ID(L"page7.svg"), CAtlString(L"Tall"));
        const ANNOTATION_ID id = page.AddToMasterList(AppearanceBox(10, c.bottom), false);
        ASSERT_EQ(S_OK, page.AddToForeground(id, 0xFFFFFFFFu));
        EXPECT_EQ(c.used, page.GetUsedPageHeight()) << c.bottom;
        // The result tells whether the height changed, so it is false where the page stays at 600.
        EXPECT_EQ(c.recalculated != 600, page.RecalculatePageHeight()) << c.bottom;
        EXPECT_EQ(c.recalculated, page.GetPageHeight()) << c.bottom;
    }
}

TEST_F(PageAppearanceTest, UsedHeightMayBeBelowThePage)
{
    Place(AppearanceBox(10, 1200));
    ASSERT_TRUE(model->RecalculatePageHeight());
    ASSERT_EQ(1230, model->GetPageHeight());
    // The tall box has to leave the foreground first, or its 1200 would still decide the used
    // height. It is the only object, so index 0 finds it.
    model->RemoveFromForeground(model->GetForegroundAnnotationByIndex(0));
    Place(AppearanceBox(10, 700));
    // Here 700 stays 700: the box ends inside the page of 1230, so the 30 that the first box got
    // is not added.
    EXPECT_EQ(700, model->GetUsedPageHeight());
    // The page never shrinks here.
    EXPECT_FALSE(model->RecalculatePageHeight());
    EXPECT_EQ(1230, model->GetPageHeight());
}

TEST_F(PageAppearanceTest, PatternOutsideNumbersCountsAsTheLargestPage)
{
    for (float bottom : { 1e30f, -std::numeric_limits<float>::infinity(), std::nanf("") }) {
        CScrivPageModel page(document.get(), PAGE_ID(L"page8.svg"), CAtlString(L"Corner"));
        page.SetProtectedNonRepeatingPattern(AppearanceBox(0, bottom));
        // Comparing NaN with 0 gives false, so NaN and minus infinity both expect 600. Only 1e30
        // is cut to the limit of 6000.
        EXPECT_EQ(bottom > 0 ? 6000 : 600, page.GetPageHeight()) << bottom;
    }
}

} // namespace
