/*
 * Holds what the gallery display paints with, such as layout sizes, translated strings, icons and
 * fonts, and derives further pictures from them. Paint code gets the shared object through Get,
 * which can come back empty. Three stores avoid repeated work: thumbnails by file identifier,
 * blended backdrops and mirrored copies by source picture. The last two refer to their sources
 * weakly and drop entries whose picture is gone, while thumbnails are limited by count. Requests
 * for a file's thumbnail or preview path pass through GetThumbnailCacheItem, which builds an entry
 * when no current one is found.
 */
#include "CGalleryDisplayResources.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryFileStamp.h"
#include "CGalleryItemFileHelper.h"
#include "CGalleryManifest.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryOrganization.h"
#include "CGalleryRepository.h"
#include "CGallerySearchResults.h"
#include "CThumbnailCacheItem.h"
#include "GXBitmap.h"
#include "GXBrush.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "GXSolidBrush.h"

#include <QImage>
#include <QObject>
#include <algorithm>
#include <boost/pointer_cast.hpp>
#include <cmath>
#include <sys/time.h>

namespace {

// Index = string id; id 7 is an address, never translated.
const char* const kStrings[] = {
    nullptr,
    QT_TRANSLATE_NOOP("QObject", "Did you mean:"),
    QT_TRANSLATE_NOOP("QObject", "See Also"),
    QT_TRANSLATE_NOOP("QObject", "0 items"),
    QT_TRANSLATE_NOOP("QObject", "Search Results for %s"),
    QT_TRANSLATE_NOOP("QObject", "Search online at Orvan Exchange"),
    QT_TRANSLATE_NOOP("QObject", "Gallery Tips and Tricks"),
    "help://SVGallery.htm",
    QT_TRANSLATE_NOOP("QObject", "Could not connect to the Internet"),
    QT_TRANSLATE_NOOP("QObject", "Please check your Internet connection and try again."),
    QT_TRANSLATE_NOOP("QObject", "My Content"),
    QT_TRANSLATE_NOOP("QObject",
        "Gallery content from earlier versions of Scrivlet software must be converted before you can use it "
        "with this version."),
    QT_TRANSLATE_NOOP("QObject", "Convert now"),
    QT_TRANSLATE_NOOP("QObject", "%d items"),
    QT_TRANSLATE_NOOP("QObject", "Related Folders"),
    QT_TRANSLATE_NOOP("QObject", "Pictures"),
    QT_TRANSLATE_NOOP("QObject", "Interactive and Multimedia"),
    QT_TRANSLATE_NOOP("QObject", "Lesson Activities"),
    QT_TRANSLATE_NOOP("QObject", "Scrivlet Files and Pages"),
    QT_TRANSLATE_NOOP("QObject", "Websites"),
    QT_TRANSLATE_NOOP("QObject", "1 item"),
    QT_TRANSLATE_NOOP("QObject", "Online Resources"),
    QT_TRANSLATE_NOOP("QObject", "Untitled"),
    QT_TRANSLATE_NOOP("QObject", "A system administrator can add links to this section."),
    QT_TRANSLATE_NOOP("QObject", "Earlier Scrivlet Content"),
    QT_TRANSLATE_NOOP(
        "QObject", "File attachments are not preserved in the Gallery.\nYour file attachment will be lost."),
    QT_TRANSLATE_NOOP("QObject", "Error"),
    QT_TRANSLATE_NOOP("QObject", "OK"),
    QT_TRANSLATE_NOOP("QObject", "Cancel"),
    QT_TRANSLATE_NOOP("QObject", "Username:"),
    QT_TRANSLATE_NOOP("QObject", "Password:"),
    QT_TRANSLATE_NOOP("QObject", "Password Required"),
    QT_TRANSLATE_NOOP(
        "QObject", "Your network settings require a username and password to access the Internet."),
    QT_TRANSLATE_NOOP("QObject", "Not Connected"),
    QT_TRANSLATE_NOOP("QObject", "Backgrounds and Themes"),
    QT_TRANSLATE_NOOP("QObject", "Search online at Orvan Exchange"),
    QT_TRANSLATE_NOOP("QObject", "Orvan Learning Marketplace"),
    QT_TRANSLATE_NOOP("QObject", "Brightfold Gallery"),
    QT_TRANSLATE_NOOP("QObject", "3D Objects"),
};
// Taken from the table itself, so GetString's bound follows when strings are added. A string's
// position has to equal its id.
constexpr uint32_t kStringCount = sizeof(kStrings) / sizeof(kStrings[0]);

std::function<long()>& progressClock()
{
    static std::function<long()> clock;
    return clock;
}

// Only the microseconds within the current second come back, 0 to 999999, so the value starts over
// each second.
long wallClockMicroseconds()
{
    struct timeval now;
    ::gettimeofday(&now, nullptr);
    return static_cast<long>(now.tv_usec);
}

// The bitmap's own picture, where the drawing library keeps it.
QImage* rawImage(const boost::shared_ptr<GXBitmap>& bitmap)
{
    return bitmap ? dynamic_cast<QImage*>(bitmap->GetRawDevice()) : nullptr;
}

bool isFourBytesAlphaLast(QImage::Format format)
{
    return format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied
        || format == QImage::Format_RGB32;
}

bool containsManifest(const CAtlArray<CGalleryManifest*>& list, const CGalleryManifest* manifest)
{
    for (size_t i = 0; i < list.GetCount(); ++i)
        if (list[i] == manifest)
            return true;
    return false;
}

} // namespace

