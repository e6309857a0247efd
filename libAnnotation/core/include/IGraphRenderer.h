#pragma once

// The host's renderer that draws a 2-D graph's engine. The graph library
// adds the operations it calls, in the order of their virtual slots.

class IGraphRenderer {
public:
    virtual ~IGraphRenderer() = default;
};
