#include "RichEditBridge.h"

#include "CParagraph.h"
#include "CSpanLines.h"
#include "CTSpan.h"
#include "CTextProperties.h"
#include "GXFont.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextList>
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a capture reads for one UTF-16 unit: paragraph and line ends read
// as a line feed.
char32_t RichEditBridgeMapped(char32_t c)
{
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
        return U'\n';
    return c;
}

// The code point a capture reads at position (a surrogate pair whole, a
// lone half as U+FFFD); past the end a null character. units is how many
// UTF-16 units it takes.
char32_t RichEditBridgeCodePointAt(QTextDocument* document, int position, int* units = nullptr)
{
    if (units)
        *units = 1;
    const int length = document->characterCount() - 1;
    if (position < 0 || position >= length)
        return 0;
    const QChar c = document->characterAt(position);
    if (c.isHighSurrogate() && position + 1 < length) {
        const QChar low = document->characterAt(position + 1);
        if (low.isLowSurrogate()) {
            if (units)
                *units = 2;
            return QChar::surrogateToUcs4(c, low);
        }
    }
    if (c.isSurrogate())
        return 0xFFFD;
    return RichEditBridgeMapped(c.unicode());
}

// What QTextEdit::cursorRect gives for a cursor at position, from the
// layout alone.
QRect RichEditBridgeCursorRect(QTextEdit* edit, int position)
{
    QTextDocument* document = edit->document();
    const QTextBlock block = document->findBlock(position);
    if (!block.isValid())
        return QRect();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const QPointF origin = layout->blockBoundingRect(block).topLeft();
    const QTextLayout* blockLayout = block.layout();
    const int relative = position - block.position();
    const QTextLine line = blockLayout ? blockLayout->lineForTextPosition(relative) : QTextLine();
    bool ok = false;
    int cursorWidth = layout->property("cursorWidth").toInt(&ok);
    if (!ok)
        cursorWidth = 1;
    QRectF r;
    if (line.isValid())
        r = QRectF(origin.x() + line.cursorToX(relative), origin.y() + line.y(), cursorWidth, line.height());
    else
        r = QRectF(origin.x(), origin.y(), cursorWidth, 10);
    QRect rect = r.toRect();
    rect.translate(-edit->horizontalScrollBar()->value(), -edit->verticalScrollBar()->value());
    return rect;
}

// The format a capture reads at position: its fragment's, or the block's
// last fragment's for the paragraph end.
QTextCharFormat RichEditBridgeFormatAt(const QTextBlock& block, int position)
{
    QTextCharFormat format;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        format = fragment.charFormat();
        if (fragment.contains(position))
            break;
    }
    return format;
}

// Everything a span takes from a character format, worked out once per
// format rather than once per character.
struct RichEditBridgeSpanLook {
    CFontInfo font;
    QFont qfont;
    // Baseline above the cursor rectangle's bottom, in model units.
    float baselineLift = 0;
};

RichEditBridgeSpanLook RichEditBridgeLookOf(const QTextCharFormat& format, float scale)
{
    RichEditBridgeSpanLook look;
    CFontInfo& f = look.font;
    QFont font = format.font();
    f.m_Size = float(font.pointSizeF() / double(scale));
    font.setPointSizeF(font.pointSizeF() / double(scale));
    const QFontMetricsF metrics(font);
    look.baselineLift = float(metrics.descent() + metrics.leading());
    f.m_Italic = font.style() != QFont::StyleNormal;
    f.m_Underline = font.underline();
    f.m_Strikeout = font.strikeOut();
    const int vertical = format.intProperty(QTextFormat::TextVerticalAlignment);
    f.m_Superscript = (vertical & 1) != 0;
    f.m_Subscript = (vertical & 2) != 0;
    f.m_Bold = font.weight() >= 63;
    f.m_Charset = 0;
    f.m_Face = format.hasProperty(QTextFormat::FontFamily)
        ? CAtlString(format.stringProperty(QTextFormat::FontFamily))
        : CAtlString();
    const QColor colour = format.brushProperty(QTextFormat::ForegroundBrush).color();
    f.m_Color = uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16);
    f.m_Mask = FIM_ALL;
    if (f.m_Superscript || f.m_Subscript) {
        const float size = 2.0f * float(font.pointSize()) / 3.0f;
        f.m_CaptureScriptSize = size;
        f.m_ScriptSize = size;
        const float height = float(metrics.ascent() + metrics.descent());
        f.m_ScriptShift = f.m_Superscript ? -height / 2 : height / 6;
    }
    look.qfont = font;
    return look;
}

