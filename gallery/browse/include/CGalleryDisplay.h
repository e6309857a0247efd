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

class CGalleryObject;
class GXBitmap;
class GXFont;
class GXGraphicsContext;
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

        RectF m_itemRect;
        RectF m_titleRect;
        CAtlString m_title;
        // Not owned: the content store owns gallery objects.
        CGalleryObject* m_object;
        // Kept equal to membership of the selection list.
        bool m_selected;
        CGalleryFormatInfo m_formatInfo;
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
    virtual CGalleryObject* GetSelectedTitleRect(RectF& rect);
    virtual void ExpandCategoryAsNecessary(eGalleryFormatInfoCategoryType type);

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
