#pragma once

// Run-time notices to page objects and questions asked of them. Only the
// kind is common; the objects that understand a kind add what it carries.

#include <cstdint>

namespace AnnotationRuntime {

class CAttribute {
public:
    explicit CAttribute(int32_t kind = 0)
        : m_kind(kind)
    {
    }
    virtual ~CAttribute() = default;
    int32_t GetKind() const { return m_kind; }

private:
    int32_t m_kind;
};

class CQueryAttribute {
public:
    explicit CQueryAttribute(int32_t kind = 0)
        : m_kind(kind)
    {
    }
    virtual ~CQueryAttribute() = default;
    int32_t GetKind() const { return m_kind; }

private:
    int32_t m_kind;
};

} // namespace AnnotationRuntime
