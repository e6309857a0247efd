/*
 * Relays events between a hosted movie's content, the host components looked up by UUID, and the
 * page that owns the movie. addFlashListeners subscribes to what the content sends, and its
 * lambdas pass variables, saved state, window settings and ink to the handlers here. In the other
 * direction, the host-event methods look up a component and send it the event under the page's id.
 * That id is the address throughout: listeners receive events with an id and drop those that are
 * not for this container. Ink runs as a session: open, add strokes, then ask for text or options,
 * which answers and closes it.
 */
#include "CEnhancedFlashContainer.h"

#include "CBoardIDData.h"
#include "CGenPtr.h"
#include "CRGBColour.h"
#include "CVOInkRecognizer.h"
#include "Color.h"
#include "GXBitmap.h"
#include "IFlashAnnotation.h"
#include "IFlashCommunicationComponent.h"
#include "IMessageHostComponent.h"
#include "IORVANInkRecognizer.h"
#include "IPenHostComponent.h"
#include "IPenTrayHostComponent.h"
#include "IPersistenceHostComponent.h"
#include "ITextRecognitionHostComponent.h"
#include "IWindowControlHostComponent.h"
#include "libEnhancedFlash.h"

#include <QString>

#include <charconv>
#include <climits>
#include <cmath>
#include <cwchar>
#include <string>

namespace {

// Content texts are UTF-8 from the plug-in; broken sequences become U+FFFD.
CAtlString EnhancedFlashFromUtf8(const CAtlStringA& text)
{
    return CAtlString(QString::fromUtf8(text.GetString(), text.GetLength()));
}

// A float as the C library reads it in the "C" locale, whatever the
// process's locale: leading blanks, a sign, digits; 0 when none or not finite.
float EnhancedFlashReadFloat(const CAtlString& text)
{
    std::string narrow;
    const wchar_t* p = text.GetString();
    while (*p == L' ' || (*p >= L'\t' && *p <= L'\r'))
        ++p;
    // std::from_chars accepts a minus sign but no leading plus, so the plus is dropped here;
    // without this, "+5" would read as 0.
    if (*p == L'+')
        ++p;
    // Copying ends at the first character outside ASCII and after 64 characters, so the narrowing
    // cast below cannot change a character.
    for (; *p && narrow.size() < 64; ++p) {
        if (*p > 0x7F)
            break;
        narrow.push_back(static_cast<char>(*p));
    }
    float value = 0.0f;
    const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    // Trailing text is no error, as from_chars stops where the number ends: "12.5px" gives 12.5.
    // An out-of-range number sets ec, and the words "inf" and "nan" parse but fail the finite
    // test, so these give 0.
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0f;
    return value;
}

} // namespace

CEnhancedFlashContainer::CEnhancedFlashContainer(IFlashAnnotation* page)
    : m_page(page)
{
}

// The recogniser belongs to the container and goes with it. Listeners still
// attached would call a destroyed object: they go too (ids are never
// reused, so a second removal is harmless).
CEnhancedFlashContainer::~CEnhancedFlashContainer()
{
    removeFlashListeners();
}

