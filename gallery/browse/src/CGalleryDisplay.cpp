/*
 * Keeps the items of a tile view and supplies its shared geometry, hit testing, selection and
 * rubber band. The keyboard, mouse and scroll handlers here are placeholders that do nothing or
 * report failure. Layout has to come first: MeasureItemHeight and SetCategoryRect store the
 * rectangles that hit tests, repaints and the rubber band later read. Selected items sit in
 * m_selection as well as in m_items, and their m_selected flag has to agree with that list.
 * Repaint requests and selection news go to the display window if one is set.
 */
#include "CGalleryDisplay.h"

#include "CGallery.h"
#include "CGalleryDisplayResources.h"
#include "CGalleryFile.h"
#include "CGalleryMetadata.h"
#include "CGalleryObject.h"
#include "GXBitmap.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "IGalleryDisplayWnd.h"

#include <algorithm>
#include <cmath>

namespace {

using R = CGalleryDisplayResources;

// The object's title in the current language; empty without metadata or
// title.
CAtlString titleOf(const CGalleryObject* object)
{
    if (!object || !object->GetMetadata())
        return CAtlString();
    const wchar_t* title = object->GetTitle();
    return title ? CAtlString(title) : CAtlString();
}

const GXFont* textFont()
{
    // Null when there are no display resources; MeasureText answers that with a rectangle of zero
    // size.
    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    return resources ? resources->TextFont : nullptr;
}

// Left and top edges inside, right and bottom edges outside.
bool tileHolds(const RectF& r, const PointF& p)
{
    // A tile from 0 to 100 holds 0 but not 100, so two tiles that share an edge cannot both claim
    // a point on it.
    return r.X <= p.X && p.X < r.X + r.Width && r.Y <= p.Y && p.Y < r.Y + r.Height;
}

// Strict overlap: rectangles that only touch do not meet.
bool tileMeets(const RectF& r, const RectF& tile)
{
    // A band of zero width that lies inside a tile still passes these tests, which is why
    // MoveRubberBand checks for an empty band itself.
    return r.X < tile.X + tile.Width && r.Y < tile.Y + tile.Height && tile.X < r.X + r.Width
        && tile.Y < r.Y + r.Height;
}

// False when the list could not grow; the element is then left out.
bool append(CAtlArray<CGalleryDisplay::ItemPtr>& list, const CGalleryDisplay::ItemPtr& item)
{
    const size_t before = list.GetCount();
    list.Add(item);
    return list.GetCount() == before + 1;
}

const GXFont* headingFont()
{
    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    return resources ? resources->HeadingFont : nullptr;
}

} // namespace

// Items.

CGalleryDisplay::CItemData::CItemData(CGalleryObject* object)
    : m_title(titleOf(object))
    , m_object(object)
    , m_selected(false)
{
    // Reads m_object, so it has to run after the initializers.
    SetFormatInfo();
}

// m_itemRect is not copied: the new item has no place in the view until MeasureItemHeight gives it
// one.
CGalleryDisplay::CItemData::CItemData(const CItemData& other)
    : m_titleRect(other.m_titleRect)
    , m_title(other.m_title)
    , m_object(other.m_object)
    , m_selected(other.m_selected)
    , m_formatInfo(other.m_formatInfo)
{
}

void CGalleryDisplay::CItemData::SetFormatInfo()
{
    const CGalleryMetadata* metadata = m_object ? m_object->GetMetadata() : nullptr;
    m_formatInfo = metadata ? CGalleryFormatInfo(metadata->GetFormat()) : CGalleryFormatInfo();
    // Where the metadata names no category, the object type decides: activities count as folders
    // and everything else as interactive. An item without an object keeps the category None.
    if (m_formatInfo.m_category == CGalleryFormatInfo::eGalleryFormatInfoCategoryNone && m_object) {
        m_formatInfo.m_category = m_object->GetType() == eGalleryObjectTypeActivity
            ? CGalleryFormatInfo::eGalleryFormatInfoCategoryFolders
            : CGalleryFormatInfo::eGalleryFormatInfoCategoryInteractive;
    }
}

