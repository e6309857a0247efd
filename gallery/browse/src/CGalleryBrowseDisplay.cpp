/*
 * Shows a gallery folder's contents as tiles under collapsible category headings and turns mouse
 * and key input into selection, scroll positions and calls to the host window. SetDisplayInfo
 * fills one flat item list; LayoutItems then counts the tiles under the headings and places them,
 * and painting, hit tests and arrow keys work from those rectangles, so a layout has to follow a
 * fill or a collapse. A tile belongs to a heading just by its format category. Collapsed states
 * are kept by title outside the object, so a later display with the same title opens as the last
 * one was left, once AddTitle has registered that title.
 */
#include "CGalleryBrowseDisplay.h"

#include "CAtlMap.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryDisplayResources.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryObject.h"
#include "CHyperlinkData.h"
#include "CUrlResources.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "IGalleryDisplayWnd.h"

#include <algorithm>
#include <boost/make_shared.hpp>

namespace {

using R = CGalleryDisplayResources;
using CollapsedStates = CAtlMap<eGalleryFormatInfoCategoryType, bool>;
using CollapsedStateMap = CAtlMap<CAtlString, boost::shared_ptr<CollapsedStates>>;

// Built before main, kept to process exit; titles are never removed.
CollapsedStateMap GalleryBrowseDisplayCollapsedStateMap;

// Pairs the category type, which is matched against a tile's format category, with the string that
// the constructor turns into the heading's caption.
struct Heading {
    eGalleryFormatInfoCategoryType type;
    eGalleryString text;
};

// The headings in display order. Category type 7 has none: such items are
// never placed.
const Heading kHeadings[] = {
    { CGalleryFormatInfo::eGalleryFormatInfoCategoryFolders, eGalleryStringRelatedFolders },
    { CGalleryFormatInfo::eGalleryFormatInfoCategoryPictures, eGalleryStringPictures },
    { CGalleryFormatInfo::eGalleryFormatInfoCategoryInteractive, eGalleryStringInteractive },
    { CGalleryFormatInfo::eGalleryFormatInfoCategory3DObjects, eGalleryString3DObjects },
    { CGalleryFormatInfo::eGalleryFormatInfoCategoryLessonActivities, eGalleryStringLessonActivities },
    { CGalleryFormatInfo::eGalleryFormatInfoCategoryScrivletFiles, eGalleryStringLessonFiles },
    { CGalleryFormatInfo::eGalleryFormatInfoCategoryWebsites, eGalleryStringWebsites },
    { CGalleryFormatInfo::eGalleryFormatInfoCategoryBackgrounds, eGalleryStringBackgroundsAndThemes },
};

// Where a collapsed heading's tiles go: outside any paint or hit.
const float kHidden = -1000;

CAtlString displayString(eGalleryString id)
{
    // Without display resources the caption is empty text, so a display can still be built and
    // laid out.
    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    return resources ? resources->GetString(id) : CAtlString();
}

bool holds(const RectF& r, const PointF& p)
{
    // Left and top edges count as inside, right and bottom do not, so two tiles that share an edge
    // cannot both be hit. A rectangle at X 10 with width 20 holds 10 up to, but not including, 30.
    return r.X <= p.X && p.X < r.X + r.Width && r.Y <= p.Y && p.Y < r.Y + r.Height;
}

bool meets(const RectF& a, const RectF& b)
{
    // Strict comparisons: rectangles that merely touch do not meet. One from 0 to 10 and one from
    // 10 to 20 have no pixel in common, and the second is not drawn for a clip that ends at 10.
    return a.X < b.X + b.Width && a.Y < b.Y + b.Height && b.X < a.X + a.Width && b.Y < a.Y + a.Height;
}

PointF centre(const RectF& r)
{
    return PointF(r.X + r.Width / 2, r.Y + r.Height / 2);
}

// The lowest scroll position. Content shorter than the view has its bottom
// at 0, never above it: a negative position would read as -1, "no change".
float bottomOf(const RectF& visible, float contentHeight)
{
    // Content 900 high in a view of 600 gives 300; content 400 high gives -200, which is raised to
    // 0.
    return std::max(0.0f, contentHeight - visible.Height);
}

} // namespace

