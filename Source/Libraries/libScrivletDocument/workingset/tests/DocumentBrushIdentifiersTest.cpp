// Brush identifiers belong to the open lessons: opening another lesson does
// not hand out again an identifier that one of them holds.

#include "CComPtr.h"
#include "GXBrushConfigure.h"
#include "GXBrushHelper.h"
#include "IORVANXMLWriter.h"
#include "WorkingSetTestLesson.h"

#include <memory>
#include <set>
#include <vector>

// Brushes made in turns by two lessons, a third one opening and closing in
// between: the fill definitions each lesson writes for its page are one per
// brush, since no identifier of an open lesson is handed out again (a page
// save writes each identifier's definition once).
TEST(DocumentBrushIdentifiersTest, EveryBrushOfAPageKeepsItsOwnDefinition)
{
    WorkingSetTestLesson first;
    std::unique_ptr<WorkingSetTestLesson> second;
    std::vector<GXBrushConfigure> firstBrushes;
    std::vector<GXBrushConfigure> secondBrushes;
    const auto make = [](WorkingSetTestLesson& lesson, std::vector<GXBrushConfigure>& brushes, int n) {
        const QString picture = lesson.WritePicture(QString("fill%1.png").arg(n), qRgb(10 * n, 20, 30));
        GXBrushConfigure brush;
        lesson.set->CreateBrushOnFileInStagingArea(WorkingSetTestLesson::PathOf(picture), brush);
        EXPECT_EQ(brush.GetActiveBrushType(), GXBrushConfigure::Texture);
        brushes.push_back(brush);
    };
    for (int turn = 0; turn < 4; ++turn) {
        make(first, firstBrushes, turn);
        if (!second)
            second = std::make_unique<WorkingSetTestLesson>();
        make(*second, secondBrushes, turn);
        if (turn == 1) {
            WorkingSetTestLesson third;
        }
    }

    for (const std::vector<GXBrushConfigure>* brushes : { &firstBrushes, &secondBrushes }) {
        CComPtr<IORVANXMLWriter> writer;
        ASSERT_EQ(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer), S_OK);
        GXBrushHelper::BeginSaveSVG();
        std::set<int> ids;
        int written = 0;
        for (const GXBrushConfigure& brush : *brushes) {
            ids.insert(brush.m_ID);
            if (GXBrushHelper::IsBrushSaved(brush.m_ID))
                continue;
            EXPECT_EQ(brush.GenerateSVG(writer), S_OK);
            GXBrushHelper::AddSavedBrush(brush.m_ID);
            ++written;
        }
        GXBrushHelper::EndSaveSVG();
        EXPECT_EQ(ids.size(), brushes->size());
        EXPECT_EQ(written, int(brushes->size())) << writer->get_output().GetString();
    }
}
