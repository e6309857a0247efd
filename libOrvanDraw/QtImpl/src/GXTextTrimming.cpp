#include "GXTextTrimming.h"

#include "GXStringFormat.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QTextOption>
#include <vector>

namespace {

const QString kEllipsis = QStringLiteral("...");

// The largest count in [low, high] that fits, fits(low) taken as true.
// Text never gets narrower as characters are added, so the counts that fit
// come first; doubling steps then halving make the cost follow the answer,
// not the length of the text.
template <typename Fits> int largestFitting(int low, int high, Fits fits)
{
    int good = low;
    int bad = high + 1;
    for (int step = 1; good + step <= high; step *= 2) {
        if (!fits(good + step)) {
            bad = good + step;
            break;
        }
        good += step;
    }
    while (bad - good > 1) {
        const int middle = good + (bad - good) / 2;
        if (fits(middle))
            good = middle;
        else
            bad = middle;
    }
    return good;
}

// Where the line starting rest ends, following Qt's wrap mode: the longest
// start narrower than the width, moved back to the last whitespace when it
// would split a word. At least one character of a non-empty rest.
int lineBreak(const QString& rest, const QFontMetrics& metrics, double width, QTextOption::WrapMode wrap)
{
    const int n = rest.size();
    if (n == 0 || wrap == QTextOption::NoWrap)
        return n;
    const int l = largestFitting(
        1, n, [&](int count) { return metrics.horizontalAdvance(rest.left(count)) < width; });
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

// The longest start (whole code points, at least the first) that fits with
// the ellipsis into the width, and the ellipsis.
QString endEllipsis(const QString& text, const QFontMetrics& metrics, int available)
{
    std::vector<int> ends { 0 };
    for (int i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()))
            ends.push_back(i + 1);
    }
    const int ellipsis = metrics.horizontalAdvance(kEllipsis);
    const int last = static_cast<int>(ends.size()) - 1;
    int kept = ends[largestFitting(0, last, [&](int count) {
        return ellipsis + metrics.horizontalAdvance(text.left(ends[count])) <= available;
    })];
    if (kept == 0 && last > 0)
        kept = ends[1];
    return text.left(kept) + kEllipsis;
}

// The tail with its middle replaced by the ellipsis: equal parts from both
// ends, as many characters as fit into the width.
QString middleEllipsis(const QString& tail, const QFontMetrics& metrics, double available)
{
    const int most = tail.size() / 2 - 1;
    if (most < 0)
        return kEllipsis;
    const auto shortened = [&](int m) { return tail.left(m) + kEllipsis + tail.right(m); };
    // Count 0 stands for no characters kept at all.
    const int m = largestFitting(0, most + 1, [&](int count) {
        return metrics.horizontalAdvance(shortened(count - 1)) <= available;
    }) - 1;
    return m < 0 ? kEllipsis : shortened(m);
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
