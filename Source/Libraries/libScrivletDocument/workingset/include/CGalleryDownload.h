#pragma once

// One download of a gallery item from a link, on a worker thread, and the
// process-wide registry of live downloads. The worker fetches the optional
// metadata file and then the content through the installation's transport,
// posts a completion report to the link's report address and hands the end
// to the subclass (Complete). Progress and completion run on the worker.
//
// Downloads are owned by the registry once built: CleanUp ends and destroys
// them all. Addresses are fetched over https only: an http address is
// fetched as https on the same host and port, anything else not at all.

#include "AnnotationTypes.h"
#include "CAtlArray.h"
#include "CAtlString.h"
#include "CGalleryInstallationMetaObserver.h"
#include "CGalleryThreadBase.h"
#include "COrvanFilePath.h"
#include "MarketplaceDownloadSpecifier.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CGalleryDownload : public CGalleryThreadBase, public CGalleryInstallationMetaObserver {
public:
    // Result codes besides the fetch's own failure codes.
    static constexpr HRESULT CancelledResult = static_cast<HRESULT>(0x8010006Eu);
    static constexpr HRESULT TerminatedResult = static_cast<HRESULT>(0x80100012u);
    static constexpr ANNOTATION_ID NoAnnotation = 0xFFFFFFFFu;

    // A scoped hold of the registry lock (recursive). Leave() lets go early;
    // a second Leave() throws std::system_error.
    class CCriticalSection {
    public:
        CCriticalSection();
        virtual ~CCriticalSection();
        CCriticalSection(const CCriticalSection&) = delete;
        CCriticalSection& operator=(const CCriticalSection&) = delete;
        void Leave();

    private:
        bool m_held = false;
    };

    explicit CGalleryDownload(const CAtlString& address);
    explicit CGalleryDownload(const MarketplaceDownloadSpecifier& spec);
    // Unregisters and waits for the worker; never call it holding the lock
    // while the worker runs.
    ~CGalleryDownload() override;

    // Starts the worker. E_FAIL without an address or a target file, or when
    // no thread can be made; a stored failure is answered as it is.
    HRESULT Download();
    // Both flags also stop a transfer under way.
    void Cancel();
    void Terminate();
    bool IsCancelledDownload() const { return m_cancelledFlag.load(); }
    bool IsTerminated() const { return m_terminatedFlag.load(); }

    long GetId() const { return m_id; }
    HRESULT GetResult() const { return m_result.load(); }
    const MarketplaceDownloadSpecifier& GetSpec() const { return m_spec; }
    const COrvanFilePath& GetTargetFile() const { return m_target; }
    COrvanFilePath GetMetadataFile() const;
    uint64_t GetReceivedBytes() const { return m_receivedBytes.load(); }
    // The part of the content address after its last "/".
    CAtlString GetFileName() const;
    void SetAnnotation(ANNOTATION_ID object);
    void SetHeaders(CAtlArray<CAtlString>& headers);
    void GetHeaders(CAtlArray<CAtlString>& headers);
    void NoLongerACandidateForRedirection();
    bool IsCandidate() const { return m_candidate.load(); }

    COrvanFilePath CreateFilePath(const CAtlString& address, bool tagged);
    COrvanFilePath CreateFilePath(const MarketplaceDownloadSpecifier& spec, bool tagged);

    void HandleMetadata();
    void PerformDownload();

    // Byte progress of the transfer, on the worker: 64-bit, percentages
    // never above 100.
    int OnProgress(qint64 received, qint64 total, unsigned long unused, const char* format) override;

    static MarketplaceDownloadSpecifier ParseMarketplaceUrl(const CAtlString& link);
    // The links' own value encoding; empty for anything malformed.
    static CAtlString Decode(const CAtlString& text);
    // The address as it is fetched: https with host, path and port kept for
    // an http or https address with a host; empty for anything else.
    static CAtlString SafeAddress(const CAtlString& address);
    static bool IsDownloadRequired(const CAtlString& link);
    static bool IsDownloadRequired(const COrvanFilePath& shortcut);
    static CAtlString GetUrlFromFile(const COrvanFilePath& shortcut);
    // A file name made from outside text: no separators, no control
    // characters, never empty, "." or "..", at most 200 bytes of UTF-8 with
    // the extension kept.
    static CAtlString MakeDownloadFileName(const CAtlString& stem, const CAtlString& extension);

    static HRESULT Download(long id);
    static CAtlString GetFileName(long id);
    static CAtlString GetUrl(long id);
    static long FindDownloadInProgress(const CAtlString& address, const CGalleryDownload* exclude);
    static void GetExistingDownloads(
        const CAtlString& address, const CGalleryDownload* exclude, CAtlArray<CGalleryDownload*>& out);
    static bool IsDownloadInProgress(const CAtlString& address);
    static bool IsDownloadInProgress(long id);
    static bool IsDownloadCompleted(long id);
    static ANNOTATION_ID GetAnnotation(long id);
    static bool GetCancelledDownloadSpec(long id, MarketplaceDownloadSpecifier& out);
    static bool Cancel(long id);
    static void GetAllDownloads(CAtlArray<CGalleryDownload*>& out);
    // Terminates, joins and destroys every download, then empties the
    // download folder.
    static void CleanUp();

protected:
    // Leaves the registry and waits for the worker. A subclass calls it
    // first in its destructor, so that the worker never reaches a
    // half-destroyed download; later calls do nothing more.
    void EndWork();
    HRESULT ThreadProc() override;
    virtual void Progress(int percent) = 0;
    virtual void DetailProgress(uint64_t received, uint64_t total) = 0;
    virtual void Complete(int result) = 0;

private:
    // Takes the identifier; Enlist then puts the download in the registry.
    void Register();
    void Enlist();
    void DeleteFiles();
    void PostReport();
    COrvanFilePath CreateFilePathFromName(const CAtlString& stem, const CAtlString& extension, bool tagged);

    COrvanFilePath m_target;
    MarketplaceDownloadSpecifier m_spec;
    std::atomic<HRESULT> m_result { 0 };
    long m_id = -1;
    // Read by the worker and the transport while callers set them.
    std::atomic<bool> m_cancelledFlag { false };
    std::atomic<bool> m_terminatedFlag { false };
    std::atomic<bool> m_stopTransfer { false };
    bool m_delayStart = false;
    // Written by the worker, read by callers after the end.
    mutable std::mutex m_memberMutex;
    COrvanFilePath m_metadataFile;
    CAtlArray<CAtlString> m_headers;
    std::atomic<bool> m_candidate { true };
    int m_lastPercent = 0;
    uint64_t m_lastDetailBytes = 0;
    uint64_t m_totalBytes = 0;
    std::atomic<uint64_t> m_receivedBytes { 0 };
};
