/*
 * Lets a test drive a Flash object without a real player. The test writes a generated movie to
 * disk, gives its path to the object and swaps in the recording container, which the object then
 * owns and calls like any other. Player calls end up in the container's public records, while
 * registrations and content messages still pass through the base class, whose answers come back
 * through SetVariable. A scope object has to live around all this, because the resource provider
 * and the message switch are global.
 */
#pragma once

// The Flash object's tests: SWF headers, a container that records what the
// object asks of it (its content side is the real one, joined to the
// component families), and an object whose movie and container a test sets.

#include "CEnhancedFlashContainer.h"
#include "CoAnnotationFlash.h"
#include "IAnnotationResource.h"
#include "IFlashInterface.h"
#include "NSPluginHostCtrlImpl.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <tinyxml.h>

#include <boost/shared_ptr.hpp>

#include <string>
#include <utility>
#include <vector>

// An uncompressed movie of the given size in pixels with a red background.
inline QByteArray FlashObjectTestMovie(unsigned int width, unsigned int height)
{
    // The SWF header stores the frame rectangle as a bit string, so values are packed from the
    // highest bit of each byte down and may straddle bytes.
    std::vector<unsigned char> bits;
    int used = 0;
    auto put = [&](unsigned int value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            // A new zero byte is started just when the previous one is full, so the unused low
            // bits of the last byte stay zero, which is the padding SWF expects.
            if (used % 8 == 0)
                bits.push_back(0);
            if (value >> i & 1)
                bits.back() |= static_cast<unsigned char>(0x80 >> (used % 8));
            ++used;
        }
    };
    // Five bits give the width of the four fields that follow, here 15. The rectangle takes 5 + 4
    // * 15 = 65 bits and thus 9 bytes.
    put(15, 5);
    // The order is left, right, top, bottom in twips, 20 to a pixel: 200 x 100 gives 0, 4000, 0,
    // 2000. SWF reads the fields as signed, so 15 bits reach 16383, which limits a side to 819
    // pixels.
    for (unsigned int field : { 0u, width * 20, 0u, height * 20 })
        put(field, 15);
    // The explicit sizes here and below are needed because the data contains zero bytes, at which
    // a plain C string would end. The four zeros hold the place of the file length.
    QByteArray movie("FWS\x0a\0\0\0\0", 8);
    movie.append(reinterpret_cast<const char*>(bits.data()), int(bits.size()));
    // The frame rate comes first as a little-endian 8.8 number: 0x1800 is 24 frames a second.
    movie.append("\x00\x18\x01\x00", 4);
    // A tag header holds the code in its upper ten bits and the length in the lower six: 0x0243 is
    // tag 9 with 3 bytes, the red, green and blue that follow.
    movie.append("\x43\x02\xFF\x00\x00", 5); // background red
    for (int i = 0; i < 4; ++i)
        movie.append("\x40\x00", 2); // ShowFrame
    movie.append("\x00\x00", 2);
    // The length counts the whole file including its header, so it can be filled in only at the
    // end, lowest byte first. The total is 8 + 9 + 4 + 5 + 8 + 2 = 36 bytes, stored as 36, 0, 0,
    // 0.
    const int length = movie.size();
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = char(length >> (8 * i));
    return movie;
}

