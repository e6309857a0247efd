#pragma once

// The windowless model of one displayed gallery folder: the displayed
// items, the selection, focus, rubber band and right-to-left state, and the
// measured geometry of the folder header and of every tile. The host window
// forwards painting, input and its scroll state and receives notifications
// through IGalleryDisplayWnd.
//
// Geometry is in content coordinates: float pixels, y = 0 at the top of the
// folder header, y downward. The host scrolls; the display never does.
// Positions are valid after a layout pass (LayoutItems) until the next.
// Used on the host window's thread only; no locks.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CGalleryFormatInfo.h"
#include "PointF.h"
#include "RectF.h"
#include "SizeF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class CGalleryActivity;
class CGalleryObject;
class CHyperlinkData;
class GXBitmap;
class GXBrush;
class GXFont;
class GXGraphicsContext;
class GXTextLayout;
class IGalleryDisplayWnd;

using eGalleryFormatInfoCategoryType = CGalleryFormatInfo::eGalleryFormatInfoCategoryType;

// The navigation keys the host passes to OnKeyScroll. 4, 5, 8 and 9 exist
// and are not handled.
enum tagGALLERYKEY : int {
    GALLERYKEY_LEFT = 0,
    GALLERYKEY_RIGHT = 1,
    GALLERYKEY_UP = 2,
    GALLERYKEY_DOWN = 3,
    GALLERYKEY_PAGEUP = 6,
    GALLERYKEY_PAGEDOWN = 7,
    GALLERYKEY_HOME = 10,
    GALLERYKEY_END = 11,
};

class CGalleryDisplay {
public:
    // One displayed gallery object.
    class CItemData {
    public:
        // Title from the object's metadata in the current language (empty
        // without one), then SetFormatInfo.
        explicit CItemData(CGalleryObject* object);
        // Everything but the item rectangle, which starts zero.
        CItemData(const CItemData& other);
        CItemData& operator=(const CItemData&) = delete;

        // Classifies the object's format; a folder without a category goes
        // under the folders, anything else under the interactive items.
        void SetFormatInfo();
        // An item's thumbnail (empty without one); DefaultItemImage for any
        // other object.
        boost::shared_ptr<GXBitmap> GetImage() const;
        // Type-ahead: the letter equals the title's first character,
        // ignoring case. An untitled item matches " ", else its sort key
        // stands in for the title.
        bool LabelStartsWithLetter(const CAtlString& letter) const;
        // Where the host places a title editor: the tile's width, from 2
        // above the title, 36 high.
        RectF GetTitleRectForEditing() const;
        bool IsPointOnTitle(const PointF& point) const;

        RectF m_itemRect;
        RectF m_titleRect;
        CAtlString m_title;
        // Not owned: the content store owns gallery objects.
        CGalleryObject* m_object;
        // Kept equal to membership of the selection list.
        bool m_selected;
        CGalleryFormatInfo m_formatInfo;
        // The title as last laid out for painting; laid out again when the
        // title, its box or the font changes. Not copied.
        mutable boost::shared_ptr<GXTextLayout> m_titleLayout;
    };

    // One category heading.
    class CCategoryData {
    public:
        CCategoryData(eGalleryFormatInfoCategoryType type, const CAtlString& title, bool collapsed);

        CAtlString m_title;
        // Recounted by every layout pass.
        int32_t m_count;
        // Set only for categories that have items.
        RectF m_rect;
        eGalleryFormatInfoCategoryType m_type;
        bool m_collapsed;
    };

    using ItemPtr = boost::shared_ptr<CItemData>;
    using CategoryPtr = boost::shared_ptr<CCategoryData>;

    CGalleryDisplay(const CAtlString& title, const boost::shared_ptr<GXBitmap>& folderIcon);
    CGalleryDisplay(const CGalleryDisplay&) = delete;
    CGalleryDisplay& operator=(const CGalleryDisplay&) = delete;
    // DeleteAllItems, then releases everything.
    virtual ~CGalleryDisplay();

