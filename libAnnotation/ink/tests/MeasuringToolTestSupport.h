#pragma once

// What the measuring-tool tests share: a redraw recorder, a provider with a
// flip-button picture, a scope that puts the host's provider back, and a
// printer's drawing context.

#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "IAnnotationResource.h"
#include "IRedrawAdvise.h"
#include "RecordingResource.h"

#include <QPainter>
#include <QPixmap>
#include <boost/shared_ptr.hpp>
#include <vector>

namespace inktest {

class RecordingRedraws : public IRedrawAdvise {
public:
    void RequestRedraw(unsigned int id) override { ids.push_back(id); }
    void RequestRedraw(tagRECT rect) override { rects.push_back(rect); }
    std::vector<unsigned int> ids;
    std::vector<tagRECT> rects;
};

// A provider that also has a flip-button picture.
class FlipButtonResource : public RecordingResource {
public:
    boost::shared_ptr<GXImage> GetFlipButtonImage() override
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return boost::shared_ptr<GXImage>(new GXImage(pixmap));
    }
};

// Puts the host's provider back at the end of a test.
struct ResourceProviderScope {
    explicit ResourceProviderScope(const boost::shared_ptr<IAnnotationResource>& provider)
        : saved(pAnnotationResource_G)
    {
        pAnnotationResource_G = provider;
    }
    ~ResourceProviderScope() { pAnnotationResource_G = saved; }
    boost::shared_ptr<IAnnotationResource> saved;
};

// A context of a printer.
class PrintContext : public GXGraphicsContext {
public:
    explicit PrintContext(const boost::shared_ptr<QPainter>& painter)
        : GXGraphicsContext(painter)
    {
    }
    bool IsPrint() const override { return true; }
};

} // namespace inktest
