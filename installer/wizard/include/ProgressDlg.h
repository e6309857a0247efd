#pragma once

// The progress dialog of an installation run: what is being done, to which
// category and file, an overall bar and one cancel button that becomes
// "Finish" at the end.

#include "QtInstallationObserver.h"

#include <QDialog>
#include <boost/shared_ptr.hpp>
#include <memory>

class CInstallationController;

namespace Ui {
class ProgressDialog;
}

class ProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDlg(boost::shared_ptr<CInstallationController> controller, QWidget* parent = nullptr);
    ~ProgressDlg() override;

    // The observer to attach to the engine's reports.
    QtInstallationObserver* Observer() const { return observer; }

    // Centred on the available screen, then shown.
    void show();
    void ShowNormal();
    void SetIndeterminate();
    // Switches to the finished state and runs the dialog until "Finish".
    void Finish();
    void Translate();

public Q_SLOTS:
    void OnCancel();
    void ProgressSlot(eGalleryInstallationProgress eProgress, CAtlString itemTitle, CAtlString fileName,
        int completeCurrent, int completeAll);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::ProgressDialog> ui;
    bool cancelled = false;
    bool finished = false;
    boost::shared_ptr<CInstallationController> controller;
    QtInstallationObserver* observer;
};
