#pragma once

// XML text read back by two conforming readers, the response system's
// Xerces and libxml2's xmllint, as the programs that take a lesson's XML
// would read it. Header only; xmllint comes from libxml2-utils.

#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlSchema.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace mosaiq::test {

// The document Xerces makes of the bytes; null when they are not well-formed.
inline boost::shared_ptr<Voxtal::XmlDocument> XercesRead(const std::string& xml)
{
    return Voxtal::XmlSchema::NewDoc(
        Voxtal::ByteBuffer(reinterpret_cast<const unsigned char*>(xml.data()), 0, int(xml.size())));
}

// A DOM string as UTF-8.
inline std::string XercesUtf8(const char16_t* text)
{
    return text ? QString::fromUtf16(text).toStdString() : std::string();
}

struct XmllintAnswer {
    bool ran = false; // xmllint started and ended
    int exitCode = -1; // 0: well-formed (and the expression evaluated)
    std::string output;
    std::string errors;
};

// xmllint over the bytes on its standard input: "--noout" without an
// expression, else the string value of the XPath expression.
inline XmllintAnswer Xmllint(const std::string& xml, const std::string& xpath = std::string())
{
    XmllintAnswer answer;
    QProcess process;
    QStringList arguments;
    if (xpath.empty())
        arguments << QStringLiteral("--noout");
    else
        arguments << QStringLiteral("--xpath") << QString::fromStdString("string(" + xpath + ")");
    arguments << QStringLiteral("-");
    process.start(QStringLiteral("xmllint"), arguments);
    if (!process.waitForStarted(30000))
        return answer;
    process.write(xml.data(), qint64(xml.size()));
    process.closeWriteChannel();
    answer.ran = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
    answer.exitCode = process.exitCode();
    answer.output = process.readAllStandardOutput().toStdString();
    answer.errors = process.readAllStandardError().toStdString();
    // It ends a string value with a line break of its own.
    if (!xpath.empty() && !answer.output.empty() && answer.output.back() == '\n')
        answer.output.pop_back();
    return answer;
}

} // namespace mosaiq::test
