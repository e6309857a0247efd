#pragma once

// Carries the HTTP stack's signals to the thread that should see them. This
// platform has no event loop to carry them to, so only direct delivery, on
// the emitting thread, delivers anything.

namespace Voxtal {

class DaemonMarshaller {
public:
    explicit DaemonMarshaller(bool direct);
    ~DaemonMarshaller();

    bool IsDirect() const { return m_direct; }

private:
    bool m_direct;
};

} // namespace Voxtal