CGalleryBrowseDisplay::CGalleryBrowseDisplay(
    const CAtlString& title, const boost::shared_ptr<GXBitmap>& folderIcon)
    : CGalleryDisplay(title, folderIcon)
{
    // The order of this loop fixes the order of m_categories, on which layout, enumeration,
    // select-all and type-ahead rely. Captions and collapsed states are read once here; a later
    // SetCollapsed for the same title does not reach a display that already exists.
    for (const Heading& heading : kHeadings) {
        m_categories.Add(boost::make_shared<CCategoryData>(
            heading.type, displayString(heading.text), GetCollapsed(title, heading.type)));
    }
}

CGalleryBrowseDisplay::~CGalleryBrowseDisplay()
{
    m_categories.RemoveAll();
    m_searchLink.reset();
}

// The collapsed-state memory.

void CGalleryBrowseDisplay::AddTitle(const CAtlString& title)
{
    // A title that is already known keeps its states; replacing the entry would forget what the
    // user had expanded.
    if (!GalleryBrowseDisplayCollapsedStateMap.Lookup(title))
        GalleryBrowseDisplayCollapsedStateMap.SetAt(title, boost::make_shared<CollapsedStates>());
}

bool CGalleryBrowseDisplay::GetCollapsed(const CAtlString& title, eGalleryFormatInfoCategoryType type)
{
    const CollapsedStateMap::CPair* entry = GalleryBrowseDisplayCollapsedStateMap.Lookup(title);
    // An unregistered title reads as collapsed and nothing is stored for it.
    if (!entry || !entry->m_value)
        return true;
    const CollapsedStates::CPair* state = entry->m_value->Lookup(type);
    if (state)
        return state->m_value;
    // The first question about a heading of a known title also records the answer, so the default
    // of collapsed becomes a stored state.
    entry->m_value->SetAt(type, true);
    return true;
}

bool CGalleryBrowseDisplay::SetCollapsed(
    const CAtlString& title, eGalleryFormatInfoCategoryType type, bool collapsed)
{
    const CollapsedStateMap::CPair* entry = GalleryBrowseDisplayCollapsedStateMap.Lookup(title);
    // False tells the caller that the state was not kept, because AddTitle was not called for this
    // title. The display on screen still toggles, as it holds its own flag.
    if (!entry || !entry->m_value)
        return false;
    entry->m_value->SetAt(type, collapsed);
    return true;
}

// Filling.

void CGalleryBrowseDisplay::ShowSearchLink(const wchar_t* text)
{
    // This just notes the wish and the text. The link itself is built in SetDisplayInfo, so a call
    // made after filling shows no change until the next fill. Null or empty text turns the link
    // off.
    m_showSearchLink = !CGallery::IsEmptyString(text);
    if (m_showSearchLink)
        m_searchText = text;
}

void CGalleryBrowseDisplay::SetDisplayInfo(CGalleryActivityCollection* folders, CGalleryFileCollection* files)
{
    // The old tiles go first, so a second call replaces the contents instead of adding to them.
    DeleteAllItems();
    m_searchLink.reset();
    if (m_showSearchLink) {
        const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
        // The search text is percent-encoded into the address template.
        const CAtlString url = CUrlResources::instance()->getOVAGSearchUrl(m_searchText.GetString());
        m_searchLink = boost::make_shared<CHyperlinkData>(displayString(eGalleryStringSearchOnline), url,
            resources ? resources->OnlineTreeIcon : boost::shared_ptr<GXBitmap>(),
            resources ? resources->LinkFont : nullptr, resources ? resources->LinkColor : Color(0xFF0E468D));
    }
    // Folders are added before files, and tiles under one heading keep the order of m_items. A
    // null collection counts as empty and null entries are skipped.
    for (unsigned long i = 0; folders && i < folders->GetCount(); ++i) {
        if (CGalleryActivity* folder = folders->GetAt(i))
            AddItem(folder->GetGalleryObject());
    }
    for (unsigned long i = 0; files && i < files->GetCount(); ++i) {
        if (CGalleryFile* file = files->GetAt(i))
            AddItem(file->GetGalleryObject());
    }
    UpdateSubtitle();
}

void CGalleryBrowseDisplay::AddGalleryFile(CGalleryFile* file)
{
    if (!file)
        return;
    // The new tile is appended and counted in the subtitle, but it gets its place, and its heading
    // the new count, at the next LayoutItems.
    AddItem(file->GetGalleryObject());
    UpdateSubtitle();
}

