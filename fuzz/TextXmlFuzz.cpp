// Rich text from a page file: the bytes read as a "text" element into a
// CTextProperties, which is written back and read again, copied, measured,
// hit-tested, given bullets and drawn into a 64 x 64 picture. The same bytes
// are then read as a page object with the text and shape makers registered
// (a "text" element or a "textshape" group), saved and read back, resized,
// hit-tested, drawn, and their rich text sent through an edit control, which
// must give back every character shown and save and read back the same.
// Then the bytes as a question record and as a question group, as the
// saved form of a short-answer box, and last as the content of matching and
// ordering pieces, saved as their locked groups and read back.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CComPtr.h"
#include "CJuniorQuestionChoiceDecorator.h"
#include "CMatchingDecorator.h"
#include "CMultipleChoiceDecorator.h"
#include "COrderingDecorator.h"
#include "CParagraph.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CShortAnswerDecorator.h"
#include "CSpanLines.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTSpan.h"
#include "CTextHelper.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationQuestion.h"
#include "CoAnnotationText.h"
#include "FuzzSupport.h"
#include "GXGraphicsContext.h"
#include "IAnnotation4List.h"
#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "Voxtal/SuiteFeatures.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <memory>
#include <string>
#include <tinyxml.h>

namespace {

std::string Save(const CTextProperties& text)
{
    CComPtr<IORVANXMLWriter> writer;
    FUZZ_CHECK(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer) == S_OK);
    writer->startElement("text");
    FUZZ_CHECK(text.GenerateSVG(writer) == S_OK);
    writer->endElement("text");
    const CAtlStringA output = writer->get_output();
    return std::string(output.GetString(), size_t(output.GetLength()));
}

template <typename Visit> void ForEachSpan(const CTextProperties& text, Visit visit)
{
    for (size_t p = 0; p < text.m_Paragraphs.GetCount(); ++p) {
        const CParagraph& paragraph = *text.m_Paragraphs[p];
        for (size_t l = 0; l < paragraph.m_Lines.GetCount(); ++l) {
            const CSpanLines& line = *paragraph.m_Lines[l];
            for (size_t s = 0; s < line.m_Spans.GetCount(); ++s)
                visit(p, l, s, *line.m_Spans[s]);
        }
    }
}

void CheckSameShape(const CTextProperties& a, const CTextProperties& b)
{
    FUZZ_CHECK(a.m_Paragraphs.GetCount() == b.m_Paragraphs.GetCount());
    for (size_t p = 0; p < a.m_Paragraphs.GetCount(); ++p) {
        const CParagraph& pa = *a.m_Paragraphs[p];
        const CParagraph& pb = *b.m_Paragraphs[p];
        FUZZ_CHECK(pa.m_Justification == pb.m_Justification && pa.m_Bullet == pb.m_Bullet);
        FUZZ_CHECK(pa.m_Lines.GetCount() == pb.m_Lines.GetCount());
        for (size_t l = 0; l < pa.m_Lines.GetCount(); ++l) {
            const CSpanLines& la = *pa.m_Lines[l];
            const CSpanLines& lb = *pb.m_Lines[l];
            FUZZ_CHECK(la.m_Spans.GetCount() == lb.m_Spans.GetCount());
            for (size_t s = 0; s < la.m_Spans.GetCount(); ++s) {
                const CTSpan& sa = *la.m_Spans[s];
                const CTSpan& sb = *lb.m_Spans[s];
                FUZZ_CHECK(mosaiq::fuzz::AsXmlCarries(sa.m_Text).Compare(sb.m_Text) == 0);
                FUZZ_CHECK(mosaiq::fuzz::AsXmlCarries(sa.m_Font.m_Face).Compare(sb.m_Font.m_Face) == 0);
                FUZZ_CHECK(sa.m_Font.m_Bold == sb.m_Font.m_Bold && sa.m_Font.m_Italic == sb.m_Font.m_Italic
                    && sa.m_Font.m_Underline == sb.m_Font.m_Underline);
                FUZZ_CHECK(sa.m_Font.m_Color == sb.m_Font.m_Color);
            }
        }
    }
}

// The characters an edit control shows as they are, in order: white
// space, controls, bullets and the characters Qt's document keeps for
// itself (frame marks, object and line separators) are left out.
std::u32string TextXmlShownCharacters(const CAtlString& text)
{
    std::u32string shown;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char32_t c = char32_t(text[i]);
        if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xB7 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC
            || c == 0x2028 || c == 0x2029 || c == 0xFEFF || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
            continue;
        shown += c;
    }
    return shown;
}

