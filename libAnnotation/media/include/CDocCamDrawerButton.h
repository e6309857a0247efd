#pragma once

// A button of the document-camera control bar: a 16 x 16 icon in a 28 x 28
// cell with hover, pressed and selected looks, a menu mark for buttons that
// open a host menu, and a tooltip one second after the pointer came.

#include "CDocCamButton.h"

#include <cstdint>

class CDocCamDrawerButton : public CDocCamButton {
public:
    // Milliseconds of hovering before the tooltip shows.
    static constexpr uint32_t ToolTipDelay = 1000;

    CDocCamDrawerButton(const CAtlString& id, bool menu);
    ~CDocCamDrawerButton() override;

    void Render(const boost::shared_ptr<GXGraphicsContext>& context) override;
    bool IsClicked(PointF point, bool pressed, bool& redraw) override;
    void SetPosition(const RectF& rect) override;
    void SetHover(bool on) override;
    // The tooltip stays within this area across.
    void SetClippingArea(const RectF& rect);
    void SetSelected(bool on) { m_bSelected = on; }
    // The tooltip box above anchor.
    void RenderToolTip(const boost::shared_ptr<GXGraphicsContext>& context, const PointF& anchor);

    bool IsSelected() const { return m_bSelected; }
    const CAtlString& Id() const { return m_Id; }
    uint32_t ToolTipDue() const { return m_ToolTipDue; }
    // The translated tooltip of the id; empty for an id without one.
    CAtlString ToolTipText() const;
    // Where the last tooltip box was drawn.
    const RectF& LastToolTipBox() const { return m_LastToolTipBox; }

private:
    boost::shared_ptr<GXImage> m_pMenuMark;
    bool m_bMenuButton = false;
    bool m_bSelected = false;
    CAtlString m_Id;
    uint32_t m_ToolTipDue = 0;
    RectF m_ClippingArea;
    int32_t m_PressHighlight = 0;
    RectF m_LastToolTipBox;
};
