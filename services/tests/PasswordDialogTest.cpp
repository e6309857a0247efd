/*
 * Exercises the password dialog both directly and through the blocking calls that show it,
 * getAuthentication() and askPassword(). Such a call returns only once its dialog is closed, so a
 * test creates a ModalAnswerer first; its timer then fires inside the dialog's event loop and
 * fills in, accepts or rejects what it finds. Visible texts are compared without regard to order.
 * The translation test changes state of the whole application and has to undo it before it ends.
 */
#include "CAuthentication.h"
#include "CPasswordDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::UnorderedElementsAre;

// Answers whatever modal dialog is up, from the dialog's own event loop.
class ModalAnswerer {
public:
    // The answer is copied into the connection, but what it captured by reference is not: create
    // the answerer after those variables, so that it is destroyed before them.
    explicit ModalAnswerer(std::function<void(QWidget*)> answer)
    {
        // Repeats rather than firing once: a tick that comes before the dialog is up finds no
        // modal widget and does nothing, and a later one tries again.
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [answer] {
            if (QWidget* modal = QApplication::activeModalWidget())
                answer(modal);
        });
        m_timer.start();
    }

private:
    // Destroying the timer ends the connection, so answering stops with the answerer's scope.
    QTimer m_timer;
};

// Matches the whole visible text, so with ContextMarker installed "OK" finds nothing. Returns null
// then, which the caller must not dereference.
QPushButton* button(const QWidget& widget, const char* text)
{
    for (QPushButton* candidate : widget.findChildren<QPushButton*>()) {
        if (candidate->text() == QLatin1String(text))
            return candidate;
    }
    return nullptr;
}

// Labels and buttons at any depth, without the window title or the contents of line edits.
QStringList texts(const QWidget& widget)
{
    QStringList result;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        result << label->text();
    for (const QPushButton* button : widget.findChildren<QPushButton*>())
        result << button->text();
    return result;
}

TEST(CPasswordDialog, DefaultsAndTextsGivenToTheConstructor)
{
    CPasswordDialog plain;
    EXPECT_TRUE(plain.isModal());
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Authentication"));
    EXPECT_THAT(texts(plain),
        UnorderedElementsAre("Type your user name and password.", "User Name:", "Password:", "OK", "Cancel"));
    // The password field is recognised by its content, so the text must differ from what the user
    // name field holds.
    plain.setPassword(QStringLiteral("hidden"));
    for (const QLineEdit* edit : plain.findChildren<QLineEdit*>()) {
        if (edit->text() == QLatin1String("hidden"))
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        else
            EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    }

    // Empty texts keep the defaults.
    CPasswordDialog partly(nullptr, QStringLiteral("root"), QString(), true, QString(),
        QStringLiteral("Root rights are needed."), QString(), QStringLiteral("Root password:"));
    EXPECT_EQ(partly.windowTitle(), QStringLiteral("Authentication"));
    EXPECT_EQ(partly.user(), QStringLiteral("root"));
    EXPECT_TRUE(partly.password().isEmpty());
    EXPECT_TRUE(partly.readOnlyUser());
    EXPECT_THAT(texts(partly),
        UnorderedElementsAre("Root rights are needed.", "User Name:", "Root password:", "OK", "Cancel"));
}

TEST(CPasswordDialog, GetAuthenticationFillsTheValuesOnlyWhenAccepted)
{
    struct Case {
        const char* name;
        bool accept;
        bool expectedResult;
        const char* expectedUser;
        const char* expectedPassword;
    };
    // Both rows type the same new values; only the accepted one may pass them back, so after
    // Cancel the caller still has "old user" and "old password".
    const Case cases[] = {
        { "accepted", true, true, "typed user", "typed password" },
        { "cancelled", false, false, "old user", "old password" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool sawPrefill = false;
        ModalAnswerer answerer([&](QWidget* modal) {
            auto* dialog = qobject_cast<CPasswordDialog*>(modal);
            if (!dialog)
                return;
            // Has to be read before the setters below replace the values. It stays false if no
            // password dialog ever came up, which fails the test too.
            sawPrefill = dialog->user() == QLatin1String("old user")
                && dialog->password() == QLatin1String("old password") && !dialog->readOnlyUser()
                && dialog->windowTitle() == QLatin1String("Log in");
            dialog->setUser(QStringLiteral("typed user"));
            dialog->setPassword(QStringLiteral("typed password"));
            button(*dialog, c.accept ? "OK" : "Cancel")->click();
        });
        QString user = QStringLiteral("old user");
        QString password = QStringLiteral("old password");
        EXPECT_EQ(CPasswordDialog::getAuthentication(nullptr, user, password, false, QStringLiteral("Log in"),
                      QString(), QString(), QString()),
            c.expectedResult);
        EXPECT_TRUE(sawPrefill);
        EXPECT_EQ(user, QString::fromUtf8(c.expectedUser));
        EXPECT_EQ(password, QString::fromUtf8(c.expectedPassword));
    }
}

// Marks every text with the context it was looked up in.
class ContextMarker : public QTranslator {
public:
    // A translator that has loaded no messages counts as empty, and installTranslator() then
    // reports failure; this one computes its texts instead.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        return QString::fromUtf8(context) + QLatin1Char(':') + QString::fromUtf8(sourceText);
    }
};

TEST(CPasswordDialog, TextsAreTranslatedInTheirContexts)
{
    ContextMarker marker;
    // Comes before the dialog is constructed, because the texts checked next are those set during
    // construction.
    QCoreApplication::installTranslator(&marker);

    CPasswordDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("CPasswordDialog:Authentication"));
    EXPECT_THAT(texts(dialog),
        UnorderedElementsAre("CPasswordDialog:Type your user name and password.",
            "CPasswordDialog:User Name:", "CPasswordDialog:Password:", "CPasswordDialog:OK",
            "CPasswordDialog:Cancel"));

    QStringList warning;
    {
        // One call brings up two kinds of modal widget, a message box and the password dialog, and
        // the same answerer serves both. Each box seen adds its title and text, so a second box
        // would make the list four entries long and fail the comparison.
        ModalAnswerer answerer([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                warning << box->windowTitle() << box->text();
                box->accept();
            } else if (auto* passwordDialog = qobject_cast<CPasswordDialog*>(modal)) {
                passwordDialog->reject();
            }
        });
        QString password;
        EXPECT_FALSE(CAuthentication::askPassword(nullptr, QStringLiteral("root"), password, true));
    }
    // A failed EXPECT does not leave the function, so this is reached after a mismatch as well and
    // later tests see plain texts.
    QCoreApplication::removeTranslator(&marker);
    EXPECT_EQ(
        warning, QStringList({ "QObject:Authentication", "QObject:Incorrect password. Please try again." }));
}

} // namespace
