// The button bar of the browser object: its buttons, layout, drawing and
// what each button does.

#include "BrowserAddress.h"
#include "BrowserButton.h"
#include "BrowserColors.h"
#include "BrowserRendering.h"
#include "CoAnnotationBrowser.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXLinearGradientBrush.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "PathNameFunctions.h"
#include "Seperator.h"
#include "SetHomeBrowserButton.h"
#include "StopGoBrowserButton.h"

namespace {

// Right and bottom edges are excluded. The address field starts exactly where the keyboard button
// ends, and a point on that line belongs to the field alone.
bool BrowserBarContains(const RectF& r, const PointF& p)
{
    return p.X >= r.X && p.Y >= r.Y && p.X < r.X + r.Width && p.Y < r.Y + r.Height;
}

} // namespace

// Looks up by map key and returns an empty pointer for an unknown one, so callers check the result
// or rely on CreateButtons having added it.
boost::shared_ptr<BrowserButton> CoAnnotationBrowser::Button(const wchar_t* id) const
{
    const auto found = buttons.find(CAtlString(id));
    return found == buttons.end() ? boost::shared_ptr<BrowserButton>() : found->second;
}

// The map key is what Button() finds, while id is what triggerAction, the drawing code and the hit
// test compare. The two have to agree for a button to be both placed and acted on.
void CoAnnotationBrowser::CreateButtons()
{
    auto add = [this](const boost::shared_ptr<BrowserButton>& button, const wchar_t* key) {
        buttons[CAtlString(key)] = button;
    };
    add(boost::shared_ptr<BrowserButton>(new BrowserButton(CAtlString(L"browserBack"), 16, 16)),
        L"browserBack");
    add(boost::shared_ptr<BrowserButton>(new BrowserButton(CAtlString(L"browserForward"), 16, 16)),
        L"browserForward");
    add(boost::shared_ptr<BrowserButton>(new Seperator), L"seperator");
    add(boost::shared_ptr<BrowserButton>(new BrowserButton(CAtlString(L"browserHome"), 16, 16)),
        L"browserHome");
    add(boost::shared_ptr<BrowserButton>(new SetHomeBrowserButton(CAtlString(L"setBrowserHome"), 16, 16)),
        L"setBrowserHome");
    add(boost::shared_ptr<BrowserButton>(new BrowserButton(CAtlString(L"browserDev"), 16, 16)),
        L"browserDev");
    add(boost::shared_ptr<BrowserButton>(new BrowserButton(CAtlString(L"browserOnScreenKeyboard"), 35, 16)),
        L"browserOnScreenKeyboard");
    // Built as "browserGo" so that its own picture is the go picture.
    boost::shared_ptr<BrowserButton> stopGo(new StopGoBrowserButton(CAtlString(L"browserGo"), 16, 16));
    // Without the new id the press would match no branch in triggerAction, and drawButtonBar would
    // not leave the button to drawAddressBar.
    stopGo->id = CAtlString(L"browserStopGo");
    add(stopGo, L"browserStopGo");
    add(boost::shared_ptr<BrowserButton>(new BrowserButton(CAtlString(L"browserFlip"), 16, 16)),
        L"browserFlip");
}

// Lays out the bar from the page area B: fixed places from the left, stop/go and flip from the
// right, and the address field in what remains. Run it again when B, barOnTop or developerMode
// changes, since drawing and hit tests use the stored positions.
void CoAnnotationBrowser::ReCalculateButtonBar(const RectF& B)
{
    const float X = B.X;
    // Buttons are 28 high, so both cases leave a gap of 6 to the page: 34 - 28 above it, or 6
    // below it.
    const float Y = barOnTop ? B.Y - 34 : B.Y + B.Height + 6;
    const float K = developerMode ? X + 160 : X + 131;
    auto place = [this, Y](const wchar_t* id, float x, float w) {
        if (const boost::shared_ptr<BrowserButton> button = Button(id))
            button->setPosition(x, Y, w, 28);
    };
    place(L"browserBack", X, 28);
    place(L"browserForward", X + 29, 28);
    place(L"seperator", X + 57, 6);
    place(L"browserHome", X + 64, 28);
    place(L"setBrowserHome", X + 93, 28);
    // Outside developer mode this button lies on top of setBrowserHome. That does no harm because
    // it is made invisible below, and both drawing and hit testing skip invisible buttons.
    place(L"browserDev", developerMode ? X + 122 : X + 93, 28);
    place(L"browserOnScreenKeyboard", K, 56);
    // For B.X 100 and width 600 without developer mode, K is 231, so the field runs from 287 to
    // 644. Stop/go follows from 644 to 672 and flip from 672 to 700.
    addressUrlRect = RectF(K + 56, Y, X + B.Width - 56 - (K + 56), 28);
    place(L"browserStopGo", X + B.Width - 56, 28);
    place(L"browserFlip", X + B.Width - 28, 28);
    if (const boost::shared_ptr<BrowserButton> dev = Button(L"browserDev"))
        dev->visible = developerMode;
}

