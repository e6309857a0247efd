#pragma once

// The document view of a Content: a shared XmlDocument handle, used as one.
// Sealing a small payload that looks like XML keeps a copy of its bytes and
// parses them through XmlSchema::NewDoc the first time the view is looked
// at: a server seals every answer it writes, and nearly none is read back
// as a document. What a look finds is what parsing at sealing would have
// given. Copies share the one parse; looks from several threads at once
// parse once.

#include "Voxtal/ByteBuffer.h"

#include <boost/shared_ptr.hpp>
#include <memory>

namespace Voxtal {

class XmlDocument;

class ContentDocument {
public:
    using Handle = boost::shared_ptr<XmlDocument>;

    ContentDocument() = default;
    // Implicit, as the handle it stands for: `content.Document = doc`.
    ContentDocument(const Handle& document);
    ContentDocument& operator=(const Handle& document);

    // The view becomes what XmlSchema::NewDoc makes of a copy of these
    // bytes, parsed at the first look.
    void ParseAtFirstLook(const unsigned char* data, int length);

    const Handle& Get() const;
    operator const Handle&() const { return Get(); }
    XmlDocument* get() const { return Get().get(); }
    XmlDocument* operator->() const { return Get().get(); }
    XmlDocument& operator*() const { return *Get(); }
    explicit operator bool() const { return static_cast<bool>(Get()); }
    void reset();

private:
    struct Pending;

    Handle m_document;
    // Set while the view is bytes still to parse; copies share it.
    std::shared_ptr<Pending> m_pending;
};

inline bool operator==(const ContentDocument& a, const ContentDocument::Handle& b)
{
    return a.get() == b.get();
}
inline bool operator==(const ContentDocument::Handle& a, const ContentDocument& b)
{
    return a.get() == b.get();
}
inline bool operator!=(const ContentDocument& a, const ContentDocument::Handle& b)
{
    return !(a == b);
}
inline bool operator!=(const ContentDocument::Handle& a, const ContentDocument& b)
{
    return !(a == b);
}

} // namespace Voxtal