boost::shared_ptr<GXBitmap> CGalleryDisplay::CItemData::GetImage() const
{
    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    if (!resources)
        return boost::shared_ptr<GXBitmap>();
    // Files have a thumbnail of their own; other objects, and items without an object, share the
    // default image. The result is null when there are no resources.
    if (m_object && m_object->GetType() == eGalleryObjectTypeFile)
        return resources->GetFileThumbnail(CGalleryFile::FromGalleryObject(m_object));
    return resources->DefaultItemImage;
}

bool CGalleryDisplay::CItemData::LabelStartsWithLetter(const CAtlString& letter) const
{
    // An untitled item answers to a space, or to the first character of its sort override. With
    // the override "beta" it matches "B" as well as "b", since case is ignored.
    if (m_title.IsEmpty()) {
        if (letter == L" ")
            return true;
        const CGalleryMetadata* metadata = m_object ? m_object->GetMetadata() : nullptr;
        const wchar_t* sortKey = metadata ? metadata->GetSortOverride() : nullptr;
        if (!sortKey || !*sortKey)
            return false;
        return letter.CompareNoCase(CAtlString(sortKey[0], 1)) == 0;
    }
    return letter.CompareNoCase(CAtlString(m_title.GetAt(0), 1)) == 0;
}

RectF CGalleryDisplay::CItemData::GetTitleRectForEditing() const
{
    // The box takes the full tile width and a fixed height, whatever the title measures. A title
    // at Y 100 gives a box from 98 up to, but not including, 134. IsPointOnTitle uses the same
    // box, so clicks beside a short title count as well.
    return RectF(m_itemRect.X, m_titleRect.Y - 2, m_itemRect.Width, 36);
}

bool CGalleryDisplay::CItemData::IsPointOnTitle(const PointF& point) const
{
    return tileHolds(GetTitleRectForEditing(), point);
}

CGalleryDisplay::CCategoryData::CCategoryData(
    eGalleryFormatInfoCategoryType type, const CAtlString& title, bool collapsed)
    : m_title(title)
    , m_count(0)
    , m_type(type)
    , m_collapsed(collapsed)
{
}

// The display.

CGalleryDisplay::CGalleryDisplay(const CAtlString& title, const boost::shared_ptr<GXBitmap>& folderIcon)
    : m_folderIcon(folderIcon)
    , m_title(title)
{
}

CGalleryDisplay::~CGalleryDisplay()
{
    DeleteAllItems();
}

void CGalleryDisplay::GetAllObjects(CAtlArray<CGalleryObject*>& out, bool itemsOnly)
{
    // Adds to what the caller's list already holds, unlike GetSelectedObjects, which empties it
    // first. Without itemsOnly, the null object of an item is added too.
    for (size_t i = 0; i < m_items.GetCount(); ++i) {
        CGalleryObject* object = m_items[i]->m_object;
        if (!itemsOnly || (object && object->GetType() == eGalleryObjectTypeFile))
            out.Add(object);
    }
}

void CGalleryDisplay::SetDisplayWnd(IGalleryDisplayWnd* window)
{
    // Null is allowed and silences both Invalidate and NotifyItemSelection.
    m_displayWnd = window;
}

int CGalleryDisplay::ScrollToSelectedItem(const RectF&, const float&, bool)
{
    return -1;
}

HRESULT CGalleryDisplay::OnKeyScroll(tagGALLERYKEY, const RectF&, const float&, int&)
{
    // The int reference is left unwritten, so its value means nothing after this failure.
    return E_FAIL;
}

HRESULT CGalleryDisplay::OnChar(unsigned int)
{
    return E_FAIL;
}

void CGalleryDisplay::OnMouseMove(const PointF&) { }
void CGalleryDisplay::OnLButtonUp(const PointF&) { }
void CGalleryDisplay::OnRButtonDown(const PointF&) { }
void CGalleryDisplay::OnLButtonDown(const PointF&, bool, bool) { }
void CGalleryDisplay::OnLButtonDblClk(const PointF&) { }
void CGalleryDisplay::OnRButtonUp(const PointF&) { }

