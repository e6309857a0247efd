#pragma once

// The gap between the drawer's switches and its view buttons: draws nothing.

#include "ComponentInfo.h"

class SpacerButtonComponentInfo : public ComponentInfo {
public:
    explicit SpacerButtonComponentInfo(const RectF& rect);
    void render(const Context& context, const PointF& origin) override;
};
