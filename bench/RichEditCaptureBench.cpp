// Capturing a wrapped 5,000-character paragraph from the hidden edit
// control (one span per character, merged at once) against laying the same
// text out in a bare QTextDocument at the same width.

#include "CTSpan.h"
#include "CTextProperties.h"
#include "RatioReporter.h"
#include "RichEditBridge.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFont>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

namespace {

constexpr int kCaptureWidth = 400;

CAtlString CaptureParagraph()
{
    const wchar_t* words[] = { L"lesson ", L"board ", L"pupils ", L"write ", L"answers ", L"together " };
    CAtlString text;
    for (int i = 0; text.GetLength() < 5000; ++i)
        text += words[i % 6];
    return text.Left(5000);
}

void BM_RichEditCapture(benchmark::State& state)
{
    QTextEdit edit;
    edit.setAttribute(Qt::WA_DontShowOnScreen);
    edit.resize(kCaptureWidth, 400);
    edit.setLineWrapMode(QTextEdit::FixedPixelWidth);
    edit.setLineWrapColumnOrWidth(kCaptureWidth);
    CTSpan span;
    span.m_Font = CFontInfo(L"Arial", 0, 12, false, false, false, 0);
    span.m_Text = CaptureParagraph();
    span.AddToEditControl(RichEditHandle(&edit), 0, nullptr, 1);
    for (auto _ : state) {
        CTextProperties captured;
        captured.CreateFromRichEditControl(RichEditHandle(&edit), 1);
        benchmark::DoNotOptimize(captured.m_Paragraphs.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}

// The reference: the document laid out afresh at the same width.
void BM_QTextDocumentLayout(benchmark::State& state)
{
    QTextDocument document;
    QFont font("Arial");
    font.setPointSizeF(12);
    document.setDefaultFont(font);
    document.setPlainText(QString(CaptureParagraph()));
    document.setTextWidth(kCaptureWidth);
    for (auto _ : state) {
        document.markContentsDirty(0, document.characterCount());
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}

BENCHMARK(BM_RichEditCapture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentLayout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QApplication>(
        argc, argv, { { "BM_RichEditCapture", "BM_QTextDocumentLayout" } }, 2);
}
