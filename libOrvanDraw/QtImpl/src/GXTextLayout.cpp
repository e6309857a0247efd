/*
 * Finds out where Qt would place a text by letting QPainter draw it on a device that shows
 * nothing, and keeps the result for reuse. RunDevice supplies the resolution and lends the painter
 * its RunRecorder, which notes each run of text as it arrives. Make copies those notes into the
 * layout together with all the inputs, and IsFor compares the inputs of a new request with them. A
 * caller therefore asks IsFor first and needs Make only when the answer is false.
 */
#include "GXTextLayout.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace {

// Sees what QPainter::drawText hands a paint engine: the runs of text with
// their positions, and whether it cut the text to its box.
class RunRecorder : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating missing ones, which could turn text into
    // other drawing calls.
    RunRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    // A false here would keep QPainter from starting.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        // Once set, this stays set, because the clip is gone again when drawText has finished. A
        // change of the enabled state alone counts only if it switches clipping on.
        if (state.state() & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled))
            clipped = clipped || state.isClipEnabled() || (state.state() & (DirtyClipRegion | DirtyClipPath));
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // The text and direction are copied out because the item is valid only during this call.
        runs.push_back({ p, item.text(), (item.renderFlags() & QTextItem::RightToLeft) != 0 });
    }
    Type type() const override { return QPaintEngine::User; }

    struct Run {
        QPointF position;
        QString text;
        bool rightToLeft;
    };
    std::vector<Run> runs;
    bool clipped = false;
};

// A device of the target's resolution: point sizes turn into the same
// pixels.
class RunDevice : public QPaintDevice {
public:
    RunDevice(int dpiX, int dpiY)
        : m_dpiX(dpiX)
        , m_dpiY(dpiY)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RunRecorder& recorder() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            // About a million pixels, so that the device's edge does not come into play for
            // ordinary text.
            return 1 << 20;
        case PdmWidthMM:
        case PdmHeightMM:
            // Pixels times 25.4 over the resolution, in whole numbers: 1048576 * 254 / 960 =
            // 277435 at 96 dpi. The resolution must not be zero, which Make sees to.
            return (1 << 20) * 254 / (10 * m_dpiX);
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_dpiY;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects the ratio times its fixed scale here, so this again says 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    int m_dpiX;
    int m_dpiY;
    // Mutable because paintEngine() is const and still has to return an engine that can be
    // changed.
    mutable RunRecorder m_engine;
};

bool sameOption(const QTextOption& a, const QTextOption& b)
{
    return a.alignment() == b.alignment() && a.flags() == b.flags() && a.wrapMode() == b.wrapMode()
        && a.textDirection() == b.textDirection() && a.tabStopDistance() == b.tabStopDistance()
        && a.useDesignMetrics() == b.useDesignMetrics();
}

} // namespace

void GXTextLayout::Clear()
{
    // The old inputs stay in place, and this flag alone makes IsFor refuse them.
    m_valid = false;
    m_runs.clear();
}

bool GXTextLayout::IsFor(const QString& text, const QFont& font, const QRectF& box, const QTextOption& option,
    int trimming, int dpiX, int dpiY, Qt::LayoutDirection direction) const
{
    // The flag comes first since the other members mean nothing before Make, and the cheap
    // comparisons come before the text and font.
    return m_valid && m_box == box && m_trimming == trimming && m_dpiX == dpiX && m_dpiY == dpiY
        && m_direction == direction && m_text == text && m_font == font && sameOption(m_option, option);
}

// The runs come from shown, but text is what IsFor compares. The two may differ, for instance
// after shortening, as long as shown follows from the other inputs.
void GXTextLayout::Make(const QString& text, const QString& shown, const QFont& font, const QRectF& box,
    const QTextOption& option, int trimming, int dpiX, int dpiY, Qt::LayoutDirection direction)
{
    Clear();
    // A resolution of zero or less is replaced by 96, which also keeps the division in metric()
    // valid.
    RunDevice device(dpiX > 0 ? dpiX : 96, dpiY > 0 ? dpiY : 96);
    {
        // The inner block ends the painting before the recorder is read and before the device goes
        // away.
        QPainter painter(&device);
        painter.setLayoutDirection(direction);
        // With the painter on the device, point sizes follow its resolution: 12 points are 16
        // pixels at 96 dpi.
        painter.setFont(font);
        painter.drawText(box, shown, option);
    }
    for (const RunRecorder::Run& run : device.recorder().runs)
        m_runs.push_back({ run.position, run.text, run.rightToLeft });
    m_clipped = device.recorder().clipped;
    m_text = text;
    m_font = font;
    m_box = box;
    m_option = option;
    m_trimming = trimming;
    // Stored as passed and not as replaced by 96, so the same request matches in IsFor.
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    m_direction = direction;
    // Set last, so a layout that was not completed does not count as valid.
    m_valid = true;
}
