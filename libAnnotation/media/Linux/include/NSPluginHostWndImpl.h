#pragma once

// The never-shown widget behind one plug-in instance: the off-screen X
// pixmap the plug-in paints into (windowless), the synthetic X events that
// ask it to paint and carry input, the read-back of the picture, and the
// instance's timers and queues (streams, commands, the delayed variable).
// Every X call that may fail runs under an error handler of its own, so a
// bad request fails the drawing instead of ending the process.

#include "CAtlString.h"
#include "CAtlStringA.h"
#include "PointF.h"
#include "RectF.h"
#include "npapi.h"

#include <boost/shared_ptr.hpp>

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class GXBitmap;
class GXGraphicsContext;
class NSPluginHostWnd;
struct NSPluginStreamRequest;

class NSPluginHostWndImpl : public QWidget {
    Q_OBJECT
public:
    explicit NSPluginHostWndImpl(NSPluginHostWnd* owner);
    ~NSPluginHostWndImpl() override;

    // Sides are clamped to 1..NSPluginHostWnd::MaximumSide.
    NPError SizeToFitPluginInstance(RectF rect);
    NPError ResizeInternalFlashControlToScreenPixels(RectF rect) { return SizeToFitPluginInstance(rect); }
    // Outputs stay cleared when X has no fitting visual.
    void getVisualAndColormap(void*& visual, unsigned long& colormap, unsigned int& depth);
    void OnFlashWindowMessage(unsigned int message, unsigned long wParam, PointF point);
    void DrawBitmapIntoGraphics(
        const boost::shared_ptr<GXGraphicsContext>& context, RectF destination, unsigned int colourKey);
    // Null when the pixmap cannot be read.
    QPixmap createPixmap(int x, int y, int width, int height) const;
    // A picture of an X image; null for a layout it cannot read.
    static QImage qimageFromXImage(void* image);
    boost::shared_ptr<GXBitmap> GetFlashSnapshotAsGXBitmapPtr();
    bool IsPixelTransparent(PointF point);
    void* GetDisplay() const { return m_wsInfo.display; }
    unsigned long Pixmap() const { return m_pixmap; }
    int PixmapsCreated() const { return m_pixmapsCreated; }
    unsigned int ColourKey() const { return m_colourKey; }

    void PauseFlashControl() { m_active = false; }
    void ResumeFlashControl() { m_active = true; }
    void DisplayBitmap(float value, bool) { m_displayValue = value; }
    void HideBitmap() { }

    void StartStreamRequestTimer(NSPluginStreamRequest* request);
    void StartStalledStreamTimer();
    void fscommand(const CAtlStringA& command, const CAtlStringA& arguments);
    bool initSetVariableDelayTimer(int flashId, const CAtlString& variable, const CAtlString& value);
    bool IsSetVariablePending() const { return m_pendingFlashId != NoPendingFlashId; }

    // Sends the synthetic GraphicsExpose over the whole pixmap.
    bool SendExpose();

Q_SIGNALS:
    void FSCommand();

public Q_SLOTS:
    void timeOutStreamRequestTimer();
    void timeOutSetVariableDelayTimer();
    void DelayedFSCommand();
    void DelayedFSCommand(CAtlStringA command, CAtlStringA arguments);

private:
    static constexpr int NoPendingFlashId = -99;

    NSPluginHostWnd* m_owner = nullptr;
    NPWindow m_npWindow = {};
    bool m_windowless = true;
    bool m_transparent = false;
    bool m_active = true;
    bool m_streamBusy = false;
    NPSetWindowCallbackStruct m_wsInfo = {};
    unsigned long m_pixmap = 0;
    unsigned long m_colormap = 0;
    int m_pixmapsCreated = 0;
    float m_displayValue = 0;
    unsigned int m_colourKey = 0;
    QList<NSPluginStreamRequest*> m_streamRequests;
    QList<CAtlStringA> m_commands;
    QList<CAtlStringA> m_commandArguments;
    struct QueuedVariable {
        int flashId;
        CAtlString variable;
        CAtlString value;
    };
    // Values that came while the first delayed one waited, sent after it.
    QList<QueuedVariable> m_queuedVariables;
    int m_pendingFlashId = NoPendingFlashId;
    bool m_delayFired = false;
    CAtlString m_pendingVariable;
    CAtlString m_pendingValue;
    QTimer m_streamTimer;
    QTimer m_stalledTimer;
    QTimer m_variableTimer;
};