// Every face in the HTML stays inside its face='...' attribute.
void CheckHtmlFaces(const CAtlString& html)
{
    for (int at = html.Find(L"face='"); at >= 0; at = html.Find(L"face='", at + 1)) {
        const int end = html.Find(L'\'', at + 6);
        FUZZ_CHECK(end > 0);
        FUZZ_CHECK(html.Mid(end, 12).Compare(L"' color = '#") == 0);
    }
}

void Draw(const CTextProperties& text, float greekingSize)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    boost::shared_ptr<QPainter> painter(new QPainter(&image));
    const boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
    text.Render(context, RectF(0, 0, 64, 64), 64, 1e9f, 255, greekingSize);
    // Every span puts the transform back as it found it.
    FUZZ_CHECK(painter->worldTransform().isIdentity());
}

bool TextXmlFinite(const RectF& r)
{
    return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height);
}

// The bytes as a page object: a text object when the element names one.
void TextXmlPageObject(TiXmlElement* root)
{
    static const bool registered = [] {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        return true;
    }();
    (void)registered;
    CComPtr<IAnnotation4Base> object;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLNode(root, nullptr, &object, false, false))
        || !object || object->GetAnnotationType() != ANNOTATION_TEXT)
        return;
    CoAnnotationText* text = static_cast<CoAnnotationText*>(object.p);
    const CAtlStringA saved = text->SaveToXMLString();
    FUZZ_CHECK(!saved.IsEmpty());
    CComPtr<IAnnotation4Base> again;
    FUZZ_CHECK(SUCCEEDED(
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.GetString(), nullptr, &again, false)));
    FUZZ_CHECK(again && again->GetAnnotationType() == ANNOTATION_TEXT);
    // What XML cannot carry (control characters the reader took) comes
    // back as U+FFFD.
    FUZZ_CHECK(again->getPlainText().Compare(mosaiq::fuzz::AsXmlCarries(object->getPlainText())) == 0);

    // Long texts cost an edit-control round per call; the reader is what
    // is under test.
    if (object->getPlainText().GetLength() > 400)
        return;
    RectF box;
    object->get_RawPosition(&box);
    if (TextXmlFinite(box)) {
        object->put_RawPosition(box.X, box.Y, box.X + box.Width * 2 + 1, box.Y + box.Height * 2 + 1, true);
        object->get_RawPosition(&box);
        for (const PointF& point : { PointF(box.X + 1, box.Y + 1), PointF(32, 32) }) {
            const HITTEST a = object->HitTestBody(point, 1, 0);
            const HITTEST b = object->HitTestBody(point, 1, 1ULL << 38);
            FUZZ_CHECK(a != 0 && b != 0);
        }
    }
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    boost::shared_ptr<QPainter> painter(new QPainter(&image));
    const boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
    object->DrawAnnotation(context, RectF(0, 0, 64, 64), true, 1);
    object->DrawAnnotation(context, RectF(0, 0, 64, 64), false, 1);
    FUZZ_CHECK(painter->worldTransform().isIdentity());

    // Through an edit control and back: the text survives.
    CTextPropertiesPtr record;
    FUZZ_CHECK(object->GetProperty(&record) == S_OK && record.m_pTextProperties);
    std::unique_ptr<CTextProperties> model(record.m_pTextProperties);
    std::unique_ptr<CTextProperties> wrapped(
        CTextHelper::Rewrap(model.get(), model->GetControlWidth(), false));
    FUZZ_CHECK(wrapped && std::isfinite(wrapped->GetControlWidth()));
    // Every character shown comes back whole (a surrogate pair read as
    // two halves was saved as an empty span), and the capture saves and
    // reads back as the same text.
    FUZZ_CHECK(
        TextXmlShownCharacters(model->GetPlainText()) == TextXmlShownCharacters(wrapped->GetPlainText()));
    const std::string capture = Save(*wrapped);
    TiXmlDocument captureDocument;
    {
        CTiXmlParseGuard guard(false);
        FUZZ_CHECK(guard.Parse(captureDocument, capture.data(), capture.size()));
    }
    CTextProperties captureRead;
    FUZZ_CHECK(captureRead.LoadFromSVG(captureDocument.RootElement()) == S_OK);
    FUZZ_CHECK(captureRead.GetPlainText().Compare(mosaiq::fuzz::AsXmlCarries(wrapped->GetPlainText())) == 0);
    FUZZ_CHECK(object->PutProperty(CTextPropertiesPtr(wrapped.get())) == S_OK);
    CTextHelper::AreTspansOverlapping(wrapped.get());
}

