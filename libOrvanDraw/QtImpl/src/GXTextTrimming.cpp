#include "GXTextTrimming.h"

#include "GXStringFormat.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QTextOption>

namespace {

const QString kEllipsis = QStringLiteral("...");

// Characters in a code point starting at i: a surrogate pair stays whole.
int codePointLength(const QString& text, int i)
{
    return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

// Where the line starting rest ends, following Qt's wrap mode: the longest
// start narrower than the width, moved back to the last whitespace when it
// would split a word. At least one character of a non-empty rest.
int lineBreak(const QString& rest, const QFontMetrics& metrics, double width, QTextOption::WrapMode wrap)
{
    const int n = rest.size();
    if (n == 0 || wrap == QTextOption::NoWrap)
        return n;
    int l = 1;
    while (l < n && metrics.horizontalAdvance(rest.left(l + 1)) < width)
        ++l;
    if (l >= n)
        return n;
    if (l == 1 || wrap == QTextOption::WrapAnywhere || rest.at(l).isSpace())
        return l;
    for (int k = l; k >= 1; --k) {
        if (rest.at(k).isSpace())
            return k;
    }
    return l;
}

QString endEllipsis(const QString& text, const QFontMetrics& metrics, int available)
{
    const int ellipsis = metrics.horizontalAdvance(kEllipsis);
    int kept = 0;
    while (kept < text.size()) {
        const int next = kept + codePointLength(text, kept);
        if (ellipsis + metrics.horizontalAdvance(text.left(next)) > available)
            break;
        kept = next;
    }
    if (kept == 0 && !text.isEmpty())
        kept = codePointLength(text, 0);
    return text.left(kept) + kEllipsis;
}

QString middleEllipsis(const QString& tail, const QFontMetrics& metrics, double available)
{
    for (int m = tail.size() / 2 - 1; m >= 0; --m) {
        const QString shortened = tail.left(m) + kEllipsis + tail.right(m);
        if (metrics.horizontalAdvance(shortened) <= available)
            return shortened;
    }
    return kEllipsis;
}

} // namespace

QString TrimmedText(const QString& text, const QFont& font, const RectF& layout, const GXStringFormat& format)
{
    const int trimming = format.GetTrimming();
    if (!(layout.Width > 0) || trimming < GXStringTrimmingEllipsisCharacter
        || trimming > GXStringTrimmingEllipsisPath)
        return text;
    const QFontMetrics metrics(font);
    const int whole = metrics.horizontalAdvance(text);
    if (double(layout.Width) >= whole)
        return text;

    // Break the text into lines as Qt would and see how many fit.
    const QTextOption::WrapMode wrap = format.GetRawSF()->wrapMode();
    const double availableWidth = layout.Width;
    double availableHeight = layout.Height;
    int acceptedWidth = 0;
    int tailStart = 0;
    int consumed = 0;
    bool first = true;
    QString rest = text;
    for (;;) {
        const int n = rest.size();
        const int taken = lineBreak(rest, metrics, availableWidth, wrap);
        const QRect box = metrics.boundingRect(rest.left(taken));
        rest.remove(0, taken);
        availableHeight -= box.bottom() - box.top() + 1;
        if (availableHeight >= 0 || first) {
            acceptedWidth += box.right() - box.left() + 1;
            availableHeight -= metrics.leading();
            tailStart = consumed;
        }
        consumed += taken;
        first = false;
        if (!(availableHeight > 0) || taken >= n)
            break;
    }
    if ((rest.isEmpty() && availableHeight >= 0) || whole <= acceptedWidth)
        return text;

    if (trimming == GXStringTrimmingEllipsisPath)
        return text.left(tailStart) + middleEllipsis(text.mid(tailStart), metrics, layout.Width);
    return endEllipsis(text, metrics, acceptedWidth);
}
