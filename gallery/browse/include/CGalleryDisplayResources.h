#pragma once

// Everything the gallery views draw with: the translated display strings,
// the palette, fonts and heading brush, the images, the layout metrics and
// the thumbnail cache of item files. One object per process, held by
// CGallery::DisplayResources; created by CGallery::Initialize through the
// browse hooks and released by the last Uninitialize.
//
// The constructor sets only the palette. The host (the gallery panel that
// embeds the views) fills the images, fonts and heading brush after the
// gallery library is initialised; a member left empty draws nothing.
//
// No lock of its own: strings, icons and drawing are used on the painting
// thread; the content store changes the thumbnail cache under the gallery
// lock.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "CThumbnailCache.h"
#include "Color.h"
#include "IGalleryDisplayResources.h"
#include "RectF.h"
#include "SizeF.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <functional>
#include <vector>

class CGalleryActivity;
class CGalleryFile;
class CGalleryObject;
class CThumbnailCacheItem;
class GXBitmap;
class GXBrush;
class GXFont;
class GXGraphicsContext;

// (left, top, right, bottom)
struct CGalleryMargin {
    float Left;
    float Top;
    float Right;
    float Bottom;
};

// (horizontal, vertical)
struct CGallerySpacing {
    float Horizontal;
    float Vertical;
};

class CGalleryDisplayResources : public IGalleryDisplayResources {
public:
    CGalleryDisplayResources();
    CGalleryDisplayResources(const CGalleryDisplayResources&) = delete;
    CGalleryDisplayResources& operator=(const CGalleryDisplayResources&) = delete;
    ~CGalleryDisplayResources() override;

    // The process's object when CGallery::DisplayResources holds one of
    // this class; empty otherwise.
    static boost::shared_ptr<CGalleryDisplayResources> Get();

    // The translated text (context "QObject"); id 7 is a fixed help address;
    // "" for 0 and anything above 38.
    CAtlString GetString(eGalleryString id) override;

    // The small and the large icon of an object; empty when the member is.
    boost::shared_ptr<GXBitmap> GetTreeIcon(CGalleryObject* object, bool inherit);
    boost::shared_ptr<GXBitmap> GetDisplayIcon(CGalleryObject* object, bool inherit);

    // The image framed by the backdrop, blended through the mask; falls back
    // to the backdrop alone (or the image without a backdrop). Pictures of
    // any pixel format are taken.
    void DrawBackdrop(const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& rect,
        const boost::shared_ptr<GXBitmap>& image, const boost::shared_ptr<GXBitmap>& backdrop,
        const boost::shared_ptr<GXBitmap>& mask);
    // Turns the bitmap grey in place (each colour the mean of the three,
    // alpha kept); a bitmap of another format becomes 32-bit ARGB first.
    static boost::shared_ptr<GXBitmap> Desaturate(const boost::shared_ptr<GXBitmap>& bitmap);
    // One frame of a spinning indicator, its phase from the clock. The float
    // has no effect. Hidden draws nothing, not even the background.
    static void DrawProgressIndicator(const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& rect,
        float, Color background, bool hidden);
    // The clock of the indicator, microseconds within the second; tests
    // replace it, an empty function restores the wall clock.
    static void SetProgressClock(const std::function<long()>& microseconds);

    // A copy of the image mirrored left to right, made on the first request
    // and kept with the resources; empty for an empty image. Right-to-left
    // views draw these in place of the shared category images, which stay
    // as the host set them.
    boost::shared_ptr<GXBitmap> GetMirroredImage(const boost::shared_ptr<GXBitmap>& image);

    // Thumbnail cache of gallery item files (most recently used last).
    // The entry of a file, found or newly built; empty when the package has
    // no usable preview.
    boost::shared_ptr<CThumbnailCacheItem> GetThumbnailCacheItem(CGalleryFile* file);
    boost::shared_ptr<GXBitmap> GetFileThumbnail(CGalleryFile* file);
    COrvanFilePath GetFileThumbnailPath(CGalleryFile* file);
    // Drops the newest entry of the file, deleting its preview file.
    void DeleteFileThumbnail(CGalleryFile* file) override;
    // DeleteFileThumbnail for every file of the folder and below.
    void DeleteActivityThumbnails(CGalleryActivity* folder) override;

