#pragma once

// The browse view: one gallery folder shown as its header, an optional link
// that searches the online exchange, and the folder's contents grouped under
// eight fixed category headings, each of which the user can collapse. Which
// headings are collapsed is remembered per view title for the whole process
// (titles registered with AddTitle only).
//
// The view has no window: its host forwards input in content coordinates and
// owns the scroll position; keyboard operations answer a new position, or -1
// for no change, and never one below 0.

#include "CAtlArray.h"
#include "CGalleryDisplay.h"

class CGalleryActivityCollection;
class CGalleryFile;
class CGalleryFileCollection;

class CGalleryBrowseDisplay : public CGalleryDisplay {
public:
    // Not enforced: a folder shows all its contents.
    static const unsigned int MAX_DISPLAY_ITEMS = 1000;

    CGalleryBrowseDisplay(const CAtlString& title, const boost::shared_ptr<GXBitmap>& folderIcon);
    ~CGalleryBrowseDisplay() override;

    // An empty text hides the link; either way it takes effect at the next
    // SetDisplayInfo.
    void ShowSearchLink(const wchar_t* text);
    // Fills the view: folders, then files, each in its collection's order.
    // Either list may be null; both stay the caller's.
    void SetDisplayInfo(CGalleryActivityCollection* folders, CGalleryFileCollection* files);
    // One more item at the end; the host lays out and repaints.
    void AddGalleryFile(CGalleryFile* file);

    void LayoutItems(
        const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& layoutRect, SizeF& contentSize) override;
    void OnPaint(const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& clip) override;
    // Every item under an expanded heading; the others end up unselected.
    void SelectAll() override;

    // Every heading's items in display order, collapsed ones included; stops
    // at the first non-zero answer of the callback and returns it.
    int EnumItems(unsigned long context, int (*callback)(unsigned long, CGalleryObject*));
    int GetCategoryIndex(eGalleryFormatInfoCategoryType type) const;
    CategoryPtr GetItemCategory(const ItemPtr& item) const;
    const CAtlArray<CategoryPtr>& GetCategories() const { return m_categories; }
    const boost::shared_ptr<CHyperlinkData>& GetSearchLink() const { return m_searchLink; }
    const RectF& GetSearchLinkRect() const { return m_searchLinkRect; }

    // The process-wide memory of collapsed headings. A title not added
    // reads as all collapsed and stores nothing.
    static void AddTitle(const CAtlString& title);
    static bool GetCollapsed(const CAtlString& title, eGalleryFormatInfoCategoryType type);
    static bool SetCollapsed(const CAtlString& title, eGalleryFormatInfoCategoryType type, bool collapsed);

    // Input.
    void OnLButtonDown(const PointF& point, bool exclusive, bool extend) override;
    void OnMouseMove(const PointF& point) override;
    void OnLButtonUp(const PointF& point) override;
    void OnLButtonDblClk(const PointF& point) override;
    void OnRButtonDown(const PointF& point) override;
    void OnRButtonUp(const PointF& point) override;
    HRESULT OnKeyScroll(
        tagGALLERYKEY key, const RectF& visible, const float& contentHeight, int& newScroll) override;
    int ScrollToSelectedItem(const RectF& visible, const float& contentHeight, bool alignTop) override;
    // Type-ahead by first letter, one character at a time.
    HRESULT OnChar(unsigned int character) override;
    CGalleryObject* GetSelectedTitleRect(RectF& rect) override;

    // Look-ups of the input handlers; the first match wins.
    CategoryPtr GetCategoryFromPoint(const PointF& point) const;
    boost::shared_ptr<CHyperlinkData> GetHyperlinkFromPoint(const PointF& point) const;
    ItemPtr GetFirstVisibleItem() const;
    ItemPtr GetFirstSelectedVisibleItem() const;
    ItemPtr GetItemByLetter(const CategoryPtr& category, const CAtlString& letter, bool fromStart) const;

private:
    void AddItem(CGalleryObject* object);
    void UpdateSubtitle();
    bool IsShown(const ItemPtr& item) const;

    CAtlArray<CategoryPtr> m_categories;
    bool m_showSearchLink = false;
    CAtlString m_searchText;
    RectF m_searchLinkRect;
    boost::shared_ptr<CHyperlinkData> m_searchLink;
};
