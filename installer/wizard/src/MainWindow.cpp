/*
 * Runs the wizard's main dialog: it builds the controls, joins four tree models through one shared
 * ApplicationState and drives the controller. ReadAgain has the gallery read, OnReadFinished
 * settles the selection and rebuilds the trees, clicks in the models lead to OnStatusChanged, and
 * OnOk starts the run. A new destination takes a detour in which the selection is saved, the
 * gallery read again and the selection restored. The sourceAvailable flag must be right before the
 * trees are built, because rows consult it.
 */
#include "MainWindow.h"
#include "LabelDirection.h"

#include "About.h"
#include "ApplicationState.h"
#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "CInstallationController.h"
#include "ConfigurationWrapper.h"
#include "FailLogUI.h"
#include "GSTreeView.h"
#include "GalleryActionModel.h"
#include "GalleryItemModel.h"
#include "LanguageItemModel.h"
#include "MainWidget.h"
#include "ModelController.h"
#include "OVLocale.h"
#include "Output.h"
#include "PathSelector.h"
#include "ProgressDlg.h"
#include "ProxyHandler.h"
#include "ReadProgressDlg.h"
#include "StatusCollector.h"
#include "TotalItemModel.h"
#include "Ui_MainWindow.h"
#include "WizardDialogResources.h"
#include "WizardMessageBox.h"
#include "WizardText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <boost/make_shared.hpp>

void Ui::MainWindow::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("MainWindow"));
    dialog->resize(669, 513);
    dialog->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    dialog->setWindowIcon(QIcon(QStringLiteral(":/images/mosaiq.png")));

    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(0);
    vboxLayout->setContentsMargins(5, 5, 5, 5);

    // The leading :: asks for the global MainWidget, whatever Ui may declare under that name.
    mainWidget = new ::MainWidget(dialog);
    mainWidget->setObjectName(QStringLiteral("mainWidget"));
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    expanding.setHorizontalStretch(0);
    expanding.setVerticalStretch(0);
    mainWidget->setSizePolicy(expanding);
    vboxLayout->addWidget(mainWidget);
    vboxLayout->addItem(new QSpacerItem(587, 16, QSizePolicy::Minimum, QSizePolicy::Minimum));

    labelLocation = new QLabel(dialog);
    labelLocation->setObjectName(QStringLiteral("labelLocation"));
    vboxLayout->addWidget(labelLocation);

    hboxLayout = new QHBoxLayout();
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    lineEditLocation = new QLineEdit(dialog);
    lineEditLocation->setObjectName(QStringLiteral("lineEditLocation"));
    lineEditLocation->setFrame(true);
    lineEditLocation->setReadOnly(true);
    hboxLayout->addWidget(lineEditLocation);
    buttonBrowse = new QPushButton(dialog);
    buttonBrowse->setObjectName(QStringLiteral("buttonBrowse"));
    hboxLayout->addWidget(buttonBrowse);
    vboxLayout->addLayout(hboxLayout);
    vboxLayout->addItem(new QSpacerItem(587, 16, QSizePolicy::Minimum, QSizePolicy::Minimum));

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    // The constructor relabels three of these: Ok becomes "Next >>", Help "About" and Reset
    // "Connection Options". Their standard roles stay, so accepted and rejected still work.
    buttonBox->setStandardButtons(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help | QDialogButtonBox::Reset);
    vboxLayout->addWidget(buttonBox);

    retranslateUi(dialog);
    // Connects only slots named on_object_signal and needs the object names set above. OnOk,
    // OnBrowse and the like do not fit that pattern and are connected by hand in the constructor.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui::MainWindow::retranslateUi(QDialog* dialog)
{
    // Provisional: the constructor ends by calling Translate, which takes the title from the
    // configuration.
    dialog->setWindowTitle(QCoreApplication::translate("MainWindow", "Orvan Brightfold"));
    labelLocation->setText(
        QCoreApplication::translate("MainWindow", "Installation folder for Gallery content:"));
    // Empties the path as well, so a later call must be followed by ShowDestination.
    lineEditLocation->clear();
    buttonBrowse->setText(QCoreApplication::translate("MainWindow", "Browse"));
}