void CoAnnotationBrowser::drawButtonBar(const Context& ctx, const RectF& A, const RectF& B)
{
    const RectF bar(A.X + 1, barOnTop ? A.Y + 1 : B.Y + B.Height + 1, A.Width - 2, 40);
    // Rounded away from the page, square towards it.
    GXRoundRect shape(bar, barOnTop ? 6 : 0, barOnTop ? 0 : 6);
    GXLinearGradientBrush fill(bar, Color(BrowserColors::ChromeFill),
        Color(BrowserColors::ChromeFillWhenOnTop), GXLinearGradientModeVertical);
    ctx->FillPath(&fill, &shape);
    // The address bar appears only once the view has an address. It draws the keyboard and stop/go
    // buttons itself, which is why the loop below leaves them out.
    if (browserDelegate && !browserDelegate->GetCurrentUrl().empty())
        drawAddressBar(ctx);
    for (const auto& entry : buttons) {
        const boost::shared_ptr<BrowserButton>& button = entry.second;
        if (button->visible && button->id != L"browserStopGo" && button->id != L"browserOnScreenKeyboard")
            button->render(ctx);
    }
}

// Uses both button pointers unchecked, so their keys have to stay registered in CreateButtons, and
// ReCalculateButtonBar must have set the positions.
void CoAnnotationBrowser::drawAddressBar(const Context& ctx)
{
    const boost::shared_ptr<BrowserButton> keyboard = Button(L"browserOnScreenKeyboard");
    const boost::shared_ptr<BrowserButton> stopGo = Button(L"browserStopGo");
    const RectF& k = keyboard->position;
    const RectF& s = stopGo->position;
    // One background spans keyboard, address and stop/go. Adding the three widths works because
    // they touch: 56 + 357 + 28 = 441 in a page area 600 wide.
    const RectF field(k.X, addressUrlRect.Y, k.Width + addressUrlRect.Width + s.Width, addressUrlRect.Height);
    GXRoundRect shape(field, 3, 3);
    GXLinearGradientBrush fill(field, Color(BrowserColors::AddressTop), Color(BrowserColors::AddressBottom),
        GXLinearGradientModeVertical);
    ctx->FillPath(&fill, &shape);
    // Keeps the address text and progress bar off the neighbouring buttons. The clip is lifted
    // before those are rendered, as they lie outside it.
    ctx->SetClip(GXRoundRect(addressUrlRect, 3, 3), GXCombineModeReplace);
    DrawAddress(ctx);
    ctx->ResetClip();
    stopGo->render(ctx);
    keyboard->render(ctx);
    // The outline and the two dividers come last so that the fill and the buttons do not paint
    // over them.
    GXPen pen(Color(BrowserColors::AddressOutline), 1.0f, false);
    ctx->DrawLine(&pen, s.X, s.Y + 1, s.X, s.Y + s.Height - 1);
    ctx->DrawLine(&pen, k.X + k.Width, k.Y + 1, k.X + k.Width, k.Y + k.Height - 1);
    ctx->DrawPath(&pen, &shape);
}

void CoAnnotationBrowser::DrawAddress(const Context& ctx)
{
    if (!showAddress || !browserDelegate)
        return;
    const std::string current = browserDelegate->GetCurrentUrl();
    if (current.empty())
        return;
    // Drawn as plain text, whatever the page put in its address.
    const CAtlString text = MakeWideStringFromUTF8String(CAtlStringA(current.c_str()));
    GXFont font(CAtlString(L"Arial"), 10, GXFontStyleRegular, GXUnitPixel);
    ctx->SetTextRenderingHint(GXTextRenderingHintAntiAlias);
    GXStringFormat format(GXSFTypeDefault);
    // One line, cut at the field's end: a long address must not wrap.
    format.SetFormatFlags(GXStringFormatFlagsNoWrap);
    RectF measured;
    ctx->MeasureString(text, text.GetLength(), &font, PointF(0, 0), &format, &measured);
    // Painted before the text so that the address stays readable on top. A progress of 0 draws no
    // bar.
    if (progress != 0)
        RenderProgressBar(ctx, addressUrlRect, progress);
    GXSolidBrush black { Color(BrowserColors::Text) };
    // The measured height centres the line: text 12 high in a field of 28 starts 8 down. The
    // rectangle is moved 4 to the right but keeps its full width, so the clip set by
    // drawAddressBar cuts the excess.
    const RectF where(addressUrlRect.X + 4,
        addressUrlRect.Y + (addressUrlRect.Height - measured.Height) * 0.5f, addressUrlRect.Width,
        addressUrlRect.Height);
    ctx->DrawString(text, text.GetLength(), &font, where, &format, &black);
}

