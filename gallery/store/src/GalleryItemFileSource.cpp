/*
 * Keeps a per-thread stack of sources linked through m_previous: construction pushes, destruction
 * pops, and Of walks from the innermost outward to the first one for the given collection, or
 * gives null. Sources must therefore be destroyed on their own thread in reverse order of
 * construction, or the chain would name a dead one.
 */
#include "GalleryItemFileSource.h"

#include "COrvanFilePath.h"
#include "GalleryContentPath.h"

namespace {

// The innermost source of the thread; each names the one it covers.
thread_local GalleryItemFileSource* innermostItemFileSource = nullptr;

} // namespace

GalleryItemFileSource::GalleryItemFileSource(const CGalleryManifest* collection)
    : m_collection(collection)
    , m_previous(innermostItemFileSource)
{
    innermostItemFileSource = this;
}

GalleryItemFileSource::~GalleryItemFileSource()
{
    innermostItemFileSource = m_previous;
}

GalleryItemFileSource* GalleryItemFileSource::Of(const CGalleryManifest* collection)
{
    for (GalleryItemFileSource* source = innermostItemFileSource; source; source = source->m_previous) {
        if (source->m_collection == collection)
            return source;
    }
    return nullptr;
}

std::string GalleryItemFileSource::PathOf(const wchar_t* href)
{
    const CAtlString normal = GalleryContentPath::NormalizeHref(href);
    return normal.IsEmpty() ? std::string()
                            : std::string(COrvanFilePath(normal).GetFilePathStringA_UTF8().GetString());
}