MainWindow::MainWindow(boost::shared_ptr<CInstallationController> controller,
    boost::shared_ptr<ConfigurationWrapper> configuration_, ProxyHandler* proxyHandler_, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , ui(new Ui::MainWindow)
    , configuration(std::move(configuration_))
    , proxyHandler(proxyHandler_)
{
    // Has to precede setupUi, which loads the window icon from these resources.
    InitWizardDialogResources();
    // Later code uses the configuration without a test, so a null pointer is replaced by a default
    // object here.
    if (!configuration)
        configuration = boost::make_shared<ConfigurationWrapper>();
    statusCollector = boost::make_shared<StatusCollector>();
    ui->setupUi(this);

    // Must exist before the models, which all receive this same object; a flag changed here is
    // seen by all their rows.
    state = boost::make_shared<ApplicationState>(ConfigurationWrapper::GetLanguageList(), controller);
    state->showNativeNames = true;
    // Until SetSourceAvailable says otherwise, categories that are not installed offer no check
    // box.
    state->sourceAvailable = false;

    categoriesModel = new GalleryItemModel(state);
    languagesModel = new LanguageItemModel(state);
    summaryModel = new GalleryActionModel(state);
    totalsModel = new TotalItemModel(state);
    modelController = new ModelController(this);
    modelController->AddModel(categoriesModel);
    modelController->AddModel(languagesModel);
    modelController->AddModel(summaryModel);
    modelController->AddModel(totalsModel);
    // A choice made in a model thereby decides whether "Next >>" is enabled.
    connect(modelController, &ModelController::DataSourceChanged, this, &MainWindow::OnStatusChanged);

    readingDialog = new ReadProgressDlg(configuration, nullptr);
    readingDialog->setModal(true);

    QPushButton* reset = ui->buttonBox->button(QDialogButtonBox::Reset);
    QPushButton* ok = ui->buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* help = ui->buttonBox->button(QDialogButtonBox::Help);
    if (controller && controller->IsWorkingOffline())
        reset->setEnabled(false);
    help->setText(QCoreApplication::translate("MainWindow", "About"));
    ok->setText(QCoreApplication::translate("MainWindow", "Next >>"));
    // Stays disabled until OnStatusChanged finds a selected action.
    ok->setEnabled(false);
    reset->setText(QCoreApplication::translate("MainWindow", "Connection Options"));

    categoriesView = ui->mainWidget->CategoriesView();
    languagesView = ui->mainWidget->LanguagesView();
    summaryView = ui->mainWidget->SummaryView();
    totalsView = ui->mainWidget->TotalsView();
    nativeNamesBox = ui->mainWidget->NativeNamesBox();
    // Set before stateChanged is connected, so this first tick does not run
    // OnLanguagesCheckboxChanged.
    nativeNamesBox->setChecked(state->showNativeNames);
    summaryView->setFocusPolicy(Qt::NoFocus);
    totalsView->setFocusPolicy(Qt::NoFocus);

    categoriesView->setModel(categoriesModel);
    summaryView->setModel(summaryModel);
    languagesView->setModel(languagesModel);
    totalsView->setModel(totalsModel);
    // The models must be set by now: without columns the header has no section 0 or 1 to
    // configure.
    for (GSTreeView* view : { categoriesView, totalsView }) {
        view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        view->header()->setStretchLastSection(false);
    }
    // Never more than the two total rows.
    const int frame = totalsView->frameGeometry().height() - totalsView->contentsRect().height();
    // With a frame of 2 pixels and rows 18 high the limit is 38. The row height comes from the
    // model, so this too must follow setModel.
    totalsView->setMaximumHeight(frame + 2 * totalsView->sizeHintForRow(0));

    connect(nativeNamesBox, &QCheckBox::stateChanged, this, &MainWindow::OnLanguagesCheckboxChanged);
    connect(
        categoriesView, &QAbstractItemView::clicked, categoriesModel, &GalleryItemModel::OnCategoryActivated);
    connect(
        languagesView, &QAbstractItemView::clicked, languagesModel, &LanguageItemModel::OnLanguageActivated);
    // A reset makes QTreeView forget which branches were open, and the user cannot open them
    // again.
    connect(categoriesModel, &QAbstractItemModel::modelReset, categoriesView, &QTreeView::expandAll);
    connect(languagesModel, &QAbstractItemModel::modelReset, languagesView, &QTreeView::expandAll);
    connect(summaryModel, &QAbstractItemModel::modelReset, summaryView, &QTreeView::expandAll);
    // The totals pane is never narrower than its rows ("Total to remove:"
    // and the size): the splitter keeps it at that width at least.
    const auto fitTotals = [this] {
        // The base class pointer is needed because sizeHintForColumn is public in
        // QAbstractItemView but protected in QTreeView.
        const QAbstractItemView* totals = totalsView;
        // Counted twice, for the left and the right edge. Without a frame, columns of 120 and 60
        // pixels and an indentation of 20 give a minimum width of 200.
        const int frame = 2 * totalsView->frameWidth();
        totalsView->setMinimumWidth(
            frame + totals->sizeHintForColumn(0) + totals->sizeHintForColumn(1) + totalsView->indentation());
    };
    connect(totalsModel, &QAbstractItemModel::modelReset, this, fitTotals);
    // Totals can change without a reset, and a longer size text needs more room.
    connect(totalsModel, &QAbstractItemModel::dataChanged, this, fitTotals);
    // Run once by hand, because a signal sent before the connections were made has been missed.
    fitTotals();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &MainWindow::OnOk);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &MainWindow::OnCancel);
    connect(reset, &QPushButton::clicked, this, &MainWindow::OnProxyOptions);
    connect(help, &QPushButton::clicked, this, &MainWindow::OnAbout);
    connect(ui->buttonBrowse, &QPushButton::clicked, this, &MainWindow::OnBrowse);

    const QColor base = categoriesView->palette().color(QPalette::Base);
    normalBrush = QBrush(base);
    // The tint fades into the base colour over 200 pixels: half way at 100, and plain base from
    // 200 on, since a gradient extends its last colour. The low alpha of 50 lets the text stay
    // readable.
    const auto fading = [&base](const QColor& tint) {
        QLinearGradient gradient(QPointF(0, 0), QPointF(200, 0));
        gradient.setColorAt(0, tint);
        gradient.setColorAt(1, base);
        return QBrush(gradient);
    };
    addedBrush = fading(QColor(0, 255, 0, 50));
    removedBrush = fading(QColor(255, 0, 0, 50));
    updatedBrush = fading(QColor(0, 0, 255, 50));
    // Rows fetch their brushes from the shared state, so setting this window's own members would
    // not colour them.
    state->normalBrush = normalBrush;
    state->addedBrush = addedBrush;
    state->removedBrush = removedBrush;
    state->updatedBrush = updatedBrush;

    aboutDialog = new About(configuration, this);
    help->hide();
    Translate();
    OVLocale::AdjustTitlebarLayoutDirection(this);
    // Comes after the controls are built, since it reaches only labels that exist at the time of
    // the call.
    AlignLabelsWithLayout(this);
}