// Returns the visible button under the point, or an empty pointer. The point has to be in the same
// unrotated space as the button positions.
boost::shared_ptr<BrowserButton> CoAnnotationBrowser::handleHitOnButtonBar(const PointF& p)
{
    for (const auto& entry : buttons) {
        if (entry.second->visible && BrowserBarContains(entry.second->position, p))
            return entry.second;
    }
    return {};
}

// Ends the hover state of the last button. A button with press frames left is kept and the timer
// resumed, so that a later tick returns here and finishes the job; otherwise hoverButton is
// released and the timer stops.
void CoAnnotationBrowser::resetLastButton()
{
    if (!hoverButton) {
        timer.Cancel();
        return;
    }
    hoverButton->highlighted = false;
    redrawButton(hoverButton);
    if (hoverButton->pressFrames > 0) {
        timer.Resume();
        return;
    }
    redrawButton(hoverButton);
    hoverButton.reset();
    timer.Cancel();
}

// Enables the button only while url differs from the home address. The comparison is byte for byte
// in UTF-8, so even a trailing slash counts as a difference. Call it after either address changes.
void CoAnnotationBrowser::UpdateSetHomeButton()
{
    const auto setHome = boost::dynamic_pointer_cast<SetHomeBrowserButton>(Button(L"setBrowserHome"));
    if (!setHome)
        return;
    const CAtlStringA home = MakeUTF8StringFromUnicodeString(homeUrl);
    setHome->setEnabled(url != std::string(home.GetString(), size_t(home.GetLength())));
}

// Runs the command of a clicked button. The result is 0 unless the caller has something left to
// do, and OnMouseUp passes it on.
int CoAnnotationBrowser::triggerAction(const boost::shared_ptr<BrowserButton>& button)
{
    if (!browserDelegate || !button)
        return 0;
    int result = 0;
    const CAtlString& id = button->id;
    if (id == L"browserBack") {
        browserDelegate->RunCommand("back");
    } else if (id == L"browserForward") {
        browserDelegate->RunCommand("forward");
    } else if (id == L"browserHome") {
        // The home address comes from the lesson: only web addresses open.
        const CAtlStringA home = MakeUTF8StringFromUnicodeString(homeUrl);
        std::string loadable;
        if (MakeLoadableBrowserAddress(std::string(home.GetString(), size_t(home.GetLength())), loadable))
            NavigateTo(loadable);
    } else if (id == L"setBrowserHome") {
        // homeUrl is not changed here; the caller learns of the wish from the result, and
        // SetHomeUrl takes the new address.
        result = ResultSetHome;
    } else if (id == L"browserDev") {
        browserDelegate->RunCommand("debug");
    } else if (id == L"browserFlip") {
        barOnTop = !barOnTop;
        // Flipping the bar moves the page area by 31, between 18 and 49 from the top, so the view
        // has to be told.
        browserDelegate->SetViewRect(BrowserRect());
        RequestRedraw();
    } else if (id == L"browserStopGo") {
        const auto stopGo = boost::dynamic_pointer_cast<StopGoBrowserButton>(button);
        const int state = stopGo ? stopGo->state : 0;
        // State 0 is the only one that also reports a result. A button that is not a
        // StopGoBrowserButton is treated as state 0.
        if (state == 0) {
            browserDelegate->RunCommand("load");
            result = ResultLoad;
        } else if (state == 2) {
            browserDelegate->RunCommand("refresh");
        } else {
            browserDelegate->RunCommand("stop");
        }
    }
    // Gets OnTimer to run at least once more, which redraws and clears the button's highlight even
    // if no navigation follows.
    timer.Resume();
    return result;
}
