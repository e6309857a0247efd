/*
 * Passes the progress and the end of a gallery download on to the document's notifier. The base
 * class runs the transfer and calls Progress and Complete from its worker; the download type
 * decides which notifier call follows. Without a document nothing is reported.
 */
#include "CDocumentGalleryDownload.h"

#include "CScrivletNotifier.h"
#include "IScrivletDocument.h"

CDocumentGalleryDownload::CDocumentGalleryDownload(GalleryDownloadType type,
    const MarketplaceDownloadSpecifier& spec, const boost::shared_ptr<IScrivletDocument>& document,
    int pageIndex, void* data)
    : CGalleryDownload(spec)
    , m_document(document)
    , m_data(data)
    , m_pageIndex(pageIndex)
    , m_type(type)
{
}

CDocumentGalleryDownload::CDocumentGalleryDownload(GalleryDownloadType type, const CAtlString& address,
    const boost::shared_ptr<IScrivletDocument>& document, float width, float height, int pageIndex,
    void* data)
    : CGalleryDownload(address)
    , m_document(document)
    , m_data(data)
    , m_pageIndex(pageIndex)
    , m_type(type)
    , m_width(width)
    , m_height(height)
{
}

CDocumentGalleryDownload::~CDocumentGalleryDownload()
{
    // The worker calls into this class: it must be done before the members go.
    EndWork();
}

// Changes the type in one atomic step, and only from standalone: a download that already has
// another type keeps it, even if the worker reads the type meanwhile.
void CDocumentGalleryDownload::ChangeDownloadTypeToPreview()
{
    GalleryDownloadType expected = DOWNLOAD_STANDALONE;
    m_type.compare_exchange_strong(expected, DOWNLOAD_PREVIEW);
}

// The other types get no progress calls, only the one at the end.
void CDocumentGalleryDownload::Progress(int percent)
{
    if (GetType() == DOWNLOAD_CONTENT && m_document)
        m_document->GetNotifier()->DocumentDownloadProgress(GetId(), percent);
}

void CDocumentGalleryDownload::DetailProgress(uint64_t, uint64_t) { }

void CDocumentGalleryDownload::Complete(int result)
{
    if (!m_document)
        return;
    switch (GetType()) {
    case DOWNLOAD_STANDALONE:
    case DOWNLOAD_PREVIEW:
    case DOWNLOAD_CONTENT:
        // The notifier receives this object as an untyped pointer, so a receiver must cast it back
        // to CDocumentGalleryDownload.
        m_document->GetNotifier()->DocumentDownloadCompleted(result, static_cast<void*>(this));
        break;
    case DOWNLOAD_GALLERY_PREVIEW:
    case DOWNLOAD_GALLERY_CONTENT:
        m_document->GetNotifier()->GalleryDownloadCompleted(result, static_cast<void*>(this));
        break;
    }
}
