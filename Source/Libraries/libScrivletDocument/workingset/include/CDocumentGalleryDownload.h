#pragma once

// A gallery-item download bound to a lesson: it keeps the lesson alive and
// tells the lesson's event hub of its progress (content downloads) and its
// end, on its worker thread. The events carry the download as a
// CDocumentGalleryDownload* in their void*.

#include "CGalleryDownload.h"
#include "GalleryDownloadType.h"

#include <boost/shared_ptr.hpp>

class IScrivletDocument;

class CDocumentGalleryDownload : public CGalleryDownload {
public:
    CDocumentGalleryDownload(GalleryDownloadType type, const MarketplaceDownloadSpecifier& spec,
        const boost::shared_ptr<IScrivletDocument>& document, int pageIndex, void* data);
    CDocumentGalleryDownload(GalleryDownloadType type, const CAtlString& address,
        const boost::shared_ptr<IScrivletDocument>& document, float width, float height, int pageIndex,
        void* data);
    ~CDocumentGalleryDownload() override;

    // A standalone download becomes a preview; other kinds stay.
    void ChangeDownloadTypeToPreview();

    GalleryDownloadType GetType() const { return m_type.load(); }
    const boost::shared_ptr<IScrivletDocument>& GetDocument() const { return m_document; }
    void* GetData() const { return m_data; }
    int GetPageIndex() const { return m_pageIndex; }
    long GetMainDownloadId() const { return m_mainDownloadId.load(); }
    void SetMainDownloadId(long id) { m_mainDownloadId.store(id); }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }

protected:
    void Progress(int percent) override;
    void DetailProgress(uint64_t received, uint64_t total) override;
    void Complete(int result) override;

private:
    boost::shared_ptr<IScrivletDocument> m_document;
    void* m_data = nullptr;
    int m_pageIndex = 0;
    // Changed by callers while the worker may read it.
    std::atomic<GalleryDownloadType> m_type;
    std::atomic<long> m_mainDownloadId { -1 };
    float m_width = 0;
    float m_height = 0;
};
