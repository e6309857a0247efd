// Display names of the command types and the types that keep positions
// inside groups.

#include "UndoRedoTypeNames.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// Pins the text undoRedoTypeToString gives for each command type, and the answers of
// NeedToSaveSubPositions. The three tests share no state and can run in any order. This first one
// walks a hand-written table whose row number must equal the enumerator's value, so row 18 is
// UNDOREDO_ERASING, and a renumbered enumerator fails as surely as a wrong name. The other two
// cast raw integers to the enum instead, which lets them ask about codes that have no enumerator,
// such as 118 or -1.
TEST(UndoRedoTypeNamesTest, EveryCodeHasItsName)
{
    // Written from the enumerators, not copied from the table under test.
    const std::vector<std::pair<tagUNDOREDOTYPE, const char*>> names = {
        { UNDOREDO_NOUNDOREDONAME, "NoUndoRedoName" },
        { UNDOREDO_COLOR, "Color" },
        { UNDOREDO_FILLCOLOR, "FillColor" },
        { UNDOREDO_LINETHICKNESS, "LineThickness" },
        { UNDOREDO_HYPERLINK, "Hyperlink" },
        { UNDOREDO_HYPERLINKLAUNCHTYPE, "HyperlinkLaunchType " },
        { UNDOREDO_LOCKINPLACE, "LockInPlace" },
        { UNDOREDO_TEXTCHANGE, "TextChange" },
        { UNDOREDO_TEXTITALIC, "TextItalic" },
        { UNDOREDO_TEXTBOLD, "TextBold" },
        { UNDOREDO_TEXTUNDERLINE, "TextUnderline" },
        { UNDOREDO_TEXTFONTCHANGE, "TextFontChange" },
        { UNDOREDO_LINEENDS, "LineEnds" },
        { UNDOREDO_MIRRORED, "Mirrored" },
        { UNDOREDO_CLEARPAGE, "ClearPage" },
        { UNDOREDO_TEXT, "Text" },
        { UNDOREDO_EQUATION, "Equation" },
        { UNDOREDO_PASTE, "Paste" },
        { UNDOREDO_ERASING, "Erasing" },
        { UNDOREDO_WRITING, "Writing" },
        { UNDOREDO_SHAPE, "Shape" },
        { UNDOREDO_LINE, "Line" },
        { UNDOREDO_CLONE, "Clone" },
        { UNDOREDO_BACKGROUNDTRANSPARENCY, "BackgroundTransparency" },
        { UNDOREDO_ORDER, "Order" },
        { UNDOREDO_DELETE, "Delete" },
        { UNDOREDO_UNGROUP, "Ungroup" },
        { UNDOREDO_GROUP, "Group" },
        { UNDOREDO_RECOGNIZE, "Recognize" },
        { UNDOREDO_RESIZE, "Resize" },
        { UNDOREDO_ROTATE, "Rotate" },
        { UNDOREDO_MOVEROTATIONPOINT, "MoveRotationPoint" },
        { UNDOREDO_MOVE, "Move" },
        { UNDOREDO_DRAGCOPY, "DragCopy" },
        { UNDOREDO_DROP, "Drop" },
        { UNDOREDO_REMOVEFROMCONTAINER, "RemoveFromContainer" },
        { UNDOREDO_TRANSPARENCY, "Transparency" },
        { UNDOREDO_RENAMEPAGE, "RenamePage" },
        { UNDOREDO_DRAGANDDROP, "DragAndDrop" },
        { UNDOREDO_DASHSTYLE, "DashStyle" },
        { UNDOREDO_BACKGROUNDCOLOR, "BackgroundColor" },
        { UNDOREDO_TABLECELLCOLOR, "TableCellColor" },
        { UNDOREDO_PROPERTYCHANGES, "PropertyChanges" },
        { UNDOREDO_GRAPHICINSERTION, "GraphicInsertion" },
        { UNDOREDO_INSERTHYPERLINK, "InsertHyperlink" },
        { UNDOREDO_DELETEATTACHMENT, "DeleteAttachment" },
        { UNDOREDO_ADDATTACHMENT, "AddAttachment" },
        { UNDOREDO_CUTATTACHMENT, "CutAttachment" },
        { UNDOREDO_ADDPAGE, "AddPage" },
        { UNDOREDO_CLONEPAGE, "ClonePage" },
        { UNDOREDO_DELETEPAGE, "DeletePage" },
        { UNDOREDO_DRAGCOPYPAGE, "DragCopyPage" },
        { UNDOREDO_SCREENCAPTURE, "ScreenCapture" },
        { UNDOREDO_SCREENSHADE, "ScreenShade" },
        { UNDOREDO_ADDTEMPLATE, "AddTemplate" },
        { UNDOREDO_SOUND, "Sound" },
        { UNDOREDO_VIDEO, "Video" },
        { UNDOREDO_SOUNDLAUNCHTYPE, "SoundLaunchType" },
        { UNDOREDO_SCREENSHADEMOVE, "ScreenShadeMove" },
        { UNDOREDO_SCREENSHADEOPEN, "ScreenShadeOpen" },
        { UNDOREDO_SCREENSHADECLOSE, "ScreenShadeClose" },
        { UNDOREDO_INFINITECLONE, "InfiniteClone" },
        { UNDOREDO_CUT, "Cut" },
        { UNDOREDO_INSERTTABLE, "InsertTable" },
        { UNDOREDO_MERGECELLS, "MergeCells" },
        { UNDOREDO_SPLITCELL, "SplitCell" },
        { UNDOREDO_DELETECOLUMN, "DeleteColumn" },
        { UNDOREDO_INSERTCOLUMN, "InsertColumn" },
        { UNDOREDO_DELETEROW, "DeleteRow" },
        { UNDOREDO_INSERTROW, "InsertRow" },
        { UNDOREDO_MOVESEPERATOR, "MoveSeperator" },
        { UNDOREDO_ADJUSTCELLSSIZE, "AdjustCellsSize" },
        { UNDOREDO_INSERTQUESTION, "InsertQuestion" },
        { UNDOREDO_INSERTTITLEPAGE, "InsertTitlePage" },
        { UNDOREDO_INSERTANSWERKEY, "InsertAnswerKey" },
        { UNDOREDO_EDITANSWER, "EditAnswer" },
        { UNDOREDO_INSERTCHOICE, "InsertChoice" },
        { UNDOREDO_STARTTEST, "StartTest" },
        { UNDOREDO_FINISHVOTING, "FinishVoting" },
        { UNDOREDO_CLEARRESULTS, "ClearResults" },
        { UNDOREDO_PANELVARIABLECHANGE, "PanelVariableChange" },
        { UNDOREDO_ALIGNANNOTATIONS, "AlignAnnotations" },
        { UNDOREDO_ADDPAGEGROUP, "AddPageGroup" },
        { UNDOREDO_THEMEAPPLIED, "ThemeApplied" },
        { UNDOREDO_DELETEPAGEGROUP, "DeletePageGroup" },
        { UNDOREDO_REORDERPAGEGROUP, "ReorderPageGroup" },
        { UNDOREDO_RENAMEGROUP, "RenameGroup" },
        { UNDOREDO_TABLESHADE, "TableShade" },
        { UNDOREDO_REMOVECELLS, "RemoveCells" },
        { UNDOREDO_SCREENSHADEMAXIMIZE, "ScreenShadeMaximize" },
        { UNDOREDO_PAGERECORDINGCHANGED, "PageRecordingChanged" },
        { UNDOREDO_OBJECTANIMATIONCHANGED, "ObjectAnimationChanged" },
        { UNDOREDO_THEMEDELETE, "ThemeDelete" },
        { UNDOREDO_RECOGNIZEMATHINK, "RecognizeMathInk" },
        { UNDOREDO_CANCELRECOGNIZEMATHINK, "CancelRecognizeMathInk" },
        { UNDOREDO_MATHACTION, "MathAction" },
        { UNDOREDO_GENERATEGRAPH, "GenerateGraph" },
        { UNDOREDO_GENERATETABLE, "GenerateTable" },
        { UNDOREDO_CONNECT, "Connect" },
        { UNDOREDO_DISCONNECT, "Disconnect" },
        { UNDOREDO_MOVEVERTEX, "MoveVertex" },
        { UNDOREDO_INSERTPROTRACTOR, "InsertProtractor" },
        { UNDOREDO_INSERTRULER, "InsertRuler" },
        { UNDOREDO_INSERTCOMPASS, "InsertCompass" },
        { UNDOREDO_RULERWIDTH, "RulerWidth" },
        { UNDOREDO_RULERUNITS, "RulerUnits" },
        { UNDOREDO_COMPASSFLIPPED, "CompassFlipped" },
        { UNDOREDO_COMPASSSPREAD, "CompassSpread" },
        { UNDOREDO_PROTRACTORSTYLE, "ProtractorStyle" },
        { UNDOREDO_SHAPEDIVISION, "ShapeDivision" },
        { UNDOREDO_ADDGRAPHPOINT, "AddGraphPoint" },
        { UNDOREDO_INSERTGRAPH, "InsertGraph" },
        { UNDOREDO_INSERTNUMBERLINE, "InsertNumberLine" },
        { UNDOREDO_REFLECTSHAPE, "ReflectShape" },
        { UNDOREDO_IMAGEOPTIMIZATION, "Image Optimization" },
        { UNDOREDO_UNKNOWN, "Unknown" },
        { UNDOREDO_ACTIVECONTENT, "Active Content" },
        { UNDOREDO_3DROTATE, "3D Rotate" },
    };
    // The loop below can't notice a row missing from the end: with the last one gone, rows 0 to
    // 116 would still match their codes. The fixed count closes that gap, and a type added to the
    // table has to raise it.
    ASSERT_EQ(names.size(), 118u);
    for (size_t i = 0; i < names.size(); ++i) {
        // With the count above, this shows that the codes run from 0 to 117 without a hole or a
        // repeat. If the row for code 5 were left out, UNDOREDO_LOCKINPLACE (6) would sit at index
        // 5 and the test would stop there, rather than report each later row as well.
        ASSERT_EQ(int(names[i].first), int(i)) << "the copy skips a code";
        // Compares characters, not addresses, so a trailing or inner space counts. A mismatch
        // doesn't end the loop, and one run lists every wrong name with its code.
        EXPECT_STREQ(undoRedoTypeToString(names[i].first), names[i].second) << "code " << i;
    }
}

