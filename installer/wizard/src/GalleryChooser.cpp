/*
 * Lets the user pick an installed gallery, open a gallery collection file or uninstall a gallery.
 * RefreshList fills the list from the registered extensions, and each row carries the index of its
 * record, which SelectedRecord turns back into a pointer. The choice is loaded into the shared
 * configuration object, and the dialog's result tells the caller where it came from: 0 for
 * cancelled, 1 for an installed gallery, 2 for a file. A failed load reports the reason and leaves
 * the dialog open.
 */
#include "GalleryChooser.h"
#include "LabelDirection.h"

#include "COrvanFilePath.h"
#include "ConfigurationWrapper.h"
#include "Defaults.h"
#include "FileChooser.h"
#include "MetaDataXml.h"
#include "OVLocale.h"
#include "Output.h"
#include "WizardMessageBox.h"
#include "WizardText.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>
#include <boost/make_shared.hpp>

namespace Ui {

// Only points to the widgets: they are children of the dialog, directly or through its layouts,
// and are destroyed with it.
class GalleryChooser {
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* vboxLayout;
    QLabel* label;
    QListWidget* listWidget;
    QHBoxLayout* hboxLayout;
    QPushButton* uninstallButton;
    QPushButton* openButton;
    QDialogButtonBox* buttonBox;
};

void GalleryChooser::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("GalleryChooser"));
    dialog->setWindowModality(Qt::NonModal);
    // This overrides the line before it: the dialog is modal when shown.
    dialog->setModal(true);
    dialog->resize(423, 179);

    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(9, 9, 9, 9);

    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    vboxLayout->addWidget(label);

    listWidget = new QListWidget(dialog);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setFrameShape(QFrame::Panel);
    listWidget->setTabKeyNavigation(true);
    listWidget->setAlternatingRowColors(true);
    listWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    listWidget->setResizeMode(QListView::Adjust);
    listWidget->setLayoutMode(QListView::SinglePass);
    listWidget->setSpacing(1);
    listWidget->setViewMode(QListView::ListMode);
    listWidget->setModelColumn(0);
    // The view measures one row and takes the others to be equally high, which holds as each is a
    // single line of text.
    listWidget->setUniformItemSizes(true);
    // Shortening in the middle keeps both the start of the title and the name in brackets at the
    // end visible.
    listWidget->setTextElideMode(Qt::ElideMiddle);
    vboxLayout->addWidget(listWidget);

    hboxLayout = new QHBoxLayout();
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    uninstallButton = new QPushButton(dialog);
    uninstallButton->setObjectName(QStringLiteral("uninstallButton"));
    hboxLayout->addWidget(uninstallButton);
    openButton = new QPushButton(dialog);
    openButton->setObjectName(QStringLiteral("openButton"));
    hboxLayout->addWidget(openButton);
    // The stretching spacer pushes OK and Cancel to the far end, away from the other two buttons.
    hboxLayout->addItem(new QSpacerItem(131, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    hboxLayout->addWidget(buttonBox);
    vboxLayout->addLayout(hboxLayout);

    retranslateUi(dialog);
    // Needs the object names set above. The slots used here are not named after that scheme, so
    // the constructor connects them itself.
    QMetaObject::connectSlotsByName(dialog);
}

void GalleryChooser::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("GalleryChooser", "Select a Gallery"));
    label->setText(QCoreApplication::translate("GalleryChooser", "Select a Gallery to manage"));
    uninstallButton->setText(QCoreApplication::translate("GalleryChooser", "Uninstall"));
    openButton->setText(QCoreApplication::translate("GalleryChooser", "Other Gallery..."));
}

} // namespace Ui

