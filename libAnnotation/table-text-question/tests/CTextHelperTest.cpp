// The text helper against real hidden edit controls.

#include "CTextHelper.h"
#include "CTextPropertiesPtr.h"
#include "CoAnnotationText.h"
#include "HiddenRichEdit.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "RichTextBuilder.h"

#include "CXMLAnnotationHelper.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ttqtest;

namespace {

// Drives the text helper through real edit controls: setting, appending, restyling and rewrapping
// text, finding overlaps, importing HTML and converting rectangles. Tests pass text in, read back
// a record of paragraphs, lines and spans, and check words, fonts and widths on it. Expected
// widths take off the edit's frame on both sides, and that frame is asked of a fresh control
// because it depends on the style. Later tests check that characters beyond 16 bits stay whole
// through layout and saving, and that files named in HTML stay unopened.
int TextHelperFrame()
{
    QTextEdit edit;
    return edit.frameWidth();
}

// The caller owns the record it gets. It shows the object at that moment, so tests call again
// after each change.
std::unique_ptr<CTextProperties> TextOf(IAnnotation4Base* object)
{
    CTextPropertiesPtr record;
    EXPECT_EQ(S_OK, object->GetProperty(&record));
    return std::unique_ptr<CTextProperties>(record.m_pTextProperties);
}

CComPtr<IAnnotation4Base> NewText()
{
    return CoAnnotationText::CreateInstance(nullptr);
}

// Stops at the first span that differs. A text without spans passes for either value, so callers
// check the plain text as well.
bool AllBold(const CTextProperties& text, bool bold)
{
    for (size_t p = 0; p < text.m_Paragraphs.GetCount(); ++p)
        for (size_t l = 0; l < text.m_Paragraphs[p]->m_Lines.GetCount(); ++l)
            for (size_t s = 0; s < text.m_Paragraphs[p]->m_Lines[l]->m_Spans.GetCount(); ++s)
                if (text.m_Paragraphs[p]->m_Lines[l]->m_Spans[s]->m_Font.m_Bold != bold)
                    return false;
    return true;
}

// Holds no line break, so any second line comes from wrapping.
const wchar_t* const kTextHelperSentence
    = L"Pack my box with five dozen liquor jugs while the quick brown fox jumps over the lazy dog";

TEST(CTextHelperSetText, ShortWordIsOneTrimmedSpan)
{
    CComPtr<IAnnotation4Base> object = NewText();
    CAtlString word(L"Hello");
    CFontInfo font = Arial(12);
    EXPECT_EQ(S_OK, CTextHelper::SetText(object, word, &font, 0, 1000, false));
    auto text = TextOf(object);
    ASSERT_EQ(1u, text->m_Paragraphs.GetCount());
    ASSERT_EQ(1, text->m_Paragraphs[0]->GetLineCount());
    ASSERT_EQ(1u, text->m_Paragraphs[0]->m_Lines[0]->m_Spans.GetCount());
    EXPECT_EQ(std::wstring(L"Hello"), SpanAt(*text, 0, 0, 0).m_Text.GetString());
    // A range, because glyph widths depend on the installed font. The upper end shows that the
    // width follows the word and not the 1000 passed in, the lower end that something was
    // measured.
    EXPECT_LT(text->GetControlWidth(), 100.0f);
    EXPECT_GT(text->GetControlWidth(), 10.0f);
}

TEST(CTextHelperSetText, SentenceWrapsWithinMaxWidth)
{
    CComPtr<IAnnotation4Base> object = NewText();
    CAtlString sentence(kTextHelperSentence);
    CFontInfo font = Arial(12);
    EXPECT_EQ(S_OK, CTextHelper::SetText(object, sentence, &font, 200, 1000, true));
    auto text = TextOf(object);
    ASSERT_EQ(1u, text->m_Paragraphs.GetCount());
    EXPECT_GT(text->m_Paragraphs[0]->GetLineCount(), 2);
    EXPECT_LE(text->GetControlWidth(), 200.0f);
    // Wrapping must leave no trace in the plain text: no break added and no space lost where a
    // line ends.
    EXPECT_EQ(std::wstring(kTextHelperSentence), text->GetPlainText().GetString());
}

TEST(CTextHelperSetText, FontNameInItsFont)
{
    CComPtr<IAnnotation4Base> object = NewText();
    // A size with a fraction tells cutting off from rounding: the label must say 18, where
    // rounding would give 19, while the span keeps 18.7.
    CFontInfo font = Arial(18.7f);
    font.m_Bold = true;
    EXPECT_EQ(S_OK, CTextHelper::SetTextToFont(object, &font, 0, 1000));
    auto text = TextOf(object);
    EXPECT_EQ(std::wstring(L"Arial - 18"), text->GetPlainText().GetString());
    EXPECT_TRUE(AllBold(*text, true));
    EXPECT_NEAR(18.7f, SpanAt(*text, 0, 0, 0).m_Font.m_Size, 0.01f);
    // And through the object's own font.
    EXPECT_EQ(S_OK, CTextHelper::SetTextToFont(object, 0, 1000));
    // This form is given no font, so it relies on the one the first call left on the object.
    EXPECT_EQ(std::wstring(L"Arial - 18"), TextOf(object)->GetPlainText().GetString());
}

TEST(CTextHelperAppendText, WrapWidths)
{
    const int frame = TextHelperFrame();
    const struct {
        // The width asked for, and below it the width the text should wrap at. A small 100 is
        // raised to 110, 760 is kept, zero, negative and NaN fall back to 800, and a huge value is
        // cut to the largest extent. NaN needs its own row because each ordered comparison with it
        // is false, so it can slip past a plain range check.
        float width;
        int wraps;
    } cases[] = { { 100, 110 }, { 760, 760 }, { 0, 800 }, { -1, 800 },
        { std::numeric_limits<float>::quiet_NaN(), 800 }, { 1e30f, HiddenRichEditMaxExtent } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        CComPtr<IAnnotation4Base> object = NewText();
        CAtlString first(L"Start.");
        CFontInfo font = Arial(12);
        CTextHelper::SetText(object, first, &font, 0, 1000, false);
        // Long enough to wrap at every width but the largest.
        CAtlString more;
        // Twelve repeats of 21 characters make 252. The row wrapping beyond 1000 gets one repeat,
        // as it is not meant to fill its line.
        for (int i = 0; i < (c.wraps > 1000 ? 1 : 12); ++i)
            more += L" wrapping words go on";
        EXPECT_EQ(S_OK, CTextHelper::AppendText(object, more, &font, c.width));
        auto text = TextOf(object);
        // The new words run on in the same paragraph, with no break between the two parts.
        EXPECT_EQ(std::wstring(L"Start.") + more.GetString(), text->GetPlainText().GetString());
        // A wrapped text takes the full width less the frame on both sides: with a frame of 1,
        // wrapping at 110 gives 108. The largest row has no such fixed width, so it only has to be
        // finite.
        if (c.wraps < 1000)
            EXPECT_FLOAT_EQ(float(c.wraps - 2 * frame), text->GetControlWidth());
        else
            EXPECT_TRUE(std::isfinite(text->GetControlWidth()));
    }
}

TEST(CTextHelperAppendText, EmptyTextAppendsASpace)
{
    CComPtr<IAnnotation4Base> object = NewText();
    CAtlString first(L"A");
    CAtlString empty;
    CFontInfo font = Arial(12);
    CTextHelper::SetText(object, first, &font, 0, 1000, false);
    // Appending nothing still changes the object, so a caller that wants it untouched must not
    // call at all.
    CTextHelper::AppendText(object, empty, &font, 0);
    EXPECT_EQ(std::wstring(L"A "), TextOf(object)->GetPlainText().GetString());
}

TEST(CTextHelperReformat, BoldOnlyAndMaskZero)
{
    CTextProperties text;
    Add(text,
        { Paragraph({ Line({ Span(L"Red", 0, 0, 0, Arial(14, 0x0000FF)), Span(L" plain", 0, 0, 0) }) }) });
    CFontInfo bold;
    // The mask decides which fields count. Size 40 and the other face are set but not masked, so
    // neither may reach the result, which keeps 14 and Arial.
    bold.m_Mask = FIM_BOLD;
    bold.m_Bold = true;
    bold.m_Size = 40;
    bold.m_Face = L"Times New Roman";
    std::unique_ptr<CTextProperties> done(CTextHelper::Reformat(&text, &bold));
    EXPECT_EQ(std::wstring(L"Red plain"), done->GetPlainText().GetString());
    EXPECT_TRUE(AllBold(*done, true));
    // Both spans are bold now but still differ in colour and size, so they must not be merged into
    // one.
    ASSERT_EQ(2u, done->m_Paragraphs[0]->m_Lines[0]->m_Spans.GetCount());
    EXPECT_EQ(0x0000FFu, SpanAt(*done, 0, 0, 0).m_Font.m_Color);
    EXPECT_FLOAT_EQ(14.0f, SpanAt(*done, 0, 0, 0).m_Font.m_Size);
    EXPECT_EQ(std::wstring(L"Arial"), SpanAt(*done, 0, 0, 1).m_Font.m_Face.GetString());

    CFontInfo none;
    // Reads the same source again. That it is still not bold also shows that the first call built
    // a new text and left its input alone; the caller owns each result.
    std::unique_ptr<CTextProperties> same(CTextHelper::Reformat(&text, &none));
    EXPECT_TRUE(AllBold(*same, false));
    EXPECT_EQ(std::wstring(L"Red plain"), same->GetPlainText().GetString());
    EXPECT_FLOAT_EQ(12.0f, SpanAt(*same, 0, 0, 1).m_Font.m_Size);
}

TEST(CTextHelperRewrap, ForcedWidthAndHostileWidths)
{
    const int frame = TextHelperFrame();
    CTextProperties text;
    Add(text, { Paragraph({ Line({ Span(kTextHelperSentence, 0, 0, 0) }) }) });
    std::unique_ptr<CTextProperties> wrapped(CTextHelper::Rewrap(&text, 300, false));
    // The width is forced, so the text reports the full 300 less the frame even where its longest
    // line is shorter.
    EXPECT_TRUE(wrapped->m_ForceWidth);
    EXPECT_FLOAT_EQ(float(300 - 2 * frame), wrapped->GetControlWidth());
    EXPECT_GT(wrapped->GetTotalLineCount(), 1);

    // No exact width is expected for these, only that all words survive and that the result is
    // finite and within the largest extent.
    for (float width : { 1e30f, std::numeric_limits<float>::quiet_NaN(), -5.0f }) {
        SCOPED_TRACE(width);
        std::unique_ptr<CTextProperties> odd(CTextHelper::Rewrap(&text, width, false));
        EXPECT_EQ(std::wstring(kTextHelperSentence), odd->GetPlainText().GetString());
        EXPECT_TRUE(std::isfinite(odd->GetControlWidth()));
        EXPECT_LE(odd->GetControlWidth(), float(HiddenRichEditMaxExtent));
    }

    CRect rect(10, 10, 210, 400);
    std::unique_ptr<CTextProperties> boxed(CTextHelper::Rewrap(&text, rect, 2));
    // The rectangle is 210 - 10 = 200 wide. The frame comes off first and the rest is divided by
    // the 2 passed in: with a frame of 1 that is 198 / 2 = 99. The font shrinks alike, from 12 to
    // 6.
    EXPECT_FLOAT_EQ(float(200 - 2 * frame) / 2, boxed->GetControlWidth());
    EXPECT_NEAR(6.0f, SpanAt(*boxed, 0, 0, 0).m_Font.m_Size, 0.01f);
}

TEST(CTextHelperOverlap, LaidOutAndOverlapping)
{
    // A wrapped one-font text: one span per line, lines one under another.
    CComPtr<IAnnotation4Base> object = NewText();
    CAtlString sentence(kTextHelperSentence);
    CFontInfo font = Arial(12);
    CTextHelper::SetText(object, sentence, &font, 200, 1000, true);
    auto text = TextOf(object);
    ASSERT_GT(text->GetTotalLineCount(), 2);
    // Lines that a real layout placed one under another must not be reported.
    EXPECT_FALSE(CTextHelper::AreTspansOverlapping(text.get()));

    CTextProperties overlapping;
    CTSpan* a = Span(L"abc", 10, 20, 40);
    CTSpan* b = Span(L"xyz", 20, 20, 40);
    // The first span has three characters from position 0, so it covers 0 to 2. Position 5 lies
    // beyond that and the pair is compared; position 1 falls inside and the pair is passed over.
    a->m_SourcePosition = 0;
    b->m_SourcePosition = 5;
    Add(overlapping, { Paragraph({ Line({ a, b }) }) });
    EXPECT_TRUE(CTextHelper::AreTspansOverlapping(&overlapping));
    // Takes effect because the text holds this very span and not a copy, so the pointer must stay
    // valid after Add.
    b->m_SourcePosition = 1; // inside the first span's range: skipped
    EXPECT_FALSE(CTextHelper::AreTspansOverlapping(&overlapping));
}

TEST(CTextHelperHtml, HtmlBecomesATextObject)
{
    CAtlString html(L"<p>Plain <b>bold</b></p><p align='right'>Right</p>");
    RegisterTextTableQuestionAnnotations();
    // The name speaks of RTF, but HTML is what goes in here.
    CComPtr<IAnnotation4Base> object = CTextHelper::CreateTextAnnotationFromRTF(html, 0, nullptr);
    ASSERT_TRUE(object);
    EXPECT_EQ(ANNOTATION_TEXT, object->GetAnnotationType());
    auto text = TextOf(object);
    // Paragraphs are joined by a single line break, with none after the last.
    EXPECT_EQ(std::wstring(L"Plain bold\nRight"), text->GetPlainText().GetString());
    EXPECT_EQ(JUSTIFY_RIGHT, text->m_Paragraphs[1]->m_Justification);
}

TEST(CTextHelperBoxes, EditAndBoundingRects)
{
    const RectF bounds(100, 50, 200, 100);
    const RectF layout(0.1f, 0.2f, 0.5f, 0.5f);
    // The layout holds fractions of the bounds: X is 100 + 0.1 * 200 = 120, Y is 50 + 0.2 * 100 =
    // 70, and half of each side gives 100 by 50.
    const RectF edit = CTextHelper::BoundingRectToEditRect(bounds, layout);
    EXPECT_FLOAT_EQ(120, edit.X);
    EXPECT_FLOAT_EQ(70, edit.Y);
    EXPECT_FLOAT_EQ(100, edit.Width);
    EXPECT_FLOAT_EQ(50, edit.Height);
    // Undoes the step above: the width is 100 / 0.5 = 200, then X is 120 - 0.1 * 200 = 100. The
    // way back exists only while the width and height fractions are not zero.
    const RectF back = CTextHelper::EditRectToBoundingRect(edit, layout);
    EXPECT_FLOAT_EQ(bounds.X, back.X);
    EXPECT_FLOAT_EQ(bounds.Y, back.Y);
    EXPECT_FLOAT_EQ(bounds.Width, back.Width);
    EXPECT_FLOAT_EQ(bounds.Height, back.Height);
}

} // namespace

