#pragma once

#include "CUpdateXmlReader.h"
#include "IDownloader.h"

// The installer's own update check: the local description lies in "share"
// beside the executable's folder; the remote description and the update
// come through the installer's downloader. A downloaded update is kept only
// when its detached signature (the update's address plus ".sig") verifies
// against the public key installed with the program.
class CSelfUpdate : public CUpdateXmlReader {
public:
    explicit CSelfUpdate(const CAtlString& descriptionFileName);
    ~CSelfUpdate() override;

    CAtlString GetLocalXmlPath() override { return m_localXmlPath; }
    CAtlString GetRemoteXmlPath() override;

    // Downloads the applying offer's file into a private folder, verifies
    // it and makes it executable for its owner only.
    bool DownloadUpdate();

    // The installed public key (PEM) that update signatures are checked
    // against; defaults to "share/mosaiq/update-key.pem" beside the
    // executable's folder.
    void SetPublicKeyPath(const CAtlString& path) { m_publicKeyPath = path; }
    CAtlString GetPublicKeyPath() const { return m_publicKeyPath; }

    // The address of a file in a folder address, whatever its trailing separators.
    static CAtlString MakeDownloadAddress(CAtlString folder, const CAtlString& fileName);

    bool m_downloaded = false;
    CAtlString m_downloadedFile;
    CAtlString m_localXmlPath;
    boost::shared_ptr<IDownloader> m_downloader;

private:
    void RemovePrivateFolder();

    CAtlString m_publicKeyPath;
    CAtlString m_privateFolder;
};
