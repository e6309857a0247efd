#include "PathSelector.h"

#include "AfxMessageBox.h"
#include "COrvanDirectoryPath.h"
#include "FileChooser.h"

#include <QCoreApplication>
#include <filesystem>
#include <system_error>

bool PathSelector::SelectNewPath(CAtlString caption, QWidget* parent)
{
    for (;;) {
        m_path = CAtlString(FileChooser::GetExistingDirectory(parent, caption, m_path));
        if (m_path.IsEmpty())
            return false;
        if (CheckWritePermissions(m_path))
            return true;
        AfxMessageBoxRequest box;
        box.icon = AfxMessageBoxRequest::Warning;
        box.title = QCoreApplication::translate("QObject", "Mosaiq");
        box.text
            = QCoreApplication::translate("QObject", "You must have write permissions for this directory.");
        box.buttons << QCoreApplication::translate("QObject", "OK");
        AfxMessageBoxShow(box);
    }
}

bool PathSelector::CheckWritePermissions(const CAtlString& folder)
{
    if (folder.IsEmpty())
        return false;
    const COrvanDirectoryPath directory(folder);
    if (!directory.DirectoryExists()) {
        // The bytes on disk, so names that are not UTF-8 are created as given.
        std::error_code ignored;
        std::filesystem::create_directories(
            std::filesystem::path(directory.GetDirectoryPathStringA_UTF8().GetString()), ignored);
    }
    // A file created exclusively and removed again: never through a link
    // planted at the probe's name, and never a yes for root on a folder it
    // cannot really write.
    return directory.CanDirectoryBeWrittenTo();
}
