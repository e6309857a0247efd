#pragma once

// The host's sink that puts a new label object in place of a 2-D graph's
// label; only the host implements it.

#include "CComPtr.h"
#include "IAnnotation4Graph2D.h"

class IAnnotation4Base;

class IRebuildAdvise {
public:
    virtual ~IRebuildAdvise() = default;
    // newLabel empty: the graph is to have no label of that kind.
    virtual void RebuildLabel(CComPtr<IAnnotation4Base> graph, CComPtr<IAnnotation4Base> newLabel,
        const IAnnotation4Graph2D::LabelType_t& kind)
        = 0;
};
