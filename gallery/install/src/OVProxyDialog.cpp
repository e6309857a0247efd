/*
 * Asks for a user name and password in a modal-style form with OK and Cancel. Ui_ProxyDialog
 * creates the widgets with placeholder texts, and the OVProxyDialog constructor then replaces
 * those with the gallery's display strings or English fallbacks. SetRequester can later rewrite
 * the message to say who is asking, and username and password read the line edits as they stand at
 * the time of the call.
 */
#include "OVProxyDialog.h"

#include "CGallery.h"
#include "IGalleryDisplayResources.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void Ui_ProxyDialog::setupUi(QDialog* dialog)
{
    // A name given to the dialog beforehand is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ProxyDialog"));
    dialog->resize(295, 145);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    MessageLabel = new QLabel(dialog);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setWordWrap(true);
    // Host names come from the network: never rendered as rich text.
    MessageLabel->setTextFormat(Qt::PlainText);
    verticalLayout->addWidget(MessageLabel);

    // Made without a parent; addLayout below hands it to the vertical layout, and through that to
    // the dialog.
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    UsernameLabel = new QLabel(dialog);
    UsernameLabel->setObjectName(QStringLiteral("UsernameLabel"));
    gridLayout->addWidget(UsernameLabel, 0, 0);
    UsernameLineEdit = new QLineEdit(dialog);
    UsernameLineEdit->setObjectName(QStringLiteral("UsernameLineEdit"));
    gridLayout->addWidget(UsernameLineEdit, 0, 1);
    PasswordLabel = new QLabel(dialog);
    PasswordLabel->setObjectName(QStringLiteral("PasswordLabel"));
    gridLayout->addWidget(PasswordLabel, 1, 0);
    PasswordLineEdit = new QLineEdit(dialog);
    PasswordLineEdit->setObjectName(QStringLiteral("PasswordLineEdit"));
    PasswordLineEdit->setEchoMode(QLineEdit::Password);
    gridLayout->addWidget(PasswordLineEdit, 1, 1);
    verticalLayout->addLayout(gridLayout);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Matches slots to children by object name, so it has to follow the naming of the widgets
    // above.
    QMetaObject::connectSlotsByName(dialog);
}

// Overwrites the title and labels with placeholders, so calling it again later would undo the
// texts set by the constructor and SetRequester.
void Ui_ProxyDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("ProxyDialog", "Dialog"));
    MessageLabel->setText(QCoreApplication::translate("ProxyDialog", "TextLabel"));
    UsernameLabel->setText(QCoreApplication::translate("ProxyDialog", "TextLabel"));
    PasswordLabel->setText(QCoreApplication::translate("ProxyDialog", "password"));
}

namespace {

// Uses the fallback both when there are no display resources and when they give an empty text. The
// fallback is read as Latin-1, so it must not hold UTF-8 sequences.
QString displayString(eGalleryString id, const char* fallback)
{
    if (CGallery::DisplayResources) {
        const QString text = QString(CGallery::DisplayResources->GetString(id));
        if (!text.isEmpty())
            return text;
    }
    return QString::fromLatin1(fallback);
}

} // namespace

OVProxyDialog::OVProxyDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_ProxyDialog)
{
    // Has to come first: it creates the labels that the lines below fill.
    m_ui->setupUi(this);
    setWindowTitle(displayString(eGalleryStringPasswordRequired, "Password Required"));
    m_ui->MessageLabel->setText(displayString(eGalleryStringPasswordExplanation,
        "Your network settings require a username and password to access the Internet."));
    m_ui->UsernameLabel->setText(displayString(eGalleryStringUsername, "Username:"));
    m_ui->PasswordLabel->setText(displayString(eGalleryStringPassword, "Password:"));
}

OVProxyDialog::~OVProxyDialog()
{
    // Frees only the struct of pointers. The widgets are children of the dialog and go with it in
    // the QWidget destructor.
    delete m_ui;
}

// Replaces the whole message, so a second call leaves nothing of the first requester.
void OVProxyDialog::SetRequester(const QString& host, quint16 port, bool proxy)
{
    const QString who = proxy
        ? QCoreApplication::translate("OVProxyDialog", "The proxy %1, port %2, asks for them.")
        : QCoreApplication::translate("OVProxyDialog", "The server %1, port %2, asks for them.");
    const QString intro = proxy
        ? displayString(eGalleryStringPasswordExplanation,
            "Your network settings require a username and password to access the Internet.")
        : QCoreApplication::translate("OVProxyDialog", "A username and password are required.");
    // For a proxy "gate" and port 3128 the second line reads "The proxy gate, port 3128, asks for
    // them."
    m_ui->MessageLabel->setText(intro + QLatin1Char('\n') + who.arg(host).arg(port));
}

QString OVProxyDialog::username() const
{
    return m_ui->UsernameLineEdit->text();
}

QString OVProxyDialog::password() const
{
    return m_ui->PasswordLineEdit->text();
}