void CGalleryBrowseDisplay::AddItem(CGalleryObject* object)
{
    // A list that cannot grow drops the item; filling goes on.
    m_items.Add(boost::make_shared<CItemData>(object));
}

void CGalleryBrowseDisplay::UpdateSubtitle()
{
    // Counts the whole list, including tiles under collapsed headings and those whose category has
    // no heading. Zero takes the plural text, with 0 put in.
    const size_t count = m_items.GetCount();
    if (count == 1) {
        m_subtitle = displayString(eGalleryStringOneItem);
        return;
    }
    // The number goes in by replacement: a translation is text, not a
    // format.
    CAtlString number;
    number.Format(L"%lu", static_cast<unsigned long>(count));
    m_subtitle = displayString(eGalleryStringItemCount);
    m_subtitle.Replace(L"%d", number.GetString());
}

// Grouping.

int CGalleryBrowseDisplay::GetCategoryIndex(eGalleryFormatInfoCategoryType type) const
{
    for (size_t i = 0; i < m_categories.GetCount(); ++i) {
        if (m_categories[i]->m_type == type)
            return int(i);
    }
    // Callers have to test for -1 before they index: a category without a heading is a normal
    // case, not an error.
    return -1;
}

CGalleryDisplay::CategoryPtr CGalleryBrowseDisplay::GetItemCategory(const ItemPtr& item) const
{
    // Callers read m_noCategory as "no heading", so a null item and an item of an unlisted
    // category are treated alike.
    if (!item)
        return m_noCategory;
    const int index = GetCategoryIndex(item->m_formatInfo.m_category);
    return index < 0 ? m_noCategory : m_categories[size_t(index)];
}

bool CGalleryBrowseDisplay::IsShown(const ItemPtr& item) const
{
    const CategoryPtr category = GetItemCategory(item);
    // Stands for "under an expanded heading", not for "scrolled into view". An item without a
    // heading is not shown.
    return category && !category->m_collapsed;
}

int CGalleryBrowseDisplay::EnumItems(unsigned long context, int (*callback)(unsigned long, CGalleryObject*))
{
    if (!callback)
        return 0;
    // Goes by heading and then by list order, which is the order on screen, rather than by the
    // order of adding. Tiles under collapsed headings are included.
    for (size_t c = 0; c < m_categories.GetCount(); ++c) {
        const eGalleryFormatInfoCategoryType type = m_categories[c]->m_type;
        for (size_t i = 0; i < m_items.GetCount(); ++i) {
            if (m_items[i]->m_formatInfo.m_category != type)
                continue;
            // A non-zero result stops the walk and becomes the return value, so a callback can use
            // it to report a find. Zero means that the walk reached its end.
            if (const int result = callback(context, m_items[i]->m_object))
                return result;
        }
    }
    return 0;
}

// Layout.

