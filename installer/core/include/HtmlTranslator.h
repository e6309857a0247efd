#pragma once

// Resolves the "translate" elements of the configuration's HTML texts
// through the installer's Qt translations (context QObject).

#include <QString>

class TiXmlElement;

class HtmlTranslator {
public:
    // The text with its translatable parts translated and the translation
    // tags removed; a text without markup comes back with the tags removed.
    static QString Translate(const QString& html);
    // The step on one element: children first, then the element itself.
    static void Translate(TiXmlElement* parent, TiXmlElement** element);
    // Removes "<translated>", "</translated>", "<translate>", "</translate>".
    static QString& StripTranslateTags(QString& text);
};
