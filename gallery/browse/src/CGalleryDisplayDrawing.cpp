// The painting of CGalleryDisplay: tiles, category bars and the folder
// header.

#include "AnnotationHelpers.h"
#include "CBasicLayoutManager.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryDisplay.h"
#include "CGalleryDisplayResources.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryObject.h"
#include "GXBitmap.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "GXTextLayout.h"
#include "Win32Gui.h"

#include <boost/make_shared.hpp>
#include <cmath>

namespace {

using R = CGalleryDisplayResources;
using GC = boost::shared_ptr<GXGraphicsContext>;

const uint32_t kOutlineColor = 0xFFE5E5E5;
const int kButtonFace = 15; // COLOR_BTNFACE

// The interface language, bound on first use.
bool interfaceRightToLeft()
{
    return CBasicLayoutManager::GUILang()->IsUIRightToLeft();
}

// The system colour 0x00BBGGRR as opaque ARGB.
Color buttonFaceColor()
{
    const DWORD bgr = GetSysColor(kButtonFace);
    return Color(uint8_t(bgr & 0xFF), uint8_t((bgr >> 8) & 0xFF), uint8_t((bgr >> 16) & 0xFF));
}

// The header's texts are measured in fractions of a pixel, while trimming
// compares whole pixels: a measured width is rounded up (plus one) so a
// text is never cut short in its own measured box.
RectF roomFor(const RectF& measured)
{
    return RectF(measured.X, measured.Y, std::ceil(measured.Width) + 1, measured.Height);
}

void drawImage(const GC& gc, const boost::shared_ptr<GXImage>& image, const RectF& rect)
{
    if (gc && image)
        gc->DrawImage(image, rect);
}

} // namespace

// The thumbnail size is widened by the overhang on both sides, which leaves room for overlay marks
// to stick out past the picture. With a 68 by 68 thumbnail and overhangs of 7 and 5 the frame is
// 82 by 78; in a tile 100 wide at x 0 it starts at x 9. An empty item gives an empty rectangle.
RectF CGalleryDisplay::GetThumbnailFrameRect(const ItemPtr& item)
{
    if (!item)
        return RectF();
    const RectF& r = item->m_itemRect;
    const float width = R::ThumbnailSize.Width + 2 * R::OverlayOverhang.Horizontal;
    const float height = R::ThumbnailSize.Height + 2 * R::OverlayOverhang.Vertical;
    return RectF(r.X + (r.Width - width) * 0.5f, r.Y + R::ThumbnailMargin.Top, width, height);
}

// Paints one tile from back to front: highlight, title, picture with its marks, then the dropdown
// button again. These steps can overlap, so their order decides what stays visible.
void CGalleryDisplay::DrawItem(const ItemPtr& item, const GC& gc)
{
    if (!item || !item->m_object || !gc)
        return;
    if (item->m_selected)
        DrawItemSelection(gc, item, 1);
    if (!item->m_title.IsEmpty())
        DrawItemText(gc, item);

    const RectF frame = GetThumbnailFrameRect(item);
    CGalleryObject* object = item->m_object;
    if (object->GetType() == eGalleryObjectTypeFile) {
        DrawItemAndBackground(gc, frame, item);
        DrawItemOverlays(gc, frame, item);
    } else if (object->GetType() == eGalleryObjectTypeActivity) {
        CGalleryActivity* folder = CGalleryActivity::FromGalleryObject(object);
        if (folder && folder->PerformSanityChecks(false))
            DrawActivityThumbnail(gc, frame, folder);
    }

    // The picture may have covered the button drawn with part 1, so part 2 puts it back on top.
    if (item->m_selected)
        DrawItemSelection(gc, item, 2);
}