int CEnhancedFlashContainer::ReadIntText(const CAtlString& text)
{
    // Base 0 lets the prefix choose the base: "31", "0x1F" and "037" all give 31. Text without a
    // number gives 0.
    const long value = std::wcstol(text.GetString(), nullptr, 0);
    // Where long has 64 bits it can hold more than an int, so the value is clamped instead of
    // wrapping: "3000000000" gives 2147483647.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int CEnhancedFlashContainer::GetEnhancedFlashID()
{
    // Without a page the id is -1, so after SetParentInvalid the id checks in the handlers turn
    // away events for any other id.
    return m_page ? m_page->GetEnhancedFlashID() : -1;
}

bool CEnhancedFlashContainer::isTransparent()
{
    // Either source is enough: the page's own setting, or the flag that OnWndTransparentColor sets
    // when the content names a key colour.
    if (m_page && m_page->IsTransparent())
        return true;
    return m_transparent;
}

void CEnhancedFlashContainer::SetActive(bool active)
{
    m_active = active;
}

bool CEnhancedFlashContainer::IsScaleModeSetToNoScale()
{
    return m_noScale;
}

boost::shared_ptr<GXBitmap> CEnhancedFlashContainer::GetFlashSnapshotAsGXBitmapPtr(bool)
{
    // There is no picture at this level, so IsPixelTransparent below answers false;
    // CNSPluginHostFlashContainer supplies a snapshot from its plug-in instance.
    return {};
}

void CEnhancedFlashContainer::SetParentInvalid()
{
    // The page is not owned here, only pointed to. Clearing the pointer makes the pen and
    // persistence methods return early and turns the id into -1.
    m_page = nullptr;
}

void CEnhancedFlashContainer::blockFlashListeners() { }

void CEnhancedFlashContainer::unblockFlashListeners() { }

void CEnhancedFlashContainer::addFlashListeners()
{
    // The lambdas capture this, so they must be detached before the container dies, and the ids
    // stored here are the means to do that. Call this once before each removeFlashListeners: a
    // second call would overwrite the ids, and the earlier lambdas could no longer be removed.
    CGenPtr<IFlashCommunicationComponent> hub(UUID_IFlashCommunicationComponent);
    if (hub.IsBound() && hub.get()) {
        m_setVariableListener = hub->addSetVariableListener(
            [this](int id, CAtlString variable, CAtlString value) { SetVariable(id, variable, value); });
    }
    CGenPtr<ITextRecognitionHostComponent> text(UUID_ITextRecognitionHostComponent);
    if (text.IsBound() && text.get()) {
        m_openSessionListener
            = text->addOpenSessionListener([this](int id, int stamp) { OnTextOpenSession(id, stamp); });
        m_getTextListener = text->addGetTextListener([this](int id, int stamp) { OnTextGetText(id, stamp); });
        m_getTextOptionsListener
            = text->addGetTextOptionsListener([this](int id, int stamp) { OnTextGetTextOptions(id, stamp); });
        m_addStrokeListener
            = text->addAddStrokeListener([this](int id, int stamp, int count, CAtlString points) {
                  OnTextAddStroke(id, stamp, count, points);
              });
    }
    CGenPtr<IPersistenceHostComponent> persistence(UUID_IPersistenceHostComponent);
    if (persistence.IsBound() && persistence.get()) {
        m_setStateListener
            = persistence->addOnSetStateListener([this](int id, CAtlString state, CAtlString resources) {
                  HandlePersistSetState(id, state, resources);
              });
    }
    CGenPtr<IWindowControlHostComponent> window(UUID_IWindowControlHostComponent);
    if (window.IsBound() && window.get()) {
        m_transparentColorListener
            = window->addonTransparentColorListener([this](int id, int r, int g, int b, bool through) {
                  OnWndTransparentColor(id, r, g, b, through);
              });
        m_scaleModeListener = window->addsetScaleModeToNoScaleListener(
            [this](int id, bool noScale) { onWndSetScaleMode(id, noScale); });
    }
}

void CEnhancedFlashContainer::removeFlashListeners()
{
    // The components are looked up again rather than held since addFlashListeners, and one that
    // cannot be found is skipped. The stored ids are not reset.
    CGenPtr<IFlashCommunicationComponent> hub(UUID_IFlashCommunicationComponent);
    if (auto* p = hub.get())
        p->removeSetVariableListener(m_setVariableListener);
    CGenPtr<ITextRecognitionHostComponent> text(UUID_ITextRecognitionHostComponent);
    if (auto* p = text.get()) {
        p->removeOpenSessionListener(m_openSessionListener);
        p->removeAddStrokeListener(m_addStrokeListener);
        p->removeGetTextListener(m_getTextListener);
        p->removeGetTextOptionsListener(m_getTextOptionsListener);
    }
    CGenPtr<IPersistenceHostComponent> persistence(UUID_IPersistenceHostComponent);
    if (auto* p = persistence.get())
        p->removeOnSetStateListener(m_setStateListener);
    CGenPtr<IWindowControlHostComponent> window(UUID_IWindowControlHostComponent);
    if (auto* p = window.get()) {
        p->removeonTransparentColorListener(m_transparentColorListener);
        p->removesetScaleModeToNoScaleListener(m_scaleModeListener);
    }
}

void CEnhancedFlashContainer::InitializeEnhancedFlash()
{
    // The content learns through these variables that its host is an aware one, and which library
    // version it has. CNSPluginHostFlashContainer::SetVariable drops them with a result of 1 while
    // it has no plug-in instance, so call this after the movie is hooked up.
    const int id = GetEnhancedFlashID();
    SetVariable(id, CAtlString(L"EnhancedFlashAwareHost"), CAtlString(L"true"));
    SetVariable(
        id, CAtlString(L"EnhancedFlashAwareHostLibraryVersion"), EnhancedFlash::GetFlashLibraryVersion());
}

void CEnhancedFlashContainer::FSCommandHandler(const CAtlStringA& command, const CAtlStringA& arguments)
{
    // The command goes to the hub first because the content can take its saved state only once the
    // listeners there have registered it. Sending the state before this call would reach a
    // persistence component that does not know the content yet.
    CGenPtr<IFlashCommunicationComponent> hub(UUID_IFlashCommunicationComponent);
    if (auto* p = hub.get())
        p->FSCommand(GetEnhancedFlashID(), EnhancedFlashFromUtf8(command), EnhancedFlashFromUtf8(arguments));
    // The hub's listeners have made the persistence registration by now.
    if (command.Find("register") >= 0 && arguments.Find("PersistenceDispatch") >= 0)
        HandleInitialPersistenceState(arguments);
}

long CEnhancedFlashContainer::StorePersistanceData(const CAtlString& state, const CAtlString& resources)
{
    // Without a page there is nowhere to keep the state, which counts as not stored and gives 0.
    if (!m_page)
        return 0;
    return m_page->StorePersistanceData(state, resources) ? 1 : 0;
}

void CEnhancedFlashContainer::HandlePersistSetState(int flashId, CAtlString state, CAtlString resources)
{
    // This is the inward direction, from the content to the page; OnSetState carries stored state
    // the other way.
    if (flashId == GetEnhancedFlashID())
        StorePersistanceData(state, resources);
}

bool CEnhancedFlashContainer::HandleInitialPersistenceState(const CAtlStringA&)
{
    // The result tells whether there was a page to ask, not whether it had data: a page with
    // nothing stored still gives true, and nothing is sent. SetPersistanceData sends the same data
    // but returns whether any was found.
    if (!m_page)
        return false;
    CAtlString state;
    CAtlString resources;
    if (m_page->GetRestoreData(state, resources))
        OnSetState(state, resources);
    return true;
}

bool CEnhancedFlashContainer::SetPersistanceData()
{
    if (!m_page)
        return false;
    CAtlString state;
    CAtlString resources;
    const bool stored = m_page->GetRestoreData(state, resources);
    if (stored)
        OnSetState(state, resources);
    return stored;
}

void CEnhancedFlashContainer::OnSetState(CAtlString state, CAtlString resources)
{
    CGenPtr<IPersistenceHostComponent> persistence(UUID_IPersistenceHostComponent);
    if (auto* p = persistence.get())
        p->SetState(GetEnhancedFlashID(), state, resources);
}

void CEnhancedFlashContainer::OnWriteState()
{
    // The call carries no state itself; state that the content hands over arrives in
    // HandlePersistSetState.
    CGenPtr<IPersistenceHostComponent> persistence(UUID_IPersistenceHostComponent);
    if (auto* p = persistence.get())
        p->OnWriteState(GetEnhancedFlashID());
}

void CEnhancedFlashContainer::OnRestoreInitialState()
{
    CGenPtr<IPersistenceHostComponent> persistence(UUID_IPersistenceHostComponent);
    if (auto* p = persistence.get())
        p->OnRestoreInitial(GetEnhancedFlashID());
}

void CEnhancedFlashContainer::OnWndTransparentColor(int flashId, int red, int green, int blue, bool)
{
    if (!m_page || flashId != GetEnhancedFlashID())
        return;
    // The key has red in the lowest byte, as 0x00BBGGRR: red 255, green 128, blue 0 gives
    // 0x000080FF. The masks keep the low eight bits of each part, so 256 becomes 0 rather than
    // 255, and no part can spill into its neighbour.
    m_transparent = true;
    m_transparencyColor = (static_cast<uint32_t>(red) & 0xFF) | ((static_cast<uint32_t>(green) & 0xFF) << 8)
        | ((static_cast<uint32_t>(blue) & 0xFF) << 16);
}

void CEnhancedFlashContainer::onWndSetScaleMode(int flashId, bool noScale)
{
    if (flashId == GetEnhancedFlashID())
        m_noScale = noScale;
}

bool CEnhancedFlashContainer::IsPixelTransparent(PointF point)
{
    const boost::shared_ptr<GXBitmap> snapshot = GetFlashSnapshotAsGXBitmapPtr(false);
    // Converting a float that an int cannot hold is undefined behaviour, so NaN, infinities and
    // anything beyond 1e9 are ruled out before the casts below.
    if (!snapshot || !std::isfinite(point.X) || !std::isfinite(point.Y) || std::fabs(point.X) > 1e9f
        || std::fabs(point.Y) > 1e9f)
        return false;
    Color pixel(0xFF000000u);
    // A result other than 0 counts as failure, and a pixel that cannot be read is reported as not
    // transparent.
    if (snapshot->GetPixel(static_cast<int>(point.X), static_cast<int>(point.Y), &pixel) != 0)
        return false;
    const uint32_t key = m_transparencyColor;
    // Red and blue trade places to match the pixel's ARGB order, and the alpha is set to opaque:
    // key 0x000080FF becomes 0xFFFF8000. The comparison is exact, so a pixel one shade off, or not
    // fully opaque, does not match.
    const uint32_t argb = 0xFF000000u | ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    return pixel.GetValue() == argb;
}

// --- host events -------------------------------------------------------------

void CEnhancedFlashContainer::OnPenDown(PointF point, CAtlString red, CAtlString green, CAtlString blue,
    CAtlString thickness, long tid, long pid, long bid)
{
    // Pen and tool events are dropped once the page is gone, as they would otherwise go out under
    // the id -1.
    if (!m_page)
        return;
    CGenPtr<IPenHostComponent> pen(UUID_IPenHostComponent);
    // Colour parts and thickness arrive as text and go through ReadIntText, so unreadable text
    // becomes 0. The ids come in as tid, pid, bid but go into CBoardIDData as pid, bid, tid; all
    // are of type long, so the compiler will not notice a swap. Its first argument differs per
    // handler, from 1 here to 6 in OnFlashEraser.
    if (auto* p = pen.get())
        p->OnPenDown(GetEnhancedFlashID(), point.X, point.Y, 0.0f,
            CRGBColour(ReadIntText(red), ReadIntText(green), ReadIntText(blue)), ReadIntText(thickness),
            CBoardIDData(1, pid, bid, tid));
}

void CEnhancedFlashContainer::OnPenMove(PointF point, long tid, long pid, long bid)
{
    if (!m_page)
        return;
    CGenPtr<IPenHostComponent> pen(UUID_IPenHostComponent);
    if (auto* p = pen.get())
        p->OnPenMove(GetEnhancedFlashID(), point.X, point.Y, 0.0f, CBoardIDData(2, pid, bid, tid));
}

void CEnhancedFlashContainer::OnPenUp(PointF point, long tid, long pid, long bid)
{
    if (!m_page)
        return;
    CGenPtr<IPenHostComponent> pen(UUID_IPenHostComponent);
    if (auto* p = pen.get())
        p->OnPenUp(GetEnhancedFlashID(), point.X, point.Y, 0.0f, CBoardIDData(3, pid, bid, tid));
}

void CEnhancedFlashContainer::OnPenSelect(CAtlString red, CAtlString green, CAtlString blue,
    CAtlString thickness, CAtlString opacity, long tid, long pid, long bid)
{
    if (!m_page)
        return;
    CGenPtr<IPenTrayHostComponent> tray(UUID_IPenTrayHostComponent);
    if (auto* p = tray.get()) {
        // The tray call takes two colours, and the one chosen fills both places.
        const CRGBColour colour(ReadIntText(red), ReadIntText(green), ReadIntText(blue));
        p->OnPenSelect(GetEnhancedFlashID(), colour, ReadIntText(thickness), colour, ReadIntText(opacity),
            CBoardIDData(4, pid, bid, tid));
    }
}

void CEnhancedFlashContainer::OnFlashNoTool(long pid, long bid)
{
    if (!m_page)
        return;
    CGenPtr<IPenTrayHostComponent> tray(UUID_IPenTrayHostComponent);
    // This event has no tid of its own, so a fixed 0 takes its place; OnFlashEraser passes 1
    // there.
    if (auto* p = tray.get())
        p->OnNoTool(GetEnhancedFlashID(), CBoardIDData(5, pid, bid, 0));
}

void CEnhancedFlashContainer::OnFlashEraser(long pid, long bid)
{
    if (!m_page)
        return;
    CGenPtr<IPenTrayHostComponent> tray(UUID_IPenTrayHostComponent);
    if (auto* p = tray.get())
        p->OnEraser(GetEnhancedFlashID(), CBoardIDData(6, pid, bid, 1));
}

void CEnhancedFlashContainer::OnSendDesktopBounds(int flashId, RectF desktop, RectF movie)
{
    // The caller names the movie it means, so a container with another id stays silent. The zoom
    // ratio below follows the same rule.
    if (flashId != GetEnhancedFlashID())
        return;
    CGenPtr<IWindowControlHostComponent> window(UUID_IWindowControlHostComponent);
    if (auto* p = window.get())
        p->sendDesktopBounds(flashId, desktop, movie);
}

void CEnhancedFlashContainer::OnSendZoomRatio(int flashId, float ratio)
{
    if (flashId != GetEnhancedFlashID())
        return;
    CGenPtr<IWindowControlHostComponent> window(UUID_IWindowControlHostComponent);
    if (auto* p = window.get())
        p->sendZoomRatio(flashId, ratio);
}

void CEnhancedFlashContainer::OnEnter()
{
    // Unlike the pen events, enter, leave and the selection changes do not test for a page.
    CGenPtr<IWindowControlHostComponent> window(UUID_IWindowControlHostComponent);
    if (auto* p = window.get())
        p->onEnter(GetEnhancedFlashID());
}

void CEnhancedFlashContainer::OnLeave()
{
    CGenPtr<IWindowControlHostComponent> window(UUID_IWindowControlHostComponent);
    if (auto* p = window.get())
        p->onLeave(GetEnhancedFlashID());
}

void CEnhancedFlashContainer::OnSelected()
{
    CGenPtr<IWindowControlHostComponent> window(UUID_IWindowControlHostComponent);
    if (auto* p = window.get())
        p->onSelected(GetEnhancedFlashID());
}

void CEnhancedFlashContainer::OnUnselected()
{
    CGenPtr<IWindowControlHostComponent> window(UUID_IWindowControlHostComponent);
    if (auto* p = window.get())
        p->onUnselected(GetEnhancedFlashID());
}

void CEnhancedFlashContainer::OnSendHostMessage(const CAtlString& message)
{
    // The page is not needed for sending: a message still goes out after SetParentInvalid, then
    // under the id -1. CNSPluginHostFlashContainer uses this to announce pause and resume.
    CGenPtr<IMessageHostComponent> messages(UUID_IMessageHostComponent);
    if (auto* p = messages.get())
        p->onSendHostMessage(GetEnhancedFlashID(), CAtlString(message));
}

// --- handwriting ---------------------------------------------------------------

IORVANInkRecognizer* CEnhancedFlashContainer::CreateInkRecognizer()
{
    // The caller takes ownership of the new recogniser; OnTextOpenSession puts it into
    // m_recognizer at once.
    return CreateMultiLanguageInkRecognizer(true);
}

void CEnhancedFlashContainer::getPointsFromString(CAtlArray<PointF>& points, const CAtlString& text, int)
{
    // The text is a flat list of alternating x and y values: "1,2,3,4" gives the points (1,2) and
    // (3,4). The count passed along is ignored, as the text itself decides how many points there
    // are.
    int position = 0;
    CAtlString piece = text.Tokenize(L",", position);
    while (!piece.IsEmpty() && position != -1) {
        const float x = EnhancedFlashReadFloat(piece);
        piece = text.Tokenize(L",", position);
        // An x without a partner gets y 0, so "1,2,3" ends with the point (3,0).
        const float y = piece.IsEmpty() ? 0.0f : EnhancedFlashReadFloat(piece);
        // Tokenize sets position to -1 when it runs out of text, and it must not be called again
        // with that value.
        if (position != -1)
            piece = text.Tokenize(L",", position);
        points.Add(PointF(x, y));
    }
}

void CEnhancedFlashContainer::OnTextOpenSession(int flashId, int)
{
    if (flashId != GetEnhancedFlashID())
        return;
    // The recogniser is made for the first session and reused by later ones. If none can be made
    // the request is dropped, and the next open tries again.
    if (!m_recognizer) {
        m_recognizer.reset(CreateInkRecognizer());
        if (!m_recognizer)
            return;
    }
    m_recognizer->OpenSession(false, false);
}

void CEnhancedFlashContainer::OnTextAddStroke(int flashId, int, int pointCount, const CAtlString& points)
{
    // A null recogniser means that no session was ever opened, so the stroke has nowhere to go.
    if (flashId != GetEnhancedFlashID() || !m_recognizer)
        return;
    CAtlArray<PointF> stroke;
    getPointsFromString(stroke, points, pointCount);
    m_recognizer->AddStroke(stroke);
}

void CEnhancedFlashContainer::OnTextGetText(int flashId, int timestamp)
{
    AnswerRecognition(flashId, timestamp, false);
}

void CEnhancedFlashContainer::OnTextGetTextOptions(int flashId, int timestamp)
{
    AnswerRecognition(flashId, timestamp, true);
}

void CEnhancedFlashContainer::AnswerRecognition(int flashId, int timestamp, bool options)
{
    if (flashId != GetEnhancedFlashID() || !m_recognizer)
        return;
    // The answers are copied out before the session closes, and the reply is sent after that.
    // Content that opens a new session from within the reply therefore does not have it closed by
    // this call.
    CAtlArray<CAtlString> answers;
    m_recognizer->GetAnswers(answers);
    m_recognizer->CloseSession();
    const int count = static_cast<int>(answers.GetCount());
    // The array has at least one element, so the pointer passed on refers to a real string even
    // when count is 0. It is freed on return, so a receiver must copy whatever it wants to keep.
    std::unique_ptr<CAtlString[]> texts(new CAtlString[count > 0 ? count : 1]);
    for (int i = 0; i < count; ++i) {
        texts[i] = answers[i];
        if (!options || !m_numericHandwriting)
            continue;
        if (texts[i].CompareNoCase(L"o") == 0)
            texts[i] = L"0";
        else if (texts[i] == L"I")
            texts[i] = L"1";
        else if (texts[i] == L"g" || texts[i] == L"q")
            texts[i] = L"9";
    }
    CGenPtr<ITextRecognitionHostComponent> text(UUID_ITextRecognitionHostComponent);
    if (auto* p = text.get()) {
        if (options)
            p->onRecognizedTextOptions(flashId, 19, timestamp, count, texts.get());
        else
            p->onRecognizedText(flashId, 18, timestamp, count, texts.get());
    }
}
