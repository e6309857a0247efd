/*
 * Asks the user for a file or a folder, through a replacement function if one is set and through
 * Qt's own dialog otherwise. The two replacements live in static locals for the whole run, and
 * each setter returns the former one so that it can be restored.
 */
#include "FileChooser.h"

#include <QFileDialog>

namespace {

FileChooser::OpenFile& openFile()
{
    static FileChooser::OpenFile chooser;
    return chooser;
}

FileChooser::ExistingDirectory& existingDirectory()
{
    static FileChooser::ExistingDirectory chooser;
    return chooser;
}

} // namespace

QString FileChooser::GetOpenFileName(
    QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (openFile())
        return openFile()(parent, caption, folder, filter);
    // Qt answers with an empty string when the user cancels; callers test for that.
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString FileChooser::GetExistingDirectory(QWidget* parent, const QString& caption, const QString& folder)
{
    if (existingDirectory())
        return existingDirectory()(parent, caption, folder);
    return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
}

FileChooser::OpenFile FileChooser::SetOpenFile(OpenFile chooser)
{
    std::swap(openFile(), chooser);
    return chooser;
}

FileChooser::ExistingDirectory FileChooser::SetExistingDirectory(ExistingDirectory chooser)
{
    std::swap(existingDirectory(), chooser);
    return chooser;
}
