/*
 * Groups the main window's widget pointers; they have no initial values, so none may be read
 * before it has been assigned.
 */
#pragma once

// The main window's form.

class MainWidget;
class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Ui {

class MainWindow {
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* vboxLayout;
    MainWidget* mainWidget;
    QLabel* labelLocation;
    QHBoxLayout* hboxLayout;
    QLineEdit* lineEditLocation;
    QPushButton* buttonBrowse;
    QDialogButtonBox* buttonBox;
};

} // namespace Ui
