// Pictures of the wizard's dialogs, drawn offscreen into build/screenshots/
// in English, in German and right to left, each checked as it is drawn:
// every visible label and button gets at least the size it asks for (a
// label that shortens outside text on purpose says so in its tool tip),
// every row of the trees and lists shows its whole text, and no widget lies
// outside its window.

#include "About.h"
#include "DialogTestSupport.h"
#include "GalleryChooser.h"
#include "MainWindowTestSupport.h"
#include "ProgressDlg.h"
#include "ReadProgressDlg.h"
#include "WaitForCDDlg.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>

namespace {

// German texts of the wizard, longer than the English ones, as a
// translation would bring them.
class GermanTranslator : public QTranslator {
public:
    // No translation file is loaded, so the inherited answer would be that there is nothing to
    // translate.
    bool isEmpty() const override { return false; }
    // Looks a text up by its source alone and ignores the context, so one English text has the
    // same German in every dialog.
    QString translate(const char*, const char* source, const char* = nullptr, int = -1) const override
    {
        static const QHash<QString, QString> texts = {
            { "Orvan Mosaiq: Please Wait...", "Orvan Mosaiq: Bitte warten..." },
            { "Category:", "Kategorie:" },
            { "Current File:", "Aktuelle Datei:" },
            { "Installing...", "Wird installiert..." },
            { "Reading...", "Wird gelesen..." },
            { "Cancel", "Abbrechen" },
            { "Finish", "Fertigstellen" },
            { "The Gallery changes are complete.", "Die \u00C4nderungen an der Galerie sind abgeschlossen." },
            { "Gathering required information...", "Erforderliche Informationen werden gesammelt..." },
            { "Please insert Gallery CD: ", "Bitte legen Sie die Galerie-CD ein: " },
            { "Browse", "Durchsuchen" },
            { "Installation folder for Gallery content:", "Installationsordner f\u00FCr Galerieinhalte:" },
            { "Next >>", "Weiter >>" },
            { "Connection Options", "Verbindungsoptionen" },
            { "Content", "Inhalt" },
            { "Languages", "Sprachen" },
            { "Show native names", "Namen in der Landessprache anzeigen" },
            { "Summary of Changes", "Zusammenfassung der \u00C4nderungen" },
            { "Total to add:", "Insgesamt hinzuzuf\u00FCgen:" },
            { "Total to remove:", "Insgesamt zu entfernen:" },
            { "All Categories", "Alle Kategorien" },
            { "Available", "Verf\u00FCgbar" },
            { "Installed", "Installiert" },
            { "Add", "Hinzuf\u00FCgen" },
            { "Remove", "Entfernen" },
            { "Update", "Aktualisieren" },
            { "No changes", "Keine \u00C4nderungen" },
            { "Select a Gallery", "Galerie ausw\u00E4hlen" },
            { "Select a Gallery to manage",
                "W\u00E4hlen Sie die Galerie aus, die Sie verwalten m\u00F6chten" },
            { "Uninstall", "Deinstallieren" },
            { "Other Gallery...", "Andere Galerie..." },
            { "License", "Lizenzvereinbarung" },
            { "About", "\u00DCber diese Galerie" },
            { "Accept", "Annehmen" },
            { "Decline", "Ablehnen" },
        };
        // A text that is not in the table gives a null string, on which Qt goes on to the source
        // text. A new English text therefore shows up untranslated in the German pictures.
        return texts.value(QString::fromUtf8(source));
    }
};

// One way of drawing the dialogs. The name ends up in picture names, in test names and in the
// folders of the sets, so it has to be unique.
struct Mode {
    const char* name;
    bool german;
    Qt::LayoutDirection direction;
};
// The right-to-left mode keeps the English texts, which puts left-to-right text into a mirrored
// window; the alignment check in expectFits is mainly for that mix.
const Mode kModes[] = {
    { "en", false, Qt::LeftToRight },
    { "de", true, Qt::LeftToRight },
    { "rtl", false, Qt::RightToLeft },
};

// Puts the mode in force for its lifetime.
class InMode {
public:
    // Create this before the dialogs: they translate their texts while they are built. Declared
    // first, it is also destroyed last, after the dialogs of the test.
    explicit InMode(const Mode& mode)
    {
        if (mode.german)
            QCoreApplication::installTranslator(&german);
        QApplication::setLayoutDirection(mode.direction);
    }
    ~InMode()
    {
        // Without German the translator was not installed, and removing it then has no effect.
        QCoreApplication::removeTranslator(&german);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

private:
    GermanTranslator german;
};

QString describe(const QWidget* w)
{
    return QString("%1 \"%2\"").arg(w->metaObject()->className(), w->objectName());
}

// Inside a scrolling view only the view itself counts: what it scrolls may
// lie outside it.
bool insideScrolledView(const QWidget* w, const QWidget* window)
{
    // Starts at the parent, so a view does not count as inside itself: a tree placed in the window
    // is checked, while its viewport and scroll bars are skipped.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    }
    return false;
}

// Walks the model from the root and checks each cell that can be seen now, in its width and in its
// place within the viewport.
void expectRowsFit(QAbstractItemView* view, const QString& name)
{
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                const QRect rect = view->visualRect(index);
                // Rows under a closed branch or scrolled out of sight have no visible rectangle to
                // measure. Visible cells that are cut on one side still get through to the checks.
                if (rect.isEmpty() || !view->viewport()->rect().intersects(rect))
                    continue;
                const QString text = index.data().toString();
                if (text.isEmpty())
                    continue;
                // One pixel of tolerance between the delegate's wish and the column's width.
                EXPECT_LE(view->sizeHintForIndex(index).width(), rect.width() + 1)
                    << name.toStdString() << ": row \"" << text.toStdString() << "\" of "
                    << describe(view).toStdString() << " is cut";
                // Nor does the viewport cut it.
                EXPECT_TRUE(rect.left() >= 0 && rect.right() < view->viewport()->width())
                    << name.toStdString() << ": row \"" << text.toStdString() << "\" of "
                    << describe(view).toStdString() << " runs out of its view";
            }
            // Children hang on the first column. The descent happens for hidden rows too, and
            // their children are then sorted out by the same rectangle test.
            walk(model->index(row, 0, parent));
        }
    };
    walk(QModelIndex());
}

