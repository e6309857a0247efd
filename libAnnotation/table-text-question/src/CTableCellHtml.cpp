// A cell's HTML: its data cell in the clipboard's table and its form in
// the web-page export. Texts are written as escaped element content, never
// as markup.

#include "CTableCell.h"

#include "CAnnotationManipulator.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "IORVANXMLWriter.h"
#include "OrvanDrawImageHelper.h"
#include "PathNameFunctions.h"

#include <QString>
#include <QUrl>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// Truncated toward zero and held to what the receiver can take.
int TableCellHtmlInt(float value)
{
    if (!(value > 0))
        return 0;
    if (value >= float(INT_MAX))
        return INT_MAX;
    return int(value);
}

// A font face as a CSS string. The style attribute is XML-escaped only,
// and HTML gives "&quot;" back as '"' before the CSS is read: a quote or
// backslash left as it is would end the string and let a face from a page
// add properties (a background fetched from anywhere). Both go with a
// backslash before them, not as hex escapes: Qt's CSS reader decodes those
// before it looks for strings. Control characters, which no face holds,
// are dropped.
CAtlString TableCellHtmlCssString(const CAtlString& face)
{
    CAtlString quoted(L"\"");
    for (int i = 0; i < face.GetLength(); ++i) {
        const wchar_t c = face[i];
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
            continue;
        if (c == L'"' || c == L'\\')
            quoted += L'\\';
        quoted += c;
    }
    quoted += L'"';
    return quoted;
}

} // namespace

void CTableCell::WriteTextContentToHTML(IORVANXMLWriter* writer)
{
    if (!writer || !IsTextContent() || IsTextInShapeContent())
        return;
    const CFontInfo font = m_CellProperty.GetFont();
    CAtlArray<CAtlStringA> style;
    style.Add("font-family:" + MakeUTF8StringWithReplacement(TableCellHtmlCssString(font.m_Face)));
    CAtlStringA size;
    size.Format("font-size:%upt", unsigned(TableCellHtmlInt(font.m_Size)));
    style.Add(size);
    style.Add("position:relative");
    if (font.m_Superscript)
        style.Add("mso-text-raise:30%");
    else if (font.m_Subscript)
        style.Add("mso-text-raise:-25%");
    writer->startElement("span");
    writer->WriteSemiColonSeperatedArrayAttribute("style", style);
    if (font.m_Bold)
        writer->startElement("b");
    if (font.m_Italic)
        writer->startElement("i");
    if (font.m_Underline)
        writer->startElement("u");
    CTextPropertiesPtr record;
    if (SUCCEEDED(m_Content->GetProperty(&record)) && record.m_pTextProperties) {
        std::unique_ptr<CTextProperties> text(record.m_pTextProperties);
        const CAtlStringA plain = MakeUTF8StringWithReplacement(text->GetPlainText());
        if (!plain.IsEmpty())
            writer->WriteEscapedElementContents(plain.GetString());
    }
    if (font.m_Underline)
        writer->endElement("u");
    if (font.m_Italic)
        writer->endElement("i");
    if (font.m_Bold)
        writer->endElement("b");
    writer->endElement("span");
}

HRESULT CTableCell::WriteNonTextContentToHTML(IORVANXMLWriter* writer)
{
    if (!writer || !m_Content || (IsTextContent() && !IsTextInShapeContent()))
        return S_OK;
    CAtlArray<CAtlStringA> style;
    style.Add("align:center");
    style.Add("vertical-align:center");
    writer->startElement("span");
    writer->WriteSemiColonSeperatedArrayAttribute("style", style);

    float left = 0, top = 0, right = 0, bottom = 0;
    m_Content->get_RawPosition(&left, &top, &right, &bottom);
    float w = right - left;
    float h = bottom - top;
    float cx, cy, cw, ch;
    QueryBoundingBox(cx, cy, cw, ch);
    if (w > cw || h > ch) {
        const float s = GetMinF(w == 0 ? 1.0f : cw / w, h == 0 ? 1.0f : ch / h);
        w *= s;
        h *= s;
    }
    const int iw = TableCellHtmlInt(w);
    const int ih = TableCellHtmlInt(h);
    HRESULT result = E_FAIL;
    const COrvanFilePath file = COrvanFilePath::CreateTempFileName(L".png", L"tablecell");
    if (!file.IsEmptyPath()) {
        // Exactly iw x ih, as the img element says: a picture kept to the
        // aspect of the object's redraw frame (margins included) would be
        // narrower and shown stretched.
        const boost::shared_ptr<GXImage> image
            = CAnnotationManipulator::CreateImageForAnnotation(m_Content.p, iw, ih, false);
        // The file stays for the application that receives the HTML.
        if (image)
            result = OrvanDrawImageHelper::OrvanDrawImageSave(image, file.GetFilePathString(), L"image/png");
    }
    writer->startElement("img");
    writer->WriteLongAttribute("width", iw);
    writer->WriteLongAttribute("height", ih);
    // A proper file URL: "file:///tmp/a%20b.png", not the path pasted in.
    const QString path = QString::fromUtf8(file.GetFilePathStringA_UTF8().GetString());
    const QByteArray url = path.isEmpty() ? QByteArray("file:///") : QUrl::fromLocalFile(path).toEncoded();
    writer->WriteTextAttribute("src", url.constData());
    writer->endElement("img");
    writer->endElement("span");
    return result;
}

HRESULT CTableCell::SaveCellToHtml(IORVANXMLWriter* writer)
{
    if (!writer)
        return S_OK;
    SetBoundingBoxBySeperator();
    writer->startElement("rect");
    writer->WriteFloatAttribute("x", m_X);
    writer->WriteFloatAttribute("y", m_Y);
    writer->WriteFloatAttribute("width", m_Width);
    writer->WriteFloatAttribute("height", m_Height);
    m_CellProperty.SaveBackroundFillToXML(writer, true);
    m_OutLineProperty.SavePropertyToXML(writer);
    HRESULT result = S_OK;
    if (m_Content)
        result = m_Content->SaveToXML(XSAVE_WEBEXPORT, writer, 0);
    writer->endElement("rect");
    return FAILED(result) ? result : S_OK;
}
