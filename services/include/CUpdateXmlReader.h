#pragma once

#include "CompatibilityElement.h"

#include <QString>

// Reads a product's local update description (installed version, where the
// remote description lies) and the remote one (the offers), and tells
// whether an update applies. Concrete readers say where the files are.
class CUpdateXmlReader {
public:
    static const CAtlString CURRENT_VERSION;
    static const CAtlString REMOTE_VERSION_FILE_URL;
    static const CAtlString REMOTE_VERSION_FILE_NAME;
    static const CAtlString NO_UPDATES;
    static const CAtlString LOCATION;
    static const CAtlString SERVER;
    // The largest description read, local or remote.
    static constexpr long long MaxDescriptionSize = 1 << 20;

    CUpdateXmlReader();
    virtual ~CUpdateXmlReader() = default;

    virtual bool ReadLocalXml();
    virtual bool ReadRemoteXml();
    virtual bool IsUpdateAvailable();
    virtual bool ParseLocalXml(const CAtlStringA& text);
    virtual bool ParseRemoteXml(const CAtlStringA& text);
    virtual CAtlString GetLocalXmlPath() = 0;
    virtual CAtlString GetRemoteXmlPath() = 0;

    static bool ShouldAccessInternet(int);
    // A machine marked for testing reads the "TestProduct" offers. The mark
    // is the file /tmp/testmark.dat; the second form looks at another path.
    static bool IsTestMachine();
    static bool IsTestMachine(const char* markerPath);

    // Why the last read or download failed, in English; empty when none did.
    QString ErrorString() const { return m_error; }

    bool m_localRead = false;
    bool m_remoteRead = false;
    CompatibilityElement m_compatibility;
    CAtlString m_remoteXmlUrl;
    CAtlString m_remoteXmlFileName;
    bool m_noUpdates = false;

protected:
    // Sets the reason and answers false.
    bool fail(const QString& error);

    QString m_error;
};