// Checks the edges of the code range by number. 117 is the last code with a name of its own and
// 118 the first past it; negative codes must fall back too, which a test against the upper end
// alone would miss on a signed value. Code 115 is a real entry that reads "Unknown", so that text
// alone doesn't tell whether a code was in range. The closing check compares two char pointers,
// hence addresses: a fresh buffer for each call would fail it.
TEST(UndoRedoTypeNamesTest, OddNamesAndCodesOutsideTheTable)
{
    // The codes are plain integers because several have no enumerator. A new type appended as 118
    // would break the row that expects "Unknown" there; that row then has to move to the new first
    // free code.
    const struct {
        int32_t code;
        const char* name;
    } cases[] = {
        { 5, "HyperlinkLaunchType " },
        { 70, "MoveSeperator" },
        { 115, "Unknown" },
        { 117, "3D Rotate" },
        { 118, "Unknown" },
        { -1, "Unknown" },
        { INT32_MIN, "Unknown" },
        { INT32_MAX, "Unknown" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(undoRedoTypeToString(tagUNDOREDOTYPE(c.code)), c.name) << "code " << c.code;
    // Nineteen letters and the space at the end make 20. The length is stated apart from the
    // literals, so trimming the space in the name and in both tables would still fail here.
    EXPECT_EQ(std::strlen(undoRedoTypeToString(UNDOREDO_HYPERLINKLAUNCHTYPE)), 20u);
    // One constant for the process, however often it is asked.
    EXPECT_EQ(undoRedoTypeToString(UNDOREDO_MOVE), undoRedoTypeToString(UNDOREDO_MOVE));
}

// Expects true for exactly three of the codes tried: 18 (UNDOREDO_ERASING), 26 (UNDOREDO_UNGROUP)
// and 27 (UNDOREDO_GROUP). Codes outside the enumerators must give false, not fail.
TEST(UndoRedoTypeNamesTest, OnlyErasingAndGroupingKeepSubPositions)
{
    // The false rows sit close around the true ones: 25 and 28 enclose the pair 26 and 27, and 19
    // follows 18, so a range comparison that is off by one shows up. 0 and 117 are the two ends of
    // the enumerators, -1 and 1000 lie beyond them.
    const struct {
        int32_t code;
        bool keeps;
    } cases[] = {
        { 18, true },
        { 26, true },
        { 27, true },
        { 25, false },
        { 28, false },
        { 0, false },
        { 19, false },
        { 117, false },
        { -1, false },
        { 1000, false },
    };
    // Each row is checked even after a failure, and the message gives the code, since the compared
    // values are only true or false.
    for (const auto& c : cases)
        EXPECT_EQ(NeedToSaveSubPositions(tagUNDOREDOTYPE(c.code)), c.keeps) << "code " << c.code;
}

} // namespace