void CGalleryBrowseDisplay::LayoutItems(
    const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& layoutRect, SizeF& contentSize)
{
    // The base class lays out first; the lines below read m_headerHeight after it and replace the
    // content height at the end. The content width stays as the base call left it.
    CGalleryDisplay::LayoutItems(gc, layoutRect, contentSize);
    const RectF& r = layoutRect;
    const float available = r.Width - (R::TileAreaMargin.Left + R::TileAreaMargin.Right);
    float y = r.Y + m_headerHeight;

    if (m_searchLink) {
        y += R::SuggestionMargin.Top;
        const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
        m_searchLinkRect = MeasureText(
            gc, m_searchLink->GetText(), resources ? resources->LinkFont : nullptr, PointF(0, y));
        // Right to left the link ends at its origin (SetRect takes off its
        // width), so the origin is the right margin itself.
        RectF placed;
        if (m_rightToLeft) {
            const float right = r.X + r.Width - R::SuggestionMargin.Left;
            // The width offered to the text runs from the right margin back to the left one, since
            // the link grows leftward from its origin.
            m_searchLink->SetRect(
                gc, PointF(right, y), right - r.X - R::SuggestionMargin.Right, m_rightToLeft, placed);
        } else {
            const float x = r.X + R::SuggestionMargin.Left;
            m_searchLink->SetRect(
                gc, PointF(x, y), r.Width - x - R::SuggestionMargin.Right, m_rightToLeft, placed);
        }
        y += placed.Height + R::SuggestionMargin.Bottom;
    }

    // Tiles per row: as many as fit strictly inside the available width,
    // at least one.
    // (The cap keeps an absurd width from looping for ever.)
    int perRow = 1;
    // The spacing lies between tiles, so n tiles need n widths and n - 1 gaps. With tiles 100
    // wide, gaps of 10 and 320 available, two need 210 and fit; three need exactly 320, which is
    // not less than 320, so the row holds two.
    while (
        perRow < 100000 && (perRow + 1) * R::TileSize.Width + perRow * R::TileSpacing.Horizontal < available)
        ++perRow;

    // Counts are renewed before anything is placed. They decide which headings get a place here,
    // and later which ones OnPaint draws and type-ahead searches, so they hold for the list as it
    // was at the last layout.
    for (size_t c = 0; c < m_categories.GetCount(); ++c) {
        const CategoryPtr& category = m_categories[c];
        category->m_count = 0;
        for (size_t i = 0; i < m_items.GetCount(); ++i)
            category->m_count += m_items[i]->m_formatInfo.m_category == category->m_type;
    }

    for (size_t c = 0; c < m_categories.GetCount(); ++c) {
        const CategoryPtr& category = m_categories[c];
        // A heading without tiles takes up no height, so the next one moves up into its place.
        if (category->m_count <= 0)
            continue;
        SetCategoryRect(category, r, y);
        if (category->m_collapsed) {
            // The tiles must be moved away because hit tests go by rectangle: left at their old
            // places, they would answer clicks meant for the headings that moved up. Their size is
            // left alone.
            for (size_t i = 0; i < m_items.GetCount(); ++i) {
                const ItemPtr& item = m_items[i];
                if (item->m_formatInfo.m_category == category->m_type) {
                    item->m_itemRect.X = kHidden;
                    item->m_itemRect.Y = kHidden;
                }
            }
            continue;
        }
        float x = r.X + R::TileAreaMargin.Left;
        y += R::TileAreaMargin.Top;
        float rowHeight = 0, lastRowHeight = 0;
        int column = 0;
        for (size_t i = 0; i < m_items.GetCount(); ++i) {
            const ItemPtr& item = m_items[i];
            if (item->m_formatInfo.m_category != category->m_type)
                continue;
            // Runs 1, 2, 0 for three tiles per row, so 0 marks the tile that completes a row. With
            // one tile per row it is 0 for each tile.
            column = (column + 1) % perRow;
            SetItemRect(gc, item, r, column, y, x, rowHeight);
            // Keeps the last height that was not zero, so that a tile reporting none does not wipe
            // out the height needed after the loop.
            if (rowHeight != 0)
                lastRowHeight = rowHeight;
        }
        // An unfinished last row still has to be added to y. Four tiles at three per row end with
        // column 1 and add the height here; three or six end with 0 and add nothing.
        if (column != 0)
            y += lastRowHeight;
        y += R::TileAreaMargin.Bottom - R::TileSpacing.Vertical;
    }
    // Measured from the top of the layout rectangle, so the result is a height even when the
    // rectangle does not start at 0.
    contentSize.Height = y - r.Y;
}

// Painting.

