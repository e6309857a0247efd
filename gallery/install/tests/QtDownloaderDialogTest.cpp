#include "OVProxyDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(OVProxyDialogTest, NamesWhoAsksAndStartsEmpty)
{
    struct Case {
        bool proxy;
        const char* who;
    };
    for (const Case& c : { Case { true, "proxy" }, Case { false, "server" } }) {
        OVProxyDialog dialog;
        dialog.SetRequester(QStringLiteral("cache.example <b>x</b>"), 3128, c.proxy);
        const QString message = dialog.form()->MessageLabel->text();
        EXPECT_TRUE(message.contains(QStringLiteral("cache.example <b>x</b>")));
        EXPECT_TRUE(message.contains(QStringLiteral("3128")));
        EXPECT_TRUE(message.contains(QLatin1String(c.who)));
        EXPECT_EQ(dialog.form()->MessageLabel->textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Password Required"));
        EXPECT_TRUE(dialog.username().isEmpty());
        EXPECT_TRUE(dialog.password().isEmpty());
        EXPECT_EQ(dialog.form()->PasswordLineEdit->echoMode(), QLineEdit::Password);
    }
}
