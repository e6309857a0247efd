/*
 * Checks what a gallery window takes from CGalleryDisplayResources: texts, colours, icons, blended
 * backdrops and the turning progress mark. The helpers at the top make single-colour bitmaps and
 * read a pixel back, so a backdrop test can state its result as one number. Icon tests run on the
 * fixture's ready-made collections and compare bitmap pointers, while drawing tests either read a
 * real canvas or go through RecordingPaintDevice, which lists the paint calls with their size, pen
 * and target. The installed translator and the progress clock outlive the object under test, so
 * the tests that set them take them out again at their end.
 */
#include "BrowseGalleryFixture.h"
#include "CGalleryDisplayResources.h"
#include "CGallerySearchResults.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "RecordingPaintDevice.h"

#include <QCoreApplication>
#include <QImage>
#include <QTranslator>
#include <boost/make_shared.hpp>
#include <cmath>

namespace {

using namespace browsetest;

using mosaiq::test::PaintRecord;
using mosaiq::test::RecordingPaintDevice;

// Gives the QImage behind a bitmap by reference, so a test can swap or refill the picture in place
// while the bitmap's pointer stays the same. The raw device has to be a QImage, since the result
// of the cast is dereferenced at once.
QImage& raw(const boost::shared_ptr<GXBitmap>& bitmap)
{
    return *dynamic_cast<QImage*>(bitmap->GetRawDevice());
}

// A bitmap holding exactly this picture, in the picture's own format.
boost::shared_ptr<GXBitmap> bitmapOf(const QImage& picture)
{
    // The size of 0 by 0 is a placeholder: the assignment below replaces the whole QImage, so
    // width, height, format and colour table all come from the given picture.
    boost::shared_ptr<GXBitmap> bitmap(new GXBitmap(0, 0));
    raw(bitmap) = picture;
    return bitmap;
}

// Makes a bitmap of one colour in the wanted format. Apart from the indexed case the colour is
// written in ARGB32 and converted afterwards, because QImage::fill with a number stores that
// number as the raw pixel value, which would mean another colour in a format such as RGB16.
boost::shared_ptr<GXBitmap> filled(
    int width, int height, QRgb argb, QImage::Format format = QImage::Format_ARGB32)
{
    if (format == QImage::Format_Indexed8) {
        // Exactly that colour, never a dithered approximation.
        QImage indexed(width, height, QImage::Format_Indexed8);
        // The table has a single entry, so the index 0 that fill writes below stands for the
        // colour asked for.
        indexed.setColorTable({ argb });
        indexed.fill(0);
        return bitmapOf(indexed);
    }
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(argb);
    return bitmapOf(format == QImage::Format_ARGB32 ? picture : picture.convertToFormat(format));
}

// What the backdrop drawing puts on an opaque white canvas at 1:1.
QRgb drawnPixel(CGalleryDisplayResources& resources, const boost::shared_ptr<GXBitmap>& image,
    const boost::shared_ptr<GXBitmap>& backdrop, const boost::shared_ptr<GXBitmap>& mask)
{
    // The tests pass pictures of one colour throughout, so a canvas of 2 by 2 is enough even for
    // pictures of 68 by 68, and one pixel stands for the whole result. White is none of the
    // expected colours, so a canvas left untouched fails the comparison.
    const boost::shared_ptr<GXBitmap> canvas = filled(2, 2, 0xFFFFFFFF);
    {
        // The context has its own block so that this reference to it is gone before the canvas is
        // read.
        const boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(canvas));
        resources.DrawBackdrop(gc, RectF(0, 0, 2, 2), image, backdrop, mask);
    }
    return raw(canvas).pixel(1, 1);
}

// Translates every text of the "QObject" context by putting "T:" in front.
class MarkingTranslator : public QTranslator {
public:
    // A QTranslator with no catalogue loaded reports itself empty, and installing it then counts
    // as failed. This one makes its texts in code, so it has to say that it has some.
    bool isEmpty() const override { return false; }
    // A null QString tells Qt that this translator has no entry, so texts of other contexts fall
    // through to the next translator or to the source text.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QByteArray(context) == "QObject" ? "T:" + QString::fromUtf8(source) : QString();
    }
};

