#pragma once

#include <QDialog>

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The credentials form of a download, laid out in code.
class Ui_ProxyDialog {
public:
    QVBoxLayout* verticalLayout;
    QLabel* MessageLabel;
    QGridLayout* gridLayout;
    QLabel* UsernameLabel;
    QLineEdit* UsernameLineEdit;
    QLabel* PasswordLabel;
    QLineEdit* PasswordLineEdit;
    QDialogButtonBox* buttonBox;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// Asks for a user name and password for a download. It names who asks (the
// proxy or the server, with host and port) so that credentials are not
// handed to the wrong party; the fields start empty every time.
class OVProxyDialog : public QDialog {
    Q_OBJECT
public:
    explicit OVProxyDialog(QWidget* parent = nullptr);
    ~OVProxyDialog() override;

    void SetRequester(const QString& host, quint16 port, bool proxy);
    QString username() const;
    QString password() const;
    Ui_ProxyDialog* form() const { return m_ui; }

private:
    Ui_ProxyDialog* m_ui;
};
