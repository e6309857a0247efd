/*
 * Holds a document that is either ready-made or still raw bytes, parsed on first access. A set
 * m_pending takes precedence over m_document, so assignment, ParseAtFirstLook and reset each
 * update both.
 */
#include "Voxtal/ContentDocument.h"

#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlSchema.h"

#include <mutex>

namespace Voxtal {

struct ContentDocument::Pending {
    std::once_flag parsed;
    ByteBuffer bytes;
    Handle document;
};

ContentDocument::ContentDocument(const Handle& document)
    : m_document(document)
{
}

ContentDocument& ContentDocument::operator=(const Handle& document)
{
    m_document = document;
    m_pending.reset();
    return *this;
}

void ContentDocument::ParseAtFirstLook(const unsigned char* data, int length)
{
    m_document.reset();
    m_pending = std::make_shared<Pending>();
    m_pending->bytes = ByteBuffer(data, 0, length);
}

const ContentDocument::Handle& ContentDocument::Get() const
{
    if (!m_pending)
        return m_document;
    Pending& pending = *m_pending;
    // NewDoc answers a failed parse with a null handle.
    std::call_once(pending.parsed, [&pending] {
        pending.document = XmlSchema::NewDoc(pending.bytes);
        // Reached only once NewDoc has returned: if it throws, call_once leaves the flag unset and
        // the next Get parses again.
        pending.bytes = ByteBuffer();
    });
    return pending.document;
}

void ContentDocument::reset()
{
    m_document.reset();
    m_pending.reset();
}

} // namespace Voxtal