TEST(GalleryDisplayStrings, TranslatedThroughTheQObjectContextExceptTheHelpAddress)
{
    // One object serves both halves of the test. It exists before the translator is installed, so
    // the marked text further down shows that translation happens when GetString is called and not
    // when the object is built.
    CGalleryDisplayResources resources;
    // Numbers that stand for no text, here 0, 39 and the largest 32-bit value, give an empty
    // string.
    EXPECT_EQ(QString(resources.GetString(eGalleryString(0))), QString());
    EXPECT_EQ(QString(resources.GetString(eGalleryString(39))), QString());
    EXPECT_EQ(QString(resources.GetString(eGalleryString(0xFFFFFFFF))), QString());
    // The link and the plain entry are two identifiers with the same text, so a change to one
    // wording has to reach the other.
    EXPECT_EQ(QString(resources.GetString(eGalleryStringSearchOnlineLink)),
        QString(resources.GetString(eGalleryStringSearchOnline)));
    EXPECT_EQ(QString(resources.GetString(eGalleryStringSearchOnline)), "Search online at Orvan Exchange");
    EXPECT_EQ(QString(resources.GetString(eGalleryString3DObjects)), "3D Objects");
    EXPECT_EQ(QString(resources.GetString(eGalleryStringAttachmentsLost)),
        "File attachments are not preserved in the Gallery.\nYour file attachment will be lost.");

    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The placeholder %d comes back unfilled: GetString delivers the pattern, and putting in the
    // count is left to the caller.
    EXPECT_EQ(QString(resources.GetString(eGalleryStringItemCount)), "T:%d items");
    EXPECT_EQ(QString(resources.GetString(eGalleryStringHelpTopic)), "help://SVGallery.htm");
    // An installed translator acts on the whole application, so texts fetched by later tests would
    // carry the mark if it stayed in place.
    QCoreApplication::removeTranslator(&translator);
}

TEST(GalleryDisplayStrings, PaletteIsSetAndEverythingElseEmpty)
{
    CGalleryDisplayResources resources;
    // Colours are written as alpha, red, green, blue, and each of the five is fully opaque.
    EXPECT_EQ(resources.BackgroundColor.GetValue(), 0xFFF0F0F0u);
    EXPECT_EQ(resources.FocusColor.GetValue(), 0xFF4E89E6u);
    EXPECT_EQ(resources.TextColor.GetValue(), 0xFF000000u);
    EXPECT_EQ(resources.LinkColor.GetValue(), 0xFF0E468Du);
    EXPECT_EQ(resources.NoFocusColor.GetValue(), 0xFFC4C4C4u);
    // A shared_ptr counts as true once it holds something, so a single filled member makes the
    // whole expression true and the expectation fail.
    EXPECT_FALSE(resources.TextFont || resources.HeadingFont || resources.LinkFont || resources.HeadingBrush);
    EXPECT_FALSE(resources.FolderTreeIcon || resources.CollapsedImage);
    EXPECT_EQ(resources.ThumbnailCache.GetCount(), 0u);
}

// Icons: each member its own picture, so pointers tell them apart.
class DisplayIcons : public BrowseGallery {
protected:
    void SetUp() override
    {
        BrowseGallery::SetUp();
        // The array holds the addresses of the members, not copies of them, so the loop below
        // fills the icons of r itself. A new icon member has to be listed here, or it stays null
        // and cannot be told from another unset one.
        boost::shared_ptr<GXBitmap>* members[]
            = { &r.FolderTreeIcon, &r.OnlineTreeIcon, &r.MarketplaceTreeIcon, &r.MyContentTreeIcon,
                  &r.TeamContentTreeIcon, &r.SearchTreeIcon, &r.CollectionTreeIcon, &r.FolderDisplayIcon,
                  &r.MyContentDisplayIcon, &r.TeamContentDisplayIcon, &r.SearchFoundDisplayIcon,
                  &r.OnlineDisplayIcon, &r.SearchEmptyDisplayIcon, &r.CollectionDisplayIcon };
        for (boost::shared_ptr<GXBitmap>* member : members)
            member->reset(new GXBitmap(16, 16));
    }