// Checks every visible descendant outside scrolling views: first its place in the window, then by
// type whether its text fits. EXPECTs are used throughout, so one run lists all the faults of a
// window.
void expectFits(QWidget& window, const QString& name)
{
    const QRect bounds = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || insideScrolledView(w, &window))
            continue;
        // Brought to the window's coordinates, because a widget's own position is relative to its
        // parent.
        const QRect placed(w->mapTo(&window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(bounds.contains(placed))
            << name.toStdString() << ": " << describe(w).toStdString() << " lies outside its window";
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            // Compared by class name, so this file need not include the label's header.
            if (w->inherits("ElidedLabel")) {
                // Shortened on purpose: the whole text is its tool tip.
                if (label->text().contains(QChar(0x2026))) {
                    // 0x2026 is the ellipsis character; where it shows, something was left out and
                    // the tool tip has to be set.
                    EXPECT_FALSE(label->toolTip().isEmpty()) << name.toStdString();
                }
                // The shortened text must fit as it stands, hence the measurement of the text
                // shown instead of the size hint.
                EXPECT_LE(
                    label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                    << name.toStdString() << ": " << label->text().toStdString();
                continue;
            }
            // A label at the start of its line follows the window's direction,
            // whatever the direction of its text.
            const Qt::Alignment alignment = label->alignment();
            // Finds the side on which the text really appears. An absolute alignment is taken
            // literally; otherwise left and right are swapped for right-to-left text. A plain
            // AlignLeft with English text thus stays on the left, which the check below reports in
            // a right-to-left window.
            const Qt::Alignment shown = (alignment & Qt::AlignAbsolute)
                ? alignment
                : QStyle::visualAlignment(
                    label->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment);
            // Centred labels have no side, and a label no wider than its text fills its space, so
            // its alignment cannot be seen.
            if (!(alignment & Qt::AlignHCenter) && label->width() > label->sizeHint().width()) {
                EXPECT_EQ(bool(shown & Qt::AlignRight), window.isRightToLeft())
                    << name.toStdString() << ": " << describe(label).toStdString() << " \""
                    << label->text().toStdString() << "\" lines up against the window's direction";
            }
            // A wrapped label's height depends on the width it was given, so it is asked for that
            // width.
            const int needed
                = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            EXPECT_LE(needed, label->height()) << name.toStdString() << ": " << describe(label).toStdString()
                                               << " \"" << label->text().toStdString() << "\" is cut";
            // A wrapping label may be narrower than its hint, since it can break the line; only a
            // single line has to fit in width.
            if (!label->wordWrap()) {
                EXPECT_LE(label->sizeHint().width(), label->width())
                    << name.toStdString() << ": " << describe(label).toStdString() << " \""
                    << label->text().toStdString() << "\" is cut";
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            EXPECT_LE(button->sizeHint().width(), button->width())
                << name.toStdString() << ": " << describe(button).toStdString() << " \""
                << button->text().toStdString() << "\" is cut";
            EXPECT_LE(button->sizeHint().height(), button->height())
                << name.toStdString() << ": " << describe(button).toStdString();
            // Push buttons keep off the window's edges.
            if (qobject_cast<QPushButton*>(button)) {
                // In a window 300 wide the button has to lie within pixels 3 to 296.
                EXPECT_TRUE(bounds.adjusted(3, 3, -3, -3).contains(placed))
                    << name.toStdString() << ": " << describe(button).toStdString() << " \""
                    << button->text().toStdString() << "\" touches the window's edge";
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            // The view's inner widgets were skipped above, so its rows are checked through the
            // model.
            expectRowsFit(view, name);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            // Every tab whole, none behind scroll buttons.
            EXPECT_LE(tabs->sizeHint().width(), tabs->width()) << name.toStdString() << ": tabs are cut";
        }
    }
}

// Shows, checks and saves the window.
void shoot(QWidget& widget, const QString& name, const Mode& mode)
{
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    // Inside a modal loop the dialog is already on screen; otherwise it is shown here, and hiding
    // it afterwards is left to the caller.
    if (!widget.isVisible())
        widget.show();
    // Lets pending layout work finish, or sizes from before the layout would be measured.
    QApplication::processEvents();
    // For example "ProgressDlg-de.png".
    const QString file = name + "-" + mode.name + ".png";
    expectFits(widget, file);
    const QPixmap shot = widget.grab();
    // A failed ASSERT leaves only this function; the calling test runs on and can still clean up.
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(MOSAIQ_SCREENSHOT_DIR "/") + file, "PNG"));
}