    // Images, filled by the host.
    boost::shared_ptr<GXBitmap> FolderTreeIcon;
    boost::shared_ptr<GXBitmap> OnlineTreeIcon;
    boost::shared_ptr<GXBitmap> MarketplaceTreeIcon;
    boost::shared_ptr<GXBitmap> MyContentTreeIcon;
    boost::shared_ptr<GXBitmap> TeamContentTreeIcon;
    boost::shared_ptr<GXBitmap> SearchTreeIcon;
    boost::shared_ptr<GXBitmap> CollectionTreeIcon;
    boost::shared_ptr<GXBitmap> FolderDisplayIcon;
    boost::shared_ptr<GXBitmap> MyContentDisplayIcon;
    boost::shared_ptr<GXBitmap> TeamContentDisplayIcon;
    boost::shared_ptr<GXBitmap> SearchFoundDisplayIcon;
    boost::shared_ptr<GXBitmap> OnlineDisplayIcon;
    boost::shared_ptr<GXBitmap> SearchEmptyDisplayIcon;
    boost::shared_ptr<GXBitmap> CollectionDisplayIcon;
    boost::shared_ptr<GXBitmap> Overlay3D;
    boost::shared_ptr<GXBitmap> OverlayFlash;
    boost::shared_ptr<GXBitmap> OverlaySound;
    boost::shared_ptr<GXBitmap> OverlayShortcut;
    boost::shared_ptr<GXBitmap> OverlayWebLink;
    boost::shared_ptr<GXBitmap> OverlayPageLink;
    boost::shared_ptr<GXBitmap> FolderThumbnailImage;
    boost::shared_ptr<GXBitmap> BackgroundBackdrop;
    boost::shared_ptr<GXBitmap> BackgroundBackdropMask;
    boost::shared_ptr<GXBitmap> LessonFileBackdrop;
    boost::shared_ptr<GXBitmap> LessonFileBackdropMask;
    boost::shared_ptr<GXBitmap> AnimationBackdrop;
    boost::shared_ptr<GXBitmap> AnimationBackdropMask;
    boost::shared_ptr<GXBitmap> TemplateBackdrop;
    boost::shared_ptr<GXBitmap> TemplateBackdropMask;
    boost::shared_ptr<GXBitmap> DefaultItemImage;
    boost::shared_ptr<GXBitmap> CollapsedImage;
    boost::shared_ptr<GXBitmap> ExpandedImage;
    boost::shared_ptr<GXBitmap> HeadingLeftImage;
    boost::shared_ptr<GXBitmap> HeadingRightImage;

    // Owned; the host sets them before a view paints or measures.
    GXBrush* HeadingBrush = nullptr;
    GXFont* LinkFont = nullptr;
    GXFont* TextFont = nullptr;
    GXFont* HeadingFont = nullptr;

    Color BackgroundColor;
    Color FocusColor;
    Color TextColor;
    Color LinkColor;
    Color NoFocusColor;

    // Least recently used entry first; found by key.
    CThumbnailCache ThumbnailCache;

    // Layout metrics in float pixels.
    static const CGalleryMargin FolderHeaderMargin;
    static const SizeF FolderHeaderIconSize;
    static const CGallerySpacing FolderHeaderIconSpacing;
    static const CGalleryMargin CategoryMargin;
    static const CGalleryMargin CategoryTitleMargin;
    static const SizeF CategoryExpanderSize;
    static const CGallerySpacing CategoryExpanderSpacing;
    static const CGalleryMargin CategoryExpanderMargin;
    static const SizeF CategorySize;
    static const SizeF CategoryHeaderLeftSize;
    static const SizeF CategoryHeaderRightSize;
    static const CGalleryMargin TileAreaMargin;
    static const CGallerySpacing TileSpacing;
    static const CGalleryMargin ThumbnailMargin;
    static const CGalleryMargin ThumbnailTitleMargin;
    static const SizeF ThumbnailTitleSize;
    static const SizeF ThumbnailSize;
    static const SizeF TileSize;
    static const SizeF OverlaySize;
    static const CGallerySpacing OverlayOverhang;
    static const SizeF ShortcutSize;
    static const CGallerySpacing ShortcutOverhang;
    static const CGalleryMargin SuggestionMargin;
    static const CGallerySpacing SuggestionSpacing;
    static const CGalleryMargin ConvertDisplayMargin;
    static const CGallerySpacing ConvertLinkSpacing;
    static const CGalleryMargin ActivityThumbnailMargin;
    static const CGallerySpacing ActivityThumbnailSpacing;
    static constexpr uint64_t MaxCachedThumbnails = 216;

    // A declared preview size above this on either side is not decoded.
    static constexpr int MaxPreviewSide = 4096;

private:
    boost::shared_ptr<CThumbnailCacheItem> BuildThumbnailCacheItem(CGalleryFile* file, uint32_t hash);

    struct Mirrored {
        boost::weak_ptr<GXBitmap> source;
        boost::shared_ptr<GXBitmap> copy;
    };
    std::vector<Mirrored> m_mirrored;
    // Backdrop blends already made: an animation tile is blended once, not
    // on every paint. An entry goes with its picture, and is not used once
    // any of its three images has changed (their cache keys).
    struct Blended {
        boost::weak_ptr<GXBitmap> image, backdrop, mask;
        long long keys[3];
        boost::shared_ptr<GXBitmap> result;
    };
    std::vector<Blended> m_blended;
};
