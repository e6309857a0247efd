/*
 * Checks how fonts, string formats and character ranges carry their settings over to the Qt
 * objects or records behind them. The tests set a value through the wrapper, then look at the raw
 * QFont or QTextOption and, where there is a getter, at what it reads back. The two can differ,
 * because Qt flags are added up while the getter must settle on one answer. Several checks also
 * make sure that a refused call leaves the earlier settings alone.
 */
#include "GXFont.h"

#include "CAtlString.h"
#include "GXCharacterRange.h"
#include "GXFontFamily.h"
#include "GXGraphicsContext.h"
#include "GXStringFormat.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextOption>
#include <gtest/gtest.h>

namespace {

// QTextOption keeps both directions in one set of flags; these masks let a test compare one
// direction without the other.
const Qt::Alignment kHorizontal = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter;
const Qt::Alignment kVertical = Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter;

} // namespace

// The unit does not change the number: 12 in pixels and 12 in world units both become 12 points.
// Sizes close to zero are replaced by 1 point on either side of it, as 0.00005 and -0.00005 show.
TEST(GXFontTest, SizesAndStyles)
{
    const struct {
        float size;
        int style;
        int unit;
        double points;
        bool bold, italic, underline, strikeOut;
    } cases[] = {
        // Too small to see becomes 1 point.
        { 0.00005f, GXFontStyleBoldItalic, GXUnitPixel, 1, true, true, false, false },
        { -0.00005f, GXFontStyleRegular, GXUnitPoint, 1, false, false, false, false },
        { 12, GXFontStyleRegular, GXUnitPixel, 12, false, false, false, false },
        { 12, GXFontStyleUnderline | GXFontStyleStrikeout, GXUnitWorld, 12, false, false, true, true },
        { 7.5f, GXFontStyleItalic, GXUnitPoint, 7.5, false, true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " style " << c.style);
        const GXFont font(CAtlString(L"DejaVu Sans"), c.size, eGXFontStyle(c.style), eGXUnit(c.unit));
        const QFont& raw = *font.GetRawFont();
        EXPECT_EQ(raw.family(), QStringLiteral("DejaVu Sans"));
        EXPECT_DOUBLE_EQ(raw.pointSizeF(), c.points);
        EXPECT_EQ(raw.weight() == QFont::Bold, c.bold);
        EXPECT_EQ(raw.style() == QFont::StyleItalic, c.italic);
        EXPECT_EQ(raw.underline(), c.underline);
        EXPECT_EQ(raw.strikeOut(), c.strikeOut);
    }
}

TEST(GXFontTest, HeightsAndFamilyMetrics)
{
    GXFont font(CAtlString(L"DejaVu Sans"), 10, GXFontStyleRegular, GXUnitPoint);
    // Changes the raw font after construction, so the heights below must come from the font as it
    // is now, not from the 10 points it was made with.
    font.GetRawFont()->setPixelSize(20);
    const QFontMetrics metrics(*font.GetRawFont());
    EXPECT_EQ(font.GetHeight(96.0f), float(metrics.height()));

    // An unbound family answers 0 rather than reading a font it has not got.
    GXFontFamily family;
    EXPECT_EQ(family.GetRawFontFamily()->font, nullptr);
    EXPECT_EQ(family.GetCellAscent(GXFontStyleRegular), 0);
    EXPECT_EQ(family.GetCellDescent(GXFontStyleRegular), 0);
    EXPECT_EQ(family.GetLineSpacing(GXFontStyleRegular), 0);

    EXPECT_EQ(font.GetFamily(&family), S_OK);
    EXPECT_EQ(font.GetFamily(nullptr), E_INVALIDARG);
    // Asks for bold although the font is regular and still expects the regular ascent: the metrics
    // come from the bound font, whatever style is passed.
    EXPECT_EQ(family.GetCellAscent(GXFontStyleBold), metrics.ascent());
    EXPECT_EQ(family.GetCellDescent(GXFontStyleRegular), metrics.descent());
    EXPECT_EQ(family.GetLineSpacing(GXFontStyleRegular), metrics.lineSpacing());

    // The context's height is that of the font set on its painter.
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    const boost::shared_ptr<QPainter> painter(new QPainter(&image));
    // At 8 pixels against the 20 of the font under test, the height tells which of the two fonts
    // was measured.
    QFont small(*font.GetRawFont());
    small.setPixelSize(8);
    painter->setFont(small);
    const boost::shared_ptr<const GXGraphicsContext> context(new GXGraphicsContext(painter));
    EXPECT_EQ(font.GetHeight(context), float(QFontMetrics(small).height()));
    EXPECT_EQ(font.GetHeight(boost::shared_ptr<const GXGraphicsContext>()), 0.0f);
}

