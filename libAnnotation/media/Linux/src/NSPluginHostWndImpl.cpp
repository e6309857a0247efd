/*
 * Hosts a windowless NPAPI plugin on X11: the plugin paints into an off-screen server pixmap,
 * which is read back as an image for drawing, snapshots and hit tests on a key colour. Sizing
 * comes first, because it fills the window record and creates the pixmap that the expose and
 * read-back steps use; without a pixmap these give up quietly. Input arrives as numeric window
 * messages and goes to the owner as X events. Stream requests, plugin commands and early variable
 * changes are queued and delivered later through timers or a queued signal, in order of arrival.
 */
#include "NSPluginHostWndImpl.h"

#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "NSPluginHostWnd.h"
#include "NSPluginStreamRequest.h"

#include <QBitmap>
#include <QSettings>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// Xlib's default handler ends the process on any error; the renderer's calls
// run under this one instead and fail on their own.
static int g_nsPluginHostWndImplXErrors = 0;

static int NSPluginHostWndImplXErrorHandler(Display*, XErrorEvent*)
{
    // Counts up and is never reset, so guards can nest: each compares the count with its own
    // starting value, and an error inside an inner guard also counts for the outer one.
    ++g_nsPluginHostWndImplXErrors;
    return 0;
}

namespace {

// Swaps the process-wide X error handler for the length of a scope. X errors arrive
// asynchronously, so the syncs at both ends decide which handler receives which error. A null
// display is allowed and skips the syncs.
class NSPluginHostWndImplXGuard {
public:
    explicit NSPluginHostWndImplXGuard(Display* display)
        : m_display(display)
    {
        // Flushes out errors of earlier requests while the previous handler is still installed, so
        // they are not counted against this scope.
        if (m_display)
            XSync(m_display, False);
        m_errors = g_nsPluginHostWndImplXErrors;
        m_previous = XSetErrorHandler(NSPluginHostWndImplXErrorHandler);
    }
    ~NSPluginHostWndImplXGuard()
    {
        // Errors from requests made in this scope must arrive before the old handler returns, or
        // that handler would get them and could end the process.
        if (m_display)
            XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    // Whether an X call since the start failed (waits for the server).
    bool Failed()
    {
        if (m_display)
            XSync(m_display, False);
        return g_nsPluginHostWndImplXErrors != m_errors;
    }

private:
    Display* m_display;
    int m_errors = 0;
    XErrorHandler m_previous = nullptr;
};

// Turns a float side into whole pixels from 1 to MaximumSide, cutting off fractions: 0.4 gives 1
// and 300.7 gives 300.
int NSPluginHostWndImplClampSide(float value)
{
    if (!(value >= 1.0f)) // also NaN
        return 1;
    // Tested before the cast, since converting a float beyond the int range is undefined.
    if (value >= NSPluginHostWnd::MaximumSide)
        return NSPluginHostWnd::MaximumSide;
    return static_cast<int>(value);
}

Display* NSPluginHostWndImplDisplay()
{
    return QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
}

} // namespace

NSPluginHostWndImpl::NSPluginHostWndImpl(NSPluginHostWnd* owner)
    : m_owner(owner)
{
    m_npWindow.type = NPWindowTypeDrawable;
    m_npWindow.ws_info = &m_wsInfo;
    m_streamTimer.setSingleShot(true);
    m_streamTimer.setInterval(5);
    connect(&m_streamTimer, &QTimer::timeout, this, &NSPluginHostWndImpl::timeOutStreamRequestTimer);
    m_stalledTimer.setSingleShot(true);
    m_stalledTimer.setInterval(5);
    // Polls by re-arming itself for as long as the owner reports that there is more to resume.
    connect(&m_stalledTimer, &QTimer::timeout, this, [this] {
        if (m_owner && m_owner->ResumeStalledStreams())
            m_stalledTimer.start();
    });
    m_variableTimer.setSingleShot(true);
    connect(&m_variableTimer, &QTimer::timeout, this, &NSPluginHostWndImpl::timeOutSetVariableDelayTimer);
    // Queued, so commands run from the event loop and not inside the call that reported them. The
    // cast picks the overload without arguments.
    connect(this, &NSPluginHostWndImpl::FSCommand, this,
        static_cast<void (NSPluginHostWndImpl::*)()>(&NSPluginHostWndImpl::DelayedFSCommand),
        Qt::QueuedConnection);
}

NSPluginHostWndImpl::~NSPluginHostWndImpl()
{
    m_owner = nullptr;
    m_streamTimer.stop();
    m_stalledTimer.stop();
    m_variableTimer.stop();
    // Requests still waiting here belong to this object; those already passed to AddNewRequest
    // have left the list and are not touched.
    qDeleteAll(m_streamRequests);
    m_streamRequests.clear();
    m_commands.clear();
    m_commandArguments.clear();
    m_queuedVariables.clear();
    // Uses the display stored while sizing, the one the pixmap and colormap were created on.
    if (Display* display = static_cast<Display*>(m_wsInfo.display)) {
        NSPluginHostWndImplXGuard guard(display);
        if (m_pixmap)
            XFreePixmap(display, m_pixmap);
        if (m_colormap)
            XFreeColormap(display, m_colormap);
    }
}

// Finds a TrueColor visual of the screen's default depth and makes a colormap for it. A new
// colormap is created on each successful call and the caller must free it. Without a display all
// outputs are zero; if no visual fits, depth is still set.
void NSPluginHostWndImpl::getVisualAndColormap(void*& visualOut, unsigned long& colormap, unsigned int& depth)
{
    visualOut = nullptr;
    colormap = 0;
    depth = 0;
    Display* display = NSPluginHostWndImplDisplay();
    if (!display)
        return;
    const int screen = QX11Info::appScreen();
    depth = static_cast<unsigned int>(DefaultDepth(display, screen));

    XVisualInfo wanted;
    std::memset(&wanted, 0, sizeof wanted);
    wanted.screen = screen;
    wanted.depth = static_cast<int>(depth);
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* list
        = XGetVisualInfo(display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
    if (!list)
        return;
    Visual* chosen = nullptr;
    for (int i = 0; i < count && !chosen; ++i) {
        if (depth != 32) {
            chosen = list[i].visual;
            break;
        }
        // At depth 32 a visual qualifies only if Render reports an alpha channel for it; at other
        // depths the first match will do.
        XRenderPictFormat* format = XRenderFindVisualFormat(display, list[i].visual);
        if (format && format->type == PictTypeDirect && format->direct.alphaMask)
            chosen = list[i].visual;
    }
    // Frees just the list; the Visual it pointed to belongs to the display and stays valid.
    XFree(list);
    if (!chosen)
        return;
    visualOut = chosen;
    colormap = XCreateColormap(display, RootWindow(display, screen), chosen, AllocNone);
}

// Refreshes the window record, replaces the pixmap if needed, tells the plugin and then asks it to
// paint. The result is that of SetWindow; a failed repaint does not show in it.
NPError NSPluginHostWndImpl::SizeToFitPluginInstance(RectF rect)
{
    const int width = NSPluginHostWndImplClampSide(rect.Width);
    const int height = NSPluginHostWndImplClampSide(rect.Height);
    const bool changed
        = static_cast<int>(m_npWindow.width) != width || static_cast<int>(m_npWindow.height) != height;

    Display* display = NSPluginHostWndImplDisplay();
    // The next call overwrites m_colormap, so the old id is kept here and freed after SetWindow
    // has given the plugin its replacement.
    const unsigned long oldColormap = m_colormap;
    void* visual = nullptr;
    unsigned int depth = 0;
    {
        NSPluginHostWndImplXGuard guard(display);
        getVisualAndColormap(visual, m_colormap, depth);
    }
    m_npWindow.type = NPWindowTypeDrawable;
    m_npWindow.window = nullptr;
    m_wsInfo.type = 0;
    m_wsInfo.display = display;
    m_wsInfo.visual = visual;
    m_wsInfo.colormap = m_colormap;
    m_wsInfo.depth = depth;
    m_npWindow.ws_info = &m_wsInfo;
    m_npWindow.x = 0;
    m_npWindow.y = 0;
    m_npWindow.width = static_cast<uint32_t>(width);
    m_npWindow.height = static_cast<uint32_t>(height);
    // NPRect runs top, left, bottom, right, so height comes before width: a 300 by 200 window
    // gives 0, 0, 200, 300.
    m_npWindow.clipRect = { 0, 0, static_cast<uint16_t>(height), static_cast<uint16_t>(width) };

    // A repeated call with the same size keeps the existing pixmap; a missing one is tried again
    // even if the size did not change.
    if (display && (changed || !m_pixmap)) {
        NSPluginHostWndImplXGuard guard(display);
        if (m_pixmap)
            XFreePixmap(display, m_pixmap);
        const int screen = QX11Info::appScreen();
        m_pixmap = XCreatePixmap(display, RootWindow(display, screen), static_cast<unsigned int>(width),
            static_cast<unsigned int>(height),
            depth ? depth : static_cast<unsigned int>(DefaultDepth(display, screen)));
        XSync(display, False);
        // XCreatePixmap returns an id even when the server refuses, for instance for lack of
        // memory. The failure shows up only as an error after a sync, and the id must then be
        // dropped.
        if (guard.Failed())
            m_pixmap = 0;
        else
            ++m_pixmapsCreated;
    }

    const NPError result = m_owner ? m_owner->SetWindow(m_npWindow) : NPError(NPERR_GENERIC_ERROR);
    if (display && oldColormap && oldColormap != m_colormap) {
        NSPluginHostWndImplXGuard guard(display);
        XFreeColormap(display, oldColormap);
    }
    SendExpose();
    return result;
}

// Asks the plugin to paint its whole area into the pixmap by a hand-built GraphicsExpose event,
// the way windowless plugins are told to draw on X11. Returns false if there is no owner, display
// or pixmap.
bool NSPluginHostWndImpl::SendExpose()
{
    Display* display = static_cast<Display*>(m_wsInfo.display);
    if (!m_owner || !display || !m_pixmap)
        return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    XGraphicsExposeEvent& expose = event.xgraphicsexpose;
    expose.type = GraphicsExpose;
    expose.serial = 0;
    expose.send_event = False;
    expose.display = display;
    expose.drawable = m_pixmap;
    expose.x = 0;
    expose.y = 0;
    expose.width = static_cast<int>(m_npWindow.width);
    expose.height = static_cast<int>(m_npWindow.height);
    expose.count = 0;
    expose.major_code = 0;
    expose.minor_code = 0;
    // Absorbs X errors the plugin causes on this display while painting. The closing sync also
    // makes the server finish those requests before a caller reads the pixmap.
    NSPluginHostWndImplXGuard guard(display);
    return m_owner->sendFakeEvent(&event);
}

// Translates a message number into the matching X event. For key messages the point is no
// position: X carries the keycode and Y the modifier state. Unknown messages are dropped, and
// without a display the events go out with zero handles and time.
void NSPluginHostWndImpl::OnFlashWindowMessage(unsigned int message, unsigned long wParam, PointF point)
{
    if (!m_owner)
        return;
    Display* display = NSPluginHostWndImplDisplay();
    XEvent event;
    std::memset(&event, 0, sizeof event);
    const int x = static_cast<int>(point.X);
    const int y = static_cast<int>(point.Y);
    const Window window = display ? static_cast<Window>(this->window()->winId()) : 0;
    const Window root = display ? RootWindow(display, QX11Info::appScreen()) : 0;
    const Time time = display ? QX11Info::appTime() : 0;
    switch (message) {
    case 0x0006: // activate
        // Looks at the low 16 bits with bit 0x4 ignored: 2 and 6 give FocusIn, while 0, 1 and 4
        // give FocusOut.
        event.xfocus.type = ((wParam & 0xFFFF) & ~0x4UL) == 2 ? FocusIn : FocusOut;
        event.xfocus.display = display;
        event.xfocus.window = window;
        break;
    case 0x0100: // key down
    case 0x0102: // character
    case 0x0101: // key up
        event.xkey.type = message == 0x0101 ? KeyRelease : KeyPress;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = root;
        event.xkey.time = time;
        event.xkey.keycode = static_cast<unsigned int>(x);
        event.xkey.state = static_cast<unsigned int>(y);
        event.xkey.same_screen = True;
        break;
    case 0x0200: // mouse move
        event.xmotion.type = MotionNotify;
        event.xmotion.display = display;
        event.xmotion.window = window;
        event.xmotion.root = root;
        event.xmotion.time = time;
        event.xmotion.x = event.xmotion.x_root = x;
        event.xmotion.y = event.xmotion.y_root = y;
        event.xmotion.is_hint = 0;
        event.xmotion.same_screen = True;
        break;
    case 0x0201: // left button down
    case 0x0202: // left button up
        event.xbutton.type = message == 0x0201 ? ButtonPress : ButtonRelease;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.root = root;
        event.xbutton.time = time;
        event.xbutton.x = event.xbutton.x_root = x;
        event.xbutton.y = event.xbutton.y_root = y;
        event.xbutton.button = 1;
        event.xbutton.same_screen = True;
        break;
    default:
        return;
    }
    m_owner->sendFakeEvent(&event);
}

// Copies an XImage into a QImage that owns its pixels, so the source may be destroyed afterwards.
// Returns a null image for any layout it does not handle.
QImage NSPluginHostWndImpl::qimageFromXImage(void* source)
{
    const XImage* image = static_cast<const XImage*>(source);
    if (!image || !image->data || image->width <= 0 || image->height <= 0)
        return {};
    QImage::Format format;
    int bytesPerPixel;
    switch (image->depth) {
    case 24:
        format = QImage::Format_RGB32;
        bytesPerPixel = 4;
        break;
    case 16:
        format = QImage::Format_RGB16;
        bytesPerPixel = 2;
        break;
    case 32:
        format = QImage::Format_ARGB32_Premultiplied;
        bytesPerPixel = 4;
        break;
    default:
        // Other layouts would be read past the image's end: no picture.
        return {};
    }
    // Depth does not fix the storage size: a depth 24 image may be packed in 3 bytes per pixel and
    // is refused here. The line length must also hold a full row, so 100 pixels of 4 bytes need at
    // least 400.
    if (image->bits_per_pixel != bytesPerPixel * 8
        || image->bytes_per_line < static_cast<qint64>(image->width) * bytesPerPixel)
        return {};
    QImage result(image->width, image->height, format);
    if (result.isNull())
        return {};
    const int rowBytes = image->width * bytesPerPixel;
    for (int row = 0; row < image->height; ++row) {
        uchar* target = result.scanLine(row);
        // Rows are copied one by one because lines can be padded: three 16-bit pixels use 6 bytes
        // but may occupy 8. The 64-bit product keeps the offset from overflowing.
        std::memcpy(target, image->data + static_cast<qint64>(row) * image->bytes_per_line, rowBytes);
        // Reverses the bytes within each pixel, so A R G B becomes B G R A, the order a 32-bit
        // QImage pixel has in memory on a little-endian machine.
        if (image->byte_order == MSBFirst) {
            for (int i = 0; i < rowBytes; i += bytesPerPixel)
                std::reverse(target + i, target + i + bytesPerPixel);
        }
        // The top byte of a depth 24 pixel carries no defined value, while Format_RGB32 expects
        // 0xFF there: 0x00336699 becomes 0xFF336699.
        if (format == QImage::Format_RGB32) {
            quint32* pixels = reinterpret_cast<quint32*>(target);
            for (int i = 0; i < image->width; ++i)
                pixels[i] |= 0xFF000000u;
        }
    }
    return result;
}

// Reads a rectangle of the plugin's pixmap back from the server. A null result means there was
// nothing to read or the read failed.
QPixmap NSPluginHostWndImpl::createPixmap(int x, int y, int width, int height) const
{
    Display* display = static_cast<Display*>(m_wsInfo.display);
    if (!display || !m_pixmap || width <= 0 || height <= 0)
        return {};
    QImage picture;
    {
        NSPluginHostWndImplXGuard guard(display);
        // A rectangle reaching outside the pixmap is an X error and yields null; the guard keeps
        // that error from reaching the default handler.
        XImage* image = XGetImage(display, m_pixmap, x, y, static_cast<unsigned int>(width),
            static_cast<unsigned int>(height), AllPlanes, ZPixmap);
        if (!image)
            return {};
        picture = qimageFromXImage(image);
        XDestroyImage(image);
    }
    if (picture.isNull())
        return {};
    return QPixmap::fromImage(picture);
}

// Repaints the plugin, reads the result back and draws it at the destination, with the key colour
// cut out if the owner is transparent.
void NSPluginHostWndImpl::DrawBitmapIntoGraphics(
    const boost::shared_ptr<GXGraphicsContext>& context, RectF destination, unsigned int colourKey)
{
    SendExpose();
    QPixmap pixmap
        = createPixmap(0, 0, static_cast<int>(m_npWindow.width), static_cast<int>(m_npWindow.height));
    // Stored even if no picture could be read, because IsPixelTransparent compares against the
    // latest key.
    m_colourKey = colourKey;
    if (pixmap.isNull())
        return;
    if (m_owner && m_owner->isTransparent()) {
        // The key holds red in its lowest byte: 0x00FF8000 means red 0, green 128, blue 255.
        const QColor key(colourKey & 0xFF, (colourKey >> 8) & 0xFF, (colourKey >> 16) & 0xFF, 255);
        // MaskInColor makes the pixels equal to the key transparent; near matches stay visible.
        pixmap.setMask(pixmap.createMaskFromColor(key, Qt::MaskInColor));
    }
    boost::shared_ptr<GXBitmap> bitmap = GXBitmap::FromPixmap(pixmap);
    if (context && bitmap)
        context->DrawImage(bitmap, destination);
}

// Returns the pixmap as last painted, without asking for a repaint and without cutting out the key
// colour.
boost::shared_ptr<GXBitmap> NSPluginHostWndImpl::GetFlashSnapshotAsGXBitmapPtr()
{
    const QPixmap pixmap
        = createPixmap(0, 0, static_cast<int>(m_npWindow.width), static_cast<int>(m_npWindow.height));
    if (pixmap.isNull())
        return {};
    return GXBitmap::FromPixmap(pixmap);
}

// Hit test against the key colour of the last draw, on the pixmap as it stands. Each call reads
// the whole picture back from the server, which makes it costly for frequent use.
bool NSPluginHostWndImpl::IsPixelTransparent(PointF point)
{
    if (!m_owner || !m_owner->isTransparent())
        return false;
    const QPixmap pixmap
        = createPixmap(0, 0, static_cast<int>(m_npWindow.width), static_cast<int>(m_npWindow.height));
    const QImage image = pixmap.toImage();
    const int x = static_cast<int>(point.X);
    const int y = static_cast<int>(point.Y);
    // A point outside the picture is not transparent.
    if (image.isNull() || !image.valid(x, y))
        return false;
    const QRgb pixel = image.pixel(x, y);
    // Packs the pixel in the key's byte order, red lowest, so red 0, green 128, blue 255 gives
    // 0xFF8000. Alpha is left out.
    const unsigned int bgr = (qRed(pixel)) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16);
    return bgr == m_colourKey;
}

// Takes over the request until the timer passes it to the owner. Each call restarts the 5 ms wait,
// so a burst of requests is handled in one go.
void NSPluginHostWndImpl::StartStreamRequestTimer(NSPluginStreamRequest* request)
{
    m_streamRequests.append(request);
    m_streamTimer.start();
}

void NSPluginHostWndImpl::StartStalledStreamTimer()
{
    // Unlike the request timer, a running wait is not restarted, so frequent calls cannot keep
    // postponing it.
    if (!m_stalledTimer.isActive())
        m_stalledTimer.start();
}

void NSPluginHostWndImpl::timeOutStreamRequestTimer()
{
    if (!m_owner)
        return;
    // The owner's calls below may run an event loop and let this timer fire again. The nested call
    // then only re-arms the timer, so requests added meanwhile are not lost.
    if (m_streamBusy) {
        m_streamTimer.start();
        return;
    }
    m_streamBusy = true;
    // Each request leaves the list before the owner sees it, so the destructor cannot delete it a
    // second time.
    while (!m_streamRequests.isEmpty())
        m_owner->AddNewRequest(m_streamRequests.takeFirst());
    m_owner->StreamRequestTimerFired();
    m_streamBusy = false;
}

void NSPluginHostWndImpl::fscommand(const CAtlStringA& command, const CAtlStringA& arguments)
{
    // The two lists run in parallel: entry n of one belongs to entry n of the other, so they must
    // be filled and emptied together.
    m_commands.append(command);
    m_commandArguments.append(arguments);
    Q_EMIT FSCommand();
}

void NSPluginHostWndImpl::DelayedFSCommand()
{
    // The first queued signal delivers everything waiting; signals queued for the same commands
    // then find the lists empty and do nothing.
    while (!m_commands.isEmpty() && !m_commandArguments.isEmpty()) {
        const CAtlStringA command = m_commands.takeFirst();
        const CAtlStringA arguments = m_commandArguments.takeFirst();
        DelayedFSCommand(command, arguments);
    }
}

void NSPluginHostWndImpl::DelayedFSCommand(CAtlStringA command, CAtlStringA arguments)
{
    if (m_owner)
        m_owner->FSCommandHandler(command, arguments);
}

// Holds a variable change back until the start-up delay is over. True means the change was kept
// for later delivery; false means the delay has already fired and nothing was stored. The pending
// id stays set after firing, which is how later calls reach the false branch.
bool NSPluginHostWndImpl::initSetVariableDelayTimer(
    int flashId, const CAtlString& variable, const CAtlString& value)
{
    if (m_pendingFlashId != NoPendingFlashId) {
        if (m_delayFired)
            return false;
        // Behind the waiting one, so a newer state is never overwritten by an
        // older one.
        m_queuedVariables.append({ flashId, variable, value });
        return true;
    }
    m_pendingFlashId = flashId;
    m_pendingVariable = variable;
    m_pendingValue = value;
    // The delay is in milliseconds. A missing, non-numeric, zero or negative setting gives 4000.
    int delay = QSettings().value(QStringLiteral("initPersistenceTimer"), 0).toInt();
    if (delay <= 0)
        delay = 4000;
    m_variableTimer.start(delay);
    return true;
}

void NSPluginHostWndImpl::timeOutSetVariableDelayTimer()
{
    // Set before delivery starts, so a change requested while the owner is being called is turned
    // down and not added to the queue.
    m_delayFired = true;
    if (!m_owner)
        return;
    // The first change goes out ahead of the queue, so for values 1, 2 and 3 set in that order on
    // one variable, 3 is written last and remains.
    m_owner->SetVariable(m_pendingFlashId, m_pendingVariable, m_pendingValue);
    while (m_owner && !m_queuedVariables.isEmpty()) {
        const QueuedVariable next = m_queuedVariables.takeFirst();
        m_owner->SetVariable(next.flashId, next.variable, next.value);
    }
}
