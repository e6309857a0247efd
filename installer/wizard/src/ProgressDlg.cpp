/*
 * Shows the progress of an installation. The dialog's widgets are built in code, and each report
 * of the observer it owns becomes an action text, an item and file name, and a bar position.
 * Reports arrive through a queued connection and are handled in the dialog's event loop, not
 * inside the reporting call. Two flags decide what the single button does: cancelled is set by the
 * first press during a run and freezes the action text, while finished is set by Finish and turns
 * the next press into accepting the dialog.
 */
#include "ProgressDlg.h"
#include "LabelDirection.h"

#include "CGalleryExtensionInfo.h"
#include "CInstallationController.h"
#include "COrvanFilePath.h"
#include "DialogPlacement.h"
#include "ElidedLabel.h"
#include "OVLocale.h"
#include "Ui_ProgressDialog.h"
#include "WizardDialogResources.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

void Ui::ProgressDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ProgressDialog"));
    // No fixed size: the layout fits the translated texts, never less than
    // 402 wide.
    dialog->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    dialog->setMinimumSize(402, 100);
    dialog->setWindowIcon(QIcon(QStringLiteral(":/images/mosaiq.png")));

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(4, 4, 4, 4);
    // The layout sets the dialog's minimum size from what its texts need,
    // and never below 402 wide.
    verticalLayout->setSizeConstraint(QLayout::SetMinimumSize);
    // The size constraint replaces the minimum set on the dialog with the layout's own, so the
    // width has to come from inside the layout: a strut of 394 plus the left and right margins of
    // 4 gives 402.
    verticalLayout->addStrut(402 - 4 - 4);
    // This spacer and its twin below the action label share the spare height, which keeps the text
    // vertically centred between them.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    labelAction = new QLabel(dialog);
    labelAction->setObjectName(QStringLiteral("labelAction"));
    labelAction->setAlignment(Qt::AlignCenter);
    labelAction->setTextFormat(Qt::PlainText);
    labelAction->setWordWrap(true);
    verticalLayout->addWidget(labelAction);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Created without a parent: addLayout further down hands it to the vertical layout. The labels
    // in it are children of the dialog from the start.
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    QSizePolicy stretched(QSizePolicy::Preferred, QSizePolicy::Preferred);
    stretched.setHorizontalStretch(2);
    labelFile = new QLabel(dialog);
    labelFile->setObjectName(QStringLiteral("labelFile"));
    labelFile->setTextFormat(Qt::PlainText);
    gridLayout->addWidget(labelFile, 0, 0);
    // Names from the installation source: plain text, shortened in the
    // middle when long.
    labelCurrentFile = new ElidedLabel(dialog);
    labelCurrentFile->setObjectName(QStringLiteral("labelCurrentFile"));
    // Takes the label's own size policy and changes only the stretch, so the name column gets the
    // spare width and the captions in column 0 keep theirs. The same policy is then used for
    // labelCurrentItem.
    stretched = labelCurrentFile->sizePolicy();
    stretched.setHorizontalStretch(2);
    labelCurrentFile->setSizePolicy(stretched);
    labelCurrentFile->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    gridLayout->addWidget(labelCurrentFile, 0, 1);
    labelCategory = new QLabel(dialog);
    labelCategory->setObjectName(QStringLiteral("labelCategory"));
    labelCategory->setTextFormat(Qt::PlainText);
    gridLayout->addWidget(labelCategory, 1, 0);
    labelCurrentItem = new ElidedLabel(dialog);
    labelCurrentItem->setObjectName(QStringLiteral("labelCurrentItem"));
    labelCurrentItem->setSizePolicy(stretched);
    labelCurrentItem->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    gridLayout->addWidget(labelCurrentItem, 1, 1);
    verticalLayout->addLayout(gridLayout);

    progressBarTotal = new QProgressBar(dialog);
    progressBarTotal->setObjectName(QStringLiteral("progressBarTotal"));
    progressBarTotal->setValue(50);
    progressBarTotal->setAlignment(Qt::AlignCenter);
    progressBarTotal->setTextVisible(false);
    progressBarTotal->setOrientation(Qt::Horizontal);
    progressBarTotal->setInvertedAppearance(false);
    progressBarTotal->setTextDirection(QProgressBar::TopToBottom);
    verticalLayout->addWidget(progressBarTotal);

    hboxLayout = new QHBoxLayout();
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->addItem(new QSpacerItem(131, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cancelButton = new QPushButton(dialog);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    hboxLayout->addWidget(cancelButton);
    verticalLayout->addLayout(hboxLayout);

    // Writes to the labels and the button, so it has to come after all of them have been created.
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

// The label texts are only placeholders, which the ProgressDlg constructor replaces or clears
// straight after setupUi. Calling this again later would bring them back and would also turn a
// "Finish" button back into "Cancel".
void Ui::ProgressDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QString());
    labelAction->setText(QCoreApplication::translate("ProgressDialog", "TextLabel"));
    labelFile->setText(QCoreApplication::translate("ProgressDialog", "TextLabel"));
    labelCurrentFile->SetFullText(QCoreApplication::translate("ProgressDialog", "TextLabel"));
    labelCategory->setText(QCoreApplication::translate("ProgressDialog", "TextLabel"));
    labelCurrentItem->SetFullText(QCoreApplication::translate("ProgressDialog", "TextLabel"));
    cancelButton->setText(QCoreApplication::translate("ProgressDialog", "Cancel"));
}

