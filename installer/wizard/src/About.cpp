/*
 * Builds a dialog with a license page and an about page and fills both from a
 * ConfigurationWrapper. The constructor lays out the widgets first, then loads the license and the
 * about panel, and drops the license page when there is no text for it. Loading also sets
 * hasLicense and hasAboutText, which later decide whether there is anything to show and whether
 * the license must be asked about. The dialog then runs either as a plain about box or as an
 * accept-or-decline question. Asking the question removes the about page and replaces the buttons
 * for good, so that object can't serve as a complete about box afterwards.
 */
#include "About.h"
#include "LabelDirection.h"

#include "AboutWidget.h"
#include "ConfigurationWrapper.h"
#include "OVLocale.h"
#include "Ui_AboutDialog.h"
#include "WizardDialogResources.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <exception>
#include <iostream>

void Ui_AboutDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("AboutDialog"));
    // A starting size only: ShowAbout fits the dialog to its contents and then pins it.
    dialog->resize(567, 435);
    dialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    dialog->setWindowIcon(QIcon(QStringLiteral(":/images/mosaiq.png")));
    dialog->setStyleSheet(QString());

    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setSpacing(2);
    vboxLayout->setContentsMargins(0, 0, 0, 0);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));

    tabWidget = new QTabWidget(dialog);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    // Both tab titles stay whole: the dialog grows to them rather than
    // scrolling them.
    tabWidget->tabBar()->setUsesScrollButtons(false);
    tabWidget->tabBar()->setElideMode(Qt::ElideNone);

    // Both pages are created without a parent; addTab gives them to the tab widget, which then
    // owns them.
    licenseTab = new QWidget();
    licenseTab->setObjectName(QStringLiteral("licenseTab"));
    vboxLayout1 = new QVBoxLayout(licenseTab);
    vboxLayout1->setSpacing(6);
    vboxLayout1->setContentsMargins(0, 0, 0, 0);
    vboxLayout1->setObjectName(QStringLiteral("vboxLayout1"));
    textEdit = new QTextEdit(licenseTab);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setReadOnly(true);
    textEdit->setTextInteractionFlags(
        Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    vboxLayout1->addWidget(textEdit);
    tabWidget->addTab(licenseTab, QString());

    aboutTab = new QWidget();
    aboutTab->setObjectName(QStringLiteral("aboutTab"));
    aboutTab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    gridLayout = new QGridLayout(aboutTab);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    aboutWidget = new AboutWidget(aboutTab);
    aboutWidget->setObjectName(QStringLiteral("aboutWidget"));
    aboutWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    gridLayout->addWidget(aboutWidget, 0, 0);
    gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
    tabWidget->addTab(aboutTab, QString());

    vboxLayout->addWidget(tabWidget);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    // The dialog's layout has no margins (the tabs reach its edges); the
    // buttons keep the style's distance from the edges.
    {
        QStyle* style = dialog->style();
        buttonBox->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin), 0,
            style->pixelMetric(QStyle::PM_LayoutRightMargin),
            style->pixelMetric(QStyle::PM_LayoutBottomMargin));
    }
    vboxLayout->addWidget(buttonBox);

    // Needs both pages in place, because the tab titles are set through indexOf.
    retranslateUi(dialog);
    tabWidget->setCurrentIndex(1);
    QMetaObject::connectSlotsByName(dialog);
}

// Empties the window title, so a later call would also wipe the title the About constructor sets
// after setupUi.
void Ui_AboutDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QString());
    tabWidget->setTabText(
        tabWidget->indexOf(licenseTab), QCoreApplication::translate("AboutDialog", "License"));
    tabWidget->setTabText(tabWidget->indexOf(aboutTab), QCoreApplication::translate("AboutDialog", "About"));
}