// The frame comes from the item itself, through the same GetThumbnailFrameRect that DrawItem
// calls, so picture and overlays line up whatever rectangle is passed.
void CGalleryDisplay::DrawItemAndBackground(const GC& gc, const RectF&, const ItemPtr& item)
{
    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    if (!item || !gc || !resources)
        return;
    const RectF frame = GetThumbnailFrameRect(item);
    boost::shared_ptr<GXBitmap> image = item->GetImage();
    if (!image)
        image = resources->DefaultItemImage;

    // The four special kinds each hand their own backdrop and mask to DrawBackdrop and return, so
    // they never get the plain outline below. Other kinds fall out of the switch. A new kind with
    // a backdrop needs a case that ends in return.
    switch (item->m_formatInfo.m_contentKind) {
    case CGalleryFormatInfo::ContentBackgroundPage:
        resources->DrawBackdrop(
            gc, frame, image, resources->BackgroundBackdrop, resources->BackgroundBackdropMask);
        return;
    case CGalleryFormatInfo::ContentTemplatePage:
        resources->DrawBackdrop(
            gc, frame, image, resources->TemplateBackdrop, resources->TemplateBackdropMask);
        return;
    case CGalleryFormatInfo::ContentAnimation:
        resources->DrawBackdrop(
            gc, frame, image, resources->AnimationBackdrop, resources->AnimationBackdropMask);
        return;
    case CGalleryFormatInfo::ContentLessonDocument:
        resources->DrawBackdrop(
            gc, frame, image, resources->LessonFileBackdrop, resources->LessonFileBackdropMask);
        return;
    default:
        break;
    }
    drawImage(gc, image, frame);
    GXPen outline(Color(kOutlineColor), 1, false);
    gc->DrawRectangle(&outline, frame);
}

// Marks sit at fixed places in the frame, each 18 by 18: 3D and flash at the top left, sound along
// the bottom, the link at the bottom right. They must follow the picture, which would otherwise
// hide them.
void CGalleryDisplay::DrawItemOverlays(const GC& gc, const RectF& frame, const ItemPtr& item)
{
    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    if (!item || !gc || !resources)
        return;
    const CGalleryFormatInfo& info = item->m_formatInfo;
    const float w = R::OverlaySize.Width;
    const float h = R::OverlaySize.Height;
    const float bottom = frame.Y + frame.Height - h;
    if (info.m_3DObject)
        drawImage(gc, resources->Overlay3D, RectF(frame.X, frame.Y, w, h));
    if (info.m_flash)
        drawImage(gc, resources->OverlayFlash, RectF(frame.X, frame.Y, w, h));
    if (info.m_sound) {
        // Beside the link mark when there is one.
        const float x = info.m_linkKind != CGalleryFormatInfo::LinkNone ? frame.X + w : frame.X;
        drawImage(gc, resources->OverlaySound, RectF(x, bottom, w, h));
    }
    if (info.m_linkKind != CGalleryFormatInfo::LinkNone) {
        // Page and shortcut links are tested by name and anything else gets the web mark, so a new
        // link kind shows as a web link until it has its own branch.
        const boost::shared_ptr<GXBitmap>& mark = info.m_linkKind == CGalleryFormatInfo::LinkPage
            ? resources->OverlayPageLink
            : info.m_linkKind == CGalleryFormatInfo::LinkShortcut ? resources->OverlayShortcut
                                                                  : resources->OverlayWebLink;
        drawImage(gc, mark, RectF(frame.X + frame.Width - w, bottom, w, h));
    }
}

