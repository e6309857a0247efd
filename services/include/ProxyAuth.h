#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

// The proxy dialog's form, laid out in code.
class Ui_ProxyAuth {
public:
    QVBoxLayout* vboxLayout;
    QHBoxLayout* hboxLayout;
    QVBoxLayout* vboxLayout1;
    QLabel* label_2;
    QLabel* label;
    QLabel* label_3;
    QVBoxLayout* vboxLayout2;
    QHBoxLayout* hboxLayout1;
    QLineEdit* proxyHostEdit;
    QLabel* labelPort;
    QLineEdit* proxyPortEdit;
    QLineEdit* proxyUserNameEdit;
    QLineEdit* proxyPasswordEdit;
    QSpacerItem* spacerItem;
    QHBoxLayout* hboxLayout2;
    QSpacerItem* spacerItem1;
    QPushButton* okButton;
    QPushButton* cancelButton;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// Edits the proxy host, port and credentials; in its password-request form
// it asks only for the credentials of a given proxy.
class ProxyAuth : public QDialog {
    Q_OBJECT
public:
    explicit ProxyAuth(QWidget* parent = nullptr);
    ~ProxyAuth() override;

    QString GetHost() const;
    int GetPort() const;
    QString GetUserName() const;
    QString GetPassword() const;
    void SetHost(const QString& host);
    void SetPort(int port);
    void SetUserName(const QString& userName);
    void SetPassword(const QString& password);

    void SetPasswordRequestMode();
    void ShowAuthFields(bool) { }

    Ui_ProxyAuth* form() const { return m_ui; }

public Q_SLOTS:
    void accept() override;
    void reject() override;

private:
    Ui_ProxyAuth* m_ui;
};