void CGalleryBrowseDisplay::OnPaint(const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& clip)
{
    if (!gc)
        return;
    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    GXSolidBrush background(resources ? resources->BackgroundColor : Color(0xFFF0F0F0));
    // The background goes first and covers just the clip; the parts drawn after it are skipped
    // when they lie outside the clip. The order is also the stacking order, with the selection
    // band on top.
    gc->FillRectangle(&background, clip);

    const RectF header(0, 0, m_viewWidth, m_headerHeight);
    if (meets(header, clip))
        DrawFolderHeader(gc, header);
    for (size_t c = 0; c < m_categories.GetCount(); ++c) {
        const CategoryPtr& category = m_categories[c];
        if (category->m_count > 0 && meets(category->m_rect, clip))
            DrawCategory(category, gc, true);
    }
    const size_t count = m_items.GetCount();
    // The loop is bound by both the count at the start and the current one, and it holds its own
    // reference to the tile. Drawing that changed the list could neither run it past the end nor
    // destroy the tile being drawn.
    for (size_t i = 0; i < count && i < m_items.GetCount(); ++i) {
        const ItemPtr item = m_items[i];
        const CategoryPtr category = GetItemCategory(item);
        if ((!category || !category->m_collapsed) && meets(item->m_itemRect, clip))
            DrawItem(item, gc);
    }
    if (m_searchLink)
        m_searchLink->OnPaint(gc, clip);

    const RectF& band = m_bandRect;
    // The limit of 3 keeps the fill's size positive, as it is 3 smaller than the band. A band 4
    // wide has a fill 1 wide and an outline 3 wide; a band 3 wide would have a fill of 0.
    if (m_rubberBanding && band.Width > 3 && band.Height > 3 && meets(band, clip)) {
        Color colour = m_hasFocus ? (resources ? resources->FocusColor : Color(0xFF4E89E6))
                                  : (resources ? resources->NoFocusColor : Color(0xFFC4C4C4));
        // Alpha 0x3C is 60 of 255, about a quarter, so the tiles under the band stay readable.
        GXSolidBrush fill(Color(0x3C, colour.GetR(), colour.GetG(), colour.GetB()));
        gc->FillRectangle(&fill, RectF(band.X + 1, band.Y + 1, band.Width - 3, band.Height - 3));
        GXPen outline(colour, 1, false);
        outline.SetDashStyle(GXDashStyleDot);
        gc->DrawRectangle(&outline, RectF(band.X, band.Y, band.Width - 1, band.Height - 1));
    }
}

void CGalleryBrowseDisplay::SelectAll()
{
    // The flags are cleared through the old list before it is emptied; afterwards nothing would
    // lead back to those tiles and they would stay marked.
    for (size_t i = 0; i < m_selection.GetCount(); ++i)
        m_selection[i]->m_selected = false;
    m_selection.RemoveAll();
    for (size_t c = 0; c < m_categories.GetCount(); ++c) {
        const CategoryPtr& category = m_categories[c];
        // Tiles under a collapsed heading are left out, so an action on the selection does not
        // touch what the user cannot see.
        if (category->m_collapsed)
            continue;
        for (size_t i = 0; i < m_items.GetCount(); ++i) {
            const ItemPtr& item = m_items[i];
            if (item->m_formatInfo.m_category != category->m_type)
                continue;
            const size_t before = m_selection.GetCount();
            m_selection.Add(item);
            // The flag is set just when the list did grow. A tile marked but not listed would be
            // drawn as selected and later missed by the clearing loop above.
            if (m_selection.GetCount() == before + 1) {
                item->m_selected = true;
                InvalidateItem(item);
            }
        }
    }
}

// Look-ups of the input handlers.

CGalleryDisplay::CategoryPtr CGalleryBrowseDisplay::GetCategoryFromPoint(const PointF& point) const
{
    // By rectangle alone: a heading without items keeps an earlier one.
    for (size_t c = 0; c < m_categories.GetCount(); ++c) {
        // Collapsed headings are hit too, as a press is what expands them again.
        if (holds(m_categories[c]->m_rect, point))
            return m_categories[c];
    }
    return m_noCategory;
}

boost::shared_ptr<CHyperlinkData> CGalleryBrowseDisplay::GetHyperlinkFromPoint(const PointF& point) const
{
    // The result is empty both when there is no link and when the point misses it, so callers need
    // a single test.
    if (m_searchLink && m_searchLink->IsPointOnLink(point))
        return m_searchLink;
    return boost::shared_ptr<CHyperlinkData>();
}

CGalleryDisplay::ItemPtr CGalleryBrowseDisplay::GetFirstVisibleItem() const
{
    // "Visible" here means under an expanded heading; the tile may be scrolled out of view.
    for (size_t c = 0; c < m_categories.GetCount(); ++c) {
        if (m_categories[c]->m_collapsed)
            continue;
        for (size_t i = 0; i < m_items.GetCount(); ++i) {
            if (m_items[i]->m_formatInfo.m_category == m_categories[c]->m_type)
                return m_items[i];
        }
    }
    return m_noItem;
}

