#pragma once

// The widgets of the about and licence dialog, built in code.

class AboutWidget;
class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QTabWidget;
class QTextEdit;
class QVBoxLayout;
class QWidget;

class Ui_AboutDialog {
public:
    QVBoxLayout* vboxLayout;
    QTabWidget* tabWidget;
    QWidget* licenseTab;
    QVBoxLayout* vboxLayout1;
    QTextEdit* textEdit;
    QWidget* aboutTab;
    QGridLayout* gridLayout;
    AboutWidget* aboutWidget;
    QDialogButtonBox* buttonBox;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
