/*
 * Writes text through one of two writer calls, chosen by a single search.
 */
#include "TextSection.h"

#include "IORVANXMLWriter.h"

namespace TextSection {

void write(IORVANXMLWriter& writer, const CAtlStringA& utf8)
{
    // Find gives -1 for no match, so 0, a match at the start, counts.
    if (utf8.Find("]]>") >= 0)
        writer.WriteEscapedElementContents(utf8);
    else
        writer.WriteCDATAElement(utf8);
}

} // namespace TextSection
