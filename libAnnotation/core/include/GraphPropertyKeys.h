#pragma once

// The names of the graph engine's properties, as the engine takes them.

#include <unicode/unistr.h>

extern const icu::UnicodeString GRAPH_XMIN; // "XMin"
extern const icu::UnicodeString GRAPH_XMAX; // "XMax"
extern const icu::UnicodeString GRAPH_YMIN; // "YMin"
extern const icu::UnicodeString GRAPH_YMAX; // "YMax"
extern const icu::UnicodeString GRAPH_XSTEP; // "XStep"
extern const icu::UnicodeString GRAPH_YSTEP; // "YStep"
extern const icu::UnicodeString GRAPH_HIGHLIGHT_PT; // "HighlightPt"
extern const icu::UnicodeString GRAPH_SHOWNUMBERS; // "ShowNumbers"
extern const icu::UnicodeString GRAPH_SHOWPOINTS; // "ShowPoints"
extern const icu::UnicodeString GRAPH_HORIZONTAL_GRIDLINES; // "HorizontalGridlines"
extern const icu::UnicodeString GRAPH_VERTICAL_GRIDLINES; // "VerticalGridlines"
extern const icu::UnicodeString GRAPH_CANPAN; // "CanPan"
extern const icu::UnicodeString GRAPH_PLOTLINEBESTFIT; // "PlotLineOfBestFit"
extern const icu::UnicodeString GRAPH_XLABEL; // "GraphXLabel"
extern const icu::UnicodeString GRAPH_YLABEL; // "GraphYLabel"
extern const icu::UnicodeString GRAPH_EXPAND; // "Expand"

// The number-line variant of the engine reads these; the 2-D graph does not.
extern const icu::UnicodeString NUMBERLINE_XMIN; // "XMin"
extern const icu::UnicodeString NUMBERLINE_XMAX; // "XMax"
extern const icu::UnicodeString NUMBERLINE_XSTEP; // "XStep"
extern const icu::UnicodeString NUMBERLINE_SHOWNUMBERS; // "ShowNumbers"