// Each SetAlignment() call adds a Qt flag without removing earlier ones, so near and then far
// leaves AlignLeft and AlignRight both set, and near wins on reading. Under flag 0x0001 near maps
// to AlignRight, yet still reads back as near.
TEST(GXStringFormatTest, AlignmentsAddUpAndSwapUnderRightToLeft)
{
    const struct {
        const char* what;
        int flags;
        std::vector<int> alignments; // SetAlignment calls in order
        Qt::Alignment qt;
        eGXStringAlignment readBack;
    } cases[] = {
        { "near", 0, { 0 }, Qt::AlignLeft, GXStringAlignmentNear },
        { "center", 0, { 1 }, Qt::AlignHCenter, GXStringAlignmentCenter },
        { "far", 0, { 2 }, Qt::AlignRight, GXStringAlignmentFar },
        { "unknown", 0, { 9 }, Qt::AlignLeft, GXStringAlignmentNear },
        { "near then far", 0, { 0, 2 }, Qt::AlignLeft | Qt::AlignRight, GXStringAlignmentNear },
        { "right-to-left near", 0x0001, { 0 }, Qt::AlignRight, GXStringAlignmentNear },
        { "right-to-left far", 0x0001, { 2 }, Qt::AlignLeft, GXStringAlignmentFar },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GXStringFormat format(GXSFTypeDefault);
        // Comes before the alignments, so that the right-to-left flag is already in place when
        // they are translated.
        EXPECT_EQ(format.SetFormatFlags(eGXStringFormatFlags(c.flags)), S_OK);
        for (int a : c.alignments)
            EXPECT_EQ(format.SetAlignment(eGXStringAlignment(a)), S_OK);
        EXPECT_EQ(format.GetRawSF()->alignment() & kHorizontal, c.qt);
        EXPECT_EQ(format.GetAlignment(), c.readBack);
    }
    // Both sides set reads back as far when the near side is missing.
    GXStringFormat format(GXSFTypeDefault);
    // Leaves AlignRight and AlignHCenter set together. Far wins, which puts the order of reading
    // at near, far, centre.
    format.SetAlignment(GXStringAlignmentFar);
    format.SetAlignment(GXStringAlignmentCenter);
    EXPECT_EQ(format.GetAlignment(), GXStringAlignmentFar);
}

TEST(GXStringFormatTest, LineAlignments)
{
    const struct {
        std::vector<int> alignments;
        Qt::Alignment qt;
        eGXStringAlignment readBack;
    } cases[] = {
        // A new format has no vertical flag and reads back as near.
        { {}, Qt::Alignment(), GXStringAlignmentNear },
        { { 0 }, Qt::AlignTop, GXStringAlignmentNear },
        { { 1 }, Qt::AlignVCenter, GXStringAlignmentCenter },
        { { 2 }, Qt::AlignBottom, GXStringAlignmentFar },
        { { 5 }, Qt::AlignTop, GXStringAlignmentNear },
        // Top stays and wins.
        { { 0, 1 }, Qt::AlignTop | Qt::AlignVCenter, GXStringAlignmentNear },
    };
    // Vertical flags add up in the same way. An unknown value such as 5 counts as near and sets
    // AlignTop.
    for (const auto& c : cases) {
        GXStringFormat format(GXSFTypeDefault);
        for (int a : c.alignments)
            format.SetLineAlignment(eGXStringAlignment(a));
        EXPECT_EQ(format.GetRawSF()->alignment() & kVertical, c.qt);
        EXPECT_EQ(format.GetLineAlignment(), c.readBack);
    }
}

TEST(GXStringFormatTest, FlagsAndTrimmingChooseDirectionAndWrapping)
{
    // Expected values come from a fresh QTextOption, so a setting the format must not touch is
    // compared with Qt's own default.
    const QTextOption defaults;
    const struct {
        int flags;
        int trimming; // -1: not set
        Qt::LayoutDirection direction;
        QTextOption::WrapMode wrap;
    } cases[] = {
        { 0x0001, -1, Qt::RightToLeft, defaults.wrapMode() },
        { 0x1000, -1, defaults.textDirection(), QTextOption::NoWrap },
        { 0x2000, -1, defaults.textDirection(), QTextOption::WrapAtWordBoundaryOrAnywhere },
        // Combinations are only stored.
        { 0x1001, -1, defaults.textDirection(), defaults.wrapMode() },
        { 0, 0, defaults.textDirection(), QTextOption::NoWrap },
        { 0, 1, defaults.textDirection(), QTextOption::WrapAnywhere },
        { 0, 2, defaults.textDirection(), QTextOption::WordWrap },
        { 0, 3, defaults.textDirection(), QTextOption::WrapAnywhere },
        { 0, 4, defaults.textDirection(), QTextOption::WordWrap },
        { 0, 5, defaults.textDirection(), QTextOption::WordWrap },
        { 0, 9, defaults.textDirection(), defaults.wrapMode() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " trimming " << c.trimming);
        GXStringFormat format(eGXStringFormatFlags(c.flags));
        // Setting trimming 0 is not the same as leaving it unset: both read back as 0, but the
        // call switches wrapping to NoWrap while the unset format keeps the default.
        if (c.trimming >= 0) {
            EXPECT_EQ(format.SetTrimming(eGXStringTrimming(c.trimming)), S_OK);
        }
        EXPECT_EQ(format.GetFormatFlags(), c.flags);
        EXPECT_EQ(format.GetTrimming(), c.trimming >= 0 ? c.trimming : 0);
        EXPECT_EQ(format.GetRawSF()->textDirection(), c.direction);
        EXPECT_EQ(format.GetRawSF()->wrapMode(), c.wrap);
        // Made from flags, Qt's default alignment stays.
        EXPECT_EQ(format.GetRawSF()->alignment(), defaults.alignment());
    }
    // Unlike a format made from flags, this one starts with no alignment at all, so the alignment
    // tests above see just the flags they add.
    EXPECT_EQ(GXStringFormat(GXSFTypeDefault).GetRawSF()->alignment(), Qt::Alignment());
    EXPECT_EQ(GXStringFormat(GXSFTypeDefault).GetFormatFlags(), 0);
}

