/*
 * Checks the dialog that waits for a gallery source to turn up in a folder. The dialog looks on
 * each tick of a QTimer; exec returns 1 once a source is found, with its place in FoundSource, and
 * 0 when the user gives up. Since exec blocks, user actions are queued with single-shot timers
 * beforehand, and a late source is written from the poll timer's own signal.
 */
#include "WaitForCDDlg.h"

#include "DialogTestSupport.h"
#include "FileChooser.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using dialogtest::fresh;
using dialogtest::ModalGuard;
using dialogtest::put;

namespace {

COrvanDirectoryPath dir(const QString& path)
{
    return COrvanDirectoryPath(CAtlString(path));
}

// Finds the dialog's timer by type, so it relies on there being one QTimer below the dialog.
QTimer* pollTimer(WaitForCDDlg& dialog)
{
    return dialog.findChild<QTimer*>();
}

} // namespace

TEST(WaitForCDDlgTest, SourceThatAppearsIsFoundAtTheNextTick)
{
    const QString disc = fresh("disc-appears");
    WaitForCDDlg dialog(boost::make_shared<ConfigurationWrapper>(), dir(disc));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("pathEdit")->text(), disc);
    dialog.SetPollInterval(20);
    // Tick 1 finds nothing. At tick 2 the dialog looks first and the file is written after that,
    // so tick 3 finds it and the count ends at 3.
    int ticks = 0;
    // Runs after the dialog's own look at each tick.
    QObject::connect(pollTimer(dialog), &QTimer::timeout, [&] {
        if (++ticks == 2)
            put(disc + "/gallery_categories.xml", "<categories/>");
    });
    ModalGuard guard;
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_FALSE(guard.fired);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(dialog.FoundSource().IsEqualPath(dir(disc)));
    EXPECT_FALSE(pollTimer(dialog)->isActive());
}

TEST(WaitForCDDlgTest, PresentSourceIsFoundAfterTwoSeconds)
{
    const QString disc = fresh("disc-present");
    put(disc + "/Gallery Data Files/gallery_categories.xml", "<categories/>");
    WaitForCDDlg dialog(boost::make_shared<ConfigurationWrapper>(), dir(disc));
    EXPECT_EQ(pollTimer(dialog)->interval(), 2000);
    ModalGuard guard(20000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dialog.exec(), 1);
    // The first look comes with the first tick and not at once. The 100 ms of slack allow for a
    // timer that fires a little early, as Qt's coarse timers may by 5 percent.
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_FALSE(guard.fired);
    EXPECT_EQ(QString(dialog.FoundSource().GetLastDirectoryName()), "Gallery Data Files");
}

TEST(WaitForCDDlgTest, EscapeOnAMissingFolderGivesZero)
{
    WaitForCDDlg dialog(boost::make_shared<ConfigurationWrapper>(), dir(fresh("gone") + "/not-there"));
    dialog.SetPollInterval(10);
    // At 10 ms a poll the dialog has time for several looks at the missing folder before Escape
    // arrives at 50 ms.
    QTimer::singleShot(50, &dialog, [&dialog] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
    });
    ModalGuard guard;
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_FALSE(guard.fired);
    EXPECT_TRUE(dialog.FoundSource().IsEmptyPath());
}

TEST(WaitForCDDlgTest, BrowsedFileThatIsNoCollectionIsIgnored)
{
    const QString disc = fresh("disc-browse");
    const QString bogus = disc + "/bogus.gallerycollection";
    put(bogus, "this is not a zip");
    WaitForCDDlg dialog(boost::make_shared<ConfigurationWrapper>(), dir(disc));
    dialog.SetPollInterval(10);

    int asked = 0;
    QString filter, folder;
    // The replacement refers to locals of this test, so the former chooser is kept and put back
    // once exec has returned.
    auto previous
        = FileChooser::SetOpenFile([&](QWidget*, const QString&, const QString& f, const QString& fl) {
              ++asked;
              folder = f;
              filter = fl;
              return asked == 1 ? bogus : QString(); // then: cancelled
          });
    bool timerRunsAgain = true;
    QTimer::singleShot(0, &dialog, [&] {
        auto* browse = dialog.findChild<QToolButton*>("browseButton");
        browse->click();
        // Combines both rounds, the bogus file and the cancelled choice: after each of them the
        // polling has to be running again.
        timerRunsAgain = timerRunsAgain && pollTimer(dialog)->isActive();
        browse->click();
        timerRunsAgain = timerRunsAgain && pollTimer(dialog)->isActive();
        dialog.reject();
    });
    ModalGuard guard;
    EXPECT_EQ(dialog.exec(), 0);
    FileChooser::SetOpenFile(previous);
    EXPECT_FALSE(guard.fired);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(timerRunsAgain);
    EXPECT_EQ(folder, disc);
    EXPECT_EQ(filter, "Gallery Collections (*.gallerycollection)");
}