void CGalleryDisplay::DrawActivityThumbnail(const GC& gc, const RectF& frame, CGalleryActivity* folder)
{
    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    if (!gc || !resources)
        return;
    const float side = R::ThumbnailSize.Width;
    const float tall = R::ThumbnailSize.Height;
    const RectF box(
        frame.X + R::OverlayOverhang.Horizontal, frame.Y + R::OverlayOverhang.Vertical, side, tall);
    drawImage(gc, resources->FolderThumbnailImage, box);
    if (!folder || !folder->GetFiles())
        return;

    const CGalleryMargin& m = R::ActivityThumbnailMargin;
    const CGallerySpacing& s = R::ActivityThumbnailSpacing;
    // A cell is half of what the margins and the gap leave: (68 - 7 - 4 - 5) / 2 = 26 wide and (68
    // - 9 - 3 - 6) / 2 = 25 tall. The right column starts at 68 - 5 - 26 = 37, which is 4 past the
    // left column's end at 33.
    const float cw = (side - m.Left - s.Horizontal - m.Right) * 0.5f;
    const float ch = (tall - m.Top - s.Vertical - m.Bottom) * 0.5f;
    const float left = box.X + m.Left;
    const float right = box.X + side - m.Right - cw;
    const float top = box.Y + m.Top;
    const float lower = box.Y + tall - m.Bottom - ch;
    const RectF cells[4] = { RectF(left, top, cw, ch), RectF(right, top, cw, ch), RectF(left, lower, cw, ch),
        RectF(right, lower, cw, ch) };

    // The first, the last and the two middle files.
    CGalleryFileCollection* files = folder->GetFiles();
    const unsigned long n = files->GetCount();
    // For ten files the picks are 0, 9, 4 and 5, meant for the top left, top right, lower left and
    // lower right cells. The count is unsigned, so an index is computed only once n is large
    // enough: with n at 1, n / 2 - 1 would wrap to a huge number.
    unsigned long picks[4];
    int pickCount = 0;
    if (n >= 1)
        picks[pickCount++] = 0;
    if (n >= 2)
        picks[pickCount++] = n - 1;
    if (n >= 3)
        picks[pickCount++] = n / 2 - 1;
    if (n >= 4)
        picks[pickCount++] = n / 2;

    // Moves on only after a thumbnail is drawn, so a file without one leaves no hole and the next
    // file takes its place.
    int cell = 0;
    for (int i = 0; i < pickCount; ++i) {
        const boost::shared_ptr<GXBitmap> thumbnail = resources->GetFileThumbnail(files->GetAt(picks[i]));
        if (!thumbnail)
            continue;
        drawImage(gc, thumbnail, cells[cell++]);
    }
}

// The parts argument is a set of bits: 1 adds the wash and the dotted outline, 2 draws the button
// twice. The button is drawn whatever the bits, so DrawItem's two calls paint it three times in
// all.
void CGalleryDisplay::DrawItemSelection(const GC& gc, const ItemPtr& item, int parts)
{
    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    if (!item || !gc)
        return;
    const RectF& r = item->m_itemRect;
    if (parts & 1) {
        // These literals serve while there is no resources object. They equal the FocusColor and
        // NoFocusColor defaults, so keep both places in step.
        Color color = m_hasFocus ? Color(0xFF4E89E6) : Color(0xFFC4C4C4);
        if (resources)
            color = m_hasFocus ? resources->FocusColor : resources->NoFocusColor;
        // A tile too small for the highlight gets none rather than one
        // turned inside out.
        if (r.Width > 3 && r.Height > 3) {
            GXSolidBrush fill(Color(0x3C, color.GetR(), color.GetG(), color.GetB()));
            gc->FillRectangle(&fill, RectF(r.X + 1, r.Y + 1, r.Width - 3, r.Height - 3));
        }
        if (r.Width > 1 && r.Height > 1) {
            // A one pixel pen also covers the far edge of its rectangle, hence the one taken off:
            // 99 across a tile 100 wide keeps the right line on the last pixel inside.
            GXPen outline(color, 1, false);
            outline.SetDashStyle(GXDashStyleDot);
            gc->DrawRectangle(&outline, RectF(r.X, r.Y, r.Width - 1, r.Height - 1));
        }
    }
    const Color face = buttonFaceColor();
    const RectF box = GetItemDropdownRect(item);
    const int times = (parts & 2) ? 2 : 1;
    for (int i = 0; i < times; ++i)
        DrawContextButton(gc, face, PointF(box.X, box.Y), static_cast<int>(box.Width), true);
}

void CGalleryDisplay::DrawItemText(const GC& gc, const ItemPtr& item)
{
    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    if (!item || !resources)
        return;
    GXSolidBrush brush(resources->TextColor);
    if (!gc || !resources->TextFont)
        return;
    // Titles do not change between paints: each keeps its layout.
    if (!item->m_titleLayout)
        item->m_titleLayout = boost::make_shared<GXTextLayout>();
    GXStringFormat format(GXSFTypeDefault);
    // A title too long for its box is cut after a character, not a word, and ends in an ellipsis.
    format.SetAlignment(GXStringAlignmentCenter);
    format.SetTrimming(GXStringTrimmingEllipsisCharacter);
    gc->DrawTextLayout(
        item->m_title, resources->TextFont, item->m_titleRect, &format, &brush, *item->m_titleLayout);
}