    CGalleryDisplayResources r;
};

TEST_F(DisplayIcons, TreeIconsFollowTheObjectAndTheInheritFlag)
{
    // Three levels below the top folder of My Content.
    CGalleryActivity* deep = folder(mineAnimals->GetOrganization(), mineAnimals, L"d1", L"One");
    // Each call takes the folder made before it as the parent, which gives the chain d1, d2, d3
    // under mineAnimals and leaves deep at the innermost one.
    deep = folder(mineAnimals->GetOrganization(), deep, L"d2", L"Two");
    deep = folder(mineAnimals->GetOrganization(), deep, L"d3", L"Three");
    // An organization of a manifest that is no top-level collection.
    CGalleryManifest* loose = newManifest(L"loose", L"loose-manifest");
    CGalleryOrganization* looseOrganization = organization(loose, L"org-loose");
    CGalleryObject* web = nullptr;
    CGalleryObject* market = nullptr;
    CGalleryObject* online = nullptr;
    // These three objects belong to no manifest, so their icon can come only from their type. The
    // test owns them and deletes them at its end.
    CGalleryObject::CreateInstance(eGalleryObjectTypeWebSite, nullptr, &web);
    CGalleryObject::CreateInstance(eGalleryObjectTypeOnlineMarketplace, nullptr, &market);
    CGalleryObject::CreateInstance(eGalleryObjectTypeOnlineResources, nullptr, &online);

    // One object with the icon expected for each value of the flag: inherited for true, own for
    // false. Where the two are equal, the flag must make no difference for that object.
    struct Case {
        const char* what;
        CGalleryObject* object;
        boost::shared_ptr<GXBitmap> inherited;
        boost::shared_ptr<GXBitmap> own;
    };
    // The flag matters in three rows. The deep folder shows the My Content icon when inheriting
    // and the plain folder icon otherwise, while the manifest and the loose organization turn from
    // the collection icon to the folder icon. The top folder of My Content keeps its special icon
    // either way, because it stands for that place itself.
    const Case cases[] = {
        { "null", nullptr, r.FolderTreeIcon, r.FolderTreeIcon },
        { "deep in My Content", deep->GetGalleryObject(), r.MyContentTreeIcon, r.FolderTreeIcon },
        { "top folder of My Content", mineAnimals->GetGalleryObject(), r.MyContentTreeIcon,
            r.MyContentTreeIcon },
        { "team folder", teamAnimals->GetGalleryObject(), r.TeamContentTreeIcon, r.TeamContentTreeIcon },
        { "stock folder", stockAnimals->GetGalleryObject(), r.FolderTreeIcon, r.FolderTreeIcon },
        { "stock sub-folder", cats->GetGalleryObject(), r.FolderTreeIcon, r.FolderTreeIcon },
        { "manifest", team->GetGalleryObject(), r.CollectionTreeIcon, r.FolderTreeIcon },
        { "organization of a loose manifest", looseOrganization->GetGalleryObject(), r.CollectionTreeIcon,
            r.FolderTreeIcon },
        { "search", g_pgsrSearchResults->GetGalleryObject(), r.SearchTreeIcon, r.SearchTreeIcon },
        { "web site", web, r.OnlineTreeIcon, r.OnlineTreeIcon },
        { "online resources", online, r.OnlineTreeIcon, r.OnlineTreeIcon },
        { "marketplace", market, r.MarketplaceTreeIcon, r.MarketplaceTreeIcon },
        { "item", mineAnimals->GetFiles()->GetAt(0)->GetGalleryObject(), r.FolderTreeIcon, r.FolderTreeIcon },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing shared_ptr values compares addresses. The icons all have the same size, so
        // only the address shows which member was returned.
        EXPECT_EQ(r.GetTreeIcon(c.object, true), c.inherited);
        EXPECT_EQ(r.GetTreeIcon(c.object, false), c.own);
    }

    // A read-only organization of a top-level collection: the folder icon
    // whatever the flag.
    teamAnimals->GetOrganization()->SetReadOnly(true);
    // The organization is made read-only after the table has run, because the team folder in the
    // table sits in this same organization and is to be looked up before the change.
    EXPECT_EQ(r.GetTreeIcon(teamAnimals->GetOrganization()->GetGalleryObject(), true), r.FolderTreeIcon);
    EXPECT_EQ(r.GetTreeIcon(teamAnimals->GetOrganization()->GetGalleryObject(), false), r.FolderTreeIcon);

    CGalleryObject::DeleteInstance(&web);
    CGalleryObject::DeleteInstance(&market);
    CGalleryObject::DeleteInstance(&online);
    // The manifest is disposed of before its instance is deleted, and this comes last because
    // looseOrganization, used in the table, hangs on it.
    loose->Dispose();
    CGalleryManifest::DeleteInstance(&loose);
}

