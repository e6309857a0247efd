#pragma once

// The wizard's file and folder dialogs, behind functions that tests replace
// so that no modal dialog ever waits for a hand.

#include <QString>
#include <functional>

class QWidget;

class FileChooser {
public:
    using OpenFile = std::function<QString(
        QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>;
    using ExistingDirectory
        = std::function<QString(QWidget* parent, const QString& caption, const QString& folder)>;

    FileChooser() = delete;

    static QString GetOpenFileName(
        QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    // Folders only.
    static QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& folder);

    // An empty function restores QFileDialog; each returns the previous one.
    static OpenFile SetOpenFile(OpenFile chooser);
    static ExistingDirectory SetExistingDirectory(ExistingDirectory chooser);
};