CGalleryObject* CGalleryDisplay::GetSelectedTitleRect(RectF&)
{
    // The rectangle stays as the caller passed it; the null result alone says that there is no
    // selected title.
    return nullptr;
}

void CGalleryDisplay::ExpandCategoryAsNecessary(eGalleryFormatInfoCategoryType) { }

void CGalleryDisplay::DeleteAllItems()
{
    // The selection goes too: its items point to gallery objects that the
    // content store may delete once the view holds other ones.
    for (size_t i = 0; i < m_selection.GetCount(); ++i)
        m_selection[i]->m_selected = false;
    // The flags were cleared first because another holder of an item pointer may keep the item
    // alive after both lists are gone. Neither a repaint nor a selection notice is sent.
    m_selection.RemoveAll();
    m_items.RemoveAll();
}

void CGalleryDisplay::SetUIRightToLeft(bool rightToLeft)
{
    // The header rectangles keep their old side until LayoutItems runs again, whereas category
    // text and expander rectangles are worked out on request and change at once.
    m_rightToLeft = rightToLeft;
}

boost::shared_ptr<GXBitmap> CGalleryDisplay::GetCategoryImage(const boost::shared_ptr<GXBitmap>& image) const
{
    // Left-to-right views use the image as it is. A right-to-left view without resources falls
    // back to the unmirrored image rather than none.
    if (!m_rightToLeft || !image)
        return image;
    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    return resources ? resources->GetMirroredImage(image) : image;
}

RectF CGalleryDisplay::MeasureText(
    const boost::shared_ptr<GXGraphicsContext>& gc, const CAtlString& text, const GXFont* font, PointF origin)
{
    RectF bounds(origin.X, origin.Y, 0, 0);
    // Any failure gives an empty rectangle at the origin, so callers can add up heights without a
    // check. The bounds are not reused, as a failed call may have changed them.
    if (!gc || !font || FAILED(gc->MeasureString(text, text.GetLength(), font, origin, &bounds)))
        return RectF(origin.X, origin.Y, 0, 0);
    return bounds;
}

float CGalleryDisplay::MeasureHeightOfTextLine(const boost::shared_ptr<GXGraphicsContext>& gc) const
{
    // The p reaches below the baseline and the accented capital rises above plain ones, so
    // together they span the full height of a line.
    return MeasureText(gc, CAtlString(L"p\u00C0"), textFont(), PointF(0, 0)).Height;
}