// The direction of the run a character belongs to in a capture. Strong
// characters have their own; spaces, digits and signs go with the
// paragraph, so that a span drawn on its own is laid out as the line was.
bool RichEditBridgeRunsRightToLeft(char32_t c, bool paragraphRtl)
{
    switch (QChar::direction(uint(c))) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return true;
    case QChar::DirL:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirLRI:
        return false;
    default:
        return paragraphRtl;
    }
}

float RichEditBridgeLeftBearing(const QFont& font, char32_t c)
{
    const QFontMetricsF metrics(font);
    if (QChar::requiresSurrogates(c))
        return 0;
    return float(metrics.leftBearing(QChar(ushort(c))));
}

} // namespace

// Character formats live in CFontInfo (core): MakeCF2, FromCF2.

int CTSpan::AddToEditControl(HWND__* edit, int position, CFontInfo* font, float scale)
{
    (void)font;
    QTextEdit* control = RichEditControl(edit);
    QTextCharFormat format = m_Font.MakeCF2();
    // MakeCF2 gives plain text weight 0 (thin): the face has no thin cut,
    // but a fallback for other scripts (Arabic) may, laid out wider than
    // the text is drawn. Plain is normal weight, as the drawing font.
    format.setProperty(QTextFormat::FontWeight, m_Font.m_Bold ? 75 : 50);
    double size = double(m_Font.m_Size) * double(scale);
    if (!(size > 0))
        size = 10;
    format.setProperty(QTextFormat::FontPointSize, size);
    QTextCursor cursor = control->textCursor();
    const QString text(m_Text);
    cursor.insertText(text, format);
    control->setTextCursor(cursor);
    return position + text.size();
}

void CTSpan::CreateFromRichEditControl(HWND__* edit, int position, float scale)
{
    QTextEdit* control = RichEditControl(edit);
    QTextDocument* document = control->document();
    const QTextBlock block = document->findBlock(position);
    const RichEditBridgeSpanLook look = RichEditBridgeLookOf(RichEditBridgeFormatAt(block, position), scale);

    m_SourcePosition = position;
    const char32_t character = RichEditBridgeCodePointAt(document, position);
    const wchar_t wide = wchar_t(character);
    m_Text = character == 0 ? CAtlString() : CAtlString(&wide, 1);

    const QRect rect = RichEditBridgeCursorRect(control, position);
    m_Font = look.font;
    m_X = float(rect.left()) / scale + RichEditBridgeLeftBearing(look.qfont, character);
    m_Y = float(rect.bottom() + 1) / scale - look.baselineLift;
}

int CSpanLines::AddToEditControl(HWND__* edit, int position, CFontInfo* font, float scale)
{
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        if (!m_Spans[i]->IsBulletChar())
            position = m_Spans[i]->AddToEditControl(edit, position, font, scale);
    }
    return position;
}

int CSpanLines::FindLineExtent(HWND__* edit, int position)
{
    QTextDocument* document = RichEditControl(edit)->document();
    const int length = document->characterCount() - 1;
    if (position < 0 || position >= length)
        return -1;
    const QTextBlock block = document->findBlock(position);
    if (!block.isValid() || !block.layout())
        return -1;
    document->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    if (!line.isValid())
        return -1;
    int end = block.position() + line.textStart() + line.textLength();
    // Qt keeps the paragraph end out of the block's layout: the last line
    // of a paragraph takes it, so that it ends its paragraph.
    if (end == block.position() + block.length() - 1 && end < length && end > position)
        ++end;
    if (end == position)
        ++end;
    return end;
}

