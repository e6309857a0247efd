/*
 * Checks how installation progress travels from the engine's observer interface to the labels and
 * the bar of the two progress dialogs. Reports enter through InstallationProgress, are thinned out
 * by QtInstallationObserver, which also hands them on to the next observer, and come out as
 * ProgressSignal; other tests call ProgressSlot directly and so skip the throttle. Time comes from
 * a replaceable clock, so the throttle tests need no waiting. Where a report or a layout change
 * may sit in the event queue, events are run before the widgets are read. The test that enters a
 * modal loop queues its click beforehand.
 */
#include "ProgressDlg.h"

#include "CGalleryInstallationItem.h"
#include "CInstallationController.h"
#include "DialogPlacement.h"
#include "DialogTestSupport.h"
#include "QtInstallationObserver.h"
#include "ReadProgressDlg.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <tinyxml.h>
#include <vector>

namespace {

// Records what reaches it down the chain.
class Recorder : public IGalleryInstallationObserver {
public:
    void InstallationProgress(eGalleryInstallationProgress kind, CGalleryInstallationItem*,
        const wchar_t* name, int, int overall) override
    {
        kinds.push_back(int(kind));
        // A null name is kept apart from an empty one, so a test can see that the raw pointer went
        // down the chain unchanged.
        names.push_back(name ? QString::fromWCharArray(name) : QString("<null>"));
        overalls.push_back(overall);
    }
    std::vector<int> kinds;
    std::vector<QString> names;
    std::vector<int> overalls;
};

// One ProgressSignal as the slot received it. mainThread is worked out inside the slot, so it
// tells on which thread the slot ran and not where the report was made.
struct Emitted {
    int kind;
    QString title;
    QString file;
    int all;
    bool mainThread;
};

// The name has to belong to a QLabel below the dialog, as the pointer found is used straight away.
QString label(QDialog& dialog, const char* name)
{
    return dialog.findChild<QLabel*>(name)->text();
}

// Found by type, without an object name, so it relies on the dialog holding a single progress bar.
QProgressBar* bar(QDialog& dialog)
{
    return dialog.findChild<QProgressBar*>();
}

} // namespace

