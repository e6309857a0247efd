#pragma once

// Four-part version numbers: written major.minor.build.patch, but ordered by
// major, minor, patch, build. A part of -1 is kept as INT_MAX so that it
// sorts above every real value.

#include <memory>
#include <string>
#include <vector>

namespace orvanlib {
namespace utils {

class CVersionObject;
typedef std::shared_ptr<const CVersionObject> VersionObjectConstPtr;

class CVersionObject {
public:
    virtual ~CVersionObject() = default;
    virtual bool lessThan(VersionObjectConstPtr other) const = 0;
    virtual bool equalTo(VersionObjectConstPtr other) const = 0;
    virtual std::wstring toString() const = 0;

    bool initialized() const { return m_initialized; }
    void setInitialized(bool initialized) { m_initialized = initialized; }

private:
    bool m_initialized = false;
};

class CVersion : public CVersionObject {
public:
    CVersion() = default;
    CVersion(const CVersion& other);
    explicit CVersion(const std::wstring& text);
    CVersion(int major, int minor, int build, int patch);

    CVersion& operator=(const CVersion& other);
    CVersion& operator=(const std::wstring& text);

    void setVersion(const std::wstring& text);
    void setVersion(const CVersion& other);
    void setVersion(int major, int minor, int build, int patch);
    void clear();
    bool isEmpty() const { return !initialized(); }

    int major() const { return m_major; }
    int minor() const { return m_minor; }
    int build() const { return m_build; }
    int patch() const { return m_patch; }

    // One to four dot-separated parts; anything else leaves the version as it was.
    void parse(const std::wstring& text);

    std::wstring toString() const override;
    bool lessThan(VersionObjectConstPtr other) const override;
    bool equalTo(VersionObjectConstPtr other) const override;

    bool operator==(const CVersion& other) const;
    bool operator!=(const CVersion& other) const { return !(*this == other); }
    bool operator<(const CVersion& other) const;
    bool operator>(const CVersion& other) const { return !(*this < other) && !(*this == other); }
    bool operator<=(const CVersion& other) const { return *this < other || *this == other; }
    bool operator>=(const CVersion& other) const { return !(*this < other); }

    static const CVersion versionMin; // 0.0.0.0
    static const CVersion versionMax; // -1.0.0.0, above everything

private:
    int m_major = 0;
    int m_minor = 0;
    int m_build = 0;
    int m_patch = 0;
};

// The pieces between "." characters; skipEmpty drops the empty ones.
std::vector<std::wstring> CVersionSplitOnDot(const std::wstring& text, bool skipEmpty);

// A value-like holder of a shared version object. Comparing containers that
// do not both hold comparable versions stops the process with a message.
class CVersionContainer {
public:
    CVersionContainer();
    CVersionContainer(std::shared_ptr<CVersionObject> object);
    CVersionContainer(const CVersionContainer& other) = default;
    CVersionContainer& operator=(const CVersionContainer& other) = default;

    std::wstring toString() const;
    bool initialized() const { return m_object && m_object->initialized(); }
    bool isEmpty() const { return !initialized(); }

    bool operator==(const CVersionContainer& other) const { return object().equalTo(other.m_object); }
    bool operator!=(const CVersionContainer& other) const { return !(*this == other); }
    bool operator<(const CVersionContainer& other) const { return object().lessThan(other.m_object); }
    bool operator>=(const CVersionContainer& other) const { return !(*this < other); }
    bool operator>(const CVersionContainer& other) const { return !(*this < other) && !(*this == other); }
    bool operator<=(const CVersionContainer& other) const { return *this < other || *this == other; }

private:
    const CVersionObject& object() const;

    std::shared_ptr<CVersionObject> m_object;
};

} // namespace utils
} // namespace orvanlib