int CSpanLines::CreateFromRichEditControl(HWND__* edit, int start, bool& paragraphEnded, float scale)
{
    paragraphEnded = false;
    const int end = FindLineExtent(edit, start);
    if (end == -1)
        return -1;
    QTextEdit* control = RichEditControl(edit);
    QTextDocument* document = control->document();
    const QTextBlock block = document->findBlock(start);
    const QTextLayout* layout = block.layout();
    const int blockStart = block.position();
    const QTextLine line = layout->lineForTextPosition(start - blockStart);
    const QString blockText = block.text();
    const bool paragraphRtl = block.textDirection() == Qt::RightToLeft;
    const int textEnd = blockStart + blockText.size();
    bool leftToRightOnly = !paragraphRtl;
    for (int i = start - blockStart; leftToRightOnly && i < std::min(end, textEnd) - blockStart; ++i) {
        const QChar c = blockText.at(i);
        if (c.unicode() >= 0x0590 && !c.isLowSurrogate()) {
            const uint code = c.isHighSurrogate() && i + 1 < blockText.size()
                ? QChar::surrogateToUcs4(c, blockText.at(i + 1))
                : c.unicode();
            switch (QChar::direction(code)) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirAN:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirRLI:
                leftToRightOnly = false;
                break;
            default:
                break;
            }
        }
    }

    // Where the layout puts the line, as QTextEdit::cursorRect rounds it.
    const QPointF origin = document->documentLayout()->blockBoundingRect(block).topLeft();
    const int scrollX = control->horizontalScrollBar()->value();
    const int bottom
        = (line.isValid() ? qRound(origin.y() + line.y()) + qRound(line.height()) : qRound(origin.y()) + 10)
        - control->verticalScrollBar()->value();

    // The fragments the line crosses, each format's look worked out once.
    struct Fragment {
        int from;
        int to;
        QTextCharFormat format;
        std::unique_ptr<RichEditBridgeSpanLook> look;
    };
    std::vector<Fragment> fragments;
    QTextCharFormat before;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const int from = fragment.position();
        const int to = from + fragment.length();
        if (to <= start) {
            before = fragment.charFormat();
            continue;
        }
        if (from >= end)
            break;
        fragments.push_back({ from, to, fragment.charFormat(), nullptr });
    }
    // A line holding only the paragraph end reads the format before it.
    if (fragments.empty())
        fragments.push_back({ start, end, before, nullptr });
    size_t fragmentAt = 0;

    // A span under construction: its first position, the start of its last
    // character cluster, and its direction.
    struct Run {
        std::unique_ptr<CTSpan> span;
        std::wstring text;
        int first = 0;
        int lastCluster = 0;
        bool rtl = false;
        bool allTabs = true;
        const RichEditBridgeSpanLook* look = nullptr;
    };
    auto finish = [&](Run& run) {
        if (!run.span)
            return;
        CTSpan* span = run.span.get();
        span->m_Font = run.look->font;
        span->m_SourcePosition = run.first;
        span->m_Text = CAtlString(run.text.data(), int(run.text.size()));
        // The left edge of the run from the line's own layout: of the
        // edges of its first and last characters, the one furthest left
        // (a right-to-left run grows leftwards, and a space at its end may
        // sit at the paragraph's level on the run's far side).
        float left = 0;
        if (line.isValid() && leftToRightOnly) {
            // Every character at level 0: the run starts at its first
            // character's leading edge (one walk of the line, not four).
            int relative = run.first - blockStart;
            left = float(qRound(origin.x() + line.cursorToX(&relative, QTextLine::Leading)) - scrollX);
        } else if (line.isValid()) {
            qreal edge = std::numeric_limits<qreal>::max();
            for (const int at : { run.first, run.lastCluster }) {
                for (const QTextLine::Edge side : { QTextLine::Leading, QTextLine::Trailing }) {
                    int relative = at - blockStart;
                    edge = std::min(edge, line.cursorToX(&relative, side));
                }
            }
            left = float(qRound(origin.x() + edge) - scrollX);
        } else {
            left = float(qRound(origin.x()) - scrollX);
        }
        span->m_X = left / scale;
        if (!run.rtl && !run.text.empty())
            span->m_X += RichEditBridgeLeftBearing(run.look->qfont, run.text[0]);
        span->m_Y = float(bottom) / scale - run.look->baselineLift;
        m_Spans.Add(run.span.release());
    };

    Run current;
    for (int p = start; p < end;) {
        // One grapheme cluster: a base with its marks, a pair of
        // surrogates, a joined emoji sequence or a flag.
        int next = p + 1;
        if (p < textEnd) {
            next = blockStart + layout->nextCursorPosition(p - blockStart, QTextLayout::SkipCharacters);
            if (next <= p)
                next = p + 1;
            next = std::min(next, std::max(end, p + 1));
        }
        std::wstring cluster;
        if (p >= textEnd) {
            cluster = L"\n";
        } else {
            for (int i = p; i < next;) {
                int units = 1;
                cluster += wchar_t(RichEditBridgeCodePointAt(document, i, &units));
                i += units;
            }
        }
        if (next >= end && p != start && cluster == L"\n") {
            paragraphEnded = true;
            break;
        }
        while (fragmentAt + 1 < fragments.size() && fragments[fragmentAt].to <= p)
            ++fragmentAt;
        Fragment& where = fragments[fragmentAt];
        if (!where.look)
            where.look.reset(new RichEditBridgeSpanLook(RichEditBridgeLookOf(where.format, scale)));
        const bool rtl = RichEditBridgeRunsRightToLeft(cluster[0], paragraphRtl);
        const bool oneTab = cluster == L"\t";
        const bool joins = current.span && current.rtl == rtl && current.allTabs == oneTab
            && current.look->font.IsEqual(&where.look->font);
        if (!joins) {
            finish(current);
            current = Run();
            current.span.reset(new CTSpan);
            current.first = p;
            current.rtl = rtl;
            current.look = where.look.get();
        }
        current.text += cluster;
        current.allTabs = current.allTabs && oneTab;
        current.lastCluster = p;
        p = next;
    }
    if (current.text == L"\n") {
        paragraphEnded = true;
        current.text.clear();
    }
    finish(current);
    AdjustBaselines(edit);
    return end;
}

