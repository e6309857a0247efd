#pragma once

// What ByteBuffer throws when mapping or resizing a mapping fails: the errno
// of the failed call (or 12, 22, 27 for the buffer's own refusals), what
// failed (a file name or the failing function) and the formatted message,
// both kept as UTF-8.

namespace Voxtal {

class MemoryMapException {
public:
    MemoryMapException();
    MemoryMapException(const char16_t* subject, int code, const char16_t* message);
    MemoryMapException(const MemoryMapException& other);
    MemoryMapException& operator=(const MemoryMapException& other);
    ~MemoryMapException();

    int Code() const { return m_code; }
    const char* Subject() const { return m_subject; }
    const char* Message() const { return m_message; }

private:
    int m_code = 0;
    char* m_subject;
    char* m_message;
};

} // namespace Voxtal