const CGalleryMargin CGalleryDisplayResources::FolderHeaderMargin = { 5, 3, 3, 3 };
const SizeF CGalleryDisplayResources::FolderHeaderIconSize(48, 48);
const CGallerySpacing CGalleryDisplayResources::FolderHeaderIconSpacing = { 5, 0 };
const CGalleryMargin CGalleryDisplayResources::CategoryMargin = { 1, 0, 1, -1 };
const CGalleryMargin CGalleryDisplayResources::CategoryTitleMargin = { 3, 5, 3, 5 };
const SizeF CGalleryDisplayResources::CategoryExpanderSize(23, 24);
const CGallerySpacing CGalleryDisplayResources::CategoryExpanderSpacing = { 0, 0 };
const CGalleryMargin CGalleryDisplayResources::CategoryExpanderMargin = { 0, 0, 0, 0 };
// The height of 24 is shared with the expander and both end pieces; change the four together or
// the parts of a bar no longer match.
const SizeF CGalleryDisplayResources::CategorySize(0, 24);
const SizeF CGalleryDisplayResources::CategoryHeaderLeftSize(2, 24);
const SizeF CGalleryDisplayResources::CategoryHeaderRightSize(2, 24);
const CGalleryMargin CGalleryDisplayResources::TileAreaMargin = { 5, 7, 5, 7 };
const CGallerySpacing CGalleryDisplayResources::TileSpacing = { 7, 5 };
const CGalleryMargin CGalleryDisplayResources::ThumbnailMargin = { 7, 3, 7, 3 };
const CGalleryMargin CGalleryDisplayResources::ThumbnailTitleMargin = { 3, 0, 3, 3 };
const SizeF CGalleryDisplayResources::ThumbnailTitleSize(94, 26);
const SizeF CGalleryDisplayResources::ThumbnailSize(68, 68);
const SizeF CGalleryDisplayResources::TileSize(100, 100);
const SizeF CGalleryDisplayResources::OverlaySize(18, 18);
const CGallerySpacing CGalleryDisplayResources::OverlayOverhang = { 7, 5 };
const SizeF CGalleryDisplayResources::ShortcutSize(18, 18);
const CGallerySpacing CGalleryDisplayResources::ShortcutOverhang = { 2, 2 };
const CGalleryMargin CGalleryDisplayResources::SuggestionMargin = { 11, 11, 5, 11 };
const CGallerySpacing CGalleryDisplayResources::SuggestionSpacing = { 5, 0 };
const CGalleryMargin CGalleryDisplayResources::ConvertDisplayMargin = { 11, 11, 5, 11 };
const CGallerySpacing CGalleryDisplayResources::ConvertLinkSpacing = { 7, 7 };
const CGalleryMargin CGalleryDisplayResources::ActivityThumbnailMargin = { 7, 9, 5, 6 };
const CGallerySpacing CGalleryDisplayResources::ActivityThumbnailSpacing = { 4, 3 };

