#pragma once

// The frameless splash shown while the gallery state is read: the set's
// picture and description above a busy bar and the current action.

#include "QtInstallationObserver.h"

#include <QDialog>
#include <boost/shared_ptr.hpp>

class AboutWidget;
class ConfigurationWrapper;
class QLabel;

class ReadProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit ReadProgressDlg(
        boost::shared_ptr<ConfigurationWrapper> configuration, QWidget* parent = nullptr);

    QtInstallationObserver* Observer() const { return observer; }

    // Centred, shown, activated and raised.
    void show();
    void Translate();

public Q_SLOTS:
    void ProgressSlot(eGalleryInstallationProgress eProgress, CAtlString itemTitle, CAtlString fileName,
        int completeCurrent, int completeAll);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    boost::shared_ptr<ConfigurationWrapper> configuration;
    AboutWidget* splash;
    QLabel* actionLabel;
    QLabel* textLabel;
    QtInstallationObserver* observer;
};