MainWindow::~MainWindow()
{
    // Created without this window as parent, so Qt does not delete it together with the window.
    delete readingDialog;
}

void MainWindow::SetSourceAvailable(bool available)
{
    // Stores the flag and nothing more. Rows already built are not refreshed, so callers rebuild
    // the trees afterwards.
    state->sourceAvailable = available;
}

void MainWindow::Translate()
{
    // UTF-8: the conversion from a CAtlString itself keeps only low bytes.
    const CAtlStringA title(configuration->GetTitle().GetString());
    // The configured title doubles as the translation key; if no translation is found, it is shown
    // unchanged.
    setWindowTitle(QCoreApplication::translate("MainWindow", title.GetString()));
}

void MainWindow::showEvent(QShowEvent* event)
{
    // The spacer takes the height by which the two right-hand trees exceed the categories tree.
    // With 300 and 40 against 320 it gets 20 pixels, which the right side gives up to come level
    // with the left.
    const int height = summaryView->geometry().height() + totalsView->geometry().height()
        - categoriesView->geometry().height();
    ui->mainWidget->SummarySpacer()->changeSize(0, height, QSizePolicy::Minimum, QSizePolicy::Minimum);
    QDialog::showEvent(event);
}

void MainWindow::OnAbout()
{
    if (aboutDialog->HaveAnythingToShow())
        aboutDialog->ShowAbout();
}

// Observer operations

