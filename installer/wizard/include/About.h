#pragma once

// The about and licence dialog of a gallery set: a "License" tab when the
// set brings a licence and an "About" tab with its logo and About text.

#include <QDialog>
#include <boost/shared_ptr.hpp>
#include <memory>

class ConfigurationWrapper;
class Ui_AboutDialog;

class About : public QDialog {
    Q_OBJECT
public:
    About(boost::shared_ptr<ConfigurationWrapper> configuration, QWidget* parent = nullptr);
    ~About() override;

    bool HaveAnythingToShow() const;
    // Fits the dialog to its contents, fixes that size and runs it.
    void ShowAbout();
    // 1 at once without a licence; otherwise the licence alone with
    // "Accept" and "Decline": 1 for Accept, 0 for Decline, Escape or closing.
    int ShowLicense();

public Q_SLOTS:
    void OnOk();
    void OnCancel();

private:
    bool SetupLicense();
    bool SetupAbout();

    std::unique_ptr<Ui_AboutDialog> ui;
    bool hasLicense = false;
    bool hasAboutText = false;
    boost::shared_ptr<ConfigurationWrapper> configuration;
};
