/*
 * Keeps a four-part version with a flag for whether it was set, reads and writes it as dotted
 * text, and puts versions in order. Both ways in from text end in parse, which sets the flag only
 * when it accepts the text. INT_MAX in a field stands for -1, a rule shared by mapMinusOne, parse
 * and appendField. Comparisons through a pointer are checked by comparableVersion and then use the
 * same operators as direct ones.
 */
#include "CVersion.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace orvanlib {
namespace utils {

namespace {

// Comparing with nothing, or with a kind of version that has no order with
// this one, is a programming error: stop with a message in every build
// rather than read through a null pointer.
[[noreturn]] void stopComparison(const char* reason)
{
    std::fprintf(stderr, "fatal: version comparison %s\n", reason);
    // abort need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// The reference points into the object that other holds, so it is good only as long as that object
// lives.
const CVersion& comparableVersion(const VersionObjectConstPtr& other)
{
    if (!other)
        stopComparison("with an empty version container");
    const auto* version = dynamic_cast<const CVersion*>(other.get());
    if (!version)
        stopComparison("of CVersion with another kind of version");
    return *version;
}

int fromText(const std::wstring& piece)
{
    // The stream skips leading blanks, stops at the first character that
    // cannot continue the number, gives 0 for no number and the limit on overflow.
    std::wistringstream stream(piece);
    int value = 0;
    stream >> value;
    return value;
}

// -1 is stored as INT_MAX so that it sorts above every real value of the field.
int mapMinusOne(int value)
{
    return value == -1 ? INT_MAX : value;
}

// Writing INT_MAX as -1 lets parse read the same value back. A number too large for int also
// became INT_MAX in fromText, so it prints as -1 too.
void appendField(std::wstring& text, int value)
{
    text += value == INT_MAX ? std::wstring(L"-1") : std::to_wstring(value);
}

} // namespace

const CVersion CVersion::versionMin(0, 0, 0, 0);
const CVersion CVersion::versionMax(-1, 0, 0, 0);

CVersion::CVersion(const CVersion& other)
    : CVersionObject()
{
    setVersion(other);
}

CVersion::CVersion(const std::wstring& text)
{
    parse(text);
}

CVersion::CVersion(int major, int minor, int build, int patch)
{
    setVersion(major, minor, build, patch);
}

CVersion& CVersion::operator=(const CVersion& other)
{
    setVersion(other);
    return *this;
}

CVersion& CVersion::operator=(const std::wstring& text)
{
    setVersion(text);
    return *this;
}

void CVersion::setVersion(const std::wstring& text)
{
    // parse leaves everything as it was when it rejects a text, so without this a failed
    // assignment would keep the old version and its flag.
    clear();
    if (!text.empty())
        parse(text);
}

void CVersion::setVersion(const CVersion& other)
{
    setInitialized(other.initialized());
    m_major = other.m_major;
    m_minor = other.m_minor;
    m_build = other.m_build;
    m_patch = other.m_patch;
}

void CVersion::setVersion(int major, int minor, int build, int patch)
{
    m_major = mapMinusOne(major);
    m_minor = mapMinusOne(minor);
    m_build = mapMinusOne(build);
    m_patch = mapMinusOne(patch);
    setInitialized(true);
}

void CVersion::clear()
{
    setInitialized(false);
    m_major = m_minor = m_build = m_patch = 0;
}

void CVersion::parse(const std::wstring& text)
{
    // Empty pieces are dropped before counting: "1..2" reads as 1.2, and a text of dots alone has
    // no pieces and is rejected.
    const std::vector<std::wstring> pieces = CVersionSplitOnDot(text, true);
    if (pieces.empty() || pieces.size() > 4)
        return;

    m_major = m_minor = m_build = m_patch = 0;
    // Three pieces are major.minor.patch: the build is the part that is left out.
    int* const targets3[] = { &m_major, &m_minor, &m_patch };
    int* const targets4[] = { &m_major, &m_minor, &m_build, &m_patch };
    int* const* targets = pieces.size() == 3 ? targets3 : targets4;
    for (size_t i = 0; i < pieces.size(); ++i)
        *targets[i] = fromText(pieces[i]);

    // Any negative number becomes INT_MAX here, while mapMinusOne changes only -1.
    for (int* field : targets4) {
        if (*field < 0)
            *field = INT_MAX;
    }
    setInitialized(true);
}

std::wstring CVersion::toString() const
{
    std::wstring text;
    appendField(text, m_major);
    text += L'.';
    appendField(text, m_minor);
    text += L'.';
    appendField(text, m_build);
    text += L'.';
    appendField(text, m_patch);
    return text;
}

bool CVersion::lessThan(VersionObjectConstPtr other) const
{
    return *this < comparableVersion(other);
}

bool CVersion::equalTo(VersionObjectConstPtr other) const
{
    return *this == comparableVersion(other);
}

bool CVersion::operator==(const CVersion& other) const
{
    // Two unset versions are equal whatever their fields hold.
    if (!initialized() && !other.initialized())
        return true;
    return initialized() == other.initialized() && m_major == other.m_major && m_minor == other.m_minor
        && m_build == other.m_build && m_patch == other.m_patch;
}

bool CVersion::operator<(const CVersion& other) const
{
    // An unset version sorts below every set one, even 0.0.0.0.
    if (initialized() != other.initialized())
        return !initialized();
    if (*this == versionMax)
        return false;
    if (other == versionMax)
        return true;
    if (m_major != other.m_major)
        return m_major < other.m_major;
    if (m_minor != other.m_minor)
        return m_minor < other.m_minor;
    // Patch ranks above build although the text writes build first.
    if (m_patch != other.m_patch)
        return m_patch < other.m_patch;
    return m_build < other.m_build;
}

std::vector<std::wstring> CVersionSplitOnDot(const std::wstring& text, bool skipEmpty)
{
    std::vector<std::wstring> pieces;
    std::wstring::size_type start = 0;
    for (;;) {
        const std::wstring::size_type dot = text.find(L'.', start);
        std::wstring piece = text.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
        if (!skipEmpty || !piece.empty())
            pieces.push_back(std::move(piece));
        if (dot == std::wstring::npos)
            break;
        // After a trailing dot start equals the length, which substr accepts: "1." ends with an
        // empty piece, kept only when skipEmpty is false.
        start = dot + 1;
    }
    return pieces;
}

CVersionContainer::CVersionContainer()
    : m_object(std::make_shared<CVersion>())
{
}

// The pointer is taken as it is, null included; object() then stops the program, while toString()
// gives an empty text.
CVersionContainer::CVersionContainer(std::shared_ptr<CVersionObject> object)
    : m_object(std::move(object))
{
}

const CVersionObject& CVersionContainer::object() const
{
    if (!m_object)
        stopComparison("with an empty version container");
    return *m_object;
}

std::wstring CVersionContainer::toString() const
{
    return m_object ? m_object->toString() : std::wstring();
}

} // namespace utils
} // namespace orvanlib