void MainWindow::OnReadStarted(CGalleryInstallation*)
{
    // Category rows hold plain pointers to the engine's items, which a new read may replace, so
    // the rows go first.
    categoriesModel->Clear();
    summaryModel->Clear();
    languagesModel->Clear();
}

void MainWindow::OnReadFinished(CGalleryInstallation*)
{
    const auto& controller = state->controller;
    const bool empty = controller->IsGalleryEmpty();
    // The folder can be changed only while the gallery is empty.
    ui->buttonBrowse->setEnabled(empty);
    // Three cases: after OnBrowse with an empty gallery the saved choice comes back; in a read
    // without a pending restore the defaults are selected; with a restore pending but content
    // found, neither happens.
    if (empty && pendingRestore)
        RestorePreviousSelection();
    else if (!pendingRestore)
        controller->SelectDefaults();
    // Holds for a single read; the next one selects defaults again unless OnBrowse sets it anew.
    pendingRestore = false;
    ShowDestination();
    // The selection is settled by now, so the rebuilt trees show it, and the button is brought
    // into line after them.
    RefreshCheckboxes();
    OnStatusChanged();
}

void MainWindow::OnReadFailed(CGalleryInstallation*)
{
    ShowWizardBox(this, AfxMessageBoxRequest::Critical, Output::GetTranslatedString(Output::ReadFailed),
        { { QStringLiteral("OK"), QMessageBox::AcceptRole, QMessageBox::Ok } }, 0, 0);
}

void MainWindow::OnRunStarted(CGalleryInstallation*) { }

void MainWindow::OnRunFinished(CGalleryInstallation*) { }

void MainWindow::OnRunCanceled(CGalleryInstallation*)
{
    ShowWizardBox(this, AfxMessageBoxRequest::Warning, Output::GetTranslatedString(Output::RunCancelled),
        { { QStringLiteral("OK"), QMessageBox::AcceptRole, QMessageBox::Ok } }, 0, 0);
}

void MainWindow::OnRunFailed(CGalleryInstallation*)
{
    const int answer = ShowWizardBox(this, AfxMessageBoxRequest::Critical,
        Output::GetTranslatedString(Output::RunFailedQuestion),
        { { QStringLiteral("Yes"), QMessageBox::YesRole, QMessageBox::Yes },
            { QStringLiteral("No"), QMessageBox::NoRole, QMessageBox::No } },
        1, 1);
    // The answer is the button's position in the list, not a QMessageBox value: 0 is Yes, and any
    // other result leaves without showing the log.
    if (answer != 0)
        return;
    QString log;
    // Filled during the run, because OnOk passes its observer through this same collector.
    for (const CAtlString& line : statusCollector->GetLog())
        log += toQString(line) + QLatin1Char('\n');
    FailLogUI dialog(this);
    dialog.SetInfoText(QString());
    dialog.SetLogText(log);
    dialog.exec();
}

bool MainWindow::Confirm(int message, bool warning)
{
    const int answer
        = ShowWizardBox(nullptr, warning ? AfxMessageBoxRequest::Warning : AfxMessageBoxRequest::Question,
            Output::GetTranslatedString(Output::eStrings(message)),
            { { QCoreApplication::translate("MainWindow", "Continue"), QMessageBox::AcceptRole },
                { QCoreApplication::translate("MainWindow", "Cancel"), QMessageBox::RejectRole } },
            -1, 1);
    // Position 0 is Continue. Cancel, or any other result, counts as a refusal.
    return answer == 0;
}

bool MainWindow::CategoriesWillBeUpdated()
{
    return Confirm(Output::LanguagesNeedUpdate, false);
}

bool MainWindow::LanguagesWillBeRemoved()
{
    return Confirm(Output::LanguagesNeedUpdateQuestion, false);
}

bool MainWindow::TooManyLanguages()
{
    return Confirm(Output::TooManyLanguages, true);
}

// Slots

void MainWindow::OnStatusChanged()
{
    const InstallationState& installation = state->controller->GetInstallationState();
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(installation.m_bActionSelected);
}

void MainWindow::OnLanguagesCheckboxChanged(int checkState)
{
    state->showNativeNames = checkState == Qt::Checked;
    // Rows look up their name each time they are drawn, so a refresh is enough and the trees need
    // no rebuild.
    languagesModel->RefreshViews();
    summaryModel->RefreshViews();
}

