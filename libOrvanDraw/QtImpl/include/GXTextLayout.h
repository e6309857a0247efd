#pragma once

// A text laid out once for its box and drawn again and again: what
// GXGraphicsContext::DrawString draws into a layout rectangle with a
// format, kept as the runs of glyphs Qt placed (their positions and
// characters). A view keeps one per text it paints often (a tile's title);
// the context lays the text out again whenever the text, the font, the box,
// the format or the device's resolution is not the one it was made for.

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextOption>
#include <vector>

class GXTextLayout {
public:
    GXTextLayout() = default;

    // Forgets the layout: the next draw lays the text out again.
    void Clear();

private:
    friend class GXGraphicsContext;

    struct Run {
        QPointF position;
        QString text;
        bool rightToLeft;
    };

    bool IsFor(const QString& text, const QFont& font, const QRectF& box, const QTextOption& option,
        int trimming, int dpiX, int dpiY, Qt::LayoutDirection direction) const;
    // Lays the text out as QPainter::drawText(box, shown, option) would on
    // a device of that resolution.
    void Make(const QString& text, const QString& shown, const QFont& font, const QRectF& box,
        const QTextOption& option, int trimming, int dpiX, int dpiY, Qt::LayoutDirection direction);

    bool m_valid = false;
    QString m_text;
    QFont m_font;
    QRectF m_box;
    QTextOption m_option;
    int m_trimming = 0;
    int m_dpiX = 0;
    int m_dpiY = 0;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    // Qt cuts text that overflows its box to the box.
    bool m_clipped = false;
    std::vector<Run> m_runs;
};
