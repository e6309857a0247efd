#pragma once

// The set-home button: shown pressed while disabled, that is while the
// object's address is its home address.

#include "BrowserButton.h"

class SetHomeBrowserButton : public BrowserButton {
public:
    SetHomeBrowserButton(const CAtlString& id, int width, int height);
    void render(const Context& ctx) override;
    virtual void setEnabled(bool on) { enabled = on; }

    bool enabled = true;
};
