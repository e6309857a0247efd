/*
 * Tests how CLayoutManager mirrors points, rectangles and a matrix when the interface language
 * reads from right to left, and which shared string format it hands out. The language comes from a
 * static pointer in CBasicLayoutManager, which the fixture directs to a stub. Tests flip the
 * stub's flag between calls to change the direction. The string formats are static too, so the
 * fixture releases them before and after each test.
 */
#include "CLayoutManager.h"

#include "CBasicLayoutManager.h"
#include "GXMatrix.h"
#include "GXStringFormat.h"

#include <gtest/gtest.h>

namespace {

// An interface language whose direction the test switches.
class StubLanguage : public IGUILang {
public:
    bool IsUIRightToLeft() const override
    {
        ++asked;
        return rightToLeft;
    }
    void RefreshCurrentUILanguageCache() override { }
    bool IsCJKLanguage() const override { return false; }
    int GetCurrentUserLanguageID() override { return rightToLeft ? 0x040D : 0x0409; }
    CAtlString GetCurrentUserLanguageLocaleCode() override { return CAtlString(L"en_CA"); }
    CAtlString GetCurrentUserLanguageLocaleID4ICU() const override { return CAtlString(L"en_CA"); }

    bool rightToLeft = false;
    // Mutable because the const query IsUIRightToLeft counts its own calls.
    mutable int asked = 0;
};

class CLayoutManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = CBasicLayoutManager::m_pGUILang;
        // InitLayoutManager ignores its argument: set the pointer itself.
        CBasicLayoutManager::m_pGUILang = &m_language;
        CLayoutManager::ReleaseStringFormat();
    }
    void TearDown() override
    {
        CLayoutManager::ReleaseStringFormat();
        // The stub dies with the fixture, so the static pointer must not keep pointing at it.
        CBasicLayoutManager::m_pGUILang = m_saved;
    }

    StubLanguage m_language;
    IGUILang* m_saved = nullptr;
};

// Applies the six elements by hand, the last two being the shift. Mirroring about x = 50 can be
// written as -1, 0, 0, 1, 100, 0, which takes x = 10 to -10 + 100 = 90 and leaves y alone.
PointF mapped(const GXMatrix& matrix, PointF p)
{
    float e[6];
    matrix.GetElements(e, 6);
    return PointF(e[0] * p.X + e[2] * p.Y + e[4], e[1] * p.X + e[3] * p.Y + e[5]);
}

TEST_F(CLayoutManagerTest, LeftToRightChangesNothing)
{
    const boost::shared_ptr<GXMatrix> matrix
        = CLayoutManager::GetMirroringMatrixAccordingToCurrentGUILang(CRect(0, 0, 100, 50));
    ASSERT_TRUE(matrix);
    EXPECT_EQ(mapped(*matrix, PointF(10, 3)), PointF(10, 3));

    PointF point(10, 3);
    CLayoutManager::AdjustPointsAccordingToCurrentGUILang(&point, 1, 50);
    EXPECT_EQ(point, PointF(10, 3));
    CRect rect(10, 5, 30, 13);
    CLayoutManager::AdjustTargetRecAccordingtoCurrentGUILang(rect, CRect(0, 0, 100, 50));
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.right, 30);
    RectF rectF(10, 5, 20, 8);
    CLayoutManager::AdjustTargetRecAccordingtoCurrentGUILang(rectF, CRect(0, 0, 100, 50));
    EXPECT_EQ(rectF.X, 10);
}