// Runs a dialog's own modal loop and shoots it from inside.
void shootModal(QDialog& dialog, const QString& name, const Mode& mode, const std::function<void()>& run)
{
    dialogtest::ModalGuard guard;
    // The timer fires inside the loop that run() starts. Capturing by reference is fine because
    // run() does not return before accept() has ended that loop. The loop's start is passed in as
    // a function since the dialogs have different ones: Finish, ShowAbout and ShowLicense.
    QTimer::singleShot(0, &dialog, [&] {
        shoot(dialog, name, mode);
        dialog.accept();
    });
    run();
    EXPECT_FALSE(guard.fired);
}

// Fills every part that the dialogs can show: a description for the disc dialog, a licence and an
// about text for both tabs, and offsets that are not zero so that moved text is checked for fit as
// well.
dialogtest::SetContents setContents()
{
    dialogtest::SetContents contents;
    contents.description = "<p>A few pictures and shapes to try the installer with.</p>";
    contents.license = "Use these pictures in your lessons.\nDo not sell them.";
    contents.about = "<p>The <b>example</b> gallery set: maps, shapes and a few pictures.</p>";
    contents.offsetX = 12;
    contents.offsetY = 20;
    return contents;
}

} // namespace

class DialogScreenshots : public ::testing::TestWithParam<Mode> { };

TEST_P(DialogScreenshots, ReadingProgressAndWaitForDisc)
{
    const Mode& mode = GetParam();
    InMode in(mode);
    auto set = dialogtest::makeSet(QString("screenshots-") + mode.name, setContents());

    ReadProgressDlg reading(set, nullptr);
    // The slot is called directly, so the dialog shows its reading state without an installation
    // running.
    reading.ProgressSlot(eGalleryInstallationProgressReading, CAtlString(), CAtlString(), 0, 0);
    shoot(reading, "ReadProgressDlg", mode);
    reading.hide();

    // Shown without exec(), so the polling timer does not start and the folder serves merely as
    // text for the path field.
    WaitForCDDlg waiting(set, COrvanDirectoryPath(CAtlString("/media/cdrom")));
    shoot(waiting, "WaitForCDDlg", mode);
    waiting.hide();
}

