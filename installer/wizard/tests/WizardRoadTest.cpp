// The installer's wizard road with the real windows registered: licence,
// reading dialog, main window, gallery chooser and the main window's proxy
// settings.

#include "MainWindowTestSupport.h"

#include "About.h"
#include "CCmdLineContext.h"
#include "CWorkFlow.h"
#include "Defaults.h"
#include "GalleryChooser.h"
#include "ProxyAuth.h"
#include "WizardWindows.h"
#include "WorkFlowWindows.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <gtest/gtest.h>

using namespace wizardtest;

namespace {

// Gives each test a source built once for the suite, the real windows and empty configuration
// folders. An empty s_source means that the builder did not run, which SetUp turns into a failure
// before the test body starts.
class WizardRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_source = makeSource("road-source"); }
    void SetUp() override
    {
        ASSERT_FALSE(s_source.isEmpty()) << "the example-source builder did not run";
        WizardWindows::Register();
        // Emptied and made anew, so that nothing stored by an earlier test changes the road taken.
        for (const QString& folder : { mosaiq::test::configDir(), mosaiq::test::systemConfigDir() }) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        QDir(QString::fromWCharArray(Defaults::GetConfigurationPath().GetString())).removeRecursively();
    }
    // The windows are registered through static calls and would otherwise stay registered after
    // the test.
    void TearDown() override { WorkFlowWindows::Clear(); }

    static QString s_source;
};
QString WizardRoad::s_source;

} // namespace

// First run: the licence, accepted; the reading dialog; the main window on
// the read set, closed with Cancel; 0. The set is recorded afterwards.
TEST_F(WizardRoad, LicenceReadingAndMainWindow)
{
    Boxes boxes;
    QStringList seen;
    QElapsedTimer clock;
    clock.start();
    qint64 readingFrom = -1, readingUntil = -1;
    ModalScript script;
    // Returning true marks a dialog as dealt with; false leaves it alone, so that it is offered
    // again at the next poll.
    script.on([&](QDialog* dialog) {
        if (auto* about = qobject_cast<About*>(dialog)) {
            seen << "About";
            about->findChild<QPushButton*>("acceptButton")->click();
            return true;
        }
        if (qobject_cast<ReadProgressDlg*>(dialog)) {
            // The first sighting sets the start once and each later one moves the end, so the
            // difference is the time on screen as far as the poll saw it.
            if (readingFrom < 0)
                readingFrom = clock.elapsed();
            readingUntil = clock.elapsed();
            return false;
        }
        if (auto* window = qobject_cast<MainWindow*>(dialog)) {
            seen << "MainWindow";
            window->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
            return true;
        }
        return false;
    });
    NGallerySet::CCmdLineContext context;
    context.destination = wide(fresh("road-dest"));
    context.source = wide(s_source);
    auto set = boost::make_shared<ConfigurationWrapper>();
    ASSERT_TRUE(set->ReadFromDir(COrvanDirectoryPath(wide(ExampleConfig))));
    EXPECT_EQ(CWorkFlow::Normal(context, set), 0);
    EXPECT_FALSE(script.timedOut);
    EXPECT_EQ(seen, (QStringList { "About", "MainWindow" }));
    // Seen by a 10 ms poll: up for about the second it is kept.
    EXPECT_GE(readingUntil - readingFrom, 900);
    EXPECT_EQ(boxes.texts(), QStringList());
    // A new object reads the set back by its GUID, which shows that it was stored and not just
    // kept in memory.
    ConfigurationWrapper stored;
    EXPECT_TRUE(stored.ReadFromPreferences(set->GetGuid()));
}

// An empty context and an empty set give the run nothing to start from, so the chooser comes up. A
// count of 1 shows that rejecting it ends the run and does not bring it back.
TEST_F(WizardRoad, CancelledChooserEndsWithZero)
{
    Boxes boxes;
    int choosers = 0;
    ModalScript script;
    script.on([&](QDialog* dialog) {
        if (!qobject_cast<GalleryChooser*>(dialog))
            return false;
        ++choosers;
        dialog->reject();
        return true;
    });
    EXPECT_EQ(
        CWorkFlow::Normal(NGallerySet::CCmdLineContext(), boost::make_shared<ConfigurationWrapper>()), 0);
    EXPECT_FALSE(script.timedOut);
    EXPECT_EQ(choosers, 1);
    EXPECT_EQ(boxes.texts(), QStringList());
}

// Settings accepted in the main window's proxy dialog are the ones the
// next download goes through.
TEST_F(WizardRoad, MainWindowProxyDialogSetsTheApplicationProxy)
{
    // The application proxy is shared by the whole process. It is saved here, set to none so that
    // the values checked below have to come from the dialog, and put back at the end.
    const QNetworkProxy saved = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    Boxes boxes;
    Wizard w(s_source, fresh("proxy-dest"));
    ASSERT_TRUE(w.read());
    ModalScript script;
    script.on([](QDialog* dialog) {
        auto* settings = qobject_cast<ProxyAuth*>(dialog);
        if (!settings)
            return false;
        settings->SetHost("proxy.test");
        settings->SetPort(3128);
        settings->SetUserName("dana");
        settings->accept();
        return true;
    });
    // Blocks while the dialog is open; the script fills it in and accepts it meanwhile.
    w.window->OnProxyOptions();
    EXPECT_FALSE(script.timedOut);
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.hostName(), "proxy.test");
    EXPECT_EQ(proxy.port(), 3128);
    EXPECT_EQ(proxy.user(), "dana");
    QNetworkProxy::setApplicationProxy(saved);
}
