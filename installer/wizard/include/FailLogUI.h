#pragma once

#include <QDialog>

class QLabel;
class QTextEdit;

// Lists the items a run could not install, one per line, read-only.
class FailLogUI : public QDialog {
    Q_OBJECT
public:
    explicit FailLogUI(QWidget* parent = nullptr);

    void SetInfoText(const QString& text);
    void SetLogText(const QString& text);

private:
    QLabel* infoLabel;
    QTextEdit* logView;
};
