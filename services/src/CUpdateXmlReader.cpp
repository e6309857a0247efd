/*
 * Decides from two XML descriptions whether an update is on offer. The local one yields the
 * installed version and the remote description's address; the remote one yields a default offer
 * plus offers for ranges of installed versions. Both pass through readDescription and parse, which
 * bound the size and refuse damaged text, before their attributes are copied into members.
 * IsUpdateAvailable answers true only after both have been read, and the installed version from
 * the local one picks the offer in GetProductForCurrentVersion.
 */
#include "CUpdateXmlReader.h"

#include "CTiXmlParseGuard.h"
#include "UnicodeConversion.h"

#include <QFile>
#include <cstring>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

const CAtlString CUpdateXmlReader::CURRENT_VERSION(L"CurrentVersion");
const CAtlString CUpdateXmlReader::REMOTE_VERSION_FILE_URL(L"RemoteVersionFileURL");
const CAtlString CUpdateXmlReader::REMOTE_VERSION_FILE_NAME(L"RemoteVersionFile");
const CAtlString CUpdateXmlReader::NO_UPDATES(L"NoUpdates");
const CAtlString CUpdateXmlReader::LOCATION(L"Location");
const CAtlString CUpdateXmlReader::SERVER(L"Server");

const CAtlString ProductElement::PRODUCT(L"Product");
// Not const because the CUpdateXmlReader constructor sets it; being static, the choice holds for
// every ProductElement and reader in the process.
CAtlString ProductElement::REMOTE_PRODUCT(L"Product");
const CAtlString ProductElement::UPDATE_VERSION(L"UpdateVersion");
const CAtlString ProductElement::UPDATE_FILE_NAME(L"UpdateInstallFile");
const CAtlString ProductElement::UPDATE_URL(L"UpdateInstallURL");
const CAtlString ProductElement::UPDATE_FILE_SIZE(L"UpdateInstallSize");
const CAtlString ProductElement::UPDATE_WEB_PAGE(L"UpdateWebPage");
const CAtlString ProductElement::UPDATE_ARGUMENTS(L"UpdateArgument");

namespace {

QByteArray utf8(const CAtlString& text)
{
    return QString(text).toUtf8();
}

const TiXmlElement* firstChild(const TiXmlNode* parent, const CAtlString& name)
{
    return parent ? parent->FirstChildElement(utf8(name).constData()) : nullptr;
}

bool isWholeUtf8(const char* text)
{
    const UTF8* source = reinterpret_cast<const UTF8*>(text);
    const UTF8* const end = source + std::strlen(text);
    UTF32 buffer[256];
    // Decodes in blocks of 256 code points and discards the result. targetExhausted just means the
    // block is full; source has moved on by then, so 600 ASCII characters take three rounds. A
    // sequence cut off at the end of the text is an error.
    while (source < end) {
        UTF32* target = buffer;
        const int result = ConvertUTF8toUTF32(&source, end, &target, buffer + 256);
        if (result != conversionOK && result != targetExhausted)
            return false;
    }
    return true;
}

// Every attribute below element decodes whole: a value that does not would
// be read cut at its first bad byte.
bool attributesWhole(const TiXmlElement* element)
{
    // The loop covers siblings and the recursion covers children, so a call with the root element
    // reaches the whole tree. A null element counts as whole, which ends the recursion at leaves.
    for (; element; element = element->NextSiblingElement()) {
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
            if (!isWholeUtf8(a->Value()))
                return false;
        }
        if (!attributesWhole(element->FirstChildElement()))
            return false;
    }
    return true;
}

// Parses with white-space condensing on, as the descriptions were written
// for, in the encoding the description declares; bytes that are not what
// it declares refuse it.
bool parse(TiXmlDocument& document, const CAtlStringA& text, QString& error)
{
    CTiXmlParseGuard guard(true);
    if (!guard.Parse(document, text, CTiXmlParseGuard::Encoding::FromDeclaration)) {
        error = QStringLiteral("The update description is not XML: ") + QString(guard.ErrorText());
        return false;
    }
    if (!document.RootElement()) {
        error = QStringLiteral("The update description has no root element.");
        return false;
    }
    if (!attributesWhole(document.RootElement())) {
        error = QStringLiteral("The update description holds text that is not in the encoding it declares.");
        return false;
    }
    return true;
}

} // namespace

