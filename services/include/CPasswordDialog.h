#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

// A small modal dialog asking for a user name and a password.
class CPasswordDialog : public QDialog {
    Q_OBJECT
public:
    CPasswordDialog();
    // Empty texts keep the dialog's default texts.
    CPasswordDialog(QWidget* parent, const QString& user, const QString& password, bool readOnlyUser,
        const QString& title, const QString& caption, const QString& userPrompt,
        const QString& passwordPrompt);

    void setUser(const QString& user);
    QString user() const;
    void setPassword(const QString& password);
    QString password() const;
    void setReadOnlyUser(bool readOnly);
    bool readOnlyUser() const;
    void setCaption(const QString& caption);
    void setUserPrompt(const QString& prompt);
    void setPasswordPrompt(const QString& prompt);

    // Runs the dialog modally; on OK user and password receive the texts
    // typed, on Cancel they are left as they were.
    static bool getAuthentication(QWidget* parent, QString& user, QString& password, bool readOnlyUser,
        const QString& title, const QString& caption, const QString& userPrompt,
        const QString& passwordPrompt);

protected:
    virtual void initDialog();

private:
    QLabel* m_caption = nullptr;
    QLabel* m_userPrompt = nullptr;
    QLabel* m_passwordPrompt = nullptr;
    QLineEdit* m_userEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
};