void MainWindow::OnOk()
{
    const auto& controller = state->controller;
    // With nothing selected there is nothing to run, and the dialog closes as accepted.
    if (!controller->GetInstallationState().m_bActionSelected) {
        accept();
        return;
    }
    hide();
    ProgressDlg progress(controller, this);
    progress.setModal(true);
    // Unlike exec, show returns at once even for a modal dialog, so the run below starts while the
    // progress is on screen.
    progress.show();
    // Going through the collector keeps the messages that OnRunFailed puts together as its log.
    controller->RunEverything(statusCollector->Attach(progress.Observer()));
    progress.Finish();
    progress.hide();
    // Reached whatever the run's outcome; its result is not evaluated here.
    accept();
}

void MainWindow::OnCancel()
{
    reject();
}

void MainWindow::ReadAgain()
{
    readingDialog->show();
    // Expected to return when the read is over, because the dialog is hidden right after it.
    state->controller->ReadGalleryState(statusCollector->Attach(readingDialog->Observer()));
    readingDialog->hide();
}

void MainWindow::ShowDestination()
{
    ui->lineEditLocation->setText(toQString(state->controller->GetDestination().GetDirectoryPathString()));
}

void MainWindow::OnBrowse()
{
    PathSelector selector;
    selector.SetPath(state->controller->GetDestination().GetDirectoryPathString());
    // Cancelling leaves destination, selection and trees as they were.
    if (!selector.SelectNewPath(
            CAtlString(QCoreApplication::translate("QObject", "Select a folder for new gallery location")),
            nullptr))
        return;
    configuration->SetDestination(selector.GetPath());
    ShowDestination();
    // The flag and the saved selection must both be in place before ReadAgain, since
    // OnReadFinished uses them.
    pendingRestore = true;
    SaveSelection();
    ReadAgain();
}

void MainWindow::SaveSelection()
{
    if (CGalleryInstallation* engine = state->controller->GetInstallation()) {
        for (size_t i = 0; i < engine->GetCount(); ++i) {
            CGalleryInstallationItem* item = engine->GetAt(i);
            // Identifiers are kept instead of pointers, because the next read may replace the
            // items. Pending updates and removals are not carried over.
            if (item && item->GetAction() == eGalleryInstallationActionInstall)
                savedCategories.push_back(item->GetIdentifier());
        }
    }
    savedLanguages = state->controller->GetAddedLanguages();
}

void MainWindow::RestorePreviousSelection()
{
    if (CGalleryInstallation* engine = state->controller->GetInstallation()) {
        // A category that the newly read gallery does not offer is passed over without a message.
        for (const CAtlString& identifier : savedCategories)
            if (CGalleryInstallationItem* item = engine->GetByIdentifier(identifier.GetString()))
                item->SetAction(eGalleryInstallationActionInstall);
    }
    // Needed because SaveSelection appends to this list; savedLanguages is assigned as a whole and
    // needs no clearing.
    savedCategories.clear();
    state->controller->SetAddedLanguages(savedLanguages);
}

void MainWindow::RefreshCheckboxes()
{
    // Each call resets its model, and the modelReset signal in turn expands the view again.
    categoriesModel->PopulateTree();
    languagesModel->PopulateTree();
    summaryModel->PopulateTree();
}

void MainWindow::OnProxyOptions()
{
    // Without a handler, or when its dialog returns false, connection and selection stay
    // untouched.
    if (!proxyHandler || !proxyHandler->ShowDialog(this))
        return;
    const auto& controller = state->controller;
    const bool reachable = controller->CheckRemoteGalleryProvider();
    // Set before ReadAgain, whose rebuilt rows depend on the flag for their check boxes and update
    // rows.
    SetSourceAvailable(reachable);
    if (reachable)
        ReadAgain();
    // Has to follow the read, because OnReadFinished may just have selected the defaults.
    controller->ClearSelection();
    // The trees and "Next >>" must show the cleared choice, not the one
    // from before.
    RefreshCheckboxes();
    // With the selection cleared, this works out anew whether "Next >>" may be pressed.
    OnStatusChanged();
    // Reported last, so that the window already shows the new state when the message appears.
    if (!reachable)
        Output::Error(Output::DownloadFailed, CAtlStringA(controller->GetSource().GetString()), true);
}
