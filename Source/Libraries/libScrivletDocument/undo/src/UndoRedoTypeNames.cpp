/*
 * Turns an undo command code into its fixed name, and tells for which commands sub-positions need
 * saving. The names come from a table indexed by code, so a name's place in the table is its
 * meaning.
 */
#include "UndoRedoTypeNames.h"

#include <cstdint>

namespace {

// Indexed by code; the names are shown to users and stored by hosts, so
// they stay as they are, spelling and trailing blank included.
const char* const kUndoRedoTypeNames[] = {
    "NoUndoRedoName", "Color", "FillColor", "LineThickness", // 0
    "Hyperlink", "HyperlinkLaunchType ", "LockInPlace", "TextChange", // 4
    "TextItalic", "TextBold", "TextUnderline", "TextFontChange", // 8
    "LineEnds", "Mirrored", "ClearPage", "Text", // 12
    "Equation", "Paste", "Erasing", "Writing", // 16
    "Shape", "Line", "Clone", "BackgroundTransparency", // 20
    "Order", "Delete", "Ungroup", "Group", // 24
    "Recognize", "Resize", "Rotate", "MoveRotationPoint", // 28
    "Move", "DragCopy", "Drop", "RemoveFromContainer", // 32
    "Transparency", "RenamePage", "DragAndDrop", "DashStyle", // 36
    "BackgroundColor", "TableCellColor", "PropertyChanges", "GraphicInsertion", // 40
    "InsertHyperlink", "DeleteAttachment", "AddAttachment", "CutAttachment", // 44
    "AddPage", "ClonePage", "DeletePage", "DragCopyPage", // 48
    "ScreenCapture", "ScreenShade", "AddTemplate", "Sound", // 52
    "Video", "SoundLaunchType", "ScreenShadeMove", "ScreenShadeOpen", // 56
    "ScreenShadeClose", "InfiniteClone", "Cut", "InsertTable", // 60
    "MergeCells", "SplitCell", "DeleteColumn", "InsertColumn", // 64
    "DeleteRow", "InsertRow", "MoveSeperator", "AdjustCellsSize", // 68
    "InsertQuestion", "InsertTitlePage", "InsertAnswerKey", "EditAnswer", // 72
    "InsertChoice", "StartTest", "FinishVoting", "ClearResults", // 76
    "PanelVariableChange", "AlignAnnotations", "AddPageGroup", "ThemeApplied", // 80
    "DeletePageGroup", "ReorderPageGroup", "RenameGroup", "TableShade", // 84
    "RemoveCells", "ScreenShadeMaximize", "PageRecordingChanged", "ObjectAnimationChanged", // 88
    "ThemeDelete", "RecognizeMathInk", "CancelRecognizeMathInk", "MathAction", // 92
    "GenerateGraph", "GenerateTable", "Connect", "Disconnect", // 96
    "MoveVertex", "InsertProtractor", "InsertRuler", "InsertCompass", // 100
    "RulerWidth", "RulerUnits", "CompassFlipped", "CompassSpread", // 104
    "ProtractorStyle", "ShapeDivision", "AddGraphPoint", "InsertGraph", // 108
    "InsertNumberLine", "ReflectShape", "Image Optimization", "Unknown", // 112
    "Active Content", "3D Rotate", // 116
};
// Codes run from 0 to 117. A forgotten comma would join two neighbouring names into one and shift
// every later name down by a code; the count would then be 117 and the build would stop here.
static_assert(sizeof(kUndoRedoTypeNames) / sizeof(kUndoRedoTypeNames[0]) == 118);

} // namespace

const char* undoRedoTypeToString(tagUNDOREDOTYPE type)
{
    // Negative codes read as large unsigned ones and fall back too.
    const uint32_t code = uint32_t(type);
    // This bound keeps the index inside the table, so a new last code needs a new entry, a new
    // count above and a new bound here. A code of -1, for example, reads as 4294967295 and gives
    // the fallback name. The returned text is a literal that the caller must not free.
    if (code > uint32_t(UNDOREDO_3DROTATE))
        return kUndoRedoTypeNames[UNDOREDO_UNKNOWN];
    return kUndoRedoTypeNames[code];
}

bool NeedToSaveSubPositions(tagUNDOREDOTYPE type)
{
    // A new command type gives false until it is added to this list.
    return type == UNDOREDO_ERASING || type == UNDOREDO_UNGROUP || type == UNDOREDO_GROUP;
}
