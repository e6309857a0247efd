/*
 * Asks a question either through the installer's presenter or through a real QMessageBox, and
 * answers in both cases with an index into the caller's button list. The presenter gets captions
 * and the default button, but neither roles nor the escape button. Callers can therefore treat the
 * two ways alike, with -1 for no answer.
 */
#include "WizardMessageBox.h"

#include "Output.h"

#include <QAbstractButton>
#include <QPushButton>

namespace {

QMessageBox::Icon qtIcon(AfxMessageBoxRequest::Icon icon)
{
    switch (icon) {
    case AfxMessageBoxRequest::Question:
        return QMessageBox::Question;
    case AfxMessageBoxRequest::Warning:
        return QMessageBox::Warning;
    case AfxMessageBoxRequest::Information:
        return QMessageBox::Information;
    case AfxMessageBoxRequest::Critical:
        break;
    }
    // Critical leaves the switch to arrive here, as does a value outside the enumeration, so the
    // function has an answer for every input.
    return QMessageBox::Critical;
}

} // namespace

int ShowWizardBox(QWidget* parent, AfxMessageBoxRequest::Icon icon, const QString& text,
    const QList<WizardBoxButton>& buttons, int defaultButton, int escapeButton)
{
    const QString title = Output::GetTranslatedString(Output::Title);
    if (const AfxMessageBoxPresenter presenter = Output::GetPresenter()) {
        AfxMessageBoxRequest request;
        request.icon = icon;
        request.title = title;
        request.text = text;
        for (const WizardBoxButton& button : buttons)
            request.buttons << button.caption;
        request.defaultButton = defaultButton;
        const int answer = presenter(request);
        // An answer that names no button becomes -1: with two buttons 0 and 1 pass, while 2 does
        // not.
        return answer >= 0 && answer < buttons.size() ? answer : -1;
    }

    QMessageBox box(qtIcon(icon), title, text, QMessageBox::NoButton, parent);
    // Messages name folders and items from outside: never markup.
    box.setTextFormat(Qt::PlainText);
    // Kept in the order of the caller's list, since QMessageBox arranges its buttons by platform
    // and its own order cannot be used as the index.
    QList<QAbstractButton*> made;
    for (const WizardBoxButton& button : buttons) {
        if (button.standard != QMessageBox::NoButton)
            made << box.addButton(button.standard);
        else
            made << box.addButton(button.caption, button.role);
    }
    if (defaultButton >= 0 && defaultButton < made.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(made[defaultButton]));
    if (escapeButton >= 0 && escapeButton < made.size())
        box.setEscapeButton(made[escapeButton]);
    box.exec();
    // With no clicked button the pointer is null, which is not in the list, so indexOf gives -1.
    return made.indexOf(box.clickedButton());
}
