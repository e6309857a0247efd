#pragma once

// The wizard's own questions and notices. They go through the installer's
// message presenter when one is set (tests, unattended callers), so no
// modal box waits for a hand there; otherwise a modal QMessageBox over the
// given parent, titled with message 2.

#include "AfxMessageBox.h"

#include <QList>
#include <QMessageBox>
#include <QString>

struct WizardBoxButton {
    QString caption;
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    // A standard button keeps the platform's own caption in the real box.
    QMessageBox::StandardButton standard = QMessageBox::NoButton;
};

// The index of the clicked button; -1 when the box was closed without one.
// escapeButton: the index Escape answers with (negative: Qt's choice).
int ShowWizardBox(QWidget* parent, AfxMessageBoxRequest::Icon icon, const QString& text,
    const QList<WizardBoxButton>& buttons, int defaultButton, int escapeButton);