GalleryChooser::GalleryChooser(boost::shared_ptr<ConfigurationWrapper> configuration_, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
    , ui(new Ui::GalleryChooser)
    , configuration(std::move(configuration_))
{
    // With a null argument the dialog works on a configuration of its own, so the handlers can use
    // the pointer without a test.
    if (!configuration)
        configuration = boost::make_shared<ConfigurationWrapper>();
    ui->setupUi(this);
    QPushButton* ok = ui->buttonBox->button(QDialogButtonBox::Ok);
    // Nothing is selected at first, so OK and Uninstall start disabled; OnItemSelectionChanged
    // turns them on.
    ok->setEnabled(false);
    ok->setDefault(true);
    ui->uninstallButton->setEnabled(false);

    connect(ui->openButton, &QPushButton::clicked, this, &GalleryChooser::OnBrowse);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &GalleryChooser::OnOk);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &GalleryChooser::OnCancel);
    connect(ui->uninstallButton, &QPushButton::clicked, this, &GalleryChooser::OnUninstall);
    connect(
        ui->listWidget, &QListWidget::itemSelectionChanged, this, &GalleryChooser::OnItemSelectionChanged);
    connect(ui->listWidget, &QListWidget::itemActivated, this, &GalleryChooser::OnItemActivated);

    // Comes after setupUi and the connections, because it fills the list and updates the buttons.
    RefreshList();
    OVLocale::AdjustTitlebarLayoutDirection(this);
    AlignLabelsWithLayout(this);
    Translate();
}

GalleryChooser::~GalleryChooser() = default;

void GalleryChooser::Translate() { }

void GalleryChooser::RefreshList()
{
    // Rows refer to records by index, so the list and the array must be emptied and refilled
    // together.
    ui->listWidget->clear();
    extensions.RemoveAll();
    ConfigurationWrapper::ToIncOrNotToInc();
    CGalleryExtensionInfo::GetExtensions(CGalleryExtensionInfo::TeamContentExtensionType, extensions);
    for (size_t i = 0; i < extensions.GetCount(); ++i) {
        MetaDataXml metadata;
        // A record whose metadata can't be read gets no row, so row numbers and record indexes may
        // differ. With records 0, 1 and 2 and record 1 unreadable, the two rows carry the indexes
        // 0 and 2.
        if (!metadata.Read(COrvanFilePath(extensions[i].m_metadataPath)))
            continue;
        // Passing the list as parent also appends the row to it and makes the list its owner.
        auto* row = new QListWidgetItem(toQString(metadata.GetTitle(CAtlString(L"en"))) + QStringLiteral(" (")
                + toQString(extensions[i].m_name) + QStringLiteral(")"),
            ui->listWidget);
        row->setData(Qt::UserRole, qulonglong(i));
        // A long title is shortened in the middle; the row's tool tip
        // holds it whole, as escaped plain text: a tool tip that looks
        // like markup is shown as rich text, which loads the pictures it
        // names.
        row->setToolTip(Qt::convertFromPlainText(row->text(), Qt::WhiteSpaceNormal));
    }
    // Wide enough for the longest row, as far as the screen allows; a row
    // longer than that scrolls.
    QListWidget* list = ui->listWidget;
    // Applies the style and its font first, as the widths measured below depend on them.
    list->ensurePolished();
    const QRect screen = list->screen() ? list->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // Text width plus the frame and spacing on both sides, a vertical scroll bar and 4 pixels to
    // spare. With a 400 pixel row, frame 1, spacing 1 and a 16 pixel scroll bar this gives 400 + 2
    // + 2 + 16 + 4 = 424.
    const int wanted = list->sizeHintForColumn(0) + 2 * list->frameWidth() + 2 * list->spacing()
        + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    // On a screen 1024 wide the limit is 964: a wanted width of 424 is used as it is, one of 1200
    // is cut to 964.
    list->setMinimumWidth(qMin(wanted, screen.width() - 60));
    // The rebuilt list has no chosen row, so the buttons are brought in line with it here.
    OnItemSelectionChanged();
}

