#pragma once

// The divider between the history and the home buttons: a dark and a light
// line; no picture and no action.

#include "BrowserButton.h"

class Seperator : public BrowserButton {
public:
    Seperator();
    void setPosition(float x, float y, float w, float h) override;
    void render(const Context& ctx) override;
};