CGalleryDisplay::ItemPtr CGalleryBrowseDisplay::GetFirstSelectedVisibleItem() const
{
    ItemPtr found = m_noItem;
    // Starts below any real content, so the first candidate is taken. With selected tiles at 300,
    // 120 and 120, the first of the two at 120 is returned, in the order of selection and not from
    // left to right.
    float top = 1.0e9f;
    for (size_t c = 0; c < m_categories.GetCount(); ++c) {
        if (m_categories[c]->m_collapsed)
            continue;
        for (size_t i = 0; i < m_selection.GetCount(); ++i) {
            const ItemPtr& item = m_selection[i];
            // Strictly smaller: the first one found in a row wins.
            if (item->m_formatInfo.m_category == m_categories[c]->m_type && item->m_itemRect.Y < top) {
                top = item->m_itemRect.Y;
                found = item;
            }
        }
    }
    return found;
}

CGalleryObject* CGalleryBrowseDisplay::GetSelectedTitleRect(RectF& rect)
{
    const ItemPtr item = GetFirstSelectedVisibleItem();
    // With no shown selected tile, rect keeps the caller's value, so the result has to be checked
    // before rect is used.
    if (!item)
        return nullptr;
    rect = item->GetTitleRectForEditing();
    return item->m_object;
}

// Mouse.

void CGalleryBrowseDisplay::OnLButtonDown(const PointF& point, bool exclusive, bool extend)
{
    if (const CategoryPtr category = GetCategoryFromPoint(point)) {
        // The flag on the display takes effect at the next layout, while SetCollapsed remembers it
        // for later displays of the same title. Both must change together.
        category->m_collapsed = !category->m_collapsed;
        SetCollapsed(m_title, category->m_type, category->m_collapsed);
        if (m_displayWnd)
            m_displayWnd->NotifyChangeLayout();
        // The same press is then tested against the tiles.
    }
    const ItemPtr item = GetItemFromPoint(point, true);
    if (item && item->m_selected) {
        // Title editing needs this tile to be the sole selected one. With several selected, a
        // press on the title goes on to the drop-down test and then to an ordinary selection
        // change.
        if (item->IsPointOnTitle(point) && m_selection.GetCount() == 1) {
            if (m_displayWnd)
                m_displayWnd->NotifyEditTitle(item->m_object, item->GetTitleRectForEditing());
            return;
        }
        if (ClickedItemDropdown(item, point)) {
            if (m_displayWnd)
                m_displayWnd->NotifyContextMenu(point, item->m_object);
            return;
        }
    }
    if (item) {
        // The drop-down area of an unselected tile does nothing.
        if (holds(item->m_itemRect, point))
            SelectionChange(item, exclusive, extend);
        return;
    }
    // Reached when no tile was hit, which includes a press on a heading: toggling one with
    // exclusive set also clears the selection.
    if (exclusive)
        DeselectAll();
    if (extend)
        StartRubberBand(point);
}

void CGalleryBrowseDisplay::OnMouseMove(const PointF& point)
{
    // While a band is drawn the pointer feeds the band alone, and the host gets no hover calls.
    if (m_rubberBanding) {
        MoveRubberBand(point);
        return;
    }
    // Reported on each move outside a band, also when nothing changed, so the host learns of
    // leaving the link from the first false.
    if (m_displayWnd)
        m_displayWnd->NotifyHyperlinkHover(bool(GetHyperlinkFromPoint(point)));
}

void CGalleryBrowseDisplay::OnLButtonUp(const PointF& point)
{
    if (m_rubberBanding) {
        // The release point is applied as one last move. The flag must still be set at this time,
        // or the call would report a hover instead of stretching the band.
        OnMouseMove(point);
        m_rubberBanding = false;
        m_bandAnchor = PointF();
        m_bandRect = RectF();
        // A release that ends a band does not count as a click, even when it lands on the search
        // link.
        return;
    }
    const boost::shared_ptr<CHyperlinkData> link = GetHyperlinkFromPoint(point);
    if (link && !link->GetLink().IsEmpty() && m_displayWnd)
        m_displayWnd->NotifyHyperlinkClick(link->GetLink(), CAtlString());
}

void CGalleryBrowseDisplay::OnLButtonDblClk(const PointF& point)
{
    const ItemPtr item = GetItemFromPoint(point, false);
    if (!item || !item->m_object)
        return;
    if (item->m_object->GetType() == eGalleryObjectTypeFile) {
        // A file that is already selected keeps a multiple selection. A folder is opened without
        // being selected.
        if (!item->m_selected)
            SelectionChange(item, true, false);
        if (m_displayWnd)
            m_displayWnd->NotifyOpenItem(item->m_object);
    } else if (m_displayWnd) {
        m_displayWnd->NotifyOpenFolder(item->m_object);
    }
}