namespace {

// What a tool tip shows, read as Qt reads it; fails on any resource it
// would load.
class ProgressDlgTestDocument : public QTextDocument {
public:
    // Filled by loadResource in the order of the requests; an empty list means that the text asked
    // for nothing to be loaded.
    QStringList asked;

protected:
    // Answers the request itself instead of passing it to QTextDocument, so nothing is read from
    // disk while the request still goes on record. Pictures get a 1 x 1 image, other kinds an
    // empty string.
    QVariant loadResource(int type, const QUrl& name) override
    {
        asked << name.toString();
        return type == QTextDocument::ImageResource ? QVariant(QImage(1, 1, QImage::Format_ARGB32))
                                                    : QVariant(QString());
    }
};

// Text that Qt would not take for rich text is returned as it stands. Rich text is laid out and
// its visible characters are returned with runs of white space collapsed, so a caller compares
// with a title that has single spaces or with its simplified() form.
QString ProgressDlgTestToolTipText(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    ProgressDlgTestDocument document;
    document.setHtml(tip);
    QImage image(200, 50, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Drawing forces the layout, during which pictures are asked for; setHtml alone could leave
    // such a request unseen.
    document.drawContents(&painter);
    painter.end();
    EXPECT_TRUE(document.asked.isEmpty()) << document.asked.join(' ').toStdString();
    return document.toPlainText().simplified();
}

} // namespace

// The item is null in each report, so the kind and the clock alone decide what is shown. The nine
// reports should give the signals 2, 2, 6, 7, 7, while all nine reach the Recorder. The pair at
// 1119 and 1120 fixes the edge: 499 ms after the report shown at 620 is too early, 500 ms is
// enough.
TEST(QtInstallationObserverTest, ThrottlesPerKindOnItsClockAndForwardsEverything)
{
    struct Report {
        qint64 at;
        int kind;
        bool shown;
    };
    const std::vector<Report> reports = {
        { 0, 2, true }, // the first report
        { 100, 2, false }, // same kind 100 ms later
        { 499, 2, false }, // still within the 500 ms
        { 600, 2, true }, // 600 ms after the first
        { 610, 6, true }, // a new kind at once
        { 620, 7, true }, // and another
        { 630, 7, false }, { 1119, 7, false }, // 499 ms after the last one shown
        { 1120, 7, true }, // 500 ms after it
    };
    QtInstallationObserver observer;
    Recorder next;
    observer.Attach(&next);
    qint64 now = 0;
    // The lambda reads now by reference, so assigning to now moves the observer's time.
    observer.SetClock([&now] { return now; });
    std::vector<int> shown;
    QObject::connect(&observer, &QtInstallationObserver::ProgressSignal,
        [&shown](eGalleryInstallationProgress kind, CAtlString, CAtlString, int, int) {
            shown.push_back(int(kind));
        });
    std::vector<int> expected;
    for (size_t i = 0; i < reports.size(); ++i) {
        now = reports[i].at;
        observer.InstallationProgress(
            eGalleryInstallationProgress(reports[i].kind), nullptr, L"f.gallery", 0, 1);
        if (reports[i].shown)
            expected.push_back(reports[i].kind);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(next.kinds.size(), reports.size());
}

// A category of the given title, as a category list names it.
std::unique_ptr<CGalleryInstallationItem, void (*)(CGalleryInstallationItem*)> titledCategory(
    const std::string& title)
{
    CGalleryInstallationItem* item = nullptr;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_EQ(CGalleryInstallationItem::CreateInstance(&item), S_OK);
    // The title doubles as id and file name and goes into the XML unescaped, so it must hold no
    // markup characters.
    TiXmlDocument document;
    document.Parse(("<category id=\"" + title + "\" version=\"1\"><title><string language=\"en\">" + title
        + "</string></title><files><file id=\"m\" version=\"1\">" + title
        + ".gallery</file></files></category>")
                       .c_str());
    EXPECT_EQ(item->Load(document.RootElement(), CGalleryInstallationItem::InstalledLookup()), S_OK);
    // DeleteInstance takes the address of a pointer, so the deleter passes that of its own
    // parameter. The lambda captures nothing and therefore converts to the plain function pointer
    // in the return type.
    return { item, [](CGalleryInstallationItem* p) { CGalleryInstallationItem::DeleteInstance(&p); } };
}

// The reports of one kind are thinned out, but never a change of category:
// the dialog names the category being worked on, not the first of a phase
// (the packs of five categories are imported within a few milliseconds).
TEST(ProgressDlgTest, TheCategoryShownFollowsTheRunThroughThePacks)
{
    // Declared before the dialog and so destroyed after it: the items outlive the observer they
    // are reported to.
    std::vector<std::unique_ptr<CGalleryInstallationItem, void (*)(CGalleryInstallationItem*)>> categories;
    for (int i = 0; i < 5; ++i)
        categories.push_back(titledCategory("cat" + std::to_string(i)));
    ProgressDlg dialog(boost::shared_ptr<CInstallationController>(), nullptr);
    IGalleryInstallationObserver* observer = dialog.Observer();
    qint64 now = 0;
    static_cast<QtInstallationObserver*>(observer)->SetClock([&now] { return now; });
    dialog.show();
    // Time moves 5 ms a report, so the ten reports of the two loops run from 5 to 50 ms, well
    // within the 500 ms for which a kind is held back. cat4 can reach the label only if a new
    // category passes at once.
    for (int i = 0; i < 5; ++i) {
        now += 5;
        observer->InstallationProgress(eGalleryInstallationProgressInstalling, categories[size_t(i)].get(),
            L"/src/x.gallery", 100, 20 * (i + 1));
    }
    for (int i = 0; i < 5; ++i) {
        now += 5;
        observer->InstallationProgress(
            eGalleryInstallationProgressRetrievingLanguagePacks, categories[size_t(i)].get(), L"", 100, 100);
    }
    // Pending events are run first, so that the labels show the last report.
    QApplication::processEvents();
    EXPECT_EQ(label(dialog, "labelCurrentItem"), "cat4");
    EXPECT_EQ(label(dialog, "labelAction"), "Importing language packs...");
    // Reports of one category are still thinned out.
    std::vector<QString> shown;
    QObject::connect(static_cast<QtInstallationObserver*>(observer), &QtInstallationObserver::ProgressSignal,
        [&shown](
            eGalleryInstallationProgress, CAtlString, CAtlString file, int, int) { shown.push_back(file); });
    // These come at 55, 60 and 65 ms with the kind and category of the report let through at 50
    // ms. A new file name alone does not get past the throttle, so no signal is sent.
    for (const wchar_t* file : { L"/l/a.zip", L"/l/b.zip", L"/l/c.zip" }) {
        now += 5;
        observer->InstallationProgress(
            eGalleryInstallationProgressRetrievingLanguagePacks, categories[4].get(), file, 50, 100);
    }
    EXPECT_TRUE(shown.empty());
    // The labels' new sizes are laid out on the next pass.
    QApplication::processEvents();
    const QPixmap shot = dialog.grab();
    EXPECT_TRUE(shot.save(mosaiq::test::tempDir() + "/progress-packs.png", "PNG"));
    // The variable names a folder that gets a second copy of the picture; a failed save there does
    // not fail the test.
    if (const char* keep = std::getenv("MOSAIQ_KEEP_SCREENSHOTS"))
        shot.save(QString::fromLocal8Bit(keep) + "/progress-packs.png", "PNG");
}

TEST(QtInstallationObserverTest, NullItemAndTextGiveEmptyStrings)
{
    QtInstallationObserver observer;
    Recorder next;
    observer.Attach(&next);
    // Starting from "x" shows that the signal did arrive: without it both strings would still be
    // filled.
    QString title = "x", file = "x";
    QObject::connect(&observer, &QtInstallationObserver::ProgressSignal,
        [&](eGalleryInstallationProgress, CAtlString t, CAtlString f, int, int) {
            title = t;
            file = f;
        });
    // The two numbers lie outside 0 to 100 and nothing here checks them; holding a percentage to
    // the range is tested on the dialog's slot.
    observer.InstallationProgress(eGalleryInstallationProgressInstalling, nullptr, nullptr, -5, 250);
    EXPECT_TRUE(title.isEmpty());
    EXPECT_TRUE(file.isEmpty());
    ASSERT_EQ(next.names.size(), 1u);
    // The next observer gets the null pointer itself, not the empty text made for the signal.
    EXPECT_EQ(next.names[0], "<null>");
}

TEST(QtInstallationObserverTest, ReportsFromAWorkerArriveInOrderOnTheMainThread)
{
    QtInstallationObserver observer;
    std::vector<Emitted> got;
    // The observer is also the context object, so the queued slot runs in the thread the observer
    // lives in, which is the main one. Calls are stored until that thread runs its events.
    QObject::connect(
        &observer, &QtInstallationObserver::ProgressSignal, &observer,
        [&got](eGalleryInstallationProgress kind, CAtlString title, CAtlString file, int, int all) {
            got.push_back({ int(kind), title, file, all, QThread::currentThread() == qApp->thread() });
        },
        Qt::QueuedConnection);
    // Kinds alternate, so every report passes the throttle.
    std::thread worker([&observer] {
        for (int i = 0; i < 50; ++i) {
            // This buffer is gone after each turn of the loop, before the queued slot runs, so
            // correct names at the end show that the signal carries its own copy of the text.
            const std::wstring name = L"/src/file" + std::to_wstring(i) + L".gallery";
            observer.InstallationProgress(
                eGalleryInstallationProgress(i % 2 ? 1 : 2), nullptr, name.c_str(), 0, i);
        }
    });
    worker.join();
    // The worker has ended and nothing has been received yet, so the slot did not run on the
    // worker's thread.
    EXPECT_TRUE(got.empty());
    QApplication::processEvents();
    ASSERT_EQ(got.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(got[i].all, i);
        EXPECT_EQ(got[i].file, QString("/src/file%1.gallery").arg(i));
        EXPECT_TRUE(got[i].mainThread);
    }
}

// One dialog goes through all the cases, so each also checks that nothing stays from the one
// before: kind 5 follows the busy kind 4 and has to give the bar its 0 to 100 range back. A web
// address loses its scheme and host, a path its folders, and the unknown kind 42 gives an empty
// action.
TEST(ProgressDlgTest, SlotShowsKindItemAndFile)
{
    struct Case {
        int kind;
        const char* file;
        int all;
        const char* action;
        const char* shownFile;
        bool busy;
    };
    const std::vector<Case> cases = {
        { 1, "/tmp/dl/Maps.gallery", 40, "Downloading...", "Maps.gallery", false },
        { 2, "/src/Shapes.gallery", 55, "Installing...", "Shapes.gallery", false },
        { 3, "http://orvan.example/galleries/maps", 10, "Uninstalling...", "galleries/maps", false },
        // No domain in a plain identifier: its file-name part.
        { 3, "4b8e2d70-93c1", 10, "Uninstalling...", "4b8e2d70-93c1", false },
        { 4, "/src/gallery_categories.xml", 30, "Reading...", "gallery_categories.xml", true },
        { 5, "", 30, "Canceled...", "", false },
        { 6, "", 100, "Complete.", "", false },
        { 7, "", 100, "Failed.", "", false },
        { 8, "/l/de.zip", 20, "Importing language packs...", "de.zip", false },
        { 9, "http://orvan.example/packs/de", 20, "Installing language packs...", "packs/de", false },
        { 10, "", 20, "Processing...", "", true },
        { 42, "/x/y.z", 20, "", "y.z", false },
        // Out-of-range percentages are held to the bar's range.
        { 2, "", -7, "Installing...", "", false },
        { 2, "", 250, "Installing...", "", false },
    };
    ProgressDlg dialog(boost::shared_ptr<CInstallationController>(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.file);
        // The 3 differs from the last number of each case, so a bar that followed the wrong
        // argument would fail.
        dialog.ProgressSlot(eGalleryInstallationProgress(c.kind), CAtlString("Maps of the World"),
            CAtlString(c.file), 3, c.all);
        EXPECT_EQ(label(dialog, "labelAction"), c.action);
        EXPECT_EQ(label(dialog, "labelCurrentItem"), "Maps of the World");
        EXPECT_EQ(label(dialog, "labelCurrentFile"), c.shownFile);
        if (c.busy) {
            // In Qt a range of 0 to 0 turns the bar into a busy indicator without a percentage.
            EXPECT_EQ(bar(dialog)->maximum(), 0);
        } else {
            EXPECT_EQ(bar(dialog)->maximum(), 100);
            // qBound turns -7 into 0 and 250 into 100.
            EXPECT_EQ(bar(dialog)->value(), qBound(0, c.all, 100));
        }
    }
}

// Runs without and with a controller, as the dialog has to cope with a null one. After Cancel the
// item and file labels still follow the reports, while the action text and the busy bar stay as
// they were: the Downloading report would otherwise have brought back the 0 to 100 range.
TEST(ProgressDlgTest, CancelOnceThenLaterReportsKeepTheActionAndBusyBar)
{
    for (bool withController : { false, true }) {
        SCOPED_TRACE(withController);
        auto controller = withController ? boost::make_shared<CInstallationController>()
                                         : boost::shared_ptr<CInstallationController>();
        ProgressDlg dialog(controller, nullptr);
        dialog.ShowNormal();
        dialog.ProgressSlot(
            eGalleryInstallationProgressInstalling, CAtlString("A"), CAtlString("/a/b.gallery"), 0, 50);
        auto* cancel = dialog.findChild<QPushButton*>("cancelButton");
        cancel->click();
        EXPECT_EQ(bar(dialog)->maximum(), 0);
        cancel->click(); // a second click changes nothing
        EXPECT_TRUE(dialog.isVisible());
        dialog.ProgressSlot(
            eGalleryInstallationProgressReading, CAtlString("B"), CAtlString("/a/c.gallery"), 0, 70);
        dialog.ProgressSlot(
            eGalleryInstallationProgressDownloading, CAtlString("C"), CAtlString("/a/d.gallery"), 0, 80);
        EXPECT_EQ(label(dialog, "labelAction"), "Installing...");
        EXPECT_EQ(label(dialog, "labelCurrentItem"), "C");
        EXPECT_EQ(label(dialog, "labelCurrentFile"), "d.gallery");
        EXPECT_EQ(bar(dialog)->maximum(), 0);
        dialog.hide();
    }
}

// Finish blocks in a modal loop until the button is clicked, so the checks and the click are
// queued first and run inside that loop. The button is the one used for Cancel, under a new text,
// and the bar goes from the last reported 30 to 100.
TEST(ProgressDlgTest, FinishWaitsForTheButtonAndCloseIsIgnored)
{
    ProgressDlg dialog(boost::shared_ptr<CInstallationController>(), nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Orvan Mosaiq: Please Wait...");
    EXPECT_EQ(dialog.pos(), CentredPosition(&dialog));
    // sendEvent delivers at once, so the event can be asked about its state straight afterwards. A
    // close event that is not accepted leaves the dialog open.
    QCloseEvent close;
    QApplication::sendEvent(&dialog, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(dialog.isVisible());

    dialog.ProgressSlot(
        eGalleryInstallationProgressInstalling, CAtlString("A"), CAtlString("/a/b.gallery"), 0, 30);
    dialogtest::ModalGuard guard;
    QTimer::singleShot(0, &dialog, [&dialog] {
        auto* button = dialog.findChild<QPushButton*>("cancelButton");
        EXPECT_EQ(button->text(), "Finish");
        EXPECT_EQ(label(dialog, "labelAction"), "The Gallery changes are complete.");
        EXPECT_TRUE(label(dialog, "labelCurrentItem").isEmpty());
        EXPECT_TRUE(label(dialog, "labelCurrentFile").isEmpty());
        EXPECT_EQ(bar(dialog)->value(), 100);
        button->click();
    });
    dialog.Finish();
    EXPECT_FALSE(guard.fired);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

// Both results fit (extent - 1 - size) / 2 in whole numbers: (1024 - 1 - 402) / 2 = 310 and (768 -
// 1 - 139) / 2 = 314. In the second case (801 - 1 - 400) / 2 = 200, without the origin's 100.
TEST(ProgressDlgTest, CentringFormula)
{
    EXPECT_EQ(CentredPosition(QRect(0, 0, 1024, 768), QSize(402, 139)), QPoint(310, 314));
    // The available area's origin is not added.
    EXPECT_EQ(CentredPosition(QRect(100, 50, 801, 601), QSize(400, 300)), QPoint(200, 150));
}

TEST(ReadProgressDlgTest, LabelsAndQueuedReports)
{
    ReadProgressDlg dialog(boost::make_shared<ConfigurationWrapper>(), nullptr);
    EXPECT_EQ(dialog.objectName(), "ReadProgress");
    EXPECT_EQ(label(dialog, "labelText"), "Gathering required information...");
    EXPECT_TRUE(label(dialog, "labelAction").isEmpty());
    EXPECT_EQ(bar(dialog)->maximum(), 0);
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);

    struct Case {
        int kind;
        const char* action;
    };
    // Kinds 3 and 10 leave the action empty here, unlike in ProgressDlg, which shows Uninstalling
    // and Processing for them.
    for (const Case& c : std::vector<Case> { { 1, "Downloading..." }, { 2, "Installing..." }, { 3, "" },
             { 4, "Reading..." }, { 5, "Canceled..." }, { 6, "Complete." }, { 7, "Failed." }, { 10, "" } }) {
        SCOPED_TRACE(c.kind);
        // Through the observer, as the engine reports; a new kind always passes.
        dialog.Observer()->InstallationProgress(eGalleryInstallationProgress(c.kind), nullptr, L"x", 0, 0);
        QApplication::processEvents();
        EXPECT_EQ(label(dialog, "labelAction"), c.action);
    }
    dialog.show();
    EXPECT_EQ(dialog.pos(), CentredPosition(&dialog));
    QCloseEvent close;
    QApplication::sendEvent(&dialog, &close);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(ReadProgressDlgTest, SplashShowsTheDescriptionOrOnlyThePicture)
{
    // The offsets become positions in the splash: offsetX is the left edge of the text, offsetY
    // the top of the gallery name.
    dialogtest::SetContents withText;
    withText.description = "<p>Pictures and shapes.</p>";
    withText.offsetX = 30;
    withText.offsetY = 15;
    struct Case {
        const char* name;
        dialogtest::SetContents contents;
        bool text;
    };
    for (const Case& c : std::vector<Case> { { "described", withText, true }, { "plain", {}, false } }) {
        SCOPED_TRACE(c.name);
        ReadProgressDlg dialog(dialogtest::makeSet(QString("read-") + c.name, c.contents), nullptr);
        auto* text = dialog.findChild<QWidget*>("editAbout");
        // isVisibleTo tells whether the text would show once the dialog does, so it can be asked
        // before show.
        EXPECT_EQ(text->isVisibleTo(&dialog), c.text);
        EXPECT_EQ(label(dialog, "labelGalleryName"), c.text ? "Mosaiq Example Gallery" : "");
        // No logo in the set: the built-in picture, 160 x 200.
        EXPECT_EQ(dialog.findChild<QWidget*>("AboutWidget")->minimumSize(), QSize(160, 200));
        if (c.text) {
            // The layout settles the positions, hence the show and the event pass before they are
            // read.
            dialog.show();
            QApplication::processEvents();
            EXPECT_EQ(dialog.findChild<QLabel*>("labelGalleryName")->geometry().top(), 15);
            EXPECT_EQ(text->x(), 30);
            dialog.hide();
        }
    }
}

// Titles and file names come from the installation source: markup in them
// is shown as the characters it is, never rendered or loaded.
TEST(ProgressDlgTest, OutsideTextIsPlainAndLongNamesAreShortenedInTheMiddle)
{
    ProgressDlg dialog(boost::shared_ptr<CInstallationController>(), nullptr);
    dialog.ProgressSlot(eGalleryInstallationProgressInstalling, CAtlString("Maps<img src='/dev/zero'>"),
        CAtlString("/media/disc/<h1>big.gallery"), 0, 10);
    dialog.show();
    QApplication::processEvents();
    for (const char* name :
        { "labelAction", "labelFile", "labelCategory", "labelCurrentItem", "labelCurrentFile" })
        EXPECT_EQ(dialog.findChild<QLabel*>(name)->textFormat(), Qt::PlainText) << name;
    // The title keeps its slashes, while the file label shows what follows the last slash of the
    // path.
    EXPECT_EQ(label(dialog, "labelCurrentItem"), "Maps<img src='/dev/zero'>");
    EXPECT_EQ(label(dialog, "labelCurrentFile"), "<h1>big.gallery");

    // 20 times 18 characters and 14 more make 374. The label should keep the start and the end
    // with an ellipsis (U+2026) between them, and the tool tip should hold the full title.
    const QString title = QString("A very long title ").repeated(20) + "that ends here";
    dialog.ProgressSlot(
        eGalleryInstallationProgressInstalling, CAtlString(title), CAtlString("x.gallery"), 0, 10);
    QApplication::processEvents();
    QLabel* item = dialog.findChild<QLabel*>("labelCurrentItem");
    EXPECT_LE(dialog.width(), 1000) << "a long name does not widen the dialog";
    EXPECT_TRUE(item->text().startsWith("A very long")) << item->text().toStdString();
    EXPECT_TRUE(item->text().endsWith("ends here")) << item->text().toStdString();
    EXPECT_TRUE(item->text().contains(QChar(0x2026))) << item->text().toStdString();
    EXPECT_EQ(ProgressDlgTestToolTipText(item->toolTip()), title);
    // The width is that of the label as laid out now, so the event pass above has to come before
    // this check.
    EXPECT_LE(item->fontMetrics().horizontalAdvance(item->text()), item->contentsRect().width());

    // A title that looks like markup: its tool tip, read as Qt reads one
    // (rich text when it might be), is the title and names no picture.
    const QString marked = QString("<img src='/dev/zero'><b>bold</b> ").repeated(12);
    dialog.ProgressSlot(
        eGalleryInstallationProgressInstalling, CAtlString(marked), CAtlString("x.gallery"), 0, 10);
    QApplication::processEvents();
    EXPECT_TRUE(item->text().contains(QChar(0x2026))) << item->text().toStdString();
    // marked ends with a space, which the helper's result has lost, so its simplified form is
    // compared.
    EXPECT_EQ(ProgressDlgTestToolTipText(item->toolTip()), marked.simplified());
    dialog.hide();
}