TEST_P(DialogScreenshots, ProgressWithLongNamesAndFinished)
{
    const Mode& mode = GetParam();
    InMode in(mode);
    // No controller is needed, as progress is fed in by hand.
    ProgressDlg progress(boost::shared_ptr<CInstallationController>(), nullptr);
    // Both texts are far longer than the dialog is likely to be wide, which forces the shortening.
    // The letters "gjpqy" reach below the line and would show a label cut at the bottom.
    progress.ProgressSlot(eGalleryInstallationProgressInstalling,
        CAtlString("Maps of the World: Rivers, Mountains and the Great Plains of Every Continent (gjpqy)"),
        CAtlString(
            "/media/disc/Gallery Data Files/Maps of the World with a very long file name indeed.gallery"),
        40, 45);
    shoot(progress, "ProgressDlg", mode);
    // The same dialog goes on to its finished state, where Finish waits for the user in a modal
    // loop.
    shootModal(progress, "ProgressDlg-finished", mode, [&] { progress.Finish(); });
    progress.hide();
}

TEST_P(DialogScreenshots, AboutAndLicence)
{
    const Mode& mode = GetParam();
    InMode in(mode);
    auto set = dialogtest::makeSet(QString("screenshots-about-") + mode.name, setContents());
    About about(set, nullptr);
    ASSERT_TRUE(about.HaveAnythingToShow());
    shootModal(about, "About", mode, [&] { about.ShowAbout(); });

    // A second dialog, because ShowLicense reduces the tabs to the licence alone.
    About licence(set, nullptr);
    shootModal(licence, "License", mode, [&] { licence.ShowLicense(); });
}

// The main window after reading a source from the example-source builder,
// with Maps checked.
TEST_P(DialogScreenshots, MainWindowWithOneCategoryChecked)
{
    const Mode& mode = GetParam();
    InMode in(mode);
    const QString source = wizardtest::makeSource(QString("screenshot-source-") + mode.name);
    // An empty path means that no source was built; going on would end in confusing failures
    // further down.
    ASSERT_FALSE(source.isEmpty()) << "the example-source builder did not run";
    wizardtest::useLanguageList();
    wizardtest::Wizard w(source, wizardtest::fresh(QString("screenshot-destination-") + mode.name));
    ASSERT_TRUE(w.read());
    w.show();
    w.click(w.category("Maps"));
    // Makes sure that the click reached the category, or the picture would show an unchecked tree
    // without any failure.
    ASSERT_EQ(w.action(wizardtest::MapsId), 1);
    shoot(*w.window, "MainWindow", mode);
    w.window->hide();
}

// The chooser listing the example set from a team-content record.
TEST_P(DialogScreenshots, GalleryChooserWithOneRecord)
{
    const Mode& mode = GetParam();
    InMode in(mode);
    const QString folder = wizardtest::fresh(QString("screenshot-record-") + mode.name);
    // Of the two files named in the record below, metadata.xml is the one put in place here.
    wizardtest::put(
        folder + "/metadata.xml", wizardtest::bytesOf(wizardtest::ExampleConfig + "/metadata.xml"));
    CGalleryExtensionInfo record;
    record.m_type = CGalleryExtensionInfo::TeamContentExtensionType;
    record.m_name = L"7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13";
    record.m_manifestPath = wizardtest::wide(folder + "/gallery/imsmanifest.xml");
    record.m_metadataPath = wizardtest::wide(folder + "/metadata.xml");
    // The record is written to the preferences, and the chooser is then expected to list it from
    // there.
    ASSERT_EQ(record.SetPreferences(), S_OK);
    {
        // The inner block destroys the chooser before its record is deleted.
        GalleryChooser chooser(boost::make_shared<ConfigurationWrapper>());
        shoot(chooser, "GalleryChooser", mode);
        chooser.hide();
    }
    // Removes the record again, so that later modes and tests do not find it.
    record.DeletePreferences();
}

// Runs each test once per mode and names the runs after it, such as ".../en". The test library
// allows only letters, digits and underscores in these names, which binds new entries in kModes as
// well.
INSTANTIATE_TEST_SUITE_P(Languages, DialogScreenshots, ::testing::ValuesIn(kModes),
    [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });
