/*
 * Plays a movie inside a browser plug-in instance, with the shared plug-in host behind it.
 * HookupFlashControl notes the movie and its background colour, creates the instance and starts
 * the movie's stream; later calls are forwarded to that instance and do nothing or report failure
 * without one. Playback goes through named commands, and pausing remembers whether the movie was
 * running so that resuming can restart it. Events from the content come in through the base class.
 */
#include "CNSPluginHostFlashContainer.h"

#include "COrvanDirectoryPath.h"
#include "FlashHeader.h"
#include "FlashNumericHandwriting.h"
#include "GXBitmap.h"
#include "IFlashAnnotation.h"
#include "NSPluginHostCtrl.h"
#include "NSPluginHostWnd.h"
#include "npapi.h"
#include "npn.h"

#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace {

icu::UnicodeString NSPluginContainerText(const QString& text)
{
    // The text is copied, so the result stays valid after a temporary QString is gone.
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

} // namespace

CNSPluginHostFlashContainer::CNSPluginHostFlashContainer(IFlashAnnotation* page)
    : CEnhancedFlashContainer(page)
{
    LoadPlugin();
}

CNSPluginHostFlashContainer::~CNSPluginHostFlashContainer()
{
    // The order matters: pausing needs a live instance to tell the content and stop it, and the
    // instance must be gone before the container gives up its use of the plug-in host.
    PauseFlashControl();
    delete m_instance;
    m_instance = nullptr;
    // The host destroys itself with its last use.
    UnloadPlugin();
    m_host = nullptr;
}

int CNSPluginHostFlashContainer::LoadPlugin()
{
    // The host is fetched once per container, to match the single UnloadPlugin call in the
    // destructor. The result is 0 for success and 1 when no installed version is found.
    if (!m_host)
        m_host = NSPluginHostCtrl::Instance();
    return m_host && m_host->InstalledFlashVersion() > 0 ? 0 : 1;
}

void CNSPluginHostFlashContainer::UnloadPlugin()
{
    if (m_host)
        m_host->UnloadPlugin();
}

int CNSPluginHostFlashContainer::InstalledFlashVersion()
{
    return m_host ? m_host->InstalledFlashVersion() : 0;
}

HRESULT CNSPluginHostFlashContainer::SendCommand(const char* method)
{
    if (!m_instance)
        return E_FAIL;
    NPVariant* result = m_instance->SendFlashCommand(method);
    if (!result)
        return E_FAIL;
    // The result is the caller's to free in two steps: first what the variant holds, then the
    // variant itself. The method's own return value is not passed on.
    NPN_ReleaseVariantValue(result);
    delete result;
    return S_OK;
}

HRESULT CNSPluginHostFlashContainer::Play()
{
    return SendCommand("Play");
}

HRESULT CNSPluginHostFlashContainer::Stop()
{
    return SendCommand("StopPlay");
}

HRESULT CNSPluginHostFlashContainer::StepForward()
{
    return SendCommand("Forward");
}

HRESULT CNSPluginHostFlashContainer::Rewind()
{
    if (!m_instance)
        return E_FAIL;
    // Play follows because the movie should run again from the start; the result returned is that
    // of Play.
    SendCommand("Rewind");
    return SendCommand("Play");
}

HRESULT CNSPluginHostFlashContainer::StepBack()
{
    return Rewind();
}

bool CNSPluginHostFlashContainer::IsPlaying()
{
    if (!m_instance || InstalledFlashVersion() == 0)
        return false;
    NPVariant* result = m_instance->SendFlashCommand("IsPlaying");
    if (!result)
        return false;
    // Only a boolean variant counts; a result of any other type reads as not playing.
    const bool playing = result->type == NPVariantType_Bool && result->value.boolValue;
    NPN_ReleaseVariantValue(result);
    delete result;
    return playing;
}

