#pragma once

// The components of a graph's button drawer, their pictures (from the host's
// resource provider) and their layout in a row under the plot.

#include "ComponentInfo.h"
#include "RectF.h"

#include <boost/shared_ptr.hpp>
#include <map>

class DrawerInterface {
public:
    enum DrawerComponent {
        Gridlines = 0,
        Coordinates = 1,
        BestFit = 2,
        Numbers = 3,
        Labels = 4,
        Spacer = 5,
        Plus = 6,
        Minus = 7,
        Pan = 8
    };
    static constexpr int ComponentCount = 9;

    // Makes the components with their pictures; gridlines, numbers and
    // labels start active.
    void initComponents();
    // The spacer takes what the buttons leave of the width; every component
    // 11 below the drawer's top, 6 apart.
    void layoutComponents();
    // Active or normal, unless disabled.
    void setActive(DrawerComponent component, bool on);
    // Empty before initComponents or for another value.
    boost::shared_ptr<ComponentInfo> component(int which) const;

    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

private:
    std::map<int, boost::shared_ptr<ComponentInfo>> m_components;
};