// Places the header alone: title, subtitle and icon. Tiles and categories get their places through
// SetItemRect and SetCategoryRect, and contentSize.Height is left untouched.
void CGalleryDisplay::LayoutItems(
    const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& layoutRect, SizeF& contentSize)
{
    const float width = layoutRect.Width;
    m_viewWidth = width;
    // A view narrower than the icon and margins has no room for text; the
    // texts then get none rather than a negative width.
    const float available = std::max(0.0f,
        width - (R::FolderHeaderMargin.Left + R::FolderHeaderMargin.Right) - R::FolderHeaderIconSize.Width
            - R::FolderHeaderIconSpacing.Horizontal);
    const PointF origin(R::FolderHeaderMargin.Left, R::FolderHeaderMargin.Top);

    if (CGallery::IsEmptyString(m_title.GetString())) {
        // The empty title keeps its origin because the subtitle and the icon take their Y from
        // this rectangle.
        m_titleRect = RectF(origin.X, origin.Y, 0, 0);
    } else {
        m_titleRect = MeasureText(gc, m_title, headingFont(), origin);
        // A text too wide for one line gets room for exactly two, however long it is. With 200
        // available, a title measured at 350 by 20 becomes 200 by 40, and so does one of 900 by
        // 20.
        if (m_titleRect.Width > available) {
            m_titleRect.Width = available;
            m_titleRect.Height *= 2;
        }
    }
    if (CGallery::IsEmptyString(m_subtitle.GetString())) {
        m_subtitleRect = RectF();
    } else {
        // Starts right below the title, so the title's height, doubled or not, must be settled
        // first.
        m_subtitleRect
            = MeasureText(gc, m_subtitle, textFont(), PointF(origin.X, m_titleRect.Y + m_titleRect.Height));
        if (m_subtitleRect.Width > available) {
            m_subtitleRect.Width = available;
            m_subtitleRect.Height *= 2;
        }
    }

    // Mirrors the header, with the left margin now counted from the right edge. This has to follow
    // the clamping above, because X depends on the final width: in a view of 500 at X 0, a title
    // 120 wide with a margin of 10 lands at X 370.
    if (m_rightToLeft) {
        m_titleRect.X = layoutRect.X + width - m_titleRect.Width - R::FolderHeaderMargin.Left;
        m_subtitleRect.X = layoutRect.X + width - m_subtitleRect.Width - R::FolderHeaderMargin.Left;
        m_iconRect.X = layoutRect.X + R::FolderHeaderMargin.Right;
    } else {
        m_iconRect.X = width - R::FolderHeaderMargin.Right - R::FolderHeaderIconSize.Width;
    }
    m_iconRect.Y = m_titleRect.Y;
    m_iconRect.Width = R::FolderHeaderIconSize.Width;
    m_iconRect.Height = R::FolderHeaderIconSize.Height;

    // The taller of text and icon sets the height. Texts of 20 and 15 beside an icon of 48 give 48
    // plus the margins.
    m_headerHeight = std::max(m_titleRect.Height + m_subtitleRect.Height, R::FolderHeaderIconSize.Height)
        + R::FolderHeaderMargin.Top + R::FolderHeaderMargin.Bottom;
    contentSize.Width = width;
}

// Gives the item its place and size, and its title the area below the thumbnail. The method can be
// const because it changes the item and not the display.
void CGalleryDisplay::MeasureItemHeight(
    const boost::shared_ptr<GXGraphicsContext>& gc, const ItemPtr& item, PointF origin) const
{
    if (!item)
        return;
    item->m_itemRect.X = origin.X;
    item->m_itemRect.Y = origin.Y;
    item->m_itemRect.Width = R::TileSize.Width;
    // The overlay may stick out above and below the thumbnail, hence twice its vertical overhang.
    const float thumbnailArea = R::ThumbnailMargin.Top + R::ThumbnailMargin.Bottom + R::ThumbnailSize.Height
        + 2 * R::OverlayOverhang.Vertical;
    item->m_itemRect.Height = thumbnailArea;

    const bool untitled = item->m_title.IsEmpty();
    const CAtlString text = untitled ? CAtlString(L"M") : item->m_title;
    item->m_titleRect = MeasureText(gc, text, textFont(),
        PointF(
            origin.X + R::ThumbnailTitleMargin.Left, origin.Y + thumbnailArea + R::ThumbnailTitleMargin.Top));
    const float titleWidth
        = R::TileSize.Width - (R::ThumbnailTitleMargin.Left + R::ThumbnailTitleMargin.Right);
    // The measured width must be compared before it is replaced by the column width below. As in
    // the header, a longer title gets two lines and no more.
    if (item->m_titleRect.Width > titleWidth)
        item->m_titleRect.Height *= 2;
    item->m_titleRect.Width = titleWidth;
    if (!untitled)
        item->m_itemRect.Height
            += R::ThumbnailTitleMargin.Top + R::ThumbnailTitleMargin.Bottom + item->m_titleRect.Height;
}

// Places the item at x and y, then moves both on to where the next one goes. The column describes
// that next tile: with three tiles to a row, the calls pass 1, 2 and 0, and 0 ends the row after
// the current tile.
void CGalleryDisplay::SetItemRect(const boost::shared_ptr<GXGraphicsContext>& gc, const ItemPtr& item,
    const RectF& layoutRect, int column, float& y, float& x, float& rowHeight) const
{
    if (!item)
        return;
    MeasureItemHeight(gc, item, PointF(x, y));
    // Must include this item before the row is closed, since the last tile may be the tallest.
    // Tiles of 120 and 150 move y down by 150 plus the spacing, and the next row starts again from
    // 0.
    rowHeight = std::max(rowHeight, item->m_itemRect.Height);
    if (column != 0) {
        x += R::TileSpacing.Horizontal + R::TileSize.Width;
    } else {
        x = layoutRect.X + R::TileAreaMargin.Left;
        y += R::TileSpacing.Vertical + rowHeight;
        rowHeight = 0;
    }
}