void CSpanLines::AdjustBaselines(HWND__* edit)
{
    QTextEdit* control = RichEditControl(edit);
    const QRect geometry = control->geometry();
    float baseline = 0;
    for (size_t i = 0; i < m_Spans.GetCount(); ++i) {
        CTSpan* span = m_Spans[i];
        const float size = span->m_Font.m_ScriptSize != 0 ? span->m_Font.m_ScriptSize : span->m_Font.m_Size;
        const GXFont font(span->m_Font.m_Face, size, eGXFontStyle(span->CalculateFontStyle()), GXUnitPixel);
        span->m_Width
            = float(QFontMetricsF(*font.GetRawFont())
                        .boundingRect(QRectF(geometry), Qt::TextExpandTabs | Qt::TextIncludeTrailingSpaces,
                            QString(span->m_Text))
                        .width());
        baseline = std::max(baseline, span->m_Y);
    }
    for (size_t i = 0; i < m_Spans.GetCount(); ++i)
        m_Spans[i]->m_Y = baseline;
}

int CParagraph::AddToEditControl(HWND__* edit, int start, bool addParagraphEnd, CFontInfo* font, float scale)
{
    int end = start;
    for (size_t i = 0; i < m_Lines.GetCount(); ++i)
        end = m_Lines[i]->AddToEditControl(edit, end, font, scale);
    SetParagraphFormat(edit, start, end, m_Justification, m_Bullet);
    QTextEdit* control = RichEditControl(edit);
    if (addParagraphEnd) {
        QTextCursor cursor = control->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("\n"));
        control->setTextCursor(cursor);
    }
    return control->textCursor().position();
}

int CParagraph::CreateFromRichEditControl(HWND__* edit, int start, float scale)
{
    CalculateParagraphFormat(edit, start, &m_Justification, &m_Bullet);
    int position = start;
    bool ended = false;
    while (!ended) {
        std::unique_ptr<CSpanLines> line(new CSpanLines);
        const int end = line->CreateFromRichEditControl(edit, position, ended, scale);
        if (end == -1) {
            if (m_Lines.GetCount() == 0)
                return -1;
            break;
        }
        m_Lines.Add(line.release());
        position = end;
    }
    if (m_Bullet && m_Lines.GetCount() > 0)
        m_Lines[0]->InsertBulletAtStart(m_Justification, false);
    return position;
}

HRESULT CTextProperties::SendToRichEditControl(HWND__* edit, CFontInfo* font, float scale, int unused)
{
    (void)unused;
    int position = 0;
    const size_t count = m_Paragraphs.GetCount();
    for (size_t i = 0; i < count; ++i)
        position = m_Paragraphs[i]->AddToEditControl(edit, position, i + 1 < count, font, scale);
    return S_OK;
}