// A null element, a missing attribute and an empty one give the same empty string, so callers test
// for emptiness alone.
CAtlString UpdateXmlAttribute(const TiXmlElement* element, const CAtlString& name)
{
    const char* value = element ? element->Attribute(utf8(name).constData()) : nullptr;
    return value ? CAtlString(value) : CAtlString();
}

// True says that the element was there, not that its attributes were; a missing one leaves its
// member empty.
bool ProductElement::Read(const TiXmlElement* element)
{
    if (!element)
        return false;
    m_updateVersion = UpdateXmlAttribute(element, UPDATE_VERSION);
    m_fileName = UpdateXmlAttribute(element, UPDATE_FILE_NAME);
    m_url = UpdateXmlAttribute(element, UPDATE_URL);
    m_size = UpdateXmlAttribute(element, UPDATE_FILE_SIZE);
    m_webPage = UpdateXmlAttribute(element, UPDATE_WEB_PAGE);
    m_arguments = UpdateXmlAttribute(element, UPDATE_ARGUMENTS);
    return true;
}

// The product's own attributes form the default offer; its Compatibility ranges hold offers for
// particular installed versions. Without a Compatibility element the loop does not run and just
// the default is read.
bool CompatibilityElement::ReadRemote(const TiXmlElement* product)
{
    if (!product)
        return false;
    m_default.Read(product);
    const TiXmlElement* compatibility = firstChild(product, CAtlString(L"Compatibility"));
    for (const TiXmlElement* range = firstChild(compatibility, CAtlString(L"Range")); range;
         range = range->NextSiblingElement("Range")) {
        const TiXmlElement* offerElement = firstChild(range, ProductElement::REMOTE_PRODUCT);
        // A range without an offer of its own is skipped, so it cannot hide the default from the
        // versions it names.
        if (!offerElement)
            continue;
        CVersionStringRange key(CVersionString(UpdateXmlAttribute(range, CAtlString(L"VersionFrom"))),
            CVersionString(UpdateXmlAttribute(range, CAtlString(L"VersionTo"))));
        ProductElement offer;
        offer.Read(offerElement);
        // The first range with a given lower end wins.
        m_ranges.emplace(key, offer);
    }
    return true;
}

const ProductElement& CompatibilityElement::GetProductForCurrentVersion() const
{
    for (const auto& entry : m_ranges) {
        if (entry.first.IsInRange(m_currentVersion))
            return entry.second;
    }
    return m_default;
}

CUpdateXmlReader::CUpdateXmlReader()
{
    ProductElement::REMOTE_PRODUCT = IsTestMachine() ? CAtlString(L"TestProduct") : CAtlString(L"Product");
}

bool CUpdateXmlReader::ShouldAccessInternet(int)
{
    return true;
}

bool CUpdateXmlReader::IsTestMachine()
{
    return IsTestMachine("/tmp/testmark.dat");
}

bool CUpdateXmlReader::IsTestMachine(const char* markerPath)
{
    // Every local user may put files into /tmp: only a regular file of root
    // or of this user counts, never a link, so nobody else can switch this
    // user's installer to test offers.
    struct stat info;
    if (!markerPath || ::lstat(markerPath, &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && (info.st_uid == 0 || info.st_uid == ::geteuid());
}

bool CUpdateXmlReader::fail(const QString& error)
{
    m_error = error;
    return false;
}

namespace {

// At most MaxDescriptionSize bytes: a larger file is refused, not cut.
bool readDescription(const QString& path, CAtlStringA& text, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read the update description %1: %2").arg(path, file.errorString());
        return false;
    }
    // One byte beyond the limit is asked for, so a file of exactly MaxDescriptionSize bytes passes
    // and a longer one is noticed.
    const QByteArray bytes = file.read(CUpdateXmlReader::MaxDescriptionSize + 1);
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Cannot read the update description %1: %2").arg(path, file.errorString());
        return false;
    }
    if (bytes.size() > CUpdateXmlReader::MaxDescriptionSize) {
        error = QStringLiteral("The update description is larger than %1 bytes.")
                    .arg(CUpdateXmlReader::MaxDescriptionSize);
        return false;
    }
    text = CAtlStringA(bytes.constData(), bytes.size());
    return true;
}

} // namespace