void CGalleryDisplay::SetCategoryRect(const CategoryPtr& category, const RectF& layoutRect, float& y) const
{
    if (!category)
        return;
    category->m_rect = RectF(R::CategoryMargin.Left, y + R::CategoryMargin.Top,
        layoutRect.Width - R::CategoryMargin.Right, R::CategorySize.Height);
    // y is both input and output: it ends below the heading and its margins, ready for the first
    // tile row or the next heading.
    y += R::CategoryMargin.Top + R::CategorySize.Height + R::CategoryMargin.Bottom;
}

RectF CGalleryDisplay::GetCategoryRect(const CategoryPtr& category) const
{
    return category ? category->m_rect : RectF();
}

RectF CGalleryDisplay::GetCategoryTextRect(const CategoryPtr& category, bool withExpander) const
{
    if (!category)
        return RectF();
    const RectF& c = category->m_rect;
    RectF text(m_rightToLeft ? c.X : c.X + R::CategoryTitleMargin.Left, c.Y + R::CategoryTitleMargin.Top,
        c.Width - (R::CategoryTitleMargin.Left + R::CategoryTitleMargin.Right),
        c.Height - (R::CategoryTitleMargin.Top + R::CategoryTitleMargin.Bottom));
    // The expander sits before the text, so left to right it narrows the text and pushes it over,
    // while right to left it takes the far end and X stays. If it needs 20 with its spacing, a
    // text 300 wide at X 10 becomes 280 wide at X 30, or 280 wide still at X 10.
    if (withExpander) {
        const float expander = R::CategoryExpanderSize.Width + R::CategoryExpanderSpacing.Horizontal;
        text.Width -= expander;
        if (!m_rightToLeft)
            text.X += expander;
    }
    return text;
}

RectF CGalleryDisplay::GetCategoryCollapseRect(const CategoryPtr& category) const
{
    if (!category)
        return RectF();
    const RectF& c = category->m_rect;
    const float x = m_rightToLeft ? c.X + c.Width - R::CategoryExpanderMargin.Left
            - (R::CategoryExpanderSize.Width - R::CategoryExpanderSpacing.Horizontal)
                                  : c.X + R::CategoryExpanderMargin.Left;
    return RectF(x, c.Y + R::CategoryExpanderMargin.Top, R::CategoryExpanderSize.Width,
        R::CategoryExpanderSize.Height);
}

RectF CGalleryDisplay::GetCategoryHeadingLeftRect(const CategoryPtr& category, bool withExpander) const
{
    if (!category)
        return RectF();
    const RectF& c = category->m_rect;
    // The expander is on the left in left-to-right views alone, so the left piece makes way for it
    // just there.
    const float x = c.X + (!m_rightToLeft && withExpander ? R::CategoryExpanderSize.Width : 0);
    return RectF(
        x, c.Y + R::CategoryMargin.Top, R::CategoryHeaderLeftSize.Width, R::CategoryHeaderLeftSize.Height);
}

RectF CGalleryDisplay::GetCategoryHeadingRightRect(const CategoryPtr& category, bool withExpander) const
{
    if (!category)
        return RectF();
    const RectF& c = category->m_rect;
    const float x = m_rightToLeft
        ? c.X + c.Width - R::CategoryHeaderLeftSize.Width - (withExpander ? R::CategoryExpanderSize.Width : 0)
        : c.X + c.Width - R::CategoryHeaderRightSize.Width;
    return RectF(
        x, c.Y + R::CategoryMargin.Top, R::CategoryHeaderRightSize.Width, R::CategoryHeaderRightSize.Height);
}

