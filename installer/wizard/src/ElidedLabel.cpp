#include "ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextDocument>

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetFullText(const QString& text)
{
    // One line: line breaks in a name would push the others out of view.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    fullText = line;
    updateShown();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return QSize(metrics.horizontalAdvance(QStringLiteral("M...M")) + m.left() + m.right(),
        metrics.height() + m.top() + m.bottom());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    const int wanted = metrics.horizontalAdvance(fullText) + m.left() + m.right();
    return QSize(qMin(wanted, 40 * metrics.averageCharWidth()), metrics.height() + m.top() + m.bottom())
        .expandedTo(minimumSizeHint());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateShown();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateShown();
}

void ElidedLabel::updateShown()
{
    const QMargins m = contentsMargins();
    const int room = qMax(0, width() - m.left() - m.right());
    const QString shown = QFontMetrics(font()).elidedText(fullText, Qt::ElideMiddle, room);
    if (shown != text())
        setText(shown);
    // A tool tip that looks like markup is shown as rich text, which loads
    // the pictures it names: the text goes as escaped plain text.
    setToolTip(shown == fullText ? QString() : Qt::convertFromPlainText(fullText, Qt::WhiteSpaceNormal));
}