void CGalleryBrowseDisplay::OnRButtonDown(const PointF& point)
{
    const ItemPtr item = GetItemFromPoint(point, false);
    if (!item)
        return;
    // A right press on a selected tile keeps a multiple selection.
    if (!item->m_selected)
        SelectionChange(item, true, false);
    if (m_displayWnd)
        m_displayWnd->NotifyContextMenu(point, item->m_object);
}

void CGalleryBrowseDisplay::OnRButtonUp(const PointF&) { }

// Keyboard.

HRESULT CGalleryBrowseDisplay::OnKeyScroll(
    tagGALLERYKEY key, const RectF& visible, const float& contentHeight, int& newScroll)
{
    // -1 stands for "leave the scroll position alone". A successful return with -1 means that the
    // selection moved instead, and ScrollToSelectedItem can then work out the scrolling.
    newScroll = -1;
    ItemPtr current = m_selection.GetCount() == 1 ? m_selection[0] : GetFirstSelectedVisibleItem();
    // A sole selected tile may lie under a heading that has since been collapsed. Its rectangle is
    // then far outside the content and a step from there would find no neighbour.
    if (current && !IsShown(current))
        current = m_noItem;
    if (!current) {
        current = GetFirstVisibleItem();
        if (!current)
            return E_FAIL;
        // With no usable selection the key just selects the first shown tile. End goes on, using
        // that tile as the starting point for its search.
        if (key != GALLERYKEY_END) {
            SelectionChange(current, true, false);
            return S_OK;
        }
    }

    const PointF c = centre(current->m_itemRect);
    const float w = current->m_itemRect.Width, h = current->m_itemRect.Height;
    // One step goes from the centre of a tile to the centre of its neighbour. Targets are found by
    // place and not by list index, so left means left on screen in either reading direction.
    const float columnStep = w + R::TileSpacing.Horizontal, rowStep = h + R::TileSpacing.Vertical;
    ItemPtr target;
    switch (key) {
    case GALLERYKEY_LEFT:
        target = GetItemFromPoint(PointF(c.X - columnStep, c.Y), false);
        break;
    case GALLERYKEY_RIGHT:
        target = GetItemFromPoint(PointF(c.X + columnStep, c.Y), false);
        break;
    case GALLERYKEY_UP:
        target = GetItemFromPointIncrement(PointF(c.X, c.Y - rowStep), true, false);
        break;
    case GALLERYKEY_DOWN:
        target = GetItemFromPointIncrement(PointF(c.X, c.Y + rowStep), true, true);
        break;
    case GALLERYKEY_PAGEUP:
        // A page is the view less one tile height: a view of 600 and tiles of 100 move the point
        // by 500, which leaves one row of overlap.
        target = GetItemFromPointIncrement(PointF(c.X, c.Y - (visible.Height - h)), true, false);
        break;
    case GALLERYKEY_PAGEDOWN:
        target = GetItemFromPointIncrement(PointF(c.X, c.Y + (visible.Height - h)), true, true);
        break;
    case GALLERYKEY_HOME:
        // Inside the first tile under the first heading (the search link's
        // height is not counted).
        target = GetItemFromPoint(PointF(0.5f * R::TileSize.Width + R::TileAreaMargin.Left,
                                      m_headerHeight + R::TileAreaMargin.Top + R::CategorySize.Height
                                          + R::CategoryMargin.Top + R::CategoryMargin.Bottom + 5),
            false);
        break;
    case GALLERYKEY_END:
        // Leftward along the last row.
        target = GetItemFromPointIncrement(
            PointF(m_viewWidth - R::TileAreaMargin.Right - 0.5f * R::TileSize.Width,
                contentHeight - R::TileAreaMargin.Top - 0.5f * R::TileSize.Width),
            false, false);
        break;
    default:
        return E_FAIL;
    }

    // Finding the current tile again counts as not moving, so the key can still scroll to an edge
    // below.
    if (target && target != current) {
        SelectionChange(target, true, false);
        return S_OK;
    }
    const float bottom = bottomOf(visible, contentHeight);
    // No other tile to go to: the vertical keys scroll to the end of the content, so that the
    // header or the bottom margin comes into view. They fail when the view is there already, and
    // left and right fail at once.
    switch (key) {
    case GALLERYKEY_HOME:
        newScroll = 0;
        return S_OK;
    case GALLERYKEY_UP:
    case GALLERYKEY_PAGEUP:
        if (visible.Y == 0)
            return E_FAIL;
        newScroll = 0;
        return S_OK;
    case GALLERYKEY_END:
        newScroll = int(bottom);
        return S_OK;
    case GALLERYKEY_DOWN:
    case GALLERYKEY_PAGEDOWN:
        if (bottom == visible.Y)
            return E_FAIL;
        newScroll = int(bottom);
        return S_OK;
    default:
        return E_FAIL;
    }
}