bool CUpdateXmlReader::ReadLocalXml()
{
    CAtlStringA text;
    if (!readDescription(QString(GetLocalXmlPath()), text, m_error))
        return false;
    return ParseLocalXml(text);
}

bool CUpdateXmlReader::ParseLocalXml(const CAtlStringA& text)
{
    m_error.clear();
    TiXmlDocument document;
    if (!parse(document, text, m_error))
        return false;
    const TiXmlElement* product = firstChild(document.RootElement(), ProductElement::PRODUCT);
    if (!product)
        return fail(QStringLiteral("The local update description has no Product element."));

    m_compatibility.m_currentVersion = UpdateXmlAttribute(product, CURRENT_VERSION);
    m_remoteXmlFileName = UpdateXmlAttribute(product, REMOTE_VERSION_FILE_NAME);
    m_remoteXmlUrl = UpdateXmlAttribute(product, REMOTE_VERSION_FILE_URL);
    // "dir/sub" becomes "dir/sub/", ready for a file name to follow. An empty address stays empty,
    // so the check below still refuses it.
    if (!m_remoteXmlUrl.IsEmpty() && m_remoteXmlUrl[m_remoteXmlUrl.GetLength() - 1] != L'/')
        m_remoteXmlUrl += L'/';
    m_noUpdates = UpdateXmlAttribute(product, NO_UPDATES) == L"true";

    // A version that does not parse converts to its raw text, so this refuses a missing version
    // but lets an odd one through.
    if (CAtlString(m_compatibility.m_currentVersion).IsEmpty() || m_remoteXmlUrl.IsEmpty()
        || m_remoteXmlFileName.IsEmpty())
        return fail(QStringLiteral("The local update description lacks the installed version or the remote "
                                   "description's address."));
    m_localRead = true;
    return true;
}

bool CUpdateXmlReader::ReadRemoteXml()
{
    m_error.clear();
    const QString path = QString(GetRemoteXmlPath());
    if (path.isEmpty()) {
        // GetRemoteXmlPath may have left its own message in m_error, which is why the clearing
        // comes before it and the general text fills in only when there is none.
        if (m_error.isEmpty())
            m_error = QStringLiteral("The remote update description could not be downloaded.");
        return false;
    }
    CAtlStringA text;
    const bool read = readDescription(path, text, m_error);
    // The file goes whether or not it could be read. Parsing works on the copy in text, and is
    // skipped after a failed read because ParseRemoteXml would clear the reason from m_error.
    QFile::remove(path);
    return read && ParseRemoteXml(text);
}

bool CUpdateXmlReader::ParseRemoteXml(const CAtlStringA& text)
{
    m_error.clear();
    TiXmlDocument document;
    if (!parse(document, text, m_error))
        return false;
    const TiXmlElement* root = document.RootElement();
    if (UpdateXmlAttribute(root, LOCATION) != SERVER)
        return fail(QStringLiteral("The remote update description does not come from the server side."));
    const TiXmlElement* product = firstChild(root, ProductElement::REMOTE_PRODUCT);
    // On a test machine the first lookup is for TestProduct; a description without one still
    // serves its ordinary Product.
    if (!product)
        product = firstChild(root, ProductElement::PRODUCT);
    if (!product)
        return fail(QStringLiteral("The remote update description has no Product element."));
    m_remoteRead = true;
    return m_compatibility.ReadRemote(product);
}

bool CUpdateXmlReader::IsUpdateAvailable()
{
    return m_localRead && m_remoteRead && m_compatibility.IsUpdateAvailable();
}
