/*
 * Turns a Win32 message box type into a request, shows it and maps the clicked button back to a
 * Win32 code. AfxMessageBox runs AfxMessageBoxDescribe, AfxMessageBoxShow and AfxMessageBoxResult
 * in that order; the first and the last read the same button table, so an index means the same
 * button in both. A presenter, once set, takes the place of the Qt box for all callers.
 */
#include "AfxMessageBox.h"

#include "AfxSupport.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace {

// Button captions of the button sets, in the order the result codes follow.
struct ButtonSet {
    const char* captions[3];
    int results[3];
    int count;
};

// Indexed by the low four bits of the type, so the rows have to stay in the order MB_OK (0) to
// MB_RETRYCANCEL (5).
const ButtonSet buttonSets[] = {
    { { "OK", nullptr, nullptr }, { IDOK, 0, 0 }, 1 },
    { { "OK", "Cancel", nullptr }, { IDOK, IDCANCEL, 0 }, 2 },
    { { "Abort", "Retry", "Ignore" }, { IDABORT, IDRETRY, IDIGNORE }, 3 },
    { { "Yes", "No", "Cancel" }, { IDYES, IDNO, IDCANCEL }, 3 },
    { { "Yes", "No", nullptr }, { IDYES, IDNO, 0 }, 2 },
    { { "Retry", "Cancel", nullptr }, { IDRETRY, IDCANCEL, 0 }, 2 },
};

// Sets beyond the known ones show a single "OK".
const ButtonSet& buttonSet(unsigned int type)
{
    // 0x24 gives 4, the row with Yes and No; 6 to 15 lie past the table.
    const unsigned int set = type & 0xF;
    return set < sizeof buttonSets / sizeof buttonSets[0] ? buttonSets[set] : buttonSets[0];
}

int showQMessageBox(const AfxMessageBoxRequest& request)
{
    // In the order of AfxMessageBoxRequest::Icon, whose value is the index.
    static const QMessageBox::Icon icons[]
        = { QMessageBox::Critical, QMessageBox::Question, QMessageBox::Warning, QMessageBox::Information };
    QMessageBox box(icons[request.icon], request.title, request.text, QMessageBox::NoButton, nullptr);
    QList<QAbstractButton*> buttons;
    for (const QString& caption : request.buttons)
        buttons.append(box.addButton(caption, QMessageBox::ActionRole));
    // An index outside the list, such as -1, sets no default here. The cast holds because
    // addButton returned a QPushButton.
    if (request.defaultButton >= 0 && request.defaultButton < buttons.size())
        box.setDefaultButton(static_cast<QPushButton*>(buttons[request.defaultButton]));
    box.exec();
    // A null clickedButton is not in the list, so indexOf gives -1.
    return buttons.indexOf(box.clickedButton());
}

AfxMessageBoxPresenter& presenter()
{
    // Created on first use and empty until a presenter is set.
    static AfxMessageBoxPresenter current;
    return current;
}

} // namespace

bool AfxMessageBoxDescribe(unsigned int type, const QString& text, AfxMessageBoxRequest* request)
{
    AfxMessageBoxRequest::Icon icon;
    // Both bits are tested together and first, because 0x30 contains the question bit 0x20 and the
    // critical bit 0x10.
    if ((type & 0x30) == 0x30)
        icon = AfxMessageBoxRequest::Warning;
    else if (type & 0x40)
        icon = AfxMessageBoxRequest::Information;
    else if (type & 0x20)
        icon = AfxMessageBoxRequest::Question;
    else if (type & 0x10)
        icon = AfxMessageBoxRequest::Critical;
    else
        return false;

    const ButtonSet& set = buttonSet(type);
    request->icon = icon;
    request->title = QStringLiteral("Scrivlet");
    request->text = text;
    request->buttons.clear();
    for (int i = 0; i < set.count; ++i)
        request->buttons.append(QString::fromLatin1(set.captions[i]));
    int defaultButton = 0;
    if (type & 0x100)
        defaultButton = 1;
    else if (type & 0x200)
        defaultButton = 2;
    // MB_DEFBUTTON3 on a box with two buttons asks for index 2 and falls back to 0.
    request->defaultButton = defaultButton < set.count ? defaultButton : 0;
    return true;
}

int AfxMessageBoxResult(unsigned int type, int clickedButton)
{
    const ButtonSet& set = buttonSet(type);
    if (clickedButton < 0 || clickedButton >= set.count)
        return 0;
    return set.results[clickedButton];
}

AfxMessageBoxPresenter SetAfxMessageBoxPresenter(AfxMessageBoxPresenter replacement)
{
    return std::exchange(presenter(), std::move(replacement));
}

int AfxMessageBoxShow(const AfxMessageBoxRequest& request)
{
    return presenter() ? presenter()(request) : showQMessageBox(request);
}

int AfxMessageBox(const wchar_t* text, unsigned int type, unsigned int)
{
    AfxMessageBoxRequest request;
    const QString message = text ? QString::fromWCharArray(text) : QString();
    if (!AfxMessageBoxDescribe(type, message, &request))
        return 0;
    return AfxMessageBoxResult(type, AfxMessageBoxShow(request));
}

int AfxMessageBox(unsigned int id, unsigned int type, unsigned int)
{
    wchar_t buffer[255];
    // The size includes the terminator, so at most 254 characters of text fit.
    AfxLoadString(id, buffer, 255);
    return AfxMessageBox(buffer, type, id);
}