CGalleryDisplayResources::CGalleryDisplayResources()
    : BackgroundColor(0xFFF0F0F0)
    , FocusColor(0xFF4E89E6)
    , TextColor(0xFF000000)
    , LinkColor(0xFF0E468D)
    , NoFocusColor(0xFFC4C4C4)
{
}

CGalleryDisplayResources::~CGalleryDisplayResources()
{
    // Each entry deletes its preview file.
    ThumbnailCache.RemoveAll();
    // These raw pointers are owned here, so nothing else may delete them. Deleting a null one does
    // nothing.
    delete HeadingBrush;
    delete TextFont;
    delete HeadingFont;
    delete LinkFont;
}

boost::shared_ptr<CGalleryDisplayResources> CGalleryDisplayResources::Get()
{
    return boost::dynamic_pointer_cast<CGalleryDisplayResources>(CGallery::DisplayResources);
}

CAtlString CGalleryDisplayResources::GetString(eGalleryString id)
{
    // Id 0 and ids past the table give an empty string. The unsigned cast turns a negative id into
    // a huge index, so the upper test rejects it too.
    const uint32_t index = static_cast<uint32_t>(id);
    if (index == 0 || index >= kStringCount)
        return CAtlString();
    if (id == eGalleryStringHelpTopic)
        return CAtlString(QString::fromLatin1(kStrings[index]));
    // Looks the text up in the QObject context, the one named in the table's QT_TRANSLATE_NOOP
    // marks; under another context the translation would not be found.
    return CAtlString(QObject::tr(kStrings[index]));
}

// With inherit set, an object takes the icon of the place it lives in: a nested folder climbs
// parent by parent to its top folder, then to the organization, and from there perhaps to the
// manifest. Without it a nested folder gets the plain icon, though a top folder still asks its
// organization.
boost::shared_ptr<GXBitmap> CGalleryDisplayResources::GetTreeIcon(CGalleryObject* object, bool inherit)
{
    if (!object)
        return FolderTreeIcon;
    switch (object->GetType()) {
    case eGalleryObjectTypeActivity: {
        CGalleryActivity* folder = CGalleryActivity::FromGalleryObject(object);
        if (!folder)
            return FolderTreeIcon;
        if (folder->GetParent())
            return inherit ? GetTreeIcon(folder->GetParent()->GetGalleryObject(), true) : FolderTreeIcon;
        CGalleryOrganization* organization = folder->GetOrganization();
        return organization ? GetTreeIcon(organization->GetGalleryObject(), inherit) : FolderTreeIcon;
    }
    case eGalleryObjectTypeOrganization: {
        CGalleryOrganization* organization = CGalleryOrganization::FromGalleryObject(object);
        CGalleryManifest* manifest = organization ? organization->GetManifest() : nullptr;
        if (!manifest)
            return FolderTreeIcon;
        CAtlArray<CGalleryManifest*> topLevel;
        CGallery::GetTopLevelManifests(topLevel);
        if (containsManifest(topLevel, manifest)) {
            // This test comes before the next two, so a read-only organization shows the plain
            // folder even when it is My Content or team content.
            if (organization->GetReadOnly())
                return FolderTreeIcon;
            if (manifest == CGallery::GetMyContentManifest())
                return MyContentTreeIcon;
            CGalleryManifestCollection* team = CGallery::GetTeamContentManifests();
            if (team && team->Contains(manifest))
                return TeamContentTreeIcon;
            return FolderTreeIcon;
        }
        return inherit ? GetTreeIcon(manifest->GetGalleryObject(), true) : FolderTreeIcon;
    }
    case eGalleryObjectTypeManifest:
        return inherit ? CollectionTreeIcon : FolderTreeIcon;
    case eGalleryObjectTypeSearchResults:
        return SearchTreeIcon;
    case eGalleryObjectTypeRepository: {
        CGalleryRepository* repository = CGalleryRepository::FromGalleryObject(object);
        // The conditional binds more loosely than ||: inheriting, or being a repository outside
        // any container, gives the collection icon. Without inherit, a failed conversion ends at
        // the folder icon.
        return inherit || (repository && !repository->GetContainer()) ? CollectionTreeIcon : FolderTreeIcon;
    }
    case eGalleryObjectTypeOnlineResources:
    case eGalleryObjectTypeWebSite:
        return OnlineTreeIcon;
    case eGalleryObjectTypeOnlineMarketplace:
        return MarketplaceTreeIcon;
    default:
        return FolderTreeIcon;
    }
}

