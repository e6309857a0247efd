// Pictures of the reading dialog, a progress dialog mid-run and the
// wait-for-disc dialog, drawn offscreen into build/screenshots/.

#include "DialogTestSupport.h"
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