RectF CGalleryDisplay::OnItemPropertiesChanged(
    const boost::shared_ptr<GXGraphicsContext>& gc, CGalleryObject* object)
{
    for (size_t i = 0; i < m_items.GetCount(); ++i) {
        const ItemPtr& item = m_items[i];
        if (item->m_object != object)
            continue;
        // A copy is needed because measuring overwrites m_itemRect.
        const RectF old = item->m_itemRect;
        item->m_title = titleOf(object);
        MeasureItemHeight(gc, item, PointF(old.X, old.Y));
        // Covers the old and the new extent, so that what a shorter title leaves behind is
        // repainted too: going from 150 to 130 still returns 150. Neighbouring tiles are not
        // moved, so a taller tile needs a new layout. The area is returned, not invalidated here.
        return RectF(old.X, old.Y, old.Width, std::max(old.Height, item->m_itemRect.Height));
    }
    return RectF();
}

HRESULT CGalleryDisplay::GetItemRect(unsigned long index, unsigned int, RectF& rect) const
{
    if (index >= m_items.GetCount())
        return E_FAIL;
    rect = m_items[index]->m_itemRect;
    return S_OK;
}

eGalleryFormatInfoCategoryType CGalleryDisplay::GetObjectCategory(CGalleryObject* object) const
{
    // Without this test a null object would match the first item that has no object.
    if (object) {
        for (size_t i = 0; i < m_items.GetCount(); ++i)
            if (m_items[i]->m_object == object)
                return m_items[i]->m_formatInfo.m_category;
    }
    return CGalleryFormatInfo::eGalleryFormatInfoCategoryNone;
}

unsigned int CGalleryDisplay::GetItemIndex(const ItemPtr& item) const
{
    if (item) {
        for (size_t i = 0; i < m_items.GetCount(); ++i)
            if (m_items[i] == item)
                return static_cast<unsigned int>(i);
    }
    // Zero is also the index of the first item, so the result is meaningful just for an item known
    // to be listed.
    return 0;
}

// Hit testing.

CGalleryDisplay::ItemPtr CGalleryDisplay::GetItemFromPoint(const PointF& point, bool withDropdown) const
{
    for (size_t i = 0; i < m_items.GetCount(); ++i) {
        const ItemPtr& item = m_items[i];
        if (!item)
            continue;
        // The dropdown sticks out of its tile, so with withDropdown a point outside the tile can
        // still hit it. Where areas overlap, the earlier item in the list wins.
        if (tileHolds(item->m_itemRect, point) || (withDropdown && ClickedItemDropdown(item, point)))
            return item;
    }
    return m_noItem;
}

// Looks for the nearest item along one axis, for points that may fall into a gap. The first probe
// is the point itself.
CGalleryDisplay::ItemPtr CGalleryDisplay::GetItemFromPointIncrement(
    const PointF& point, bool vertical, bool forward) const
{
    // A third of a tile is small enough not to jump over a tile sideways. With tiles 90 wide, the
    // ten probes lie at 0, 30, 60 and so on up to 270, three tile widths away. Vertical probes use
    // the same step.
    const float step = (forward ? 1.0f : -1.0f) * R::TileSize.Width / 3;
    for (int probe = 0; probe < 10; ++probe) {
        const float offset = step * static_cast<float>(probe);
        const PointF at = vertical ? PointF(point.X, point.Y + offset) : PointF(point.X + offset, point.Y);
        const ItemPtr item = GetItemFromPoint(at, false);
        if (item)
            return item;
    }
    return m_noItem;
}

CGalleryObject* CGalleryDisplay::GetObjectFromPoint(const PointF& point)
{
    const ItemPtr item = GetItemFromPoint(point, false);
    return item ? item->m_object : nullptr;
}

RectF CGalleryDisplay::GetItemDropdownRect(const ItemPtr& item) const
{
    if (!item)
        return RectF();
    const RectF& r = item->m_itemRect;
    // The button hangs over the top right corner. With the tile's right edge at 200, a button 20
    // wide and an overhang of 5, it runs from 185 to 205.
    return RectF(r.X + r.Width - (R::ShortcutSize.Width - R::ShortcutOverhang.Horizontal),
        r.Y - R::ShortcutOverhang.Vertical, R::ShortcutSize.Width, R::ShortcutSize.Height);
}

