/*
 * Checks the metafile annotation, a group that paints its children into a cached bitmap and draws
 * that bitmap. The cache tests build a group by hand, draw it, change something and draw again. A
 * bitmap pointer or a child's draw count that stays the same shows that the cache was kept. The
 * XML test instead reads a group from text, with the test child registered as the maker for
 * shapes, and checks which children survive.
 */
#include "CoAnnotationMetafile.h"

#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CXMLAnnotationHelper.h"
#include "GXBitmap.h"
#include "GXTestCanvas.h"
#include "IORVANXMLWriter.h"
#include "RegisterMediaAnnotations.h"
#include "TestBox.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A child whose fill flag (property 35) the test sets; it records the
// fill properties it receives. Read from a "rect" element, it takes the
// element's box.
class MetafileChild : public TestBox {
public:
    explicit MetafileChild(bool isFilled = false)
        : TestBox(ANNOTATION_SHAPE)
        , filled(isFilled)
    {
    }
    // Matches the signature of an annotation maker and has no use for the file manager. Attach
    // takes over the reference the new object starts with; plain assignment would add a second one
    // and leak the child.
    static CComPtr<IAnnotation4Base> Make(ITempFileManager*)
    {
        CComPtr<IAnnotation4Base> made;
        made.Attach(new MetafileChild);
        return made;
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        // The cast relies on the caller passing a CBoolProp whenever it asks for id 35. Other ids
        // go to TestBox.
        if (property && property->m_ID == PROPERTYID(35)) {
            static_cast<CBoolProp*>(property)->m_Value = filled;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }
    HRESULT PutProperty(const CAnnProp& property) override
    {
        // Opacity, id 4, is passed on but not recorded, so the lists compared in the fill test
        // hold nothing but fill properties.
        if (property.m_ID != PROPERTYID(4))
            received.push_back(int(property.m_ID));
        return TestBox::PutProperty(property);
    }
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        float left = 0, top = 0, right = 0, bottom = 0;
        if (!CXMLAnnotationHelper::LoadBoundingBoxFromXML(element, left, top, right, bottom))
            return E_FAIL;
        // The helper delivers edges, not a size, which is what put_RawPosition takes.
        return put_RawPosition(left, top, right, bottom, false);
    }
    bool filled;
    // Ids in order of arrival, so a test can compare the whole list and notice extra calls too.
    std::vector<int> received;
};

class MetafileProbe : public CoAnnotationMetafile {
public:
    MetafileProbe()
        : CoAnnotationMetafile(nullptr)
    {
    }
    // Returns a plain pointer for inspection. The group's collection keeps the child alive, so the
    // pointer must not be used after the probe is gone.
    MetafileChild* Add(RectF box, bool filled = false)
    {
        MetafileChild* child = new MetafileChild(filled);
        child->put_RawPosition(box.X, box.Y, box.X + box.Width, box.Y + box.Height, false);
        CComPtr<IAnnotation4Base> held;
        held.Attach(child);
        // The count is read after this, so 1 means the first child. Its box replaces m_bounds
        // instead of being joined with the initial rectangle, which would pull the group towards
        // the origin.
        m_Annotations.Add(held);
        // The children's box exactly, without the ink margin.
        m_bounds = m_Annotations.GetCount() == 1 ? box : Union(m_bounds, box);
        // Names the base class so that no override runs: the group's box is set without treating
        // it as a resize that would affect the children.
        CAnnotationBase::put_RawPosition(
            m_bounds.X, m_bounds.Y, m_bounds.X + m_bounds.Width, m_bounds.Y + m_bounds.Height, false);
        return child;
    }
    // Joins by edges and turns the result back into a size: (0, 0, 100, 100) and (100, 0, 50, 50)
    // give (0, 0, 150, 100).
    static RectF Union(RectF a, RectF b)
    {
        const float left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
        return RectF(left, top, std::max(a.X + a.Width, b.X + b.Width) - left,
            std::max(a.Y + a.Height, b.Y + b.Height) - top);
    }
    RectF m_bounds;
    using CoAnnotationMetafile::m_bCacheDirty;
    using CoAnnotationMetafile::m_CachedRect;
    using CoAnnotationMetafile::m_pCachedImage;
};

