#pragma once

// The host's maker of graph engines and renderers. No code here implements
// it: a host registers one (CAnnotationManipulator::RegisterGraphFactory)
// before any 2-D graph is made.

#include <boost/shared_ptr.hpp>

class IGraphEngine;
class IGraphRenderer;

class IAnnotationGraphFactory {
public:
    virtual ~IAnnotationGraphFactory() = default;

    virtual boost::shared_ptr<IGraphEngine> CreateGraphEngine() = 0;
    virtual boost::shared_ptr<IGraphRenderer> CreateGraphRenderer() = 0;
};