bool CGalleryDisplay::ClickedItemDropdown(const ItemPtr& item, const PointF& point) const
{
    return item && tileHolds(GetItemDropdownRect(item), point);
}

// Selection.

void CGalleryDisplay::Invalidate(const RectF& rect)
{
    if (m_displayWnd)
        m_displayWnd->NotifyInvalidate(rect);
}

void CGalleryDisplay::InvalidateItem(const ItemPtr& item)
{
    const RectF& r = item->m_itemRect;
    // Widens the area by 5 on each side: a tile of 100 by 120 at 10, 10 repaints 110 by 130 at 5,
    // 5.
    Invalidate(RectF(r.X - 5, r.Y - 5, r.Width + 10, r.Height + 10));
}

void CGalleryDisplay::NotifyItemSelection(const ItemPtr& item)
{
    if (m_displayWnd)
        m_displayWnd->NotifyItemSelection(item->m_object);
}

int CGalleryDisplay::SelectionIndex(const ItemPtr& item) const
{
    for (size_t i = 0; i < m_selection.GetCount(); ++i)
        if (m_selection[i] == item)
            return static_cast<int>(i);
    return -1;
}

void CGalleryDisplay::SelectItem(const ItemPtr& item)
{
    // Checks the flag and the list, so an item cannot be listed twice and a repeated call sends no
    // second notice.
    if (!item || item->m_selected || SelectionIndex(item) >= 0)
        return;
    // Marked only once listed, so the two never disagree.
    if (!append(m_selection, item))
        return;
    item->m_selected = true;
    InvalidateItem(item);
    NotifyItemSelection(item);
}

void CGalleryDisplay::DeselectItem(const ItemPtr& item)
{
    if (!item || !item->m_selected)
        return;
    const int index = SelectionIndex(item);
    if (index < 0)
        return;
    item->m_selected = false;
    // The item passed in must not be a reference to an entry of m_selection itself: removal shifts
    // or frees that slot, and the item is still used below.
    m_selection.RemoveAt(static_cast<size_t>(index));
    InvalidateItem(item);
    NotifyItemSelection(item);
}

// Exclusive replaces the selection with this item. Otherwise extend adds the item and leaves it
// alone if already selected, and without extend the item is toggled.
void CGalleryDisplay::SelectionChange(const ItemPtr& item, bool exclusive, bool extend)
{
    if (!item)
        return;
    if (exclusive) {
        // A press on a tile of a multiple selection keeps it.
        if (extend && item->m_selected)
            return;
        DeselectAll();
        SelectItem(item);
    } else if (extend || !item->m_selected) {
        SelectItem(item);
    } else {
        DeselectItem(item);
    }
}

// Repaints each item but sends no selection notice, so when SelectionChange replaces a selection
// the window is told about the new item alone.
void CGalleryDisplay::DeselectAll()
{
    for (size_t i = 0; i < m_selection.GetCount(); ++i) {
        m_selection[i]->m_selected = false;
        InvalidateItem(m_selection[i]);
    }
    m_selection.RemoveAll();
}

void CGalleryDisplay::SelectAll()
{
    // Starting from an empty list avoids duplicates and puts the selection in item order. The old
    // items need no repaint here, because the loop below repaints what it selects.
    for (size_t i = 0; i < m_selection.GetCount(); ++i)
        m_selection[i]->m_selected = false;
    m_selection.RemoveAll();
    for (size_t i = 0; i < m_items.GetCount(); ++i) {
        const ItemPtr& item = m_items[i];
        if (!item || !append(m_selection, item))
            continue;
        item->m_selected = true;
        InvalidateItem(item);
    }
}

