/*
 * A modal dialog that asks for a user name and a password. Both constructors run initDialog first,
 * which creates the widgets and the default texts that the setters then change. getAuthentication
 * wraps the whole exchange: it shows a dialog filled from its arguments, waits for the answer and
 * hands the typed values back through the same references.
 */
#include "CPasswordDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CPasswordDialog::CPasswordDialog()
    : QDialog(nullptr)
{
    setModal(true);
    initDialog();
}

CPasswordDialog::CPasswordDialog(QWidget* parent, const QString& user, const QString& password,
    bool readOnlyUser, const QString& title, const QString& caption, const QString& userPrompt,
    const QString& passwordPrompt)
    : QDialog(parent)
{
    setModal(true);
    // Has to precede the setters below: they write through widget pointers that initDialog fills.
    initDialog();
    // An empty argument means "keep the default", so an empty title leaves "Authentication" in
    // place. The read-only flag has no such unset value and is applied as given.
    if (!user.isEmpty())
        setUser(user);
    if (!password.isEmpty())
        setPassword(password);
    setReadOnlyUser(readOnlyUser);
    if (!title.isEmpty())
        setWindowTitle(title);
    if (!caption.isEmpty())
        setCaption(caption);
    if (!userPrompt.isEmpty())
        setUserPrompt(userPrompt);
    if (!passwordPrompt.isEmpty())
        setPasswordPrompt(passwordPrompt);
}

void CPasswordDialog::initDialog()
{
    setWindowTitle(tr("Authentication"));

    // Constructed on the dialog, the layout installs itself there. The dialog is the parent of the
    // widgets too and deletes them with itself.
    auto* layout = new QGridLayout(this);
    m_caption = new QLabel(tr("Type your user name and password."), this);
    m_userPrompt = new QLabel(tr("User Name:"), this);
    m_passwordPrompt = new QLabel(tr("Password:"), this);
    m_userEdit = new QLineEdit(this);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* ok = new QPushButton(tr("OK"), this);
    // Enter in either edit then acts like a click on OK.
    ok->setDefault(true);

    // Four columns: prompts stand in column 0, the edits span columns 1 to 3, and the buttons take
    // columns 2 and 3 at the lower right.
    layout->addWidget(m_caption, 0, 1, 1, 3);
    layout->addWidget(m_userPrompt, 1, 0);
    layout->addWidget(m_userEdit, 1, 1, 1, 3);
    layout->addWidget(m_passwordPrompt, 2, 0);
    layout->addWidget(m_passwordEdit, 2, 1, 1, 3);
    layout->addWidget(cancel, 3, 2);
    layout->addWidget(ok, 3, 3);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CPasswordDialog::setUser(const QString& user)
{
    m_userEdit->setText(user);
}

QString CPasswordDialog::user() const
{
    return m_userEdit->text();
}

void CPasswordDialog::setPassword(const QString& password)
{
    m_passwordEdit->setText(password);
}

QString CPasswordDialog::password() const
{
    return m_passwordEdit->text();
}

void CPasswordDialog::setReadOnlyUser(bool readOnly)
{
    // Blocks typing only; setUser still changes the text and user still returns it.
    m_userEdit->setReadOnly(readOnly);
}

bool CPasswordDialog::readOnlyUser() const
{
    return m_userEdit->isReadOnly();
}

void CPasswordDialog::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

void CPasswordDialog::setUserPrompt(const QString& prompt)
{
    m_userPrompt->setText(prompt);
}

void CPasswordDialog::setPasswordPrompt(const QString& prompt)
{
    m_passwordPrompt->setText(prompt);
}

bool CPasswordDialog::getAuthentication(QWidget* parent, QString& user, QString& password, bool readOnlyUser,
    const QString& title, const QString& caption, const QString& userPrompt, const QString& passwordPrompt)
{
    CPasswordDialog dialog(parent, user, password, readOnlyUser, title, caption, userPrompt, passwordPrompt);
    // exec blocks until the dialog closes. On anything but OK the caller's user and password keep
    // their old values.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    user = dialog.user();
    password = dialog.password();
    // The edit keeps its own copy of the secret; empty it before the dialog
    // goes away.
    dialog.m_passwordEdit->clear();
    return true;
}