int CGalleryBrowseDisplay::ScrollToSelectedItem(
    const RectF& visible, const float& contentHeight, bool alignTop)
{
    const ItemPtr item = GetFirstSelectedVisibleItem();
    if (!item)
        return -1;
    const float margin = R::TileSpacing.Vertical - 1;
    // A little of the spacing around the tile is brought into view with it, so that it does not
    // stick to the edge.
    const float top = item->m_itemRect.Y - margin;
    const float bottom = item->m_itemRect.Y + item->m_itemRect.Height + margin;
    const int toTop = top > 0 ? int(top) : 0;
    // A tile that starts above the view is aligned to the top whatever alignTop says.
    if (visible.Y > top)
        return toTop;
    if (bottom > visible.Y + visible.Height) {
        if (alignTop)
            return toTop;
        // Scrolls just far enough to show the tile's lower edge. With a margin of 10, a tile at
        // 700 of height 100 ends at 810; a view of 600 then scrolls to 210, or to 690 with
        // alignTop. The limits keep the result between 0 and the lowest scroll position.
        return int(std::max(0.0f, std::min(bottomOf(visible, contentHeight), bottom - visible.Height)));
    }
    return -1;
}

// Type-ahead.

CGalleryDisplay::ItemPtr CGalleryBrowseDisplay::GetItemByLetter(
    const CategoryPtr& category, const CAtlString& letter, bool fromStart) const
{
    // The count comes from the last layout, so a heading whose first tile was added since then is
    // not searched yet.
    if (!category || category->m_collapsed || category->m_count == 0)
        return m_noItem;
    size_t start = 0;
    if (m_selection.GetCount() == 1 && !fromStart) {
        const ItemPtr& selected = m_selection[0];
        // Starting after the selected tile makes a repeated letter move on to the next match. When
        // the selected tile does not start with the letter, or lies under another heading, the
        // search begins at the first item.
        if (selected->m_formatInfo.m_category == category->m_type && selected->LabelStartsWithLetter(letter))
            start = GetItemIndex(selected) + 1;
    }
    for (size_t i = start; i < m_items.GetCount(); ++i) {
        const ItemPtr& item = m_items[i];
        if (item->m_formatInfo.m_category == category->m_type && item->LabelStartsWithLetter(letter))
            return item;
    }
    return m_noItem;
}

HRESULT CGalleryBrowseDisplay::OnChar(unsigned int character)
{
    const CAtlString letter(wchar_t(character), 1);
    const size_t headings = m_categories.GetCount();
    if (headings == 0)
        return E_FAIL;
    int selectedHeading = -1;
    size_t start = 0;
    if (m_selection.GetCount() == 1) {
        selectedHeading = GetCategoryIndex(m_selection[0]->m_formatInfo.m_category);
        // A selection under a collapsed heading, or under none, gives no starting point, and the
        // search begins at the first heading.
        if (selectedHeading >= 0 && !m_categories[size_t(selectedHeading)]->m_collapsed)
            start = size_t(selectedHeading);
    }
    ItemPtr found;
    // Goes once round the headings from the selected one: with eight headings and a start of 5 the
    // order is 5, 6, 7, 0 to 4. Within the selected heading just the tiles after the selected one
    // are tried, so matches under other headings come before earlier ones here.
    for (size_t k = 0; k < headings && !found; ++k)
        found = GetItemByLetter(m_categories[(start + k) % headings], letter, false);
    // Back to the first match in the selected tile's own heading.
    if (!found && selectedHeading >= 0)
        found = GetItemByLetter(m_categories[size_t(selectedHeading)], letter, true);
    if (!found)
        return E_FAIL;
    SelectionChange(found, true, false);
    return S_OK;
}
