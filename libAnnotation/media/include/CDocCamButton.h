#pragma once

// A button of the document-camera window (close, stop): the host's picture
// named by the id, faded while disabled. A click is a press and a release
// on the button.

#include "CAtlString.h"
#include "IDocCamWidget.h"
#include "PointF.h"
#include "RectF.h"

class GXImage;

class CDocCamButton : public IDocCamWidget {
public:
    // How far a disabled picture is faded (of 255).
    static constexpr long DisabledFade = 180;

    CDocCamButton(const CAtlString& id, bool disabled);
    ~CDocCamButton() override;

    void Render(const boost::shared_ptr<GXGraphicsContext>& context) override;
    // The half-open hit rectangle.
    virtual bool IsHit(PointF point);
    // Tracks the press; true for a release on the button while pressed.
    // redraw is set when the look may have changed.
    virtual bool IsClicked(PointF point, bool pressed, bool& redraw);
    virtual void SetPosition(const RectF& rect);
    virtual void SetDepressed(bool on) { m_bDepressed = on; }
    virtual void SetDisabled(bool on) { m_bDisabled = on; }
    virtual void SetHover(bool on) { m_bHover = on; }

    const RectF& HitRect() const { return m_HitRect; }
    const RectF& IconRect() const { return m_IconRect; }
    bool IsDepressed() const { return m_bDepressed; }
    bool IsDisabled() const { return m_bDisabled; }
    bool IsHover() const { return m_bHover; }

protected:
    // Draws a picture, faded when disabled.
    void RenderImage(const boost::shared_ptr<GXGraphicsContext>& context,
        const boost::shared_ptr<GXImage>& image, const RectF& rect);

    boost::shared_ptr<GXImage> m_pImage;
    RectF m_IconRect;
    RectF m_HitRect;
    bool m_bDepressed = false;
    bool m_bDisabled = false;
    bool m_bHover = false;
};