inline bool FlashObjectTestWrite(const QString& path, const QByteArray& bytes)
{
    // The result is not looked at: without the folder the open below fails and the caller gets
    // false.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline CAtlString FlashObjectTestText(const QString& text)
{
    return CAtlString(text.toStdWString().c_str());
}

// Every player operation is recorded by name; the content's side is
// CEnhancedFlashContainer's, and what it sends the content is recorded.
class RecordingFlashContainer : public CEnhancedFlashContainer, public IFlashInterface {
public:
    explicit RecordingFlashContainer(IFlashAnnotation* owner)
        : CEnhancedFlashContainer(owner)
    {
    }
    ~RecordingFlashContainer() override
    {
        // Tells a test that the object has deleted its container, at a time when the container's
        // own records can no longer be read.
        if (outside)
            outside->emplace_back("deleted");
    }

    void ResumeFlashControl() override { log("Resume"); }
    void PauseFlashControl() override { log("Pause"); }
    // The comma operator logs first and then yields the answer, since log itself returns nothing.
    HRESULT Play() override { return log("Play"), S_OK; }
    HRESULT Rewind() override { return log("Rewind"), S_OK; }
    HRESULT StepForward() override { return log("StepForward"), S_OK; }
    HRESULT StepBack() override { return log("StepBack"), S_OK; }
    HRESULT Loop() override { return log("Loop"), E_FAIL; }
    HRESULT Stop() override { return log("Stop"), S_OK; }
    void SetActive(bool active) override { log(active ? "SetActive 1" : "SetActive 0"); }
    bool IsPlaying() override { return playing; }
    bool IsLooping() override { return looping; }
    bool IsScaleModeSetToNoScale() override { return noScale; }
    void OnFlashWindowMessage(unsigned int message, unsigned long wParam, long lParam) override
    {
        // The longest text is 58 characters with a 64-bit long, so it fits. A zero lParam prints
        // as "0" without the 0x prefix, which matters when a test compares whole strings: "Message
        // 0x200 0 0".
        char text[64];
        snprintf(
            text, sizeof text, "Message %#x %lu %#lx", message, wParam, static_cast<unsigned long>(lParam));
        log(text);
    }
    long ShowFlashMenu() override { return log("ShowFlashMenu"), E_FAIL; }
    boost::shared_ptr<GXBitmap> GetFlashSnapshotAsGXBitmapPtr(bool) override { return snapshot; }
    bool HookupFlashControl(
        const COrvanFilePath& movie, CSize& size, IAppWindowInformation*, const RectF&) override
    {
        log("Hookup");
        // Recorded before the answer is chosen, so a test can also see which movie a refused
        // hookup was for. On refusal the caller's size stays as it was.
        hookedMovie = movie;
        if (!hookAnswer)
            return false;
        size = CSize(200, 100);
        return true;
    }
    long UnhookFlashControl() override { return log("Unhook"), 1; }
    void ResizeInternalFlashControlToScreenPixels(CSize size) override { resizes.push_back(size); }
    void DrawBitmapIntoGraphics(const boost::shared_ptr<GXGraphicsContext>&, RectF destination, RectF source,
        int alpha, bool) override
    {
        // The rectangles of all draws are kept in order, but just the alpha of the last one.
        drawn.push_back({ destination, source });
        drawnAlpha = alpha;
    }
    void RespondToMove(const RectF& bounds) override { moves.push_back(bounds); }
    bool IsPixelTransparent(PointF point) override
    {
        probed.push_back(point);
        return transparentPixels;
    }
    void SetParentInvalid() override
    {
        // Logged first and then passed on, so the base class still does its work. The same holds
        // for the listener calls and OnWriteState, whereas OnEnter, OnLeave, OnSelected and
        // OnUnselected are logged and go no further.
        log("SetParentInvalid");
        CEnhancedFlashContainer::SetParentInvalid();
    }
    void SetTransparentWindow() override { }
    HRESULT SetVariable(int flashId, CAtlString variable, CAtlString value) override
    {
        // A value meant for another Flash ID is refused with 1 and leaves no trace in the record;
        // 0 means it was taken.
        if (flashId != GetEnhancedFlashID())
            return 1;
        sent.emplace_back(variable.GetString(), value.GetString());
        return 0;
    }
    void InvalidateFlash(tagRECT&) override { }
    int InstalledFlashVersion() override { return 9; }
    void ForceInternalInvalidate(const RectF& rect) override { forced.push_back(rect); }
    void DisplayBitmap(float, bool show) override { log(show ? "DisplayBitmap 1" : "DisplayBitmap 0"); }
    void HideBitmap() override { log("HideBitmap"); }
    void OnVisibleDocumentChanged(CRect) override { log("OnVisibleDocumentChanged"); }

    void addFlashListeners() override
    {
        log("addFlashListeners");
        CEnhancedFlashContainer::addFlashListeners();
    }
    void removeFlashListeners() override
    {
        log("removeFlashListeners");
        CEnhancedFlashContainer::removeFlashListeners();
    }
    void OnWriteState() override
    {
        log("OnWriteState");
        CEnhancedFlashContainer::OnWriteState();
    }
    void OnEnter() override { log("OnEnter"); }
    void OnLeave() override { log("OnLeave"); }
    void OnSelected() override { log("OnSelected"); }
    void OnUnselected() override { log("OnUnselected"); }

    // A registration of the content: its answers go to "<object>:v".
    void Register(const char* object, const char* type)
    {
        // The names go into the XML unescaped, so they must not contain characters such as < or &.
        const std::string text = std::string("<a><object>") + object + "</object><type>" + type
            + "</type><variable>v</variable></a>";
        FSCommandHandler(CAtlStringA("register"), CAtlStringA(text.c_str()));
    }
    void Content(const char* object, const char* text)
    {
        FSCommandHandler(CAtlStringA(object), CAtlStringA(text));
    }
    std::vector<std::wstring> Received(const std::wstring& variable) const
    {
        // Values come back in the order they were sent, repeats included, and the list is empty
        // when the variable was never set.
        std::vector<std::wstring> values;
        for (const auto& entry : sent)
            if (entry.first == variable)
                values.push_back(entry.second);
        return values;
    }
    int Count(const std::string& name) const
    {
        int n = 0;
        // The whole text has to match: "SetActive" counts nothing, because those calls are logged
        // as "SetActive 1" or "SetActive 0".
        for (const std::string& call : calls)
            n += call == name;
        return n;
    }

    std::vector<std::string> calls;
    std::vector<std::pair<std::wstring, std::wstring>> sent;
    COrvanFilePath hookedMovie;
    bool hookAnswer = true;
    bool noScale = false;
    boost::shared_ptr<GXBitmap> snapshot;
    std::vector<CSize> resizes;
    std::vector<std::pair<RectF, RectF>> drawn;
    // Stays at -1 until the first draw.
    int drawnAlpha = -1;
    std::vector<RectF> moves;
    std::vector<RectF> forced;
    bool transparentPixels = false;
    std::vector<PointF> probed;
    bool playing = false;
    bool looping = false;
    // A second record that outlives the container.
    std::vector<std::string>* outside = nullptr;

private:
    void log(const char* name)
    {
        calls.emplace_back(name);
        if (outside)
            outside->emplace_back(name);
    }
};

// A Flash object whose movie, token and container the test gives.
class TestFlashObject : public CoAnnotationFlash {
public:
    explicit TestFlashObject(ITempFileManager* workingSet, ANNOTATION_TYPE type = ANNOTATION_FLASH)
        : CoAnnotationFlash(workingSet, type)
    {
    }
    void SetMovie(const COrvanFilePath& movie, const CAtlString& token = CAtlString())
    {
        m_moviePath = movie;
        m_strFileToken = token;
    }
    void SetLocations(const char* about, const char* help)
    {
        m_strAboutLocation = CAtlStringA(about);
        m_strHelpLocation = CAtlStringA(help);
    }
    // The object owns the container from now on.
    RecordingFlashContainer* UseRecordingContainer()
    {
        // The returned pointer is for looking only and becomes invalid once the object replaces or
        // deletes its container.
        auto* container = new RecordingFlashContainer(static_cast<IFlashAnnotation*>(this));
        delete m_pFlashInterface;
        m_pFlashInterface = container;
        return container;
    }
    // The object owns the container from now on.
    void UseContainer(IFlashInterface* container)
    {
        // The old container is deleted before the new one is stored, so the argument must be a
        // different, heap-allocated one.
        delete m_pFlashInterface;
        m_pFlashInterface = container;
    }
    void SetDirtyMarking(bool on) { m_bDirtyMarkingOn = on; }
    void SetLegacyLink(const CAtlString& link) { m_strLegacyLink = link; }
    void SetResources(TiXmlElement* first) { m_resources.FromXML(first, COrvanDirectoryPath()); }
    CSize MovieSize() const { return m_movieSize; }
    void SetMovieSize(CSize size) { m_movieSize = size; }
    COrvanDirectoryPath TheResourceFolder() const { return ResourceFolder(); }
    void SetSavedState(const CAtlString& state) { m_strSavedState = state; }
    void SetLockFlags(LONG flags) { m_nLockFlags = flags; }
    void SetCloner(bool cloner) { m_bCloner = cloner; }
    void SetBounds(RectF bounds) { m_rcBounds = bounds; }
    RectF Bounds() const { return m_rcBounds; }
    void SetRedrawAdvise(IRedrawAdvise* advise) { m_pRedrawAdvise = advise; }
    bool FirstVideoThumbnailPending() const { return m_bFirstVideoThumbnail; }
};

// Puts the host's provider, the message switch and the plug-in search back
// at the end of a test.
struct FlashObjectTestScope {
    // The initialisers read the globals before the body replaces the provider. Scopes may
    // therefore be nested, as long as they end in reverse order.
    explicit FlashObjectTestScope(const boost::shared_ptr<IAnnotationResource>& provider)
        : saved(pAnnotationResource_G)
        , savedMessage(CoAnnotationFlash::m_bShowFlashUpgradeMsg)
    {
        pAnnotationResource_G = provider;
    }
    ~FlashObjectTestScope()
    {
        pAnnotationResource_G = saved;
        CoAnnotationFlash::m_bShowFlashUpgradeMsg = savedMessage;
        // Unlike the two values above, the search paths are not saved but set to an empty list.
        NSPluginHostCtrlImpl::SetCandidatePaths({});
    }
    boost::shared_ptr<IAnnotationResource> saved;
    bool savedMessage;
};
