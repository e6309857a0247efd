#pragma once

#include "CUpdateManifest.h"
#include "CUpdateXmlReader.h"
#include "IDownloader.h"

#include <QString>

// The installer's own update check: the local description lies in "share"
// beside the executable's folder; the remote description and the update
// come through the installer's downloader, each within a size and a time.
// The update is taken only as its signed manifest ("<update address>.sig",
// CUpdateManifest) states it: that manifest must verify against the public
// key installed with the program and name a newer version than the
// installed one, the offer's file, version, size and argument; the file
// must have the stated size and SHA-256 digest.
class CSelfUpdate : public CUpdateXmlReader {
public:
    // The bounds of the three downloads. The update's cap is the size its
    // manifest states; its deadline grows with that size.
    struct Bounds {
        IDownloader::Limits description { CUpdateXmlReader::MaxDescriptionSize, 60000 };
        IDownloader::Limits manifest { CUpdateManifest::MaxFileSize, 60000 };
        qint64 updateBaseMs = 60000;
        qint64 updateMinimumRate = 16384; // bytes per second
    };

    explicit CSelfUpdate(const CAtlString& descriptionFileName);
    ~CSelfUpdate() override;

    CAtlString GetLocalXmlPath() override { return m_localXmlPath; }
    CAtlString GetRemoteXmlPath() override;

    // Downloads the applying offer's manifest and file into a private
    // folder, verifies them and makes the file executable for its owner only.
    bool DownloadUpdate();

    // The installed public key (PEM) that update manifests are checked
    // against; defaults to "share/mosaiq/update-key.pem" beside the
    // executable's folder.
    void SetPublicKeyPath(const CAtlString& path) { m_publicKeyPath = path; }
    CAtlString GetPublicKeyPath() const { return m_publicKeyPath; }

    void SetBounds(const Bounds& bounds) { m_bounds = bounds; }
    const Bounds& GetBounds() const { return m_bounds; }
    // The update's deadline for a file of size bytes.
    qint64 UpdateDeadlineMs(qint64 size) const;

    // What the verified manifest says (after DownloadUpdate succeeded).
    const CUpdateManifest& GetManifest() const { return m_manifest; }
    // The argument to start the update with: the signed one, empty for none.
    QString GetVerifiedArgument() const { return m_downloaded ? m_manifest.argument : QString(); }

    // The address of a file in a folder address, whatever its trailing separators.
    static CAtlString MakeDownloadAddress(CAtlString folder, const CAtlString& fileName);

    bool m_downloaded = false;
    CAtlString m_downloadedFile;
    CAtlString m_localXmlPath;
    boost::shared_ptr<IDownloader> m_downloader;

private:
    void RemovePrivateFolder();
    // Checks the manifest against the offer and the installed version.
    bool matchesOffer(const CUpdateManifest& manifest, const ProductElement& offer);
    QString fetch(const CAtlString& address, const IDownloader::Limits& limits, const QString& what);

    CAtlString m_publicKeyPath;
    CAtlString m_privateFolder;
    Bounds m_bounds;
    CUpdateManifest m_manifest;
};