// The bytes as a question's record and as a question group, through the
// question's own reader: a record is kept only when it is one element, and
// whatever is kept saves to a page that reads again.
void TextXmlQuestion(TiXmlElement* root, const uint8_t* data, size_t size)
{
    CComPtr<IAnnotation4Base> holder = CoAnnotationQuestion::CreateInstance(nullptr);
    const CAtlStringA bytes(reinterpret_cast<const char*>(data), int(size));
    if (holder->PutProperty(CStringAProp(PROPERTYID(76), bytes)) == S_OK) {
        boost::shared_ptr<CQuestionAttributes> attributes(new CQuestionAttributes);
        CQuestionUtilities::GetQuestionAttributes(holder, attributes);
        attributes->MakeDisplayableAnswer();
        CAtlStringA format;
        CQuestionUtilities::IsValidNumericAnswer(attributes->m_strPoints, format);
        CQuestionUtilities::IsValidPoints(attributes->m_strPoints);
        CQuestionUtilities::NormalizeSelectionAnswer(attributes->m_strFormat);
        CQuestionUtilities::GetRawChoiceLabel(holder);
        CQuestionUtilities::MakeRawChoiceLabel(holder, 1, "choice");
    }
    const char* kind = root->Attribute("class");
    if (!kind || std::string(root->Value()) != "g")
        return;
    CComPtr<IAnnotation4Base> object = CoAnnotationQuestion::CreateInstance(nullptr);
    CoAnnotationQuestion* question = static_cast<CoAnnotationQuestion*>(object.p);
    if (question->LoadFromXML(root) != S_OK)
        return;
    FUZZ_CHECK(question->GetCount() == 2 || question->GetCount() == 3);
    CAtlStringA saved;
    FUZZ_CHECK(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, saved, XSAVE_DEFAULT) == S_OK);
    TiXmlDocument again;
    {
        CTiXmlParseGuard guard(false);
        FUZZ_CHECK(guard.Parse(again, saved.GetString(), size_t(saved.GetLength())));
    }
    CComPtr<IAnnotation4Base> reread = CoAnnotationQuestion::CreateInstance(nullptr);
    FUZZ_CHECK(SUCCEEDED(static_cast<CoAnnotationQuestion*>(reread.p)->LoadFromXML(again.RootElement())));
    FUZZ_CHECK(reread->GetAnnotationType() == object->GetAnnotationType());
    question->SwitchQuestionAnnotationSubPos(false);
    question->SwitchQuestionAnnotationSubPos(true);
    if (object->getPlainText().GetLength() <= 400)
        CQuestionUtilities::DrawToNewWidth(boost::shared_ptr<GXGraphicsContext>(), object, 300);
}

// The bytes read by a short-answer box: it always keeps a text box at child
// 1, and what it saves is one "g" around one element that reads again as
// the same kind with the same text. Then an answer, a layout, a copy of
// the box and drawing.
// The bytes as a multiple-choice or junior choice: whatever reads saves to a
// page that reads again with as many parts, and lays out and draws.
void TextXmlChoice(TiXmlElement* root)
{
    for (bool junior : { false, true }) {
        CComPtr<IAnnotation4Base> object;
        if (junior)
            object = CJuniorQuestionChoiceDecorator::CreateInstance(nullptr);
        else
            object = CMultipleChoiceDecorator::CreateInstance(nullptr);
        if (FAILED(object->LoadFromXML(root)))
            continue;
        CMultipleChoiceDecorator* choice = dynamic_cast<CMultipleChoiceDecorator*>(object.p);
        CAtlStringA saved;
        if (FAILED(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, saved, XSAVE_DEFAULT)))
            continue;
        CComPtr<IAnnotation4Base> again;
        if (SUCCEEDED(
                CXMLAnnotationHelper::CreateAnnotationFromXMLText(saved.GetString(), nullptr, &again, false))
            && again) {
            IAnnotation4List* list = dynamic_cast<IAnnotation4List*>(again.p);
            FUZZ_CHECK(!list || list->GetCount() <= choice->GetCount() + 1);
        }
        RectF box;
        object->get_RawPosition(&box);
        if (TextXmlFinite(box) && std::fabs(box.X) < 1e6f && std::fabs(box.Width) < 1e6f) {
            object->put_RawPosition(
                box.X, box.Y, box.X + box.Width * 2 + 1, box.Y + box.Height * 2 + 1, true);
            object->PutProperty(CBoolProp(PROPERTYID(122), false));
            object->PutProperty(CBoolProp(PROPERTYID(93), true));
        }
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        boost::shared_ptr<QPainter> painter(new QPainter(&image));
        const boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
        object->DrawAnnotation(context, RectF(0, 0, 64, 64), false, 1);
        FUZZ_CHECK(painter->worldTransform().isIdentity());
    }
}

