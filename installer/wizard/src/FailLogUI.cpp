/*
 * A dialog that shows a short message above a longer read-only log. Both texts are set as plain
 * text and can be replaced at any time through the two setters.
 */
#include "FailLogUI.h"

#include "Output.h"

#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

FailLogUI::FailLogUI(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FailLogUI"));
    setWindowTitle(Output::GetTranslatedString(Output::Title));
    auto* layout = new QVBoxLayout(this);
    infoLabel = new QLabel(this);
    infoLabel->setObjectName(QStringLiteral("labelInfo"));
    infoLabel->setTextFormat(Qt::PlainText);
    infoLabel->setWordWrap(true);
    logView = new QTextEdit(this);
    logView->setObjectName(QStringLiteral("textLog"));
    logView->setReadOnly(true);
    // Extra height goes to the log, while the message keeps what its wrapped lines need.
    logView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(infoLabel);
    layout->addWidget(logView);
}

void FailLogUI::SetInfoText(const QString& text)
{
    infoLabel->setText(text);
}

void FailLogUI::SetLogText(const QString& text)
{
    // Plain text: item names come from the source and are no markup.
    logView->setPlainText(text);
}
