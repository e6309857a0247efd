/*
 * Looks for the hub before it creates a writer, so no message is built without a carrier. The root
 * is still open on return.
 */
#include "ContentAnswer.h"

#include "CGenPtr.h"
#include "IFlashCommunicationComponent.h"
#include "IORVANXMLWriter.h"

namespace ContentAnswer {

CComPtr<IORVANXMLWriter> start(const CAtlStringA& root, const char* id)
{
    CComPtr<IORVANXMLWriter> writer;
    const CGenPtr<IFlashCommunicationComponent> hub(UUID_IFlashCommunicationComponent);
    if (!hub.IsBound())
        return writer;
    // A success code with a null writer counts as failure too.
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return CComPtr<IORVANXMLWriter>();
    writer->startElement(root);
    if (id)
        writer->WriteEscapedSimpleTextElement("id", id);
    return writer;
}

} // namespace ContentAnswer