void TextXmlShortAnswer(TiXmlElement* root, const uint8_t* data, size_t size)
{
    CComPtr<IAnnotation4Base> object = CreateAnnotationObject(ANNOTATION_SHORTANSWER, nullptr);
    CShortAnswerDecorator* choice = dynamic_cast<CShortAnswerDecorator*>(object.p);
    FUZZ_CHECK(choice);
    FUZZ_CHECK(object->LoadFromXML(root) == S_OK);
    FUZZ_CHECK(object->GetAnnotationType() == ANNOTATION_SHORTANSWER);
    CComPtr<IAnnotation4Base> box = choice->GetWrappedAnnotation();
    FUZZ_CHECK(box && choice->GetSubAnnotationByIndex(1).p == box.p);
    const CAtlStringA bytes(reinterpret_cast<const char*>(data), int(size));
    if (object->PutProperty(CStringAProp(PROPERTYID(76), bytes)) == S_OK) {
        CStringAProp record(PROPERTYID(76));
        FUZZ_CHECK(bytes.IsEmpty() ? object->GetProperty(&record) == E_NOTIMPL
                                   : object->GetProperty(&record) == S_OK);
    }
    CAtlStringA saved;
    if (SUCCEEDED(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, saved, XSAVE_DEFAULT))) {
        TiXmlDocument again;
        {
            CTiXmlParseGuard guard(false);
            FUZZ_CHECK(guard.Parse(again, saved.GetString(), size_t(saved.GetLength())));
        }
        TiXmlElement* g = again.RootElement();
        FUZZ_CHECK(g && std::string(g->Value()) == "g" && g->FirstChildElement());
        FUZZ_CHECK(!g->FirstChildElement()->NextSiblingElement());
        CComPtr<IAnnotation4Base> reread;
        FUZZ_CHECK(
            SUCCEEDED(CXMLAnnotationHelper::CreateAnnotationFromXMLNode(g, nullptr, &reread, false, false)));
        FUZZ_CHECK(reread && reread->GetAnnotationType() == ANNOTATION_SHORTANSWER);
        // The text comes back (a frame that saves as nothing readable is
        // left out).
        CShortAnswerDecorator* copy = static_cast<CShortAnswerDecorator*>(reread.p);
        FUZZ_CHECK(copy->GetWrappedAnnotation()->getPlainText().Compare(
                       mosaiq::fuzz::AsXmlCarries(box->getPlainText()))
            == 0);
        CShortAnswerDecorator extracted(object, false, SHORTANSWERCREATE_AROUND_OBJECT);
        FUZZ_CHECK(extracted.GetWrappedAnnotation());
    }
    if (box->getPlainText().GetLength() > 400 || size > 400)
        return;
    RectF before;
    box->get_RawPosition(&before);
    object->PutProperty(CStringProp(PROPERTYID(106), MakeWideStringFromUTF8String(bytes)));
    RectF after;
    box->get_RawPosition(&after);
    if (TextXmlFinite(before) && std::fabs(before.X) < 1e6f && std::fabs(before.Width) < 1e6f)
        FUZZ_CHECK(std::fabs(after.X - before.X) < 0.01f && std::fabs(after.Width - before.Width) < 0.01f);
    if (TextXmlFinite(after))
        object->put_RawPosition(after);
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    boost::shared_ptr<QPainter> painter(new QPainter(&image));
    const boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
    object->DrawAnnotation(context, RectF(0, 0, 64, 64), false, 1);
    object->DrawAnnotationHighlight(context, 1);
    object->DrawAnnotationSelectionStuff(context, 1, ~0ULL, true, Color(0xFF0000FF));
    FUZZ_CHECK(painter->worldTransform().isIdentity());
}

