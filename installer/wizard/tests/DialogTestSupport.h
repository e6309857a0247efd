#pragma once

// Gallery-set configurations made for the dialog tests from the example
// set, and a guard that ends any dialog left running.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "ConfigurationWrapper.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <boost/make_shared.hpp>

namespace dialogtest {

inline bool put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QString fresh(const QString& name)
{
    const QString path = mosaiq::test::rootDir() + "/dialogs/" + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

struct SetContents {
    QByteArray license; // none when empty
    QByteArray about; // no About file when empty
    QByteArray description; // no description when empty
    int offsetX = 0;
    int offsetY = 0;
};

// A loaded copy of the example configuration with the given texts.
inline boost::shared_ptr<ConfigurationWrapper> makeSet(const QString& name, const SetContents& contents)
{
    const QString folder = fresh(name);
    const QString example = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/config/");
    QFile::copy(example + "metadata.xml", folder + "/metadata.xml");
    QFile source(example + "configuration.xml");
    source.open(QIODevice::ReadOnly);
    QByteArray xml = source.readAll();
    const QByteArray splash = QByteArray("<SplashScreen Text=\"")
        + (contents.description.isEmpty() ? "" : "description.html") + "\" TextOffset_X=\""
        + QByteArray::number(contents.offsetX) + "\" TextOffset_Y=\"" + QByteArray::number(contents.offsetY)
        + "\" ShowText=\"" + (contents.description.isEmpty() ? "false" : "true") + "\" />";
    xml.replace("<SplashScreen Text=\"\" TextOffset_X=\"0\" TextOffset_Y=\"0\" />", splash);
    put(folder + "/configuration.xml", xml);
    if (!contents.license.isEmpty())
        put(folder + "/license.txt", contents.license);
    if (!contents.about.isEmpty())
        put(folder + "/about.txt", contents.about);
    if (!contents.description.isEmpty())
        put(folder + "/description.html", contents.description);
    auto wrapper = boost::make_shared<ConfigurationWrapper>();
    wrapper->ReadFromDir(COrvanDirectoryPath(CAtlString(folder)));
    return wrapper;
}

// Rejects every open modal dialog after the given time, so that a test
// whose dialog was not ended fails instead of hanging.
class ModalGuard {
public:
    explicit ModalGuard(int milliseconds = 10000)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            fired = true;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                    dialog->reject();
        });
        timer.start(milliseconds);
    }
    bool fired = false;

private:
    QTimer timer;
};

} // namespace dialogtest
