#pragma once

// The widgets of the installation progress dialog, built in code.

class ElidedLabel;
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
    ElidedLabel* labelCurrentFile;
    QLabel* labelCategory;
    ElidedLabel* labelCurrentItem;
    QProgressBar* progressBarTotal;
    QHBoxLayout* hboxLayout;
    QPushButton* cancelButton;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

} // namespace Ui