// A piece's saved form: one locked group, read back by the core as an
// ordinary group of at most the given number of parts.
void TextXmlPuzzleSaved(IAnnotation4Base* piece, unsigned parts)
{
    CComPtr<IORVANXMLWriter> writer;
    FUZZ_CHECK(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer) == S_OK);
    const HRESULT saved = piece->SaveToXML(XSAVE_DEFAULT, writer, 0);
    const CAtlStringA output = writer->get_output();
    if (FAILED(saved) || output.IsEmpty())
        return;
    TiXmlDocument again;
    {
        CTiXmlParseGuard guard(false);
        FUZZ_CHECK(guard.Parse(again, output.GetString(), size_t(output.GetLength())));
    }
    TiXmlElement* g = again.RootElement();
    FUZZ_CHECK(g && std::string(g->Value()) == "g" && g->Attribute("class")
        && std::string(g->Attribute("class")) == "group" && g->Attribute("locked")
        && std::string(g->Attribute("locked")) == "30");
    CComPtr<IAnnotation4Base> reread;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLNode(g, nullptr, &reread, false, false))
        || !reread)
        return;
    FUZZ_CHECK(reread->GetAnnotationType() == ANNOTATION_COLLECTION);
    CComPtr<IAnnotation4List> list;
    FUZZ_CHECK(
        SUCCEEDED(reread->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p))) && list);
    FUZZ_CHECK(list->GetCount() <= parts);
}

void TextXmlPuzzleDraw(IAnnotation4Base* piece)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    boost::shared_ptr<QPainter> painter(new QPainter(&image));
    const boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
    piece->DrawAnnotationHighlight(context, 1);
    piece->DrawAnnotation(context, RectF(0, 0, 64, 64), false, 1);
    piece->DrawAnnotationSelectionStuff(context, 1, ~0ULL, true, Color(0xFF0000FF));
    piece->DrawAnnotationQuestionChoiceSelectedAnimation(context, 1, 0);
    FUZZ_CHECK(painter->worldTransform().isIdentity());
}

