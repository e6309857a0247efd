#pragma once

// The engraved line between groups of the document-camera control bar.

#include "IDocCamWidget.h"
#include "RectF.h"

class CDocCamDrawerSeparator : public IDocCamWidget {
public:
    ~CDocCamDrawerSeparator() override = default;
    void Render(const boost::shared_ptr<GXGraphicsContext>& context) override;
    void SetPosition(const RectF& rect) { m_Position = rect; }
    const RectF& Position() const { return m_Position; }

private:
    RectF m_Position { 0, 0, 0, 0 };
};