About::About(boost::shared_ptr<ConfigurationWrapper> configuration_, QWidget* parent)
    : QDialog(parent, Qt::Dialog)
    , ui(new Ui_AboutDialog)
    , configuration(std::move(configuration_))
{
    InitWizardDialogResources();
    // The other methods use the configuration unchecked, so a null one is replaced by a default
    // one here.
    if (!configuration)
        configuration.reset(new ConfigurationWrapper);
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &About::OnOk);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &About::OnCancel);

    // removeTab takes the page out without deleting it, so ui->licenseTab and its text edit stay
    // valid pointers.
    if (!SetupLicense())
        ui->tabWidget->removeTab(ui->tabWidget->indexOf(ui->licenseTab));
    SetupAbout();
    // Chosen by widget, not by number: without the license page the about page moves from index 1
    // to 0.
    ui->tabWidget->setCurrentWidget(ui->aboutTab);

    // The configured title is itself the translation key; without a translation it is shown as it
    // stands.
    const QByteArray title = QString(configuration->GetTitle()).toUtf8();
    setWindowTitle(QCoreApplication::translate("About", title.constData()));
    OVLocale::AdjustTitlebarLayoutDirection(this);
    AlignLabelsWithLayout(this);
}

About::~About() = default;

bool About::SetupLicense()
{
    const QString license = configuration->GetLicense();
    // A license of nothing but spaces and line breaks counts as none; otherwise the untrimmed text
    // is shown, as plain text, so markup in it stays literal.
    hasLicense = !license.trimmed().isEmpty();
    if (hasLicense)
        ui->textEdit->setPlainText(license);
    return hasLicense;
}

bool About::SetupAbout()
{
    AboutWidget* panel = ui->aboutWidget;
    panel->SetBackground(configuration->GetLogo(QPixmap(QStringLiteral(":/images/LeftImageDummy.png"))));
    if (configuration->GetShowAboutText()) {
        panel->SetTopOffset(10);
        // The offset is signed but the panel takes an unsigned value: -5 becomes 0 here, where a
        // bare cast would give a huge indent.
        panel->SetLeftOffset(static_cast<unsigned long>(qMax(0, configuration->GetAboutTextOffset().x())));
        panel->SetMiddleSpace(10);
        panel->SetTitle(configuration->GetGalleryName());
        // A failure while loading the text is only logged; the panel keeps its picture and title,
        // and hasAboutText is still set below.
        try {
            const QString text = configuration->GetAboutText();
            if (!text.isEmpty())
                panel->SetText(text);
        } catch (const std::exception&) {
            std::cerr << "Failed to load about text." << std::endl;
        }
        hasAboutText = true;
    }
    ui->aboutTab->adjustSize();
    return true;
}

// The picture alone doesn't count: with about text switched off and a blank license the answer is
// false.
bool About::HaveAnythingToShow() const
{
    return hasLicense || hasAboutText;
}

void About::ShowAbout()
{
    setModal(true);
    // Lifts the limits left by an earlier call, which would otherwise keep adjustSize from
    // changing the size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    show();
    adjustSize();
    // Equal minimum and maximum keep the user from resizing the dialog.
    setMinimumSize(size());
    setMaximumSize(size());
    exec();
    hide();
}

// Returns 1 when the license is accepted or there is none to ask about, and 0 when it is declined
// or the dialog is closed.
int About::ShowLicense()
{
    if (!hasLicense)
        return 1;
    // On a second call the about page is already gone and indexOf gives -1.
    const int aboutIndex = ui->tabWidget->indexOf(ui->aboutTab);
    if (aboutIndex >= 0)
        ui->tabWidget->removeTab(aboutIndex);
    ui->tabWidget->setCurrentWidget(ui->licenseTab);
    // Deletes the OK button. The new buttons need no connections of their own: their roles make
    // the box emit accepted or rejected, which the constructor tied to OnOk and OnCancel.
    ui->buttonBox->clear();
    QPushButton* accept = ui->buttonBox->addButton(
        QCoreApplication::translate("About", "Accept"), QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("acceptButton"));
    ui->buttonBox->addButton(QCoreApplication::translate("About", "Decline"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("declineButton"));
    accept->setDefault(true);
    return exec() == QDialog::Accepted ? 1 : 0;
}

void About::OnOk()
{
    accept();
}

void About::OnCancel()
{
    reject();
}