void CNSPluginHostFlashContainer::PauseFlashControl()
{
    if (!m_instance)
        return;
    OnFlashWindowMessage(6, 0, 0);
    OnSendHostMessage(CAtlString(L"<scrivlet.pauseflashcontrol />"));
    m_paused = true;
    // The flag is set here but never cleared, so a second pause, which finds the movie already
    // stopped, does not forget that it was running before the first.
    if (IsPlaying()) {
        Stop();
        m_wasPlaying = true;
    }
    m_instance->PauseFlashControl();
}

void CNSPluginHostFlashContainer::ResumeFlashControl()
{
    if (!m_instance)
        return;
    m_paused = false;
    // A movie that was already stopped before the pause stays stopped. The message to the content
    // goes out last, when the instance is running again.
    if (m_wasPlaying) {
        Play();
        m_wasPlaying = false;
    }
    m_instance->ResumeFlashControl();
    OnSendHostMessage(CAtlString(L"<scrivlet.resumeflashcontrol />"));
}

void CNSPluginHostFlashContainer::OnFlashWindowMessage(
    unsigned int message, unsigned long wParam, long lParam)
{
    if (m_instance)
        m_instance->OnFlashWindowMessage(message, wParam, lParam);
}

boost::shared_ptr<GXBitmap> CNSPluginHostFlashContainer::GetFlashSnapshotAsGXBitmapPtr(bool)
{
    return m_instance ? m_instance->GetFlashSnapshotAsGXBitmapPtr() : boost::shared_ptr<GXBitmap>();
}

bool CNSPluginHostFlashContainer::IsPixelTransparent(PointF point)
{
    return m_instance ? m_instance->IsPixelTransparent(point) : false;
}

void CNSPluginHostFlashContainer::InvalidateFlash(tagRECT& rect)
{
    if (m_page)
        m_page->AdviseInvalidateRect(&rect, true);
}

