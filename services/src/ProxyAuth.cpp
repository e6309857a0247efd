#include "ProxyAuth.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

void Ui_ProxyAuth::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ProxyAuth"));
    dialog->resize(340, 175);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    dialog->setSizePolicy(policy);
    dialog->setMinimumSize(QSize(298, 175));
    dialog->setMaximumSize(QSize(500, 175));
    dialog->setSizeIncrement(QSize(0, 0));
    dialog->setModal(true);

    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(9, 9, 9, 9);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));

    hboxLayout = new QHBoxLayout();
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));

    vboxLayout1 = new QVBoxLayout();
    vboxLayout1->setSpacing(6);
    vboxLayout1->setContentsMargins(0, 0, 0, 0);
    vboxLayout1->setObjectName(QStringLiteral("vboxLayout1"));
    const auto makeLabel = [dialog](const char* name) {
        auto* label = new QLabel(dialog);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    label_2 = makeLabel("label_2");
    label = makeLabel("label");
    label_3 = makeLabel("label_3");
    vboxLayout1->addWidget(label_2);
    vboxLayout1->addWidget(label);
    vboxLayout1->addWidget(label_3);
    hboxLayout->addLayout(vboxLayout1);

    vboxLayout2 = new QVBoxLayout();
    vboxLayout2->setSpacing(6);
    vboxLayout2->setContentsMargins(0, 0, 0, 0);
    vboxLayout2->setObjectName(QStringLiteral("vboxLayout2"));

    hboxLayout1 = new QHBoxLayout();
    hboxLayout1->setSpacing(6);
    hboxLayout1->setContentsMargins(0, 0, 0, 0);
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    proxyHostEdit = new QLineEdit(dialog);
    proxyHostEdit->setObjectName(QStringLiteral("proxyHostEdit"));
    proxyHostEdit->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    proxyHostEdit->setInputMask(QString());
    hboxLayout1->addWidget(proxyHostEdit);

    labelPort = new QLabel(dialog);
    labelPort->setObjectName(QStringLiteral("labelPort"));
    QFont font;
    font.setFamily(QStringLiteral("Sans Serif"));
    font.setPointSize(11);
    font.setBold(true);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    labelPort->setFont(font);
    labelPort->setAlignment(Qt::AlignCenter);
    hboxLayout1->addWidget(labelPort);

    proxyPortEdit = new QLineEdit(dialog);
    proxyPortEdit->setObjectName(QStringLiteral("proxyPortEdit"));
    proxyPortEdit->setEnabled(true);
    proxyPortEdit->setReadOnly(false);
    proxyPortEdit->setSizePolicy(QSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed));
    proxyPortEdit->setMaximumWidth(50);
    proxyPortEdit->setInputMask(QString());
    proxyPortEdit->setText(QString());
    hboxLayout1->addWidget(proxyPortEdit);
    vboxLayout2->addLayout(hboxLayout1);

    proxyUserNameEdit = new QLineEdit(dialog);
    proxyUserNameEdit->setObjectName(QStringLiteral("proxyUserNameEdit"));
    vboxLayout2->addWidget(proxyUserNameEdit);

    proxyPasswordEdit = new QLineEdit(dialog);
    proxyPasswordEdit->setObjectName(QStringLiteral("proxyPasswordEdit"));
    proxyPasswordEdit->setEchoMode(QLineEdit::Password);
    proxyPasswordEdit->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    vboxLayout2->addWidget(proxyPasswordEdit);
    hboxLayout->addLayout(vboxLayout2);
    vboxLayout->addLayout(hboxLayout);

    spacerItem = new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding);
    vboxLayout->addItem(spacerItem);

    hboxLayout2 = new QHBoxLayout();
    hboxLayout2->setSpacing(6);
    hboxLayout2->setContentsMargins(0, 0, 0, 0);
    hboxLayout2->setObjectName(QStringLiteral("hboxLayout2"));
    spacerItem1 = new QSpacerItem(131, 31, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hboxLayout2->addItem(spacerItem1);
    okButton = new QPushButton(dialog);
    okButton->setObjectName(QStringLiteral("okButton"));
    hboxLayout2->addWidget(okButton);
    cancelButton = new QPushButton(dialog);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    hboxLayout2->addWidget(cancelButton);
    vboxLayout->addLayout(hboxLayout2);

    retranslateUi(dialog);
    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);

    QWidget::setTabOrder(proxyHostEdit, proxyPortEdit);
    QWidget::setTabOrder(proxyPortEdit, proxyUserNameEdit);
    QWidget::setTabOrder(proxyUserNameEdit, proxyPasswordEdit);
    QWidget::setTabOrder(proxyPasswordEdit, okButton);
    QWidget::setTabOrder(okButton, cancelButton);
}

void Ui_ProxyAuth::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("ProxyAuth", "Proxy Authentication"));
    label_2->setText(QCoreApplication::translate("ProxyAuth", "Proxy Host:"));
    label->setText(QCoreApplication::translate("ProxyAuth", "User Name:"));
    label_3->setText(QCoreApplication::translate("ProxyAuth", "Password:"));
    labelPort->setText(QCoreApplication::translate("ProxyAuth", ":"));
    okButton->setText(QCoreApplication::translate("ProxyAuth", "OK"));
    cancelButton->setText(QCoreApplication::translate("ProxyAuth", "Cancel"));
}

ProxyAuth::ProxyAuth(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_ProxyAuth)
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    // 65534, not 65535: kept as the products have always accepted it.
    m_ui->proxyPortEdit->setValidator(new QIntValidator(1, 65534, this));
}

ProxyAuth::~ProxyAuth()
{
    delete m_ui;
}

QString ProxyAuth::GetHost() const
{
    return m_ui->proxyHostEdit->text();
}

int ProxyAuth::GetPort() const
{
    bool ok = false;
    const int port = m_ui->proxyPortEdit->text().toInt(&ok, 10);
    return ok ? port : 0;
}

QString ProxyAuth::GetUserName() const
{
    return m_ui->proxyUserNameEdit->text();
}

QString ProxyAuth::GetPassword() const
{
    return m_ui->proxyPasswordEdit->text();
}

void ProxyAuth::SetHost(const QString& host)
{
    m_ui->proxyHostEdit->setText(host);
}

void ProxyAuth::SetPort(int port)
{
    m_ui->proxyPortEdit->setText(QString::number(port, 10));
}

void ProxyAuth::SetUserName(const QString& userName)
{
    m_ui->proxyUserNameEdit->setText(userName);
}

void ProxyAuth::SetPassword(const QString& password)
{
    m_ui->proxyPasswordEdit->setText(password);
}

void ProxyAuth::SetPasswordRequestMode()
{
    setWindowTitle(QCoreApplication::translate("ProxyAuth", "Proxy Authentication Required"));
    for (QLineEdit* edit : { m_ui->proxyHostEdit, m_ui->proxyPortEdit }) {
        edit->setReadOnly(true);
        // Read-only fields take the dialog's background.
        QPalette palette = edit->palette();
        for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
            palette.setBrush(group, QPalette::Base, QBrush(palette.color(group, QPalette::Window)));
        edit->setPalette(palette);
    }
    m_ui->proxyUserNameEdit->setFocus(Qt::OtherFocusReason);
}

void ProxyAuth::accept()
{
    QDialog::accept();
}

void ProxyAuth::reject()
{
    QDialog::reject();
}
