/*
 * Asks for the gallery disc and looks for it at a fixed interval until it turns up or the user
 * picks a gallery file instead. The constructor builds the window and a stopped timer; exec starts
 * the timer, and OnTimer and OnBrowse both end the dialog through accept. They share foundSource:
 * a path after a successful search, empty after a file was read into the configuration.
 */
#include "WaitForCDDlg.h"
#include "LabelDirection.h"

#include "AboutWidget.h"
#include "CInstallationController.h"
#include "ConfigurationWrapper.h"
#include "Defaults.h"
#include "FileChooser.h"
#include "OVLocale.h"
#include "WizardDialogResources.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

WaitForCDDlg::WaitForCDDlg(
    boost::shared_ptr<ConfigurationWrapper> configuration_, COrvanDirectoryPath folder, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint)
    , configuration(std::move(configuration_))
    , watchedFolder(std::move(folder))
{
    InitWizardDialogResources();
    // A null configuration becomes an empty one here, because the lines below and both slots
    // dereference it unchecked.
    if (!configuration)
        configuration.reset(new ConfigurationWrapper);

    timer = new QTimer(this);
    timer->setInterval(2000);
    connect(timer, &QTimer::timeout, this, &WaitForCDDlg::OnTimer);

    setMinimumSize(300, 100);
    setWindowTitle(QCoreApplication::translate("WaitForCDDlg", "Mosaiq"));

    auto* splash = new AboutWidget(this);
    splash->SetBackground(configuration->GetLogo(QPixmap(QStringLiteral(":/images/LeftImageDummy.png"))));
    const QPoint offset = configuration->GetSplashScreenTextOffset();
    // Clamp before the cast: an offset of -5 turned straight into an unsigned long would become a
    // huge number instead of 0.
    splash->SetTopOffset(static_cast<unsigned long>(qMax(0, offset.y())));
    splash->SetLeftOffset(static_cast<unsigned long>(qMax(0, offset.x())));
    splash->SetMiddleSpace(10);
    splash->SetTitle(configuration->GetGalleryName());
    splash->setStyleSheet(QStringLiteral("#editAbout { font: 10pt }"));
    if (configuration->GetShowDescriptionText())
        splash->SetText(configuration->GetDescription());

    auto* prompt
        = new QLabel(QCoreApplication::translate("WaitForCDDlg", "Please insert Gallery CD: "), splash);
    QFont font = prompt->font();
    font.setPointSize(10);
    prompt->setFont(font);
    splash->AddWidget(prompt);

    auto* row = new QWidget(splash);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(2, 2, 2, 2);
    auto* pathEdit = new QLineEdit(row);
    pathEdit->setObjectName(QStringLiteral("pathEdit"));
    pathEdit->setReadOnly(true);
    pathEdit->setText(watchedFolder.GetDirectoryPathString());
    rowLayout->addWidget(pathEdit);
    auto* browse = new QToolButton(row);
    browse->setObjectName(QStringLiteral("browseButton"));
    browse->setText(QCoreApplication::translate("WaitForCDDlg", "Browse"));
    connect(browse, &QToolButton::clicked, this, &WaitForCDDlg::OnBrowse);
    rowLayout->addWidget(browse);
    splash->AddWidget(row);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splash);

    OVLocale::AdjustTitlebarLayoutDirection(this);
    AlignLabelsWithLayout(this);
}

WaitForCDDlg::~WaitForCDDlg()
{
    setParent(nullptr);
}

void WaitForCDDlg::SetPollInterval(int milliseconds)
{
    timer->setInterval(milliseconds);
}

int WaitForCDDlg::exec()
{
    // Polling belongs to the modal loop: a dialog opened with show() alone does not search.
    // Stopping afterwards keeps a closed dialog from searching on.
    timer->start();
    const int result = QDialog::exec();
    timer->stop();
    return result;
}

void WaitForCDDlg::showEvent(QShowEvent* event)
{
    // Lift the limits of an earlier show, and the constructor's 300 by 100, so that adjustSize can
    // follow the contents; then minimum and maximum are set equal, which stops the user from
    // resizing the window.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    adjustSize();
    setMinimumSize(size());
    setMaximumSize(size());
    QDialog::showEvent(event);
}

void WaitForCDDlg::OnTimer()
{
    // The timer rests during the search and is restarted when nothing was found, so a slow search
    // is followed by a full interval of quiet before the next.
    timer->stop();
    foundSource = CInstallationController::FindSourcePath(watchedFolder, configuration->GetGalleryName());
    if (foundSource.IsEmptyPath())
        timer->start();
    else
        accept();
}

void WaitForCDDlg::OnBrowse()
{
    // A tick while the file chooser is open could otherwise accept this dialog underneath it.
    timer->stop();
    const QString filter = QCoreApplication::translate("WaitForCDDlg", "Gallery Collections") + " (*"
        + QString(Defaults::GALLERY_COLLECTION_EXTENTION) + ")";
    const QString file
        = FileChooser::GetOpenFileName(this, QString(), watchedFolder.GetDirectoryPathString(), filter);
    if (!file.isEmpty() && configuration->ReadFromFile(CAtlString(file))) {
        // Accepted with an empty path tells the caller that the configuration now comes from the
        // chosen file, not from a disc.
        foundSource.Empty();
        accept();
        return;
    }
    // Reached when the choice was cancelled or the file could not be read: go on waiting for the
    // disc.
    timer->start();
}