    // Appends (without emptying out) the object of every item in list order;
    // with itemsOnly only items, not folders.
    virtual void GetAllObjects(CAtlArray<CGalleryObject*>& out, bool itemsOnly);
    // Empties out, then the objects of the selection in the order selected.
    virtual void GetSelectedObjects(CAtlArray<CGalleryObject*>& out);
    // Every item, in list order, becomes selected; repaints, no
    // notification.
    virtual void SelectAll();
    // Clears the selection; repaints, no notification.
    virtual void DeselectAll();
    // The host, not owned; set right after construction, before any input.
    virtual void SetDisplayWnd(IGalleryDisplayWnd* window);
    // The new scroll position, -1 for no change.
    virtual int ScrollToSelectedItem(const RectF& visible, const float& contentHeight, bool partial);
    // E_FAIL here; the out value is left alone.
    virtual HRESULT OnKeyScroll(
        tagGALLERYKEY key, const RectF& visible, const float& contentHeight, int& newScroll);
    virtual HRESULT OnChar(unsigned int character);
    virtual void OnPaint(const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& clip) = 0;
    virtual void OnMouseMove(const PointF& point);
    virtual void OnLButtonUp(const PointF& point);
    virtual void OnRButtonDown(const PointF& point);
    virtual void OnLButtonDown(const PointF& point, bool exclusive, bool extend);
    virtual void OnLButtonDblClk(const PointF& point);
    virtual void OnRButtonUp(const PointF& point);
    // Lays out the folder header and sets the content width; views add the
    // rest after calling it.
    virtual void LayoutItems(
        const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& layoutRect, SizeF& contentSize);
    // Reads the title of the first item showing the object again and
    // measures it in place; returns the rectangle to repaint (old position
    // and width, the larger height), zero when no item shows the object.
    virtual RectF OnItemPropertiesChanged(
        const boost::shared_ptr<GXGraphicsContext>& gc, CGalleryObject* object);
    // Empties the item list and the selection: no selected item outlives
    // the gallery objects of a former filling.
    virtual void DeleteAllItems();
    // Selection and rubber band are drawn in other colours without focus:
    // a change repaints the selected tiles.
    virtual void SetFocus(bool focus);
    bool HasFocus() const { return m_hasFocus; }
    // Empties out: this view reports no links.
    virtual void GetHyperlinks(CAtlArray<boost::shared_ptr<CHyperlinkData>>& out);
    virtual CGalleryObject* GetSelectedTitleRect(RectF& rect);
    // The object of the tile under the point (drop-down buttons not
    // counted), or null.
    virtual CGalleryObject* GetObjectFromPoint(const PointF& point);
    virtual void ExpandCategoryAsNecessary(eGalleryFormatInfoCategoryType type);

    // Hit testing. A rectangle holds the points from its left and top edges
    // up to, not including, its right and bottom edges. The first item of
    // the list that holds the point wins; withDropdown also counts each
    // tile's drop-down button, tested right after the tile itself.
    ItemPtr GetItemFromPoint(const PointF& point, bool withDropdown) const;
    // Probes up to 10 points, a third of a tile apart, from point onward
    // (down or up with vertical, else right or left); the first hit.
    ItemPtr GetItemFromPointIncrement(const PointF& point, bool vertical, bool forward) const;
    // The drop-down button over the tile's top right corner; zero for no
    // item.
    RectF GetItemDropdownRect(const ItemPtr& item) const;
    bool ClickedItemDropdown(const ItemPtr& item, const PointF& point) const;

    // Selection. Every change keeps the selected marks equal to the
    // selection list and repaints the tiles it touches.
    // Selects and notifies; nothing for an item already selected.
    void SelectItem(const ItemPtr& item);
    // Deselects and notifies; nothing for an item not selected.
    void DeselectItem(const ItemPtr& item);
    // What a click or key does to the selection: exclusive replaces it,
    // extend adds to it (and keeps it when the item is already selected);
    // neither toggles the item.
    void SelectionChange(const ItemPtr& item, bool exclusive, bool extend);
    // Marks or unmarks every tile that meets the rectangle; no notification.
    void SetSelectionInRect(const RectF& rect, bool select);
    // SelectionChange(item, exclusive, false) on the first tile showing the
    // object; E_FAIL when none does.
    HRESULT SelectObject(CGalleryObject* object, bool exclusive);
    // Exactly the shown ones of these objects become the selection; E_FAIL
    // (and an empty selection) when none is shown.
    HRESULT SelectObjects(CAtlArray<CGalleryObject*>& objects);

    // Rubber band: started by a press on the background, it follows the
    // pointer and ends at the release. Each move unmarks what the previous
    // band covered and marks what the new one meets.
    bool IsRubberBanding() const { return m_rubberBanding; }
    const RectF& GetRubberBandRect() const { return m_bandRect; }
    void StartRubberBand(const PointF& point);
    void MoveRubberBand(const PointF& point);
    void EndRubberBand(const PointF& point);

    // Drawing, in content coordinates, with the shared resources; anything
    // the host left unset is not drawn.
    // One whole tile: highlight, drop-down button, title, picture and
    // overlays, then the button again.
    void DrawItem(const ItemPtr& item, const boost::shared_ptr<GXGraphicsContext>& gc);
    // The thumbnail of a file tile with its backdrop; the frame comes from
    // the item (the rectangle is not read).
    void DrawItemAndBackground(
        const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& frame, const ItemPtr& item);
    // The 3-D, Flash, sound and link marks in the frame's corners.
    void DrawItemOverlays(
        const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& frame, const ItemPtr& item);
    // A folder's picture: up to four of its own files' thumbnails.
    void DrawActivityThumbnail(
        const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& frame, CGalleryActivity* folder);
    // parts: 1 the highlight, 2 the drop-down button a second time.
    void DrawItemSelection(const boost::shared_ptr<GXGraphicsContext>& gc, const ItemPtr& item, int parts);
    void DrawItemText(const boost::shared_ptr<GXGraphicsContext>& gc, const ItemPtr& item);
    // The whole text in rect, cut with an ellipsis when it does not fit.
    // Without wrap the format carries the no-wrap and line-limit flags
    // together, which the drawing library keeps but does not act on.
    static void DrawString(const boost::shared_ptr<GXGraphicsContext>& gc, const CAtlString& text,
        const RectF& rect, GXFont* font, GXBrush* brush, bool wrap, bool centre);
    // One heading bar: "Title (count)", expander and both ends.
    void DrawCategory(
        const CategoryPtr& category, const boost::shared_ptr<GXGraphicsContext>& gc, bool withExpander);
    // The white header with the folder icon, title and subtitle.
    void DrawFolderHeader(const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& rect);
    // The thumbnail frame of a tile: 68 x 68 grown by the overlay overhang,
    // centred across the tile, below its top margin.
    static RectF GetThumbnailFrameRect(const ItemPtr& item);