// Returns null without a selection. The pointer leads into the extensions array and is valid only
// until the next RefreshList, which empties that array.
const CGalleryExtensionInfo* GalleryChooser::SelectedRecord() const
{
    const QList<QListWidgetItem*> selected = ui->listWidget->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const qulonglong index = selected.first()->data(Qt::UserRole).toULongLong();
    return index < extensions.GetCount() ? &extensions[size_t(index)] : nullptr;
}

void GalleryChooser::OnItemSelectionChanged()
{
    const bool any = !ui->listWidget->selectedItems().isEmpty();
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(any);
    ui->uninstallButton->setEnabled(any);
}

void GalleryChooser::OnItemActivated(QListWidgetItem*)
{
    // Activating a row, by double click or Enter depending on the platform, counts as choosing it
    // and pressing OK.
    OnOk();
}

void GalleryChooser::OnOk()
{
    // Activation gets here without going through the button, so the button's state is checked
    // again.
    if (!ui->buttonBox->button(QDialogButtonBox::Ok)->isEnabled())
        return;
    const CGalleryExtensionInfo* record = SelectedRecord();
    if (!record)
        return;
    // Loads straight into the object shared with the caller, who finds the chosen gallery there
    // after result 1.
    configuration->ReadFromPreferences(record->m_name);
    if (configuration->IsLoaded()) {
        done(1);
        return;
    }
    Output::ErrorWithDetail(Output::ConfigurationNotLoaded, configuration->LoadFailure(), true);
}

void GalleryChooser::OnBrowse()
{
    const QString filter = QCoreApplication::translate("GalleryChooser", "Gallery Collections")
        + QStringLiteral(" (*") + toQString(Defaults::GALLERY_COLLECTION_EXTENTION) + QStringLiteral(")");
    const QString file = FileChooser::GetOpenFileName(this,
        QCoreApplication::translate("GalleryChooser", "Select a Gallery Collection to install"), QString(),
        filter);
    // An empty name means that the user cancelled; the dialog stays as it was.
    if (file.isEmpty())
        return;
    // Reading must succeed and the configuration must also count as loaded; otherwise the error
    // below is shown and another choice can be made.
    if (configuration->ReadFromFile(CAtlString(file)) && configuration->IsLoaded()) {
        // Differs from the 1 in OnOk so that the caller can tell a collection file from an
        // installed gallery.
        done(2);
        return;
    }
    Output::ErrorWithDetail(Output::ConfigurationNotLoaded, configuration->LoadFailure(), true);
}

void GalleryChooser::OnUninstall()
{
    const CGalleryExtensionInfo* record = SelectedRecord();
    if (!record)
        return;
    const int answer = ShowWizardBox(this, AfxMessageBoxRequest::Question,
        QCoreApplication::translate("GalleryChooser",
            "The selected Gallery will be completely removed from the system. Do you want to continue?"),
        { { QStringLiteral("Yes"), QMessageBox::YesRole, QMessageBox::Yes },
            { QStringLiteral("No"), QMessageBox::NoRole, QMessageBox::No } },
        1, 1);
    // Yes is at index 0 of the button list, and any other answer leaves the gallery alone.
    if (answer != 0)
        return;
    // A separate configuration is loaded for the removal, so the one shared with the caller is not
    // overwritten by a gallery about to disappear.
    auto chosen = boost::make_shared<ConfigurationWrapper>();
    chosen->ReadFromPreferences(record->m_name);
    if (!chosen->IsLoaded()) {
        Output::ErrorWithDetail(Output::ConfigurationNotLoaded, chosen->LoadFailure(), true);
        return;
    }
    // Without an uninstall function set, the confirmed request ends here and the list is
    // unchanged.
    if (!uninstallFunction)
        return;
    uninstallFunction(chosen, true, this);
    // Reads the registered galleries anew, so the list shows what remains after the attempt. From
    // here on record points into an array that has been refilled and must not be used.
    RefreshList();
}

void GalleryChooser::OnCancel()
{
    // Result 0 tells the caller that no gallery was chosen.
    done(0);
}
