/*
 * Prepares gallery sources and configurations from the example files, runs actions and gathers
 * what they print and leave on disk. A source folder can be put on the test HTTP server, and a
 * configuration can then name that server as its default source. An installed folder is read back
 * as a map, so two of them can be compared directly. The fixture starts each test without a proxy
 * and with empty preference folders.
 */
#pragma once

// The example set installed by the install actions under the test roots,
// console capture and the preference reset the action tests share.

#include "CCmdLineContext.h"
#include "ConfigurationWrapper.h"
#include "ConsoleCapture.h"
#include "HttpTestServer.h"
#include "InstallerTestSupport.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;
using NGallerySet::CCmdLineContext;

namespace workflowtest {

inline const QString ExampleSource = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/source");
inline const QString ExampleConfig = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/config");
inline const char MapsGuid[] = "4b8e2d70-93c1-4f5a-a6d2-0e7c3f19b845";
inline const char GalleryGuid[] = "7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13";

using installertest::bytesOf;
using installertest::put;
using installertest::wide;

inline QString fresh(const QString& name)
{
    return installertest::scratch("workflow", name);
}

// Every file below folder with its bytes, "Uninstall" left out.
inline std::map<QString, QByteArray> tree(const QString& folder)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(folder).relativeFilePath(file);
        // The slash limits this to the top-level folder: "Uninstall/a" is dropped, while
        // "Uninstaller" and "sub/Uninstall/a" stay.
        if (!relative.startsWith("Uninstall/"))
            out[relative] = bytesOf(file);
    }
    return out;
}

// A copy of the example source whose category list names the gallery on
// its "categories" element, where the source check looks; with mapsOnly the
// shapes collection is left out.
inline QString ownSource(bool mapsOnly)
{
    const QString folder = fresh(mapsOnly ? "maps-source" : "full-source");
    QDirIterator it(ExampleSource, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(ExampleSource).relativeFilePath(file);
        // The category list is written at the end in its edited form. Skipping the shapes files
        // goes together with cutting their entry from the list below.
        if (relative == "gallery_categories.xml" || (mapsOnly && relative.startsWith("shapes.")))
            continue;
        put(folder + "/" + relative, bytesOf(file));
    }
    QByteArray list = bytesOf(ExampleSource + "/gallery_categories.xml");
    if (!list.contains("<categories id="))
        list.replace("<categories>", QByteArray("<categories id=\"") + GalleryGuid + "\">");
    if (mapsOnly) {
        // Cuts from the start of the entry through its closing tag, whose 11 characters are added
        // to the end: with the entry at 100 and the closing tag at 300, 211 bytes go. The first
        // closing tag found must be the entry's own, so the entry may not hold nested categories.
        const int shapes = list.indexOf("<category id=\"c2a91f36");
        const int end = list.indexOf("</category>", shapes) + int(strlen("</category>"));
        list.remove(shapes, end - shapes);
    }
    put(folder + "/gallery_categories.xml", list);
    return folder;
}

inline QString mapsOnlySource()
{
    return ownSource(true);
}

inline void serve(HttpTestServer& server, const QString& folder, const QString& prefix)
{
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        server.setResource(
            prefix + "/" + QDir(folder).relativeFilePath(file), HttpResource::content(bytesOf(file)));
    }
}

// The example configuration, its default source replaced when asked.
inline boost::shared_ptr<ConfigurationWrapper> configuration(const QString& defaultSource = QString())
{
    QString folder = ExampleConfig;
    if (!defaultSource.isEmpty()) {
        folder = fresh("config");
        QDirIterator it(ExampleConfig, QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile::copy(file, folder + "/" + QFileInfo(file).fileName());
        }
        QByteArray xml = bytesOf(folder + "/configuration.xml");
        xml.replace("http://orvan.example/galleries/mosaiq-example", defaultSource.toUtf8());
        // QFile::copy carries over permissions, so a read-only example gives a read-only copy;
        // once it is removed, the changed text goes into a new file.
        QFile::remove(folder + "/configuration.xml");
        put(folder + "/configuration.xml", xml);
    }
    auto wrapper = boost::make_shared<ConfigurationWrapper>();
    // ASSERT cannot be used in a function that returns a value, so a failed read is recorded and
    // the wrapper is returned all the same.
    EXPECT_TRUE(wrapper->ReadFromDir(COrvanDirectoryPath(wide(folder))));
    return wrapper;
}

struct Console {
    int code = -1;
    std::string out, err;
};

inline Console run(const std::function<int()>& action)
{
    Console console;
    // The action runs inside both captures, standard error within standard output, so code and err
    // are already set when the outer one returns.
    console.out = consoletest::capture(
        1, [&] { console.err = consoletest::capture(2, [&] { console.code = action(); }); });
    return console;
}

inline CCmdLineContext unattended()
{
    CCmdLineContext context;
    context.guiMode = false;
    return context;
}

class WorkFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application proxy is shared by the whole process, so it is saved before being
        // replaced and TearDown can restore it.
        savedProxy = QNetworkProxy::applicationProxy();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        RecursivePreferenceDeleteAll();
    }
    void TearDown() override { QNetworkProxy::setApplicationProxy(savedProxy); }
    // Stored gallery preferences and proxies of an earlier case must not leak in.
    static void RecursivePreferenceDeleteAll()
    {
        for (const QString& folder : { mosaiq::test::configDir(), mosaiq::test::systemConfigDir() }) {
            QDir(folder).removeRecursively();
            // removeRecursively deletes the folder itself too, so it is created again, empty.
            QDir().mkpath(folder);
        }
    }
    QNetworkProxy savedProxy;
};

} // namespace workflowtest