    // Stores the direction. The shared category images are never changed:
    // a right-to-left view draws mirrored copies of them (GetCategoryImage).
    void SetUIRightToLeft(bool rightToLeft);
    bool GetUIRightToLeft() const { return m_rightToLeft; }
    // The category image as this view draws it: the shared image left to
    // right, its mirrored copy (made once, kept with the resources) right to
    // left.
    boost::shared_ptr<GXBitmap> GetCategoryImage(const boost::shared_ptr<GXBitmap>& image) const;

    // Height of one line of TextFont; 0 without a font.
    float MeasureHeightOfTextLine(const boost::shared_ptr<GXGraphicsContext>& gc) const;
    // Places one tile at origin and sizes it and its title.
    void MeasureItemHeight(
        const boost::shared_ptr<GXGraphicsContext>& gc, const ItemPtr& item, PointF origin) const;
    // Places one tile at (x, y) and advances the running position; column 0
    // closes the row.
    void SetItemRect(const boost::shared_ptr<GXGraphicsContext>& gc, const ItemPtr& item,
        const RectF& layoutRect, int column, float& y, float& x, float& rowHeight) const;
    // Places one heading bar at y and advances y (consecutive bars share a
    // pixel row).
    void SetCategoryRect(const CategoryPtr& category, const RectF& layoutRect, float& y) const;
    // The parts of a heading bar.
    RectF GetCategoryRect(const CategoryPtr& category) const;
    RectF GetCategoryTextRect(const CategoryPtr& category, bool withExpander) const;
    RectF GetCategoryCollapseRect(const CategoryPtr& category) const;
    RectF GetCategoryHeadingLeftRect(const CategoryPtr& category, bool withExpander) const;
    RectF GetCategoryHeadingRightRect(const CategoryPtr& category, bool withExpander) const;

    // S_OK and the rectangle of the item at index; E_FAIL, rect untouched,
    // past the end. The second argument is not used.
    HRESULT GetItemRect(unsigned long index, unsigned int, RectF& rect) const;
    // The category of the first item showing the object; 0 when none does.
    eGalleryFormatInfoCategoryType GetObjectCategory(CGalleryObject* object) const;
    // Index by identity; 0 also for an empty pointer or an item not listed.
    unsigned int GetItemIndex(const ItemPtr& item) const;

    const CAtlArray<ItemPtr>& GetItems() const { return m_items; }
    const CAtlArray<ItemPtr>& GetSelection() const { return m_selection; }
    const CAtlString& GetTitle() const { return m_title; }
    const CAtlString& GetSubtitle() const { return m_subtitle; }
    void SetSubtitle(const CAtlString& subtitle) { m_subtitle = subtitle; }
    const boost::shared_ptr<GXBitmap>& GetFolderIcon() const { return m_folderIcon; }
    IGalleryDisplayWnd* GetDisplayWnd() const { return m_displayWnd; }
    float GetHeaderHeight() const { return m_headerHeight; }
    float GetViewWidth() const { return m_viewWidth; }
    const RectF& GetTitleRect() const { return m_titleRect; }
    const RectF& GetSubtitleRect() const { return m_subtitleRect; }
    const RectF& GetIconRect() const { return m_iconRect; }

protected:
    // Repaint request of a tile grown by 5 on every side.
    void InvalidateItem(const ItemPtr& item);
    void Invalidate(const RectF& rect);
    void NotifyItemSelection(const ItemPtr& item);
    // Position in the selection list; -1 when not in it.
    int SelectionIndex(const ItemPtr& item) const;

    // The measured rectangle of the text at origin; zero-sized when it
    // cannot be measured (no font, no context).
    static RectF MeasureText(const boost::shared_ptr<GXGraphicsContext>& gc, const CAtlString& text,
        const GXFont* font, PointF origin);

    const ItemPtr m_noItem;
    const CategoryPtr m_noCategory;
    CAtlArray<ItemPtr> m_items;
    CAtlArray<ItemPtr> m_selection;
    boost::shared_ptr<GXBitmap> m_folderIcon;
    CAtlString m_title;
    CAtlString m_subtitle;
    IGalleryDisplayWnd* m_displayWnd = nullptr;
    float m_headerHeight = 0;
    float m_viewWidth = 0;
    RectF m_titleRect;
    RectF m_subtitleRect;
    RectF m_iconRect;
    bool m_hasFocus = false;
    bool m_rubberBanding = false;
    PointF m_bandAnchor;
    RectF m_bandRect;
    bool m_rightToLeft = false;
};