TEST_F(CLayoutManagerTest, RightToLeftMirrorsAboutTheReferenceCentre)
{
    m_language.rightToLeft = true;
    const boost::shared_ptr<GXMatrix> matrix
        = CLayoutManager::GetMirroringMatrixAccordingToCurrentGUILang(CRect(0, 0, 100, 50));
    EXPECT_EQ(mapped(*matrix, PointF(10, 3)), PointF(90, 3));

    PointF points[] = { { 10, 3 }, { 60, 4 } };
    // The last argument is the x of the mirror axis: each x becomes 2 * 50 - x, so 10 goes to 90
    // and 60 to 40.
    CLayoutManager::AdjustPointsAccordingToCurrentGUILang(points, 2, 50);
    EXPECT_EQ(points[0], PointF(90, 3));
    EXPECT_EQ(points[1], PointF(40, 4));
    // A count of 0 must leave the array untouched, so the first point stays where the previous
    // call put it.
    CLayoutManager::AdjustPointsAccordingToCurrentGUILang(points, 0, 50);
    EXPECT_EQ(points[0], PointF(90, 3));

    struct Case {
        int referenceRight;
        int left, right;
    } const cases[] = {
        { 100, 70, 90 }, { 101, 71, 91 }, // centre 50.5
    };
    for (const Case& c : cases) {
        // The edges swap roles: the new left is 100 - 30 = 70 and the new right 100 - 10 = 90.
        // With a reference of 101 both move by one; a centre cut to 50 would wrongly give 70 and
        // 90 again.
        CRect rect(10, 5, 30, 13);
        CLayoutManager::AdjustTargetRecAccordingtoCurrentGUILang(rect, CRect(0, 0, c.referenceRight, 50));
        EXPECT_EQ(rect.left, c.left) << c.referenceRight;
        EXPECT_EQ(rect.right, c.right) << c.referenceRight;
        EXPECT_EQ(rect.top, 5);
        EXPECT_EQ(rect.bottom, 13);
    }

    RectF rectF(10, 5, 20, 8);
    CLayoutManager::AdjustTargetRecAccordingtoCurrentGUILang(rectF, CRect(0, 0, 100, 50));
    // X is the left edge, so the width is taken off as well: 100 - 10 - 20 = 70.
    EXPECT_EQ(rectF.X, 70);
    EXPECT_EQ(rectF.Y, 5);
    EXPECT_EQ(rectF.Width, 20);
    EXPECT_EQ(rectF.Height, 8);
}

TEST_F(CLayoutManagerTest, AsksTheLanguageOnEveryCall)
{
    PointF point(10, 3);
    CLayoutManager::AdjustPointsAccordingToCurrentGUILang(&point, 1, 50);
    EXPECT_EQ(point, PointF(10, 3));
    m_language.rightToLeft = true;
    CLayoutManager::AdjustPointsAccordingToCurrentGUILang(&point, 1, 50);
    EXPECT_EQ(point, PointF(90, 3));
    // One question for each of the two calls. A remembered direction would leave the count at 1
    // and the second point unmirrored.
    EXPECT_EQ(m_language.asked, 2);
}

TEST_F(CLayoutManagerTest, SharedFormatsFollowTheDirection)
{
    GXStringFormat* leftToRight = CLayoutManager::GetStringFormat();
    ASSERT_NE(leftToRight, nullptr);
    EXPECT_EQ(leftToRight->GetFormatFlags(), 0);
    EXPECT_EQ(leftToRight->GetLineAlignment(), GXStringAlignmentCenter);

    m_language.rightToLeft = true;
    GXStringFormat* rightToLeft = CLayoutManager::GetStringFormat();
    ASSERT_NE(rightToLeft, nullptr);
    EXPECT_NE(rightToLeft, leftToRight);
    EXPECT_EQ(rightToLeft->GetFormatFlags(), GXStringFormatFlagsDirectionRightToLeft);
    EXPECT_EQ(rightToLeft->GetLineAlignment(), GXStringAlignmentCenter);
    // Asking again in the same direction must return the same object, not an equal copy.
    EXPECT_EQ(CLayoutManager::GetStringFormat(), rightToLeft);

    // Held until released: then new ones are made.
    const boost::shared_ptr<GXStringFormat> held = CLayoutManager::m_pStringFormatRtoL;
    CLayoutManager::ReleaseStringFormat();
    EXPECT_FALSE(CLayoutManager::m_pStringFormatRtoL);
    EXPECT_FALSE(CLayoutManager::m_pStringFormatLtoR);
    // The old format is still alive through held, so a new one cannot land at its address and the
    // pointers can be compared.
    EXPECT_NE(CLayoutManager::GetStringFormat(), held.get());
    EXPECT_EQ(CLayoutManager::GetStringFormat()->GetFormatFlags(), GXStringFormatFlagsDirectionRightToLeft);
}

TEST_F(CLayoutManagerTest, BindsTheProcessLanguageWhenNoneIsSet)
{
    // TearDown puts the saved pointer back, so the language bound here does not reach other tests.
    CBasicLayoutManager::m_pGUILang = nullptr;
    CLayoutManager::GetStringFormat();
    EXPECT_NE(CBasicLayoutManager::m_pGUILang, nullptr);
}

} // namespace
