#pragma once

// The host's graph engine behind one 2-D graph object: it computes what the
// graph shows. The graph library adds the operations it calls, in the order
// of their virtual slots; property names are in GraphPropertyKeys.h.

class IGraphEngine {
public:
    virtual ~IGraphEngine() = default;
};
