/*
 * Translates the marked parts of an HTML text. The text is parsed, "translate" elements below the
 * first top-level element are swapped for "translated" ones holding the result of QObject::tr, the
 * tree is printed again and both kinds of tag are stripped. If parsing builds no element or
 * something throws, the input text is used, still with its tags stripped.
 */
#include "HtmlTranslator.h"

#include "CTiXmlParseGuard.h"

#include <QByteArray>
#include <QObject>
#include <exception>
#include <iostream>
#include <tinyxml.h>

QString HtmlTranslator::Translate(const QString& html)
{
    QString text = html;
    try {
        const QByteArray utf8 = html.toUtf8();
        TiXmlDocument document;
        {
            // White space kept, as the text is HTML ("Hello <b>" keeps its
            // space); under the process-wide lock, so another thread cannot
            // flip the switch mid-parse.
            CTiXmlParseGuard guard(false);
            // A parse that stops at an error keeps the elements built before it.
            guard.Parse(document, utf8.constData(), size_t(utf8.size()));
        }
        TiXmlElement* first = document.FirstChildElement();
        if (first) {
            Translate(nullptr, &first);
            TiXmlPrinter printer;
            // Stream printing adds no line breaks or indents, which would end up as extra white
            // space in the HTML.
            printer.SetStreamPrinting();
            document.Accept(&printer);
            text = QString::fromUtf8(printer.CStr());
        }
    } catch (const std::exception&) {
        std::cerr << "Error parsing translated html." << std::endl;
        text = html;
    } catch (...) {
        std::cerr << "Error parsing translated html." << std::endl;
        text = html;
    }
    return StripTranslateTags(text);
}

// Children are handled before their parent. Replacing an element deletes it, so the new node goes
// back through the pointer and the caller's loop takes NextSiblingElement from a live node.
void HtmlTranslator::Translate(TiXmlElement* parent, TiXmlElement** element)
{
    TiXmlElement* current = *element;
    for (TiXmlElement* child = current->FirstChildElement(); child; child = child->NextSiblingElement())
        Translate(current, &child);

    if (!parent || current->ValueStr() != "translate")
        return;
    const TiXmlNode* firstChild = current->FirstChild();
    const TiXmlText* source = firstChild ? firstChild->ToText() : nullptr;
    const QString translated = QObject::tr(source ? source->Value() : "");

    TiXmlElement replacement("translated");
    replacement.LinkEndChild(new TiXmlText(translated.toUtf8().constData()));
    TiXmlNode* placed = parent->ReplaceChild(current, replacement);
    if (placed)
        *element = placed->ToElement();
}

QString& HtmlTranslator::StripTranslateTags(QString& text)
{
    text.remove(QStringLiteral("<translated>"));
    text.remove(QStringLiteral("</translated>"));
    text.remove(QStringLiteral("<translate>"));
    text.remove(QStringLiteral("</translate>"));
    return text;
}
