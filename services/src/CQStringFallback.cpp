/*
 * Collects supported language codes from XML files and finds the closest one for a locale.
 * SetSupportedStringList adds the codes of one file to m_supported; QStringFallback searches that
 * list and shortens the locale step by step until something matches. The list has to be loaded
 * before lookups, as an empty one can only lead to the default or to the locale text itself.
 */
#include "CQStringFallback.h"

#include "Language.h"
#include "SystemLocale.h"

#include <QFile>
#include <QXmlStreamReader>

// Reads the file the way a namespace-aware DOM parse sees it: every child
// node of the root counts, elements give their "Code", other nodes (comments,
// processing instructions, non-blank text, CDATA) an empty text.
bool CQStringFallback::SetSupportedStringList(const QString& languageFile)
{
    QFile file(languageFile);
    if (languageFile.isEmpty() || !file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return false;

    QXmlStreamReader reader(&file);
    QString rootName;
    QStringList codes;
    int depth = 0;
    bool pendingText = false; // a text node of the root not yet counted

    // Text may arrive in several pieces, so it is only marked when seen and counted once, when the
    // next node or the end of the root shows that it is complete.
    const auto flushText = [&]() {
        if (pendingText)
            codes.append(QString());
        pendingText = false;
    };

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (depth == 0) {
                rootName = reader.name().toString();
            } else if (depth == 1) {
                flushText();
                const QString code = reader.attributes().value(QLatin1String("Code")).toString();
                // Codes name translation folders later: skip anything else.
                if (code.isEmpty() || LanguageXml::Language::IsSafeCode(code))
                    codes.append(code);
            }
            // Depth is 0 outside the root, 1 directly inside it and 2 or more further down. Only
            // nodes met at depth 1 add an entry.
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (depth == 0)
                flushText();
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            if (depth == 1) {
                // Text waiting from before this node goes in first, which keeps the entries in
                // document order.
                flushText();
                codes.append(QString());
            }
            break;
        case QXmlStreamReader::Characters:
            if (depth == 1) {
                if (reader.isCDATA()) {
                    flushText();
                    codes.append(QString());
                } else if (!reader.isWhitespace()) {
                    pendingText = true;
                }
            }
            break;
        default:
            break;
        }
    }

    if (reader.hasError()) {
        OVLocale::ReportParseError(QStringLiteral("DOM Parser"),
            QStringLiteral("Parser error at line %1, column %2:\n%3")
                .arg(reader.lineNumber())
                .arg(reader.columnNumber())
                .arg(reader.errorString()));
        return false;
    }
    if (rootName != QLatin1String("LanguagePacks"))
        return false;

    // Reached only after the whole file parsed and the root name matched, so a rejected file
    // leaves m_supported as it was. Further files add to the list, duplicates included.
    m_supported.append(codes);
    return true;
}

QString CQStringFallback::QStringFallback(const QString& locale) const
{
    // filter finds the locale anywhere inside an entry, so "en" matches "en_US" as well as "en".
    // The shortest match wins, here "en"; among equally short ones the first in the list stays.
    const QStringList matches = m_supported.filter(locale, Qt::CaseSensitive);
    if (!matches.isEmpty()) {
        QString best = matches.first();
        for (const QString& match : matches) {
            if (match.size() < best.size())
                best = match;
        }
        return best;
    }

    const int cut = locale.lastIndexOf(m_separator);
    // With "_" as separator, "zh_Hant_TW" is retried as "zh_Hant" and then as "zh". Each round is
    // shorter, so the recursion ends.
    if (cut >= 0)
        return QStringFallback(locale.left(cut));
    return m_default.isEmpty() ? locale : m_default;
}