struct MetafileProbeDeleter {
    void operator()(MetafileProbe* probe) const { probe->Release(); }
};
typedef std::unique_ptr<MetafileProbe, MetafileProbeDeleter> MetafilePtr;

// Draws on a fresh canvas with the whole canvas as update rectangle; callers use it to fill or
// refresh the cache and ignore the picture.
void MetafileDraw(MetafileProbe* metafile, int side = 400)
{
    mosaiq::test::GXTestCanvas canvas(side, side);
    EXPECT_EQ(S_OK, metafile->DrawAnnotation(canvas.gc, RectF(0, 0, float(side), float(side)), false, 1.0f));
}

// Registers the test child for "rect" elements and the media objects.
class CoAnnotationMetafileXmlTest : public ::testing::Test {
protected:
    // The test child is registered after the media makers, so that it is the one in force for
    // shapes.
    void SetUp() override
    {
        RegisterMediaAnnotations();
        RegisterAnnotationMaker(ANNOTATION_SHAPE, &MetafileChild::Make);
    }
    // Takes the maker out again, so that later tests do not get the test child for a shape.
    void TearDown() override { RegisterAnnotationMaker(ANNOTATION_SHAPE, nullptr); }
};

} // namespace

// The cache is made for a 100 by 100 group, then the group is resized to each side. With a margin
// of one all round, 178 / 102 = 1.745 is kept and 179 / 102 = 1.755 rebuilt; 26 / 102 = 0.255 is
// kept and 25 / 102 = 0.245 rebuilt.
TEST(CoAnnotationMetafileCacheTest, KeptWithinLimitsRebuiltBeyond)
{
    const struct {
        float side;
        bool rebuilt;
    } cases[] = { { 176, false }, { 177, true }, { 24, false }, { 23, true }, { 100, false } };
    for (const auto& c : cases) {
        MetafilePtr metafile(new MetafileProbe);
        MetafileChild* child = metafile->Add(RectF(0, 0, 100, 100));
        MetafileDraw(metafile.get());
        // Holding the old bitmap keeps its address in use, so a rebuilt one cannot land there and
        // pass for the same pointer.
        const boost::shared_ptr<GXBitmap> first = metafile->m_pCachedImage;
        ASSERT_TRUE(first);
        EXPECT_EQ(first->GetWidth(), 102u);
        EXPECT_EQ(metafile->m_CachedRect, RectF(-1, -1, 102, 102));
        const int draws = child->DrawCount();
        metafile->put_RawPosition(0, 0, c.side, c.side, false);
        MetafileDraw(metafile.get());
        EXPECT_EQ(metafile->m_pCachedImage != first, c.rebuilt) << c.side;
        // A second sign besides the pointer: children are drawn again only when the bitmap is
        // rebuilt.
        EXPECT_EQ(child->DrawCount() != draws, c.rebuilt) << c.side;
    }
}

TEST(CoAnnotationMetafileCacheTest, MovesKeepTheCacheAndDrawItElsewhere)
{
    MetafilePtr metafile(new MetafileProbe);
    metafile->Add(RectF(0, 0, 100, 100));
    MetafileDraw(metafile.get());
    const boost::shared_ptr<GXBitmap> first = metafile->m_pCachedImage;
    // The group now covers (250, 200) to (350, 300). The first pixel read below is its new centre,
    // the second its old centre, which must be blank.
    metafile->OffsetBoundingRect(250, 200);
    mosaiq::test::GXTestCanvas canvas(400, 400);
    EXPECT_EQ(S_OK, metafile->DrawAnnotation(canvas.gc, RectF(0, 0, 400, 400), false, 1.0f));
    EXPECT_EQ(metafile->m_pCachedImage, first);
    const QImage picture = canvas.finish();
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 300, 250), qRgb(0, 0, 0));
    EXPECT_EQ(mosaiq::test::pixelAt(picture, 50, 50), qRgb(255, 255, 255));
}

