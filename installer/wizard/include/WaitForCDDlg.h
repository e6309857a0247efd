#pragma once

// Shown when the gallery source is not in the given folder: shows the set's
// splash and the folder, looks for the source there every two seconds and
// ends as soon as it is there or the user picks a gallery-collection file.

#include "COrvanDirectoryPath.h"

#include <QDialog>
#include <boost/shared_ptr.hpp>

class ConfigurationWrapper;
class QTimer;

class WaitForCDDlg : public QDialog {
    Q_OBJECT
public:
    WaitForCDDlg(boost::shared_ptr<ConfigurationWrapper> configuration, COrvanDirectoryPath folder,
        QWidget* parent = nullptr);
    ~WaitForCDDlg() override;

    // 1 when the source was found (FoundSource) or a configuration file was
    // loaded (FoundSource empty), 0 when the user closed the dialog.
    int exec() override;

    COrvanDirectoryPath FoundSource() const { return foundSource; }

    // For tests: the polling interval in milliseconds (2000 otherwise).
    void SetPollInterval(int milliseconds);

public Q_SLOTS:
    void OnBrowse();
    void OnTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    boost::shared_ptr<ConfigurationWrapper> configuration;
    QTimer* timer;
    COrvanDirectoryPath watchedFolder;
    COrvanDirectoryPath foundSource;
};