namespace {

// Maps the number of a progress kind to its text. A number outside 1 to 10 gives an empty string,
// which blanks the action label.
QString actionText(int kind)
{
    switch (kind) {
    case 1:
        return QCoreApplication::translate("ProgressDlg", "Downloading...");
    case 2:
        return QCoreApplication::translate("ProgressDlg", "Installing...");
    case 3:
        return QCoreApplication::translate("ProgressDlg", "Uninstalling...");
    case 4:
        return QCoreApplication::translate("ProgressDlg", "Reading...");
    case 5:
        return QCoreApplication::translate("ProgressDlg", "Canceled...");
    case 6:
        return QCoreApplication::translate("ProgressDlg", "Complete.");
    case 7:
        return QCoreApplication::translate("ProgressDlg", "Failed.");
    case 8:
        return QCoreApplication::translate("ProgressDlg", "Importing language packs...");
    case 9:
        return QCoreApplication::translate("ProgressDlg", "Installing language packs...");
    case 10:
        return QCoreApplication::translate("ProgressDlg", "Processing...");
    default:
        return QString();
    }
}

} // namespace

ProgressDlg::ProgressDlg(boost::shared_ptr<CInstallationController> controller_, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , ui(new Ui::ProgressDialog)
    , controller(std::move(controller_))
{
    InitWizardDialogResources();
    ui->setupUi(this);
    // A child of the dialog, so Qt deletes it together with the dialog.
    observer = new QtInstallationObserver(this);
    Translate();
    OVLocale::AdjustTitlebarLayoutDirection(this);
    AlignLabelsWithLayout(this);
    // Clears the sample value and texts that setupUi put in, so nothing misleading shows before
    // the first report.
    ui->progressBarTotal->setValue(0);
    ui->labelAction->clear();
    ui->labelCurrentItem->SetFullText(QString());
    ui->labelCurrentFile->SetFullText(QString());
    adjustSize();

    connect(ui->cancelButton, &QPushButton::clicked, this, &ProgressDlg::OnCancel);
    // Queued, so a report emitted on another thread still touches the widgets on the dialog's own
    // thread. Queued arguments need registered meta types, which the observer's constructor takes
    // care of.
    connect(observer, &QtInstallationObserver::ProgressSignal, this, &ProgressDlg::ProgressSlot,
        Qt::QueuedConnection);
}

ProgressDlg::~ProgressDlg() = default;

void ProgressDlg::Translate()
{
    setWindowTitle(QCoreApplication::translate("ProgressDlg", "Orvan Mosaiq: Please Wait..."));
    ui->labelCategory->setText(QCoreApplication::translate("ProgressDlg", "Category:"));
    ui->labelFile->setText(QCoreApplication::translate("ProgressDlg", "Current File:"));
}

void ProgressDlg::show()
{
    // Moved before it is shown, so that the window does not appear elsewhere first and then jump.
    move(CentredPosition(this));
    QDialog::show();
}

// Shows the dialog where it already is, without centring it again as show() does.
void ProgressDlg::ShowNormal()
{
    QDialog::show();
}

void ProgressDlg::SetIndeterminate()
{
    // An empty range from 0 to 0 makes QProgressBar show a moving busy indicator instead of a
    // share.
    ui->progressBarTotal->setRange(0, 0);
}

// Runs for each report. After a cancel the item and file names still follow the reports, but the
// action text stays as it was and the bar stays busy.
void ProgressDlg::ProgressSlot(eGalleryInstallationProgress eProgress, CAtlString itemTitle,
    CAtlString fileName, int /*completeCurrent*/, int completeAll)
{
    QString shown;
    const int kind = int(eProgress);
    if (!cancelled) {
        ui->labelAction->setText(actionText(kind));
        // These reports carry a category identifier: show what follows its
        // domain rather than the whole address.
        if (kind == 3 || kind == 9) {
            CAtlString domain;
            if (SUCCEEDED(CGalleryExtensionInfo::GetDomainFromIdentifier(fileName, domain))
                && !domain.IsEmpty()) {
                const QString name = fileName;
                const QString host = domain;
                const int position = name.indexOf(host);
                // Counts the characters after the domain and the one separator behind it. With an
                // identifier of 20 characters and a domain of 8 found at position 7, 20 - 7 - 8 -
                // 1 leaves the last 4. If nothing follows the domain, the count is not positive
                // and shown stays empty.
                const int rest = name.length() - position - host.length() - 1;
                if (position >= 0 && rest > 0)
                    shown = name.right(rest);
            }
        }
    }
    ui->labelCurrentItem->SetFullText(itemTitle);
    // Used for the other kinds, after a cancel, and when no category name could be cut out of the
    // identifier.
    if (shown.isEmpty())
        shown = COrvanFilePath(fileName).GetFileName();
    ui->labelCurrentFile->SetFullText(shown);

    // Reading (4) and processing (10) show the busy indicator whatever completeAll says.
    if (kind == 4 || kind == 10 || cancelled) {
        SetIndeterminate();
    } else {
        // An earlier report may have left the range at 0 to 0, so it is set again each time. The
        // value is clamped: 120 becomes 100 and -5 becomes 0.
        ui->progressBarTotal->setRange(0, 100);
        ui->progressBarTotal->setValue(qBound(0, completeAll, 100));
    }
}

void ProgressDlg::OnCancel()
{
    // Tested before cancelled, so that a run that was cancelled can still be closed with the
    // button once Finish has been called. Resetting the flag makes the press count once.
    if (finished) {
        finished = false;
        accept();
        return;
    }
    if (cancelled)
        return;
    SetIndeterminate();
    // Set before the controller is told, so anything that reaches this dialog during that call
    // already sees the cancelled state. The dialog stays open, and further presses do nothing.
    cancelled = true;
    if (controller)
        controller->Cancel();
}

// Puts the dialog into its final state and then blocks in its own event loop until the dialog is
// ended.
void ProgressDlg::Finish()
{
    ui->cancelButton->show();
    ui->cancelButton->setText(QCoreApplication::translate("ProgressDlg", "Finish"));
    ui->labelAction->setText(QCoreApplication::translate("ProgressDlg", "The Gallery changes are complete."));
    ui->labelCurrentItem->SetFullText(QString());
    ui->labelCurrentFile->SetFullText(QString());
    ui->progressBarTotal->setRange(0, 100);
    ui->progressBarTotal->setValue(ui->progressBarTotal->maximum());
    // Must be set before exec(), which returns only when the dialog ends; otherwise the "Finish"
    // press would be taken as a cancel.
    finished = true;
    exec();
}

void ProgressDlg::closeEvent(QCloseEvent* event)
{
    // A close request from the window system is refused: it neither hides the dialog nor cancels
    // the installation.
    event->ignore();
}