TEST(CoAnnotationMetafileCacheTest, OpacityReachesChildrenWithoutRebuilding)
{
    MetafilePtr metafile(new MetafileProbe);
    MetafileChild* a = metafile->Add(RectF(0, 0, 100, 100));
    MetafileChild* b = metafile->Add(RectF(100, 0, 50, 50));
    MetafileDraw(metafile.get());
    const boost::shared_ptr<GXBitmap> first = metafile->m_pCachedImage;
    EXPECT_EQ(S_OK, metafile->PutProperty(CLongProp(PROPERTYID(4), 128)));
    // Both children must carry the new value, and below the group itself answers with it as well.
    for (MetafileChild* child : { a, b }) {
        CLongProp opacity(PROPERTYID(4));
        child->GetProperty(&opacity);
        EXPECT_EQ(opacity.m_Value, 128);
    }
    CLongProp opacity(PROPERTYID(4));
    EXPECT_EQ(S_OK, metafile->GetProperty(&opacity));
    EXPECT_EQ(opacity.m_Value, 128);

    mosaiq::test::GXTestCanvas canvas(200, 200);
    EXPECT_EQ(S_OK, metafile->DrawAnnotation(canvas.gc, RectF(0, 0, 200, 200), false, 1.0f));
    EXPECT_EQ(metafile->m_pCachedImage, first);
    // Black at opacity 128 over white leaves 255 - 128 = 127. The bitmap is unchanged, so the
    // opacity is applied when it is drawn.
    const QColor grey = QColor::fromRgb(mosaiq::test::pixelAt(canvas.finish(), 50, 50));
    EXPECT_NEAR(grey.red(), 127, 2);
    EXPECT_NEAR(grey.green(), 127, 2);

    // Without children the object's own opacity answers.
    MetafilePtr empty(new MetafileProbe);
    CLongProp own(PROPERTYID(4));
    EXPECT_EQ(S_OK, empty->GetProperty(&own));
    EXPECT_EQ(own.m_Value, 255);
}

TEST(CoAnnotationMetafileCacheTest, FillReachesOnlyFilledChildren)
{
    MetafilePtr metafile(new MetafileProbe);
    MetafileChild* plain = metafile->Add(RectF(0, 0, 100, 100));
    MetafileDraw(metafile.get());
    // None filled: success, nothing changes.
    CLongProp colour(PROPERTYID(2), 0x0000FF);
    EXPECT_EQ(S_OK, metafile->PutProperty(colour));
    EXPECT_FALSE(metafile->m_bCacheDirty);
    // With no filled child there is no fill colour to report, although setting one has just
    // succeeded.
    EXPECT_EQ(E_NOTIMPL, metafile->GetProperty(&colour));

    MetafileChild* filled = metafile->Add(RectF(10, 10, 20, 20), true);
    MetafileDraw(metafile.get());
    const boost::shared_ptr<GXBitmap> before = metafile->m_pCachedImage;
    EXPECT_EQ(S_OK, metafile->PutProperty(colour));
    // The unfilled child is skipped, so a colour cannot reach a shape that shows no fill.
    EXPECT_TRUE(plain->received.empty());
    EXPECT_EQ(filled->received, std::vector<int>({ 2 }));
    // The colour is part of the cached picture, so this draw has to produce a new bitmap.
    MetafileDraw(metafile.get());
    EXPECT_NE(metafile->m_pCachedImage, before);

    // Fill states reach every child and rebuild too.
    EXPECT_EQ(S_OK, metafile->PutProperty(CLongProp(PROPERTYID(53), 1)));
    // The unfilled child gets this one, since a fill state may be what turns its fill on.
    EXPECT_EQ(plain->received, std::vector<int>({ 53 }));
    EXPECT_TRUE(metafile->m_bCacheDirty);
    EXPECT_EQ(E_NOTIMPL, metafile->PutProperty(CLongProp(PROPERTYID(1), 1)));
}

