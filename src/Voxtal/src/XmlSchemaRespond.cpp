/*
 * Puts an XML document into a message as the content of its response, under the message's lock,
 * creating the response body if needed.
 */
#include "Voxtal/Body.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"
#include "Voxtal/XmlSchema.h"

namespace Voxtal {

void XmlSchema::RespondWithXml(const boost::shared_ptr<Message>& message, const Doc& doc)
{
    if (!message || !doc)
        return;
    boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
    if (!message->Response)
        message->Response.reset(new Body);
    message->Response->Content.reset(new Content(doc));
}

} // namespace Voxtal