TEST(GXStringFormatTest, TabStops)
{
    GXStringFormat format(GXSFTypeDefault);
    float first = -1;
    int count = -1;
    // None set yet: nothing to report, nothing written.
    EXPECT_EQ(format.GetTabStops(&first, &count, nullptr), S_OK);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 0);

    const float stops[] = { 20, 30 };
    // The first offset is stored ahead of the stops, which makes three entries in Qt's list, while
    // GetTabStops() reports it apart and counts 2. The output is an array of pointers, one float
    // target for each stop.
    EXPECT_EQ(format.SetTabStops(10, 2, stops), S_OK);
    EXPECT_EQ(format.GetRawSF()->tabArray(), QList<qreal>({ 10, 20, 30 }));
    float second = 0, third = 0;
    float* out[] = { &second, &third };
    EXPECT_EQ(format.GetTabStops(&first, &count, out), S_OK);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(second, 20);
    EXPECT_EQ(third, 30);

    EXPECT_EQ(format.SetTabStops(5, 1, nullptr), E_INVALIDARG);
    EXPECT_EQ(format.SetTabStops(5, -1, stops), E_INVALIDARG);
    EXPECT_EQ(format.GetTabStops(nullptr, &count, out), E_INVALIDARG);
    EXPECT_EQ(format.GetTabStops(&first, nullptr, out), E_INVALIDARG);
    // The refused calls used 5 as the first offset; the list still has its three entries.
    EXPECT_EQ(format.GetRawSF()->tabArray().size(), 3);
}

TEST(GXStringFormatTest, MeasurableRangesAreIndependentCopies)
{
    GXCharacterRange ranges[] = { GXCharacterRange(0, 3), GXCharacterRange(5, 2) };
    GXStringFormat format(GXSFTypeDefault);
    EXPECT_EQ(format.GetMeasurableCharacterRangeCount(), 0);
    EXPECT_EQ(format.SetMeasurableCharacterRanges(2, ranges), S_OK);
    EXPECT_EQ(format.GetMeasurableCharacterRangeCount(), 2);
    ranges[0] = GXCharacterRange();
    EXPECT_EQ(format.GetMeasurableCharacterRangeCount(), 2);

    // A bad count keeps what was stored.
    EXPECT_EQ(format.SetMeasurableCharacterRanges(-1, ranges), E_INVALIDARG);
    EXPECT_EQ(format.SetMeasurableCharacterRanges(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(format.GetMeasurableCharacterRangeCount(), 2);
    // A null array is accepted with a count of 0 and clears the list, whereas with a count of 1 it
    // is refused.
    EXPECT_EQ(format.SetMeasurableCharacterRanges(0, nullptr), S_OK);
    EXPECT_EQ(format.GetMeasurableCharacterRangeCount(), 0);
}

// A range owns its record through a pointer that is null for an empty range, so copying has to
// duplicate the record or clear the pointer.
TEST(GXCharacterRangeTest, AssignmentCopiesOrFreesTheRecord)
{
    GXCharacterRange empty;
    EXPECT_EQ(empty.GetRawCR(), nullptr);

    GXCharacterRange range(4, 7);
    ASSERT_NE(range.GetRawCR(), nullptr);
    EXPECT_EQ(range.GetRawCR()->first, 4);
    EXPECT_EQ(range.GetRawCR()->length, 7);

    GXCharacterRange copy;
    copy = range;
    ASSERT_NE(copy.GetRawCR(), nullptr);
    EXPECT_NE(copy.GetRawCR(), range.GetRawCR());
    // Changes the source after the copy was made; a shared record would turn the 4 below into 1.
    range.GetRawCR()->first = 1;
    EXPECT_EQ(copy.GetRawCR()->first, 4);

    const GXCharacterRange constructed(copy);
    EXPECT_EQ(constructed.GetRawCR()->length, 7);

    copy = empty;
    EXPECT_EQ(copy.GetRawCR(), nullptr);
    // A second name for the same object makes the next line a self-assignment. The record is
    // already null here, so this covers the empty case.
    const GXCharacterRange& self = copy;
    copy = self;
    EXPECT_EQ(copy.GetRawCR(), nullptr);
}