TEST(CoAnnotationMetafileCacheTest, CacheSideHeldWithinLimits)
{
    MetafilePtr wide(new MetafileProbe);
    wide->Add(RectF(0, 0, 20000, 1000));
    MetafileDraw(wide.get(), 64);
    ASSERT_TRUE(wide->m_pCachedImage);
    EXPECT_EQ(wide->m_pCachedImage->GetWidth(), 4096u);
    // The margin makes the area 20002 by 1002. The width is held at 4096 and the height shrinks by
    // the same factor to about 205, with one pixel allowed for rounding.
    EXPECT_NEAR(double(wide->m_pCachedImage->GetHeight()), 1002.0 * 4096 / 20002, 1.0);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A negative width, sizes that are not numbers, and a sliver of enormous height must each
    // still give a usable bitmap within the limits.
    const RectF rects[] = { RectF(0, 0, -5, 10), RectF(0, 0, nan, nan), RectF(0, 0, 0.2f, 3e9f) };
    for (const RectF& rect : rects) {
        MetafilePtr metafile(new MetafileProbe);
        const boost::shared_ptr<GXBitmap> cache = metafile->GetCachedImage(rect);
        ASSERT_TRUE(cache);
        EXPECT_GE(cache->GetWidth(), 1u);
        EXPECT_LE(cache->GetWidth(), 4096u);
        EXPECT_LE(cache->GetHeight(), 4096u);
    }
}

TEST(CoAnnotationMetafileCacheTest, UpdateCacheThroughTheCachableFace)
{
    MetafilePtr metafile(new MetafileProbe);
    MetafileChild* child = metafile->Add(RectF(0, 0, 100, 100));
    MetafileDraw(metafile.get());
    IAnnotation4Base* object = metafile.get();
    // Crosses from one interface to the other, as a caller would that holds just an
    // IAnnotation4Base pointer.
    ICachableAnnotation* cachable = dynamic_cast<ICachableAnnotation*>(object);
    ASSERT_NE(cachable, nullptr);
    // Drops the bitmap and clears its rectangle at once but paints nothing; the next draw rebuilds
    // it and draws the child one more time.
    cachable->UpdateCache();
    EXPECT_FALSE(metafile->m_pCachedImage);
    EXPECT_EQ(metafile->m_CachedRect, RectF(0, 0, 0, 0));
    const int draws = child->DrawCount();
    MetafileDraw(metafile.get());
    EXPECT_EQ(child->DrawCount(), draws + 1);
}

// A child with neither width nor height is dropped, while one with a single zero side is a line
// and stays.
TEST_F(CoAnnotationMetafileXmlTest, PointChildrenDroppedLinesKept)
{
    IAnnotation4Base* made = nullptr;
    ASSERT_EQ(S_OK,
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(
            "<g class=\"metafile\"><rect x=\"5\" y=\"5\" width=\"0\" height=\"0\"/>"
            "<rect x=\"10\" y=\"10\" width=\"50\" height=\"0\"/><rect x=\"0\" y=\"0\" width=\"20\" "
            "height=\"20\"/>"
            "<rect x=\"70\" y=\"0\" width=\"0\" height=\"40\"/></g>",
            nullptr, &made, false));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetAnnotationType(), ANNOTATION_METAFILE);
    CComPtr<IAnnotation4Base> metafile;
    // Takes over the reference handed out through the raw pointer, so the group is released when
    // the test ends.
    metafile.Attach(made);
    RectF bounds;
    // The kept children span 0 to 70 across and 0 to 40 down. The dropped point at (5, 5) lies
    // inside that, so the count at the end is what proves it is gone.
    metafile->get_RawPosition(&bounds);
    // The children's box, widened by the compound's ink margin.
    EXPECT_NEAR(bounds.X, 0, 1);
    EXPECT_NEAR(bounds.Y, 0, 1);
    EXPECT_NEAR(bounds.Width, 70, 2);
    EXPECT_NEAR(bounds.Height, 40, 2);

    CComPtr<IORVANXMLWriter> writer;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p);
    EXPECT_EQ(S_OK, metafile->SaveToXML(XSAVE_DEFAULT, writer, -1));
    const std::string text = writer->get_output().GetString();
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("<g class=\"metafile\"", 0), 0u) << text;
    size_t children = 0;
    // The children were read as rect elements but are written by TestBox under its own name, and
    // three of the four must appear.
    for (size_t at = text.find("<testbox"); at != std::string::npos; at = text.find("<testbox", at + 1))
        ++children;
    EXPECT_EQ(children, 3u) << text;
}
