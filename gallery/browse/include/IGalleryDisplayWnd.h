#pragma once

// The host window of a gallery display: the display has no window of its
// own, so it asks its host to repaint and tells it what the user did.
// Implemented by the application that shows a gallery panel. Rectangles and
// points are in the display's content coordinates.

#include "CAtlString.h"
#include "PointF.h"
#include "RectF.h"

class CGalleryObject;

class IGalleryDisplayWnd {
public:
    virtual ~IGalleryDisplayWnd() = default;
    // That part of the content must be painted again.
    virtual void NotifyInvalidate(RectF rect) = 0;
    // A folder tile, or an item tile, was double-clicked.
    virtual void NotifyOpenFolder(CGalleryObject* folder) = 0;
    virtual void NotifyOpenItem(CGalleryObject* item) = 0;
    // A right press on a tile, or a press on a selected tile's drop-down
    // button: the host shows its menu for the tile's object.
    virtual void NotifyContextMenu(const PointF& point, CGalleryObject* object) = 0;
    // One item was selected or deselected on its own.
    virtual void NotifyItemSelection(CGalleryObject* object) = 0;
    // The pointer moved; true while it is over the search link.
    virtual void NotifyHyperlinkHover(bool over) = 0;
    // The search link was clicked; extra is always empty.
    virtual void NotifyHyperlinkClick(const CAtlString& url, const CAtlString& extra) = 0;
    // A press on the title of the only selected tile.
    virtual void NotifyEditTitle(CGalleryObject* object, const RectF& titleRect) = 0;
    // A category heading was collapsed or expanded: lay out and repaint.
    virtual void NotifyChangeLayout() { }
};
