/*
 * Reads a short summary of a manifest file, its identifier, version and texts by language, without
 * building the whole manifest. Open resets the object and hands it to the SAX reader, whose
 * startElement and endElement calls move m_state up and down a small tree of expected elements.
 * Elements the current state does not expect are passed over. Once identifier and version are both
 * found the reading is stopped, and m_result carries the outcome back to Open.
 */
#include "CGalleryInstalledManifest.h"

#include "COrvanFilePath.h"
#include "ORVANSax.h"

namespace {

// Where the reader stands in the document.
enum : int32_t {
    StateNotOpened = -1,
    StateBeforeRoot = 0,
    StateManifest = 1,
    // One state for both parents: lom:string and lom:lom are looked for in either.
    StateStringVersionsOrMetadata = 2,
    StateLom = 3,
    StateGeneral = 4,
    StateIdentifier = 5,
    StateLifeCycle = 6,
    StateVersion = 7,
};

// Ends the reading once the summary is complete.
const int32_t StopReading = 1;

} // namespace

CGalleryInstalledManifest::CGalleryInstalledManifest()
    : m_state(StateNotOpened)
    , m_result(E_FAIL)
    , m_identifierFound(false)
    , m_versionFound(false)
{
}

CGalleryInstalledManifest::CGalleryInstalledManifest(const CGalleryInstalledManifest& other)
    : CGalleryInstalledManifest()
{
    Clone(other);
}

CGalleryInstalledManifest& CGalleryInstalledManifest::operator=(const CGalleryInstalledManifest& other)
{
    if (this != &other)
        Clone(other);
    return *this;
}

CGalleryInstalledManifest::~CGalleryInstalledManifest() = default;

// The map is copied pair by pair after the target's own is emptied. Without the self test, that
// emptying would wipe the source.
void CGalleryInstalledManifest::Clone(const CGalleryInstalledManifest& other)
{
    if (this == &other)
        return;
    m_filePath = other.m_filePath;
    m_identifier = other.m_identifier;
    m_identifierFound = other.m_identifierFound;
    m_version = other.m_version;
    m_versionFound = other.m_versionFound;
    m_result = other.m_result;
    m_state = other.m_state;
    m_stringVersions.RemoveAll();
    POSITION pos = other.m_stringVersions.GetStartPosition();
    while (pos) {
        const auto* pair = other.m_stringVersions.GetNext(pos);
        m_stringVersions.SetAt(pair->m_key, pair->m_value);
    }
}

// Clears what an earlier Open left, so one object can serve several files. The result stays E_FAIL
// unless FoundOne sees both values: a file with an identifier but no version fails, though the
// identifier remains set.
HRESULT CGalleryInstalledManifest::Open(const COrvanFilePath& path)
{
    m_state = StateBeforeRoot;
    m_filePath = path.GetFilePathString();
    m_result = E_FAIL;
    m_identifier.Empty();
    m_identifierFound = false;
    m_version.Empty();
    m_versionFound = false;
    m_stringVersions.RemoveAll();
    // The reader's own answer says only where it stopped.
    ORVANSax::ReadXmlFile(path, this);
    return m_result;
}

// Called after each find, so identifier and version may come in either order.
int32_t CGalleryInstalledManifest::FoundOne()
{
    if (m_identifierFound && m_versionFound) {
        m_result = S_OK;
        return StopReading;
    }
    return 0;
}

int32_t CGalleryInstalledManifest::startElement(const ORVANSaxString&, const ORVANSaxString&,
    const ORVANSaxString& name, const ORVANSaxAttributes& attributes, const ORVANSaxString& text,
    unsigned long, unsigned long)
{
    switch (m_state) {
    case StateBeforeRoot:
        if (name == "manifest")
            m_state = StateManifest;
        break;
    case StateManifest:
        if (name == "orvangallery:stringversions" || name == "metadata")
            m_state = StateStringVersionsOrMetadata;
        break;
    case StateStringVersionsOrMetadata:
        // A second text for the same language replaces the first. Texts that follow the point
        // where reading stops are not collected.
        if (name == "lom:string")
            m_stringVersions.SetAt(attributes.GetValue("language").value(), text.value());
        else if (name == "lom:lom")
            m_state = StateLom;
        break;
    case StateLom:
        if (name == "lom:general")
            m_state = StateGeneral;
        else if (name == "lom:lifeCycle")
            m_state = StateLifeCycle;
        break;
    case StateGeneral:
        if (name == "lom:identifier")
            m_state = StateIdentifier;
        break;
    case StateIdentifier:
        if (name == "lom:entry") {
            // Inside manifest, the elements metadata, lom:lom, lom:general and lom:identifier take
            // the state from 1 through 2, 3 and 4 to 5, where the text of lom:entry is the
            // identifier.
            m_identifier = text.value();
            m_identifierFound = true;
            return FoundOne();
        }
        break;
    case StateLifeCycle:
        if (name == "lom:version")
            m_state = StateVersion;
        break;
    case StateVersion:
        if (name == "lom:string") {
            m_version = text.value();
            m_versionFound = true;
            return FoundOne();
        }
        break;
    default:
        break;
    }
    return 0;
}

int32_t CGalleryInstalledManifest::endElement(
    const ORVANSaxString&, const ORVANSaxString&, const ORVANSaxString& name, unsigned long, unsigned long)
{
    // Past the manifest's own LOM block nothing more can be found.
    if (name == "lom:lom")
        return E_FAIL;
    // A closing tag undoes only the step its own opening tag made, so other tags inside leave the
    // state alone. Closing lom:version, for example, goes from 7 back to 6.
    switch (m_state) {
    case StateStringVersionsOrMetadata:
        if (name == "orvangallery:stringversions")
            m_state = StateManifest;
        break;
    case StateGeneral:
        if (name == "lom:general")
            m_state = StateLom;
        break;
    case StateIdentifier:
        if (name == "lom:identifier")
            m_state = StateGeneral;
        break;
    case StateLifeCycle:
        if (name == "lom:lifeCycle")
            m_state = StateLom;
        break;
    case StateVersion:
        if (name == "lom:version")
            m_state = StateLifeCycle;
        break;
    default:
        break;
    }
    return 0;
}
