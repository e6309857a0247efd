/*
 * Defines the key strings for the properties of graphs and number lines as global ICU strings.
 * They are built during static initialization, so a global in another source file must not read
 * them from its own constructor, as the order between source files is not fixed. The four number
 * line keys have the same text as their graph counterparts.
 */
#include "GraphPropertyKeys.h"

const icu::UnicodeString GRAPH_XMIN(u"XMin");
const icu::UnicodeString GRAPH_XMAX(u"XMax");
const icu::UnicodeString GRAPH_YMIN(u"YMin");
const icu::UnicodeString GRAPH_YMAX(u"YMax");
const icu::UnicodeString GRAPH_XSTEP(u"XStep");
const icu::UnicodeString GRAPH_YSTEP(u"YStep");
const icu::UnicodeString GRAPH_HIGHLIGHT_PT(u"HighlightPt");
const icu::UnicodeString GRAPH_SHOWNUMBERS(u"ShowNumbers");
const icu::UnicodeString GRAPH_SHOWPOINTS(u"ShowPoints");
const icu::UnicodeString GRAPH_HORIZONTAL_GRIDLINES(u"HorizontalGridlines");
const icu::UnicodeString GRAPH_VERTICAL_GRIDLINES(u"VerticalGridlines");
const icu::UnicodeString GRAPH_CANPAN(u"CanPan");
const icu::UnicodeString GRAPH_PLOTLINEBESTFIT(u"PlotLineOfBestFit");
const icu::UnicodeString GRAPH_XLABEL(u"GraphXLabel");
const icu::UnicodeString GRAPH_YLABEL(u"GraphYLabel");
const icu::UnicodeString GRAPH_EXPAND(u"Expand");

const icu::UnicodeString NUMBERLINE_XMIN(u"XMin");
const icu::UnicodeString NUMBERLINE_XMAX(u"XMax");
const icu::UnicodeString NUMBERLINE_XSTEP(u"XStep");
const icu::UnicodeString NUMBERLINE_SHOWNUMBERS(u"ShowNumbers");
