// Many lessons in one process, as a host opens them all day while one
// lesson stays open: each made, filled, saved and closed leaves nothing
// behind.

#include "EveryObjectLesson.h"
#include "HeapInUse.h"
#include "IGroupListModel.h"
#include "MakeTestLesson.h"
#include "Sanitized.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void LessonLifetimeOne(const QString& file)
{
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    for (int i = 0; i < 2; ++i)
        document->GetPageListController()->AddPageWithGroup(
            document->GetGroupListModel()->GetGroupFromIndex(0), 0xFFFFFFFFu, false);
    everyobject::Fill(*document, true);
    EXPECT_EQ(
        S_OK, document->SaveToScrivletFile(COrvanFilePath(CAtlString(file)), nullptr, false, false, false));
}

} // namespace

// What the first lessons leave (caches filled once) is kept; from the tenth
// on, a lesson's objects, its pairs of question pieces and the fill
// identifiers it used go with it.
TEST(LessonLifetimeTest, TwoHundredLessonsLeaveNoMemoryBehind)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("lesson.scrivlet"));
    const boost::shared_ptr<CScrivletDocument> open = mosaiq::test::MakeNewTestLesson();
    size_t afterTenth = 0;
    // Each lesson is saved with its flushes; under a sanitizer, where each
    // takes several times as long, fewer still show a lesson left behind.
    const int lessons = mosaiq::test::kSanitized ? 60 : 200;
    for (int i = 1; i <= lessons; ++i) {
        LessonLifetimeOne(file);
        ASSERT_FALSE(::testing::Test::HasFailure()) << "lesson " << i;
        if (i == 10)
            afterTenth = mosaiq::test::heapInUse();
    }
    const size_t afterLast = mosaiq::test::heapInUse();
    EXPECT_LT(afterLast, afterTenth + 1024 * 1024)
        << afterTenth << " bytes in use after the tenth lesson, " << afterLast << " after the last";
}