TEST_F(DisplayIcons, DisplayIconsPairWithTreeIcons)
{
    CGalleryObject* market = nullptr;
    CGalleryObject::CreateInstance(eGalleryObjectTypeOnlineMarketplace, nullptr, &market);
    CGalleryObject* online = nullptr;
    CGalleryObject::CreateInstance(eGalleryObjectTypeOnlineResources, nullptr, &online);
    EXPECT_EQ(r.GetDisplayIcon(teamAnimals->GetGalleryObject(), true), r.TeamContentDisplayIcon);
    EXPECT_EQ(r.GetDisplayIcon(mineAnimals->GetGalleryObject(), true), r.MyContentDisplayIcon);
    EXPECT_EQ(r.GetDisplayIcon(online, false), r.OnlineDisplayIcon);
    // The marketplace has no display icon of its own among the members, so the tree icon serves in
    // both places.
    EXPECT_EQ(r.GetDisplayIcon(market, false), r.MarketplaceTreeIcon);
    EXPECT_EQ(r.GetDisplayIcon(team->GetGalleryObject(), true), r.CollectionDisplayIcon);
    EXPECT_EQ(r.GetDisplayIcon(stockAnimals->GetGalleryObject(), true), r.FolderDisplayIcon);

    CGalleryObject* search = g_pgsrSearchResults->GetGalleryObject();
    // The search object is the one whose display icon depends on content: with no results it gets
    // the empty variant, and one entry in the list is enough to switch to the found variant.
    EXPECT_EQ(r.GetDisplayIcon(search, false), r.SearchEmptyDisplayIcon);
    g_pgsrSearchResults->GetList().Add(stockAnimals->GetGalleryObject());
    EXPECT_EQ(r.GetDisplayIcon(search, false), r.SearchFoundDisplayIcon);
    // The search results are a global object, so an entry left here would still be in the list for
    // whatever reads it next.
    g_pgsrSearchResults->GetList().RemoveAll();

    // A host that set no icons gets empty ones, never a crash.
    CGalleryDisplayResources bare;
    EXPECT_FALSE(bare.GetDisplayIcon(search, true));
    EXPECT_FALSE(bare.GetTreeIcon(mineAnimals->GetGalleryObject(), true));
    CGalleryObject::DeleteInstance(&market);
    CGalleryObject::DeleteInstance(&online);
}

// Backdrops.

