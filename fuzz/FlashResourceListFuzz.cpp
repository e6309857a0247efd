// The resource list Flash content sends with its state: whatever it holds,
// only unlisted files directly in the movie's resource folder go, nothing
// beside or above it, and the list the object writes back reads the same
// (U+FFFD for each character of an entry XML cannot carry).

#include "CoAnnotationFlash.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace {

class FlashResourceFuzzObject : public CoAnnotationFlash {
public:
    explicit FlashResourceFuzzObject(const QString& movie)
        : CoAnnotationFlash(nullptr, ANNOTATION_FLASH)
    {
        m_moviePath = COrvanFilePath(CAtlString(movie.toStdWString().c_str()));
    }
};

void FlashResourceFuzzTouch(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("x");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString root = QString::fromStdString(mosaiq::fuzz::FreshDir("flashresources"));
    const QString resources = root + QStringLiteral("/movie/resources");
    QDir().mkpath(resources);
    const QString movie = root + QStringLiteral("/movie/quiz.swf");
    FlashResourceFuzzTouch(movie);
    FlashResourceFuzzTouch(root + QStringLiteral("/outside.png"));
    for (const char* name : { "a.png", "pic.png", "Bild_\xC3\xA4.png" })
        FlashResourceFuzzTouch(resources + QLatin1Char('/') + QString::fromUtf8(name));
    QDir().mkpath(resources + QStringLiteral("/folder"));
    FlashResourceFuzzTouch(resources + QStringLiteral("/folder/inner.png"));

    const CAtlString list(
        QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)).toStdWString().c_str());
    FlashResourceFuzzObject first(movie);
    FUZZ_CHECK(first.StorePersistanceData(CAtlString(L"state"), list));
    FUZZ_CHECK(QFileInfo::exists(movie));
    FUZZ_CHECK(QFileInfo::exists(root + QStringLiteral("/outside.png")));
    FUZZ_CHECK(QFileInfo::exists(resources + QStringLiteral("/folder/inner.png")));

    // The written list, read again by another object, names the same entries.
    const CAtlString written = first.GetResourceXML();
    FlashResourceFuzzObject second(movie);
    second.CleanupResourceFolder(written);
    const CFlashResource& a = first.GetResources();
    const CFlashResource& b = second.GetResources();
    if (a.GetCount() > 0) {
        FUZZ_CHECK(a.GetCount() == b.GetCount());
        for (int i = 0; i < a.GetCount() && i < b.GetCount(); ++i) {
            FUZZ_CHECK(mosaiq::fuzz::AsXmlCarries(a.m_ids[i]) == b.m_ids[i]);
            FUZZ_CHECK(mosaiq::fuzz::AsXmlCarries(a.m_types[i]) == b.m_types[i]);
            FUZZ_CHECK(mosaiq::fuzz::AsXmlCarries(a.m_paths[i].GetFileName()) == b.m_paths[i].GetFileName());
        }
    }
    return 0;
}
