#pragma once

// The widgets of the installation progress dialog, built in code.

class QDialog;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace Ui {

class ProgressDialog {
public:
    QVBoxLayout* verticalLayout;
    QLabel* labelAction;
    QGridLayout* gridLayout;
    QLabel* labelFile;
    QLabel* labelCurrentFile;
    QLabel* labelCategory;
    QLabel* labelCurrentItem;
    QProgressBar* progressBarTotal;
    QHBoxLayout* hboxLayout;
    QPushButton* cancelButton;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

} // namespace Ui