// Lets GetTreeIcon choose and maps its answer to the display counterpart, so the choosing rules
// live in one place. Should two tree members share a bitmap, the earlier test below wins.
boost::shared_ptr<GXBitmap> CGalleryDisplayResources::GetDisplayIcon(CGalleryObject* object, bool inherit)
{
    const boost::shared_ptr<GXBitmap> tree = GetTreeIcon(object, inherit);
    // Compared by pointer: an empty member matches nothing.
    const auto is = [&tree](const boost::shared_ptr<GXBitmap>& icon) { return icon && tree == icon; };
    if (is(TeamContentTreeIcon))
        return TeamContentDisplayIcon;
    if (is(MyContentTreeIcon))
        return MyContentDisplayIcon;
    if (is(SearchTreeIcon)) {
        const bool found = object && object->GetType() == eGalleryObjectTypeSearchResults
            && static_cast<CGallerySearchResults*>(object)->GetSuccessful();
        return found ? SearchFoundDisplayIcon : SearchEmptyDisplayIcon;
    }
    if (is(OnlineTreeIcon))
        return OnlineDisplayIcon;
    if (is(MarketplaceTreeIcon))
        return MarketplaceTreeIcon;
    if (is(CollectionTreeIcon))
        return CollectionDisplayIcon;
    return FolderDisplayIcon;
}

