/*
 * Maps a file extension to a MIME type by scanning a fixed table, with application/octet-stream
 * for whatever the table lacks. The lookup lower-cases the caller's own string in place, so the
 * argument may be changed afterwards.
 */
#include "MimeType.h"

#include <unicode/locid.h>

namespace {

struct MimeTypePair {
    const char* extension;
    const char* type;
};

// Keys must be lower case and without the dot, since they are compared exactly with lower-cased
// input; a key "TIF" would never match.
const MimeTypePair extensionMap[] = {
    { "swf", "application/x-shockwave-flash" },
    { "flv", "video/x-flv" },
    { "bmp", "image/bmp" },
    { "gif", "image/gif" },
    { "html", "text/html" },
    { "htm", "text/html" },
    { "ico", "image/x-icon" },
    { "jpeg", "image/jpeg" },
    { "jpg", "image/jpeg" },
    { "js", "application/x-javascript" },
    { "mng", "video/x-mng" },
    { "pbm", "image/x-portable-bitmap" },
    { "pgm", "image/x-portable-graymap" },
    { "pdf", "application/pdf" },
    { "png", "image/png" },
    { "ppm", "image/x-portable-pixmap" },
    { "rss", "application/rss+xml" },
    { "svg", "image/svg+xml" },
    { "text", "text/plain" },
    { "tif", "image/tiff" },
    { "tiff", "image/tiff" },
    { "txt", "text/plain" },
    { "xbm", "image/x-xbitmap" },
    { "xml", "application/xml" },
    { "xpm", "image/x-xpm" },
    { "xsl", "text/xsl" },
    { "xhtml", "application/xhtml+xml" },
};

} // namespace

icu::UnicodeString MimeType::getMimeTypeForExtension(icu::UnicodeString& extension)
{
    // Root rules: a Turkish default locale would make "TIF" "t\u0131f".
    extension.toLower(icu::Locale::getRoot());
    const icu::UnicodeString copy(extension);
    for (const MimeTypePair& pair : extensionMap) {
        // The -1 takes the length from the terminating null, and kInvariant needs plain characters
        // such as these.
        if (copy == icu::UnicodeString(pair.extension, -1, icu::UnicodeString::kInvariant))
            return icu::UnicodeString(pair.type, -1, icu::UnicodeString::kInvariant);
    }
    // An empty extension ends here too, as no key is empty.
    return icu::UnicodeString("application/octet-stream", -1, icu::UnicodeString::kInvariant);
}
