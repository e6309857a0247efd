/*
 * Pretends to convert files for tests: it records each request and, for source extensions listed
 * in converts, writes a small fixed text to the target without opening the source.
 */
#include "RecordingFileConverter.h"

#include "COrvanFilePath.h"

#include <QFile>
#include <QString>

namespace mosaiq::test {

bool RecordingFileConverter::ConvertFile(const COrvanFilePath& source, const COrvanFilePath& target)
{
    // Recorded before any check, so refused conversions appear in the list too.
    calls.push_back("convert " + QString(source.GetFileName()).toStdString() + " -> "
        + QString(target.GetFileName()).toStdString());
    // The extension is lower-cased before the lookup, so the entries in converts must be in lower
    // case to match.
    const std::string extension = QString(source.GetFileExtension()).toLower().toStdString();
    if (!converts.count(extension))
        return false;
    QFile file(QString(target.GetFilePathString()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("converted");
    return true;
}

void RecordingFileConverter::ShowUnsupportedConversionDialog()
{
    calls.push_back("unsupported");
}

void RecordingFileConverter::ShowUnableToDownloadDialog()
{
    calls.push_back("unable");
}

bool RecordingFileConverter::ConvertFileWithProgress(const COrvanFilePath& source,
    const COrvanFilePath& target, const CAtlString& text, ILoadSaveProgressNotify* progress)
{
    // Leaves the target alone and fails whatever the extension.
    calls.push_back("progress");
    return false;
}

} // namespace mosaiq::test