void CGalleryDisplay::SetSelectionInRect(const RectF& rect, bool select)
{
    for (size_t i = 0; i < m_items.GetCount(); ++i) {
        const ItemPtr& item = m_items[i];
        if (!item || !tileMeets(rect, item->m_itemRect))
            continue;
        const int index = SelectionIndex(item);
        // An item that cannot be listed is skipped before its flag is set, which keeps flag and
        // list in step.
        if (select && index < 0) {
            if (!append(m_selection, item))
                continue;
        } else if (!select && index >= 0) {
            m_selection.RemoveAt(static_cast<size_t>(index));
        }
        // Also reached when the list needed no change; the tile is then repainted all the same.
        item->m_selected = select;
        InvalidateItem(item);
    }
}

HRESULT CGalleryDisplay::SelectObject(CGalleryObject* object, bool exclusive)
{
    for (size_t i = 0; i < m_items.GetCount(); ++i) {
        if (m_items[i] && m_items[i]->m_object == object) {
            // Without exclusive this toggles, so a second call for the same object takes it out of
            // the selection again.
            SelectionChange(m_items[i], exclusive, false);
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CGalleryDisplay::SelectObjects(CAtlArray<CGalleryObject*>& objects)
{
    // The old selection is gone even if none of the objects is found and the call fails. One match
    // is enough for S_OK.
    DeselectAll();
    bool found = false;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        for (size_t j = 0; j < m_items.GetCount(); ++j) {
            if (m_items[j] && m_items[j]->m_object == objects[i]) {
                // Adds, never toggles: an object named twice stays selected.
                SelectionChange(m_items[j], false, true);
                found = true;
                break;
            }
        }
    }
    return found ? S_OK : E_FAIL;
}

void CGalleryDisplay::GetSelectedObjects(CAtlArray<CGalleryObject*>& out)
{
    out.RemoveAll();
    // Objects come in the order in which they were selected, not in tile order.
    for (size_t i = 0; i < m_selection.GetCount(); ++i)
        out.Add(m_selection[i]->m_object);
}

void CGalleryDisplay::SetFocus(bool focus)
{
    // An unchanged focus causes no repaint; a change repaints the selected tiles alone.
    if (m_hasFocus == focus)
        return;
    m_hasFocus = focus;
    for (size_t i = 0; i < m_selection.GetCount(); ++i)
        InvalidateItem(m_selection[i]);
}

void CGalleryDisplay::GetHyperlinks(CAtlArray<boost::shared_ptr<CHyperlinkData>>& out)
{
    // There are no links at this level; emptying the list keeps the caller from reading old ones.
    out.RemoveAll();
}

// Rubber band.

void CGalleryDisplay::StartRubberBand(const PointF& point)
{
    m_rubberBanding = true;
    m_bandAnchor = point;
    // The empty band tells the first MoveRubberBand that there is no earlier band to undo.
    m_bandRect = RectF();
}

void CGalleryDisplay::MoveRubberBand(const PointF& point)
{
    // The old band is undone before the new one is applied, so a shrinking band lets go of the
    // tiles it has left. Its area is repainted as well, to clear the old outline.
    if (m_bandRect.Width > 0 && m_bandRect.Height > 0) {
        SetSelectionInRect(m_bandRect, false);
        Invalidate(m_bandRect);
    }
    // The drag may go in any direction, while the rectangle needs its top left corner and positive
    // sizes. From an anchor at 100, 80 to a point at 40, 120 the band is at 40, 80 and measures 60
    // by 40.
    m_bandRect = RectF(std::min(point.X, m_bandAnchor.X), std::min(point.Y, m_bandAnchor.Y),
        std::fabs(point.X - m_bandAnchor.X), std::fabs(point.Y - m_bandAnchor.Y));
    if (m_bandRect.Width > 0 && m_bandRect.Height > 0) {
        SetSelectionInRect(m_bandRect, true);
        Invalidate(m_bandRect);
    }
}

void CGalleryDisplay::EndRubberBand(const PointF& point)
{
    // Must come before the reset, because the last move still needs the anchor and the previous
    // band. The tiles selected by it stay selected.
    MoveRubberBand(point);
    m_rubberBanding = false;
    m_bandAnchor = PointF();
    m_bandRect = RectF();
}
