// A link read from a lesson page, activated on a lesson: whatever reaches the
// host to be opened from a "file://attachments..." link is a name inside the
// lesson's attachments folder, its first component the folder itself and no
// ".." (either separator) climbing above it.

#include "CScrivletDocument.h"
#include "FuzzSupport.h"
#include "PathNameFunctions.h"
#include "RecordingDocumentParent.h"

#include <QString>
#include <QStringList>
#include <string>

namespace {

// Whether name's first component is the attachments folder (any letter
// case) and no ".." climbs above it.
bool LessonLinkFuzzInsideAttachments(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.isEmpty() || parts.first().compare(QLatin1String("attachments"), Qt::CaseInsensitive) != 0)
        return false;
    int depth = 1;
    for (int i = 1; i < parts.size(); ++i) {
        if (parts[i] == QLatin1String(".."))
            --depth;
        else if (!parts[i].isEmpty() && parts[i] != QLatin1String("."))
            ++depth;
        if (depth < 1)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const CAtlString link(text);
    mosaiq::test::RecordingDocumentParent host;
    // The host cannot open files: every question it could be asked is asked.
    host.SetAnswer("OpenSVFileLink", 1);
    const boost::shared_ptr<CScrivletDocument> document = CreateScrivletDocument(
        COrvanDirectoryPath(MakePathFromFileSystemString(mosaiq::fuzz::FreshDir("link").c_str())),
        COrvanDirectoryPath(), CAtlString(L"Lesson"), &host, COrvanFilePath(), COrvanFilePath(), 100);
    bool tryAgain = false;
    document->ActivateLink(link, tryAgain);
    const bool attachmentLike = text.startsWith(QLatin1String("file://attachments"), Qt::CaseInsensitive);
    for (const auto& call : host.Calls()) {
        if (call.operation != "OpenSVFileLink" || !attachmentLike)
            continue;
        FUZZ_CHECK(call.arguments.size() == 1);
        FUZZ_CHECK(LessonLinkFuzzInsideAttachments(QString(call.arguments[0])));
    }
    return 0;
}