// Blends the picture into the backdrop by the mask's weights, at the backdrop's own pixel size,
// and draws the result into rect. Without a backdrop the picture is drawn plain; when pixels
// cannot be reached or sizes differ, the backdrop is drawn alone. Results are kept in m_blended,
// so a repaint can skip the pixel loop.
void CGalleryDisplayResources::DrawBackdrop(const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& rect,
    const boost::shared_ptr<GXBitmap>& image, const boost::shared_ptr<GXBitmap>& backdrop,
    const boost::shared_ptr<GXBitmap>& mask)
{
    if (!gc)
        return;
    if (!backdrop) {
        if (image)
            gc->DrawImage(image, rect);
        return;
    }
    const QImage* backdropImage = rawImage(backdrop);
    const QImage* pictureImage = rawImage(image);
    const QImage* maskImage = rawImage(mask);
    // The loop below walks all three pictures with one pair of coordinates, so unequal sizes would
    // read past the end of a row.
    if (!backdropImage || !pictureImage || !maskImage || backdropImage->isNull()
        || pictureImage->size() != backdropImage->size() || maskImage->size() != backdropImage->size()) {
        gc->DrawImage(backdrop, rect);
        return;
    }
    // QImage changes its cacheKey when its pixels change, so a picture edited in place under the
    // same pointer misses the store and is blended afresh.
    const long long keys[3] = { pictureImage->cacheKey(), backdropImage->cacheKey(), maskImage->cacheKey() };
    for (size_t i = m_blended.size(); i-- > 0;) {
        if (m_blended[i].image.expired())
            m_blended.erase(m_blended.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const Blended& blended : m_blended) {
        if (blended.image.lock() == image && blended.backdrop.lock() == backdrop
            && blended.mask.lock() == mask && std::equal(keys, keys + 3, blended.keys)) {
            gc->DrawImage(blended.result, rect);
            return;
        }
    }
    // Every input as 32-bit ARGB (bytes 0 to 2 colour, 3 alpha), whatever
    // its own format, and rows walked by their own length.
    const QImage b = backdropImage->convertToFormat(QImage::Format_ARGB32);
    const QImage p = pictureImage->convertToFormat(QImage::Format_ARGB32);
    const QImage m = maskImage->convertToFormat(QImage::Format_ARGB32);
    const int width = b.width();
    const int height = b.height();
    boost::shared_ptr<GXBitmap> result(new GXBitmap(width, height, 0x200A));
    QImage* out = rawImage(result);
    // A failed allocation shows up here as a null or wrongly sized image. Returning now keeps the
    // failure out of the store, so a later paint tries again.
    if (!out || out->size() != b.size() || b.isNull() || p.isNull() || m.isNull()) {
        gc->DrawImage(backdrop, rect);
        return;
    }
    const QImage::Format outFormat = out->format();
    for (int y = 0; y < height; ++y) {
        const uchar* bp = b.constScanLine(y);
        const uchar* pp = p.constScanLine(y);
        const uchar* mp = m.constScanLine(y);
        QRgb* op = reinterpret_cast<QRgb*>(out->scanLine(y));
        for (int x = 0; x < width; ++x, bp += 4, pp += 4, mp += 4) {
            const uint32_t a = pp[3];
            // Adding one makes full alpha 256, so the shift by 8 leaves the mask value whole: 255
            // * 256 >> 8 is 255. A fully transparent pixel keeps 0 and shows the backdrop alone.
            const uint32_t aa = a == 0 ? 0 : a + 1;
            uchar px[4];
            for (int c = 0; c < 3; ++c) {
                const uint32_t weight = (mp[c] * aa) >> 8;
                // The formula below would still give the picture 1 part in 256 here: backdrop 200
                // and picture 0 would come out as 51000 >> 8 = 199. The backdrop byte is copied
                // instead.
                if (weight == 0) {
                    px[c] = bp[c];
                } else {
                    // The two factors add up to 256, matching the shift. With weight 128, backdrop
                    // 200 and picture 100 the sum is 200 * 127 + 100 * 129 = 38300, and 38300 >> 8
                    // = 149.
                    const uint32_t sum = bp[c] * (255 - weight) + pp[c] * (weight + 1);
                    px[c] = sum > 65535 ? 255 : static_cast<uchar>(sum >> 8);
                }
            }
            // The bytes in px run blue, green, red. Alpha comes from the backdrop, so the result
            // keeps the backdrop's shape; a premultiplied target needs the colours scaled by that
            // alpha before they are stored.
            const QRgb argb = qRgba(px[2], px[1], px[0], bp[3]);
            op[x] = outFormat == QImage::Format_ARGB32_Premultiplied ? qPremultiply(argb) : argb;
        }
    }
    if (m_blended.size() >= MaxCachedThumbnails)
        m_blended.erase(m_blended.begin());
    Blended blended { image, backdrop, mask, { keys[0], keys[1], keys[2] }, result };
    m_blended.push_back(blended);
    gc->DrawImage(result, rect);
}

// Greys the bitmap in place and returns the same pointer, so whoever shares it sees the change.
// Pass a copy if the coloured picture is still needed.
boost::shared_ptr<GXBitmap> CGalleryDisplayResources::Desaturate(const boost::shared_ptr<GXBitmap>& bitmap)
{
    QImage* image = rawImage(bitmap);
    if (!image || image->isNull())
        return bitmap;
    // Bitmaps of one, two or three bytes a pixel would be overrun by a
    // four-byte walk: they become 32-bit ARGB first.
    if (!isFourBytesAlphaLast(image->format()))
        *image = image->convertToFormat(QImage::Format_ARGB32);
    if (image->isNull())
        return bitmap;
    // Premultiplied pixels stay valid: the mean of premultiplied channels is
    // the premultiplied mean.
    for (int y = 0; y < image->height(); ++y) {
        uchar* row = image->scanLine(y);
        for (int x = 0; x < image->width(); ++x, row += 4) {
            // A plain mean with the fraction dropped: 10, 20 and 40 give 70 / 3 = 23. The fourth
            // byte is left alone.
            const uchar mean = static_cast<uchar>((row[0] + row[1] + row[2]) / 3);
            row[0] = row[1] = row[2] = mean;
        }
    }
    return bitmap;
}

void CGalleryDisplayResources::SetProgressClock(const std::function<long()>& microseconds)
{
    progressClock() = microseconds;
}

// Draws twelve spokes whose greys turn with the clock. No position is stored between calls, so the
// indicator moves only if the caller keeps repainting. When hidden it returns before the
// background fill too, leaving the area as it was.
void CGalleryDisplayResources::DrawProgressIndicator(
    const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& rect, float, Color background, bool hidden)
{
    if (hidden || !gc)
        return;
    const long micro = progressClock() ? progressClock()() : wallClockMicroseconds();
    const long milli = micro / 1000;
    // The low ten bits give a cycle of 1024 milliseconds, rounded to a twelfth. At 500 the sum is
    // 500 / 1023 * 12 + 0.5 = 6.37, so phase 6. Near the end of the cycle rounding reaches 12,
    // which the remainder turns into 0.
    const int phase = static_cast<int>(static_cast<double>(milli & 1023) / 1023.0 * 12.0 + 0.5) % 12;
    uint8_t shades[12];
    // The phase spoke is darkest, the ten after it lighten from 62 to 170, and the one just behind
    // it is lightest. At phase 6, spoke 7 gets 62, spoke 4 gets 170 and spoke 5 gets 205, so all
    // twelve entries are set.
    shades[phase] = 50;
    shades[(phase + 11) % 12] = 205;
    for (int k = 1; k <= 10; ++k)
        shades[(phase + k) % 12] = static_cast<uint8_t>(62 + 12 * (k - 1));

    const GXSolidBrush fill(background);
    gc->FillRectangle(&fill, rect);
    gc->SaveContext();
    gc->TranslateTransform(rect.X + rect.Width * 0.5f, rect.Y + rect.Height * 0.5f);
    gc->SetSmoothingMode(GXSmoothingModeHighQuality);
    for (int i = 0; i < 12; ++i) {
        // Steps of 30 degrees starting at 120. Spoke 5 is at 270 degrees, which is straight up
        // with y growing downward, and higher numbers go clockwise.
        const double theta = i * M_PI / 6.0 + 2.0 * M_PI / 3.0;
        const float c = static_cast<float>(std::cos(theta));
        const float s = static_cast<float>(std::sin(theta));
        const GXPen pen(Color(shades[i], shades[i], shades[i]), 2, false);
        // Spokes run from radius 6 to 12 whatever the size of rect, so a rectangle under 24 units
        // a side is drawn over its edges.
        gc->DrawLine(&pen, 6 * c, 6 * s, 12 * c, 12 * s);
    }
    gc->RestoreContext();
}

// The copy is kept under the source's pointer, and later changes to the source's pixels are not
// looked for. Edit a picture, for instance with Desaturate, before its first mirroring.
boost::shared_ptr<GXBitmap> CGalleryDisplayResources::GetMirroredImage(
    const boost::shared_ptr<GXBitmap>& image)
{
    if (!image)
        return image;
    for (size_t i = 0; i < m_mirrored.size(); ++i) {
        if (m_mirrored[i].source.lock() == image)
            return m_mirrored[i].copy;
    }
    // Pictures the host dropped leave their copies here.
    for (size_t i = m_mirrored.size(); i-- > 0;) {
        if (m_mirrored[i].source.expired())
            m_mirrored.erase(m_mirrored.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const QImage* source = rawImage(image);
    boost::shared_ptr<GXBitmap> copy(new GXBitmap(0, 0));
    if (source && !source->isNull())
        *rawImage(copy) = source->mirrored(true, false);
    m_mirrored.push_back(Mirrored { image, copy });
    return copy;
}

boost::shared_ptr<CThumbnailCacheItem> CGalleryDisplayResources::GetThumbnailCacheItem(CGalleryFile* file)
{
    if (!file)
        return boost::shared_ptr<CThumbnailCacheItem>();
    const CAtlString identifier(file->GetIdentifier());
    const uint32_t hash = static_cast<uint32_t>(CGallery::GetHashFromString(identifier.GetString()));
    // Several entries can share one identifier, because a stale entry stays beside its
    // replacement. Rank steps through them until one is current or none is left, and only then is
    // a new entry built.
    for (size_t rank = 0;; ++rank) {
        const boost::shared_ptr<CThumbnailCacheItem> entry = ThumbnailCache.Find(hash, identifier, rank);
        if (!entry)
            break;
        // Stamps are compared only while the content creator tools are on. Otherwise, or when an
        // entry has no stamp, the first match is taken as current.
        if (CGallery::EnableContentCreatorTools && entry->m_stamp) {
            CGalleryFileStamp* current = nullptr;
            if (SUCCEEDED(CGalleryFileStamp::CreateInstance(&current))) {
                current->GetStampFromFile(file->GetHrefFilePath().GetFilePathString());
                const bool changed = current->Compare(entry->m_stamp) > 0;
                CGalleryFileStamp::DeleteInstance(&current);
                // A stale entry stays until it ages out.
                if (changed)
                    continue;
            }
        }
        // Keeps the store in order of last use, so that RemoveOldest takes the entry left unused
        // for longest.
        ThumbnailCache.MoveToEnd(entry);
        return entry;
    }
    return BuildThumbnailCacheItem(file, hash);
}

boost::shared_ptr<CThumbnailCacheItem> CGalleryDisplayResources::BuildThumbnailCacheItem(
    CGalleryFile* file, uint32_t hash)
{
    // Decoded from memory: no file is written for a thumbnail.
    std::string preview;
    // A file whose preview cannot be read gets no entry, so each later request tries it again.
    if (!CGalleryItemFileHelper::GetPreviewDataFromGalleryItemFile(file->GetHrefFilePath(), preview))
        return boost::shared_ptr<CThumbnailCacheItem>();
    const boost::shared_ptr<GXBitmap> thumbnail = CThumbnailCacheItem::MakeThumbnail(preview, MaxPreviewSide);
    preview.clear();
    preview.shrink_to_fit();
    CGalleryFileStamp* stamp = nullptr;
    if (CGallery::EnableContentCreatorTools && FAILED(CGalleryFileStamp::CreateInstance(&stamp)))
        stamp = nullptr;
    // The empty path marks a preview that has not been extracted yet; GetFileThumbnailPath fills
    // it in when asked.
    const boost::shared_ptr<CThumbnailCacheItem> entry(
        new CThumbnailCacheItem(hash, CAtlString(file->GetIdentifier()), COrvanFilePath(), thumbnail, stamp));
    ThumbnailCache.Add(entry);
    if (ThumbnailCache.GetCount() > MaxCachedThumbnails) {
        // One entry comes in per call, so one going out holds the limit. The reset lets go of the
        // bitmap even while someone still holds the entry; a caller who took the bitmap itself
        // keeps it.
        const boost::shared_ptr<CThumbnailCacheItem> oldest = ThumbnailCache.RemoveOldest();
        if (oldest)
            oldest->m_thumbnail.reset();
    }
    return entry;
}

boost::shared_ptr<GXBitmap> CGalleryDisplayResources::GetFileThumbnail(CGalleryFile* file)
{
    const boost::shared_ptr<CThumbnailCacheItem> entry = GetThumbnailCacheItem(file);
    return entry ? entry->m_thumbnail : boost::shared_ptr<GXBitmap>();
}

COrvanFilePath CGalleryDisplayResources::GetFileThumbnailPath(CGalleryFile* file)
{
    const boost::shared_ptr<CThumbnailCacheItem> entry = GetThumbnailCacheItem(file);
    if (!entry)
        return COrvanFilePath();
    // Extracted on the first request (capped as the thumbnail's preview
    // was), then kept with the entry.
    if (entry->m_previewPath.GetFilePathString().IsEmpty())
        entry->m_previewPath
            = CGalleryItemFileHelper::GetPreviewFileFromGalleryItemFile(file->GetHrefFilePath());
    return entry->m_previewPath;
}

void CGalleryDisplayResources::DeleteFileThumbnail(CGalleryFile* file)
{
    if (!file)
        return;
    // The hash and identifier have to be formed exactly as in GetThumbnailCacheItem, or the entry
    // would not be found.
    const CAtlString identifier(file->GetIdentifier());
    const uint32_t hash = static_cast<uint32_t>(CGallery::GetHashFromString(identifier.GetString()));
    ThumbnailCache.Remove(ThumbnailCache.Find(hash, identifier));
}

// Drops the thumbnails of this folder's files, then calls itself for each subfolder, to any depth.
// Either collection may be null.
void CGalleryDisplayResources::DeleteActivityThumbnails(CGalleryActivity* folder)
{
    if (!folder)
        return;
    if (CGalleryFileCollection* files = folder->GetFiles()) {
        for (unsigned long i = 0; i < files->GetCount(); ++i)
            DeleteFileThumbnail(files->GetAt(i));
    }
    if (CGalleryActivityCollection* folders = folder->GetActivities()) {
        for (unsigned long i = 0; i < folders->GetCount(); ++i)
            DeleteActivityThumbnails(folders->GetAt(i));
    }
}