// The movie's colour is 0xRRGGBB; the key is kept in the content's form
// 0x00BBGGRR, so a red background keys red.
void CNSPluginHostFlashContainer::ReadBackgroundColor()
{
    const unsigned int rgb = findBKColorOfFlashMovie(m_moviePath) & 0xFFFFFF;
    m_backgroundColor = rgb;
    // Red and blue change places: 0x336699 becomes 0x996633.
    m_transparencyColor = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

bool CNSPluginHostFlashContainer::HookupFlashControl(
    const COrvanFilePath& movie, CSize& size, IAppWindowInformation* window, const RectF& bounds)
{
    // A second call keeps the running instance and leaves size untouched, even if it names another
    // movie.
    if (m_instance)
        return true;
    // The path must be set first, as ReadBackgroundColor takes it from the member; likewise
    // m_window must be set before LoadPluginInstance hands it to the instance.
    m_moviePath = movie;
    ReadBackgroundColor();
    m_window = window;
    LoadPluginInstance(movie, bounds);
    if (!m_instance)
        return false;
    GenerateImage(size);
    SetTransparentWindow();
    return true;
}

long CNSPluginHostFlashContainer::UnhookFlashControl()
{
    // The instance is paused but kept, and m_paused and m_wasPlaying do not change. The instance
    // goes away with the container.
    if (m_instance)
        m_instance->PauseFlashControl();
    return 1;
}

icu::UnicodeString CNSPluginHostFlashContainer::MovieUrl(const COrvanFilePath& movie)
{
    const QString path = QString::fromStdWString(std::wstring(movie.GetFilePathString().GetString()));
    return NSPluginContainerText(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

int CNSPluginHostFlashContainer::LoadPluginInstance(const COrvanFilePath& movie, const RectF& bounds)
{
    m_moviePath = movie;
    const QString path = QString::fromStdWString(std::wstring(movie.GetFilePathString().GetString()));
    const icu::UnicodeString folder = NSPluginContainerText(QFileInfo(path).absolutePath());
    delete m_instance;
    // The pointer is cleared before the new instance is built, so calls that arrive during
    // construction find null rather than the deleted object.
    m_instance = nullptr;
    m_instance = new NSPluginHostWnd(bounds, folder, MovieUrl(movie), m_window, this);
    // Files may also come from the object's own folder of the working set.
    if (m_page) {
        const CAtlString temp = m_page->GetTempFilePath().GetFilePathString();
        if (!temp.IsEmpty()) {
            const QString tempPath = QString::fromStdWString(std::wstring(temp.GetString()));
            m_instance->SetObjectFileFolder(NSPluginContainerText(QFileInfo(tempPath).absolutePath()));
        }
    }
    return m_instance->CreatePluginInstance(bounds);
}

bool CNSPluginHostFlashContainer::GenerateImage(CSize& size)
{
    size = CalculateSizeOfFlashMovie(m_moviePath);
    // The caller's size is already filled in when a movie under 10 on either side is turned away.
    if (size.cx < 10 || size.cy < 10)
        return false;
    ReadBackgroundColor();
    return LoadFlashMovie();
}

bool CNSPluginHostFlashContainer::LoadFlashMovie()
{
    if (!m_instance)
        return false;
    if (m_instance->newStream(MovieUrl(m_moviePath), nullptr) != 0)
        return false;
    // AnswerRecognition in the base class reads this flag to decide whether look-alike letters
    // become digits.
    m_numericHandwriting = FlashUsesNumericHandwriting(m_moviePath);
    return true;
}

void CNSPluginHostFlashContainer::ResizeInternalFlashControlToScreenPixels(CSize size)
{
    // Repeating the last size is skipped, which spares the plug-in a needless resize.
    if (!m_instance || (size.cx == m_lastSize.cx && size.cy == m_lastSize.cy))
        return;
    m_lastSize = size;
    m_instance->ResizeInternalFlashControlToScreenPixels(RectF(0, 0, float(size.cx), float(size.cy)));
}

void CNSPluginHostFlashContainer::DrawBitmapIntoGraphics(
    const boost::shared_ptr<GXGraphicsContext>& context, RectF destination, RectF, int, bool)
{
    if (m_instance)
        m_instance->DrawBitmapIntoGraphics(context, destination, m_transparencyColor);
}

HRESULT CNSPluginHostFlashContainer::SetVariable(int flashId, CAtlString variable, CAtlString value)
{
    // The result 1 equals S_FALSE, which SUCCEEDED accepts, so compare with S_OK to notice a
    // dropped variable.
    if (flashId != GetEnhancedFlashID() || !m_instance)
        return 1;
    return m_instance->SetVariable(flashId, variable, value);
}

void CNSPluginHostFlashContainer::DisplayBitmap(float zoom, bool show)
{
    if (m_instance)
        m_instance->DisplayBitmap(zoom, show);
}

void CNSPluginHostFlashContainer::HideBitmap()
{
    if (m_instance)
        m_instance->HideBitmap();
}

void CNSPluginHostFlashContainer::OnVisibleDocumentChanged(CRect rect)
{
    // Changes that arrive during a pause are dropped and not replayed on resume.
    if (m_instance && !m_paused)
        m_instance->OnVisibleDocumentChanged(rect);
}

void CNSPluginHostFlashContainer::Draw(tagRECT* rect)
{
    // The rectangle's edges are turned into a position and a size: left 10 and right 110 give a
    // width of 100.
    if (m_instance && rect)
        m_instance->SizeToFitPluginInstance(RectF(float(rect->left), float(rect->top),
            float(rect->right - rect->left), float(rect->bottom - rect->top)));
}

int CNSPluginHostFlashContainer::ConvertCAtlStringToUnicodeString(
    const CAtlString& text, icu::UnicodeString& target)
{
    UErrorCode error = U_ZERO_ERROR;
    // The cast relies on wchar_t being 32 bits wide, as on Linux and macOS; with 16-bit characters
    // it would read past the text.
    icu::UnicodeString converted
        = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.GetString()), text.GetLength());
    if (converted.isBogus())
        error = U_INVALID_CHAR_FOUND;
    // On an error the target keeps its old text and the code is returned; success returns
    // U_ZERO_ERROR, which is 0.
    if (U_SUCCESS(error))
        target = converted;
    return error;
}
