#include "CUpdateXmlReader.h"

#include "CTiXmlParseGuard.h"

#include <QFile>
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

// Parses with white-space condensing on, as the descriptions were written for.
bool parse(TiXmlDocument& document, const CAtlStringA& text)
{
    CTiXmlParseGuard guard(true);
    return guard.Parse(document, text, CTiXmlParseGuard::Encoding::FromDeclaration) && document.RootElement();
}

} // namespace

CAtlString UpdateXmlAttribute(const TiXmlElement* element, const CAtlString& name)
{
    const char* value = element ? element->Attribute(utf8(name).constData()) : nullptr;
    return value ? CAtlString(value) : CAtlString();
}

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

bool CompatibilityElement::ReadRemote(const TiXmlElement* product)
{
    if (!product)
        return false;
    m_default.Read(product);
    const TiXmlElement* compatibility = firstChild(product, CAtlString(L"Compatibility"));
    for (const TiXmlElement* range = firstChild(compatibility, CAtlString(L"Range")); range;
         range = range->NextSiblingElement("Range")) {
        const TiXmlElement* offerElement = firstChild(range, ProductElement::REMOTE_PRODUCT);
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

namespace {
bool readWholeFile(const QString& path, CAtlStringA& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    text = CAtlStringA(bytes.constData(), bytes.size());
    return true;
}
} // namespace

bool CUpdateXmlReader::ReadLocalXml()
{
    CAtlStringA text;
    if (!readWholeFile(QString(GetLocalXmlPath()), text))
        return false;
    return ParseLocalXml(text);
}

bool CUpdateXmlReader::ParseLocalXml(const CAtlStringA& text)
{
    TiXmlDocument document;
    if (!parse(document, text))
        return false;
    const TiXmlElement* product = firstChild(document.RootElement(), ProductElement::PRODUCT);
    if (!product)
        return false;

    m_compatibility.m_currentVersion = UpdateXmlAttribute(product, CURRENT_VERSION);
    m_remoteXmlFileName = UpdateXmlAttribute(product, REMOTE_VERSION_FILE_NAME);
    m_remoteXmlUrl = UpdateXmlAttribute(product, REMOTE_VERSION_FILE_URL);
    if (!m_remoteXmlUrl.IsEmpty() && m_remoteXmlUrl[m_remoteXmlUrl.GetLength() - 1] != L'/')
        m_remoteXmlUrl += L'/';
    m_noUpdates = UpdateXmlAttribute(product, NO_UPDATES) == L"true";

    if (CAtlString(m_compatibility.m_currentVersion).IsEmpty() || m_remoteXmlUrl.IsEmpty()
        || m_remoteXmlFileName.IsEmpty())
        return false;
    m_localRead = true;
    return true;
}

bool CUpdateXmlReader::ReadRemoteXml()
{
    const QString path = QString(GetRemoteXmlPath());
    if (path.isEmpty())
        return false;
    CAtlStringA text;
    const bool read = readWholeFile(path, text);
    QFile::remove(path);
    return read && ParseRemoteXml(text);
}

bool CUpdateXmlReader::ParseRemoteXml(const CAtlStringA& text)
{
    TiXmlDocument document;
    if (!parse(document, text))
        return false;
    const TiXmlElement* root = document.RootElement();
    if (UpdateXmlAttribute(root, LOCATION) != SERVER)
        return false;
    const TiXmlElement* product = firstChild(root, ProductElement::REMOTE_PRODUCT);
    if (!product)
        product = firstChild(root, ProductElement::PRODUCT);
    if (!product)
        return false;
    m_remoteRead = true;
    return m_compatibility.ReadRemote(product);
}

bool CUpdateXmlReader::IsUpdateAvailable()
{
    return m_localRead && m_remoteRead && m_compatibility.IsUpdateAvailable();
}