TEST(GalleryDisplayBackdrop, FallsBackToTheBackdropOrTheImage)
{
    // A blend needs image, backdrop and mask, with a mask that fits. The mask here is 70 by 70
    // against pictures of 68 by 68, so the rows that pass it cannot blend and one of the plain
    // pictures is drawn instead.
    CGalleryDisplayResources resources;
    const auto image = filled(68, 68, 0xFF0000FF);
    const auto backdrop = filled(68, 68, 0xFF00FF00);
    const auto mask = filled(70, 70, 0xFFFFFFFF);
    struct Case {
        const char* what;
        boost::shared_ptr<GXBitmap> image, backdrop, mask;
        int draws;
        QSize drawn;
    };
    // The row without a backdrop uses an image of 10 by 10, so the recorded picture size proves
    // that the image was drawn. Its target is still 68 by 68, which means that the picture is
    // stretched to the rectangle.
    const Case cases[] = {
        { "mask of another size", image, backdrop, mask, 1, QSize(68, 68) },
        { "no mask", image, backdrop, nullptr, 1, QSize(68, 68) },
        { "no image", nullptr, backdrop, mask, 1, QSize(68, 68) },
        { "no backdrop", filled(10, 10, 0xFF0000FF), nullptr, mask, 1, QSize(10, 10) },
        { "nothing", nullptr, nullptr, nullptr, 0, QSize() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPaintDevice device(QSize(100, 100));
        {
            const boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(&device));
            resources.DrawBackdrop(gc, RectF(1, 2, 68, 68), c.image, c.backdrop, c.mask);
        }
        const QVector<PaintRecord> draws = device.engine().draws();
        // The count is asserted, not just expected, because draws[0] is read below and must exist.
        ASSERT_EQ(draws.size(), c.draws);
        if (c.draws) {
            EXPECT_EQ(draws[0].pictureSize, c.drawn);
            EXPECT_EQ(draws[0].target, QRectF(1, 2, 68, 68));
        }
    }
    // The backdrop alone, pixel for pixel.
    const boost::shared_ptr<GXBitmap> canvas = filled(68, 68, 0xFFFFFFFF);
    {
        const boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(canvas));
        resources.DrawBackdrop(gc, RectF(0, 0, 68, 68), image, backdrop, mask);
    }
    // Image and backdrop have the same size, so the size recorded above cannot tell them apart.
    // The green pixel does: the image is blue.
    EXPECT_EQ(raw(canvas).pixel(34, 34), 0xFF00FF00u);
}

TEST(GalleryDisplayBackdrop, ABlendIsMadeAgainWhenAnyOfItsPicturesChanges)
{
    // The same resources object is used for all the calls, so a blend kept from an earlier call
    // would show up as a stale colour in a later one.
    CGalleryDisplayResources resources;
    const auto image = filled(68, 68, 0xFF204060);
    const auto backdrop = filled(68, 68, 0xFFC8C8C8);
    const auto mask = filled(68, 68, 0xFFFFFFFF);
    EXPECT_EQ(drawnPixel(resources, image, backdrop, mask), 0xFF204060u);
    EXPECT_EQ(drawnPixel(resources, image, backdrop, mask), 0xFF204060u);
    // Refilling changes the pixels while the bitmap pointer stays the same, so recognising a
    // picture by its pointer alone would bring back the old blend.
    raw(image).fill(0xFF646464);
    EXPECT_EQ(drawnPixel(resources, image, backdrop, mask), 0xFF646464u);
    // A black mask lets nothing of the image through, so the expected colour is the backdrop's.
    raw(mask).fill(0xFF000000);
    EXPECT_EQ(drawnPixel(resources, image, backdrop, mask), 0xFFC8C8C8u);
    raw(mask).fill(0xFF808080);
    raw(backdrop).fill(0xFF000000);
    // (0 * 127 + 100 * 129) >> 8 = 50.
    EXPECT_EQ(drawnPixel(resources, image, backdrop, mask), 0xFF323232u);
    // Another picture with the same look gets its own blend.
    EXPECT_EQ(drawnPixel(resources, filled(68, 68, 0xFF204060), backdrop, mask), 0xFF102030u);
}

