// Pictures of the reading dialog, a progress dialog mid-run, the
// wait-for-disc dialog, the main window and the gallery chooser, drawn
// offscreen into build/screenshots/.

#include "DialogTestSupport.h"
#include "GalleryChooser.h"
#include "MainWindowTestSupport.h"
#include "ProgressDlg.h"
#include "ReadProgressDlg.h"
#include "WaitForCDDlg.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

void save(QWidget& widget, const QString& name)
{
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    widget.show();
    QApplication::processEvents();
    const QPixmap shot = widget.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(MOSAIQ_SCREENSHOT_DIR "/") + name, "PNG"));
    widget.hide();
}

} // namespace

TEST(DialogScreenshots, ReadingProgressAndWaitForDisc)
{
    dialogtest::SetContents contents;
    contents.description = "<p>A few pictures and shapes to try the installer with.</p>";
    contents.offsetX = 12;
    contents.offsetY = 20;
    auto set = dialogtest::makeSet("screenshots", contents);

    ReadProgressDlg reading(set, nullptr);
    reading.ProgressSlot(eGalleryInstallationProgressReading, CAtlString(), CAtlString(), 0, 0);
    save(reading, "ReadProgressDlg.png");

    ProgressDlg progress(boost::shared_ptr<CInstallationController>(), nullptr);
    progress.ProgressSlot(eGalleryInstallationProgressInstalling, CAtlString("Maps of the World"),
        CAtlString("/media/disc/Gallery Data Files/Maps.gallery"), 40, 45);
    save(progress, "ProgressDlg.png");

    WaitForCDDlg waiting(set, COrvanDirectoryPath(CAtlString("/media/cdrom")));
    save(waiting, "WaitForCDDlg.png");
}

// The main window after reading a source from the example-source builder,
// with Maps checked.
TEST(DialogScreenshots, MainWindowWithOneCategoryChecked)
{
    const QString source = wizardtest::makeSource("screenshot-source");
    ASSERT_FALSE(source.isEmpty()) << "the example-source builder did not run";
    wizardtest::useLanguageList();
    wizardtest::Wizard w(source, wizardtest::fresh("screenshot-destination"));
    ASSERT_TRUE(w.read());
    w.show();
    w.click(w.category("Maps"));
    ASSERT_EQ(w.action(wizardtest::MapsId), 1);
    save(*w.window, "MainWindow.png");
}

// The chooser listing the example set from a team-content record.
TEST(DialogScreenshots, GalleryChooserWithOneRecord)
{
    const QString folder = wizardtest::fresh("screenshot-record");
    wizardtest::put(folder + "/metadata.xml", wizardtest::bytesOf(wizardtest::ExampleConfig + "/metadata.xml"));
    CGalleryExtensionInfo record;
    record.m_type = CGalleryExtensionInfo::TeamContentExtensionType;
    record.m_name = L"7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13";
    record.m_manifestPath = wizardtest::wide(folder + "/gallery/imsmanifest.xml");
    record.m_metadataPath = wizardtest::wide(folder + "/metadata.xml");
    ASSERT_EQ(record.SetPreferences(), S_OK);
    GalleryChooser chooser(boost::make_shared<ConfigurationWrapper>());
    save(chooser, "GalleryChooser.png");
    record.DeletePreferences();
}