namespace {

// Here wchar_t has 32 bits, so a whole character fills one element and a value from 0xD800 to
// 0xDFFF can only be half of a pair. U+1F600, for one, would show up as 0xD83D and 0xDE00.
bool TextHelperHasSurrogate(const CTextProperties& text)
{
    for (size_t p = 0; p < text.m_Paragraphs.GetCount(); ++p)
        for (size_t l = 0; l < text.m_Paragraphs[p]->m_Lines.GetCount(); ++l)
            for (size_t s = 0; s < text.m_Paragraphs[p]->m_Lines[l]->m_Spans.GetCount(); ++s) {
                const CAtlString& t = text.m_Paragraphs[p]->m_Lines[l]->m_Spans[s]->m_Text;
                for (int i = 0; i < t.GetLength(); ++i)
                    if (t[i] >= 0xD800 && t[i] < 0xE000)
                        return true;
            }
    return false;
}

} // namespace

// Whole characters are captured, saved and read back: a surrogate pair
// read as two halves was saved as an empty span.
TEST(CTextHelperCharacters, CreateSaveAndReload)
{
    RegisterTextTableQuestionAnnotations();
    for (const WholeCharacterText& c : kWholeCharacterTexts) {
        SCOPED_TRACE(c.name);
        CAtlString words(c.text);
        CFontInfo font = Arial(12);
        CComPtr<IAnnotation4Base> object
            = CTextHelper::CreateTextAnnotation(words, &font, nullptr, 0, 1000, false);
        ASSERT_TRUE(object);
        auto captured = TextOf(object);
        // Checked before saving, so a failure tells whether the capture or the round trip through
        // XML lost a character.
        EXPECT_EQ(std::wstring(c.text), captured->GetPlainText().GetString());
        EXPECT_FALSE(TextHelperHasSurrogate(*captured));
        // One font, one direction: one span holding everything.
        ASSERT_EQ(1u, captured->m_Paragraphs.GetCount());
        ASSERT_EQ(1u, captured->m_Paragraphs[0]->m_Lines[0]->m_Spans.GetCount());

        const CAtlStringA saved = static_cast<CoAnnotationText*>(object.p)->SaveToXMLString();
        CComPtr<IAnnotation4Base> back;
        // The saved XML is printed on failure, as it shows at which step a character went missing.
        ASSERT_EQ(
            S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.GetString(), nullptr, &back, false))
            << saved.GetString();
        ASSERT_TRUE(back);
        EXPECT_EQ(std::wstring(c.text), back->getPlainText().GetString()) << saved.GetString();
    }
}

