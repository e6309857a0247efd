#pragma once

// An imported vector drawing (type 7): a compound of ordinary page objects
// shown through one cached bitmap, rebuilt only when the object is resized
// well beyond or below the size it was drawn for, or its look changed.
// Children are cached fully opaque; the object's opacity (that of its
// first child) is applied when the bitmap is drawn.

#include "CCompoundAnnotation.h"
#include "ICachableAnnotation.h"

#include <boost/shared_ptr.hpp>

class GXBitmap;

class CoAnnotationMetafile : public CCompoundAnnotation, public virtual ICachableAnnotation {
public:
    // The cache is kept while the object stays within these factors of
    // the size it was made for.
    static constexpr double CacheGrowLimit = 1.75;
    static constexpr double CacheShrinkLimit = 0.25;
    // The cache's longest side in pixels: the object's size comes from the
    // page, so a larger one is drawn scaled down, keeping its aspect.
    static constexpr int MaxCacheSide = 4096;

    explicit CoAnnotationMetafile(ITempFileManager* workingSet);
    ~CoAnnotationMetafile() override;

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // The children; point-sized ones (no extent either way) are dropped.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CCompoundAnnotation::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF update, bool thumbnail, float scale) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_METAFILE; }

    // ICachableAnnotation: drops the cache; the next draw makes it anew.
    void UpdateCache() override;

    // The cache for rect (the object's rectangle grown by 1), rebuilt when
    // needed.
    boost::shared_ptr<GXBitmap> GetCachedImage(const RectF& rect);

protected:
    boost::shared_ptr<GXBitmap> m_pCachedImage;
    RectF m_CachedRect { 0, 0, 0, 0 };
    bool m_bCacheDirty = false;

private:
    bool IsFilledChild(IAnnotation4Base* child);
};
