#pragma once

// The wizard's selection window: destination folder with Browse, the
// category and language-pack trees, the summary of changes with totals,
// and "Next >>", Cancel and "Connection Options". It reacts to the
// installation controller as an installer-level observer.

#include "CAtlString.h"
#include "IInstallationObserver.h"
#include "Language.h"

#include <QBrush>
#include <QDialog>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <vector>

class About;
class ApplicationState;
class CInstallationController;
class ConfigurationWrapper;
class GSTreeView;
class GalleryActionModel;
class GalleryItemModel;
class LanguageItemModel;
class ModelController;
class ProxyHandler;
class QCheckBox;
class ReadProgressDlg;
class StatusCollector;
class TotalItemModel;

namespace Ui {
class MainWindow;
}

class MainWindow : public QDialog, public IInstallationObserver {
    Q_OBJECT
public:
    MainWindow(boost::shared_ptr<CInstallationController> controller,
        boost::shared_ptr<ConfigurationWrapper> configuration, ProxyHandler* proxyHandler,
        QWidget* parent = nullptr);
    ~MainWindow() override;

    void SetSourceAvailable(bool available);
    void Translate();
    // The splash the first reading runs behind, shown by the caller.
    ReadProgressDlg* GetReadProgressDlg() const { return readingDialog; }

    void OnReadStarted(CGalleryInstallation* engine) override;
    void OnReadFinished(CGalleryInstallation* engine) override;
    void OnReadFailed(CGalleryInstallation* engine) override;
    void OnRunStarted(CGalleryInstallation* engine) override;
    void OnRunFinished(CGalleryInstallation* engine) override;
    void OnRunCanceled(CGalleryInstallation* engine) override;
    void OnRunFailed(CGalleryInstallation* engine) override;
    bool CategoriesWillBeUpdated() override;
    bool LanguagesWillBeRemoved() override;
    bool TooManyLanguages() override;

    void SaveSelection();
    void RestorePreviousSelection();
    void RefreshCheckboxes();

public Q_SLOTS:
    void OnOk();
    void OnCancel();
    void OnProxyOptions();
    void OnAbout();
    void OnBrowse();
    void OnStatusChanged();
    void OnLanguagesCheckboxChanged(int state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the gallery state again behind the reading dialog, through the
    // status collector so that failures reach the log.
    void ReadAgain();
    void ShowDestination();
    bool Confirm(int message, bool warning);

    std::unique_ptr<Ui::MainWindow> ui;
    ModelController* modelController;
    GalleryItemModel* categoriesModel;
    LanguageItemModel* languagesModel;
    GalleryActionModel* summaryModel;
    TotalItemModel* totalsModel;
    boost::shared_ptr<ApplicationState> state;
    boost::shared_ptr<ConfigurationWrapper> configuration;
    ProxyHandler* proxyHandler;
    bool pendingRestore = false;
    std::vector<CAtlString> savedCategories;
    std::vector<LanguageXml::Language> savedLanguages;
    boost::shared_ptr<StatusCollector> statusCollector;
    QBrush normalBrush;
    QBrush addedBrush;
    QBrush removedBrush;
    QBrush updatedBrush;
    About* aboutDialog;
    ReadProgressDlg* readingDialog;
    GSTreeView* categoriesView;
    GSTreeView* languagesView;
    GSTreeView* summaryView;
    GSTreeView* totalsView;
    QCheckBox* nativeNamesBox;
};
