/*
 * Shows a frameless splash window with a busy bar while information is gathered. It has no button
 * and refuses close requests. The constructor reads the configuration once, fills the splash panel
 * from it and sizes the window last. After that the observer's reports change only the action
 * label, through a queued connection.
 */
#include "ReadProgressDlg.h"
#include "LabelDirection.h"

#include "AboutWidget.h"
#include "ConfigurationWrapper.h"
#include "DialogPlacement.h"
#include "OVLocale.h"
#include "WizardDialogResources.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSpacerItem>
#include <QVBoxLayout>

ReadProgressDlg::ReadProgressDlg(boost::shared_ptr<ConfigurationWrapper> configuration_, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , configuration(std::move(configuration_))
{
    InitWizardDialogResources();
    // A null configuration is replaced by a default one, so the calls below can use the pointer
    // without testing it.
    if (!configuration)
        configuration.reset(new ConfigurationWrapper);
    observer = new QtInstallationObserver(this);
    connect(observer, &QtInstallationObserver::ProgressSignal, this, &ReadProgressDlg::ProgressSlot,
        Qt::QueuedConnection);

    setMinimumSize(300, 100);
    setObjectName(QStringLiteral("ReadProgress"));
    setWindowTitle(QCoreApplication::translate("ReadProgressDlg", "Mosaiq"));

    splash = new AboutWidget(this);
    actionLabel = new QLabel(this);
    actionLabel->setObjectName(QStringLiteral("labelAction"));
    actionLabel->setTextFormat(Qt::PlainText);
    actionLabel->adjustSize();
    textLabel = new QLabel(this);
    textLabel->setObjectName(QStringLiteral("labelText"));
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->adjustSize();
    auto* bar = new QProgressBar(this);
    // The empty range keeps the bar moving for as long as the window is shown; no report ever sets
    // a value on it.
    bar->setRange(0, 0);
    bar->setMaximumHeight(15);
    bar->setTextVisible(false);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    // Never smaller than what the texts need.
    outer->setSizeConstraint(QLayout::SetMinimumSize);
    auto* column = new QVBoxLayout();
    column->addWidget(splash);
    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(0);
    bottom->setContentsMargins(3, 3, 3, 3);
    bottom->addWidget(textLabel);
    bottom->addItem(new QSpacerItem(10, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    bottom->addWidget(actionLabel);
    bottom->addItem(new QSpacerItem(10, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    bottom->addWidget(bar);
    column->addLayout(bottom);
    outer->addLayout(column);

    // Title, description and their offsets depend on this setting; the background further down is
    // set in either case.
    if (configuration->GetShowDescriptionText()) {
        const QPoint offset = configuration->GetSplashScreenTextOffset();
        // The setters get unsigned values, so a negative offset is raised to 0 first: -5 would
        // otherwise wrap round to a huge distance.
        splash->SetTopOffset(static_cast<unsigned long>(qMax(0, offset.y())));
        splash->SetLeftOffset(static_cast<unsigned long>(qMax(0, offset.x())));
        splash->SetMiddleSpace(10);
        splash->SetTitle(configuration->GetGalleryName());
        const QString description = configuration->GetDescription();
        // An empty description is not passed on, which leaves the splash's text as it was.
        if (!description.isEmpty())
            splash->SetText(description);
    }
    splash->SetBackground(configuration->GetLogo(QPixmap(QStringLiteral(":/images/LeftImageDummy.png"))));

    // Sized after the texts are set, so none of them is cut.
    Translate();
    // The splash takes its size first, then the window is fitted around it.
    splash->adjustSize();
    adjustSize();
    OVLocale::AdjustTitlebarLayoutDirection(this);
    AlignLabelsWithLayout(this);
}

// Also clears the action label, so calling this during a run drops the last reported action until
// the next report.
void ReadProgressDlg::Translate()
{
    actionLabel->clear();
    textLabel->setText(QCoreApplication::translate("ReadProgressDlg", "Gathering required information..."));
}

void ReadProgressDlg::show()
{
    // Placed first, then shown, then activated and raised, so that the window opens centred and in
    // front of the others.
    move(CentredPosition(this));
    QDialog::show();
    activateWindow();
    raise();
}

// Uses only the kind of the report; item, file and percentages are ignored. Kinds without a case
// here, such as 3 or 8 to 10, blank the label rather than keep the previous text.
void ReadProgressDlg::ProgressSlot(
    eGalleryInstallationProgress eProgress, CAtlString /*itemTitle*/, CAtlString /*fileName*/, int, int)
{
    QString text;
    switch (int(eProgress)) {
    case 1:
        text = QCoreApplication::translate("ReadProgressDlg", "Downloading...");
        break;
    case 2:
        text = QCoreApplication::translate("ReadProgressDlg", "Installing...");
        break;
    case 4:
        text = QCoreApplication::translate("ReadProgressDlg", "Reading...");
        break;
    case 5:
        text = QCoreApplication::translate("ReadProgressDlg", "Canceled...");
        break;
    case 6:
        text = QCoreApplication::translate("ReadProgressDlg", "Complete.");
        break;
    case 7:
        text = QCoreApplication::translate("ReadProgressDlg", "Failed.");
        break;
    default:
        break;
    }
    actionLabel->setText(text);
}

void ReadProgressDlg::closeEvent(QCloseEvent* event)
{
    // Refuses close requests from the window system, so the window stays until code hides or ends
    // it.
    event->ignore();
}
