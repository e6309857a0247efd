#pragma once

// The gallery's small forward-only XML reader. It works on the bytes where
// they lie and hands the handler spans into them: no tree, no copy, no
// allocation per element. It checks only the structure it needs to find
// elements, attributes and the text right after a start tag (text after a
// child's end tag is never reported), takes the bytes as UTF-8, and fails
// with E_FAIL on anything it cannot follow. No read ever leaves the data.

#include "WinTypes.h"

class COrvanFilePath;
class ORVANSaxContentHandler;

class ORVANSax {
public:
    // 0 (or what endDocument answered), E_FAIL, or the first non-zero result
    // of the handler, after which nothing more is called.
    static HRESULT ReadXml(const char* data, unsigned long length, ORVANSaxContentHandler* handler);
    // A file ending in ".gz" (exactly) is gzip: it is unpacked into a private
    // temporary file, which is always removed again; E_FAIL for a damaged
    // one or one that unpacks beyond kMaxInflatedFileSize. Other files are
    // mapped and read as they are.
    static HRESULT ReadXmlFile(const COrvanFilePath& path, ORVANSaxContentHandler* handler);
};