// The bytes as the content of matching pieces (both sides, matched) and of
// an ordering item matched with a numbered slot; the pieces also read the
// bytes the way a decorator reads (its content loads them).
void TextXmlPuzzles(TiXmlElement* root)
{
    CComPtr<IAnnotation4Base> content;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLNode(root, nullptr, &content, false, false))
        || !content)
        return;
    CComPtr<IAnnotation4Base> pieces[2];
    CComPtr<IAnnotationMatching> faces[2];
    for (int i = 0; i < 2; ++i) {
        pieces[i]
            = CQuestionUtilities::CreateQuestionChoiceAnnotation(content, L"", "matching", nullptr, false);
        FUZZ_CHECK(pieces[i] && pieces[i]->GetAnnotationType() == ANNOTATION_MATCHING);
        FUZZ_CHECK(SUCCEEDED(
            pieces[i]->QueryInterface(UUID_IAnnotationMatching, reinterpret_cast<void**>(&faces[i].p))));
    }
    faces[0]->SetMatch(faces[1]);
    faces[1]->SetMatch(faces[0]);
    for (int i = 0; i < 2; ++i) {
        TextXmlPuzzleSaved(pieces[i], 2);
        RectF r;
        pieces[i]->get_RawPosition(&r);
        if (TextXmlFinite(r)) {
            faces[i]->SetPuzzleHeight(RectF(r.X, r.Y, r.Width, r.Height + 10));
            faces[i]->RestorePuzzleHeight(r);
            pieces[i]->OffsetBoundingRect(1, 1);
        }
        TextXmlPuzzleDraw(pieces[i]);
    }
    faces[0]->SetMatch(CComPtr<IAnnotationMatching>());

    CComPtr<IAnnotation4Base> item
        = CQuestionUtilities::CreateQuestionChoiceAnnotation(content, L"", "ordering", nullptr, false);
    CComPtr<IAnnotation4Base> slot = CQuestionUtilities::CreateLeftOrderingQuestionChoiceAnnotation(L"1", 1);
    FUZZ_CHECK(item && slot);
    CComPtr<IAnnotationOrdering> itemFace = CAnnotationManipulator::MakeOrdering(item);
    CComPtr<IAnnotationOrdering> slotFace = CAnnotationManipulator::MakeOrdering(slot);
    FUZZ_CHECK(itemFace && slotFace);
    itemFace->SetMatch(slotFace);
    slotFace->SetMatch(itemFace);
    // A slot is written by its item, never alone.
    CAtlStringA slotSaved;
    CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(slot, slotSaved, XSAVE_DEFAULT);
    FUZZ_CHECK(slotSaved.IsEmpty());
    TextXmlPuzzleSaved(item, 2);
    RectF r;
    item->get_RawPosition(&r);
    if (TextXmlFinite(r))
        item->put_RawPosition(r.X, r.Y, r.X + r.Width, r.Y + r.Height, true);
    TextXmlPuzzleDraw(item);
    // A decorator reads by its content.
    item->LoadFromXML(root);
    TextXmlPuzzleSaved(item, 2);
    slotFace->SetMatch(CComPtr<IAnnotationOrdering>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The edit controls are widgets: a widget application, for the run.
    mosaiq::fuzz::EnsureWidgetApplication();
    mosaiq::fuzz::EnsureGuiApplication();
    TiXmlDocument document;
    {
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, reinterpret_cast<const char*>(data), size) || !document.RootElement())
            return 0;
    }
    TextXmlPageObject(document.RootElement());
    TextXmlQuestion(document.RootElement(), data, size);
    // The edition that draws short-answer boxes and hit-tests them.
    static const bool drawing = Voxtal::SuiteFeatures::SetMode(Voxtal::SuiteFeatures::ResponseKQ1);
    (void)drawing;
    TextXmlShortAnswer(document.RootElement(), data, size);
    TextXmlPuzzles(document.RootElement());
    TextXmlChoice(document.RootElement());
    CTextProperties text;
    const HRESULT loaded = text.LoadFromSVG(document.RootElement());
    if (FAILED(loaded)) {
        // Only a missing, empty or non-finite width fails, before any
        // paragraph is read.
        FUZZ_CHECK(loaded == E_INVALIDARG || loaded == E_FAIL);
        FUZZ_CHECK(text.m_Paragraphs.IsEmpty());
        return 0;
    }
    FUZZ_CHECK(loaded == S_OK);
    FUZZ_CHECK(std::isfinite(text.GetControlWidth()));
    ForEachSpan(text, [](size_t, size_t, size_t, const CTSpan& span) {
        FUZZ_CHECK(std::isfinite(span.m_Font.m_Size) && std::isfinite(span.m_Font.m_ScriptSize)
            && std::isfinite(span.m_Font.m_ScriptShift));
        FUZZ_CHECK(std::isfinite(span.m_Width) && std::isfinite(span.m_VerticalLength));
        FUZZ_CHECK(span.m_Font.m_Mask == FIM_ALL);
        FUZZ_CHECK(!span.HasHitBox() && !span.m_MetricsValid);
    });

    // Written and read again: the same paragraphs, lines, spans and text.
    const std::string saved = Save(text);
    TiXmlDocument again;
    {
        CTiXmlParseGuard guard(false);
        FUZZ_CHECK(guard.Parse(again, saved.data(), saved.size()));
    }
    CTextProperties reread;
    FUZZ_CHECK(reread.LoadFromSVG(again.RootElement()) == S_OK);
    CheckSameShape(text, reread);

    std::unique_ptr<CTextProperties> copy(text.Clone());
    FUZZ_CHECK(Save(*copy) == saved);
    FUZZ_CHECK(copy->GetPlainText().Compare(text.GetPlainText()) == 0);
    CheckHtmlFaces(text.GetHTMLText());

    FUZZ_CHECK(text.GetTotalLineCount() >= 0);
    const float width = text.GetControlWidth();
    text.TrimControlWidth();
    FUZZ_CHECK(!(text.GetControlWidth() > width));
    text.CalculateControlHeight();
    for (const PointF& point : { PointF(0, 0), PointF(32, 32), PointF(63, 10) }) {
        text.IsHit(point, 1);
        text.IsHit(point, 2.5f);
        const int answer = text.HitTestAgainstSpans(point);
        FUZZ_CHECK(answer == 1 || answer == 2);
    }
    Draw(text, 0);
    Draw(text, 10);

    // Bullets before every line of the copy, and printing colours.
    for (size_t p = 0; p < copy->m_Paragraphs.GetCount(); ++p) {
        CParagraph& paragraph = *copy->m_Paragraphs[p];
        for (size_t l = 0; l < paragraph.m_Lines.GetCount(); ++l) {
            CSpanLines& line = *paragraph.m_Lines[l];
            const size_t before = line.m_Spans.GetCount();
            line.InsertBulletAtStart(paragraph.m_Justification, copy->m_Vertical);
            FUZZ_CHECK(line.m_Spans.GetCount() == before || line.m_Spans.GetCount() == before + 1);
            FUZZ_CHECK(line.m_Spans.IsEmpty() || line.m_Spans[0]->m_Text[0] == CTSpan::BulletChar);
        }
    }
    copy->SetColorForPrinting(0);
    copy->GenerateCachedFontInfo();
    Draw(*copy, 0);
    return 0;
}
