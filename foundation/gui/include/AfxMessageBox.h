#pragma once

// The MFC-style message box on Qt's QMessageBox. The type's low four bits
// choose the buttons, 0x100 and 0x200 the default button and 0x10 to 0x40 the
// icon; the result is the Win32 code of the clicked button, 0 when the box was
// closed without one or not shown at all (no icon bit).

#include <QString>
#include <QStringList>
#include <functional>

enum : unsigned int {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x0,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200
};

enum { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// What a box of a given type shows.
struct AfxMessageBoxRequest {
    enum Icon { Critical, Question, Warning, Information };

    Icon icon = Critical;
    QString title;
    QString text;
    QStringList buttons; // captions, in order
    int defaultButton = 0; // index into buttons; negative: none
};

// Fills request for a box of type; false when type has no icon bit, in which
// case no box is shown.
bool AfxMessageBoxDescribe(unsigned int type, const QString& text, AfxMessageBoxRequest* request);
// The result code of the button at index (-1: none) in a box of type.
int AfxMessageBoxResult(unsigned int type, int clickedButton);

// Shows the box and returns the index of the clicked button, or -1.
using AfxMessageBoxPresenter = std::function<int(const AfxMessageBoxRequest&)>;
// Replaces the presenter (an empty one restores the modal QMessageBox) and
// returns the previous one. Tests answer boxes through it.
AfxMessageBoxPresenter SetAfxMessageBoxPresenter(AfxMessageBoxPresenter presenter);

// Shows a box described by the caller (its own title, or no default button
// with a negative defaultButton) through the presenter; the index of the
// clicked button, or -1. Modal, like AfxMessageBox.
int AfxMessageBoxShow(const AfxMessageBoxRequest& request);

// Modal: call it on the thread that runs the Qt event loop.
int AfxMessageBox(const wchar_t* text, unsigned int type = MB_OK, unsigned int helpId = 0);
// The text is AfxLoadString's of id; a helpId of -1 means the id.
int AfxMessageBox(
    unsigned int id, unsigned int type = MB_OK, unsigned int helpId = static_cast<unsigned int>(-1));