// Shared by the category bars and the folder header. An unset font or brush draws nothing, so
// callers may hand over resource members as they are.
void CGalleryDisplay::DrawString(const GC& gc, const CAtlString& text, const RectF& rect, GXFont* font,
    GXBrush* brush, bool wrap, bool centre)
{
    if (!gc || !font || !brush)
        return;
    GXStringFormat format(GXSFTypeDefault);
    if (!wrap)
        format.SetFormatFlags(eGXStringFormatFlags(GXStringFormatFlagsNoWrap | GXStringFormatFlagsLineLimit));
    format.SetAlignment(centre ? GXStringAlignmentCenter : GXStringAlignmentNear);
    format.SetTrimming(GXStringTrimmingEllipsisCharacter);
    gc->DrawString(text, -1, font, rect, &format, brush);
}

// Paints from back to front: bar, text, expander, end pieces. The same withExpander value has to
// reach each rectangle helper that takes it, or text and ends would be placed for different
// layouts.
void CGalleryDisplay::DrawCategory(const CategoryPtr& category, const GC& gc, bool withExpander)
{
    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    if (!category || !gc || !resources)
        return;
    const RectF& r = category->m_rect;
    if (GXBrush* brush = resources->HeadingBrush) {
        // Gradients and textures start at each bar's top left.
        brush->TranslateTransform(r.X, r.Y);
        gc->FillRectangle(brush, r);
        // The brush belongs to the resources and serves one bar after another, so the shift is
        // taken back; otherwise the offsets would add up from bar to bar.
        brush->TranslateTransform(-r.X, -r.Y);
    } else {
        GXSolidBrush fill(resources->FocusColor);
        gc->FillRectangle(&fill, r);
    }

    CAtlString text;
    // The count follows the title, as in "Pictures (12)". In a right-to-left interface an
    // invisible right-to-left mark goes before the bracket, so that brackets and number are
    // ordered along with the title. The cast matches %d, which reads an int from the variable
    // arguments.
    text.Format(interfaceRightToLeft() ? L"%s \u200F (%d)" : L"%s (%d)", category->m_title.GetString(),
        static_cast<int>(category->m_count));
    GXSolidBrush black(Color(0xFF000000));
    DrawString(
        gc, text, GetCategoryTextRect(category, withExpander), resources->HeadingFont, &black, true, false);

    if (withExpander) {
        drawImage(gc,
            GetCategoryImage(category->m_collapsed ? resources->CollapsedImage : resources->ExpandedImage),
            GetCategoryCollapseRect(category));
    }
    // Right to left the ends swap and are drawn mirrored.
    const boost::shared_ptr<GXBitmap>& leftEnd
        = m_rightToLeft ? resources->HeadingRightImage : resources->HeadingLeftImage;
    const boost::shared_ptr<GXBitmap>& rightEnd
        = m_rightToLeft ? resources->HeadingLeftImage : resources->HeadingRightImage;
    drawImage(gc, GetCategoryImage(leftEnd), GetCategoryHeadingLeftRect(category, withExpander));
    drawImage(gc, GetCategoryImage(rightEnd), GetCategoryHeadingRightRect(category, withExpander));
}

void CGalleryDisplay::DrawFolderHeader(const GC& gc, const RectF& rect)
{
    if (!gc)
        return;
    GXSolidBrush white(Color(0xFFFFFFFF));
    gc->FillRectangle(&white, rect);
    // The icon needs no resources, so it is painted before their lookup can end the method; the
    // texts below need the fonts.
    if (m_folderIcon)
        drawImage(gc, m_rightToLeft ? m_folderIcon->GetFlipImage() : boost::shared_ptr<GXImage>(m_folderIcon),
            m_iconRect);

    const boost::shared_ptr<CGalleryDisplayResources> resources = CGalleryDisplayResources::Get();
    if (!resources)
        return;
    GXSolidBrush black(Color(0xFF000000));
    if (!CGallery::IsEmptyString(m_title.GetString()))
        DrawString(gc, m_title, roomFor(m_titleRect), resources->HeadingFont, &black, true, false);
    if (!CGallery::IsEmptyString(m_subtitle.GetString()))
        DrawString(gc, m_subtitle, roomFor(m_subtitleRect), resources->TextFont, &black, true, false);
}
