/*
 * Opens a web address in the default browser, or shows it in a message box when the process runs
 * with effective user id 0. Open filters by protocol first, then picks box or browser. Three
 * function slots, kept in static locals, can stand in for the user id query, the box and the
 * browser launch; while a slot is empty the built-in way is used.
 */
#include "AboutLinks.h"

#include "CAppLauncher.h"
#include "Hyperlink.h"
#include "Output.h"

#include <QMessageBox>
#include <unistd.h>

namespace {

AboutLinks::Launcher& launcher()
{
    static AboutLinks::Launcher f;
    return f;
}

AboutLinks::EffectiveUid& effectiveUid()
{
    static AboutLinks::EffectiveUid f;
    return f;
}

AboutLinks::AddressBox& addressBox()
{
    static AboutLinks::AddressBox f;
    return f;
}

// Not modal: nothing waits for it, and the address can be copied from it.
void showAddress(const QString& address)
{
    auto* box = new QMessageBox(
        QMessageBox::Information, Output::GetTranslatedString(Output::Title), address, QMessageBox::Ok);
    // The box has no parent, so closing it is what frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->open();
}

template <class F> F swapIn(F& slot, F f)
{
    // After the swap f holds the former function, so a caller can keep it and set it again later.
    std::swap(slot, f);
    return f;
}

} // namespace

void AboutLinks::Open(const QString& address)
{
    const CAtlString wide(address.trimmed());
    const tagURLPROTOCOLS protocol = GetUrlProtocol(wide);
    // Any address that is not http or https, a file: one for example, is dropped without a
    // message.
    if (protocol != URL_PROTOCOL_HTTP && protocol != URL_PROTOCOL_HTTPS)
        return;
    const uid_t uid = effectiveUid() ? effectiveUid()() : ::geteuid();
    if (uid == 0) {
        if (addressBox())
            addressBox()(address.trimmed());
        else
            showAddress(address.trimmed());
        return;
    }
    if (launcher())
        launcher()(wide);
    else
        CAppLauncher::OpenDefaultBrowser(wide);
}

AboutLinks::Launcher AboutLinks::SetLauncher(Launcher f)
{
    return swapIn(launcher(), std::move(f));
}

AboutLinks::EffectiveUid AboutLinks::SetEffectiveUid(EffectiveUid f)
{
    return swapIn(effectiveUid(), std::move(f));
}

AboutLinks::AddressBox AboutLinks::SetAddressBox(AddressBox f)
{
    return swapIn(addressBox(), std::move(f));
}
