// A movie file as it comes: mapped, digested and looked up; the digest of
// the bytes themselves is listed, so every non-empty file must match.

#include "FlashNumericHandwriting.h"
#include "FuzzSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("movie.swf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    file.write(bytes);
    file.close();
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper();
    SetFlashNumericHandwritingChecksums({ CAtlString(QString::fromLatin1(digest)) });
    FUZZ_CHECK(FlashUsesNumericHandwriting(COrvanFilePath(CAtlString(path))) == (size > 0));
    return 0;
}
