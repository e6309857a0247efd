// Edits of page objects made through a real lesson's page controllers, each
// as one command opened as the host opens it: undo must bring the whole
// lesson back as it was, redo as the edit left it, twice over.

#include "CPageNameUndoBit.h"
#include "CUndoRedoRecord.h"
#include "UndoRoundTrip.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using undoroundtrip::Edit;
using undoroundtrip::RoundTripLesson;

// A change recorded by hand that puts back nothing.
class RoundTripForgetfulBit : public CUndoBit {
public:
    bool Undo() override { return true; }
    bool Redo() override { return true; }
};

// The check itself: a faithful undo passes, and a forgetful one or an edit
// that changes nothing is reported with what differs.
TEST(UndoRoundTripCheckTest, ReportsWhatAnUndoFailsToBringBack)
{
    struct Row {
        const char* name;
        bool faithful;
        const char* newName; // null: the edit changes nothing
        std::vector<std::string> reported;
    };
    const Row rows[] = {
        { "a rename put back", true, "Brüche", {} },
        { "a rename left as it is", false, "Brüche", { "after undo", "page 0 page", " name differs", "Brüche" } },
        { "nothing changed", true, nullptr, { "the edit changed nothing" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RoundTripLesson lesson;
        const boost::shared_ptr<IScrivPageController> page = lesson.Controller();
        const Edit edit { UNDOREDO_RENAMEPAGE, POINTER_ID(), [&] {
                             const CAtlString old = lesson.Model()->GetPageName();
                             const CAtlString now = row.newName ? CAtlString(QString::fromUtf8(row.newName).toStdWString().c_str()) : old;
                             // The model alone, so that only the bit below is recorded.
                             lesson.Model()->SetPageName(now);
                             boost::shared_ptr<CUndoBit> bit;
                             if (row.faithful)
                                 bit = boost::make_shared<CPageNameUndoBit>(page, old, now);
                             else
                                 bit = boost::make_shared<RoundTripForgetfulBit>();
                             lesson.Manager().GetUndoRedoRecord(POINTER_ID())->AddUndoBit(bit);
                         } };
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            lesson.Check(edit);
        }
        std::string messages;
        for (int i = 0; i < failures.size(); ++i)
            messages += failures.GetTestPartResult(i).message() + std::string("\n");
        EXPECT_EQ(row.reported.empty(), messages.empty()) << messages;
        for (const std::string& part : row.reported)
            EXPECT_NE(std::string::npos, messages.find(part)) << part << " not in\n" << messages;
    }
}

} // namespace
