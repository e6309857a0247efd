#pragma once

// The stop/go button: state 0 go, 1 stop, 2 reload, each with its picture.

#include "BrowserButton.h"

class StopGoBrowserButton : public BrowserButton {
public:
    StopGoBrowserButton(const CAtlString& id, int width, int height);
    void render(const Context& ctx) override;

    boost::shared_ptr<GXImage> stopImage;
    boost::shared_ptr<GXImage> reloadImage;
    int state = 2;
};
