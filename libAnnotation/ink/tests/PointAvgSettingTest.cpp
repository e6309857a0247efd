// The setting is read once per process, by the first stroke made: this
// suite relies on CTest running each suite in a process of its own.

#include "CoAnnotationPen.h"
#include "Preferences.h"

#include <gtest/gtest.h>

namespace {

TEST(PointAvgSettingTest, TheFirstStrokeReadsTheSetting)
{
    ASSERT_EQ(1, CAnnotationInkbased::m_iAvgPoint);
    ASSERT_EQ(0,
        WritePreferenceInt(1,
            CAtlString(L"Software\\Orvan Technologies\\Orvan Board Drivers\\Orvan Scrivlet"),
            CAtlString(L"PointAvg"), 0, CAtlString(L"orvan.example")));
    CComPtr<IAnnotation4Base> pen = CoAnnotationPen::CreateInstance(nullptr);
    EXPECT_EQ(0, CAnnotationInkbased::m_iAvgPoint);
    EXPECT_FALSE(CAnnotationInkbased::IsAvgPointTurnedOn());

    // Raw points then, the pen-up point included.
    const IAnnotation4Base::Context none;
    pen->OnCreateButtonDown(none, 1, 1, 0, 1);
    tagRECT invalid;
    pen->OnCreateMouseMove(none, 2, 5, 0, 1, &invalid);
    pen->OnCreateButtonUp(none, 3, 9, 1);
    auto* stroke = static_cast<CoAnnotationPen*>(pen.p);
    ASSERT_EQ(3, stroke->GetNumberOfPoints());
    EXPECT_EQ(PointF(3, 9), stroke->GetPoint(2));

    // Read once: a later change is not seen.
    WritePreferenceInt(1, CAtlString(L"Software\\Orvan Technologies\\Orvan Board Drivers\\Orvan Scrivlet"),
        CAtlString(L"PointAvg"), 1, CAtlString(L"orvan.example"));
    CComPtr<IAnnotation4Base> second = CoAnnotationPen::CreateInstance(nullptr);
    EXPECT_EQ(0, CAnnotationInkbased::m_iAvgPoint);
}

} // namespace