TEST(GalleryDisplayBackdrop, BlendsThroughTheMaskInAnyPixelFormat)
{
    CGalleryDisplayResources resources;
    struct Case {
        const char* what;
        QRgb image, backdrop, mask, expected;
    };
    // At mask 0 the backdrop must come through exactly. Weights of 255 and 1, in the style of the
    // half mask, would give (200 * 255 + 32) >> 8 = 199 for red instead of 200. The mask works per
    // channel: in the blue row red and green stay at 200 while blue takes the image's 100.
    const Case cases[] = {
        { "mask 0", 0xFF204060, 0xFFC8C8C8, 0xFF000000, 0xFFC8C8C8 },
        { "image alpha 0", 0x00204060, 0xFFC8C8C8, 0xFFFFFFFF, 0xFFC8C8C8 },
        { "mask and alpha 255", 0xFF204060, 0xFFC8C8C8, 0xFFFFFFFF, 0xFF204060 },
        // (200 * 127 + 100 * 129) >> 8 = 149 in every channel.
        { "half mask", 0xFF646464, 0xFFC8C8C8, 0xFF808080, 0xFF959595 },
        // One channel of the mask only: blue.
        { "blue mask", 0xFF646464, 0xFFC8C8C8, 0xFF0000FF, 0xFFC8C864 },
    };
    const QImage::Format formats[] = { QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
        QImage::Format_RGB888, QImage::Format_Indexed8, QImage::Format_Grayscale8 };
    for (const Case& c : cases) {
        for (QImage::Format format : formats) {
            // Formats without alpha cannot carry the transparent image.
            if (qAlpha(c.image) != 255 && format != QImage::Format_ARGB32)
                continue;
            // Greyscale would flatten coloured pictures and change the expected value, so only
            // rows with a grey image and a grey mask run in that format. That leaves the half
            // mask; the backdrop is grey in each row and needs no check.
            const bool grey = format == QImage::Format_Grayscale8;
            if (grey && (qRed(c.image) != qBlue(c.image) || qRed(c.mask) != qBlue(c.mask)))
                continue;
            SCOPED_TRACE(std::string(c.what) + " format " + std::to_string(int(format)));
            const QRgb got = drawnPixel(resources, filled(2, 2, c.image, format),
                filled(2, 2, c.backdrop, format), filled(2, 2, c.mask, format));
            EXPECT_EQ(got, c.expected) << std::hex << got;
        }
    }
}

TEST(GalleryDisplayDesaturate, MeanOfTheColoursAlphaKeptAnyFormat)
{
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(0);
    // The sums are 61 and 256, so the means are 20.33 and 85.33, and 20 and 85 are expected. The
    // second pixel also separates the plain mean from Qt's weighted qGray, which gives (255 * 11 +
    // 5) / 32 = 87.
    picture.setPixel(1, 1, qRgba(10, 20, 31, 128));
    picture.setPixel(2, 0, qRgba(255, 0, 1, 255));
    const boost::shared_ptr<GXBitmap> bitmap = bitmapOf(picture);
    // The bitmap is changed in place and the same pointer is returned, so other holders of this
    // bitmap see the grey picture as well.
    EXPECT_EQ(CGalleryDisplayResources::Desaturate(bitmap), bitmap);
    EXPECT_EQ(raw(bitmap).pixel(1, 1), qRgba(20, 20, 20, 128));
    EXPECT_EQ(raw(bitmap).pixel(2, 0), qRgba(85, 85, 85, 255));

    for (QImage::Format format : { QImage::Format_RGB888, QImage::Format_Indexed8, QImage::Format_RGB16 }) {
        SCOPED_TRACE(int(format));
        QImage colour(5, 3, QImage::Format_RGB32);
        colour.fill(qRgb(30, 60, 90));
        const boost::shared_ptr<GXBitmap> other = bitmapOf(colour.convertToFormat(format));
        CGalleryDisplayResources::Desaturate(other);
        // This is the last pixel of the last row, reached only when the whole picture was worked
        // through.
        const QRgb grey = raw(other).pixel(4, 2);
        EXPECT_EQ(qRed(grey), qGreen(grey));
        EXPECT_EQ(qGreen(grey), qBlue(grey));
        // The tolerance is for RGB16, which keeps 5, 6 and 5 bits: 30, 60 and 90 read back as 24,
        // 60 and 90, whose mean is 58.
        EXPECT_NEAR(qRed(grey), 60, 4);
    }
    EXPECT_FALSE(CGalleryDisplayResources::Desaturate(boost::shared_ptr<GXBitmap>()));
}

// Progress indicator.

