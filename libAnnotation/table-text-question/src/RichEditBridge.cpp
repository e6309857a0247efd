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
#include <memory>

namespace {

// The character a capture reads at position: paragraph and line ends read
// as a line feed, past the end as a null character.
wchar_t RichEditBridgeCharAt(QTextDocument* document, int position)
{
    if (position < 0 || position >= document->characterCount() - 1)
        return 0;
    const QChar c = document->characterAt(position);
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
        return L'\n';
    if (c == QChar::Nbsp)
        return L' ';
    return wchar_t(c.unicode());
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

} // namespace

// Character formats live in CFontInfo (core): MakeCF2, FromCF2.

int CTSpan::AddToEditControl(HWND__* edit, int position, CFontInfo* font, float scale)
{
    (void)font;
    QTextEdit* control = RichEditControl(edit);
    QTextCharFormat format = m_Font.MakeCF2();
    double size = double(m_Font.m_Size) * double(scale);
    if (!(size > 0))
        size = 10;
    format.setProperty(QTextFormat::FontPointSize, size);
    QTextCursor cursor = control->textCursor();
    cursor.insertText(QString(m_Text), format);
    control->setTextCursor(cursor);
    return position + m_Text.GetLength();
}

void CTSpan::CreateFromRichEditControl(HWND__* edit, int position, float scale)
{
    QTextEdit* control = RichEditControl(edit);
    QTextDocument* document = control->document();
    const QTextBlock block = document->findBlock(position);
    QTextCharFormat format;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        format = fragment.charFormat();
        if (fragment.contains(position))
            break;
    }

    m_SourcePosition = position;
    const wchar_t character = RichEditBridgeCharAt(document, position);
    m_Text = CAtlString(&character, 1);
    if (character == 0)
        m_Text = CAtlString();

    const QRect rect = RichEditBridgeCursorRect(control, position);
    m_X = float(rect.left()) / scale;
    m_Y = float(rect.bottom() + 1) / scale;

    QFont font = format.font();
    m_Font.m_Size = float(font.pointSizeF() / double(scale));
    font.setPointSizeF(font.pointSizeF() / double(scale));
    const QFontMetricsF metrics(font);
    m_X += float(metrics.leftBearing(QChar(uint(character))));
    m_Y -= float(metrics.descent() + metrics.leading());

    m_Font.m_Italic = font.style() != QFont::StyleNormal;
    m_Font.m_Underline = font.underline();
    m_Font.m_Strikeout = font.strikeOut();
    const int vertical = format.intProperty(QTextFormat::TextVerticalAlignment);
    m_Font.m_Superscript = (vertical & 1) != 0;
    m_Font.m_Subscript = (vertical & 2) != 0;
    m_Font.m_Bold = font.weight() >= 63;
    m_Font.m_Charset = 0;
    m_Font.m_Face = format.hasProperty(QTextFormat::FontFamily)
        ? CAtlString(format.stringProperty(QTextFormat::FontFamily))
        : CAtlString();
    const QColor colour = format.brushProperty(QTextFormat::ForegroundBrush).color();
    m_Font.m_Color = uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16);
    m_Font.m_Mask = FIM_ALL;
    if (m_Font.m_Superscript || m_Font.m_Subscript) {
        const float size = 2.0f * float(font.pointSize()) / 3.0f;
        m_Font.m_CaptureScriptSize = size;
        m_Font.m_ScriptSize = size;
        const float height = float(metrics.ascent() + metrics.descent());
        m_Font.m_ScriptShift = m_Font.m_Superscript ? -height / 2 : height / 6;
    }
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
    QTextDocument* document = RichEditControl(edit)->document();
    std::unique_ptr<CTSpan> current(new CTSpan);
    current->CreateFromRichEditControl(edit, start, scale);
    for (int i = start + 1; i < end; ++i) {
        std::unique_ptr<CTSpan> next(new CTSpan);
        next->CreateFromRichEditControl(edit, i, scale);
        if (i == end - 1 && RichEditBridgeCharAt(document, i) == L'\n') {
            paragraphEnded = true;
            continue;
        }
        const bool sameDirection = IsRTLCharacter(RichEditBridgeCharAt(document, i - 1))
            == IsRTLCharacter(RichEditBridgeCharAt(document, i));
        if (sameDirection && current->CanCombineSpans(next.get())) {
            current->m_Text += next->m_Text;
            current->m_X = std::min(current->m_X, next->m_X);
        } else {
            m_Spans.Add(current.release());
            current = std::move(next);
        }
    }
    if (current->m_Text == CAtlString(L"\n")) {
        paragraphEnded = true;
        current->m_Text = CAtlString();
    }
    m_Spans.Add(current.release());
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
        span->m_Width = float(QFontMetricsF(*font.GetRawFont())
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
    // lines: lay the whole text out once before reading positions.
    QTextDocument* document = control->document();
    document->markContentsDirty(0, document->characterCount());
    document->documentLayout()->documentSize();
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
    switch (justification) {
    case JUSTIFY_LEFT:
        blockFormat.setProperty(QTextFormat::BlockAlignment, 1);
        break;
    case JUSTIFY_RIGHT:
        blockFormat.setProperty(QTextFormat::BlockAlignment, 2);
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
        // HTML's align attribute adds Qt::AlignAbsolute (no mirroring in
        // right-to-left text), which does not change the side.
        switch (block.blockFormat().intProperty(QTextFormat::BlockAlignment) & ~int(Qt::AlignAbsolute)) {
        case 0:
        case 1:
            *justification = JUSTIFY_LEFT;
            break;
        case 2:
            *justification = JUSTIFY_RIGHT;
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
    QTextCursor cursor = control->textCursor();
    cursor.setPosition(std::clamp(position, 0, document->characterCount() - 1));
    control->setTextCursor(cursor);
    if (bullet)
        *bullet = cursor.currentList() != nullptr;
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