// Laid out again at another width (a cell, a question part) keeps them.
TEST(CTextHelperCharacters, RewrapKeepsThem)
{
    for (const WholeCharacterText& c : kWholeCharacterTexts) {
        SCOPED_TRACE(c.name);
        CTextProperties text;
        Add(text, { Paragraph({ Line({ Span(c.text, 0, 0, 0) }) }) });
        // So narrow that the text has to break often, which is where a pair could be cut in two.
        std::unique_ptr<CTextProperties> narrow(CTextHelper::Rewrap(&text, 30.0f, false));
        ASSERT_TRUE(narrow);
        EXPECT_FALSE(TextHelperHasSurrogate(*narrow));
        CAtlString plain = narrow->GetPlainText();
        // Breaks from the narrow layout may appear in the plain text, so they are taken out. The
        // expected text is left as it is, so an entry in the table must not contain a line break
        // of its own.
        plain.Remove(L'\n');
        CAtlString expected(c.text);
        EXPECT_EQ(std::wstring(expected.GetString()), std::wstring(plain.GetString()));
    }
}

// Pasted HTML names local files as pictures, backgrounds and style sheets:
// none is opened (a FIFO would block for ever, /dev/zero fill memory).
TEST(CTextHelperHtml, NamedResourcesAreNeverOpened)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("pipe"));
    const QString file = folder.filePath(QStringLiteral("watched.png"));
    ASSERT_EQ(0, mkfifo(QFile::encodeName(fifo).constData(), 0600));
    {
        // The inner block closes the file before the watch starts, so the test's own opening is
        // not counted.
        QFile touch(file);
        ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
        touch.write("not a picture");
    }
    // Non-blocking, so the read at the end returns at once when nothing was recorded instead of
    // waiting for an event.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Watching the folder reports opens and reads of the pipe and the picture in it. /dev/zero
    // lies elsewhere, so for that name only the time limit speaks.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_OPEN | IN_ACCESS), 0);

    RegisterTextTableQuestionAnnotations();
    // The picture comes twice, as a plain path and as a file URL, since the two may be resolved
    // differently.
    for (const QString& name :
        { QStringLiteral("/dev/zero"), fifo, file, QUrl::fromLocalFile(file).toString() }) {
        SCOPED_TRACE(name.toStdString());
        // The single arg call fills in every %1, so one name is tried in all these places at once.
        const QString html = QStringLiteral(
            "<html><head><link rel='stylesheet' href='%1'><style>@import url(%1); p { background-image: "
            "url(%1) }"
            "</style></head><body background='%1'><p style=\"background-image:url('%1')\">Before <img "
            "src='%1'> "
            "after</p><table background='%1'><tr><td background='%1'>cell</td></tr></table></body></html>")
                                 .arg(name);
        // Started before the import, so the limit covers both reading the HTML and drawing it.
        QElapsedTimer timer;
        timer.start();
        CAtlString text(html);
        CComPtr<IAnnotation4Base> object = CTextHelper::CreateTextAnnotationFromRTF(text, 0, nullptr);
        ASSERT_TRUE(object);
        // A picture that cannot be loaded must not take the words around it along.
        EXPECT_NE(
            std::wstring::npos, std::wstring(TextOf(object)->GetPlainText().GetString()).find(L"Before"));
        // Backgrounds are fetched when drawn.
        std::unique_ptr<QTextEdit> edit = MakeHiddenRichEdit(400, 300, true);
        edit->document()->setHtml(html);
        // Left unfilled, because the pixels are not looked at; drawing only has to ask for the
        // backgrounds.
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        edit->document()->drawContents(&painter);
        painter.end();
        // A read that blocks would hang before this line; the limit catches one that goes on for
        // long and then ends.
        EXPECT_LT(timer.elapsed(), 2000);
    }
    // Roomy on purpose: read fails when the next event does not fit, and that would look the same
    // as no event at all.
    char events[4096];
    const ssize_t got = read(watch, events, sizeof events);
    // With no events read gives -1, and any positive count means something was opened. EXPECT
    // rather than ASSERT lets the close below still run.
    EXPECT_LE(got, 0) << "a file in the folder was opened";
    close(watch);
}