// The two ends of a drawn line, whether the painter got a line, a
// polyline or a path.
std::pair<QPointF, QPointF> ends(const PaintRecord& record)
{
    // Points come back in the order they were drawn, and the progress test relies on it: it takes
    // the first as the inner end and the second as the outer one. A record that is no path needs
    // at least one point.
    if (record.kind != PaintRecord::Path)
        return { record.points[0], record.points[record.points.size() - 1] };
    return { record.path.pointAtPercent(0), record.path.pointAtPercent(1) };
}

TEST(GalleryDisplayProgress, TwelveSpokesShadedFromTheClockAndNothingWhenHidden)
{
    RecordingPaintDevice device(QSize(100, 100));
    {
        const boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(&device));
        // With the last argument true not even the background is painted, hence the empty list of
        // draws.
        CGalleryDisplayResources::DrawProgressIndicator(gc, RectF(0, 0, 40, 40), 0, Color(0xFFF0F0F0), true);
    }
    EXPECT_TRUE(device.engine().draws().isEmpty());

    struct Case {
        long micro;
        int phase;
    };
    // Milliseconds 0 -> phase 0; 512 -> 512/1023*12+0.5 = 6.5 -> 6; 1023 -> 12 -> 0; 85 -> 1.497 -> 1.
    const Case cases[] = { { 0, 0 }, { 512999, 6 }, { 1023000, 0 }, { 85000, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.micro);
        // The clock is shared by all callers, and the lambda refers to the current row, so it is
        // replaced in each round and removed after the loop, while the rows still exist.
        CGalleryDisplayResources::SetProgressClock([&c] { return c.micro; });
        RecordingPaintDevice canvas(QSize(100, 100));
        {
            const boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(&canvas));
            CGalleryDisplayResources::DrawProgressIndicator(
                gc, RectF(10, 20, 40, 40), 0, Color(0xFFF0F0F0), false);
        }
        const QVector<PaintRecord> draws = canvas.engine().draws();
        // One fill of the background comes first, then the twelve spokes, so spoke i is found at
        // draws[1 + i].
        ASSERT_EQ(draws.size(), 13);
        EXPECT_EQ(draws[0].brush.color().rgba(), 0xFFF0F0F0u);
        for (int i = 0; i < 12; ++i) {
            const PaintRecord& spoke = draws[1 + i];
            ASSERT_TRUE(spoke.kind == PaintRecord::Lines || spoke.kind == PaintRecord::Polygon
                || spoke.kind == PaintRecord::Path);
            // k is the distance of the spoke from the phase, counted round the circle; adding 12
            // keeps it from going negative. At phase 6, spoke 0 has k = 6 and the shade 62 + 12 *
            // 5 = 122. The spoke at the phase is the darkest with 50, and the one just before it
            // the lightest with 205.
            const int k = (i - c.phase + 12) % 12;
            const int shade = k == 0 ? 50 : k == 11 ? 205 : 62 + 12 * (k - 1);
            EXPECT_EQ(spoke.pen.color().rgba(), qRgb(shade, shade, shade)) << "spoke " << i;
            EXPECT_EQ(spoke.pen.widthF(), 2);
            // Around the centre of the rectangle, 6 to 12 pixels out.
            const QPointF inner = spoke.transform.map(ends(spoke).first);
            // The recorded points are in the painter's own coordinates, so they go through the
            // recorded transform before they are measured from the centre, (10 + 20, 20 + 20).
            const QPointF outer = spoke.transform.map(ends(spoke).second);
            EXPECT_NEAR(QLineF(QPointF(30, 40), inner).length(), 6, 0.01);
            EXPECT_NEAR(QLineF(QPointF(30, 40), outer).length(), 12, 0.01);
        }
        // Spoke 0 points to 120 degrees: left and down.
        const QPointF first = draws[1].transform.map(ends(draws[1]).second);
        // 12 * cos 120 is -6 and 12 * sin 120 is about 10.39. As y grows downward, the outer end
        // lies at about (24, 50.39).
        EXPECT_NEAR(first.x(), 30 - 6, 0.01);
        EXPECT_NEAR(first.y(), 40 + 12 * std::sqrt(3.0) / 2, 0.01);
    }
    CGalleryDisplayResources::SetProgressClock(nullptr);
}

} // namespace
