/*
 * Tells whether a movie file uses numeric handwriting by looking up its MD5 digest in a
 * replaceable set of checksums. The file is mapped and hashed before the lock is taken, so a large
 * file does not hold up an update of the set.
 */
#include "FlashNumericHandwriting.h"

#include <Voxtal/ByteBuffer.h>
#include <Voxtal/TextUtilities.h>

#include <QString>

#include <mutex>

namespace {

// Filled on the main thread at start-up and read when movies load; the lock
// keeps a late fill from racing a lookup.
std::mutex& FlashNumericHandwritingMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<CAtlString>& g_NumericFlashChecksums()
{
    static std::set<CAtlString> checksums;
    return checksums;
}

} // namespace

void SetFlashNumericHandwritingChecksums(const std::set<CAtlString>& checksums)
{
    std::lock_guard<std::mutex> lock(FlashNumericHandwritingMutex());
    g_NumericFlashChecksums().clear();
    for (const CAtlString& checksum : checksums)
        g_NumericFlashChecksums().insert(checksum);
}

bool FlashUsesNumericHandwriting(const COrvanFilePath& path)
{
    const QString name = path.GetFilePathString();
    Voxtal::ByteBuffer mapped;
    try {
        mapped.MemoryMap(reinterpret_cast<const char16_t*>(name.utf16()), false, 0, 0);
    } catch (...) {
        // A file that cannot be mapped counts as not listed.
        return false;
    }
    const int length = *mapped.Length;
    if (length <= 0)
        return false;
    const CAtlString digest(QString::fromUtf16(static_cast<const char16_t*>(Voxtal::MD5(mapped, 0, length))));
    mapped.Unmap();
    if (digest.IsEmpty())
        return false;
    std::lock_guard<std::mutex> lock(FlashNumericHandwritingMutex());
    bool found = false;
    for (const CAtlString& checksum : g_NumericFlashChecksums()) {
        // Compared one by one because the set's own lookup would not ignore case, and digests may
        // be written in either.
        if (digest.CompareNoCase(checksum) == 0)
            found = true;
    }
    return found;
}
