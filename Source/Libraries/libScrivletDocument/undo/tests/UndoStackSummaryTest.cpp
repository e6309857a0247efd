// The redo stack's summary lets a move skip records that name other
// objects; it must never let one through that names the moved object, even
// after the records changed while they waited on the stack.

#include "CAnnotationMovedBit.h"
#include "TestBox.h"
#include "UndoTestLesson.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using undotest::Text;
using SummaryNames = std::vector<std::string>;

// Objects 0 to 3 on one page; 0 and 1 were each moved in a command named
// "a" and "b" and both undone, so the redo stack holds a over b.
class SummaryLesson : public undotest::UndoLesson {
public:
    SummaryLesson()
        : UndoLesson(1)
    {
        for (int i = 0; i < 4; ++i) {
            CComPtr<IAnnotation4Base> box;
            box.Attach(new TestBox());
            const ANNOTATION_ID id = Controller(0)->AddToMasterList(box, true);
            EXPECT_EQ(S_OK, Controller(0)->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID()));
            ids.push_back(id);
        }
        a = Move(0, L"a");
        b = Move(1, L"b");
        Manager().Undo();
        Manager().Undo();
        EXPECT_EQ((SummaryNames { "b", "a" }), RedoNames());
    }

    // Moves the object in a command of its own; answers the command's record.
    boost::shared_ptr<CUndoRedoRecord> Move(size_t object, const wchar_t* name = L"move")
    {
        CUndoRedoManager& manager = Manager();
        const int status = manager.StartCommand(UNDOREDO_MOVE, POINTER_ID(), 0, CAtlString());
        EXPECT_EQ(5, status);
        const boost::shared_ptr<CUndoRedoRecord> record = manager.GetUndoRedoRecord(POINTER_ID());
        manager.RenameCommand(CAtlString(name), POINTER_ID());
        Controller(0)->OffsetAnnotation(ids.at(object), 1, 0, 1.0f, POINTER_ID());
        manager.FinishCommand(status, POINTER_ID());
        return record;
    }

    // The redo stack's names, bottom first; the stack is left as it was.
    SummaryNames RedoNames()
    {
        CUndoRedoManager& manager = Manager();
        SummaryNames names;
        while (manager.CanRedo()) {
            names.insert(names.begin(), Text(manager.GetCustomRedoString()));
            manager.Redo(false);
        }
        for (size_t i = 0; i < names.size(); ++i)
            manager.Undo();
        return names;
    }

    std::vector<ANNOTATION_ID> ids;
    boost::shared_ptr<CUndoRedoRecord> a;
    boost::shared_ptr<CUndoRedoRecord> b;
};

TEST(UndoStackSummaryTest, AMovePrunesExactlyTheRecordsNamingItsObject)
{
    struct Row {
        const char* name;
        // Runs after a move of object 3 has let the manager summarise the
        // redo stack.
        std::function<void(SummaryLesson&)> meanwhile;
        size_t moved;
        SummaryNames left;
    } const rows[] = {
        { "Unrelated", [](SummaryLesson&) {}, 2, { "b", "a" } },
        { "Named", [](SummaryLesson&) {}, 0, { "b" } },
        { "GrownOnTheStack",
            [](SummaryLesson& lesson) {
                lesson.a->AddUndoBit(boost::make_shared<CAnnotationMovedBit>(
                    lesson.Controller(0), lesson.ids[2], RectF(), RectF(0, 0, 1, 1)));
            },
            2, { "b" } },
        { "ShrunkOnTheStack",
            [](SummaryLesson& lesson) {
                std::map<std::set<unsigned>, boost::shared_ptr<CUndoBit>> bits;
                lesson.b->GetMetadata(bits);
                ASSERT_EQ(1u, bits.size());
                lesson.b->RemoveUndoBit(bits.begin()->second);
            },
            1, { "b", "a" } },
        // No record names the group itself, but one names a member.
        { "GroupOfANamedObject",
            [](SummaryLesson& lesson) {
                CAtlArray<ANNOTATION_ID> members, notGrouped;
                members.Add(lesson.ids[1]);
                members.Add(lesson.ids[2]);
                const long group = lesson.Controller(0)->DoGroup(members, notGrouped, POINTER_ID());
                ASSERT_GE(group, 0);
                lesson.ids.push_back(ANNOTATION_ID(group));
            },
            4, { "a" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SummaryLesson lesson;
        lesson.Move(3);
        EXPECT_EQ((SummaryNames { "b", "a" }), lesson.RedoNames());
        row.meanwhile(lesson);
        lesson.Move(row.moved);
        EXPECT_EQ(row.left, lesson.RedoNames());
    }
}

} // namespace