HRESULT CTextProperties::CreateFromRichEditControl(HWND__* edit, float scale)
{
    QTextEdit* control = RichEditControl(edit);
    DeleteParagraphs();
    // A block whose format changed after its layout may still have no
    // lines: then the whole text is laid out again before positions are
    // read (a text laid out already is not).
    QTextDocument* document = control->document();
    document->documentLayout()->documentSize();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!block.layout() || block.layout()->lineCount() == 0) {
            document->markContentsDirty(0, document->characterCount());
            document->documentLayout()->documentSize();
            break;
        }
    }
    m_ControlWidth = float(control->width() - 2 * control->frameWidth()) / scale;
    int position = 0;
    for (;;) {
        std::unique_ptr<CParagraph> paragraph(new CParagraph);
        const int next = paragraph->CreateFromRichEditControl(edit, position, scale);
        if (next == -1)
            break;
        m_Paragraphs.Add(paragraph.release());
        position = next;
    }
    TrimControlWidth();
    CalculateControlHeight();
    GenerateCachedFontInfo();
    return S_OK;
}

void SetParagraphFormat(HWND__* edit, int start, int end, LINEJUSTIFICATION justification, bool bullet)
{
    QTextEdit* control = RichEditControl(edit);
    QTextDocument* document = control->document();
    const int last = document->characterCount() - 1;
    QTextCursor selection(document);
    selection.setPosition(std::clamp(start, 0, last));
    selection.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
    QTextBlockFormat blockFormat;
    // Sides are the page's, not the reading direction's: without
    // AlignAbsolute Qt puts a right-to-left paragraph's "left" on the right.
    switch (justification) {
    case JUSTIFY_LEFT:
        blockFormat.setProperty(QTextFormat::BlockAlignment, int(Qt::AlignLeft | Qt::AlignAbsolute));
        break;
    case JUSTIFY_RIGHT:
        blockFormat.setProperty(QTextFormat::BlockAlignment, int(Qt::AlignRight | Qt::AlignAbsolute));
        break;
    case JUSTIFY_CENTER:
        blockFormat.setProperty(QTextFormat::BlockAlignment, 4);
        break;
    case JUSTIFY_FULL:
        blockFormat.setProperty(QTextFormat::BlockAlignment, 8);
        break;
    }
    selection.setBlockFormat(blockFormat);

    QTextCursor probe(document);
    probe.setPosition(std::clamp(start + 1, 0, last));
    const QTextCharFormat charFormat = probe.charFormat();
    QTextCursor cursor = control->textCursor();
    cursor.setBlockCharFormat(charFormat);
    if (bullet) {
        if (!cursor.currentList())
            cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
        // A new block inherits the list of the block it was split from.
        list->remove(cursor.block());
        QTextBlockFormat plain = cursor.blockFormat();
        plain.setIndent(0);
        cursor.setBlockFormat(plain);
    }
    control->setTextCursor(cursor);
}

void CalculateParagraphFormat(HWND__* edit, int position, LINEJUSTIFICATION* justification, bool* bullet)
{
    QTextEdit* control = RichEditControl(edit);
    QTextDocument* document = control->document();
    const QTextBlock block = document->findBlock(position);
    if (justification && block.isValid()) {
        // The side the layout puts the lines on: without Qt::AlignAbsolute
        // (which HTML's align attribute and sending set) left and right
        // are mirrored in a right-to-left paragraph.
        const int alignment = block.blockFormat().intProperty(QTextFormat::BlockAlignment);
        const bool mirrored = !(alignment & Qt::AlignAbsolute) && block.textDirection() == Qt::RightToLeft;
        switch (alignment & ~int(Qt::AlignAbsolute)) {
        case 0:
        case 1:
            *justification = mirrored ? JUSTIFY_RIGHT : JUSTIFY_LEFT;
            break;
        case 2:
            *justification = mirrored ? JUSTIFY_LEFT : JUSTIFY_RIGHT;
            break;
        case 4:
            *justification = JUSTIFY_CENTER;
            break;
        case 8:
            *justification = JUSTIFY_FULL;
            break;
        default:
            break;
        }
    }
    // Read from the block: placing a cursor there lays its line out again
    // to remember the cursor's x.
    if (bullet)
        *bullet = block.isValid() && block.textList() != nullptr;
}

bool IsRTLCharacter(wchar_t c)
{
    return c >= 0x0590 && c < 0x0700;
}

bool IsLineEndChar(char c)
{
    return c >= 10 && c <= 13;
}

float TwipsToPixels(int twips)
{
    return float(twips) * 96.0f / 1440.0f;
}

float PixelsToTwips(int pixels)
{
    return float(pixels) * 1440.0f / 96.0f;
}
